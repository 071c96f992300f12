/*
 * Runs the main window: it builds the controls and menus, passes the user's actions to a
 * FormMainCore and shows the values the core holds. Input goes from signals and eventFilter to the
 * core or its services; applyControls copies the core's state back into the widgets under the
 * m_applying flag. Widgets and menu items are kept in name tables (m_controls, m_menuItems),
 * through which later steps find them. A window starts in open(), which loads, shows and lays out
 * in that order, and ends in closeEvent, which unloads the core once and deletes the window when
 * the core is idle.
 */
#include "window/FormMain.h"

#include "labels/ActiveLabelPool.h"
#include "labels/LabelCommands.h"
#include "window/FormAbout.h"
#include "window/Layout.h"
#include "window/OpenWindows.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/ToolRowIcons.h"
#include "window/WindowDialogs.h"
#include "window/WindowImport.h"

#include "catalog/editor/FormEditSRC.h"
#include "catalog/repair/FormRepair.h"
#include "platform/SettingsStore.h"
#include "settings/MapPictures.h"
#include "settings/SettingsIO.h"
#include "settings/SettingsValues.h"
#include "settings/ViewCommands.h"
#include "skymap/DTPick.h"
#include "skymap/layers/dome/DomeWidget.h"
#include "text/CheckedNumber.h"
#include "text/WholePoint.h"
#include "web/FormHorizelNews.h"
#include "web/WebMenus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <cmath>
#include <typeinfo>

namespace Horizel {

namespace {

// Holds the factory of the whole process as a static local, so it exists from its first use on,
// whatever the start order of other statics. It is empty until open() or setServicesFactory()
// fills it.
WindowServicesFactory &processFactory()
{
    static WindowServicesFactory factory;
    return factory;
}

// Tells by the service's run-time type whether it is of the Pending class; buttons and menu items
// that depend on the service are disabled if it is. Service must be a polymorphic type, or
// dynamic_cast does not compile.
template <typename Pending, typename Service> bool isPending(Service &service)
{
    return dynamic_cast<Pending *>(&service) != nullptr;
}

// Turns a Qt key into the core's own key number. Keys outside this list give 0, which eventFilter
// takes as nothing to report, so a letter typed in a text field never reaches Form_KeyDown.
int keyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F2:
        return FormMainCore::vbKeyF2;
    case Qt::Key_F3:
        return FormMainCore::vbKeyF3;
    case Qt::Key_F4:
        return FormMainCore::vbKeyF4;
    case Qt::Key_F12:
        return FormMainCore::vbKeyF12;
    case Qt::Key_Left:
        return FormMainCore::vbKeyLeft;
    case Qt::Key_Right:
        return FormMainCore::vbKeyRight;
    case Qt::Key_Up:
        return FormMainCore::vbKeyUp;
    case Qt::Key_Down:
        return FormMainCore::vbKeyDown;
    default:
        return 0;
    }
}

// The main windows of the process, first opened first.
QList<FormMain *> mainWindows()
{
    // The list is made afresh from OpenWindows at each call, so callers that run much later, such
    // as the news hooks, work on the windows loaded at that moment and hold no pointer of their
    // own.
    QList<FormMain *> out;
    for (QWidget *w : OpenWindows::loaded()) {
        if (auto *main = qobject_cast<FormMain *>(w))
            out.append(main);
    }
    return out;
}

// The news window is one for the whole program; what it needs of the main program is
// lent once, by the first main window: the AutoNews option, and the update offer's
// close of the program, which is the first main window's Exit.
void lendToNewsWindow()
{
    // closeProgram serves as the mark that the hooks are lent: once it is set, later main windows
    // return here. The hooks are read, filled in and set back as a whole, so fields not touched
    // here keep their values.
    NewsWindowHooks hooks = FormHorizelNews::hooks();
    if (hooks.update.closeProgram)
        return;
    // The hooks capture no window, because the first main window may close while the news window
    // stays. With no main window left, the stored setting is read instead, with "True" as its
    // default, and a text parseFlag cannot read counts as on.
    hooks.autoNews = [] {
        const QList<FormMain *> windows = mainWindows();
        if (!windows.isEmpty())
            return windows.first()->core().state.settings.AutoNews;
        return SettingsValues::parseFlag(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                                              QStringLiteral("AutoNews"),
                                                              QStringLiteral("True")))
            .value_or(true);
    };
    // The option is set in each open main window, since every one has settings of its own and
    // another of them may later be the first one asked.
    hooks.setAutoNews = [](bool on) {
        for (FormMain *w : mainWindows())
            w->core().state.settings.AutoNews = on;
    };
    hooks.update.closeProgram = [] {
        const QList<FormMain *> windows = mainWindows();
        if (!windows.isEmpty())
            windows.first()->core().mnuExit_Click();
    };
    FormHorizelNews::setHooks(hooks);
}

} // namespace

// Gives the twips in one horizontal pixel: 15 at 96 dpi, 10 at 144 dpi. Without a screen, or with
// a dpi of zero or less, 96 is assumed, so callers may divide by the result.
double FormMain::twipsPerPixelX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double FormMain::twipsPerPixelY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Replaces the process factory outright, while open() takes a factory only if none is set yet.
// Windows opened afterwards are built from the new one.
void FormMain::setServicesFactory(const WindowServicesFactory &factory)
{
    processFactory() = factory;
}

// Creates a main window without a parent and runs its whole start: build, load, show, lay out. The
// window deletes itself after it closes, so the returned pointer holds only until then. An
// argument given once the process has a factory is ignored.
FormMain *FormMain::open(const WindowServicesFactory &factory)
{
    if (factory && !processFactory())
        processFactory() = factory;
    auto *window = new FormMain(processFactory());
    lendToNewsWindow();
    {
        // The window passes through sizes that are never shown before it is laid out at
        // the size it ends with: the map is drawn once, by the last layout pass below.
        struct RedrawHold
        {
            // The hold is released by the destructor, so the map gets its redraws back even when
            // Form_Load throws.
            MapService &map;
            explicit RedrawHold(MapService &m) : map(m) { map.holdRedraws(true); }
            ~RedrawHold() { map.holdRedraws(false); }
            RedrawHold(const RedrawHold &) = delete;
            RedrawHold &operator=(const RedrawHold &) = delete;
        } hold(window->core().map());
        window->core().Form_Load();
        window->applyControls();
        // show() brings resize events, and each runs layoutPass; this flag keeps those passes from
        // refreshing the view before the size is settled. It must be cleared before the last pass
        // below, or that pass would not refresh the view either.
        window->m_opening = true;
        window->show();
        // The frame may be known now that the window is shown; if not, it is applied when
        // the window system reports it.
        window->applyOuterGeometry();
        window->m_opening = false;
    }
    // This pass has to stand outside the block above: only here has the hold on redraws ended and
    // m_opening been cleared, so refreshView can draw the map at the final size.
    window->layoutPass();
    return window;
}

// Sets up the core and its signals first, then the designed size, then controls before menus. The
// menu wiring looks up buttons and pictures by name, so buildMenus needs the finished controls.
// Loading is left to open().
FormMain::FormMain(const WindowServicesFactory &factory, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    OpenWindows::startTracking();
    m_core = new FormMainCore(factory, this);
    m_core->setUi(this);
    // While the window loads, its steps change the controls many times before anyone can
    // see them: the end of the load shows them once (Form_Load's last step, and open()).
    connect(m_core, &FormMainCore::controlsChanged, this, [this] {
        if (!m_core->state.Loading)
            applyControls();
    });
    // The new window is opened without an argument and so takes the factory the process already
    // has.
    connect(m_core, &FormMainCore::newWindowRequested, this, [] { FormMain::open(); });
    connect(m_core, &FormMainCore::closeRequested, this, &QWidget::close);

    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const StartUp::TwipsRect designed = StartUp::kDesignedRect;
    // The window is still hidden, so Qt holds back the resize event until show(); layoutPass,
    // which needs the controls, is thus not reached from here. The request also stays in
    // m_wantedOuter, to be applied again once the frame is known.
    setOuterGeometry(QRect(ToInteger<int>(designed.left / tx), ToInteger<int>(designed.top / ty),
                           ToInteger<int>(designed.width / tx),
                           ToInteger<int>(designed.height / ty)));

    buildControls();
    buildMenus();
    // A filter on the application sees the events of objects in the whole program, those of other
    // windows too, which is why eventFilter compares the watched object or its window with its
    // own.
    qApp->installEventFilter(this);
    applyControls();
}

FormMain::~FormMain()
{
    // The window can outlive the application object at the end of the process, and then there is
    // nothing to take the filter from.
    if (qApp)
        qApp->removeEventFilter(this);
    // The map's pictures show what the core's map holds: they go before the core does.
    delete takeCentralWidget();
}

// Creates a named child, puts it in m_controls and gives it its designed place if Layout knows
// one. The name is the link to the later steps: control(), applyControls and layoutPass find the
// widget by it. A name used twice would leave only the second widget in the table.
template <typename T> T *FormMain::make(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    m_controls.insert(QString::fromLatin1(name), w);
    const QRect r = Layout::designRect(QString::fromLatin1(name));
    if (r.isValid())
        w->setGeometry(r);
    return w;
}

