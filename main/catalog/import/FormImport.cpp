/*
 * Converts a text catalogue into a source catalogue, guided by its format file and the user's
 * choices. Browsing loads the format file and spreads it over the field grid; runAttempt then asks
 * for the name field, flux filter and units, waits for Continue, and runs Convert, LoadeSRC and,
 * on request, SortByRA, SaveEsrc and ReIndex. Its waits and loops process window events, so
 * handlers run inside the attempt and steer it through flags such as WaitingPick, CancelRequested
 * and Closing. Convert sets OutFile, which the later steps read and rewrite, with ImportedSources
 * holding the records in between.
 */
#include "catalog/import/FormImport.h"

#include "catalog/import/CatalogImportNames.h"
#include "catalog/import/DblClickLineEdit.h"
#include "catalog/import/FormFormatFile.h"
#include "catalog/import/HourIndex.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CatalogImport {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr int kMaxRecordLength = 65535;
// Status lines of the long loops are redrawn at most this often.
constexpr qint64 kProgressMs = 40;

Platform::Prompter &ask()
{
    return Platform::prompter();
}

void say(const QString &text)
{
    ask().message(text);
}

// The hourglass while a conversion runs.
class BusyCursor
{
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; the
    // destructor supplies it on whichever way the block is left.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Counts from the first call, so only the difference between two values means anything. Changes to
// the system's time of day don't disturb it where Qt has a monotonic clock.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// Puts the label in column 0 and the box in column 1 of the given row. The parent owns both, so
// the returned pointer must not be deleted by the caller.
QLineEdit *labelledBox(QWidget *parent, QGridLayout *layout, int row, const QString &label,
                       const char *name, const QString &text = {}, const QString &toolTip = {})
{
    layout->addWidget(new QLabel(label, parent), row, 0);
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(toolTip);
    layout->addWidget(box, row, 1);
    return box;
}

} // namespace

