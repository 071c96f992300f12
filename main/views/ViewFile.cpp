/*
 * Reads and writes a view record as a packed binary file and turns failures into numbered errors
 * and message texts. On loading, read opens the file and decode pulls the fields through Reader,
 * refuses a record with a bad label array header or, when the whole view is checked, a bad place,
 * and drops damaged labels. On saving, write checks ranges first, then encode lays the fields out
 * through Writer and the bytes go to the file atomically. encode and decode must take the fields
 * in the same order, since the stored form carries no names or tags.
 */
#include "views/ViewFile.h"

#include "astro/DateTimeValue.h"
#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace ViewFile {

namespace {

constexpr int kErrBadRecordLength = 59;
constexpr int kErrPastEnd = 62;
constexpr int kErrFileNotFound = 53;
constexpr int kErrAccess = 75;
constexpr int kErrOverflow = 6;

// Bytes of the record after the label elements: ReservedLabel, ShowEcliptic,
// Reserved5, Reserved6.
constexpr qint64 kTailBytes = ObjectLabel::kRecordSize + 2 + 8 + 48;

// `error` may be null when the caller wants no details.
void setError(Error *error, int number, const QString &description)
{
    if (error)
        *error = Error{number, description};
}

// Appends fields back to back without padding, so the order of the calls is the file layout.
// take() moves the buffer out and therefore comes last.
class Writer
{
public:
    void i16(qint16 v)
    {
        char b[2];
        LittleEndian::putI16(b, v);
        m_out.append(b, 2);
    }
    void i32(qint32 v)
    {
        char b[4];
        LittleEndian::putI32(b, v);
        m_out.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        LittleEndian::putF64(b, v);
        m_out.append(b, 8);
    }
    template <size_t N> void raw(const std::array<char, N> &a) { m_out.append(a.data(), N); }
    // A variable-length text: 16-bit byte count, then the bytes. The count field holds
    // at most 65535; a longer text could not be read back and is cut.
    void text(const QByteArray &t)
    {
        // The count goes through quint16 so that lengths above 32767 keep their bits: 40000 is
        // stored as the 16-bit value -25536, and Reader::text casts it back to 40000.
        const qsizetype n = std::min<qsizetype>(t.size(), 0xFFFF);
        i16(static_cast<qint16>(static_cast<quint16>(n)));
        m_out.append(t.constData(), n);
    }
    void label(const ObjectLabel &l) { m_out.append(encodeObjectLabel(l)); }
    QByteArray take() { return std::move(m_out); }
    void reserve(qsizetype n) { m_out.reserve(n); }

private:
    QByteArray m_out;
};

// Sequential reader that never reads past what the device holds.
class Reader
{
public:
    explicit Reader(QIODevice &device) : m_device(device)
    {
        // A sequential device has no fixed size or position, so the limit is what it has available
        // at this moment. For other devices it is the stretch from the current position to the
        // end, which lets a record start in the middle of a device.
        const qint64 size = device.isSequential() ? device.bytesAvailable() : device.size();
        m_remaining = std::max<qint64>(0, size - (device.isSequential() ? 0 : device.pos()));
    }

    qint64 remaining() const { return m_remaining; }
    bool failed() const { return m_failed; }

