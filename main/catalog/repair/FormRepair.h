#pragma once
// "Repair Raw Radio Source Catalog": the modal tool window of the catalogue import that
// splits a damaged text catalogue into its good and rejected records.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FormRepair : public QDialog
{
    Q_OBJECT
public:
    explicit FormRepair(QWidget *parent = nullptr);

    // Opens the window modally (the catalogue import's way in).
    static void showRepair(QWidget *parent = nullptr);

    void cmdBrowse_Click();
    void cmdRepair_Click();

    // The chosen catalogue: set by Browse only, never by typing in txtInFile.
    QString selectedPath() const { return m_selected; }

    QLabel *Label3 = nullptr;
    QLineEdit *txtInFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtRecLen = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *cmdRepair = nullptr;
    QLabel *LBLS = nullptr;

private:
    QString m_selected;
};
