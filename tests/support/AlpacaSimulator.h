#pragma once
// A loopback ASCOM Alpaca telescope for the tests of the ASCOM driver: an HTTP/1.1 server
// on 127.0.0.1 that answers /api/v1/telescope/<device>/<member> as a mount would, with
// capabilities and a slew time the test sets. Slews take `slewTimeMs` (0: done at once);
// while one runs, Slewing is True. The asynchronous slews and Park answer at once; the
// synchronous slews answer when the slew has ended. Commands are checked as a strict
// device checks them (connected, not parked, values in range, the parameter names in
// their documented spelling) and refused with the Alpaca error numbers; as the telescope
// interface requires, an Alt/Az slew is refused while the mount tracks. Every request is
// recorded; a member can be told to fail with an Alpaca error (always, or a number of
// times), to answer an HTTP error status, never to answer, to be carried out late (as a
// busy mount that takes one request at a time does, or as one that answers the others
// meanwhile), and a property can be told to answer a value of its own (of any type); a
// request can be refused by a rule of the test's (a write of one value only, say), or
// acknowledged without being carried out. The mount can pause (every request waits until it
// goes on), drop the connection of a command and carry it out all the same, become
// unreachable and come back on the same port; a test switches its tracking or its Connected
// off by writing the field. With `movesGradually` an Alt/Az slew passes through the positions
// between its start and its target, as a real mount's readings do.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

class AlpacaSimulator : public QObject
{
public:
    // Alpaca error numbers.
    static constexpr int kNotImplemented = 0x400;
    static constexpr int kInvalidValue = 0x401;
    static constexpr int kNotConnected = 0x407;
    static constexpr int kParked = 0x408;
    static constexpr int kInvalidOperation = 0x40B;

    struct Request
    {
        QString verb;                      // "GET" or "PUT"
        QString member;                    // lower case, as on the path
        QMap<QString, QString> parameters; // as sent (names as spelt)
    };

    explicit AlpacaSimulator(int deviceNumber = 0) : device(deviceNumber)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
        m_slewTimer.setSingleShot(true);
        QObject::connect(&m_slewTimer, &QTimer::timeout, this, [this] { finishSlew(); });
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // The device's address as a connection string names it: "127.0.0.1:<port>/<device>".
    QString address() const { return QStringLiteral("127.0.0.1:%1/%2").arg(port()).arg(device); }
    void stop() { m_server.close(); }

    // The mount can no longer be reached: it listens no more and every open connection is
    // cut. comeBack() listens on the same port again; true when it does.
    void goAway()
    {
        m_port = m_server.serverPort();
        m_server.close();
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->abort();
        m_queue.clear();
        m_held.clear();
    }
    bool comeBack() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    // Every request that arrives from now on waits until resume(), as a mount that stops
    // answering for a while does; then they are served in the order they came.
    void pause() { m_paused = true; }
    void resume()
    {
        m_paused = false;
        const auto held = m_held;
        m_held.clear();
        for (const Queued &q : held)
            handle(q.socket, q.verb, q.target, q.body);
    }

    // ---- capabilities ----
    bool canPark = true;
    bool canUnpark = true;
    bool canSlew = true;
    bool canSlewAsync = true;
    bool canSlewAltAz = true;
    bool canSlewAltAzAsync = true;
    bool canSetTracking = true;
    bool canSetRightAscensionRate = true;
    bool canSetDeclinationRate = true;
    int slewTimeMs = 0;
    // When set, the time of an Alt/Az slew to this azimuth (ms) instead of slewTimeMs.
    std::function<int(double azimuth)> altAzSlewTimeMs;
    int slewSettleTime = 0;
    int alignmentMode = 0; // algAltAz
    // A mount that refuses to switch tracking on or off while it slews.
    bool refuseTrackingWhileSlewing = false;
    // Alt/Az slews and the park pass through the positions between start and target.
    bool movesGradually = false;

    // ---- state ----
    int device = 0;
    bool connected = false;
    bool atPark = false;
    bool tracking = false;
    double rightAscensionRate = 0;
    double declinationRate = 0;
    double azimuth = 0;
    double altitude = 0;
    double rightAscension = 0;
    double declination = 0;
    double siteLatitude = 0;
    double siteLongitude = 0;
    double parkAzimuth = 180;
    double parkAltitude = 5;
    bool slewing() const { return m_slewing; }
    // Where the mount points now (during a gradual slew, on its way).
    double azimuthNow() const { return gradualNow().first; }
    double altitudeNow() const { return gradualNow().second; }

