/*
 * Edits the beam's position, widths and two display switches. The boxes are filled from the host
 * once, in the constructor, and the host's fields are written back through the references it
 * returns when OK is pressed. OK parses the four texts and passes them through two checks in
 * BeamChecks, each of which gives an empty string for good values. The centre mark is stored
 * between the two checks, the other fields only after both. Since reject() does nothing, a
 * successful OK is the way out of the dialog.
 */
#include "dialogs/FormPlaceBeam.h"

#include "astrotext/NumberPicture.h"
#include "platform/Prompter.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace BeamChecks {

// Infinity counts as above zero here, so a width too large for a double passes this check and is
// stopped by the upper limit in limitMessage.
QString widthMessage(double ns, double ew)
{
    if (ns > 0.0 && ew > 0.0)
        return {};
    return QStringLiteral("Beamwidths must be greater than Zero.");
}

// Each test is written as the negation of the good condition, so a NaN, for which every comparison
// is false, is refused too. The ends of the angle ranges are allowed and those of the widths are
// not: elevation 90 with azimuth 360 passes, a width of 170 does not.
QString limitMessage(double alt, double az, double ns, double ew)
{
    if (!(alt <= 90.0))
        return QStringLiteral("Maximum Beam ALT is 90.");
    if (!(alt >= 0.0))
        return QStringLiteral("Minimum Beam ALT is 0.");
    if (!(az >= 0.0))
        return QStringLiteral("Minimum Beam AZ is 0");
    if (!(az <= 360.0))
        return QStringLiteral("Maximum Beam AZ is more than 360");
    if (!(ns > 0.0))
        return QStringLiteral("North-Sorth Beamwidth must be greater than 0.");
    if (!(ew > 0.0))
        return QStringLiteral("East-West Beamwidth must be greater than 0.");
    if (!(ns < 170.0))
        return QStringLiteral("North-Sorth Beamwidth must be less than 170.");
    if (!(ew < 170.0))
        return QStringLiteral("East-West Beamwidth must be less than 170.");
    return {};
}

} // namespace BeamChecks

FormPlaceBeam::FormPlaceBeam(BeamHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FormPlaceBeam"));
    setWindowTitle(QStringLiteral("Beam Placement"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // The selector names the class, so the border is drawn around the dialog and not around the
    // boxes and buttons inside it.
    setStyleSheet(QStringLiteral("FormPlaceBeam { border: 2px solid palette(dark); }"));

    const auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    txtBeamAlt = named(new QLineEdit(this), "txtBeamAlt");
    txtBeamAz = named(new QLineEdit(this), "txtBeamAz");
    txtNsBw = named(new QLineEdit(this), "txtNsBw");
    txtEwBw = named(new QLineEdit(this), "txtEwBw");
    chkCtr = named(new QCheckBox(QStringLiteral("Mark Beam Center"), this), "chkCtr");
    chkShowBeam = named(new QCheckBox(QStringLiteral("ShowBeam"), this), "chkShowBeam");
    cmdZenith = named(new QPushButton(QStringLiteral("Set to Zenith"), this), "cmdZenith");
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    // Enter in a box therefore runs the same checks as a click on OK.
    cmdOK->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Beam Elevation"), this), 0, 0);
    grid->addWidget(txtBeamAlt, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Beam Azimuth"), this), 1, 0);
    grid->addWidget(txtBeamAz, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("N-S Beamwidth (deg.)"), this), 2, 0);
    grid->addWidget(txtNsBw, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("E-W Beamwidth (deg)"), this), 3, 0);
    grid->addWidget(txtEwBw, 3, 1);
    grid->addWidget(chkCtr, 4, 0);
    grid->addWidget(chkShowBeam, 4, 1);
    grid->addWidget(cmdZenith, 5, 0);
    grid->addWidget(cmdOK, 5, 1);
    connect(cmdZenith, &QPushButton::clicked, this, &FormPlaceBeam::cmdZenith_Click);
    connect(cmdOK, &QPushButton::clicked, this, &FormPlaceBeam::cmdOK_Click);

    // Form_Load.
    txtBeamAlt->setText(NumberPicture::format(m_host.BeamAlt(), QStringLiteral("00.00")));
    // cmdOK_Click reads the numbers back from these texts, so an untouched box returns the value
    // as formatted here, not the host's original one.
    txtBeamAz->setText(NumberPicture::format(m_host.BeamAz(), QStringLiteral("000.00")));
    txtNsBw->setText(NumberPicture::format(m_host.NsBw(), QStringLiteral("00.00")));
    txtEwBw->setText(NumberPicture::format(m_host.EwBw(), QStringLiteral("00.00")));
    chkShowBeam->setChecked(m_host.ShowBeam());
    chkCtr->setChecked(m_host.MarkBeamCenter());
}

void FormPlaceBeam::showEvent(QShowEvent *event)
{
    // Centred across the main window, 1000 twips below its top.
    const QRect main = m_host.mainWindowGeometry();
    // Done at show time because the layout has given the dialog its final width by then. At 15
    // twips to the pixel the integer division gives 66 pixels. For a main window at left 100 and
    // 1200 wide and a dialog 300 wide, the left edge becomes 100 + 600 - 150 = 550. Without a main
    // window the dialog is left where it would open by itself.
    if (!main.isEmpty())
        move(main.left() + main.width() / 2 - width() / 2, main.top() + 1000 / 15);
    QDialog::showEvent(event);
}

// Fills the boxes only; the beam moves when OK is pressed. Straight up, every azimuth names the
// same point, so 180 is just a definite value to show.
void FormPlaceBeam::cmdZenith_Click()
{
    txtBeamAlt->setText(QStringLiteral("90.00"));
    txtBeamAz->setText(QStringLiteral("180.00"));
}

void FormPlaceBeam::cmdOK_Click()
{
    // A number past every double fails its box's own check, as any value out of range.
    const double alt = LeadingNumberOrInfinity(txtBeamAlt->text());
    const double az = LeadingNumberOrInfinity(txtBeamAz->text());
    const double ns = LeadingNumberOrInfinity(txtNsBw->text());
    const double ew = LeadingNumberOrInfinity(txtEwBw->text());
    // Failing here returns before anything is stored, the centre mark included.
    QString message = BeamChecks::widthMessage(ns, ew);
    if (!message.isEmpty()) {
        Platform::prompter().message(message, Platform::MsgButtons::Ok);
        return;
    }
    // The centre mark takes effect before the remaining checks, even when they fail.
    m_host.MarkBeamCenter() = chkCtr->isChecked();
    message = BeamChecks::limitMessage(alt, az, ns, ew);
    if (!message.isEmpty()) {
        Platform::prompter().message(message, Platform::MsgButtons::Ok);
        return;
    }
    // From here on nothing can fail, so position, widths and visibility change together. The
    // widths are narrowed because the host keeps them as floats.
    m_host.BeamAlt() = alt;
    m_host.BeamAz() = az;
    m_host.NsBw() = static_cast<float>(ns);
    m_host.EwBw() = static_cast<float>(ew);
    m_host.ShowBeam() = chkShowBeam->isChecked();
    // The menu's check mark is separate from the ShowBeam field and has to be set along with it to
    // stay in step.
    m_host.setShowBeamChecked(m_host.ShowBeam());
    accept();
}
