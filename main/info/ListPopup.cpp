/*
 * Places the parts of the source-list pop-up on the map and keeps its rows with their order and
 * selection. LocateList works only on the rectangles it is given. The row class is filled by one
 * of two setters; a later header click picks the sort column, and sort() then rebuilds the rows
 * while the selection follows its row.
 */
#include "info/ListPopup.h"
#include "text/CheckedNumber.h"

#include <algorithm>

namespace Info {

void LocateList(PopupGeometry &popup, QSize map, QPointF objectPx)
{
    QRect &caption = popup.caption;
    QRect &list = popup.list;
    const int W = map.width();
    const int H = map.height();
    const double halfW = W / 2.0;
    const double halfH = H / 2.0;

    // The bottom limit is applied before the top one, so the top of 10 wins on a map too low for
    // both. With height 600, list 200 and caption 20, the caption top is at most 380.
    if (caption.top() > H - (list.height() + caption.height()))
        caption.moveTop(H - (list.height() + caption.height()));
    if (caption.top() < 10)
        caption.moveTop(10);
    if (caption.left() < 0)
        caption.moveLeft(10);
    if (caption.left() > W - caption.width())
        caption.moveLeft(W - caption.width());

    // Both must lie strictly in the same vertical half; a value exactly on the middle belongs to
    // neither.
    auto sameHalf = [&] {
        const double top = caption.top();
        return (top > halfH && objectPx.y() > halfH) || (top < halfH && objectPx.y() < halfH);
    };
    if (caption.left() > halfW && objectPx.x() > halfW && sameHalf()) {
        caption.moveLeft(10);
        list.moveLeft(10);
    }
    if (caption.left() < halfW && objectPx.x() < halfW && sameHalf())
        caption.moveLeft(ToInteger<int>(halfW));

    popup.close.moveTop(caption.top());
    popup.close.moveLeft(caption.left() + caption.width() - (popup.close.width() + 5));
    list.moveLeft(caption.left());
    list.moveTop(caption.top() + caption.height());
}

void ListPopupRows::setRows(const QVector<ListRow> &rowsInEntryOrder)
{
    m_rows = rowsInEntryOrder;
    m_sortColumn = 4;
    m_descending = true;
    // Set before sorting, so entry 1 stays selected wherever the sort puts its row.
    m_selected = m_rows.isEmpty() ? -1 : 0;
    sort();
}

void ListPopupRows::setRowsInEntryOrder(const QVector<ListRow> &rows)
{
    m_rows = rows;
    m_sortColumn = -1;
    m_descending = false;
    m_selected = m_rows.isEmpty() ? -1 : 0;
}

void ListPopupRows::clear()
{
    m_rows.clear();
    m_selected = -1;
}

void ListPopupRows::columnClick(const QString &headerText)
{
    const int column = columnOfHeader(headerText);
    if (column < 0)
        return;
    // A repeated column flips the direction; a new column keeps the direction in force.
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    sort();
}

void ListPopupRows::select(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_selected = row;
}

QString ListPopupRows::selectedText() const
{
    if (m_selected < 0 || m_selected >= m_rows.size())
        return {};
    return m_rows[m_selected].name();
}

void ListPopupRows::sort()
{
    // The selection stays on its row.
    const ListRow *was = m_selected >= 0 ? &m_rows[m_selected] : nullptr;
    // Only indices are sorted; m_rows stays unchanged until the end, so the address in was remains
    // valid and tells identical rows apart.
    QVector<int> order(m_rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto c = static_cast<size_t>(m_sortColumn);
    const bool desc = m_descending;
    // Cells compare as text: ascending, "1400" comes before "400". Equal cells keep their previous
    // order in either direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int cmp =
            QString::compare(m_rows[a].columns[c], m_rows[b].columns[c], Qt::CaseInsensitive);
        return desc ? cmp > 0 : cmp < 0;
    });
    QVector<ListRow> sorted;
    sorted.reserve(m_rows.size());
    int selected = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (was && &m_rows[order[i]] == was)
            selected = i;
        sorted.append(m_rows[order[i]]);
    }
    m_rows = sorted;
    m_selected = selected;
}

} // namespace Info
