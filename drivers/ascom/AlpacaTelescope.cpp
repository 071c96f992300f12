/*
 * Talks to an Alpaca telescope over HTTP and turns its JSON answers into plain values or
 * DriverError exceptions. get(), put() and putCommand() all go through exchange(), which sends one
 * request, waits for it with a time limit and checks size, HTTP status and ErrorNumber in that
 * order. It records the kind of failure in m_lastFailure before it throws. A command sent with a
 * callback is not dropped when its time runs out: its reply and connection pass to
 * awaitLateAnswer(), which later reports whether the telescope carried it out.
 */
#include "drivers/ascom/AlpacaTelescope.h"

#include "platform/Wait.h"
#include "text/CheckedNumber.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Ascom {

namespace {

// An Alpaca reply is a small JSON object; anything larger is not one.
constexpr qint64 kMaxReplyBytes = 64 * 1024;
// How much of a plain-text error body reaches a message.
constexpr int kMaxErrorTextChars = 200;

// A peer's text made fit for one status line: control characters become blanks, and it is
// cut to a sensible length.
QString printable(const QString &text)
{
    QString out;
    for (const QChar c : text.left(kMaxErrorTextChars))
        out += c.isPrint() ? c : QLatin1Char(' ');
    // Runs of blanks, including those that stood for line breaks, shrink to one, and a text of
    // nothing else becomes empty, which the callers test for.
    return out.simplified();
}

} // namespace

QString AlpacaAddress::text() const
{
    // The brackets keep the colons of an IPv6 host apart from the one before the port: host ::1,
    // port 8080, device 0 gives [::1]:8080/0.
    const QString h =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1:%2/%3").arg(h).arg(port).arg(device);
}

std::optional<AlpacaAddress> AlpacaAddress::parse(const QString &input)
{
    QString rest = input.trimmed();
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    AlpacaAddress a;
    // The host: a bracketed IPv6 address, or everything up to ":" or "/".
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        a.host = rest.mid(1, close - 1);
        if (QHostAddress(a.host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        rest = rest.mid(close + 1);
    } else {
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != QLatin1Char(':') &&
               rest.at(end) != QLatin1Char('/'))
            ++end;
        a.host = rest.left(end);
        rest = rest.mid(end);
        // A host name or an IPv4 address: letters, digits, "-", "." and "_" only.
        for (const QChar c : a.host) {
            // isLetterOrNumber() also accepts letters of other scripts, so the code is limited to
            // ASCII as well.
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') &&
                c != QLatin1Char('.') && c != QLatin1Char('_'))
                return std::nullopt;
        }
    }
    if (a.host.isEmpty())
        return std::nullopt;
    // Takes digits only, so a sign or blank is refused. Ten digits at most cannot overflow the
    // qint64, and both limits passed in fit an int.
    const auto wholeNumber = [](const QString &digits, qint64 max) -> std::optional<int> {
        if (digits.isEmpty() || digits.size() > 10)
            return std::nullopt;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const qint64 n = digits.toLongLong();
        if (n > max)
            return std::nullopt;
        return static_cast<int>(n);
    };
    // The port is required: it tells an address from the name of a Windows driver that a
    // definition written elsewhere may hold.
    if (!rest.startsWith(QLatin1Char(':')))
        return std::nullopt;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // With ":8080/2" the slash is at 5, so four characters from 1 are taken; without a slash, -1
    // takes the rest.
    const auto port = wholeNumber(rest.mid(1, slash < 0 ? -1 : slash - 1), 65535);
    if (!port || *port < 1)
        return std::nullopt;
    a.port = *port;
    rest = slash < 0 ? QString() : rest.mid(slash);
    if (rest.startsWith(QLatin1Char('/'))) {
        // A slash must be followed by a number: "scope:8080/" is refused rather than read as the
        // default device.
        const auto device = wholeNumber(rest.mid(1), 2147483647);
        if (!device)
            return std::nullopt;
        a.device = *device;
        rest.clear();
    }
    if (!rest.isEmpty())
        return std::nullopt;
    return a;
}

