/*
 * Passes each question or message for the user to whichever prompter is installed at that moment.
 * One process-wide pointer names it, and null stands for the built-in QtPrompter, which opens real
 * dialogs. HeldPrompter and ScriptedPrompter put themselves into that pointer when constructed,
 * remember the one they displaced and put it back on leaving, so nested ones must end in reverse
 * order. Closing all prompts sets a flag that QtPrompter reads before each dialog; from then on it
 * gives the cancel answer without showing anything.
 */
#include "platform/Prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QtGlobal>

#include <atomic>

namespace Platform {

namespace {

// Not owned: whoever installs a prompter must keep it alive until another is set. Null selects the
// built-in QtPrompter.
std::atomic<Prompter *> g_prompter{nullptr};
std::atomic<bool> g_closed{false};
QString g_defaultTitle = QStringLiteral("Horizel");

QString titleOr(const QString &title)
{
    return title.isEmpty() ? g_defaultTitle : title;
}

// Null when no window of the program is active; the dialog then has no parent. While another
// dialog is open, that one is normally the active window, so a new dialog stacks on top of it.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// The answer a dismissed box gives: its cancel-like button.
MsgResult cancelAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        return MsgResult::Cancel;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    }
    // Reached only by a value outside the enum, since each named button set returns above.
    return MsgResult::Cancel;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The reference is good only as long as the installed prompter lives, so ask again for each prompt
// instead of keeping it.
Prompter &prompter()
{
    static QtPrompter qtPrompter;
    Prompter *p = g_prompter.load();
    return p ? *p : qtPrompter;
}

void setPrompter(Prompter *p)
{
    g_prompter.store(p);
}

// An empty title brings back "Horizel", so titleOr() never ends up with an empty caption.
void setDefaultPromptTitle(const QString &title)
{
    g_defaultTitle = title.isEmpty() ? QStringLiteral("Horizel") : title;
}

QString defaultPromptTitle()
{
    return g_defaultTitle;
}

void closeAllPrompts()
{
    // Set before the dialogs are rejected, so that code which runs as one closes cannot open
    // another through QtPrompter. It is never set back to false.
    g_closed.store(true);
    // Each dialog's own loop ends once the handler that called this has returned; the
    // innermost first, so that every one of them is left in turn.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // Boxes put up by QtPrompter::notice() are visible top-level dialogs too, so they close
        // here as well. Hidden dialogs are left alone.
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
}

bool promptsClosed()
{
    return g_closed.load();
}

// HeldPrompter and ScriptedPrompter do not override this, so a notice reaches their message(): the
// first keeps it, the second records it and uses up one scripted answer.
void Prompter::notice(const QString &text, MsgIcon icon, const QString &title)
{
    message(text, MsgButtons::Ok, icon, title);
}

// ---- QtPrompter -------------------------------------------------------------------

MsgResult QtPrompter::message(const QString &text, MsgButtons buttons, MsgIcon icon,
                              const QString &title)
{
    if (promptsClosed())
        return cancelAnswer(buttons);
    QMessageBox::StandardButtons std;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    // Each escape button must agree with cancelAnswer(), so that Esc, a box lost with its parent
    // and a closed program all give the same result. For YesNo, Esc presses No and returns
    // MsgResult::No, which is also what cancelAnswer() gives.
    switch (buttons) {
    case MsgButtons::Ok:
        std = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case MsgButtons::OkCancel:
        std = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        std = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        std = QMessageBox::Retry | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        std = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        escape = QMessageBox::Abort;
        break;
    }
    // Made on the heap because a parent deletes its children: a box on the stack would be
    // destroyed a second time when this method returns. The QPointer turns null if that happens
    // during exec().
    QPointer<QMessageBox> box =
        new QMessageBox(boxIcon(icon), titleOr(title), text, std, dialogParent());
    // Messages often carry outside text (catalogue names, file contents): never rich text.
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(escape);
    const int rc = box->exec();
    // The box may have gone with its parent while it ran; its answer is then "cancel".
    if (!box)
        return cancelAnswer(buttons);
    delete box;
    switch (rc) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    // A box ended by reject(), as closeAllPrompts() does, returns a code that is no button, and so
    // counts as cancelled.
    default:
        return cancelAnswer(buttons);
    }
}