// Builds the widgets in the order they depend on each other: Pic1 must exist before the dome view
// and the lists laid on it, and the click connections come late because they look the buttons up
// by name. If the map or dome widget cannot be had, plain frames take their place, so Pic1 and
// PicSkyMap are set in either case.
void FormMain::buildControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    // Children take over this font, and the readout captions below are measured with it, so a
    // change here can change the column widths too.
    QFont small = m_client->font();
    small.setPointSizeF(8.0);
    m_client->setFont(small);
    setCentralWidget(m_client);

    // Tool row.
    DTPick = make<QDateTimeEdit>("DTPick", m_client);
    SkyMap::configureDTPick(*DTPick);
    // The user's changes reach the map; the window's own updates of the picker do not.
    connect(DTPick, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_applying)
            return;
        m_core->DTPick_Change(SkyMap::dtPickValue(*DTPick));
        // The picker already shows what the core now holds.
        m_dtPickShown = m_core->controls.DTPick;
    });
    struct ToolButton
    {
        const char *name;
        const char *toolTip;
        QStyle::StandardPixmap picture;
        const char *caption;
    };
    // A row with a caption shows that text and its picture is not read; with nullptr as caption
    // the standard icon is shown.
    const ToolButton buttons[] = {
        {"cmdUpdateSkyTime", "Press to update screen to displayed fixed time.",
         QStyle::SP_MediaPlay, nullptr},
        {"cmdTime", "Toggle between Fixed and Real Time Modes.", QStyle::SP_CustomBase,
         "Real Time"},
        {"cmdLocal", "Toggle between UT and Local Time.", QStyle::SP_CustomBase, "UT"},
        {"cmdConnectToScope", "Connect to Telescope.", QStyle::SP_DriveNetIcon, nullptr},
        {"cmdTelescope", "Display/hide telescope rotator control panel.", QStyle::SP_ComputerIcon,
         nullptr},
        {"cmdStopTracking", "Stop Tracking.", QStyle::SP_MediaStop, nullptr},
        {"cmdUndo", "Go back to last view.", QStyle::SP_ArrowBack, nullptr},
        {"cmdResetView", "Reset view to full map.", QStyle::SP_BrowserReload, nullptr},
        {"cmdManualView", "Manually set view limits.", QStyle::SP_FileDialogDetailedView, nullptr},
        {"cmdBeamChar", "Set Beam Characteristics", QStyle::SP_DialogApplyButton, nullptr},
        {"cmdListScreen", "List all objects in the current sky view.",
         QStyle::SP_FileDialogListView, nullptr},
        {"cmdBeamList", "List all objects in the beam.", QStyle::SP_FileDialogContentsView,
         nullptr},
    };
    for (const ToolButton &b : buttons) {
        auto *button = make<QPushButton>(b.name, m_client);
        button->setToolTip(QString::fromLatin1(b.toolTip));
        // A click leaves the keyboard focus where it was, for instance in the date picker or on
        // the map.
        button->setFocusPolicy(Qt::NoFocus);
        if (b.caption)
            button->setText(QString::fromLatin1(b.caption));
        else
            button->setIcon(ToolRowIcons::standardIcon(*this, b.picture));
    }
    auto *observer = make<QLabel>("LBLObserver", m_client);
    // The right button is handled at its press in eventFilter, which opens the location menu; Qt's
    // own context menu event is held off here.
    observer->setContextMenuPolicy(Qt::PreventContextMenu);
    observer->installEventFilter(this);
    // The designed 141 pixels hold the picker's date and time only in the font they were
    // drawn for: the picker takes the size its text and arrows need in the screen font,
    // and the rest of the tool row moves right by what it gained.
    const QSize pickerNeeds = DTPick->sizeHint();
    const QHash<QString, QRect> toolRow =
        Layout::toolRowRects(pickerNeeds.width(), pickerNeeds.height());
    // The names from toolRowRects are looked up without a test, so each of them must have been
    // made above.
    for (auto it = toolRow.cbegin(); it != toolRow.cend(); ++it)
        control(it.key())->setGeometry(it.value());

    // Telescope panel.
    FrameRot = make<QFrame>("FrameRot", m_client);
    FrameRot->setFrameShape(QFrame::StyledPanel);
    make<QComboBox>("cboRotStat", FrameRot);
    // The telescope's state line lies over the status list's text, leaving its arrow free.
    make<QLabel>("LBLRotStat", FrameRot)->setText(QStringLiteral("Rotator Status"));
    make<QPushButton>("cmdHideTaskList", FrameRot);
    make<QLabel>("LBLtaskNum", FrameRot);
    make<QLabel>("LBLDesired", FrameRot)->setText(QStringLiteral("Desired"));
    make<QLabel>("lblDesiredANT", FrameRot);
    make<QLineEdit>("txtMoveToALT", FrameRot);
    make<QLineEdit>("txtMoveToAZ", FrameRot);
    make<QLabel>("LBLReported", FrameRot)->setText(QStringLiteral("Reported"));
    make<QLabel>("LBLAnt", FrameRot);
    make<QLabel>("LBLAntALT", FrameRot);
    make<QLabel>("LBLAntAz", FrameRot);
    LV = make<QTreeWidget>("LV", FrameRot);
    LV->setRootIsDecorated(false);
    LV->setHeaderHidden(true);
    // The one further option of the task list: whole rows are selected.
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The map and its insets.
    QWidget *mapWidget = nullptr;
    // createMapWidget may throw or return nullptr; both end in the black frame below. Many methods
    // use Pic1 untested, so it has to point to a widget from here on.
    try {
        mapWidget = m_core->map().createMapWidget(m_client);
    } catch (...) {
        mapWidget = nullptr;
    }
    if (mapWidget) {
        mapWidget->setObjectName(QStringLiteral("Pic1"));
        m_controls.insert(QStringLiteral("Pic1"), mapWidget);
        mapWidget->setGeometry(Layout::designRect(QStringLiteral("Pic1")));
        Pic1 = mapWidget;
    } else {
        auto *blank = make<QFrame>("Pic1", m_client);
        blank->setAutoFillBackground(true);
        QPalette p = blank->palette();
        p.setColor(QPalette::Window, Qt::black);
        blank->setPalette(p);
        Pic1 = blank;
    }
    Pic1->setFocusPolicy(Qt::StrongFocus);
    pic2 = make<QWidget>("pic2", m_client);
    pic2->hide();
    pic2->lower();
    QWidget *dome = nullptr;
    try {
        dome = m_core->map().createDomeWidget(Pic1);
    } catch (...) {
        dome = nullptr;
    }
    // Only a DomeWidget is taken as the real dome view, since its own two buttons are needed. They
    // are registered under the same names as the plain buttons of the other branch, so the
    // connections below and applyControls work alike for both.
    if (auto *domeWidget = qobject_cast<SkyMap::DomeWidget *>(dome)) {
        // The dome view places itself in its corner and carries its own two buttons.
        m_realDome = true;
        PicSkyMap = domeWidget;
        PicSkyMap->setObjectName(QStringLiteral("PicSkyMap"));
        m_controls.insert(QStringLiteral("PicSkyMap"), PicSkyMap);
        domeWidget->cmdDomeSize()->setObjectName(QStringLiteral("cmdDomeSize"));
        m_controls.insert(QStringLiteral("cmdDomeSize"), domeWidget->cmdDomeSize());
        domeWidget->cmdCloseDomeView()->setObjectName(QStringLiteral("cmdCloseDomeView"));
        m_controls.insert(QStringLiteral("cmdCloseDomeView"), domeWidget->cmdCloseDomeView());
        // The window runs the two buttons' commands on its own options (DomeLarge and
        // the dome view's switch), which the map takes over at its next redraw.
        disconnect(domeWidget->cmdDomeSize(), &QToolButton::clicked, domeWidget, nullptr);
        disconnect(domeWidget->cmdCloseDomeView(), &QToolButton::clicked, domeWidget, nullptr);
    } else {
        // Here the plain frame carries two push buttons of its own. m_realDome is not set, and
        // afterDomeResize then moves the close button itself.
        PicSkyMap = make<QFrame>("PicSkyMap", Pic1);
        make<QPushButton>("cmdDomeSize", PicSkyMap);
        auto *closeDome = make<QPushButton>("cmdCloseDomeView", PicSkyMap);
        closeDome->setText(QStringLiteral("X"));
    }
    PicSkyMap->hide();
    PicSkyMap->setFocusPolicy(Qt::StrongFocus);
    control(QStringLiteral("cmdDomeSize"))->setFocusPolicy(Qt::NoFocus);
    control(QStringLiteral("cmdCloseDomeView"))->setFocusPolicy(Qt::NoFocus);
    PicSkyMap2 = make<QWidget>("PicSkyMap2", m_client);
    PicSkyMap2->hide();
    Slider1 = make<QSlider>("Slider1", Pic1);
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setRange(0, 60);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->hide();
    ListView1 = make<QTreeWidget>("ListView1", Pic1);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->hide();
    auto *title = make<QLineEdit>("txtLBLSrcList", Pic1);
    title->hide();
    // The 21 pairs are reached by index through the arrays, as preparePictures does without
    // testing them, so no element may stay null.
    for (int i = 0; i <= 20; ++i) {
        Image1[static_cast<size_t>(i)] = make<QLabel>(i == 0 ? "Image1_0" : "", Pic1);
        LBLT[static_cast<size_t>(i)] = make<QLabel>(i == 0 ? "LBLT_0" : "", Pic1);
        Image1[static_cast<size_t>(i)]->hide();
        LBLT[static_cast<size_t>(i)]->hide();
    }
    m_controls.remove(QString());

    // Readouts. The designed column widths fit the captions only in the font they were
    // drawn for; here each column is as wide as its longest caption in the screen font.
    const QFontMetrics captionFont(m_client->font());
    // Captions are measured once, when the window is built, so a text set later must be no longer
    // than those known here to fit its column.
    std::array<int, 10> captionWidths{};
    for (size_t i = 0; i < captionWidths.size(); ++i)
        captionWidths[i] = captionFont.horizontalAdvance(m_core->controls.Label1[i]);
    // The transit column's caption changes with the transit indicator option.
    for (const QString &transit : {QStringLiteral("Transits At"), QStringLiteral("Transits In")})
        captionWidths[5] = std::max(captionWidths[5], captionFont.horizontalAdvance(transit));
    // fittedReadouts decides the left edge and width of each column, while top and height stay as
    // designed. Caption and value get the same edge and width, so they line up.
    for (const Layout::Readout &r : Layout::fittedReadouts(captionWidths)) {
        const QString captionName = QStringLiteral("Label1_%1").arg(r.captionIndex);
        // The caption's name is put together at run time, so the label is made by hand here and
        // must be entered in m_controls like the widgets from make(). Label1 keeps it by caption
        // index for applyControls.
        auto *caption = new QLabel(m_client);
        caption->setObjectName(captionName);
        const QRect designed = Layout::designRect(captionName);
        caption->setGeometry(r.left, designed.top(), r.width, designed.height());
        m_controls.insert(captionName, caption);
        Label1[static_cast<size_t>(r.captionIndex)] = caption;
        auto *value = make<QLabel>(r.name, m_client);
        value->setGeometry(r.left, value->y(), r.width, value->height());
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
    }
    make<QLabel>("LBLREF", m_client);
    auto *status = make<QLabel>("LBLStatus", m_client);
    // The status line shows catalogue and star texts: never as rich text.
    status->setTextFormat(Qt::PlainText);
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    make<QLabel>("LBLFiles", m_client);
    make<QPushButton>("Command1", m_client)->hide();

    // Looks for QAbstractButton, the common base, because the dome view's two buttons are
    // QToolButtons when the real dome is there and QPushButtons otherwise. The uses below do not
    // test the result, so the names must belong to buttons made above.
    auto button = [this](const char *name) {
        return qobject_cast<QAbstractButton *>(control(QString::fromLatin1(name)));
    };
    FormMainCore *core = m_core;
    connect(button("cmdTime"), &QPushButton::clicked, core, &FormMainCore::cmdTime_Click);
    connect(button("cmdUpdateSkyTime"), &QPushButton::clicked, core,
            &FormMainCore::cmdUpdateSkyTime_Click);
    connect(button("cmdUndo"), &QPushButton::clicked, core, &FormMainCore::cmdUndo_Click);
    connect(button("cmdLocal"), &QPushButton::clicked, core, &FormMainCore::cmdLocal_Click);
    connect(button("cmdConnectToScope"), &QPushButton::clicked, core,
            &FormMainCore::cmdConnectToScope_Click);
    // The button and the Telescope menu's panel item run the same core method, so the panel has
    // one switch with two ways to reach it.
    connect(button("cmdTelescope"), &QPushButton::clicked, core,
            &FormMainCore::mnuShowTelescopePanel_Click);
    connect(button("cmdResetView"), &QPushButton::clicked, core, &FormMainCore::mnuResetView_Click);
    connect(button("cmdBeamChar"), &QPushButton::clicked, core, &FormMainCore::cmdBeamChar_Click);
    connect(button("cmdListScreen"), &QPushButton::clicked, core,
            &FormMainCore::cmdListScreen_Click);
    connect(button("cmdBeamList"), &QPushButton::clicked, core, &FormMainCore::cmdBeamList_Click);
    connect(button("cmdHideTaskList"), &QPushButton::clicked, core,
            &FormMainCore::cmdHideTaskList_Click);
    connect(button("cmdDomeSize"), &QAbstractButton::clicked, core,
            &FormMainCore::cmdDomeSize_Click);
    // Like the option commands in buildMenus, this changes the options first and then calls
    // syncOptionFlags, so the core works with the changed flags.
    connect(button("cmdCloseDomeView"), &QAbstractButton::clicked, this, [this] {
        m_core->options().cmdCloseDomeView();
        m_core->syncOptionFlags();
    });
    // Any release of the mouse on the slider counts, a click on its groove as much as
    // the end of a drag (see eventFilter).
    Slider1->installEventFilter(this);

    // Buttons whose command another part of the program has not provided yet.
    const bool noMap = isPending<PendingMapService>(m_core->map());
    // The kind of each service is tested here once, when the window is built; these buttons are
    // disabled if the service behind them is a Pending one.
    button("cmdUpdateSkyTime")->setEnabled(!noMap);
    button("cmdUndo")->setEnabled(!noMap);
    // Stays disabled until wireDialogs finds a SkyMapService and connects the button to its
    // dialog.
    button("cmdManualView")->setEnabled(false);
    button("cmdResetView")->setEnabled(!noMap);
    button("cmdBeamChar")->setEnabled(!noMap);
    button("cmdListScreen")->setEnabled(!isPending<PendingInfoService>(m_core->info()));
    const bool listsBeam = !isPending<PendingCatalogService>(m_core->catalog());
    button("cmdBeamList")->setEnabled(listsBeam);
    const bool noTelescope = isPending<PendingTelescopeService>(m_core->telescope());
    button("cmdConnectToScope")->setEnabled(!noTelescope);
    // Stopping the tracking comes with the tracking commands.
    button("cmdStopTracking")->setEnabled(false);
}

