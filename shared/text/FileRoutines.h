#pragma once
// Folder and name components of paths, file existence and line-end repair.
//
// Both "/" and "\" separate folders: our own paths use "/", and names stored by the
// program's earlier versions use "\".
#include <QString>

namespace FileRoutines {

// The folder part with its trailing separator ("C:\Data\sky.obs" -> "C:\Data\",
// "/home/u/sky.obs" -> "/home/u/"); "" when the text holds no separator.
QString PathOnly(const QString &path);
// The part after the last separator; the whole text when it holds none.
QString FileNameOnly(const QString &path);
// Unchanged when shorter than 5 characters; otherwise the text before the first "."
// among its last five characters (an extension of one to four characters goes), or
// unchanged when none stands there. "scope.tdf" -> "scope", "a.b.c" -> "a".
QString StripExtension(const QString &path);
// The text after the last "."; "" when there is none ("name." -> "").
QString GetExtension(const QString &path);
// False only when the file or a folder on its path does not exist, or the name is not a
// valid file name; true otherwise (also when it exists but cannot be read).
bool FileExists(const QString &path);
// Gives a file with line-feed-only line ends CR LF line ends: when its first line (up to
// the first CR, or the whole file) holds a LF, every LF not after a CR becomes CR LF and
// one CR LF is added at the end; the file is replaced atomically. Otherwise the file is
// not touched. Returns false on failure (missing, empty or unwritable file) with
// `message` set to the text to show the user ("Error in Unix2DOS routine:" CR LF and
// the reason); the file is then as it was.
bool Unix2DOS(const QString &path, QString *message = nullptr);

} // namespace FileRoutines
