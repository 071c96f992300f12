/*
 * Converts an all-sky FITS image to an HLT file in two stages, with the user's header edits in
 * between. cmdLoad_Click picks a file and hands it to ConvertFITSToHLT, which reads it, keeps the
 * values as bytes in m_valueBytes, draws the preview and sets m_waiting. cmdSave_Click then joins
 * the edited header to those bytes and writes the result. A failed conversion, a cancelled save
 * and a completed save all end in finish(), which drops the bytes and locks the header box until
 * the next load.
 */
#include "observing/FormFITS.h"

#include "observing/FitsConversion.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/layers/background/HltFile.h"
#include "text/FileRoutines.h"
#include "toolwindow/PictureBox.h"
#include "web/Internet.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");
const QString kCrLf = QStringLiteral("\r\n");
const QString kSkyView = QStringLiteral("https://skyview.gsfc.nasa.gov/current/cgi/query.pl");

// Puts a blank where a minus sign would stand, so 75 becomes " 75" and -5 stays "-5".
QString blankSigned(int n)
{
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

// Restores the pointer however the conversion ends.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope also covers the early returns.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

FormFITS::FormFITS(std::function<void(const std::vector<float> &)> fillTemperatureMap,
                   QWidget *parent)
    : QDialog(parent), m_fillTemperatureMap(std::move(fillTemperatureMap))
{
    setWindowTitle(QStringLiteral("Convert SkyView FITs File to HLT File"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Pic1 = new PictureBox;
    // The picture has one pixel per image value, and the Scale call below uses the same numbers,
    // so PSet can take column and row directly.
    Pic1->setFixedSize(FitsConversion::kColumns, FitsConversion::kRows);
    top->addWidget(Pic1);
    auto *side = new QVBoxLayout;
    Label1 = new QLabel;
    side->addWidget(Label1);
    cmdLoad = new QPushButton(QStringLiteral("&Load / Convert SkyView Fits File"));
    side->addWidget(cmdLoad);
    cmdVisitSkyView = new QPushButton(QStringLiteral("Visit SkyView Website"));
    side->addWidget(cmdVisitSkyView);
    cmdSave = new QPushButton(QStringLiteral("SAVE"));
    side->addWidget(cmdSave);
    side->addStretch();
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    side->addWidget(cmdClose);
    top->addLayout(side);
    layout->addLayout(top);
    Label5 = new QLabel(
        QStringLiteral("Text Portion of FITs File  -  May be edited before saving into HLT File"));
    layout->addWidget(Label5);
    Text1 = new QPlainTextEdit;
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Text1, 1);
    LBLS = new QLabel;
    LBLS->setStyleSheet(QStringLiteral(
        "font-weight: bold; color: rgb(255, 255, 192); background: rgb(0, 0, 128);"));
    layout->addWidget(LBLS);

    // Form_Load
    Label1->setText(
        QStringLiteral("Required SkyView Parameter Values") + kCrLf +
        QStringLiteral("Coords:   12 0 0, 0") + kCrLf + QStringLiteral("Coordinates: Equatorial") +
        kCrLf + QStringLiteral("Projection:   Rectangular") + kCrLf +
        QStringLiteral("Image Size pixels:   X = 720  Y = 360") + kCrLf +
        QStringLiteral("Image Size degrees:   360") + kCrLf + QStringLiteral("Equinox:   2000") +
        kCrLf + QStringLiteral("Save GIF and FITS files with same root name."));
    // The temporary copy has one fixed name, so each conversion replaces the copy of the one
    // before.
    m_tempPath = Platform::programPath(QStringLiteral("FITSTMP.HLT"));
    Pic1->Scale(0.0, 0.0, FitsConversion::kColumns, FitsConversion::kRows);
    cmdSave->hide();

    connect(cmdLoad, &QPushButton::clicked, this, &FormFITS::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FormFITS::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdVisitSkyView, &QPushButton::clicked, this, &FormFITS::cmdVisitSkyView_Click);
}

void FormFITS::cmdVisitSkyView_Click()
{
    Internet::ShellOpen(kSkyView);
}

void FormFITS::cmdLoad_Click()
{
    const QString folder =
        Platform::GetSetting(kApp, kSection, QStringLiteral("FITSDir"),
                             Platform::programPath(QStringLiteral("Background")));
    const QString path =
        Platform::prompter().openFileName(QStringLiteral("Load  FITS File"), folder,
                                          QStringLiteral("FITS files (*.fit*);;All files (*)"));
    // Cancelling leaves both the remembered folder and a conversion that waits for SAVE untouched.
    if (path.isEmpty())
        return;
    Platform::SaveSetting(kApp, kSection, QStringLiteral("FITSDir"), FileRoutines::PathOnly(path));
    ConvertFITSToHLT(path);
}

void FormFITS::fail(int number, const QString &description)
{
    Platform::prompter().message(QStringLiteral("Error during conversion.") + kCrLf + description +
                                 kCrLf + QStringLiteral("Err No. ") + blankSigned(number));
    finish();
}

// Leaves the window idle: with m_waiting false and SAVE hidden, only a new conversion can lead to
// another save. The preview and the header text stay visible.
void FormFITS::finish()
{
    m_waiting = false;
    m_valueBytes.clear();
    cmdSave->hide();
    Label5->hide();
    Text1->setEnabled(false);
}

const QImage &FormFITS::preview() const
{
    return Pic1->image();
}

QString FormFITS::headerWithCrLf() const
{
    // The edit box separates lines with a bare line feed, while the HLT text is passed on with CR
    // LF. Folding CR LF to LF first keeps the second replacement from turning an existing pair
    // into CR CR LF.
    QString text = Text1->toPlainText();
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), kCrLf);
    return text;
}

