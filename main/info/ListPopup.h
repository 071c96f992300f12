#pragma once
// The source-list pop-up without its widgets: where its three parts go on the map
// (FormMain.LocateList) and which rows it shows in which order.
#include "info/ObjectListing.h"

#include <QPointF>
#include <QRect>
#include <QSize>

namespace Info {

// The caption box, its close box and the list, in map pixels.
struct PopupGeometry
{
    QRect caption;
    QRect close;
    QRect list;
};

// Keeps the pop-up inside a map of `map` pixels and off the quadrant of the object at
// `objectPx`, then attaches the close box and the list to the caption box.
void LocateList(PopupGeometry &popup, QSize map, QPointF objectPx);

// The rows the pop-up shows, their order and the selected one.
class ListPopupRows
{
public:
    // A fresh listing: sorted by "Flux", descending; the row of entry 1 selected.
    void setRows(const QVector<ListRow> &rowsInEntryOrder);
    // The rows of the object search or the beam list: kept in entry order, no sort
    // column, until a header is clicked; the first row selected.
    void setRowsInEntryOrder(const QVector<ListRow> &rows);
    // A click on a header: the column of that text becomes the sort column; the same
    // column again flips the order. Another text changes nothing.
    void columnClick(const QString &headerText);
    void clear();

    const QVector<ListRow> &rows() const { return m_rows; }
    // -1 while the rows keep their entry order.
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }
    // The selected row (index into rows()), -1 when there are none.
    int selected() const { return m_selected; }
    void select(int row);
    // The selected row's text, empty without one.
    QString selectedText() const;

private:
    void sort();

    QVector<ListRow> m_rows;
    int m_sortColumn = 4;
    bool m_descending = true;
    int m_selected = -1;
};

} // namespace Info
