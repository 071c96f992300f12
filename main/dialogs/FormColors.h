#pragma once
// "Color Scheme": the modal editor of the map's colours with a live preview on a piece
// of the loaded background picture. It applies the colours to the main window, stores
// them as the program's default colours, or writes the colour scheme file of the
// background picture.
#include "dialogs/ColorScheme.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;

// What the editor needs from the first main window of the process.
class ColorSchemeHost
{
public:
    virtual ~ColorSchemeHost() = default;
    // The nine colour variables, the two fills and the map's background colour.
    virtual ColorScheme colorScheme() const = 0;
    // FormColors.UpdateFormMain: copies all twelve values into the main window.
    virtual void setColorScheme(const ColorScheme &scheme) = 0;
    // The background layer is shown, and its picture's file name.
    virtual bool ShowBackground() const = 0;
    virtual QString BackgroundFile() const = 0;
    // The loaded background picture at full size (RA 24 h at the left edge to 0 h at the
    // right, Dec +90 at the top to -90 at the bottom); null when there is none.
    virtual QImage backgroundPicture() const = 0;
    // FormMain.RefreshView without limits.
    virtual void RefreshView() = 0;
};

namespace ColorPreview {

// The preview's piece of sky: RA 20 h at the left edge to 16 h at the right, Dec -20 at
// the top to -60 at the bottom.
inline constexpr double kLeftRA = 20.0;
inline constexpr double kRightRA = 16.0;
inline constexpr double kTopDec = -20.0;
inline constexpr double kBottomDec = -60.0;

// The rows of the editor, top to bottom, and the pixel line of each row's sample.
enum Row {
    Source,
    Pulsar,
    Grid,
    Beam,
    Meridian,
    GalacticEquator,
    Horizon,
    BlankScreen,
    Ecliptic,
    Constellations,
    kRowCount
};
inline constexpr std::array<int, kRowCount> kRowLines{26, 46, 71, 93, 115, 137, 157, 187, 205, 227};
QString rowName(int row);
qint32 rowColor(const ColorScheme &scheme, int row);
void setRowColor(ColorScheme &scheme, int row, qint32 color);

// The piece of the background picture the preview shows, stretched to `size`; a null
// image when there is no picture.
QImage backgroundPiece(const QImage &picture, QSize size);

// Draws the samples of every row onto a preview of `size` (the background piece, when
// given, first).
void draw(QPainter &painter, QSize size, const ColorScheme &scheme, const QImage &piece);

} // namespace ColorPreview

class FormColors : public QDialog
{
    Q_OBJECT
public:
    explicit FormColors(ColorSchemeHost &host, QWidget *parent = nullptr);

    void DrawColors();
    void ZoomTo(double raLeft, double raRight, double decTop, double decBottom);
    double RA2Pix(double ra) const;
    double Dec2Pix(double dec) const;
    void UpdateFormMain();
    void SaveProgramDefaults();
    void SaveFileDefaults();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdSaveBKGColors_Click();
    void chkSRCFill_Click();
    void chkPSRFill_Click();
    // One behaviour for the ten swatches (LBLSRC.Click ... LBLCON.Click).
    void swatch_Click(int row);
    void Pic1_MouseMove(double y);

    const ColorScheme &workingCopy() const { return m_work; }

    QWidget *Pic1 = nullptr;
    // LBLSRC, LBLpsr, LBLGRID, LBLBEAM, LBLMER, LBLGAL, LBLHOR, LBLBLA, LBLECL, LBLCON.
    std::array<QLabel *, ColorPreview::kRowCount> swatches{};
    QCheckBox *chkSRCFill = nullptr;
    QCheckBox *chkPSRFill = nullptr;
    QPushButton *cmdSaveBKGColors = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The preview as drawn (for tests and the paint of Pic1).
    QImage previewImage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    ColorSchemeHost &m_host;
    ColorScheme m_work;
    bool m_haveBackground = false;
    QImage m_pic2;
    double m_leftRA = ColorPreview::kLeftRA;
    double m_topDec = ColorPreview::kTopDec;
    double m_pixPerHour = 1.0;
    double m_pixPerDegree = 1.0;
};

namespace ColorCommands {

// "Colors": the editor, modal; the map is redrawn when it closes.
void mnuColors_Click(ColorSchemeHost &host, QWidget *parent = nullptr);

} // namespace ColorCommands
