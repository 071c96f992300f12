#pragma once
// The PstRotator driver's link: a UDP socket to the PstRotator program and a poll that
// asks it for elevation and azimuth every 500 ms for the driver's whole life.
//
// Connection string items (key=value, each ended by "|"): REMOTEHOST (default 127.0.0.1;
// a broadcast or multicast address is refused), REMOTEPORT (9871), LOCALPORT (9872; 0
// takes any free port), TRACEFILE (a trace in DriverLogs, "[DATE]" expanded). Datagrams
// are taken only from REMOTEHOST and REMOTEPORT; anything else is dropped.
//
// Poll: "RE:" and a wait of up to 2 s for an elevation reply, then "RA:" and the same for
// the azimuth; a missing reply reports "Timeout waiting for ALT from Pst." or "Timeout
// waiting for AZ from Pst.". Motion: when both replies are the same as at the previous poll
// the axes are at rest (but not within three polls of a move command, so that PstRotator
// has had time to start the move); after two polls that saw a change the changed axes are
// moving. A poll that missed a reply leaves the motion state as it was.
#include "drivers/common/DriverTrace.h"
#include "drivers/common/RotatorEngine.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace Pst {

class PstEngine : public QObject, public DriverCommon::RotatorEngine
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;
    static constexpr int kReplyWaitMs = 2000;

    PstEngine();
    ~PstEngine() override;

    void SetCaller(DriverCommon::clsRotator *owner) override;
    bool Connect(QString &deviceIni) override;
    void Disconnect() override;
    void StopMoving() override;
    void GotoAZ(const QVariant &azimuth) override;
    void GotoEL(const QVariant &elevation) override;
    void ReadAZ() override;
    void ReadEL() override;

    // For tests and diagnostics.
    quint16 localPort() const { return m_socket.localPort(); }
    QString traceFilePath() const { return m_trace.isOpen() ? m_trace.filePath() : QString(); }
    int ignoredDatagrams() const { return m_ignored; }

private:
    void poll();
    void motionRule();
    void onReadyRead();
    void onSocketError();
    void handleDatagram(const QByteArray &bytes);
    void send(const QByteArray &datagram, const QString &traceLabel);
    void failConnect(const QString &description);
    void tell(const QString &text);

    DriverCommon::clsRotator *m_owner = nullptr;
    QUdpSocket m_socket;
    QTimer m_timer1;
    DriverCommon::DriverTrace m_trace;
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
    bool m_bound = false;
    bool m_binding = false;

    QString m_lastAZReply, m_lastELReply;
    bool m_azReplied = false, m_elReplied = false;
    // Poll memory.
    QString m_prevAZReply, m_prevELReply;
    qint16 m_changeCount = 0;
    bool m_azChanged = false, m_elChanged = false;
    int m_pollsSinceCommand = 1000;
    bool m_polling = false;
    int m_ignored = 0;
};

} // namespace Pst
