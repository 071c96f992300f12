#pragma once
// A scriptable driver for tests: the common driver class with a simulated device, whose
// members can be told, one program argument each, to answer, fail, wait, report, write
// broken lines, crash or never answer. It keeps the Halted contract: a move makes Halted
// False and its end (after the scripted move time, a stop or the move's time-out) makes
// it True.
//
// Arguments ("<M>" is a member name, matched without regard to case):
//   reply:<M>:<token>            <M> answers the value token (see DriverProtocol.h: e, t,
//                                f, i12, d1.5, sText) instead of doing its work; a member
//                                the table lacks is added
//   error:<M>:<number>:<text>    <M> fails with that error number and text
//   report:<M>:<channel>:<text>  <M> first sends <text> to <channel> (AZ, EL, AZLIMLOW,
//                                AZLIMHIGH, ELLIMLOW, ELLIMHIGH, STATUS) when the host gave
//                                its handle; several run in their order
//   raw:<M>:<bytes>              <M> then writes the bytes and a LF to the link as they
//                                stand ("\n" in them stays two characters)
//   longline:<M>:<n>             <M> then writes a line of <n> bytes to the link
//   delay:<M>:<ms>               <M> then waits <ms>, serving other requests meanwhile
//   silent:<M>                   <M> then never answers (it waits, serving other requests)
//   crash:<M>                    <M> ends the program at once by abort()
//   remove:<M>                   the table lacks <M>
//   movetime:<ms>|never          moves take this long (default 0: done inside the call);
//                                "never" moves end only by a stop or their time-out
//   stubborn                     the program hangs on its way out: ShutDown (also the one
//                                that a closed input runs) never answers and SIGTERM is
//                                ignored from then on, so only SIGKILL ends it
// Members of its own: FakeLog (get): the device operations so far, joined by "|"
// ("GotoEL 45|GotoAZ 180"); MoveToRadec (ra, dec), which only notes "MoveToRadec <ra>
// <dec>" in that log, as a driver that slews by coordinates would be asked.
#include "drivers/common/RotatorEngine.h"
#include "drivers/common/clsRotator.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

namespace FakeDriver {

class FakeEngine;

class FakeRotator : public DriverCommon::clsRotator
{
    Q_OBJECT
public:
    // `writeRaw` writes bytes to the link as they stand (the runtime's writeRaw).
    FakeRotator(DriverCommon::DriverPort &port, std::function<void(const QByteArray &)> writeRaw);

    // Applies the program arguments; false with `error` on one it cannot read.
    bool applyScript(const QStringList &arguments, QString *error);

    FakeEngine &fakeEngine() { return *m_fake; }
    bool isStubborn() const { return m_stubborn; }

    void ShutDown() override;

private:
    struct Script
    {
        int delayMs = 0;
        bool silent = false;
        bool crash = false;
        bool replaces = false; // reply or error
        bool fails = false;
        QVariant reply;
        int errorNumber = 0;
        QString errorText;
        QList<QPair<QString, QString>> reports; // channel, text
        QList<QByteArray> raws;                 // lines written before the answer
    };

    Script &script(const QString &member);
    void wrapMembers();
    void before(const Script &s);

    FakeEngine *m_fake = nullptr;
    std::function<void(const QByteArray &)> m_writeRaw;
    QHash<QString, Script> m_scripts;   // by lower-case member name
    QHash<QString, QString> m_spelling; // lower-case -> as written in the script
    bool m_stubborn = false;
};

// The simulated device: positions jump to their target when a move's time has passed.
class FakeEngine : public DriverCommon::RotatorEngine
{
public:
    FakeEngine();

    void SetCaller(DriverCommon::clsRotator *owner) override;
    bool Connect(QString &deviceIni) override;
    void Disconnect() override;
    void StopMoving() override;
    void GotoAZ(const QVariant &azimuth) override;
    void GotoEL(const QVariant &elevation) override;
    void ReadAZ() override;
    void ReadEL() override;

    // < 0: moves never end by themselves.
    void setMoveTimeMs(int ms) { m_moveTimeMs = ms; }
    QString log() const { return m_log.join(u'|'); }
    void note(const QString &operation) { m_log.append(operation); }

private:
    void startMove(int axis, const QVariant &target);
    void arrive(int axis);

    DriverCommon::clsRotator *m_owner = nullptr;
    int m_moveTimeMs = 0;
    double m_position[2] = {0.0, 0.0}; // AZ, EL
    double m_target[2] = {0.0, 0.0};
    QTimer m_arrival[2];
    QStringList m_log;
};

} // namespace FakeDriver
