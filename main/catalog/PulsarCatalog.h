#pragma once
// The main window's pulsar table and its refresh from the pulsar catalogue service.
//
// At start-up (and for "&Load Settings") LoadPulsars asks the service which catalogue
// version it publishes. When that is newer than the version last fetched (setting
// ATNFpulsarCatVersion), the catalogue is downloaded as text through the service's query
// form, converted into Catalog/ATNFpulsar.psr and only then is the new version stored.
// Whatever happens to the download, the pulsar file on disk is then loaded, unless the
// user pressed Escape.
#include "catalog/PulsarRecord.h"

#include "web/WebRequest.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

namespace Catalog {

// What a conversion of the service's answer did.
struct PulsarConversion
{
    int written = 0;  // records in the new file; 0 leaves the old file as it was
    int received = 0; // data rows in the text
    int skipped = 0;  // rows left out: their position does not read
    bool ok = true;   // false: the file could not be written (message shown)
    QString error;
};

// Converts the service's answer (one pulsar per line: row number, JName, RaJ, DecJ,
// PosEpoch, RaJD, DecJD, P0, DM, S400, S1400, Dist; "*" for a missing value) into the
// pulsar file at `outPath` (default: the program folder's Catalog/ATNFpulsar.psr). Lines
// of 10 characters or fewer, and lines beginning with "-", "#", "(", "*" or "<", are
// skipped. A row whose position does not read is left out; their count is told in one
// message. `droppedRows` rows of the answer that were dropped before (pulsarAnswerRows)
// count as received and unreadable. The file is replaced, whole, only when records were
// made for at least half of the rows received (and for one at least).
// `setStatus` (may be empty) gets "Finished creating Pulsar File".
PulsarConversion ConvertPulsarFile(const QString &text, const QString &outPath = {},
                                   const std::function<void(const QString &)> &setStatus = {},
                                   int droppedRows = 0);

// How many data rows a text held and how many of them were left out.
struct PulsarRows
{
    int received = 0;
    int skipped = 0;
};

// The records a text converts to (what ConvertPulsarFile writes); rows whose position
// does not read, or lies outside the sky (RA 0..24 h or 0..360 degrees, Dec -90..90
// degrees), are left out (counted in `rows`, when given), without any message.
QVector<PulsarRecord> convertPulsarText(const QString &text, PulsarRows *rows = nullptr);

// The lines of a service answer that have the form of a catalogue row: twelve
// blank-separated words, a whole row number first and the two positions as
// sexagesimal or decimal numbers. Everything else of the answer (the page around the table) is
// dropped. A line that begins with a whole row number but lacks that form is a row that
// does not read: `dropped` (when given) counts them.
QStringList pulsarAnswerRows(const QString &answer, int *dropped = nullptr);

// True for a plain version number: digits, optionally followed by ".digits" groups.
bool isPlainVersion(const QString &text);

// The query form's address for version `version` on the service whose version page is
// `versionPage` (…/research/pulsar/psrcat/).
QUrl pulsarQueryAddress(const QUrl &versionPage, const QString &version);

class PulsarCatalog
{
public:
    // The whole catalogue is well under a megabyte of text; the cap only stops a runaway.
    static constexpr qint64 kDownloadMaxBytes = 32LL * 1024 * 1024;

    struct Hooks
    {
        // Abort flag, guard window, status line, busy pointer, online test, HTTP client
        // and the deadline (12 s) of both the version check and the download.
        Web::WebRequestHooks web;
        // The published version; empty: Web::CheckATNFpulsarCatVersion(web).
        std::function<QString()> checkVersion;
        // The service's version page; empty: Web::PulsarCatalogueAddress().
        std::function<QUrl()> serviceAddress;
        std::function<void(const QString &)> setShowPulsarsCaption; // mnuShowPulsars
        // A pulsar file that cannot be read turns the pulsar layer off (ShowPulsars and
        // the check of mnuShowPulsars).
        std::function<void()> disablePulsarLayer;
    };

    enum class Download { NotDue, Converted, Failed, Aborted, WindowGone };

    Hooks hooks;

    // After a load attempt that was not aborted it holds at least one element.
    QVector<PulsarRecord> Pulsars;
    bool PulsarFileLoaded = false;

    // Refreshes the catalogue when the service publishes a newer one, then loads `path`.
    // False when nothing was loaded (Escape, missing or empty file, read error).
    bool LoadPulsars(const QString &path);

    // What the last LoadPulsars did about the download.
    Download lastDownload() const { return m_lastDownload; }

private:
    Download downloadAndConvert(const QString &version);
    bool *abortFlag();
    void setStatus(const QString &text) const;

    bool m_localAbort = false;
    Download m_lastDownload = Download::NotDue;
};

} // namespace Catalog
