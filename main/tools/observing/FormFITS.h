#pragma once
// "Convert SkyView FITs File to HLT File": turns an all-sky SkyView image into the
// temperature map kept beside a background picture. It reads the image, shows a grey
// preview, fills the main window's temperature map, lets the user edit the header and
// name the unit label, and writes the .HLT file. One window, modeless.
#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class PictureBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class FormFITS : public QDialog
{
    Q_OBJECT
public:
    // `fillTemperatureMap` gets the image's 360 x 720 values in file order.
    explicit FormFITS(std::function<void(const std::vector<float> &)> fillTemperatureMap = {},
                      QWidget *parent = nullptr);

    void cmdLoad_Click();
    // The conversion up to the wait for SAVE; the saving runs on cmdSave_Click.
    void ConvertFITSToHLT(const QString &fitsPath);
    void cmdSave_Click();
    void cmdVisitSkyView_Click();

    // The temporary copy of the values (the program folder's FITSTMP.HLT).
    QString temporaryPath() const { return m_tempPath; }
    // The name the save dialog proposes (or the last one chosen).
    QString outputPath() const { return m_outputPath; }
    // The preview as drawn.
    const QImage &preview() const;
    // Whether a conversion waits for SAVE.
    bool waitingForSave() const { return m_waiting; }

    PictureBox *Pic1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdVisitSkyView = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *Label5 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QLabel *LBLS = nullptr;

private:
    void fail(int number, const QString &description);
    void finish();
    QString headerWithCrLf() const;

    std::function<void(const std::vector<float> &)> m_fillTemperatureMap;
    QString m_tempPath;
    QString m_outputPath;
    QByteArray m_valueBytes;
    bool m_waiting = false;
};
