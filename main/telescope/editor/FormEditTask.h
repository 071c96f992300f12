#pragma once
// "Edit Telescope Task": the modal dialog in which the operator composes or changes one
// telescope task. It shows a TaskEditor's controls and forwards the user's typing, choices
// and clicks to it; OK hands the task back and closes, Cancel closes.
//
// Controls keep their names as public members, so that tests type into them and click
// them offscreen.
#include "telescope/editor/TaskEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Horizel {

class FormEditTask : public QDialog
{
    Q_OBJECT
public:
    // Shows `editor`, which must outlive the window.
    explicit FormEditTask(TaskEditor &editor, QWidget *parent = nullptr);

    TaskEditor &editor() { return m_editor; }
    // Copies the editor's controls onto the widgets (after the opener's LoadTask).
    void showControls();

    QLabel *Label15 = nullptr;
    QLabel *LBLtaskNum = nullptr;
    QLabel *Label9 = nullptr;
    QComboBox *ComboType = nullptr;
    QLabel *LBLEL = nullptr;
    QLabel *LBLAZ = nullptr;
    QLabel *LBLRADEC = nullptr;
    QLineEdit *txtManualEL = nullptr;
    QLineEdit *TxtManualAZ = nullptr;
    QLineEdit *txtManualRA = nullptr;
    QLineEdit *txtManualDec = nullptr;
    QLabel *LBLObject = nullptr;
    QComboBox *ComboPlanetNum = nullptr;
    QLabel *LBLStartType = nullptr;
    QComboBox *ComboStartType = nullptr;
    QLabel *LBLStartVAl = nullptr;
    QLineEdit *txtStartVal = nullptr;
    QLabel *Label16 = nullptr;
    QLineEdit *txtStartUT = nullptr;
    QLabel *LBLStopType = nullptr;
    QComboBox *ComboStopType = nullptr;
    QLabel *LBLStopVal = nullptr;
    QLineEdit *txtStopVal = nullptr;
    QLabel *Label17 = nullptr;
    QLineEdit *txtStopUT = nullptr;
    QCheckBox *chkNoWait = nullptr;
    QCheckBox *chkRunTrendmill = nullptr;
    QCheckBox *chkLowerCul = nullptr;
    QPushButton *cmdAdjustToBeam = nullptr;
    QLabel *LBLX = nullptr;
    QLineEdit *txtBWX = nullptr;

    QGroupBox *FrameTM = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtTMIP = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtTMport = nullptr;
    QLabel *lblpw = nullptr;
    QLineEdit *txtTMPW = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtTMProfile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QCheckBox *chkTMRA = nullptr;
    QLineEdit *txtTMRA = nullptr;
    QCheckBox *chkTMDEC = nullptr;
    QLineEdit *txtTMDEC = nullptr;
    QCheckBox *chkTMAZ = nullptr;
    QLineEdit *txtTMAZ = nullptr;
    QCheckBox *chkTMEL = nullptr;
    QLineEdit *txtTMEL = nullptr;
    QCheckBox *chkTMServerMode = nullptr;
    QCheckBox *chkTMPublish = nullptr;
    QCheckBox *chkStopChart = nullptr;
    QCheckBox *chkSaveTMDefaults = nullptr;
    QPushButton *TRMDefaults = nullptr;

    QPushButton *cmdOKAddTask = nullptr;
    QPushButton *cmdCancelAddTask = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the widgets' contents into the editor, runs `action`, shows the result.
    void forward(const std::function<void()> &action);
    void takeControls();

    TaskEditor &m_editor;
    bool m_showing = false;
    bool m_activated = false;
};

// Opens the editor modally on a copy of `task` (the opening order of every opener: the
// caption, the latitude and beam width, LoadTask, the modal dialog). True when it closed
// with OK, after the task was handed back.
struct TaskEditorOpening
{
    QString caption; // empty keeps "Edit Telescope Task"
    double telescopeLat = 0.0;
    double beamWidth = 0.0;
    QString parentTag;
    std::optional<int> taskIndexNum;
    bool doInsert = false;
    // OK takes the focus (the immediate task).
    bool focusOK = false;
};
bool runTaskEditor(TaskEditor &editor, const TaskEditor::Task &task,
                   const TaskEditorOpening &opening, QWidget *parent = nullptr);

} // namespace Horizel
