#pragma once
#include <QString>

namespace ModuleURLGrab {

// The text after the first occurrence of `startKey` in `text`:
// - without `endKey` (empty): everything after it; "" when it ends the text;
// - with `endKey`: up to, not including, the first `endKey` that begins after it; ""
//   when none follows or when it follows at once.
// "" when `startKey` does not occur; an empty `startKey` stands at the start of the
// text. Keys match exactly (letter case counts). Never fails.
QString TextBetween(const QString &text, const QString &startKey, const QString &endKey = {});

} // namespace ModuleURLGrab
