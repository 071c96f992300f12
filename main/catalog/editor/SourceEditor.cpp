/*
 * Runs the commands of the source catalogue editor on a working copy held in memory. A command
 * changes the records through `model`, puts texts and enabled flags into `form`, and calls show()
 * so that the window can redraw through its hook. Questions go to the prompter, and near records
 * to the import prompt, whose answer is read from ImportPromptResult. Record numbers are
 * one-based: record n is WorkingCopy[n - 1]. Insert and Edit set a pending flag that OK or Cancel
 * must settle before records may be sorted, combined or imported.
 */
#include "catalog/editor/SourceEditor.h"

#include "catalog/editor/FormSrcImportPrompt.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace Catalog {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

Platform::MsgResult say(const QString &text,
                        Platform::MsgButtons buttons = Platform::MsgButtons::Ok)
{
    return Platform::prompter().message(text, buttons);
}

bool askYes(const QString &text)
{
    return say(text, Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes;
}

// Blanks (and the NULs of an all-zero record) removed at both ends; line breaks stay.
QString trimBlanks(const QString &text)
{
    // The kept text is the half-open range from b to e. Two blanks, "ab" and a NUL end with b = 2
    // and e = 4, which keeps two characters; a text of blanks alone ends with b == e and gives an
    // empty string.
    qsizetype b = 0;
    qsizetype e = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\0'; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString numberText(double x)
{
    return GeneralNumberText(x);
}

// The first of `fields` that holds a number past every double, as typed; empty when none
// does. Such a field goes into a decimal box as typed, so that the range check refuses it
// (its value would read 0, or no number at all).
QString pastEveryDouble(std::initializer_list<const QString *> fields)
{
    // Fields are tested in the order given: with hours 5, minutes 1e999 and seconds 1e999 the
    // minutes text is returned. Callers take an empty result as leave to compute with the fields.
    for (const QString *field : fields) {
        if (std::isinf(LeadingNumberOrInfinity(*field)))
            return field->trimmed();
    }
    return {};
}

QString nowText()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QString catalogFolder()
{
    return Platform::programPath(QStringLiteral("Catalog/"));
}

// Only a name without a suffix gets one: "north" becomes "north.dat", while "north.cat" stays as
// it is.
QString withSuffix(const QString &path, const QString &suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

const QString kNoData = QStringLiteral("The memory loaded copy  of file:");

const QString kSeparationPrompt =
    QStringLiteral("Enter max separation distance in degrees to flag as same source.");
const QString kSeparationTitle = QStringLiteral("Import Coincidence Flagging");

QString askPromptingQuestion()
{
    return QStringLiteral("Do you want to be prompted when minimum") + kCrLf +
           QStringLiteral("distance suggests the same source in both files?");
}

QString degreesText(double x)
{
    return NumberPicture::format(x, QStringLiteral("#0.000")) + QStringLiteral(" deg.");
}

// A typed number as a whole: blanks around it allowed, nothing else.
std::optional<double> numberAnswer(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QString dragSrcPath()
{
    return Platform::programPath(QStringLiteral("DragSrc.dat"));
}

// mnuSaveAsTabFile starts enabled although it needs records, because its command checks for them
// itself. The second group waits for loadChosenFile, except mnuDiscardChanges, which offerUpdate
// turns on once something has changed.
SourceEditor::SourceEditor()
{
    for (const char *name : {"mnuLoadSourceFile", "mnuNewCat", "mnuSaveAsTabFile", "mnuExit"})
        setMenu(name, true);
    for (const char *name :
         {"mnuSaveAs", "mnuUpdateSource", "mnuDiscardChanges", "mnuImport", "mnuCombineDittos",
          "mnuCombinePosition", "mnuSortRecords", "mnuFindRec"})
        setMenu(name, false);
}

void SourceEditor::setMenu(const char *name, bool enabled)
{
    form.menuEnabled.insert(QString::fromLatin1(name), enabled);
}

// Only turns the two items on; UpdateSourceFile turns them off after a successful write. Call it
// after the model has changed, because the decision rests on WorkingCopyModified.
void SourceEditor::offerUpdate()
{
    // Any change can be written back or thrown away, also after an earlier update.
    if (model.WorkingCopyModified) {
        setMenu("mnuDiscardChanges", true);
        setMenu("mnuUpdateSource", true);
    }
}

// The hook is optional: without a window the commands still run, and their outcome can be read
// from `form`.
void SourceEditor::show() const
{
    if (hooks.showForm)
        hooks.showForm();
}

QString SourceEditor::workingFileName() const
{
    return FileRoutines::FileNameOnly(model.WorkingFile);
}

// ---- Window life ------------------------------------------------------------------------

void SourceEditor::Form_Load()
{
    form.LBLS =
        QStringLiteral("Load catalog file to begin (File / Load Source File into Working Copy).");
    // The boxes stay locked except during a pending insert or edit: beginPendingMode unlocks them
    // and endPendingMode locks them again.
    DisableFields();
    form.okCancelVisible = false;
    setMenu("mnuImport", false);
}

// Returns whether the window may close. It may when nothing has changed, and on No, which gives
// the changes up. On Yes the answer is that of the write, so a failed update keeps the window open
// unless `forced` is set.
bool SourceEditor::QueryUnload(bool forced)
{
    if (!model.WorkingCopyModified)
        return true;
    const QString question = QStringLiteral("Changes have been made to the working copy .") +
                             kCrLf + QStringLiteral("Do you want to update the source catalog:") +
                             kCrLf + model.WorkingFile + kCrLf +
                             QStringLiteral("with these changes?");
    if (!askYes(question))
        return true;
    return UpdateSourceFile() || forced;
}

// ---- Loading ------------------------------------------------------------------------------

void SourceEditor::LoadFile()
{
    // Unsaved changes are offered for writing before another catalogue replaces them.
    if (model.WorkingCopyModified) {
        const QString question =
            QStringLiteral("Changes have been made to the working copy .") + kCrLf +
            QStringLiteral("Do you want to update the source catalog:") + kCrLf +
            model.WorkingFile + kCrLf + QStringLiteral("with these changes?");
        // Unlike the question asked at closing, this one offers Cancel, which leaves the loaded
        // copy as it is. No goes on to the file choice, and Yes does so only if the update was
        // really written; otherwise the changes would be lost to the next load.
        const Platform::MsgResult r = say(question, Platform::MsgButtons::YesNoCancel);
        if (r == Platform::MsgResult::Cancel)
            return;
        if (r == Platform::MsgResult::Yes && !UpdateSourceFile())
            return;
    }
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Select Source Catalog Data File"), catalogFolder(),
        QStringLiteral("Source catalogues (*.dat);;All files (*)"));
    if (path.isEmpty())
        return;
    loadChosenFile(path);
}

void SourceEditor::loadChosenFile(const QString &path)
{
    ClearAll();
    model.WorkingFile = path;
    form.caption = QStringLiteral("Edit Src File - ") + workingFileName();

    const SourceWorkingCopy::LoadResult loaded = model.LoadeSRC(path);
    // zeroRecord is a zero-based index and negative when there is no such record, so index 6 is
    // reported as record #7.
    if (loaded.zeroRecord >= 0)
        say(QStringLiteral("Bad record #") + QString::number(loaded.zeroRecord + 1) + kCrLf +
            QStringLiteral("0 RA and 0 DEC."));
    if (!loaded.error.isEmpty())
        say(QStringLiteral("There was an error loading the catalog source file:") + kCrLf + path +
            kCrLf + loaded.error);
    // A freshly loaded copy holds nothing unsaved.
    model.WorkingCopyModified = false;

    LoadRec(1);
    EnableScrollButtons();
    form.LBLS = workingFileName() + QStringLiteral(" Loaded.");
    model.RecCount = CountRecords();
    form.mnuUpdateSourceCaption =
        QStringLiteral("&Update ") + workingFileName() + QStringLiteral(" with Changes.");
    for (const char *name : {"mnuUpdateSource", "mnuSaveAs", "mnuFindRec", "mnuImport",
                             "mnuSortRecords", "mnuCombineDittos", "mnuCombinePosition"})
        setMenu(name, true);
    form.LBLdragEnabled = true;
    LoadRec(1);
    model.CatalogLoaded = true;
    // The change log covers one loaded catalogue, so it starts afresh with the load as its first
    // line.
    form.List1.clear();
    AddChg(QStringLiteral("Loaded contents of ") + workingFileName() +
           QStringLiteral(" into memory."));
    EnableEditButtons();
    show();
}

void SourceEditor::mnuDiscardChanges_Click()
{
    // Tested before anything is reloaded, so that a catalogue that has gone missing leaves the
    // changed working copy in place.
    if (!ModuleHorizel::FileReadable(model.WorkingFile)) {
        say(QStringLiteral("Can't find source catalog:") + kCrLf + model.WorkingFile);
        return;
    }
    const SourceWorkingCopy::LoadResult loaded = model.LoadeSRC(model.WorkingFile);
    if (!loaded.ok) {
        say(QStringLiteral("Error discarding changes ") + kCrLf + kCrLf +
            (loaded.error.isEmpty() ? QStringLiteral("The catalogue holds no record.")
                                    : loaded.error) +
            kCrLf + QStringLiteral("Err Number: ") + QString::number(53));
        model.RecCount = CountRecords();
        show();
        return;
    }
    if (loaded.zeroRecord >= 0)
        say(QStringLiteral("Bad record #") + QString::number(loaded.zeroRecord + 1) + kCrLf +
            QStringLiteral("0 RA and 0 DEC."));
    // The logged changes no longer exist in the copy, so the log restarts as it does after a load.
    form.List1.clear();
    AddChg(QStringLiteral("Loaded contents of ") + workingFileName() +
           QStringLiteral(" into memory."));
    form.LBLS = QStringLiteral("Changes to working copy discarded.");
    // The file may hold more or fewer records than the edited copy did, so the count is taken anew
    // before record 1 is shown.
    model.RecCount = CountRecords();
    LoadRec(1);
    show();
}

void SourceEditor::mnuNewCat_Click()
{
    QString path = Platform::prompter().saveFileName(
        QStringLiteral("Enter New Source Catalog File Name"), catalogFolder(),
        QStringLiteral("Source catalogues (*.dat);;All files (*)"));
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral("dat"));
    model.WorkingFile = path;
    form.caption = QStringLiteral("Edit Src File - ") + workingFileName();
    ClearAll();
    form.txtRecNo = QStringLiteral("1");
    show();
}

// ---- Writing ------------------------------------------------------------------------------

void SourceEditor::mnuSaveAs_Click()
{
    QString path = Platform::prompter().saveFileName(
        QStringLiteral("Enter New Source Catalog File Name"), catalogFolder(),
        QStringLiteral("Source catalogues (*.dat);;All files (*)"));
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral("dat"));
    form.caption = QStringLiteral("Edit Src File - ") + workingFileName();
    // Saving under another name makes a copy on the side: WorkingFile is not switched to the new
    // path and WorkingCopyModified is not cleared here, so a later update still goes to the loaded
    // catalogue and closing still asks about unsaved changes.
    SaveCatAs(path);
    show();
}

// Returns true only when the file has been written; the status line and the log entry wait for
// that. A copy without data is refused first, so that it cannot replace an existing catalogue with
// nothing.
bool SourceEditor::SaveCatAs(const QString &target)
{
    if (model.WorkingCopy.isEmpty() || model.holdsNoData()) {
        say(kNoData + kCrLf + model.WorkingFile + kCrLf +
            QStringLiteral("Appears to not contain data!") + kCrLf +
            QStringLiteral("Update Canceled."));
        return false;
    }
    QString error;
    if (!model.writeTo(target, &error)) {
        say(QStringLiteral("There was an error saving ") + FileRoutines::FileNameOnly(target) +
            kCrLf + error);
        return false;
    }
    form.LBLS = FileRoutines::FileNameOnly(target) + QStringLiteral(" Saved at ") + nowText();
    AddChg(QStringLiteral("Saved ") + target);
    return true;
}

bool SourceEditor::UpdateSourceFile()
{
    // An update writes over a catalogue that is still there. One that was moved or deleted since
    // it was loaded is reported, not created anew.
    if (!ModuleHorizel::FileReadable(model.WorkingFile)) {
        say(QStringLiteral("Can't find source catalog:") + kCrLf + model.WorkingFile);
        return false;
    }
    if (model.WorkingCopy.isEmpty() || model.holdsNoData()) {
        say(kNoData + kCrLf + model.WorkingFile + kCrLf +
            QStringLiteral("Appears to not contain data!") + kCrLf +
            QStringLiteral("Update Canceled."));
        return false;
    }
    QString error;
    if (!model.writeTo(model.WorkingFile, &error)) {
        // The file is replaced only when complete: the old catalogue is still whole.
        say(QStringLiteral("Error updating changes to:") + kCrLf + model.WorkingFile + kCrLf +
            error + kCrLf + QStringLiteral("Err Number: ") + QString::number(75));
        return false;
    }
    // Cleared only after the write has succeeded: LoadFile and QueryUnload decide by this flag
    // whether there is something to lose. The two menu items go off with it until offerUpdate sees
    // the next change.
    model.WorkingCopyModified = false;
    form.LBLS = workingFileName() + QStringLiteral(" Updated at ") + nowText();
    setMenu("mnuDiscardChanges", false);
    setMenu("mnuUpdateSource", false);
    AddChg(QStringLiteral("Updated contents of ") + workingFileName());
    show();
    return true;
}

void SourceEditor::mnuSaveAsTabFile_Click()
{
    if (!model.CatalogLoaded || model.WorkingCopy.isEmpty() || model.holdsNoData()) {
        say(kNoData + kCrLf + model.WorkingFile + kCrLf +
            QStringLiteral("Appears to not contain data!") + kCrLf +
            QStringLiteral("Text Save Canceled."));
        return;
    }
    QString path = Platform::prompter().saveFileName(
        QStringLiteral("Enter Text File Name"), Platform::programFolder() + u'/',
        QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    exportTabFile(withSuffix(path, QStringLiteral("txt")));
}

// Passes each record through the form, because exportLine is given the boxes as well as the
// record. Flux values that LoadRec takes from a comment into free boxes therefore reach it too.
// The lines are gathered in memory and written in one go at the end, and the last record stays on
// show.
bool SourceEditor::exportTabFile(const QString &path)
{
    QByteArray text;
    const int n = CountRecords();
    for (int k = 1; k <= n; ++k) {
        LoadRec(k);
        show();
        if (hooks.yield)
            hooks.yield();
        // The conversion fills a group of sexagesimal fields only when all three are empty. The
        // event loop may just have run, so they are emptied again to make sure that they are
        // computed from this record's decimals.
        cmdClrHMS_Click();
        cmdConvertToHMS_Click();
        show();
        ExportBoxes boxes{form.txtRAH, form.txtRAM, form.txtRAS, form.txtDED,
                          form.txtDEM, form.txtDES, {},          {}};
        for (int i = 0; i < SourceRecord::kSlots; ++i) {
            boxes.freq[i] = form.txtFreq[static_cast<size_t>(i)];
            boxes.flux[i] = form.txtFlux[static_cast<size_t>(i)];
        }
        text += Platform::Cp1252::encode(exportLine(model.WorkingCopy[k - 1], boxes) + kCrLf);
    }
    QString error;
    if (!Platform::writeFileAtomically(path, text, &error)) {
        say(QStringLiteral("There was an error saving ") + FileRoutines::FileNameOnly(path) +
            kCrLf + error);
        show();
        return false;
    }
    form.LBLS = FileRoutines::FileNameOnly(path) + QStringLiteral(" Saved at ") + nowText();
    show();
    return true;
}

// ---- Sort and find ------------------------------------------------------------------------

void SourceEditor::mnuSortRecords_Click()
{
    if (refusedForPendingEntry(QStringLiteral("sorting the records")))
        return;
    // Events are let in between the sort passes, so the drag label stays disabled until the record
    // on show is settled again.
    form.LBLdragEnabled = false;
    // The record on show stays on show: followed to wherever the sort moves it, so that
    // its number and a later OK name that record and no other.
    int shown = model.CurrentRec - 1;
    SourceWorkingCopy::SortProgress progress;
    // The callback gets the lower zero-based index of the two neighbours that changed places. With
    // record 4 on show (shown = 3), a swap reported with i = 2 moves it to index 2, and a
    // following one with i = 1 moves it to index 1.
    progress.swapped = [this, &shown](int i) {
        if (shown == i)
            shown = i + 1;
        else if (shown == i + 1)
            shown = i;
        form.LBLS = QStringLiteral("sorted up source #") + PlainNumberText(i);
        show();
    };
    progress.passDone = [this] {
        if (hooks.yield)
            hooks.yield();
    };
    progress.pairsOf = [this](int i) {
        form.LBLS = QStringLiteral("Sorting Freq/Flux Lists: Rec#") + PlainNumberText(i);
        show();
    };
    form.LBLS = QStringLiteral("Sorting Freq/Flux Lists: ");
    // Only the order changes: closing the editor after a sort asks nothing.
    model.sortRecords(progress);
    form.LBLS = QStringLiteral("Finished Sorting");
    // The record is loaded again because its number may have changed and its frequency and flux
    // pairs may now stand in another order.
    LoadRec(shown + 1);
    form.LBLdragEnabled = true;
    show();
}

void SourceEditor::mnuFindRec_Click()
{
    form.LBLdragEnabled = false;
    show();
    const QString prompt =
        QStringLiteral("Enter a string for the name of the object or") + kCrLf +
        QStringLiteral("enter the letter R plus a space and the Right Ascension") + kCrLf +
        QStringLiteral("of the object. Example: R 21.2  would find the first object with") + kCrLf +
        QStringLiteral("RA = 21.2 hrs or higher. 3 character min. length.");
    const QString answer = Platform::prompter().input(prompt, QStringLiteral("Find Record"));
    // Upper case makes "r 21.2" work like "R 21.2". Trimming comes first, so a lone "R" with
    // blanks after it fails the length test and is not read as a right ascension.
    const QString s = answer.trimmed().toUpper();
    if (!s.isEmpty()) {
        SourceWorkingCopy::FindQuery query;
        bool ok = true;
        if (s.size() < 3) {
            say(QStringLiteral("Find string: ") + s +
                QStringLiteral(" is too short.  Min 3 characters."));
            ok = false;
        } else if (s.startsWith(QStringLiteral("R "))) {
            query.byRA = true;
            // For "R 21.2" the text after the first two characters is "21.2". A number too large
            // for a double comes back as infinity and fails the upper limit, so it is refused and
            // not searched for as some other value.
            query.raLimit = LeadingNumberOrInfinity(s.mid(2));
            if (query.raLimit < 0 || query.raLimit > 23.999) {
                say(QStringLiteral("RA must be 0 to 23.999"));
                ok = false;
            }
        } else {
            query.text = s;
        }
        if (ok) {
            // The result is a one-based record number, as LoadRec expects. Without a match the
            // record on show stays, and only the status line changes.
            const int n = model.findRecord(query);
            if (n > 0) {
                LoadRec(n);
                form.LBLS = QStringLiteral("Record match ") + PlainNumberText(n);
            } else {
                form.LBLS = QStringLiteral("No match found.");
            }
        }
    }
    form.LBLdragEnabled = true;
    show();
}

// ---- Merging and import -------------------------------------------------------------------

SourceRecord SourceEditor::AddFreqFlux(double freq, double flux, const SourceRecord &record)
{
    bool noRoom = false;
    SourceRecord r = Catalog::AddFreqFlux(freq, flux, record, &noRoom);
    if (noRoom)
        form.LBLS = QStringLiteral("No room for new flux values..");
    return r;
}

SourceRecord SourceEditor::CombineRecords(const SourceRecord &donor, const SourceRecord &keeper)
{
    // A merge that finds no room for some values still yields a record, and the callers store it;
    // the shortage is told in the status line and does not stop the command.
    int lost = 0;
    SourceRecord r = Catalog::CombineRecords(donor, keeper, &lost);
    if (lost > 0)
        form.LBLS = QStringLiteral("No room for new flux values..");
    return r;
}

bool SourceEditor::SamePosition(const SourceRecord &a, const SourceRecord &b) const
{
    return Catalog::SamePosition(a, b, model.MaxSeparation);
}

bool SourceEditor::refusedForPendingEntry(const QString &what)
{
    // A pending edit stores into record CurrentRec at OK: moving or removing records
    // under it would make that OK overwrite another record.
    if (!model.EditPending && !model.InsertPending)
        return false;
    say(QStringLiteral("Finish or cancel the pending edit before ") + what + u'.');
    return true;
}

// Holds what a cancelled import or combine has to put back: the model's state, the change log and
// the menu flags. The boxes are left out, because restoreSnapshot fills them again from the
// current record.
SourceEditor::CommandSnapshot SourceEditor::takeSnapshot() const
{
    return CommandSnapshot{model.snapshot(), form.List1, form.menuEnabled};
}

// The boxes are emptied before the current record is loaded: LoadRec ignores a number out of
// range, and without ClearAll the form could then go on showing a record that has just been
// undone.
void SourceEditor::restoreSnapshot(const CommandSnapshot &s)
{
    model.restore(s.copy);
    form.List1 = s.changeLog;
    form.menuEnabled = s.menuEnabled;
    model.RecCount = CountRecords();
    ClearAll();
    LoadRec(model.CurrentRec);
}

QString SourceEditor::restingCaption() const
{
    return QStringLiteral("Edit Source File      ") + workingFileName();
}

// The position lines come from `shown` and the text below them from `described`. The import passes
// the catalogue's record and the incoming one, so the prompt sets the two against each other; the
// combine by position passes the same record twice.
SourceEditor::ImportPromptText SourceEditor::promptText(const SourceRecord &shown,
                                                        const SourceRecord &described,
                                                        const BoxDistance &distance)
{
    ImportPromptText t;
    t.LBLRA = QStringLiteral("RA: ") + ModuleHorizel::FormatRA(shown.RA) + QStringLiteral("  diff ") +
              degreesText(distance.dRA);
    t.LBLDEC = QStringLiteral("DEC: ") + ModuleHorizel::FormatDEC(shown.Dec) + QStringLiteral("  diff ") +
               degreesText(distance.dDec);
    QString text = trimBlanks(described.Comment);
    // Lists at most five pairs and stops at the first frequency of 0: with 1400, 0, 408 only the
    // line for 1400 appears.
    for (size_t m = 0; m < 5; ++m) {
        if (described.Freq[m] == 0)
            break;
        text += QStringLiteral("Freq: ") + PlainNumberText(described.Freq[m]) +
                QStringLiteral("  Flux: ") + PlainNumberText(described.Flux[m]) + kCrLf;
    }
    t.LBLT = text;
    return t;
}

// Merges neighbours with exactly equal RA and Dec, so equal records that do not stand next to each
// other are not found. Of three equal records in a row, the first pass merges the first two and
// moves on past the third, which the second pass takes in. The passes therefore repeat until one
// merges nothing.
void SourceEditor::CombineDITTOs()
{
    int total = 0;
    for (;;) {
        int pass = 0;
        for (int k = 0; k + 1 < model.WorkingCopy.size(); ++k) {
            const SourceRecord &a = model.WorkingCopy[k];
            const SourceRecord &b = model.WorkingCopy[k + 1];
            if (a.RA == b.RA && a.Dec == b.Dec) {
                // With k = 4 the pair is records 5 and 6: the merged record is stored as number 5,
                // then CurrentRec is set to 6, because DeleteRec removes the record that
                // CurrentRec names. LoadRec then brings record 5 back on show.
                model.storeRecord(k + 1, CombineRecords(b, a));
                model.CurrentRec = k + 2;
                DeleteRec();
                LoadRec(k + 1);
                ++pass;
                show();
            }
            if (hooks.yield)
                hooks.yield();
        }
        if (pass == 0)
            break;
        total += pass;
    }
    form.LBLS = QStringLiteral("Combined ") + PlainNumberText(total) + QStringLiteral(" times.");
    CountRecords();
}

void SourceEditor::mnuCombineDittos_Click()
{
    if (refusedForPendingEntry(QStringLiteral("combining records")))
        return;
    form.LBLdragEnabled = false;
    show();
    CombineDITTOs();
    form.LBLdragEnabled = true;
    show();
}

void SourceEditor::mnuCombinePosition_Click()
{
    if (refusedForPendingEntry(QStringLiteral("combining records")))
        return;
    form.LBLdragEnabled = false;
    show();
    const QString answer =
        Platform::prompter().input(kSeparationPrompt, kSeparationTitle, QStringLiteral(".2"));
    if (answer.isEmpty()) {
        form.LBLdragEnabled = true;
        show();
        return;
    }
    // This separation holds for the present command only; model.MaxSeparation is set by the
    // import.
    const double d = LeadingNumber(answer);
    bool prompting = askYes(askPromptingQuestion());

    // Taken after the questions and before the first merge, so that Cancel at a later prompt
    // undoes all merges of this command and not just the latest.
    const CommandSnapshot before = takeSnapshot();
    int total = 0;
    int pass = 0;
    int i = 0;
    // The status line is shown and the event loop run after each comparison, but no
    // more often than a few times a second: a repaint per comparison would make a long
    // catalogue take hours.
    QElapsedTimer sinceShown;
    sinceShown.start();
    auto progress = [&](int a, int b) {
        form.LBLS = QStringLiteral("Comparing Rec ") + PlainNumberText(a) +
                    QStringLiteral("  with Rec ") + PlainNumberText(b);
        // With 40 milliseconds as the least gap, this makes at most about 25 repaints a second.
        // The outer loop also yields once per round, so the window keeps responding when little
        // time has passed.
        if (sinceShown.elapsed() >= 40) {
            show();
            if (hooks.yield)
                hooks.yield();
            sinceShown.restart();
        }
    };
    while (model.WorkingCopy.size() >= 2) {
        // Index 0 is left out as k because the round with i = 0 compares it with each of the
        // others. For a later i the loop also visits records before it, so k can lie on either
        // side of i.
        for (int k = 1; k < model.WorkingCopy.size(); ++k) {
            if (k == i)
                continue;
            progress(i, k);
            const BoxDistance dist = boxDistance(model.WorkingCopy[i], model.WorkingCopy[k]);
            // Both differences must be within the limit, and one equal to it still counts as near.
            // With d = 0.2, differences of 0.1 and 0.3 are no match.
            if (dist.dRA > d || dist.dDec > d)
                continue;
            LoadRec(i + 1);
            if (prompting) {
                ImportPromptText text = promptText(model.WorkingCopy[k], model.WorkingCopy[k], dist);
                text.caption = QStringLiteral("Combine Records by Position");
                show();
                if (hooks.importPrompt)
                    hooks.importPrompt(text);
                // Stop Prompts also settles the pair on show: it goes on to the merge below, and
                // later pairs are merged without asking. Import takes the same way. Skip leaves
                // this pair alone and tries the next k.
                if (ImportPromptResult == QStringLiteral("NoPrompt")) {
                    prompting = false;
                } else if (ImportPromptResult == QStringLiteral("Cancel")) {
                    restoreSnapshot(before);
                    say(QStringLiteral("Combine Canceled - Restoring the working copy of ") +
                        model.WorkingFile);
                    form.caption = restingCaption();
                    form.LBLdragEnabled = true;
                    show();
                    return;
                } else if (ImportPromptResult == QStringLiteral("Skip")) {
                    continue;
                }
            }
            // Record i is merged into record k and then deleted. The store must come first, since
            // deleting record i shifts the numbers of those behind it: with i = 0 and k = 3 the
            // result is stored as record 4 and becomes record 3 once record 1 is gone.
            model.storeRecord(k + 1, CombineRecords(model.WorkingCopy[i], model.WorkingCopy[k]));
            model.CurrentRec = i + 1;
            DeleteRec();
            ++pass;
            break;
        }
        if (hooks.yield)
            hooks.yield();
        // After a merge the indexes have shifted and one record has new contents, so the search
        // starts over at the first record. Only a round without a merge moves i on.
        if (pass > 0) {
            total += pass;
            pass = 0;
            i = 0;
            continue;
        }
        ++i;
        // The last index needs no round of its own, as it has already been compared, as k, with
        // each earlier record.
        if (i >= model.WorkingCopy.size() - 1)
            break;
    }
    form.LBLS = QStringLiteral("Combined ") + PlainNumberText(total) + QStringLiteral(" times.");
    CountRecords();
    form.LBLdragEnabled = true;
    show();
}

void SourceEditor::mnuImport_Click()
{
    if (refusedForPendingEntry(QStringLiteral("importing records")))
        return;
    form.LBLdragEnabled = false;
    show();
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Select Source Catalog Data File From Which to Import Records"),
        catalogFolder(), QStringLiteral("Source catalogues (*.dat);;All files (*)"));
    if (path.isEmpty()) {
        form.LBLdragEnabled = true;
        show();
        return;
    }
    ClearAll();
    model.ImportFile = path;
    const qint64 n = roundedRecordCount(QFileInfo(path).size());
    // The size is given in units of 1000 bytes, rounded down: 100 records of 584 bytes make 58.4
    // and show as 58 kB.
    const QString question =
        QStringLiteral("The file ") + FileRoutines::FileNameOnly(path) +
        QStringLiteral(" appears to have ") + PlainNumberText(static_cast<double>(n)) +
        QStringLiteral(" records") + kCrLf + QStringLiteral("and will consume ") +
        PlainNumberText(std::floor(static_cast<double>(n) * SourceRecord::kLength / 1000.0)) +
        QStringLiteral(" kB of memory.") + kCrLf + kCrLf + QStringLiteral("Continue with Import?");
    show();
    if (say(question, Platform::MsgButtons::OkCancel) != Platform::MsgResult::Ok) {
        form.LBLdragEnabled = true;
        show();
        return;
    }
    // Each way out from here on must run this: it drops the records read from the import file,
    // puts the caption back and enables the drag label. The exits above come before the caption is
    // changed and only have to enable the label.
    auto finish = [this] {
        model.ImportRecords.clear();
        form.caption = restingCaption();
        form.LBLdragEnabled = true;
        show();
    };
    QString error;
    if (!readRoundedRecords(path, &model.ImportRecords, &error)) {
        say(QStringLiteral("There was an error loading the catalog source file:") + kCrLf + path +
            kCrLf + error);
        finish();
        return;
    }
    // Only the records that were here before the import are partners.
    const int m = static_cast<int>(model.WorkingCopy.size()) - 1;
    form.caption = QStringLiteral("Edit Src File - ") + workingFileName() +
                   QStringLiteral("   Import from ") + path;
    show();

    const QString separation =
        Platform::prompter().input(kSeparationPrompt, kSeparationTitle, QStringLiteral(".2"));
    if (separation.isEmpty()) {
        finish();
        return;
    }
    model.MaxSeparation = LeadingNumber(separation);
    // An answer that is not a plain number, an empty one included, leaves MinImportFlux at its
    // earlier value and does not stop the import.
    if (const std::optional<double> minFlux =
            numberAnswer(Platform::prompter().input(QStringLiteral("Enter min flux in Janskys to import."),
                                                    QStringLiteral("Import Min Flux Setting"),
                                                    QStringLiteral("0"))))
        model.MinImportFlux = *minFlux;
    bool prompting = askYes(askPromptingQuestion());
    // Asked only when the user declines prompts at the start. If prompts are stopped later, this
    // is still false, so the record on show and later ones near a partner are added as new
    // records.
    bool combining = false;
    if (!prompting)
        combining = askYes(QStringLiteral("Do you want to combine record data when minimum") +
                           kCrLf +
                           QStringLiteral("distance suggests the same source in both files?"));

    const CommandSnapshot before = takeSnapshot();
    int added = 0;
    int combined = 0;
    for (qsizetype i = 0; i < model.ImportRecords.size(); ++i) {
        const SourceRecord incoming = model.ImportRecords[i];
        // Cleared for each record because the tests below read it even when no prompt was shown: a
        // "Skip" left over from the record before would drop this one as well.
        ImportPromptResult.clear();
        // A record whose largest flux equals the minimum is still imported; weaker ones are passed
        // over before any position is compared.
        if (MaxFlux(incoming) < model.MinImportFlux)
            continue;
        int partner = -1;
        BoxDistance dist;
        // The first record within both limits becomes the partner, even if a later one is nearer.
        // Appended records lie behind index m: with 120 records at the start only indexes 0 to 119
        // are searched, so two incoming records are not merged with each other.
        for (int j = 0; j <= m && j < model.WorkingCopy.size(); ++j) {
            dist = boxDistance(model.WorkingCopy[j], incoming);
            if (dist.dRA <= model.MaxSeparation && dist.dDec <= model.MaxSeparation) {
                partner = j;
                break;
            }
        }
        if (partner >= 0 && prompting) {
            LoadRec(partner + 1);
            show();
            if (hooks.importPrompt)
                hooks.importPrompt(promptText(model.WorkingCopy[partner], incoming, dist));
            if (ImportPromptResult == QStringLiteral("NoPrompt")) {
                prompting = false;
            } else if (ImportPromptResult == QStringLiteral("Cancel")) {
                restoreSnapshot(before);
                say(QStringLiteral("Import Canceled - Restoring the working copy of ") +
                    model.WorkingFile);
                finish();
                return;
            } else if (ImportPromptResult == QStringLiteral("Import")) {
                // Without a partner the record takes the append branch below, just like one that
                // had no near neighbour.
                partner = -1;
            }
        }
        if (ImportPromptResult != QStringLiteral("Skip")) {
            if (partner >= 0 &&
                (ImportPromptResult == QStringLiteral("Combine") || combining)) {
                form.LBLS = QStringLiteral("Import Rec ") + PlainNumberText(static_cast<double>(i)) +
                            QStringLiteral(" too close - Combining.");
                // The catalogue's record is the keeper and the incoming one the donor. The result
                // replaces the keeper in its place, so the indexes up to m keep their meaning for
                // the records still to come.
                model.storeRecord(partner + 1, CombineRecords(incoming, model.WorkingCopy[partner]));
                ++combined;
            } else {
                model.appendRecord(incoming);
                ++added;
            }
            form.LBLS = QStringLiteral("New Records: ") + PlainNumberText(added);
        }
        show();
    }
    // Appended records stand at the end until this sort brings them into order. The closing status
    // is set after it, because the sort writes its own texts to the status line.
    mnuSortRecords_Click();
    form.LBLS = QStringLiteral("Finished Importing ") + PlainNumberText(added) +
                QStringLiteral(" Records.");
    AddChg(QStringLiteral("Finished Importing ") + PlainNumberText(added) +
           QStringLiteral(" Records from ") + FileRoutines::FileNameOnly(path));
    AddChg(QStringLiteral("Records Combined = ") + PlainNumberText(combined));
    model.RecCount = CountRecords();
    offerUpdate();
    finish();
}

// ---- Record form --------------------------------------------------------------------------

void SourceEditor::LoadRec(int n)
{
    // Numbers out of range are ignored and the form stays as it is. Callers lean on this:
    // cmdPrev_Click asks for record 0 when record 1 is on show, and txtRecNo_KeyPress passes on
    // what was typed.
    if (n < 1 || n > model.WorkingCopy.size())
        return;
    const SourceRecord &r = model.WorkingCopy[n - 1];
    // The sexagesimal fields would otherwise still show the previous record's position, and the
    // conversion to HMS would not replace them, since it fills empty fields only.
    cmdClrHMS_Click();
    form.txtCMT = trimBlanks(r.Comment);
    form.txtRA = numberText(r.RA);
    form.TxtDEC = numberText(r.Dec);
    for (size_t i = 0; i < SourceRecord::kSlots; ++i) {
        form.txtFreq[i] = numberText(r.Freq[i]);
        form.txtFlux[i] = numberText(r.Flux[i]);
    }
    form.txtRecNo = QString::number(n);
    model.CurrentRec = n;

    // A flux list in the comment shows in the free boxes from box 1 on.
    size_t box = 1;
    // A box counts as free when its frequency reads 0. With 1400, 408, 0, 5000 in boxes 0 to 3,
    // the first listed value goes into box 2 and the next into box 4 if that is free too.
    while (box < SourceRecord::kSlots && LeadingNumber(form.txtFreq[box]) != 0)
        ++box;
    // Only the form is filled here; the record in the working copy is unchanged. An edit stored
    // with OK afterwards takes the values from the boxes into the record's own slots.
    for (const FluxListItem &item : fluxListOf(form.txtCMT)) {
        if (box >= SourceRecord::kSlots)
            break; // no free box left: the value stays in the comment only
        form.txtFreq[box] = numberText(item.freqMHz);
        form.txtFlux[box] = item.fluxText;
        ++box;
        while (box < SourceRecord::kSlots && LeadingNumber(form.txtFreq[box]) != 0)
            ++box;
    }
}

// Empties the form only: the working copy and CurrentRec stay, which lets cmdCancel_Click load the
// record again. The status line is emptied too, so a command has to set its status after calling
// this.
void SourceEditor::ClearAll()
{
    form.txtRA.clear();
    form.TxtDEC.clear();
    cmdClrHMS_Click();
    form.txtCMT.clear();
    form.txtRecNo.clear();
    for (size_t i = 0; i < SourceRecord::kSlots; ++i) {
        form.txtFreq[i].clear();
        form.txtFlux[i].clear();
    }
    form.LBLS.clear();
}

void SourceEditor::cmdPrev_Click()
{
    if (model.CurrentRec > 0)
        LoadRec(model.CurrentRec - 1);
}

void SourceEditor::cmdClrDecimal_Click()
{
    form.txtRA.clear();
    form.TxtDEC.clear();
}

void SourceEditor::cmdClrHMS_Click()
{
    form.txtRAH.clear();
    form.txtRAM.clear();
    form.txtRAS.clear();
    form.txtDED.clear();
    form.txtDEM.clear();
    form.txtDES.clear();
}

void SourceEditor::cmdConvertToDecimal_Click()
{
    // 5 h 30 m 36 s gives 5 + 0.5 + 0.01 = 5.51 hours.
    const double ra = LeadingNumber(form.txtRAH) + LeadingNumber(form.txtRAM) / 60.0 +
                      LeadingNumber(form.txtRAS) / 3600.0;
    const double d = LeadingNumber(form.txtDED);
    // The sign is also looked for in the text, because "-0" does not read as less than zero: -0
    // degrees 30 minutes must give -0.5, not 0.5.
    const double sign = (d < 0 || form.txtDED.contains(u'-')) ? -1.0 : 1.0;
    const double dec = sign * (std::fabs(d) + LeadingNumber(form.txtDEM) / 60.0 +
                               LeadingNumber(form.txtDES) / 3600.0);
    const QString pastRA = pastEveryDouble({&form.txtRAH, &form.txtRAM, &form.txtRAS});
    const QString pastDec = pastEveryDouble({&form.txtDED, &form.txtDEM, &form.txtDES});
    form.txtRA = pastRA.isEmpty() ? numberText(ra) : pastRA;
    form.TxtDEC = pastDec.isEmpty() ? numberText(dec) : pastDec;
}

void SourceEditor::cmdConvertToHMS_Click()
{
    // A decimal box past every double has no fields to split into: they stay empty.
    if (form.txtRAH.isEmpty() && form.txtRAM.isEmpty() && form.txtRAS.isEmpty() &&
        !form.txtRA.trimmed().isEmpty() && pastEveryDouble({&form.txtRA}).isEmpty())
        splitHMS(LeadingNumber(form.txtRA), form.txtRAH, form.txtRAM, form.txtRAS);
    // Declination is handled apart from right ascension, so one can be filled while the other is
    // left alone. A single typed field is enough to keep the whole group from being overwritten.
    if (form.txtDED.isEmpty() && form.txtDEM.isEmpty() && form.txtDES.isEmpty() &&
        !form.TxtDEC.trimmed().isEmpty() && pastEveryDouble({&form.TxtDEC}).isEmpty())
        splitDMS(LeadingNumber(form.TxtDEC), form.txtDED, form.txtDEM, form.txtDES);
}

void SourceEditor::txtRecNo_KeyPress(int keyAscii)
{
    if (keyAscii != 13 || model.WorkingFile.isEmpty())
        return;
    // The limits are those of a 32-bit int, so the cast below cannot change the value. Zero is
    // dropped here; negative numbers and those past the end reach LoadRec, which ignores them.
    const std::optional<qint64> n = WholeNumberValue(form.txtRecNo, -(1LL << 31), (1LL << 31) - 1);
    if (!n || *n == 0)
        return;
    LoadRec(static_cast<int>(*n));
}

// ---- Entry --------------------------------------------------------------------------------

void SourceEditor::cmdInsert_Click()
{
    ClearAll();
    const QString name =
        Platform::prompter()
            .input(QStringLiteral("What is the default name for this object? ") + kCrLf +
                       QStringLiteral("Additional names must be entered using "
                                      "the Name = X <CR>") +
                       kCrLf + QStringLiteral("format in the comment box."),
                   QStringLiteral("Object Name"))
            .trimmed();
    if (name.isEmpty()) {
        show();
        return;
    }
    // The name becomes the first line of the comment, in the form the prompt asks for further
    // names, and the line break lets the next one start on its own line.
    form.txtCMT = QStringLiteral("Name = ") + name + kCrLf;
    model.InsertPending = true;
    beginPendingMode(QStringLiteral("&Cancel Insert"),
                     QStringLiteral("Insert Pending: Edit  fields and then press Update Working Copy."));
}

void SourceEditor::cmdEdit_Click()
{
    model.EditPending = true;
    beginPendingMode(QStringLiteral("&Cancel Edit"),
                     QStringLiteral("Edit Pending: Edit Fields then press Update Working Copy"));
}

// Common start of insert and edit. The boxes are unlocked and the scroll and edit buttons blocked
// together, because loading another record now would overwrite the typed values and change
// CurrentRec, the record that OK stores an edit into.
void SourceEditor::beginPendingMode(const QString &cancelCaption, const QString &status)
{
    form.cmdOKCaption = QStringLiteral("&Update Working Copy");
    form.cmdCancelCaption = cancelCaption;
    form.okCancelVisible = true;
    EnableFields();
    DisableEditButtons();
    DisableScrollButtons();
    form.LBLS = status;
    show();
}

// Puts the controls back but does not touch the pending flags. Callers must have cleared them
// first, or sorting, combining and importing would stay refused.
void SourceEditor::endPendingMode()
{
    form.okCancelVisible = false;
    EnableScrollButtons();
    EnableEditButtons();
    DisableFields();
}

void SourceEditor::cmdCancel_Click()
{
    ClearAll();
    model.EditPending = false;
    model.InsertPending = false;
    // Starting an insert does not change CurrentRec, so this returns to the record that was
    // current before either kind of entry.
    LoadRec(model.CurrentRec);
    endPendingMode();
    show();
}

void SourceEditor::cmdOK_Click()
{
    bool stored = false;
    if (model.InsertPending) {
        // Either a decimal value or the first sexagesimal field is enough. A refusal here leaves
        // the insert pending so that the box can still be filled, whereas a position refused
        // inside InsertRecord ends the insert.
        if (form.txtRA.isEmpty() && form.txtRAH.isEmpty()) {
            say(QStringLiteral("No valid RA entered."));
            return;
        }
        if (form.TxtDEC.isEmpty() && form.txtDED.isEmpty()) {
            say(QStringLiteral("No valid Dec entered."));
            return;
        }
        if (form.txtFlux[0].isEmpty() || form.txtFreq[0].isEmpty()) {
            if (!askYes(QStringLiteral("You have not entered a default Flux and Freq. ") + kCrLf +
                        QStringLiteral("Do you want to proceed without one?")))
                return;
        }
        stored = InsertRecord();
    } else if (model.EditPending) {
        const bool saved = SaveRec(model.CurrentRec);
        // The flag tells two kinds of failure apart. Still set, it means that the input was
        // refused and can be corrected; cleared, it means that the user gave up at one of
        // SaveRec's questions, and the edit ends without storing.
        if (!saved && model.EditPending) {
            show(); // refused: the edit stays open for a correction
            return;
        }
        stored = saved;
        model.EditPending = false;
    } else {
        return;
    }
    if (stored)
        offerUpdate();
    endPendingMode();
    show();
}

QString SourceEditor::positionProblem() const
{
    // A number past every double is out of range like any other (it once read 0).
    const double ra = LeadingNumberOrInfinity(form.txtRA);
    const double dec = LeadingNumberOrInfinity(form.TxtDEC);
    // Written as "not within the range" so that a value that is not a number fails as well. The
    // limits themselves pass: 24 hours and both poles are accepted.
    if (!(ra >= 0 && ra <= 24))
        return QStringLiteral("RA should be in decimal hours 0-24.");
    if (!(dec >= -90 && dec <= 90))
        return QStringLiteral("Declination should be in decimal degrees -90 to 90.");
    if (ra == 0 && dec == 0)
        return QStringLiteral("No Source allowed at RA=0 DEC=0");
    return {};
}

bool SourceEditor::takeSexagesimalEntry()
{
    // Only an empty decimal box is computed from the fields, so a typed decimal wins over them.
    // The result tells whether at least one box was computed, which makes SaveRec ask for the
    // epoch.
    bool used = false;
    if (form.txtRA.trimmed().isEmpty()) {
        const QString past = pastEveryDouble({&form.txtRAH, &form.txtRAM, &form.txtRAS});
        form.txtRA = !past.isEmpty() ? past
                                     : numberText(LeadingNumber(form.txtRAH) +
                                                  LeadingNumber(form.txtRAM) / 60.0 +
                                                  LeadingNumber(form.txtRAS) / 3600.0);
        used = true;
    }
    if (form.TxtDEC.trimmed().isEmpty()) {
        const double d = LeadingNumber(form.txtDED);
        const double sign = (d < 0 || form.txtDED.contains(u'-')) ? -1.0 : 1.0;
        const QString past = pastEveryDouble({&form.txtDED, &form.txtDEM, &form.txtDES});
        // Only the degrees field decides the sign; minutes and seconds count by their size. -12,
        // 30, 36 gives -(12 + 0.5 + 0.01) = -12.51, and -0, 30, 0 gives -0.5.
        form.TxtDEC =
            !past.isEmpty()
                ? past
                : numberText(sign * (std::fabs(d) + std::fabs(LeadingNumber(form.txtDEM)) / 60.0 +
                                     std::fabs(LeadingNumber(form.txtDES)) / 3600.0));
        used = true;
    }
    return used;
}

bool SourceEditor::askEpochAndPrecess(QString *error)
{
    // The return value is false only when the question was left empty, which callers treat as
    // giving up. A year that cannot be used returns true with *error filled, so callers have to
    // check both.
    const QString answer = Platform::prompter().input(
        QStringLiteral("Enter the Epoch for which you are supplying this RA and DECL "
                       "(1950,2000,etc.)"),
        QStringLiteral("Precession"), QStringLiteral("2000"));
    if (answer.isEmpty())
        return false;
    const double y = LeadingNumber(answer);
    if (y == 2000)
        return true;
    const std::optional<int> year = epochYear(y);
    if (!year) {
        *error = QStringLiteral("The epoch ") + answer.trimmed() +
                 QStringLiteral(" is not a year a date can hold.");
        return true;
    }
    double ra = LeadingNumber(form.txtRA);
    double dec = LeadingNumber(form.TxtDEC);
    precessTo2000(*year, ra, dec);
    if (!std::isfinite(ra) || !std::isfinite(dec)) {
        *error = QStringLiteral("The precession gave no position.");
        return true;
    }
    form.txtRA = numberText(ra);
    form.TxtDEC = numberText(dec);
    // The sexagesimal fields still hold the position for the typed epoch and would contradict the
    // precessed decimals.
    cmdClrHMS_Click();
    show();
    say(QStringLiteral("RA and Dec have been precessed to Epoch 2000"));
    return true;
}

std::optional<SourceRecord> SourceEditor::recordFromForm(QString *error) const
{
    const QString comment = trimBlanks(form.txtCMT);
    // Two places of the record's comment are kept for the line break added below, so 398
    // characters fit and 399 are refused. With the break the text is then padded with blanks to
    // the full length.
    if (comment.size() > SourceRecord::kCommentLength - 2) {
        *error = QStringLiteral("The comment holds ") + QString::number(comment.size()) +
                 QStringLiteral(" characters; at most 398 fit in a record.");
        return std::nullopt;
    }
    SourceRecord r;
    r.RA = LeadingNumber(form.txtRA);
    r.Dec = LeadingNumber(form.TxtDEC);
    // A position given for another epoch has been precessed by now. Decimals typed during an edit
    // are not asked about and so count as epoch 2000 as they stand.
    r.Epoch = 2000;
    // A frequency or flux past every double is refused, not stored as an empty slot.
    constexpr NumberField kFreq{u"Freq", std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::max()};
    constexpr NumberField kFlux{u"Flux", std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::max()};
    for (size_t i = 0; i < SourceRecord::kSlots; ++i) {
        const std::optional<double> freq = ReadNumberField(form.txtFreq[i], kFreq, error);
        if (!freq)
            return std::nullopt;
        const std::optional<double> flux = ReadNumberField(form.txtFlux[i], kFlux, error);
        if (!flux)
            return std::nullopt;
        r.Freq[i] = *freq;
        r.Flux[i] = *flux;
    }
    r.Comment = (comment + kCrLf).leftJustified(SourceRecord::kCommentLength, u' ', true);
    return r;
}

bool SourceEditor::InsertRecord()
{
    auto cancel = [this](const QString &message) {
        say(message);
        form.LBLS = QStringLiteral("Insert Canceled.");
        model.InsertPending = false;
    };
    // Every way of entering a position is checked alike: typed decimals and
    // sexagesimal boxes both go through the range and zero tests.
    takeSexagesimalEntry();
    const QString problem = positionProblem();
    if (!problem.isEmpty()) {
        cancel(problem);
        if (problem.startsWith(QStringLiteral("No Source")))
            LoadRec(model.CurrentRec);
        return false;
    }
    QString error;
    // Asked on each insert, also for typed decimals, and only after the position has passed its
    // checks. Leaving the answer empty abandons the insert with nothing stored.
    if (!askEpochAndPrecess(&error)) {
        model.InsertPending = false;
        ClearAll();
        return false;
    }
    // The one-based number of the new record, or 0 as long as nothing has been inserted. An epoch
    // error and a form that recordFromForm refuses both leave it at 0, and the code below then
    // returns to the current record.
    int m = 0;
    if (error.isEmpty()) {
        if (const std::optional<SourceRecord> r = recordFromForm(&error))
            m = model.insertInRaOrder(*r);
    }
    if (!error.isEmpty())
        say(QStringLiteral("There was an error in the insert record process:") + kCrLf + error);
    else {
        say(QStringLiteral("The new record") + QString::number(m) +
            QStringLiteral(" has been inserted in RA order."));
        const SourceRecord &r = model.WorkingCopy[m - 1];
        AddChg(QStringLiteral("Inserted new record") + QString::number(m) +
               QStringLiteral("  RA: ") + NumberPicture::format(r.RA, QStringLiteral("00.00")) +
               QStringLiteral(" DEC:") + NumberPicture::format(r.Dec, QStringLiteral("00.00")));
    }
    if (m > 0)
        LoadRec(m);
    else
        LoadRec(model.CurrentRec);
    setMenu("mnuUpdateSource", true);
    model.InsertPending = false;
    model.RecCount = CountRecords();
    form.LBLS = QStringLiteral("Memory copy now contains ") + QString::number(model.RecCount) +
                QStringLiteral(" records.");
    return m > 0;
}

bool SourceEditor::SaveRec(int n)
{
    const bool sexagesimal = takeSexagesimalEntry();
    const QString problem = positionProblem();
    if (!problem.isEmpty()) {
        say(problem);
        form.LBLS = QStringLiteral("Edit Pending: Edit Fields then press Update Working Copy");
        return false;
    }
    // The epoch is asked only when a decimal box was empty and has just been computed from the
    // fields; an edit that leaves the decimals in place stores without further questions.
    if (sexagesimal) {
        QString error;
        if (!askEpochAndPrecess(&error)) {
            ClearAll();
            model.EditPending = false;
            LoadRec(n);
            return false;
        }
        if (!error.isEmpty()) {
            say(QStringLiteral("There was an error updating the record:") + kCrLf + error);
            return false;
        }
        // The precessed position is in the boxes by now, so the user can judge it. No ends the
        // edit without storing anything.
        if (!askYes(QStringLiteral("Do you still want to update this record?"))) {
            model.EditPending = false;
            return false;
        }
    }
    QString error;
    const std::optional<SourceRecord> r = recordFromForm(&error);
    if (!r) {
        say(QStringLiteral("There was an error updating the record:") + kCrLf + error);
        return false;
    }
    // The pairs are put in order before the record is stored, and LoadRec then shows it as stored,
    // which may differ from the order in which it was typed.
    model.storeRecord(n, SortFreqFlux(*r));
    model.EditPending = false;
    LoadRec(n);
    const QString line =
        QStringLiteral("Record ") + QString::number(n) + QStringLiteral(" Updated.");
    form.LBLS = line;
    AddChg(line);
    return true;
}

void SourceEditor::cmdDelete_Click()
{
    if (askYes(QStringLiteral("Are you sure you want to delete the current record?")))
        DeleteRec();
    show();
}

bool SourceEditor::DeleteRec()
{
    // The combine commands also come through here after setting CurrentRec to the record that has
    // to go. The index is noted first for the log line and for choosing the record to show next.
    int i = model.CurrentRec - 1;
    const bool deleted = model.deleteRecord(model.CurrentRec);
    if (deleted) {
        const QString line =
            QStringLiteral("Record ") + QString::number(i + 1) + QStringLiteral(" Deleted. ");
        form.LBLS = line;
        AddChg(line);
        offerUpdate();
    } else {
        say(QStringLiteral("There was an error in the delete process:") + kCrLf +
            QStringLiteral("The working copy must keep at least one record."));
    }
    model.RecCount = CountRecords();
    // The record that moved up into the gap is shown next, or the new last one if the end was
    // deleted: deleting record 10 of 10 starts with i = 9, finds 9 records left, sets i = 8 and
    // loads record 9.
    if (i > model.RecCount - 1)
        i = model.RecCount - 1;
    LoadRec(i + 1);
    return deleted;
}

// ---- Change log, counts, drag -------------------------------------------------------------

void SourceEditor::AddChg(const QString &line)
{
    form.List1.append(line);
}

int SourceEditor::CountRecords()
{
    const int n = model.CountRecords();
    form.LBLNumRecs = QString::number(n);
    return n;
}

std::optional<QByteArray> SourceEditor::LBLdrag_MouseDown()
{
    // Without a loaded catalogue or a valid current record there is nothing to drag, and an empty
    // result tells the caller not to start.
    if (!model.CatalogLoaded || model.CurrentRec < 1 || model.CurrentRec > model.WorkingCopy.size())
        return std::nullopt;
    // The same bytes go into DragSrc.dat and back to the caller, so the file and the drag data
    // describe the same record. They come from the working copy, so values typed in a pending edit
    // are not included.
    const QByteArray bytes = model.WorkingCopy[model.CurrentRec - 1].encode();
    QString error;
    // An unwritten file would hand the map an older record: no drag then.
    if (!Platform::writeFileAtomically(dragSrcPath(), bytes, &error)) {
        say(QStringLiteral("There was an error saving ") +
            FileRoutines::FileNameOnly(dragSrcPath()) + kCrLf + error);
        return std::nullopt;
    }
    return bytes;
}

} // namespace Catalog
