/*
 * Carries out the display menu commands and keeps three places in step: the check marks, the
 * settings and the current view's record. A typical command flips its mark, copies the result to
 * the view, the settings or both, tells the host through changed() and asks for a redraw.
 * UpdateOptionChecks works the other way and loads marks from the view and settings. Since most
 * commands flip the mark and not the stored value, the marks must be refreshed when another view
 * becomes current.
 */
#include "settings/DisplayOptions.h"

#include "platform/Prompter.h"
#include "settings/SettingsIO.h"
#include "settings/SettingsValues.h"

#include <QFile>

namespace {

bool fileReadable(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Backslashes are turned round in a copy, so the stored path keeps its own form.
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(local);
    // Really opening the file also catches one that exists but may not be read. The QFile closes
    // it on return.
    return file.open(QIODevice::ReadOnly);
}

} // namespace

DisplayOptions::DisplayOptions(MainSettings &settings, ViewSet &views, OptionsHost &host)
    : m_settings(settings), m_views(views), m_host(host)
{
}

void DisplayOptions::redraw()
{
    m_host.RefreshView();
}

void DisplayOptions::changed()
{
    m_host.optionChecksChanged();
}

// Brings marks and settings in line with the current view. Values move both ways: some view flags
// go to marks, others, such as ShowStars and ShowMoon, go straight to the settings.
void DisplayOptions::UpdateOptionChecks()
{
    const ViewRecord &view = m_views.current();
    checks.mnuShowBeam = isSet(view.ShowBeam);
    checks.mnuShowGrid = isSet(view.ShowGrid);
    m_settings.ShowStars = isSet(view.ShowStars);
    checks.mnuShowSources = isSet(view.ShowSource);
    m_settings.ShowMeridian = isSet(view.ShowMeridian);
    checks.MnuShowHorizon = isSet(view.ShowHorizon);
    m_settings.ShowGalacticEquator = isSet(view.ShowGalacticEquator);
    m_settings.ShowJupiter = isSet(view.ShowJupiter);
    m_settings.ShowSun = isSet(view.ShowSun);
    m_settings.ShowMoon = isSet(view.ShowMoon);
    checks.mnuShowBackground = isSet(view.ShowBackground);
    checks.mnuShowPulsars = isSet(view.ShowPulsars);

    // From here on the source is the settings and not the view, so these options are the same
    // whichever view is current.
    checks.mnuStopTasksOnDisconnect = m_settings.StopTasksWhenDisconnected;
    checks.mnuShowGalacticGrid = m_settings.ShowGalGrid;
    checks.mnuShowEL = m_settings.ShowELGrid;
    checks.mnuShowAZ = m_settings.ShowAZGrid;
    checks.mnuDomeRADEC = m_settings.ShowDomeRADEC;
    checks.mnuDomeALTAZ = m_settings.ShowDomeALTAZ;
    checks.mnuShowLabels = m_settings.ShowLabels;
    checks.mnuDomeBackground = m_settings.DomeBackground;
    checks.mnuConnectToScopeOnStartUp = m_settings.ConnectToScopeOnStartUp;

    // Only the exact text keeps month-first; whatever else was stored becomes day-first
    // and is written back.
    if (m_settings.DateFormat == QLatin1String(kDateMMDD))
        mnuMMDDYYYY();
    else
        mnuDDMMYYYY();

    checks.mnuUseHorizonFile = m_settings.UseHorizonFile;
    checks.mnuKeepAlogs = m_settings.KeepAlogs;

    // Called for their side effects: each sets both marks and the caption as a matching set.
    if (m_settings.TransitsAt)
        mnuTransitsAt();
    else
        mnuTransitsIn();
    changed();
}

void DisplayOptions::mnuShowSources()
{
    checks.mnuShowSources = !checks.mnuShowSources;
    // Kept only in the view record, so other views are not affected; mnuShowPulsars below stores
    // its state in the settings as well.
    m_views.current().ShowSource = toFlag(checks.mnuShowSources);
    changed();
    redraw();
}

void DisplayOptions::mnuShowPulsars()
{
    checks.mnuShowPulsars = !checks.mnuShowPulsars;
    m_settings.ShowPulsars = checks.mnuShowPulsars;
    m_views.current().ShowPulsars = toFlag(checks.mnuShowPulsars);
    changed();
    redraw();
}

