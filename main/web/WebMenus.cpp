/*
 * Forwards the web menu commands to the Internet helpers; an invalid help address leaves online
 * help doing nothing.
 */
#include "web/WebMenus.h"

#include "web/Internet.h"
#include "web/WebAddresses.h"

namespace Web {

void OpenOnlineHelp()
{
    const QUrl url = OnlineHelpAddress();
    if (url.isValid())
        Internet::ShellOpen(url.toString(QUrl::FullyEncoded));
}

void OpenMapAt(double latitudeDeg, double longitudeWestDeg)
{
    Internet::ShowMapAt(latitudeDeg, longitudeWestDeg);
}

} // namespace Web
