/*
 * Shows one source's flux against frequency in a window of its own, with a readout that follows
 * the mouse. The open functions at the end create the window, show it and pass the data to
 * PlotSrc, which has FluxPlot::plotSource build the plot and then draws it. The flux unit given to
 * PlotSrc is kept, because later mouse movements need it to word the readout.
 */
#include "observing/FormPlotFlux.h"

#include "observing/PlotDrawing.h"
#include "platform/Prompter.h"
#include "toolwindow/PictureBox.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

FormPlotFlux::FormPlotFlux(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Flux vs Frequency"));
    // Closing the window deletes it, so a pointer returned by openFluxPlot is no longer valid
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);

    LBLName = new QLabel;
    QFont big = LBLName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    LBLName->setFont(big);
    LBLName->setAlignment(Qt::AlignCenter);
    layout->addWidget(LBLName);

    Pic1 = new PictureBox;
    Pic1->setMinimumSize(420, 320);
    Pic1->BackColor = Qt::white;
    Pic1->Cls();
    layout->addWidget(Pic1, 1);

    // The pulsar note is a child of the picture and lies on top of it outside any layout, which is
    // why it gets a fixed position. It stays hidden until PlotSrc is given a pulsar.
    LBLpsr =
        new QLabel(QStringLiteral("Many Pulsars have spectra that decrease below 100 MHz"), Pic1);
    LBLpsr->setStyleSheet(QStringLiteral("color: rgb(255, 255, 128); background: transparent;"));
    LBLpsr->setWordWrap(true);
    LBLpsr->setGeometry(4, 40, 90, 120);
    LBLpsr->hide();

    auto *under = new QHBoxLayout;
    // The texts at both ends of the axis are fixed; PlotSrc doesn't change them.
    LBLLoF = new QLabel(QStringLiteral("20"));
    LBLXY = new QLabel;
    LBLXY->setAlignment(Qt::AlignCenter);
    LBLFHi = new QLabel(QStringLiteral("5000"));
    under->addWidget(LBLLoF);
    under->addWidget(LBLXY, 1);
    under->addWidget(LBLFHi);
    layout->addLayout(under);

    LBLS = new QLabel;
    layout->addWidget(LBLS);
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    layout->addWidget(cmdClose, 0, Qt::AlignRight);

    mnuPicPop = new QMenu(this);
    mnuCopyText = mnuPicPop->addAction(QStringLiteral("Copy Flux/Freq text to Clipboard"));

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(Pic1, &PictureBox::MouseMove, this,
            [this](double x, double y, Qt::MouseButtons) { Pic1_MouseMove(x, y); });
    connect(Pic1, &PictureBox::MouseDown, this, [this](double, double, Qt::MouseButton button) {
        // The menu needs a screen position, so the cursor is asked instead of using the picture
        // coordinates from the signal.
        if (button == Qt::RightButton)
            mnuPicPop->popup(QCursor::pos());
    });
    connect(mnuCopyText, &QAction::triggered, this, &FormPlotFlux::mnuCopyText_Click);
}

void FormPlotFlux::PlotSrc(const std::array<double, 10> &frequencies,
                           const std::array<double, 10> &fluxes, const QString &name, double alpha,
                           bool pulsar, bool millijansky)
{
    m_millijansky = millijansky;
    LBLName->setText(name.trimmed());
    FluxPlot::Source source;
    source.frequencies = frequencies;
    source.fluxes = fluxes;
    source.name = name;
    source.alpha = alpha;
    source.pulsar = pulsar;
    source.millijansky = millijansky;
    const FluxPlot::Result result = FluxPlot::plotSource(source);
    m_plot = result.plot;
    PlanningTools::drawPlot(*Pic1, m_plot);
    LBLS->setText(result.spectralIndexText);
    LBLpsr->setVisible(pulsar);
}

void FormPlotFlux::Pic1_MouseMove(double x, double y)
{
    LBLXY->setText(FluxPlot::readoutText(x, y, m_millijansky));
}

void FormPlotFlux::mnuCopyText_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Copies the last readout as it stands in the label, so the user points at a spot first and
    // then opens the menu.
    clipboard->setText(LBLXY->text());
}

namespace FluxPlot {

FormPlotFlux *openFluxPlot(const std::array<double, 10> &frequencies,
                           const std::array<double, 10> &fluxes, const QString &name, double alpha,
                           bool pulsar, bool millijansky, QWidget *parent)
{
    auto *window = new FormPlotFlux(parent);
    // With the window shown first, the layout has given Pic1 its size by the time PlotSrc draws.
    window->show();
    window->PlotSrc(frequencies, fluxes, name, alpha, pulsar, millijansky);
    return window;
}

// Puts the 400 and 1400 MHz fluxes into the tables before plotting. The arrays are taken by value,
// so the caller's tables don't change. Returns nullptr, after a message, when neither flux is
// above 0.
FormPlotFlux *openPulsarFluxPlot(std::array<double, 10> frequencies, std::array<double, 10> fluxes,
                                 const QString &name, double S400, double S1400, double alpha,
                                 QWidget *parent)
{
    if (S400 > 0.0) {
        // The known values fill the tables from the front without a gap. Both fluxes take entries
        // 0 and 1; a 1400 MHz flux alone takes entry 0. The other entries stay as passed in.
        frequencies[0] = 400.0;
        fluxes[0] = S400;
        if (S1400 > 0.0) {
            frequencies[1] = 1400.0;
            fluxes[1] = S1400;
        }
    } else if (S1400 > 0.0) {
        frequencies[0] = 1400.0;
        fluxes[0] = S1400;
    } else {
        Platform::prompter().message(QStringLiteral("Not enough data to plot flux."));
        return nullptr;
    }
    // The two flags mark the source as a pulsar and its fluxes as millijansky.
    return openFluxPlot(frequencies, fluxes, name, alpha, true, true, parent);
}

} // namespace FluxPlot
