#pragma once
// "L&oad View" and "Save &View": read a view file into element 0 of the views, and
// write the view on show to a view file. Errors are shown and change nothing.
#include "settings/OptionsHost.h"
#include "views/ViewRecord.h"

#include <QString>

namespace ViewCommands {

// "YYMMDDHHnn.hlv" of a UT date-time value, e.g. 2607151230.hlv for 15 July 2026 12:30.
QString proposedViewFileName(double viewDate);

// Load View: asks for a file (folder from SaveViewDir), switches to fixed time, reads the
// record and only when it is whole makes it element 0; then sets the date picker,
// remembers the folder, updates the observer caption and redraws. A damaged file shows
// the load error and leaves element 0 as it was.
void mnuLoadView(ViewSet &views, OptionsHost &host);
// Save View: asks for a file name (proposed from element 0's date), insists on the .hlv
// extension and writes the record at CurrentView, replacing the file whole. A label
// character the file cannot hold is named first, and the view is saved only when the
// user says so.
void mnuSaveView(const ViewSet &views);

} // namespace ViewCommands
