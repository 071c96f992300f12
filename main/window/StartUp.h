#pragma once
// The small rules of a main window's start-up and shut-down, as plain functions:
// the version text, the window tag, the automation log's name, the telescope menu
// caption, and where the window opens and whether its position is stored.
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace StartUp {

// The settings' application and sections of the main window.
inline const QString kApp = QStringLiteral("Horizel1");
inline const QString kSettings = QStringLiteral("Settings");
inline const QString kStartUpPosition = QStringLiteral("StartUpPosition");
inline const QString kFirstMainTag = QStringLiteral("main_000000");

// "major.minor.revision": the major number with the picture "##" (0 gives an empty
// part), minor and revision with "#0". 1, 5, 10 give "1.5.10"; 0, 5, 10 give ".5.10".
QString composeVersionText(int major, int minor, int revision);

// The tag of a later main window: "main_" and a random number in [0, 1) times 100000
// written with six digits, drawn again while it is "main_000000" or in `taken`.
// `random01` gives numbers in [0, 1).
QString drawWindowTag(const QStringList &taken, const std::function<double()> &random01);

// programFolder/TelescopeLogs/YYMMDDHHnn_<last six characters of tag>.alg, the time
// being the UT of start-up.
QString automationLogFileName(const QString &programFolder, const QDateTime &utStart,
                              const QString &tag);

// The caption of the telescope menu for the stored LastTelescopeLoaded value: nullopt
// (keep the designed caption) for "*.tdf", an empty value or a file whose extension
// (after the last ".") is not TDF in any letter case; otherwise "Telescope: " and the
// file name cut before its first "." (a "." standing first is kept).
std::optional<QString> telescopeMenuCaption(const QString &lastTelescopeLoaded);

// The number at the start of a text ("." the decimal point, blanks ignored);
// nullopt when the text does not begin with a number.
std::optional<double> leadingNumber(const QString &text);

// Window place and size in twips (1/1440 inch).
struct TwipsRect
{
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const TwipsRect &) const = default;
};

// The designed place and size, kept at first use.
inline constexpr TwipsRect kDesignedRect{540.0, 1305.0, 13230.0, 6195.0};

// The place and size to open at from section StartUpPosition, read in the order Top,
// Width, Left, Height, each applied at once: Top default 0; Width default half the
// screen width; Left default the window centred on the width just applied; Height
// default half the screen height. A stored value that does not read as a number is
// taken as absent.
TwipsRect restoreStartUpPosition(double screenWidthTw, double screenHeightTw);

// Where a window opens so that the user can reach it: `outer` (pixels, frame included)
// unchanged when its title bar, the top `titleBarHeight` pixels, lies on one of
// `screens` (their available areas) for at least 100 pixels of its width or the whole of
// it; otherwise moved, and shrunk to fit if need be, onto the screen it overlaps most
// (the first one when it overlaps none). A window larger than all screens together is
// first shrunk to that size.
QRect keepTitleBarOnScreen(const QRect &outer, const QList<QRect> &screens, int titleBarHeight);

// Whether a closing window's position is stored: not minimised, more than 200 pixels
// high and 300 wide, left edge less than the screen width minus the window width, top
// less than the screen height minus the window height.
bool shouldSaveStartUpPosition(const TwipsRect &window, bool minimized, double twipsPerPixelX,
                               double twipsPerPixelY, double screenWidthTw, double screenHeightTw);
// Writes Top, Width, Left, Height (in this order) under StartUpPosition.
void saveStartUpPosition(const TwipsRect &window);

} // namespace StartUp