void QtPrompter::notice(const QString &text, MsgIcon icon, const QString &title)
{
    if (promptsClosed())
        return;
    auto *box =
        new QMessageBox(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, dialogParent());
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::Ok);
    // No pointer to the box is kept after this method returns, so it has to free itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A QMessageBox is modal by default, even with show(), and would block the windows behind it.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

QString QtPrompter::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    if (promptsClosed())
        return {};
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), titleOr(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // A caller that tests for empty text cannot tell a cancelled box from an empty text confirmed
    // with OK.
    return ok ? text : QString();
}

QString QtPrompter::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    if (promptsClosed())
        return {};
    return QFileDialog::getOpenFileName(dialogParent(), titleOr(title), folder, filter);
}

QString QtPrompter::saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 const QString &proposedName)
{
    if (promptsClosed())
        return {};
    QString start = folder;
    // Folder "/home/u" with name "a.hlv" starts the dialog at "/home/u/a.hlv". With no folder the
    // name stands alone, because a leading "/" would point to the root of the file system.
    if (!proposedName.isEmpty())
        start = folder.isEmpty() ? proposedName : folder + QLatin1Char('/') + proposedName;
    return QFileDialog::getSaveFileName(dialogParent(), titleOr(title), start, filter);
}

QString QtPrompter::folderName(const QString &title, const QString &folder)
{
    if (promptsClosed())
        return {};
    return QFileDialog::getExistingDirectory(dialogParent(), titleOr(title), folder);
}

std::optional<QColor> QtPrompter::color(const QColor &initial, const QString &title)
{
    if (promptsClosed())
        return std::nullopt;
    const QColor c = QColorDialog::getColor(initial, dialogParent(), titleOr(title));
    // An invalid colour is how QColorDialog reports a cancel.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtPrompter::font(const QFont &initial, const QString &title)
{
    if (promptsClosed())
        return std::nullopt;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogParent(), titleOr(title));
    // On cancel getFont() hands back the initial font, so only the flag tells a cancel from
    // choosing the same font again.
    if (!ok)
        return std::nullopt;
    return f;
}

// ---- HeldPrompter ------------------------------------------------------------------

HeldPrompter::HeldPrompter() : m_previous(g_prompter.load()), m_installed(true)
{
    // m_previous was read before this, so it holds the prompter displaced here, or null for the
    // built-in one.
    setPrompter(this);
}

// Boxes still kept are dropped without being shown; call showHeld() or noticeHeld() first if the
// user must see them.
HeldPrompter::~HeldPrompter()
{
    release();
}

// May be called repeatedly: showHeld() does so and the destructor does again. If a newer prompter
// has been installed on top, it stays in place.
void HeldPrompter::release()
{
    if (!m_installed)
        return;
    m_installed = false;
    if (g_prompter.load() == this)
        setPrompter(m_previous);
}

void HeldPrompter::showHeld()
{
    // Must come before the loop. While this object is still the process prompter, each message()
    // below would land in m_held again and the loop would never end.
    release();
    // A box may be kept while the earlier ones show (their handlers run meanwhile).
    while (!m_held.empty()) {
        // Copied and removed before it is shown, since a handler running meanwhile may add to
        // m_held, which can move its elements, or show the kept boxes itself.
        const Held box = m_held.front();
        m_held.erase(m_held.begin());
        prompter().message(box.text, MsgButtons::Ok, box.icon, box.title);
    }
}

void HeldPrompter::noticeHeld()
{
    release();
    while (!m_held.empty()) {
        const Held box = m_held.front();
        m_held.erase(m_held.begin());
        prompter().notice(box.text, box.icon, box.title);
    }
}

QStringList HeldPrompter::heldMessages() const
{
    QStringList out;
    for (const Held &h : m_held)
        out << h.text;
    return out;
}

Prompter &HeldPrompter::previous() const
{
    if (m_previous)
        return *m_previous;
    // prompter() cannot serve here: while this object is installed it returns this object, and the
    // question would call itself without end. QtPrompter has no fields, so a second instance
    // behaves like the first.
    static QtPrompter qtPrompter;
    return qtPrompter;
}

MsgResult HeldPrompter::message(const QString &text, MsgButtons buttons, MsgIcon icon,
                                const QString &title)
{
    // Only a box with the single button OK has an answer known in advance; any other needs the
    // user.
    if (buttons != MsgButtons::Ok)
        return previous().message(text, buttons, icon, title);
    // The title is kept as given, so an empty one takes the default title in force when the box is
    // finally shown.
    m_held.push_back({text, icon, title});
    return MsgResult::Ok;
}

