/*
 * Keeps an editable horizon table in which a mark separates defined points from filled-in
 * altitudes, and moves it between files, dialogs and the plot. Loading and saving deal in defined
 * points; interpolation derives the rest. After ChgPoint the caller must run ReCalcHoriz, or the
 * neighbouring rows keep values from the old points. Messages and file choices go through the
 * prompter, and repainting through an optional hook, so the class needs no window of its own.
 */
#include "catalog/horizon/HorizonEditor.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/NumberPicture.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QFileInfo>

#include <cmath>

namespace Catalog {

namespace {

// The altitudes a horizon file holds, as its reader takes them.
constexpr NumberField kAltitudeField{u"Altitude", -10.0, 89.0};

// Used for line breaks inside messages.
const QString kCrLf = QStringLiteral("\r\n");

void say(const QString &text)
{
    Platform::prompter().message(text);
}

QString horizonsFolder()
{
    return Platform::programPath(QStringLiteral("Horizons/"));
}

const QString kFilter = QStringLiteral("Horizon files (*.txt);;All files (*)");

QString pic(double x, const char *picture)
{
    return NumberPicture::format(x, QString::fromLatin1(picture));
}

} // namespace

// The hook may be empty, in which case the table still changes and nothing is drawn.
void HorizonEditor::redraw() const
{
    if (hooks.redraw)
        hooks.redraw();
}

// Starts with every altitude at 0 and no marks, so the plot shows a flat line and the list is
// empty.
void HorizonEditor::Form_Load(double observerElevation)
{
    txtElevation = PlainNumberText(observerElevation);
    altitude.fill(0.0);
    mark.fill(0.0);
    redraw();
}

// Fills the table with the dip of a sea horizon seen from the given height, using 6372.8 km as the
// Earth's radius. At 1000 m, the arcsine of 6372.8 / 6373.8 is about 88.99 degrees, so the
// altitude is about -1.01. An elevation of zero or less gives a flat 0.
void HorizonEditor::cmdNew_Click()
{
    const double elev = LeadingNumber(txtElevation);
    double alt = 0.0;
    if (elev > 0)
        alt = ModuleHorizel::ArcSin(6372.8 / (elev / 1000.0 + 6372.8)) * 57.29577951308238 - 90.0;
    altitude.fill(alt);
    mark.fill(0.0);
    // Marks every tenth row, 0 to 360, so that a new profile has points to list and save. All rows
    // already share one altitude, so no interpolation is needed.
    for (int az = 0; az < kRows; az += 10)
        mark[static_cast<size_t>(az)] = 1.0;
    caption = QStringLiteral("Create/Edit Horizon File  New File");
    redraw();
}

void HorizonEditor::cmdLoad_Click()
{
    const QString path = Platform::prompter().openFileName(QStringLiteral("Load Horizon File"),
                                                           horizonsFolder(), kFilter);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    if (LoadHorizonFile(path)) {
        caption = QStringLiteral("Create/Edit Horizon File  ") + FileRoutines::FileNameOnly(path);
        redraw();
    }
}

bool HorizonEditor::LoadHorizonFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        say(QStringLiteral("Horizon File: ") + path + kCrLf + QStringLiteral("Not Found."));
        return false;
    }
    // The file is read whole before the table changes: a damaged file loads nothing.
    QString message;
    const std::optional<QString> text = readHorizonFileText(path, &message);
    if (!text) {
        say(message);
        return false;
    }
    const HorizonTable entries = readHorizonEntries(*text);
    for (size_t az = 0; az < kRows; ++az) {
        // Row 360 is never taken from a file; it is always left undefined and unmarked here.
        const bool given = az < 360 && entries[az] != kUndefined;
        altitude[az] = given ? entries[az] : kUndefined;
        mark[az] = given ? 1.0 : 0.0;
    }
    // The result is ignored on purpose: the file was read, and its points stay in the table even
    // if they are too few to interpolate.
    HorizInterpolate();
    return true;
}

void HorizonEditor::cmdSave_Click()
{
    QString path = Platform::prompter().saveFileName(QStringLiteral("Save Horizon File"),
                                                     horizonsFolder(), kFilter);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one: "ridge" becomes "ridge.txt", while "ridge.dat"
    // stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (saveTo(path)) {
        caption = QStringLiteral("Create/Edit Horizon File  ") + FileRoutines::FileNameOnly(path);
        redraw();
    }
}

// Collects the marked rows by ascending azimuth; interpolated rows are left out.
QString HorizonEditor::fileText() const
{
    QVector<HorizonPoint> points;
    for (int az = 0; az < kRows; ++az) {
        if (mark[static_cast<size_t>(az)] == 1.0)
            points.append(HorizonPoint{az, altitude[static_cast<size_t>(az)]});
    }
    return horizonFileText(points);
}

bool HorizonEditor::saveTo(const QString &path)
{
    // The reader takes altitudes -10..89 (as written, to one decimal); a point it would
    // pass over is not saved.
    for (int az = 0; az < kRows; ++az) {
        // Tests the value as it will be written: 89.04 rounds to 89.0 and passes, 89.06 rounds to
        // 89.1 and stops the save. All rows are checked before writing, so a refusal leaves an
        // existing file alone.
        const double alt = altitude[static_cast<size_t>(az)];
        if (mark[static_cast<size_t>(az)] != 1.0 ||
            NumberFieldHolds(kAltitudeField, std::round(alt * 10.0) / 10.0))
            continue;
        say(QStringLiteral("Error Saving: ") + path + kCrLf + QStringLiteral("AZ ") +
            QString::number(az) + QStringLiteral(": ") + NumberFieldMessage(kAltitudeField, alt));
        return false;
    }
    QString error;
    if (!Platform::writeFileAtomically(path, Platform::Cp1252::encode(fileText()), &error)) {
        say(QStringLiteral("Error Saving: ") + path + kCrLf + error);
        return false;
    }
    return true;
}

