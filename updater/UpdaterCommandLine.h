#pragma once
// The updater's command line: items, each a "|" followed by a letter, a blank and a
// parameter, up to the next "|". The main program writes "|U " and the address of the
// installer; an "L" item may add its expected length in bytes.
#include <QString>

#include <cstdint>

namespace UpdaterCommandLine {

struct Item
{
    QString letter; // empty: no further item (the reading ends)
    QString param;
};

// Cuts the next item off `rest` (up to, not including, the "|" of the item after it) and
// returns its letter and parameter, both trimmed of blanks. Text before the first "|" is
// skipped. The letter is empty when `rest` holds no further "|", or when the item's text
// is only blanks (two bars in a row, a bar at the end): that ends the reading.
Item ParseCmd(QString &rest);

struct Command
{
    QString DownloadURL;             // from the "U" item; empty when none was given
    std::int32_t ExpectedLength = 0; // from the "L" item; 0 when none was given
    bool lengthGiven = false;        // an "L" item was read (LBLProg shows it)
};

// Reads the whole command line, trimmed, item by item from left to right: a later item of
// a letter replaces an earlier one; letters other than "U" and "L" (compared exactly,
// upper case) are ignored; an empty item ends the reading. The "L" parameter is read as
// the number at its start ("900 bytes" is 900, "abc" is 0), rounded half to even and held
// to the 32-bit range.
Command ProcessCmd(const QString &commandLine);

// What LBLProg shows for an announced length: " Length " and the number as signed text,
// a blank before a number that is not negative (" Length  900", " Length -5").
QString LengthText(std::int32_t length);

// A whole number as signed text: a blank before it when it is not negative.
QString SignedText(qint64 n);

} // namespace UpdaterCommandLine
