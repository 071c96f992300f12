// Hosting the driver: loading and unloading a telescope definition, the driver's report
// boxes, and the position reads and the stop that hosting needs.
#include "control_point/Core.h"
#include "control_point/CpText.h"
#include "control_point/NumberFields.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astrotext/NumberPicture.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"
#include "telescope/TelescopeDefinition.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ControlPoint {

using Platform::DriverLink;
using Platform::DriverResult;
using Platform::ReportChannel;

namespace {

// How long a park is left to get going before its end is waited for.
constexpr int kParkSettleMs = 5000;

DriverResult notSet()
{
    DriverResult r;
    r.errorNumber = DriverProtocol::kErrObjectNotSet;
    r.errorText = DriverProtocol::errorText(DriverProtocol::kErrObjectNotSet);
    return r;
}

// The file itself, or a file of the same folder whose name differs only in letter case
// (definitions written on other systems carry ".tdf" or ".TDF").
QString resolveFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return path;
}

} // namespace

// ----- Driver calls -----------------------------------------------------------------

DriverResult Core::rotGet(const QString &member, int timeoutMs)
{
    return m_rot ? m_rot->get(member, timeoutMs) : notSet();
}

DriverResult Core::rotLet(const QString &member, const QVariant &value, int timeoutMs)
{
    return m_rot ? m_rot->let(member, value, timeoutMs) : notSet();
}

DriverResult Core::rotCall(const QString &member, const QVariantList &args, int timeoutMs)
{
    return m_rot ? m_rot->call(member, args, timeoutMs) : notSet();
}

bool Core::clearHaltedBeforeMove(const QString &errorPrefix)
{
    const DriverResult r = rotLet(QStringLiteral("Halted"), false);
    // A driver without the member, or one that refuses it, still takes the move. One that
    // did not answer has not taken this word: what follows it would reach the driver
    // whenever it ran again, long after the client was told.
    if (r.ok || (r.errorNumber != DriverProtocol::kErrNoReply &&
                 r.errorNumber != DriverProtocol::kErrDriverGone &&
                 r.errorNumber != DriverProtocol::kErrCallAbandoned &&
                 r.errorNumber != DriverProtocol::kErrObjectNotSet))
        return true;
    m_panel.LBLS = errorPrefix + r.errorText;
    changed();
    Add2Log(m_panel.LBLS);
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    return false;
}

void Core::shutDownDriver()
{
    if (!m_rot)
        return;
    if (m_rot->shutDown())
        ++m_confirmedDriverEnds;
    releaseDriver();
}

void Core::releaseDriver()
{
    if (!m_rot)
        return;
    // The link reaps the program; a driver still running is ended by it.
    m_rot->disconnect(this);
    m_rot.reset();
}

void Core::siteGivenByClient(bool latitude)
{
    (latitude ? m_clientGaveLatitude : m_clientGaveLongitude) = true;
    (latitude ? m_latitudeKnown : m_longitudeKnown) = true;
}

void Core::giveDriverTheSite()
{
    if (!m_rot)
        return;
    // A site nobody gave is no site: 0, 0 written into a mount would replace its own.
    const struct
    {
        QString member;
        bool known;
        double degrees;
    } site[] = {
        {QStringLiteral("Latitude"), m_latitudeKnown, LATITUDE},
        {QStringLiteral("Longitude"), m_longitudeKnown, LONGITUDE},
    };
    for (const auto &s : site) {
        if (!s.known)
            continue;
        const DriverResult r = rotLet(s.member, s.degrees);
        // A driver without the member keeps no site; one that refuses it says why.
        if (r.ok || r.isMissingMember())
            continue;
        m_panel.LBLS =
            QStringLiteral("Site ") + s.member + QStringLiteral(" not set: ") + r.errorText;
        changed();
        Add2Log(m_panel.LBLS);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    }
}

void Core::dropDriver()
{
    shutDownDriver();
    forgetPositions();
    noTelescopeLoaded();
}

void Core::noTelescopeLoaded()
{
    TelescopeLoaded = false;
    TelescopeName = QStringLiteral("NONE");
    AntennaMoving = false;
    m_panel.ShapeMoving = Lamp::Black;
    m_panel.LBLTelName = QStringLiteral("Telescope Not Loaded");
    m_panel.LBLDriverName.clear();
    m_panel.LBLDriverID.clear();
    m_panel.mnuManualMoveEnabled = false;
    m_panel.mnuUnloadTelescopeVisible = false;
    m_panel.cmdRunTasksVisible = false;
    changed();
    SendToHL(QStringLiteral("DRIVERID:"));
}

QString Core::driverEndedText()
{
    return QStringLiteral("The telescope driver has ended: load the telescope again.");
}

