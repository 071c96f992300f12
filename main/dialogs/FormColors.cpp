/*
 * Lets the user edit a color scheme on a working copy, m_work, and see it on a small sample map.
 * ColorPreview holds the lookups and the drawing, where a row number ties together a name, a
 * scheme color, a swatch and a height in the picture. FormColors lays swatches and fill boxes over
 * that picture, and every edit changes m_work and then calls DrawColors. OK and the two confirmed
 * save commands pass the copy to the host, while Cancel drops it. The menu command runs the editor
 * modally and refreshes the main view afterwards.
 */
#include "dialogs/FormColors.h"

#include "astro/ModuleHorizel.h"
#include "dialogs/ColorNumber.h"
#include "dialogs/ModalRunner.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ColorPreview {

namespace {
// Both name tables are indexed by the same row numbers as the cases in rowColor, so a new or moved
// row has to change in all of these places, and in kPenWidths too.
const char *const kRowNames[kRowCount] = {
    "RADIO SOURCE",     "PULSAR",  "GRID",         "BEAM",     "MERIDIAN",
    "GALACTIC EQUATOR", "HORIZON", "BLANK SCREEN", "ECLIPTIC", "CONSTELLATIONS",
};
const char *const kSwatchNames[kRowCount] = {
    "LBLSRC", "LBLpsr", "LBLGRID", "LBLBEAM", "LBLMER",
    "LBLGAL", "LBLHOR", "LBLBLA",  "LBLECL",  "LBLCON",
};
// Pen widths of the line samples (rows from the grid down).
constexpr std::array<int, kRowCount> kPenWidths{0, 0, 1, 3, 1, 1, 2, 2, 1, 2};
constexpr double kLineStartRA = 18.4;
constexpr double kLineEndRA = 16.4;
constexpr double kBeamEndRA = 18.1;
constexpr int kCircleRadius = 4;

// Linear map from right ascension to picture x: kLeftRA lands at 0 and kRightRA at the full width,
// so the samples stretch with the picture.
double xOf(double ra, QSize size)
{
    return (kLeftRA - ra) * size.width() / (kLeftRA - kRightRA);
}
} // namespace

// A row outside the table gives an empty name instead of reading past the array.
QString rowName(int row)
{
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRowNames[row]) : QString();
}

// Must stay in step with setRowColor, since the editor reads a row here and writes the choice back
// there. An unknown row reads as 0.
qint32 rowColor(const ColorScheme &s, int row)
{
    switch (row) {
    case Source:
        return s.SourceColor;
    case Pulsar:
        return s.PulsarColor;
    case Grid:
        return s.GridColor;
    case Beam:
        return s.BeamColor;
    case Meridian:
        return s.MeridianColor;
    case GalacticEquator:
        return s.GalacticEquatorColor;
    case Horizon:
        return s.HorizonColor;
    case BlankScreen:
        return s.BlankScreenColor;
    case Ecliptic:
        return s.EclipticColor;
    case Constellations:
        return s.ConstellationColor;
    default:
        return 0;
    }
}

// The counterpart of rowColor; an unknown row leaves the scheme unchanged.
void setRowColor(ColorScheme &s, int row, qint32 color)
{
    switch (row) {
    case Source:
        s.SourceColor = color;
        break;
    case Pulsar:
        s.PulsarColor = color;
        break;
    case Grid:
        s.GridColor = color;
        break;
    case Beam:
        s.BeamColor = color;
        break;
    case Meridian:
        s.MeridianColor = color;
        break;
    case GalacticEquator:
        s.GalacticEquatorColor = color;
        break;
    case Horizon:
        s.HorizonColor = color;
        break;
    case BlankScreen:
        s.BlankScreenColor = color;
        break;
    case Ecliptic:
        s.EclipticColor = color;
        break;
    case Constellations:
        s.ConstellationColor = color;
        break;
    default:
        break;
    }
}

