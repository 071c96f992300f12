/*
 * Runs the dialog that adds one label or edits the existing ones, working on the list in
 * m_editing.TempLabels. The caller picks the mode with SetUsage, which also loads the starting
 * style, and may supply a text with AddTxt and coordinates with SetXY. In "Add" mode the OK button
 * validates the boxes and appends a label; in other modes each update or deletion is written to
 * the list at once and OK merely closes. The LBL fields hold the current style, UpdateFont shows
 * it on Text1, and storeStyle reads it back from there into a label. LabelCancelled tells the
 * caller how the dialog ended.
 */
#include "labels/FormAddLabel.h"

#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/LatLng.h"
#include "text/Misc.h"
#include "text/ReplaceAll.h"
#include "text/WholePoint.h"
#include "views/ViewFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace Labels {

namespace {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3.
QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

// The interval box in whole seconds: "60" when it reads below 5.
QString intervalText(double seconds)
{
    if (seconds < 5.0)
        return QStringLiteral("60");
    // Parts of a second are dropped, so 59.9 reads "59"; a caller that wants the nearest second
    // rounds first.
    return QString::number(ToInteger<qint64>(std::floor(seconds)));
}

} // namespace

// Reads the number at the start of a text and ignores the rest: "12.5 deg" gives 12.5, "-.5" gives
// -0.5 and "abc" or an empty box gives 0. Exponents are not read, so "1e3" gives 1. Since bad
// input turns into 0, range checks alone cannot tell it from a typed zero.
double readLeadingNumber(const QString &text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0..9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    bool ok = false;
    // A closing point is cut off before the conversion, so "5." is converted as "5".
    QString number = text.mid(start, i - start);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    const double v = number.toDouble(&ok);
    if (ok)
        return v;
    // Only a number past every double fails here: Infinity, which every range refuses.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    return number.startsWith(QLatin1Char('-')) ? -kInfinity : kInfinity;
}

// Red sits in the lowest byte, then green, then blue: yellow (255, 255, 0) gives 255 + 65280 =
// 65535. Alpha is not kept.
qint32 colorNumber(const QColor &c)
{
    return static_cast<qint32>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The reverse of colorNumber; bits above the lowest 24 are ignored, so the result is an opaque
// colour whatever the number holds.
QColor colorFromNumber(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::pair<QString, QStringList> scriptEditorCommand(const QString &path)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"VISUAL", "EDITOR"}) {
        // The variable may carry arguments: "ed -s" gives the program "ed" with "-s" and then the
        // path. An unset or blank variable splits into nothing, and the loop goes on to the next
        // name.
        QStringList parts = QProcess::splitCommand(env.value(QString::fromLatin1(name)));
        if (!parts.isEmpty()) {
            const QString program = parts.takeFirst();
            parts.append(path);
            return {program, parts};
        }
    }
    return {QStringLiteral("xdg-open"), {path}};
}