// The Convert and Continue buttons start hidden. Browsing shows the first, and the second doubles
// as a signal: while it is visible, an attempt is waiting for the user. The setFixedTime callback
// may be empty, which runAttempt checks before calling it.
FormImport::FormImport(QWidget *parent, std::function<void()> setFixedTime)
    : QDialog(parent), m_setFixedTime(std::move(setFixedTime))
{
    setObjectName(QStringLiteral("FormImport"));
    setWindowTitle(QStringLiteral("Convert Radio Source File"));
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Source Catalog Text File"), this));
    txtInFile = new QLineEdit(this);
    txtInFile->setObjectName(QStringLiteral("txtInFile"));
    fileRow->addWidget(txtInFile, 1);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse"), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    fileRow->addWidget(cmdBrowse);
    layout->addLayout(fileRow);

    auto *middle = new QHBoxLayout;
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (int tab = 0; tab < 3; ++tab) {
        auto *page = new QWidget(SSTab1);
        auto *g = new QGridLayout(page);
        g->addWidget(new QLabel(QStringLiteral("Field Name"), page), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Start Pos."), page), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("End Pos."), page), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Type"), page), 0, 3);
        for (int r = 0; r < 10; ++r) {
            // Rows are numbered through all the tabs: the fifth line of the second tab is row 1 *
            // 10 + 4 = 14, under the title "Fields 11 - 20".
            const int row = tab * 10 + r;
            txtFieldName[row] = new DblClickLineEdit(page);
            txtFieldName[row]->setObjectName(QStringLiteral("txtFieldName%1").arg(row));
            txtFieldStart[row] = new QLineEdit(page);
            txtFieldStart[row]->setObjectName(QStringLiteral("txtFieldStart%1").arg(row));
            txtFieldEnd[row] = new QLineEdit(page);
            txtFieldEnd[row]->setObjectName(QStringLiteral("txtFieldEnd%1").arg(row));
            List1[row] = new QComboBox(page);
            List1[row]->setObjectName(QStringLiteral("List1_%1").arg(row));
            // Items are added in the order of the type numbers, so a combo's current index is the
            // field type itself; grid() and TransferFormat rely on that.
            for (int t = 0; t < kFieldTypes; ++t)
                List1[row]->addItem(fieldTypeName(t));
            // Adding the first item to a combo box selects it, so the selection is taken back here
            // to leave the row without a type.
            List1[row]->setCurrentIndex(-1);
            g->addWidget(txtFieldName[row], r + 1, 0);
            g->addWidget(txtFieldStart[row], r + 1, 1);
            g->addWidget(txtFieldEnd[row], r + 1, 2);
            g->addWidget(List1[row], r + 1, 3);
            connect(txtFieldName[row], &DblClickLineEdit::DblClick, this,
                    [this, row] { txtFieldName_DblClick(row); });
        }
        SSTab1->addTab(page, QStringLiteral("Fields %1 - %2").arg(tab * 10 + 1).arg(tab * 10 + 10));
    }
    middle->addWidget(SSTab1, 2);

    auto *formatColumn = new QVBoxLayout;
    txtFormat = new QPlainTextEdit(this);
    txtFormat->setObjectName(QStringLiteral("txtFormat"));
    txtFormat->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtFormat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtFormat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    formatColumn->addWidget(txtFormat, 1);
    cmdUpdateFormat = new QPushButton(QStringLiteral("&Update Format File"), this);
    cmdUpdateFormat->setObjectName(QStringLiteral("cmdUpdateFormat"));
    cmdUpdateFormat->setEnabled(false);
    formatColumn->addWidget(cmdUpdateFormat);
    middle->addLayout(formatColumn, 1);

    auto *options = new QGridLayout;
    txtNumFields =
        labelledBox(this, options, 0, QStringLiteral("Number of Fields"), "txtNumFields", {},
                    QStringLiteral("Number of fields in each record defined as readable "
                                   "from the original text data file."));
    txtRecLen = labelledBox(this, options, 1, QStringLiteral("Record Length"), "txtRecLen", {},
                            QStringLiteral("Length of an individual record."));
    chkForce = new QCheckBox(QStringLiteral("Force Rec Len"), this);
    chkForce->setObjectName(QStringLiteral("chkForce"));
    chkForce->setToolTip(QStringLiteral(
        "Force the retrieved record length to match the value in the Record Length box above."));
    options->addWidget(chkForce, 2, 1);
    txtEpoch = labelledBox(this, options, 3, QStringLiteral("Epoch of Catalog"), "txtEpoch",
                           QStringLiteral("2000"));
    txtMinFlux = labelledBox(this, options, 4, QStringLiteral("Min. Flux Filter"), "txtMinFlux",
                             QStringLiteral("0"),
                             QStringLiteral("Filter out sources that do not have flux values of "
                                            "at least this amount."));
    txtUnits = labelledBox(this, options, 5, QStringLiteral("Units"), "txtUnits",
                           QStringLiteral("Janskys"));
    ChkName = new QCheckBox(QStringLiteral("Generate Standard Name"), this);
    ChkName->setObjectName(QStringLiteral("ChkName"));
    options->addWidget(ChkName, 6, 1);
    options->setRowStretch(7, 1);
    middle->addLayout(options);
    layout->addLayout(middle, 1);

    LBLS = new QLabel(this);
    LBLS->setObjectName(QStringLiteral("LBLS"));
    LBLS->setFrameShape(QFrame::Box);
    LBLS->setStyleSheet(QStringLiteral("background-color: rgb(128, 128, 255); "
                                       "color: rgb(255, 255, 128); font: bold 9pt \"Arial\";"));
    LBLS->setMinimumWidth(400);
    layout->addWidget(LBLS);

    auto *buttons = new QHBoxLayout;
    cmdCreateFormatFile = new QPushButton(QStringLiteral("Open &Format File Creator"), this);
    cmdCreateFormatFile->setObjectName(QStringLiteral("cmdCreateFormatFile"));
    cmdCreateFormatFile->setToolTip(QStringLiteral(
        "Opens Format File Creator. Format Files ease HL data file creation from txt data files."));
    cmdConvert = new QPushButton(QStringLiteral("C&onvert"), this);
    cmdConvert->setObjectName(QStringLiteral("cmdConvert"));
    cmdConvert->setToolTip(QStringLiteral("Begin conversion to _HLT.dat file."));
    cmdContinue = new QPushButton(QStringLiteral("Co&ntinue Conversion"), this);
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdCreateFormatFile, cmdConvert, cmdContinue, cmdCancel}) {
        // Keeps Enter in one of the many text boxes from pressing a button, which a QDialog would
        // otherwise do.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdBrowse->setAutoDefault(false);
    cmdUpdateFormat->setAutoDefault(false);
    cmdConvert->hide();
    cmdContinue->hide();
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &FormImport::cmdBrowse_Click);
    connect(cmdConvert, &QPushButton::clicked, this, &FormImport::cmdConvert_Click);
    connect(cmdContinue, &QPushButton::clicked, this, &FormImport::cmdContinue_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormImport::cmdCancel_Click);
    connect(cmdUpdateFormat, &QPushButton::clicked, this, &FormImport::cmdUpdateFormat_Click);
    connect(cmdCreateFormatFile, &QPushButton::clicked, this,
            &FormImport::cmdCreateFormatFile_Click);
    // The clicked signal comes from the user's action and not from setChecked, so it can stand for
    // an answer in WizNameField.
    connect(ChkName, &QCheckBox::clicked, this, &FormImport::ChkName_Click);
    // This signal also fires when LoadFormat fills the text, which is why LoadFormat disables the
    // update button again afterwards.
    connect(txtFormat, &QPlainTextEdit::textChanged, this, &FormImport::txtFormat_Change);

    setStatus(QStringLiteral("Browse to the text data file you want to convert."));
}

