#pragma once
// Readers of the conventions inside a source record's comment: lines ended by CR LF,
// "Name = " entries (the first one is the default name), "Spectral Index = " with a
// number ended by a blank, "FLUX UNITS = ", extra "column : value" lines.
#include <QString>
#include <QStringList>

namespace FormMain {

// The names of the comment in order of appearance, each trimmed. A "Name =" entry counts
// only when a CR LF follows it with something in between; the search stops at the first
// entry that is empty or unterminated. No name gives a list of one empty text (this is
// the window's SrcNames).
QStringList GetSrcNames(const QString &comment);

// The number after "Spectral Index = " up to the next blank after its first character
// (so a blank-signed value such as " .7" is read whole); 0 when the comment has no such
// entry or no blank ends it.
double SpecIndexFromComment(const QString &comment);

// The comment without its "Name = " entries (each with its CR LF), trimmed. A last entry
// without CR LF is removed up to the end of the text.
QString CMTnoNames(const QString &comment);

} // namespace FormMain
