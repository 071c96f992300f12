#pragma once
// The main window's source table: the catalogue it loaded, the record dropped from the
// catalogue editor, the save when the window closes, the "Radio Source &File" command
// and the converter from the old 120-byte catalogue form.
//
// One SourceCatalog per main window. The window wires the hooks to its controls; a
// hook left empty is simply not called, so tests run without any window.
#include "catalog/SourceRecord.h"

#include <QString>
#include <QVector>

#include <functional>

namespace Catalog {

class SourceCatalog
{
public:
    // What the catalogue needs of its window.
    struct Hooks
    {
        std::function<void(const QString &)> setSourceMenuCaption; // mnuSourceFile
        std::function<void(bool)> setShowSourcesChecked;           // mnuShowSources
        std::function<void(const QString &)> setStatus;            // LBLStatus
        std::function<double()> currentMinFlux;                    // current view's MinFlux
        std::function<void()> askMinFlux;                          // mnuSrcMinFlux.Click
        std::function<void()> refreshView;                         // RefreshView, no limits
    };

    SourceCatalog();

    Hooks hooks;

    // ---- State (names as the rest of the window knows them) ----
    // The loaded catalogue; after any load attempt it holds at least one element.
    QVector<SourceRecord> Sources;
    bool SourceFileLoaded = false;
    QString Sourcefile;       // the catalogue the window is set to use
    QString LoadedSourceFile; // path of the last successful load
    bool SourceFileModified = false;
    bool ShowSourceSetting = true;

    // Replaces Sources by the file's whole records. False when the file is missing or
    // holds no whole record (no message, one empty record left) or cannot be read (a
    // message, the source layer switched off). A trailing partial record is reported
    // and left out; the whole records before it still load.
    bool LoadSources(const QString &path);

    // "Radio Source &File": asks for a catalogue and loads it.
    void mnuSourceFileClick();

    // Inserts a record in RA order. Returns its position (from 1), or 0 when nothing
    // was inserted (an empty record, or a source already at exactly that position).
    int InsertSourceRecord(const SourceRecord &record);

    // The source layer's check before it draws. When the catalogue the window uses has
    // vanished from disk since it was loaded, the user is told once, the table is marked
    // unloaded (so later redraws do not ask again) and the catalogue choice is offered.
    // True when the file was found missing; the layer then draws nothing this time.
    // The choice ends with the refreshView hook, which should queue its redraw.
    bool sourceFileVanished();

    // Writes all of Sources to `path`, replacing the file atomically. False (with the
    // message shown) when the table is empty or the write fails.
    bool SaveSrcCatAs(const QString &path);

    // Converts the program folder's Catalog/src.dat (120-byte records) into
    // Catalog/srcii.dat. False with a message when the old file cannot be read or the
    // new one cannot be written.
    static bool ConvertSrcII();
    // The same between two given files (the program folder's pair above by default).
    static bool ConvertSrcII(const QString &oldPath, const QString &newPath);

private:
    void setStatus(const QString &text) const;
};

} // namespace Catalog
