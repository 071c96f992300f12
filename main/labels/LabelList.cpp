/*
 * Look-ups scan the label list in order and compare trimmed text or slot numbers, while an edit
 * works on a copy that replaces the view's list only when the dialog has cleared the cancel flag
 * and left at least one element.
 */
#include "labels/LabelList.h"

#include "text/Misc.h"

namespace Labels {

QString fieldText(const QString &field)
{
    return Misc::TrimBlanks(field);
}

bool fieldBlank(const QString &field)
{
    return fieldText(field).isEmpty();
}

QString fixedText(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

bool IsLabeled(const QList<ObjectLabel> &labels, const QString &name)
{
    const QString wanted = Misc::TrimBlanks(name.toUpper());
    for (const ObjectLabel &label : labels) {
        if (Misc::TrimBlanks(label.Text.toUpper()) == wanted)
            return true;
    }
    return false;
}

std::optional<int> GetLabelIndex(const QList<ObjectLabel> &labels, qint16 slot)
{
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels.at(i).ControlSlot == slot)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

bool LabelEditing::run(ViewRecord &view, const std::function<void(LabelEditing &)> &dialog)
{
    // Set before the dialog runs, so a dialog closed without touching the flag, or no dialog at
    // all, counts as cancelled.
    LabelCancelled = true;
    TempLabels = view.Labels;
    if (dialog)
        dialog(*this);
    const bool take = !LabelCancelled && !TempLabels.isEmpty();
    if (take)
        view.Labels = TempLabels;
    TempLabels.clear();
    return take;
}

} // namespace Labels
