#pragma once
// The members a driver object offers to its host, by name: what a call, a property get or a
// property let of each name does. The host binds late, by name, without regard to case; a
// name the table lacks fails with error 438, as late binding does.
//
// A handler reports a failure by throwing DriverError; the host receives its number and
// description as the failed call's error.
#include "text/CheckedNumber.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace DriverCommon {

// A failed member: the number and description the host receives.
struct DriverError
{
    int number = 0;
    QString description;
};

// The Variant conversions of late binding, with "." as the only decimal point. Each throws
// DriverError: 13 "Type mismatch" for a value that is no number (or Boolean text), 6
// "Overflow" for one out of range.
// Empty is 0; True is -1, False 0; a text is read whole, blanks around it allowed.
double toDouble(const QVariant &value);
// The error of a value outside its field ("Invalid property value").
constexpr int kErrInvalidValue = 380;
// As toDouble, then within `field`; else DriverError 380 with the message naming the
// field and the value.
double toField(const QVariant &value, const NumberField &field);
// Whole numbers round halves to the even neighbour.
qint32 toLong(const QVariant &value);
// Empty is False; a number is True when not 0; a text "True"/"False" in any case, or a number.
bool toBool(const QVariant &value);
// Empty is ""; True and False are "True" and "False"; numbers in their plain form.
QString toText(const QVariant &value);

class MemberTable
{
public:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;
    using Method = std::function<QVariant(const QVariantList &)>;

    struct Member
    {
        QString name;  // as listed (the host's spelling may differ in case)
        Getter get;    // property get, or empty
        Setter let;    // property let, or empty
        Method call;   // method, or empty
        int arity = 0; // arguments the method takes
    };

    // Adds or extends the member `name`: a property get, a property let, or a method.
    void addGet(const QString &name, Getter get);
    void addLet(const QString &name, Setter let);
    void addMethod(const QString &name, int arity, Method call);
    // Removes the member (all its parts). Nothing when there is none.
    void remove(const QString &name);
    bool contains(const QString &name) const;
    // The member, found without regard to case; null when there is none. The pointer is
    // valid until the table changes.
    Member *find(const QString &name);
    // Names in the order the members were first added.
    QStringList names() const;

    // What the host asked for. A get also runs a method without arguments, and a call
    // without arguments also reads a property, as a late-bound call does; a let needs a
    // let. Throws DriverError: 438 for a member or part the table lacks, 450 for a wrong
    // number of arguments, and whatever the handler throws.
    QVariant invokeGet(const QString &name);
    void invokeLet(const QString &name, const QVariant &value);
    QVariant invokeCall(const QString &name, const QVariantList &arguments);

private:
    Member &entry(const QString &name);

    QList<Member> m_members;
    QHash<QString, qsizetype> m_index; // lower-case name -> position in m_members
};

} // namespace DriverCommon
