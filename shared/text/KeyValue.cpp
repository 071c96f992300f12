#include "text/KeyValue.h"

#include "text/Misc.h"

namespace FormMain {

void GetINIval(const QString &line, QString &key, QString &value)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    if (p < 0) {
        key = line;
        value.clear();
        return;
    }
    // Take key and value before assigning: `line` may be the caller's `key` or `value`.
    QString k = Misc::TrimBlanks(line.left(p));
    QString v = Misc::TrimBlanks(line.mid(p + 1));
    key = std::move(k);
    value = std::move(v);
}

void ClipParam(QString &line, QString &field)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        field = line;
        line.clear();
        return;
    }
    QString f = line.left(tab);
    line.remove(0, tab + 1);
    field = std::move(f);
}

} // namespace FormMain
