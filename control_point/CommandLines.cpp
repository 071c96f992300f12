#include "control_point/CommandLines.h"

namespace ControlPoint {

namespace {

void dropLeadingBlanks(QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == QLatin1Char(' '))
        ++n;
    text.remove(0, n);
}

// Removes the text up to and including the first CR, and a LF right after it.
void dropThroughLineEnd(QString &text, qsizetype crAt)
{
    qsizetype end = crAt + 1;
    if (end < text.size() && text.at(end) == QLatin1Char('\n'))
        ++end;
    text.remove(0, end);
}

} // namespace

void CommandLineBuffer::append(const QString &text)
{
    if (m_discarding) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'));
        if (cr < 0)
            return;
        m_discarding = false;
        QString rest = text.mid(cr + 1);
        if (rest.startsWith(QLatin1Char('\n')))
            rest.remove(0, 1);
        m_text += rest;
    } else {
        m_text += text;
    }
    dropOversize();
}

void CommandLineBuffer::dropOversize()
{
    for (;;) {
        const qsizetype cr = m_text.indexOf(QLatin1Char('\r'));
        if (cr < 0) {
            if (m_text.size() > kMaxLineChars) {
                m_text.clear();
                m_discarding = true;
                ++m_dropped;
            }
            return;
        }
        if (cr <= kMaxLineChars)
            return;
        dropThroughLineEnd(m_text, cr);
        ++m_dropped;
    }
}

bool CommandLineBuffer::takeLine(QString *line)
{
    while (m_text.contains(QLatin1Char('\r'))) {
        dropLeadingBlanks(m_text);
        if (m_text.size() < 3) {
            dropThroughLineEnd(m_text, m_text.indexOf(QLatin1Char('\r')));
            continue;
        }
        // Counted first and dropped at once: one character at a time would move the rest
        // of the buffer for each of them.
        qsizetype controls = 0;
        while (m_text.size() - controls > 1 && m_text.at(controls).unicode() < 33)
            ++controls;
        m_text.remove(0, controls);
        const qsizetype cr = m_text.indexOf(QLatin1Char('\r'));
        if (cr < 0)
            return false;
        *line = m_text.left(cr);
        dropThroughLineEnd(m_text, cr);
        dropLeadingBlanks(m_text);
        // Lines behind this one may now be over the limit only if they were before; the
        // cap was applied when they arrived.
        return true;
    }
    return false;
}

void CommandLineBuffer::clear()
{
    m_text.clear();
    m_discarding = false;
}

} // namespace ControlPoint
