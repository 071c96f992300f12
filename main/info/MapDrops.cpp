/*
 * Turns drops on the map into results: a new pop-up geometry for a dropped caption box, or a
 * decoded catalogue record for a drag from the editor. Both functions return nothing when the drop
 * cannot be used, and the geometry passed in is left unchanged.
 */
#include "info/MapDrops.h"

#include "platform/ProgramFolder.h"
#include "text/CheckedNumber.h"

#include <QFile>

#include <cmath>

namespace Info {

std::optional<PopupGeometry> popupDroppedAt(const PopupGeometry &popup, QSize map, double x,
                                            double y, double grabX)
{
    const int h = popup.caption.height();
    const double left = x - grabX;
    // NaN would pass the range test below, since each comparison with it is false.
    if (!std::isfinite(left) || !std::isfinite(y))
        return std::nullopt;
    // With map height 600, list 200 and caption 20, y may run from 20 to 380. The limits are whole
    // pixels, so rounding afterwards cannot cross them.
    if (y < h || y > map.height() - (popup.list.height() + h) || left < 0.0 ||
        left > map.width() - popup.list.width())
        return std::nullopt;
    PopupGeometry g = popup;
    const int top = ToInteger<int>(std::round(y));
    const int l = ToInteger<int>(std::round(left));
    g.caption.moveTo(l, top);
    g.close.moveTo(l + popup.caption.width() - (popup.close.width() + 5), top);
    g.list.moveTo(l, top + popup.caption.height());
    return g;
}

std::optional<Catalog::SourceRecord> draggedSourceRecord(const QByteArray *dragRecord,
                                                         const QString &dragFile)
{
    // A missing record or one of another length falls through to the file.
    if (dragRecord && dragRecord->size() == Catalog::SourceRecord::kLength)
        return Catalog::SourceRecord::decode(dragRecord->constData());
    QFile file(dragFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(Catalog::SourceRecord::kLength);
    if (bytes.size() != Catalog::SourceRecord::kLength)
        return std::nullopt;
    return Catalog::SourceRecord::decode(bytes.constData());
}

QString dragSourcePath()
{
    return Platform::programPath(QStringLiteral("DragSrc.dat"));
}

} // namespace Info