FormAddLabel::FormAddLabel(LabelEditing &editing, LabelEditorContext context, QWidget *parent)
    : QDialog(parent), m_editing(editing), m_context(std::move(context))
{
    setObjectName(QStringLiteral("FormAddLabel"));
    setWindowTitle(QStringLiteral("Add Label"));
    setModal(true);
    auto *outer = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    auto *grid = new QGridLayout(left);
    outer->addWidget(left);

    Pic1 = new QLabel(left);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    // The preview is stretched to this fixed size, so a point on the label is not a pixel of the
    // image; pickPreviewColor converts between the two.
    Pic1->setFixedSize(240, 120);
    Pic1->setScaledContents(true);
    if (!m_context.preview.isNull())
        Pic1->setPixmap(QPixmap::fromImage(m_context.preview));
    Pic1->installEventFilter(this);
    grid->addWidget(Pic1, 0, 0, 1, 3);
    LBLDrag = new QLabel(QStringLiteral("Drag image above to change background color."), left);
    LBLDrag->setObjectName(QStringLiteral("LBLDrag"));
    LBLDrag->setStyleSheet(QStringLiteral("color: #800000"));
    grid->addWidget(LBLDrag, 1, 0, 1, 3);
    LBLName = new QLabel(QStringLiteral("Label Text"), left);
    LBLName->setObjectName(QStringLiteral("LBLName"));
    grid->addWidget(LBLName, 2, 0);
    Text1 = new QLineEdit(QStringLiteral("Modify Label Text Here"), left);
    Text1->setObjectName(QStringLiteral("Text1"));
    grid->addWidget(Text1, 2, 1, 1, 2);
    LBLX = new QLabel(QStringLiteral("X coord."), left);
    LBLX->setObjectName(QStringLiteral("LBLX"));
    txtX = new QLineEdit(left);
    txtX->setObjectName(QStringLiteral("txtX"));
    LBLY = new QLabel(QStringLiteral("Y coord."), left);
    LBLY->setObjectName(QStringLiteral("LBLY"));
    txtY = new QLineEdit(left);
    txtY->setObjectName(QStringLiteral("txtY"));
    grid->addWidget(LBLX, 3, 0);
    grid->addWidget(txtX, 3, 1);
    grid->addWidget(LBLY, 4, 0);
    grid->addWidget(txtY, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Anchor Type"), left), 5, 0);
    ListType = new QComboBox(left);
    ListType->setObjectName(QStringLiteral("ListType"));
    // The order is fixed: the row number is stored as the label's Anchor and also picks the
    // captions and presets in UpdateXY. A new type must keep the rows in step with the anchor
    // constants.
    ListType->addItems({QStringLiteral("RADEC"), QStringLiteral("AZEL"), QStringLiteral("SCREEN%"),
                        QStringLiteral("PIXELS"), QStringLiteral("Sun"), QStringLiteral("Moon"),
                        QStringLiteral("Jupiter")});
    grid->addWidget(ListType, 5, 1);
    chkMarker = new QCheckBox(QStringLiteral("+ Marker"), left);
    chkMarker->setObjectName(QStringLiteral("chkMarker"));
    chkTransparent = new QCheckBox(QStringLiteral("Transparent background"), left);
    chkTransparent->setObjectName(QStringLiteral("chkTransparent"));
    chkTransparent->setChecked(true);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), left);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    chkEnabled->setChecked(true);
    grid->addWidget(chkMarker, 6, 0);
    grid->addWidget(chkTransparent, 6, 1);
    grid->addWidget(chkEnabled, 6, 2);
    auto *cmdScript = new QPushButton(QStringLiteral("Script"), left);
    cmdScript->setObjectName(QStringLiteral("cmdScript"));
    txtScript = new QLineEdit(left);
    txtScript->setObjectName(QStringLiteral("txtScript"));
    grid->addWidget(cmdScript, 7, 0);
    grid->addWidget(txtScript, 7, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Script Interval in Seconds"), left), 8, 0);
    txtInterval = new QLineEdit(left);
    txtInterval->setObjectName(QStringLiteral("txtInterval"));
    txtInterval->setToolTip(
        QStringLiteral("How often Horizel checks this script for updated information."));
    grid->addWidget(txtInterval, 8, 1);
    auto *cmdEditScript = new QPushButton(QStringLiteral("Edit Script"), left);
    cmdEditScript->setObjectName(QStringLiteral("cmdEditScript"));
    cmdEditScript->setToolTip(QStringLiteral("Edit Script in Notepad"));
    grid->addWidget(cmdEditScript, 8, 2);
    auto *cmdColor = new QPushButton(QStringLiteral("&Pick Color"), left);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    auto *cmdFont = new QPushButton(QStringLiteral("&Font"), left);
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    grid->addWidget(cmdColor, 9, 0);
    grid->addWidget(cmdFont, 9, 1);
    cmdOK = new QPushButton(QStringLiteral("&OK"), left);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto *cmdCancel = new QPushButton(QStringLiteral("&Cancel"), left);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(cmdOK, 10, 1);
    grid->addWidget(cmdCancel, 10, 2);

    m_listPane = new QWidget(this);
    auto *right = new QVBoxLayout(m_listPane);
    right->addWidget(new QLabel(QStringLiteral("Existing Labels"), m_listPane));
    List1 = new QListWidget(m_listPane);
    List1->setObjectName(QStringLiteral("List1"));
    right->addWidget(List1);
    cmdEdit = new QPushButton(QStringLiteral("&Edit Label"), m_listPane);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete Label"), m_listPane);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdCancelUpdate = new QPushButton(QStringLiteral("C&ancel Update"), m_listPane);
    cmdCancelUpdate->setObjectName(QStringLiteral("cmdCancelUpdate"));
    cmdCancelUpdate->hide();
    right->addWidget(cmdEdit);
    right->addWidget(cmdDelete);
    right->addWidget(cmdCancelUpdate);
    outer->addWidget(m_listPane);
    m_listPane->hide();

    // The signals are connected after the starting values are set, so ticking the boxes above does
    // not run the handlers on a half-built form.
    connect(cmdOK, &QPushButton::clicked, this, &FormAddLabel::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormAddLabel::cmdCancel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &FormAddLabel::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &FormAddLabel::cmdDelete_Click);
    connect(cmdCancelUpdate, &QPushButton::clicked, this, &FormAddLabel::cmdCancelUpdate_Click);
    connect(cmdScript, &QPushButton::clicked, this, &FormAddLabel::cmdScript_Click);
    connect(cmdEditScript, &QPushButton::clicked, this, &FormAddLabel::cmdEditScript_Click);
    connect(cmdColor, &QPushButton::clicked, this, &FormAddLabel::cmdColor_Click);
    connect(cmdFont, &QPushButton::clicked, this, &FormAddLabel::cmdFont_Click);
    // Any change of the anchor type refills the X and Y boxes, so code that sets both must set the
    // type first.
    connect(ListType, &QComboBox::currentIndexChanged, this, [this] { UpdateXY(); });
    // With a script the text serves as the label's name, and the caption follows whether the path
    // is typed or set by code.
    connect(txtScript, &QLineEdit::textChanged, this, [this](const QString &t) {
        LBLName->setText(fieldText(t).isEmpty() ? QStringLiteral("Label Text")
                                                : QStringLiteral("Label Name"));
    });
    connect(chkTransparent, &QCheckBox::toggled, this, [this](bool on) {
        LBLDrag->setVisible(on);
        // An opaque label starts from the map's drawing background. Ticking the box again shows
        // the hint but leaves the colour as it is.
        if (!on)
            setTextBackground(m_context.drawingBackground);
    });
    UpdateXY();
}

