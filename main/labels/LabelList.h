#pragma once
// The label list of a view (ViewRecord::Labels): element 0 is a placeholder, the labels
// are elements 1..n. Look-ups by text and by control slot, the fixed-width text fields
// of a label, and the editing protocol through a working copy that dialogs change in
// place of the view's own list.
#include "views/ObjectLabel.h"
#include "views/ViewRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Labels {

// A fixed-width text field without the blanks at its two ends (NULs stay: a field never
// written is not blank).
QString fieldText(const QString &field);
// True when the field holds nothing but blanks.
bool fieldBlank(const QString &field);
// `text` cut to `width` characters and padded with blanks, as the program writes fields.
QString fixedText(const QString &text, int width);

// FormMain.IsLabeled: true when an element 0..n of `labels` has `name` as its text; both
// sides upper-cased and trimmed of blanks before they are compared.
bool IsLabeled(const QList<ObjectLabel> &labels, const QString &name);

// FormMain.GetLabelIndex: the index of the first element, from 0 upwards, whose
// ControlSlot equals `slot`; nullopt when none does.
std::optional<int> GetLabelIndex(const QList<ObjectLabel> &labels, qint16 slot);

// The working copy of the editing protocol and its cancel flag (TempLabels and
// LabelCancelled), one per main window.
struct LabelEditing
{
    QList<ObjectLabel> TempLabels;
    bool LabelCancelled = false;

    // Runs `dialog` on a copy of `view`'s labels: sets LabelCancelled, copies the labels
    // into TempLabels, runs the dialog (which works on TempLabels only and clears the flag
    // to keep its result) and then, unless the flag is still set, makes the view's labels
    // a copy of TempLabels. A result without element 0 is refused (the view keeps its
    // labels). The working copy is emptied afterwards. Returns true when the view took
    // the result.
    bool run(ViewRecord &view, const std::function<void(LabelEditing &)> &dialog);
};

} // namespace Labels
