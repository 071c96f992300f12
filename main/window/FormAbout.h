#pragma once
// The about window: the program's version over a picture, a hot spot that opens the
// maker's web site and one that closes the window. Shown as the splash during a main
// window's start-up and from Help, "&About". Each use opens a window of its own.
#include <QLabel>
#include <QWidget>

class FormAbout : public QWidget
{
    Q_OBJECT
public:
    // The maker's web site that LBLURL opens.
    static const char *const kMakerUrl;

    // Centred on `owner`, or on the screen without one. Deletes itself when closed.
    explicit FormAbout(QWidget *owner);

    QLabel *LBLVersion = nullptr;
    QLabel *LBLURL = nullptr;
    QLabel *LBLClose = nullptr;

    void LBLURL_Click();
    void LBLClose_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