FormAddLabel::~FormAddLabel() = default;

void FormAddLabel::message(const QString &text)
{
    Platform::prompter().message(text);
}

// True means the caller may go on: either no character would be lost or the user answered Yes. On
// false the callers return with the dialog still open and no label stored.
bool FormAddLabel::keepTextAsTyped(const QString &text)
{
    // Checked here, where the text can still be changed, rather than found out when a
    // saved view shows "?" in its place.
    const QString lost = Platform::Cp1252::unheldCharacters(text);
    if (lost.isEmpty())
        return true;
    return Platform::prompter().message(ViewFile::unheldLabelTextQuestion(lost),
                                        Platform::MsgButtons::YesNo,
                                        Platform::MsgIcon::Question) == Platform::MsgResult::Yes;
}

void FormAddLabel::AddTxt(const QString &text)
{
    Text1->setText(text);
    // RADEC is the type for any text other than the three exact names, which select the body they
    // name; "sun" in lower case stays RADEC.
    ListType->setCurrentIndex(0);
    if (text == QLatin1String("Sun"))
        ListType->setCurrentIndex(kAnchorSun);
    else if (text == QLatin1String("Moon"))
        ListType->setCurrentIndex(kAnchorMoon);
    else if (text == QLatin1String("Jupiter"))
        ListType->setCurrentIndex(kAnchorJupiter);
}

// Keeps the clicked point in each free coordinate system, so the user can switch the anchor type
// and still get the same place. The percentages are floored: 33.7 becomes 33.
void FormAddLabel::SetXY(double tRAx, double tDecY, double tAZX, double tALTY, double tPixX,
                         double tPixY, double tPercentX, double tPercentY)
{
    const double values[8] = {
        tRAx, tDecY, tAZX, tALTY, tPixX, tPixY, std::floor(tPercentX), std::floor(tPercentY)};
    std::copy(std::begin(values), std::end(values), m_preset);
    m_havePresets = true;
    UpdateXY();
}

// Fills captions and boxes for the selected anchor type, overwriting what was typed. Types up to
// pixels take the presets, or empty boxes when SetXY has not been called; the Sun, Moon and
// Jupiter types show the body's position in disabled boxes, for information only, as the save code
// does not read them.
void FormAddLabel::UpdateXY()
{
    static const char *const captions[7][2] = {{"RA", "Decl"},          {"AZ Deg.", "ALT Deg."},
                                               {"% Width", "% Height"}, {"X Pixels", "Y Pixels"},
                                               {"Sun RA", "Sun Decl"},  {"Moon RA", "Moon Decl"},
                                               {"Jup RA", "Jup Decl"}};
    // An empty selection has index -1 and is treated as type 0, which keeps the table lookup in
    // range.
    const int anchor = std::clamp(ListType->currentIndex(), 0, 6);
    LBLX->setText(QString::fromLatin1(captions[anchor][0]));
    LBLY->setText(QString::fromLatin1(captions[anchor][1]));
    const bool free = anchor <= kAnchorPixels;
    txtX->setEnabled(free);
    txtY->setEnabled(free);
    if (free) {
        if (m_havePresets) {
            // Presets: RA, Dec, AZ, ALT, pixel x, y, percent x, y.
            static const int first[4] = {0, 2, 6, 4};
            // Percent and pixels are stored in the opposite order to their anchor types: type 2
            // reads values 6 and 7, type 3 reads 4 and 5.
            txtX->setText(plainNumber(m_preset[first[anchor]]));
            txtY->setText(plainNumber(m_preset[first[anchor] + 1]));
        } else {
            txtX->clear();
            txtY->clear();
        }
        return;
    }
    const SkyPoint body = anchor == kAnchorSun    ? m_context.bodies.sun
                          : anchor == kAnchorMoon ? m_context.bodies.moon
                                                  : m_context.bodies.jupiter;
    txtX->setText(plainNumber(body.ra));
    txtY->setText(plainNumber(body.dec));
}

