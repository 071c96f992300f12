// The anchor of the start-up benchmark: a bare Qt Widgets program whose main window has
// a menu bar and shows a 1920 x 1080 picture, started and shown as Horizel1 is.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char *title : {"&File", "&View", "&Options", "&Telescope", "&Help"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("&Open..."));
        menu->addAction(QStringLiteral("E&xit"));
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::black);
    auto *map = new QLabel;
    map->setPixmap(QPixmap::fromImage(picture));
    window.setCentralWidget(map);
    window.show();
    return QApplication::exec();
}
