#pragma once
// "Observer Parameters": the modal window in which the user edits the observer's place,
// time zones, daylight-saving rule, elevation and location text, loads and saves
// observer files, picks a city from the city list or a point on the world map.
//
// Controls keep their names as public members so that tests type into them and click
// them offscreen; the checks are ObserverChecks, the files ObserverFile and CityList.
#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ObserverWindow;

class FormObserver : public QDialog
{
    Q_OBJECT
public:
    explicit FormObserver(ObserverWindow &observer, QWidget *parent = nullptr);
    ~FormObserver() override;

    // The first-use form: chkDetectTZ and ChkMakeDefault ticked, CmdCancel disabled
    // (and the window cannot be closed without OK). What the user confirms there is
    // written into the default observer file, which the next start reads, unless the
    // user chose another observer file as the default.
    void prepareFirstUse();

    // Where the city list is read from (default CityList::defaultPath()).
    void setCityListPath(const QString &path) { m_cityListPath = path; }
    // The system's time zone for chkDetectTZ (default ModuleHorizel::GetTimeZone).
    void setSystemTimeZone(std::function<double()> zone) { m_systemZone = std::move(zone); }

    // Procedures of the window.
    void DisplayLongitude();
    void LoadOb(const QString &path);
    void SaveoB();
    bool CheckValues();
    bool UpdateValues();
    void SaveAsDefault();

    // Handlers.
    void CmdOK_Click();
    void CmdApply_Click();
    void CmdCancel_Click();
    void CmdLoad_Click();
    void CmdSave_Click();
    void cmdEW_Click();
    void chkDetectTZ_Click();
    void ListDST_Click();
    void CmdCities_Click();
    void ListRegions_Click();
    void ListCities_Click();
    // Pointer over the world map (window pixels).
    void mapMouseMove(double x, double y);
    void mapRightButtonDown();
    void mapDblClick();
    void Label1_DblClick();
    void LBLLNG_DblClick();

    // Working values, readable by tests.
    QString workingFileName() const { return m_fileName; }
    QString workingHorizonPath() const { return m_horizonPath; }
    double workingLatitude() const { return m_latitude; }
    double workingLongitude() const { return m_longitude; }
    double workingElevation() const { return m_elevation; }
    int workingRule() const { return m_rule; }

    QLineEdit *Txtlat = nullptr;
    QLineEdit *TxtLng = nullptr;
    QPushButton *cmdEW = nullptr;
    QLineEdit *TxtTZ = nullptr;
    QLineEdit *txtSCTZ = nullptr;
    QCheckBox *chkDetectTZ = nullptr;
    QLineEdit *txtElevation = nullptr;
    QLineEdit *txtLocation = nullptr;
    QListWidget *ListDST = nullptr;
    QLabel *LBLLatLng = nullptr;
    QLabel *LBLObFileName = nullptr;
    QPushButton *CmdCities = nullptr;
    QListWidget *ListRegions = nullptr;
    QLabel *LBLRegions = nullptr;
    QListWidget *ListCities = nullptr;
    QLabel *LBLCities = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdApply = nullptr;
    QPushButton *CmdCancel = nullptr;
    QPushButton *CmdLoad = nullptr;
    QPushButton *CmdSave = nullptr;
    QCheckBox *ChkMakeDefault = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LBLLNG = nullptr;
    QLabel *Label7 = nullptr;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void closePicker();
    void selectRule(int row);
    QString observerFolder() const;
    // Writes the boxes' values (checked by CheckValues) into `path`, atomically; a
    // failure is reported and leaves the old file whole. Without a working horizon file
    // the file keeps the one it names when `keepFileHorizon`.
    bool writeObserverFile(const QString &path, bool keepFileHorizon = true);
    // Observer/default.obs in the program folder, read at the first start.
    static QString defaultObserverFile();

    ObserverWindow &m_observer;
    QString m_cityListPath;
    std::function<double()> m_systemZone;
    QImage m_map; // the world map with its grid, drawn under the controls

    QString m_fileName;
    QString m_horizonPath;
    double m_elevation = 0.0;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    int m_rule = 0;
    double m_pointerLatitude = 0.0;
    double m_pointerLongitude = 0.0;
    QString m_region;
    bool m_firstUse = false;
};
