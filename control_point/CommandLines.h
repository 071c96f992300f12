#pragma once
// Cutting the text a client sends into command lines. Pure: no socket, no event loop, so
// every rule is tested on its own.
//
// A line runs from the first character that is neither a blank nor a control character
// up to (not including) the next CR; the CR and a LF right after it go with the line.
// Blank lines and leading blanks or control characters vanish. Text after the last CR
// is kept for the next reading, however short. A line longer than kMaxLineChars is
// dropped whole (also when its CR is still to come), and the lines after it are served
// as usual, so one runaway client line never costs the link.
#include <QString>

namespace ControlPoint {

class CommandLineBuffer
{
public:
    // The longest line that is served. Task records, the longest lines of the protocol,
    // stay well below a kilobyte.
    static constexpr qsizetype kMaxLineChars = 8192;

    // Adds received text.
    void append(const QString &text);
    // Takes the next complete line off the buffer; false when no CR is waiting.
    bool takeLine(QString *line);
    // A CR is waiting (a complete line may be there).
    bool hasLineEnd() const { return m_text.contains(QLatin1Char('\r')); }
    QString text() const { return m_text; }
    void clear();
    // Lines dropped because they were too long.
    int droppedLines() const { return m_dropped; }

private:
    void dropOversize();

    QString m_text;
    bool m_discarding = false; // inside an overlong line whose CR has not come yet
    int m_dropped = 0;
};

} // namespace ControlPoint
