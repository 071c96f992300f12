/*
 * Turns a telescope task into dialog texts, decides which controls show, and turns the texts back
 * into a task. LoadTask copies the task into m_task and fills the boxes, the list choices rerun
 * DoTaskOptions, and cmdOKAddTask_Click runs its checks before UpdateTaskWithChanges reads the
 * boxes into m_task and hands it back. Transit figures come from m_task.dec, while the saved
 * position comes from the box texts. m_resolvedObject, m_lastSearch and the filled RA and Dec
 * texts track whether that position belongs to the named object. Latitude and beam width must be
 * set before LoadTask, which already computes the transit.
 */
#include "telescope/editor/TaskEditor.h"

#include "astro/Astronomy_Funcs.h"
#include "astrotext/AngleText.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "settings/SettingsIO.h"
#include "telescope/AxisFields.h"
#include "telescope/TaskFile.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <limits>

namespace Horizel {

namespace {

// The application and section names under which the constructor reads the beam-width multiplier
// and the handlers below save it and the strip-chart defaults. Renaming either would leave the
// values already stored unread.
const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");

// A drift scan lasts at most one day: the start and stop values are times of day.
constexpr double kMaxDriftMinutes = 24.0 * 60.0;

// The object box after a search with several matches.
const QString kSelectFromMatches = QStringLiteral("Select From Matches Below:");

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

void say(const QString &text)
{
    Platform::prompter().message(text);
}

} // namespace

// Form_Activate and the OK and Cancel handlers write through the returned reference. The flag
// starts true, so asking before an editor has opened reads as a cancelled edit.
bool &TaskEditCanceled()
{
    static bool canceled = true;
    return canceled;
}

QString StripChartFactoryPassword()
{
    return SettingsIO::StripChartFactoryPassword();
}

// ---- Text helpers --------------------------------------------------------------------

std::optional<double> TaskEditor::boxNumber(const QString &text, BoxKind kind)
{
    // A number past every double in any of its fields makes the box hold no value (the
    // scanner would read it as 0).
    for (const QString &field : text.split(QLatin1Char(':'))) {
        // Each colon field is tested on its own, so a huge number in the minutes or seconds is
        // caught as well as one in front.
        bool tooLarge = false;
        LeadingNumber(field, &tooLarge);
        if (tooLarge)
            return std::nullopt;
    }
    // Only colon text goes to the angle parser. A plain "12.5" skips this block and is read as a
    // decimal number, whatever the kind.
    if (kind != BoxKind::Plain && text.contains(QLatin1Char(':'))) {
        ModuleHorizel::AngleKind angle = ModuleHorizel::AngleKind::Altitude;
        switch (kind) {
        case BoxKind::Azimuth:
            angle = ModuleHorizel::AngleKind::Azimuth;
            break;
        case BoxKind::RightAscension:
            angle = ModuleHorizel::AngleKind::RightAscension;
            break;
        case BoxKind::Declination:
            angle = ModuleHorizel::AngleKind::Declination;
            break;
        // BoxKind::Altitude lands here and keeps the Altitude kind that `angle` started with.
        default:
            break;
        }
        QString copy = text;
        const ModuleHorizel::AngleParse parsed = ModuleHorizel::parseAngleText(angle, copy);
        // Colon text that the angle parser rejects is not refused. It falls through to the leading
        // number below.
        if (parsed.value != ModuleHorizel::kBadAngle)
            return parsed.value;
    }
    return LeadingNumber(text);
}

bool TaskEditor::readPositionBoxes(Task &t, QString *why) const
{
    // The fields as the task file's range check names them, so that a number past every
    // double reads like any other position out of range.
    const struct
    {
        // A reference to the control's text, so the range message can quote what the operator
        // typed.
        const QString &text;
        BoxKind kind;
        NumberField field;
        double Task::*into;
    } boxes[] = {
        {controls.txtManualRA, BoxKind::RightAscension, RaHoursField(u"RA"), &Task::ra},
        {controls.txtManualDec, BoxKind::Declination, DecDegreesField(u"Decl"), &Task::dec},
        {controls.txtManualEL, BoxKind::Altitude, AxisFields::elevation(u"EL"), &Task::EL},
        {controls.TxtManualAZ, BoxKind::Azimuth, AxisFields::azimuth(u"AZ"), &Task::AZ},
    };
    // The numbers are collected here first and written to the task only when all four boxes could
    // be read. A failure at the last box therefore leaves `t` unchanged, which
    // UpdateTaskWithChanges relies on when it ignores the result.
    double values[std::size(boxes)] = {};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const std::optional<double> v = boxNumber(boxes[i].text, boxes[i].kind);
        if (!v) {
            if (why)
                *why = NumberFieldMessage(boxes[i].field, boxes[i].text);
            return false;
        }
        values[i] = *v;
    }
    for (size_t i = 0; i < std::size(boxes); ++i)
        t.*(boxes[i].into) = values[i];
    return true;
}

