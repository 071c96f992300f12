/*
 * Lets the user type one position, as RA/Dec or as elevation/azimuth, and writes it into the
 * GoToValues the dialog was given. The functions in GoTo format, parse and convert; the dialog
 * moves texts between them and its boxes. A value is stored as soon as its text parses, on Enter
 * or on OK, so the set can change before the dialog closes. The caller must choose the mode, and
 * set the sidereal time and place that elevation/azimuth entry needs, before construction, and
 * must look at GoToCancelled before using the result.
 */
#include "dialogs/FormGoTo.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace GoTo {

namespace {
// Failure is signalled by this one exact value, which v also starts from in enterBox, so plain
// float equality is enough and no tolerance is needed.
bool bad(float v)
{
    return v == ModuleHorizel::kBadAngle;
}
} // namespace

// Only the pair of the active mode is filled; the other two texts stay empty. LBLHMS sits above
// the left box and LBLDMS above the right one, so in elevation/azimuth mode LBLHMS carries the
// signed degree format of the elevation.
BoxTexts fillTexts(const GoToValues &values)
{
    BoxTexts t;
    t.altAzMode = values.GoToAltAzMode;
    if (values.GoToAltAzMode) {
        t.txtALT = ModuleHorizel::Deg2DMS(values.GoToAlt);
        t.txtAZ = ModuleHorizel::Deg2DMS(values.GoToAz);
        t.LBLHMS = QStringLiteral("+/-DD:MM:SS");
        t.LBLDMS = QStringLiteral("DDD:MM:SS");
    } else {
        t.txtRA = ModuleHorizel::Hours2HMS(values.GoToRA);
        t.TxtDEC = ModuleHorizel::Deg2DMS(values.GoToDec);
        t.LBLHMS = QStringLiteral("HH:MM:SS");
        t.LBLDMS = QStringLiteral("+/-DD:MM:SS");
    }
    return t;
}

bool enterBox(GoToValues &values, Box box, QString &text)
{
    // Starting from the bad value means a box that matches no case stores nothing and returns
    // false.
    float v = ModuleHorizel::kBadAngle;
    switch (box) {
    case Box::RA:
        v = ModuleHorizel::ParseRA(text);
        if (!bad(v))
            values.GoToRA = v;
        break;
    case Box::DEC:
        v = ModuleHorizel::ParseDEC(text);
        if (!bad(v))
            values.GoToDec = v;
        break;
    case Box::ALT:
        v = ModuleHorizel::ParseALT(text);
        if (!bad(v))
            values.GoToAlt = v;
        break;
    case Box::AZ:
        v = ModuleHorizel::ParseAZ(text);
        if (!bad(v))
            values.GoToAz = v;
        break;
    }
    return !bad(v);
}

// The texts are taken by value because enterBox wants a modifiable string; the line edits
// themselves are not touched from here.
bool accept(GoToValues &values, QString leftText, QString rightText)
{
    if (!values.GoToAltAzMode) {
        // The && keeps the Dec from being parsed after a bad RA, so one press of OK reports one
        // bad box at a time.
        return enterBox(values, Box::RA, leftText) && enterBox(values, Box::DEC, rightText);
    }
    if (!enterBox(values, Box::ALT, leftText) || !enterBox(values, Box::AZ, rightText))
        return false;
    // The conversion works on double variables while the set holds floats, hence the local copies.
    // Only RA and Dec are copied back afterwards; the stored elevation and azimuth stay as parsed,
    // ready to be shown the next time.
    double ra = values.GoToRA;
    double dec = values.GoToDec;
    double alt = values.GoToAlt;
    double az = values.GoToAz;
    ModuleHorizel::ConvertALTAZRADEC(values.GoToLatitude, values.GoToLongitude, values.GoToLST, ra,
                                     dec, alt, az, 1);
    values.GoToRA = static_cast<float>(ra);
    values.GoToDec = static_cast<float>(dec);
    return true;
}

} // namespace GoTo

