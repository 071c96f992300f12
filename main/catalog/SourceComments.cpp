#include "catalog/SourceComments.h"

#include "text/Misc.h"
#include "text/NumberText.h"

namespace FormMain {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QStringList GetSrcNames(const QString &comment)
{
    static const QString marker = QStringLiteral("Name =");
    QStringList names;
    qsizetype p = 0;
    // The window's table holds 101 names; a 1000-character text cannot hold more.
    while (names.size() < 101) {
        p = comment.indexOf(marker, p, Qt::CaseSensitive);
        if (p < 0)
            break;
        const qsizetype e = comment.indexOf(kCrLf, p);
        if (e < 0 || e <= p + 7)
            break;
        names.append(Misc::TrimBlanks(comment.mid(p + 7, e - (p + 7))));
        p += 7;
    }
    if (names.isEmpty())
        names.append(QString());
    return names;
}

double SpecIndexFromComment(const QString &comment)
{
    static const QString marker = QStringLiteral("Spectral Index = ");
    const qsizetype p = comment.indexOf(marker, 0, Qt::CaseSensitive);
    if (p < 0)
        return 0.0;
    const qsizetype start = p + marker.size();
    // The ending blank is looked for from the value's second character on: a value
    // written as blank-signed number text (" .7") starts with its sign blank.
    const qsizetype e = comment.indexOf(u' ', start + 1);
    if (e < 0)
        return 0.0;
    return LeadingNumber(comment.mid(start, e - start));
}

QString CMTnoNames(const QString &comment)
{
    static const QString marker = QStringLiteral("Name = ");
    QString s = comment;
    for (;;) {
        const qsizetype p = s.indexOf(marker, 0, Qt::CaseSensitive);
        if (p < 0)
            break;
        const qsizetype e = s.indexOf(kCrLf, p);
        const QString entry = e < 0 ? s.mid(p) : s.mid(p, e + 2 - p);
        s.remove(entry, Qt::CaseSensitive);
    }
    return Misc::TrimBlanks(s);
}

} // namespace FormMain