AlpacaTelescope::AlpacaTelescope(const AlpacaAddress &address) : m_address(address)
{
    // Only the configured host: never through a proxy the environment names.
    m_manager.setProxy(QNetworkProxy::NoProxy);
    // The upper bound is excluded, so the number lies between 1 and 65535. It stays the same for
    // the life of this object and goes out with each request.
    m_clientId = QRandomGenerator::global()->bounded(1u, 65536u);
}

AlpacaTelescope::~AlpacaTelescope()
{
    // A telescope let go hears nothing more of the commands it left open.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_awaitingLate)) {
        // The handlers set in awaitLateAnswer() use this object's members, so they must be cut
        // before those members go. Replies already deleted have left null pointers here.
        if (reply)
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
    }
}

// Booleans are spelled out because QVariant would write them in lower case. Floating-point numbers
// get the fewest digits that read back as the same value, with a point whatever the locale.
QString AlpacaTelescope::wireText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

QVariant AlpacaTelescope::get(const QString &member, int timeoutMs)
{
    return exchange(false, member, {}, timeoutMs);
}

// No callback goes along, so a request that runs out of time is aborted and its outcome stays
// unknown.
void AlpacaTelescope::put(const QString &member, const Parameters &parameters, int timeoutMs)
{
    exchange(true, member, parameters, timeoutMs);
}

// Throws on a timeout just as put() does; lateAnswer may then still be called later. It is not
// called when the answer comes in time, whether that is success or an error.
void AlpacaTelescope::putCommand(const QString &member, const Parameters &parameters, int timeoutMs,
                                 const LateAnswer &lateAnswer)
{
    exchange(true, member, parameters, timeoutMs, lateAnswer);
}

// Takes over a reply that exchange() has let go of, so from here on the finished handler below has
// to delete it.
void AlpacaTelescope::awaitLateAnswer(QNetworkReply *reply, const LateAnswer &lateAnswer)
{
    // Entries of deleted replies are null; they are removed first so that only open requests count
    // against the limit. The loop then gives up the oldest ones to make room.
    m_awaitingLate.removeAll(nullptr);
    while (m_awaitingLate.size() >= kMaxLateAnswers) {
        const QPointer<QNetworkReply> oldest = m_awaitingLate.takeFirst();
        if (oldest)
            oldest->abort();
    }
    m_awaitingLate.append(reply);
    // Shared by both handlers, which outlive this call.
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, body] {
        *body += reply->read(kMaxReplyBytes + 1 - body->size());
        if (body->size() > kMaxReplyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, lateAnswer] {
        // Completes the count exchange() began; its own guard leaves it alone once the connection
        // is handed over.
        --m_openCommands;
        if (reply->bytesAvailable() > 0)
            *body += reply->read(kMaxReplyBytes + 1 - body->size());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // No answer (the connection went, or the wait was given up): the telescope may have
        // taken the command all the same.
        Late outcome = Late::Unknown;
        if (status == 200 && body->size() <= kMaxReplyBytes) {
            const QJsonDocument doc = QJsonDocument::fromJson(*body);
            const QJsonValue number = doc.object().value(QLatin1String("ErrorNumber"));
            // As in exchange(), an object without a numeric ErrorNumber counts as success. A 200
            // answer that is no JSON object counts as refused.
            outcome = doc.isObject() && (!number.isDouble() || number.toInt() == 0)
                          ? Late::CarriedOut
                          : Late::Refused;
        } else if (status != 0) {
            outcome = Late::Refused;
        }
        // The command's own connection goes with its request.
        QObject *const manager = reply->manager();
        reply->deleteLater();
        // Only a manager handed over by exchange() has m_commands as its parent, so the shared one
        // is never deleted here. deleteLater() is needed because this runs inside a signal of its
        // reply.
        if (manager && manager->parent() == &m_commands)
            manager->deleteLater();
        // Not inside the network code's own signal: what it runs may wait for the
        // telescope again.
        if (lateAnswer)
            QTimer::singleShot(0, &m_commands, [lateAnswer, outcome] { lateAnswer(outcome); });
    });
    // The abort ends in the finished handler above, which cleans up. With the reply as context,
    // the timer is dropped if the reply is deleted first.
    QTimer::singleShot(kLateAnswerMs, reply, [reply] { reply->abort(); });
}

