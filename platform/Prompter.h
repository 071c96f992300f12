#pragma once
// The one way the program asks the user something: message boxes, input boxes and
// the file, colour and font dialogs. Windows show real dialogs through QtPrompter;
// tests install a ScriptedPrompter that answers from a script and records every prompt.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace Platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

class Prompter
{
public:
    virtual ~Prompter() = default;

    // A message box; title empty means the program's title ("Horizel").
    virtual MsgResult message(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                              MsgIcon icon = MsgIcon::None, const QString &title = {}) = 0;
    // A box that only tells something (its one button OK) and waits for nobody: the caller
    // goes on at once and the box stays until the user closes it. By default it is a
    // message() with the OK button.
    virtual void notice(const QString &text, MsgIcon icon = MsgIcon::None,
                        const QString &title = {});
    // A modal input box; returns the typed text, or an empty text when cancelled.
    virtual QString input(const QString &prompt, const QString &title = {},
                          const QString &defaultText = {}) = 0;
    // File dialogs; an empty result means cancelled. `filter` is in Qt form
    // ("Views (*.hlv);;All files (*)").
    virtual QString openFileName(const QString &title, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 const QString &proposedName = {}) = 0;
    virtual QString folderName(const QString &title, const QString &folder) = 0;
    // Colour and font dialogs; nullopt when cancelled.
    virtual std::optional<QColor> color(const QColor &initial, const QString &title = {}) = 0;
    virtual std::optional<QFont> font(const QFont &initial, const QString &title = {}) = 0;
};

// The process-wide prompter. Defaults to a QtPrompter; setPrompter(nullptr) restores it.
Prompter &prompter();
void setPrompter(Prompter *p);
// The title of boxes shown with an empty title ("Horizel" unless a program sets its own).
void setDefaultPromptTitle(const QString &title);
QString defaultPromptTitle();

// For a program that is ending: every dialog open now is closed with its cancel answer
// (a message box, an input box, a file dialog, any modal window of the program), and from
// now on QtPrompter shows nothing and answers every prompt with its cancel answer at once.
// Nothing the program still runs on its way out can then wait for a user who will not come.
void closeAllPrompts();
bool promptsClosed();

// Shows real Qt dialogs, parented to the active window. Once closeAllPrompts() has run it
// shows nothing and gives the cancel answer.
class QtPrompter : public Prompter
{
public:
    MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon,
                      const QString &title) override;
    // A box that is not modal; it goes when the user closes it.
    void notice(const QString &text, MsgIcon icon, const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &proposedName) override;
    QString folderName(const QString &title, const QString &folder) override;
    std::optional<QColor> color(const QColor &initial, const QString &title) override;
    std::optional<QFont> font(const QFont &initial, const QString &title) override;
};

// Holds back, while it is installed, the message boxes that only tell something (the one
// button OK): each is answered OK at once and kept. Every question (more than one button,
// input boxes, the file, colour and font dialogs) goes to the prompter it replaced. For a
// stretch of work that a box must not stop, as a server's start-up that has to reach its
// listening socket whatever it reports on the way; showHeld() shows the kept boxes after.
class HeldPrompter : public Prompter
{
public:
    // Installs itself as the process prompter until release() or its end.
    HeldPrompter();
    ~HeldPrompter() override;
    HeldPrompter(const HeldPrompter &) = delete;
    HeldPrompter &operator=(const HeldPrompter &) = delete;

    // Gives the process back the prompter it had before.
    void release();
    // Releases, then shows the kept boxes in the order they came, each through the
    // process prompter (none once closeAllPrompts() has run).
    void showHeld();
    // Releases, then shows the kept boxes as notices: each stays on screen, and nothing
    // waits for the user to close it.
    void noticeHeld();
    // The texts of the boxes kept and not shown yet.
    QStringList heldMessages() const;

    MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon,
                      const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &proposedName) override;
    QString folderName(const QString &title, const QString &folder) override;
    std::optional<QColor> color(const QColor &initial, const QString &title) override;
    std::optional<QFont> font(const QFont &initial, const QString &title) override;

private:
    struct Held
    {
        QString text;
        MsgIcon icon;
        QString title;
    };
    // The prompter that answers the questions: the one this replaced.
    Prompter &previous() const;

    std::vector<Held> m_held;
    Prompter *m_previous = nullptr;
    bool m_installed = false;
};

// Answers prompts from a script, in order, and records each prompt. A prompt with no
// scripted answer left gets the cancel answer (Cancel/No/Ok, empty text, nullopt) and is
// still recorded, so a test sees it in `asked`. An answer of the wrong kind for the prompt
// (a text for a message box) is used up and the prompt gets its cancel answer.
// A message box with an empty title is recorded with the default title.
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Color, Font };
    struct Prompt
    {
        Kind kind;
        QString text;        // message text, input prompt or dialog title
        QString title;       // box title, or the folder for file dialogs
        QString extra;       // input default, file filter or proposed name
        QString filter = {}; // the file filter of the open and save dialogs
    };
    using Answer = std::variant<MsgResult, QString, QColor, QFont>;

    // Installs itself as the process prompter for its lifetime; the one it replaced
    // comes back when it goes.
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    ScriptedPrompter &answer(Answer a)
    {
        script.push_back(std::move(a));
        return *this;
    }
    // Texts of the message boxes shown so far, in order.
    QStringList messages() const;

    std::deque<Answer> script;
    std::vector<Prompt> asked;

    MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon,
                      const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &proposedName) override;
    QString folderName(const QString &title, const QString &folder) override;
    std::optional<QColor> color(const QColor &initial, const QString &title) override;
    std::optional<QFont> font(const QFont &initial, const QString &title) override;

private:
    std::optional<Answer> next();
    Prompter *m_previous = nullptr;
};

} // namespace Platform
