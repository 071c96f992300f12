#pragma once
// KEY=value lines and TAB-separated fields, as the task, telescope and protocol
// readers of every program split them.
#include <QString>

namespace FormMain {

// Splits `line` at its first "=": `key` is the text before it and `value` the text
// after it, each without blanks at their ends (only blanks: tabs stay). Without "=",
// `key` is the whole line unchanged and `value` is empty. Never fails.
void GetINIval(const QString &line, QString &key, QString &value);

// Cuts the first TAB field off `line`: without a TAB, `field` is the line and the line
// becomes empty; otherwise `field` is the text before the first TAB and `line` the text
// after it (two TABs in a row give an empty field). Never fails.
void ClipParam(QString &line, QString &field);

} // namespace FormMain
