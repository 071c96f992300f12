#pragma once
// Names of the files that go with a text catalogue: its format file, the source catalogue
// the import writes from it, and that catalogue's hour index. Each name is derived from
// the file-name part only, so a dot in a folder name never moves it elsewhere.
#include <QString>

namespace CatalogImport {

// The format file of a catalogue: the folder, the file name up to and including its
// first ".", then "FMT"; a file name without "." gets ".FMT" appended.
// "/data.old/list.txt" -> "/data.old/list.FMT", "/data/list" -> "/data/list.FMT".
QString formatFileName(const QString &catalogPath);

// The source catalogue converted from a text catalogue: the file name without its
// extension (from its last "."), then "_HL.dat", in the same folder.
// "/data/list.txt" -> "/data/list_HL.dat".
QString outputFileName(const QString &catalogPath);

// The hour index beside a source catalogue: the extension of the file name replaced by
// "IDX" ("cat_HL.dat" -> "cat_HL.IDX"); a name without extension gets ".IDX".
QString indexFileName(const QString &sourceCatalogPath);

// Whether two paths name the same file (also through "." or ".." parts or links).
bool sameFile(const QString &a, const QString &b);

// The year an epoch text names: "1950", "1975.0", "B1950", "J2000" (the letter in either
// case, blanks around ignored), or the single letters "B" (1950) and "J" (2000). Any
// other text, and any year outside 1800..2200, is no epoch (-1).
double epochYear(const QString &text);

} // namespace CatalogImport