QString HeldPrompter::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    return previous().input(prompt, title, defaultText);
}

QString HeldPrompter::openFileName(const QString &title, const QString &folder,
                                   const QString &filter)
{
    return previous().openFileName(title, folder, filter);
}

QString HeldPrompter::saveFileName(const QString &title, const QString &folder,
                                   const QString &filter, const QString &proposedName)
{
    return previous().saveFileName(title, folder, filter, proposedName);
}

QString HeldPrompter::folderName(const QString &title, const QString &folder)
{
    return previous().folderName(title, folder);
}

std::optional<QColor> HeldPrompter::color(const QColor &initial, const QString &title)
{
    return previous().color(initial, title);
}

std::optional<QFont> HeldPrompter::font(const QFont &initial, const QString &title)
{
    return previous().font(initial, title);
}

// ---- ScriptedPrompter -------------------------------------------------------------

ScriptedPrompter::ScriptedPrompter() : m_previous(g_prompter.load())
{
    setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Restores only while still installed, so a prompter set later is not pushed out.
    if (g_prompter.load() == this)
        setPrompter(m_previous);
}

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const Prompt &p : asked) {
        if (p.kind == Kind::Message)
            out << p.text;
    }
    return out;
}

// Takes the front answer off the script whatever its kind, before answerAs() checks that it fits.
std::optional<ScriptedPrompter::Answer> ScriptedPrompter::next()
{
    if (script.empty())
        return std::nullopt;
    Answer a = std::move(script.front());
    script.pop_front();
    return a;
}

namespace {
// Gives nullopt both for a used-up script and for an answer of the wrong kind, but warns only
// about the second. Callers turn nullopt into their cancel answer.
template <typename T>
std::optional<T> answerAs(const std::optional<ScriptedPrompter::Answer> &a, const char *what)
{
    if (!a)
        return std::nullopt;
    if (const T *v = std::get_if<T>(&*a))
        return *v;
    qWarning("ScriptedPrompter: the next scripted answer does not fit a %s prompt; cancelled.",
             what);
    return std::nullopt;
}
} // namespace

MsgResult ScriptedPrompter::message(const QString &text, MsgButtons buttons, MsgIcon,
                                    const QString &title)
{
    asked.push_back({Kind::Message, text, titleOr(title), {}});
    // With YesNo and a script holding only a text, the text is used up, a warning is logged and
    // the result is No.
    return answerAs<MsgResult>(next(), "message").value_or(cancelAnswer(buttons));
}

QString ScriptedPrompter::input(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    asked.push_back({Kind::Input, prompt, titleOr(title), defaultText});
    return answerAs<QString>(next(), "input").value_or(QString());
}

QString ScriptedPrompter::openFileName(const QString &title, const QString &folder,
                                       const QString &filter)
{
    // For file and folder dialogs the dialog title goes into `text` and the folder into `title`.
    // Unlike in message(), an empty title is recorded as it is.
    asked.push_back({Kind::OpenFile, title, folder, filter, filter});
    return answerAs<QString>(next(), "open-file").value_or(QString());
}

QString ScriptedPrompter::saveFileName(const QString &title, const QString &folder,
                                       const QString &filter, const QString &proposedName)
{
    // Here `extra` holds the proposed name, whereas openFileName() puts the filter there; `filter`
    // is the same for both.
    asked.push_back({Kind::SaveFile, title, folder, proposedName, filter});
    return answerAs<QString>(next(), "save-file").value_or(QString());
}

QString ScriptedPrompter::folderName(const QString &title, const QString &folder)
{
    asked.push_back({Kind::Folder, title, folder, {}});
    return answerAs<QString>(next(), "folder").value_or(QString());
}

std::optional<QColor> ScriptedPrompter::color(const QColor &initial, const QString &title)
{
    // name() gives the form "#rrggbb", so the alpha of the initial colour is not recorded.
    asked.push_back({Kind::Color, title, {}, initial.name()});
    // The empty optional is itself the cancel answer, so no fallback value is needed.
    return answerAs<QColor>(next(), "colour");
}

std::optional<QFont> ScriptedPrompter::font(const QFont &initial, const QString &title)
{
    asked.push_back({Kind::Font, title, {}, initial.toString()});
    return answerAs<QFont>(next(), "font");
}

} // namespace Platform