QString TaskEditor::timeText(double dayValue)
{
    if (!std::isfinite(dayValue))
        return QStringLiteral("00:00:00");
    const double fraction = dayValue - std::floor(dayValue);
    // The remainder is needed after rounding. A fraction of 0.999999 is 86399.9 seconds and rounds
    // to 86400, which would print as 24:00:00; it becomes 00:00:00 instead.
    const qint64 secs = ToInteger<qint64>(std::round(fraction * 86400.0)) % 86400;
    return QString::asprintf("%02lld:%02lld:%02lld", secs / 3600, (secs / 60) % 60, secs % 60);
}

QString TaskEditor::timeText(const Telescope::TaskValue &value)
{
    if (value.isNumber())
        return timeText(value.toNumber());
    // Neither an empty value nor an object has a time text to show, so both read as midnight.
    if (value.isEmpty() || value.isObject())
        return QStringLiteral("00:00:00");
    // A time text "H:m:s" or "H:m" is written with two digits each; any other text is
    // shown as it is.
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QString text = value.toText();
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return text;
    // "7:5" becomes "07:05:00", since absent seconds count as 0. The pattern limits only the
    // number of digits, so "25:00" matches it and is turned away by the range test below, which
    // returns the text as written.
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || n > 59 || s > 59)
        return text;
    return QString::asprintf("%02d:%02d:%02d", h, n, s);
}

// ---- Loading -------------------------------------------------------------------------

TaskEditor::TaskEditor()
{
    // The order of this list is part of the logic: the switch in DoTaskOptions and its test for an
    // IMMEDIATE stop use these positions as numbers (AZEL 0, RADEC 1, DRIFT 2 and so on).
    // Inserting or moving an entry means changing both.
    controls.ComboTypeList = {QStringLiteral("AZEL"),   QStringLiteral("RADEC"),
                              QStringLiteral("DRIFT"),  QStringLiteral("TRACK"),
                              QStringLiteral("MAP"),    QStringLiteral("PARK"),
                              QStringLiteral("UNPARK"), QStringLiteral("CALIBRATE"),
                              QStringLiteral("LOOP"),   QStringLiteral("END")};
    controls.ComboPlanetNumList = {QStringLiteral("RADEC"), QStringLiteral("SUN"),
                                   QStringLiteral("MOON"), QStringLiteral("JUPITER")};
    controls.ComboPlanetNum = controls.ComboPlanetNumList.first();
    controls.ComboTypeIndex = 0;
    controls.ComboStartTypeIndex = 0;
    controls.ComboStopTypeIndex = 0;
    controls.txtBWX = Platform::GetSetting(kApp, kSettings, QStringLiteral("BeamwidthMultiplier"),
                                           QStringLiteral("1"));
}

void TaskEditor::LoadTask(const Task &task, const QString &parentTag,
                          std::optional<int> taskIndexNum, bool doInsert)
{
    m_parentTag = parentTag;
    // An absent index becomes 0 here, so only a negative index passed in by the caller reaches the
    // branch of UpdateTaskWithChanges that hands back without an index.
    m_taskIndexNum = taskIndexNum.value_or(0);
    m_doInsert = doInsert;
    controls.LBLtaskNum = QString::number(m_taskIndexNum);

    Telescope::CopyTaskValues(task, m_task);
    const QString name = m_task.ObjectName;
    // An object the list lacks is added so that it can be picked again. LOOP is left out as it is
    // no object, and RADEC because it stands for the typed coordinates.
    if (!name.isEmpty() && name != QLatin1String("LOOP") && name != QLatin1String("RADEC") &&
        !controls.ComboPlanetNumList.contains(name))
        controls.ComboPlanetNumList.append(name);
    // "DRIFT LOWER CUL" is a stored form without an entry in the type list; left as it is,
    // fillBoxes would fall back to entry 0, AZEL. It is split into DRIFT and the ticked check box,
    // and UpdateTaskWithChanges joins the two again. The click handler runs before fillBoxes
    // because it sets m_task.EL, which fillBoxes copies into the elevation box.
    if (m_task.TaskType == QLatin1String("DRIFT LOWER CUL")) {
        m_task.TaskType = QStringLiteral("DRIFT");
        controls.chkLowerCul = true;
        chkLowerCul_Click();
    }
    fillBoxes();
    // From here on choicesApply lets the list choices run the visibility rules, provided the
    // parent tag is not empty. Before this point a choice only stores its index.
    m_loaded = true;
    DoTaskOptions();
}

