#pragma once
#include <QString>

namespace Misc {

// The first character in upper case, the rest in lower case; "" stays "".
QString ProperCase(const QString &text);

// `text` without the blanks (" ") at its two ends. Only blanks: a tab or other space
// stays, as typed names and values have always been trimmed.
QString TrimBlanks(const QString &text);

} // namespace Misc
