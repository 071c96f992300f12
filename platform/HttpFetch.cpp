#include "platform/HttpFetch.h"

#include "platform/Wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <memory>

namespace Platform {

namespace {

using Result = HttpFetch::Result;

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
    if (maxBytes < 0)
        maxBytes = 0;
    if (timeoutMs < 0)
        timeoutMs = 0; // a fetch always has a deadline

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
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
    if (tooLarge) {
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
