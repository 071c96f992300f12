#pragma once
// "Flux vs Frequency": the radio spectrum of one listed object on log-log axes. A new
// window opens for every "Plot Flux" command; it deletes itself when closed.
#include "observing/FluxPlot.h"

#include <QDialog>

#include <array>

class QLabel;
class QMenu;
class QPushButton;
class QAction;

class PictureBox;

class FormPlotFlux : public QDialog
{
    Q_OBJECT
public:
    explicit FormPlotFlux(QWidget *parent = nullptr);

    // Draws the plot. fluxes in mJy when millijansky is set, else in Jy.
    void PlotSrc(const std::array<double, 10> &frequencies, const std::array<double, 10> &fluxes,
                 const QString &name, double alpha, bool pulsar, bool millijansky);

    void Pic1_MouseMove(double x, double y);
    void mnuCopyText_Click();
    // What PlotSrc drew.
    const PlanningTools::Plot &plot() const { return m_plot; }

    PictureBox *Pic1 = nullptr;
    QLabel *LBLName = nullptr;
    QLabel *LBLLoF = nullptr;
    QLabel *LBLFHi = nullptr;
    QLabel *LBLXY = nullptr;
    QLabel *LBLS = nullptr;
    QLabel *LBLpsr = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenu *mnuPicPop = nullptr;
    QAction *mnuCopyText = nullptr;

private:
    bool m_millijansky = false;
    PlanningTools::Plot m_plot;
};

namespace FluxPlot {

// The "Plot Flux" command's window for one entry: a new FormPlotFlux, shown without
// waiting, with PlotSrc run on the arrays.
FormPlotFlux *openFluxPlot(const std::array<double, 10> &frequencies,
                           const std::array<double, 10> &fluxes, const QString &name, double alpha,
                           bool pulsar, bool millijansky, QWidget *parent = nullptr);

// The same for a pulsar (fluxes in mJy): 400 MHz and S400 go into slot 0 when S400 is
// above 0, 1400 MHz and S1400 into slot 1 when S1400 is above 0; without S400, 1400 MHz
// takes slot 0; with neither, "Not enough data to plot flux." is shown and no window
// opens (nullptr).
FormPlotFlux *openPulsarFluxPlot(std::array<double, 10> frequencies, std::array<double, 10> fluxes,
                                 const QString &name, double S400, double S1400, double alpha,
                                 QWidget *parent = nullptr);

} // namespace FluxPlot
