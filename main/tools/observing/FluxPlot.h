// The radio spectrum of one object on log-log axes: the known flux densities joined
// in catalogue order, and the power law through one of them with the object's
// spectral index from 20 to 5000 MHz. Both axes hold natural logarithms: x =
// ln(frequency in MHz), y = ln(flux).
#pragma once

#include "observing/PlotItems.h"

#include <QString>

#include <array>
#include <optional>

namespace FluxPlot {

inline constexpr double kLowMHz = 20.0;
inline constexpr double kHighMHz = 5000.0;
inline constexpr double kPulsarBandMHz = 110.0;

struct Source
{
    std::array<double, 10> frequencies{}; // MHz; 0 marks an empty slot
    std::array<double, 10> fluxes{};      // Jy, or mJy when millijansky
    QString name;
    double alpha = 0.0; // S proportional to f^-alpha
    bool pulsar = false;
    bool millijansky = false;
};

struct Result
{
    PlanningTools::Plot plot;
    int iLow = 0;
    int iHigh = 0;
    // The entry the extrapolated line runs through; nullopt when none does.
    std::optional<int> referenceIndex;
    QString spectralIndexText; // LBLS
};

// The index of the lowest frequency above 0 (0 when none is) and of the highest
// frequency (first on ties).
int lowIndex(const Source &s);
int highIndex(const Source &s);
// The middle of iLow..iHigh: iLow plus half the span, halves to the even index.
int referenceIndex(int iLow, int iHigh);

// Everything the plot shows for `s`.
Result plotSource(const Source &s);

// The pointer readout at (x, y) in the plot's units: "408 MHz  12 Jy" (mJy with up to
// two decimals).
QString readoutText(double x, double y, bool millijansky);

} // namespace FluxPlot
