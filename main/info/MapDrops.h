#pragma once
// Drops on the main map without the widgets: what was dragged (told by the name of the
// control the drag started on), where the source-list pop-up goes when its caption box
// is dropped, and the catalogue record a drag from the catalogue editor carries.
#include "catalog/SourceRecord.h"
#include "info/ListPopup.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace Info {

// The mime type of a drag inside the program: its data is the name of the control the
// drag started on ("txtLBLSrcList", "LBLdrag", "Image1").
inline constexpr char kDragSourceMime[] = "application/x-horizel-drag-source";
// The mime type of a catalogue record that travels with its drag: the 584 bytes of the
// record's disk form. A drag that carries a record and no control name comes from the
// catalogue editor's handle.
inline constexpr char kSourceRecordMime[] = "application/x-horizel-source-record";

inline constexpr char kPopupCaptionSource[] = "txtLBLSrcList";
inline constexpr char kEditorHandleSource[] = "LBLdrag";
inline constexpr char kPictureLabelSource[] = "Image1";

// The pop-up with its caption box dropped at (x, y) map pixels, grabbed `grabX` pixels
// right of its left edge, on a map of `map` pixels. Nothing when any part of it would
// leave the map or its caption would come closer than one caption height to the top.
// The close box ends 5 pixels inside the caption box's right end; the list starts right
// under the caption.
std::optional<PopupGeometry> popupDroppedAt(const PopupGeometry &popup, QSize map, double x,
                                            double y, double grabX);

// The catalogue record a drag from the catalogue editor hands over: the drag's own record
// when it carries a whole one, else the first record of the file `dragFile`. Nothing when
// neither holds a whole record.
std::optional<Catalog::SourceRecord> draggedSourceRecord(const QByteArray *dragRecord,
                                                         const QString &dragFile);

// The program's hand-over file of dragged records.
QString dragSourcePath();

} // namespace Info
