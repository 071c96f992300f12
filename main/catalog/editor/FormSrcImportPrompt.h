#pragma once
// The borderless modal prompt of the catalogue editor's import and combine commands: it
// shows a record near another one and leaves the user's choice in ImportPromptResult.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace Catalog {

// The choice of the last prompt: "Combine", "Skip", "NoPrompt", "Cancel", "Import", or
// empty when the caller cleared it and no choice was made. One for the whole program,
// shared by the prompt and its callers.
extern QString ImportPromptResult;

} // namespace Catalog

class FormSrcImportPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit FormSrcImportPrompt(QWidget *parent = nullptr);

    void cmdImport_Click();
    void cmdCombine_Click();
    void cmdSkip_Click();
    void cmdStopPrompts_Click();
    void cmdCancel_Click();

    QLabel *Label1 = nullptr;
    QLabel *LBLRA = nullptr;
    QLabel *LBLDEC = nullptr;
    QLabel *LBLT = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdCombine = nullptr;
    QPushButton *cmdSkip = nullptr;
    QPushButton *cmdStopPrompts = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    // Only the buttons close the prompt: Escape does nothing.
    void reject() override {}

private:
    void choose(const QString &result);
};
