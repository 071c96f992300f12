// The optional outside wind-speed poller: switched on and off from the wind box, it
// writes the site's wind speed into that box, whose text the status line shows.
#include "control_point/ControlPointSettings.h"
#include "control_point/Core.h"

#include "platform/ObjectFactory.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

namespace ControlPoint {

namespace {

const QString kWindTitle = QStringLiteral("Wind Speed");

} // namespace

void Core::LoadGustProber()
{
    if (m_windPoller) {
        m_windPoller.reset();
        return;
    }
    QString why;
    std::unique_ptr<Platform::LateBound> poller =
        Platform::createObjectAs<Platform::LateBound>(kWindPollerName, &why);
    if (!poller) {
        // The poller is an optional component: without it the control point runs on as
        // before, and the operator learns why no wind speed appears.
        Platform::prompter().message(
            QStringLiteral("The wind-speed poller (%1) is not installed on this computer, so "
                           "no wind speed can be shown.\r\n")
                    .arg(kWindPollerName) +
                why,
            Platform::MsgButtons::Ok, Platform::MsgIcon::Information, kWindTitle);
        return;
    }
    if (auto *object = dynamic_cast<QObject *>(poller.get())) {
        if (object->metaObject()->indexOfSignal("SetText(int,QString)") >= 0)
            connect(object, SIGNAL(SetText(int, QString)), this, SLOT(windText(int, QString)));
    }
    const QString url = Platform::GetSetting(QString::fromLatin1(kSettingsApp),
                                             QString::fromLatin1(kSettingsSection), kWindUrlKey);
    try {
        poller->let(QStringLiteral("AlarmHandle"), kWindBoxHandle);
        poller->let(QStringLiteral("prestr"), QStringLiteral("<wind_mph>"));
        poller->let(QStringLiteral("poststr"), QStringLiteral("</wind_mph>"));
        poller->let(QStringLiteral("updateperiod"), 60);
        poller->let(QStringLiteral("URL"), url);
        poller->let(QStringLiteral("Timeout"), 30);
    } catch (const Platform::LateBoundError &e) {
        Platform::prompter().message(QStringLiteral("The wind-speed poller could not be set up: "
                                                    "Err # %1  %2")
                                         .arg(e.number())
                                         .arg(e.description()),
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::Warning,
                                     kWindTitle);
        return;
    }
    m_windPoller = std::move(poller);
}

void Core::windText(int handle, const QString &text)
{
    // Only the poller that is switched on writes, and only into the box it was given.
    if (handle != kWindBoxHandle || !m_windPoller ||
        dynamic_cast<QObject *>(m_windPoller.get()) != sender())
        return;
    txtWind_Change(text);
}

void Core::txtWind_Change(const QString &text)
{
    m_panel.txtWind = text;
    m_panel.LBLS = text;
    changed();
}

} // namespace ControlPoint
