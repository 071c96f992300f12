/*
 * Derives the names of a catalog's companion files from its path, compares two paths for the same
 * file and reads an epoch from text. The functions share no state and can be called in any order.
 */
#include "catalog/import/CatalogImportNames.h"

#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace CatalogImport {

namespace {

constexpr double kFirstEpoch = 1800.0;
constexpr double kLastEpoch = 2200.0;

} // namespace

// Cuts at the first dot, unlike the two functions below: "stars.v2.txt" gives "stars.FMT", but
// "stars.v2_HL.dat" and "stars.v2.IDX" there.
QString formatFileName(const QString &catalogPath)
{
    const QString folder = FileRoutines::PathOnly(catalogPath);
    const QString name = FileRoutines::FileNameOnly(catalogPath);
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return folder + name + QStringLiteral(".FMT");
    return folder + name.left(dot + 1) + QStringLiteral("FMT");
}

QString outputFileName(const QString &catalogPath)
{
    const QString folder = FileRoutines::PathOnly(catalogPath);
    QString name = FileRoutines::FileNameOnly(catalogPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return folder + name + QStringLiteral("_HL.dat");
}

QString indexFileName(const QString &sourceCatalogPath)
{
    const QString folder = FileRoutines::PathOnly(sourceCatalogPath);
    const QString name = FileRoutines::FileNameOnly(sourceCatalogPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return folder + name + QStringLiteral(".IDX");
    return folder + name.left(dot + 1) + QStringLiteral("IDX");
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    const QString ca = fa.canonicalFilePath();
    const QString cb = fb.canonicalFilePath();
    // Canonical paths resolve links but are empty for a file that does not exist, so a file not
    // yet written is compared by absolute path.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Accepts a plain year or one after B or J in either case: "j 1991.25" gives 1991.25, and a lone
// "B" gives 1950. Failure is -1, which no accepted year can equal.
double epochYear(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return -1.0;
    const QChar first = t.at(0).toUpper();
    if (first == u'B' || first == u'J') {
        const QString rest = t.mid(1).trimmed();
        if (rest.isEmpty())
            return first == u'B' ? 1950.0 : 2000.0;
        t = rest;
    }
    // Matches the whole text because LeadingNumber alone could accept trailing characters; "2000x"
    // and "-1950" are refused.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    if (!number.match(t).hasMatch())
        return -1.0;
    const double year = LeadingNumber(t);
    if (!(year >= kFirstEpoch && year <= kLastEpoch))
        return -1.0;
    return year;
}

} // namespace CatalogImport
