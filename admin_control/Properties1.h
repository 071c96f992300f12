#pragma once
// The administration control's property page: the mode, the local address and port, the
// program's address and the administration password of the first selected control.
// Apply (or OK) writes the boxes back through the control's own setters.
#include <QDialog>
#include <QList>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrendmillAdmin1;

namespace Platform {
class Prompter;
}

class Properties1 : public QDialog
{
    Q_OBJECT
public:
    explicit Properties1(QWidget *parent = nullptr);

    // The selection changed: the boxes are filled from the first control.
    void SelectionChanged(const QList<TrendmillAdmin1 *> &selected);
    // Writes the boxes to the first control, in the order password, program address,
    // local port, local address, mode. A local port that is not a whole number from 0 to
    // 65535 is refused with a message before anything is written; false then.
    bool ApplyChanges();
    // A box was typed into since the page was filled or applied.
    bool Changed() const { return m_changed; }

    QLabel *lblTrendmillMode = nullptr;
    QLineEdit *txtTrendmillMode = nullptr;
    QLabel *lblLocalIP = nullptr;
    QLineEdit *txtLocalIP = nullptr;
    QLabel *lblLocalPort = nullptr;
    QLineEdit *txtLocalPort = nullptr;
    QLabel *lblTrendmillAdminIP = nullptr;
    QLineEdit *txtTrendmillAdminIP = nullptr;
    QLabel *lblTrendmillAdminPassword = nullptr;
    QLineEdit *txtTrendmillAdminPassword = nullptr;
    QPushButton *cmdApply = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    void setChanged(bool changed);

    QList<QPointer<TrendmillAdmin1>> m_selected;
    bool m_changed = false;
    bool m_filling = false;
};
