#pragma once
// "Star Info" without its window: the star of the star table nearest to a point, and
// the description the window shows for it.
#include "catalog/StarCatalog.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Info {

// The index of the star nearest to (ra hours, dec degrees) among the stars of a table
// in ascending RA, searching the RA window of half width raSpan / 20 (cut at 0 h and
// at 23.999 h, never wrapping) and the star just before it. The distance is
// 15 |dRA| + |dDec| in degrees; of equal ones the earlier star wins. nullopt when no
// star lies at or above the window's low end.
std::optional<int> nearestStar(const QVector<Catalog::StarRecord> &stars, double raHours,
                               double decDeg, double raSpanHours);

// The star's text with ">" as ": " and its " Mag", " Spec" and " name:" parts each on a
// line of its own ("Mag", "Spec", "Common Name:").
QString starDescription(const QString &info);

// The message: the description, then "RA: " and "DECL:  " with the star's position.
QString starMessage(const Catalog::StarRecord &star);

} // namespace Info
