/*
 * Turns the text a double-click selected into a running updater. OfferUpdate trims the selection,
 * lets isUpdateAddress filter it, asks the user, and then launches the updater with the address as
 * its one argument. The question comes before the test for an installer, and the main program is
 * closed after a successful launch. Nothing is kept between calls; the hooks can replace the
 * prompter, the launcher and the updater's path, and they supply the closing actions.
 */
#include "web/UpdateOffer.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QProcess>

namespace Web {

Span wordAt(const QString &text, qsizetype pos)
{
    if (pos < 0 || pos >= text.size() || text.at(pos).isSpace())
        return {};
    qsizetype start = pos;
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    qsizetype end = pos;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return {start, end - start};
}

// An address without a dot is refused too: indexOf then gives -1, which is below 8.
bool isUpdateAddress(const QString &selection)
{
    if (selection.size() < 13)
        return false;
    if (selection.left(7).toUpper() != QLatin1String("HTTP://"))
        return false;
    // The first "." must stand after the 8th character (index 8 or later).
    if (selection.indexOf(QLatin1Char('.')) < 8)
        return false;
    // Tabs and line breaks count as control characters, so this loop refuses them along with the
    // plain blank.
    for (const QChar c : selection) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('|') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QStringList UpdaterArguments(const QString &address)
{
    return {QStringLiteral("|U ") + address};
}

QString UpdaterProgram()
{
    return QDir(Platform::binFolder()).filePath(QStringLiteral("Updater"));
}

bool startDetachedProgram(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = 0;
    if (process.startDetached(&pid))
        return true;
    // The caller appends this text to its warning, so an empty system message is replaced by the
    // program's path.
    if (error) {
        *error = process.errorString();
        if (error->isEmpty())
            *error = program;
    }
    return false;
}

UpdateOfferResult OfferUpdate(const QString &selected, const UpdateOfferHooks &hooks)
{
    const QString address = selected.trimmed();
    if (!isUpdateAddress(address))
        return UpdateOfferResult::NotAnAddress;

    Platform::Prompter &prompter = hooks.prompter ? *hooks.prompter : Platform::prompter();
    const Platform::MsgResult answer =
        prompter.message(QString::fromLatin1(kUpdateQuestion), Platform::MsgButtons::OkCancel);
    if (answer != Platform::MsgResult::Ok) {
        if (hooks.closeNewsWindow)
            hooks.closeNewsWindow();
        return UpdateOfferResult::Cancelled;
    }
    if (!address.endsWith(QLatin1String(".exe")))
        return UpdateOfferResult::NotAnInstaller;

    const QString program =
        hooks.updaterProgram.isEmpty() ? UpdaterProgram() : hooks.updaterProgram;
    QString error;
    const bool started = hooks.launch
                             ? hooks.launch(program, UpdaterArguments(address), &error)
                             : startDetachedProgram(program, UpdaterArguments(address), &error);
    if (!started) {
        // Closing now would leave the user with neither the program nor the update.
        prompter.message(QString::fromLatin1(kUpdaterStartFailed) + QStringLiteral("\r\n") + error,
                         Platform::MsgButtons::Ok, Platform::MsgIcon::Warning);
        return UpdateOfferResult::StartFailed;
    }
    // Reached after a successful launch; an empty closing hook is skipped and the result is still
    // Started.
    if (hooks.closeProgram)
        hooks.closeProgram();
    if (hooks.closeNewsWindow)
        hooks.closeNewsWindow();
    return UpdateOfferResult::Started;
}

} // namespace Web
