/*
 * Builds object references, and converts or compares a tagged value by its kind. Each conversion
 * reads only the member that belongs to the kind; kinds without a number or text of their own fall
 * through to 0 or the empty text.
 */
#include "telescope/TaskValue.h"

#include "text/NumberText.h"

namespace Telescope {

TaskValue TaskValue::reference(std::shared_ptr<QObject> object)
{
    TaskValue v;
    v.m_kind = Kind::Object;
    v.m_object = std::move(object);
    return v;
}

double TaskValue::toNumber() const
{
    switch (m_kind) {
    case Kind::Number:
        return m_number;
    case Kind::Text:
        return LeadingNumber(m_text);
    case Kind::Empty:
    case Kind::Object:
        break;
    }
    return 0.0;
}

QString TaskValue::toText() const
{
    switch (m_kind) {
    case Kind::Number:
        return GeneralNumberText(m_number);
    case Kind::Text:
        return m_text;
    case Kind::Empty:
    case Kind::Object:
        break;
    }
    return {};
}

// The kind is compared first, so the number 8 and the text "8" are unequal although toText gives
// "8" for both.
bool TaskValue::operator==(const TaskValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Number:
        return m_number == other.m_number;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Object:
        return m_object == other.m_object;
    }
    return false;
}

} // namespace Telescope
