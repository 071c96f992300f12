/*
 * Converts loosely typed host values to numbers, Booleans and text, and finds and runs a driver
 * object's members by name. Members sit in a list that keeps their order, while a hash of
 * lower-case names gives their positions, so both must change together. The invoke functions look
 * a member up, choose which of its parts fits the request and run a copy of that handler. Failures
 * of lookup and conversion leave as DriverError, like those a handler throws itself.
 */
#include "drivers/common/MemberTable.h"

#include "platform/driverlink/DriverProtocol.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace DriverCommon {

namespace {

[[noreturn]] void raise(int number)
{
    throw DriverError{number, DriverProtocol::errorText(number)};
}

} // namespace

double toDouble(const QVariant &value)
{
    if (!value.isValid())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        bool ok = false;
        const double x = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        // A text that is too large for a double, such as "1e999", is a type mismatch here, while
        // an infinite number in the branch below is an overflow.
        if (!ok || !std::isfinite(x))
            raise(DriverProtocol::kErrTypeMismatch);
        return x;
    }
    default: {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok)
            raise(DriverProtocol::kErrTypeMismatch);
        if (!std::isfinite(x))
            raise(DriverProtocol::kErrOverflow);
        return x;
    }
    }
}

double toField(const QVariant &value, const NumberField &field)
{
    QString error;
    // The conversion runs first, so a text that is no number fails with 13 and never reaches the
    // field check, which gives 380.
    const std::optional<double> x = CheckNumberField(toDouble(value), field, &error);
    if (!x)
        throw DriverError{kErrInvalidValue, error};
    return *x;
}

qint32 toLong(const QVariant &value)
{
    // Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4, 2147483647.4 still fits,
    // and 2147483647.5 rounds up to 2147483648 and overflows.
    const double x = std::nearbyint(toDouble(value));
    if (!(x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max()))
        raise(DriverProtocol::kErrOverflow);
    return ToInteger<qint32>(x);
}

bool toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toDouble(value) != 0.0;
}

QString toText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 reads
        // "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// Finds the member or appends an empty one, which lets a get and a let added separately under one
// name share an entry. The reference holds until the list next changes.
MemberTable::Member &MemberTable::entry(const QString &name)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return m_members[*it];
    // The size before the append is the position the new member is about to take.
    m_index.insert(key, m_members.size());
    m_members.append(Member{name, {}, {}, {}, 0});
    return m_members.last();
}

void MemberTable::addGet(const QString &name, Getter get)
{
    entry(name).get = std::move(get);
}

void MemberTable::addLet(const QString &name, Setter let)
{
    entry(name).let = std::move(let);
}

void MemberTable::addMethod(const QString &name, int arity, Method call)
{
    Member &m = entry(name);
    m.call = std::move(call);
    m.arity = arity;
}

void MemberTable::remove(const QString &name)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return;
    m_members.removeAt(*it);
    // Removing an entry shifts the ones after it down by one, so the positions are built again
    // from the list.
    m_index.clear();
    for (qsizetype i = 0; i < m_members.size(); ++i)
        m_index.insert(m_members.at(i).name.toLower(), i);
}

bool MemberTable::contains(const QString &name) const
{
    return m_index.contains(name.toLower());
}

MemberTable::Member *MemberTable::find(const QString &name)
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_members[*it];
}

QStringList MemberTable::names() const
{
    QStringList out;
    out.reserve(m_members.size());
    for (const Member &m : m_members)
        out.append(m.name);
    return out;
}

QVariant MemberTable::invokeGet(const QString &name)
{
    Member *m = find(name);
    if (!m)
        raise(DriverProtocol::kErrMissingMember);
    // Copies: a handler may change the table (and so move the entry) while it runs.
    if (m->get) {
        const Getter get = m->get;
        return get();
    }
    // A property get wins over a method of the same name. A method that needs arguments fails with
    // 450, and a member with nothing but a let fails with 438.
    if (m->call && m->arity == 0) {
        const Method call = m->call;
        return call({});
    }
    if (m->call)
        raise(DriverProtocol::kErrWrongArguments);
    raise(DriverProtocol::kErrMissingMember);
}

void MemberTable::invokeLet(const QString &name, const QVariant &value)
{
    Member *m = find(name);
    if (!m || !m->let)
        raise(DriverProtocol::kErrMissingMember);
    const Setter let = m->let;
    let(value);
}

QVariant MemberTable::invokeCall(const QString &name, const QVariantList &arguments)
{
    Member *m = find(name);
    if (!m)
        raise(DriverProtocol::kErrMissingMember);
    if (m->call) {
        // Handlers index their argument list without checking, so the exact count must be settled
        // here.
        if (arguments.size() != m->arity)
            raise(DriverProtocol::kErrWrongArguments);
        const Method call = m->call;
        return call(arguments);
    }
    if (m->get) {
        if (!arguments.isEmpty())
            raise(DriverProtocol::kErrWrongArguments);
        const Getter get = m->get;
        return get();
    }
    raise(DriverProtocol::kErrMissingMember);
}

} // namespace DriverCommon
