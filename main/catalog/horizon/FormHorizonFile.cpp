/*
 * Draws a horizon profile as altitude against azimuth and turns mouse, list and button input into
 * calls on a HorizonEditor. The window owns that editor and the plot keeps a const reference to
 * it, so painting reads the same table the commands change. Pointer pixels become plot units
 * before the editor sees them. Changes come back to the screen through the editor's redraw hook or
 * the redraw that follows a command. Point edits go through a modal dialog, and interpolation runs
 * once after it closes.
 */
#include "catalog/horizon/FormHorizonFile.h"

#include "catalog/horizon/FormHorizonPoint.h"
#include "platform/ScreenFit.h"
#include "text/WholePoint.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using Catalog::HorizonEditor;

// A QPointer turns null when its window is deleted, so after a close the next showEditor builds a
// new window instead of using a dangling pointer.
QPointer<FormHorizonFile> FormHorizonFile::s_instance;

namespace {

// Windows colour values (red in the low byte) as the window names them.
QColor fromWinColor(unsigned v)
{
    // Takes the bytes from the low end up: 0x0000FFFF gives red 255, green 255, blue 0, which is
    // yellow.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

const QColor kBackground = fromWinColor(0x00FF0000);
const QColor kGrid = fromWinColor(0x00E0E0E0);
const QColor kCurve = fromWinColor(0x000000FF);
const QColor kDefined = fromWinColor(0x0000FFFF);

// The right edge stands for 359, so azimuth 360 lands just past the widget: at a width of 718 it
// falls at pixel 720.
constexpr double kAzRight = 359.0;
constexpr double kAltTop = 90.0;
constexpr double kAltBottom = -10.0;

} // namespace

// ---- Plot -------------------------------------------------------------------------------

HorizonPlot::HorizonPlot(const HorizonEditor &editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("Pic1"));
    // Without tracking, Qt sends move events only while a button is held, and the readout would
    // not follow a free pointer.
    setMouseTracking(true);
    setMinimumSize(540, 300);
    setAutoFillBackground(false);
}

// Linear on both axes: in a plot 300 pixels high, y = 150 gives 90 + 0.5 * (-100) = 40 degrees.
// Nothing is clamped, so a drag that leaves the widget yields values outside the axes, and the
// editor has to check the row itself.
QPointF HorizonPlot::toPlot(const QPointF &pixel) const
{
    // Keeps the division defined while the widget has no width or height.
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    return {pixel.x() / w * kAzRight, kAltTop + pixel.y() / h * (kAltBottom - kAltTop)};
}

QPointF HorizonPlot::toPixel(double az, double alt) const
{
    return {az / kAzRight * width(), (alt - kAltTop) / (kAltBottom - kAltTop) * height()};
}

void HorizonPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(QPen(kGrid, 1));
    for (int az = 0; az <= 360; az += 10)
        p.drawLine(toPixel(az, kAltTop), toPixel(az, kAltBottom));
    for (int alt = -10; alt <= 80; alt += 10)
        p.drawLine(toPixel(0, alt), toPixel(kAzRight, alt));

    const auto &alt = m_editor.altitude;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kCurve, 2));
    QPointF last = toPixel(0, alt[0]);
    p.drawPoint(last);
    // Joins rows 0 to 359; row 360 gets no segment.
    for (int az = 1; az <= 359; ++az) {
        const QPointF next = toPixel(az, alt[static_cast<size_t>(az)]);
        p.drawLine(last, next);
        last = next;
    }
    // Runs after the curve so that the wider dots of defined points lie on top of the line.
    for (int az = 0; az < HorizonEditor::kRows; ++az) {
        const bool defined = m_editor.mark[static_cast<size_t>(az)] == 1.0;
        p.setPen(QPen(defined ? kDefined : kCurve, defined ? 4 : 2));
        p.drawPoint(toPixel(az, alt[static_cast<size_t>(az)]));
    }

    if (!m_editor.readout.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPointF at = toPixel(10, 88);
        const QFontMetrics fm(font());
        // Filling a box fitted to the text, with 8 pixels to spare, keeps grid and curve from
        // showing through the readout.
        const QRectF box(at, QSizeF(fm.horizontalAdvance(m_editor.readout) + 8, fm.height()));
        p.fillRect(box, kBackground);
        p.setPen(kGrid);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_editor.readout);
    }
}

void HorizonPlot::mousePressEvent(QMouseEvent *event)
{
    if (mouseDown)
        mouseDown(event);
}

void HorizonPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (mouseMove)
        mouseMove(event);
}

// ---- Window -----------------------------------------------------------------------------

