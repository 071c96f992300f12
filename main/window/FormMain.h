#pragma once
// The main window: tool row, telescope panel, sky map with its insets, the readouts
// and the menu bar. It shows FormMainCore's state and forwards the user's actions to
// it; the logic lives there.
#include "window/FormMainCore.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace Labels {
class ActiveLabelPool;
class LabelCommands;
} // namespace Labels

namespace Horizel {

// The main window class lives in this namespace: FormMain is also the namespace of the
// free routines that the astronomy core and the other libraries share.
class FormMain : public QMainWindow, public FormMainUi
{
    Q_OBJECT
public:
    explicit FormMain(const WindowServicesFactory &factory = {}, QWidget *parent = nullptr);
    ~FormMain() override;

    // Creates a main window, runs its start-up and shows it. New windows of the process
    // get their services from the factory given here the first time.
    static FormMain *open(const WindowServicesFactory &factory = {});
    // The services factory of the process (set by the first open()).
    static void setServicesFactory(const WindowServicesFactory &factory);

    FormMainCore &core() { return *m_core; }

    // A control or menu item by its name (Pic1, LBLStatus, mnuRealTime, ...).
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QAction *menuItem(const QString &name) const { return m_menuItems.value(name); }
    QList<QAction *> menuItems() const { return m_menuItems.values(); }

    // Screen twips per pixel in each axis.
    static double twipsPerPixelX();
    static double twipsPerPixelY();

    // The frame the window system puts around a main window's client area (title bar,
    // menu and borders drawn by it), as far as it is known: a window manager frames a
    // window some time after it is shown. A probe replaces the window system's answer
    // for the whole process (tests stand in for a window manager that frames late); an
    // empty probe brings the window system's answer back.
    using FrameProbe = std::function<QMargins(const QWidget &window)>;
    static void setFrameProbe(FrameProbe probe);
    QMargins frameMargins() const;
    // The window's outer size: its client area and the frame known so far.
    QSize outerSize() const;

    // FormMainUi
    void restoreStartUpPosition() override;
    void saveStartUpPosition() override;
    void preparePictures() override;
    void layoutPass() override;
    void repaintMap() override;
    void focusTaskListOrMap(bool taskList) override;
    void afterDomeResize() override;
    void showScreenTools() override;
    void showDomeTools() override;

    // Copies the core's controls state onto the widgets.
    void applyControls();
    // Copies the display options' menu checks onto the menus.
    void applyOptionChecks();

    // The labels: the active-label controls, the label commands, the show-labels flag
    // (with its check mark and setting) and the anchor items of the picture pop-up.
    Labels::ActiveLabelPool *labelPool() const { return m_labelPool.get(); }
    Labels::LabelCommands *labelCommands() const { return m_labelCommands.get(); }
    void setShowLabels(bool on);
    void UnCheckAnchorMenus();
    void CheckAnchorMenu(int Anum);
    int NewAnchor = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "&Edit Horizon File": the profile editor, opened with the observer's elevation.
    void showHorizonEditor();
    void buildControls();
    void buildMenus();
    // The display dialogs and the tool commands, when the map has them.
    void wireDialogs();
    // The source-list pop-up, its menu, and the information commands of the map's and
    // the dome's menus, when the window has object information.
    void wireInfo();
    // The information windows, object watches, the "Window" menu, the flux plot command
    // and the drops on the map.
    void wireInfoPages();
    void rebuildWindowMenu();
    void applyInfoControls();
    void wireLabels();
    // The telescope client's menu items, panel pop-up and task number; its panel state.
    void wireTelescope(QMenu *telescopeMenu);
    void wireTaskRun();
    // The task-list commands: the list view's pop-up and the commands' menu items.
    void wireTaskCommands();
    void applyTaskCommandControls();
    void applyTelescopeControls();
    // Track, Stop Tracking and Place Beam on the map's, the dome's and the source list's
    // pop-up menus and the stop button; the items tracking hides and shows.
    void wireTracking();
    void applyTrackingControls();
    void showPopList(const QPoint &globalPos);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, bool enabled,
                     const QKeySequence &shortcut = {});
    QMenu *addMenu(QMenu *parentMenu, const char *name, const QString &caption);
    template <typename T> T *make(const char *name, QWidget *parent);
    void scheduleDelete();
    // Places the window by its outer size; re-applied whenever the frame the window
    // system reports changes, until the shown window has its frame.
    void setOuterGeometry(const QRect &outer);
    void applyOuterGeometry();
    // Applies the outer geometry asked for again when the frame has changed since.
    void frameMayHaveChanged();

    // The outer geometry asked for, until the shown window's frame is known.
    std::optional<QRect> m_wantedOuter;
    QMargins m_appliedFrame;
    QSize m_appliedClientSize;
    bool m_applyingOuter = false;

    FormMainCore *m_core = nullptr;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QAction *> m_menuItems;
    QWidget *m_client = nullptr;
    QWidget *Pic1 = nullptr;
    QWidget *pic2 = nullptr;
    QWidget *PicSkyMap = nullptr;
    QWidget *PicSkyMap2 = nullptr;
    QFrame *FrameRot = nullptr;
    QTreeWidget *LV = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QSlider *Slider1 = nullptr;
    QDateTimeEdit *DTPick = nullptr;
    QMenu *m_popLocation = nullptr;
    QMenu *m_screenTools = nullptr;
    QMenu *m_domeTools = nullptr;
    QMenu *m_popList = nullptr;
    QMenu *m_popImage = nullptr;
    std::shared_ptr<Labels::ActiveLabelPool> m_labelPool;
    std::unique_ptr<Labels::LabelCommands> m_labelCommands;
    // The source-list rows last shown (the information service counts its changes).
    quint64 m_rowsShown = 0;
    bool m_fillingRows = false;
    std::array<QLabel *, 10> Label1{};
    std::array<QLabel *, 21> Image1{};
    std::array<QLabel *, 21> LBLT{};
    bool m_unloaded = false;
    // The window is being opened: the resizes of its showing lay it out, and the map is
    // drawn once, at the size it ends with.
    bool m_opening = false;
    // The key event the window is handling, until its delivery has ended.
    const QEvent *m_keyInFlight = nullptr;
    // The map brings its own dome view (with its buttons).
    bool m_realDome = false;
    bool m_applying = false;
    // The slider value last taken from the core (or given to it by a release).
    int m_sliderValueShown = -1;
    // The picker value last taken from the core (or typed by the user).
    QDateTime m_dtPickShown;
    // The connection the connect button's picture shows (none yet).
    std::optional<bool> m_connectIconConnected;
};

} // namespace Horizel