// Call this after TempLabels is filled, since the list and the starting style are both taken from
// it. The style is that of the last label, so a new label looks like the one before it; built-in
// defaults apply when there is none.
void FormAddLabel::SetUsage(const QString &usage)
{
    Usage = usage;
    const bool edit = usage == QLatin1String("Edit");
    m_listPane->setVisible(edit);
    if (edit) {
        UpdateList();
        setWindowTitle(QStringLiteral("Edit Labels"));
        Text1->clear();
    }
    const QList<ObjectLabel> &labels = m_editing.TempLabels;
    // The index of the last label, as entry 0 is the template: 0 means no labels yet, and -1 an
    // entirely empty list.
    const qsizetype n = labels.size() - 1;
    bool transparent = true;
    QString interval = QStringLiteral("60");
    QString name0 = labels.isEmpty() ? QString() : labels.at(0).FontName;
    // An unfilled fixed-width name may hold NULs, which trimming blanks would not remove; turned
    // into blanks, they count as no name.
    name0.replace(QChar(0), QLatin1Char(' '));
    if (n <= 0 && Misc::TrimBlanks(name0).isEmpty()) {
        LBLFontName = QStringLiteral("Arial");
        LBLFontSize = 12;
        LBLFontBold = LBLFontItalic = LBLFontUnderline = false;
        LBLColor = QColor(255, 255, 0);
    } else {
        // An empty list has taken the branch above, so there is an entry here. With only entry 0
        // present, its style is used when it names a font.
        const ObjectLabel &last = labels.at(std::max<qsizetype>(n, 0));
        LBLColor = colorFromNumber(last.ForeColor);
        LBLFontBold = isSet(last.FontBold);
        LBLFontItalic = isSet(last.FontItalic);
        LBLFontUnderline = isSet(last.FontUnderline);
        LBLFontName = fieldText(QString(last.FontName).replace(QChar(0), QLatin1Char(' ')));
        LBLFontSize = last.FontSize;
        transparent = isSet(last.Transparent);
        interval = intervalText(last.ScriptInterval * 86400.0);
    }
    txtInterval->setText(interval);
    if (transparent) {
        setTextBackground(LBLBackground);
        chkTransparent->setChecked(true);
    } else {
        chkTransparent->setChecked(false);
        // Set explicitly because the toggled handler does not fire when the box was already
        // unticked.
        setTextBackground(m_context.drawingBackground);
    }
    // Needed for the same reason: an unchanged tick sends no signal, and the hint must still match
    // the box.
    LBLDrag->setVisible(chkTransparent->isChecked());
    UpdateFont();
    if (!edit)
        chkEnabled->setChecked(true);
}

void FormAddLabel::SetBackGroundColor(const QColor &color)
{
    setTextBackground(color);
}

// Keeps the colour in a field as well as in the palette; storeStyle saves the field as the label's
// BackColor.
void FormAddLabel::setTextBackground(const QColor &c)
{
    m_textBackground = c;
    QPalette p = Text1->palette();
    p.setColor(QPalette::Base, c);
    Text1->setPalette(p);
}

QColor FormAddLabel::textBackground() const
{
    return m_textBackground;
}

// Writes colours, font and flags for both a new and an updated label. The font is read from Text1,
// so changes to the LBL fields count only after UpdateFont has applied them. Text, anchor,
// position and script are left to the caller.
void FormAddLabel::storeStyle(ObjectLabel &l) const
{
    const QFont f = currentFont();
    // txtColor is invalid until UpdateFont or the colour button has set it; LBLColor stands in
    // until then.
    l.ForeColor = colorNumber(txtColor.isValid() ? txtColor : LBLColor);
    l.FontBold = toFlag(f.bold());
    l.FontItalic = toFlag(f.italic());
    l.FontName = fixedText(f.family(), ObjectLabel::kFontNameWidth);
    l.FontSize = ToInteger<qint16>(std::round(f.pointSizeF()));
    l.FontUnderline = toFlag(f.underline());
    l.Transparent = toFlag(chkTransparent->isChecked());
    l.Marker = toFlag(chkMarker->isChecked());
    l.Enabled = toFlag(chkEnabled->isChecked());
    l.BackColor = colorNumber(textBackground());
}

