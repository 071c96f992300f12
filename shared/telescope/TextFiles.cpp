/*
 * Joins the platform's whole-file reading and atomic writing with the Windows-1252 conversion, so
 * that callers deal in QString only.
 */
#include "telescope/TextFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace Telescope {

bool readTextFile(const QString &path, QString *text, QString *error, qint64 maxBytes)
{
    QByteArray bytes;
    if (!Platform::readWholeFile(path, &bytes, error, maxBytes))
        return false;
    // Set only after a successful read. With a null text the call just tells whether the file can
    // be read.
    if (text)
        *text = Platform::Cp1252::decode(bytes);
    return true;
}

bool writeTextFile(const QString &path, const QString &text, bool holdsPassword, QString *error)
{
    return Platform::writeFileAtomically(path, Platform::Cp1252::encode(text), error,
                                         holdsPassword ? Platform::FileAccess::OwnerOnly
                                                       : Platform::FileAccess::Default);
}

} // namespace Telescope
