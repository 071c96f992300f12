/*
 * Prepares what the flux plot needs from a list entry and holds the one shared opener, which
 * callers test and replace through the returned reference.
 */
#include "info/FluxPlotCommand.h"

#include "info/InfoPage.h"

namespace Info {

std::optional<FluxPlotRequest> fluxPlotRequest(const SourceListEntry &entry)
{
    FluxPlotRequest r;
    r.Sname = entry.ShortName;
    r.alpha = FormMain::CalcSpectralIndex(entry);
    r.fq = entry.Freq;
    r.sx = entry.Flux;
    // With S1400 alone, 1400 MHz moves into slot 0, so a pulsar request has its first slot filled.
    if (entry.IsPulsar != 0) {
        if (entry.S400 > 0.0) {
            r.fq[0] = 400.0;
            r.sx[0] = entry.S400;
            if (entry.S1400 > 0.0) {
                r.fq[1] = 1400.0;
                r.sx[1] = entry.S1400;
            }
        } else if (entry.S1400 > 0.0) {
            r.fq[0] = 1400.0;
            r.sx[0] = entry.S1400;
        } else {
            return std::nullopt;
        }
        r.IsPulsar = true;
        r.mJy = true;
    }
    return r;
}

FluxPlotOpener &fluxPlotOpener()
{
    static FluxPlotOpener opener;
    return opener;
}

} // namespace Info
