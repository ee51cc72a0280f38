#pragma once
#include "platform/SystemVersion.h"
#include <QString>
#include <QStringList>

// Version code 0..6 of the system, as the setup wizard names it.
int GetOSVersion();
int osVersionCode(const platform::VersionRecord& record);
// "Windows 32", "Windows 95", "Windows 98", "Windows ME", "Windows NT", "Windows 2000", "Windows XP".
QString osVersionName(int code);
// The seven names, by code: the wizard's list.
const QStringList& osVersionNames();
