#pragma once
#include <memory>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace platform
{

// A read-only view of the settings tree that the programs were written against. Linux has
// no such tree: the system view answers the few values the monitor looks up from what is
// installed here, and tests install a view of their own.
constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000u;
constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr quint32 KEY_ALL_ACCESS = 0x2003Fu;

constexpr quint32 REG_NONE = 0;
constexpr quint32 REG_SZ = 1;
constexpr quint32 REG_EXPAND_SZ = 2;
constexpr quint32 REG_BINARY = 3;
constexpr quint32 REG_DWORD = 4;

struct RegistryValue {
    quint32 type = REG_NONE;
    QByteArray data; // the raw bytes, as the query hands them over (text ends with a NUL)
};

class RegistryView
{
public:
    virtual ~RegistryView() = default;

    // Opens a key under a root: 0 when it does not exist or cannot be opened with `access`.
    virtual quint32 openKey(quint32 root, const QString& path, quint32 access) = 0;
    // Copies a value into a buffer of `bufferSize` bytes; false when the value is missing or
    // does not fit. `written` receives the number of bytes copied.
    virtual bool queryValue(quint32 key, const QString& name, quint32& type, QByteArray& buffer,
                            quint32 bufferSize) = 0;
    virtual void closeKey(quint32 key) = 0;
};

// The view every caller uses: the system view unless a test installed its own.
RegistryView& registry();
// Installs `view` (not owned) in place of the system view; nullptr puts the system view back.
void setRegistry(RegistryView* view);

// Value helpers for views and tests.
RegistryValue registryText(const QString& text); // ANSI text with its terminating NUL
RegistryValue registryDword(quint32 value);      // four bytes, little-endian

// A view held in memory. Key paths and value names are compared without regard to case.
// It also counts the queries of each value, so a caller can tell what was read.
class MemoryRegistry : public RegistryView
{
public:
    void setValue(quint32 root, const QString& path, const QString& name, RegistryValue value);
    // A key that exists but refuses the access asked for.
    void denyAccess(quint32 root, const QString& path);
    int queries(const QString& name) const;
    int openKeys() const { return int(m_open.size()); }

    quint32 openKey(quint32 root, const QString& path, quint32 access) override;
    bool queryValue(quint32 key, const QString& name, quint32& type, QByteArray& buffer,
                    quint32 bufferSize) override;
    void closeKey(quint32 key) override;

private:
    static QString keyId(quint32 root, const QString& path);
    QHash<QString, QHash<QString, RegistryValue>> m_keys;
    QHash<QString, bool> m_denied;
    QHash<quint32, QString> m_open;
    QHash<QString, int> m_queries;
    quint32 m_next = 1;
};

// The system information programs the system view offers, in order of preference.
QStringList systemInfoPrograms();

} // namespace platform
