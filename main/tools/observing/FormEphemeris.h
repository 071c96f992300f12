#pragma once
// "Plot JPL Horizon Ephermeris": reads a JPL Horizons table into the track the map
// draws, and sets how the track is drawn. Shown modally; OK hands the points and the
// display settings back, Cancel leaves the caller's track as it was.
#include "skymap/layers/sky/EphemerisPoint.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The track's display settings as the main program holds them.
struct EphemerisDisplay
{
    QString DateFormat = QStringLiteral("MM/DD/YYYY");
    QString EphemerisFile;
    double EphemerisPointSize = 4.0;
    bool EphemerisFill = false;
    bool EphemerisLabelDays = true;
    double EphemerisLabelInterval = 10.0; // days
    qint32 EphemerisColor = 65535;        // BGR colour number
    QString EphemerisLabelFormat = QStringLiteral("MM/DD/YYYY");
};

class FormEphemeris : public QDialog
{
    Q_OBJECT
public:
    // `points` (element 0 holds no point) and `cancelled` are the exchange with the
    // main window; `display` is read at load and written by OK (the label format also
    // by a table's parameter line).
    FormEphemeris(EphemerisDisplay &display, QVector<EphemerisPoint> &points, bool &cancelled,
                  QWidget *parent = nullptr);

    bool LoadEphem(const QString &path);
    void AppendParams();
    void cmdBrowse_Click();
    void cmdLoad_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdColor_Click();
    void cmdJPL_Click();

    // The window's current ephemeris file.
    QString filePath() const { return m_path; }
    qint32 swatchColour() const { return m_colour; }

    QListWidget *List1 = nullptr;
    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdJPL = nullptr;
    QLineEdit *txtSize = nullptr;
    QLabel *LBLColor = nullptr;
    QPushButton *cmdColor = nullptr;
    QCheckBox *chkFill = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *txtInterval = nullptr;
    QRadioButton *OptDays = nullptr;
    QRadioButton *OptMinutes = nullptr;
    QListWidget *ListFormat = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setColour(qint32 colour);
    void addPointLine(const EphemerisPoint &p);
    QString selectedFormat() const;

    EphemerisDisplay &m_display;
    QVector<EphemerisPoint> &m_points;
    bool &m_cancelled;
    QString m_path;
    qint32 m_colour = 65535;
};
