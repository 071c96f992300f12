#pragma once
// An object watch: a small floating window that follows one object (a planet, the Sun
// or the Moon by its name, any other object by its stored RA and Dec) and shows its RA,
// Dec, elevation and azimuth, its next transit, the time until then and its elevation at
// transit. Each window computes through its own astronomy helper object. The main
// window sets the public fields, shows the window and calls UpdateAll, and refreshes it
// every second while its map runs in real time.
#include "platform/LateBound.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;

namespace Horizel {

class FormObjectWatch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString wObjectName MEMBER wObjectName)
    Q_PROPERTY(double wObjectRA MEMBER wObjectRA)
    Q_PROPERTY(double wObjectDEC MEMBER wObjectDEC)
    Q_PROPERTY(double wTime MEMBER wTime)
    Q_PROPERTY(double wlmst MEMBER wlmst)
    Q_PROPERTY(double wLat MEMBER wLat)
    Q_PROPERTY(double wLng MEMBER wLng)
    Q_PROPERTY(double wTZ MEMBER wTZ)
    Q_PROPERTY(bool wAutoStart MEMBER wAutoStart)
    Q_PROPERTY(bool wHidden MEMBER wHidden)
public:
    // A new watch window with its own helper object; nullptr with `error` set when the
    // helper cannot be created.
    static FormObjectWatch *create(QString *error = nullptr);
    // The time until the next transit, "HH:nn:ss", led by the whole days when there are
    // any (the Moon's next transit can be more than a day ahead).
    static QString transitsInText(double days);
    ~FormObjectWatch() override;

    QString wObjectName;
    double wObjectRA = 0.0;  // hours
    double wObjectDEC = 0.0; // degrees
    double wTime = 0.0;      // UT date-time shown
    double wlmst = 0.0;      // hours; kept, not used here
    double wLat = 0.0;       // degrees
    double wLng = 0.0;       // degrees west-positive 0..360
    double wTZ = 0.0;        // hours; kept, not used here
    bool wAutoStart = false; // bring this watch up at the next start
    bool wHidden = false;

    // Recomputes and shows every value for wTime.
    Q_INVOKABLE void UpdateAll();
    // Keeps the window above the others (or lets it go) and ticks "Always on top." to match.
    void SetMeOnTop(bool onTop);
    // The "Always on top." box.
    bool onTopChecked() const;
    // Transit elevation of a declination at this watch's latitude: 90 - wLat + dec.
    double TransitElevation(double dec) const;

    // "options": folds the window to hide the two boxes, or unfolds it.
    void LBLOPT_Click();
    // "hide watch": hides the window; it stays loaded, refreshed and saved.
    void LBLHide_Click();
    // The full height, recorded when the window was made.
    int fullHeight() const { return m_fullHeight; }

    QLabel *LBLRA = nullptr;
    QLabel *LBLDec = nullptr;
    QLabel *LBLAlt = nullptr;
    QLabel *LBLAz = nullptr;
    QLabel *LBLTransitTime = nullptr;
    QLabel *LBLNextTransit = nullptr;
    QLabel *LBLTransitALT = nullptr;
    QLabel *LBLTime = nullptr;
    QLabel *LBLHide = nullptr;
    QLabel *LBLOPT = nullptr;
    QCheckBox *chkAutoStart = nullptr;
    QCheckBox *chkOnTop = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FormObjectWatch(std::unique_ptr<Platform::LateBound> helper);
    int foldedHeight() const;

    std::unique_ptr<Platform::LateBound> m_helper;
    int m_fullHeight = 0;
};

} // namespace Horizel
