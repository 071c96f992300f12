#pragma once
// The serial driver's engine: it reads the serial keys of the connection string, sets up
// the serial port, writes the trace, sends the move, stop and read commands it assembles
// from the configured texts, and cuts the device's replies out of what it receives.
//
// The driver knows no device protocol of its own. A move command is the prefix (SAZPRE),
// the requested angle converted by the axis formula (SAZEQUATION, solved by clsEquation)
// and written in the axis form (SAZFORMAT), and the suffix (SAZPOST). A reply is the text
// between its opening and closing texts (AZPRE ... AZPOST), converted by its form
// (AZFORMAT) and handed to the driver object's AcceptMsg as "AZ <value>"; elevation and
// limit-switch replies likewise.
//
// Motion: a move counts as under way until the configured move delay (AZMOVEDELAY /
// ELMOVEDELAY) has passed since the axis's last command, or until the device reports a
// position within the axis's allowed error of the target, whichever comes first. Without
// a delay, an axis whose position can be read (SREADAZ and AZPOST set) is read every
// kMovePollMs while it moves, so that its arrival is seen whoever else reads it; when its
// position, once it has begun to change, stays the same for StallTrigger of these polls, it
// has stopped short (a stall): the rotator is told to stop (SSTOP), then the move ends. An
// axis that has not begun to move is no stall (a brake or a ramp may hold it for a while):
// the move's time-out ends that one, with a stop too. With neither a delay nor a read the
// device gives no way to know,
// and the move counts as done once sent. A read that times out says so on the status channel (once,
// until the device answers again) and never ends a move.
//
// Answers: a position answer that is no number ("nan", "ERROR", "1e999"), or no angle the
// axis can have, makes the axis's position unknown (clsRotator::positionUnknown): never 0,
// and never a stale value.
//
// Failures: a move whose value cannot be computed or formatted, and any command the port
// cannot send, fail the call (DriverError) and are told on the status channel and in the
// trace; so does a reset command at connect that cannot be sent (the connect then fails).
#include "drivers/common/DriverTrace.h"
#include "drivers/common/RotatorEngine.h"
#include "drivers/serial/SerialText.h"
#include "drivers/serial/clsEquation.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace DriverCommon {
class clsRotator;
}

namespace SerialDriver {

// The port settings as the connection string sets them.
struct SerialPortSettings
{
    QString device;    // the serial device of COMPORT
    LineSettings line; // SETTINGS
    qint32 outBufferSize = 512;
    qint32 inBufferSize = 1024;
    qint32 rThreshold = 1;  // received characters that make the engine read; 0: never
    qint32 sThreshold = 0;  // kept; the engine needs no send notification
    qint32 handshaking = 0; // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 RTS/CTS (both asked)
};

class Form1 : public QObject, public DriverCommon::RotatorEngine
{
    Q_OBJECT
public:
    // The received text kept while it does not complete a frame, at most this many bytes.
    static constexpr qsizetype kReceiveBufferCap = 16384;
    // How often an axis whose position can be read is read while it moves.
    static constexpr int kMovePollMs = 250;

    // Sets the port defaults: port 1, "9600,N,8,1", buffers 512 and 1024, receive
    // threshold 1, send threshold 0, read waits 0. The port stays closed.
    explicit Form1(QObject *parent = nullptr);
    ~Form1() override;

    void SetCaller(DriverCommon::clsRotator *owner) override;
    bool Connect(QString &iniString) override;
    void Disconnect() override;
    void StopMoving() override;
    void GotoAZ(const QVariant &azimuth) override;
    void GotoEL(const QVariant &elevation) override;
    void ReadAZ() override;
    void ReadEL() override;
    // Sends the text as it stands (each character one byte of the code page).
    void SendToCOM(const QString &text);

    // The receive handler: takes one block of received characters (the port's
    // notification calls it with everything that has arrived).
    void handleReceived(const QByteArray &text);

    // ---- for diagnostics and tests ----
    const SerialPortSettings &portSettings() const { return m_settings; }
    QSerialPort &port() { return m_port; }
    QByteArray receiveBuffer() const { return m_buffer; }
    QString traceFilePath() const { return m_trace.filePath(); }
    bool isTraceOpen() const { return m_trace.isOpen(); }

private:
    enum class Axis { AZ, EL };
    struct AxisSetup
    {
        QByteArray replyPre, replyPost; // AZPRE / AZPOST
        QString replyFormat;            // AZFORMAT
        QByteArray movePre, movePost;   // SAZPRE / SAZPOST
        QString moveFormat;             // SAZFORMAT
        QString equation;               // SAZEQUATION
        QByteArray readCommand;         // SREADAZ
        double moveDelayMs = 0.0;       // AZMOVEDELAY
        double waitMs = 0.0;            // WAITFORAZ
        // State
        bool waiting = false;
        bool silenceTold = false; // a read's time-out was told and no answer came since
        std::unique_ptr<clsEquation> evaluator;
        bool hasTarget = false;
        double targetDeg = 0.0;
        QTimer moveDelay;
        // The watch of a move by reading the position (see the top of this file).
        QTimer movePoll;
        std::optional<double> reading;       // the last position the device told
        bool freshReading = false;           // told since the last poll
        std::optional<double> readingAtPoll; // the position at the last poll that had one
        int unchangedPolls = 0;
        // The position has changed since the move's command: until then the axis may still
        // be starting (a brake, a ramp), and only the move's time-out ends it.
        bool seenMoving = false;
    };

    AxisSetup &setup(Axis axis) { return axis == Axis::AZ ? m_az : m_el; }
    void applyItem(const QString &key, const QString &value);
    void applyPortKey(const QString &key, const QString &value);
    void connectFailed(const QString &description);
    // Opens the port when closed, writes the text and traces it (as `traceEntry` when
    // that is given). Throws DriverError when the port cannot be opened or written.
    void sendStep(const QByteArray &text, bool setsAcknowledgement,
                  const QString &traceEntry = QString());
    void moveFailed(Axis axis, int number, const QString &description, const QByteArray &command);
    void goTo(Axis axis, const QVariant &requested);
    void read(Axis axis);
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);
    bool cutFrame(const QByteArray &pre, const QByteArray &post, QByteArray &valueText);
    void dropUnframedText();
    void reportAxisReply(Axis axis, const QByteArray &valueText);
    void moveEnded(Axis axis);
    // The axis stopped short of its target: the rotator is stopped and the move ends, told.
    void stalled(Axis axis);
    // True when the axis's position can be read: a read command and a closing text of its
    // answer.
    bool readsPosition(const AxisSetup &a) const;
    void pollMove(Axis axis);
    void trace(const QString &entry);
    void status(const QString &text);
    static QString deviceText(const QByteArray &bytes);

    DriverCommon::clsRotator *m_owner = nullptr;
    QSerialPort m_port;
    SerialPortSettings m_settings;
    DriverCommon::DriverTrace m_trace;

    AxisSetup m_az;
    AxisSetup m_el;
    QByteArray m_ack;
    QByteArray m_limitPre, m_limitPost;
    QByteArray m_stop;
    QByteArray m_reset;
    QString m_decimal;

    bool m_awaitingAck = false;
    QByteArray m_buffer;
};

} // namespace SerialDriver
