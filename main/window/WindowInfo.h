#pragma once
// The object information of one main window on the sky map and its catalogues: the
// objects near the pointer or in the view (FormMain.DoInfo) into the program's source
// list, the source-list pop-up with its placement, sorting and commands, the selected
// point put on a listed object, and the star information.
#include "window/WindowServices.h"

#include "info/ListPopup.h"
#include "info/ObjectListing.h"

#include <QPointF>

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

    // InfoService. The object watches and information windows are not part of this
    // window yet: nothing is read, written or reopened.
    void LoadWatches() override {}
    void SaveObjectWatches() override {}
    void DoInfo(bool wholeView) override
    {
        DoInfo(wholeView ? ListAt::WholeView : ListAt::Pointer);
    }
    void reopenInfoWindows() override {}

    // Where a listing is made: around the pointer (which becomes the info point),
    // around the info point of the last such listing, or over the whole view.
    enum class ListAt { Pointer, LastPoint, WholeView };
    void DoInfo(ListAt where);

    // The point of the last listing at the pointer (RA hours, Dec degrees).
    double InfoPointRA = 0.0;
    double InfoPointDec = 0.0;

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

    FormMainCore &m_core;
    Info::ListPopupRows m_rows;
    quint64 m_rowsVersion = 0;
    Info::PopupGeometry m_popup;
};

} // namespace Horizel