    // ---- scripted failures, by lower-case member name ----
    QHash<QString, QPair<int, QString>> errors; // answered with ErrorNumber/ErrorMessage
    QHash<QString, int> errorsLeft; // when set, the error of `errors` holds this many times
    QHash<QString, int> httpErrors; // answered with this HTTP status
    QSet<QString> stalled;          // never answered
    // Carried out and answered only after this many ms; the mount takes one request at a
    // time, so every request behind it waits its turn.
    QHash<QString, int> lateMs;
    // Carried out and answered only after this many ms, while every other request is served
    // at once: the mount takes the command late, after what was sent behind it.
    QHash<QString, int> lateAloneMs;
    // The Value a property answers instead of its own (a text where a number belongs, a
    // number out of range).
    QHash<QString, QJsonValue> values;
    // A rule that refuses a request with an Alpaca error (number and message); nothing: the
    // request is served.
    std::function<std::optional<QPair<int, QString>>(const Request &)> refuse;
    // A rule that answers a command as done (ErrorNumber 0) without carrying it out.
    std::function<bool(const Request &)> ignore;
    // Commands whose connection the mount closes without an answer; it carries the command
    // out after this many ms all the same (below 0: never).
    QHash<QString, int> droppedMs;

    // Every request in the order it is served (a late one when it is carried out).
    QList<Request> requests;
    // The member of every request as it arrives (lower case).
    QStringList arrivals;
    // The commands (PUTs) as "member Name=value Name=value", ClientID and
    // ClientTransactionID left out: "slewtoaltazasync Azimuth=120 Altitude=30".
    QStringList commands() const
    {
        QStringList out;
        for (const Request &r : requests) {
            if (r.verb != QLatin1String("PUT"))
                continue;
            QString line = r.member;
            for (auto it = r.parameters.cbegin(); it != r.parameters.cend(); ++it) {
                if (it.key() != QLatin1String("ClientID") &&
                    it.key() != QLatin1String("ClientTransactionID"))
                    line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
            }
            out << line;
        }
        return out;
    }
    // How many GETs of a member arrived.
    int reads(const QString &member) const
    {
        int n = 0;
        for (const Request &r : requests)
            n += r.verb == QLatin1String("GET") && r.member == member ? 1 : 0;
        return n;
    }
    void clearRequests() { requests.clear(); }

private:
    struct Reply
    {
        int errorNumber = 0;
        QString errorMessage;
        QJsonValue value; // undefined: no Value
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> headLines = buffer.left(headEnd).split('\n');
            qsizetype length = 0;
            for (const QByteArray &h : headLines) {
                const QByteArray line = h.trimmed();
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                return;
            const QByteArray body = buffer.mid(headEnd + 4, length);
            const QList<QByteArray> requestLine = headLines.value(0).trimmed().split(' ');
            buffer.remove(0, headEnd + 4 + length);
            arrivals.append(QString::fromLatin1(requestLine.value(1))
                                .section(QLatin1Char('?'), 0, 0)
                                .section(QLatin1Char('/'), -1));
            handle(socket, QString::fromLatin1(requestLine.value(0)),
                   QString::fromLatin1(requestLine.value(1)), body);
        }
    }

    void handle(QTcpSocket *socket, const QString &verb, const QString &target,
                const QByteArray &body)
    {
        if (m_paused) {
            m_held.append({QPointer<QTcpSocket>(socket), verb, target, body});
            return;
        }
        if (m_busy) {
            m_queue.append({QPointer<QTcpSocket>(socket), verb, target, body});
            return;
        }
        const QString member = target.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
        if (droppedMs.contains(member)) {
            // The answer never comes: the connection goes, and the command is done later.
            if (socket)
                socket->abort();
            const int after = droppedMs.value(member);
            if (after >= 0)
                QTimer::singleShot(after, this, [this, verb, target, body] {
                    process(nullptr, verb, target, body);
                });
            return;
        }
        if (lateAloneMs.contains(member)) {
            const QPointer<QTcpSocket> waiting(socket);
            QTimer::singleShot(
                lateAloneMs.value(member), this,
                [this, waiting, verb, target, body] { process(waiting, verb, target, body); });
            return;
        }
        if (lateMs.contains(member)) {
            m_busy = true;
            const QPointer<QTcpSocket> waiting(socket);
            QTimer::singleShot(lateMs.value(member), this, [this, waiting, verb, target, body] {
                process(waiting, verb, target, body);
                m_busy = false;
                const auto queued = m_queue;
                m_queue.clear();
                for (const Queued &q : queued)
                    handle(q.socket, q.verb, q.target, q.body);
            });
            return;
        }
        process(socket, verb, target, body);
    }

