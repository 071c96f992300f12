#pragma once
// The horizon profile editor without a widget: its own table of 361 whole azimuths
// (altitude and a mark for the defined points), New, Load, Save, the point changes, the
// re-interpolation, the list of defined points and the pointer readout. The program's
// own HorizonProfile is never touched: a saved file takes effect when it is loaded.
#include "catalog/HorizonFile.h"

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <array>
#include <functional>
#include <optional>

namespace Catalog {

class HorizonEditor
{
public:
    static constexpr int kRows = 361;
    static constexpr double kUndefined = kHorizonUndefined;

    // Altitude in degrees per whole azimuth 0..360 (kUndefined: none) and the mark
    // (1: a defined point, listed, drawn yellow and saved; 0: interpolated or undefined).
    std::array<double, kRows> altitude{};
    std::array<double, kRows> mark{};

    // The pointer's plot position, kept between mouse events.
    double MouseAZ = 0.0;
    double MouseALT = 0.0;

    QString caption = QStringLiteral("Create / Edit Horizon File");
    QString txtElevation = QStringLiteral("0");
    // The pointer readout printed on the plot; empty until the pointer moved.
    QString readout;

    struct Hooks
    {
        std::function<void()> redraw; // clear the plot, draw grid and profile, fill the list
    };
    Hooks hooks;

    // The window opens: the observer's elevation (metres) in the box, an empty table.
    void Form_Load(double observerElevation);

    void cmdNew_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    // The editor's reader: true when the file was read (also when too few points were
    // defined to interpolate). A missing or damaged file is reported and changes nothing.
    bool LoadHorizonFile(const QString &path);
    void extLoad(const QString &path) { LoadHorizonFile(path); }
    // Writes the defined points to `path`, replacing it whole; false with the message
    // shown.
    bool saveTo(const QString &path);

    // Sets the point at the whole azimuth `az` (asking before a defined point at 0 degrees
    // or more is replaced) or, with `remove`, marks it undefined; then redraws. No
    // re-interpolation here: the callers do that.
    void ChgPoint(double az, double alt, bool remove = false);
    // Fills the undefined azimuths; false (with the message shown, nothing changed) when
    // too few are defined. Row 360 and the marks stay.
    bool HorizInterpolate();
    // Forgets every interpolated value of 0..359 and interpolates again.
    void ReCalcHoriz();

    // The list of defined points: "045 = 12.5", by ascending azimuth.
    QStringList listLines() const;

    // What the point dialog is opened with.
    struct PointEntry
    {
        QString LBLCurrent, txtALT, txtAZ;
    };
    PointEntry addPointEntry() const;
    PointEntry listEntry(const QString &line) const;
    // Nullopt when the pointer lies outside the azimuths 0..360.
    std::optional<PointEntry> placePointEntry() const;

    // Pointer events in plot units (x azimuth, y altitude).
    void Pic1_MouseMove(double x, double y);
    // True when the pop-up menu is to be shown (right button).
    bool Pic1_MouseDown(Qt::MouseButton button, double x, double y);

    // The saved text of the table's defined points.
    QString fileText() const;

private:
    void redraw() const;
};

} // namespace Catalog
