/*
 * Keeps one news window behind a static guarded pointer and works it through hooks shared by the
 * whole process. showNews finds or builds the window, fills it and brings it forward; closing
 * stores the checkbox state and destroys the window, so a later call builds a fresh one.
 * Double-clicks arrive through an event filter and end in Web::OfferUpdate with the word under the
 * mouse. The hooks need to be set before the window is built, because the checkbox takes its state
 * in the constructor.
 */
#include "web/FormHorizelNews.h"

#include "web/News.h"
#include "web/WebAddresses.h"

#include "platform/SettingsStore.h"
#include "text/WholePoint.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

NewsWindowHooks &windowHooks()
{
    static NewsWindowHooks hooks;
    return hooks;
}

// The QPointer turns null by itself when the closed window is destroyed, which is how instance()
// knows to build another and existing() to return null.
QPointer<FormHorizelNews> &theWindow()
{
    static QPointer<FormHorizelNews> window;
    return window;
}

// Accepts the words True and False in any case and numbers as well: "0" gives false, "-1" gives
// true. A value that is neither, such as "abc", counts as true, the same as a missing setting.
bool storedAutoNews()
{
    const QString value = Platform::GetSetting(QString::fromLatin1(Web::kSettingsApp),
                                               QString::fromLatin1(Web::kSettingsSection),
                                               QStringLiteral("AutoNews"), QStringLiteral("True"))
                              .trimmed();
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? number != 0.0 : true;
}

} // namespace

void FormHorizelNews::setHooks(const NewsWindowHooks &hooks)
{
    windowHooks() = hooks;
}

const NewsWindowHooks &FormHorizelNews::hooks()
{
    return windowHooks();
}

FormHorizelNews *FormHorizelNews::instance()
{
    if (theWindow().isNull())
        theWindow() = new FormHorizelNews;
    return theWindow();
}

FormHorizelNews *FormHorizelNews::existing()
{
    return theWindow().data();
}

void FormHorizelNews::showNews(const QString &caption, const QString &text)
{
    FormHorizelNews *window = instance();
    window->setNews(caption, text);
    // The window may already be open behind others, where show() alone changes nothing; raise and
    // activate bring it to the front.
    window->show();
    window->raise();
    window->activateWindow();
}

FormHorizelNews::FormHorizelNews(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    // Closing destroys the window, so a pointer to it must not be kept across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormHorizelNews"));
    setWindowTitle(QString::fromLatin1(Web::kNewsCaption));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Mouse events of a scrolling text widget go to its viewport, so a filter on Text1 itself
    // would not see the double-click.
    Text1->viewport()->installEventFilter(this);

    chkAuto =
        new QCheckBox(QStringLiteral("Check online for updates when starting Horizel."), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    Label1 = new QLabel(QStringLiteral("Double Click Update URL to Install !!!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addWidget(chkAuto);
    layout->addWidget(Label1);
    setFixedSize(560, 420);

    // Form.Load
    const NewsWindowHooks &h = windowHooks();
    chkAuto->setChecked(h.autoNews ? h.autoNews() : storedAutoNews());
}

void FormHorizelNews::setNews(const QString &caption, const QString &text)
{
    m_text = text;
    setWindowTitle(caption);
    QString shown = text;
    // CR LF has to be replaced before the lone CR: "a", CR, LF, "b" becomes two lines, while the
    // other order would put an empty line between them. m_text keeps the line ends as given.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text1->setPlainText(shown);
}

Web::UpdateOfferResult FormHorizelNews::doubleClickAt(int pos)
{
    // The word is looked up in the shown text, not in m_text: there a line end is one character,
    // so positions agree with those of the text cursor.
    const QString shown = Text1->toPlainText();
    Web::Span span = Web::wordAt(shown, pos);
    // A click just past a word's last character lands on the position after it.
    if (span.length == 0)
        span = Web::wordAt(shown, pos - 1);
    QTextCursor cursor(Text1->document());
    cursor.setPosition(static_cast<int>(span.start));
    cursor.setPosition(static_cast<int>(span.start + span.length), QTextCursor::KeepAnchor);
    Text1->setTextCursor(cursor);

    // A copy, so that filling in closeNewsWindow leaves the shared hooks as they were. The guarded
    // pointer lets the callback do nothing if the window has gone by the time it is called.
    Web::UpdateOfferHooks offer = windowHooks().update;
    QPointer<FormHorizelNews> self(this);
    offer.closeNewsWindow = [self] {
        if (self)
            self->close();
    };
    return Web::OfferUpdate(shown.mid(span.start, span.length), offer);
}

// Runs on each close, whether or not the box was changed. The words written here are the ones
// storedAutoNews reads back.
void FormHorizelNews::closeEvent(QCloseEvent *event)
{
    // Form.Unload: the box's state becomes the AutoNews option.
    const bool on = chkAuto->isChecked();
    const NewsWindowHooks &h = windowHooks();
    if (h.setAutoNews)
        h.setAutoNews(on);
    Platform::SaveSetting(QString::fromLatin1(Web::kSettingsApp),
                          QString::fromLatin1(Web::kSettingsSection), QStringLiteral("AutoNews"),
                          on ? QStringLiteral("True") : QStringLiteral("False"));
    event->accept();
}

bool FormHorizelNews::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            doubleClickAt(Text1->cursorForPosition(ToWholePoint(mouse->position())).position());
            // Consumes the event, so the text widget's own double-click handling does not replace
            // the selection just made.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
