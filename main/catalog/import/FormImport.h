#pragma once
// "Convert Radio Source File": converts a fixed-column text catalogue into a source
// catalogue (.dat) step by step. The user chooses the text file; its format file is
// loaded (or made in the format file creator) into a 30-row field grid; the user names
// the objects by a field or by position, picks the flux field of an optional minimum-flux
// filter, confirms the flux unit and marks the comment fields; then the catalogue is
// converted, reloaded, and on request sorted by RA, saved and given its hour index.
//
// The steps that wait for the user (a field-name double click, "Continue Conversion")
// run the event loop while they wait. Every wait also ends when the window closes;
// closing means Cancel.
#include "catalog/SourceRecord.h"
#include "catalog/import/FormatFile.h"
#include "catalog/import/TextConversion.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace CatalogImport {

class DblClickLineEdit;

class FormImport : public QDialog
{
    Q_OBJECT
public:
    // `setFixedTime` switches the main map to a fixed time (FormMain.SetFixedTime) while
    // the user marks the comment fields; it may be empty.
    explicit FormImport(QWidget *parent = nullptr, std::function<void()> setFixedTime = {});

    // Handlers.
    void cmdBrowse_Click();
    void cmdConvert_Click();
    void cmdContinue_Click();
    void cmdCancel_Click();
    void cmdUpdateFormat_Click();
    void cmdCreateFormatFile_Click();
    void ChkName_Click();
    void txtFieldName_DblClick(int row);
    void txtFormat_Change();

    // The steps of the conversion.
    void ClearAll();
    bool LoadFormat(const QString &path);
    void TransferFormat();
    void WizNameField();
    bool Convert();
    bool LoadeSRC(const QString &path);
    int CheckForZeroSrc() const;
    bool SortByRA();
    bool SaveEsrc();
    bool ReIndex(const QString &path);

    // The grid as the conversion reads it.
    FieldGrid grid() const;

    // Controls.
    QLineEdit *txtInFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QTabWidget *SSTab1 = nullptr;
    std::array<DblClickLineEdit *, kGridRows> txtFieldName{};
    std::array<QLineEdit *, kGridRows> txtFieldStart{};
    std::array<QLineEdit *, kGridRows> txtFieldEnd{};
    std::array<QComboBox *, kGridRows> List1{};
    QPlainTextEdit *txtFormat = nullptr;
    QPushButton *cmdUpdateFormat = nullptr;
    QLineEdit *txtNumFields = nullptr;
    QLineEdit *txtRecLen = nullptr;
    QCheckBox *chkForce = nullptr;
    QLineEdit *txtEpoch = nullptr;
    QLineEdit *txtMinFlux = nullptr;
    QLineEdit *txtUnits = nullptr;
    QCheckBox *ChkName = nullptr;
    QPushButton *cmdConvert = nullptr;
    QPushButton *cmdContinue = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdCreateFormatFile = nullptr;
    QLabel *LBLS = nullptr;

    // Window state.
    QString InFile;
    QString FormatFilePath;
    QStringList CatalogNames;
    QString OutFile;
    FormatFileContent Format;
    bool GenerateName = false;
    double MinFlux = 0.0;
    double FilterFreq = 0.0;
    int PickedField = 0;
    bool WaitingPick = false;
    bool EscapePressed = false;
    bool Converting = false;
    bool CancelRequested = false;
    bool Closing = false;
    QVector<Catalog::SourceRecord> ImportedSources;
    TextConverter Converter;

    // True while a conversion attempt (from "Convert" to its end) runs.
    bool attemptRunning() const { return m_attemptRunning; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void runAttempt();
    void endAsCancel();
    // Waits, letting events run, until `done` holds or the window closes; false when
    // the window closed.
    bool waitForUser(const std::function<bool()> &done);
    void setStatus(const QString &text);
    void showProgress(const QString &text, bool force);

    std::function<void()> m_setFixedTime;
    bool m_attemptRunning = false;
    qint64 m_lastProgressMs = -1000000;
};

} // namespace CatalogImport
