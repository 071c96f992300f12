#pragma once
// A minimal client of the remote-framebuffer protocol that Qt's "vnc" platform serves:
// it connects on 127.0.0.1, does the handshake without authentication and sends key
// strokes. It lets a test type into a real program's window running in a child process,
// as a user at the keyboard would. Every wait is bounded.
#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <cstdint>

class VncKeyboard
{
public:
    // X key symbols.
    static constexpr std::uint32_t kSpace = 0x0020;
    static constexpr std::uint32_t kReturn = 0xff0d;
    static constexpr std::uint32_t kAlt = 0xffe9;

    // Connects and shakes hands, retrying until `timeoutMs` has passed (the program may
    // not be listening yet). False when no session could be opened.
    bool open(quint16 port, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            m_socket.abort();
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (m_socket.waitForConnected(500) && handshake())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // Presses and releases one key.
    bool stroke(std::uint32_t keysym) { return sendKey(keysym, true) && sendKey(keysym, false); }
    // A key with Alt held: a button's mnemonic ("&Update" answers Alt+U).
    bool withAlt(char letter)
    {
        const auto key = static_cast<std::uint32_t>(letter);
        return sendKey(kAlt, true) && stroke(key) && sendKey(kAlt, false);
    }

private:
    bool read(qsizetype n, QByteArray *out)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.bytesAvailable() < n) {
            if (clock.elapsed() > 5000 || m_socket.state() != QAbstractSocket::ConnectedState)
                return false;
            m_socket.waitForReadyRead(200);
        }
        *out = m_socket.read(n);
        return true;
    }

    bool write(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        return m_socket.waitForBytesWritten(2000) || m_socket.bytesToWrite() == 0;
    }

    static quint32 be32(const QByteArray &b, int at)
    {
        return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
               (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
    }

    bool handshake()
    {
        QByteArray version;
        if (!read(12, &version) || !version.startsWith("RFB 003."))
            return false;
        const int minor = version.mid(8, 3).toInt();
        if (minor >= 7) {
            if (!write("RFB 003.008\n"))
                return false;
            QByteArray count, types;
            if (!read(1, &count) || count[0] == 0 || !read(quint8(count[0]), &types) ||
                !types.contains('\x01'))
                return false;
            if (!write(QByteArray(1, '\x01')))
                return false;
            QByteArray result;
            if (minor >= 8 && (!read(4, &result) || be32(result, 0) != 0))
                return false;
        } else {
            if (!write("RFB 003.003\n"))
                return false;
            QByteArray type;
            if (!read(4, &type) || be32(type, 0) != 1)
                return false;
        }
        if (!write(QByteArray(1, '\x01'))) // shared session
            return false;
        QByteArray init, name;
        if (!read(24, &init) || !read(be32(init, 20), &name))
            return false;
        return true;
    }

    bool sendKey(std::uint32_t keysym, bool down)
    {
        QByteArray msg(8, '\0');
        msg[0] = 4; // KeyEvent
        msg[1] = down ? 1 : 0;
        msg[4] = char((keysym >> 24) & 0xff);
        msg[5] = char((keysym >> 16) & 0xff);
        msg[6] = char((keysym >> 8) & 0xff);
        msg[7] = char(keysym & 0xff);
        return write(msg);
    }

    QTcpSocket m_socket;
};