// ---- small steps --------------------------------------------------------------------------

void FormImport::setStatus(const QString &text)
{
    LBLS->setText(text);
}

void FormImport::showProgress(const QString &text, bool force)
{
    // The long loops change the status line at every record; redrawing it and letting the
    // window's events run that often would cost more than the work itself.
    const qint64 now = monotonicMs();
    // With the last redraw at 1000 ms, a call at 1030 ms is dropped and one at 1040 ms is shown. A
    // dropped text is not kept, so callers set their last status themselves.
    if (!force && now - m_lastProgressMs < kProgressMs)
        return;
    m_lastProgressMs = now;
    setStatus(text);
    // repaint draws the label at once. Processing events then lets a click on Cancel or a close
    // run its handler in the middle of the loop, which is how the flags change while a conversion
    // works.
    LBLS->repaint();
    QCoreApplication::processEvents();
}

// Keeps the window alive until done() holds or the window closes. Closing wins even if done()
// holds too, so on false the caller must leave the attempt.
bool FormImport::waitForUser(const std::function<bool()> &done)
{
    Platform::waitUntil([&] { return Closing || done(); }, -1, nullptr, this);
    return !Closing;
}

// Copies the texts without parsing them; a row whose combo has no selection gets type -1.
FieldGrid FormImport::grid() const
{
    FieldGrid g;
    for (int row = 0; row < kGridRows; ++row) {
        GridRow &r = g[static_cast<size_t>(row)];
        r.name = txtFieldName[row]->text();
        r.start = txtFieldStart[row]->text();
        r.end = txtFieldEnd[row]->text();
        r.type = List1[row]->currentIndex();
    }
    return g;
}

// Sets each type to index 0, the first field type, and not to the empty selection the rows start
// with. Epoch, record length, units and filter keep their texts.
void FormImport::ClearAll()
{
    for (int row = 0; row < kGridRows; ++row) {
        txtFieldName[row]->clear();
        txtFieldStart[row]->clear();
        txtFieldEnd[row]->clear();
        List1[row]->setCurrentIndex(0);
    }
    txtNumFields->clear();
}

// A missing file gives false without a message, so callers may simply try a path; a file that
// doesn't read gives false after one. In both cases Format, CatalogNames and FormatFilePath keep
// their earlier values.
bool FormImport::LoadFormat(const QString &path)
{
    if (!FileRoutines::FileExists(path))
        return false;
    FormatFileContent content;
    QString error;
    const bool read = readFormatFile(path, content, &error);
    if (!content.text.isEmpty() || read) {
        // The text shows also when it does not read, so that it can be mended and saved.
        QString shown = content.text;
        // The text box works with single line feeds; cmdUpdateFormat_Click turns them back into
        // "\r\n" on saving.
        shown.replace(kCRLF, QStringLiteral("\n"));
        txtFormat->setPlainText(shown);
    }
    if (!read) {
        say(QStringLiteral("Error loading format file:") + kCRLF + path + kCRLF + error);
        return false;
    }
    Format = content;
    CatalogNames = content.CatalogNames;
    txtRecLen->setText(content.recLenLine);
    setStatus(QStringLiteral("Format.txt file found and loaded."));
    // Filling the text box has enabled the button through txtFormat_Change, though the text still
    // equals the file, so it is switched off here.
    cmdUpdateFormat->setEnabled(false);
    FormatFilePath = path;
    return true;
}

