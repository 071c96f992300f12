#pragma once
// As on a computer whose settings name a web proxy (http_proxy): while it lives, every
// socket of the process that does not choose otherwise is offered this HTTP proxy, a
// loopback server that records whatever comes to it. Links to the telescope's own
// devices and programs must never use it.
#include "LoopbackHttpServer.h"

#include <QNetworkProxy>

class ComputerProxy
{
public:
    ComputerProxy()
        : m_saved(QNetworkProxy::applicationProxy()),
          m_systemProxies(QNetworkProxyFactory::usesSystemConfiguration())
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.port()));
    }
    // Puts back what the process used before: the computer's own settings (which a
    // fixed application proxy would otherwise replace for good) or the proxy it had.
    ~ComputerProxy()
    {
        if (m_systemProxies)
            QNetworkProxyFactory::setUseSystemConfiguration(true);
        else
            QNetworkProxy::setApplicationProxy(m_saved);
    }
    ComputerProxy(const ComputerProxy &) = delete;
    ComputerProxy &operator=(const ComputerProxy &) = delete;

    bool listening() const { return m_server.listening(); }
    // What reached the proxy (request targets, "host:port" for a tunnel).
    const QStringList &requests() const { return m_server.requests; }

private:
    LoopbackHttpServer m_server;
    QNetworkProxy m_saved;
    bool m_systemProxies = false;
};
