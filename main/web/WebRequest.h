#pragma once
// A web request that the user waits for: the main window's status line says what is
// being fetched and that Escape aborts, the pointer is busy, window events keep flowing,
// and the wait ends at a deadline (12 s) or as soon as the window's abort flag is set.
#include "platform/HttpFetch.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Web {

inline constexpr int kWebDeadlineMs = 12000;
// Ample for a news text or a service's front page.
inline constexpr qint64 kPageMaxBytes = 4LL * 1024 * 1024;

// One GET that waits inside a nested event loop until it is complete, `timeoutMs` has
// passed, `*abortFlag` is set or `guard` is destroyed; the body is capped at `maxBytes`.
// Platform::HttpFetch::get is the real one; tests may put a script in its place.
using FetchFunction = std::function<Platform::HttpFetch::Result(
    const QUrl &url, int timeoutMs, qint64 maxBytes, const bool *abortFlag, QObject *guard)>;

// What the main window lends to a request.
struct WebRequestHooks
{
    // The window's AbortRequested: Escape and closing set it; the deadline sets it too.
    bool *abortRequested = nullptr;
    // The window: when it is destroyed during the wait, the request ends and nothing of
    // the window (status, pointer, abort flag) is touched again.
    QObject *guard = nullptr;
    // LBLStatus.
    std::function<void(const QString &)> setStatus;
    // The window's pointer: busy (hourglass) or back to normal.
    std::function<void(bool busy)> setBusyPointer;
    // Empty: Internet::IsOnline.
    std::function<bool()> isOnline;
    // Empty: the platform's HTTP client.
    FetchFunction fetch;
    int deadlineMs = kWebDeadlineMs;
};

struct WebAnswer
{
    // True when the server answered in time, with a page or an error page. False when
    // offline, on a network failure, at the deadline, on an abort, when the answer was too
    // large, or when the window went away.
    bool answered = false;
    int httpStatus = 0;
    QByteArray body;
    // Why no answer counts, where the user should hear it: the answer was over the cap,
    // or the user aborted the wait (not the deadline).
    bool tooLarge = false;
    bool cancelled = false;
    // The body as text: UTF-8 when it is valid UTF-8, otherwise the system code page.
    QString text() const;
};

// Fetches `url` while the user waits (see above). `statusText` should end in
// "Escape to Abort". The deadline is taken before anything else; when it passes,
// *abortRequested is set, as it is when the user aborts, so callers can treat both alike.
WebAnswer FetchWithWait(const QUrl &url, const QString &statusText, const WebRequestHooks &hooks,
                        qint64 maxBytes = kPageMaxBytes);

// The text of a web body: UTF-8 when valid, else Windows-1252.
QString decodeBody(const QByteArray &body);

} // namespace Web
