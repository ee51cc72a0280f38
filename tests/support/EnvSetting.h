#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace testsupport
{

// Sets an environment variable for the life of the object; with a name alone, only puts
// back at the end what the variable held at the start.
class EnvSetting
{
public:
    explicit EnvSetting(const char* name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
    }
    EnvSetting(const char* name, const QString& value) : EnvSetting(name)
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvSetting()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace testsupport