FormHorizonFile::FormHorizonFile(double observerElevation, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormHorizonFile"));
    setAttribute(Qt::WA_DeleteOnClose);

    Pic1 = new HorizonPlot(m_editor, this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMaximumWidth(140);
    auto *label1 = new QLabel(QStringLiteral("AZ        ALT"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Defined Points"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto *label3 = new QLabel(QStringLiteral("Elev:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    auto *label4 = new QLabel(QStringLiteral("m."), this);
    label4->setObjectName(QStringLiteral("Label4"));
    txtElevation = new QLineEdit(this);
    txtElevation->setObjectName(QStringLiteral("txtElevation"));
    txtElevation->setToolTip(QStringLiteral("Elevation of observer above sea level in meters."));
    txtElevation->setMaximumWidth(70);

    // Each button keeps its own copy of the command and runs it through runCommand, so the
    // elevation box is read and the window refreshed around every click.
    auto button = [this](const char *name, const QString &caption,
                         const std::function<void()> &command) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, command] { runCommand(command); });
        return b;
    };
    cmdNew = button("cmdNew", QStringLiteral("New"), [this] { m_editor.cmdNew_Click(); });
    cmdLoad = button("cmdLoad", QStringLiteral("Load"), [this] { m_editor.cmdLoad_Click(); });
    cmdSave = button("cmdSave", QStringLiteral("Save"), [this] { m_editor.cmdSave_Click(); });
    cmdAddPoint =
        button("cmdAddPoint", QStringLiteral("Add Point"), [this] { cmdAddPoint_Click(); });
    // With WA_DeleteOnClose, close() leaves the deletion to the event loop, so the redraw that
    // runCommand makes afterwards still finds the window.
    cmdExit = button("cmdExit", QStringLiteral("E&xit"), [this] { close(); });

    mnuHoriz = new QMenu(QStringLiteral("Horiz"), this);
    mnuHoriz->setObjectName(QStringLiteral("mnuHoriz"));
    mnuPlacePoint = mnuHoriz->addAction(QStringLiteral("Place Horizon Point Here"));
    mnuPlacePoint->setObjectName(QStringLiteral("mnuPlacePoint"));
    connect(mnuPlacePoint, &QAction::triggered, this, [this] { mnuPlacePoint_Click(); });
    // The list is refilled when the dialog closes: open it after the click is handled.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The text is copied now because a refill may delete the item before the queued call runs.
        const QString line = item->text();
        QMetaObject::invokeMethod(
            this, [this, line] { openPointDialog(m_editor.listEntry(line)); },
            Qt::QueuedConnection);
    });

    Pic1->mouseDown = [this](QMouseEvent *e) {
        const QPointF at = Pic1->toPlot(e->position());
        // The press position is stored in the editor, because the menu's action fires later, when
        // this event is gone.
        if (m_editor.Pic1_MouseDown(e->button(), at.x(), at.y()))
            mnuHoriz->popup(ToWholePoint(e->globalPosition()));
    };
    Pic1->mouseMove = [this](QMouseEvent *e) {
        const QPointF at = Pic1->toPlot(e->position());
        m_editor.Pic1_MouseMove(at.x(), at.y());
        // A pointer move changes the readout but neither the list nor the title, so repainting the
        // plot is enough.
        Pic1->update();
    };

    auto *side = new QVBoxLayout;
    side->addWidget(label1);
    side->addWidget(List1, 1);
    side->addWidget(label2);
    auto *top = new QHBoxLayout;
    top->addWidget(Pic1, 1);
    top->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label3);
    buttons->addWidget(txtElevation);
    buttons->addWidget(label4);
    for (QPushButton *b : {cmdNew, cmdLoad, cmdSave, cmdAddPoint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The hook has to be set before Form_Load, whose closing redraw gives the window its first
    // title and list.
    m_editor.hooks.redraw = [this] { redraw(); };
    m_editor.Form_Load(observerElevation);
    txtElevation->setText(m_editor.txtElevation);
    // textEdited fires for typing but not for setText, so filling the box from the editor does not
    // echo back.
    connect(txtElevation, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_editor.txtElevation = t; });
    resize(760, 420);
    Platform::keepOnScreen(*this);
}

FormHorizonFile::~FormHorizonFile() = default;

FormHorizonFile *FormHorizonFile::showEditor(double observerElevation)
{
    // The elevation counts only when a window is created; while one is open, a further call just
    // brings it to the front.
    if (!s_instance)
        s_instance = new FormHorizonFile(observerElevation);
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

FormHorizonFile *FormHorizonFile::instance()
{
    return s_instance;
}

// Copies the elevation box into the editor first, since cmdNew_Click computes from the editor's
// text and not from the widget.
void FormHorizonFile::runCommand(const std::function<void()> &command)
{
    m_editor.txtElevation = txtElevation->text();
    command();
    redraw();
}

void FormHorizonFile::redraw()
{
    setWindowTitle(m_editor.caption);
    const QStringList lines = m_editor.listLines();
    QStringList shown;
    for (int i = 0; i < List1->count(); ++i)
        shown.append(List1->item(i)->text());
    // Refills the list only when its lines differ, so a redraw without a change keeps the
    // selection.
    if (shown != lines) {
        List1->clear();
        List1->addItems(lines);
    }
    Pic1->update();
}

// Blocks in exec() until the dialog closes. The dialog calls ChgPoint while it is still open,
// which alters one row and its mark; the other rows catch up afterwards.
void FormHorizonFile::openPointDialog(const HorizonEditor::PointEntry &entry)
{
    FormHorizonPoint dialog(this);
    dialog.LBLCurrent->setText(entry.LBLCurrent);
    dialog.txtALT->setText(entry.txtALT);
    dialog.txtAZ->setText(entry.txtAZ);
    dialog.chgPoint = [this](double az, double alt, bool remove) {
        m_editor.ChgPoint(az, alt, remove);
    };
    if (pointDialogShown)
        pointDialogShown(&dialog);
    dialog.exec();
    // Runs after Cancel too, so with too few defined points its message also appears then.
    m_editor.ReCalcHoriz();
    redraw();
}

void FormHorizonFile::cmdAddPoint_Click()
{
    openPointDialog(m_editor.addPointEntry());
}

// Opens the dialog directly, without the queued step. The entry is built from the item's text
// before the dialog opens, so the later refill can delete the item.
void FormHorizonFile::List1_Click(QListWidgetItem *item)
{
    if (item)
        openPointDialog(m_editor.listEntry(item->text()));
}

// Uses the position left by the last pointer event and does nothing when that lies outside the
// table.
void FormHorizonFile::mnuPlacePoint_Click()
{
    if (const std::optional<HorizonEditor::PointEntry> entry = m_editor.placePointEntry())
        openPointDialog(*entry);
}