QFont FormAddLabel::currentFont() const
{
    return Text1->font();
}

// Applies the LBL fields to Text1 and records the result as txtColor and as the font the font
// dialog opens with. An empty family or a size not above zero, which a label from a file may
// carry, leaves that part of the present font unchanged.
void FormAddLabel::UpdateFont()
{
    QFont f = Text1->font();
    if (!LBLFontName.isEmpty())
        f.setFamily(LBLFontName);
    f.setItalic(LBLFontItalic);
    f.setBold(LBLFontBold);
    if (LBLFontSize > 0)
        f.setPointSize(LBLFontSize);
    f.setUnderline(LBLFontUnderline);
    Text1->setFont(f);
    QPalette p = Text1->palette();
    p.setColor(QPalette::Text, LBLColor);
    Text1->setPalette(p);
    txtColor = LBLColor;
    m_presetFont = f;
}

// Rebuilds the list box from TempLabels. It also changes the labels: one with a script but no text
// is given the script's file name, as rows without text are left out and it could not be selected
// otherwise.
void FormAddLabel::UpdateList()
{
    QList<ObjectLabel> &labels = m_editing.TempLabels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        ObjectLabel &l = labels[i];
        if (!fieldBlank(l.ScriptFile) && fieldBlank(l.Text))
            l.Text = fixedText(FileRoutines::FileNameOnly(fieldText(l.ScriptFile)),
                               ObjectLabel::kTextWidth);
    }
    List1->clear();
    m_rowLabels.clear();
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const QString text = fieldText(labels.at(i).Text);
        if (text.isEmpty())
            continue;
        List1->addItem(text);
        // Skipped labels make row and label numbers differ: if label 2 of three has no text, rows
        // 0 and 1 stand for labels 1 and 3. Edit and Delete must go through this table.
        m_rowLabels.push_back(static_cast<int>(i));
    }
}

// Checks the boxes in turn and stops at the first failure with a message, changing nothing. The
// limits on X, Y and the interval hold for every anchor type; the switch then adds the narrower
// range of the selected one, with both ends allowed, so 24 passes as an RA.
bool FormAddLabel::validatePosition(bool checkPixels)
{
    const double x = readLeadingNumber(txtX->text());
    const double y = readLeadingNumber(txtY->text());
    const auto fail = [this](const QString &text) {
        message(text);
        return false;
    };
    // What a view file holds, whatever the anchor: a label beyond it would cost the view.
    constexpr double kMax = ObjectLabel::kMaxCoordinate;
    if (!NumberFieldHolds({u"X", -kMax, kMax}, x))
        return fail(NumberFieldMessage({u"X", -kMax, kMax}, txtX->text()));
    if (!NumberFieldHolds({u"Y", -kMax, kMax}, y))
        return fail(NumberFieldMessage({u"Y", -kMax, kMax}, txtY->text()));
    // The interval is seconds here and days in the label.
    const NumberField interval{u"Interval", -ObjectLabel::kMaxScriptInterval * 86400.0,
                               ObjectLabel::kMaxScriptInterval * 86400.0};
    // The box is compared in seconds, so the limit in days is multiplied by 86400 rather than the
    // input divided; the message can then quote the unit the user typed.
    if (!NumberFieldHolds(interval, readLeadingNumber(txtInterval->text())))
        return fail(NumberFieldMessage(interval, txtInterval->text()));
    switch (ListType->currentIndex()) {
    case kAnchorRADEC:
        if (x < 0 || x > 24)
            return fail(QStringLiteral("Invalid RA (0-24 hours)"));
        if (y < -90 || y > 90)
            return fail(QStringLiteral("Invalid Declination (-90 to 90 degrees)"));
        break;
    case kAnchorAZEL:
        if (x < 0 || x > 360)
            return fail(QStringLiteral("Invalid AZ (0-360 degrees)"));
        if (y < -90 || y > 90)
            return fail(QStringLiteral("Invalid ALT (-90 to 90 degrees)"));
        break;
    case kAnchorScreenPercent:
        if (x < 0 || x > 100)
            return fail(QStringLiteral("Invalid Screen X% (0-100%)"));
        if (y < 0 || y > 100)
            return fail(QStringLiteral("Invalid Screen Y% (0-100%)"));
        break;
    case kAnchorPixels:
        // Adding a label checks pixels against the present map size, updating one does not: on a
        // map 1000 wide, X = 1200 is refused for a new label but can stay on an existing one.
        if (!checkPixels)
            break;
        if (x < 0 || x > m_context.mapWidth)
            return fail(QStringLiteral("Invalid Screen X (0-") +
                        QString::number(m_context.mapWidth) + QStringLiteral(")"));
        if (y < 0 || y > m_context.mapHeight)
            return fail(QStringLiteral("Invalid Screen Y (0-") +
                        QString::number(m_context.mapHeight) + QStringLiteral(")"));
        break;
    default:
        break;
    }
    return true;
}

