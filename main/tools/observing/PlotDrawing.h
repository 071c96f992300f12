#pragma once
// Draws a Plot into a tool window's picture box: its scale, then every item in order.
#include "observing/PlotItems.h"

class PictureBox;

namespace PlanningTools {

// Clears the box, sets the plot's user scale and draws the items.
void drawPlot(PictureBox &box, const Plot &plot);

} // namespace PlanningTools
