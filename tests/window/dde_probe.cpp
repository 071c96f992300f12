// A stand-in for a local telescope program on the DDE link, run by the tests as a process
// of its own: dde_probe <socket> <step>...
// A step is a line to send, whose one answer is printed; "@next" prints "READY" and then
// prints the next line the window sends by itself (an advise). Exits 0 when every answer
// came, 1 on no connection, 2 on a missing answer.
#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

#include <cstdio>

namespace {

QByteArray nextLine(QLocalSocket &socket, QByteArray &buffer)
{
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            return line;
        }
        if (!socket.waitForReadyRead(30000))
            return QByteArray();
        buffer += socket.readAll();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    QLocalSocket socket;
    socket.connectToServer(args[1]);
    if (!socket.waitForConnected(30000))
        return 1;
    QByteArray buffer;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("@next")) {
            std::fputs("READY\n", stdout);
            std::fflush(stdout);
        } else {
            socket.write(args[i].toUtf8() + '\n');
            socket.flush();
        }
        const QByteArray line = nextLine(socket, buffer);
        if (line.isEmpty())
            return 2;
        std::fputs((line + '\n').constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
