#pragma once
// One HTTP(S) request with a deadline and a size cap, run as a nested wait (Wait.h) so
// that timers, sockets and other windows keep running while it is under way. Certificate
// checks stay on; redirects are followed, but never from https down to http.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Platform {

class HttpFetch
{
public:
    struct Result
    {
        bool ok = false;       // a complete 2xx answer within the deadline and the cap
        int httpStatus = 0;    // the server's status code; 0 when none came
        QByteArray body;       // what arrived (also for an error status), at most the cap
        QString errorText;     // why it failed, for the user; empty when ok
        bool timedOut = false; // the deadline passed first
        bool aborted = false;  // the abort flag was set or the guard went away
        bool tooLarge = false; // the answer was longer than the cap
    };

    // Extra request headers ("User-Agent", ...), as name and value.
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // GET `url` (http or https only). `timeoutMs` is the whole request's deadline; a body
    // longer than `maxBytes` stops the transfer and fails. `abortFlag` and `guard` end the
    // wait early as in waitUntil().
    static Result get(const QUrl &url, int timeoutMs, qint64 maxBytes,
                      const bool *abortFlag = nullptr, QObject *guard = nullptr,
                      const Headers &headers = {});
    // POST `body` with the given content type; otherwise as get().
    static Result post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                       int timeoutMs, qint64 maxBytes, const bool *abortFlag = nullptr,
                       QObject *guard = nullptr, const Headers &headers = {});

    // Loopback only: every request (and every redirect) to a host other than "localhost"
    // or a loopback address is refused before any name lookup or connection, and its
    // host recorded. Off by default; on in every process started with the environment
    // variable HORIZEL_LOOPBACK_ONLY=1 (the test programs set it for themselves and
    // whatever they start), or when set here.
    static void setLoopbackOnly(bool on);
    static bool loopbackOnly();
    // The hosts refused so far in this process, in order (duplicates kept).
    static QStringList refusedHosts();
    static void clearRefusedHosts();
    // "localhost" or a loopback address (127.0.0.0/8, ::1).
    static bool isLoopbackHost(const QString &host);
};

} // namespace Platform
