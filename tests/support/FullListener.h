#pragma once
// A listening socket on 127.0.0.1 whose accept queue is full: a connection to it hangs
// unanswered, as to a host that does not answer, until makeRoom() lets one through.
#include <QAbstractSocket>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class FullListener
{
public:
    FullListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) != 0 ||
            ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_filler.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        m_filler.waitForConnected(5000);
    }
    ~FullListener()
    {
        for (int fd : m_accepted)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    quint16 port() const { return m_port; }
    bool ready() const
    {
        return m_port != 0 && m_filler.state() == QAbstractSocket::ConnectedState;
    }
    // Takes the waiting connection, so a late one could now complete.
    void makeRoom()
    {
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd >= 0)
            m_accepted.push_back(fd);
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
    std::vector<int> m_accepted;
};