// Adds a submenu, or a menu of the bar when parentMenu is nullptr. The table keeps the menu's
// action, so menuItem(name) can enable or hide the whole menu, and the action's menu() leads back
// to the QMenu, as wireDialogs uses it.
QMenu *FormMain::addMenu(QMenu *parentMenu, const char *name, const QString &caption)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    m_menuItems.insert(QString::fromLatin1(name), menu->menuAction());
    return menu;
}

// Adds an item and enters it in m_menuItems under its name, which must differ from the others: a
// second item of that name would take the first one's entry. The Edit Horizon File command stands
// in two menus and is therefore named mnuEditHorizonFile in one and mnuEditHorizonFile2 in the
// other.
QAction *FormMain::addItem(QMenu *menu, const char *name, const QString &caption, bool enabled,
                           const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_menuItems.insert(QString::fromLatin1(name), a);
    return a;
}

// Makes the items first and connects many of them by name afterwards. The have flags switch off
// what depends on a Pending service. The pop-up menus, which hang on no menu bar, use the same
// name table, so check marks and enabling work for them alike. The wire functions mostly come near
// the end, when the items exist.
void FormMain::buildMenus()
{
    const bool haveSettings = true;
    const bool haveMap = !isPending<PendingMapService>(m_core->map());
    const bool haveCatalog = !isPending<PendingCatalogService>(m_core->catalog());
    const bool haveTelescope = !isPending<PendingTelescopeService>(m_core->telescope());
    const bool haveObserver = !isPending<PendingObserverService>(m_core->observer());
    // Marks items whose command is attached further on: they start disabled, and the option table
    // below and wireDialogs enable the ones they connect.
    const bool later = false;

    QMenu *file = addMenu(nullptr, "mnuFile", QStringLiteral("&File"));
    connect(addItem(file, "MnuNewWindow", QStringLiteral("New Window"), true), &QAction::triggered,
            m_core, &FormMainCore::MnuNewWindow_Click);
    QAction *load =
        addItem(file, "mnuLoadDefaults", QStringLiteral("&Load Settings"), haveSettings);
    // refreshView comes after GetDefaults, so it works with the settings just loaded.
    connect(load, &QAction::triggered, this, [this] {
        m_core->settings().GetDefaults();
        m_core->refreshView();
    });
    connect(addItem(file, "mnuSaveSettings", QStringLiteral("&Save Settings"), haveSettings),
            &QAction::triggered, this, [this] { m_core->settings().SaveDefaults(); });
    file->addSeparator();
    connect(addItem(file, "mnuSaveView", QStringLiteral("Save &View"), haveMap),
            &QAction::triggered, this, [this] { ViewCommands::mnuSaveView(m_core->views()); });
    connect(addItem(file, "mnuLoadView", QStringLiteral("L&oad View"), haveMap),
            &QAction::triggered, this, [this] {
                ViewCommands::mnuLoadView(m_core->views(), m_core->options().host());
                // The pool is optional; if there is one, it is brought in line with the loaded
                // view before the core is touched.
                if (m_labelPool)
                    m_labelPool->resync();
                m_core->touch();
            });
    QMenu *picture = addMenu(file, "mnuSavePicture", QStringLiteral("Save &Picture"));
    connect(addItem(picture, "mnuSaveImage", QStringLiteral("Save Sky Map &Image "), haveMap,
                    QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this,
            [this] { MapPictures::mnuSaveImage(m_core->views(), m_core->options().host()); });
    addItem(picture, "mnuSaveDomePic", QStringLiteral("Save &Dome View Image"), later);
    file->addSeparator();
    addItem(file, "mnuFileLoadTaskList", QStringLiteral("Load Task List"), later);
    addItem(file, "mnuFileSaveTaskList", QStringLiteral("Save Task  List"), later);
    file->addSeparator();
    connect(addItem(file, "mnuExit", QStringLiteral("E&xit"), true), &QAction::triggered, m_core,
            &FormMainCore::mnuExit_Click);

    QMenu *view = addMenu(nullptr, "mnuView", QStringLiteral("&View"));
    QMenu *sources = addMenu(view, "mnuRadioSources", QStringLiteral("Radio &Sources"));
    addItem(sources, "mnuShowSources", QStringLiteral("Show Radio &Sources"), later);
    connect(addItem(sources, "mnuSourceFile", QStringLiteral("Radio Source &File"), haveCatalog),
            &QAction::triggered, this, [this] { m_core->catalog().mnuSourceFile_Click(); });
    addItem(sources, "mnuSrcMinFlux", QStringLiteral("Set Minimum Flux"), later);
    QMenu *pulsars = addMenu(view, "mnuPulsars", QStringLiteral("Pulsars"));
    addItem(pulsars, "mnuShowPulsars", QStringLiteral("Show Pulsars"), later);
    addItem(pulsars, "mnuPulsarDisplayFilters", QStringLiteral("Pulsar Display Filters"), later);
    QMenu *background = addMenu(view, "mnuBackground", QStringLiteral("Background"));
    addItem(background, "mnuShowBackground", QStringLiteral("&Show Background"), later);
    addItem(background, "mnuBackgroundFile", QStringLiteral("Background File"), later);
    addItem(background, "mnuFITSHeader", QStringLiteral("Show Background FITS Header"), later);
    QMenu *horizon = addMenu(view, "mnuHorizon", QStringLiteral("Horizon"));
    addItem(horizon, "MnuShowHorizon", QStringLiteral("&Show Horizon"), later);
    addItem(horizon, "mnuUseHorizonFile", QStringLiteral("&Use Horizon File"), later);
    connect(addItem(horizon, "mnuHorizonFile", QStringLiteral("Load Horizon &File"), haveCatalog),
            &QAction::triggered, this, [this] { m_core->catalog().mnuHorizonFile_Click(); });
    connect(addItem(horizon, "mnuEditHorizonFile", QStringLiteral("&Edit Horizon File"), true),
            &QAction::triggered, this, [this] { showHorizonEditor(); });
    QMenu *grid = addMenu(view, "mnuGrid", QStringLiteral("&Grid"));
    addItem(grid, "mnuShowGrid", QStringLiteral("Show RADEC &Grid"), later);
    addItem(grid, "mnuShowEL", QStringLiteral("Show &Elevation Grid"), later);
    addItem(grid, "mnuShowAZ", QStringLiteral("Show &Azimuth Grid"), later);
    addItem(grid, "mnuShowGalacticGrid", QStringLiteral("Show &Galactic Grid"), later);
    QMenu *labels = addMenu(view, "mnuLabels", QStringLiteral("&Labels"));
    addItem(labels, "mnuLabelAddCustom", QStringLiteral("Add Custom Label"), later);
    addItem(labels, "mnuShowLabels", QStringLiteral("&Show Labels"), later);
    addItem(labels, "mnuSelectLabels", QStringLiteral("&Select Labels"), later);
    addItem(labels, "mnuEditLabels", QStringLiteral("&Edit Labels"), later);
    addItem(labels, "mnuLableAllInView", QStringLiteral("Label All in View"), later);
    addItem(labels, "mnuClearAllLabels", QStringLiteral("&Clear All Labels"), later);
    // Ctrl+D, like F6 below, acts only once its item is enabled, which the option table near the
    // end does.
    addItem(view, "mnuShowDomeView", QStringLiteral("Show &Dome View"), later,
            QKeySequence(Qt::CTRL | Qt::Key_D));
    addItem(view, "mnuShowBeam", QStringLiteral("Show &Beam  (F6)"), later,
            QKeySequence(Qt::Key_F6));
    addItem(view, "mnuShowEphem", QStringLiteral("Show JPL Ephemeris Track"), later);
    addItem(view, "mnuPlanets", QStringLiteral("Planets - Stars - Lines"), later);
    // Though hidden, the item stays checkable and in the name table, because applyControls sets
    // its mark from the core.
    QAction *realTime = addItem(view, "mnuRealTime", QStringLiteral("&RealTime  (F7)"), true);
    realTime->setCheckable(true);
    realTime->setVisible(false);
    connect(realTime, &QAction::triggered, m_core, &FormMainCore::mnuRealTime_Click);
    // The item is hidden, and a hidden action takes no keys: F7 gets a shortcut of its own.
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    f7->setObjectName(QStringLiteral("mnuRealTimeShortcut"));
    connect(f7, &QShortcut::activated, m_core, &FormMainCore::mnuRealTime_Click);

    QMenu *options = addMenu(nullptr, "mnuOptions", QStringLiteral("&Options"));
    addItem(options, "mnuCenterOnMeridian", QStringLiteral("&Center on Meridian"), later);
    addItem(options, "mnuCenterOnBeam", QStringLiteral("Center on Beam"), later);
    addItem(options, "mnuRADEChhmmss", QStringLiteral("Show &RADEC as HHMMSS"), later);
    addItem(options, "mnuALTAZhhmmss", QStringLiteral("Show &AZEL as HHMMSS"), later);
    QMenu *dateFormat = addMenu(options, "mnuDateFormat", QStringLiteral("Date Format"));
    addItem(dateFormat, "mnuDDMMYYYY", QStringLiteral("DD/MM/YYYY"), later);
    addItem(dateFormat, "mnuMMDDYYYY", QStringLiteral("MM/DD/YYYY"), later);
    QMenu *transits =
        addMenu(options, "mnuTransitsIndicator", QStringLiteral("Transits Indicator"));
    addItem(transits, "mnuTransitsAt", QStringLiteral("Show Time of Next Transit"), later);
    addItem(transits, "mnuTransitsIn", QStringLiteral("Show HHMMSS Until Next Transit"), later);
    options->addSeparator();
    connect(addItem(options, "mnuUpdateInterval", QStringLiteral("&Update Interval"), true),
            &QAction::triggered, m_core, &FormMainCore::mnuUpdateInterval_Click);
    connect(addItem(options, "mnuAdjustAspect", QStringLiteral("Adjust Aspect"), true),
            &QAction::triggered, m_core, &FormMainCore::mnuAdjustAspect_Click);
    connect(addItem(options, "mnuBeamCharacteristics", QStringLiteral("&Beam Characteristics"),
                    haveMap),
            &QAction::triggered, m_core, &FormMainCore::cmdBeamChar_Click);
    addItem(options, "mnuColors", QStringLiteral("Colors"), later);
    connect(addItem(options, "MnuObserver", QStringLiteral("&Observer"), haveObserver),
            &QAction::triggered, this, [this] { m_core->observer().MnuObserver_Click(); });

    QMenu *tools = addMenu(nullptr, "mnuTools", QStringLiteral("&Tools"));
    // This connection to the catalogue serves until wireDialogs meets an enabled command of this
    // name with a handler in the dialogs' table, which then replaces it.
    connect(addItem(tools, "mnuFindObject", QStringLiteral("&Find Object"), later,
                    QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, [this] { m_core->catalog().mnuFindObject_Click(); });
    addItem(tools, "mnuTrackingTable", QStringLiteral("&Tracking Table"), later);
    addItem(tools, "mnuDriftScanTable", QStringLiteral("Drift &Scan Table"), later);
    addItem(tools, "mnuImportEphemeris", QStringLiteral("&JPL Ephemeris"), later);
    addItem(tools, "MnuFringeCalculations", QStringLiteral("Frin&ge Calculations"), later);
    addItem(tools, "mnuDMcalc", QStringLiteral("Dispersion &Measure Calculator"), later);
    connect(addItem(tools, "mnuEditHorizonFile2", QStringLiteral("&Edit Horizon File"), true),
            &QAction::triggered, this, [this] { showHorizonEditor(); });
    QMenu *dataTools = addMenu(tools, "mnuDataFileTools", QStringLiteral("Data File Tools"));
    connect(addItem(dataTools, "mnuEditSrcFile", QStringLiteral("&Source File Editor"), true),
            &QAction::triggered, this, [] { FormEditSRC::showEditor(); });
    connect(addItem(dataTools, "mnuConvertSourceFile", QStringLiteral("Convert Radio Source File"),
                    true),
            &QAction::triggered, this, [this] { mnuConvertSourceFile_Click(this, *m_core); });
    // Beside the conversion: a text catalogue whose records are damaged is repaired here
    // before it is converted.
    connect(addItem(dataTools, "mnuRepairSourceFile", QStringLiteral("&Repair Radio Source File"),
                    true),
            &QAction::triggered, this, [this] { FormRepair::showRepair(this); });
    addItem(dataTools, "mnuConvertFITS", QStringLiteral("Convert SkyView FITS to HLT File"), later);
    addItem(dataTools, "mnuConvertHLTtoCSV", QStringLiteral("Convert HLT to CSV"), later);

    QMenu *telescope = addMenu(nullptr, "mnuTelescope", QStringLiteral("Tele&scope"));
    // Defining telescopes is asked for separately from connecting to one, so the definition items
    // can be enabled by another rule than Connect and Disconnect.
    const bool haveDefinitions = m_core->telescope().hasDefinitionCommands();
    connect(addItem(telescope, "mnuSelectTelescope", QStringLiteral("&Telescope"), haveDefinitions),
            &QAction::triggered, this, [this] { m_core->telescope().mnuSelectTelescope_Click(); });
    connect(addItem(telescope, "mnuCreateTelescope",
                    QStringLiteral("Create/Edit  Telescope Definition"), haveDefinitions),
            &QAction::triggered, this, [this] { m_core->telescope().mnuCreateTelescope_Click(); });
    QAction *panel =
        addItem(telescope, "mnuShowTelescopePanel", QStringLiteral("Show Telescope &Panel"), true);
    // A click flips the mark by itself; the next applyControls sets it to what the core holds, so
    // the core's value wins.
    panel->setCheckable(true);
    connect(panel, &QAction::triggered, m_core, &FormMainCore::mnuShowTelescopePanel_Click);
    addItem(telescope, "mnuConnectToScope", QStringLiteral("&Connect to Scope"), haveTelescope);
    addItem(telescope, "mnuDisconnectFromScope", QStringLiteral("&Disconnect from Scope"),
            haveTelescope);
    wireTelescope(telescope);
    QMenu *automation =
        addMenu(telescope, "mnuAutomationMenu", QStringLiteral("&Automation Tasks"));
    addItem(automation, "mnuRunAutomation", QStringLiteral("&Run Task List"), later);
    wireTaskRun();
    addItem(automation, "mnuSaveAutomationList", QStringLiteral("&Save Task List"), later);
    QMenu *edit = addMenu(automation, "mnuEditTaskListSubMenu", QStringLiteral("&Edit Task List"));
    addItem(edit, "mnuAddTask3", QStringLiteral("&Add Task "), later);
    addItem(edit, "mnuEditTask2", QStringLiteral("&Edit Task"), later);
    addItem(edit, "mnuInsertTask2", QStringLiteral("&Insert Task"), later);
    addItem(edit, "mnuDeleteTask2", QStringLiteral("&Delete Task"), later);

    QMenu *windows = addMenu(nullptr, "mnuWindow", QStringLiteral("Window"));
    QMenu *watches = addMenu(windows, "mnuObjectWatches", QStringLiteral("Object Watches"));
    QMenu *infos = addMenu(windows, "mnuInfoWindows", QStringLiteral("Info Windows"));
    // The entries are made in advance and hidden, eight in each list, so that one can be found by
    // its number, for example the third as mnuObject3 or mnuInfo3.
    for (int i = 1; i <= 8; ++i) {
        // The byte arrays must live until addItem returns, for constData() points into them;
        // addItem copies the name into a QString.
        const QByteArray watch = "mnuObject" + QByteArray::number(i);
        const QByteArray info = "mnuInfo" + QByteArray::number(i);
        addItem(watches, watch.constData(), QStringLiteral("Object%1").arg(i), true)
            ->setVisible(false);
        addItem(infos, info.constData(), QStringLiteral("Info %1").arg(i), true)->setVisible(false);
    }
    watches->menuAction()->setEnabled(false);
    infos->menuAction()->setEnabled(false);

    // The map's pop-up menu, opened by the right button at the selected point.
    m_screenTools = new QMenu(this);
    m_screenTools->setObjectName(QStringLiteral("mnuScreenTools"));
    addItem(m_screenTools, "mnuStopTracking", QStringLiteral("Stop Tracking"), later)
        ->setVisible(false);
    addItem(m_screenTools, "mnuInfo", QStringLiteral("Info"), later);
    connect(addItem(m_screenTools, "mnuCenterHere", QStringLiteral("Center Here"), haveMap),
            &QAction::triggered, m_core, &FormMainCore::mnuCenterHere_Click);
    // haveMap is not the last word for the two zoom items: applyControls later combines it with
    // the core's own flags.
    connect(addItem(m_screenTools, "mnuZoomHere", QStringLiteral("Zoom In"), haveMap),
            &QAction::triggered, m_core, &FormMainCore::mnuZoomHere_Click);
    connect(addItem(m_screenTools, "MnuZoomOut", QStringLiteral("Zoom Out"), haveMap),
            &QAction::triggered, m_core, &FormMainCore::MnuZoomOut_Click);
    connect(addItem(m_screenTools, "mnuResetView", QStringLiteral("Reset View"), haveMap),
            &QAction::triggered, m_core, &FormMainCore::mnuResetView_Click);
    connect(
        addItem(m_screenTools, "mnuMoveToMeridian", QStringLiteral("Move to Meridian"), haveMap),
        &QAction::triggered, m_core, &FormMainCore::mnuMoveToMeridian_Click);
    addItem(m_screenTools, "mnuTrack", QStringLiteral("Track"), later);
    addItem(m_screenTools, "mnuPlaceBeam", QStringLiteral("Place Beam"), later);
    connect(addItem(m_screenTools, "mnuListBeamSources", QStringLiteral("List Sources in Beam"),
                    !isPending<PendingCatalogService>(m_core->catalog())),
            &QAction::triggered, m_core, &FormMainCore::cmdBeamList_Click);
    addItem(m_screenTools, "mnuRADECEntry", QStringLiteral("Manual RADEC Entry"), later);
    addItem(m_screenTools, "mnuALTAZEntry", QStringLiteral("Manual AZEL Entry"), later);
    addItem(m_screenTools, "mnuStarInfo", QStringLiteral("Star Info"), later);
    addItem(m_screenTools, "mnuAddCustomLabel", QStringLiteral("Add Custom Label"), later);
    addItem(m_screenTools, "mnuAddTask2", QStringLiteral("Add Task"), later);

    // The dome view's pop-up menu, opened by the right button on the dome view. Its
    // "Info" waits for the object information, which is not there yet.
    m_domeTools = new QMenu(this);
    m_domeTools->setObjectName(QStringLiteral("mnuDomeTools"));
    addItem(m_domeTools, "mnuDomeMoreInfo", QStringLiteral("Info"), later);
    struct DomeItem
    {
        const char *name;
        const char *caption;
        void (DisplayOptions::*command)();
        bool checkable;
    };
    // Items marked true carry a check mark that applyOptionChecks sets from the options; the
    // others are plain commands, such as the four corners.
    const DomeItem domeItems[] = {
        {"mnuRemoveDomeView", "Remove Dome View", &DisplayOptions::mnuRemoveDomeView, false},
        {"mnuDomeALTAZ", "Show AZEL Grid", &DisplayOptions::mnuDomeALTAZ, true},
        {"mnuDomeRADEC", "Show RADEC Grid", &DisplayOptions::mnuDomeRADEC, true},
        {"mnuDomeBackground", "Use Background", &DisplayOptions::mnuDomeBackground, true},
        {"mnuDomeLeftTop", "Left Top", &DisplayOptions::mnuDomeLeftTop, false},
        {"mnuDomeRightTop", "Right Top", &DisplayOptions::mnuDomeRightTop, false},
        {"mnuDomeRightBottom", "Right Bottom", &DisplayOptions::mnuDomeRightBottom, false},
        {"mnuDomeLeftBottom", "Left Bottom", &DisplayOptions::mnuDomeLeftBottom, false},
    };
    for (const DomeItem &item : domeItems) {
        QAction *a = addItem(m_domeTools, item.name, QString::fromLatin1(item.caption), haveMap);
        a->setCheckable(item.checkable);
        // The pointer is copied out because the lambda runs long after this local table is gone.
        const auto command = item.command;
        // No exception may leave a slot into Qt's event loop, so a failing command is logged here.
        // syncOptionFlags runs after a failure as well, since the command may have changed some
        // flags before it threw.
        connect(a, &QAction::triggered, this, [this, command] {
            try {
                (m_core->options().*command)();
            } catch (...) {
                qWarning("Main window: a dome view command failed.");
            }
            m_core->syncOptionFlags();
        });
    }

    // The observer label's pop-up menu, opened by the right button.
    m_popLocation = new QMenu(this);
    m_popLocation->setObjectName(QStringLiteral("mnuPopLocation"));
    connect(addItem(m_popLocation, "mnuGoogleMap", QStringLiteral("Google Map"), true),
            &QAction::triggered, this, [this] {
                // The place is read at the moment of the click, so the web map opens at the
                // coordinates the current view has then.
                const ViewRecord &place = m_core->views().current();
                Web::OpenMapAt(place.Latitude, place.Longitude);
            });

    QMenu *help = addMenu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    // The user's own news check: it always shows the news, from the local copy when the
    // web has none, and never marks a news date as seen.
    connect(addItem(help, "mnuCheckForUpdates", QStringLiteral("Check for Updates"), true),
            &QAction::triggered, this, [this] { m_core->news().CheckForNews(1); });
    connect(addItem(help, "mnuOnlineHelp", QStringLiteral("&Online Help"), true),
            &QAction::triggered, this, [] { Web::OpenOnlineHelp(); });
    // The About window is a child of this one, so it is deleted with it at the latest.
    connect(addItem(help, "mnuAbout", QStringLiteral("&About"), true), &QAction::triggered, this,
            [this] { (new FormAbout(this))->show(); });
    // The display option commands of the View and Options menus.
    struct OptionItem
    {
        const char *name;
        void (DisplayOptions::*command)();
    };
    // Ties option commands to the items made above by name. menuItem's result is used without a
    // test, so a name listed here must have been given to addItem before. A command added later
    // needs both entries and, for its mark, one in applyOptionChecks.
    const OptionItem optionItems[] = {
        {"mnuShowSources", &DisplayOptions::mnuShowSources},
        {"mnuShowPulsars", &DisplayOptions::mnuShowPulsars},
        {"mnuShowBackground", &DisplayOptions::mnuShowBackground},
        {"MnuShowHorizon", &DisplayOptions::MnuShowHorizon},
        {"mnuShowGrid", &DisplayOptions::mnuShowGrid},
        {"mnuShowEL", &DisplayOptions::mnuShowEL},
        {"mnuShowAZ", &DisplayOptions::mnuShowAZ},
        {"mnuShowGalacticGrid", &DisplayOptions::mnuShowGalacticGrid},
        {"mnuShowDomeView", &DisplayOptions::mnuShowDomeView},
        {"mnuShowBeam", &DisplayOptions::mnuShowBeam},
        {"mnuShowEphem", &DisplayOptions::mnuShowEphem},
        {"mnuCenterOnMeridian", &DisplayOptions::mnuCenterOnMeridian},
        {"mnuCenterOnBeam", &DisplayOptions::mnuCenterOnBeam},
        {"mnuRADEChhmmss", &DisplayOptions::mnuRADEChhmmss},
        {"mnuALTAZhhmmss", &DisplayOptions::mnuALTAZhhmmss},
        {"mnuDDMMYYYY", &DisplayOptions::mnuDDMMYYYY},
        {"mnuMMDDYYYY", &DisplayOptions::mnuMMDDYYYY},
        {"mnuTransitsAt", &DisplayOptions::mnuTransitsAt},
        {"mnuTransitsIn", &DisplayOptions::mnuTransitsIn},
    };
    // This loop enables items that were made with `later`, whatever kind of map service is there.
    for (const OptionItem &item : optionItems) {
        QAction *a = menuItem(QString::fromLatin1(item.name));
        a->setCheckable(true);
        // The ephemeris track item waits for an imported ephemeris.
        a->setEnabled(QLatin1String(item.name) != QLatin1String("mnuShowEphem"));
        const auto command = item.command;
        connect(a, &QAction::triggered, this, [this, command] {
            try {
                (m_core->options().*command)();
            } catch (...) {
                qWarning("Main window: a display option command failed.");
            }
            m_core->syncOptionFlags();
        });
    }
    // These calls come after the items exist, for wireDialogs passes over a name it cannot find,
    // and the command would stay unconnected with no message. They also come before the loop
    // below, which sets the shortcut context of whatever m_menuItems then holds.
    wireDialogs();
    wireInfo();
    wireInfoPages();
    wireLabels();
    wireTracking();
    wireTaskCommands();
    // Menu shortcuts act only while their window is active.
    for (QAction *a : m_menuItems)
        a->setShortcutContext(Qt::WindowShortcut);
}

// Connects the commands that open dialogs. The dialogs belong to SkyMapService, so with another
// kind of map service the method returns at once and the items keep the state buildMenus gave
// them. The lambdas hold a plain pointer to the dialogs, which must therefore live as long as the
// connections do.
void FormMain::wireDialogs()
{
    auto *sky = dynamic_cast<SkyMapService *>(&m_core->map());
    if (!sky)
        return;
    WindowDialogs *dialogs = &sky->dialogs();
    // Enables one item and connects its handler; an unknown name is passed over. touch() is
    // reached after a click even when the handler threw a std::exception, which is logged.
    auto wire = [this](const char *name, const std::function<void()> &handler) {
        QAction *a = menuItem(QString::fromLatin1(name));
        if (!a)
            return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, handler] {
            try {
                handler();
            } catch (const std::exception &e) {
                qWarning("Main window: a command failed: %s", e.what());
            }
            m_core->touch();
        });
    };
    wire("mnuPlanets", [dialogs] { dialogs->mnuPlanets_Click(); });
    wire("mnuPulsarDisplayFilters", [dialogs] { dialogs->mnuPulsarDisplayFilters_Click(); });
    wire("mnuSrcMinFlux", [dialogs] { dialogs->mnuSrcMinFlux_Click(); });
    wire("mnuColors", [dialogs] { dialogs->mnuColors_Click(); });
    wire("mnuBackgroundFile", [dialogs] { dialogs->mnuBackgroundFile_Click(); });
    wire("mnuRADECEntry", [dialogs] { dialogs->mnuRADECEntry_Click(); });
    wire("mnuALTAZEntry", [dialogs] { dialogs->mnuALTAZEntry_Click(); });
    wire("mnuSaveDomePic",
         [this] { MapPictures::mnuSaveDomePic(m_core->views(), m_core->options().host()); });
    // aboutToShow comes before the submenu appears, so the dialogs' method has finished by the
    // time the user sees the items.
    if (QAction *sources = menuItem(QStringLiteral("mnuRadioSources")))
        connect(sources->menu(), &QMenu::aboutToShow, this,
                [dialogs] { dialogs->mnuRadioSources_Click(); });
    // Whether the dome picture item is shown is decided whenever the menu opens, from the dome
    // view's visibility at that moment, so showing or hiding the dome need not update the item.
    if (QAction *picture = menuItem(QStringLiteral("mnuSavePicture")))
        connect(picture->menu(), &QMenu::aboutToShow, this, [this] {
            if (QAction *dome = menuItem(QStringLiteral("mnuSaveDomePic")))
                dome->setVisible(MapPictures::saveDomePicVisible(PicSkyMap->isVisible()));
        });
    if (auto *manual = qobject_cast<QAbstractButton *>(control(QStringLiteral("cmdManualView")))) {
        // Lifts the disabled state buildControls gave the button, now that its command is there.
        manual->setEnabled(true);
        connect(manual, &QAbstractButton::clicked, this,
                [dialogs] { dialogs->cmdManualView_Click(); });
    }
    // The Tools menu's table; the transit items are the display options'.
    for (const MenuCommand &command : dialogs->toolCommands()) {
        // These names already have their commands: the transit items from the option table, the
        // other four from buildMenus. Without this test the disconnect below would take those
        // commands away wherever the table has an enabled handler for them.
        if (command.name == QLatin1String("mnuTransitsAt") ||
            command.name == QLatin1String("mnuTransitsIn") ||
            command.name == QLatin1String("mnuEditSrcFile") ||
            command.name == QLatin1String("mnuConvertSourceFile") ||
            command.name == QLatin1String("mnuEditHorizonFile") ||
            command.name == QLatin1String("mnuEditHorizonFile2"))
            continue;
        QAction *a = menuItem(command.name);
        if (!a)
            continue;
        // The table decides alone whether the item is enabled. If it brings no handler, a
        // connection made in buildMenus stays in use.
        a->setEnabled(command.enabled);
        if (command.enabled && command.handler) {
            // Copied, because the lambda outlives this pass over the table.
            const auto handler = command.handler;
            // Removes what buildMenus connected, as for mnuFindObject, so that one click does not
            // run two commands.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this, handler] {
                handler();
                m_core->touch();
            });
        }
    }
}

