#include "control_point/Form1.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ControlPoint {

namespace {

QLineEdit *box(bool readOnly = true)
{
    auto *e = new QLineEdit;
    e->setReadOnly(readOnly);
    e->setMinimumWidth(80);
    return e;
}

QString lampStyle(Lamp lamp)
{
    switch (lamp) {
    case Lamp::Green:
        return QStringLiteral("background:#00ff00;border-radius:7px;");
    case Lamp::Red:
        return QStringLiteral("background:#ff0000;border-radius:7px;");
    case Lamp::Black:
        break;
    }
    return QStringLiteral("background:#000000;border-radius:7px;");
}

void setText(QLineEdit *e, const QString &text)
{
    if (e->text() != text && !e->hasFocus())
        e->setText(text);
}

} // namespace

Form1::Form1(Core &core, QWidget *parent) : QMainWindow(parent), m_core(core)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(core.caption().isEmpty() ? QStringLiteral("Horizel Telescope Control Point")
                                            : core.caption());

    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->addAction(QStringLiteral("&Load Telescope"), this,
                       [this] { m_core.mnuLoadTelescope_Click(); });
    mnuUnloadTelescope = mnuFile->addAction(QStringLiteral("&Unload Telescope"), this,
                                            [this] { m_core.mnuUnloadTelescope_Click(); });
    mnuFile->addSeparator();
    mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { m_core.mnuExit_Click(); });

    QMenu *mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuLoadTelescopeOnStartUp =
        mnuOptions->addAction(QStringLiteral("&Load Telescope on Start Up"));
    mnuLoadTelescopeOnStartUp->setCheckable(true);
    connect(mnuLoadTelescopeOnStartUp, &QAction::triggered, this,
            [this] { m_core.mnuLoadTelescopeOnStartUp_Click(); });
    mnuStartMinimized = mnuOptions->addAction(QStringLiteral("Start Minimi&zed"));
    mnuStartMinimized->setCheckable(true);
    connect(mnuStartMinimized, &QAction::triggered, this, [this] {
        m_core.StartMinimized = !m_core.StartMinimized;
        saveFlag(QStringLiteral("StartMinimized"), m_core.StartMinimized);
        refresh();
    });
    mnuRemoteShutDown = mnuOptions->addAction(QStringLiteral("Allow Remote Shut Down"));
    mnuRemoteShutDown->setCheckable(true);
    connect(mnuRemoteShutDown, &QAction::triggered, this, [this] {
        m_core.RemoteShutDownAllowed = !m_core.RemoteShutDownAllowed;
        saveFlag(QStringLiteral("RemoteShutDownAllowed"), m_core.RemoteShutDownAllowed);
        refresh();
    });
    mnuManualMove = menuBar()->addMenu(QStringLiteral("Manual Move"));

    auto *central = new QWidget;
    auto *top = new QVBoxLayout(central);

    auto *names = new QHBoxLayout;
    LBLTelName = new QLabel;
    LBLDriverName = new QLabel;
    LBLDriverID = new QLabel;
    names->addWidget(LBLTelName);
    names->addWidget(LBLDriverName);
    names->addWidget(LBLDriverID);
    names->addStretch();
    top->addLayout(names);

    auto *positions = new QGroupBox(QStringLiteral("Antenna"));
    auto *grid = new QGridLayout(positions);
    grid->addWidget(new QLabel(QStringLiteral("AZ")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("EL")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Actual")), 1, 0);
    grid->addWidget(txtAZ = box(), 1, 1);
    grid->addWidget(txtEL = box(), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Requested")), 2, 0);
    grid->addWidget(txtAZin = box(false), 2, 1);
    grid->addWidget(txtELin = box(false), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Allowed error")), 3, 0);
    grid->addWidget(txtAZErr = box(false), 3, 1);
    grid->addWidget(txtELerr = box(false), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("RA / Dec")), 4, 0);
    grid->addWidget(txtRA = box(), 4, 1);
    grid->addWidget(txtDECL = box(), 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Target RA / Dec")), 5, 0);
    grid->addWidget(txtRAin = box(), 5, 1);
    grid->addWidget(txtDECLin = box(), 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Limits AZ high/low")), 6, 0);
    grid->addWidget(txtLimitAZHigh = box(), 6, 1);
    grid->addWidget(txtLimitAZlow = box(), 6, 2);
    grid->addWidget(new QLabel(QStringLiteral("Limits EL high/low")), 7, 0);
    grid->addWidget(txtLimitELhigh = box(), 7, 1);
    grid->addWidget(txtLimitELlow = box(), 7, 2);
    ShapeMoving = new QLabel;
    ShapeMoving->setFixedSize(14, 14);
    grid->addWidget(new QLabel(QStringLiteral("Moving")), 8, 0);
    grid->addWidget(ShapeMoving, 8, 1);
    LBLLat = new QLabel;
    LBLLng = new QLabel;
    grid->addWidget(LBLLat, 9, 1);
    grid->addWidget(LBLLng, 9, 2);
    top->addWidget(positions);

    auto *run = new QHBoxLayout;
    Shape1 = new QLabel;
    Shape1->setFixedSize(14, 14);
    LBLRunning = new QLabel;
    LBLtaskNum = new QLabel;
    cmdRunTasks = new QPushButton(QStringLiteral("Run Tasks"));
    cmdStopTasks = new QPushButton(QStringLiteral("Stop Tasks"));
    connect(cmdStopTasks, &QPushButton::clicked, this, [this] { m_core.cmdStopTasks_Click(); });
    run->addWidget(Shape1);
    run->addWidget(LBLRunning);
    run->addWidget(new QLabel(QStringLiteral("Task")));
    run->addWidget(LBLtaskNum);
    run->addWidget(new QLabel(QStringLiteral("Start UT")));
    run->addWidget(txtStartUT = box());
    run->addWidget(new QLabel(QStringLiteral("Stop UT")));
    run->addWidget(txtStopUT = box());
    run->addWidget(cmdRunTasks);
    run->addWidget(cmdStopTasks);
    top->addLayout(run);

    txtStatus = box();
    top->addWidget(txtStatus);
    LBLS = new QLabel;
    LBLLR = new QLabel;
    top->addWidget(LBLS);
    top->addWidget(LBLLR);
    setCentralWidget(central);

    connect(txtAZin, &QLineEdit::returnPressed, this,
            [this] { m_core.txtAZin_Enter(txtAZin->text()); });
    connect(txtELin, &QLineEdit::returnPressed, this,
            [this] { m_core.txtELin_Enter(txtELin->text()); });
    const auto errorsEdited = [this] {
        m_core.setAllowedErrorTexts(txtAZErr->text(), txtELerr->text());
    };
    connect(txtAZErr, &QLineEdit::editingFinished, this, errorsEdited);
    connect(txtELerr, &QLineEdit::editingFinished, this, errorsEdited);

    // Many changes can come in one burst; the window repaints once for them.
    auto *repaint = new QTimer(this);
    repaint->setSingleShot(true);
    repaint->setInterval(0);
    connect(repaint, &QTimer::timeout, this, &Form1::refresh);
    connect(&m_core, &Core::panelChanged, repaint, qOverload<>(&QTimer::start));
    connect(&m_core, &Core::exitRequested, this, &QWidget::close);
    connect(&m_core, &Core::minimizeRequested, this, &QWidget::showMinimized);
    refresh();
}

void Form1::refresh()
{
    const Panel &p = m_core.panel();
    LBLS->setText(p.LBLS);
    LBLLR->setText(p.LBLLR);
    LBLTelName->setText(p.LBLTelName);
    LBLDriverName->setText(p.LBLDriverName);
    LBLDriverID->setText(p.LBLDriverID);
    LBLLat->setText(p.LBLLat);
    LBLLng->setText(p.LBLLng);
    LBLRunning->setText(p.LBLRunning);
    LBLtaskNum->setText(p.LBLtaskNum);
    setText(txtAZ, p.txtAZ);
    setText(txtEL, p.txtEL);
    setText(txtAZin, p.txtAZin);
    setText(txtELin, p.txtELin);
    setText(txtRA, p.txtRA);
    setText(txtDECL, p.txtDECL);
    setText(txtRAin, p.txtRAin);
    setText(txtDECLin, p.txtDECLin);
    setText(txtAZErr, p.txtAZErr);
    setText(txtELerr, p.txtELerr);
    setText(txtStartUT, p.txtStartUT);
    setText(txtStopUT, p.txtStopUT);
    setText(txtStatus, p.txtStatus);
    const auto limit = [](QLineEdit *e, const QString &text, bool on) {
        setText(e, text);
        e->setToolTip(text);
        e->setStyleSheet(on ? QStringLiteral("background:#ff0000;")
                            : QStringLiteral("background:#000000;color:#ffffff;"));
    };
    limit(txtLimitAZHigh, p.txtLimitAZHigh, p.limitAZHighOn);
    limit(txtLimitAZlow, p.txtLimitAZlow, p.limitAZLowOn);
    limit(txtLimitELhigh, p.txtLimitELhigh, p.limitELHighOn);
    limit(txtLimitELlow, p.txtLimitELlow, p.limitELLowOn);
    ShapeMoving->setStyleSheet(lampStyle(p.ShapeMoving));
    Shape1->setStyleSheet(lampStyle(p.Shape1));
    cmdRunTasks->setVisible(p.cmdRunTasksVisible);
    cmdStopTasks->setVisible(p.cmdStopTasksVisible);
    mnuUnloadTelescope->setVisible(p.mnuUnloadTelescopeVisible);
    mnuManualMove->setEnabled(p.mnuManualMoveEnabled);
    mnuLoadTelescopeOnStartUp->setChecked(m_core.LoadTelescopeOnStartUp);
    mnuStartMinimized->setChecked(m_core.StartMinimized);
    mnuRemoteShutDown->setChecked(m_core.RemoteShutDownAllowed);
    if (!m_core.caption().isEmpty())
        setWindowTitle(m_core.caption());
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        m_core.shutDown();
    }
    event->accept();
}

} // namespace ControlPoint
