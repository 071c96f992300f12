#include "window/WindowTelescope.h"

#include "window/FormMainCore.h"

#include "astro/DateTimeValue.h"
#include "skymap/MapView.h"

#include <QWidget>

namespace Horizel {

namespace {

// The status list keeps its newest lines: past this many the oldest go.
constexpr qsizetype kStatusLinesMax = 500;
constexpr qsizetype kStatusLinesKept = 400;

} // namespace

WindowTelescopeService::WindowTelescopeService(FormMainCore &core)
    : m_core(core), m_telescope(*this)
{
}

void WindowTelescopeService::ClearTelescope()
{
    m_telescope.ClearTelescope();
}

void WindowTelescopeService::LoadTelescopeDefinition(const QString &path)
{
    QString error;
    if (!m_telescope.LoadTelescopeDefinition(path, &error) && !path.isEmpty())
        qWarning("Main window: the telescope definition %s was not read: %s", qPrintable(path),
                 qPrintable(error));
    m_core.touch();
}

void WindowTelescopeService::DisconnectFromScope()
{
    m_telescope.DisconnectFromScope();
    m_core.touch();
}

void WindowTelescopeService::mnuSelectTelescope_Click()
{
    m_telescope.mnuSelectTelescope_Click();
    m_core.touch();
}

void WindowTelescopeService::mnuCreateTelescope_Click()
{
    m_telescope.mnuCreateTelescope_Click();
}

TelescopeSettings &WindowTelescopeService::telescope()
{
    return m_core.state.telescope;
}

bool &WindowTelescopeService::TelescopeConnected()
{
    return m_core.state.Connected;
}

double WindowTelescopeService::observerLatitude() const
{
    return SkyMap::sharedState().ObserverLatitude;
}

double WindowTelescopeService::observerLongitude() const
{
    return SkyMap::sharedState().ObserverLongitude;
}

QString &WindowTelescopeService::LastTelescopeLoaded()
{
    return m_core.state.settings.LastTelescopeLoaded;
}

void WindowTelescopeService::ROT_Stat_Add(const QString &message)
{
    if (m_core.state.Closing)
        return;
    const QDateTime ut = DateTimeValue::toQDateTime(FormMainCore::clockUT());
    QStringList &lines = m_core.controls.cboRotStat;
    lines.append(ut.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message);
    if (lines.size() > kStatusLinesMax)
        lines.remove(0, lines.size() - kStatusLinesKept);
    m_core.touch();
}

void WindowTelescopeService::showLinkState(bool up, const QString &buttonTip)
{
    FormMainControls &c = m_core.controls;
    c.cmdConnectToScopeConnected = up;
    c.cmdConnectToScopeToolTip = buttonTip;
    c.mnuConnectToScopeVisible = !up;
    c.mnuDisconnectFromScopeVisible = up;
    m_core.touch();
}

void WindowTelescopeService::setSelectTelescopeCaption(const QString &caption)
{
    m_core.controls.mnuSelectTelescope = caption;
    m_core.touch();
}

void WindowTelescopeService::ConnectToTelescope()
{
    PendingTelescopeService::ConnectToTelescope();
}

void WindowTelescopeService::UpdateTaskMenus()
{
    PendingTelescopeService::UpdateTaskMenus();
}

QWidget *WindowTelescopeService::dialogParent()
{
    return qobject_cast<QWidget *>(m_core.parent());
}

} // namespace Horizel
