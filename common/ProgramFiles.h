#pragma once
#include <QStringView>

// Names of the files the programs find each other by in the program folder.
namespace programFiles
{

inline constexpr QStringView Monitor = u"Norvane.exe";
inline constexpr QStringView DownloadTest = u"kestrim.exe";
inline constexpr QStringView ConnectionList = u"pallox.exe";
inline constexpr QStringView Updater = u"Update.exe";
inline constexpr QStringView NewsViewer = u"ombrel.exe";

// The updater's script and language files that the monitor's start-up check looks for.
inline constexpr QStringView UpdaterScript = u"update.cfg";
inline constexpr QStringView UpdaterLanguage = u"update.lng";

// The shared settings file and the monitor's ping parameters.
inline constexpr QStringView Settings = u"config.ini";
inline constexpr QStringView PingParameters = u"pc.dat";

} // namespace programFiles
