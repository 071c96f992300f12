#pragma once
// The message window: a longer text in a scrolling box with an OK button. Each message
// gets a window of its own, shown without waiting.
#include <QPushButton>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

class FormMSG : public QWidget
{
    Q_OBJECT
public:
    explicit FormMSG(QWidget *parent = nullptr);

    QTextEdit *txt1 = nullptr;
    QPushButton *cmdOK = nullptr;

    // 0 hides the OK button; any other value becomes its caption as text.
    void SetButtons(const QVariant &value);
    void cmdOK_Click();
};
