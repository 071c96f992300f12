#pragma once
// The LabJack driver's files for a test: LJAxis.ini and the two calibration tables, written
// into TelescopeDrivers/ of the test's program folder, where the driver program reads them.
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace LabJackFiles {

// Motors D0 (azimuth) and D1, directions D2 and D3, positions on AI0 and AI1.
inline const QByteArray kPins = "; test rotator\r\n"
                                "AZ MOTOR D0 1=ON\r\n"
                                "EL MOTOR D1 1=ON\r\n"
                                "AZ DIRECTION D2 1=>\r\n"
                                "EL DIRECTION D3 1=>\r\n"
                                "READ AZ AI0\r\n"
                                "READ EL AI1\r\n";

inline void writeFile(const char *name, const QByteArray &bytes)
{
    const QString folder = Platform::programPath(QStringLiteral("TelescopeDrivers"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// LJAxis.ini is kPins (when `pins`) followed by `ini`; the tables run 9 V to 0 V over
// 0..360 degrees of azimuth and 4 V to -0.5 V over 0..90 of elevation.
inline void write(const QByteArray &ini, bool pins = true, bool tables = true)
{
    writeFile("LJAxis.ini", (pins ? kPins : QByteArray()) + ini);
    if (!tables)
        return;
    QByteArray az, el;
    for (int i = 0; i < 37; ++i)
        az += QByteArray::number(9.0 - 0.25 * i) + "\r\n";
    for (int i = 0; i < 10; ++i)
        el += QByteArray::number(4.0 - 0.5 * i) + "\r\n";
    writeFile("aztable.txt", az);
    writeFile("alttable.txt", el);
}

} // namespace LabJackFiles
