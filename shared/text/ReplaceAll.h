#pragma once
#include <QString>

namespace Internet {

// `text` with every occurrence of `searched` (compared without regard to case) replaced
// by `replacement`. The search goes on after each inserted replacement, so a
// replacement that contains the searched text is not searched again and the call always
// ends. An empty `searched` leaves the text as it is.
QString ReplaceAll(const QString &searched, const QString &text, const QString &replacement);

} // namespace Internet