bool Core::driverAvailable()
{
    if (m_rot)
        return true;
    if (m_driverEnded)
        refuseForEndedDriver();
    return false;
}

void Core::refuseForEndedDriver()
{
    m_panel.LBLS = driverEndedText();
    changed();
    Add2Log(m_panel.LBLS);
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
}

void Core::setAscomChooser(std::unique_ptr<AscomChooser> chooser)
{
    m_chooser = std::move(chooser);
}

// ----- Loading ------------------------------------------------------------------------

Core::LoadUnderWay::~LoadUnderWay()
{
    m_core.m_loading = false;
    m_core.changed();
    while (m_core.m_nameQuestionsWaiting > 0) {
        --m_core.m_nameQuestionsWaiting;
        m_core.SendToHL(QStringLiteral("TELESCOPENAME: ") + m_core.TelescopeName);
    }
}

bool Core::LoadTelescopeDefinition(const QString &name)
{
    if (m_loading)
        return false;
    const LoadUnderWay underWay(*this);
    return loadDefinition(name);
}

bool Core::loadDefinition(const QString &nameArgument)
{
    QString name = nameArgument.isNull() ? TelescopeName : nameArgument;
    if (!name.toUpper().endsWith(QLatin1String(".TDF")))
        name += QStringLiteral(".TDF");
    if (name.size() < 6)
        return false;
    if (AntennaMoving)
        StopMoving();
    m_driverEnded = false;

    DEVICEINI.clear();
    m_panel.LBLDriverID.clear();
    m_panel.LBLDriverName.clear();
    MOVEUSINGRADEC = false;
    AZTIMEOUT = 0;
    ELTIMEOUT = 0;
    AZERR = 1.0;
    ELERR = 1.0;
    DELAY = 0;
    changed();

    QString marker;
    QString programPath;
    const auto finally = [this] { giveDriverTheSite(); };
    const auto fail = [&](const QString &description) {
        QString text = QStringLiteral("There was an error loading: ") + programPath +
                       QStringLiteral("\r\n") + description + QStringLiteral("\r\nDriver: ") +
                       programPath;
        if (!marker.isEmpty())
            text += QStringLiteral("\r\nLine: ") + marker + QStringLiteral("\r\n");
        m_panel.LBLS = description;
        changed();
        QString line = text;
        SendToHL(QStringLiteral("MSG: ") +
                 line.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")));
        Add2Log(text);
        Platform::prompter().message(text, Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        finally();
        // What was read of the file has already replaced the old telescope's values: a
        // driver left running would move by a definition that is neither.
        dropDriver();
        return false;
    };

    const QString path =
        resolveFile(::FileRoutines::PathOnly(name).isEmpty() ? TelescopePath + name : name);
    QList<Telescope::KeyItem> items;
    QString readError;
    if (!Telescope::Definition::readKeyItems(path, &items, &readError))
        return fail(readError);

    // A number of the definition within its key's field; a value outside it stops the
    // load as a damaged item does, naming the key and the value.
    QString numberError;
    const auto number = [&numberError](const QString &v, const NumberField &field, double *out) {
        const std::optional<double> x = ReadNumberField(v, field, &numberError);
        if (x)
            *out = *x;
        return x.has_value();
    };
    const auto flagOf = [](const QString &v, bool *out) {
        const std::optional<bool> f = FlagValue(v);
        if (!f)
            return false;
        *out = *f;
        return true;
    };
    const QString typeMismatch = DriverProtocol::errorText(DriverProtocol::kErrTypeMismatch);

    for (const Telescope::KeyItem &item : items) {
        const QString &key = item.key;
        const QString &value = item.value;
        if (key == QLatin1String("ALLOWAZFLIP")) {
            if (!flagOf(value, &ALLOWAZFLIP))
                return fail(typeMismatch);
        } else if (key == QLatin1String("AZERR")) {
            if (!number(value, Fields::angle(u"AZERR"), &AZERR))
                return fail(numberError);
        } else if (key == QLatin1String("ELERR")) {
            if (!number(value, Fields::angle(u"ELERR"), &ELERR))
                return fail(numberError);
        } else if (key == QLatin1String("ELMIN")) {
            if (!number(value, Fields::elevationStart(u"ELMIN"), &ELMIN))
                return fail(numberError);
        } else if (key == QLatin1String("ELRANGE")) {
            if (!number(value, Fields::elevationRange(u"ELRANGE"), &ELRANGE))
                return fail(numberError);
        } else if (key == QLatin1String("AZMIN")) {
            if (!number(value, Fields::azimuthStart(u"AZMIN"), &AZMIN))
                return fail(numberError);
        } else if (key == QLatin1String("AZRANGE")) {
            if (!number(value, Fields::azimuthRange(u"AZRANGE"), &AZRANGE))
                return fail(numberError);
        } else if (key == QLatin1String("EWBW")) {
            if (!number(value, Fields::angle(u"EWBW"), &EWBW))
                return fail(numberError);
        } else if (key == QLatin1String("NSBW")) {
            if (!number(value, Fields::angle(u"NSBW"), &NSBW))
                return fail(numberError);
        } else if (key == QLatin1String("MOTORSEQUENCE")) {
            const std::optional<qint16> seq =
                ReadWholeField<qint16>(value, {u"MOTORSEQUENCE", -32768, 32767}, &numberError);
            if (!seq)
                return fail(numberError);
            MOTORSEQUENCE = *seq;
        } else if (key == QLatin1String("AZTIMEOUT")) {
            if (!number(value, Fields::timeOutSeconds(u"AZTIMEOUT"), &AZTIMEOUT))
                return fail(numberError);
        } else if (key == QLatin1String("ELTIMEOUT")) {
            if (!number(value, Fields::timeOutSeconds(u"ELTIMEOUT"), &ELTIMEOUT))
                return fail(numberError);
        } else if (key == QLatin1String("LATITUDE")) {
            // A connected client keeps the site it gave.
            double latitude = 0;
            if (!number(value, LatitudeField(u"LATITUDE"), &latitude))
                return fail(numberError);
            if (!m_link->isConnected() || !m_clientGaveLatitude) {
                LATITUDE = latitude;
                m_latitudeKnown = true;
            }
        } else if (key == QLatin1String("LONGITUDE")) {
            double longitude = 0;
            if (!number(value, Fields::longitude(u"LONGITUDE"), &longitude))
                return fail(numberError);
            if (!m_link->isConnected() || !m_clientGaveLongitude) {
                LONGITUDE = longitude;
                m_longitudeKnown = true;
            }
        } else if (key == QLatin1String("PARKAZ")) {
            if (!number(value, Fields::azimuth(u"PARKAZ"), &PARKAZ))
                return fail(numberError);
        } else if (key == QLatin1String("PARKEL")) {
            if (!number(value, Fields::elevation(u"PARKEL"), &PARKEL))
                return fail(numberError);
        } else if (key == QLatin1String("DEVICEINI")) {
            DEVICEINI = value;
        } else if (key == QLatin1String("MOVEUSINGRADEC")) {
            if (!flagOf(value, &MOVEUSINGRADEC))
                return fail(typeMismatch);
        } else if (key == QLatin1String("CANTRACK")) {
            if (!flagOf(value, &CANTRACK))
                return fail(typeMismatch);
        } else if (key == QLatin1String("DELAY")) {
            if (!number(value, Fields::delayMs(u"DELAY"), &DELAY))
                return fail(numberError);
        } else if (key == QLatin1String("DRIVER")) {
            // The driver is started, created and connected where the item stands.
            DriverName = value;
            shutDownDriver();
            programPath = Platform::DriverLink::driverProgramPath(DriverName);
            forgetPositions();
            auto link = std::make_unique<Platform::DriverLink>();
            link->setDefaultTimeoutMs(m_driverCallMs);
            connect(link.get(), &Platform::DriverLink::reported, this, &Core::onDriverReport);
            connect(link.get(), &Platform::DriverLink::driverGone, this, &Core::onDriverGone);
            QString startError;
            if (!link->start(DriverName, {}, &startError))
                return fail(startError);
            m_rot = std::move(link);

            marker = QStringLiteral("Set Rot = CreateObject(") + DriverName +
                     QStringLiteral(".clsRotator)");
            const DriverResult created = rotGet(QStringLiteral("Identity"));
            if (!created.ok)
                return fail(created.errorText);
            marker.clear();

            QString deviceIni = DEVICEINI;
            if (driverIsAscom()) {
                const qsizetype bar = deviceIni.indexOf(QLatin1Char('|'));
                QString first = bar < 0 ? deviceIni : deviceIni.left(bar);
                const QString rest = bar < 0 ? QString() : deviceIni.mid(bar);
                if (first.isEmpty() || first.trimmed().toUpper() == QLatin1String("CHOOSER")) {
                    marker = QStringLiteral("Set chsr = CreateObject(DriverHelper.Chooser)");
                    if (!m_chooser)
                        return fail(QStringLiteral("No telescope chooser is available."));
                    marker = QStringLiteral("DeviceIni = chsr.Choose");
                    first = m_chooser->Choose();
                }
                deviceIni = first + rest;
            }

            marker = QStringLiteral("Success = ROT.ConnectToDevice(DeviceIni)");
            // The driver tells why a connection failed on its status channel, before it
            // answers: that channel is given before the connection is asked for (and again
            // with the others below), so the reason reaches the operator and the client.
            rotLet(DriverLink::reportHandleMember(ReportChannel::Status),
                   DriverLink::reportHandle(ReportChannel::Status));
            const quint64 statusBefore =
                m_rot ? m_rot->receiver(ReportChannel::Status)->count() : 0;
            const DriverResult connected = rotCall(QStringLiteral("ConnectToDevice"), {deviceIni});
            if (!connected.ok)
                return fail(connected.errorText);
            if (Platform::isConnectedResult(connected.value)) {
                setStatus(QStringLiteral("Connected to ") + DriverName);
                m_panel.LBLDriverName = QStringLiteral("Driver: ") + DriverName;
                changed();
            } else {
                const QString reason =
                    m_rot && m_rot->receiver(ReportChannel::Status)->count() != statusBefore
                        ? m_rot->lastDriverStatus()
                        : QString();
                setStatus(QStringLiteral("Failed to connect to ") + DriverName);
                m_panel.LBLS = QStringLiteral("Telescope not loaded: failed to connect to ") +
                               DriverName +
                               (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
                changed();
                Add2Log(m_panel.LBLS);
                SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
                dropDriver();
                return false;
            }
        }
    }

    marker = QStringLiteral("ROT.AZreportHandle = txtAzread.hwnd");
    if (!m_rot)
        return fail(DriverProtocol::errorText(DriverProtocol::kErrObjectNotSet));
    const QList<QPair<QString, QVariant>> configuration = {
        {QStringLiteral("AZreportHandle"), DriverLink::reportHandle(ReportChannel::AZ)},
        {QStringLiteral("ELreportHandle"), DriverLink::reportHandle(ReportChannel::EL)},
        {QStringLiteral("ELLimitLowHandle"), DriverLink::reportHandle(ReportChannel::ELLimitLow)},
        {QStringLiteral("ELLimitHighHandle"), DriverLink::reportHandle(ReportChannel::ELLimitHigh)},
        {QStringLiteral("AZLimitLowHandle"), DriverLink::reportHandle(ReportChannel::AZLimitLow)},
        {QStringLiteral("AZLimitHighHandle"), DriverLink::reportHandle(ReportChannel::AZLimitHigh)},
        {QStringLiteral("StatusReportHandle"), DriverLink::reportHandle(ReportChannel::Status)},
        {QStringLiteral("ParkAz"), PARKAZ},
        {QStringLiteral("ParkEL"), PARKEL},
        {QStringLiteral("ELTimeOutSeconds"), ELTIMEOUT},
        {QStringLiteral("AZTimeOutSeconds"), AZTIMEOUT},
        {QStringLiteral("ELmin"), ELMIN},
        {QStringLiteral("AZmin"), AZMIN},
        {QStringLiteral("AZrange"), AZRANGE},
        {QStringLiteral("ELrange"), ELRANGE},
        {QStringLiteral("AZerror"), AZERR},
        {QStringLiteral("ELerror"), ELERR},
    };
    for (const auto &[member, value] : configuration) {
        const DriverResult r = rotLet(member, value);
        if (!r.ok)
            return fail(r.errorText);
    }

    m_panel.txtAZErr = PlainNumberText(AZERR);
    m_panel.txtELerr = PlainNumberText(ELERR);
    const DriverResult identity = rotGet(QStringLiteral("Identity"));
    if (!identity.ok)
        return fail(identity.errorText);
    m_panel.LBLDriverID = identity.value.toString();
    SendToHL(QStringLiteral("DRIVERID:") + m_panel.LBLDriverID);
    m_panel.mnuUnloadTelescopeVisible = true;

    helperLet(QStringLiteral("LNG"), LONGITUDE);
    helperLet(QStringLiteral("lat"), LATITUDE);
    m_panel.LBLLat = QStringLiteral("Lat: ") +
                     LatLng::FormatLatitude(helperGet(QStringLiteral("lat")).toDouble());
    m_panel.LBLLng = QStringLiteral("Lng: ") +
                     LatLng::FormatLongitude(helperGet(QStringLiteral("LNG")).toDouble());

    TelescopePath = ::FileRoutines::PathOnly(path);
    saveSetting(QStringLiteral("TelescopePath"), TelescopePath);
    Add2Log(QStringLiteral("Loaded Telescope: ") + path);

    QString loadedName = ::FileRoutines::FileNameOnly(name);
    if (loadedName.right(4).toUpper() == QLatin1String(".TDF"))
        loadedName.chop(4);
    TelescopeName = loadedName;
    m_panel.txtRAin.clear();
    m_panel.txtDECLin.clear();
    m_panel.txtRA.clear();
    m_panel.txtDECL.clear();
    saveSetting(QStringLiteral("DefaultTelescope"), TelescopeName);

    TelescopeLoaded = true;
    startMotionWatch();
    m_panel.mnuManualMoveEnabled = true;
    m_panel.LBLS = QStringLiteral("Telescope Loaded.");
    m_panel.LBLTelName = loadedName;
    m_panel.mnuMoveAZEnabled = !MOVEUSINGRADEC;
    m_panel.mnuMoveELEnabled = !MOVEUSINGRADEC;
    m_panel.mnuManualAZELEnabled = !MOVEUSINGRADEC;
    changed();
    finally();
    return true;
}

void Core::UnloadTelescope()
{
    m_panel.LBLS = QStringLiteral("Unloading Telescope from Control Point....");
    m_driverEnded = false;
    changed();
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    cmdStopTasks_Click();
    m_panel.ShapeMoving = Lamp::Black;
    shutDownDriver();
    // A run a client started while the stop above waited for the driver cannot go on
    // without it.
    if (RunningTasks || RunningImmediate)
        cmdStopTasks_Click();
    m_panel.LBLS = QStringLiteral("Telescope Unloaded.");
    m_panel.LBLTelName = QStringLiteral("Telescope Not Loaded");
    m_panel.LBLDriverName.clear();
    m_panel.LBLDriverID.clear();
    TelescopeName = QStringLiteral("NONE");
    TelescopeLoaded = false;
    forgetPositions();
    changed();
    SendToHL(QStringLiteral("DRIVERID:") + m_panel.LBLDriverID);
    yieldOnce();
    m_panel.mnuManualMoveEnabled = false;
    m_panel.mnuUnloadTelescopeVisible = false;
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    m_panel.cmdRunTasksVisible = false;
    changed();
    setStatus(QStringLiteral("Driver unloaded."));
}

void Core::mnuLoadTelescope_Click()
{
    // The menu item is greyed while a load runs; a click that came before is void too.
    if (m_loading)
        return;
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString file = Platform::prompter().openFileName(
        QStringLiteral("Load Telescope Definition File"), folder,
        QStringLiteral("Telescope Definition File (*.tdf *.TDF)"));
    if (file.isEmpty() || m_loading)
        return;
    TelescopeLoaded = LoadTelescopeDefinition(file);
    changed();
}

void Core::mnuLoadTelescopeOnStartUp_Click()
{
    LoadTelescopeOnStartUp = !LoadTelescopeOnStartUp;
    saveFlag(QStringLiteral("LoadTelescopeOnStartUp"), LoadTelescopeOnStartUp);
    changed();
}

void Core::mnuUnloadTelescope_Click()
{
    if (m_rot)
        UnloadTelescope();
}

void Core::onDriverGone(const QString &text)
{
    // What the driver said last often tells why it ended (a signal, a lost device).
    const QString last = m_rot ? m_rot->lastDriverStatus() : QString();
    Add2Log(last.isEmpty() ? text : text + QStringLiteral(" Its last report: ") + last);
    // From here on there is no driver: nothing is commanded, read or shown through it
    // until a telescope is loaded again. The link itself may still be inside a call that
    // is unwinding; it is kept, silent, rather than deleted under it.
    if (m_rot) {
        m_rot->disconnect(this);
        m_endedDrivers.push_back(std::move(m_rot));
    }
    m_driverEnded = true;
    // The status channel has told the client already; a run waiting on the driver ends
    // here instead of stepping through the list with a driver that cannot answer.
    if (RunningTasks || RunningImmediate)
        cmdStopTasks_Click();
    forgetPositions();
    noTelescopeLoaded();
    m_panel.LBLS = driverEndedText();
    changed();
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
}

// ----- Report boxes -------------------------------------------------------------------

void Core::onDriverReport(ReportChannel channel, const QString &text)
{
    switch (channel) {
    case ReportChannel::AZ:
        txtAzread_Change(text);
        break;
    case ReportChannel::EL:
        txtELread_Change(text);
        break;
    case ReportChannel::Status:
        // What the driver says goes to the client and the window; failures among it are
        // on record too.
        if (!text.isEmpty())
            Add2Log(QStringLiteral("Status received from Driver: ") + text);
        setStatus(text);
        break;
    default:
        limit_Change(channel, text);
        break;
    }
}

void Core::txtAzread_Change(const QString &text)
{
    m_panel.txtAzread = text;
    if (text == QLatin1String("wait"))
        return;
    txtAZ_Change(text);
    Add2Log(QStringLiteral("AZ received from Driver: ") + text);
    ReadTickCount = 0;
}

void Core::txtELread_Change(const QString &text)
{
    m_panel.txtELread = text;
    if (text == QLatin1String("wait"))
        return;
    txtEL_Change(text);
    Add2Log(QStringLiteral("EL received from Driver: ") + text);
    ReadTickCount = 0;
}

namespace {

// A position the driver reported, within its field; nullopt (and the reason) when it is no
// position the antenna can have.
std::optional<double> reportedPosition(const QString &text, bool azimuth, QString *error)
{
    // The whole text is the number: a device's answer that is no number ("nan", an error
    // word) is no position, never the 0 its leading digits would give.
    return ReadExactNumberField(text,
                                azimuth ? Fields::azimuth(u"AZ reported by the driver")
                                        : Fields::elevation(u"EL reported by the driver"),
                                error);
}

} // namespace

void Core::txtAZ_Change(const QString &text)
{
    QString error;
    const std::optional<double> az = reportedPosition(text, true, &error);
    if (!az) {
        positionRefused(true, error);
        return;
    }
    m_azRefused = false;
    m_panel.txtAZ = text;
    changed();
    m_azKnown = true;
    m_positionEverRead = true;
    m_watch.reading(MotionWatch::AZ, *az, watchNowMs());
    m_azPasser.offer(text);
    axisPositionKnown(true, *az);
}

void Core::txtEL_Change(const QString &text)
{
    QString error;
    const std::optional<double> el = reportedPosition(text, false, &error);
    if (!el) {
        positionRefused(false, error);
        return;
    }
    m_elRefused = false;
    m_panel.txtEL = text;
    changed();
    m_elKnown = true;
    m_positionEverRead = true;
    m_watch.reading(MotionWatch::EL, *el, watchNowMs());
    m_elPasser.offer(text);
    axisPositionKnown(false, *el);
}

void Core::positionRefused(bool azimuth, const QString &message)
{
    // Whatever the axis showed before is not where it stands now.
    positionUnknown(azimuth);
    // A driver that keeps sending the same kind of answer (every poll) is told about once,
    // until the axis reports a position again.
    bool &told = azimuth ? m_azRefused : m_elRefused;
    if (told)
        return;
    told = true;
    m_lastRefusal = message;
    m_panel.LBLS = message;
    changed();
    Add2Log(message);
    SendToHL(QStringLiteral("MSG: ") + message);
}

void Core::passAZ(const QString &text)
{
    // Only texts that passed txtAZ_Change come here.
    const double v = reportedPosition(text, true, nullptr).value_or(ActualAZ);
    if (v == ActualAZ && !m_azUntold)
        return;
    ActualAZ = v;
    m_azUntold = false;
    if (m_link->isConnected())
        SendAZtoHL();
    const TaskPtr task = currentTask();
    if (task && m_admin1->Connected()) {
        const int channel = ToInteger<int>(task->TrendmillAZChannel().toNumber());
        if (channel > 0)
            m_admin1->SendMsgToTrendmill(QStringLiteral("MSGDATA:") + QString::number(channel) +
                                         text);
    }
}

void Core::passEL(const QString &text)
{
    const double v = reportedPosition(text, false, nullptr).value_or(ActualEL);
    if (v == ActualEL && !m_elUntold)
        return;
    ActualEL = v;
    m_elUntold = false;
    if (m_link->isConnected())
        SendELtoHL();
    const TaskPtr task = currentTask();
    if (task && m_admin1->Connected()) {
        const int channel = ToInteger<int>(task->TrendmillELChannel().toNumber());
        if (channel > 0)
            m_admin1->SendMsgToTrendmill(QStringLiteral("MSGDATA:") + QString::number(channel) +
                                         text);
    }
}

void Core::limit_Change(ReportChannel channel, const QString &text)
{
    const bool on = text.toUpper() == QLatin1String("ON") || text == QLatin1String("1");
    const char *what = nullptr;
    switch (channel) {
    case ReportChannel::AZLimitHigh:
        m_panel.txtLimitAZHigh = text;
        m_panel.limitAZHighOn = on;
        what = "AZ Upper Limit ";
        break;
    case ReportChannel::AZLimitLow:
        m_panel.txtLimitAZlow = text;
        m_panel.limitAZLowOn = on;
        what = "AZ Lower Limit ";
        break;
    case ReportChannel::ELLimitHigh:
        m_panel.txtLimitELhigh = text;
        m_panel.limitELHighOn = on;
        what = "EL Upper Limit ";
        break;
    case ReportChannel::ELLimitLow:
        m_panel.txtLimitELlow = text;
        m_panel.limitELLowOn = on;
        what = "EL Lower Limit ";
        break;
    default:
        return;
    }
    changed();
    SendToHL(QStringLiteral("MSG:") + QLatin1String(what) +
             (on ? QStringLiteral("Reached") : QStringLiteral("Cleared")));
}

void Core::setStatus(const QString &text)
{
    m_panel.txtStatus = text;
    changed();
    txtStatus_Change(text);
}

void Core::txtStatus_Change(const QString &text)
{
    if (m_link->isConnected())
        SendToHL(QStringLiteral("MSG: ") + text);
    if (text.contains(QLatin1String("MOVING: FALSE"))) {
        m_panel.ShapeMoving = Lamp::Black;
        changed();
    } else if (text.contains(QLatin1String("MOVING: TRUE"))) {
        m_panel.ShapeMoving = Lamp::Green;
        changed();
    }
}

void Core::txtAZin_Enter(const QString &text)
{
    m_panel.txtAZin = text;
    if (const std::optional<double> az = typedNumber(text, Fields::azimuth(u"Requested AZ")))
        RequestedAZ = *az;
}

void Core::txtELin_Enter(const QString &text)
{
    m_panel.txtELin = text;
    if (const std::optional<double> el = typedNumber(text, Fields::elevation(u"Requested EL")))
        RequestedEL = *el;
}

void Core::setAllowedErrorTexts(const QString &azErr, const QString &elErr)
{
    m_panel.txtAZErr = azErr;
    m_panel.txtELerr = elErr;
}

// ----- Reads and stop -----------------------------------------------------------------

void Core::ReadAZ()
{
    if (!m_rot)
        return;
    readAxisPosition(true);
}

void Core::ReadEL()
{
    if (!m_rot)
        return;
    yieldOnce();
    readAxisPosition(false);
}

bool Core::readAxisPosition(bool azimuth, bool probe)
{
    // A driver that leaves reads unanswered is asked by the watch alone until it answers
    // again: every other read would hold its caller for a whole deadline.
    if (m_readsUnanswered && !probe) {
        positionUnknown(azimuth);
        return false;
    }
    const int timeoutMs = std::min(kWatchReadCallMs, m_driverCallMs);
    // The position itself comes as the driver's report, before its reply. What the reply
    // holds is only what the driver keeps: before its device has answered, that is the
    // position last commanded (or nothing), which is no position of the antenna.
    const DriverResult r = rotGet(azimuth ? QStringLiteral("AZ") : QStringLiteral("EL"), timeoutMs);
    if (!r.ok || !r.value.isValid())
        positionUnknown(azimuth);
    // "Not responding" is said of a driver that does not answer, once until it answers
    // again; a driver that answers while its device is silent leaves the axis unknown.
    const bool answered = r.ok || r.errorNumber != DriverProtocol::kErrNoReply;
    if (answered) {
        if (m_readsUnanswered && m_rot) {
            m_readsUnanswered = false;
            Add2Log(QStringLiteral("The driver answers read requests again."));
        }
    } else if (!m_readsUnanswered && m_rot) {
        m_readsUnanswered = true;
        Add2Log(QStringLiteral("Exceeded read timeout: ") + PlainNumberText(timeoutMs / 1000) +
                QStringLiteral(" sec.s"));
        SendToHL(QStringLiteral("MSG:Telescope Driver is not responding to read request."));
    }
    return answered;
}

void Core::positionUnknown(bool azimuth)
{
    m_watch.lost(azimuth ? MotionWatch::AZ : MotionWatch::EL);
    bool &known = azimuth ? m_azKnown : m_elKnown;
    if (!known)
        return;
    known = false;
    (azimuth ? m_azUntold : m_elUntold) = true;
    (azimuth ? m_panel.txtAZ : m_panel.txtEL).clear();
    m_panel.txtRA.clear();
    m_panel.txtDECL.clear();
    changed();
}

void Core::axisPositionKnown(bool azimuth, double degrees)
{
    (azimuth ? m_azKnown : m_elKnown) = true;
    AxisRequest &requested = azimuth ? RequestedAZ : RequestedEL;
    if (requested.isSet())
        return;
    requested = degrees;
    QString &box = azimuth ? m_panel.txtAZin : m_panel.txtELin;
    box = NumberPicture::format(degrees, QStringLiteral("0.00"));
    changed();
    // The client shows the requested position too: it is the antenna's now, not 0.
    if (m_link->isConnected())
        SendToHL((azimuth ? QStringLiteral("TAZ:") : QStringLiteral("TEL:")) + box);
}

void Core::forgetPositions()
{
    m_azKnown = false;
    m_elKnown = false;
    m_azRefused = false;
    m_elRefused = false;
    m_azUntold = true;
    m_elUntold = true;
    RequestedAZ.forget();
    RequestedEL.forget();
    m_panel.txtAZin.clear();
    m_panel.txtELin.clear();
    m_panel.txtAZ.clear();
    m_panel.txtEL.clear();
    m_panel.txtRA.clear();
    m_panel.txtDECL.clear();
    m_driverCannotTrack = false;
    // A new antenna (or none): nothing is expected of it, nothing it did is held against it.
    m_watch = MotionWatch();
    m_watch.setErrorBox(AZERR, ELERR);
    m_readsUnanswered = false;
    m_toldUnchecked = false;
    m_positionEverRead = false;
    m_stopUnconfirmed = false;
    m_alarm.clear();
    changed();
}

void Core::runPark()
{
    const quint64 run = m_runGeneration;
    const quint64 stops = m_stopCount;
    const auto interrupted = [this, run, stops] {
        return runChangedSince(run) || stops != m_stopCount;
    };
    if (!beginMove(QStringLiteral("Park Error: ")))
        return;
    // The park is a move to the park position like any other: watched on its way and
    // judged where it ends. (A mount that parks at a position of its own says so with
    // AtPark; that is where its arrival is to be taken from.)
    expectMove(MotionWatch::AZ, PARKAZ);
    expectMove(MotionWatch::EL, PARKEL);
    m_parkUnderWay = true;
    const auto parkOver = qScopeGuard([this] { m_parkUnderWay = false; });
    const DriverResult parked = rotCall(QStringLiteral("Park"), {}, moveCallMs());
    if (!parked.ok) {
        expectStandingAll();
        // A stop while the driver parks ends its call short: that is the stop, not a fault.
        if (!interrupted())
            parkFailed(parked.errorText);
        return;
    }
    ++m_movesCommanded;
    Platform::waitUntil(interrupted, kParkSettleMs);
    // A wait that ran out has said so and stopped the antenna and the run; one that ended
    // away from the park position has said so too.
    if (interrupted())
        return;
    waitForHalted(true, true);
}

void Core::parkFailed(const QString &why)
{
    m_panel.LBLS = QStringLiteral("Park Error: ") + why;
    changed();
    Add2Log(m_panel.LBLS);
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
}

void Core::stopNotConfirmed(const QString &why)
{
    m_stopUnconfirmed = true;
    // It holds the status line until the next command: nothing that follows (the end of
    // the run) may make it look like a normal stop.
    sayAlarm(QStringLiteral("Stop Error: ") + why +
             QStringLiteral(" The stop was not confirmed: the antenna may still be moving."));
}

void Core::StopMoving()
{
    ++m_stopCount;
    // From here the antenna is to stand; the watch holds it to that, and stops it again
    // when it goes on moving.
    expectStandingAll();
    if (!m_rot)
        return;
    m_stopUnconfirmed = false;
    // A stop is not left waiting as long as other calls: when the driver does not confirm
    // it soon, the operator and the client must know at once that the antenna may go on.
    // The call itself may end long after its deadline (the clock's reads wait inside it
    // when the driver hangs), so the deadline is told when it passes.
    bool told = false;
    const int stopMs = std::min(kStopCallMs, m_driverCallMs);
    const QPointer<Platform::DriverLink> link(m_rot.get());
    const quint64 confirmedEnds = m_confirmedDriverEnds;
    const DriverResult r =
        m_rot->call(QStringLiteral("StopMoving"), {}, stopMs, [this, &told, stopMs] {
            told = true;
            stopNotConfirmed(
                QStringLiteral("The driver did not answer within %1 s.").arg(stopMs / 1000));
        });
    // The driver this stop went to was ended meanwhile (another telescope loaded, or the
    // telescope unloaded): a ShutDown it confirmed has stopped the antenna. Whatever
    // driver is loaded now was not asked, and its Halted says nothing of this stop.
    if (link != m_rot.get()) {
        if (!r.ok && !told && m_confirmedDriverEnds == confirmedEnds)
            stopNotConfirmed(r.errorText);
        return;
    }
    if (!r.ok) {
        if (!told)
            stopNotConfirmed(r.errorText);
        return;
    }
    if (told) {
        // The driver had begun the stop before it was withdrawn, and carried it out.
        m_stopUnconfirmed = false;
        sayAlarm(QStringLiteral("Stop confirmed late by the driver."));
    }
    const DriverResult halted = rotGet(QStringLiteral("Halted"), stopMs);
    if (halted.ok)
        AntennaMoving = !Platform::isTrueValue(halted.value);
    m_azPasser.clearBusy();
    m_elPasser.clearBusy();
}

bool Core::driverIsAscom() const
{
    return DriverName.size() > 5 && DriverName.startsWith(QLatin1String("ASCOM"));
}

} // namespace ControlPoint
