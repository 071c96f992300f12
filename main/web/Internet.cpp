#include "web/Internet.h"

#include "web/WebAddresses.h"

#include "platform/Internet.h"
#include "platform/UrlOpener.h"

#include <QFileInfo>
#include <QWidget>

namespace Internet {

namespace {

// A number as plain text without blanks: at most 15 significant digits, "." as the
// decimal point whatever the locale, no zero before the point below 1 (.5, -.25).
QString plainNumber(double x)
{
    if (x == 0.0)
        x = 0.0; // no "-0" for a negative zero
    QString text = QString::number(x, 'g', 15).toUpper();
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

} // namespace

QUrl ShellOpenTarget(const QString &target)
{
    if (target.trimmed().isEmpty())
        return {};
    const QUrl asUrl(target, QUrl::StrictMode);
    const QString scheme = asUrl.scheme().toLower();
    if (asUrl.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return asUrl;
    if (asUrl.isValid() && scheme == QLatin1String("file"))
        return asUrl;
    // A one-letter "scheme" is a drive letter of a stored path, not a scheme.
    if (asUrl.isValid() && scheme.size() > 1)
        return {};
    QString path = target;
    if (!QFileInfo::exists(path) && path.contains(QLatin1Char('\\')))
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

int ShellOpen(const QString &target)
{
    const QUrl url = ShellOpenTarget(target);
    if (url.isValid())
        Platform::urlOpener().open(url);
    return 0;
}

QUrl MapAtAddress(double latitudeDeg, double longitudeWestDeg)
{
    const QUrl base = Web::WebMapAddress();
    if (!base.isValid())
        return {};
    const QString longitude = longitudeWestDeg > 180.0
                                  ? plainNumber(360.0 - longitudeWestDeg)
                                  : QStringLiteral("-") + plainNumber(longitudeWestDeg);
    const QString query = QStringLiteral("ie=UTF8&ll=") + plainNumber(latitudeDeg) +
                          QLatin1Char(',') + longitude + QStringLiteral("&spn=1,1&t=h");
    QUrl url = base;
    url.setQuery(query);
    return url;
}

void ShowMapAt(double latitudeDeg, double longitudeWestDeg)
{
    const QUrl url = MapAtAddress(latitudeDeg, longitudeWestDeg);
    if (url.isValid())
        ShellOpen(url.toString(QUrl::FullyEncoded));
}

bool IsOnline()
{
    return Platform::isOnline();
}

int SetTopMost(QWidget *window, bool on)
{
    if (!window)
        return 0;
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags may re-create it hidden; put it back as it was.
    if (window->geometry() != geometry)
        window->setGeometry(geometry);
    if (wasVisible && !window->isVisible())
        window->show();
    return 1;
}

} // namespace Internet