void TaskEditor::fillBoxes()
{
    EditTaskControls &c = controls;
    c.ComboTypeIndex = 0;
    c.ComboStartTypeIndex = 0;
    c.ComboStopTypeIndex = 0;
    c.ComboPlanetNum = m_task.ObjectName;
    // indexOf gives -1 for a text that is not in the list, and max turns that into the first
    // entry. The start and stop types below are treated alike.
    c.ComboTypeIndex = std::max(0, static_cast<int>(c.ComboTypeList.indexOf(m_task.TaskType)));
    c.ComboStartTypeIndex =
        std::max(0, static_cast<int>(c.ComboStartTypeList.indexOf(m_task.StartType)));
    c.ComboStopTypeIndex =
        std::max(0, static_cast<int>(c.ComboStopTypeList.indexOf(m_task.StopType)));
    c.txtStartVal = timeText(m_task.StartVal());
    c.txtStopVal = timeText(m_task.StopVal);
    c.txtStartUT = timeText(m_task.StartTime);
    c.txtStopUT = timeText(m_task.StopTime);

    c.chkRunTrendmill = m_task.UseTrendmill;
    c.show(QStringLiteral("FrameTM"), c.chkRunTrendmill);
    c.txtTMIP = m_task.TrendmillIP;
    c.txtTMport = PlainNumberText(m_task.TrendmillPort);
    c.txtTMPW = m_task.TrendmillPW;
    c.txtTMProfile = m_task.TrendmillProfile;
    c.chkTMServerMode = m_task.TrendmillIsServer;
    c.chkTMPublish = m_task.TrendmillPublish;
    c.chkStopChart = m_task.TrendmillStop;

    c.txtManualRA = PlainNumberText(m_task.ra);
    c.txtManualDec = PlainNumberText(m_task.dec);
    c.TxtManualAZ = PlainNumberText(m_task.AZ);
    c.txtManualEL = PlainNumberText(m_task.EL);
    fillChannels();
    c.chkNoWait = m_task.NoWait;
    // The task's own name stands for the position it holds.
    m_resolvedObject = objectKey(m_task.ObjectName);
    m_lastSearch.clear();
    // Has to follow the writing of the RA and Dec boxes. Recorded earlier, the old texts would
    // make the loaded position look typed by the user.
    noteFilledPosition();
}

QString TaskEditor::objectKey(const QString &text)
{
    // Trimming and upper-casing let a blank-padded source name, the text in the box and the
    // remembered keys compare equal.
    return text.trimmed().toUpper();
}

void TaskEditor::noteFilledPosition()
{
    m_filledRA = controls.txtManualRA;
    m_filledDec = controls.txtManualDec;
}

bool TaskEditor::positionTyped() const
{
    // Compares texts, not values: "5.0" in place of "5" counts as typed, while a box put back to
    // its filled text does not.
    return controls.txtManualRA != m_filledRA || controls.txtManualDec != m_filledDec;
}

bool TaskEditor::objectNeedsSearch() const
{
    const QString name = objectKey(controls.ComboPlanetNum);
    // "RADEC" means the boxes; the Sun, the Moon and the planets are placed by the control
    // point itself; a name found or picked already holds its position.
    return !name.isEmpty() && name != QLatin1String("RADEC") && name != m_resolvedObject &&
           name != objectKey(kSelectFromMatches) && Astronomy_Funcs::PlanetCodeFromName(name) < 0;
}

void TaskEditor::ComboPlanetNum_LostFocus()
{
    // Leaving the box searches a new name once; its "not found" is not repeated at every
    // pass through the box.
    if (objectNeedsSearch() && objectKey(controls.ComboPlanetNum) != m_lastSearch)
        ComboPlanetNum_Enter();
}

bool TaskEditor::objectSettled()
{
    EditTaskControls &c = controls;
    // A hidden object box means that the type, such as AZEL or PARK, uses no object. Once the RA
    // or Dec text was changed, the typed position stands whatever the name says, so no search is
    // needed.
    if (!c.isShown(QStringLiteral("ComboPlanetNum")) || positionTyped())
        return true;
    // Compared by key, because DoTaskOptions has upper-cased the prompt text in the box.
    if (objectKey(c.ComboPlanetNum) == objectKey(kSelectFromMatches)) {
        say(QStringLiteral("Please choose an object from the list, or enter its RA and Dec."));
        focusRequest = QStringLiteral("ComboPlanetNum");
        return false;
    }
    if (!objectNeedsSearch())
        return true;
    // A name typed and never searched (OK straight from the box): its position is looked
    // up now. Found once, the task takes it; otherwise the search has said why, and the
    // task is not saved with a position the user never gave.
    ComboPlanetNum_Enter();
    if (!objectNeedsSearch())
        return true;
    focusRequest = QStringLiteral("ComboPlanetNum");
    return false;
}

void TaskEditor::fillChannels()
{
    EditTaskControls &c = controls;
    c.txtTMRA = TrimmedNumberText(m_task.TrendmillRAChannel().toNumber());
    c.txtTMDEC = TrimmedNumberText(m_task.TrendmillDECChannel().toNumber());
    c.txtTMAZ = TrimmedNumberText(m_task.TrendmillAZChannel().toNumber());
    c.txtTMEL = TrimmedNumberText(m_task.TrendmillELChannel().toNumber());
    for (const QString &ch : {QStringLiteral("DEC"), QStringLiteral("RA"), QStringLiteral("AZ"),
                              QStringLiteral("EL")}) {
        // Channel 0 means the value is not plotted: its box is hidden. Any other number shows the
        // box and ticks its check box.
        const bool on = LeadingNumber(*channelBox(ch)) != 0.0;
        c.show(QStringLiteral("txtTM") + ch, on);
        if (on)
            *channelCheck(ch) = true;
    }
}

