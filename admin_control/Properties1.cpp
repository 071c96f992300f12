/*
 * Builds a dialog of labelled text boxes and moves their text to and from the first selected
 * TrendmillAdmin1. SelectionChanged loads the boxes, typing marks the page as changed, and
 * ApplyChanges, run by both Apply and OK, writes them back. The changed flag and the Apply button
 * move together through setChanged, while m_filling keeps loading from counting as typing.
 */
#include "admin_control/Properties1.h"

#include "admin_control/TrendmillAdmin1.h"

#include "platform/Prompter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Properties1::Properties1(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("TrendmillAdmin1 Properties"));
    auto *layout = new QVBoxLayout(this);
    // The outer lambda captures by reference and runs only inside this constructor. The slot it
    // connects outlives the constructor, so it captures nothing but this.
    auto addBox = [&](QLabel *&label, QLineEdit *&box, const char *caption) {
        label = new QLabel(QString::fromLatin1(caption), this);
        box = new QLineEdit(this);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                setChanged(true);
        });
    };
    addBox(lblTrendmillMode, txtTrendmillMode, "TrendmillMode:");
    addBox(lblLocalIP, txtLocalIP, "LocalIP:");
    addBox(lblLocalPort, txtLocalPort, "LocalPort:");
    addBox(lblTrendmillAdminIP, txtTrendmillAdminIP, "TrendmillAdminIP:");
    addBox(lblTrendmillAdminPassword, txtTrendmillAdminPassword, "TrendmillAdminPassword:");
    txtTrendmillAdminPassword->setEchoMode(QLineEdit::Password);

    buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    cmdApply = buttons->button(QDialogButtonBox::Apply);
    layout->addWidget(buttons);
    connect(cmdApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    // OK closes the page only when ApplyChanges returns true; after a refused port the dialog
    // stays open with the typed text.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ApplyChanges())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to come after cmdApply is created, because setChanged dereferences it.
    setChanged(false);
}

void Properties1::setChanged(bool changed)
{
    m_changed = changed;
    cmdApply->setEnabled(changed);
}

void Properties1::SelectionChanged(const QList<TrendmillAdmin1 *> &selected)
{
    // Held as QPointer, so a control destroyed while the page is open reads as null in
    // ApplyChanges instead of dangling.
    m_selected.clear();
    for (TrendmillAdmin1 *control : selected)
        m_selected.append(control);
    if (selected.isEmpty() || !selected.first())
        return;
    TrendmillAdmin1 *control = selected.first();
    // setText raises textChanged whenever the text differs; without the flag, loading a control
    // would enable Apply.
    m_filling = true;
    txtTrendmillAdminPassword->setText(control->TrendmillAdminPassword());
    txtTrendmillAdminIP->setText(control->TrendmillAdminIP());
    txtLocalPort->setText(QString::number(control->LocalPort()));
    txtLocalIP->setText(control->LocalIP());
    txtTrendmillMode->setText(control->TrendmillMode());
    m_filling = false;
    setChanged(false);
}

bool Properties1::ApplyChanges()
{
    // With no control to write to the answer is still true, so OK closes the page.
    if (m_selected.isEmpty() || m_selected.first().isNull())
        return true;
    TrendmillAdmin1 *control = m_selected.first();
    bool isNumber = false;
    // " 8080 " gives 8080. For "80a" or an empty box toInt returns 0, itself a valid port, so
    // isNumber has to tell the two apart.
    const int port = txtLocalPort->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 0 || port > 65535) {
        Platform::prompter().message(
            QStringLiteral("LocalPort must be a whole number from 0 to 65535."),
            Platform::MsgButtons::Ok, Platform::MsgIcon::Warning);
        return false;
    }
    control->setTrendmillAdminPassword(txtTrendmillAdminPassword->text());
    control->setTrendmillAdminIP(txtTrendmillAdminIP->text());
    control->setLocalPort(port);
    control->setLocalIP(txtLocalIP->text());
    // The mode setter may refuse with its event, and send the mode when logged on.
    control->setTrendmillMode(txtTrendmillMode->text());
    setChanged(false);
    return true;
}
