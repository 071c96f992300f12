/*
 * Runs one web request while the user waits and sorts its outcome into a WebAnswer. FetchWithWait
 * puts the busy pointer and status line around the fetch, gives it what is left of the deadline,
 * and looks after each wait whether the window still exists.
 */
#include "web/WebRequest.h"

#include "web/Internet.h"

#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringDecoder>

namespace Web {

QString decodeBody(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // A byte E9 followed by a blank is not valid UTF-8, so such a body is decoded again as
    // Windows-1252, where E9 is "é".
    if (!utf8.hasError())
        return text;
    return Platform::Cp1252::decode(body);
}

QString WebAnswer::text() const
{
    return decodeBody(body);
}

WebAnswer FetchWithWait(const QUrl &url, const QString &statusText, const WebRequestHooks &hooks,
                        qint64 maxBytes)
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    const QPointer<QObject> guard(hooks.guard);
    // A null QPointer alone could not tell a destroyed window from one that was never given.
    const bool guarded = hooks.guard != nullptr;
    // Once the window is gone, its status line, pointer and flag are gone with it.
    auto windowGone = [&] { return guarded && guard.isNull(); };
    bool localAbort = false;
    bool *abort = hooks.abortRequested ? hooks.abortRequested : &localAbort;

    WebAnswer answer;
    if (hooks.setBusyPointer)
        hooks.setBusyPointer(true);

    const bool online = hooks.isOnline ? hooks.isOnline() : Internet::IsOnline();
    if (online) {
        // Handling pending events here can destroy the window, hence the test that follows.
        QCoreApplication::processEvents();
        if (windowGone())
            return answer;
        // An Escape pressed before the request belongs to something else.
        *abort = false;
        if (hooks.setStatus)
            hooks.setStatus(statusText);
        // If 3000 of 12000 ms are already used, the fetch gets 9000; a spent deadline gives 0, not
        // a negative time.
        const int remainingMs =
            std::max(0, hooks.deadlineMs - static_cast<int>(sinceStart.elapsed()));
        const Platform::HttpFetch::Result reply =
            hooks.fetch ? hooks.fetch(url, remainingMs, maxBytes, abort, hooks.guard)
                        : Platform::HttpFetch::get(url, remainingMs, maxBytes, abort, hooks.guard);
        if (windowGone())
            return answer;
        answer.tooLarge = reply.tooLarge;
        // A timeout is excluded because it raises the same flag just below and must not be
        // reported as the user's cancel.
        answer.cancelled = !reply.timedOut && (reply.aborted || *abort);
        if (reply.timedOut)
            *abort = true;
        // A status of 0 also falls in this range, so the next test rules it out separately.
        const bool errorPage = reply.httpStatus < 200 || reply.httpStatus > 299;
        answer.answered = !reply.timedOut && !reply.aborted && !*abort && reply.httpStatus != 0 &&
                          (reply.ok || errorPage);
        if (answer.answered) {
            answer.httpStatus = reply.httpStatus;
            answer.body = reply.body;
        }
    }

    if (hooks.setBusyPointer)
        hooks.setBusyPointer(false);
    if (hooks.setStatus)
        hooks.setStatus(QString());
    return answer;
}

} // namespace Web
