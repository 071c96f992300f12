#pragma once
#include <QString>

namespace Misc {

// The first character in upper case, the rest in lower case; "" stays "".
QString ProperCase(const QString &text);

} // namespace Misc