void DisplayOptions::mnuShowBackground()
{
    // The file is tested only when switching on, so the background can still be switched off after
    // its file has gone. On refusal, mark, view and settings stay as they were.
    if (!checks.mnuShowBackground && !fileReadable(m_settings.BackgroundFile)) {
        Platform::prompter().message(QString::fromLatin1(kNoBackgroundMessage));
        return;
    }
    checks.mnuShowBackground = !checks.mnuShowBackground;
    m_views.current().ShowBackground = toFlag(checks.mnuShowBackground);
    m_settings.ShowBackground = checks.mnuShowBackground;
    // The picture stays loaded; only its colour scheme follows the switch.
    if (checks.mnuShowBackground)
        m_host.LoadBackgroundColors();
    else
        SettingsIO::GetColorDefaults(m_settings, m_host);
    changed();
    redraw();
}

void DisplayOptions::MnuShowHorizon()
{
    checks.MnuShowHorizon = !checks.MnuShowHorizon;
    ViewRecord &view = m_views.current();
    view.ShowHorizon = toFlag(checks.MnuShowHorizon);
    // The setting is taken from the view's flag, so the two agree after each switch.
    m_settings.ShowHorizon = isSet(view.ShowHorizon);
    changed();
    redraw();
}

void DisplayOptions::mnuShowGrid()
{
    checks.mnuShowGrid = !checks.mnuShowGrid;
    m_views.current().ShowGrid = toFlag(checks.mnuShowGrid);
    changed();
    redraw();
}

void DisplayOptions::mnuShowEL()
{
    checks.mnuShowEL = !checks.mnuShowEL;
    // The grid switches for elevation, azimuth and galactic coordinates live in the settings alone
    // and so hold for all views.
    m_settings.ShowELGrid = checks.mnuShowEL;
    changed();
    redraw();
}

void DisplayOptions::mnuShowAZ()
{
    checks.mnuShowAZ = !checks.mnuShowAZ;
    m_settings.ShowAZGrid = checks.mnuShowAZ;
    changed();
    redraw();
}

void DisplayOptions::mnuShowGalacticGrid()
{
    checks.mnuShowGalacticGrid = !checks.mnuShowGalacticGrid;
    m_settings.ShowGalGrid = checks.mnuShowGalacticGrid;
    changed();
    redraw();
}

void DisplayOptions::mnuShowDomeView()
{
    checks.mnuShowDomeView = !checks.mnuShowDomeView;
    // UpdateOptionChecks does not touch this mark, so the dome view stays on or off when the marks
    // are reloaded.
    DomeViewOn = checks.mnuShowDomeView;
    changed();
    redraw();
}

void DisplayOptions::mnuShowBeam()
{
    // The flag decides, not the check mark; everything else follows the flag.
    m_settings.ShowBeam = !m_settings.ShowBeam;
    checks.mnuShowBeam = m_settings.ShowBeam;
    ViewRecord &view = m_views.current();
    view.ShowBeam = toFlag(m_settings.ShowBeam);
    // The command for placing the beam is offered only while the beam is shown.
    checks.mnuPlaceBeamVisible = m_settings.ShowBeam;
    // Switching the beam in either direction also saves both beam widths, although they do not
    // change here.
    SettingsIO::saveSetting(QStringLiteral("NsBw"), SettingsValues::numberText(m_settings.NsBw));
    SettingsIO::saveSetting(QStringLiteral("EwBw"), SettingsValues::numberText(m_settings.EwBw));
    changed();
    // Zooms to the limits the view already has, so the visible area is meant to stay the same.
    m_host.ZoomTo(view.RA1, view.RA2, view.Dec1, view.Dec2);
    redraw();
}

void DisplayOptions::mnuShowEphem()
{
    // The mark itself is the only state this command changes; neither the settings nor the view
    // record holds a copy here.
    checks.mnuShowEphem = !checks.mnuShowEphem;
    changed();
    redraw();
}

