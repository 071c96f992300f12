/*
 * Builds the serial driver object and hands its engine to the base class.
 */
#include "drivers/serial/SerialRotator.h"

#include "drivers/serial/Form1.h"

namespace SerialDriver {

SerialRotator::SerialRotator(DriverCommon::DriverPort &port, QObject *parent)
    : clsRotator(port, QStringLiteral("SERIAL "), 2, 0, 0,
                 QStringLiteral("SERIAL Driver connection request failed: "), parent)
{
    auto form = std::make_unique<Form1>();
    // Taken before the move, which leaves form empty.
    m_form = form.get();
    setEngine(std::move(form));
}

} // namespace SerialDriver
