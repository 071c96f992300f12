/*
 * Builds the driver around a PstEngine that it hands to the base class.
 */
#include "drivers/pst/PstRotator.h"

#include "drivers/pst/PstEngine.h"

namespace Pst {

PstRotator::PstRotator(DriverCommon::DriverPort &port)
    : clsRotator(port, QStringLiteral("PST "), 1, 0, 0)
{
    auto engine = std::make_unique<PstEngine>();
    // Taken before the move, which leaves engine empty.
    m_engine = engine.get();
    setEngine(std::move(engine));
    members().remove(QStringLiteral("Tracking"));
}

} // namespace Pst