bool FormAddLabel::validateScriptPath()
{
    // A path cut to its field would no longer name its file.
    if (fieldText(txtScript->text()).size() > ObjectLabel::kFileWidth) {
        message(QStringLiteral("The script path is too long (at most %1 characters).")
                    .arg(ObjectLabel::kFileWidth));
        return false;
    }
    return true;
}

// Replaces the placeholders in the caller's string itself and returns the same text, so
// cmdOK_Click can ignore the result. The values are those of the moment: the stored label holds
// plain text and does not follow a later change of file or observer.
QString FormAddLabel::FilterText(QString &text) const
{
    text = Internet::ReplaceAll(QStringLiteral("<SOURCEFILE>"), text,
                                FileRoutines::FileNameOnly(m_context.sourceFile));
    text = Internet::ReplaceAll(
        QStringLiteral("<OBSERVER>"), text,
        QStringLiteral("Observer Lat: ") + LatLng::FormatLatDMS(m_context.latitude) +
            QStringLiteral("  Lng: ") + LatLng::FormatLngDMS(m_context.longitude));
    return text;
}

void FormAddLabel::cmdOK_Click()
{
    // Outside "Add" mode the changes are already in TempLabels, so there is nothing to validate or
    // store. A list with no labels is replaced by a single fresh template entry.
    if (Usage != QLatin1String("Add")) {
        m_editing.LabelCancelled = false;
        if (m_editing.TempLabels.size() <= 1)
            m_editing.TempLabels = {ObjectLabel{}};
        accept();
        return;
    }
    if (fieldText(Text1->text()).isEmpty() && fieldText(txtScript->text()).isEmpty()) {
        message(QStringLiteral("Labels must have a script or text."));
        return;
    }
    // Checked before a label is built, so after a failure the dialog stays open and the list is
    // unchanged.
    if (!validatePosition(true) || !validateScriptPath())
        return;
    ObjectLabel l;
    const QString blank = fixedText({}, ObjectLabel::kTextWidth);
    // The fields get blanks up front, so those not filled further down are stored as blank.
    l.Text = l.ScriptFile = l.Link = l.PictureFile = blank;
    l.FontName = fixedText({}, ObjectLabel::kFontNameWidth);
    if (!fieldText(Text1->text()).isEmpty()) {
        QString text = Text1->text();
        // Placeholders are expanded before the character check and the cut to field width, because
        // the expanded text is what gets stored. It also goes back into the box, so a user who
        // answers No edits the text with the values already in it.
        FilterText(text);
        Text1->setText(text);
        if (!keepTextAsTyped(text))
            return;
        l.Text = fixedText(text, ObjectLabel::kTextWidth);
    }
    storeStyle(l);
    const QFont f = currentFont();
    l.Anchor = static_cast<qint16>(ListType->currentIndex());
    // An interval below 5 seconds, which includes an empty or unreadable box and negative numbers,
    // becomes 60. Stored in days, that is 60 / 86400, about 0.00069.
    if (readLeadingNumber(txtInterval->text()) < 5)
        txtInterval->setText(QStringLiteral("60"));
    l.ScriptInterval = readLeadingNumber(txtInterval->text()) / 86400.0;
    if (!fieldText(txtScript->text()).isEmpty())
        l.ScriptFile = fixedText(fieldText(txtScript->text()), ObjectLabel::kFileWidth);
    // The stored style becomes the current one in the LBL fields; SetUsage uses LBLBackground
    // again when it starts with a transparent label.
    LBLFontName = f.family();
    LBLFontSize = l.FontSize;
    LBLFontBold = f.bold();
    LBLFontItalic = f.italic();
    LBLFontUnderline = f.underline();
    LBLColor = colorFromNumber(l.ForeColor);
    LBLBackground = textBackground();
    // For a body anchor the boxes show the body's present position, which is not the label's own,
    // so X and Y keep their initial values.
    if (l.Anchor <= kAnchorPixels) {
        l.X = readLeadingNumber(txtX->text());
        l.Y = readLeadingNumber(txtY->text());
    }
    // The template entry must come first: without it the new label would land at index 0, which
    // the loops over labels skip.
    if (m_editing.TempLabels.isEmpty())
        m_editing.TempLabels.append(ObjectLabel{});
    m_editing.TempLabels.append(l);
    m_editing.LabelCancelled = false;
    accept();
}

// Sets the flag and closes; TempLabels is not put back. Updates and deletions made in this session
// are still in the list, so the caller has to check LabelCancelled before taking it.
void FormAddLabel::cmdCancel_Click()
{
    m_editing.LabelCancelled = true;
    reject();
}

