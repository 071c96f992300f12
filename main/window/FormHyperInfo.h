#pragma once
// An information window: the information page of one listed object in a page viewer,
// a "More Info" button that opens the object's help page in a second window, and Close.
// The viewer runs no script and follows no link by itself; a link to a web page is
// handed to the desktop's browser through the program's opener (http and https only).
#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace Horizel {

class FormHyperInfo : public QWidget
{
    Q_OBJECT
public:
    explicit FormHyperInfo(QWidget *parent = nullptr);

    // Shows the page file `path` (read in the program's code page). False when it cannot
    // be read.
    bool showPage(const QString &path);
    // Shows `more` as this window's "More" page: the button is shown when it is not empty.
    void setMoreFile(const QString &more);

    // The object's trimmed short name: the caption of its "Window" menu entry.
    QString hHypeName;
    // Index of the object's entry in the source list when the window was opened.
    int SearchIndex = 0;
    // Full path of the object's additional page, or empty.
    QString MoreFile;

    QTextBrowser *Browser = nullptr;
    QPushButton *cmdMoreInfo = nullptr;
    QPushButton *cmdClose = nullptr;

    // "More Info": a second window, without tag or name, on MoreFile.
    FormHyperInfo *cmdMoreInfo_Click();

    // `html` as a web browser reads it, for a viewer that knows only references ended by
    // ";": a legacy named reference written without its ";" ("&nbsp(") gets one, outside
    // tags, as browsers read it. Everything else stays as it is.
    static QString withBrowserReferences(const QString &html);

    // Closes and deletes a window at once, so the window lists no longer see it.
    static void unload(QWidget *window);
    // Whether a window has been closed (it may linger until it is deleted).
    static bool isUnloaded(const QWidget *window);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
};

} // namespace Horizel