QString *TaskEditor::channelBox(const QString &channel)
{
    if (channel == QLatin1String("RA"))
        return &controls.txtTMRA;
    if (channel == QLatin1String("DEC"))
        return &controls.txtTMDEC;
    if (channel == QLatin1String("AZ"))
        return &controls.txtTMAZ;
    // Every name other than RA, DEC and AZ ends up at EL, here and in channelCheck.
    return &controls.txtTMEL;
}

bool *TaskEditor::channelCheck(const QString &channel)
{
    if (channel == QLatin1String("RA"))
        return &controls.chkTMRA;
    if (channel == QLatin1String("DEC"))
        return &controls.chkTMDEC;
    if (channel == QLatin1String("AZ"))
        return &controls.chkTMAZ;
    return &controls.chkTMEL;
}

// ---- Transit and visibility ----------------------------------------------------------

double TaskEditor::TransitElevation(double dec)
{
    const double L = tTelescopeLat;
    const double D = m_task.dec;
    double E = 90.0 - L + dec;
    m_transitStatus = 0;
    m_transitAZ = D > L ? 0.0 : 180.0;
    if (E > 90.0)
        E = 180.0 - E;
    // An object that stays below the horizon even at its highest point: at latitude 40,
    // declination -60 gives -10.
    if (E > 180.0 || E < 0.0)
        m_transitStatus = -1;
    // The limit is 90 degrees less the latitude, with the sign of the hemisphere. At latitude 40 a
    // declination above 50 never sets; at latitude -30 one below -60 never sets.
    if ((L >= 0.0 && 90.0 - L < D) || (L < 0.0 && -90.0 - L > D))
        m_transitStatus = 1;
    return E;
}

double TaskEditor::lowerCulmination() const
{
    // The height of the lower of the two daily crossings: latitude 40 and declination 60 give 40 -
    // (90 - 60) = 10 degrees. The absolute values make a southern site with a southern declination
    // work alike, -30 and -70 also giving 10. The result has a meaning only for a circumpolar
    // object.
    return std::fabs(tTelescopeLat) - (90.0 - std::fabs(m_task.dec));
}

void TaskEditor::DoTaskOptions()
{
    EditTaskControls &c = controls;
    c.ComboPlanetNum = c.ComboPlanetNum.toUpper();
    // Start from everything shown, because the rules below mostly hide. Without this reset a
    // control hidden for an earlier type would stay hidden after the type changes.
    for (const char *name :
         {"ComboStopType", "ComboStartType", "txtStartVal", "txtStopVal", "chkRunTrendmill"})
        c.show(QString::fromLatin1(name), true);

    auto showAll = [&c](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            c.show(QString::fromLatin1(name), on);
    };
    switch (c.ComboTypeIndex) {
    case 0: // AZEL
        showAll({"LBLAZ", "LBLEL", "txtManualEL", "TxtManualAZ"}, true);
        showAll({"LBLRADEC", "txtManualRA", "txtManualDec", "ComboPlanetNum"}, false);
        break;
    case 2: // DRIFT
        showAll({"LBLAZ", "LBLEL", "LBLRADEC", "txtManualEL", "TxtManualAZ", "txtManualRA",
                 "txtManualDec", "ComboPlanetNum"},
                true);
        break;
    // No selection in the type list is treated like RADEC.
    case -1:
    case 1: // RADEC
    case 3: // TRACK
    case 4: // MAP
        showAll({"LBLRADEC", "txtManualRA", "txtManualDec", "ComboPlanetNum"}, true);
        showAll({"LBLAZ", "LBLEL", "txtManualEL", "TxtManualAZ"}, false);
        break;
    default: // PARK, UNPARK, CALIBRATE, LOOP, END
        showAll({"ComboPlanetNum", "txtManualEL", "TxtManualAZ", "txtManualRA", "txtManualDec",
                 "LBLAZ", "LBLEL", "LBLRADEC"},
                false);
        break;
    }
    const QString type = c.typeText();
    const bool drift = type == QLatin1String("DRIFT");
    // A loop entry runs no strip chart, so the option is switched off and its frame hidden with
    // it.
    if (type == QLatin1String("LOOP")) {
        c.chkRunTrendmill = false;
        chkRunTrendmill_Click();
    }
    // Position 3 in the start list is IMMEDIATE, which needs no start value.
    c.show(QStringLiteral("txtStartVal"), c.ComboStartTypeIndex != 3);
    if (type == QLatin1String("RADEC")) {
        c.show(QStringLiteral("ComboStopType"), false);
        c.show(QStringLiteral("txtStopVal"), false);
    }
    // Runs for every type, but the result is used only for a drift. It also refreshes
    // m_transitStatus, which UpdateTaskWithChanges consults when it names the task type.
    double E = TransitElevation(m_task.dec);
    showAll({"cmdAdjustToBeam", "LBLX", "txtBWX"}, drift);
    // A drift scan waits at the transit, so the computed position replaces what the EL and AZ
    // boxes and the task held. This happens at each pass through the rules, also right after
    // loading.
    if (drift) {
        c.txtManualEL = ModuleHorizel::FormatALT(E);
        c.TxtManualAZ = ModuleHorizel::FormatAZ(m_transitAZ);
        m_task.EL = E;
        m_task.AZ = m_transitAZ;
    }
    c.show(QStringLiteral("chkLowerCul"), drift);
    if (drift && m_transitStatus == -1)
        say(QStringLiteral("This object does not rise here."));
    if (drift && m_transitStatus == 1) {
        // A circumpolar object crosses the meridian above the horizon twice a day, and the check
        // box selects the lower crossing. Unticked, the same transit elevation is written again.
        if (c.chkLowerCul)
            E = lowerCulmination();
        c.txtManualEL = ModuleHorizel::FormatALT(E);
        m_task.EL = E;
    }
    if (c.stopTypeText() == QLatin1String("IMMEDIATE")) {
        // DRIFT, TRACK, MAP and PARK keep the stop controls with an IMMEDIATE stop; the other
        // types lose them. This also sets the flags to shown, so it must come after the rules
        // above.
        const bool keep = c.ComboTypeIndex >= 2 && c.ComboTypeIndex <= 5;
        c.show(QStringLiteral("txtStopVal"), keep);
        c.show(QStringLiteral("ComboStopType"), keep);
    }
    // The labels copy the state of their controls, so these lines have to stay after the last rule
    // that shows or hides one.
    c.show(QStringLiteral("LBLStopVal"), c.isShown(QStringLiteral("txtStopVal")));
    c.show(QStringLiteral("LBLStartVAl"), c.isShown(QStringLiteral("txtStartVal")));
    c.show(QStringLiteral("LBLStopType"), c.isShown(QStringLiteral("ComboStopType")));
    c.show(QStringLiteral("LBLStartType"), c.isShown(QStringLiteral("ComboStartType")));
    c.show(QStringLiteral("LBLObject"), c.isShown(QStringLiteral("ComboPlanetNum")));
}

