/*
 * Turns selections made on a catalogue's first record into column ranges and writes them out as a
 * format file. LoadCat fills the sample view, the record length and the record count; a double
 * click on a column box then runs applySelection, which puts the selected range there.
 * cmdCreate_Click collects the widgets through boxes(), has checkCreatorBoxes judge them and saves
 * the text of formatFileText. CatalogFile links the steps: a successful load sets it and enables
 * the create button, which starts disabled. The folder setting handled here also serves the
 * conversion window.
 */
#include "catalog/import/FormFormatFile.h"

#include "astro/ModuleHorizel.h"
#include "catalog/import/CatalogImportNames.h"
#include "catalog/import/DblClickLineEdit.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace CatalogImport {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Pads with zeros to at least two digits: 7 becomes "07", while 123 stays "123".
QString columnText(int column)
{
    return QStringLiteral("%1").arg(column, 2, 10, QLatin1Char('0'));
}

// A line of nothing but blanks is no record and adds nothing to the record count.
bool isRecordLine(const QString &line)
{
    return !line.trimmed().isEmpty();
}

} // namespace

QString importCatalogDir()
{
    QString fallback = Platform::programFolder();
    if (!fallback.endsWith(u'/'))
        fallback += u'/';
    return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                QStringLiteral("ImportCatalogDir"), fallback);
}

// Stores the folder part alone, under the key that importCatalogDir reads, so the next file dialog
// opens there.
void saveImportCatalogDir(const QString &catalogPath)
{
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("ImportCatalogDir"), FileRoutines::PathOnly(catalogPath));
}

