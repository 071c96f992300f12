// Pulse dispersion by the interstellar electrons: the delay between two frequencies
// for a dispersion measure, and the dispersion measure from a measured delay (the
// cold-plasma law). Frequencies in MHz, delays in seconds, DM in pc cm^-3.
#pragma once

#include <QString>

#include <stdexcept>

namespace modDispersionTools {

// The dispersion constant in s MHz^2 pc^-1 cm^3.
inline constexpr double kDispersionConstant = 4148.808;

// A failure of the calculations: the error number, the routine's name and the text
// shown to the user.
class DispersionError : public std::runtime_error
{
public:
    DispersionError(int number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
          m_description(description)
    {
    }
    int number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// 1 / x^2.
double InvSquare(double x);

// The delay in seconds of f1 behind f2 for the dispersion measure dm: positive when
// f1 is the lower frequency. Throws DispersionError 5 for dm < 0 ("DM must be >= 0.")
// or a frequency not above 0 ("Frequencies must be > 0 MHz.").
double DispersionDelaySeconds(double dm, double f1, double f2);

// The dispersion measure from a delay between f1 and f2; the order of the frequencies
// and the sign of the delay do not matter. Throws DispersionError 5 for a frequency
// not above 0 and 11 for two equal frequencies ("Frequencies must be different.").
double DmFromDelayAbs(double delay, double f1, double f2);

} // namespace modDispersionTools