void TaskEditor::Form_Activate()
{
    DoTaskOptions();
    TaskEditCanceled() = true;
}

// ---- Choices -------------------------------------------------------------------------

void TaskEditor::ComboType_Click(int index)
{
    controls.ComboTypeIndex = index;
    if (choicesApply())
        DoTaskOptions();
}

void TaskEditor::ComboStartType_Click(int index)
{
    controls.ComboStartTypeIndex = index;
    if (choicesApply())
        DoTaskOptions();
}

void TaskEditor::ComboStopType_Click(int index)
{
    controls.ComboStopTypeIndex = index;
    if (choicesApply())
        DoTaskOptions();
}

void TaskEditor::ComboPlanetNum_Enter()
{
    EditTaskControls &c = controls;
    const QString name = c.ComboPlanetNum.trimmed().toUpper();
    // Recorded before the result is known, so that a name that was not found is not searched again
    // when the focus leaves the box.
    m_lastSearch = name;
    if (findObject)
        findObject(name);
    const QVector<Source> list = sourceList ? sourceList() : QVector<Source>();
    // Entry 0 of the source list is not a match, so a list of two entries means one find. An empty
    // list gives -1, and the return below then leaves the boxes and the object list as they were.
    const int n = static_cast<int>(list.size()) - 1;
    if (n <= 0)
        return;
    // RADEC takes position 0, so position i of the object list lines up with entry i of the source
    // list. ComboPlanetNum_Click depends on that.
    c.ComboPlanetNumList = {QStringLiteral("RADEC")};
    for (int i = 1; i <= n; ++i)
        c.ComboPlanetNumList.append(list.at(i).shortName.trimmed());
    c.show(QStringLiteral("txtManualRA"), true);
    c.show(QStringLiteral("txtManualDec"), true);
    if (n == 1) {
        const Source &s = list.at(1);
        c.ComboPlanetNum = s.shortName;
        c.txtManualRA = ModuleHorizel::FormatRA(s.ra);
        c.txtManualDec = ModuleHorizel::FormatDEC(s.dec);
        // The task takes the declination at once because DoTaskOptions below computes the transit
        // from m_task.dec and not from the box.
        m_task.dec = s.dec;
        m_task.ra = s.ra;
        m_resolvedObject = objectKey(s.shortName);
    } else {
        c.ComboPlanetNum = kSelectFromMatches;
        c.txtManualRA.clear();
        c.txtManualDec.clear();
    }
    // With several matches the emptied boxes are what gets recorded, so coordinates entered
    // afterwards count as typed.
    noteFilledPosition();
    m_objectListFromSearch = true;
    DoTaskOptions();
}