// Each widget ends up as a child of the dialog, so Qt deletes them with it and the raw pointers
// need no cleanup. The create button stays disabled until LoadCat succeeds, because
// cmdCreate_Click derives its target name from CatalogFile.
FormFormatFile::FormFormatFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFormatFile"));
    setWindowTitle(QStringLiteral("Create Format File"));

    auto *layout = new QVBoxLayout(this);
    // The sample view keeps 20 pixels free on either side, so it follows the window's
    // width less 40 pixels.
    layout->setContentsMargins(20, 10, 20, 10);

    txt1 = new QPlainTextEdit(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt1->setFont(Platform::fixedPitchFont(9));
    txt1->setFixedHeight(70);
    // The sample shows the catalogue's record as it stands: typing, pasting or dropping
    // into it would move its columns, and every later column pick would be wrong.
    txt1->setReadOnly(true);
    // Has to follow setReadOnly, which replaces the interaction flags; selecting by keyboard would
    // otherwise be lost.
    txt1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txt1->setAcceptDrops(false);
    txt1->viewport()->setAcceptDrops(false);
    // Key presses arrive at the edit itself but mouse events at its viewport, so eventFilter has
    // to watch both.
    txt1->installEventFilter(this);
    txt1->viewport()->installEventFilter(this);
    layout->addWidget(txt1);

    LBLC = new QLabel(this);
    LBLC->setObjectName(QStringLiteral("LBLC"));
    layout->addWidget(LBLC);

    // Each caption stands in the grid cell above its own box, so it lines up with the box
    // whatever the font and the window's width.
    auto *position = new QGridLayout;
    const char *captions[] = {"RA HR", "RA MIN", "RA SEC", "DE SGN", "DE DEG", "DE MIN", "DE SEC"};
    for (int i = 0; i < 7; ++i)
        position->addWidget(new QLabel(QLatin1String(captions[i]), this), 0, i);
    txtRAH = positionBox(QStringLiteral("Right Ascension Hours"));
    txtRAM = positionBox(QStringLiteral("Right Ascension Minutes."));
    txtRAS = positionBox(QStringLiteral("Right Ascension Seconds."));
    txtDecSign =
        positionBox(QStringLiteral("Field containg the + or - that proceeds the declination."));
    txtDecD = positionBox(QStringLiteral("Declination Degrees"));
    txtDECM = positionBox(QStringLiteral("Declination minutes"));
    txtDES = positionBox(QStringLiteral("Declination Seconds"));
    const char *names[] = {"txtRAH",  "txtRAM",  "txtRAS", "txtDecSign",
                           "txtDecD", "txtDECM", "txtDES"};
    // The index is the grid column, so captions, names and boxes must keep the same order: index 3
    // is "DE SGN", "txtDecSign" and txtDecSign.
    DblClickLineEdit *boxesInOrder[] = {txtRAH,  txtRAM,  txtRAS, txtDecSign,
                                        txtDecD, txtDECM, txtDES};
    for (int i = 0; i < 7; ++i) {
        boxesInOrder[i]->setObjectName(QLatin1String(names[i]));
        position->addWidget(boxesInOrder[i], 1, i);
    }
    layout->addLayout(position);

    auto *free = new QGridLayout;
    for (int group = 0; group < 2; ++group) {
        free->addWidget(new QLabel(QStringLiteral("Field Name"), this), 0, group * 2);
        free->addWidget(new QLabel(QStringLiteral("Columns"), this), 0, group * 2 + 1);
    }
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        // Six rows fill one pair of columns before the next begins: row 7 gives group 1, so it
        // lands in grid row 2, columns 2 and 3.
        const int group = row / 6;
        txtName[row] = new QLineEdit(this);
        txtName[row]->setObjectName(QStringLiteral("txtName%1").arg(row));
        txtCol[row] = new DblClickLineEdit(this);
        txtCol[row]->setObjectName(QStringLiteral("txtCol%1").arg(row));
        free->addWidget(txtName[row], 1 + row % 6, group * 2);
        free->addWidget(txtCol[row], 1 + row % 6, group * 2 + 1);
        connect(txtCol[row], &DblClickLineEdit::DblClick, this,
                [this, row] { applySelection(txtCol[row]); });
    }
    layout->addLayout(free);

    auto *values = new QHBoxLayout;
    values->addWidget(new QLabel(QStringLiteral("Epoch"), this));
    txtEpoch = new QLineEdit(QStringLiteral("2000"), this);
    txtEpoch->setObjectName(QStringLiteral("txtEpoch"));
    values->addWidget(txtEpoch);
    values->addWidget(new QLabel(QStringLiteral("Rec Len"), this));
    txtRecLen = new QLineEdit(this);
    txtRecLen->setObjectName(QStringLiteral("txtRecLen"));
    values->addWidget(txtRecLen);
    layout->addLayout(values);

    LBLCat = new QLabel(QStringLiteral("Catalog File."), this);
    LBLCat->setObjectName(QStringLiteral("LBLCat"));
    LBLNumRecs = new QLabel(QStringLiteral("Num Records:"), this);
    LBLNumRecs->setObjectName(QStringLiteral("LBLNumRecs"));
    layout->addWidget(LBLCat);
    layout->addWidget(LBLNumRecs);

    LBLi = new QLabel(
        QStringLiteral("Use mouse to select field then double click column field box to apply.  "
                       "RADEC fields required.  Other fields must be given a Field Name. Flux "
                       "fields must be named Sxxxx where xxxx is the frequency in MHz. example: "
                       "S408"),
        this);
    LBLi->setObjectName(QStringLiteral("LBLi"));
    LBLi->setWordWrap(true);
    LBLi->setFrameShape(QFrame::Box);
    LBLi->setStyleSheet(QStringLiteral("background-color: rgb(255, 224, 192); color: black;"));
    layout->addWidget(LBLi);

    auto *buttons = new QHBoxLayout;
    cmdLoad = new QPushButton(QStringLiteral("Load Catalog File"), this);
    cmdLoad->setObjectName(QStringLiteral("cmdLoad"));
    cmdCreate = new QPushButton(QStringLiteral("Create Format File"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton *b : {cmdLoad, cmdCreate, cmdClose}) {
        // Push buttons in a QDialog are auto-default, so Enter typed in a text box would press one
        // of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(cmdLoad, &QPushButton::clicked, this, &FormFormatFile::cmdLoad_Click);
    connect(cmdCreate, &QPushButton::clicked, this, &FormFormatFile::cmdCreate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &FormFormatFile::cmdClose_Click);
}

// Makes a box that passes itself to applySelection on a double click; the caller gives it its
// object name and its place in the grid.
DblClickLineEdit *FormFormatFile::positionBox(const QString &toolTip)
{
    auto *box = new DblClickLineEdit(this);
    box->setToolTip(toolTip);
    connect(box, &DblClickLineEdit::DblClick, this, [this, box] { applySelection(box); });
    return box;
}

// Leaves txtEpoch alone, so an epoch already typed survives the loading of another catalogue.
void FormFormatFile::ClearBoxes()
{
    // The casts give the list a single element type, since txtRecLen is a plain QLineEdit and the
    // others are not.
    for (QLineEdit *b : {static_cast<QLineEdit *>(txtRAH), static_cast<QLineEdit *>(txtRAM),
                         static_cast<QLineEdit *>(txtRAS), static_cast<QLineEdit *>(txtDecSign),
                         static_cast<QLineEdit *>(txtDecD), static_cast<QLineEdit *>(txtDECM),
                         static_cast<QLineEdit *>(txtDES), txtRecLen})
        b->clear();
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        txtName[row]->clear();
        txtCol[row]->clear();
    }
    txt1->clear();
}

