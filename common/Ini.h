#pragma once
#include "common/SettingKeys.h"

#include <QString>
#include <stdexcept>

// Access to "config.ini", shared by the monitor, kestrim and pallox.
// Each process has one state: the first IniFichier names the file for every later call.

// Raised by IniLit and IniEcrit when used before IniFichier: number 670, source "INIReadWrite".
class IniError : public std::runtime_error
{
public:
    IniError(int number, QString source, QString description);
    int number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

void IniFichier(const QString& path);

// "config.ini" of the program folder: the file every program names with IniFichier.
QString ProgramIniPath();

// The stored value, or the default when the key is missing; each "%%&&Chr(13)&&%%" marker
// becomes CR LF. At most 399 characters are read.
QString IniLit(const QString& section, const QString& key, const QString& defaultValue);

// Stores the value; each CR LF becomes the marker. On return `value` holds the text written.
void IniEcrit(const QString& section, const QString& key, QString& value);
void IniEcrit(const QString& section, const QString& key, const QString& value);
void IniEcrit(const QString& section, const QString& key, int value);

// The same, for a key of the table: read with the key's own default.
QString IniLit(const IniKey& key);
void IniEcrit(const IniKey& key, const QString& value);
void IniEcrit(const IniKey& key, int value);
