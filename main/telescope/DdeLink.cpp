/*
 * Serves named text items to local programs over a line-based socket and holds the text rules for
 * the requested and the reported position. Incoming bytes pass from accept or the readyRead signal
 * into readFrom, which cuts them into lines for handle; handle finds the item, runs its read or
 * poke function and answers through reply. itemChanged pushes text outside that path, to clients
 * whose advised list names the item. m_clients is the register of live connections: a socket no
 * longer in it is ignored, so drop and close take it out before tearing it down.
 */
#include "telescope/DdeLink.h"

#include "astrotext/NumberPicture.h"
#include "text/NumberText.h"
#include "text/TextBetween.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cmath>

namespace Horizel {

namespace DdeText {

namespace {

// A box's text in a number form; a text that is no number stays as it is.
QString formatted(const QString &text, const QString &picture)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return text;
    return NumberPicture::format(v, picture);
}

// A number past every double reads as Infinity, outside every range (it read 0 once).
double leading(const QString &text)
{
    return LeadingNumberOrInfinity(text);
}

} // namespace

std::optional<QString> trackingData(const QString &txtMoveToAZ, const QString &txtMoveToALT)
{
    // The range test below reads the formatted text, so the number judged is the one sent. Both
    // limits are inside: 0 and 360 pass.
    const QString az = formatted(txtMoveToAZ, QStringLiteral("000.0"));
    const double azValue = leading(az);
    if (azValue < 0.0 || azValue > 360.0)
        return std::nullopt;
    const QString alt = formatted(txtMoveToALT, QStringLiteral("00.0"));
    const double altValue = leading(alt);
    if (altValue < 0.0 || altValue > 90.0)
        return std::nullopt;
    return QStringLiteral("AZ") + az + QStringLiteral(" EL") + alt;
}

ReportedPosition reportedPosition(const QString &caption)
{
    // The added blank ends a value that closes the caption: "AZ123.4 EL45.0" gives "123.4" and
    // "45.0".
    const QString text = caption + QLatin1Char(' ');
    const QString blank = QStringLiteral(" ");
    return {ModuleURLGrab::TextBetween(text, QStringLiteral("AZ"), blank),
            ModuleURLGrab::TextBetween(text, QStringLiteral("EL"), blank)};
}

} // namespace DdeText

DdeLink::DdeLink(QObject *parent) : QObject(parent) {}

DdeLink::~DdeLink()
{
    // Runs while m_clients still exists; QObject would delete the child server only after the
    // members are gone.
    close();
}

QString DdeLink::serverPath(const QString &windowTag)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Not every system has a runtime folder; the temporary folder stands in.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + kApplication + QLatin1Char('.') +
           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.') + windowTag +
           QLatin1Char('.') + kTopic;
}

bool DdeLink::listen(const QString &windowTag, QString *error)
{
    const QString path = serverPath(windowTag);
    // Asking for the same path again keeps the connected clients and their advise links. Another
    // tag goes on to close, which cuts them all.
    if (m_server && m_server->isListening() && path == m_path)
        return true;
    close();
    m_server = new QLocalServer(this);
    // Only this user may read the requested position or poke a reported one.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Limits only connections still waiting to be taken; accept enforces the limit on the total.
    m_server->setMaxPendingConnections(kMaxClients);
    // The process id is in the name: a socket file of that name is left over from a
    // process that has gone.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        // The error text is copied before the server goes. m_path is already empty from close.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &DdeLink::accept);
    return true;
}

bool DdeLink::isListening() const
{
    return m_server && m_server->isListening();
}

