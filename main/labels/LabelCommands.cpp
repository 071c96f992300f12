/*
 * Carries out the user's label commands on the current view and runs the check list that switches
 * labels on and off. Commands with a dialog go through LabelEditing::run: the callback changes the
 * working copy TempLabels, and LabelCancelled says whether the result counts. Removing and
 * clearing change the view's list directly. Entry 0 of a label list is a placeholder, so loops
 * start at 1 and a size of 1 means there are no labels. After a change the window's controls are
 * brought in line first, and the map is redrawn after that.
 */
#include "labels/LabelCommands.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>

namespace Labels {

namespace {

// Date-time values count in days, so one second is 1/86400 of a unit.
constexpr double kSecond = 1.0 / 86400.0;

} // namespace

bool isListedPlanet(const QString &name)
{
    // Both ends belong to the range: codes 0 and 9 count as planets, -1 and 10 do not.
    const short code = Astronomy_Funcs::PlanetCodeFromName(name);
    return code >= 0 && code <= 9;
}

// Fills the list from TempLabels once, here, so the working copy must be loaded before the dialog
// is created. Row i - 1 stands for label i, and cmdOK_Click relies on that order.
FormSelectLabels::FormSelectLabels(LabelEditing &editing, QWidget *parent)
    : QDialog(parent), m_editing(editing)
{
    setObjectName(QStringLiteral("FormSelectLabels"));
    setWindowTitle(QStringLiteral("Check Which Labels To Display"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    const std::pair<const char *, const char *> buttons[] = {{"cmdDeselect", "&Deselect All"},
                                                              {"cmdSelectAll", "Select &All"},
                                                              {"cmdOK", "&OK"},
                                                              {"cmdCancel", "&Cancel"}};
    // The object names are what findChild looks up below; a name changed here but not there would
    // leave that button without a handler.
    for (const auto &[name, caption] : buttons) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
    }
    connect(findChild<QPushButton *>(QStringLiteral("cmdDeselect")), &QPushButton::clicked, this,
            &FormSelectLabels::cmdDeselect_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmdSelectAll")), &QPushButton::clicked, this,
            &FormSelectLabels::cmdSelectAll_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmdOK")), &QPushButton::clicked, this,
            &FormSelectLabels::cmdOK_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this,
            &FormSelectLabels::cmdCancel_Click);

    const QList<ObjectLabel> &labels = m_editing.TempLabels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const ObjectLabel &l = labels.at(i);
        const QString script = fieldText(l.ScriptFile);
        // A script label is listed by its file, since its text can change with each script result.
        // Passing List1 as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(script.isEmpty() ? l.Text : l.ScriptFile, List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(isSet(l.Enabled) ? Qt::Checked : Qt::Unchecked);
    }
}

// Changes check marks only; the labels themselves are written in cmdOK_Click, so Cancel has
// nothing to undo.
void FormSelectLabels::cmdSelectAll_Click()
{
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(Qt::Checked);
}

void FormSelectLabels::cmdDeselect_Click()
{
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(Qt::Unchecked);
}

void FormSelectLabels::cmdOK_Click()
{
    QList<ObjectLabel> &labels = m_editing.TempLabels;
    const double t = now ? now() : 0.0;
    // Label i reads row i - 1; the second bound stops the loop if the list has fewer rows than
    // there are labels.
    for (qsizetype i = 1; i < labels.size() && i - 1 < List1->count(); ++i) {
        ObjectLabel &l = labels[i];
        l.Enabled = toFlag(List1->item(static_cast<int>(i - 1))->checkState() == Qt::Checked);
        // Every enabled label with a control slot gets a new run time within the next five
        // seconds, even if it was enabled before, so the scripts do not all fall due at once. A
        // fraction of 0.4 gives 2 seconds from now.
        if (isSet(l.Enabled) && l.ControlSlot > 0) {
            const double r = random ? random() : QRandomGenerator::global()->generateDouble();
            l.NextRun = t + r * 5.0 * kSecond;
        }
    }
    // Marks the working copy as accepted; cmdCancel_Click leaves this flag alone.
    m_editing.LabelCancelled = false;
    // The working copy goes back as soon as the dialog closes: let a drawing under way
    // end first (at most 10 seconds).
    if (busyDrawing) {
        const QDeadlineTimer deadline(10000);
        // Events are handled in slices of up to 50 ms so that the drawing can go on while this
        // waits. Once the deadline has passed the dialog closes even if the drawing has not ended.
        while (!deadline.hasExpired() && busyDrawing()) {
            setWindowTitle(QStringLiteral("Please wait while Drawing."));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    accept();
}

void FormSelectLabels::cmdCancel_Click()
{
    reject();
}

// Callers read the outcome right after this returns and their dialog lives on the stack, so a
// runModal supplied by the host must not return before the dialog has closed.
void LabelCommands::runModal(QDialog &dialog)
{
    if (m_host.runModal)
        m_host.runModal(dialog);
    else
        dialog.exec();
}

void LabelCommands::afterTake()
{
    if (m_host.labelsChanged)
        m_host.labelsChanged();
}

// Builds the new label in the editor dialog, either shown or with its OK handler called directly,
// so both ways use the same storing code. The checks that follow inside the callback decide
// whether the addition stands.
bool LabelCommands::AddObjectLabel(const QString &rawName, double ra, double dec, bool automatic)
{
    QString name = rawName;
    // trimmed() does not strip NUL characters, so they become spaces first: a name padded with two
    // NULs ends up without padding.
    name.replace(QChar(0), QLatin1Char(' '));
    name = name.trimmed();
    ViewRecord &view = m_host.view();
    LabelEditorContext context = m_host.editorContext ? m_host.editorContext()
                                                      : LabelEditorContext{};
    bool added = false;
    bool duplicate = false;
    m_editing.run(view, [&](LabelEditing &editing) {
        FormAddLabel dialog(editing, context, m_host.parent);
        if (m_host.colorAt)
            dialog.LBLBackground = m_host.colorAt(ra, dec);
        dialog.AddTxt(name);
        double alt = 0.0;
        double az = 0.0;
        // The conversion works on copies, so SetXY below still gets the caller's own ra and dec.
        double r = ra;
        double d = dec;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, r, d, alt, az,
                                         0);
        const QPointF px = m_host.toPixel ? m_host.toPixel(ra, dec) : QPointF();
        const double w = context.mapWidth;
        const double h = context.mapHeight;
        // Percentages run from the left and from the bottom edge, while pixel y runs down: on an
        // 800 x 600 map, pixel (200, 150) gives 25 and 75. A map size of zero gives 0 instead of a
        // division by zero.
        const double percentX = w > 0 ? 100.0 * px.x() / w : 0.0;
        const double percentY = h > 0 ? 100.0 - 100.0 * px.y() / h : 0.0;
        dialog.SetXY(ra, dec, az, alt, px.x(), px.y(), percentX, percentY);
        dialog.SetUsage(QStringLiteral("Add"));
        if (automatic)
            dialog.cmdOK_Click();
        else
            runModal(dialog);
        // The view still holds the old list here, so a successful addition makes the working copy
        // exactly one entry longer.
        if (editing.LabelCancelled || editing.TempLabels.size() != view.Labels.size() + 1)
            return;
        // A view never gets a second label with the same text this way.
        if (IsLabeled(view.Labels, editing.TempLabels.last().Text)) {
            // The dialog was accepted at this point, so the flag must be set again to turn the
            // addition down.
            editing.LabelCancelled = true;
            duplicate = true;
            return;
        }
        added = true;
    });
    if (duplicate && !automatic)
        Platform::prompter().message(QStringLiteral("A label with this text already exists."));
    if (!added)
        return false;
    // The redraw is left to the caller, which lets LabelAllInView add many labels and redraw once.
    afterTake();
    if (m_host.setShowLabels)
        m_host.setShowLabels(true);
    return true;
}

// Compares both texts in upper case, so case does not matter. It returns right after the first
// removal, so the loop never continues over shifted indexes and later labels with the same text
// stay.
bool LabelCommands::RemoveObjectLabel(const QString &name)
{
    ViewRecord &view = m_host.view();
    const QString wanted = fieldText(name.toUpper());
    for (qsizetype i = 1; i < view.Labels.size(); ++i) {
        if (fieldText(view.Labels.at(i).Text.toUpper()) != wanted)
            continue;
        // The label's control is freed whatever its place in the list.
        view.Labels.removeAt(i);
        afterTake();
        if (m_host.refresh)
            m_host.refresh();
        return true;
    }
    return false;
}

void LabelCommands::AddCustomLabel(double ra, double dec)
{
    // The empty name leaves the text to be entered in the editor. The redraw follows even if the
    // dialog was cancelled.
    AddObjectLabel(QString(), ra, dec, false);
    if (m_host.refresh)
        m_host.refresh();
}

void LabelCommands::ShowLabelsToggled()
{
    // Without a showLabels hook the labels count as off, so the toggle switches them on.
    const bool on = !(m_host.showLabels && m_host.showLabels());
    if (m_host.setShowLabels)
        m_host.setShowLabels(on);
    // The controls lie over the map and are not painted into it, so switching off has to hide them
    // separately.
    if (!on && m_host.hideControls)
        m_host.hideControls();
    if (m_host.refresh)
        m_host.refresh();
}

void LabelCommands::SelectLabels()
{
    ViewRecord &view = m_host.view();
    if (view.Labels.size() <= 1) {
        Platform::prompter().message(QStringLiteral("No Labels to select. "));
        return;
    }
    const bool taken = m_editing.run(view, [&](LabelEditing &editing) {
        FormSelectLabels dialog(editing, m_host.parent);
        // These hooks must be set before the dialog runs, because cmdOK_Click reads them.
        dialog.now = m_host.now;
        dialog.busyDrawing = m_host.busyDrawing;
        dialog.random = m_host.random;
        runModal(dialog);
    });
    if (!taken)
        return;
    afterTake();
    if (m_host.refresh)
        m_host.refresh();
}

void LabelCommands::EditLabels(const std::function<bool()> &clockRunning,
                               const std::function<void(bool)> &setClock)
{
    // The state is read before the clock is stopped and is put back on both ways out. Pass both
    // functions or neither: with setClock alone, the clock would stay stopped afterwards.
    const bool wasRunning = clockRunning ? clockRunning() : false;
    if (setClock)
        setClock(false);
    ViewRecord &view = m_host.view();
    if (view.Labels.size() <= 1) {
        Platform::prompter().message(QStringLiteral("No Labels to edit. "));
        if (setClock)
            setClock(wasRunning);
        return;
    }
    const LabelEditorContext context = m_host.editorContext ? m_host.editorContext()
                                                            : LabelEditorContext{};
    const bool taken = m_editing.run(view, [&](LabelEditing &editing) {
        FormAddLabel dialog(editing, context, m_host.parent);
        dialog.SetUsage(QStringLiteral("Edit"));
        runModal(dialog);
    });
    if (taken)
        afterTake();
    if (setClock)
        setClock(wasRunning);
    if (taken && m_host.refresh)
        m_host.refresh();
}

void LabelCommands::LabelAllInView(const QList<Listed> &objects)
{
    for (const Listed &o : objects) {
        QString name = o.name;
        name.replace(QChar(0), QLatin1Char(' '));
        // The cleaned name serves only for this test; AddObjectLabel gets the raw one and cleans
        // it again. Blank names and planets are skipped here, and repeated texts are dropped
        // silently there.
        if (name.trimmed().isEmpty() || isListedPlanet(name.trimmed()))
            continue;
        AddObjectLabel(o.name, o.ra, o.dec, true);
    }
    if (m_host.refresh)
        m_host.refresh();
}

void LabelCommands::ClearAllLabels()
{
    if (Platform::prompter().message(QStringLiteral("Are you sure you want to remove all labels?"),
                                     Platform::MsgButtons::YesNo) != Platform::MsgResult::Yes)
        return;
    // Runs while the old labels are still in the list, before they are replaced below.
    if (m_host.reloadControls)
        m_host.reloadControls();
    // The placeholder entry must remain, as index 0 is never treated as a label. A script still
    // running for a removed label will find no match when it ends.
    m_host.view().Labels = {ObjectLabel{}};
    if (m_host.setShowLabels)
        m_host.setShowLabels(false);
    if (m_host.refresh)
        m_host.refresh();
}

} // namespace Labels