// The epoch goes in with the text now in its box, so that text stands unless transferFormat
// replaces it. Rows without a type are skipped and keep what their widgets hold, which is why the
// callers run ClearAll beforehand.
void FormImport::TransferFormat()
{
    FieldGrid g;
    QString numFields;
    QString epoch = txtEpoch->text();
    transferFormat(Format, g, numFields, epoch);
    txtNumFields->setText(numFields);
    txtEpoch->setText(epoch);
    for (int row = 0; row < kGridRows; ++row) {
        const GridRow &r = g[static_cast<size_t>(row)];
        if (r.type < 0)
            continue;
        List1[row]->setCurrentIndex(r.type);
        txtFieldName[row]->setText(r.name);
        txtFieldStart[row]->setText(r.start);
        txtFieldEnd[row]->setText(r.end);
    }
}

// ---- handlers -----------------------------------------------------------------------------

void FormImport::cmdBrowse_Click()
{
    ClearAll();
    const QString path =
        ask().openFileName(QStringLiteral("Select Source Catalog Data File"), importCatalogDir(),
                           QStringLiteral("Data files (*.dat);;All files (*)"));
    if (path.isEmpty())
        return;
    InFile = path;
    const QString format = formatFileName(path);
    // A catalogue that itself ends in ".FMT" can yield its own name here; it must not be read as
    // its own format file.
    if (FileRoutines::FileExists(format) && !sameFile(format, path)) {
        if (LoadFormat(format))
            TransferFormat();
    } else {
        if (ask().message(QStringLiteral("No Format File Found! Do you want to create one using "
                                         "the Format File Creator?"),
                          Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes) {
            // Runs as a nested modal dialog, so this handler goes on only when the creator is
            // closed. If the user wrote no format file, LoadFormat finds nothing and returns false
            // quietly.
            FormFormatFile creator(this);
            creator.LoadCat(InFile);
            creator.exec();
            if (!Closing && LoadFormat(format))
                TransferFormat();
        }
        // Replaces any names LoadFormat has just read, so Convert works on the file the user
        // chose.
        CatalogNames = QStringList{InFile};
    }
    // Shown even without a format file; runAttempt refuses to start while the format text is
    // blank.
    cmdConvert->show();
    txtInFile->setText(path);
    QFile check(path);
    // Opened only to learn whether it can be read: the folder is remembered if so, and the error
    // is shown if not.
    if (check.open(QIODevice::ReadOnly)) {
        check.close();
        saveImportCatalogDir(path);
    } else {
        say(QStringLiteral("Error :") + check.errorString());
    }
}

void FormImport::cmdUpdateFormat_Click()
{
    QString target = FormatFilePath;
    // Without a format file loaded earlier the user picks the target, with the name derived from
    // the catalogue as the proposal, or "*.FMT" when no catalogue is chosen.
    if (target.isEmpty()) {
        const QString proposed =
            InFile.isEmpty() ? QStringLiteral("*.FMT") : formatFileName(InFile);
        target =
            ask().saveFileName(QStringLiteral("Save Format File"), importCatalogDir(),
                               QStringLiteral("Format files (*.FMT);;All files (*)"), proposed);
        if (target.isEmpty())
            return;
    }
    // The target may come from the save dialog, so it could be the catalogue itself, which writing
    // would destroy.
    if (!InFile.isEmpty() && sameFile(target, InFile)) {
        say(QStringLiteral("The format file would replace the catalog file itself:") + kCRLF +
            target);
        return;
    }
    QString text = txtFormat->toPlainText();
    // Brings mixed line ends to one form before expanding them: "a\r\nb\rc" becomes "a\nb\nc" and
    // then "a\r\nb\r\nc". Expanding first would double the carriage return of each "\r\n" already
    // there.
    text.replace(kCRLF, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), kCRLF);
    text += kCRLF;
    QString error;
    if (!Platform::writeFileAtomically(target, Platform::Cp1252::encode(text), &error))
        say(QStringLiteral("Error saving: ") + target + kCRLF + error);
    // The grid is rebuilt from the file on disk and not from the text box, so the fields shown are
    // those a later load would give.
    ClearAll();
    if (LoadFormat(target))
        TransferFormat();
}