void HorizonEditor::ChgPoint(double az, double alt, bool remove)
{
    const double whole = std::floor(az);
    // Written as a negated test so that NaN, which fails every comparison, is turned away too,
    // before the conversion to an index.
    if (!(whole >= 0 && whole < kRows))
        return; // the table has no such row
    const size_t row = ToInteger<size_t>(whole);
    if (!remove) {
        if (mark[row] == 1.0 && altitude[row] >= 0) {
            const QString question = QStringLiteral("The file already has ") +
                                     PlainNumberText(altitude[row]) + kCrLf +
                                     QStringLiteral("defined for AZ = ") + PlainNumberText(whole) +
                                     QStringLiteral(".  Do you want to replace it?");
            if (Platform::prompter().message(question, Platform::MsgButtons::YesNo) !=
                Platform::MsgResult::Yes)
                return;
        }
        // The altitude range is not checked here; the point dialog does that before calling, and
        // saveTo does it again before writing.
        altitude[row] = alt;
        mark[row] = 1.0;
    } else {
        // Clears only the mark. The old altitude stays in the row until ReCalcHoriz drops it.
        mark[row] = 0.0;
    }
    redraw();
}

bool HorizonEditor::HorizInterpolate()
{
    // Works on a copy, so a failed interpolation leaves the table as it was.
    HorizonTable t;
    std::copy(altitude.begin(), altitude.end(), t.begin());
    if (!interpolateHorizon(t)) {
        say(QStringLiteral("There were not enough legitimate values in the horizon file."));
        return false;
    }
    // The copy back covers row 360 as well, so its value is set aside and restored.
    const double row360 = altitude[360];
    std::copy(t.begin(), t.end(), altitude.begin());
    altitude[360] = row360;
    return true;
}

void HorizonEditor::ReCalcHoriz()
{
    // The interpolation sees altitudes but no marks, so it cannot tell a filled-in value from a
    // defined one. With points at 40 and 60 and a new one at 50, rows 41 to 49 would keep their
    // old values unless they were made undefined first.
    for (size_t az = 0; az < 360; ++az) {
        if (mark[az] == 0.0)
            altitude[az] = kUndefined;
    }
    HorizInterpolate();
}

QStringList HorizonEditor::listLines() const
{
    QStringList lines;
    for (int az = 0; az < kRows; ++az) {
        if (mark[static_cast<size_t>(az)] == 1.0)
            lines.append(pic(az, "000") + QStringLiteral(" = ") +
                         pic(altitude[static_cast<size_t>(az)], "00.0"));
    }
    return lines;
}

HorizonEditor::PointEntry HorizonEditor::addPointEntry() const
{
    return PointEntry{QStringLiteral("Enter ALT and AZ "), pic(0, "#0.0"), PlainNumberText(0)};
}

// Takes a line of listLines apart again, so the two must agree on the format: "045 = 12.5" splits
// at the equals sign into azimuth 45 and altitude 12.5. The altitude has the one decimal of the
// list, not the table's full value. Without an equals sign it is 0.
HorizonEditor::PointEntry HorizonEditor::listEntry(const QString &line) const
{
    const qsizetype eq = line.indexOf(u'=');
    const double alt = eq >= 0 ? LeadingNumber(line.mid(eq + 1)) : 0.0;
    const double az = LeadingNumber(eq >= 0 ? line.left(eq) : line);
    return PointEntry{QStringLiteral("Defined Alt = ") + pic(alt, "#0.0"), pic(alt, "#0.0"),
                      TrimmedNumberText(az)};
}

// The label shows what the table holds at that azimuth, while the altitude box gets the pointer's
// own height. A press at azimuth 45.7 addresses row 45.
std::optional<HorizonEditor::PointEntry> HorizonEditor::placePointEntry() const
{
    const double az = std::floor(MouseAZ);
    if (!(az >= 0 && az < kRows))
        return std::nullopt;
    const size_t row = ToInteger<size_t>(az);
    const QString kind =
        mark[row] == 1.0 ? QStringLiteral("Defined Alt = ") : QStringLiteral("Interpolated Alt = ");
    return PointEntry{kind + pic(altitude[row], "#0.0"), pic(MouseALT, "#0.0"),
                      PlainNumberText(az)};
}

void HorizonEditor::Pic1_MouseMove(double x, double y)
{
    MouseAZ = std::floor(x);
    QString text;
    // A drag can carry the pointer outside the plot; the readout then omits the table value
    // instead of indexing past the array.
    if (MouseAZ >= 0 && MouseAZ < kRows) {
        const size_t row = ToInteger<size_t>(MouseAZ);
        text = QStringLiteral("  Value:  ") + pic(altitude[row], "#0.0") +
               (mark[row] == 1.0 ? QStringLiteral("deg.  (File Value)")
                                 : QStringLiteral("deg.  (Interpolated Value)"));
    }
    readout = QStringLiteral("Cursor ALT = ") + pic(y, "0") + QStringLiteral("   AZ = ") +
              pic(MouseAZ, "0") + text;
}

bool HorizonEditor::Pic1_MouseDown(Qt::MouseButton button, double x, double y)
{
    // Stored for every button, although only the right one asks for the menu. MouseALT is set here
    // and not by Pic1_MouseMove.
    MouseAZ = x;
    MouseALT = y;
    return button == Qt::RightButton;
}

} // namespace Catalog
