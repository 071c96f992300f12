#include "platform/HttpFetch.h"

#include "platform/Wait.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

using Result = HttpFetch::Result;

// The most of an answer held between the network and the reader at any time.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// -1: not yet decided (the environment decides at first use); 0 off; 1 on.
std::atomic<int> g_loopbackOnly{-1};

struct RefusedHosts
{
    std::mutex mutex;
    QStringList hosts;
};

RefusedHosts &refused()
{
    static RefusedHosts r;
    return r;
}

// False, with the host recorded and the reason in `why`, when loopback only is on and
// `url` leads elsewhere.
bool mayReach(const QUrl &url, QString *why)
{
    if (!HttpFetch::loopbackOnly() || HttpFetch::isLoopbackHost(url.host()))
        return true;
    {
        RefusedHosts &r = refused();
        std::lock_guard lock(r.mutex);
        r.hosts.append(url.host());
    }
    if (why)
        *why = QStringLiteral("Only this computer may be reached: %1 was not contacted.")
                   .arg(url.host());
    return false;
}

Result run(const QUrl &url, const QByteArray *postBody, const QByteArray &contentType,
           int timeoutMs, qint64 maxBytes, const bool *abortFlag, QObject *guard,
           const HttpFetch::Headers &headers)
{
    Result result;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        result.errorText =
            QStringLiteral("Not a web address: %1").arg(url.toDisplayString(QUrl::RemoveUserInfo));
        return result;
    }
    if (!mayReach(url, &result.errorText))
        return result;
    if (maxBytes < 0)
        maxBytes = 0;
    if (timeoutMs < 0)
        timeoutMs = 0; // a fetch always has a deadline

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Under loopback only each redirect is looked at first; otherwise Qt follows it
    // unless it leads from https down to http.
    const bool checkRedirects = HttpFetch::loopbackOnly();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         checkRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                        : QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);

    QNetworkReply *raw = nullptr;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        raw = manager.post(request, *postBody);
    } else {
        raw = manager.get(request);
    }
    std::unique_ptr<QNetworkReply> reply(raw);
    // Without a bound the network thread takes in everything the server sends, whether
    // or not this side has read it yet, so an answer without a length could fill the
    // memory long before the cap below is looked at. With one, the transfer waits for
    // this side to read, and stopping it (at the cap, or when the user aborts) is quick.
    reply->setReadBufferSize(maxBytes < kReadBufferBytes ? maxBytes + 1 : kReadBufferBytes);

    QByteArray body;
    bool tooLarge = false;
    bool finished = false;
    auto stopTooLarge = [&] {
        if (!tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stopTooLarge();
    });
    // Takes what has arrived, but never more than one byte past the cap: that byte is how
    // an answer over the cap shows. Only what is there is asked for, so a generous cap
    // neither overflows nor reserves its whole size on every read. True when over the cap.
    auto takeArrived = [&] {
        const qint64 room = maxBytes - body.size();
        const qint64 wanted = room < std::numeric_limits<qint64>::max() ? room + 1 : room;
        const qint64 n = std::min(reply->bytesAvailable(), wanted);
        if (n > 0)
            body += reply->read(n);
        if (body.size() <= maxBytes)
            return false;
        body.truncate(maxBytes);
        return true;
    };
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
        if (!tooLarge && takeArrived())
            stopTooLarge();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] { finished = true; });
    QString redirectRefused;
    if (checkRedirects) {
        QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl &to) {
            const bool downgrade =
                url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            if (downgrade) {
                redirectRefused = QStringLiteral("Redirect from https to http refused.");
                reply->abort();
            } else if (!mayReach(to, &redirectRefused)) {
                reply->abort();
            } else {
                emit reply->redirectAllowed();
            }
        });
    }

    const WaitResult waited = waitUntil([&] { return finished; }, timeoutMs, abortFlag, guard);
    if (!finished) {
        // Stop the transfer; its finished signal must not reach our dead lambdas.
        QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
        reply->abort();
    } else if (!tooLarge && takeArrived()) {
        tooLarge = true;
    }

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = body;
    if (!finished) {
        switch (waited) {
        case WaitResult::TimedOut:
            result.timedOut = true;
            result.errorText = QStringLiteral("The request timed out.");
            break;
        case WaitResult::GuardGone:
            result.aborted = true;
            result.errorText = QStringLiteral("The request was cancelled: its window closed.");
            break;
        case WaitResult::Aborted:
        case WaitResult::Done:
            result.aborted = true;
            result.errorText = QStringLiteral("The request was aborted.");
            break;
        }
        return result;
    }
    if (!redirectRefused.isEmpty()) {
        result.errorText = redirectRefused;
        return result;
    }
    if (tooLarge) {
        result.tooLarge = true;
        result.errorText = QStringLiteral("The answer is larger than %1 bytes.").arg(maxBytes);
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
        return result;
    }
    if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
        result.errorText = QStringLiteral("The server answered %1.").arg(result.httpStatus);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

void HttpFetch::setLoopbackOnly(bool on)
{
    g_loopbackOnly.store(on ? 1 : 0);
}

bool HttpFetch::loopbackOnly()
{
    int mode = g_loopbackOnly.load();
    if (mode < 0) {
        const int fromEnvironment =
            qEnvironmentVariable("HORIZEL_LOOPBACK_ONLY") == QLatin1String("1") ? 1 : 0;
        g_loopbackOnly.compare_exchange_strong(mode, fromEnvironment);
        mode = g_loopbackOnly.load();
    }
    return mode == 1;
}

QStringList HttpFetch::refusedHosts()
{
    RefusedHosts &r = refused();
    std::lock_guard lock(r.mutex);
    return r.hosts;
}

void HttpFetch::clearRefusedHosts()
{
    RefusedHosts &r = refused();
    std::lock_guard lock(r.mutex);
    r.hosts.clear();
}

bool HttpFetch::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

HttpFetch::Result HttpFetch::get(const QUrl &url, int timeoutMs, qint64 maxBytes,
                                 const bool *abortFlag, QObject *guard, const Headers &headers)
{
    return run(url, nullptr, {}, timeoutMs, maxBytes, abortFlag, guard, headers);
}

HttpFetch::Result HttpFetch::post(const QUrl &url, const QByteArray &body,
                                  const QByteArray &contentType, int timeoutMs, qint64 maxBytes,
                                  const bool *abortFlag, QObject *guard, const Headers &headers)
{
    return run(url, &body, contentType, timeoutMs, maxBytes, abortFlag, guard, headers);
}

} // namespace Platform