void TaskEditor::ComboPlanetNum_Click(int index)
{
    EditTaskControls &c = controls;
    if (index < 0 || index >= c.ComboPlanetNumList.size())
        return;
    c.ComboPlanetNum = c.ComboPlanetNumList.at(index);
    const QString type = c.typeText();
    const QString object = c.ComboPlanetNum;
    const bool radecObject = object == QLatin1String("RADEC");
    if (m_objectListFromSearch) {
        const QVector<Source> list = sourceList ? sourceList() : QVector<Source>();
        // The source list is fetched anew here and may be shorter than the object list, hence the
        // check before indexing.
        if (index < list.size()) {
            c.txtManualRA = ModuleHorizel::FormatRA(list.at(index).ra);
            c.txtManualDec = ModuleHorizel::FormatDEC(list.at(index).dec);
            m_resolvedObject = objectKey(object);
            noteFilledPosition();
        }
        c.show(QStringLiteral("txtManualRA"), true);
        c.show(QStringLiteral("txtManualDec"), true);
    } else {
        // A named object outside the RADEC type needs no coordinates from the user, so the boxes
        // are hidden. They keep their texts, and OK still reads them.
        if (type != QLatin1String("RADEC") && !radecObject) {
            c.show(QStringLiteral("txtManualRA"), false);
            c.show(QStringLiteral("txtManualDec"), false);
            c.show(QStringLiteral("LBLRADEC"), false);
        } else if (type != QLatin1String("AZEL")) {
            c.show(QStringLiteral("txtManualRA"), true);
            c.show(QStringLiteral("txtManualDec"), true);
            c.show(QStringLiteral("LBLRADEC"), true);
        }
        if (object == QLatin1String("JUPITER") || object == QLatin1String("SUN") ||
            object == QLatin1String("MOON")) {
            double ra = 0.0;
            double dec = 0.0;
            if (bodyPosition)
                bodyPosition(object, ra, dec);
            c.txtManualRA = ModuleHorizel::FormatRA(ra);
            c.txtManualDec = ModuleHorizel::FormatDEC(dec);
            // Records the body's coordinates as filled by the editor, so that positionTyped does
            // not take them for the user's entry.
            noteFilledPosition();
        }
        m_resolvedObject = objectKey(object);
    }
    // The rest of the method is about the transit, which only a drift scan needs.
    if (type != QLatin1String("DRIFT")) {
        if (type != QLatin1String("AZEL") && !radecObject) {
            for (const char *name : {"txtManualEL", "TxtManualAZ", "LBLEL", "LBLAZ"})
                c.show(QString::fromLatin1(name), false);
        }
        return;
    }
    const double E = TransitElevation(m_task.dec);
    c.txtManualEL = PlainNumberText(E);
    c.TxtManualAZ = PlainNumberText(m_transitAZ);
    for (const char *name : {"txtManualEL", "TxtManualAZ", "LBLEL", "LBLAZ"})
        c.show(QString::fromLatin1(name), true);
    c.show(QStringLiteral("chkLowerCul"), false);
    if (m_transitStatus == -1)
        say(QStringLiteral("This object RADEC does not rise here."));
    else if (m_transitStatus == 1)
        c.show(QStringLiteral("chkLowerCul"), true);
}

void TaskEditor::txtManualDec_KeyPress(bool enter)
{
    EditTaskControls &c = controls;
    if (enter) {
        // A number that cannot be held leaves the task's declination as it was and gives the range
        // message instead.
        if (const std::optional<double> dec = boxNumber(c.txtManualDec, BoxKind::Declination))
            m_task.dec = *dec;
        else
            say(NumberFieldMessage(DecDegreesField(u"Decl"), c.txtManualDec));
    }
    // Runs for every key, not just Enter. Other keys have not reached the box yet, so the position
    // is worked out from the last declination the task took. The object text has to read "RADEC"
    // in capitals, as DoTaskOptions leaves it.
    if (c.typeText() == QLatin1String("DRIFT") && c.ComboPlanetNum == QLatin1String("RADEC"))
        driftRecompute();
}

void TaskEditor::driftRecompute()
{
    EditTaskControls &c = controls;
    const double E = TransitElevation(m_task.dec);
    // Only the boxes are written here, not m_task.EL and m_task.AZ; the task gets the values when
    // UpdateTaskWithChanges reads the boxes.
    c.txtManualEL = ModuleHorizel::FormatALT(E);
    c.TxtManualAZ = ModuleHorizel::FormatAZ(m_transitAZ);
    c.show(QStringLiteral("txtManualEL"), true);
    c.show(QStringLiteral("TxtManualAZ"), true);
}

// ---- Drift timing --------------------------------------------------------------------

void TaskEditor::chkLowerCul_Click()
{
    double E = TransitElevation(m_task.dec);
    if (controls.chkLowerCul)
        E = lowerCulmination();
    controls.txtManualEL = ModuleHorizel::FormatALT(E);
    m_task.EL = E;
}