// Unlike the creator opened while browsing, this one starts without a catalogue and its result is
// not loaded here.
void FormImport::cmdCreateFormatFile_Click()
{
    FormFormatFile creator(this);
    creator.exec();
}

// Ends the wait in WizNameField, which then finds the box checked and takes that as the answer.
void FormImport::ChkName_Click()
{
    WaitingPick = false;
}

// Answers whichever pick is being waited for, the name field or the flux to filter by. With no
// wait running it merely remembers the row.
void FormImport::txtFieldName_DblClick(int row)
{
    PickedField = row;
    WaitingPick = false;
}

void FormImport::txtFormat_Change()
{
    cmdUpdateFormat->setEnabled(true);
}

// Hiding the button is the whole message: runAttempt waits until it is hidden.
void FormImport::cmdContinue_Click()
{
    cmdContinue->hide();
}

void FormImport::cmdCancel_Click()
{
    // The running attempt sees the request between two records or at the end of its
    // wait and ends itself; waiting for it here would stall it, since its loop is the
    // one that runs this handler.
    if (Converting) {
        CancelRequested = true;
        return;
    }
    // Reached while Converting is false, which includes the picks for the name and the flux.
    // Closing makes waitForUser return false, so an attempt still in a pick ends as canceled.
    Closing = true;
    close();
}

// QDialog can be rejected without a close event, so the same flags are set here as in closeEvent.
// They go first, so that an attempt still on the call stack finds them when it resumes.
void FormImport::reject()
{
    Closing = true;
    WaitingPick = false;
    if (Converting)
        CancelRequested = true;
    QDialog::reject();
}

// Does not wait for a running attempt, whose loop is what delivers this event; the flags tell it
// to stop once control returns to it.
void FormImport::closeEvent(QCloseEvent *event)
{
    Closing = true;
    WaitingPick = false;
    if (Converting)
        CancelRequested = true;
    QDialog::closeEvent(event);
}

// Escape is kept from QDialog, which would close the window; it sets a flag that the flux pick in
// runAttempt watches.
void FormImport::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        EscapePressed = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the conversion attempt ----------------------------------------------------------------

void FormImport::cmdConvert_Click()
{
    // The attempt processes events while it waits, so a second click on Convert can arrive before
    // the first call has returned. Without this guard two attempts would share the same flags and
    // files.
    if (!cmdContinue->isHidden() || m_attemptRunning)
        return;
    m_attemptRunning = true;
    runAttempt();
    m_attemptRunning = false;
}

// Puts the flags and buttons back to their idle state, so the next attempt doesn't start with an
// old cancel request. It is also used before Converting was ever set, where clearing it changes
// nothing.
void FormImport::endAsCancel()
{
    cmdContinue->hide();
    Converting = false;
    CancelRequested = false;
    cmdCancel->setText(QStringLiteral("&Close"));
    setStatus(QStringLiteral("Conversion Canceled."));
}

// Settles where object names come from. On return either a row has the type CAT NAME, GenerateName
// is true, or the window is closing, which the caller has to test.
void FormImport::WizNameField()
{
    if (GenerateName)
        return;
    setStatus(
        QStringLiteral("Double click Field Name representing object name or check to autoname."));
    WaitingPick = true;
    if (!waitForUser([this] { return !WaitingPick; }))
        return;
    // Both a double click on a field and a click on the check box end the wait; the state of the
    // box tells which answer was given.
    if (!ChkName->isChecked()) {
        setStatus(QStringLiteral("Field ") + txtFieldName[PickedField]->text() +
                  QStringLiteral("  selected as object name."));
        // The choice is stored in the row's type, from where grid() carries it into the
        // conversion.
        List1[PickedField]->setCurrentIndex(fieldTypeIndex(QStringLiteral("CAT NAME")));
    } else {
        GenerateName = true;
    }
}

