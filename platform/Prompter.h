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

// Shows real Qt dialogs, parented to the active window.
class QtPrompter : public Prompter
{
public:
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
