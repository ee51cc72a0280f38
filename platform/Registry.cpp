/*
 * Supplies the settings-tree views that callers read through, and helpers that turn text and
 * numbers into the raw bytes a query hands back. registry() returns the view last passed to
 * setRegistry, or else a function-local system view that answers only the system information
 * program's PATH from the programs installed here. The installed pointer is not owned, so it must
 * stay alive until setRegistry(nullptr) is called. Handles are quint32 values where 0 means
 * failure; MemoryRegistry hands them out from a counter and maps each to a lowercase "root:path"
 * id.
 */
#include "platform/Registry.h"

#include "platform/Win1252.h"

#include <QStandardPaths>

namespace platform
{

namespace
{

// Where the monitor looks for the system information program.
const QString kMsinfoKey = QStringLiteral("software\\microsoft\\shared tools\\msinfo");

// The system's own view: the key of the system information program answers its "PATH" with
// the first such program installed here; every other key is absent.
class SystemRegistry : public RegistryView
{
public:
    quint32 openKey(quint32 root, const QString& path, quint32) override
    {
        // kMsinfoKey is already lowercase, so lowering only the path makes the match
        // case-insensitive; every other root or path gives 0, and the one key known here always
        // gets handle 1.
        if (root == HKEY_LOCAL_MACHINE && path.toLower() == kMsinfoKey)
            return 1;
        return 0;
    }
    bool queryValue(quint32 key, const QString& name, quint32& type, QByteArray& buffer,
                    quint32 bufferSize) override
    {
        // Only handle 1 carries a value, and only under the name PATH, in any case.
        if (key != 1 || name.compare(QLatin1String("PATH"), Qt::CaseInsensitive) != 0)
            return false;
        QString found;
        // The first name that findExecutable resolves wins, so the list order decides which
        // program is reported.
        const QStringList programs = systemInfoPrograms();
        for (const QString& program : programs) {
            found = QStandardPaths::findExecutable(program);
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty())
            return false;
        const RegistryValue value = registryText(found);
        // The size counts the trailing NUL: "/usr/bin/hardinfo" is 17 characters, so it needs a
        // buffer of at least 18 bytes.
        if (quint32(value.data.size()) > bufferSize)
            return false;
        type = value.type;
        buffer = value.data;
        return true;
    }
    // No state is kept per handle, so there is nothing to release.
    void closeKey(quint32) override {}
};

// Not owned; nullptr selects the system view.
RegistryView* g_installed = nullptr;

} // namespace

QStringList systemInfoPrograms()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor"), QStringLiteral("mate-system-monitor")};
}

RegistryView& registry()
{
    static SystemRegistry system;
    return g_installed ? *g_installed : system;
}

void setRegistry(RegistryView* view)
{
    g_installed = view;
}

RegistryValue registryText(const QString& text)
{
    RegistryValue v;
    v.type = REG_SZ;
    // Characters that Windows-1252 cannot hold arrive as '?'.
    v.data = toWin1252(text);
    v.data.append('\0');
    return v;
}

RegistryValue registryDword(quint32 value)
{
    RegistryValue v;
    v.type = REG_DWORD;
    // The low byte comes first: 0x12345678 becomes the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        v.data.append(char((value >> (8 * i)) & 0xFF));
    return v;
}

QString MemoryRegistry::keyId(quint32 root, const QString& path)
{
    // HKEY_LOCAL_MACHINE (0x80000002) gives "2147483650:" followed by the lowercased path, so
    // roots and case never collide.
    return QString::number(root) + QLatin1Char(':') + path.toLower();
}

void MemoryRegistry::setValue(quint32 root, const QString& path, const QString& name, RegistryValue value)
{
    // operator[] creates the key if it is absent, and insert replaces any earlier value of the
    // same name.
    m_keys[keyId(root, path)].insert(name.toLower(), std::move(value));
}

void MemoryRegistry::denyAccess(quint32 root, const QString& path)
{
    // Creates the key even with no values, so it counts as existing while still being refused.
    m_keys[keyId(root, path)];
    m_denied.insert(keyId(root, path), true);
}

int MemoryRegistry::queries(const QString& name) const
{
    // A name that was never queried counts 0.
    return m_queries.value(name.toLower());
}

quint32 MemoryRegistry::openKey(quint32 root, const QString& path, quint32)
{
    const QString id = keyId(root, path);
    // The access argument is ignored: a denied key is refused whatever is asked, and an unknown
    // key is refused too.
    if (!m_keys.contains(id) || m_denied.value(id))
        return 0;
    // Handles only grow and are never reused after closeKey.
    const quint32 handle = m_next++;
    m_open.insert(handle, id);
    return handle;
}

bool MemoryRegistry::queryValue(quint32 key, const QString& name, quint32& type, QByteArray& buffer,
                                quint32 bufferSize)
{
    // The count goes up before the handle is checked, so queries on unknown handles and missing
    // values are counted too.
    m_queries[name.toLower()] += 1;
    const auto open = m_open.constFind(key);
    if (open == m_open.constEnd())
        return false;
    const auto values = m_keys.value(*open);
    const auto it = values.constFind(name.toLower());
    // When a value is missing or the buffer is too small, type and buffer are left untouched.
    if (it == values.constEnd() || quint32(it->data.size()) > bufferSize)
        return false;
    type = it->type;
    buffer = it->data;
    return true;
}

void MemoryRegistry::closeKey(quint32 key)
{
    // Closing an unknown or already closed handle does nothing.
    m_open.remove(key);
}

} // namespace platform