// While one label is being changed, the list, Delete and OK are disabled. EditIndex therefore
// keeps naming the same label, and the dialog cannot be accepted with the change half made.
void FormAddLabel::setUpdateState(bool on)
{
    m_updating = on;
    List1->setEnabled(!on);
    cmdDelete->setEnabled(!on);
    cmdEdit->setText(on ? QStringLiteral("&Update Label") : QStringLiteral("&Edit Label"));
    cmdCancelUpdate->setVisible(on);
    cmdOK->setEnabled(!on);
}

// One button with two roles: the first click loads the selected label into the boxes and switches
// to update state, the second validates the boxes and writes them back to that label.
void FormAddLabel::cmdEdit_Click()
{
    QList<ObjectLabel> &labels = m_editing.TempLabels;
    if (!m_updating) {
        const int row = List1->currentRow();
        // A list can have a current row with nothing selected, so both are checked.
        if (row < 0 || row >= static_cast<int>(m_rowLabels.size()) ||
            List1->selectedItems().isEmpty()) {
            message(QStringLiteral("Select a Label from the List."));
            return;
        }
        EditIndex = m_rowLabels[static_cast<size_t>(row)];
        const ObjectLabel &l = labels.at(EditIndex);
        Text1->setText(fieldText(l.Text));
        LBLColor = colorFromNumber(l.ForeColor);
        LBLFontName = fieldText(l.FontName);
        LBLFontSize = l.FontSize;
        LBLFontBold = isSet(l.FontBold);
        LBLFontItalic = isSet(l.FontItalic);
        LBLFontUnderline = isSet(l.FontUnderline);
        chkTransparent->setChecked(isSet(l.Transparent));
        chkMarker->setChecked(isSet(l.Marker));
        chkEnabled->setChecked(isSet(l.Enabled));
        setTextBackground(colorFromNumber(l.BackColor));
        // An anchor type outside 0..6 (from a view file) is drawn as RA/Dec: shown so.
        const int anchor = l.Anchor >= 0 && l.Anchor <= 6 ? static_cast<int>(l.Anchor)
                                                          : static_cast<int>(kAnchorRADEC);
        // Selecting the type runs UpdateXY, which overwrites the X and Y boxes, so the label's own
        // coordinates are filled in after it.
        ListType->setCurrentIndex(anchor);
        if (anchor <= kAnchorPixels) {
            txtX->setText(plainNumber(l.X));
            txtY->setText(plainNumber(l.Y));
        }
        txtScript->setText(fieldText(l.ScriptFile));
        // Rounded first because intervalText floors: 60 seconds stored as a fraction of a day may
        // come back as 59.9999999 and would then read "59".
        txtInterval->setText(intervalText(std::round(l.ScriptInterval * 86400.0)));
        // A scripted label is shown under its script's file name, and that is the text the update
        // stores unless it is edited.
        if (!fieldText(txtScript->text()).isEmpty())
            Text1->setText(FileRoutines::FileNameOnly(fieldText(txtScript->text())));
        UpdateFont();
        setUpdateState(true);
        return;
    }
    // A failed check leaves the update state on, so the user can correct the boxes and click
    // again.
    if (!validatePosition(false) || !validateScriptPath() || !keepTextAsTyped(Text1->text()))
        return;
    // Ends the update without writing when the remembered index no longer names a label.
    if (EditIndex < 1 || EditIndex >= labels.size()) {
        setUpdateState(false);
        return;
    }
    ObjectLabel &l = labels[EditIndex];
    const int anchor = ListType->currentIndex();
    // A body anchor leaves the label's earlier X and Y in place instead of storing the body's
    // position.
    if (anchor <= kAnchorPixels) {
        l.X = readLeadingNumber(txtX->text());
        l.Y = readLeadingNumber(txtY->text());
    }
    if (readLeadingNumber(txtInterval->text()) < 5)
        txtInterval->setText(QStringLiteral("60"));
    l.ScriptInterval = readLeadingNumber(txtInterval->text()) / 86400.0;
    // An empty box stores blanks and so removes the script from the label.
    l.ScriptFile = fixedText(fieldText(txtScript->text()), ObjectLabel::kFileWidth);
    l.Anchor = static_cast<qint16>(anchor);
    l.Text = fixedText(Text1->text(), ObjectLabel::kTextWidth);
    storeStyle(l);
    const QFont f = currentFont();
    LBLFontName = f.family();
    LBLFontSize = l.FontSize;
    LBLFontBold = f.bold();
    LBLFontItalic = f.italic();
    LBLFontUnderline = f.underline();
    LBLColor = colorFromNumber(l.ForeColor);
    LBLBackground = textBackground();
    m_editing.LabelCancelled = false;
    // The text may have changed, or been emptied so that the label loses its row, hence the
    // rebuild before the list is enabled again.
    UpdateList();
    setUpdateState(false);
}

