#pragma once
// "Set View Limits": the modeless dialog in which the user types the map's RA edges and
// declination edges. Good values redraw the map with them; the last 21 sets of typed
// texts can be recalled with the arrow buttons while the dialog is open.
#include "dialogs/ViewLimits.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

// What the dialog needs from the main window.
class ViewLimitsHost
{
public:
    virtual ~ViewLimitsHost() = default;
    // Clears FormMain.CenterOnMeridian and unchecks mnuCenterOnMeridian.
    virtual void clearCenterOnMeridian() = 0;
    // FormMain.RefreshView with the four limits: RA in hours of the left and right edge,
    // Dec in degrees of the top and bottom edge (the map refuses a region it cannot
    // show with its own message).
    virtual void RefreshView(double RA1, double RA2, double Dec1, double Dec2) = 0;
};

class FormManualView : public QDialog
{
    Q_OBJECT
public:
    explicit FormManualView(ViewLimitsHost &host, QWidget *parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    void cmdLeft_Click();
    void cmdRight_Click();
    // Stores the sixteen box texts into the current slot; shows the current slot's
    // texts and sets the caption.
    void UpdateVWS();
    void UpdateBoxes();

    // The sixteen texts in history order, and putting them back.
    ViewLimits::Boxes boxTexts() const;
    void setBoxTexts(const ViewLimits::Boxes &texts);
    const ViewLimits::History &history() const { return m_history; }

    // Index 0: start RA / top declination; 1: end RA / bottom declination.
    std::array<QLineEdit *, 2> txtRA{};
    std::array<QLineEdit *, 2> TxtDEC{};
    std::array<QLineEdit *, 2> txtRAH{};
    std::array<QLineEdit *, 2> txtRAM{};
    std::array<QLineEdit *, 2> txtRAS{};
    std::array<QLineEdit *, 2> txtDED{};
    std::array<QLineEdit *, 2> txtDEM{};
    std::array<QLineEdit *, 2> txtDES{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdLeft = nullptr;
    QPushButton *cmdRight = nullptr;

private:
    std::array<QLineEdit *, ViewLimits::kBoxCount> boxes() const;

    ViewLimitsHost &m_host;
    ViewLimits::History m_history;
};
