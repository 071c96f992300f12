#pragma once
// The source-list pop-up's "Plot Flux" command without its windows: what the flux plot
// is given for a listed object, and the seam through which the plot window is opened.
#include "info/SourceList.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace Info {

// What the plot window's PlotSrc receives.
struct FluxPlotRequest
{
    std::array<double, SourceListEntry::kSlots> fq{}; // MHz; 0 marks an empty slot
    std::array<double, SourceListEntry::kSlots> sx{}; // Jy, or mJy when mJy is set
    QString Sname;                                    // the 15-character short name
    double alpha = 0.0;                               // S proportional to f^(-alpha)
    bool IsPulsar = false;
    bool mJy = false; // the fluxes are millijansky (pulsars)
};

// The request for `entry`: its frequencies and fluxes by index; a pulsar's 400 and 1400
// MHz catalogue fluxes in the first slots. Nothing for a pulsar with neither flux (the
// command then says "Not enough data to plot flux.").
std::optional<FluxPlotRequest> fluxPlotRequest(const SourceListEntry &entry);

// Opens a new flux plot window for a request. Empty until the flux plot window is part
// of the program; while it is empty the command stays off.
using FluxPlotOpener = std::function<void(const FluxPlotRequest &)>;
FluxPlotOpener &fluxPlotOpener();

} // namespace Info
