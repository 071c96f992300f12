#pragma once
// The tracking table's output options ("Tracking File Options"): the line format of the
// table's rows and a default output file name, with a test line.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace ModuleTracking {

// The default output file name (setting "TrackingTable"); the line template is
// ModuleHorizel::TrackingTableFormat (setting "TrackingTableFormat").
extern QString TrackingTable;
// Both loaded from their settings (the tracking table window does so when it loads).
void load();

} // namespace ModuleTracking

class FormTrackingFile : public QDialog
{
    Q_OBJECT
public:
    // `dateFormat`: the user's date order ("MM/DD/YYYY" or "DD/MM/YYYY").
    explicit FormTrackingFile(const QString &dateFormat, QWidget *parent = nullptr);

    void cmdBrowse_Click();
    void cmdTest_Click();
    void cmdOK_Click();
    // The test line's message for a local clock time (a date-time value).
    QString testMessage(double localNow) const;

    QLineEdit *txtFileName = nullptr;
    QLineEdit *txtOut = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    QString m_dateFormat;
};
