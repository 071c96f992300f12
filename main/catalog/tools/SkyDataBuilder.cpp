/*
 * Converts four tab-separated sky tables into five data files, with build() as the entry point.
 * Each table is read and handed to its own builder, which checks the columns it needs, converts
 * the rows and writes the result. The figures need the star table too, because their segments name
 * stars by number and positions are looked up there. Problems are appended to the one error list
 * in the Report and the next table is still tried, so a failed run can leave some files written.
 * Pulsars pass through an intermediate text that the catalogue's converter reads.
 */
#include "tools/SkyDataBuilder.h"

#include "catalog/PulsarCatalog.h"
#include "catalog/SourceRecord.h"
#include "catalog/StarCatalog.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace SkyData {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Rows made by readTable have at least as many fields as the header, so an index found by column()
// can be used on each of them without a size check.
struct Table
{
    QStringList header;
    QList<QStringList> rows;

    // Exact, case-sensitive match; -1 when the name is absent, and the first match when a heading
    // occurs twice.
    int column(const QString &name) const { return static_cast<int>(header.indexOf(name)); }
};

// The lines of a table file's text, without their CR and without empty lines at the end.
QStringList tableLines(const QString &text)
{
    // A text of two CR LF lines splits into three pieces, the last one empty; the loops below
    // strip the CRs and then that empty piece.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Only the end is trimmed. An empty line between rows stays and becomes a row of empty fields,
    // which keeps the count of rows true to the file.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Gives nullopt, with the reason in `errors`, when the file can't be opened or has no lines. A
// header without rows is a valid table here; the builders judge the row count.
std::optional<Table> readTable(const QString &path, QStringList *errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = tableLines(text);
    Table t;
    if (lines.isEmpty()) {
        errors->append(path + QStringLiteral(": empty table"));
        return std::nullopt;
    }
    t.header = lines.takeFirst().split(u'\t');
    for (const QString &line : std::as_const(lines)) {
        QStringList fields = line.split(u'\t');
        // Short lines are padded so that missing trailing values read as empty: under a header of
        // five columns, a line of three fields gains two. Extra fields are kept.
        while (fields.size() < t.header.size())
            fields.append(QString());
        t.rows.append(fields);
    }
    return t;
}

// Must pass before a builder indexes a row with column(), since -1 is no valid index. It stops at
// the first missing name, so one message appears however many are absent.
bool requireColumns(const Table &t, const QStringList &names, const QString &what,
                    QStringList *errors)
{
    for (const QString &n : names) {
        if (t.column(n) < 0) {
            errors->append(what + QStringLiteral(": column ") + n + QStringLiteral(" is missing"));
            return false;
        }
    }
    return true;
}

// For text held as QString; the bytes on disk are Windows-1252, although the tables are read as
// UTF-8.
bool writeText(const QString &path, const QString &text, QStringList *errors)
{
    QString error;
    if (!Platform::writeFileAtomically(path, Platform::Cp1252::encode(text), &error)) {
        errors->append(path + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

// For content that is already encoded, such as the star file, which must not pass through the text
// encoding of writeText.
bool writeBytes(const QString &path, const QByteArray &bytes, QStringList *errors)
{
    QString error;
    if (!Platform::writeFileAtomically(path, bytes, &error)) {
        errors->append(path + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

// A sexagesimal text ("hh:mm:ss.s", "+dd:mm", "-dd") as a decimal number, sign kept.
std::optional<double> sexagesimal(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty() || t == u"*")
        return std::nullopt;
    // The sign is taken off before the parts are added, because a zero first part can't carry it:
    // "-00:30" adds up to 0.5 and comes back as -0.5.
    double sign = 1.0;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        sign = t.startsWith(u'-') ? -1.0 : 1.0;
        t = t.mid(1);
    }
    const QStringList parts = t.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    double value = 0.0;
    double unit = 1.0;
    // Each part weighs a sixtieth of the one before: "12:30:36" gives 12 + 30/60 + 36/3600 =
    // 12.51. One empty or non-numeric part rejects the whole text.
    for (const QString &p : parts) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        value += v * unit;
        unit /= 60.0;
    }
    return sign * value;
}

// Keeps the table's own digits instead of reformatting them. The star holds the place of a missing
// value in the blank-separated pulsar line, where an empty word would shift the later columns.
QString numberOrStar(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("*") : t;
}

// Writes two files from one pass over the rows: the extract takes all of them, while the star file
// takes only those with position and magnitude. Any error in the numbering returns before either
// file is written.
void buildStars(const Table &bsc, const QString &outDir, Report &report)
{
    if (!requireColumns(bsc,
                        {QStringLiteral("HR"), QStringLiteral("RA_hours"),
                         QStringLiteral("Dec_deg"), QStringLiteral("Vmag"), QStringLiteral("name")},
                        QStringLiteral("bsc5.tsv"), &report.errors))
        return;
    const int cHR = bsc.column(QStringLiteral("HR"));
    const int cRA = bsc.column(QStringLiteral("RA_hours"));
    const int cDec = bsc.column(QStringLiteral("Dec_deg"));
    const int cMag = bsc.column(QStringLiteral("Vmag"));
    const int cName = bsc.column(QStringLiteral("name"));

    // Together with the HR check in the loop, this ensures that row index n - 1 holds Bright Star
    // n, with no gaps or repeats.
    if (bsc.rows.size() != Catalog::StarCatalog::kBrightStars) {
        report.errors.append(QStringLiteral("bsc5.tsv: %1 rows instead of %2")
                                 .arg(bsc.rows.size())
                                 .arg(Catalog::StarCatalog::kBrightStars));
        return;
    }

    // The extract: line n for Bright Star n; stars kept only for their numbering are
    // at (0 h, 0 degrees).
    QString extract;
    struct Candidate
    {
        // Kept in double for the brightness sort, since the record holds the magnitude only as a
        // float.
        double mag;
        Catalog::StarRecord record;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < bsc.rows.size(); ++i) {
        const QStringList &row = bsc.rows[i];
        const int hr = static_cast<int>(i) + 1;
        if (row[cHR].toInt() != hr) {
            report.errors.append(QStringLiteral("bsc5.tsv: row %1 is HR %2").arg(hr).arg(row[cHR]));
            return;
        }
        const QString ra = row[cRA].trimmed();
        const QString dec = row[cDec].trimmed();
        // Added before the numeric test below, so that a star without a position still gets its
        // line and the later line numbers stay right.
        extract += QString::number(hr) + u'\t' + (ra.isEmpty() ? QStringLiteral("0") : ra) + u'\t' +
                   (dec.isEmpty() ? QStringLiteral("0") : dec) + kCrLf;
        bool okRa = false;
        bool okDec = false;
        bool okMag = false;
        const double raH = ra.toDouble(&okRa);
        const double decD = dec.toDouble(&okDec);
        const double mag = row[cMag].trimmed().toDouble(&okMag);
        if (!okRa || !okDec || !okMag)
            continue;
        Catalog::StarRecord s;
        s.RA = static_cast<float>(raH);
        s.Dec = static_cast<float>(decD);
        s.Magnitude = static_cast<float>(mag);
        QString info = QStringLiteral("HR>") + QString::number(hr) + QStringLiteral(" Mag>") +
                       row[cMag].trimmed();
        if (!row[cName].trimmed().isEmpty())
            info += QStringLiteral(" name>") + row[cName].trimmed();
        // Pads with blanks or cuts, so the text has exactly kInfoLength characters; the name comes
        // last and is therefore the first to be cut.
        s.Info = info.leftJustified(Catalog::StarRecord::kInfoLength, u' ', true);
        candidates.append({mag, s});
    }

    // The star file keeps the brightest stars the map can hold, in RA order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.mag < b.mag; });
    // Smaller magnitudes are brighter, so the cut drops the faintest. The sort is stable: of
    // equally bright stars at the limit, those with the lower HR number stay.
    if (candidates.size() > Catalog::StarCatalog::kMaxStars)
        candidates.resize(Catalog::StarCatalog::kMaxStars);
    // The RA sort has to follow the cut; done earlier, the cut would drop the stars of highest RA
    // instead of the faintest.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.record.RA < b.record.RA; });
    QVector<Catalog::StarRecord> stars;
    for (const Candidate &c : std::as_const(candidates))
        stars.append(c.record);

    const QString folder = outDir + QStringLiteral("/Stars");
    // The two writes are independent, and each count is set only when its own file was written.
    if (writeBytes(folder + QStringLiteral("/star.dst"), Catalog::encodeStarFile(stars),
                   &report.errors))
        report.stars = static_cast<int>(stars.size());
    if (writeText(folder + QStringLiteral("/BSC5_Extract.txt"), extract, &report.errors))
        report.brightStars = static_cast<int>(bsc.rows.size());
}

// Turns single star-to-star segments into chains, relying on the order of the table: a segment is
// compared only with the chain being built. A bad segment returns before the write, so no partial
// figure file is produced.
void buildFigures(const Table &lines, const Table &bsc, const QString &outDir, Report &report)
{
    if (!requireColumns(
            lines,
            {QStringLiteral("constellation"), QStringLiteral("HR_from"), QStringLiteral("HR_to")},
            QStringLiteral("constellation_lines.tsv"), &report.errors))
        return;
    const int cCon = lines.column(QStringLiteral("constellation"));
    const int cFrom = lines.column(QStringLiteral("HR_from"));
    const int cTo = lines.column(QStringLiteral("HR_to"));
    const int cRA = bsc.column(QStringLiteral("RA_hours"));

    // Bright Star hr is looked up at row hr - 1. An empty RA marks a number without a position,
    // which the extract places at (0 h, 0 degrees); a line drawn to it would be wrong.
    auto hasPosition = [&](int hr) {
        return hr >= 1 && hr <= bsc.rows.size() && cRA >= 0 &&
               !bsc.rows[hr - 1][cRA].trimmed().isEmpty();
    };

    // Neighbouring segments that share an end join into one chain "a,b,c;".
    QString text = QStringLiteral("# Constellation figures: chains of Bright Star numbers") + kCrLf;
    QString current;
    QList<int> chain;
    // Ends the chain being built and writes it if it has two stars or more. A chain of n stars
    // counts as n - 1 segments, so "1,2,3;" adds one figure line and two segments.
    auto flush = [&] {
        if (chain.size() >= 2) {
            QStringList numbers;
            for (int n : std::as_const(chain))
                numbers.append(QString::number(n));
            text += numbers.join(u',') + u';' + kCrLf;
            ++report.figureLines;
            report.segments += static_cast<int>(chain.size()) - 1;
        }
        chain.clear();
    };
    for (const QStringList &row : lines.rows) {
        bool okA = false;
        bool okB = false;
        const int a = row[cFrom].toInt(&okA);
        const int b = row[cTo].toInt(&okB);
        if (!okA || !okB || !hasPosition(a) || !hasPosition(b)) {
            report.errors.append(QStringLiteral("constellation_lines.tsv: %1 %2-%3 names a star "
                                                "without a position")
                                     .arg(row[cCon], row[cFrom], row[cTo]));
            return;
        }
        // The old chain is written before the new heading, so it stays under its own constellation
        // and can't join a segment of the next one.
        if (row[cCon] != current) {
            flush();
            current = row[cCon];
            text += current + kCrLf;
        }
        // Only the last star of the chain is tested. Segments 1-2, 2-3 and 4-3 become 1,2,3,4, the
        // third one being turned round; 1-5 would then start a new chain, though star 1 opens the
        // old one.
        if (!chain.isEmpty() && chain.last() == a) {
            chain.append(b);
        } else if (!chain.isEmpty() && chain.last() == b) {
            chain.append(a);
        } else {
            flush();
            chain = {a, b};
        }
    }
    // The last chain has no following row to end it, so it is written here.
    flush();
    writeText(outDir + QStringLiteral("/Stars/constFigures_Short.txt"), text, &report.errors);
}

// A row with a bad position is reported and skipped while the rest go on, so srcii.dat is still
// written; the recorded error makes the whole build fail all the same.
void buildSources(const Table &t, const QString &outDir, Report &report)
{
    // The frequency and flux columns are numbered from 1 to kSlots, and all of them must exist
    // even where their fields are empty.
    QStringList needed = {QStringLiteral("name"),    QStringLiteral("RA_hours"),
                          QStringLiteral("Dec_deg"), QStringLiteral("spectral_index"),
                          QStringLiteral("aliases"), QStringLiteral("ref")};
    for (int i = 1; i <= Catalog::SourceRecord::kSlots; ++i) {
        needed.append(QStringLiteral("freq%1_MHz").arg(i));
        needed.append(QStringLiteral("flux%1_Jy").arg(i));
    }
    if (!requireColumns(t, needed, QStringLiteral("radio_sources.tsv"), &report.errors))
        return;

    QVector<Catalog::SourceRecord> records;
    for (const QStringList &row : t.rows) {
        Catalog::SourceRecord r;
        bool okRa = false;
        bool okDec = false;
        r.RA = row[t.column(QStringLiteral("RA_hours"))].toDouble(&okRa);
        r.Dec = row[t.column(QStringLiteral("Dec_deg"))].toDouble(&okDec);
        if (!okRa || !okDec || r.isEmpty()) {
            report.errors.append(QStringLiteral("radio_sources.tsv: bad position for ") + row[0]);
            continue;
        }
        r.Epoch = 2000.0;
        // Filled pairs move up to close gaps: if only pairs 1 and 3 have both a frequency and a
        // flux, they land in slots 0 and 1. `slot` can't pass kSlots, as it grows at most once per
        // column pair.
        int slot = 0;
        for (int i = 1; i <= Catalog::SourceRecord::kSlots; ++i) {
            const QString f = row[t.column(QStringLiteral("freq%1_MHz").arg(i))].trimmed();
            const QString s = row[t.column(QStringLiteral("flux%1_Jy").arg(i))].trimmed();
            if (f.isEmpty() || s.isEmpty())
                continue;
            r.Freq[static_cast<size_t>(slot)] = f.toDouble();
            r.Flux[static_cast<size_t>(slot)] = s.toDouble();
            ++slot;
        }
        QStringList aliases;
        const QString aliasText = row[t.column(QStringLiteral("aliases"))].trimmed();
        // Aliases are separated by a semicolon and a blank, so a semicolon without a blank stays
        // inside the alias.
        if (!aliasText.isEmpty())
            aliases = aliasText.split(QStringLiteral("; "), Qt::SkipEmptyParts);
        r.Comment = sourceComment(row[t.column(QStringLiteral("name"))].trimmed(), aliases,
                                  row[t.column(QStringLiteral("spectral_index"))].trimmed(),
                                  row[t.column(QStringLiteral("ref"))].trimmed());
        records.append(r);
    }
    // The source table relies on ascending RA.
    std::stable_sort(
        records.begin(), records.end(),
        [](const Catalog::SourceRecord &a, const Catalog::SourceRecord &b) { return a.RA < b.RA; });
    QString error;
    // The count is set only after a successful write, so the report shows 0 sources when it fails.
    if (!Catalog::writeSourceFile(outDir + QStringLiteral("/Catalog/srcii.dat"), records, &error)) {
        report.errors.append(QStringLiteral("srcii.dat: ") + error);
        return;
    }
    report.sources = static_cast<int>(records.size());
}

// Works in two steps: the table becomes the service's text, and the catalogue's converter writes
// the file from that text.
void buildPulsars(const QString &pulsarsTsv, const QString &outDir, Report &report)
{
    const QString text = pulsarServiceText(pulsarsTsv, &report.errors);
    if (text.isEmpty())
        return;
    // Each pulsar line ends in one LF, so the number of LFs is the number of pulsars the converter
    // has to write.
    const int expected = static_cast<int>(text.count(u'\n'));
    const Catalog::PulsarConversion conv =
        Catalog::ConvertPulsarFile(text, outDir + QStringLiteral("/Catalog/ATNFpulsar.psr"));
    // A shorter result counts as an error even if the converter reports success, so pulsars can't
    // be lost unnoticed.
    if (!conv.ok || conv.written != expected) {
        report.errors.append(QStringLiteral("ATNFpulsar.psr: %1 of %2 pulsars written %3")
                                 .arg(conv.written)
                                 .arg(expected)
                                 .arg(conv.error));
        return;
    }
    report.pulsars = conv.written;
}

// Returns the raw text because pulsarServiceText splits it itself. A file that can't be opened
// gives an empty text plus an entry in `errors`.
QString readAll(const QString &path, QStringList *errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(path + QStringLiteral(": ") + file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString sourceComment(const QString &name, const QStringList &aliases, const QString &spectralIndex,
                      const QString &ref)
{
    // The comment's index is that of S ~ f^-alpha; the table gives the exponent itself.
    QString tail;
    // An index of -0.8 in the table is written as 0.8. Empty, non-numeric and zero values give no
    // index line.
    bool okIndex = false;
    const double alpha = spectralIndex.toDouble(&okIndex);
    if (okIndex && alpha != 0.0)
        tail += QStringLiteral("Spectral Index = ") + QString::number(-alpha, 'g', 6) +
                QStringLiteral(" ") + kCrLf;
    if (!ref.isEmpty())
        tail += QStringLiteral("Ref : ") + ref + kCrLf;

    QString comment = QStringLiteral("Name = ") + name + kCrLf;
    // The tail is built first so that its length can be reserved here: aliases use only the room
    // left after it. An alias of 5 characters costs 14, with "Name = " and CR LF.
    for (const QString &alias : aliases) {
        const QString entry = QStringLiteral("Name = ") + alias.trimmed() + kCrLf;
        // Stops at the first alias that doesn't fit, even if a later one is shorter, so the kept
        // aliases are the first ones in table order.
        if (comment.size() + entry.size() + tail.size() > Catalog::SourceRecord::kCommentLength)
            break;
        comment += entry;
    }
    // Index and reference go in together or not at all; they are dropped only when the main name
    // alone leaves too little room.
    if (comment.size() + tail.size() <= Catalog::SourceRecord::kCommentLength)
        comment += tail;
    // The result has exactly kCommentLength characters; a name too long for the field is cut.
    return comment.leftJustified(Catalog::SourceRecord::kCommentLength, u' ', true);
}

// Returns an empty text with an error when the table is empty or a column is missing. Rows with a
// bad position are reported and left out.
QString pulsarServiceText(const QString &pulsarsTsv, QStringList *errors)
{
    QStringList lines = tableLines(pulsarsTsv);
    if (lines.isEmpty()) {
        errors->append(QStringLiteral("pulsars.tsv: empty table"));
        return {};
    }
    const QStringList header = lines.takeFirst().split(u'\t');
    const QStringList needed = {
        QStringLiteral("JNAME"),    QStringLiteral("RAJ"),   QStringLiteral("DECJ"),
        QStringLiteral("POSEPOCH"), QStringLiteral("P0"),    QStringLiteral("DM"),
        QStringLiteral("S400"),     QStringLiteral("S1400"), QStringLiteral("DIST")};
    QHash<QString, int> col;
    for (const QString &n : needed) {
        const int c = static_cast<int>(header.indexOf(n));
        if (c < 0) {
            errors->append(QStringLiteral("pulsars.tsv: column ") + n +
                           QStringLiteral(" is missing"));
            return {};
        }
        col.insert(n, c);
    }

    // The catalogue service's answer: row number, JName, RaJ, DecJ, PosEpoch, RaJD,
    // DecJD, P0, DM, S400, S1400, Dist, blank-separated, "*" for a missing value.
    QString text;
    int row = 0;
    for (const QString &line : std::as_const(lines)) {
        QStringList f = line.split(u'\t');
        while (f.size() < header.size())
            f.append(QString());
        const QString raj = f[col[QStringLiteral("RAJ")]].trimmed();
        const QString decj = f[col[QStringLiteral("DECJ")]].trimmed();
        const std::optional<double> raH = sexagesimal(raj);
        const std::optional<double> decD = sexagesimal(decj);
        // A right ascension in hours carries no sign, so a signed one is taken as a bad position;
        // declinations may have either sign.
        if (!raH || !decD || raj.startsWith(u'-') || raj.startsWith(u'+')) {
            errors->append(QStringLiteral("pulsars.tsv: bad position for ") +
                           f[col[QStringLiteral("JNAME")]]);
            continue;
        }
        // Counted only after the position check, so the row numbers in the text run on without
        // gaps.
        ++row;
        // The word order is the format itself, as the lines carry no headings. RaJD is hours times
        // 15: "05:34:30" is 5.575 h and becomes 83.625000 degrees.
        const QStringList words = {
            QString::number(row),
            f[col[QStringLiteral("JNAME")]].trimmed(),
            raj,
            decj,
            numberOrStar(f[col[QStringLiteral("POSEPOCH")]]),
            QString::number(*raH * 15.0, 'f', 6),
            QString::number(*decD, 'f', 6),
            numberOrStar(f[col[QStringLiteral("P0")]]),
            numberOrStar(f[col[QStringLiteral("DM")]]),
            numberOrStar(f[col[QStringLiteral("S400")]]),
            numberOrStar(f[col[QStringLiteral("S1400")]]),
            numberOrStar(f[col[QStringLiteral("DIST")]]),
        };
        text += words.join(u' ') + u'\n';
    }
    return text;
}

Report build(const QString &sourcesDir, const QString &outDir)
{
    Report report;
    // The folders come first, since the builders write into them without making them.
    QDir().mkpath(outDir + QStringLiteral("/Stars"));
    QDir().mkpath(outDir + QStringLiteral("/Catalog"));

    const std::optional<Table> bsc =
        readTable(sourcesDir + QStringLiteral("/bsc5.tsv"), &report.errors);
    const std::optional<Table> figures =
        readTable(sourcesDir + QStringLiteral("/constellation_lines.tsv"), &report.errors);
    const std::optional<Table> sources =
        readTable(sourcesDir + QStringLiteral("/radio_sources.tsv"), &report.errors);
    const QString pulsars = readAll(sourcesDir + QStringLiteral("/pulsars.tsv"), &report.errors);

    // Without the star table no figures are built, even if their own table was read, because the
    // segments can't be checked for positions.
    if (bsc) {
        buildStars(*bsc, outDir, report);
        if (figures)
            buildFigures(*figures, *bsc, outDir, report);
    }
    if (sources)
        buildSources(*sources, outDir, report);
    if (!pulsars.isEmpty())
        buildPulsars(pulsars, outDir, report);

    // Set once at the end: the builders only append errors, so a single entry from any step makes
    // the result false.
    report.ok = report.errors.isEmpty();
    return report;
}

} // namespace SkyData
