// The DDE telescope link of a main window: the requested position in the item
// "TrackingData", the position the telescope program pokes into "ReportALTAZ", and the
// local server that offers both.
#include "window/FormMainCore.h"
#include "window/WindowTelescope.h"

namespace Horizel {

namespace {

const QString kTrackingData = QStringLiteral("TrackingData");
const QString kReportALTAZ = QStringLiteral("ReportALTAZ");

} // namespace

void WindowTelescopeService::startDdeLink()
{
    const QString &tag = m_core.state.Tag;
    if (tag.isEmpty() || m_core.state.Closing)
        return;
    if (m_dde.isListening() && m_dde.path() == DdeLink::serverPath(tag))
        return;
    m_dde.addItem(kTrackingData, [this] { return m_trackingData; });
    m_dde.addItem(
        kReportALTAZ, [this] { return m_reportALTAZ; },
        [this](const QString &text) {
            if (m_core.state.Closing)
                return false;
            pokeReportALTAZ(text);
            return true;
        });
    QString error;
    if (!m_dde.listen(tag, &error))
        qWarning("Main window: the DDE items of %s are not served: %s", qPrintable(tag),
                 qPrintable(error));
}

void WindowTelescopeService::UpdateDDE()
{
    const FormMainControls &c = m_core.controls;
    const std::optional<QString> text = DdeText::trackingData(c.txtMoveToAZ, c.txtMoveToALT);
    if (!text || *text == m_trackingData)
        return;
    m_trackingData = *text;
    m_dde.itemChanged(kTrackingData);
}

void WindowTelescopeService::pokeReportALTAZ(const QString &text)
{
    if (text == m_reportALTAZ)
        return;
    m_reportALTAZ = text;
    m_dde.itemChanged(kReportALTAZ);
    ReportALTAZ_Change();
}

void WindowTelescopeService::ReportALTAZ_Change()
{
    if (!m_core.state.telescope.TelescopeIsDDE || m_reportALTAZ.isEmpty())
        return;
    const DdeText::ReportedPosition reported = DdeText::reportedPosition(m_reportALTAZ);
    FormMainControls &c = m_core.controls;
    if (!reported.el.isEmpty())
        c.LBLAntALT = reported.el;
    if (!reported.az.isEmpty())
        c.LBLAntAz = reported.az;
    // Emptying the caption is a change too; it ends at once on the empty text.
    m_reportALTAZ.clear();
    m_dde.itemChanged(kReportALTAZ);
    m_core.touch();
}

} // namespace Horizel
