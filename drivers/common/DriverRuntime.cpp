#include "drivers/common/DriverRuntime.h"

#include "drivers/common/clsRotator.h"
#include "platform/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace DriverCommon {

using namespace DriverProtocol;

namespace {

constexpr int kErrInternal = 51; // "Internal error"

} // namespace

DriverRuntime::DriverRuntime(QObject *parent) : QObject(parent)
{
}

DriverRuntime::~DriverRuntime() = default;

bool DriverRuntime::open(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The link writes to a private copy of standard output; the program's own standard
    // output then goes to standard error, where stray text harms nothing.
    std::fflush(stdout);
    m_out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (m_out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return fail(QStringLiteral("cannot take over standard output"));
    const int flags = ::fcntl(m_in, F_GETFL);
    if (flags < 0 || ::fcntl(m_in, F_SETFL, flags | O_NONBLOCK) < 0)
        return fail(QStringLiteral("cannot read standard input"));

    m_endSignals = new Platform::EndSignals(this);
    QString signalError;
    if (!m_endSignals->install(&signalError))
        return fail(signalError);
    connect(m_endSignals, &Platform::EndSignals::received, this, &DriverRuntime::onSignal);
    // A host that has gone shows as a failed write, not as a signal that kills us before
    // the device is stopped.
    ::signal(SIGPIPE, SIG_IGN);

    m_inNotifier = new QSocketNotifier(m_in, QSocketNotifier::Read, this);
    m_inNotifier->setEnabled(false);
    connect(m_inNotifier, &QSocketNotifier::activated, this, &DriverRuntime::onInput);
    return true;
}

void DriverRuntime::serve(clsRotator *rotator)
{
    m_rotator = rotator;
    if (m_inNotifier)
        m_inNotifier->setEnabled(true);
}

void DriverRuntime::onInput()
{
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(m_in, buf, sizeof buf);
        if (n > 0) {
            m_splitter.feed(QByteArray(buf, n));
            continue;
        }
        if (n == 0) {
            m_eof = true;
            m_inNotifier->setEnabled(false);
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_eof = true;
            m_inNotifier->setEnabled(false);
        }
        break;
    }
    takeInput();
    // With no request in progress the first one is served at once. One that comes while a
    // request waits (a move, a read) goes through the event queue, where that wait takes
    // it in turn.
    if (m_depth == 0)
        processLines();
    else
        QMetaObject::invokeMethod(this, &DriverRuntime::processLines, Qt::QueuedConnection);
}

void DriverRuntime::onSignal(int signalNumber)
{
    endProgramNow(Platform::EndSignals::name(signalNumber));
}

void DriverRuntime::takeInput()
{
    // Every line that has come is looked at now, not only when its turn comes: a request
    // the host has withdrawn in the meantime (it stopped waiting while this program did
    // not run) is dropped before it can run late.
    QByteArray line;
    for (;;) {
        const LineSplitter::Next next = m_splitter.next(&line);
        if (next == LineSplitter::Next::Nothing)
            return;
        if (next == LineSplitter::Next::Overlong) {
            qWarning("driver link: a request longer than %d bytes was dropped", kMaxLineBytes);
            continue;
        }
        Message m;
        QString why;
        if (!parseMessage(line, &m, &why)) {
            qWarning("driver link: unreadable request (%s)", qPrintable(why));
            continue;
        }
        switch (m.kind) {
        case Kind::Call:
        case Kind::Get:
        case Kind::Let:
            m_waiting.append(std::move(m));
            break;
        case Kind::Cancel: {
            const auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
                                         [&m](const Message &w) { return w.id == m.id; });
            // One already begun (or answered) runs to its end.
            if (it != m_waiting.end())
                m_waiting.erase(it);
            break;
        }
        default:
            qWarning("driver link: a message that is no request");
            break;
        }
    }
}

void DriverRuntime::processLines()
{
    // One request per event: the rest are left to the next event, posted before this
    // request runs, so that when it waits (a move, a read) the requests that arrived with
    // it are served inside that wait rather than behind it.
    if (m_waiting.isEmpty()) {
        if (m_eof)
            hostGone();
        return;
    }
    const Message request = m_waiting.takeFirst();
    // With nothing behind this request no pass is posted (bytes still to come bring their
    // own), unless the host has gone and that is still to be seen to.
    if (!m_waiting.isEmpty() || m_eof)
        QMetaObject::invokeMethod(this, &DriverRuntime::processLines, Qt::QueuedConnection);
    handleRequest(request);
}

