#pragma once
// The check that decides whether a downloaded installer may run: a detached Ed25519
// signature over the file's bytes, made with the private key of a release key whose
// public key is listed in the trusted key file installed beside the programs.
//
// Trusted key file: one public key per line, the 32 key bytes in Base64; blank lines and
// lines that begin with "#" are skipped. Any other line makes the whole file unusable, so
// a damaged file never silently trusts less, or more, than its owner meant.
// Signature file: the 64 signature bytes as they are, nothing else (what
// "openssl pkeyutl -sign -rawin" writes for an Ed25519 key).
#include <QByteArray>
#include <QList>
#include <QString>

namespace UpdateSignature {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;
inline constexpr char kNoTrustedKey[] =
    "No trusted update key is installed, so no update can be accepted.";

// The key file beside the running programs: <bin>/UpdaterTrustedKeys.txt.
QString trustedKeyFile();

struct TrustedKeys
{
    bool ok = false;        // the file could be read and every line is a key or a comment
    QList<QByteArray> keys; // 32 bytes each
    QString errorText;      // why not ok, for the user
};
TrustedKeys loadTrustedKeys(const QString &path);

// True when `signature` is a valid signature of `data` by one of `keys`. False, with
// `reason` set for the user, when there is no key to check against, the signature has
// the wrong size, or no key accepts it.
bool verify(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &keys,
            QString *reason = nullptr);

} // namespace UpdateSignature
