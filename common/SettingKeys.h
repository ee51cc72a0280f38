#pragma once
#include <QStringView>

// Every section and key of "config.ini", each with the default its readers pass (empty unless
// given). Readers and writers name a key only through this table, so a name or a default lives
// in one place.
struct IniKey {
    QStringView section;
    QStringView key;
    QStringView defaultValue = u"";
};

namespace settings
{

namespace General
{
// "0" until the setup wizard is finished, then "1".
inline constexpr IniKey Startup{u"General", u"Startup"};
// Name of the system, as detected or picked in the wizard.
inline constexpr IniKey OS{u"General", u"OS"};
// "1" = translucent windows.
inline constexpr IniKey Transparence{u"General", u"Transparence", u"0"};
// Opacity in percent; no program writes it.
inline constexpr IniKey Visibilité{u"General", u"Visibilité", u"90"};
// "1" = the public address is fixed: no periodic refresh.
inline constexpr IniKey IPfix{u"General", u"IPfix"};
} // namespace General

namespace Ping
{
// Host name or dotted address to ping.
inline constexpr IniKey Adresse{u"Ping", u"Adresse"};
} // namespace Ping

namespace Download
{
// Connection type text: one of the list, or typed.
inline constexpr IniKey Connexion{u"Download", u"Connexion"};
// "1" = the download test shows its information window first.
inline constexpr IniKey Help{u"Download", u"Help"};
// "1" once a result is recorded; while "0" the next result is also the best and the worst.
inline constexpr IniKey Startup{u"Download", u"Startup"};
// Average of the last test, highest and lowest averages so far, each with its unit text.
inline constexpr IniKey DLmoy{u"Download", u"DLmoy"};
inline constexpr IniKey Unit1{u"Download", u"Unit1"};
inline constexpr IniKey DLmax{u"Download", u"DLmax"};
inline constexpr IniKey Unit2{u"Download", u"Unit2"};
inline constexpr IniKey DLmin{u"Download", u"DLmin"};
inline constexpr IniKey Unit3{u"Download", u"Unit3"};
} // namespace Download

namespace Palloxs
{
// "1" = the connection list shows its information window first.
inline constexpr IniKey Help{u"Palloxs", u"Help"};
} // namespace Palloxs

namespace News
{
// "1" = the monitor opens the news viewer when it starts.
inline constexpr IniKey Startup{u"News", u"Startup"};
} // namespace News

namespace Update
{
// "1" = the monitor shows its notice before starting the updater.
inline constexpr IniKey Help{u"Update", u"Help"};
} // namespace Update

// The whole table, in the order of the sections in the file.
inline constexpr IniKey All[] = {
    General::Startup, General::OS,         General::Transparence, General::Visibilité, General::IPfix,
    Ping::Adresse,    Download::Connexion, Download::Help,        Download::Startup,   Download::DLmoy,
    Download::Unit1,  Download::DLmax,     Download::Unit2,       Download::DLmin,     Download::Unit3,
    Palloxs::Help,    News::Startup,       Update::Help,
};

} // namespace settings
