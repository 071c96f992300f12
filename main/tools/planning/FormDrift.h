#pragma once
// The drift-scan table window ("Drift Scan Table Generator"): the objects that drift
// through the fixed beam from a start time, with their transit, entry and exit times,
// sorted by a column's text; its rows point the main map at an object or set the map to
// a transit; the table prints and saves as text.
#include "planning/DriftTable.h"

#include <QVector>
#include <QWidget>

class QDateTimeEdit;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the window needs of the main window.
class DriftHost
{
public:
    virtual ~DriftHost() = default;
    // FormMain.DTPick's value (in the clock's time system) and whether that is local time.
    virtual double DTPick() const = 0;
    virtual bool ShowLocalTime() const = 0;
    // Days a picked time is ahead of UT in the display in use (the observer's zone while
    // local time is shown): the start picker keeps its moment when that changes.
    virtual double pickerOffset() const { return 0.0; }
    virtual QString DateFormat() const = 0;
    // The working view kept, moved to a time (fixed time), and restored with its mode.
    virtual void SaveKeepView() = 0;
    virtual void RemoteUpdate(double dateTime) = 0;
    virtual void RestoreKeepView(bool suppressHypeWindows) = 0;
    // FormMain.GetTransitList for the working view and beam; false when the window has
    // nothing to list from.
    virtual bool GetTransitList(DriftTable::Transits &list, bool beamTransit) = 0;
    // The working view's latitude and the beam, for the cells.
    virtual DriftTable::CellContext cellContext() const = 0;
    // The site and the beam for the printed and saved headers.
    virtual DriftTable::HeaderValues headerValues() const = 0;
    // The main map's pointer cross on a position, recentred when it lies outside.
    virtual void PointToRADEC(double raHours, double decDeg) = 0;
};

class FormDrift : public QWidget
{
    Q_OBJECT
public:
    explicit FormDrift(DriftHost &host, QWidget *parent = nullptr);

    void cmdGen_Click();
    void cmdPrint_Click();
    void cmdSave_Click();
    void LV2_ColumnClick(int column);
    // The row commands, on the selected row.
    void mnuPointTo_Click();
    void mnuShowTransit_Click();
    // Selects a row (as a click on it does) without opening the pop-up menu.
    void selectRow(int row);

    double startTime() const;
    void setStartTime(double t);
    // The time display or the observer's zone changed: the start picker and the table's
    // times show the same moments in the display now in use (so "Show Transit on Sky Map"
    // goes to the row's own moment), and the picker's caption names that display.
    void followTimeDisplay();
    const QVector<DriftTable::Row> &rows() const { return m_rows; }

    QDateTimeEdit *DTPicker1 = nullptr;
    QLabel *lblStart = nullptr;
    QRadioButton *OptMeridian = nullptr;
    QRadioButton *OptBeam = nullptr;
    QPushButton *cmdGen = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QTreeWidget *LV2 = nullptr;
    QLabel *LBLmenu = nullptr;
    QMenu *mnuDriftPop = nullptr;
    QAction *mnuShowTransit = nullptr;
    QAction *mnuPointTo = nullptr;

private:
    void showRows();
    // The row of the list's selected line, or nullptr.
    const DriftTable::Row *selectedRow() const;

    DriftHost &m_host;
    QVector<DriftTable::Row> m_rows;
    // What the rows were made from, kept to show them again in another display.
    DriftTable::Transits m_list;
    DriftTable::CellContext m_context;
    DriftTable::SortState m_sort;
    // The offset (days) the start picker's value is shown with.
    double m_pickerOffset = 0.0;
};
