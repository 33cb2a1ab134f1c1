#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <utility>

namespace TestSupport {

// A D-Bus service that a test plays on its own bus: the object at `path` and the service
// name are registered while it lives. A subclass answers in handleMessage and replies on
// Bus().
class FakeDBusService : public QDBusVirtualObject {
public:
    FakeDBusService(QDBusConnection bus, QString service, QString path,
                    QDBusConnection::VirtualObjectRegisterOption option = QDBusConnection::SingleNode)
        : m_bus(std::move(bus)), m_service(std::move(service)), m_path(std::move(path))
    {
        m_bus.registerVirtualObject(m_path, this, option);
        m_bus.registerService(m_service);
    }
    ~FakeDBusService() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(m_path);
    }

    QString introspect(const QString& /*path*/) const override { return {}; }

protected:
    QDBusConnection& Bus() { return m_bus; }

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

} // namespace TestSupport
