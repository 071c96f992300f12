#pragma once
// The object information of one main window on the sky map and its catalogues: the
// objects near the pointer or in the view (FormMain.DoInfo) into the program's source
// list, the source-list pop-up with its placement, sorting and commands, the selected
// point put on a listed object, and the star information.
#include "window/WindowServices.h"

#include "info/InfoPage.h"
#include "info/ListPopup.h"
#include "info/ObjectListing.h"

#include <QObject>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <optional>

namespace Horizel {

class FormMainCore;
class SkyMapService;
struct WindowCatalogs;

class WindowInfoService : public InfoService
{
public:
    explicit WindowInfoService(FormMainCore &core);
    ~WindowInfoService() override;

    // InfoService. The watches file is read and written, and the information windows
    // are reopened after a change of the view time (WindowInfoPages.cpp).
    void LoadWatches() override;
    void SaveObjectWatches() override;
    void DoInfo(bool wholeView) override
    {
        DoInfo(wholeView ? ListAt::WholeView : ListAt::Pointer);
    }
    void reopenInfoWindows() override { UpdateHypeWindows(); }

    // ---- Information windows and object watches (WindowInfoPages.cpp) ----
    // The values the information page is computed for.
    Info::InfoPageInput infoPageInput() const;
    // FormMain.MoreInfo: writes the page of source-list entry `index` and opens a new
    // information window on it. An index that names no entry does nothing.
    void MoreInfo(int index);
    // Closes every information window.
    void RemoveHypeWindows();
    // Closes every information window, lists the objects at the last point again and
    // reopens a window for each noted object that is still listed.
    void UpdateHypeWindows();
    // Brings forward the first information window whose name is `HypeName`.
    void BringHypeForward(const QString &HypeName);
    // FormMain.AddObjectWatch: shows the watch of that name when there is one, refuses a
    // ninth, else opens a new watch. With `Lindex` above -1 the name and position come
    // from that source-list entry and both flags are false. Gives the reason when the
    // watch window cannot be made.
    std::optional<QString> AddObjectWatch(int Lindex, QString tName = {}, double tra = 0.0,
                                          double tdec = 0.0, bool AutoLoad = false,
                                          bool OnTop = false);
    // Shows the oIndex-th watch window (from 1), restored when minimized.
    void ShowObjectWatch(int oIndex);
    // Focus back to this main window after the windows were rebuilt; not set without one.
    std::function<void()> focusMainWindow;

    // The "Window" menu: the captions of the watch and information windows it lists.
    struct WindowMenuEntries
    {
        QStringList watches;
        QStringList infos;
    };
    static WindowMenuEntries windowMenuEntries();

    // Commands of the pop-up's menu and its rows.
    void mnuListMoreInfo_Click();
    void mnuListAddWatch_Click();
    void mnuPlotFlux_Click();

    // FormMain.Pic1.DragDrop: a drag that started on the control `sourceName` ended at
    // (x, y) map pixels; `record` is the catalogue record the drag carries, if any.
    void Pic1_DragDrop(const QString &sourceName, double x, double y,
                       const QByteArray *record = nullptr);
    // Where the pop-up's caption box was grabbed, pixels from its left edge.
    double SrcListGrabX = 0.0;
    // Moves a dropped picture label; not set until the labels take their drops.
    std::function<void(double x, double y)> dropPictureLabel;

    // Where a listing is made: around the pointer (which becomes the info point),
    // around the info point of the last such listing, or over the whole view.
    enum class ListAt { Pointer, LastPoint, WholeView };
    void DoInfo(ListAt where);

    // The point of the last listing at the pointer (RA hours, Dec degrees).
    double InfoPointRA = 0.0;
    double InfoPointDec = 0.0;
    // Whether a listing at the pointer was made: only then is there one to make again.
    bool InfoPointSet = false;

    // The pop-up's rows, their order and the selected row. Every change of the rows
    // counts up rowsVersion, so the window knows when to show them afresh.
    const Info::ListPopupRows &rows() const { return m_rows; }
    quint64 rowsVersion() const { return m_rowsVersion; }
    void selectRow(int row) { m_rows.select(row); }
    // The rows of the object search and the beam list, shown in entry order.
    void showRowsInEntryOrder(const QVector<Info::ListRow> &rows);

    // The pop-up's place in map pixels. The window keeps the real widgets and hands
    // their places over through these; without a window the service keeps its own.
    std::function<Info::PopupGeometry()> readPopup;
    std::function<void(const Info::PopupGeometry &)> writePopup;
    Info::PopupGeometry popupGeometry() const;

    // FormMain.LocateList: keeps the pop-up on the map and off the object at `objectPx`
    // (map pixels), by default the selected row's object.
    void LocateList(std::optional<QPointF> objectPx = std::nullopt);

    // The selected row's entry of the source list. An entry that is gone (another
    // window listed since) is reported in the status line and gives nullopt.
    std::optional<int> selectedEntry();
    // FormMain.GetSrcListIndex on the selected row (no report).
    std::optional<int> GetSrcListIndex() const;

    // The selected-point marker on a sky point, the view recentred when it lies
    // outside; on a listed entry.
    void PointToRADEC(double raHours, double decDeg);
    void PointToObject(int entry);
    // The view recentred on the entry when it lies outside, the pointer on it, then the
    // map's "Place Beam" command.
    void MoveBeamToObject(int entry);
    // The map's "Place Beam" command; not set while the window has none.
    std::function<void()> placeBeam;

    // Commands of the pop-up and its menu.
    void ListView1_ColumnClick(const QString &headerText);
    void hideList();
    void mnuListPointTo_Click();
    void mnuListMoveBeamTo_Click();
    // Whether "Plot Flux" is offered for the selected row.
    bool plotFluxOffered();

    // Commands of the map's and the dome's pop-up menus.
    void mnuInfo_Click() { DoInfo(ListAt::Pointer); }
    void mnuDomeMoreInfo_Click();
    void mnuStarInfo_Click();

private:
    SkyMapService *sky() const;
    WindowCatalogs *catalogs() const;
    Info::ListingInput listingInput() const;
    // The open information pages are computed again when the observer's place or zone
    // changed since they were made (a page names its observer and its local time).
    void pagesFollowTheObserver();

    FormMainCore &m_core;
    // The place and zone the pages this window made were computed for.
    struct PagesPlace
    {
        double latitude = 0.0;
        double longitude = 0.0;
        double timeZone = 0.0;
        bool operator==(const PagesPlace &) const = default;
    };
    std::optional<PagesPlace> m_pagesPlace;
    QMetaObject::Connection m_stateChanged;
    Info::ListPopupRows m_rows;
    quint64 m_rowsVersion = 0;
    Info::PopupGeometry m_popup;
};

} // namespace Horizel