    void process(QTcpSocket *socket, const QString &verb, const QString &target,
                 const QByteArray &body)
    {
        Request r;
        r.verb = verb;
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const QString prefix = QStringLiteral("/api/v1/telescope/%1/").arg(device);
        QUrlQuery query;
        if (verb == QLatin1String("PUT")) {
            QByteArray form = body;
            form.replace('+', ' ');
            query.setQuery(QString::fromUtf8(form));
        } else {
            query.setQuery(target.section(QLatin1Char('?'), 1));
        }
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
            r.parameters.insert(name, value);
        if (!path.startsWith(prefix)) {
            httpAnswer(socket, 400, "Unknown device or path");
            return;
        }
        r.member = path.mid(prefix.size());
        requests.append(r);
        if (stalled.contains(r.member))
            return;
        if (httpErrors.contains(r.member)) {
            httpAnswer(socket, httpErrors.value(r.member), "Simulated failure");
            return;
        }
        const quint32 transaction =
            r.parameters.value(QStringLiteral("ClientTransactionID")).toUInt();
        if (errors.contains(r.member)) {
            const QPair<int, QString> error = errors.value(r.member);
            if (errorsLeft.contains(r.member) && --errorsLeft[r.member] <= 0) {
                errorsLeft.remove(r.member);
                errors.remove(r.member);
            }
            answer(socket, transaction, Reply{error.first, error.second, {}});
            return;
        }
        if (refuse) {
            if (const auto error = refuse(r)) {
                answer(socket, transaction, Reply{error->first, error->second, {}});
                return;
            }
        }
        if (ignore && verb == QLatin1String("PUT") && ignore(r)) {
            answer(socket, transaction, Reply{});
            return;
        }
        const bool put = verb == QLatin1String("PUT");
        if (!put && verb != QLatin1String("GET")) {
            httpAnswer(socket, 400, "Unsupported method");
            return;
        }
        if (put)
            command(socket, transaction, r);
        else
            property(socket, transaction, r.member);
    }

    void property(QTcpSocket *socket, quint32 transaction, const QString &m)
    {
        const QHash<QString, QJsonValue> own = {
            {"connected", connected},
            {"canpark", canPark},
            {"canunpark", canUnpark},
            {"canslew", canSlew},
            {"canslewasync", canSlewAsync},
            {"canslewaltaz", canSlewAltAz},
            {"canslewaltazasync", canSlewAltAzAsync},
            {"cansettracking", canSetTracking},
            {"cansetrightascensionrate", canSetRightAscensionRate},
            {"cansetdeclinationrate", canSetDeclinationRate},
            {"slewing", m_slewing},
            {"atpark", atPark},
            {"tracking", tracking},
            {"rightascensionrate", rightAscensionRate},
            {"declinationrate", declinationRate},
            {"altitude", gradualNow().second},
            {"azimuth", gradualNow().first},
            {"rightascension", rightAscension},
            {"declination", declination},
            {"sitelatitude", siteLatitude},
            {"sitelongitude", siteLongitude},
            {"slewsettletime", slewSettleTime},
            {"alignmentmode", alignmentMode},
        };
        if (!own.contains(m)) {
            httpAnswer(socket, 400, "Unknown member");
            return;
        }
        if (!connected && m != QLatin1String("connected") && !m.startsWith(QLatin1String("can")) &&
            m != QLatin1String("alignmentmode")) {
            answer(socket, transaction, Reply{kNotConnected, QStringLiteral("Not connected"), {}});
            return;
        }
        answer(socket, transaction,
               Reply{0, {}, values.contains(m) ? values.value(m) : own.value(m)});
    }

