#pragma once
// The source catalogue editor's commands without a widget: what each menu item, button
// and box of FormEditSRC does to the working copy and to the texts the form shows. The
// window (FormEditSRC) copies the boxes into `form` before it calls a command and shows
// `form` afterwards; tests drive this class directly with scripted prompts.
#include "catalog/editor/SourceWorkingCopy.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace Catalog {

// Everything the editor window shows, by control name.
struct SourceEditorForm
{
    static constexpr int kSlots = SourceRecord::kSlots;

    QString caption = QStringLiteral("Edit SRC File");
    QString txtRA, TxtDEC;
    QString txtRAH, txtRAM, txtRAS, txtDED, txtDEM, txtDES;
    QString txtCMT;
    std::array<QString, kSlots> txtFreq{};
    std::array<QString, kSlots> txtFlux{};
    QString txtRecNo;
    QString LBLS;       // status line
    QString LBLNumRecs; // record count
    QStringList List1;  // change log; the last line is the selected one

    bool fieldsEnabled = false;        // EnableFields / DisableFields
    bool editButtonsEnabled = false;   // Edit, Insert and Delete Rec
    bool scrollButtonsEnabled = false; // navigation and txtRecNo
    bool okCancelVisible = false;
    QString cmdOKCaption = QStringLiteral("&OK");
    QString cmdCancelCaption = QStringLiteral("&Cancel");
    bool LBLdragEnabled = false;

    // Enabled state of the File menu items and "Find &Record", by item name.
    QHash<QString, bool> menuEnabled;
    QString mnuUpdateSourceCaption = QStringLiteral("&Update Source with Changes");
};

class SourceEditor
{
public:
    SourceEditor();

    SourceWorkingCopy model;
    SourceEditorForm form;

    // The texts of the import prompt for one close pair; an empty caption keeps the
    // prompt's own.
    struct ImportPromptText
    {
        QString caption;
        QString LBLRA, LBLDEC, LBLT;
    };

    // What the editor needs of its window; an empty hook is not called.
    struct Hooks
    {
        std::function<void()> showForm; // repaint the window from `form`
        std::function<void()> yield;    // let the event loop run once
        // Shows the import prompt modally; the choice is left in ImportPromptResult.
        std::function<void(const ImportPromptText &)> importPrompt;
    };
    Hooks hooks;

    // ---- Window life ----
    void Form_Load();
    // The close question. False only when the user asked for the update, it failed and
    // the close may be refused (not `forced`): the changes are then still here.
    bool QueryUnload(bool forced = false);

    // ---- File menu ----
    void mnuLoadSourceFile_Click() { LoadFile(); }
    void LoadFile();
    // Loads `path` as the chosen file of LoadFile (no dialog, no question).
    void loadChosenFile(const QString &path);
    void mnuDiscardChanges_Click();
    void mnuNewCat_Click();
    void mnuSaveAs_Click();
    bool SaveCatAs(const QString &target);
    void mnuUpdateSource_Click() { UpdateSourceFile(); }
    bool UpdateSourceFile();
    void mnuSaveAsTabFile_Click();
    // Writes the export to `path`; false (with the message shown) when it failed.
    bool exportTabFile(const QString &path);
    void mnuSortRecords_Click();
    void mnuFindRec_Click();

    // ---- Merging and import ----
    // The pair operations, with the "No room" text in the status line when a pair finds
    // no free slot.
    SourceRecord AddFreqFlux(double freq, double flux, const SourceRecord &record);
    SourceRecord CombineRecords(const SourceRecord &donor, const SourceRecord &keeper);
    bool SamePosition(const SourceRecord &a, const SourceRecord &b) const;
    // Merges neighbouring records at identical positions, pass after pass.
    void CombineDITTOs();
    void mnuCombineDittos_Click();
    void mnuCombinePosition_Click();
    void mnuImport_Click();

    // ---- Record form ----
    void LoadRec(int n);
    void ClearAll();
    void EnableEditButtons() { form.editButtonsEnabled = true; }
    void DisableEditButtons() { form.editButtonsEnabled = false; }
    void EnableScrollButtons() { form.scrollButtonsEnabled = true; }
    void DisableScrollButtons() { form.scrollButtonsEnabled = false; }
    void EnableFields() { form.fieldsEnabled = true; }
    void DisableFields() { form.fieldsEnabled = false; }
    void cmdBeginning_Click() { LoadRec(1); }
    void cmdPrev_Click();
    void cmdNext_Click() { LoadRec(model.CurrentRec + 1); }
    void cmdToEnd_Click() { LoadRec(model.RecCount); }
    void cmdClrDecimal_Click();
    void cmdClrHMS_Click();
    void cmdConvertToDecimal_Click();
    void cmdConvertToHMS_Click();
    // Enter (13) in the record-number box shows that record.
    void txtRecNo_KeyPress(int keyAscii);

    // ---- Entry ----
    void cmdInsert_Click();
    void cmdEdit_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    // True when the record was inserted.
    bool InsertRecord();
    // True when record n was stored; false leaves the edit pending or abandoned.
    bool SaveRec(int n);
    bool DeleteRec();

    // ---- Change log and counts ----
    void AddChg(const QString &line);
    int CountRecords();

    // ---- Drag to Skymap ----
    // The start of a drag on LBLdrag: writes the shown record to DragSrc.dat and returns
    // its 584 bytes for the drag's own data; nullopt when no drag may start (no
    // catalogue, or the file could not be written, which is then reported).
    std::optional<QByteArray> LBLdrag_MouseDown();

    // The name part of the working file.
    QString workingFileName() const;

private:
    void setMenu(const char *name, bool enabled);
    void offerUpdate();
    void show() const;
    // The sexagesimal boxes into the decimal ones where those are blank; true when
    // either was used.
    bool takeSexagesimalEntry();
    // The range and zero-position checks of a typed position; the refusal's message,
    // or empty when it passes.
    QString positionProblem() const;
    // The epoch question and the precession it may ask for. False when the answer was
    // empty (abandon); `error` set when the year or the routines failed.
    bool askEpochAndPrecess(QString *error);
    // The record the boxes describe; nullopt with `error` when the comment is too long.
    std::optional<SourceRecord> recordFromForm(QString *error) const;
    // An insert or edit starts: OK and Cancel show, the fields open, the rest closes.
    void beginPendingMode(const QString &cancelCaption, const QString &status);
    void endPendingMode();
    // True (with the message shown) while an edit or insert is pending: a command that
    // moves or removes records must not run under it.
    bool refusedForPendingEntry(const QString &what);
    // What a cancelled merge or import gives back.
    struct CommandSnapshot
    {
        SourceWorkingCopy::Snapshot copy;
        QStringList changeLog;
        QHash<QString, bool> menuEnabled;
    };
    CommandSnapshot takeSnapshot() const;
    void restoreSnapshot(const CommandSnapshot &s);
    // "RA: ..." and "DEC: ..." of `shown` with the differences, the text of `described`.
    static ImportPromptText promptText(const SourceRecord &shown, const SourceRecord &described,
                                       const BoxDistance &distance);
    QString restingCaption() const;
};

// The path of DragSrc.dat in the program folder.
QString dragSrcPath();
// The mime type that carries a dragged record (its 584 bytes).
inline constexpr char kSourceRecordMimeType[] = "application/x-horizel-source-record";

} // namespace Catalog
