#pragma once
// The logic of the task editor: the boxes, lists and check boxes of the dialog in which
// the operator composes or changes one telescope task, which of them show for the task's
// type, start and stop, the transit position of a drift scan, the beam-width timing, the
// object search, the strip-chart options and their checks, and the hand-back on OK.
//
// The editor works on a copy of the task it is given; nothing reaches the main window
// until OK hands the copy back (`handBack`) to the window whose tag it was given.
// FormEditTask shows `controls` and forwards the user's actions here; tests drive this
// class directly with scripted prompts.
#include "telescope/clsRotatorTask.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace Horizel {

// How the last editor closed: true while one is open and after Cancel or closing its
// window, false after a successful OK. One flag for the whole program.
bool &TaskEditCanceled();

// The factory address, port and password of the strip-chart program's administration
// function ("Load TRM Defaults"). The password is a per-user secret (secret store entry
// "TrendmillFactoryPW"), which defaults to the program's factory value.
QString StripChartFactoryPassword();

// What the dialog's controls hold. List positions are 0-based; texts of list boxes are
// the selected entry's.
struct EditTaskControls
{
    QString caption = QStringLiteral("Edit Telescope Task");
    QString LBLtaskNum = QStringLiteral("0");

    QStringList ComboTypeList;
    int ComboTypeIndex = -1;
    // The object box is an editable list: its text and its entries.
    QString ComboPlanetNum;
    QStringList ComboPlanetNumList;
    QStringList ComboStartTypeList{QStringLiteral("UT"), QStringLiteral("LOCAL"),
                                   QStringLiteral("TRANSIT-"), QStringLiteral("IMMEDIATE"),
                                   QStringLiteral("DELAY")};
    int ComboStartTypeIndex = -1;
    QStringList ComboStopTypeList{QStringLiteral("DURATION"), QStringLiteral("UT"),
                                  QStringLiteral("LOCAL"), QStringLiteral("TRANSIT+"),
                                  QStringLiteral("IMMEDIATE")};
    int ComboStopTypeIndex = -1;

    QString txtManualEL;
    QString TxtManualAZ;
    QString txtManualRA;
    QString txtManualDec;
    QString txtStartVal;
    QString txtStopVal;
    QString txtStartUT = QStringLiteral("00:00:00");
    QString txtStopUT = QStringLiteral("00:00:00");
    bool chkNoWait = false;
    bool chkRunTrendmill = false;
    bool chkLowerCul = false;
    QString txtBWX = QStringLiteral("1");

    // The strip-chart frame.
    QString txtTMIP = QStringLiteral("127.0.0.1");
    QString txtTMport = QStringLiteral("3266");
    QString txtTMPW;
    QString txtTMProfile = QStringLiteral("default.tmf");
    bool chkTMRA = false;
    bool chkTMDEC = false;
    bool chkTMAZ = false;
    bool chkTMEL = false;
    QString txtTMRA = QStringLiteral("1");
    QString txtTMDEC = QStringLiteral("2");
    QString txtTMAZ = QStringLiteral("3");
    QString txtTMEL = QStringLiteral("4");
    bool chkTMServerMode = false;
    bool chkTMPublish = false;
    bool chkStopChart = false;
    bool chkSaveTMDefaults = false;

    // Visibility by control name; a control not named here is shown.
    QHash<QString, bool> visible{
        {QStringLiteral("chkLowerCul"), false}, {QStringLiteral("Label16"), false},
        {QStringLiteral("txtStartUT"), false},  {QStringLiteral("Label17"), false},
        {QStringLiteral("txtStopUT"), false},   {QStringLiteral("FrameTM"), false}};
    bool isShown(const QString &name) const { return visible.value(name, true); }
    void show(const QString &name, bool on) { visible.insert(name, on); }

    QString typeText() const { return ComboTypeList.value(ComboTypeIndex); }
    QString startTypeText() const { return ComboStartTypeList.value(ComboStartTypeIndex); }
    QString stopTypeText() const { return ComboStopTypeList.value(ComboStopTypeIndex); }
};

class TaskEditor
{
public:
    using Task = Telescope::clsRotatorTask;

    // One entry of the program's source list as the editor reads it.
    struct Source
    {
        QString shortName; // as stored: 15 characters, blank-padded
        double ra = 0.0;   // hours
        double dec = 0.0;  // degrees
    };

    // What the editor needs of the main window.
    // FormMain.FindObject with its list kept hidden (the editor lists the matches).
    std::function<void(const QString &upperCaseName)> findObject;
    // The program's source list, entries 0..n (entry 0 never filled).
    std::function<QVector<Source>()> sourceList;
    // The main window's current positions of "SUN", "MOON" and "JUPITER" (RA h, Dec deg).
    std::function<void(const QString &body, double &ra, double &dec)> bodyPosition;
    // FormMain.AddTaskToList on the main window whose tag is `parentTag`: false when no
    // open window carries it (then nothing is handed back).
    std::function<bool(const QString &parentTag, const Task &task, std::optional<int> index,
                       bool insert)>
        handBack;

    // Form load: the lists, their first entries and the multiplier from the settings.
    TaskEditor();