// Copies the core's values into the widgets, one way only. m_applying turns away calls that come
// back in while it runs, since setting a widget can raise signals, and it tells the picker's slot
// that the change is not the user's. It runs often, so the picker and the slider, which the user
// may be working in, are written only on a real change.
void FormMain::applyControls()
{
    if (m_applying)
        return;
    m_applying = true;
    const FormMainControls &c = m_core->controls;
    if (!c.caption.isEmpty())
        setWindowTitle(c.caption);
    // Writes to whichever of three kinds the named widget is: label, line edit or button. A name
    // that is not in the table, or belongs to another kind, is passed over silently.
    auto setText = [this](const char *name, const QString &text) {
        if (auto *label = qobject_cast<QLabel *>(control(QString::fromLatin1(name))))
            label->setText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(control(QString::fromLatin1(name))))
            edit->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(control(QString::fromLatin1(name))))
            button->setText(text);
    };
    auto setVisible = [this](const char *name, bool visible) {
        if (QWidget *w = control(QString::fromLatin1(name)))
            w->setVisible(visible);
    };
    setText("LBLRA", c.LBLRA);
    setText("LBLDEC", c.LBLDEC);
    setText("LBLAlt", c.LBLAlt);
    setText("LBLAZ", c.LBLAZ);
    setText("LBLlmst", c.LBLlmst);
    setText("LBLNextTransit", c.LBLNextTransit);
    setText("LBLNextBeamTransit", c.LBLNextBeamTransit);
    setText("LBLglat", c.LBLglat);
    setText("LBLglng", c.LBLglng);
    setText("LBLBKG", c.LBLBKG);
    setText("LBLStatus", c.LBLStatus);
    setText("LBLREF", c.LBLREF);
    setText("LBLFiles", c.LBLFiles);
    setText("LBLObserver", c.LBLObserver);
    setVisible("LBLNextTransit", c.LBLNextTransitVisible);
    setVisible("LBLNextBeamTransit", c.LBLNextBeamTransitVisible);
    setVisible("LBLBKG", c.LBLBKGVisible);
    // An index without a readout column has no label and is skipped. The text set here for index 5
    // may be replaced by applyOptionChecks further down.
    for (size_t i = 0; i < Label1.size(); ++i) {
        if (Label1[i]) {
            Label1[i]->setText(c.Label1[i]);
            Label1[i]->setVisible(c.Label1Visible[i]);
        }
    }
    // Every clock tick and every change of any control comes through here. Writing the
    // picker's value throws away a half-typed field, so it is written only when the
    // program's value has really moved, and not while the user is typing into it; a
    // value held back then is shown once the picker loses the focus.
    const bool editingPicker = c.DTPickEnabled && DTPick->hasFocus();
    // For example, the core moves to 12:01 while the user types: nothing is written and
    // m_dtPickShown keeps the old value. When the focus leaves, eventFilter queues this method
    // again, the two still differ, and 12:01 is shown. A disabled picker is written even if it has
    // the focus, as nobody can type in it.
    if (c.DTPick.isValid() && c.DTPick != m_dtPickShown && !editingPicker) {
        DTPick->setDateTime(c.DTPick);
        m_dtPickShown = c.DTPick;
    }
    DTPick->setEnabled(c.DTPickEnabled);
    setVisible("cmdUpdateSkyTime", c.cmdUpdateSkyTimeVisible);
    setText("cmdTime", c.cmdTime);
    setText("cmdLocal", c.cmdLocal);
    setVisible("cmdConnectToScope", c.cmdConnectToScopeVisible);
    if (auto *connectButton =
            qobject_cast<QPushButton *>(control(QStringLiteral("cmdConnectToScope")))) {
        // The picture is made again only when the connection changed.
        if (m_connectIconConnected != c.cmdConnectToScopeConnected) {
            m_connectIconConnected = c.cmdConnectToScopeConnected;
            connectButton->setIcon(ToolRowIcons::standardIcon(
                *this, c.cmdConnectToScopeConnected ? QStyle::SP_DialogYesButton
                                                    : QStyle::SP_DriveNetIcon));
        }
        connectButton->setToolTip(c.cmdConnectToScopeToolTip);
    }
    if (auto *status = qobject_cast<QComboBox *>(control(QStringLiteral("cboRotStat")))) {
        // The list is compared first and rebuilt only if it differs, so an unchanged list keeps
        // the entry the user picked and is not emptied while it is open.
        QStringList shown;
        for (int i = 0; i < status->count(); ++i)
            shown.append(status->itemText(i));
        if (shown != c.cboRotStat) {
            status->clear();
            status->addItems(c.cboRotStat);
            // After a rebuild the last entry is shown: of three entries, index 2. An empty list
            // gives -1, which Qt takes as no selection.
            status->setCurrentIndex(status->count() - 1);
        }
    }
    setVisible("cmdTelescope", c.cmdTelescopeVisible);
    setVisible("cmdStopTracking", c.cmdStopTrackingVisible);
    setVisible("cmdBeamList", c.cmdBeamListVisible);
    FrameRot->setVisible(c.FrameRotVisible);
    LV->setVisible(c.LVVisible);
    setText("cmdHideTaskList", c.cmdHideTaskList);
    setText("txtMoveToALT", c.txtMoveToALT);
    setText("txtMoveToAZ", c.txtMoveToAZ);
    // Only a new value from the core moves the slider: the user's own moves stay on it
    // until the mouse is released there, and every clock tick comes through here.
    if (c.Slider1Value != m_sliderValueShown && !Slider1->isSliderDown()) {
        Slider1->setValue(c.Slider1Value);
        // For example, with 20 shown and the user's slider now at 35, a tick finds the core still
        // at 20, equal to m_sliderValueShown, and leaves 35 alone. On release eventFilter records
        // 35 and hands it to the core.
        m_sliderValueShown = c.Slider1Value;
    }
    Slider1->setVisible(c.Slider1Visible);
    ListView1->setVisible(c.ListView1Visible);
    setText("txtLBLSrcList", c.txtLBLSrcList);
    // The list's title has no flag of its own and follows the list.
    control(QStringLiteral("txtLBLSrcList"))->setVisible(c.ListView1Visible);
    PicSkyMap->setVisible(c.PicSkyMapVisible);
    setText("cmdDomeSize", c.cmdDomeSize);
    control(QStringLiteral("cmdDomeSize"))->setToolTip(c.cmdDomeSizeToolTip);
    if (QAction *a = menuItem(QStringLiteral("mnuRealTime")))
        a->setChecked(c.mnuRealTimeChecked);
    if (QAction *a = menuItem(QStringLiteral("mnuShowTelescopePanel")))
        a->setChecked(c.mnuShowTelescopePanelChecked);
    if (QAction *a = menuItem(QStringLiteral("mnuAutomationMenu")))
        a->setEnabled(c.mnuAutomationEnabled);
    if (QAction *a = menuItem(QStringLiteral("mnuFileLoadTaskList")))
        a->setVisible(c.mnuFileLoadTaskListVisible);
    if (QAction *a = menuItem(QStringLiteral("mnuSelectTelescope")))
        a->setText(c.mnuSelectTelescope);
    if (QAction *a = menuItem(QStringLiteral("mnuConnectToScope")))
        a->setVisible(c.mnuConnectToScopeVisible);
    if (QAction *a = menuItem(QStringLiteral("mnuDisconnectFromScope")))
        a->setVisible(c.mnuDisconnectFromScopeVisible);
    if (QAction *a = menuItem(QStringLiteral("mnuSourceFile")))
        a->setText(c.mnuSourceFile);
    if (QAction *a = menuItem(QStringLiteral("mnuShowPulsars")))
        a->setText(c.mnuShowPulsars);
    if (QAction *a = menuItem(QStringLiteral("mnuHorizonFile")))
        a->setText(c.mnuHorizonFile);
    if (QAction *a = menuItem(QStringLiteral("mnuBackgroundFile")))
        a->setText(c.mnuBackgroundFile);
    if (QAction *a = menuItem(QStringLiteral("mnuSrcMinFlux")))
        a->setText(c.mnuSrcMinFlux);
    // Both conditions are needed: the core's flag alone would enable the zoom items with a
    // PendingMapService, and would undo the state buildMenus gave them.
    const bool haveMap = !isPending<PendingMapService>(m_core->map());
    if (QAction *a = menuItem(QStringLiteral("mnuZoomHere")))
        a->setEnabled(haveMap && c.mnuZoomHereEnabled);
    if (QAction *a = menuItem(QStringLiteral("MnuZoomOut")))
        a->setEnabled(haveMap && c.MnuZoomOutEnabled);
    if (QAction *a = menuItem(QStringLiteral("mnuListBeamSources")))
        a->setEnabled(!isPending<PendingCatalogService>(m_core->catalog()) &&
                      c.mnuListBeamSourcesEnabled);
    setText("LBLAntALT", c.LBLAntALT);
    setText("LBLAntAz", c.LBLAntAz);
    applyInfoControls();
    // Must come after the Label1 loop above, because it puts the transit caption over the text
    // that loop gave label 5.
    applyOptionChecks();
    applyTelescopeControls();
    applyTrackingControls();
    applyTaskCommandControls();
    // Cleared last, so that the helper methods above run under the guard too.
    m_applying = false;
}

