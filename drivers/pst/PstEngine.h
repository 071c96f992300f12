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
// the azimuth.
//
// Positions: an answer that is no position ("AZ:nan", "AZ:ERROR", "AZ:1e999", a line with
// no key at all) makes the axis unknown at once (clsRotator::positionUnknown: the stored
// value dropped, reads failing, told once). So does a request for the axis that has gone
// unanswered for two seconds: "Timeout waiting for ALT from Pst." / "Timeout waiting for AZ from
// Pst.", told once until PstRotator answers with a position again. A stale position is never
// reported.
//
// Motion, per axis, at each poll that has the axis's answer:
//  - a commanded move has arrived when the position lies within AZerror / ELerror of the
//    target;
//  - a commanded move whose position has changed since the command and then stays the same
//    from one poll to the next, short of the target, has stalled: PstRotator is told to stop
//    ("AR:0") before the move ends, and "AZ stopped moving at 115, short of 200." is told;
//  - a commanded move whose position has not changed yet is still starting (a brake, a
//    ramp): only the move's time-out ends it, with a stop too;
//  - an axis that PstRotator turns without a command is moving after two polls that saw a
//    change, and at rest at the first poll that sees none.
// A poll that missed the axis's answer leaves its motion state as it was.
#include "drivers/common/DriverTrace.h"
#include "drivers/common/RotatorEngine.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <optional>

namespace Pst {

class PstEngine : public QObject, public DriverCommon::RotatorEngine
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;
    static constexpr int kReplyWaitMs = 2000;
    // An axis PstRotator has not answered for this long is unknown.
    static constexpr int kSilenceMs = 2000;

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
    enum AxisIndex { AZ = 0, EL = 1 };
    struct AxisState
    {
        std::optional<double> target; // of the commanded move under way
        bool seenMoving = false;      // its answer has changed since the command
        QElapsedTimer unanswered;     // since the oldest request not answered yet
    };

    void poll();
    void motionRule(bool azAnswered, bool elAnswered);
    void axisMotion(AxisIndex i, bool changed);
    void checkSilence();
    void lost(AxisIndex i);
    void answer(AxisIndex i, const QString &value);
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
    AxisState m_axis[2];
    QTimer m_silenceWatch;
    // The axis a poll is waiting for; a line with no key answers it.
    std::optional<AxisIndex> m_awaited;
    bool m_polling = false;
    int m_ignored = 0;
};

} // namespace Pst