void TaskEditor::cmdAdjustToBeam_Click()
{
    EditTaskControls &c = controls;
    // Written as a negated comparison so that a NaN beam width is refused along with zero and
    // negative ones.
    if (!(tBeamWidth > 0.0)) {
        say(QStringLiteral("E-W beamwidth must be > 0."));
        return;
    }
    const double m = LeadingNumber(c.txtBWX);
    // A box without a number reads as 0 and is refused here too.
    if (m < 0.1) {
        say(QStringLiteral("Beamwidth multipliers less than 0.1 are not allowed."));
        focusRequest = QStringLiteral("txtBWX");
        return;
    }
    // The scan length in minutes: the widened beam divided by the speed at which the sky drifts
    // through it at the task's declination.
    double T = m * tBeamWidth / Astronomy_Funcs::SiderealDriftRate(m_task.dec);
    // Near the poles the sky hardly drifts: a scan longer than a day cannot be timed
    // by a start and stop time of day around the transit.
    if (!std::isfinite(T) || std::fabs(T) > kMaxDriftMinutes) {
        say(QStringLiteral("The drift scan would last more than 24 hours at this declination.\r\n"
                           "Use a smaller beamwidth multiplier."));
        focusRequest = QStringLiteral("txtBWX");
        return;
    }
    if (T < 1.0) {
        say(QStringLiteral(
            "Minimum drift scan duration is 1 minute.\r\nModifying to that duration."));
        T = 1.0;
    }
    // Half the scan as a fraction of a day, since the transit lies in its middle. A scan of 8
    // minutes gives 8 / 1440 / 2 = 0.00278, or 240 seconds, so both boxes show 00:04:00: start
    // four minutes before the transit, stop four minutes after it.
    const double H = T / 1440.0 / 2.0;
    c.txtStartVal = timeText(H);
    c.txtStopVal = c.txtStartVal;
    c.ComboStartTypeIndex =
        static_cast<int>(c.ComboStartTypeList.indexOf(QStringLiteral("TRANSIT-")));
    c.ComboStopTypeIndex =
        static_cast<int>(c.ComboStopTypeList.indexOf(QStringLiteral("TRANSIT+")));
    if (choicesApply())
        DoTaskOptions();
    // Reached only when the timing was accepted, so a refused multiplier is never stored as the
    // next default.
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("BeamwidthMultiplier"), c.txtBWX);
}

// ---- Strip-chart frame ---------------------------------------------------------------

void TaskEditor::chkRunTrendmill_Click()
{
    controls.show(QStringLiteral("FrameTM"), controls.chkRunTrendmill);
}

void TaskEditor::chkTMChannel_Click(const QString &channel)
{
    const QString box = QStringLiteral("txtTM") + channel;
    if (*channelCheck(channel)) {
        controls.show(box, true);
        focusRequest = box;
    } else {
        *channelBox(channel) = QStringLiteral("0");
        controls.show(box, false);
    }
}

void TaskEditor::TRMDefaults_Click()
{
    // Fills the boxes only. The task changes on OK, and the stored defaults only if saving them is
    // ticked as well.
    controls.txtTMIP = QStringLiteral("127.0.0.1");
    controls.txtTMport = QStringLiteral("3266");
    controls.txtTMPW = StripChartFactoryPassword();
}

void TaskEditor::cmdBrowse_Click()
{
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Browse for Profile Filename"), Platform::programFolder(),
        QStringLiteral("Trendmill Profile File (*.tmf)"));
    // Cancelling the file dialog gives an empty path and keeps the present profile.
    if (path.isEmpty())
        return;
    // Only the file name is kept, without its folder.
    const QString name = FileRoutines::FileNameOnly(path);
    if (name.toUpper().contains(QLatin1String(".TMF")))
        controls.txtTMProfile = name;
    else
        say(QStringLiteral("Not an tmf (Trendmill Profile) file.."));
}

bool TaskEditor::UpdateTMCH()
{
    const EditTaskControls &c = controls;
    const double r = LeadingNumber(c.txtTMRA);
    const double d = LeadingNumber(c.txtTMDEC);
    const double a = LeadingNumber(c.txtTMAZ);
    const double e = LeadingNumber(c.txtTMEL);
    // A channel is a whole number 1 to 8.
    auto bad = [](double x) { return x > 8.0 || x <= 0.0 || x != std::floor(x); };
    const struct
    {
        bool ticked;
        double value;
        const char *name;
    } ranges[] = {
        {c.chkTMRA, r, "RA"}, {c.chkTMDEC, d, "DECL"}, {c.chkTMAZ, a, "AZ"}, {c.chkTMEL, e, "EL"}};
    for (const auto &ch : ranges) {
        if (ch.ticked && bad(ch.value)) {
            say(QStringLiteral("Enter a Channel number 1 to 8 for Trendmill %1 Channel or "
                               "deselect this option.")
                    .arg(QLatin1String(ch.name)));
            return false;
        }
    }
    // Each row sets one channel against the other three. With RA and DECL both at 2, the RA row
    // finds the match first and its name goes into the message.
    const struct
    {
        double value;
        double o1, o2, o3;
        const char *name;
    } unique[] = {{r, e, a, d, "RA"}, {d, e, a, r, "DECL"}, {a, e, r, d, "AZ"}, {e, d, a, r, "EL"}};
    for (const auto &ch : unique) {
        // Zero is exempt, so several channels can be off at the same time.
        if (ch.value > 0.0 && (ch.value == ch.o1 || ch.value == ch.o2 || ch.value == ch.o3)) {
            say(QStringLiteral("The Trendmill %1 Channel matches another channel. Please specify "
                               "unique channels.")
                    .arg(QLatin1String(ch.name)));
            return false;
        }
    }
    return true;
}

// ---- OK and Cancel -------------------------------------------------------------------

