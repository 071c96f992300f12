#include "window/FormHyperInfo.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/UrlOpener.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <cmath>

namespace Horizel {

namespace {

// Pages are small; a larger file is not one of ours.
constexpr qint64 kMaxPageBytes = 8LL * 1024 * 1024;

double pixelsPerTwipX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchX() : 96.0) / 1440.0;
}

double pixelsPerTwipY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchY() : 96.0) / 1440.0;
}

int px(double twips)
{
    return static_cast<int>(std::lround(twips * pixelsPerTwipX()));
}

int py(double twips)
{
    return static_cast<int>(std::lround(twips * pixelsPerTwipY()));
}

} // namespace

FormHyperInfo::FormHyperInfo(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormHyperInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Info"));
    resize(px(6795), py(6645));

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    Browser->setGeometry(px(90), py(150), px(6585), py(5625));
    connect(Browser, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            Platform::urlOpener().open(url);
    });

    cmdMoreInfo = new QPushButton(QStringLiteral("&More Info"), this);
    cmdMoreInfo->setObjectName(QStringLiteral("cmdMoreInfo"));
    cmdMoreInfo->resize(px(1365), py(375));
    cmdMoreInfo->hide();
    connect(cmdMoreInfo, &QPushButton::clicked, this, [this] { cmdMoreInfo_Click(); });

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->resize(px(1155), py(345));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    layOut();
}

bool FormHyperInfo::showPage(const QString &path)
{
    QByteArray bytes;
    if (!Platform::readWholeFile(path, &bytes, nullptr, kMaxPageBytes))
        return false;
    // Pictures of a help page are found beside it; nothing is fetched from the network.
    Browser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + '/'));
    Browser->setSearchPaths({QFileInfo(path).absolutePath()});
    Browser->setHtml(Platform::Cp1252::decode(bytes));
    return true;
}

void FormHyperInfo::setMoreFile(const QString &more)
{
    MoreFile = more;
    cmdMoreInfo->setVisible(!more.isEmpty());
}

FormHyperInfo *FormHyperInfo::cmdMoreInfo_Click()
{
    auto *second = new FormHyperInfo();
    second->cmdMoreInfo->hide();
    second->setWindowTitle(windowTitle() + QStringLiteral("  Additional Info"));
    second->showPage(MoreFile);
    second->show();
    return second;
}

void FormHyperInfo::unload(QWidget *window)
{
    if (!window)
        return;
    window->setProperty("Unloaded", true);
    window->hide();
    window->deleteLater();
}

bool FormHyperInfo::isUnloaded(const QWidget *window)
{
    return !window || window->property("Unloaded").toBool();
}

void FormHyperInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FormHyperInfo::closeEvent(QCloseEvent *event)
{
    setProperty("Unloaded", true);
    QWidget::closeEvent(event);
}

void FormHyperInfo::layOut()
{
    if (isMinimized())
        return;
    const int w = width();
    const int h = height();
    // A window made very small keeps a viewer of no size rather than a negative one.
    Browser->setGeometry(px(15), py(150), std::max(0, w - px(160)), std::max(0, h - py(1200)));
    const int top = h - py(950);
    cmdMoreInfo->move(w / 2 - cmdMoreInfo->width() / 2, top);
    cmdClose->move(w - (cmdClose->width() + px(200)), top);
}

} // namespace Horizel