void DisplayOptions::mnuCenterOnMeridian()
{
    checks.mnuCenterOnMeridian = !checks.mnuCenterOnMeridian;
    m_settings.CenterOnMeridian = checks.mnuCenterOnMeridian;
    // Centring on the meridian and on the beam exclude each other: switching one on clears the
    // mark and setting of the other. Switching one off does not bring the other back, so both may
    // be off.
    if (m_settings.CenterOnMeridian) {
        m_host.SetViewtoMeridian();
        checks.mnuCenterOnBeam = false;
        m_settings.CenterOnBeam = false;
    }
    changed();
}

void DisplayOptions::mnuCenterOnBeam()
{
    checks.mnuCenterOnBeam = !checks.mnuCenterOnBeam;
    m_settings.CenterOnBeam = checks.mnuCenterOnBeam;
    if (m_settings.CenterOnBeam) {
        // The view is moved at once, only when switching on; switching off leaves it where it is.
        m_host.SetViewtoBeam();
        checks.mnuCenterOnMeridian = false;
        m_settings.CenterOnMeridian = false;
    }
    changed();
}

void DisplayOptions::mnuRADEChhmmss()
{
    checks.mnuRADEChhmmss = !checks.mnuRADEChhmmss;
    // Only the mark and the setting change; unlike the grid commands, this one asks for no redraw.
    m_settings.ShowRADEChhmmss = checks.mnuRADEChhmmss;
    changed();
}

void DisplayOptions::mnuALTAZhhmmss()
{
    checks.mnuALTAZhhmmss = !checks.mnuALTAZhhmmss;
    m_settings.ShowALTAZhhmmss = checks.mnuALTAZhhmmss;
    changed();
}

// The one place where the date order is set. It keeps the two marks opposite, gives the date
// picker the matching format and saves the setting at once, so callers need no further step.
void DisplayOptions::setDateFormat(bool monthFirst)
{
    m_settings.DateFormat = QString::fromLatin1(monthFirst ? kDateMMDD : kDateDDMM);
    checks.mnuMMDDYYYY = monthFirst;
    checks.mnuDDMMYYYY = !monthFirst;
    checks.DTPickFormat = QString::fromLatin1(monthFirst ? kPickerMMDD : kPickerDDMM);
    SettingsIO::saveSetting(QStringLiteral("DateFormat"), m_settings.DateFormat);
    changed();
}

void DisplayOptions::mnuDDMMYYYY()
{
    setDateFormat(false);
}

void DisplayOptions::mnuMMDDYYYY()
{
    setDateFormat(true);
}

void DisplayOptions::mnuTransitsAt()
{
    // Sets the state and does not flip it, so choosing the ticked entry again changes nothing.
    // mnuTransitsIn is its mirror image.
    m_settings.TransitsAt = true;
    checks.mnuTransitsAt = true;
    checks.mnuTransitsIn = false;
    checks.TransitCaption = QStringLiteral("Transits At");
    changed();
}

void DisplayOptions::mnuTransitsIn()
{
    m_settings.TransitsAt = false;
    checks.mnuTransitsAt = false;
    checks.mnuTransitsIn = true;
    // Only this command enables the entry; mnuTransitsAt leaves the enabled state alone.
    checks.mnuTransitsInEnabled = true;
    checks.TransitCaption = QStringLiteral("Transits In");
    changed();
}

void DisplayOptions::mnuDomeALTAZ()
{
    checks.mnuDomeALTAZ = !checks.mnuDomeALTAZ;
    // The dome view's grid and background switches are held in the settings, apart from those of
    // the flat map.
    m_settings.ShowDomeALTAZ = checks.mnuDomeALTAZ;
    changed();
    redraw();
}

void DisplayOptions::mnuDomeRADEC()
{
    checks.mnuDomeRADEC = !checks.mnuDomeRADEC;
    m_settings.ShowDomeRADEC = checks.mnuDomeRADEC;
    changed();
    redraw();
}

void DisplayOptions::mnuDomeBackground()
{
    checks.mnuDomeBackground = !checks.mnuDomeBackground;
    m_settings.DomeBackground = checks.mnuDomeBackground;
    changed();
    redraw();
}

void DisplayOptions::setDomeCorner(qint16 corner)
{
    // Stored first, because PositionDomeView is given no corner as an argument. No mark changes
    // here, so changed() is not called.
    m_settings.DomePosition = corner;
    m_host.PositionDomeView();
}