// Brings check marks, two enabled states, the picker's format and the transit caption in line with
// the options. The commands hang on the triggered signal, which setChecked does not emit, so
// updating the marks here runs no command.
void FormMain::applyOptionChecks()
{
    const OptionChecks &k = m_core->options().checks;
    const std::pair<const char *, bool> checks[] = {
        {"mnuShowSources", k.mnuShowSources},
        {"mnuShowPulsars", k.mnuShowPulsars},
        {"mnuShowBackground", k.mnuShowBackground},
        {"MnuShowHorizon", k.MnuShowHorizon},
        {"mnuShowGrid", k.mnuShowGrid},
        {"mnuShowEL", k.mnuShowEL},
        {"mnuShowAZ", k.mnuShowAZ},
        {"mnuShowGalacticGrid", k.mnuShowGalacticGrid},
        {"mnuShowDomeView", k.mnuShowDomeView},
        {"mnuShowBeam", k.mnuShowBeam},
        {"mnuShowEphem", k.mnuShowEphem},
        {"mnuCenterOnMeridian", k.mnuCenterOnMeridian},
        {"mnuCenterOnBeam", k.mnuCenterOnBeam},
        {"mnuRADEChhmmss", k.mnuRADEChhmmss},
        {"mnuALTAZhhmmss", k.mnuALTAZhhmmss},
        {"mnuDDMMYYYY", k.mnuDDMMYYYY},
        {"mnuMMDDYYYY", k.mnuMMDDYYYY},
        {"mnuTransitsAt", k.mnuTransitsAt},
        {"mnuTransitsIn", k.mnuTransitsIn},
        {"mnuUseHorizonFile", k.mnuUseHorizonFile},
        {"mnuShowLabels", k.mnuShowLabels},
        {"mnuDomeALTAZ", k.mnuDomeALTAZ},
        {"mnuDomeRADEC", k.mnuDomeRADEC},
        {"mnuDomeBackground", k.mnuDomeBackground},
    };
    for (const auto &[name, checked] : checks) {
        if (QAction *a = menuItem(QString::fromLatin1(name))) {
            // Some of these items, such as mnuUseHorizonFile and mnuShowLabels, are not made
            // checkable in buildMenus, and Qt shows no mark on an item that is not.
            a->setCheckable(true);
            a->setChecked(checked);
        }
    }
    if (QAction *a = menuItem(QStringLiteral("mnuTransitsIn")))
        a->setEnabled(k.mnuTransitsInEnabled);
    // From here on the options decide about this item; buildMenus only started it disabled.
    if (QAction *a = menuItem(QStringLiteral("mnuShowEphem")))
        a->setEnabled(k.mnuShowEphemEnabled);
    // Setting the format, even the same one, re-renders the picker and loses an edit.
    if (!k.DTPickFormat.isEmpty() && k.DTPickFormat != DTPick->displayFormat())
        DTPick->setDisplayFormat(k.DTPickFormat);
    if (Label1[5] && !k.TransitCaption.isEmpty())
        Label1[5]->setText(k.TransitCaption);
}

