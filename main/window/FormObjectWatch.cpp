#include "window/FormObjectWatch.h"

#include "astro/Astronomy_Funcs.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/ObjectFactory.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "text/CheckedNumber.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>
#include <exception>

namespace Horizel {

namespace {

const QString kHelperClass = QStringLiteral("HL_Helper.HLHelper");

QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setFont(QFont(QStringLiteral("Arial"), 8));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The value boxes: bold, pale yellow on dark teal, with a border.
QLabel *valueBox(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(true);
    l->setFont(f);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0x00, 0x60, 0x60));
    p.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xC0));
    l->setPalette(p);
    l->setGeometry(x, y, w, 18);
    return l;
}

// The clickable texts: dark red.
QLabel *link(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QString timeText(double dateTime)
{
    return SkyMap::formatDatePattern(dateTime, QStringLiteral("HH:nn:ss"));
}

} // namespace

QString FormObjectWatch::transitsInText(double days)
{
    if (!(days >= 0.0))
        return timeText(days);
    const long long seconds = ToInteger<long long>(std::round(days * 86400.0));
    const long long whole = seconds / 86400;
    const long long rest = seconds % 86400;
    const QString hms = QStringLiteral("%1:%2:%3")
                            .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                            .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(rest % 60, 2, 10, QLatin1Char('0'));
    return whole > 0 ? QString::number(whole) + QStringLiteral("d ") + hms : hms;
}

FormObjectWatch *FormObjectWatch::create(QString *error)
{
    auto helper = Platform::createObjectAs<Platform::LateBound>(kHelperClass, error);
    if (!helper)
        return nullptr;
    return new FormObjectWatch(std::move(helper));
}

