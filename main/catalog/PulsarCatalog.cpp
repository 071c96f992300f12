/*
 * Keeps the pulsar table current: the version the service announces is compared with the stored
 * one, a newer catalogue is fetched and converted, and the file on disk is then loaded.
 * LoadPulsars drives this; downloadAndConvert sends the answer through pulsarAnswerRows, which
 * picks out the rows, and ConvertPulsarFile, which writes the file. Downloaded rows reach the
 * table only by way of that file. The new version is stored only after a successful conversion, so
 * a failed download stays due. The window can close during a network wait, so its guard is tested
 * before members are used again.
 */
#include "catalog/PulsarCatalog.h"

#include "catalog/FixedRecordFile.h"

#include "astrotext/AngleText.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/Misc.h"
#include "text/NumberText.h"
#include "web/Internet.h"
#include "web/News.h"
#include "web/WebAddresses.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace Catalog {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");
const QString kVersionKey = QStringLiteral("ATNFpulsarCatVersion");

// The query of the download, sent exactly as written (the values are already encoded).
const char *const kQuery[][2] = {
    {"JName", "JName"},
    {"RaJ", "RaJ"},
    {"DecJ", "DecJ"},
    {"PosEpoch", "PosEpoch"},
    {"RaJD", "RaJD"},
    {"DecJD", "DecJD"},
    {"P0", "P0"},
    {"DM", "DM"},
    {"S400", "S400"},
    {"S1400", "S1400"},
    {"Dist", "Dist"},
    {"startUserDefined", "true"},
    {"c1_val", ""},
    {"c2_val", ""},
    {"c3_val", ""},
    {"c4_val", ""},
    {"sort_attr", "jname"},
    {"sort_order", "asc"},
    {"condition", ""},
    {"pulsar_names", ""},
    {"ephemeris", "short"},
    {"submit_ephemeris", "Get+Ephemeris"},
    {"coords_unit", "raj%2Fdecj"},
    {"radius", ""},
    {"coords_1", ""},
    {"coords_2", ""},
    {"style", "Short+without+errors"},
    {"no_value", "*"},
    {"nohead", "nohead"},
    {"fsize", "3"},
    {"x_axis", ""},
    {"x_scale", "linear"},
    {"y_axis", ""},
    {"y_scale", "linear"},
    {"state", "query"},
};

// The words of a line: each one runs up to the next blank; runs of blanks count as one
// separator. Words past the end are empty.
QStringList words(const QString &line, int count)
{
    // The list has exactly `count` elements, so callers may index it without a length test. For a
    // count of 4, "7  A B" gives "7", "A", "B" and an empty word.
    QStringList out;
    QString rest = line;
    for (int i = 0; i < count; ++i) {
        rest = Misc::TrimBlanks(rest);
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0) {
            out.append(rest);
            rest.clear();
        } else {
            out.append(rest.left(blank));
            rest = rest.mid(blank + 1);
        }
    }
    return out;
}

QString padded(const QString &text)
{
    // The last argument cuts longer text, so each field has exactly kTextLength characters.
    return text.leftJustified(PulsarRecord::kTextLength, u' ', true);
}
} // namespace

QVector<PulsarRecord> convertPulsarText(const QString &text, PulsarRows *rows)
{
    PulsarRows counted;
    QVector<PulsarRecord> records;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = Misc::TrimBlanks(raw);
        // This also drops empty lines, which makes line[0] below valid.
        if (line.size() <= 10)
            continue;
        const QChar first = line[0];
        if (first == u'-' || first == u'#' || first == u'(' || first == u'*' || first == u'<')
            continue;
        // Word 0 is the row number; words 1 to 11 follow the order of the first eleven items of
        // kQuery. A change to those columns has to be made in both places.
        const QStringList w = words(line, 12);
        PulsarRecord r;
        r.JName = padded(w[1]);
        r.RaJ = padded(w[2]);
        r.DecJ = padded(w[3]);
        // The angles are parsed from the whole words, not from the padded fields, which may have
        // been cut.
        QString ra = w[2];
        QString dec = w[3];
        ++counted.received;
        // Read without the parsers' message boxes: a damaged answer would open one per
        // row. A row whose position does not read cannot be placed on the map.
        r.RAHours =
            ModuleHorizel::parseAngleText(ModuleHorizel::AngleKind::RightAscension, ra).value;
        r.DecDeg = ModuleHorizel::parseAngleText(ModuleHorizel::AngleKind::Declination, dec).value;
        const std::optional<double> raDeg = ReadNumberField(w[5], {u"RaJD", 0.0, 360.0});
        const std::optional<double> decDeg = ReadNumberField(w[6], DecDegreesField(u"DecJD"));
        // All four values must be in range: the sexagesimal pair and the pair in degrees. The
        // remaining columns are taken as they read and do not cost a row its place.
        if (!CheckNumberField(r.RAHours, RaHoursField(u"RaJ")) ||
            !CheckNumberField(r.DecDeg, DecDegreesField(u"DecJ")) || !raDeg || !decDeg) {
            ++counted.skipped;
            continue;
        }
        r.PosEpoch = LeadingNumber(w[4]);
        r.RaJD = *raDeg;
        r.DecJD = *decDeg;
        r.P0 = LeadingNumber(w[7]);
        r.DM = LeadingNumber(w[8]);
        r.S400 = LeadingNumber(w[9]);
        r.S1400 = LeadingNumber(w[10]);
        r.Dist = LeadingNumber(w[11]);
        records.append(r);
    }
    if (rows)
        *rows = counted;
    return records;
}

