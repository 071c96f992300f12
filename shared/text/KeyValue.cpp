#include "text/KeyValue.h"

namespace {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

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
    QString k = trimBlanks(line.left(p));
    QString v = trimBlanks(line.mid(p + 1));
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
