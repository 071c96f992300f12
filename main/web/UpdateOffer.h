#pragma once
// The update offer of the news window: the user double-clicks an installer's address in
// the news text, agrees that the program will close, and the Updater program is started
// with the address; the main program closes once the updater runs.
#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {
class Prompter;
}

namespace Web {

inline constexpr char kUpdateQuestion[] = "Horizel will close. Press Cancel to stop this update.";
inline constexpr char kUpdaterStartFailed[] = "The update program could not be started.";

// The run of non-blank characters around `pos` in `text` (what a double-click there
// selects): its start and length; length 0 when `pos` is on a blank or outside.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
};
Span wordAt(const QString &text, qsizetype pos);

// Whether a trimmed selection may be offered as an update address: at least 13
// characters, "HTTP://" in any letter case first, the first "." after the 8th character,
// no blank. A "|" (it would start another item of the updater's command line) or a
// control character also refuses it.
bool isUpdateAddress(const QString &selection);

// The updater's command line for an address: one argument, "|U " and the address.
QStringList UpdaterArguments(const QString &address);
// Updater beside the running program.
QString UpdaterProgram();

// Starts `program` with `arguments` (no shell in between) and does not wait for it.
// False, with `error` set, when it could not be started.
using UpdaterLauncher =
    std::function<bool(const QString &program, const QStringList &arguments, QString *error)>;
bool startDetachedProgram(const QString &program, const QStringList &arguments, QString *error);

struct UpdateOfferHooks
{
    // Null: Platform::prompter().
    Platform::Prompter *prompter = nullptr;
    // Empty: UpdaterProgram().
    QString updaterProgram;
    // Empty: startDetachedProgram.
    UpdaterLauncher launch;
    // Closes the main program as its Exit command does (the first main window's).
    std::function<void()> closeProgram;
    std::function<void()> closeNewsWindow;
};

enum class UpdateOfferResult {
    NotAnAddress,   // the selection failed the checks; nothing was asked
    Cancelled,      // the user pressed Cancel; the news window was closed
    NotAnInstaller, // OK, but the address does not end in ".exe"; nothing happened
    StartFailed,    // the updater did not start; reported, nothing closed
    Started         // the updater runs; the program and the news window were closed
};

// The whole offer for the text a double-click selected.
UpdateOfferResult OfferUpdate(const QString &selected, const UpdateOfferHooks &hooks);

} // namespace Web
