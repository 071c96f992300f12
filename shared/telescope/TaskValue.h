#pragma once
// The tagged value of the task properties that can hold "anything": nothing yet
// (Empty), a number, a text, or a reference to an object.
//
// A task's start and stop values are time texts, its speeds and strip-chart channels
// numbers, and a property that was never given a value is Empty, which counts as 0 and
// as the empty text. Two properties of a task that hold the same object reference share
// that object.
#include <QObject>
#include <QString>

#include <memory>

namespace Telescope {

class TaskValue
{
public:
    enum class Kind { Empty, Number, Text, Object };

    // Empty.
    TaskValue() = default;
    TaskValue(double number) : m_kind(Kind::Number), m_number(number) {}
    TaskValue(int number) : m_kind(Kind::Number), m_number(number) {}
    TaskValue(const QString &text) : m_kind(Kind::Text), m_text(text) {}
    TaskValue(const char *text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}
    // A reference to `object` (null gives a reference to nothing, still of kind Object).
    static TaskValue reference(std::shared_ptr<QObject> object);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isObject() const { return m_kind == Kind::Object; }

    // The value as a number: Empty 0, a number itself, a text its leading number
    // ("12:30:00" gives 12, "abc" 0), an object reference 0.
    double toNumber() const;
    // The value as text: Empty "", a text itself, a number in the general form with "."
    // whatever the locale ("0.5", "8"), an object reference "".
    QString toText() const;
    // The referenced object; null unless the value is an object reference.
    std::shared_ptr<QObject> object() const { return m_object; }

    // Same kind and same content; object references are equal when they name one object.
    bool operator==(const TaskValue &other) const;
    bool operator!=(const TaskValue &other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0.0;
    QString m_text;
    std::shared_ptr<QObject> m_object;
};

} // namespace Telescope