    // A parameter in its documented spelling, as a number; nothing when absent or no number.
    static bool number(const Request &r, const char *name, double *out)
    {
        const QString key = QString::fromLatin1(name);
        if (!r.parameters.contains(key))
            return false;
        bool ok = false;
        *out = r.parameters.value(key).toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    static bool flag(const Request &r, const char *name, bool *out)
    {
        const QString v = r.parameters.value(QString::fromLatin1(name)).toLower();
        if (v != QLatin1String("true") && v != QLatin1String("false"))
            return false;
        *out = v == QLatin1String("true");
        return true;
    }

    void command(QTcpSocket *socket, quint32 transaction, const Request &r)
    {
        const QString &m = r.member;
        const auto refuse = [&](int number, const QString &text) {
            answer(socket, transaction, Reply{number, text, {}});
        };
        const auto done = [&] { answer(socket, transaction, Reply{}); };
        const auto badValue = [&] { httpAnswer(socket, 400, "Missing or malformed parameter"); };
        if (m == QLatin1String("connected")) {
            bool v = false;
            if (!flag(r, "Connected", &v))
                return badValue();
            connected = v;
            return done();
        }
        if (!connected)
            return refuse(kNotConnected, QStringLiteral("Not connected"));
        if (m == QLatin1String("slewtoaltazasync") || m == QLatin1String("slewtoaltaz")) {
            const bool async = m.endsWith(QLatin1String("async"));
            if (!(async ? canSlewAltAzAsync : canSlewAltAz))
                return refuse(kNotImplemented, QStringLiteral("Alt/Az slews are not supported"));
            double az = 0, alt = 0;
            if (!number(r, "Azimuth", &az) || !number(r, "Altitude", &alt))
                return badValue();
            if (atPark)
                return refuse(kParked, QStringLiteral("The telescope is parked"));
            if (az < 0 || az >= 360 || alt < -90 || alt > 90)
                return refuse(kInvalidValue, QStringLiteral("Azimuth or altitude out of range"));
            if (tracking)
                return refuse(kInvalidOperation,
                              QStringLiteral("SlewToAltAz not allowed while Tracking is True"));
            startSlew(
                [this, az, alt] {
                    azimuth = az;
                    altitude = alt;
                },
                altAzSlewTimeMs ? altAzSlewTimeMs(az) : slewTimeMs, {{az, alt}});
            return async ? done() : answerAfterSlew(socket, transaction);
        }
        if (m == QLatin1String("slewtocoordinatesasync") ||
            m == QLatin1String("slewtocoordinates")) {
            const bool async = m.endsWith(QLatin1String("async"));
            if (!(async ? canSlewAsync : canSlew))
                return refuse(kNotImplemented,
                              QStringLiteral("Equatorial slews are not supported"));
            double ra = 0, dec = 0;
            if (!number(r, "RightAscension", &ra) || !number(r, "Declination", &dec))
                return badValue();
            if (atPark)
                return refuse(kParked, QStringLiteral("The telescope is parked"));
            if (!tracking)
                return refuse(kInvalidOperation, QStringLiteral("Tracking is off"));
            if (ra < 0 || ra >= 24 || dec < -90 || dec > 90)
                return refuse(kInvalidValue, QStringLiteral("Coordinates out of range"));
            startSlew([this, ra, dec] {
                rightAscension = ra;
                declination = dec;
            });
            return async ? done() : answerAfterSlew(socket, transaction);
        }
        if (m == QLatin1String("abortslew")) {
            if (atPark)
                return refuse(kParked, QStringLiteral("The telescope is parked"));
            const auto now = gradualNow();
            azimuth = now.first;
            altitude = now.second;
            m_slewTimer.stop();
            m_slewing = false;
            m_arrive = nullptr;
            m_target.reset();
            // A synchronous slew under way returns once it has stopped.
            const auto waiting = m_afterSlew;
            m_afterSlew.clear();
            for (const auto &w : waiting) {
                if (w.first)
                    answer(w.first, w.second, Reply{});
            }
            return done();
        }
        if (m == QLatin1String("park")) {
            if (!canPark)
                return refuse(kNotImplemented, QStringLiteral("Park is not supported"));
            if (atPark)
                return done();
            startSlew(
                [this] {
                    azimuth = parkAzimuth;
                    altitude = parkAltitude;
                    atPark = true;
                    tracking = false;
                },
                slewTimeMs, {{parkAzimuth, parkAltitude}});
            return done();
        }
        if (m == QLatin1String("unpark")) {
            if (!canUnpark)
                return refuse(kNotImplemented, QStringLiteral("Unpark is not supported"));
            atPark = false;
            return done();
        }
        if (m == QLatin1String("tracking")) {
            if (!canSetTracking)
                return refuse(kNotImplemented, QStringLiteral("Tracking cannot be set"));
            bool v = false;
            if (!flag(r, "Tracking", &v))
                return badValue();
            if (refuseTrackingWhileSlewing && m_slewing)
                return refuse(kInvalidOperation,
                              QStringLiteral("Tracking cannot be changed while slewing"));
            tracking = v;
            return done();
        }
        const struct
        {
            const char *member;
            const char *parameter;
            double *field;
            const bool *allowed;
            double low, high;
        } numbers[] = {
            {"rightascensionrate", "RightAscensionRate", &rightAscensionRate,
             &canSetRightAscensionRate, -1e6, 1e6},
            {"declinationrate", "DeclinationRate", &declinationRate, &canSetDeclinationRate, -1e6,
             1e6},
            {"sitelatitude", "SiteLatitude", &siteLatitude, nullptr, -90, 90},
            {"sitelongitude", "SiteLongitude", &siteLongitude, nullptr, -180, 180},
        };
        for (const auto &n : numbers) {
            if (m != QLatin1String(n.member))
                continue;
            if (n.allowed && !*n.allowed)
                return refuse(kNotImplemented, QStringLiteral("%1 cannot be set").arg(n.parameter));
            double v = 0;
            if (!number(r, n.parameter, &v))
                return badValue();
            if (v < n.low || v > n.high)
                return refuse(kInvalidValue, QStringLiteral("%1 out of range").arg(n.parameter));
            *n.field = v;
            return done();
        }
        httpAnswer(socket, 400, "Unknown member");
    }

    // `target`: the Alt/Az position the slew goes to, when it has one.
    void startSlew(std::function<void()> arrive, int ms,
                   std::optional<QPair<double, double>> target = std::nullopt)
    {
        // A slew that replaces one under way starts from where that one has got to.
        const auto from = gradualNow();
        azimuth = from.first;
        altitude = from.second;
        m_arrive = std::move(arrive);
        m_target.reset();
        if (ms <= 0) {
            finishSlew();
            return;
        }
        m_target = target;
        m_slewMs = ms;
        m_slewClock.start();
        m_slewing = true;
        m_slewTimer.start(ms);
    }
    // Where the mount points: on a gradual slew, the share of the way its time has run.
    QPair<double, double> gradualNow() const
    {
        if (!movesGradually || !m_slewing || !m_target || m_slewMs <= 0)
            return {azimuth, altitude};
        const double f = std::min(1.0, double(m_slewClock.elapsed()) / m_slewMs);
        return {azimuth + (m_target->first - azimuth) * f,
                altitude + (m_target->second - altitude) * f};
    }
    void startSlew(std::function<void()> arrive) { startSlew(std::move(arrive), slewTimeMs); }
    void finishSlew()
    {
        m_slewing = false;
        m_target.reset();
        if (m_arrive)
            m_arrive();
        m_arrive = nullptr;
        const auto waiting = m_afterSlew;
        m_afterSlew.clear();
        for (const auto &w : waiting) {
            if (w.first)
                answer(w.first, w.second, Reply{});
        }
    }
    void answerAfterSlew(QTcpSocket *socket, quint32 transaction)
    {
        if (!m_slewing) {
            answer(socket, transaction, Reply{});
            return;
        }
        m_afterSlew.append({QPointer<QTcpSocket>(socket), transaction});
    }

    void answer(QTcpSocket *socket, quint32 transaction, const Reply &reply)
    {
        QJsonObject o;
        if (!reply.value.isUndefined())
            o.insert(QStringLiteral("Value"), reply.value);
        o.insert(QStringLiteral("ClientTransactionID"), static_cast<qint64>(transaction));
        o.insert(QStringLiteral("ServerTransactionID"), static_cast<qint64>(++m_serverTransaction));
        o.insert(QStringLiteral("ErrorNumber"), reply.errorNumber);
        o.insert(QStringLiteral("ErrorMessage"), reply.errorMessage);
        send(socket, 200, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    void httpAnswer(QTcpSocket *socket, int status, const QByteArray &text)
    {
        send(socket, status, "text/plain", text);
    }
    void send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body)
    {
        if (!socket)
            return; // a late answer whose asker has gone
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        reply += "Content-Type: " + type + "\r\n";
        reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        reply += body;
        socket->write(reply);
    }

    struct Queued
    {
        QPointer<QTcpSocket> socket;
        QString verb;
        QString target;
        QByteArray body;
    };

    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_paused = false;
    QList<Queued> m_held;
    std::optional<QPair<double, double>> m_target;
    int m_slewMs = 0;
    QElapsedTimer m_slewClock;
    bool m_busy = false;
    QList<Queued> m_queue;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QTimer m_slewTimer;
    bool m_slewing = false;
    std::function<void()> m_arrive;
    QList<QPair<QPointer<QTcpSocket>, quint32>> m_afterSlew;
    quint32 m_serverTransaction = 0;
};
