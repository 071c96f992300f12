#pragma once
// Fixture records for the object information tests: 584-byte catalogue sources with
// their comments, pulsars and stars with chosen values.
#include "catalog/PulsarRecord.h"
#include "catalog/SourceRecord.h"
#include "catalog/StarCatalog.h"

#include <QString>

namespace InfoTest {

// A source whose comment names it; the record goes through its 584-byte form.
inline Catalog::SourceRecord source(double ra, double dec, double flux, const QString &name,
                                    double freq = 408.0)
{
    Catalog::SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    r.Epoch = 2000.0;
    r.Freq[0] = freq;
    r.Flux[0] = flux;
    QString comment;
    if (!name.isEmpty())
        comment = QStringLiteral("Name = ") + name + QStringLiteral("\r\n");
    r.Comment = comment.leftJustified(Catalog::SourceRecord::kCommentLength, u' ', true);
    const QByteArray disk = r.encode();
    return Catalog::SourceRecord::decode(disk.constData());
}

inline Catalog::PulsarRecord pulsar(const QString &jname, double ra, double dec, double s400,
                                    double s1400 = 0.0, double dm = 10.0, double period = 0.5)
{
    Catalog::PulsarRecord p;
    p.JName = jname.leftJustified(Catalog::PulsarRecord::kTextLength, u' ', true);
    p.RAHours = ra;
    p.DecDeg = dec;
    p.S400 = s400;
    p.S1400 = s1400;
    p.DM = dm;
    p.P0 = period;
    p.Dist = 1.5;
    p.PosEpoch = 51544.0;
    const QByteArray disk = p.encode();
    return Catalog::PulsarRecord::decode(disk.constData());
}

inline Catalog::StarRecord star(float ra, float dec, const QString &info)
{
    Catalog::StarRecord s;
    s.RA = ra;
    s.Dec = dec;
    s.Info = info.leftJustified(Catalog::StarRecord::kInfoLength, u' ', true);
    return s;
}

} // namespace InfoTest
