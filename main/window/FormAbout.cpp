/*
 * Paints the about box by hand and treats two labels as hot spots. The constructor places the
 * labels and makes the form their event filter, which passes mouse releases to the click methods.
 * The link and close labels hold no text: paintEvent draws their wording at their geometry, so
 * moving a label moves both its wording and its clickable area.
 */
#include "window/FormAbout.h"

#include "window/ProcessState.h"

#include "platform/UrlOpener.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

const char *const FormAbout::kMakerUrl = "https://horizel.org/";

FormAbout::FormAbout(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setProperty("Tag", QStringLiteral("About"));
    // The form must be created with new, and a pointer to it must not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 260);

    LBLVersion = new QLabel(this);
    LBLVersion->setObjectName(QStringLiteral("LBLVersion"));
    LBLVersion->setGeometry(24, 200, 240, 20);
    LBLVersion->setStyleSheet(QStringLiteral("color: white;"));
    LBLVersion->setText(QStringLiteral("Version: ") + processState().VersionText);

    LBLURL = new QLabel(this);
    LBLURL->setObjectName(QStringLiteral("LBLURL"));
    LBLURL->setGeometry(24, 222, 240, 20);
    LBLURL->setCursor(Qt::PointingHandCursor);
    LBLURL->setToolTip(QString::fromLatin1(kMakerUrl));
    // QLabel has no clicked signal, so the form watches the label's events instead.
    LBLURL->installEventFilter(this);

    LBLClose = new QLabel(this);
    LBLClose->setObjectName(QStringLiteral("LBLClose"));
    LBLClose->setGeometry(380, 8, 32, 24);
    LBLClose->setToolTip(QStringLiteral("Click here to close about box."));
    LBLClose->installEventFilter(this);

    // A hidden owner is passed over in favour of the screen. With neither, area stays invalid and
    // the window system chooses the place.
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // On a screen area of 1920 x 1080 at 0,0 the centres are (959, 539) and (209, 129), so the box
    // goes to (750, 410).
    if (area.isValid())
        move(area.center() - rect().center());
}

void FormAbout::LBLURL_Click()
{
    Platform::urlOpener().open(QUrl(QString::fromLatin1(kMakerUrl)));
}

void FormAbout::LBLClose_Click()
{
    close();
}

void FormAbout::keyPressEvent(QKeyEvent *event)
{
    // The frameless window has no title bar with a close button, so Escape closes it as the X
    // label does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FormAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == LBLURL) {
            LBLURL_Click();
            return true;
        }
        // Closing here does not destroy the label in the middle of its own event, since deletion
        // on close is deferred to the event loop.
        if (watched == LBLClose) {
            LBLClose_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormAbout::paintEvent(QPaintEvent *)
{
    // The picture: a night sky over a dish on the horizon, drawn rather than shipped.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(5, 10, 40));
    sky.setColorAt(0.7, QColor(30, 50, 110));
    sky.setColorAt(1.0, QColor(70, 60, 90));
    p.fillRect(rect(), sky);
    // The fixed seed puts the stars in the same places at each repaint; a random one would make
    // them jump.
    QRandomGenerator stars(1440);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        const int x = stars.bounded(width());
        // With a height of 260 this gives 0 to 194. The ground starts at 190 and is painted later,
        // so it covers the lowest stars.
        const int y = stars.bounded(height() * 3 / 4);
        const int a = 120 + stars.bounded(135);
        p.setBrush(QColor(255, 255, 255, a));
        p.drawEllipse(QPointF(x, y), 1.0, 1.0);
    }
    p.setBrush(QColor(15, 15, 25));
    p.drawRect(0, height() - 70, width(), 70);
    p.setPen(QPen(QColor(200, 200, 210), 3));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: from 200 through
    // 340 degrees is the lower curve, a bowl open to the top.
    p.drawArc(QRectF(300, 120, 80, 60), 200 * 16, 140 * 16);
    p.drawLine(QPointF(340, 165), QPointF(340, 190));
    QFont title = font();
    title.setPointSize(28);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 40, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Horizel"));
    QFont small = font();
    small.setPointSize(9);
    p.setFont(small);
    p.drawText(QRect(24, 95, 360, 20), Qt::AlignLeft, QStringLiteral("Radio telescope sky map"));
    p.drawText(LBLURL->geometry(), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(kMakerUrl));
    p.drawText(LBLClose->geometry(), Qt::AlignCenter, QStringLiteral("X"));
}
