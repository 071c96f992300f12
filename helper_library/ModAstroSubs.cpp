#include "helper_library/ModAstroSubs.h"

#include "astro/ModuleHorizel.h"

namespace ModAstroSubs {

namespace {
thread_local Site t_site;
} // namespace

Site &site()
{
    return t_site;
}

void resetSite()
{
    t_site = Site{};
}

ModuleMoon::ParallaxSite parallaxSite()
{
    return ModuleMoon::ParallaxSite{t_site.SiteLat, t_site.SiteLng, t_site.SiteLMST};
}

double DaysToTransit(double lmstHours, double raHours, bool north)
{
    double target = raHours;
    if (north) {
        target = raHours + 12.0;
        // 24 h is the crossing of 0 h, so the result stays under one sidereal day.
        if (target >= 24.0)
            target -= 24.0;
    }
    return ModuleHorizel::TimeToTransit(lmstHours, target);
}

} // namespace ModAstroSubs