void FormAddLabel::cmdCancelUpdate_Click()
{
    // The label was not touched while being edited, so leaving the state is enough. The boxes keep
    // what was typed until the next label is loaded.
    setUpdateState(false);
}

void FormAddLabel::cmdDelete_Click()
{
    const int row = List1->currentRow();
    if (row < 0 || row >= static_cast<int>(m_rowLabels.size()) ||
        List1->selectedItems().isEmpty()) {
        message(QStringLiteral("Select a Label fron the List."));
        return;
    }
    const QString rowText = List1->item(row)->text();
    if (rowText.isEmpty())
        return;
    if (Platform::prompter().message(
            QStringLiteral("Are you sure you want to delete the label:\r\n") + rowText,
            Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes)
        return;
    QList<ObjectLabel> &labels = m_editing.TempLabels;
    // Read before the removal, since UpdateList rebuilds the table and later labels move down by
    // one.
    const int k = m_rowLabels[static_cast<size_t>(row)];
    // The control the label holds is freed when the caller takes the change back.
    labels.removeAt(k);
    UpdateList();
    // Once the last label is gone the dialog closes as accepted, with just a template entry in the
    // list.
    if (labels.size() > 1)
        return;
    m_editing.TempLabels = {ObjectLabel{}};
    m_editing.LabelCancelled = false;
    accept();
}

void FormAddLabel::cmdScript_Click()
{
    const QString folder = Platform::programPath(QStringLiteral("LabelScripts"));
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Select Label Script File"), folder,
        QStringLiteral("Horizel Label Script File (*.hls);;Any (*.*) (*)"));
    if (path.isEmpty())
        return;
    txtScript->setText(path);
    // The file name replaces any text already in the box, as a scripted label goes by its script's
    // name.
    Text1->setText(FileRoutines::FileNameOnly(path));
    LBLName->setText(QStringLiteral("Label Name"));
}

void FormAddLabel::cmdEditScript_Click()
{
    const QString path = fieldText(txtScript->text());
    if (path.isEmpty())
        return;
    const auto [program, arguments] = scriptEditorCommand(path);
    // The caller's own starter has priority; otherwise the editor runs detached, so the dialog
    // does not wait for it and the editor may outlive it.
    if (m_context.startProgram)
        m_context.startProgram(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

void FormAddLabel::cmdColor_Click()
{
    const std::optional<QColor> c =
        Platform::prompter().color(txtColor.isValid() ? txtColor : LBLColor);
    if (!c)
        return;
    // Both fields must change: storeStyle saves txtColor, while UpdateFont repaints from LBLColor
    // and would bring the old colour back after a font change.
    LBLColor = *c;
    txtColor = *c;
    QPalette p = Text1->palette();
    p.setColor(QPalette::Text, *c);
    Text1->setPalette(p);
}

// The choice goes through the LBL fields so that UpdateFont applies it with the current colour and
// remembers it for the next opening. The size is rounded to whole points: 10.5 becomes 11.
void FormAddLabel::cmdFont_Click()
{
    const std::optional<QFont> f = Platform::prompter().font(m_presetFont);
    if (!f)
        return;
    LBLFontName = f->family();
    LBLFontItalic = f->italic();
    LBLFontBold = f->bold();
    LBLFontSize = ToInteger<int>(std::round(f->pointSizeF()));
    LBLFontUnderline = f->underline();
    UpdateFont();
}

void FormAddLabel::pickPreviewColor(const QPoint &pos)
{
    if (m_context.preview.isNull() || Pic1->width() <= 0 || Pic1->height() <= 0)
        return;
    // Scales from the label to the image: with a preview 480 pixels wide, x = 100 on the 240-wide
    // label reads column 200. A drag can go on outside the label, and positions beyond the image
    // are ignored, which keeps the last colour picked.
    const int x = pos.x() * m_context.preview.width() / Pic1->width();
    const int y = pos.y() * m_context.preview.height() / Pic1->height();
    if (!m_context.preview.valid(x, y))
        return;
    setTextBackground(m_context.preview.pixelColor(x, y));
}

bool FormAddLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pic1 &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        auto *e = static_cast<QMouseEvent *>(event);
        // The held buttons are tested because a move event has no button of its own, so pressing
        // and dragging both pick a colour. The event is still passed on afterwards.
        if (e->buttons() & Qt::LeftButton)
            pickPreviewColor(ToWholePoint(e->position()));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Labels
