#pragma once
// The main window's web menu commands.
namespace Web {

// Help > "&Online Help": the online help page in the user's browser.
void OpenOnlineHelp();
// "Google Map" of the observer label's pop-up menu: the web map at the view's place
// (latitude in degrees, longitude in degrees west-positive).
void OpenMapAt(double latitudeDeg, double longitudeWestDeg);

} // namespace Web