// One attempt from the questions to the finished file, run as a single call. Ways out before
// Convert go through endAsCancel, except the first, where no button or flag has been changed yet.
void FormImport::runAttempt()
{
    GenerateName = ChkName->isChecked();
    if (txtFormat->toPlainText().trimmed().isEmpty()) {
        say(QStringLiteral("You must have a Format File associated with the catalog file."));
        return;
    }
    cmdCancel->setText(QStringLiteral("&Cancel"));

    // GetFieldIndex returning kGridRows means that no row has the type CAT NAME; the user is asked
    // only then, and only if names are not to be generated.
    if (!GenerateName && GetFieldIndex(grid(), QStringLiteral("CAT NAME")) == kGridRows) {
        WizNameField();
        if (Closing)
            return endAsCancel();
    }

    // A minimum past every double is no filter the user could have meant: it was read as 0,
    // no filter at all.
    bool tooLarge = false;
    MinFlux = LeadingNumber(txtMinFlux->text(), &tooLarge);
    if (tooLarge) {
        MinFlux = 0;
        say(NumberFieldMessage({u"Min Flux", std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::max()},
                               txtMinFlux->text()));
        return endAsCancel();
    }
    // A minimum of 0 or less asks for no flux field.
    if (MinFlux > 0) {
        if (ask().message(
                QStringLiteral("You have indicated a minimum flux filter of ") +
                    PlainNumberText(MinFlux) + kCRLF +
                    QStringLiteral("Click OK on this box then Double Click on the Field Name") +
                    kCRLF + QStringLiteral("of the flux to be compared to this filter value. ") +
                    kCRLF + kCRLF +
                    QStringLiteral(" Click Cancel on this box to cancel conversion."),
                Platform::MsgButtons::OkCancel) == Platform::MsgResult::Cancel)
            return endAsCancel();
        setStatus(QStringLiteral("Double Click on the field name of the flux to be filtered."));
        WaitingPick = true;
        // An Escape pressed earlier would otherwise end the wait at once.
        EscapePressed = false;
        if (!waitForUser([this] { return !WaitingPick || EscapePressed; }))
            return endAsCancel();
        const QString name = txtFieldName[PickedField]->text();
        const QString upper = name.toUpper();
        // A field called FLUX or FREQ, in upper or lower case, is accepted as it is. Another name
        // has to carry its frequency, as "S408" does; IsAFreq returns 0 where it finds none, and
        // the attempt ends.
        if (upper != QStringLiteral("FLUX") && upper != QStringLiteral("FREQ")) {
            FilterFreq = IsAFreq(name);
            if (FilterFreq == 0) {
                say(QStringLiteral("The field you selected is not a recognized Flux field.") +
                    kCRLF + QStringLiteral("Flux fields must have the name format Sxxx where") +
                    kCRLF + QStringLiteral("xxx is the frequency of the flux measurement in MHz."));
                return endAsCancel();
            }
        }
    }

    // The comparison is exact, so "janskys" or an empty box also brings up the question.
    if (txtUnits->text() != QStringLiteral("Janskys") &&
        ask().message(QStringLiteral("You have elected to use a flux unit other than Janskys") +
                          kCRLF + kCRLF + txtUnits->text() + kCRLF + kCRLF +
                          QStringLiteral("Is this Correct?"),
                      Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes)
        return endAsCancel();

    setStatus(QStringLiteral("Select COMMENT Fields under Type, then press Continue Conversion. "));
    if (m_setFixedTime)
        m_setFixedTime();
    // The button has to be visible before the wait begins, since its being hidden is what ends the
    // wait. From the next line on, Cancel sets CancelRequested and no longer closes the window.
    cmdContinue->show();
    Converting = true;
    if (!waitForUser([this] { return cmdContinue->isHidden() || CancelRequested; }) ||
        CancelRequested)
        return endAsCancel();

    {
        BusyCursor busy;
        // LoadeSRC reads back the file Convert has just written, so it runs only after a
        // conversion that completed.
        if (Convert() && LoadeSRC(OutFile)) {
            if (ask().message(QStringLiteral("Do you want to sort by RA?"),
                              Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes) {
                // Sorting changes only the records in memory. SaveEsrc has to write them before
                // ReIndex runs, because the index is made from the file; without sorting neither
                // step is run.
                if (SortByRA()) {
                    if (!SaveEsrc())
                        setStatus(QStringLiteral("Conversion failed!"));
                    else if (ReIndex(OutFile))
                        setStatus(QStringLiteral("Conversion Successfull!!!"));
                }
            } else {
                setStatus(QStringLiteral("Conversion Successfull!!!"));
            }
        }
    }
    // The status line is left as it is, showing how the last step ended, while the flags are
    // cleared for the next attempt.
    CancelRequested = false;
    Converting = false;
    cmdCancel->setText(QStringLiteral("&Close"));
}

// Checks the length, catalogue name, epoch, input and output names before it touches the output
// file, then hands the work to convertTextCatalog. True means a completed conversion, including
// one that stopped at the record count of the format file.
bool FormImport::Convert()
{
    const auto canceled = [this] {
        Converting = false;
        setStatus(QStringLiteral("Conversion Canceled."));
        return false;
    };
    // Rounds a typed fraction, so "79.6" counts as 80; 0, a negative number or one above 65535 is
    // refused.
    const double r0 = std::nearbyint(LeadingNumber(txtRecLen->text()));
    if (r0 <= 0 || r0 > kMaxRecordLength) {
        say(QStringLiteral("Record Length Not Found."));
        return false;
    }
    if (CatalogNames.isEmpty() || CatalogNames.first().isEmpty()) {
        say(QStringLiteral("Catalog Name Not Found."));
        return canceled();
    }
    QString catalog = CatalogNames.first();
    // A name without a folder is looked for beside the chosen catalogue: with InFile
    // "/data/cat.dat", "list.txt" means the one in "/data".
    if (FileRoutines::PathOnly(catalog).isEmpty())
        catalog = FileRoutines::PathOnly(InFile) + catalog;
    const double epoch = epochYear(txtEpoch->text());
    if (epoch < 0) {
        say(QStringLiteral("The Epoch is not a year between 1800 and 2200."));
        return canceled();
    }
    QFile input(catalog);
    if (!input.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Error Loading: ") + catalog + kCRLF + input.errorString());
        return canceled();
    }
    // Follows the catalogue named by the format file, which need not be InFile.
    OutFile = outputFileName(catalog);
    // The output name has "_HL" added, so the two paths can meet only through a link.
    if (sameFile(OutFile, catalog)) {
        say(QStringLiteral("The output file would replace the catalog file itself:") + kCRLF +
            OutFile);
        return canceled();
    }
    if (FileRoutines::FileExists(OutFile)) {
        if (ask().message(QStringLiteral("The output file:") + kCRLF + OutFile + kCRLF +
                              QStringLiteral("already exists. Do you want to continue?"),
                          Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes)
            return canceled();
        QFile::remove(OutFile);
    }

    // Reads a little more than one record, 83 bytes for a typed length of 80, so that
    // recordLengthOf can also see what follows the record.
    const QByteArray head = input.read(ToInteger<qint64>(r0) + 3);
    input.close();
    int length = recordLengthOf(head, ToInteger<int>(r0));
    // When forced, the typed length wins over the one found in the file. The clamp keeps the value
    // within int and stops one past the limit, so an overlong value such as 70000 would become
    // 65536 and still fail the next test.
    if (chkForce->isChecked())
        length = ToInteger<int>(std::clamp<double>(std::nearbyint(LeadingNumber(txtRecLen->text())),
                                                   0, kMaxRecordLength + 1));
    if (length <= 0 || length > kMaxRecordLength) {
        say(QStringLiteral("Record Length Not Found."));
        return canceled();
    }

    ConversionInput in;
    // Read only now, after the wait for Continue, so the COMMENT types the user set during that
    // wait are included.
    in.grid = grid();
    in.txtUnits = txtUnits->text();
    in.epoch = epoch;
    in.GenerateName = GenerateName;
    in.MinFlux = MinFlux;
    in.FilterFreq = FilterFreq;
    // CancelRequested is passed by address because it changes during the call: the progress
    // callback processes events, and a click on Cancel sets it there.
    const ConversionOutcome outcome = convertTextCatalog(
        in, Converter, catalog, OutFile, length, Format.NumRecords,
        [this](const QString &block) { showProgress(block, false); }, &CancelRequested);
    // The last progress text may have been dropped by the redraw limit, so it is set here
    // directly.
    setStatus(outcome.lastBlock);
    switch (outcome.end) {
    case ConversionOutcome::End::Failed:
        say(QStringLiteral("Error during conversion!.") + kCRLF + kCRLF + outcome.error);
        return false;
    case ConversionOutcome::End::Cancelled:
        // No message box is opened for a window that is already closing.
        if (!Closing)
            say(QStringLiteral("Converstion Canceled"));
        setStatus(QStringLiteral("Converstion Canceled"));
        return false;
    case ConversionOutcome::End::Completed:
        break;
    }
    setStatus(QStringLiteral("Conversion completed.... Testing......."));
    // Only a notice: the records converted up to the limit are kept and the attempt goes on.
    if (outcome.stoppedAtCap)
        say(QStringLiteral("The conversion stopped after") + PlainNumberText(Format.NumRecords) +
            QStringLiteral(" records, the number of records the format file gives.") + kCRLF +
            QStringLiteral("The catalog holds more records than were converted."));
    return true;
}

// ---- the converted catalogue ----------------------------------------------------------------

bool FormImport::LoadeSRC(const QString &path)
{
    // Starts from one blank record, and a file without records leaves it there, so the list is
    // never empty after a load. SaveEsrc takes a single empty record as the sign that there is no
    // data.
    ImportedSources = {Catalog::SourceRecord::blank()};
    const Catalog::SourceFileContent content = Catalog::readSourceFile(path);
    if (!content.opened) {
        say(QStringLiteral("There was an error loading the catalog source file:") + kCRLF + path +
            kCRLF + content.error);
        return false;
    }
    if (!content.records.isEmpty())
        ImportedSources = content.records;
    // The index counts from 0 and the message from 1, so index 4 is reported as record 5. The
    // finding is only a warning; the load still succeeds.
    const int bad = CheckForZeroSrc();
    if (bad >= 0)
        say(QStringLiteral("Bad record #") + PlainNumberText(bad + 1) + kCRLF +
            QStringLiteral("0 RA and 0 DEC."));
    return true;
}

int FormImport::CheckForZeroSrc() const
{
    return Catalog::CheckForZeroSrc(ImportedSources);
}

// Sorts ImportedSources in memory and leaves the file alone. False makes the caller skip saving
// and indexing, so the file then keeps the order in which it was converted.
bool FormImport::SortByRA()
{
    QString status = LBLS->text();
    try {
        const bool done = sortByRA(ImportedSources, [&](int i, bool exchanged) {
            // An exchange shows the source's number; other steps add a dot to the text, which
            // starts again at one dot once it passes 60 characters.
            if (exchanged) {
                status = QStringLiteral("Sorted upward source #") + PlainNumberText(i);
            } else {
                status += u'.';
                if (status.size() > 60)
                    status = QStringLiteral(".");
            }
            showProgress(status, false);
            // Returning false stops the sort when the window closes during the event processing in
            // showProgress.
            return !Closing;
        });
        setStatus(status);
        if (!done)
            return false;
    } catch (const std::exception &e) {
        // An exception from the sort must not leave through the button's handler, so it becomes a
        // message and a false result.
        say(QStringLiteral("The following error occured during the Sort Routine:") + kCRLF + kCRLF +
            QString::fromLocal8Bit(e.what()));
        return false;
    }
    setStatus(QStringLiteral("Finished Sorting"));
    return true;
}

bool FormImport::SaveEsrc()
{
    // This is the blank record LoadeSRC leaves for a file without records; the output file is
    // removed, since there is nothing to save in it.
    if (ImportedSources.size() == 1 && ImportedSources.first().isEmpty()) {
        QFile::remove(OutFile);
        say(QStringLiteral("The memory loaded copy  of file:") + kCRLF + InFile + kCRLF +
            QStringLiteral("Appears to not contain data!") + kCRLF +
            QStringLiteral("Update Canceled."));
        return false;
    }
    QString error;
    if (!Catalog::writeSourceFile(OutFile, ImportedSources, &error)) {
        say(QStringLiteral("There was an error saving ") + FileRoutines::FileNameOnly(OutFile) +
            kCRLF + error);
        return false;
    }
    // Takes the time from Platform::clock(), not straight from the system.
    setStatus(FileRoutines::FileNameOnly(OutFile) + QStringLiteral(" Saved at ") +
              Platform::clock().nowLocal().toString(QStringLiteral("HH:mm:ss")));
    return true;
}

// Gets only the path and not ImportedSources, so the sorted records must already be saved there.
// On an error the source catalogue stays as saved and only the success message is withheld.
bool FormImport::ReIndex(const QString &path)
{
    QString error;
    const bool written = writeHourIndex(path, &error, [this](int record) {
        showProgress(QStringLiteral("Indexing Rec. No. ") + PlainNumberText(record), false);
    });
    if (!written) {
        say(QStringLiteral("There was an error writing the hour index ") +
            FileRoutines::FileNameOnly(indexFileName(path)) + kCRLF + error);
        return false;
    }
    setStatus(QStringLiteral("Finished Indexing"));
    return true;
}

} // namespace CatalogImport
