/*
 * Shows a local help page in a viewer, with an optional button that opens a second page in another
 * window. showPage reads the file, decodes it as Windows-1252 and completes its character
 * references before the viewer gets it. Sizes are given in twips and converted at the primary
 * screen's resolution; layOut places the controls at construction and after each resize. Closing
 * or unloading sets the "Unloaded" property, by which isUnloaded recognises a window whose
 * deletion is still pending.
 */
#include "window/FormHyperInfo.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/UrlOpener.h"
#include "text/CheckedNumber.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace Horizel {

namespace {

// Pages are small; a larger file is not one of ours.
constexpr qint64 kMaxPageBytes = 8LL * 1024 * 1024;

// An inch has 1440 twips, so at 96 dots per inch, also the value used without a screen, one pixel
// is 15 twips.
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

// At 96 dots per inch px(6795) is 453, and px(160), 10.67 before rounding, is 11.
int px(double twips)
{
    return ToInteger<int>(std::round(twips * pixelsPerTwipX()));
}

int py(double twips)
{
    return ToInteger<int>(std::round(twips * pixelsPerTwipY()));
}

// The named references that browsers also take without their ";" (those of Latin-1 and
// the four of HTML's own syntax).
const QStringList &legacyReferences()
{
    // Built and sorted at the first call, then shared by later ones.
    static const QStringList names = [] {
        QStringList n{
            "AElig",  "AMP",    "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",
            "COPY",   "Ccedil", "ETH",    "Eacute", "Ecirc",  "Egrave", "Euml",   "GT",
            "Iacute", "Icirc",  "Igrave", "Iuml",   "LT",     "Ntilde", "Oacute", "Ocirc",
            "Ograve", "Oslash", "Otilde", "Ouml",   "QUOT",   "REG",    "THORN",  "Uacute",
            "Ucirc",  "Ugrave", "Uuml",   "Yacute", "aacute", "acirc",  "acute",  "aelig",
            "agrave", "amp",    "aring",  "atilde", "auml",   "brvbar", "ccedil", "cedil",
            "cent",   "copy",   "curren", "deg",    "divide", "eacute", "ecirc",  "egrave",
            "eth",    "euml",   "frac12", "frac14", "frac34", "gt",     "iacute", "icirc",
            "iexcl",  "igrave", "iquest", "iuml",   "laquo",  "lt",     "macr",   "micro",
            "middot", "nbsp",   "not",    "ntilde", "oacute", "ocirc",  "ograve", "ordf",
            "ordm",   "oslash", "otilde", "ouml",   "para",   "plusmn", "pound",  "quot",
            "raquo",  "reg",    "sect",   "shy",    "sup1",   "sup2",   "sup3",   "szlig",
            "thorn",  "times",  "uacute", "ucirc",  "ugrave", "uml",    "uuml",   "yacute",
            "yen",    "yuml"};
        // Longest first: a browser takes the longest name the text begins with.
        std::sort(n.begin(), n.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return n;
    }();
    return names;
}

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

FormHyperInfo::FormHyperInfo(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormHyperInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Info"));
    // A hidden window gets no resize event yet, so layOut does not run before the controls it uses
    // exist.
    resize(px(6795), py(6645));

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Keeps the viewer from following links itself; a click only raises anchorClicked. The handler
    // below passes on http and https, so a link to a local file or to a place in the page does
    // nothing.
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
    // Must follow the creation of all three controls, because layOut uses them without testing for
    // null. It also replaces the viewer geometry set above.
    layOut();
}

bool FormHyperInfo::showPage(const QString &path)
{
    QByteArray bytes;
    // A failed read returns before the viewer is touched, so a page shown earlier stays.
    if (!Platform::readWholeFile(path, &bytes, nullptr, kMaxPageBytes))
        return false;
    // Pictures of a help page are found beside it; nothing is fetched from the network.
    Browser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + '/'));
    Browser->setSearchPaths({QFileInfo(path).absolutePath()});
    Browser->setHtml(withBrowserReferences(Platform::Cp1252::decode(bytes)));
    return true;
}

// Copies the page and adds the ";" that a known reference lacks: "5&deg20" becomes "5&deg;20". A
// name that begins with none of the listed ones, such as "&alpha", is copied unchanged.
QString FormHyperInfo::withBrowserReferences(const QString &html)
{
    QString out;
    out.reserve(html.size() + 16);
    bool inTag = false;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html.at(i);
        out.append(c);
        if (c == u'<') {
            inTag = true;
            continue;
        }
        if (c == u'>') {
            inTag = false;
            continue;
        }
        // Inside a tag an "&" usually belongs to an address: completing "?a=1&copy=2" would change
        // the link's query.
        if (inTag || c != u'&')
            continue;
        qsizetype end = i + 1;
        while (end < n && isNameCharacter(html.at(end)))
            ++end;
        // A reference ended by ";" is read as it stands, whatever its name.
        if (end < n && html.at(end) == u';')
            continue;
        // For an "&" with no name after it the run is empty, matches no name, and the text stays
        // as it was.
        const QStringView run = QStringView(html).mid(i + 1, end - i - 1);
        for (const QString &name : legacyReferences()) {
            if (run.startsWith(name)) {
                out.append(name);
                out.append(u';');
                // i now stands on the name's last letter, and the loop's own step moves to the
                // character after it. Without this the name would be copied twice.
                i += name.size();
                break;
            }
        }
    }
    return out;
}

void FormHyperInfo::setMoreFile(const QString &more)
{
    MoreFile = more;
    cmdMoreInfo->setVisible(!more.isEmpty());
}

FormHyperInfo *FormHyperInfo::cmdMoreInfo_Click()
{
    // Without a parent the second window outlives this one and deletes itself when closed, so the
    // returned pointer holds only until then.
    auto *second = new FormHyperInfo();
    second->cmdMoreInfo->hide();
    second->setWindowTitle(windowTitle() + QStringLiteral("  Additional Info"));
    second->showPage(MoreFile);
    second->show();
    return second;
}

// Hides the window instead of closing it, so closeEvent does not run and the mark has to be set
// here. Deletion waits for the event loop; until then isUnloaded gives true.
void FormHyperInfo::unload(QWidget *window)
{
    if (!window)
        return;
    window->setProperty("Unloaded", true);
    window->hide();
    window->deleteLater();
}

// A window without the property counts as loaded, since an unset property reads as false. The
// pointer must be null or still point to an existing window, so a holder needs one that is cleared
// on deletion, such as QPointer.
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
    // Deletion on close is deferred, so the mark tells holders of the pointer that the window is
    // finished in the meantime.
    setProperty("Unloaded", true);
    QWidget::closeEvent(event);
}

void FormHyperInfo::layOut()
{
    // A minimized window keeps its last layout.
    if (isMinimized())
        return;
    const int w = width();
    const int h = height();
    // A window made very small keeps a viewer of no size rather than a negative one.
    Browser->setGeometry(px(15), py(150), std::max(0, w - px(160)), std::max(0, h - py(1200)));
    // At 96 dots per inch and the first size of 453 x 443, the viewer covers rows 10 to 372 and
    // the buttons start at 380. More Info then stands at x 181 and Close at 363, 13 pixels from
    // the right edge.
    const int top = h - py(950);
    cmdMoreInfo->move(w / 2 - cmdMoreInfo->width() / 2, top);
    cmdClose->move(w - (cmdClose->width() + px(200)), top);
}

} // namespace Horizel