void FormFITS::ConvertFITSToHLT(const QString &fitsPath)
{
    // A new conversion takes the place of one that waits for SAVE.
    m_waiting = false;
    // Undoes what finish() did to the controls after an earlier run, so the header can be edited
    // again.
    cmdSave->hide();
    Label5->show();
    Text1->setEnabled(true);
    Pic1->Cls();
    m_outputPath = FitsConversion::outputPath(fitsPath);
    const QString name = QFileInfo(fitsPath).fileName();
    const QString converting =
        QStringLiteral("Converting  ") + name + QStringLiteral(" -->  Temporary File ..");
    LBLS->setText(converting);
    Text1->clear();

    FitsConversion::ReadResult read;
    {
        // This scope ends before the result is tested, so the normal pointer is back when fail()
        // shows its message.
        WaitCursor busy;
        read = FitsConversion::readFits(fitsPath);
    }
    if (!read.ok) {
        fail(read.errorNumber, read.error);
        return;
    }
    Text1->setPlainText(FitsConversion::headerText(read.image.cards).replace(kCrLf, "\n"));
    // Adds one dot for each header card read, so 36 cards give 36 dots.
    LBLS->setText(converting + QString(read.image.cards.size(), QLatin1Char('.')));

    WaitCursor busy;
    // The same bytes go into the temporary file now and into the HLT file on SAVE, so the image
    // need not be read again.
    m_valueBytes = FitsConversion::littleEndianBytes(read.image.values);
    QString error;
    if (!Platform::writeFileAtomically(m_tempPath, m_valueBytes, &error)) {
        fail(75, error);
        return;
    }

    LBLS->setText(QStringLiteral("Getting range..."));
    // The grey scale is logarithmic and needs at least one value above 0; without one the
    // conversion stops here, before the temperature map is filled.
    const FitsConversion::GreyScale scale =
        FitsConversion::greyScale(FitsConversion::rangeOf(read.image.values));
    if (!scale.ok) {
        fail(5, QStringLiteral("No value of the image is above 0, so it has no logarithmic "
                               "grey scale."));
        return;
    }
    LBLS->setText(QStringLiteral("Drawing..."));
    Pic1->Cls();
    const int columns = FitsConversion::kColumns;
    for (size_t i = 0; i < read.image.values.size(); ++i) {
        // The values lie row after row. With 720 columns, value 0 is row 0, column 0, and value
        // 720 is row 1, column 0.
        const int k = static_cast<int>(i / columns);
        const int c = static_cast<int>(i % columns);
        const int level = FitsConversion::greyLevel(read.image.values[i], scale);
        // FITS stores the bottom row first while the picture counts rows from the top, so the row
        // is flipped: with 360 rows, file row 0 lands on picture row 359 and file row 359 on
        // picture row 0.
        Pic1->PSet(c, FitsConversion::kRows - 1 - k, QColor(level, level, level));
    }
    // The callback is optional, and calling an empty std::function would throw. It runs before
    // SAVE, so the map is filled even if the user never saves.
    if (m_fillTemperatureMap)
        m_fillTemperatureMap(read.image.values);

    LBLS->setText(QStringLiteral("Finished Conversion to ") + QFileInfo(m_tempPath).fileName());
    cmdSave->show();
    // Set before the message appears, so the state is already right while the message is open.
    m_waiting = true;
    Platform::prompter().message(
        QStringLiteral("Edit any changes in the FITS text header then press the SAVE button."));
}

void FormFITS::cmdSave_Click()
{
    cmdSave->hide();
    // Covers direct calls made when no conversion is pending, since m_valueBytes is then empty or
    // belongs to a failed run.
    if (!m_waiting)
        return;
    // Cleared before the prompts open, so a second call during them returns at once.
    m_waiting = false;

    const QString text = FitsConversion::withUnitLabel(
        headerWithCrLf(), [](const QString &prompt, const QString &defaultAnswer) {
            return Platform::prompter().input(prompt, QStringLiteral("Units Label"), defaultAnswer);
        });
    // Shows the header as it will be written, including what the unit label step changed.
    Text1->setPlainText(QString(text).replace(kCrLf, "\n"));

    const QFileInfo proposed(m_outputPath);
    QString chosen = Platform::prompter().saveFileName(
        QStringLiteral("Save HLT File"), proposed.path(),
        QStringLiteral("HLT files (*.HLT *.hlt);;All files (*)"), proposed.fileName());
    // Cancelling the file dialog gives up the whole conversion; finish() discards the values and
    // the image must be loaded again.
    if (chosen.isEmpty()) {
        finish();
        return;
    }
    // Only a name without any suffix gets one: "sky" becomes "sky.HLT", while "sky.dat" is kept.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".HLT");
    m_outputPath = chosen;
    QString error;
    if (!SkyMap::writeHltFile(chosen, text, m_valueBytes, &error))
        Platform::prompter().message(QStringLiteral("The HLT file could not be saved.") + kCrLf +
                                     error);
    finish();
}