PulsarConversion ConvertPulsarFile(const QString &text, const QString &outPath,
                                   const std::function<void(const QString &)> &setStatus,
                                   int droppedRows)
{
    PulsarConversion result;
    const QString path = outPath.isEmpty()
                             ? Platform::programPath(QStringLiteral("Catalog/ATNFpulsar.psr"))
                             : outPath;
    PulsarRows rows;
    const QVector<PulsarRecord> records = convertPulsarText(text, &rows);
    // Rows dropped earlier count on both sides, so they weigh in the test below: 40 records and 60
    // dropped rows make 40 of 100, and the answer is refused. A negative count is treated as 0.
    rows.received += std::max(0, droppedRows);
    rows.skipped += std::max(0, droppedRows);
    result.received = rows.received;
    result.skipped = rows.skipped;
    // A catalogue of which most rows cannot be placed is a damaged answer: the file on
    // disk stays, and with it the version it came from. Either way one message tells.
    const bool sensible = !records.isEmpty() && records.size() * 2 >= rows.received;
    // The half itself is enough: of 1000 rows, 500 records pass and 499 do not. A text without a
    // single data row gets no message.
    if (!sensible && rows.received > 0) {
        Platform::prompter().message(
            QStringLiteral("The pulsar catalogue received was not used: only %1 of its %2 "
                           "pulsars have a readable position.")
                .arg(records.size())
                .arg(rows.received));
    } else if (rows.skipped > 0) {
        Platform::prompter().message(
            QStringLiteral("%1 of the %2 pulsars received have no readable position and were "
                           "left out.")
                .arg(rows.skipped)
                .arg(rows.received));
    }
    // When this is skipped, `ok` stays true and `written` stays 0, so a caller has to test both to
    // know that a new file exists.
    if (sensible) {
        QString error;
        if (!Platform::writeFileAtomically(path, encodePulsarFile(records), &error)) {
            result.ok = false;
            result.error = error;
            Platform::prompter().message(QStringLiteral("Error converting pulsar file: ") + error);
        } else {
            result.written = static_cast<int>(records.size());
        }
    }
    // Sent after every outcome, including a refused answer or a failed write.
    if (setStatus)
        setStatus(QStringLiteral("Finished creating Pulsar File"));
    return result;
}

QStringList pulsarAnswerRows(const QString &answer, int *dropped)
{
    if (dropped)
        *dropped = 0;
    // Anchoring makes the pattern cover the whole word, so "12a" is not a row number.
    static const QRegularExpression rowNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    // Matches forms such as "00:06:04.8" and "-12.5". The "*" of a missing value does not match,
    // so a row without a position is counted as dropped.
    static const QRegularExpression position(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9][0-9:.]*")));
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QStringList rows;
    const QStringList lines = answer.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = Misc::TrimBlanks(line);
        const QStringList w = trimmed.split(blanks, Qt::SkipEmptyParts);
        // The test for an empty list must come first, since w[0] needs a word. Lines that fail
        // here belong to the page around the table and are not counted.
        if (w.isEmpty() || !rowNumber.match(w[0]).hasMatch())
            continue;
        // A row of the table that does not read still counts: an answer of mostly such
        // rows is a damaged answer, not a small catalogue.
        if (w.size() != 12 || !position.match(w[2]).hasMatch() ||
            !position.match(w[3]).hasMatch()) {
            if (dropped)
                ++*dropped;
            continue;
        }
        // Runs of blanks inside the row are kept; words() treats them as one separator later.
        rows.append(trimmed);
    }
    return rows;
}

