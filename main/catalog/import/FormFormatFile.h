#pragma once
// "Create Format File": the user loads a text catalogue, selects the characters of each
// field in its first record line (shown in a fixed-pitch sample view) and double-clicks
// the field's box to take the selected column range; "Create Format File" then writes
// the catalogue's format file.
#include "catalog/import/FormatFile.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace CatalogImport {

class DblClickLineEdit;

class FormFormatFile : public QDialog
{
    Q_OBJECT
public:
    explicit FormFormatFile(QWidget *parent = nullptr);

    // Empties the position boxes, the record length, the free rows and the sample view.
    void ClearBoxes();
    // Loads the sample line and the record count of a text catalogue; false (after its
    // message) when the file is missing or cannot be read.
    bool LoadCat(const QString &path);

    void cmdLoad_Click();
    void cmdCreate_Click();
    void cmdClose_Click();
    // The column readout of the sample selection ("Col 12 to 18", "Col 5").
    void updateColumnReadout();
    // The sample selection as a column range ("10-12") into `box`.
    void applySelection(QLineEdit *box);

    // The boxes as the format file writer takes them.
    FormatCreatorBoxes boxes() const;

    QPlainTextEdit *txt1 = nullptr;
    QLabel *LBLC = nullptr;
    DblClickLineEdit *txtRAH = nullptr;
    DblClickLineEdit *txtRAM = nullptr;
    DblClickLineEdit *txtRAS = nullptr;
    DblClickLineEdit *txtDecSign = nullptr;
    DblClickLineEdit *txtDecD = nullptr;
    DblClickLineEdit *txtDECM = nullptr;
    DblClickLineEdit *txtDES = nullptr;
    std::array<QLineEdit *, FormatCreatorBoxes::kFreeRows> txtName{};
    std::array<DblClickLineEdit *, FormatCreatorBoxes::kFreeRows> txtCol{};
    QLineEdit *txtEpoch = nullptr;
    QLineEdit *txtRecLen = nullptr;
    QLabel *LBLCat = nullptr;
    QLabel *LBLNumRecs = nullptr;
    QLabel *LBLi = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdCreate = nullptr;
    QPushButton *cmdClose = nullptr;

    QString CatalogFile;
    qint64 CatalogRecLen = 0;
    qint64 CatalogRecords = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DblClickLineEdit *positionBox(const QString &toolTip);
};

// The folder the catalogue dialogs open in (setting ImportCatalogDir, else the program
// folder), and remembering the folder of a catalogue that could be read.
QString importCatalogDir();
void saveImportCatalogDir(const QString &catalogPath);

} // namespace CatalogImport
