#include "common/Ini.h"

#include "common/ProgramFiles.h"

#include "platform/Files.h"
#include "platform/ProfileString.h"

namespace
{

// One state per process, set by IniFichier and never reset.
QString FichierIni;
qint32 TailleBuffer = 0;

const QString kMarker = QStringLiteral("%%&&Chr(13)&&%%");
const QString kCrLf = QStringLiteral("\r\n");

void checkState()
{
    if (TailleBuffer == 0)
        throw IniError(670, QStringLiteral("INIReadWrite"), QStringLiteral("Erreur : taille buffer"));
    if (FichierIni.isEmpty())
        throw IniError(670, QStringLiteral("INIReadWrite"), QStringLiteral("Nom de fichier non indiqué"));
}

} // namespace

IniError::IniError(int number, QString source, QString description)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(std::move(source)),
      m_description(std::move(description))
{
}

void IniFichier(const QString& path)
{
    TailleBuffer = 400;
    FichierIni = path;
}

QString IniLit(const QString& section, const QString& key, const QString& defaultValue)
{
    checkState();
    QString buffer;
    const int n =
        platform::getPrivateProfileString(section, key, defaultValue, buffer, TailleBuffer, FichierIni);
    QString result = n != 0 ? buffer.left(n) : QString();
    return result.replace(kMarker, kCrLf);
}

void IniEcrit(const QString& section, const QString& key, QString& value)
{
    checkState();
    value.replace(kCrLf, kMarker);
    // Only the pair has a marker: a lone CR or LF would start a line of its own in the file
    // (a planted section, even), so it is left out.
    value.remove(u'\r');
    value.remove(u'\n');
    // A failed write is silent, as callers expect.
    platform::writePrivateProfileString(section, key, value, FichierIni);
}

void IniEcrit(const QString& section, const QString& key, const QString& value)
{
    QString text = value;
    IniEcrit(section, key, text);
}

void IniEcrit(const QString& section, const QString& key, int value)
{
    QString text = QString::number(value);
    IniEcrit(section, key, text);
}

QString IniLit(const IniKey& key)
{
    return IniLit(key.section.toString(), key.key.toString(), key.defaultValue.toString());
}

void IniEcrit(const IniKey& key, const QString& value)
{
    IniEcrit(key.section.toString(), key.key.toString(), value);
}

void IniEcrit(const IniKey& key, int value)
{
    IniEcrit(key.section.toString(), key.key.toString(), value);
}

QString ProgramIniPath()
{
    return platform::joinPath(platform::programFolder(), programFiles::Settings.toString());
}
