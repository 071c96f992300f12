#pragma once
// "Fringe Calculations": fringe spacing and period of a two-element east-west
// interferometer, the declination of a given period, the period against declination
// and the drift response of an adding or phase-switching pair. One window, modeless.
#include "observing/PlotItems.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class PictureBox;

class FormFringe : public QDialog
{
    Q_OBJECT
public:
    explicit FormFringe(QWidget *parent = nullptr);

    void cmdCalculate_Click();
    void cmdPlot_Click();
    void cmdPlotPattern_Click();
    void Pic1_MouseMove(double x, double y);

    bool CheckParams();
    void PlotFringeVsDec();
    void PlotPattern(double hpbw, double baselineM, double decDeg, double freqMHz,
                     bool phaseSwitching, double beamWidths);

    QLineEdit *TxtBaseline = nullptr;
    QRadioButton *Optmeters = nullptr;
    QRadioButton *Optfeet = nullptr;
    QLineEdit *TxtWavelength = nullptr;
    QLineEdit *TxtFreq = nullptr;
    QLineEdit *TxtDEC = nullptr;
    QLineEdit *TxtFringeRate = nullptr;
    QRadioButton *OptSec = nullptr;
    QRadioButton *OptMin = nullptr;
    QRadioButton *optPhase = nullptr;
    QRadioButton *optAdding = nullptr;
    QLineEdit *txtBW = nullptr;
    QLineEdit *txtNumBeamWidths = nullptr;
    QLabel *LBLmaxDec = nullptr;
    PictureBox *Pic1 = nullptr;
    QPushButton *cmdCalculate = nullptr;
    QPushButton *cmdPlot = nullptr;
    QPushButton *cmdPlotPattern = nullptr;

    bool patternFlag() const { return m_pattern; }
    // What the last plot drew.
    const PlanningTools::Plot &plot() const { return m_plot; }

private:
    void calculate();
    void plotPeriod();
    double baselineMetres() const;
    bool m_pattern = false;
    PlanningTools::Plot m_plot;
};