    EditTaskControls controls;
    // Set by the opener before LoadTask: the latitude for transit computations (degrees
    // north) and the east-west beam width (degrees).
    double tTelescopeLat = 0.0;
    double tBeamWidth = 0.0;

    // Copies `task` into the editor's own task and fills the boxes. `taskIndexNum` is the
    // task's slot in the receiving window (absent: the immediate task, 0); `doInsert`
    // inserts it there instead of replacing.
    void LoadTask(const Task &task, const QString &parentTag,
                  std::optional<int> taskIndexNum = std::nullopt, bool doInsert = false);

    // The transit elevation (degrees) of declination `dec` at tTelescopeLat; sets
    // TransitStatus (-1 never rises, 0 normal, 1 circumpolar) and TransitAZ (0 or 180).
    double TransitElevation(double dec);
    int TransitStatus() const { return m_transitStatus; }
    double TransitAZ() const { return m_transitAZ; }

    // The visibility rules, after loading, on activation and after each choice.
    void DoTaskOptions();
    // The dialog became active: the rules again, and the edit counts as cancelled until OK.
    void Form_Activate();

    // The user's choices in the three lists (position in the list).
    void ComboType_Click(int index);
    void ComboStartType_Click(int index);
    void ComboStopType_Click(int index);
    // Enter in the object box: the object search.
    void ComboPlanetNum_Enter();
    // The focus left the object box: the search, for a name not searched, found or
    // picked yet.
    void ComboPlanetNum_LostFocus();
    // An entry picked in the object list (its position).
    void ComboPlanetNum_Click(int index);
    // A key in the declination box (before it reaches the box); `enter` takes the box's
    // declination into the task first.
    void txtManualDec_KeyPress(bool enter);

    void chkLowerCul_Click();
    void cmdAdjustToBeam_Click();
    void chkRunTrendmill_Click();
    // The channel check boxes: "RA", "DEC", "AZ" or "EL".
    void chkTMChannel_Click(const QString &channel);
    void TRMDefaults_Click();
    void cmdBrowse_Click();

    // OK: the checks, the task from the boxes, the hand-back; true when the dialog closes.
    // A task named by an object whose position was never found (and not typed into the RA
    // and Dec boxes) is not saved: OK searches a name not searched yet and stays open when
    // it is found nowhere or more than once.
    bool cmdOKAddTask_Click();
    // Cancel: the edit is cancelled; the dialog closes.
    void cmdCancelAddTask_Click();

    // The strip-chart channel check; false (after its message) when a channel is refused.
    bool UpdateTMCH();
    // The boxes into the editor's task, and the hand-back.
    void UpdateTaskWithChanges();

    // The editor's own task.
    const Task &task() const { return m_task; }
    QString parentTag() const { return m_parentTag; }
    int taskIndexNum() const { return m_taskIndexNum; }
    bool doInsert() const { return m_doInsert; }
    bool objectListFromSearch() const { return m_objectListFromSearch; }
    // The control that should take the focus after the last action (empty: none).
    QString focusRequest;

    // A box's number: decimal text, or the colon text of an angle (D:MM:SS, HH:MM:SS)
    // with its minutes and seconds; 0 when the text holds no number; nullopt for a number
    // past every double, which no field takes.
    enum class BoxKind { Plain, Altitude, Azimuth, RightAscension, Declination };
    static std::optional<double> boxNumber(const QString &text, BoxKind kind = BoxKind::Plain);
    // The four position boxes (EL, AZ, RA, Dec) into `t`. A box that holds a number past
    // every double changes nothing: false, and its message ("AZ out of range: 1e5000
    // (allowed -360 to 720)") in *why.
    bool readPositionBoxes(Task &t, QString *why) const;
    // A time value as "HH:nn:ss": a time text as written, a number as a fraction of a day.
    static QString timeText(const Telescope::TaskValue &value);
    static QString timeText(double dayValue);

private:
    bool choicesApply() const { return !m_parentTag.isEmpty() && m_loaded; }
    // An object name as the searches compare it.
    static QString objectKey(const QString &text);
    // The RA and Dec boxes as the editor filled them (loading, a search, a pick).
    void noteFilledPosition();
    // The user changed the RA or Dec box since the editor filled it.
    bool positionTyped() const;
    // The object box names something whose position the boxes do not hold yet.
    bool objectNeedsSearch() const;
    // OK's object check (see cmdOKAddTask_Click).
    bool objectSettled();
    void fillBoxes();
    void fillChannels();
    void driftRecompute();
    double lowerCulmination() const;
    QString *channelBox(const QString &channel);
    bool *channelCheck(const QString &channel);

    Task m_task;
    bool m_loaded = false;
    QString m_parentTag;
    int m_taskIndexNum = 0;
    bool m_doInsert = false;
    int m_transitStatus = 0;
    double m_transitAZ = 0.0;
    bool m_objectListFromSearch = false;
    // The object (key) whose position the RA and Dec boxes hold; the last name searched;
    // the boxes' texts as the editor last filled them.
    QString m_resolvedObject;
    QString m_lastSearch;
    QString m_filledRA;
    QString m_filledDec;
};

} // namespace Horizel
