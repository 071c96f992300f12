#pragma once
// "Edit SRC File": the source catalogue editor window, one per process. It shows the
// editor's form (SourceEditor) in its controls and hands every menu item, button and
// box to the editor; the working copy lives in the editor, not in the widgets.
#include "catalog/editor/SourceEditor.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class FormSrcImportPrompt;

// The "Drag to Skymap" label: a press with either button starts the drag of the shown
// record.
class SourceDragLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class FormEditSRC : public QMainWindow
{
    Q_OBJECT
public:
    explicit FormEditSRC(QWidget *parent = nullptr);
    ~FormEditSRC() override;

    // The one editor window, created and shown without blocking on first use.
    static FormEditSRC *showEditor();
    // The open editor window, or null.
    static FormEditSRC *instance();

    Catalog::SourceEditor &editor() { return m_editor; }

    // Runs an editor command with the typed boxes taken over first and the form shown
    // after it.
    void run(const std::function<void(Catalog::SourceEditor &)> &command);

    // The data a drag of the shown record carries (null when no drag may start): the
    // record's 584 bytes under the source-record type; DragSrc.dat is written too.
    QMimeData *dragData();

    // Told of each import prompt just before it is shown modally (tests answer it).
    std::function<void(FormSrcImportPrompt *)> promptShown;

    // Controls, by their names.
    QLineEdit *txtRA = nullptr;
    QLineEdit *TxtDEC = nullptr;
    QLineEdit *txtRAH = nullptr;
    QLineEdit *txtRAM = nullptr;
    QLineEdit *txtRAS = nullptr;
    QLineEdit *txtDED = nullptr;
    QLineEdit *txtDEM = nullptr;
    QLineEdit *txtDES = nullptr;
    QPlainTextEdit *txtCMT = nullptr;
    std::array<QLineEdit *, Catalog::SourceEditorForm::kSlots> txtFreq{};
    std::array<QLineEdit *, Catalog::SourceEditorForm::kSlots> txtFlux{};
    QLineEdit *txtRecNo = nullptr;
    QPushButton *cmdClrDecimal = nullptr;
    QPushButton *cmdConvertToHMS = nullptr;
    QPushButton *cmdConvertToDecimal = nullptr;
    QPushButton *cmdClrHMS = nullptr;
    QPushButton *cmdBeginning = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdToEnd = nullptr;
    QPushButton *cmdInsert = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *LBLS = nullptr;
    QLabel *LBLNumRecs = nullptr;
    SourceDragLabel *LBLdrag = nullptr;
    QListWidget *List1 = nullptr;
    QMenu *mnuFile = nullptr;
    // The menu item of that name.
    QAction *menuItem(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readForm();
    void applyForm();
    void startDrag();
    void showImportPrompt(const Catalog::SourceEditor::ImportPromptText &text);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     const std::function<void(Catalog::SourceEditor &)> &command);
    QPushButton *addButton(const char *name, const QString &caption,
                           const std::function<void(Catalog::SourceEditor &)> &command);

    Catalog::SourceEditor m_editor;
    bool m_applying = false;
    bool m_running = false;
    static QPointer<FormEditSRC> s_instance;
};