bool AlpacaTelescope::flag(const QString &member)
{
    const QVariant v = get(member);
    // The type is checked strictly: a 1 or the text "true" would convert to a boolean but is
    // refused.
    if (v.typeId() != QMetaType::Bool)
        fail(kErrNoAnswer, QStringLiteral("The telescope's %1 is not True or False.").arg(member));
    return v.toBool();
}

// Never returns; the checks in exchange() and flag() rely on that and go on without an else.
void AlpacaTelescope::fail(int number, const QString &description)
{
    throw DriverCommon::DriverError{number, description};
}

// Blocks until the answer is in or the time is up. Returns the value for a GET and an empty
// QVariant for a PUT; everything else leaves by fail(), with m_lastFailure set first.
QVariant AlpacaTelescope::exchange(bool isPut, const QString &member, const Parameters &parameters,
                                   int timeoutMs, const LateAnswer &lateAnswer)
{
    m_lastFailure = Failure::None;
    const quint32 transaction = ++m_lastTransaction;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_address.host);
    url.setPort(m_address.port);
    url.setPath(
        QStringLiteral("/api/v1/telescope/%1/%2").arg(m_address.device).arg(member.toLower()));
    QUrlQuery form;
    for (const auto &[name, value] : parameters)
        form.addQueryItem(name, wireText(value));
    form.addQueryItem(QStringLiteral("ClientID"), QString::number(m_clientId));
    form.addQueryItem(QStringLiteral("ClientTransactionID"), QString::number(transaction));

    QNetworkRequest request;
    // A redirect is not followed but arrives as a status other than 200 and fails below, so the
    // request never moves to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // A command that may be left open gets a connection of its own (see putCommand).
    QNetworkAccessManager *manager = &m_manager;
    std::unique_ptr<QNetworkAccessManager> ownManager;
    // A separate manager keeps its own connections, so a command left open does not hold one that
    // later requests need, and it can be deleted together with its request.
    if (lateAnswer) {
        ownManager = std::make_unique<QNetworkAccessManager>();
        ownManager->setProxy(QNetworkProxy::NoProxy);
        manager = ownManager.get();
    }
    QNetworkReply *raw = nullptr;
    if (isPut) {
        request.setUrl(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        // Form encoding: "+" in a value would read as a blank, so it is escaped too.
        QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
        // The query text writes blanks as %20, so each "+" still in it is a literal one: "+5" goes
        // out as "%2B5".
        body.replace("+", "%2B");
        raw = manager->put(request, body);
    } else {
        url.setQuery(form);
        request.setUrl(url);
        raw = manager->get(request);
    }
    // The reply goes before its connection.
    std::unique_ptr<QNetworkReply> reply(raw);
    if (ownManager)
        ++m_openCommands;
    // If the request is handed over after a timeout, ownManager is empty by then, so the count
    // stays up until the late answer's handler lowers it.
    const auto closed = qScopeGuard([this, &ownManager] {
        if (ownManager)
            --m_openCommands;
    });

    const QString verb = isPut ? QStringLiteral("PUT") : QStringLiteral("GET");
    const QString what = verb + QLatin1Char(' ') + member;
    QByteArray body;
    bool tooLarge = false;
    bool finished = false;
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
        // Reading up to one byte past the limit is enough to see that the answer is too large
        // without storing more of it.
        body += reply->read(kMaxReplyBytes + 1 - body.size());
        if (body.size() > kMaxReplyBytes && !tooLarge) {
            // Set before abort(), which itself emits finished, so that the end of the wait is
            // known to come from the size and not from the network.
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] { finished = true; });
    // A limit of zero or less still waits one millisecond.
    Platform::waitUntil([&] { return finished; }, std::max(timeoutMs, 1));
    if (!finished) {
        // The handlers refer to local variables of this call, so they must go before the reply is
        // aborted or outlives it.
        QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
        // A command the telescope may still carry out keeps its request open, so that its
        // answer, when it comes, tells that it did.
        if (lateAnswer) {
            // Releasing both pointers keeps this call's cleanup from deleting the reply and its
            // manager when fail() throws.
            ownManager.release()->setParent(&m_commands);
            awaitLateAnswer(reply.release(), lateAnswer);
        } else {
            reply->abort();
        }
        m_lastFailure = Failure::TimedOut;
        // The seconds are rounded up: 1500 ms is told as 2 s, not 1 s.
        fail(kErrNoAnswer, QStringLiteral("The telescope at %1 did not answer %2 within %3 s.")
                               .arg(m_address.text(), what)
                               .arg((timeoutMs + 999) / 1000));
    }
    // The default for every failure from here on; the branches below narrow it where they know
    // more, and success sets it back to None.
    m_lastFailure = Failure::Other;
    // Picks up what had arrived by the end but was not yet read by the handler.
    if (!tooLarge && reply->bytesAvailable() > 0)
        body += reply->read(kMaxReplyBytes + 1 - body.size());
    if (tooLarge || body.size() > kMaxReplyBytes)
        fail(kErrNoAnswer, QStringLiteral("The telescope's answer to %1 is too large.").arg(what));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status means that no HTTP answer came at all, which sets an unreachable host apart from
    // one that refuses.
    if (status == 0) {
        m_lastFailure = Failure::Unreachable;
        fail(kErrNoAnswer, QStringLiteral("The telescope at %1 cannot be reached: %2")
                               .arg(m_address.text(), printable(reply->errorString())));
    }
    if (status != 200) {
        // Alpaca answers a request it cannot take (a bad value, an unknown member) with a
        // plain-text reason.
        const QString reason = printable(QString::fromUtf8(body));
        fail(kErrNoAnswer,
             QStringLiteral("The telescope refused %1 (HTTP %2)%3")
                 .arg(what)
                 .arg(status)
                 .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        fail(kErrNoAnswer,
             QStringLiteral("The telescope's answer to %1 is not an Alpaca reply.").arg(what));
    const QJsonObject o = doc.object();
    const QJsonValue number = o.value(QLatin1String("ErrorNumber"));
    // A missing or non-numeric ErrorNumber is read as no error; a GET must still hold a value to
    // succeed.
    const int errorNumber = number.isDouble() ? number.toInt() : 0;
    if (errorNumber != 0) {
        if (errorNumber == kErrNotConnected)
            m_lastFailure = Failure::NotConnected;
        QString message = printable(o.value(QLatin1String("ErrorMessage")).toString());
        if (message.isEmpty())
            message =
                QStringLiteral("The telescope failed %1 (error %2).").arg(what).arg(errorNumber);
        // The telescope's own number is passed on here, while the other failures in this method
        // carry kErrNoAnswer.
        fail(errorNumber, message);
    }
    if (isPut) {
        m_lastFailure = Failure::None;
        return {};
    }
    const QJsonValue value = o.value(QLatin1String("Value"));
    // Only single values are taken: a number, a text or a boolean.
    if (value.isUndefined() || value.isNull() || value.isArray() || value.isObject())
        fail(kErrNoAnswer,
             QStringLiteral("The telescope's answer to %1 holds no value.").arg(what));
    m_lastFailure = Failure::None;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers (enumerations, counts) come back as such.
        if (d == std::floor(d) && std::abs(d) < 2147483647.0)
            return QVariant(ToInteger<int>(d));
        return QVariant(d);
    }
    return value.toVariant();
}

} // namespace Ascom
