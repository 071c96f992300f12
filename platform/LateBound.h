#pragma once
// Objects reached by member name, as late binding reaches them: property gets and
// lets and method calls, with variant values. A program that creates an object by name
// (platform/ObjectFactory.h) and knows no more of its class talks to it through this
// interface:
//
//     std::unique_ptr<Platform::LateBound> helper =
//         Platform::createObjectAs<Platform::LateBound>("HL_Helper.HLHelper", &error);
//     helper->let("lat", 52.1);                        // property let
//     double ra = helper->get("RA").toDouble();        // property get
//     QVariant t = helper->call("NextTransit", {utNow, 3}); // method call
//
// Member names compare without regard to case, as late binding compares them.
//
// Values are QVariants read as late-bound variants are:
// - an invalid QVariant is the empty value; it counts as 0 (and as an empty text);
// - bool (True counts as -1), the integer and floating types are numbers;
// - a Platform::DateValue is a date-time value (days since 1899-12-30 00:00, the time
//   of day as the fraction), the kind an object returns for dates; it converts to
//   double and to a UTC QDateTime through QVariant (toDouble(), value<QDateTime>());
// - a QDateTime is taken as the date-time value of its instant;
// - a QString is a number when it reads as one ("." decimal point), else a member that
//   needs a number fails with the type-mismatch error.
// An optional argument left out before a later one is passed as missingArgument();
// trailing ones are simply left off the list.
//
// Failures are thrown as LateBoundError with the number and text late binding would
// raise: a member the object lacks, or a let of a member that has no let, is 438.
#include "numbers/WholeNumber.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantList>

#include <cmath>
#include <stdexcept>

namespace Platform {

// A date-time value tagged as a date inside a variant.
struct DateValue
{
    double value = 0.0;
    friend bool operator==(const DateValue &a, const DateValue &b) { return a.value == b.value; }
};

// The marker of an optional argument that was left out.
struct MissingArgument
{
    friend bool operator==(const MissingArgument &, const MissingArgument &) { return true; }
};

// The errors a late-bound member raises, with the numbers callers test for.
enum LateBoundErrorNumber : int {
    kErrOverflow = 6,
    kErrTypeMismatch = 13,
    kErrNoSuchMember = 438,
    kErrArgumentNotOptional = 449,
    kErrWrongArguments = 450,
};

class LateBoundError : public std::runtime_error
{
public:
    LateBoundError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description)
    {
    }
    int number() const { return m_number; }
    QString description() const { return m_description; }

    // The error with the standard text of its number.
    static LateBoundError standard(int number)
    {
        switch (number) {
        case kErrOverflow:
            return {number, QStringLiteral("Overflow")};
        case kErrTypeMismatch:
            return {number, QStringLiteral("Type mismatch")};
        case kErrNoSuchMember:
            return {number, QStringLiteral("Object doesn't support this property or method")};
        case kErrArgumentNotOptional:
            return {number, QStringLiteral("Argument not optional")};
        case kErrWrongArguments:
            return {number,
                    QStringLiteral("Wrong number of arguments or invalid property assignment")};
        default:
            return {number, QStringLiteral("Application-defined or object-defined error")};
        }
    }

private:
    int m_number;
    QString m_description;
};

class LateBound
{
public:
    virtual ~LateBound() = default;
    // Property get. A method named here is called without arguments, as late binding
    // lets `x = obj.Method` do.
    virtual QVariant get(const QString &member) = 0;
    // Property let.
    virtual void let(const QString &member, const QVariant &value) = 0;
    // Method call; the result is the empty value for a method without one. A property
    // named here with no arguments is read, as `obj.Prop()` reads it.
    virtual QVariant call(const QString &member, const QVariantList &args = {}) = 0;
};

// Lets DateValue convert to double and QDateTime inside QVariant. Safe to call more
// than once and from every module that makes date values.
inline void registerLateBoundTypes()
{
    // Once per module, and only what no other module registered before.
    static const bool registered = [] {
        if (!QMetaType::hasRegisteredConverterFunction<DateValue, double>())
            QMetaType::registerConverter<DateValue, double>(
                [](const DateValue &d) { return d.value; });
        if (!QMetaType::hasRegisteredConverterFunction<DateValue, QDateTime>()) {
            QMetaType::registerConverter<DateValue, QDateTime>([](const DateValue &d) {
                // 1899-12-30 00:00 UTC plus the days, to the millisecond.
                const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
                return zero.addMSecs(ToInteger<qint64>(std::round(d.value * 86400000.0)));
            });
        }
        return true;
    }();
    (void)registered;
}

inline QVariant dateVariant(double value)
{
    registerLateBoundTypes();
    return QVariant::fromValue(DateValue{value});
}

inline bool isDateVariant(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<DateValue>();
}

inline QVariant missingArgument()
{
    return QVariant::fromValue(MissingArgument{});
}

inline bool isMissingArgument(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<MissingArgument>();
}

} // namespace Platform
