#pragma once
// The main window's layout pass as a plain function: from the window's outer size and
// what is shown, where each control goes. All values in screen pixels; control
// positions are in the client area of their container (the panel's controls in the
// panel's).
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <array>

namespace Layout {

inline constexpr int kMinWidth = 640;
inline constexpr int kMinHeight = 333;

// Designed place and size of every control the layout pass reads or moves.
QRect designRect(const QString &controlName);
// The readouts under the map, left to right: value label and its caption index.
struct Readout
{
    const char *name;
    int captionIndex;
    int left;
    int width;
};
const Readout *readouts(int *count);

// The designed sizes assume the narrow 8-point font of the platform they were drawn for;
// with a wider screen font the picker's time and some captions would be cut off. These
// two widen a control to what its text needs (never below the designed size) and move
// the controls to its right along by the same amount, so the gaps stay as designed.

// Tool-row controls placed with the date picker `pickerWidth` x `pickerHeight` pixels.
QHash<QString, QRect> toolRowRects(int pickerWidth, int pickerHeight);
// The readouts with each column at least `neededWidth[captionIndex]` wide.
QList<Readout> fittedReadouts(const std::array<int, 10> &neededWidth);

struct Input
{
    // Outer size of the window, title bar, menu bar and borders included.
    int windowWidth = 0;
    int windowHeight = 0;
    bool minimized = false;
    bool loading = false;
    bool showTelescopePanel = false;
    bool lvVisible = false;
    int lvRows = 0;
    int sliderValue = 30;
    // Height of the client area below the menu bar that holds the map and the readouts
    // (0: not known). The map is made no higher than lets the readouts fit in it.
    int clientHeight = 0;
    double twipsPerPixelX = 15.0;
    // Current geometry of the controls (designRect() for those not given).
    QHash<QString, QRect> current;
};

struct Result
{
    // The pass did its work (not minimised, not loading).
    bool laidOut = false;
    // The window was below the minimum size and is to be set to this outer size.
    bool resize = false;
    int windowWidth = 0;
    int windowHeight = 0;
    bool frameRotVisible = false;
    bool mnuShowTelescopePanelChecked = false;
    // New geometry of each control the pass moved.
    QHash<QString, QRect> rects;
};

Result layoutPass(const Input &in);

// Rows of the task list LV that the panel makes room for: the rows, capped at 3, plus
// 2, and at least 3.
int taskListRows(int rows);

} // namespace Layout
