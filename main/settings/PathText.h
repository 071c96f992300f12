#pragma once
// Small path helpers of the file commands of this folder.
#include <QString>

namespace PathText {

// Appends ".<extension>" when the file-name part has no extension, as a file dialog
// with a default extension does.
QString withDefaultExtension(const QString &path, const QString &extension);

} // namespace PathText
