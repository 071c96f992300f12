/*
 * Keeps the window's source table in memory: loads it from a catalogue file, inserts records in RA
 * order and writes it out. The menu command checks the chosen path, passes it to LoadSources and
 * adopts it as Sourcefile only on success; sourceFileVanished ends in that same command. A
 * successful load replaces the table and its file name and clears the modified flag, which an
 * insert sets again. The old-format converter is static and goes from file to file without
 * touching this state.
 */
#include "catalog/SourceCatalog.h"

#include "catalog/FixedRecordFile.h"

#include "binary/LittleEndian.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

namespace Catalog {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kOldRecordLength = 120;
// The old comment starts at byte 20 and fills the rest of the record: 20 + 100 = 120.
constexpr int kOldCommentLength = 100;
} // namespace

// The table starts with one blank record rather than none; SaveSrcCatAs treats that single blank
// as no data.
SourceCatalog::SourceCatalog() : Sources(1, SourceRecord::blank())
{
}

void SourceCatalog::setStatus(const QString &text) const
{
    if (hooks.setStatus)
        hooks.setStatus(text);
}

bool SourceCatalog::LoadSources(const QString &path)
{
    // A failed load leaves the table, its modified flag and its file name as they were:
    // inserted sources that were never saved must outlive a damaged file.
    if (!FileRoutines::FileExists(path))
        return false;

    SourceFileContent file = readSourceTable(path);
    if (!file.opened) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the catalog source file:") + kCrLf + path +
            kCrLf + file.error);
        ShowSourceSetting = false;
        if (hooks.setShowSourcesChecked)
            hooks.setShowSourcesChecked(false);
        return false;
    }
    if (file.partialBytes > 0) {
        Platform::prompter().message(
            QStringLiteral("The catalog source file:") + kCrLf + path + kCrLf +
            QStringLiteral("ends in a partial record of %1 bytes, which was not loaded.")
                .arg(file.partialBytes));
    }
    if (!file.leftOut.isEmpty()) {
        Platform::prompter().message(recordsLeftOutMessage(
            QStringLiteral("These records of the catalog source file lie outside the sky and "
                           "were left out:"),
            path, file.leftOut));
    }
    // Also reached when every record was left out as outside the sky; the user has then been told
    // above, and the old table stays.
    if (file.records.isEmpty())
        return false;

    // From here nothing can fail, so the table and the fields describing it change together.
    // Inserts not yet saved go with the old table, which is why the modified flag is cleared.
    Sources = std::move(file.records);
    SourceFileLoaded = true;
    LoadedSourceFile = path;
    SourceFileModified = false;
    return true;
}

void SourceCatalog::mnuSourceFileClick()
{
    // Taken before Sourcefile is overwritten, so that the flux question below can tell a new
    // catalogue from a reload of the same one.
    const QString remembered = Sourcefile;
    const QString chosen =
        Platform::prompter().openFileName(QStringLiteral("Select Radio Source Catalog"),
                                          Platform::programPath(QStringLiteral("Catalog")),
                                          QStringLiteral("Horizel Radio Source File (*.dat)"));
    if (chosen.isEmpty())
        return;

    // Upper-casing the name makes the test ignore case, so "atnfpulsar.psr" is turned away too.
    if (FileRoutines::FileNameOnly(chosen).toUpper() == u"ATNFPULSAR.PSR") {
        Platform::prompter().message(
            QStringLiteral(
                "ATNFpulsar.psr is a special radio source file containing all pulsars.") +
            kCrLf +
            QStringLiteral("This file is loaded automatically and need not be loaded as a radio "
                           "source file."));
        return;
    }
    if (!FileRoutines::FileExists(chosen)) {
        Platform::prompter().message(chosen + kCrLf +
                                     QStringLiteral("does not appear to be a good file."));
        return;
    }

    // The window's catalogue changes only when the chosen one loaded.
    if (LoadSources(chosen)) {
        Sourcefile = chosen;
        if (hooks.setSourceMenuCaption)
            hooks.setSourceMenuCaption(QStringLiteral("Source File: ") +
                                       FileRoutines::FileNameOnly(Sourcefile));
        // The flux limit is asked for again only when a different catalogue came in and a limit
        // above 0 is in force. Both hooks are tested first because calling an empty std::function
        // throws.
        if (chosen != remembered && hooks.currentMinFlux && hooks.currentMinFlux() > 0.0 &&
            hooks.askMinFlux)
            hooks.askMinFlux();
    }
    // Runs after a failed load as well, since LoadSources may have switched ShowSourceSetting off.
    // The early returns above changed nothing and skip it.
    if (hooks.refreshView)
        hooks.refreshView();
}

bool SourceCatalog::sourceFileVanished()
{
    // The path tested is Sourcefile, which LoadSources does not set: code that calls LoadSources
    // directly has to keep Sourcefile in step itself.
    if (!SourceFileLoaded || FileRoutines::FileExists(Sourcefile))
        return false;
    Platform::prompter().message(QStringLiteral("The Radio Source Catalog:") + kCrLf + Sourcefile +
                                 kCrLf + QStringLiteral("Was not found."));
    // Cleared before the dialog opens, so a redraw during it, or after the user cancels, returns
    // at the first test instead of asking again. A successful choice sets it back to true.
    SourceFileLoaded = false;
    mnuSourceFileClick();
    return true;
}

