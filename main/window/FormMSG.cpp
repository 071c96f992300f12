/*
 * Builds a message window of fixed size, with a scrolling text box above an OK button, from
 * measures in twips that the screen's logical dpi turns into pixels. The caller fills txt1 and may
 * call SetButtons to rename or hide the button. A click on it closes the window.
 */
#include "window/FormMSG.h"
#include "text/CheckedNumber.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

int twipsToPixelsX(double twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // An inch is 1440 twips, so at 96 dpi the width 5925 becomes 395 pixels.
    return ToInteger<int>(std::round(twips * dpi / 1440.0));
}

int twipsToPixelsY(double twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return ToInteger<int>(std::round(twips * dpi / 1440.0));
}

} // namespace

FormMSG::FormMSG(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormMSG"));
    setProperty("Tag", QStringLiteral("nMsg"));
    // close() also deletes the window: no pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);

    const int w = twipsToPixelsX(5925);
    const int h = twipsToPixelsY(2625);
    setFixedSize(w, h);
    move(twipsToPixelsX(10380), twipsToPixelsY(2760));

    txt1 = new QTextEdit(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->setAcceptRichText(false);
    txt1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold = txt1->font();
    bold.setBold(true);
    txt1->setFont(bold);
    txt1->setGeometry(8, 8, w - 16, h - 52);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry((w - 90) / 2, h - 38, 90, 28);
    connect(cmdOK, &QPushButton::clicked, this, &FormMSG::cmdOK_Click);
}

void FormMSG::SetButtons(const QVariant &value)
{
    bool isNumber = false;
    const double n = value.toDouble(&isNumber);
    // Text that reads as zero, such as "0", hides the button too; "Close" is no number and becomes
    // the caption.
    if (isNumber && n == 0.0) {
        cmdOK->hide();
        return;
    }
    cmdOK->setText(value.toString());
    cmdOK->show();
}

void FormMSG::cmdOK_Click()
{
    close();
}
