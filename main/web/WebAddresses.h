#pragma once
// The web addresses the main program uses. The servers are settings (section "Settings"
// of the main program) so that a site move, a mirror or a test server needs no new
// build; the paths are fixed.
#include <QString>
#include <QUrl>

namespace Web {

inline constexpr char kSettingsApp[] = "Horizel1";
inline constexpr char kSettingsSection[] = "Settings";

// The product's web server (news text and online help): scheme and host, optionally a
// port, nothing after them.
inline constexpr char kNewsServerKey[] = "NewsServer";
inline constexpr char kNewsServerDefault[] = "http://www.horizel.org";
// The pulsar catalogue service.
inline constexpr char kPulsarServerKey[] = "ATNFpulsarCatServer";
inline constexpr char kPulsarServerDefault[] = "https://www.atnf.csiro.au";
// The web map: the whole address that comes before the query.
inline constexpr char kWebMapKey[] = "WebMapAddress";
inline constexpr char kWebMapDefault[] = "https://maps.google.com/maps";

inline constexpr char kNewsPath[] = "/horizel/horizelnews.txt";
inline constexpr char kOnlineHelpPath[] = "/horizel/help/horizel_help.htm";
inline constexpr char kPulsarCataloguePath[] = "/research/pulsar/psrcat/";

// `server` ("http://host[:port]" or "https://...", a trailing "/" allowed) followed by
// `path`. An invalid QUrl when `server` is anything else (another scheme, no host, a
// path, query, fragment or user name of its own).
QUrl addressOn(const QString &server, const QString &path);

// The addresses built from the current settings; invalid when the setting is malformed.
QUrl NewsAddress();
QUrl OnlineHelpAddress();
// The pulsar catalogue service's page that announces its version. The catalogue loader
// builds its query address relative to it.
QUrl PulsarCatalogueAddress();
// The web map's address before the query: http or https with a host and no query;
// invalid otherwise.
QUrl WebMapAddress();

} // namespace Web