FormObjectWatch::FormObjectWatch(std::unique_ptr<Platform::LateBound> helper)
    : QWidget(nullptr, Qt::Window), m_helper(std::move(helper))
{
    setObjectName(QStringLiteral("FormObjectWatch"));
    setProperty("Tag", QStringLiteral("Object Watch"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Object Watch"));
    // A new observer reaches the watch at once, in fixed time too.
    connect(&SkyMap::sharedState(), &SkyMap::SharedState::changed, this,
            &FormObjectWatch::UpdateAll);

    caption(this, QStringLiteral("RA"), 4, 2);
    caption(this, QStringLiteral("Declination"), 120, 2);
    LBLRA = valueBox(this, "LBLRA", 4, 16, 110);
    LBLDec = valueBox(this, "LBLDec", 120, 16, 110);
    caption(this, QStringLiteral("Elevation"), 4, 38);
    caption(this, QStringLiteral("Azimuth"), 120, 38);
    LBLAlt = valueBox(this, "LBLAlt", 4, 52, 110);
    LBLAz = valueBox(this, "LBLAz", 120, 52, 110);
    caption(this, QStringLiteral("Transits In"), 4, 74);
    caption(this, QStringLiteral("Transit Time"), 80, 74);
    caption(this, QStringLiteral("Transit Alt"), 158, 74);
    LBLTransitTime = valueBox(this, "LBLTransitTime", 4, 88, 72);
    LBLNextTransit = valueBox(this, "LBLNextTransit", 80, 88, 72);
    LBLTransitALT = valueBox(this, "LBLTransitALT", 158, 88, 72);
    LBLTime = caption(this, QStringLiteral("UT"), 108, 108);
    LBLTime->setObjectName(QStringLiteral("LBLTime"));
    LBLHide = link(this, "LBLHide", QStringLiteral("hide watch"), 4, 124);
    LBLOPT = link(this, "LBLOPT", QStringLiteral("options  V"), 160, 124);
    LBLHide->installEventFilter(this);
    LBLOPT->installEventFilter(this);

    chkAutoStart = new QCheckBox(QStringLiteral("Automatically bring up this watch."), this);
    chkAutoStart->setObjectName(QStringLiteral("chkAutoStart"));
    chkAutoStart->move(4, 146);
    chkAutoStart->adjustSize();
    connect(chkAutoStart, &QCheckBox::clicked, this,
            [this] { wAutoStart = chkAutoStart->isChecked(); });
    chkOnTop = new QCheckBox(QStringLiteral("Always on top."), this);
    chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    chkOnTop->move(4, 168);
    chkOnTop->adjustSize();
    connect(chkOnTop, &QCheckBox::clicked, this, [this] { SetMeOnTop(chkOnTop->isChecked()); });

    const int width = std::max(236, chkAutoStart->geometry().right() + 8);
    m_fullHeight = chkOnTop->geometry().bottom() + 8;
    resize(width, m_fullHeight);
    // Folded at first: the two boxes hidden under the options link.
    resize(width, foldedHeight());
}

FormObjectWatch::~FormObjectWatch() = default;

int FormObjectWatch::foldedHeight() const
{
    return LBLOPT->geometry().bottom() + 1 + 6;
}

void FormObjectWatch::UpdateAll()
{
    chkAutoStart->setChecked(wAutoStart);
    setWindowTitle(QStringLiteral("Watch: ") + wObjectName.trimmed());
    // The observer is the process's: a watch computes with the place in use now, not
    // with the one it was opened with.
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    wLat = shared.ObserverLatitude;
    wLng = shared.ObserverLongitude;
    wTZ = shared.ObserverTimeZone;
    try {
        Platform::LateBound &h = *m_helper;
        h.let(QStringLiteral("lat"), wLat);
        h.let(QStringLiteral("LNG"), wLng);
        h.let(QStringLiteral("UTDate"), Platform::dateVariant(wTime));
        h.let(QStringLiteral("Dec"), wObjectDEC);
        h.let(QStringLiteral("RA"), wObjectRA);
        h.let(QStringLiteral("PlanetNum"), -1);
        h.let(QStringLiteral("PlanetNum"),
              static_cast<int>(Astronomy_Funcs::PlanetCodeFromName(wObjectName)));
        h.call(QStringLiteral("RADEC2ALTAZ"), {Platform::dateVariant(wTime)});
        const QVariant transit = h.call(QStringLiteral("NextTransit"));
        if (transit.isValid()) {
            const double t = transit.toDouble();
            LBLNextTransit->setText(timeText(t));
            LBLTransitTime->setText(transitsInText(t - wTime));
            const double e = h.get(QStringLiteral("TransitEL")).toDouble();
            LBLTransitALT->setText(
                e > 90.0
                    ? NumberPicture::format(180.0 - e, QStringLiteral("##0.0##")) +
                          QStringLiteral(" N")
                    : NumberPicture::format(e, QStringLiteral("##0.0##")) + QStringLiteral(" S"));
        }
        LBLAlt->setText(ModuleHorizel::FormatALT(h.get(QStringLiteral("Alt")).toDouble()));
        LBLAz->setText(ModuleHorizel::FormatAZ(h.get(QStringLiteral("Az")).toDouble()));
        LBLRA->setText(ModuleHorizel::FormatRA(h.get(QStringLiteral("RA")).toDouble()));
        LBLDec->setText(ModuleHorizel::FormatDEC(h.get(QStringLiteral("Dec")).toDouble()));
    } catch (const std::exception &e) {
        // The values of the last good update stay; the next tick tries again.
        qWarning("Object watch %s: %s", qPrintable(wObjectName.trimmed()), e.what());
    }
}

void FormObjectWatch::SetMeOnTop(bool onTop)
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window flag hides a shown window; it comes back where it was.
    if (shown && !wHidden)
        show();
    chkOnTop->setChecked(onTop);
}

bool FormObjectWatch::onTopChecked() const
{
    return chkOnTop->isChecked();
}

double FormObjectWatch::TransitElevation(double dec) const
{
    return 90.0 - wLat + dec;
}

void FormObjectWatch::LBLOPT_Click()
{
    if (height() == m_fullHeight) {
        resize(width(), foldedHeight());
        LBLOPT->setText(QStringLiteral("options v"));
    } else {
        LBLOPT->setText(QStringLiteral("options ^"));
        resize(width(), m_fullHeight);
    }
    LBLOPT->adjustSize();
}

void FormObjectWatch::LBLHide_Click()
{
    wHidden = true;
    hide();
}

void FormObjectWatch::closeEvent(QCloseEvent *event)
{
    setProperty("Unloaded", true);
    QWidget::closeEvent(event);
}

bool FormObjectWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LBLOPT) {
            LBLOPT_Click();
            return true;
        }
        if (watched == LBLHide) {
            LBLHide_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Horizel
