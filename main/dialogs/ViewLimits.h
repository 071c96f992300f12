#pragma once
// The view-limits dialog's logic: reading its sixteen boxes into the four map edges,
// the checks with their six messages, and the 21-slot history of typed values.
#include <QString>

#include <array>

namespace ViewLimits {

// The sixteen box texts, in the order the history stores them.
enum BoxIndex {
    txtRA0,
    txtRA1,
    TxtDEC0,
    TxtDEC1,
    txtRAH0,
    txtRAH1,
    txtRAM0,
    txtRAM1,
    txtRAS0,
    txtRAS1,
    txtDED0,
    txtDED1,
    txtDEM0,
    txtDEM1,
    txtDES0,
    txtDES1,
    kBoxCount
};
using Boxes = std::array<QString, kBoxCount>;

// A right ascension in hours: the decimal box when it holds anything but blanks,
// else H + M / 60 + S / 3600. Each box gives its leading number ("." only; 0 for none).
double readRA(const QString &decimal, const QString &h, const QString &m, const QString &s);
// A declination in degrees: the decimal box when it holds anything but blanks, else
// |D| + M / 60 + S / 3600, negative when the degrees box begins (after blanks) with "-".
double readDec(const QString &decimal, const QString &d, const QString &m, const QString &s);

struct Limits
{
    double startRA = 0.0; // hours, left edge
    double endRA = 0.0;   // hours, right edge
    double topDec = 0.0;  // degrees
    double bottomDec = 0.0;
};

struct Check
{
    bool ok = false;
    QString message; // the first failed check's message
    Limits limits;
};

// Reads the boxes and runs the checks in order, stopping at the first failure.
Check check(const Boxes &boxes);

// The history: 21 slots of sixteen texts and the current slot number.
class History
{
public:
    static constexpr int kSlots = 21;

    int slot() const { return m_slot; }
    const Boxes &texts(int slot) const { return m_slots.at(static_cast<size_t>(slot)); }
    // Stores texts into the current slot.
    void store(const Boxes &boxes) { m_slots.at(static_cast<size_t>(m_slot)) = boxes; }
    // Slot number + 1, from 20 back to 0; - 1, from 0 to 20.
    void next() { m_slot = (m_slot + 1) % kSlots; }
    void previous() { m_slot = (m_slot + kSlots - 1) % kSlots; }

private:
    std::array<Boxes, kSlots> m_slots{};
    int m_slot = 0;
};

// The dialog's caption while slot `slot` is shown.
QString slotCaption(int slot);

} // namespace ViewLimits
