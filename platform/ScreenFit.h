#pragma once
// Keeps windows wholly on the screen they open on.
#include <QRect>

class QWidget;

namespace Platform {

// The rectangle `frame` (a window's outer rectangle, its frame included) brought wholly
// into `area`: no larger than the area, then moved in by as little as it takes. A frame
// that lies inside comes back unchanged.
QRect fitInto(const QRect &frame, const QRect &area);

// Keeps the top-level `window` wholly inside the available area of the screen it is on:
// when it has been shown, and whenever it grows (a control that widens its layout), it
// is made no larger than that area, as far as its minimum size allows, and moved onto it.
// The user may still move it partly off afterwards.
void keepOnScreen(QWidget &window);

} // namespace Platform