bool isPlainVersion(const QString &text)
{
    // Accepts "2" and "1.64", but not "1.", ".5" or an empty text. Without the anchors "1.64&x=y"
    // would pass because of its first part and could add items to the query.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return plain.match(text).hasMatch();
}

QUrl pulsarQueryAddress(const QUrl &versionPage, const QString &version)
{
    // The empty address returned here is invalid, which is how downloadAndConvert notices the
    // refusal.
    if (!versionPage.isValid() || !isPlainVersion(version))
        return {};
    QString query = QStringLiteral("version=") + version;
    for (const auto &item : kQuery) {
        query += u'&';
        query += QLatin1String(item[0]);
        query += u'=';
        query += QLatin1String(item[1]);
    }
    QUrl url = versionPage;
    // The name is appended as it is, so the path of the version page has to end in a slash.
    url.setPath(versionPage.path() + QStringLiteral("proc_form.php"));
    // Strict mode takes the query as already encoded, which is what the "%2F" in kQuery relies on.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

bool *PulsarCatalog::abortFlag()
{
    // The caller's flag comes first, so that a key press handled by the window reaches the running
    // request. The member stands in when no flag is hooked up.
    return hooks.web.abortRequested ? hooks.web.abortRequested : &m_localAbort;
}

void PulsarCatalog::setStatus(const QString &text) const
{
    if (hooks.web.setStatus)
        hooks.web.setStatus(text);
}

PulsarCatalog::Download PulsarCatalog::downloadAndConvert(const QString &version)
{
    const QUrl page = hooks.serviceAddress ? hooks.serviceAddress() : Web::PulsarCatalogueAddress();
    const QUrl url = pulsarQueryAddress(page, version);
    if (!url.isValid())
        return Download::Failed;

    // A null QPointer can mean that no guard was given or that the window was destroyed; `guarded`
    // tells the two apart after the wait.
    const QPointer<QObject> guard(hooks.web.guard);
    const bool guarded = hooks.web.guard != nullptr;
    bool *abort = abortFlag();

    if (hooks.web.setBusyPointer)
        hooks.web.setBusyPointer(true);
    const bool online = hooks.web.isOnline ? hooks.web.isOnline() : Internet::IsOnline();
    // This return and the end of the method both have to take back the busy pointer set above.
    if (!online) {
        if (hooks.web.setBusyPointer)
            hooks.web.setBusyPointer(false);
        return Download::Failed;
    }
    *abort = false;
    setStatus(QStringLiteral("Downloading Pulsar File ") + version +
              QStringLiteral(" Update - Escape to Abort"));
    const Platform::HttpFetch::Result reply =
        hooks.web.fetch
            ? hooks.web.fetch(url, hooks.web.deadlineMs, kDownloadMaxBytes, abort, hooks.web.guard)
            : Platform::HttpFetch::get(url, hooks.web.deadlineMs, kDownloadMaxBytes, abort,
                                       hooks.web.guard);
    // The window (and this table with it) may have closed during the wait.
    if (guarded && guard.isNull())
        return Download::WindowGone;

    Download outcome = Download::Failed;
    // The flag is tested as well as the reply, so an abort that the reply does not mention still
    // keeps the answer from being converted.
    if (reply.aborted || *abort) {
        outcome = Download::Aborted;
    } else if (reply.ok && reply.httpStatus == 200) {
        int dropped = 0;
        const QStringList rows = pulsarAnswerRows(Web::decodeBody(reply.body), &dropped);
        // With no usable row but some dropped ones the conversion still runs, because it is what
        // tells the user about the damaged answer. The empty path sends the result to the default
        // Catalog/ATNFpulsar.psr.
        if (!rows.isEmpty() || dropped > 0) {
            const PulsarConversion conv = ConvertPulsarFile(
                rows.join(u'\n'), {}, [this](const QString &t) { setStatus(t); }, dropped);
            if (conv.ok && conv.written > 0)
                outcome = Download::Converted;
        }
    }
    if (hooks.web.setBusyPointer)
        hooks.web.setBusyPointer(false);
    // Clears the status line, including the closing text ConvertPulsarFile has just set.
    setStatus(QString());
    return outcome;
}

bool PulsarCatalog::LoadPulsars(const QString &path)
{
    // Reset first, so that a load without a download does not report the outcome of an earlier
    // one.
    m_lastDownload = Download::NotDue;
    const QPointer<QObject> guard(hooks.web.guard);
    const bool guarded = hooks.web.guard != nullptr;

    QString announced =
        hooks.checkVersion ? hooks.checkVersion() : Web::CheckATNFpulsarCatVersion(hooks.web);
    // The version check may wait on the network, so the window is tested before any member is used
    // again.
    if (guarded && guard.isNull())
        return false;
    // Only a plain version number is trusted: it goes into the query and the settings.
    announced = announced.trimmed();
    // An unusable version only rules out the download; the file on disk is still loaded.
    if (!isPlainVersion(announced))
        announced.clear();

    // The default "0" makes every announced version above zero count as newer when nothing has
    // been stored.
    const QString storedText =
        Platform::GetSetting(kApp, kSection, kVersionKey, QStringLiteral("0"));
    // This becomes the number in the menu caption. It holds the announced version unless the
    // download fails, and is empty when no usable version was announced.
    QString fileVersion = announced;
    if (!announced.isEmpty() && LeadingNumber(storedText) < LeadingNumber(announced)) {
        const Download outcome = downloadAndConvert(announced);
        // Once the window is gone, so may be this table: touch nothing more.
        if (outcome == Download::WindowGone)
            return false;
        m_lastDownload = outcome;
        switch (outcome) {
        case Download::WindowGone:
            return false;
        case Download::Aborted:
            // The records stay in Pulsars, but with the flag down the next load that gets past the
            // abort tests replaces them with one empty record.
            PulsarFileLoaded = false;
            return false;
        case Download::Converted:
            // Reached only when records were written. Storing the version earlier would make a
            // failed download look done, and it would not be tried again.
            Platform::SaveSetting(kApp, kSection, kVersionKey, announced);
            break;
        case Download::Failed:
        case Download::NotDue:
            // The file on disk is still the one of the stored version ("0": unknown).
            fileVersion = isPlainVersion(storedText.trimmed()) && LeadingNumber(storedText) > 0
                              ? storedText.trimmed()
                              : QString();
            break;
        }
    }
    // Catches an abort raised while no download was due, for instance during the version check,
    // which is given the same hooks.
    if (*abortFlag()) {
        PulsarFileLoaded = false;
        return false;
    }

    // A missing, empty, short or damaged file leaves the pulsars already loaded; with
    // none loaded yet the table holds the one empty record every reader expects.
    if (!PulsarFileLoaded)
        Pulsars = QVector<PulsarRecord>(1, PulsarRecord{});
    // A missing file ends the load without a message and leaves the caption as it was.
    if (!FileRoutines::FileExists(path))
        return false;

    PulsarFileContent file = readPulsarTable(path);
    const QString caption = QStringLiteral("Show Pulsars ATNF #") + fileVersion;
    if (!file.opened) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the pulsar source file:") + kCrLf + path +
            kCrLf + file.error);
        // Only a file that cannot be opened turns the layer off; one without usable records just
        // returns false further down.
        if (hooks.disablePulsarLayer)
            hooks.disablePulsarLayer();
        if (hooks.setShowPulsarsCaption)
            hooks.setShowPulsarsCaption(caption);
        return false;
    }
    // The whole records before the partial one are still used, so this only informs and the load
    // goes on.
    if (file.partialBytes > 0) {
        Platform::prompter().message(
            QStringLiteral("The pulsar source file:") + kCrLf + path + kCrLf +
            QStringLiteral("ends in a partial record of %1 bytes, which was not loaded.")
                .arg(file.partialBytes));
    }
    if (!file.leftOut.isEmpty()) {
        Platform::prompter().message(recordsLeftOutMessage(
            QStringLiteral("These pulsars of the pulsar source file lie outside the sky and "
                           "were left out:"),
            path, file.leftOut));
    }
    if (file.records.isEmpty())
        return false;

    // The single place where loaded records enter the table. Every failure has returned by now, so
    // earlier pulsars are replaced only by a list with at least one record.
    Pulsars = std::move(file.records);
    PulsarFileLoaded = true;
    if (hooks.setShowPulsarsCaption)
        hooks.setShowPulsarsCaption(caption);
    return true;
}

} // namespace Catalog