int SourceCatalog::InsertSourceRecord(const SourceRecord &record)
{
    if (record.isEmpty())
        return 0;
    for (const SourceRecord &s : std::as_const(Sources)) {
        // Exact comparison of both coordinates: a source that differs in the last bit of RA or Dec
        // counts as another position.
        if (s.RA == record.RA && s.Dec == record.Dec) {
            Platform::prompter().message(
                QStringLiteral("There is already a source at this position."));
            return 0;
        }
    }

    // The table is in ascending RA: a record goes before the first one whose RA is not
    // smaller, unless it belongs after the last one.
    int position = 0;
    // With RAs 1, 3, 5, a record at 3 stops at j = 1 and gets position 2, ahead of its equal. One
    // at 5 is not below the last RA, so it is appended as position 4. The search relies on the
    // table already being in order.
    if (!Sources.isEmpty() && Sources.last().RA > record.RA) {
        qsizetype j = 0;
        while (j < Sources.size() && Sources[j].RA < record.RA)
            ++j;
        Sources.insert(j, record);
        position = static_cast<int>(j) + 1;
    } else {
        Sources.append(record);
        position = static_cast<int>(Sources.size());
    }

    setStatus(QStringLiteral("New Record ") + PlainNumberText(position) +
              QStringLiteral("  inserted."));
    SourceFileModified = true;
    return position;
}

// Neither SourceFileModified nor LoadedSourceFile changes here, so the caller decides what a
// finished save means for them.
bool SourceCatalog::SaveSrcCatAs(const QString &path)
{
    if (Sources.isEmpty() || (Sources.size() == 1 && Sources.first().isEmpty())) {
        Platform::prompter().message(QStringLiteral("The memory loaded copy  of file:") + kCrLf +
                                     LoadedSourceFile + kCrLf +
                                     QStringLiteral("Appears to not contain data!") + kCrLf +
                                     QStringLiteral("Update Canceled."));
        return false;
    }
    QString error;
    if (!writeSourceFile(path, Sources, &error)) {
        Platform::prompter().message(QStringLiteral("There was an error saving ") +
                                     FileRoutines::FileNameOnly(path) + kCrLf + error);
        return false;
    }
    return true;
}

bool SourceCatalog::ConvertSrcII()
{
    return ConvertSrcII(Platform::programPath(QStringLiteral("Catalog/src.dat")),
                        Platform::programPath(QStringLiteral("Catalog/srcii.dat")));
}

bool SourceCatalog::ConvertSrcII(const QString &oldPath, const QString &newPath)
{
    // Only whole 120-byte records are converted; bytes after the last one are ignored without a
    // message.
    const RecordFileContent old = readRecordFile(oldPath, kOldRecordLength);
    if (!old.opened || old.wholeRecords == 0) {
        const QString why =
            !old.opened ? old.error : QStringLiteral("The file holds no whole record.");
        Platform::prompter().message(QStringLiteral("There was an error converting ") + oldPath +
                                     kCrLf + why);
        return false;
    }

    QVector<SourceRecord> converted;
    converted.reserve(static_cast<qsizetype>(old.wholeRecords));
    for (qint64 n = 0; n < old.wholeRecords; ++n) {
        const char *in = old.bytes.constData() + n * kOldRecordLength;
        SourceRecord r;
        r.Epoch = 2000.0;
        r.RA = LittleEndian::getF32(in + 0);
        r.Dec = LittleEndian::getF32(in + 4);
        r.Flux[0] = LittleEndian::getF32(in + 16);
        const QString comment = Platform::Cp1252::readFixedField(in + 20, kOldCommentLength, false);
        // The old 100 characters are widened with blanks to the 400 of the new field.
        r.Comment = comment.leftJustified(SourceRecord::kCommentLength, u' ', true);
        // A record without "F = " has no frequency: it does not inherit the one before.
        const qsizetype f = comment.indexOf(QStringLiteral("F = "));
        if (f >= 0) {
            // For "F = 408 MHz" f is 0, start 4 and end 7, so "408" is read. Without a later blank
            // the number runs to the end of the comment.
            const qsizetype start = f + 4;
            const qsizetype end = comment.indexOf(u' ', start);
            r.Freq[0] =
                LeadingNumber(end < 0 ? comment.mid(start) : comment.mid(start, end - start));
        }
        converted.append(r);
    }

    QString error;
    // One position outside the sky makes the writer refuse the whole list, so a conversion never
    // leaves a partly filled new file.
    if (!writeSourceFile(newPath, converted, &error)) {
        Platform::prompter().message(QStringLiteral("There was an error saving ") +
                                     FileRoutines::FileNameOnly(newPath) + kCrLf + error);
        return false;
    }
    return true;
}

} // namespace Catalog
