#pragma once
// The link to a local telescope program that speaks DDE on its home platform. Here the
// main window serves the items of its topic "Form1" on a local socket of its own:
// `TrackingData` (the requested position, which the telescope program reads) and
// `ReportALTAZ` (where it writes the position it reports).
//
// The socket is `<runtime folder>/Horizel1.<process id>.<window tag>.Form1`, open to this
// user only. One message per line (UTF-8, ended by LF; a CR before it is dropped):
//
//   REQUEST <item>          -> DATA <item> <text>
//   POKE <item> <text>      -> ACK POKE <item>
//   ADVISE <item>           -> ACK ADVISE <item>, then DATA <item> <text> at every change
//   UNADVISE <item>         -> ACK UNADVISE <item>
//
// Anything else, an unknown item or an item that takes no poke is answered
// "ERROR <text>". A line longer than kMaxLine closes the connection.
#include <QHash>
#include <QStringList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace Horizel {

namespace DdeText {

// The caption of `TrackingData` for the requested-position boxes: "AZ" az " EL" alt, az
// in the form "000.0" and alt "00.0" (a text that is no number stays as it is); nullopt
// (no change) when the azimuth's leading number lies outside 0..360 or the elevation's
// outside 0..90.
std::optional<QString> trackingData(const QString &txtMoveToAZ, const QString &txtMoveToALT);

// The azimuth and elevation texts of a reported position "AZ<az> EL<el>": each the text
// after its key up to the next blank; empty when the key is missing or a blank follows it.
struct ReportedPosition
{
    QString az;
    QString el;
};
ReportedPosition reportedPosition(const QString &caption);

} // namespace DdeText

class DdeLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLine = 4096;
    static constexpr int kMaxClients = 16;
    static inline const QString kApplication = QStringLiteral("Horizel1");
    static inline const QString kTopic = QStringLiteral("Form1");

    explicit DdeLink(QObject *parent = nullptr);
    ~DdeLink() override;

    // The socket path of a window's topic in this process.
    static QString serverPath(const QString &windowTag);

    // Starts serving under the window's tag; false (with the reason) when the socket
    // cannot be opened. Serving again under another tag moves the socket.
    bool listen(const QString &windowTag, QString *error = nullptr);
    bool isListening() const;
    QString path() const { return m_path; }
    void close();

    // An item: how its text is read, and (optional) how a poke is taken; a poke handler
    // returns false to refuse.
    void addItem(const QString &name, std::function<QString()> read,
                 std::function<bool(const QString &)> poke = {});
    // The item's text changed: every advise link on it gets the new text.
    void itemChanged(const QString &name);

private:
    struct Item
    {
        std::function<QString()> read;
        std::function<bool(const QString &)> poke;
    };
    struct Client
    {
        QByteArray buffer;
        QStringList advised;
    };

    void accept();
    void readFrom(QLocalSocket *socket);
    void handle(QLocalSocket *socket, const QString &line);
    void drop(QLocalSocket *socket);
    static void reply(QLocalSocket *socket, const QString &line);

    QLocalServer *m_server = nullptr;
    QString m_path;
    QHash<QString, Item> m_items;
    QHash<QLocalSocket *, Client> m_clients;
};

} // namespace Horizel
