/*
 * Two modal dialogs the main window opens from its menus. The network one fills its boxes from the
 * Core's values once, when it is built, and hands all of them back in a single applyNetwork call
 * on OK; Cancel closes it without calling the Core. The about box shows the version and a button
 * that opens the help site.
 */
#include "control_point/FormNetwork.h"

#include "platform/Prompter.h"
#include "platform/UrlOpener.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ControlPoint {

FormNetwork::FormNetwork(Core &core, QWidget *parent) : QDialog(parent), m_core(core)
{
    setWindowTitle(QStringLiteral("Telescope Control Point Network Options"));
    setModal(true);
    const Core::NetworkValues v = core.networkValues();
    auto *form = new QFormLayout;
    txtPW = new QLineEdit(v.ControlPW);
    // Masks the display only: text() still returns what was typed, which is what OK passes on.
    txtPW->setEchoMode(QLineEdit::Password);
    txtListenIP = new QLineEdit(v.ListenIP);
    txtListenPort = new QLineEdit(v.ListenPort);
    txtTMIP = new QLineEdit(v.TM_Socket_Address);
    txtTMPort = new QLineEdit(v.TM_Socket_Port);
    form->addRow(QStringLiteral("Remote Control Password:"), txtPW);
    form->addRow(QStringLiteral("Listen IP:"), txtListenIP);
    form->addRow(QStringLiteral("Listen Port:"), txtListenPort);
    form->addRow(QStringLiteral("Local Trendmill IP:"), txtTMIP);
    form->addRow(QStringLiteral("Local Trendmill Port:"), txtTMPort);
    auto *buttons = new QDialogButtonBox;
    QPushButton *cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cmdCancel =
        buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // The buttons' own clicked signals are used; the box's accepted and rejected signals are not
    // connected, so a button added later needs its own connection.
    connect(cmdOK, &QPushButton::clicked, this, &FormNetwork::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void FormNetwork::cmdOK_Click()
{
    // Filled by position, so the order here must follow the fields of NetworkValues.
    Core::NetworkValues v{txtPW->text(), txtListenIP->text(), txtListenPort->text(),
                          txtTMIP->text(), txtTMPort->text()};
    QString error;
    // The wording of the error decides what happens next: text starting with "The " (case matters)
    // leaves the dialog open with the entries intact, any other error is shown and the dialog
    // still closes as accepted. Rewording those messages in the Core changes this.
    if (!m_core.applyNetwork(v, &error)) {
        Platform::prompter().message(error, Platform::MsgButtons::Ok, Platform::MsgIcon::Warning,
                                     windowTitle());
        // A port that was refused keeps the dialog open; a failed bind has been stored.
        if (error.startsWith(QLatin1String("The ")))
            return;
    }
    accept();
}

FormAbout::FormAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Control Point"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Horizel Control Point Program")));
    auto *LBLversion = new QLabel(QStringLiteral("Version: ") + Core::versionText());
    LBLversion->setObjectName(QStringLiteral("LBLversion"));
    layout->addWidget(LBLversion);
    // Drops only the path; scheme, host and port stay.
    const QUrl site = Core::helpAddress().adjusted(QUrl::RemovePath);
    auto *link = new QPushButton(site.toString());
    link->setFlat(true);
    // Captured by value because the click comes after this constructor has returned.
    connect(link, &QPushButton::clicked, this, [site] { Platform::urlOpener().open(site); });
    layout->addWidget(link);
    auto *cmdOK = new QPushButton(QStringLiteral("&OK"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(cmdOK);
}

} // namespace ControlPoint
