/*
 * Reads public keys from a text file and tests a detached Ed25519 signature against them.
 * loadTrustedKeys yields raw key bytes, which the caller passes to verify together with the data
 * and its signature; verify accepts at the first key that matches. The key list is the only link
 * between the two, and libsodium is started by the first check that gets as far as needing it.
 */
#include "updater/UpdateSignature.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <sodium.h>

namespace UpdateSignature {

namespace {

// A key file is a handful of lines; anything much larger is not one.
constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

// The outcome of the first call is kept for the life of the process, so a failed start is not
// tried again.
bool sodiumReady()
{
    // sodium_init may be called any number of times; -1 means it cannot work at all.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString trustedKeyFile()
{
    return QDir(Platform::binFolder()).filePath(QStringLiteral("UpdaterTrustedKeys.txt"));
}

TrustedKeys loadTrustedKeys(const QString &path)
{
    TrustedKeys result;
    QByteArray bytes;
    QString error;
    if (!QFileInfo::exists(path)) {
        result.errorText = QStringLiteral("The trusted key file %1 is missing.")
                               .arg(QDir::toNativeSeparators(path));
        return result;
    }
    if (!Platform::readWholeFile(path, &bytes, &error, kMaxKeyFileBytes)) {
        result.errorText = error;
        return result;
    }
    // Editors on other systems may start a UTF-8 text with a byte-order mark; it is no
    // part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the "\r" that a file with Windows line ends leaves after the split
        // at "\n".
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Decoding is strict because Qt's default skips characters outside the Base64 alphabet,
        // which could turn a damaged line into different bytes.
        const auto decoded =
            QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != kPublicKeyBytes) {
            // Keys read before the bad line are dropped too, so a caller that overlooks `ok` gets
            // an empty list, which verify refuses.
            result.keys.clear();
            result.errorText = QStringLiteral("Line %1 of the trusted key file %2 is not a key.")
                                   .arg(i + 1)
                                   .arg(QDir::toNativeSeparators(path));
            return result;
        }
        result.keys.append(decoded.decoded);
    }
    // A file holding only comments also ends here, with no keys; verify then answers with
    // kNoTrustedKey.
    result.ok = true;
    return result;
}

bool verify(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &keys,
            QString *reason)
{
    if (keys.isEmpty()) {
        setReason(reason, QString::fromLatin1(kNoTrustedKey));
        return false;
    }
    // libsodium gets no length for the signature or the key and reads 64 and 32 bytes, so both
    // sizes must be checked before the call.
    if (signature.size() != kSignatureBytes) {
        setReason(reason, QStringLiteral("Its signature file is not a signature."));
        return false;
    }
    if (!sodiumReady()) {
        setReason(reason, QStringLiteral("The signature check could not be started."));
        return false;
    }
    for (const QByteArray &key : keys) {
        if (key.size() != kPublicKeyBytes)
            continue;
        if (crypto_sign_verify_detached(
                reinterpret_cast<const unsigned char *>(signature.constData()),
                reinterpret_cast<const unsigned char *>(data.constData()),
                static_cast<unsigned long long>(data.size()),
                reinterpret_cast<const unsigned char *>(key.constData())) == 0)
            return true;
    }
    setReason(reason, QStringLiteral("Its signature was not made by a trusted update key."));
    return false;
}

} // namespace UpdateSignature
