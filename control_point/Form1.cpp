#include "control_point/Form1.h"
#include "control_point/FormNetwork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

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

// A read-only box that answers a double-click.
class DoubleClickBox : public QLineEdit
{
public:
    explicit DoubleClickBox(std::function<void()> onDoubleClick)
        : m_onDoubleClick(std::move(onDoubleClick))
    {
        setReadOnly(true);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

// A box shows what the control point holds, focused or not. Only a value the operator is
// typing and has not given to a command yet is left alone (Form1::showValue).
void setText(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

// Setting a style sheet re-polishes the widget and repaints it even when the sheet is the
// same, which would cost every refresh a repaint of the boxes and lamps: set changes only.
void setSheet(QWidget *w, const QString &sheet)
{
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

// The window's body. It asks for room to show all of itself; where the screen is smaller
// it scrolls, so the window never has to be taller than the screen it opens on.
class BodyArea : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        // Room for the vertical scroll bar too, so that a body that scrolls in height needs
        // no second bar for its width.
        const int bar = verticalScrollBar()->sizeHint().width();
        return widget()->sizeHint() + QSize(frame + bar, frame);
    }
};

} // namespace

Form1::Form1(Core &core, QWidget *parent) : QMainWindow(parent), m_core(core)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(core.caption().isEmpty() ? QStringLiteral("Horizel Telescope Control Point")
                                            : core.caption());

    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuLoadTelescope = mnuFile->addAction(QStringLiteral("&Load Telescope"), this,
                                          [this] { m_core.mnuLoadTelescope_Click(); });
    mnuUnloadTelescope = mnuFile->addAction(QStringLiteral("&Unload Telescope"), this,
                                            [this] { m_core.mnuUnloadTelescope_Click(); });
    mnuFile->addAction(QStringLiteral("Load &Tasks"), this,
                       [this] { m_core.mnuLoadTasks_Click(); });
    mnuFile->addAction(QStringLiteral("Sa&ve Tasks"), this, [this] { m_core.SaveTasks(); });
    mnuFile->addAction(QStringLiteral("View Log"), this, [this] { m_core.mnuViewLog_Click(); });
    mnuFile->addSeparator();
    mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { m_core.mnuExit_Click(); });
    menuBar()->addAction(QStringLiteral("&Network"), this, [this] {
        FormNetwork dialog(m_core, this);
        dialog.exec();
    });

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
    mnuKeepLog = mnuOptions->addAction(QStringLiteral("&Keep Log"));
    mnuKeepLog->setCheckable(true);
    connect(mnuKeepLog, &QAction::triggered, this, [this] { m_core.mnuKeepLog_Click(); });
    mnuPause =
        menuBar()->addAction(QStringLiteral("&Pause"), this, [this] { m_core.mnuPause_Click(); });
    mnuManualMove = menuBar()->addMenu(QStringLiteral("Manual Move"));
    // A manual move takes exactly what the requested-position boxes show; what was typed
    // into them is given to the move, and from then on they show the control point's values.
    const auto manual = [this](void (Core::*move)()) {
        return [this, move] {
            m_core.setRequestedBoxes(txtAZin->text(), txtELin->text(), txtRAin->text(),
                                     txtDECLin->text());
            for (QLineEdit *e : {txtAZin, txtELin, txtRAin, txtDECLin})
                m_typed.remove(e);
            (m_core.*move)();
        };
    };
    mnuMoveAZ =
        mnuManualMove->addAction(QStringLiteral("A&Z ONLY"), this, manual(&Core::mnuMoveAZ_Click));
    mnuMoveEL =
        mnuManualMove->addAction(QStringLiteral("&EL ONLY"), this, manual(&Core::mnuMoveEL_Click));
    mnuManualAZEL =
        mnuManualMove->addAction(QStringLiteral("&AZEL"), this, manual(&Core::mnuManualAZEL_Click));
    mnuManualMove->addAction(QStringLiteral("&RADEC"), this, manual(&Core::mnuManualRADEC_Click));
    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->addAction(QStringLiteral("&Help"), this, [this] { m_core.mnuHelpPages_Click(); });
    mnuHelp->addAction(QStringLiteral("&About"), this, [this] {
        FormAbout about(this);
        about.exec();
    });

    auto *central = new QWidget;
    auto *top = new QVBoxLayout(central);
    // The antenna and its tasks on the left, the strip chart's parameters and talk on the
    // right: in one column the window would be taller than many screens.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;

    auto *names = new QHBoxLayout;
    LBLTelName = new QLabel;
    LBLDriverName = new QLabel;
    LBLDriverID = new QLabel;
    names->addWidget(LBLTelName);
    names->addWidget(LBLDriverName);
    names->addWidget(LBLDriverID);
    names->addStretch();
    top->addLayout(names);
    top->addLayout(columns);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *positions = new QGroupBox(QStringLiteral("Antenna"));
    auto *grid = new QGridLayout(positions);
    grid->addWidget(new QLabel(QStringLiteral("AZ")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("EL")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Actual")), 1, 0);
    grid->addWidget(txtAZ = box(), 1, 1);
    grid->addWidget(txtEL = box(), 1, 2);
    txtAZ->setObjectName(QStringLiteral("txtAZ"));
    txtEL->setObjectName(QStringLiteral("txtEL"));
    grid->addWidget(new QLabel(QStringLiteral("Requested")), 2, 0);
    grid->addWidget(txtAZin = box(false), 2, 1);
    grid->addWidget(txtELin = box(false), 2, 2);
    txtAZin->setObjectName(QStringLiteral("txtAZin"));
    txtELin->setObjectName(QStringLiteral("txtELin"));
    grid->addWidget(new QLabel(QStringLiteral("Allowed error")), 3, 0);
    grid->addWidget(txtAZErr = box(false), 3, 1);
    grid->addWidget(txtELerr = box(false), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("RA / Dec")), 4, 0);
    grid->addWidget(txtRA = box(), 4, 1);
    grid->addWidget(txtDECL = box(), 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Target RA / Dec")), 5, 0);
    grid->addWidget(txtRAin = box(false), 5, 1);
    grid->addWidget(txtDECLin = box(false), 5, 2);
    txtRAin->setObjectName(QStringLiteral("txtRAin"));
    txtDECLin->setObjectName(QStringLiteral("txtDECLin"));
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
    LBLLat->setObjectName(QStringLiteral("LBLLat"));
    LBLLng->setObjectName(QStringLiteral("LBLLng"));
    grid->addWidget(LBLLat, 9, 1);
    grid->addWidget(LBLLng, 9, 2);
    left->addWidget(positions);

    auto *run = new QHBoxLayout;
    Shape1 = new QLabel;
    Shape1->setFixedSize(14, 14);
    LBLRunning = new QLabel;
    LBLtaskNum = new QLabel;
    cmdRunTasks = new QPushButton(QStringLiteral("Run Tasks"));
    cmdStopTasks = new QPushButton(QStringLiteral("Stop Tasks"));
    connect(cmdStopTasks, &QPushButton::clicked, this, [this] {
        m_core.operatorCommand();
        m_core.cmdStopTasks_Click();
    });
    connect(cmdRunTasks, &QPushButton::clicked, this, [this] { m_core.cmdRunTasks_Click(); });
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
    left->addLayout(run);

    auto *tasks = new QGroupBox(QStringLiteral("Tasks"));
    auto *tg = new QGridLayout(tasks);
    const auto combo = [](const QStringList &items) {
        auto *c = new QComboBox;
        c->addItems(items);
        return c;
    };
    ComboType = combo(Core::typeItems());
    ComboPlanetNum = combo(Core::objectItems());
    ComboPlanetNum->setEditable(true);
    ComboStartType = combo(Core::startTypeItems());
    ComboStopType = combo(Core::stopTypeItems());
    tg->addWidget(new QLabel(QStringLiteral("Type")), 0, 0);
    tg->addWidget(ComboType, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Object")), 0, 2);
    tg->addWidget(ComboPlanetNum, 0, 3);
    tg->addWidget(new QLabel(QStringLiteral("Start Type")), 1, 0);
    tg->addWidget(ComboStartType, 1, 1);
    tg->addWidget(new QLabel(QStringLiteral("Start Val")), 1, 2);
    tg->addWidget(txtStartVal = box(), 1, 3);
    tg->addWidget(new QLabel(QStringLiteral("Stop Type")), 2, 0);
    tg->addWidget(ComboStopType, 2, 1);
    tg->addWidget(new QLabel(QStringLiteral("Stop Val")), 2, 2);
    tg->addWidget(txtStopVal = box(), 2, 3);
    tg->addWidget(new QLabel(QStringLiteral("RA            DEC")), 3, 0);
    tg->addWidget(txtManualRA = box(), 3, 1);
    tg->addWidget(txtManualDec = box(), 3, 2);
    tg->addWidget(new QLabel(QStringLiteral("EL            AZ")), 4, 0);
    tg->addWidget(txtManualEL = box(), 4, 1);
    tg->addWidget(TxtManualAZ = box(), 4, 2);
    tg->addWidget(chkNoWait = new QCheckBox(QStringLiteral("No Wait")), 5, 0);
    auto *cmdTaskUp = new QPushButton(QStringLiteral("up"));
    auto *cmdTaskDown = new QPushButton(QStringLiteral("dwn"));
    connect(cmdTaskUp, &QPushButton::clicked, this, [this] { m_core.cmdTaskUp_Click(); });
    connect(cmdTaskDown, &QPushButton::clicked, this, [this] { m_core.cmdTaskDown_Click(); });
    tg->addWidget(cmdTaskUp, 5, 1);
    tg->addWidget(cmdTaskDown, 5, 2);
    connect(ComboType, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { m_core.ComboType_Click(index); });
    left->addWidget(tasks);
    left->addStretch();

    auto *Frame1 = new QGroupBox(QStringLiteral("Trendmill Automation Parameters"));
    auto *fg = new QGridLayout(Frame1);
    fg->addWidget(chkRunTrendmill = new QCheckBox(QStringLiteral("Run Trendmill for this task.")),
                  0, 0, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Admin IP:")), 1, 0);
    fg->addWidget(txtTMIP = box(), 1, 1);
    fg->addWidget(new QLabel(QStringLiteral("Admin Port:")), 2, 0);
    fg->addWidget(txtTMport = box(), 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("Admin PW:")), 3, 0);
    fg->addWidget(txtTMPW = box(), 3, 1);
    fg->addWidget(new QLabel(QStringLiteral("Profile File:")), 4, 0);
    fg->addWidget(txtTMProfile = box(), 4, 1);
    fg->addWidget(chkTMServerMode = new QCheckBox(QStringLiteral("Run in Server Mode")), 5, 0);
    fg->addWidget(chkTMPublish = new QCheckBox(QStringLiteral("Publish")), 5, 1);
    fg->addWidget(chkStopChart = new QCheckBox(QStringLiteral("Stop chart when task ends.")), 6, 0);
    fg->addWidget(chkRA = new QCheckBox, 7, 0);
    fg->addWidget(chkDec = new QCheckBox, 7, 1);
    fg->addWidget(chkAZ = new QCheckBox, 8, 0);
    fg->addWidget(chkALT = new QCheckBox, 8, 1);
    for (QCheckBox *c : {chkNoWait, chkRunTrendmill, chkTMServerMode, chkTMPublish, chkStopChart,
                         chkRA, chkDec, chkAZ, chkALT})
        c->setEnabled(false); // the panel only shows
    right->addWidget(Frame1);

    auto *FrameTM = new QGroupBox(QStringLiteral("Trendmill Communication"));
    auto *tmLayout = new QVBoxLayout(FrameTM);
    txtTM = new QPlainTextEdit;
    txtTM->setObjectName(QStringLiteral("txtTM"));
    txtTM->setReadOnly(true);
    txtTM->setMaximumHeight(120);
    chkSaveTMLog = new QCheckBox(QStringLiteral("Save"));
    connect(chkSaveTMLog, &QCheckBox::toggled, this,
            [this](bool ticked) { m_core.chkSaveTMLog_Click(ticked); });
    tmLayout->addWidget(txtTM);
    tmLayout->addWidget(chkSaveTMLog);
    right->addWidget(FrameTM);
    right->addStretch();

    txtWind = new DoubleClickBox([this] { m_core.txtWind_DblClick(); });
    txtWind->setObjectName(QStringLiteral("txtWind"));
    txtWind->setToolTip(QStringLiteral("Double-click to switch the wind-speed poller on or off."));
    top->addWidget(txtWind);

    txtStatus = box();
    top->addWidget(txtStatus);
    auto *body = new BodyArea;
    body->setObjectName(QStringLiteral("body"));
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setWidget(central);
    setCentralWidget(body);

    // The status lines stand at the window's foot, outside the scrolling body: the last
    // word of the control point (a stop error, a port it cannot listen on) is always seen.
    LBLS = new QLabel;
    LBLLR = new QLabel;
    LBLS->setObjectName(QStringLiteral("LBLS"));
    LBLLR->setObjectName(QStringLiteral("LBLLR"));
    auto *foot = new QWidget;
    auto *footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(0, 0, 0, 0);
    footLayout->setSpacing(0);
    footLayout->addWidget(LBLS);
    footLayout->addWidget(LBLLR);
    statusBar()->addWidget(foot, 1);
    statusBar()->setSizeGripEnabled(false);

    // A box the operator types into keeps the typed text until a command takes it (Enter,
    // a manual move, leaving an allowed-error box); the clock's refresh does not overwrite it.
    for (QLineEdit *e : {txtAZin, txtELin, txtRAin, txtDECLin, txtAZErr, txtELerr})
        connect(e, &QLineEdit::textEdited, this, [this, e] { m_typed.insert(e); });
    connect(txtAZin, &QLineEdit::returnPressed, this, [this] {
        m_typed.remove(txtAZin);
        m_core.txtAZin_Enter(txtAZin->text());
    });
    connect(txtELin, &QLineEdit::returnPressed, this, [this] {
        m_typed.remove(txtELin);
        m_core.txtELin_Enter(txtELin->text());
    });
    const auto errorsEdited = [this] {
        m_typed.remove(txtAZErr);
        m_typed.remove(txtELerr);
        m_core.setAllowedErrorTexts(txtAZErr->text(), txtELerr->text());
    };
    connect(txtAZErr, &QLineEdit::editingFinished, this, errorsEdited);
    connect(txtELerr, &QLineEdit::editingFinished, this, errorsEdited);

    // The panel changes with every client command and driver report, far more often than
    // a screen can show. The window catches up once a frame: the first change starts the
    // frame, the changes behind it ride along, and the refresh at its end shows the panel
    // as it is then, so the last value always shows. A steady stream of changes never
    // postpones the refresh, as restarting the timer on each change would.
    m_frame = new QTimer(this);
    m_frame->setObjectName(QStringLiteral("frameTimer"));
    m_frame->setSingleShot(true);
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, &Form1::refresh);
    connect(&m_core, &Core::panelChanged, this, [this] {
        if (!m_frame->isActive())
            m_frame->start();
    });
    connect(&m_core, &Core::exitRequested, this, &QWidget::close);
    connect(&m_core, &Core::minimizeRequested, this, &QWidget::showMinimized);
    refresh();
}

void Form1::refresh()
{
    const Panel &p = m_core.panel();
    LBLS->setText(m_core.statusLine());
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
    showValue(txtAZin, p.txtAZin);
    showValue(txtELin, p.txtELin);
    setText(txtRA, p.txtRA);
    setText(txtDECL, p.txtDECL);
    showValue(txtRAin, p.txtRAin);
    showValue(txtDECLin, p.txtDECLin);
    showValue(txtAZErr, p.txtAZErr);
    showValue(txtELerr, p.txtELerr);
    setText(txtStartUT, p.txtStartUT);
    setText(txtStopUT, p.txtStopUT);
    setText(txtStatus, p.txtStatus);
    const auto limit = [](QLineEdit *e, const QString &text, bool on) {
        setText(e, text);
        if (e->toolTip() != text)
            e->setToolTip(text);
        setSheet(e, on ? QStringLiteral("background:#ff0000;")
                       : QStringLiteral("background:#000000;color:#ffffff;"));
    };
    limit(txtLimitAZHigh, p.txtLimitAZHigh, p.limitAZHighOn);
    limit(txtLimitAZlow, p.txtLimitAZlow, p.limitAZLowOn);
    limit(txtLimitELhigh, p.txtLimitELhigh, p.limitELHighOn);
    limit(txtLimitELlow, p.txtLimitELlow, p.limitELLowOn);
    ComboType->setCurrentIndex(p.ComboTypeIndex);
    ComboPlanetNum->setEditText(p.ComboPlanetNum);
    ComboPlanetNum->setEnabled(p.ComboPlanetNumEnabled);
    ComboStartType->setCurrentIndex(p.ComboStartTypeIndex);
    ComboStopType->setCurrentIndex(p.ComboStopTypeIndex);
    setText(txtStartVal, p.txtStartVal);
    setText(txtStopVal, p.txtStopVal);
    setText(txtManualRA, p.txtManualRA);
    setText(txtManualDec, p.txtManualDec);
    setText(txtManualEL, p.txtManualEL);
    setText(TxtManualAZ, p.TxtManualAZ);
    chkNoWait->setChecked(p.chkNoWait);
    chkRunTrendmill->setChecked(p.chkRunTrendmill);
    setText(txtTMIP, p.txtTMIP);
    setText(txtTMport, p.txtTMport);
    setText(txtTMPW, p.txtTMPW);
    setText(txtTMProfile, p.txtTMProfile);
    chkTMServerMode->setChecked(p.chkTMServerMode);
    chkTMPublish->setChecked(p.chkTMPublish);
    chkStopChart->setChecked(p.chkStopChart);
    chkRA->setText(p.chkRACaption);
    chkRA->setChecked(p.chkRA);
    chkDec->setText(p.chkDecCaption);
    chkDec->setChecked(p.chkDec);
    chkAZ->setText(p.chkAZCaption);
    chkAZ->setChecked(p.chkAZ);
    chkALT->setText(p.chkALTCaption);
    chkALT->setChecked(p.chkALT);
    if (m_shownTM != p.txtTM) {
        m_shownTM = p.txtTM;
        QString text = p.txtTM;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        txtTM->setPlainText(text);
        txtTM->moveCursor(QTextCursor::End);
    }
    chkSaveTMLog->setChecked(p.chkSaveTMLog);
    setText(txtWind, p.txtWind);
    mnuKeepLog->setChecked(m_core.KeepLog());
    setSheet(ShapeMoving, lampStyle(p.ShapeMoving));
    setSheet(Shape1, lampStyle(p.Shape1));
    cmdRunTasks->setVisible(p.cmdRunTasksVisible);
    cmdStopTasks->setVisible(p.cmdStopTasksVisible);
    mnuLoadTelescope->setEnabled(!m_core.loading());
    mnuUnloadTelescope->setVisible(p.mnuUnloadTelescopeVisible);
    mnuManualMove->setEnabled(p.mnuManualMoveEnabled);
    mnuMoveAZ->setEnabled(p.mnuMoveAZEnabled);
    mnuMoveEL->setEnabled(p.mnuMoveELEnabled);
    mnuManualAZEL->setEnabled(p.mnuManualAZELEnabled);
    mnuPause->setText(p.mnuPauseCaption);
    mnuLoadTelescopeOnStartUp->setChecked(m_core.LoadTelescopeOnStartUp);
    mnuStartMinimized->setChecked(m_core.StartMinimized);
    mnuRemoteShutDown->setChecked(m_core.RemoteShutDownAllowed);
    if (!m_core.caption().isEmpty())
        setWindowTitle(m_core.caption());
}

void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_fitted) {
        m_fitted = true;
        fitToScreen();
    }
}