// Cuts a fixed fraction out of the picture, whatever its resolution, and stretches it to the
// preview. A 2400 by 1800 picture gives a 400 by 400 piece starting at x 400, y 1100. A null
// picture or empty size yields a null image, which draw skips.
QImage backgroundPiece(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const int w = picture.width();
    const int h = picture.height();
    // The lower bound of 1 keeps the cut from being empty on tiny pictures: for a width of 5, 5 *
    // 4 / 24 is 0 in integer arithmetic.
    const QRect source(w * 4 / 24, h * 110 / 180, std::max(1, w * 4 / 24),
                       std::max(1, h * 40 / 180));
    return picture.copy(source).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void draw(QPainter &p, QSize size, const ColorScheme &scheme, const QImage &piece)
{
    // The ground is always black, even when no piece covers it; the blank-screen color appears
    // only as a line sample in its own row.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    if (!piece.isNull())
        p.drawImage(0, 0, piece);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < kRowCount; ++row) {
        const QColor color = ColorNumber::toColor(rowColor(scheme, row));
        // Heights are fixed pixels, unlike the x positions, which scale with the width. The
        // swatches use the same table, so each sample lines up with its swatch.
        const int y = kRowLines[static_cast<size_t>(row)];
        if (row == Source || row == Pulsar) {
            const bool fill = row == Source ? scheme.SourceFill : scheme.PulsarFill;
            p.setPen(QPen(color, 1));
            p.setBrush(fill ? QBrush(color) : Qt::NoBrush);
            // Nine circles from 16.4 to 18.0 hours in steps of 0.2, filled or hollow as the scheme
            // says for that kind of object.
            for (int i = 0; i < 9; ++i) {
                const double ra = 16.4 + 0.2 * i;
                p.drawEllipse(QPointF(xOf(ra, size), y), kCircleRadius, kCircleRadius);
            }
            p.setBrush(Qt::NoBrush);
            continue;
        }
        // The beam sample ends at 18.1 hours where the other lines run on to 18.4.
        const double endRA = row == Beam ? kBeamEndRA : kLineStartRA;
        p.setPen(QPen(color, kPenWidths[static_cast<size_t>(row)]));
        p.drawLine(QPointF(xOf(kLineEndRA, size), y), QPointF(xOf(endRA, size), y));
    }
}

} // namespace ColorPreview

namespace {

// The preview box: paints what its editor draws.
class PreviewBox : public QWidget
{
public:
    explicit PreviewBox(FormColors *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
    {
        // Without tracking, Qt sends move events only while a button is held, and the position
        // readout would not follow a plain hover.
        setMouseTracking(true);
    }

protected:
    // Renders the picture afresh on each paint, so a call to update() is enough to show a changed
    // scheme.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_editor->previewImage());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_editor->Pic1_MouseMove(event->position().y());
    }

private:
    FormColors *m_editor;
};

constexpr int kTwipsPerPixel = 15;

// QColor::name() gives the "#rrggbb" form that a style sheet accepts as a color.
QString swatchStyle(qint32 number)
{
    return QStringLiteral("background-color: %1; border: 1px solid gray;")
        .arg(ColorNumber::toColor(number).name());
}

} // namespace