FormGoTo::FormGoTo(QWidget *parent, GoToValues &values) : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("FormGoTo"));
    // Borderless; as an owned dialog it stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setStyleSheet(QStringLiteral("FormGoTo { border: 2px solid palette(dark); }"));

    // Returns the pointer with its own type, so a widget can be created, named and assigned to its
    // member in one expression.
    const auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    LBLTitle = named(new QLabel(QStringLiteral("Go To Coodinates"), this), "LBLTitle");
    txtRA = named(new QLineEdit(this), "txtRA");
    TxtDEC = named(new QLineEdit(this), "TxtDEC");
    txtALT = named(new QLineEdit(this), "txtALT");
    txtAZ = named(new QLineEdit(this), "txtAZ");
    LBLRA = named(new QLabel(QStringLiteral("RA"), this), "LBLRA");
    LBLDEC = named(new QLabel(QStringLiteral("DECL"), this), "LBLDEC");
    LBLALT = named(new QLabel(QStringLiteral("EL"), this), "LBLALT");
    LBLAZ = named(new QLabel(QStringLiteral("AZ"), this), "LBLAZ");
    LBLHMS = named(new QLabel(this), "LBLHMS");
    LBLDMS = named(new QLabel(this), "LBLDMS");
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    // Enter belongs to the boxes, not to a default button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(LBLTitle, 0, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(LBLHMS, 1, 1);
    grid->addWidget(LBLDMS, 1, 3);
    // The elevation/azimuth boxes share the places of the RA/Dec ones.
    grid->addWidget(LBLRA, 2, 0);
    grid->addWidget(LBLALT, 2, 0);
    grid->addWidget(txtRA, 2, 1);
    grid->addWidget(txtALT, 2, 1);
    grid->addWidget(LBLDEC, 2, 2);
    grid->addWidget(LBLAZ, 2, 2);
    grid->addWidget(TxtDEC, 2, 3);
    grid->addWidget(txtAZ, 2, 3);
    grid->addWidget(cmdOK, 3, 1);
    grid->addWidget(cmdCancel, 3, 3);

    // The filter sees a key before the box does, which is how Enter reaches the KeyPress methods
    // without subclassing QLineEdit.
    for (QLineEdit *e : {txtRA, TxtDEC, txtALT, txtAZ})
        e->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &FormGoTo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormGoTo::cmdCancel_Click);

    // Form_Load.
    m_values.GoToCancelled = false;
    FillBoxes();
}

void FormGoTo::FillBoxes()
{
    const GoTo::BoxTexts t = GoTo::fillTexts(m_values);
    const bool altAz = t.altAzMode;
    // Both sets of widgets occupy the same grid cells, so exactly one set may be visible; the two
    // loops must keep using opposite conditions.
    for (QWidget *w : {static_cast<QWidget *>(LBLALT), static_cast<QWidget *>(LBLAZ),
                       static_cast<QWidget *>(txtALT), static_cast<QWidget *>(txtAZ)})
        w->setVisible(altAz);
    for (QWidget *w : {static_cast<QWidget *>(LBLRA), static_cast<QWidget *>(LBLDEC),
                       static_cast<QWidget *>(txtRA), static_cast<QWidget *>(TxtDEC)})
        w->setVisible(!altAz);
    if (altAz) {
        txtALT->setText(t.txtALT);
        txtAZ->setText(t.txtAZ);
    } else {
        txtRA->setText(t.txtRA);
        TxtDEC->setText(t.TxtDEC);
    }
    LBLHMS->setText(t.LBLHMS);
    LBLDMS->setText(t.LBLDMS);
}

void FormGoTo::enter(GoTo::Box box, QLineEdit *edit)
{
    QString text = edit->text();
    // On success both boxes of the mode are rewritten from the stored values, which shows the
    // entry in its standard format. Bad text is left in place for the user to correct.
    if (GoTo::enterBox(m_values, box, text))
        FillBoxes();
}

void FormGoTo::txtRA_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        enter(GoTo::Box::RA, txtRA);
}

void FormGoTo::TxtDEC_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        enter(GoTo::Box::DEC, TxtDEC);
}

void FormGoTo::txtALT_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        enter(GoTo::Box::ALT, txtALT);
}

void FormGoTo::txtAZ_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        enter(GoTo::Box::AZ, txtAZ);
}

void FormGoTo::cmdOK_Click()
{
    const bool altAz = m_values.GoToAltAzMode;
    // GoTo::accept checks and stores the texts; the unqualified accept() below is QDialog's and
    // closes the dialog. When the check fails the dialog stays open with the texts as typed.
    if (GoTo::accept(m_values, altAz ? txtALT->text() : txtRA->text(),
                     altAz ? txtAZ->text() : TxtDEC->text()))
        accept();
}

void FormGoTo::cmdCancel_Click()
{
    reject();
}

// The Cancel button, Escape and closing the window all end here, so the flag is set for each of
// them. Values already stored by Enter are not rolled back, so the flag is the caller's only sign
// that they are to be ignored.
void FormGoTo::reject()
{
    m_values.GoToCancelled = true;
    QDialog::reject();
}

bool FormGoTo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the numeric keypad; both are passed
        // on as character code 13.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == txtRA)
                txtRA_KeyPress(13);
            else if (watched == TxtDEC)
                TxtDEC_KeyPress(13);
            else if (watched == txtALT)
                txtALT_KeyPress(13);
            else if (watched == txtAZ)
                txtAZ_KeyPress(13);
            // Consuming the key keeps it from travelling on to QDialog, where Enter could press a
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
