#pragma once
// The telescope definition file (".TDF"): one telescope's driver and its connection
// string, motion limits, allowed errors, time-outs, park position, beam widths, site,
// the address and password of its control point, and a few flags. The telescope's name
// is the file name without folder and extension; nothing in the file names it.
//
// The file is Windows-1252 text, one "KEY = value" line per key, CR LF line ends,
// written whole in the fixed order of `format`. Every reader takes it item by item
// (DefinitionItems.h): keys are case-blind, a key given twice keeps its last value, keys
// a reader does not know are ignored. Readers also know keys the editor never writes:
// "ELMAX" and "TRACKINC" (main program and control point), "NONPOSITIONREPORTING",
// "NAME" and "DDE" (main program).
#include "telescope/DefinitionItems.h"

#include <QList>
#include <QString>

#include <optional>

namespace Telescope::Definition {

// What the editor writes: its boxes' texts exactly as they stand (not trimmed), the
// check-box states (0 clear, 1 ticked, 2 greyed) and the numbers it computes.
struct Fields
{
    bool ALLOWAZFLIP = false;
    QString AZERR = QStringLiteral("1");
    QString ELERR = QStringLiteral("1");
    QString ELMIN = QStringLiteral("0");
    QString EWBW;
    QString NSBW;
    QString ELRANGE = QStringLiteral("90");
    QString AZMIN = QStringLiteral("0");
    QString AZRANGE = QStringLiteral("360");
    // 1: the azimuth moves first, then the elevation; 2: the other way round.
    int MOTORSEQUENCE = 2;
    QString AZTIMEOUT = QStringLiteral("1");
    QString ELTIMEOUT = QStringLiteral("1");
    // Site latitude in degrees, north positive; longitude in degrees, west positive.
    double LATITUDE = 0.0;
    double LONGITUDE = 0.0;
    QString PARKAZ = QStringLiteral("180");
    QString PARKEL = QStringLiteral("90");
    // The driver's connection string: key=value items each ended by "|".
    QString DEVICEINI;
    // Milliseconds between commands to the driver.
    QString DELAY = QStringLiteral("0");
    // The driver program's name (no folder, no extension).
    QString DRIVER;
    // The main program talks to a local DDE telescope program, not to a control point.
    int ISDDE = 0;
    QString IP = QStringLiteral("127.0.0.1");
    QString PORT = QStringLiteral("5566");
    // The control point's log-on password, written as typed.
    QString PW;
    // The main program ends the control point when it disconnects.
    int SHUTDOWN = 0;
    int ISREMOTE = 0;
    // Pointing commands go to the driver as RA/Dec instead of AZ/EL.
    int MOVEUSINGRADEC = 0;
    // The telescope tracks by itself.
    int CANTRACK = 0;
};

// The 27 lines, in this order: ALLOWAZFLIP ("True"/"False"), AZERR, ELERR, ELMIN, EWBW,
// NSBW, ELRANGE, AZMIN, AZRANGE, MOTORSEQUENCE, AZTIMEOUT, ELTIMEOUT, LATITUDE,
// LONGITUDE, PARKAZ, PARKEL, DEVICEINI, DELAY, DRIVER, ISDDE, IP, PORT, PW, SHUTDOWN,
// ISREMOTE, MOVEUSINGRADEC, CANTRACK. Each is the key, " = " and the value, then CR LF.
// Texts are written as they stand; the motor sequence, the site and the check-box
// states as plain number text with its leading blank for a value not negative
// ("ISDDE =  1", "LATITUDE = -33.5").
QString format(const Fields &fields);

// Writes the definition to `path`, replacing it atomically; readable by the user alone
// when it holds a password. False with `error` (the reason) when it cannot be written;
// an earlier file then stays whole.
bool save(const QString &path, const Fields &fields, QString *error);

// The items of a definition file that hold "=", split into upper-case key and trimmed
// value, in file order. False with `error` set when the file cannot be read or is empty
// (a reader always takes at least one item).
bool readKeyItems(const QString &path, QList<KeyItem> *items, QString *error);
// The same for a definition already in memory; false with `error` when it is empty.
bool keyItemsOf(const QString &text, QList<KeyItem> *items, QString *error);

// A check-box value: the absolute value of the value's leading number rounded to a whole
// number (halves to even): 0 clear, 1 ticked (also from -1), 2 greyed; nullopt for any
// other number.
std::optional<int> checkBoxState(const QString &value);

} // namespace Telescope::Definition