    // The field readers all end here. After one failure the later calls do nothing, so decode can
    // read a long run of fields and test failed() once behind them.
    bool bytes(char *out, qint64 n)
    {
        if (m_failed)
            return false;
        if (n > m_remaining) {
            fail(kErrPastEnd, QStringLiteral("Input past end of file"));
            return false;
        }
        // The length was already known to fit, so a short read here means the device failed and is
        // reported as an access error, not as end of file.
        if (m_device.read(out, n) != n) {
            fail(kErrAccess, QStringLiteral("Path/File access error"));
            return false;
        }
        m_remaining -= n;
        return true;
    }
    // A failed read gives 0, which looks like a stored 0; callers must go by failed(), not by the
    // value. The same holds for i32() and f64().
    qint16 i16()
    {
        char b[2] = {};
        return bytes(b, 2) ? LittleEndian::getI16(b) : 0;
    }
    qint32 i32()
    {
        char b[4] = {};
        return bytes(b, 4) ? LittleEndian::getI32(b) : 0;
    }
    double f64()
    {
        char b[8] = {};
        return bytes(b, 8) ? LittleEndian::getF64(b) : 0.0;
    }
    template <size_t N> void raw(std::array<char, N> &a) { bytes(a.data(), N); }
    QByteArray text()
    {
        const quint16 n = static_cast<quint16>(i16());
        if (m_failed)
            return {};
        // Tested before the buffer is allocated. The two count bytes are already off m_remaining,
        // so a count of 10 with 9 bytes left fails here.
        if (n > m_remaining) {
            fail(kErrPastEnd, QStringLiteral("Input past end of file"));
            return {};
        }
        QByteArray t(n, '\0');
        bytes(t.data(), n);
        return t;
    }
    ObjectLabel label()
    {
        char b[ObjectLabel::kRecordSize];
        if (!bytes(b, sizeof b))
            return {};
        return readObjectLabel(b);
    }
    void fail(int number, const QString &description)
    {
        // The first failure is kept, because it names the cause; later ones change nothing.
        if (!m_failed)
            m_error = Error{number, description};
        m_failed = true;
    }
    const Error &error() const { return m_error; }

private:
    QIODevice &m_device;
    qint64 m_remaining = 0;
    bool m_failed = false;
    Error m_error;
};

// Both bounds count as inside. A NaN fails both comparisons and so is out of range, which lets the
// checks below do without a separate test for it.
bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

// The smallest region the map draws (0.005 h by 0.002 degrees); the map refuses
// anything narrower, so a view file cannot hold it.
bool regionRefused(double ra1, double ra2, double dec1, double dec2)
{
    // RA1 is the upper edge and the region runs down to RA2, passing through 0 h when RA1 is the
    // smaller: RA1 = 5, RA2 = 3 spans 2 h, and RA1 = 1, RA2 = 23 spans 1 + (24 - 23) = 2 h as
    // well. Equal limits are refused outright and do not mean the whole circle, which is written
    // as 24 and 0.
    const double raSpan = ra1 < ra2 ? ra1 + (24.0 - ra2) : ra1 - ra2;
    return ra1 == ra2 || dec1 == dec2 || raSpan < 0.005 || std::abs(dec1 - dec2) < 0.002;
}

// Label positions are hours, degrees, percent or pixels; sizes are pixels and
// intervals days. Anything beyond these bounds is no label the program made.
// An anchor type outside 0..6 is drawn as RA/Dec and a control slot outside 0..20 ends
// only its own label's drawing, so neither makes a label unusable.
constexpr double kMaxLabelCoordinate = ObjectLabel::kMaxCoordinate;
constexpr double kMaxLabelInterval = ObjectLabel::kMaxScriptInterval;

// Gives the first reason found, or an empty string for a usable label. `index` serves the message
// alone. Negative sizes and intervals pass, down to minus the bound.
QString labelOutOfRange(const ObjectLabel &l, qsizetype index)
{
    const QString which = QStringLiteral("label %1: ").arg(index);
    if (!within(l.X, -kMaxLabelCoordinate, kMaxLabelCoordinate) ||
        !within(l.Y, -kMaxLabelCoordinate, kMaxLabelCoordinate))
        return which + QStringLiteral("position out of range");
    if (!within(l.ScriptInterval, -kMaxLabelInterval, kMaxLabelInterval))
        return which + QStringLiteral("script interval out of range");
    if (!DateTimeValue::inHandledRange(l.NextRun))
        return which + QStringLiteral("run time out of range");
    if (!within(l.PictureHeight, -ObjectLabel::kMaxPictureSize, ObjectLabel::kMaxPictureSize) ||
        !within(l.PictureWidth, -ObjectLabel::kMaxPictureSize, ObjectLabel::kMaxPictureSize))
        return which + QStringLiteral("picture size out of range");
    return {};
}

} // namespace

