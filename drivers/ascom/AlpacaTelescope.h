#pragma once
// One ASCOM Alpaca telescope, reached over HTTP at the address the connection string names
// (no discovery: nothing is ever broadcast). Members are called by name, as the telescope
// interface names them: a property read is a GET of /api/v1/telescope/<n>/<member>, a
// property write or a method call a PUT with form-encoded parameters. Every request
// carries our ClientID and a fresh ClientTransactionID, has a deadline, and waits in a
// nested event loop, so the host's requests are served meanwhile.
//
// Failures are thrown as DriverCommon::DriverError: an error the telescope reports
// (ErrorNumber, ErrorMessage) keeps its number and text; a failure of the link itself (no
// answer, an HTTP error status, a reply that is not an Alpaca reply) is kErrNoAnswer with
// a text saying what went wrong. Only the configured host is contacted: no proxy, no
// redirects followed.
#include "drivers/common/MemberTable.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace Ascom {

// Where an Alpaca telescope answers: "host:port/device", for example
// "192.168.1.20:11111/0". The device number defaults to 0; "http://" in front is allowed;
// an IPv6 host goes in brackets ("[::1]:11111/0").
struct AlpacaAddress
{
    QString host;
    int port = 0;
    int device = 0;

    // The address in its written form ("127.0.0.1:11111/0").
    QString text() const;
    // Parses the written form; nothing when it is not one (empty host, no port or one
    // outside 1..65535, a device number outside 0..2147483647, anything after it).
    static std::optional<AlpacaAddress> parse(const QString &text);
};

class AlpacaTelescope
{
public:
    // A failure of the link itself (no answer, HTTP error, not an Alpaca reply).
    static constexpr int kErrNoAnswer = 0x407;
    // The telescope's error for a request while it is not connected to its mount.
    static constexpr int kErrNotConnected = 0x407;
    // The telescope's error for a command it cannot carry out while parked.
    static constexpr int kErrInvalidWhileParked = 0x408;
    // The deadline of one request, when the caller names none.
    static constexpr int kDefaultTimeoutMs = 15000;

    explicit AlpacaTelescope(const AlpacaAddress &address);
    ~AlpacaTelescope();
    AlpacaTelescope(const AlpacaTelescope &) = delete;
    AlpacaTelescope &operator=(const AlpacaTelescope &) = delete;

    // What made the last request fail.
    enum class Failure {
        None,
        Unreachable,  // no connection, or it was closed before an answer came
        TimedOut,     // no answer within the deadline
        NotConnected, // the telescope answered that it is not connected
        Other,        // the telescope refused, or its answer was no Alpaca reply
    };
    Failure lastFailure() const { return m_lastFailure; }

    const AlpacaAddress &address() const { return m_address; }

    // Reads a property ("Slewing", "CanPark"); its Value. Throws DriverError.
    QVariant get(const QString &member, int timeoutMs = kDefaultTimeoutMs);
    // Writes a property or calls a method with its parameters by name, in order
    // ({"Azimuth", 120.0}, {"Altitude", 30.0}). Numbers go with "." whatever the locale,
    // Booleans as "True"/"False". Throws DriverError.
    using Parameters = QList<QPair<QString, QVariant>>;
    void put(const QString &member, const Parameters &parameters = {},
             int timeoutMs = kDefaultTimeoutMs);
    // What became of a command given up on at its deadline.
    enum class Late {
        CarriedOut, // the telescope answered that it took it
        Refused,    // the telescope answered that it did not
        Unknown,    // no answer will come (the connection went, or the wait was given up)
    };
    using LateAnswer = std::function<void(Late outcome)>;
    // As put, for a command the telescope may still carry out after its deadline (a slew,
    // a park). Each command goes on a connection of its own, so that one left waiting never
    // holds up the reads. A command given up on keeps its request open, and `lateAnswer`
    // runs when its answer arrives or when none can come any more (from the event loop,
    // never inside this call). A request left open is closed after kLateAnswerMs, and at
    // most kMaxLateAnswers stay open: the oldest is closed for a new one (its outcome is
    // then Unknown).
    void putCommand(const QString &member, const Parameters &parameters, int timeoutMs,
                    const LateAnswer &lateAnswer);
    // How long the answer to a command given up on is waited for.
    static constexpr int kLateAnswerMs = 600000;
    static constexpr int kMaxLateAnswers = 8;
    // Commands sent and not answered yet, those given up on included.
    int openCommands() const { return m_openCommands; }
    // Shorthand for a property write: put(member, {{member, value}}).
    void set(const QString &member, const QVariant &value) { put(member, {{member, value}}); }
    // Reads a Boolean property; throws when the value is no Boolean.
    bool flag(const QString &member);
    // True when the last request failed because its deadline ran out: the telescope may
    // still carry it out when it gets to it.
    bool lastRequestTimedOut() const { return m_lastFailure == Failure::TimedOut; }

    // The text of a value on the wire: "True"/"False", numbers with "." and up to 17
    // significant digits, text as it stands.
    static QString wireText(const QVariant &value);

private:
    QVariant exchange(bool isPut, const QString &member, const Parameters &parameters,
                      int timeoutMs, const LateAnswer &lateAnswer = {});
    // Keeps a request given up on open until its answer arrives, then runs `lateAnswer`.
    void awaitLateAnswer(QNetworkReply *reply, const LateAnswer &lateAnswer);
    [[noreturn]] static void fail(int number, const QString &description);

    AlpacaAddress m_address;
    QNetworkAccessManager m_manager;
    // The parent of each command's own connection; they go with the telescope.
    QObject m_commands;
    int m_openCommands = 0;
    quint32 m_clientId = 0;
    quint32 m_lastTransaction = 0;
    Failure m_lastFailure = Failure::None;
    // The requests left open for their late answers, oldest first.
    QList<QPointer<QNetworkReply>> m_awaitingLate;
};

} // namespace Ascom
