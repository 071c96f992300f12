#pragma once
// The administration client of the outside strip-chart program: it connects to the
// program's administration port, logs on with the administration password, asks for its
// status, switches its mode, loads or sends a profile, starts and stops the chart,
// publishes it, fetches its session log and passes it messages. It tells its host what
// happened only through its two signals and its properties.
//
// Everything runs on the host's thread. Connect waits (yielding to the event loop) for the
// connection, the log-on and the first status; most requests yield once after they are
// written, so socket events and the host's own handlers can run inside those calls.
#include "admin_control/TrendmillAdminProtocol.h"

#include <QDate>
#include <QObject>
#include <QString>

class QTcpSocket;

class TrendmillAdmin1 : public QObject
{
    Q_OBJECT
public:
    // The mode texts the control accepts.
    static inline const QString kStandAlone = QStringLiteral("Stand Alone");
    static inline const QString kServerMode = QStringLiteral("Server Mode");
    static inline const QString kClientMode = QStringLiteral("Client Mode");

    // How long Connect waits for each of its steps.
    struct TimeLimits
    {
        int connectMs = 5000; // the TCP connection
        int logOnMs = 8000;   // the password's acceptance
        int statusMs = 8000;  // the first status
    };

    explicit TrendmillAdmin1(QObject *parent = nullptr);
    ~TrendmillAdmin1() override;
    TrendmillAdmin1(const TrendmillAdmin1 &) = delete;
    TrendmillAdmin1 &operator=(const TrendmillAdmin1 &) = delete;

    // Asks for the status (5010). StatusPending turns True first, connected or not.
    void GetRemoteStatus();
    // Closes the link; LoggingData, StatusPending and the log-on are cleared, everything
    // else keeps its value.
    void ResetConnection();
    // The socket's own connected state.
    bool Connected() const;
    bool LoggingData() const { return m_loggingData; }
    // "Stand Alone", "Server Mode" or "Client Mode"; after a status also "Client -
    // Connected" or "Client - Not Connected"; empty until first set.
    QString TrendmillMode() const { return m_mode; }
    // Accepts only the three mode texts (exactly); "Client Mode" is refused with NewError
    // while the chart records. Sent to the program at once only when logged on.
    void setTrendmillMode(const QString &mode);
    bool Published() const { return m_published; }
    // The local address the socket reports (not the stored one); empty when it has none.
    QString LocalIP() const;
    // The local address to bind to before connecting; empty: any.
    void setLocalIP(const QString &address) { m_localIP = address; }
    int LocalPort() const { return m_localPort; }
    // 0 (the system chooses) to 65535; false, and the port unchanged, for any other value.
    bool setLocalPort(int port);
    QString TrendmillAdminIP() const { return m_adminIP; }
    void setTrendmillAdminIP(const QString &address) { m_adminIP = address; }
    // Connects, logs on and asks for the status; every outcome is told through the
    // signals. False only when the socket itself failed (a local address that cannot be
    // bound, the password that cannot be written): then `lastError()` says why and no
    // signal is raised.
    bool Connect();
    // Tells the program (5015) when connected, then resets the link either way.
    void Disconnect();
    void Publish();
    void Unpublish();
    void StartChart();
    void StopChart();
    void LoadProfile(const QString &ProfileFileName);
    QString TrendmillAdminPassword() const { return m_password; }
    // Kept in memory only; never written to the trace.
    void setTrendmillAdminPassword(const QString &password);
    bool StatusPending() const { return m_statusPending; }
    // Does exactly what GetRemoteStatus does.
    void UpdateStatus();
    void GetSessionLog();
    QString TrendmillSessionLog() const { return m_sessionLog; }
    void GetTrendmillProfile();
    QString TrendmillProfile() const { return m_profile; }
    // Stores the profile and, when logged on and it is not empty, sends it (5003). False
    // when the socket failed to take it (see lastError()).
    bool setTrendmillProfile(const QString &profile);
    int TrendmillAdminPort() const { return m_adminPort; }
    // 1 to 65535; false, and the port unchanged, for any other value.
    bool setTrendmillAdminPort(int port);
    bool Trace() const { return m_trace; }
    void setTrace(bool on) { m_trace = on; }
    // Passes a message (5001) unchanged: it may hold a whole inner frame with its byte 255
    // (U+00FF). False when the socket failed to take it (see lastError()).
    bool SendMsgToTrendmill(const QString &NewMsg);

    // Why the last failed call failed.
    QString lastError() const { return m_lastError; }
    void setTimeLimits(const TimeLimits &limits) { m_limits = limits; }
    // The trace file of a day: <program folder>/<YYMMDD>admintrace.txt.
    static QString traceFile(const QDate &localDate);
    // The most that may wait in the receive buffer without a frame end before the link
    // is reset.
    static constexpr qsizetype kReceiveCapBytes =
        TrendmillAdminProtocol::FrameBuffer::kDefaultCapBytes;
    // Raised (NewError) when the program sent more than the cap without a frame end.
    static inline const QString kReceiveOverflow =
        QStringLiteral("Trendmill sent too much without a frame end; the connection was reset.");

signals:
    void NewError(const QString &ErrorMsg);
    void NewStatusMsg(const QString &StatusMsg);

private:
    enum class Needs { Connection, LogOn };
    // Sends one request when its condition holds: false only when the socket refused the
    // bytes (m_lastError says why); true also when the condition kept it back.
    bool sendRequest(int code, const QByteArray &payload, Needs needs, bool yieldAfter,
                     const QString &trace);
    void SendModeRequest();
    void WriteTrace(const QString &text);
    void onReadyRead();
    void handleReply(const TrendmillAdminProtocol::Frame &frame);
    // Runs pending events once; false when this control went away meanwhile.
    bool yieldOnce();
    bool writeBytes(const QByteArray &bytes);

    QTcpSocket *Socket1 = nullptr;
    QString m_localIP;
    int m_localPort = 0;
    QString m_adminIP;
    int m_adminPort = 0;
    QString m_password;
    bool m_loggedOn = false;
    bool m_statusPending = false;
    bool m_loggingData = false;
    bool m_published = false;
    QString m_mode;
    QString m_profile;
    QString m_sessionLog;
    bool m_trace = false;
    bool m_resetting = false;
    TrendmillAdminProtocol::FrameBuffer m_buffer{kReceiveCapBytes};
    QString m_lastError;
    TimeLimits m_limits;
};
