/*
 * Moves an observer's place, time zone, daylight-saving rule and elevation between observer files,
 * the dialog, the host and the current view. The host holds the latitude, longitude and zone,
 * while this object keeps the location text, elevation and rule. LoadObserver fills both from a
 * file, and applyToView copies them into the view, then renews the time bias, caption and sidereal
 * time. The dialog is opened through runDialog, both from the menu and at first use.
 */
#include "observer/ObserverWindow.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "observer/FormObserver.h"
#include "observer/ObserverFile.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/LatLng.h"
#include "text/NumberText.h"

#include <cmath>

namespace {

// Shorter stored horizon paths come from old files that named no real profile.
constexpr qsizetype kMinHorizonPathLength = 26;

// Takes a rule index to the nearest whole number, so 2.6 gives 3. A value that is not finite or
// does not fit 16 bits gives 0 instead of an overflowing conversion.
qint16 roundToInt16(double v)
{
    if (!std::isfinite(v) || v < -32768.0 || v > 32767.0)
        return 0;
    return ToInteger<qint16>(std::nearbyint(v));
}

} // namespace

ObserverWindow::ObserverWindow(ObserverHost &host) : m_host(host)
{
}

void ObserverWindow::LoadObserver(const QString &path, bool noRefresh, bool nothingInUse)
{
    QStringList values;
    QString error;
    ObserverFile::Observer read;
    // Every value is read and checked before anything is applied, so a damaged file
    // leaves the observer as it was.
    if (!ObserverFile::readValues(path, &values, &error) ||
        !ObserverFile::decodeValues(values, &read, &error)) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the observer file:\r\n") + path +
                QStringLiteral("\r\n") + error,
            Platform::MsgButtons::Ok);
        if (!noRefresh)
            m_host.RefreshView();
        return;
    }
    using namespace ObserverFile;
    // A file that ends after its third value keeps the location text in use, but an empty fourth
    // value clears it.
    if (read.hasLocation)
        oBLocation = read.location;

    // When the path is too short or its file is gone, no horizon is loaded and the rest of the
    // observer is still taken.
    if (read.horizonFile.size() >= kMinHorizonPathLength &&
        FileRoutines::FileExists(read.horizonFile))
        m_host.LoadHorizonFile(read.horizonFile);

    // A line left out keeps the value in use: the place is never moved to 0/0 because
    // one line of the file is damaged.
    ViewRecord &view = m_host.currentView();
    if (read.took(kElevationLine))
        oElevation = read.elevation;
    if (read.took(kLongitudeLine))
        m_host.ObserverLongitude() = read.longitude;
    if (read.took(kLatitudeLine))
        m_host.ObserverLatitude() = read.latitude;

    if (read.took(kRuleLine))
        view.DSTRule = roundToInt16(read.rule);
    // The dialog shows and keeps the window's own rule: it is the file's, or OK (and
    // Keep As Default) would write rule 0 over the observer's real one.
    oDSTRule = view.DSTRule;
    // Copied from the host and not from `read`, whose field is 0 for a line left out; this way the
    // view gets the value kept in use.
    view.Latitude = m_host.ObserverLatitude();
    view.Longitude = m_host.ObserverLongitude();

    if (read.took(kTimeZoneLine))
        m_host.ObserverTimeZone() = read.timeZone;
    view.TimeZone = m_host.ObserverTimeZone();
    m_host.TimeZone() = m_host.ObserverTimeZone();

    // Runs once the view has its new rule and zone, so that the bias is not renewed with the
    // previous observer's values still in place.
    ModuleHorizel::UpdateTZBias();
    if (!read.leftOut.isEmpty()) {
        QString text;
        // The values are collected after the load, so the message names what the program now
        // computes with, not the zeros that `read` holds for damaged lines.
        if (nothingInUse) {
            Observer taken;
            taken.latitude = m_host.ObserverLatitude();
            taken.longitude = m_host.ObserverLongitude();
            taken.timeZone = m_host.ObserverTimeZone();
            taken.rule = view.DSTRule;
            taken.elevation = oElevation;
            text = startUpLeftOutMessage(path, read, taken);
        } else {
            text = leftOutMessage(path, read);
        }
        Platform::prompter().message(text, Platform::MsgButtons::Ok);
    }
    if (!noRefresh)
        m_host.RefreshView();
}

// Only the location text, elevation and rule come from `other`. Latitude, longitude and zone are
// taken from this window's own host, so they must be set there before the call.
void ObserverWindow::takeObserverOf(const ObserverWindow &other, bool noRefresh)
{
    oBLocation = other.oBLocation;
    oElevation = other.oElevation;
    oDSTRule = other.oDSTRule;
    m_host.TimeZone() = m_host.ObserverTimeZone();
    applyToView(noRefresh);
}

QString ObserverWindow::observerCaption() const
{
    const bool west = m_host.DisplayWest();
    const double lng = m_host.ObserverLongitude();
    // A stored west longitude of 330 is shown as 30 with the E suffix.
    const QString l = LatLng::FormatLngDMS(west ? lng : 360.0 - lng);
    const QString s = west ? QStringLiteral(" W   TZ: ") : QStringLiteral(" E   TZ: ");
    return oBLocation + QStringLiteral("   Lat: ") +
           LatLng::FormatLatDMS(m_host.ObserverLatitude()) + QStringLiteral("   Lng: ") + l + s +
           PlainNumberText(m_host.ObserverTimeZone());
}

void ObserverWindow::UpdateObserverLabel()
{
    m_host.setObserverCaption(observerCaption());
}

// A function set in m_runDialog replaces the modal dialog and receives `prepare` to run itself.
// Otherwise `prepare` must run before exec, which does not return until the dialog is closed.
void ObserverWindow::runDialog(const std::function<void(FormObserver &)> &prepare)
{
    if (m_runDialog) {
        m_runDialog(*this, prepare);
        return;
    }
    FormObserver dialog(*this, m_host.dialogParent());
    if (prepare)
        prepare(dialog);
    dialog.exec();
}

void ObserverWindow::MnuObserver_Click()
{
    // The clock's state is noted before the dialog opens and put back last. The dialog's result is
    // not looked at, so the view is renewed after a cancel too.
    const bool clockWasOn = m_host.clockEnabled();
    runDialog({});

    applyToView();
    m_host.setClockEnabled(clockWasOn);
}

void ObserverWindow::applyToView(bool noRefresh)
{
    ViewRecord &view = m_host.currentView();
    view.TimeZone = m_host.ObserverTimeZone();
    view.Longitude = m_host.ObserverLongitude();
    view.Latitude = m_host.ObserverLatitude();
    view.DSTRule = oDSTRule;
    ModuleHorizel::UpdateTZBias();

    // With RealTime set, the time is the local clock plus TZBias, which is why UpdateTZBias comes
    // first; otherwise the view's own date is kept. CalcLST likewise needs the longitude copied
    // above.
    const double utNow = m_host.workingView().RealTime != 0
                             ? m_host.localClockNow() + ModuleHorizel::TZBias
                             : view.ViewDate;
    UpdateObserverLabel();
    m_host.currentView().LMST = ModuleHorizel::CalcLST(utNow, m_host.currentView().Longitude);
    m_host.setLmstCaption(ModuleHorizel::Hours2HMS(m_host.currentView().LMST));
    m_host.requestFullRedraw();
    if (!noRefresh)
        m_host.RefreshView();
}

void ObserverWindow::askFirstUseLocation()
{
    runDialog([](FormObserver &dialog) { dialog.prepareFirstUse(); });
}
