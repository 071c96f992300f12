/*
 * Asks the user what to do with a record that lies near another one and hands the answer back as a
 * word in the program-wide ImportPromptResult. Each button leads through its click method to
 * choose(), which stores the word and closes the dialog; Cancel All asks for confirmation first.
 * The caller reads the string once the modal prompt has closed.
 */
#include "catalog/editor/FormSrcImportPrompt.h"

#include "platform/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Catalog {

QString ImportPromptResult;

} // namespace Catalog

FormSrcImportPrompt::FormSrcImportPrompt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FormSrcImportPrompt"));
    setWindowTitle(QStringLiteral("Confirm Import of Radio Source Record"));
    setModal(true);

    Label1 = new QLabel(
        QStringLiteral("Possible Same Source detected.   Take appropriate  action."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    LBLRA = new QLabel(QStringLiteral("RA: "), this);
    LBLRA->setObjectName(QStringLiteral("LBLRA"));
    LBLDEC = new QLabel(QStringLiteral("DECL: "), this);
    LBLDEC->setObjectName(QStringLiteral("LBLDEC"));
    LBLT = new QLabel(this);
    LBLT->setObjectName(QStringLiteral("LBLT"));
    LBLT->setWordWrap(true);
    LBLT->setMinimumWidth(420);
    LBLT->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto button = [this](const char *name, const QString &caption,
                         void (FormSrcImportPrompt::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Enter does not press whichever button Qt would pick; a choice
        // takes a click, a shortcut or a key press on the focused button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    cmdImport =
        button("cmdImport", QStringLiteral("&Import"), &FormSrcImportPrompt::cmdImport_Click);
    cmdCombine =
        button("cmdCombine", QStringLiteral("C&ombine"), &FormSrcImportPrompt::cmdCombine_Click);
    cmdSkip = button("cmdSkip", QStringLiteral("&Skip"), &FormSrcImportPrompt::cmdSkip_Click);
    cmdStopPrompts = button("cmdStopPrompts", QStringLiteral("Stop &Prompts"),
                            &FormSrcImportPrompt::cmdStopPrompts_Click);
    cmdCancel =
        button("cmdCancel", QStringLiteral("&Cancel All"), &FormSrcImportPrompt::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdImport, cmdCombine, cmdSkip, cmdStopPrompts, cmdCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LBLRA);
    layout->addWidget(LBLDEC);
    // The stretch factor gives spare height to the record text, whose length varies, and not to
    // the one-line labels.
    layout->addWidget(LBLT, 1);
    layout->addLayout(buttons);
}

// The word is stored before accept(), because callers compare this string, not the dialog's result
// code, as soon as the prompt returns.
void FormSrcImportPrompt::choose(const QString &result)
{
    Catalog::ImportPromptResult = result;
    accept();
}

// Import adds the incoming record as a new one; a caller that has no such choice (the
// combine by position) treats it like Combine.
void FormSrcImportPrompt::cmdImport_Click()
{
    choose(QStringLiteral("Import"));
}

void FormSrcImportPrompt::cmdCombine_Click()
{
    choose(QStringLiteral("Combine"));
}

void FormSrcImportPrompt::cmdSkip_Click()
{
    choose(QStringLiteral("Skip"));
}

void FormSrcImportPrompt::cmdStopPrompts_Click()
{
    choose(QStringLiteral("NoPrompt"));
}

// The callers answer "Cancel" by restoring the copy from before the command, hence the question.
// Any answer but Yes leaves the prompt open and the string unchanged.
void FormSrcImportPrompt::cmdCancel_Click()
{
    if (Platform::prompter().message(
            QStringLiteral("Are you sure you want to cancel all importing?"),
            Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes)
        choose(QStringLiteral("Cancel"));
}
