#pragma once
// The user's commands on the labels of the current view: adding a label for a sky
// position (through the label editor, shown or run unseen), removing one by its text,
// editing all labels, the label selector, labelling every object in view, clearing all
// labels and switching labels on and off. They work on the view's labels through the
// editing protocol of LabelEditing; the window supplies the rest through Host.
#include "labels/FormAddLabel.h"
#include "labels/LabelList.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QListWidget;

namespace Labels {

// The label selector: one check box per label of the working copy.
class FormSelectLabels : public QDialog
{
    Q_OBJECT

public:
    FormSelectLabels(LabelEditing &editing, QWidget *parent = nullptr);

    void cmdSelectAll_Click();
    void cmdDeselect_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Now (date-time value), the drawing flag of the window and a random fraction
    // 0 <= r < 1; set by the caller.
    std::function<double()> now;
    std::function<bool()> busyDrawing;
    std::function<double()> random;

    QListWidget *list() const { return List1; }

private:
    LabelEditing &m_editing;
    QListWidget *List1 = nullptr;
};

class LabelCommands
{
public:
    struct Host
    {
        // The current view (its labels are changed in place).
        std::function<ViewRecord &()> view;
        // RefreshView with no limits.
        std::function<void()> refresh;
        // The show-labels flag: read and set (with the menu check and the setting).
        std::function<bool()> showLabels;
        std::function<void(bool)> setShowLabels;
        // Hides every picture control (labels switched off; also the text controls).
        std::function<void()> hideControls;
        // The view's labels were replaced by an edited list: the controls follow it.
        std::function<void()> labelsChanged;
        // FormMain.ReloadALimageControls.
        std::function<void()> reloadControls;
        // What the editor needs, and the map's colour and pixel at a sky point.
        std::function<LabelEditorContext()> editorContext;
        std::function<QColor(double ra, double dec)> colorAt;
        std::function<QPointF(double ra, double dec)> toPixel;
        // Runs a modal dialog (absent: exec()).
        std::function<void(QDialog &)> runModal;
        // The selector's clock, drawing flag and random fractions.
        std::function<double()> now;
        std::function<bool()> busyDrawing;
        std::function<double()> random;
        QWidget *parent = nullptr;
    };

    explicit LabelCommands(Host host) : m_host(std::move(host)) {}

    LabelEditing &editing() { return m_editing; }

    // FormMain.AddObjectLabel for a named sky position. `automatic`: stored at once with
    // the editor's settings for a new label, without showing the dialog, and a text that
    // a label already has is passed over silently; otherwise such a text is reported.
    // The caller redraws. True when a label was added.
    bool AddObjectLabel(const QString &name, double ra, double dec, bool automatic = false);
    // FormMain.RemoveObjectLabel: removes the first label whose text matches `name` and
    // redraws; false (no redraw) when none matches.
    bool RemoveObjectLabel(const QString &name);

    // The menu commands.
    void AddCustomLabel(double ra, double dec);
    void ShowLabelsToggled();
    void SelectLabels();
    void EditLabels(const std::function<bool()> &clockRunning = {},
                    const std::function<void(bool)> &setClock = {});
    // Labels every object named in `names` (RA hours, Dec degrees) that is no planet.
    struct Listed
    {
        QString name;
        double ra = 0.0;
        double dec = 0.0;
    };
    void LabelAllInView(const QList<Listed> &objects);
    void ClearAllLabels();

private:
    void runModal(QDialog &dialog);
    // Takes back an edit: the controls follow the new list.
    void afterTake();

    Host m_host;
    LabelEditing m_editing;
};

// Whether Label All passes over `name` as a planet (Mercury to Pluto).
bool isListedPlanet(const QString &name);

} // namespace Labels