void DdeLink::close()
{
    // The map is emptied and the signals are cut before abort, because abort can emit
    // disconnected, which would run drop in the middle of this loop.
    const QList<QLocalSocket *> sockets = m_clients.keys();
    m_clients.clear();
    for (QLocalSocket *s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (m_server) {
        m_server->close();
        // Sockets from nextPendingConnection are children of the server and are deleted with it.
        // The items stay, so a later listen serves them again.
        delete m_server;
        m_server = nullptr;
    }
    m_path.clear();
}

void DdeLink::addItem(const QString &name, std::function<QString()> read,
                      std::function<bool(const QString &)> poke)
{
    // A second item of the same name replaces the first.
    m_items.insert(name, Item{std::move(read), std::move(poke)});
}

void DdeLink::itemChanged(const QString &name)
{
    const auto item = m_items.constFind(name);
    if (item == m_items.constEnd() || !item->read)
        return;
    // Read once, so that all advised clients get the same text.
    const QString text = item->read();
    const QList<QLocalSocket *> sockets = m_clients.keys();
    for (QLocalSocket *s : sockets) {
        // The loop runs over a copy of the keys; a client removed meanwhile is not found here and
        // is skipped.
        const auto c = m_clients.constFind(s);
        if (c != m_clients.constEnd() && c->advised.contains(name))
            reply(s, QStringLiteral("DATA ") + name + QLatin1Char(' ') + text);
    }
}

void DdeLink::accept()
{
    // Several connections may be waiting behind one signal, so the queue is emptied.
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        if (m_clients.size() >= kMaxClients) {
            s->abort();
            s->deleteLater();
            continue;
        }
        m_clients.insert(s, Client{});
        connect(s, &QLocalSocket::readyRead, this, [this, s] { readFrom(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s] { drop(s); });
        // Data that came before readyRead was connected would otherwise lie unread until more
        // arrived.
        if (s->bytesAvailable() > 0)
            readFrom(s);
    }
}

void DdeLink::drop(QLocalSocket *socket)
{
    // Both readFrom and the disconnected signal can lead here; only the call that removes the
    // entry goes on. deleteLater is used because the socket may be in the middle of emitting a
    // signal.
    if (m_clients.remove(socket) > 0) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

void DdeLink::readFrom(QLocalSocket *socket)
{
    if (!m_clients.contains(socket))
        return;
    // One read may bring part of a line or several lines; an unfinished rest waits in the buffer.
    m_clients[socket].buffer += socket->readAll();
    for (;;) {
        // Looked up afresh: a handler may have dropped this client.
        auto c = m_clients.find(socket);
        if (c == m_clients.end())
            return;
        const qsizetype end = c->buffer.indexOf('\n');
        if (end < 0) {
            // Bounds what a client can pile up without a line end: 4096 bytes still wait, 4097 end
            // the connection.
            if (c->buffer.size() > kMaxLine) {
                reply(socket, QStringLiteral("ERROR Line too long."));
                socket->flush();
                // Dropped first, so that the disconnect no longer signals this object. The socket
                // is still usable, since deleteLater acts only back in the event loop.
                drop(socket);
                socket->disconnectFromServer();
            }
            return;
        }
        QByteArray line = c->buffer.left(end);
        // Taken out before handle runs, as c may not be valid afterwards.
        c->buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLine) {
            reply(socket, QStringLiteral("ERROR Line too long."));
            socket->flush();
            drop(socket);
            socket->disconnectFromServer();
            return;
        }
        handle(socket, QString::fromUtf8(line));
    }
}

void DdeLink::handle(QLocalSocket *socket, const QString &line)
{
    // "POKE ReportALTAZ AZ10.0 EL20.0" splits into the command, the name "ReportALTAZ" (itemEnd is
    // 11) and the text "AZ10.0 EL20.0". For the other commands all that follows the first blank is
    // the name. Commands are case-sensitive.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? line : line.left(blank);
    const QString rest = blank < 0 ? QString() : line.mid(blank + 1);
    const bool poke = command == QLatin1String("POKE");
    const qsizetype itemEnd = poke ? rest.indexOf(QLatin1Char(' ')) : -1;
    const QString name = poke ? (itemEnd < 0 ? rest : rest.left(itemEnd)) : rest;
    if (command != QLatin1String("REQUEST") && !poke && command != QLatin1String("ADVISE") &&
        command != QLatin1String("UNADVISE")) {
        reply(socket, QStringLiteral("ERROR Unknown command."));
        return;
    }
    const auto item = m_items.constFind(name);
    if (item == m_items.constEnd()) {
        reply(socket, QStringLiteral("ERROR No item ") + name + QLatin1Char('.'));
        return;
    }
    if (command == QLatin1String("REQUEST")) {
        reply(socket, QStringLiteral("DATA ") + name + QLatin1Char(' ') +
                          (item->read ? item->read() : QString()));
    } else if (poke) {
        if (!item->poke) {
            reply(socket, QStringLiteral("ERROR The item ") + name +
                              QStringLiteral(" takes no poke."));
            return;
        }
        // Copied, so that the function outlives a change the handler makes to m_items; item is not
        // used after this.
        const auto handler = item->poke;
        const QString text = itemEnd < 0 ? QString() : rest.mid(itemEnd + 1);
        if (handler(text))
            reply(socket, QStringLiteral("ACK POKE ") + name);
        else
            reply(socket, QStringLiteral("ERROR The poke of ") + name +
                              QStringLiteral(" was refused."));
    } else {
        auto c = m_clients.find(socket);
        if (c == m_clients.end())
            return;
        if (command == QLatin1String("ADVISE")) {
            // A repeated ADVISE is acknowledged but adds no second entry, so each change is sent
            // once. The current text is not sent here; REQUEST gets it.
            if (!c->advised.contains(name))
                c->advised.append(name);
        } else {
            c->advised.removeAll(name);
        }
        reply(socket, QStringLiteral("ACK ") + command + QLatin1Char(' ') + name);
    }
}

void DdeLink::reply(QLocalSocket *socket, const QString &line)
{
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return;
    // An item's text never holds a line end on the wire.
    QString text = line;
    // A line end inside the text would split one message into two for the client. Each character
    // becomes one blank, so CR LF leaves two.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    socket->write(text.toUtf8() + '\n');
}

} // namespace Horizel