void DriverRuntime::handleRequest(const Message &request)
{
    Message reply;
    reply.id = request.id;
    auto failWith = [&reply](int number, const QString &text) {
        reply.kind = Kind::Error;
        reply.errorNumber = number;
        reply.text = text;
    };
    ++m_depth;
    try {
        if (!m_rotator)
            throw DriverError{kErrObjectNotSet, errorText(kErrObjectNotSet)};
        MemberTable &table = m_rotator->members();
        QVariant result;
        switch (request.kind) {
        case Kind::Get:
            result = table.invokeGet(request.member);
            break;
        case Kind::Let:
            table.invokeLet(request.member, request.values.value(0));
            break;
        default:
            result = table.invokeCall(request.member, request.values);
            break;
        }
        reply.kind = Kind::Reply;
        reply.values = {result};
        if (!isSendable(result)) {
            const bool number =
                result.typeId() == QMetaType::Double || result.typeId() == QMetaType::Float;
            failWith(number ? kErrOverflow : kErrTypeMismatch,
                     errorText(number ? kErrOverflow : kErrTypeMismatch));
        }
    } catch (const DriverError &e) {
        failWith(e.number, e.description);
    } catch (const std::exception &e) {
        failWith(kErrInternal,
                 QStringLiteral("Internal error: ") + QString::fromLocal8Bit(e.what()));
    }
    --m_depth;

    QByteArray out = formatMessage(reply);
    if (out.isEmpty()) {
        // A result or error text too long for one line.
        failWith(kErrOverflow, errorText(kErrOverflow));
        reply.values.clear();
        out = formatMessage(reply);
    }
    write(out);
    if (m_endAfterReply)
        finish();
}

void DriverRuntime::sendReport(qint32 handle, const QString &text)
{
    Message m;
    m.kind = Kind::Report;
    m.handle = handle;
    m.text = text;
    QByteArray line = formatMessage(m);
    if (line.isEmpty()) {
        // Too long for a line: the start of it is better than nothing.
        m.text = text.left(kMaxLineBytes / 8);
        line = formatMessage(m);
    }
    write(line);
}

void DriverRuntime::writeRaw(const QByteArray &bytes)
{
    write(bytes);
}

void DriverRuntime::write(const QByteArray &line)
{
    if (m_linkBroken || m_out < 0)
        return;
    const char *p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(m_out, p, static_cast<size_t>(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The host has gone: nothing more reaches it. End as when its link closes.
        m_linkBroken = true;
        QMetaObject::invokeMethod(this, &DriverRuntime::hostGone, Qt::QueuedConnection);
        return;
    }
}

void DriverRuntime::endProgram()
{
    // Ending already: the device is being shut down, and the end follows that.
    if (m_ending)
        return;
    if (m_depth > 0)
        m_endAfterReply = true;
    else
        finish();
}

void DriverRuntime::hostGone()
{
    endProgramNow(QString());
}

void DriverRuntime::endProgramNow(const QString &signalName)
{
    if (m_ending)
        return;
    m_ending = true;
    // Without a host nobody reads replies or reports any more. A signal may come while the
    // host still listens: it is told why the driver ends, once the device has been stopped.
    if (signalName.isEmpty())
        m_linkBroken = true;
    if (m_rotator) {
        try {
            m_rotator->ShutDown();
        } catch (...) {
        }
    }
    if (!signalName.isEmpty()) {
        const QString text =
            QStringLiteral("Ended by %1: the device was told to stop.").arg(signalName);
        if (m_rotator)
            m_rotator->ReportStatus(text);
        qWarning("%s: %s", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
    }
    finish();
}

void DriverRuntime::finish()
{
    // At once, also from inside a nested request: the stack below may still hold waits
    // that would otherwise run on against a device that has been shut down.
    std::fflush(stderr);
    ::_exit(0);
}

int runDriver(int argc, char **argv, const RotatorFactory &create)
{
    QCoreApplication app(argc, argv);
    DriverRuntime runtime;
    QString error;
    if (!runtime.open(&error)) {
        qCritical("%s: %s", argv[0], qPrintable(error));
        return 2;
    }
    std::unique_ptr<clsRotator> rotator = create(runtime, QCoreApplication::arguments().mid(1));
    if (!rotator) {
        qCritical("%s: the driver object could not be created", argv[0]);
        return 2;
    }
    runtime.serve(rotator.get());
    return QCoreApplication::exec();
}

} // namespace DriverCommon
