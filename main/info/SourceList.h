#pragma once
// The program's source list: the objects listed near the pointer, in the view, in the
// beam or by the object search. One list for the whole program, shared by every main
// window; entry 0 is never filled, a listing fills entries 1..n. The short name is the
// key by which list rows, labels, watches and information windows find their entry.
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <optional>

namespace Info {

struct SourceListEntry
{
    static constexpr int kSlots = 10;
    static constexpr int kNamesLength = 1000;
    static constexpr int kShortNameLength = 15;
    static constexpr int kHelpPageLength = 100;

    double RA = 0.0;  // hours
    double Dec = 0.0; // degrees
    double ReservedA = 0.0;
    double ReservedB = 0.0;
    // Catalogue sources: fluxes in Jy; pulsars: [0] S400 and [1] S1400 in mJy.
    std::array<double, kSlots> Flux{};
    // MHz, by index with Flux; 0 marks an empty slot.
    std::array<double, kSlots> Freq{};
    // Fixed-length texts: blank-padded once filled; an entry nothing filled holds NULs.
    QString Names = QString(kNamesLength, QChar(0));
    QString ShortName = QString(kShortNameLength, QChar(0));
    double PosEpoch = 0.0;
    double Period = 0.0; // seconds
    double DM = 0.0;
    double S400 = 0.0;  // mJy
    double S1400 = 0.0; // mJy
    double SpecIndex = 0.0;
    double Distance = 0.0;
    qint16 IsPulsar = 0; // -1 for pulsar entries
    QString HelpPage = QString(kHelpPageLength, QChar(0));

    void setNames(const QString &text) { Names = fixedText(text, kNamesLength); }
    void setShortName(const QString &text) { ShortName = fixedText(text, kShortNameLength); }
    void setHelpPage(const QString &text) { HelpPage = fixedText(text, kHelpPageLength); }

    // `text` cut to `length` characters or padded with blanks to it.
    static QString fixedText(const QString &text, int length);
};

// The program's list (all main windows share it). Readers walk entries 1..size()-1.
QVector<SourceListEntry> &SourceList();

// The name a list row stands for: its text with every "(p)" removed, trimmed.
QString rowKey(const QString &rowText);

// FormMain.GetSrcListIndex: the index of the first entry, from 0 up, whose trimmed short
// name equals `name` exactly (case included); nullopt when no entry carries it.
std::optional<int> GetSrcListIndex(const QString &name);

} // namespace Info
