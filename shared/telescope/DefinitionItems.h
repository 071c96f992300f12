#pragma once
// The items of the key=value text files of the telescope road (telescope definitions
// and task files). Every reader of those files takes them through this one tokenizer,
// so the main program, the control point and the definition editor agree on what a
// file says.
//
// A file is a sequence of items, not of lines:
// - an item ends at a comma or at the end of a line (CR LF, LF or CR);
// - blanks before an item are skipped;
// - an item that begins with a double quote runs to the next double quote (commas
//   inside stay), the quotes are removed and the rest up to the next comma or line end
//   is dropped; an unclosed quote runs to the end of its line;
// - an empty line gives one empty item; the line end after the last line makes no
//   extra item, and an empty file has no item at all.
// A value therefore never holds a comma; "EWBW = 1,5" is the item "EWBW = 1" and the
// item "5".
#include <QString>
#include <QStringList>

namespace Telescope {

// Every item of `text`, in order.
QStringList splitItems(const QString &text);

// An item split at its first "=" into key and value, both trimmed of blanks
// (FormMain::GetINIval). `key` is upper case, for the case-blind comparison every reader
// makes; `value` keeps its letter case. Without "=", `hasValue` is false, `key` is the
// whole item upper-cased and `value` is empty.
struct KeyItem
{
    QString key;
    QString value;
    bool hasValue = false;
};
KeyItem splitItem(const QString &item);

} // namespace Telescope
