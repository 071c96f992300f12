#pragma once
// Serial_Axis_Driver's driver object: the common driver class with the serial engine
// (Form1) behind it. Identity "SERIAL 02.00.000".
#include "drivers/common/clsRotator.h"

namespace SerialDriver {

class Form1;

class SerialRotator : public DriverCommon::clsRotator
{
    Q_OBJECT
public:
    explicit SerialRotator(DriverCommon::DriverPort &port, QObject *parent = nullptr);

    Form1 &serialEngine() { return *m_form; }

private:
    Form1 *m_form = nullptr; // owned through setEngine
};

} // namespace SerialDriver
