#include "window/ToolRowIcons.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ToolRowIcons {

namespace {

// The built-in pictures of the common style, as the Fusion style gives them for these
// standard icons when no icon theme stands in. Each file holds one square picture of
// the size its name gives (pictures whose files are of other sizes are left to the
// style, which draws those by rules of its own).
struct BuiltIn
{
    QStyle::StandardPixmap picture;
    std::initializer_list<std::pair<const char *, int>> files;
};

const BuiltIn kBuiltIn[] = {
    {QStyle::SP_MediaPlay, {{"media-play-16", 16}, {"media-play-32", 32}}},
    {QStyle::SP_MediaStop, {{"media-stop-16", 16}, {"media-stop-32", 32}}},
    {QStyle::SP_DriveNetIcon, {{"networkdrive-16", 16}}},
    {QStyle::SP_ComputerIcon, {{"computer-16", 16}}},
    {QStyle::SP_ArrowBack, {{"left-16", 16}, {"left-32", 32}, {"left-128", 128}}},
    {QStyle::SP_BrowserReload, {{"refresh-24", 24}, {"refresh-32", 32}}},
    {QStyle::SP_FileDialogDetailedView,
     {{"viewdetailed-16", 16}, {"viewdetailed-32", 32}, {"viewdetailed-128", 128}}},
    {QStyle::SP_FileDialogListView,
     {{"viewlist-16", 16}, {"viewlist-32", 32}, {"viewlist-128", 128}}},
    {QStyle::SP_FileDialogContentsView,
     {{"filecontents-16", 16}, {"filecontents-32", 32}, {"filecontents-128", 128}}},
};

// One size of a picture: its file, read into an icon of that one size when first drawn.
struct Size
{
    QString path;
    QSize size;
    std::shared_ptr<QIcon> icon;
};

// An icon whose sizes are read when first drawn. For each size asked for, the picture
// drawn is the one a plain icon of all the sizes draws: the smallest size that covers
// the one asked for, else the largest. That size's own one-size icon draws it, so the
// scaling and the disabled, active and selected forms are Qt's own.
class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::vector<Size> sizes) : m_sizes(std::move(sizes)) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal /*scale*/) override
    {
        return iconFor(size).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal dpr = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        const QSize pixels = rect.size() * dpr;
        painter->drawPixmap(rect, scaledPixmap(pixels, mode, state, dpr));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize actual = choose(size).size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const Size &s : m_sizes)
                sizes.append(s.size);
        }
        return sizes;
    }

    QIconEngine *clone() const override { return new LazyIconEngine(m_sizes); }
    QString key() const override { return QStringLiteral("HorizelLazyIconEngine"); }

private:
    Size &choose(const QSize &size)
    {
        const qint64 wanted = qint64{size.width()} * size.height();
        Size *best = &m_sizes.front();
        for (Size &s : m_sizes) {
            const qint64 a = qint64{s.size.width()} * s.size.height();
            const qint64 b = qint64{best->size.width()} * best->size.height();
            const qint64 smaller = std::min(a, b);
            if ((smaller >= wanted ? smaller : std::max(a, b)) == a)
                best = &s;
        }
        return *best;
    }

    QIcon &iconFor(const QSize &size)
    {
        Size &s = choose(size);
        if (!s.icon) {
            // Read as PNG only: no other image reader is asked.
            QImageReader reader(s.path, "png");
            reader.setAutoDetectImageFormat(false);
            auto icon = std::make_shared<QIcon>();
            icon->addPixmap(QPixmap::fromImage(reader.read()));
            s.icon = std::move(icon);
        }
        return *s.icon;
    }

    std::vector<Size> m_sizes;
};

bool styleGivesBuiltIn(const QWidget &widget)
{
    // Another style, a style sheet or a proxy may give other pictures; an icon theme
    // gives its own; right to left some arrows turn.
    return qstrcmp(widget.style()->metaObject()->className(), "QFusionStyle") == 0 &&
           QIcon::themeName().isEmpty() && widget.layoutDirection() == Qt::LeftToRight &&
           !QGuiApplication::isRightToLeft();
}

} // namespace

QIcon standardIcon(const QWidget &widget, QStyle::StandardPixmap picture)
{
    if (styleGivesBuiltIn(widget)) {
        for (const BuiltIn &b : kBuiltIn) {
            if (b.picture != picture)
                continue;
            std::vector<Size> sizes;
            for (const auto &[file, side] : b.files) {
                const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/") +
                                     QLatin1String(file) + QStringLiteral(".png");
                // A picture missing or of another size than its name gives: the style's.
                QImageReader header(path, "png");
                header.setAutoDetectImageFormat(false);
                if (header.size() != QSize(side, side))
                    return widget.style()->standardIcon(picture);
                sizes.push_back({path, QSize(side, side), nullptr});
            }
            return QIcon(new LazyIconEngine(std::move(sizes)));
        }
    }
    return widget.style()->standardIcon(picture);
}

} // namespace ToolRowIcons
