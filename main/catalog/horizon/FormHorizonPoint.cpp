/*
 * Asks for one azimuth and altitude, checks their ranges and hands them to the chgPoint callback,
 * with a flag that tells setting from deleting. The opener fills the boxes and sets the callback
 * before exec(). Bad input brings a message and leaves the dialog open with the text intact, while
 * a passed check calls back first and then closes. The dialog stores no point itself.
 */
#include "catalog/horizon/FormHorizonPoint.h"

#include "platform/Prompter.h"
#include "text/NumberText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

FormHorizonPoint::FormHorizonPoint(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormHorizonPoint"));
    setWindowTitle(QStringLiteral("Add/Change Horizon Point"));
    setModal(true);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Auto-default is switched off because Enter in a text box would otherwise press one of the
    // dialog's buttons.
    auto button = [this](const char *name, const QString &caption, void (FormHorizonPoint::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    Label3 = label("Label3", QStringLiteral("AZ"));
    txtAZ = box("txtAZ");
    Label2 = label("Label2", QStringLiteral("deg."));
    Label4 = label("Label4", QStringLiteral(" EL"));
    txtALT = box("txtALT");
    Label1 = label("Label1", QStringLiteral("deg."));
    LBLCurrent = label("LBLCurrent", QString());
    LBLCurrent->setAlignment(Qt::AlignCenter);
    cmdOK = button("cmdOK", QStringLiteral("&OK"), &FormHorizonPoint::cmdOK_Click);
    cmdDelete = button("cmdDelete", QStringLiteral("&Delete"), &FormHorizonPoint::cmdDelete_Click);
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"), &FormHorizonPoint::cmdCancel_Click);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(txtAZ, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(txtALT, 1, 1);
    grid->addWidget(Label1, 1, 2);
    grid->addWidget(LBLCurrent, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdOK, cmdDelete, cmdCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // Must follow the filling of the layout, whose size hint becomes the fixed size.
    setFixedSize(sizeHint());
}

// Rounds down, so 45.7 means row 45 and 359.9 still passes as 359, while -0.5 becomes -1 and is
// refused.
double FormHorizonPoint::azimuth() const
{
    // A number past every double fails the range checks, as any value out of range.
    return std::floor(LeadingNumberOrInfinity(txtAZ->text()));
}

double FormHorizonPoint::altitudeValue() const
{
    return LeadingNumberOrInfinity(txtALT->text());
}

// Both checks come before the callback, so the receiver gets only an azimuth of 0 to 359 and an
// altitude of -10 to 89. The altitude is not rounded: 89.5 is refused.
void FormHorizonPoint::cmdOK_Click()
{
    const double az = azimuth();
    const double alt = altitudeValue();
    if (az < 0 || az > 359) {
        Platform::prompter().message(QStringLiteral("Allowable Azimuths 0 to 359 (Integers Only)"));
        return;
    }
    if (alt < -10 || alt > 89) {
        Platform::prompter().message(QStringLiteral("Allowable Altitudes -10  to 89 "));
        return;
    }
    if (chgPoint)
        chgPoint(az, alt, false);
    // Closes whatever the callback did; if the user declines to replace a point there, the dialog
    // still ends.
    accept();
}

void FormHorizonPoint::cmdDelete_Click()
{
    const double az = azimuth();
    if (az < 0 || az > 359) {
        Platform::prompter().message(QStringLiteral("Allowable Azimuths 0 -359 (Integers Only)"));
        return;
    }
    // The altitude is passed unchecked because ChgPoint ignores it when the delete flag is set.
    if (chgPoint)
        chgPoint(az, altitudeValue(), true);
    accept();
}

// Leaves without calling chgPoint, so the point stays as it was.
void FormHorizonPoint::cmdCancel_Click()
{
    reject();
}
