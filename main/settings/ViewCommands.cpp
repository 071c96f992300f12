/*
 * Carries out the load and save view commands as straight sequences of prompts, checks and file
 * access, each returning early on a cancel or an error. Loading fills a local record first and
 * then replaces element 0, after which the host's date picker, caption and picture are brought
 * into line with it. Saving settles the file name and the user's consent before the file is
 * written. Both share one remembered folder, which is stored only after a successful read or
 * write.
 */
#include "settings/ViewCommands.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "settings/PathText.h"
#include "settings/SettingsIO.h"
#include "text/FileRoutines.h"
#include "views/ViewFile.h"

namespace ViewCommands {

namespace {
const QString kViewFilter = QStringLiteral("Horizel View File (*.hlv)");
const QString kSaveViewDir = QStringLiteral("SaveViewDir");

// Pads to two digits, so 7 becomes "07" and the parts of a proposed file name keep fixed
// positions.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString proposedViewFileName(double viewDate)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(viewDate);
    return twoDigits(p.year % 100) + twoDigits(p.month) + twoDigits(p.day) + twoDigits(p.hour) +
           twoDigits(p.minute) + QStringLiteral(".hlv");
}

void mnuLoadView(ViewSet &views, OptionsHost &host)
{
    const QString folder =
        SettingsIO::getSetting(kSaveViewDir, Platform::programFolder() + QLatin1Char('/'));
    const QString path =
        Platform::prompter().openFileName(QStringLiteral("Load  View"), folder, kViewFilter);
    if (path.isEmpty())
        return;

    // Comes before the read, so it has already taken effect when a file is refused.
    host.SetFixedTime();
    ViewRecord loaded;
    ViewFile::Error error;
    QStringList leftOut;
    if (!ViewFile::read(path, &loaded, &error, ViewFile::Check::WholeView, &leftOut)) {
        Platform::prompter().message(ViewFile::loadErrorMessage(path, error));
        return;
    }
    // The slot numbers in a file belong to the session that wrote it.
    for (ObjectLabel &label : loaded.Labels)
        label.ControlSlot = 0;
    views.Views[0] = std::move(loaded);

    // The record's date is UT in days, so the zone's hours are divided by 24: a zone of +6 moves
    // the picker by 0.25 day. Only the picker is shifted, not the stored date.
    double picker = views.Views[0].ViewDate;
    if (host.ShowLocalTime())
        picker += host.ObserverTimeZone() / 24.0;
    host.setPickerDate(picker);
    SettingsIO::saveSetting(kSaveViewDir, FileRoutines::PathOnly(path));
    host.UpdateObserverLabel();
    host.RefreshView();
    if (!leftOut.isEmpty())
        Platform::prompter().message(ViewFile::labelsLeftOutMessage(path, leftOut));
}

void mnuSaveView(const ViewSet &views)
{
    const QString folder =
        SettingsIO::getSetting(kSaveViewDir, Platform::programFolder() + QStringLiteral("/Views/"));
    const QString chosen = Platform::prompter().saveFileName(
        QStringLiteral("Save the Current View"), folder, kViewFilter,
        proposedViewFileName(views.Views[0].ViewDate));
    if (chosen.isEmpty())
        return;

    const QString path = PathText::withDefaultExtension(chosen.trimmed(), QStringLiteral("hlv"));
    // ".hlv" alone is four characters, so five is the shortest path with a name before the
    // extension; anything shorter ends the command silently.
    if (path.size() < 5)
        return;
    // Compared in upper case, so "a.hlv" and "a.HLV" both pass.
    if (path.right(4).toUpper() != QLatin1String(".HLV")) {
        Platform::prompter().message(
            QStringLiteral("You must save Horizel View files with the .hlv extension."));
        return;
    }
    // Asked before the write, so any answer but Yes leaves an existing file untouched.
    const QString lost = ViewFile::unheldLabelCharacters(views.current());
    if (!lost.isEmpty() &&
        Platform::prompter().message(ViewFile::unheldSaveQuestion(path, lost),
                                     Platform::MsgButtons::YesNo,
                                     Platform::MsgIcon::Question) != Platform::MsgResult::Yes)
        return;
    ViewFile::Error error;
    if (!ViewFile::write(path, views.current(), &error)) {
        Platform::prompter().message(ViewFile::saveErrorMessage(path, error));
        return;
    }
    SettingsIO::saveSetting(kSaveViewDir, FileRoutines::PathOnly(path));
}

} // namespace ViewCommands
