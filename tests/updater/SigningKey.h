#pragma once
// A release key made for one test: it signs files as the release signer would and
// writes the trusted key file that lists its public key.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

class SigningKey
{
public:
    SigningKey()
    {
        if (sodium_init() < 0)
            return;
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        m_public = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
        m_secret = QByteArray(reinterpret_cast<const char *>(sk), sizeof sk);
    }

    QByteArray publicKey() const { return m_public; }

    // The detached signature of `data`: 64 bytes.
    QByteArray sign(const QByteArray &data) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char *>(m_secret.constData()));
        return QByteArray(reinterpret_cast<const char *>(sig), sizeof sig);
    }

    // Writes a key file that trusts this key (after a comment line, as shipped).
    bool writeKeyFile(const QString &path) const { return writeKeyFile(path, {m_public}); }

    static bool writeKeyFile(const QString &path, const QList<QByteArray> &keys)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write("# Release keys\n\n");
        for (const QByteArray &k : keys)
            f.write(k.toBase64() + "\n");
        return true;
    }

private:
    QByteArray m_public;
    QByteArray m_secret;
};
