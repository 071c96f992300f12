#pragma once
// A loopback HTTP server on a thread of its own that answers every request with a chunked
// body that has no length and no end: it sends as fast as the client takes the bytes,
// until the client goes away or `limit` body bytes were sent (then it closes without
// ending the body). It counts what it sent, so a test sees how much a client took in,
// whatever the client's own event loop was doing meanwhile.
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class EndlessHttpServer
{
public:
    explicit EndlessHttpServer(std::int64_t limit) : m_limit(limit)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (m_listen < 0 ||
            ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 8) != 0)
            return;
        socklen_t length = sizeof address;
        if (::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~EndlessHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    EndlessHttpServer(const EndlessHttpServer &) = delete;
    EndlessHttpServer &operator=(const EndlessHttpServer &) = delete;

    bool listening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Body bytes sent so far, over all connections.
    std::int64_t sent() const { return m_sent.load(); }
    // Requests answered so far.
    int requests() const { return m_requests.load(); }
    // Connections that ended (the client closed, or the limit was reached).
    int finished() const { return m_finished.load(); }

private:
    static constexpr int kChunk = 64 * 1024;

    void run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            serve(client);
            ::close(client);
            ++m_finished;
        }
    }

    void serve(int client)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (m_stop)
                return;
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<size_t>(n));
        }
        ++m_requests;
        if (!sendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                             "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
            return;
        char size[16];
        std::snprintf(size, sizeof size, "%x\r\n", kChunk);
        const std::string chunk = size + std::string(kChunk, 'x') + "\r\n";
        while (!m_stop && m_sent.load() < m_limit) {
            if (!sendAll(client, chunk))
                return;
            m_sent += kChunk;
        }
    }

    // False when the client went away or the server is stopping.
    bool sendAll(int client, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            if (m_stop)
                return false;
            pollfd p{client, POLLOUT, 0};
            const int ready = ::poll(&p, 1, 50);
            if (ready <= 0)
                continue;
            if (p.revents & (POLLERR | POLLHUP))
                return false;
            const ssize_t n =
                ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    const std::int64_t m_limit;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_sent{0};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_finished{0};
    std::thread m_thread;
};
