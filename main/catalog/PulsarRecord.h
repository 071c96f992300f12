#pragma once
// One pulsar as the 133-byte record of the pulsar file (Catalog/ATNFpulsar.psr).
//
// Layout, little-endian, no padding:
//   0   JName    15 bytes, Windows-1252, blank-padded
//   15  RaJ      15 bytes, "hh:mm:ss.s" as the catalogue gives it
//   30  DecJ     15 bytes, "+dd:mm:ss" as the catalogue gives it
//   45  PosEpoch double (MJD)        53  RaJD   double, degrees   61  DecJD double, degrees
//   69  RAHours  double, hours       77  DecDeg double, degrees   85  P0    double, seconds
//   93  DM       double, cm^-3 pc    101 S400   double, mJy       109 S1400 double, mJy
//   117 Spare    double, always 0    125 Dist   double, kpc
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Catalog {

struct PulsarRecord
{
    static constexpr int kLength = 133;
    static constexpr int kTextLength = 15;

    // Always exactly 15 characters once decoded; encode() pads or cuts to 15.
    QString JName = QString(kTextLength, u' ');
    QString RaJ = QString(kTextLength, u' ');
    QString DecJ = QString(kTextLength, u' ');
    double PosEpoch = 0.0;
    double RaJD = 0.0;
    double DecJD = 0.0;
    double RAHours = 0.0;
    double DecDeg = 0.0;
    double P0 = 0.0;
    double DM = 0.0;
    double S400 = 0.0;
    double S1400 = 0.0;
    double Spare = 0.0;
    double Dist = 0.0;

    QByteArray encode() const;
    void encodeInto(char *out) const;
    // Every byte pattern decodes, and encode(decode(b)) == b for every b.
    static PulsarRecord decode(const char *in);
};

struct PulsarFileContent
{
    bool opened = false;
    QString error;
    qint64 partialBytes = 0;
    QVector<PulsarRecord> records;
    // readPulsarTable only: the pulsars outside the sky that were left out, one text each
    // naming the record (counted from 1 in the file), the field and the value.
    QStringList leftOut;
};

// Reads every whole record of a pulsar file. A file holding a pulsar outside the sky
// (RAHours 0..24, DecDeg -90..90, finite) is damaged: it is not opened, and `error` names
// the record, the field and the value.
PulsarFileContent readPulsarFile(const QString &path);
// Reads a pulsar file for a window's pulsar table: as readPulsarFile, but a pulsar outside
// the sky is left out (and named in `leftOut`) and the others are kept.
PulsarFileContent readPulsarTable(const QString &path);
// The bytes of a pulsar file holding `records`.
QByteArray encodePulsarFile(const QVector<PulsarRecord> &records);

} // namespace Catalog