// Keeps a reference to the host, which must outlive the editor. The widgets are placed by hand in
// a window of fixed size, so a change to one measure can push others out of place.
FormColors::FormColors(ColorSchemeHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FormColors"));
    setWindowTitle(QStringLiteral("Color Scheme"));
    setModal(true);
    const QSize windowSize(420, 440);
    setFixedSize(windowSize);

    // The preview sits 100 twips in from the left and top, 1300 twips less high and
    // 300 twips less wide than the window.
    const int margin = 100 / kTwipsPerPixel;
    Pic1 = new PreviewBox(this, this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(margin, margin, windowSize.width() - 300 / kTwipsPerPixel,
                      windowSize.height() - 1300 / kTwipsPerPixel);

    // Labels and swatches are children of the preview, so their coordinates are the picture's own.
    // Subtracting half the height (7 of 14, 6 of 12) centres each on its sample's line.
    for (int row = 0; row < ColorPreview::kRowCount; ++row) {
        const int y = ColorPreview::kRowLines[static_cast<size_t>(row)];
        auto *name = new QLabel(ColorPreview::rowName(row), Pic1);
        name->setStyleSheet(QStringLiteral("color: white; font-size: 9px;"));
        name->setGeometry(4, y - 7, 104, 14);
        auto *swatch = new QLabel(Pic1);
        swatch->setObjectName(QString::fromLatin1(ColorPreview::kSwatchNames[row]));
        swatch->setToolTip(QStringLiteral("Click to change color."));
        swatch->setGeometry(108, y - 6, 18, 12);
        swatch->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the dialog watches the swatch's events and finds the
        // row in eventFilter.
        swatch->installEventFilter(this);
        swatches[static_cast<size_t>(row)] = swatch;
    }
    chkSRCFill = new QCheckBox(QStringLiteral("Fill"), Pic1);
    chkSRCFill->setObjectName(QStringLiteral("chkSRCFill"));
    chkPSRFill = new QCheckBox(QStringLiteral("Fill"), Pic1);
    chkPSRFill->setObjectName(QStringLiteral("chkPSRFill"));
    for (QCheckBox *c : {chkSRCFill, chkPSRFill})
        c->setStyleSheet(QStringLiteral("color: white; font-size: 9px;"));
    chkSRCFill->setGeometry(130, ColorPreview::kRowLines[ColorPreview::Source] - 7, 44, 14);
    chkPSRFill->setGeometry(130, ColorPreview::kRowLines[ColorPreview::Pulsar] - 7, 44, 14);
    auto *note = new QLabel(QStringLiteral("Click Colors to Change"), Pic1);
    note->setStyleSheet(QStringLiteral("color: white; font-size: 9px;"));
    note->setGeometry(4, Pic1->height() - 16, 200, 14);

    cmdSaveBKGColors = new QPushButton(this);
    cmdSaveBKGColors->setObjectName(QStringLiteral("cmdSaveBKGColors"));
    cmdSaveBKGColors->setToolTip(
        QStringLiteral("Saves a color scheme for the loaded background file."));
    cmdSave = new QPushButton(QStringLiteral("&Save as Defaults"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setToolTip(QStringLiteral("Saves a default color scheme for Horizel that will be used "
                                       "when no background scheme is used."));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(
        QStringLiteral("Updates the color scheme in Horizel but does not save these settings."));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Exits color scheme window with no affect."));
    // QRect's bottom() is top + height - 1, here 359, so the first button row starts at 367 and
    // the second at 399, ending above the window's 440.
    const int buttonsTop = Pic1->geometry().bottom() + 8;
    cmdSaveBKGColors->setGeometry(margin, buttonsTop, Pic1->width(), 26);
    cmdSave->setGeometry(margin, buttonsTop + 32, 130, 26);
    cmdOK->setGeometry(Pic1->geometry().right() - 170, buttonsTop + 32, 80, 26);
    cmdCancel->setGeometry(Pic1->geometry().right() - 84, buttonsTop + 32, 84, 26);

    connect(cmdOK, &QPushButton::clicked, this, &FormColors::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormColors::cmdCancel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FormColors::cmdSave_Click);
    connect(cmdSaveBKGColors, &QPushButton::clicked, this, &FormColors::cmdSaveBKGColors_Click);
    // The clicked signal fires on user action but not on setChecked, so loading the scheme in
    // Form_Load does not run these handlers.
    connect(chkSRCFill, &QCheckBox::clicked, this, &FormColors::chkSRCFill_Click);
    connect(chkPSRFill, &QCheckBox::clicked, this, &FormColors::chkPSRFill_Click);

    // Has to come last, because it fills the buttons, check boxes and swatches created above.
    Form_Load();
}

// Decides once, at opening, whether a background is in use, then takes the working copy from the
// host and draws it.
void FormColors::Form_Load()
{
    const QString background = m_host.BackgroundFile();
    // A background counts only if it is switched on, has a name that is not blank and can be read.
    // The result governs both the per-file save button and the picture behind the samples.
    m_haveBackground = m_host.ShowBackground() && !background.trimmed().isEmpty() &&
                       ModuleHorizel::FileReadable(background.trimmed());
    if (m_haveBackground) {
        cmdSaveBKGColors->setText(QStringLiteral("Save for: ") +
                                  FileRoutines::FileNameOnly(background.trimmed()) +
                                  QStringLiteral(" Defaults"));
        cmdSaveBKGColors->show();
    } else {
        cmdSaveBKGColors->setText(QString());
        cmdSaveBKGColors->hide();
    }
    m_work = m_host.colorScheme();
    chkSRCFill->setChecked(m_work.SourceFill);
    chkPSRFill->setChecked(m_work.PulsarFill);
    DrawColors();
}

// Sets the scale for RA2Pix and Dec2Pix and renews the background piece. The two RA limits must
// differ, and so must the two declinations, because each difference is a divisor.
void FormColors::ZoomTo(double raLeft, double raRight, double decTop, double decBottom)
{
    const QSize size = Pic1->size();
    m_leftRA = raLeft;
    m_topDec = decTop;
    m_pixPerHour = size.width() / (raLeft - raRight);
    m_pixPerDegree = size.height() / (decTop - decBottom);
    // Cleared before the early return, so without a background no old piece stays behind the
    // samples.
    m_pic2 = QImage();
    if (!m_haveBackground)
        return;
    // The cut is fixed by backgroundPiece and does not follow the limits passed in, so changing
    // those limits alone does not move the picture.
    m_pic2 = ColorPreview::backgroundPiece(m_host.backgroundPicture(), size);
}

// Right ascension falls from left to right, so the value is subtracted from the left edge; the
// scale is that of the last ZoomTo.
double FormColors::RA2Pix(double ra) const
{
    return (m_leftRA - ra) * m_pixPerHour;
}

// Declination falls from top to bottom, while pixel y grows downwards, hence the subtraction from
// the top edge.
double FormColors::Dec2Pix(double dec) const
{
    return (m_topDec - dec) * m_pixPerDegree;
}

// A new QImage starts with undefined pixels; this works because draw first fills the whole area.
QImage FormColors::previewImage() const
{
    QImage image(Pic1->size(), QImage::Format_RGB32);
    QPainter p(&image);
    ColorPreview::draw(p, image.size(), m_work, m_pic2);
    return image;
}

// The common last step of every edit: it renews the scale and background piece, recolors the
// swatches from m_work and queues a repaint of the preview.
void FormColors::DrawColors()
{
    ZoomTo(ColorPreview::kLeftRA, ColorPreview::kRightRA, ColorPreview::kTopDec,
           ColorPreview::kBottomDec);
    for (int row = 0; row < ColorPreview::kRowCount; ++row)
        swatches[static_cast<size_t>(row)]->setStyleSheet(
            swatchStyle(ColorPreview::rowColor(m_work, row)));
    Pic1->update();
}

void FormColors::swatch_Click(int row)
{
    if (row < 0 || row >= ColorPreview::kRowCount)
        return;
    const QString title =
        row == ColorPreview::Source ? QStringLiteral("Select Radio Source Color") : QString();
    // The chooser starts from the row's present color. If it is cancelled there is no value, and
    // the working copy stays as it was.
    const auto chosen = Platform::prompter().color(
        ColorNumber::toColor(ColorPreview::rowColor(m_work, row)), title);
    if (!chosen)
        return;
    // Only the working copy changes; the host sees the color once UpdateFormMain runs.
    ColorPreview::setRowColor(m_work, row, ColorNumber::fromColor(*chosen));
    DrawColors();
}

void FormColors::chkSRCFill_Click()
{
    m_work.SourceFill = chkSRCFill->isChecked();
    DrawColors();
}

void FormColors::chkPSRFill_Click()
{
    m_work.PulsarFill = chkPSRFill->isChecked();
    DrawColors();
}

// Shows the mouse's height in the picture as the window title, replacing "Color Scheme". It is in
// the same pixels as the kRowLines heights.
void FormColors::Pic1_MouseMove(double y)
{
    setWindowTitle(QString::number(ToInteger<int>(y)));
}

// The one place where the working copy reaches the host. It asks for no redraw; that is left to
// mnuColors_Click once the editor has closed.
void FormColors::UpdateFormMain()
{
    m_host.setColorScheme(m_work);
}

void FormColors::cmdOK_Click()
{
    UpdateFormMain();
    accept();
}

void FormColors::cmdCancel_Click()
{
    reject();
}

// Saving also applies the scheme to the running program, so the host and the stored defaults
// agree.
void FormColors::SaveProgramDefaults()
{
    UpdateFormMain();
    ColorDefaults::save(m_work);
}

void FormColors::cmdSave_Click()
{
    const Platform::MsgResult answer = Platform::prompter().message(
        QStringLiteral("This will save the color scheme shown as the Horizel default scheme.\r\n"
                       "The default scheme is used whenever no background is shown \r\n"
                       "or if the background file does not have its own default scheme defined.\r\n"
                       "Continue?"),
        Platform::MsgButtons::YesNoCancel, Platform::MsgIcon::Question);
    // No and Cancel act alike: the editor stays open with nothing saved or applied.
    if (answer != Platform::MsgResult::Yes)
        return;
    SaveProgramDefaults();
    accept();
}

void FormColors::cmdSaveBKGColors_Click()
{
    const Platform::MsgResult answer = Platform::prompter().message(
        QStringLiteral("This action will save a color scheme for the background file:\r\n\r\n") +
            m_host.BackgroundFile().trimmed() +
            QStringLiteral("\r\n\r\nThis color scheme is loaded whenever the associated "
                           "background is used. \r\n\r\nContinue?"),
        Platform::MsgButtons::YesNoCancel, Platform::MsgIcon::Question);
    if (answer != Platform::MsgResult::Yes)
        return;
    SaveFileDefaults();
    // SaveFileDefaults reports its own outcome to the user, so the editor closes whether or not a
    // file was written.
    accept();
}

void FormColors::SaveFileDefaults()
{
    // Runs before the replace question, so the colors apply to the program even if the user then
    // declines to overwrite the file.
    UpdateFormMain();
    const QString background = m_host.BackgroundFile().trimmed();
    const QString path = ColorSchemeFile::fileNameFor(background);
    if (!path.isEmpty() && ModuleHorizel::FileReadable(path)) {
        const Platform::MsgResult replace = Platform::prompter().message(
            QStringLiteral("A default color scheme file for:\r\n") + background +
                QStringLiteral("already exists. Do you want to replace it?"),
            Platform::MsgButtons::YesNoCancel, Platform::MsgIcon::Question);
        if (replace != Platform::MsgResult::Yes)
            return;
    }
    QString error;
    // With no path nothing is written, and the reason given here goes into the same error message
    // as a failed write. Success returns early and never reaches that message.
    if (path.isEmpty()) {
        error = QStringLiteral("The background file has no usable name.");
    } else if (ColorSchemeFile::write(path, m_work, background, &error)) {
        Platform::prompter().message(path + QStringLiteral(" Saved."), Platform::MsgButtons::Ok);
        return;
    }
    Platform::prompter().message(QStringLiteral("There was an Error saving:\r\n") + path +
                                     QStringLiteral("\r\n") + error,
                                 Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
}

bool FormColors::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on release, of any mouse button. Returning true consumes the event for a swatch;
    // everything else goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int row = 0; row < ColorPreview::kRowCount; ++row) {
            if (watched == swatches[static_cast<size_t>(row)]) {
                swatch_Click(row);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace ColorCommands {

void mnuColors_Click(ColorSchemeHost &host, QWidget *parent)
{
    {
        FormColors editor(host, parent);
        Dialogs::runModal(editor);
    }
    // The editor is destroyed before the refresh, which also runs after Cancel and then redraws
    // with the host's unchanged scheme.
    host.RefreshView();
}

} // namespace ColorCommands