// Reads the file to its end: the first line that is not empty sets the record length, and each
// line with more than blanks counts as a record. The lines "", "ABC  ", "   " and "DEF" give
// length 5 and 2 records. The members are set only after the loop, so a read error leaves
// CatalogFile and the counts of the previous load in place.
bool FormFormatFile::LoadCat(const QString &path)
{
    if (!FileRoutines::FileExists(path)) {
        Platform::prompter().message(path + kCRLF + kCRLF + QStringLiteral("Not found!"));
        return false;
    }
    ClearBoxes();
    QFile file(path);
    const auto failed = [&path](const QString &why) {
        Platform::prompter().message(QStringLiteral("Error Loading:") + kCRLF + kCRLF + path +
                                     kCRLF + kCRLF + why);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());

    QString sample;
    qint64 recLen = 0;
    qint64 records = 0;
    bool reached = false;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // An empty line still carries its line feed here, so empty bytes together with an error
        // state mean a failed read.
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return failed(file.errorString());
        // The line feed has to go first, since the carriage return of a "\r\n" ending is last only
        // after that.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // Windows-1252 uses one byte for each character, so the length and the picked columns are
        // also byte positions in the file.
        const QString line = Platform::Cp1252::decode(bytes);
        if (!reached) {
            if (line.isEmpty())
                continue;
            // From here on lines are only counted. A first line of blanks still sets the length,
            // but is neither counted nor shown as the sample.
            reached = true;
            recLen = line.size();
            if (isRecordLine(line)) {
                ++records;
                sample = line;
            }
            continue;
        }
        if (isRecordLine(line))
            ++records;
    }
    txt1->setPlainText(sample);
    CatalogRecLen = recLen;
    txtRecLen->setText(PlainNumberText(static_cast<double>(recLen)));
    CatalogRecords = records;
    CatalogFile = path;
    cmdCreate->setEnabled(true);
    LBLCat->setText(path);
    LBLNumRecs->setText(QStringLiteral("Total Records: ") +
                        PlainNumberText(static_cast<double>(records)));
    return true;
}

void FormFormatFile::cmdLoad_Click()
{
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Load Catalog File for New Format File"), importCatalogDir(),
        QStringLiteral("Data files (*.dat);;All files (*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered only for a catalogue that loaded.
    if (LoadCat(path))
        saveImportCatalogDir(path);
}

// Takes one copy of the texts, unparsed, so that the check and the writer in cmdCreate_Click work
// on the same values. The file name and record count come from the last successful load, not from
// the labels.
FormatCreatorBoxes FormFormatFile::boxes() const
{
    FormatCreatorBoxes b;
    b.txtRAH = txtRAH->text();
    b.txtRAM = txtRAM->text();
    b.txtRAS = txtRAS->text();
    b.txtDecSign = txtDecSign->text();
    b.txtDecD = txtDecD->text();
    b.txtDECM = txtDECM->text();
    b.txtDES = txtDES->text();
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        b.txtName[row] = txtName[row]->text();
        b.txtCol[row] = txtCol[row]->text();
    }
    b.txtEpoch = txtEpoch->text();
    b.txtRecLen = txtRecLen->text();
    b.CatalogFile = CatalogFile;
    b.CatalogRecords = CatalogRecords;
    return b;
}