void Form1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window system has put its frame around the window: the fit is made again with the
    // frame it really has.
    if (m_frameAssumed && frameGeometry().size() != geometry().size()) {
        m_frameAssumed = false;
        fitToScreen();
    }
}

QSize Form1::assumedFrame() const
{
    // A title bar as tall as the style draws one (and no lower than a line of the window's
    // text needs), and a thin border.
    const int title = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                               fontMetrics().height() + 8);
    const int border =
        std::max(style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this), 1);
    return {2 * border, title + 2 * border};
}

void Form1::fitToScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect room = shownOn->availableGeometry();
    // The title bar and borders, as far as the window system has told them yet. Many tell
    // them only after the window shows, and then put the frame around the size asked for:
    // until they have, a frame is assumed, so that the window's foot (its status lines) is
    // not pushed below the screen.
    QSize frame = frameGeometry().size() - geometry().size();
    m_frameAssumed = frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint);
    if (m_frameAssumed)
        frame = assumedFrame();
    const QSize most = (room.size() - frame).expandedTo(QSize(1, 1));
    resize(sizeHint().boundedTo(most));
    // Whole on the screen: pulled back from the right and bottom edges, then from the left
    // and top ones.
    QRect outer(frameGeometry().topLeft(), size() + frame);
    if (outer.right() > room.right())
        outer.moveRight(room.right());
    if (outer.bottom() > room.bottom())
        outer.moveBottom(room.bottom());
    if (outer.left() < room.left())
        outer.moveLeft(room.left());
    if (outer.top() < room.top())
        outer.moveTop(room.top());
    move(outer.topLeft());
}

void Form1::showValue(QLineEdit *box, const QString &text)
{
    if (!m_typed.contains(box))
        setText(box, text);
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
