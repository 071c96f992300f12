#pragma once
// The news window: one window for the whole program, shown modeless, with the news text,
// the "check when starting" option and the update offer on a double-click.
#include "web/UpdateOffer.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

// What the main program lends the news window.
struct NewsWindowHooks
{
    // The process-wide AutoNews flag. Empty: the stored setting AutoNews is read.
    std::function<bool()> autoNews;
    // Called with the box's state when the window closes, before the setting is stored.
    std::function<void(bool)> setAutoNews;
    // The update offer (the window closes itself: closeNewsWindow is filled in).
    Web::UpdateOfferHooks update;
};

class FormHorizelNews : public QWidget
{
    Q_OBJECT
public:
    // Wiring for every news window the program opens; FormMain sets it once.
    static void setHooks(const NewsWindowHooks &hooks);
    static const NewsWindowHooks &hooks();

    // The program's news window, created (loaded) on first use.
    static FormHorizelNews *instance();
    // The news window when one is open, else null.
    static FormHorizelNews *existing();
    // Sets caption and text of the news window and shows it, not modal.
    static void showNews(const QString &caption, const QString &text);

    // The news text as given (CR LF line ends).
    QString newsText() const { return m_text; }
    void setNews(const QString &caption, const QString &text);

    // A double-click at character `pos` of the shown text: selects the blank-delimited
    // word there and offers it as an update address.
    Web::UpdateOfferResult doubleClickAt(int pos);

    QPlainTextEdit *Text1 = nullptr;
    QCheckBox *chkAuto = nullptr;
    QLabel *Label1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FormHorizelNews(QWidget *parent = nullptr);
    QString m_text;
};