// ---- FormMainUi --------------------------------------------------------------------

void FormMain::restoreStartUpPosition()
{
    // The stored place is in twips and does not depend on the screen's dpi: 3000 twips are 200
    // pixels at 96 dpi and 300 at 144 dpi.
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen 1024 by 768 pixels is assumed, as in saveStartUpPosition, so saving and
    // restoring judge by the same size.
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const StartUp::TwipsRect r = StartUp::restoreStartUpPosition(sg.width() * tx, sg.height() * ty);
    // A stored value may be anything (a damaged file, a screen that is gone): kept in
    // range first, then the window is brought where its title bar can be reached.
    auto pixels = [](double twips, double perPixel) {
        // Rounds to the nearest pixel and limits the result to a million either way before it
        // becomes an int: 3000 twips at 15 per pixel give 200, while 1e12 twips give 1000000.
        return ToInteger<int>(std::clamp(std::round(twips / perPixel), -1.0e6, 1.0e6));
    };
    // Width and height are at least 1, so a stored zero or negative size still yields a valid
    // rectangle.
    const QRect stored(pixels(r.left, tx), pixels(r.top, ty), std::max(1, pixels(r.width, tx)),
                       std::max(1, pixels(r.height, ty)));
    QList<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    // Before the window is framed the top margin is 0 and the style's title bar height is used;
    // afterwards the larger of the two counts.
    const int title =
        std::max(frameMargins().top(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    setOuterGeometry(StartUp::keepTitleBarOnScreen(stored, screens, title));
}

namespace {

// Keeps one optional replacement for the frame measurement, shared by the main windows of the
// process. It starts empty, and frameMargins then asks the platform window.
FormMain::FrameProbe &frameProbe()
{
    static FormMain::FrameProbe probe;
    return probe;
}

} // namespace

// Takes effect at the next frameMargins call of any main window; windows already laid out are not
// touched here. An empty probe brings back the platform's own values.
void FormMain::setFrameProbe(FrameProbe probe)
{
    frameProbe() = std::move(probe);
}

// Asks the probe first, then the platform window. Before the native window exists there is no
// handle, and the result is zero on all sides. A window without a frame gives the same, so callers
// cannot tell the two apart.
QMargins FormMain::frameMargins() const
{
    if (frameProbe())
        return frameProbe()(*this);
    // The platform window asks the window system afresh once its frame has changed.
    if (const QWindow *w = windowHandle())
        return w->frameMargins();
    return {};
}

// Applies the wanted outer rectangle again, but only while it is still wanted, not from inside
// applyOuterGeometry, and only if the frame differs from the one last allowed for. The last test
// stops needless moves, as move, resize and activation events lead here.
void FormMain::frameMayHaveChanged()
{
    if (m_wantedOuter && !m_applyingOuter && frameMargins() != m_appliedFrame)
        applyOuterGeometry();
}

// The client size plus the frame: 800 by 600 with margins of 8 left, 31 top, 8 right and 8 bottom
// gives 816 by 639. While the frame is unknown the result equals the client size.
QSize FormMain::outerSize() const
{
    return geometry().size().grownBy(frameMargins());
}

// Takes a rectangle that includes the frame. It stays in m_wantedOuter until applyOuterGeometry
// has applied it to a shown, framed window, or until resizeEvent sees another size and drops it.
void FormMain::setOuterGeometry(const QRect &outer)
{
    m_wantedOuter = outer;
    applyOuterGeometry();
}

// Moves and resizes the window so that window and frame together fill the wanted rectangle. For a
// wanted 816 by 639, a first call with no frame known sets that as the client size; a later one
// with margins of 8 left, 31 top, 8 right and 8 bottom sets 800 by 600.
void FormMain::applyOuterGeometry()
{
    if (!m_wantedOuter || m_applyingOuter)
        return;
    // The client area is the outer size less the frame. Before the window manager has
    // framed the window the frame is not known: the size is applied again once it is,
    // or the window would grow by its frame at every start.
    const QRect outer = *m_wantedOuter;
    const QMargins frame = frameMargins();
    // move() and resize() can call moveEvent and resizeEvent at once. The flag keeps those from
    // applying the rectangle again or dropping it as if the user had resized the window.
    m_applyingOuter = true;
    m_appliedFrame = frame;
    m_appliedClientSize = QSize(std::max(1, outer.width() - frame.left() - frame.right()),
                                std::max(1, outer.height() - frame.top() - frame.bottom()));
    move(outer.topLeft());
    resize(m_appliedClientSize);
    m_applyingOuter = false;
    // The request is finished only on a visible window with a known frame. A window that gets no
    // frame keeps it until a different size arrives.
    if (isVisible() && !frame.isNull())
        m_wantedOuter.reset();
}

// Saves the outer rectangle in twips, the inverse of restoreStartUpPosition: a left edge at 200
// pixels is stored as 3000 at 96 dpi. StartUp decides whether the place is to be kept, and is told
// whether the window is minimized.
void FormMain::saveStartUpPosition()
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The size includes the frame, as setOuterGeometry expects at the next start; saving the
    // client size instead would shrink the window by its frame each time.
    const QRect fg(frameGeometry().topLeft(), outerSize());
    const StartUp::TwipsRect r{fg.left() * tx, fg.top() * ty, fg.width() * tx, fg.height() * ty};
    if (StartUp::shouldSaveStartUpPosition(r, isMinimized(), tx, ty, sg.width() * tx,
                                           sg.height() * ty))
        StartUp::saveStartUpPosition(r);
}

// Gives pictures and the list title their starting sizes and sets the Tag of the image and label
// pairs to the text "-1". It reads sizes from Pic1, PicSkyMap and ListView1, so buildControls must
// have run.
void FormMain::preparePictures()
{
    // Pictures work in pixels here; pic2 takes Pic1's place and size.
    pic2->setGeometry(Pic1->geometry());
    // The map draws at the picture's size from the first redraw on, before the window
    // is shown and its picture gets its first resize.
    m_core->map().setPictureSize(Pic1->width(), Pic1->height());
    PicSkyMap2->resize(PicSkyMap->size());
    for (size_t i = 0; i < Image1.size(); ++i) {
        Image1[i]->setProperty("Tag", QStringLiteral("-1"));
        LBLT[i]->setProperty("Tag", QStringLiteral("-1"));
    }
    control(QStringLiteral("txtLBLSrcList"))
        ->resize(ListView1->width(), control(QStringLiteral("txtLBLSrcList"))->height());
}

// Collects the window's state, lets Layout work out the rectangles and applies them, then
// refreshes the view. The window size passed in includes the frame. It is reached from resizes,
// state changes and open(), so it must bear being run repeatedly and nested in itself.
void FormMain::layoutPass()
{
    FormMainCore &core = *m_core;
    Layout::Input in;
    const QSize outer = outerSize();
    in.windowWidth = outer.width();
    in.windowHeight = outer.height();
    in.minimized = isMinimized();
    in.loading = core.state.Loading;
    in.showTelescopePanel = core.state.settings.ShowTelescopePanel;
    in.lvVisible = core.controls.LVVisible;
    in.lvRows = LV->topLevelItemCount();
    in.sliderValue = core.controls.Slider1Value;
    // The menu bar lies inside the window's client area, so its height is taken off to get what is
    // left for the controls.
    in.clientHeight = geometry().height() - (menuBar() ? menuBar()->height() : 0);
    in.twipsPerPixelX = twipsPerPixelX();
    // Layout gets the present place of each named widget. One that is not in m_controls is neither
    // reported nor placed by this method.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        in.current.insert(it.key(), it.value()->geometry());

    const Layout::Result r = Layout::layoutPass(in);
    // When Layout reports no result the widgets stay where they are, but the view may still be
    // refreshed below.
    if (r.laidOut) {
        if (r.resize) {
            // Layout asks for an outer size, while resize() takes the client size: with 816 by 639
            // outside and 800 by 600 inside, a wanted 900 by 700 becomes 884 by 661. On a shown
            // window this can run resizeEvent, and with it another layoutPass, before the next
            // line.
            const QSize extra = outer - geometry().size();
            resize(r.windowWidth - extra.width(), r.windowHeight - extra.height());
        }
        for (auto it = r.rects.cbegin(); it != r.rects.cend(); ++it) {
            if (QWidget *w = control(it.key()))
                w->setGeometry(it.value());
        }
        // The two flags are put into the core first, because applyControls shows what the core
        // holds and would otherwise set the panel back.
        core.controls.FrameRotVisible = r.frameRotVisible;
        core.controls.mnuShowTelescopePanelChecked = r.mnuShowTelescopePanelChecked;
        applyControls();
        try {
            // The dome is sized only while it is visible, but positioned in each pass that lays
            // out. Both come after applyControls, which may just have shown or hidden it.
            if (PicSkyMap->isVisible())
                core.map().SizeDome();
            core.map().PositionDomeView();
        } catch (...) {
            qWarning("Main window: the dome view could not be placed.");
        }
    }
    // While loading or opening the size is still provisional; open() runs one more pass afterwards
    // that does refresh.
    if (!core.state.Loading && !m_opening) {
        try {
            core.refreshView();
        } catch (...) {
            qWarning("Main window: the map could not be redrawn.");
        }
    }
}

// Only asks Qt for a paint event, which comes later from the event loop; several calls before it
// become one paint.
void FormMain::repaintMap()
{
    Pic1->update();
}

void FormMain::showScreenTools()
{
    const QPoint at = QCursor::pos();
    // exec() runs an event loop of its own until the menu closes, so timers and other events can
    // be handled before this method returns.
    m_screenTools->exec(at);
}

// Sets the Info item's visibility from the core just before the menu opens, so the menu shows the
// state of that moment.
void FormMain::showDomeTools()
{
    if (QAction *info = menuItem(QStringLiteral("mnuDomeMoreInfo")))
        info->setVisible(m_core->controls.mnuDomeMoreInfoVisible);
    m_domeTools->exec(QCursor::pos());
}

// The focus also decides where keys go: eventFilter takes them at the widget that holds it.
void FormMain::focusTaskListOrMap(bool taskList)
{
    if (taskList)
        LV->setFocus();
    else
        Pic1->setFocus();
}

void FormMain::afterDomeResize()
{
    PicSkyMap->setFocus();
    if (m_realDome)
        return;
    // The close button mirrors the size button into the top right corner.
    QWidget *size = control(QStringLiteral("cmdDomeSize"));
    QWidget *close = control(QStringLiteral("cmdCloseDomeView"));
    // Keeps the same gap on both sides: in a frame 200 wide, with the size button at x 4 and a
    // close button 20 wide, the close button goes to 176 and ends 4 before the edge.
    close->move(PicSkyMap->width() - size->x() - close->width(), size->y());
}

// ---- Events ------------------------------------------------------------------------

void FormMain::scheduleDelete()
{
    // The window may be closed while a core method is still running, and the core is a child of
    // the window. Deletion waits until the core reports idle, so that method can return into live
    // objects.
    if (!m_core->busy()) {
        deleteLater();
        return;
    }
    // UniqueConnection keeps a second close from adding the same connection again.
    connect(m_core, &FormMainCore::idle, this, &QObject::deleteLater, Qt::UniqueConnection);
}

// Accepts each close, but unloads the core only at the first, as the event can come again before
// the window is deleted. After that m_unloaded keeps eventFilter from passing input to the core,
// while the object lives on until its deletion comes.
void FormMain::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_core->Form_Unload();
    }
    event->accept();
    scheduleDelete();
}

void FormMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // A window manager that frames the window moves it: its frame is known now.
    frameMayHaveChanged();
}

void FormMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // For example, after a request that set 816 by 639 as the client size, an event with that same
    // size is the window's own and only the frame is checked. An event with 900 by 700 comes from
    // elsewhere and ends the request.
    if (m_wantedOuter && !m_applyingOuter) {
        // Another size given to the window (by the user or a layout rule) replaces the
        // one asked for; otherwise a frame that has come is allowed for.
        if (event->size() != m_appliedClientSize)
            m_wantedOuter.reset();
        else
            frameMayHaveChanged();
    }
    layoutPass();
}

// Minimizing and restoring need a layout pass of their own, because the minimized state is part of
// the layout's input and a state change need not bring a new size.
void FormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutPass();
    // A framed window is activated: where framing moved nothing, the frame is known now.
    if (event->type() == QEvent::ActivationChange)
        frameMayHaveChanged();
}

// Watches the whole program's events and picks out those of this window. Keys, the slider's
// release and mouse moves are passed to the core and then go on to their receiver; only a right
// press on the observer label ends here with true. Once the window is unloaded, nothing more is
// handed to the core.
bool FormMain::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees every key typed into any of its controls first, and lets it pass.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Qt offers an unhandled key to the parents in turn, and the filter sees each delivery.
        // Only the first counts, at the focus widget or at the window itself when nothing has the
        // focus; otherwise one key could act once per level.
        const bool firstReceiver =
            w == QApplication::focusWidget() || (!QApplication::focusWidget() && w == this);
        // A key handled here may open a message box; when it closes, the same event
        // goes on up to the window, possibly with no focus widget left: it is handled
        // once only.
        if (firstReceiver && w->window() == this && !m_unloaded && event != m_keyInFlight) {
            // Set before the core is called, since the call may run an event loop. The address is
            // only compared, never followed, as the event itself may be gone by then.
            m_keyInFlight = event;
            auto *key = static_cast<QKeyEvent *>(event);
            // The core hears only of the keys listed in keyCodeOf: F2 is reported, while the
            // letter A gives 0 and is not.
            if (const int code = keyCodeOf(key->key()))
                m_core->Form_KeyDown(code);
            // 27 is the character code of Escape.
            if (key->key() == Qt::Key_Escape)
                m_core->Form_KeyPress(27);
            // Enter in the date picker takes the picked time.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (w == DTPick || DTPick->isAncestorOf(w)))
                m_core->DTPick_KeyDown(key->key());
            // The event's delivery ends before the key's release or the next turn of the
            // event loop; the next key may then reuse its address.
            QMetaObject::invokeMethod(
                this, [this] { m_keyInFlight = nullptr; }, Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        m_keyInFlight = nullptr;
    }
    // A picker value held back while the user typed is shown once the typing is over.
    if (watched == DTPick && event->type() == QEvent::FocusOut && !m_unloaded)
        QMetaObject::invokeMethod(this, &FormMain::applyControls, Qt::QueuedConnection);
    if (watched == Slider1 && event->type() == QEvent::MouseButtonRelease && !m_unloaded) {
        // The slider has taken its value from the press and the moves already.
        m_sliderValueShown = Slider1->value();
        // m_sliderValueShown is set before this call, so if the core takes the value over and
        // applyControls runs, it already counts as shown.
        m_core->Slider1_MouseUp(Slider1->value());
    }
    if (watched == control(QStringLiteral("LBLObserver")) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // popup() returns at once, unlike the exec() of the other two pop-up menus. Returning true
        // ends the press here, so the label does not get it.
        m_popLocation->popup(ToWholePoint(static_cast<QMouseEvent *>(event)->globalPosition()));
        return true;
    }
    // Moves arrive with no button held, because buildControls switched mouse tracking on for
    // m_client.
    if (watched == m_client && event->type() == QEvent::MouseMove && !m_unloaded) {
        m_core->Form_MouseMove();
        m_client->unsetCursor();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace Horizel