// Stops at the first bad label, as write needs just one reason to refuse; leaveOutDamagedLabels
// gathers a reason for each bad label instead.
QString labelsOutOfRange(const ViewRecord &v)
{
    for (qsizetype i = 1; i < v.Labels.size(); ++i) {
        const QString why = labelOutOfRange(v.Labels.at(i), i);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

// Removes the labels that fail labelOutOfRange and returns one reason for each. The reasons number
// the labels as they stood before the removal: with elements 0 to 3 and a bad element 2, the
// reason says label 2, and the old element 3 moves to index 2.
QStringList leaveOutDamagedLabels(ViewRecord &v)
{
    QStringList reasons;
    QList<ObjectLabel> kept;
    kept.reserve(v.Labels.size());
    for (qsizetype i = 0; i < v.Labels.size(); ++i) {
        // Element 0 is the placeholder, which holds no label.
        const QString why = i == 0 ? QString() : labelOutOfRange(v.Labels.at(i), i);
        if (why.isEmpty())
            kept.append(v.Labels.at(i));
        else
            reasons.append(why);
    }
    // With nothing to remove, the record keeps its own list and the copy is dropped.
    if (!reasons.isEmpty())
        v.Labels = std::move(kept);
    return reasons;
}

// Checks everything but the labels and gives the first reason found, or an empty string. Kept
// apart from the label checks because decode refuses the record for a bad place but only drops a
// bad label.
QString placeOutOfRange(const ViewRecord &v)
{
    if (!within(v.Longitude, -360.0, 360.0))
        return QStringLiteral("longitude out of range");
    if (!within(v.Latitude, -90.0, 90.0))
        return QStringLiteral("latitude out of range");
    if (!within(v.TimeZone, kMinTimeZoneHours, kMaxTimeZoneHours))
        return QStringLiteral("time zone out of range");
    if (v.DSTRule < 0 || v.DSTRule > kLastDSTRule)
        return QStringLiteral("daylight-saving rule out of range");
    // West longitudes held as negative degrees leave the sidereal time above 24 h.
    if (!within(v.LMST, -48.0, 48.0))
        return QStringLiteral("sidereal time out of range");
    if (!DateTimeValue::inHandledRange(v.ViewDate))
        return QStringLiteral("date out of range");
    // The single limits are tested before regionRefused, whose span formula holds for right
    // ascensions from 0 to 24.
    if (!within(v.RA1, 0.0, 24.0) || !within(v.RA2, 0.0, 24.0) || !within(v.Dec1, -90.0, 90.0) ||
        !within(v.Dec2, -90.0, 90.0) || regionRefused(v.RA1, v.RA2, v.Dec1, v.Dec2))
        return QStringLiteral("map limits out of range");
    const double filters[] = {v.MinFlux,
                              v.PulsarMinFlux,
                              v.PulsarMaxFlux,
                              v.PulsarMinDispersion,
                              v.PulsarMaxDispersion,
                              v.PulsarMinPeriod,
                              v.PulsarMaxPeriod};
    // Each filter is tested on its own, and a NaN or an infinity is refused like a value that is
    // too large.
    if (!std::all_of(std::begin(filters), std::end(filters),
                     [](double x) { return within(x, -kMaxFilterValue, kMaxFilterValue); }))
        return QStringLiteral("display filter out of range");
    return {};
}

// The place comes first, so a record with both faults is reported by its place.
QString outOfRange(const ViewRecord &v)
{
    const QString why = placeOutOfRange(v);
    return why.isEmpty() ? labelsOutOfRange(v) : why;
}

// Makes no range checks of its own; write makes them before calling it. Any change to the order or
// width of a field here must be matched in decode, and in kTailBytes when it comes after the label
// elements.
QByteArray encode(const ViewRecord &view)
{
    // An empty list is still stored as one element, the placeholder, since decode refuses an array
    // with fewer than one.
    const qsizetype elements = std::max<qsizetype>(1, view.Labels.size());
    Writer w;
    // A capacity hint that spares regrowing the buffer; the bytes written do not depend on it.
    w.reserve(static_cast<qsizetype>(recordSize(elements)) + view.ReservedText1.size() +
              view.ReservedText2.size() + view.ReservedText3.size() + view.ReservedText4.size());
    w.f64(view.Longitude);
    w.f64(view.Latitude);
    w.f64(view.TimeZone);
    w.i16(view.DSTRule);
    w.text(view.ReservedText1);
    w.f64(view.LMST);
    w.f64(view.ViewDate);
    w.i16(view.RealTime);
    w.f64(view.RA1);
    w.f64(view.RA2);
    w.f64(view.Dec1);
    w.f64(view.Dec2);
    w.f64(view.MinFlux);
    w.raw(view.Reserved1);
    w.i16(view.ShowBackground);
    w.i16(view.ShowPulsars);
    w.f64(view.PulsarMinFlux);
    w.f64(view.PulsarMaxFlux);
    w.f64(view.PulsarMinDispersion);
    w.f64(view.PulsarMaxDispersion);
    w.f64(view.PulsarMinPeriod);
    w.f64(view.PulsarMaxPeriod);
    w.raw(view.Reserved2);
    w.i16(view.ShowGrid);
    w.raw(view.Reserved3);
    w.i16(view.ShowStars);
    w.i16(view.ShowSource);
    w.i16(view.ShowSun);
    w.i16(view.ShowJupiter);
    w.i16(view.ShowMoon);
    w.i16(view.ShowOtherPlanets);
    w.i16(view.ShowMeridian);
    w.i16(view.ShowHorizon);
    w.i16(view.ShowBeam);
    w.text(view.ReservedText2);
    w.i16(view.ShowGalacticEquator);
    w.text(view.ReservedText3);
    w.text(view.ReservedText4);
    w.i16(view.Reserved4);
    // Label array: one dimension, element count, lower bound 0, then the elements.
    w.i16(1);
    w.i32(static_cast<qint32>(elements));
    w.i32(0);
    // Supplies the placeholder counted in `elements`; the loop below then adds nothing.
    if (view.Labels.isEmpty())
        w.label(ObjectLabel{});
    for (const ObjectLabel &label : view.Labels)
        w.label(label);
    w.label(view.ReservedLabel);
    w.i16(view.ShowEcliptic);
    w.raw(view.Reserved5);
    w.raw(view.Reserved6);
    return w.take();
}

// Reads one record from the device's current position and leaves any bytes after it unread. On
// failure it returns false, fills `error` if given, and leaves `out` and `labelsLeftOut` as they
// were; on success `error` is not touched. `check` governs the place tests alone: damaged labels
// are dropped and the array header is tested in either mode.
bool decode(QIODevice &device, ViewRecord *out, Error *error, Check check,
            QStringList *labelsLeftOut)
{
    Reader r(device);
    ViewRecord v;
    // The reads run without a test after each one, because a failed Reader hands back zeros and
    // empty texts until failed() is asked below.
    v.Longitude = r.f64();
    v.Latitude = r.f64();
    v.TimeZone = r.f64();
    v.DSTRule = r.i16();
    v.ReservedText1 = r.text();
    v.LMST = r.f64();
    v.ViewDate = r.f64();
    v.RealTime = r.i16();
    v.RA1 = r.f64();
    v.RA2 = r.f64();
    v.Dec1 = r.f64();
    v.Dec2 = r.f64();
    v.MinFlux = r.f64();
    r.raw(v.Reserved1);
    v.ShowBackground = r.i16();
    v.ShowPulsars = r.i16();
    v.PulsarMinFlux = r.f64();
    v.PulsarMaxFlux = r.f64();
    v.PulsarMinDispersion = r.f64();
    v.PulsarMaxDispersion = r.f64();
    v.PulsarMinPeriod = r.f64();
    v.PulsarMaxPeriod = r.f64();
    r.raw(v.Reserved2);
    v.ShowGrid = r.i16();
    r.raw(v.Reserved3);
    v.ShowStars = r.i16();
    v.ShowSource = r.i16();
    v.ShowSun = r.i16();
    v.ShowJupiter = r.i16();
    v.ShowMoon = r.i16();
    v.ShowOtherPlanets = r.i16();
    v.ShowMeridian = r.i16();
    v.ShowHorizon = r.i16();
    v.ShowBeam = r.i16();
    v.ReservedText2 = r.text();
    v.ShowGalacticEquator = r.i16();
    v.ReservedText3 = r.text();
    v.ReservedText4 = r.text();
    v.Reserved4 = r.i16();

    const qint16 dimensions = r.i16();
    const qint32 count = r.i32();
    const qint32 lowerBound = r.i32();
    if (!r.failed() && check == Check::WholeView) {
        // A place, time or map limit that is not a number would project every point of
        // the map to nowhere; such a record is damaged, not a view.
        const double numbers[] = {v.Longitude, v.Latitude, v.TimeZone, v.LMST, v.ViewDate,
                                  v.RA1,       v.RA2,      v.Dec1,     v.Dec2};
        // Done before the array header is tested, so a record with both kinds of damage is
        // reported by its numbers. Ranges are left to placeOutOfRange further down.
        if (!std::all_of(std::begin(numbers), std::end(numbers),
                         [](double x) { return std::isfinite(x); }))
            r.fail(
                kErrBadRecordLength,
                QStringLiteral("Bad record length (a place, time or map limit is not a number)"));
    }
    if (!r.failed()) {
        // The tests go from the shape of the array to its size. The last one asks for room for the
        // elements and for the tail: 2 elements need 2 * 610 + 668 = 1888 bytes. It multiplies in
        // 64 bits, as a large 32-bit count times 610 would overflow an int.
        if (dimensions != 1)
            r.fail(kErrBadRecordLength,
                   QStringLiteral("Bad record length (label array with %1 dimensions)")
                       .arg(dimensions));
        else if (lowerBound != 0)
            r.fail(kErrBadRecordLength,
                   QStringLiteral("Bad record length (label array from %1)").arg(lowerBound));
        else if (count < 1)
            r.fail(kErrBadRecordLength,
                   QStringLiteral("Bad record length (label array of %1 elements)").arg(count));
        else if (static_cast<qint64>(count) * ObjectLabel::kRecordSize + kTailBytes > r.remaining())
            r.fail(kErrPastEnd, QStringLiteral("Input past end of file"));
    }
    // Returning here keeps an untested count away from the reserve below, which would otherwise
    // size the list from a negative or huge number.
    if (r.failed()) {
        setError(error, r.error().number, r.error().description);
        return false;
    }

    QList<ObjectLabel> labels;
    labels.reserve(count);
    // Enough bytes were promised above, so this loop stops early only when the device itself fails
    // to deliver them.
    for (qint32 i = 0; i < count && !r.failed(); ++i)
        labels.append(r.label());
    v.Labels = std::move(labels);
    v.ReservedLabel = r.label();
    v.ShowEcliptic = r.i16();
    r.raw(v.Reserved5);
    r.raw(v.Reserved6);
    // Runs once the whole record has been read, so a read failure is reported ahead of a value out
    // of range.
    if (!r.failed() && check == Check::WholeView) {
        const QString why = placeOutOfRange(v);
        if (!why.isEmpty())
            r.fail(kErrBadRecordLength, QStringLiteral("Bad record length (%1)").arg(why));
    }
    if (r.failed()) {
        setError(error, r.error().number, r.error().description);
        return false;
    }
    // A damaged label costs only itself: the view and the other labels are kept.
    const QStringList leftOut = leaveOutDamagedLabels(v);
    // Set on each success, to an empty list when no label was dropped, so the caller's list never
    // holds reasons from an earlier load.
    if (labelsLeftOut)
        *labelsLeftOut = leftOut;
    // The record is handed over as the last step, so the caller never sees a half-read view.
    if (out)
        *out = std::move(v);
    return true;
}

bool decode(const QByteArray &bytes, ViewRecord *out, Error *error, Check check,
            QStringList *labelsLeftOut)
{
    // QBuffer takes a pointer to a non-const array, hence the copy; Qt shares the data, so no
    // bytes are duplicated for reading.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, out, error, check, labelsLeftOut);
}

// Opens the file and leaves the rest to decode, whose rules for `out`, `error` and `labelsLeftOut`
// apply here too.
bool read(const QString &path, ViewRecord *out, Error *error, Check check,
          QStringList *labelsLeftOut)
{
    QFile file(path);
    // Tested apart from open() so that a missing file gets its own error number. A path that names
    // a folder is reported as not found as well.
    if (!QFileInfo(path).isFile()) {
        setError(error, kErrFileNotFound, QStringLiteral("File not found"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, kErrAccess,
                 QStringLiteral("Path/File access error (%1)").arg(file.errorString()));
        return false;
    }
    return decode(file, out, error, check, labelsLeftOut);
}

// Refuses a view with values out of range before the file is touched. Unlike decode, it drops no
// labels: one bad label stops the save, in either check mode.
bool write(const QString &path, const ViewRecord &view, Error *error, Check check)
{
    QString why = check == Check::WholeView ? outOfRange(view) : labelsOutOfRange(view);
    if (!why.isEmpty()) {
        setError(error, kErrOverflow, QStringLiteral("Overflow (%1)").arg(why));
        return false;
    }
    // `why` is empty by now and is used again, this time for the reason the file could not be
    // written.
    if (!Platform::writeFileAtomically(path, encode(view), &why)) {
        setError(error, kErrAccess, QStringLiteral("Path/File access error (%1)").arg(why));
        return false;
    }
    return true;
}

// A number that is not negative gets a blank where a minus sign would stand: 53 gives two blanks
// after the #, and -5 gives one.
QString errNumberText(int number)
{
    return QStringLiteral("Err # ") + (number >= 0 ? QStringLiteral(" ") : QString()) +
           QString::number(number);
}

namespace {
// Puts heading, path, description and number on four lines, shared by the load and save messages.
QString errorMessage(const QString &heading, const QString &path, const Error &error)
{
    return heading + QLatin1Char('\n') + path + QLatin1Char('\n') + error.description +
           QLatin1Char('\n') + errNumberText(error.number);
}
} // namespace

QString loadErrorMessage(const QString &path, const Error &error)
{
    return errorMessage(QStringLiteral("There was an error loading the view file:"), path, error);
}

QString saveErrorMessage(const QString &path, const Error &error)
{
    return errorMessage(QStringLiteral("There was an error saving the view file:"), path, error);
}

// `reasons` is the list decode hands out through `labelsLeftOut`; each reason gets a line of its
// own below the path.
QString labelsLeftOutMessage(const QString &path, const QStringList &reasons)
{
    return QStringLiteral("The view was loaded, but these labels of the view file could not be "
                          "used and were left out:") +
           QLatin1Char('\n') + path + QLatin1Char('\n') + reasons.join(QLatin1Char('\n'));
}

// Joins the text fields of all labels after the placeholder, so the caller gets one answer for the
// whole view. encode does not ask this, so the question has to be put before saving.
QString unheldLabelCharacters(const ViewRecord &view)
{
    QString text;
    for (qsizetype i = 1; i < view.Labels.size(); ++i) {
        const ObjectLabel &l = view.Labels.at(i);
        text += l.Text + l.FontName + l.ScriptFile + l.PictureFile + l.Link;
    }
    return Platform::Cp1252::unheldCharacters(text);
}

namespace {
QString codePageNote(const QString &characters)
{
    return QStringLiteral("View files keep label text in the Windows-1252 code page, which has "
                          "no code for: ") +
           characters;
}
} // namespace

// Asked about a label as it is typed, so it names no file; unheldSaveQuestion asks about a whole
// view and shows its path.
QString unheldLabelTextQuestion(const QString &characters)
{
    return codePageNote(characters) +
           QStringLiteral("\r\nA saved view will show \"?\" in their place.\r\n\r\n"
                          "Keep the label as typed?");
}

QString unheldSaveQuestion(const QString &path, const QString &characters)
{
    return codePageNote(characters) + QStringLiteral("\r\n") + path +
           QStringLiteral("\r\nThe saved view will show \"?\" in their place in its labels."
                          "\r\n\r\nSave the view all the same?");
}

} // namespace ViewFile