void FormFormatFile::cmdCreate_Click()
{
    Platform::Prompter &p = Platform::prompter();
    const QString name = formatFileName(CatalogFile);
    // A catalogue called "list.FMT" yields its own name as the format file. This test comes before
    // the overwrite question, so a Yes there can't destroy the catalogue.
    if (sameFile(name, CatalogFile)) {
        p.message(QStringLiteral("The format file would replace the catalog file itself:") + kCRLF +
                  name);
        return;
    }
    if (ModuleHorizel::FileReadable(name) &&
        p.message(name + kCRLF + kCRLF + QStringLiteral("Already Exists. Overwrite it?"),
                  Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes)
        return;
    const FormatCreatorBoxes b = boxes();
    if (const std::optional<QString> problem = checkCreatorBoxes(b)) {
        p.message(*problem);
        return;
    }
    // The length typed by the user replaces the measured one, rounded to a whole number: "80.6"
    // gives 81.
    CatalogRecLen = ToInteger<qint64>(std::nearbyint(LeadingNumber(b.txtRecLen)));
    QString error;
    if (!Platform::writeFileAtomically(name, formatFileText(b), &error)) {
        p.message(error + kCRLF + QStringLiteral("while attempting to create format file."));
        return;
    }
    p.message(name + kCRLF + kCRLF + QStringLiteral("Created!"));
}

void FormFormatFile::cmdClose_Click()
{
    close();
}

// Cursor positions count from 0 and the end lies after the last character, while columns count
// from 1: a selection from 2 to 6 reads "Col 3 to 6".
void FormFormatFile::updateColumnReadout()
{
    const QTextCursor c = txt1->textCursor();
    const int s = c.selectionStart();
    const int l = c.selectionEnd() - c.selectionStart();
    if (l > 0)
        LBLC->setText(QStringLiteral("Col %1 to %2").arg(s + 1).arg(s + l));
    else
        LBLC->setText(QStringLiteral("Col %1").arg(s + 1));
}

// The sample is a single line, so a position in the document is also a column. A selection from 4
// to 6 gives "05-06"; a bare caret at 4 gives "05-05".
void FormFormatFile::applySelection(QLineEdit *box)
{
    const QTextCursor c = txt1->textCursor();
    const int s = c.selectionStart();
    const int l = c.selectionEnd() - c.selectionStart();
    // With nothing selected the box takes the one column after the caret, the width of a
    // sign column, rather than a range that ends before it starts.
    const int last = l > 0 ? s + l : s + 1;
    box->setText(columnText(s + 1) + QLatin1Char('-') + columnText(last));
}

// Acts before the view sees the event and then hands it to the base class, so the view still does
// its own selecting.
bool FormFormatFile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press inside the selection starts a new selection, never a drag of the old.
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && !(press->modifiers() & Qt::ShiftModifier)) {
            QTextCursor c = txt1->textCursor();
            c.clearSelection();
            txt1->setTextCursor(c);
        }
    } else if (watched == txt1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the view has taken the click, so a drag shows its whole range.
        QMetaObject::invokeMethod(this, &FormFormatFile::updateColumnReadout, Qt::QueuedConnection);
    } else if (watched == txt1 && event->type() == QEvent::KeyPress) {
        // Only keys that carry text refresh the readout; arrow and modifier keys pass straight on.
        if (!static_cast<QKeyEvent *>(event)->text().isEmpty())
            updateColumnReadout();
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused child leaves unhandled. QDialog still receives them, so Escape
// closes the window.
void FormFormatFile::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty())
        updateColumnReadout();
    QDialog::keyPressEvent(event);
}

} // namespace CatalogImport