bool TaskEditor::cmdOKAddTask_Click()
{
    if (!UpdateTMCH())
        return false;
    // A position the control point would refuse is not taken into the task.
    Task probe = m_task;
    QString why;
    if (!readPositionBoxes(probe, &why)) {
        say(why);
        return false;
    }
    if (why = Telescope::TaskFile::positionOutOfRange(probe); !why.isEmpty()) {
        say(why);
        return false;
    }
    // The port matters only when the strip chart runs; otherwise its text does not hold up OK.
    if (controls.chkRunTrendmill && !WholeNumberValue(controls.txtTMport, 1, 65535)) {
        say(QStringLiteral("Enter a Trendmill Admin Port number 1 to 65535."));
        focusRequest = QStringLiteral("txtTMport");
        return false;
    }
    // Comes after the other checks because it may start a search and rewrite the RA and Dec boxes.
    // UpdateTaskWithChanges reads the boxes again, so a position found here reaches the task.
    if (!objectSettled())
        return false;
    UpdateTaskWithChanges();
    TaskEditCanceled() = false;
    return true;
}

void TaskEditor::cmdCancelAddTask_Click()
{
    TaskEditCanceled() = true;
}

void TaskEditor::UpdateTaskWithChanges()
{
    EditTaskControls &c = controls;
    Task &t = m_task;
    // OK has read the boxes already; a box it would refuse leaves the task's position.
    readPositionBoxes(t, nullptr);
    t.ObjectName = c.ComboPlanetNum;
    t.TaskType = c.typeText();
    // The counterpart of the split in LoadTask. The lower-culmination form is stored only for an
    // object that never sets; for any other, a tick left in the hidden check box has no effect.
    if (t.TaskType == QLatin1String("DRIFT") && m_transitStatus == 1 && c.chkLowerCul)
        t.TaskType = QStringLiteral("DRIFT LOWER CUL");
    if (t.TaskType == QLatin1String("LOOP"))
        t.ObjectName.clear();
    t.NoWait = c.chkNoWait;
    t.Pnum = Astronomy_Funcs::PlanetCodeFromName(c.ComboPlanetNum);
    t.StartType = c.startTypeText();
    t.setStartVal(c.txtStartVal);
    // An immediate start ignores its box, so midnight is stored in place of whatever text was left
    // there.
    if (t.StartType == QLatin1String("IMMEDIATE"))
        t.setStartVal(QStringLiteral("00:00:00"));
    t.StopType = c.stopTypeText();
    // An immediate stop takes the text of the start box, and the stop box is changed with it.
    if (t.StopType == QLatin1String("IMMEDIATE"))
        c.txtStopVal = c.txtStartVal;
    t.StopVal = c.txtStopVal;

    // The strip-chart frame.
    t.UseTrendmill = c.chkRunTrendmill;
    t.TrendmillIP = c.txtTMIP;
    // Accepts any whole number that fits the 32-bit field, because OK checks the port range only
    // when the strip chart runs. Other text leaves the task's port unchanged.
    if (const auto port = WholeNumberValue(c.txtTMport, std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max()))
        t.TrendmillPort = static_cast<qint32>(*port);
    t.TrendmillIsServer = c.chkTMServerMode;
    t.TrendmillPublish = c.chkTMPublish;
    t.TrendmillProfile = c.txtTMProfile;
    t.TrendmillPW = c.txtTMPW;
    t.TrendmillStop = c.chkStopChart;
    t.setTrendmillAZChannel(LeadingNumber(c.txtTMAZ));
    t.setTrendmillDECChannel(LeadingNumber(c.txtTMDEC));
    t.setTrendmillELChannel(LeadingNumber(c.txtTMEL));
    t.setTrendmillRAChannel(LeadingNumber(c.txtTMRA));
    if (c.chkSaveTMDefaults) {
        auto save = [](const char *key, const QString &value) {
            Platform::SaveSetting(kApp, kSettings, QString::fromLatin1(key), value);
        };
        save("TrendmillDefaultPublish", flagText(c.chkTMPublish));
        save("TrendmillDefaultIsServer", flagText(c.chkTMServerMode));
        // Saved from the task and not from the box, so a port text that was not accepted above
        // does not become the default.
        save("TrendmillDefaultPort", PlainNumberText(t.TrendmillPort));
        save("TrendmillDefaultIP", t.TrendmillIP);
        save("TrendmillDefaultProfile", t.TrendmillProfile);
        // Makes the settings written above go out as a group before the password is stored
        // separately.
        Platform::SyncSettings(kApp);
        // The password goes to the per-user secret store, never into the settings file.
        if (!SettingsIO::SaveTMdefaultPW(t.TrendmillPW))
            say(QStringLiteral("The default Trendmill password could not be stored."));
    }

    // The hand-back to the main window that opened the editor.
    if (!handBack)
        return;
    // A negative slot stands for no position in the list: the task is handed over without an index
    // and never as an insert.
    if (m_taskIndexNum < 0)
        handBack(m_parentTag, m_task, std::nullopt, false);
    else
        handBack(m_parentTag, m_task, m_taskIndexNum, m_doInsert);
}

} // namespace Horizel
