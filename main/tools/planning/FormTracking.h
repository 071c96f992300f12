#pragma once
// The tracking table window ("Tracking Table"): for one object and a span of time, the
// elevation and azimuth at regular steps, listed in the user's line format inside an
// elevation band and plotted on an azimuth/elevation chart; printed or saved as text.
// The computation is TrackingSteps'; this window reads its boxes, draws and lists.
#include "planning/TrackingSteps.h"

#include <QString>
#include <QWidget>

#include <functional>

class PictureBox;
class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// What the window reads of the main window, each time it needs it.
struct TrackingSite
{
    double ObserverLatitude = 19.0;   // degrees north
    double ObserverLongitude = 155.0; // degrees west-positive 0..360
    double TimeZone = 0.0;            // hours east of UT
    QString DateFormat = QStringLiteral("MM/DD/YYYY");
    QString VersionText;
};

// What the main window hands over when it opens the window.
struct TrackingInputs
{
    QString TrackingTableObject; // "Sun", "Moon", "Jupiter", or anything else: fixed RA/Dec
    double SelectedRA = 0.0;     // hours
    double SelectedDec = 0.0;    // degrees
    double DTPick = 0.0;         // the main window's picker value (its date is the start)
};

class FormTracking : public QWidget
{
    Q_OBJECT
public:
    FormTracking(const TrackingInputs &inputs, std::function<TrackingSite()> site,
                 QWidget *parent = nullptr);

    // "Calculate Table": checks the boxes, stores the settings, redraws and refills.
    void TrackSource();
    // Local time to UT unless "UT" is selected.
    double Ctime(double t) const;
    // "&Print" and "&Save".
    void mnuPrint_Click();
    void mnuSave_Click();
    // "&Output Options": the options window, modal.
    void mnuOutPutOptions_Click();
    // The lines of the printed document.
    QStringList printLines() const;
    // The table's rows in list order.
    QStringList rows() const;
    // The start time picker's value (a date-time value in the selected time system).
    double startTime() const;
    void setStartTime(double t);
    // The observer's zone changed: a start picked in local time keeps its moment.
    void followSiteZone();

    QLineEdit *txtRA = nullptr;
    QLineEdit *txtDec = nullptr;
    QDateTimeEdit *DTPicker1 = nullptr;
    QRadioButton *OptGmt = nullptr;
    QRadioButton *optLocal = nullptr;
    QLineEdit *TxtInterval = nullptr;
    QLineEdit *TxtDuration = nullptr;
    QLineEdit *txtAltMin = nullptr;
    QLineEdit *txtAltMax = nullptr;
    QCheckBox *chkGrid = nullptr;
    QCheckBox *chkNorth = nullptr;
    QPushButton *cmdCalc = nullptr;
    PictureBox *Pic1 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *LBLALTAZ = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuPrint = nullptr;
    QAction *mnuOutPutOptions = nullptr;
    QAction *mnuExit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Form_Load(const TrackingInputs &inputs);
    void Pic1_MouseMove(double x, double y);
    void drawHorizonGradient(double x0, double yTop, double yBottom, double step);

    std::function<TrackingSite()> m_site;
    TrackingSteps::Body m_body = TrackingSteps::Body::Fixed;
    double AltMin = 0.0;
    double AltMax = 90.0;
    // The site's zone the start picker's local time was shown in.
    double m_zone = 0.0;
};
