/*
 * Guards the task properties that do not take every value, and copies tasks without disturbing
 * their run flags. The four channel setters share acceptedChannel, which returns the value to
 * store or nullopt; a refused value leaves the old one in place without any report.
 */
#include "telescope/clsRotatorTask.h"

#include <cmath>

namespace Telescope {

namespace {

constexpr double kLowestChannel = 0.0;
constexpr double kHighestChannel = 8.0;

// 0 and 8 themselves pass; 2.5, 9, NaN and the infinities do not.
bool wholeChannel(double v)
{
    return std::isfinite(v) && v >= kLowestChannel && v <= kHighestChannel && std::trunc(v) == v;
}

// The text holds one number and nothing else ("3", " 3 "); nullopt otherwise.
std::optional<double> wholeTextNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<TaskValue> clsRotatorTask::acceptedChannel(const TaskValue &value)
{
    switch (value.kind()) {
    case TaskValue::Kind::Empty:
        return value;
    case TaskValue::Kind::Number:
        if (wholeChannel(value.toNumber()))
            return TaskValue(value.toNumber() + 0.0); // -0 is stored as 0
        return std::nullopt;
    case TaskValue::Kind::Text:
        // A text is stored as the number it spells, so " 3 " becomes 3. "3x" is refused, where
        // TaskValue::toNumber would take its leading 3.
        if (const auto v = wholeTextNumber(value.toText()); v && wholeChannel(*v))
            return TaskValue(*v + 0.0);
        return std::nullopt;
    case TaskValue::Kind::Object:
        break;
    }
    return std::nullopt;
}

// An object reference is dropped and the earlier start value stays.
void clsRotatorTask::setStartVal(const TaskValue &value)
{
    if (!value.isObject())
        m_StartVal = value;
}

void clsRotatorTask::setTrendmillRAChannel(const TaskValue &value)
{
    if (const auto v = acceptedChannel(value))
        m_TrendmillRAChannel = *v;
}

void clsRotatorTask::setTrendmillDECChannel(const TaskValue &value)
{
    if (const auto v = acceptedChannel(value))
        m_TrendmillDECChannel = *v;
}

void clsRotatorTask::setTrendmillELChannel(const TaskValue &value)
{
    if (const auto v = acceptedChannel(value))
        m_TrendmillELChannel = *v;
}

void clsRotatorTask::setTrendmillAZChannel(const TaskValue &value)
{
    if (const auto v = acceptedChannel(value))
        m_TrendmillAZChannel = *v;
}

void CopyTaskValues(const clsRotatorTask &from, clsRotatorTask &to)
{
    // The assignment below overwrites the flags along with everything else, so the target's own
    // are set aside first and put back after it.
    const bool started = to.Started;
    const bool complete = to.TaskComplete;
    to = from;
    to.Started = started;
    to.TaskComplete = complete;
}

} // namespace Telescope
