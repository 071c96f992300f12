#pragma once
// The daylight-saving rules the observer window lists; the rule index is the row.
// The index is stored and shown again, but no time computation applies it: UT comes
// from the computer's clock and its own zone.
#include <QString>
#include <QStringList>

namespace DSTRules {

inline constexpr int kRuleCount = 13;

inline QStringList DSTRuleTable()
{
    return {
        QStringLiteral("0 - Not Used"),
        QStringLiteral("1 - 2nd Sun Mar to First Sun Nov"),
        QStringLiteral("2 - Last Sun Mar to Last Sun Oct"),
        QStringLiteral("3 - Last Sun Oct to Last Sun Mar"),
        QStringLiteral("4 - 1st Sun Oct to Last Sun Mar"),
        QStringLiteral("5 - 1st Sun Oct to 3rd Sun Mar"),
        QStringLiteral("6 - Last Fri Apr to Last Thur Sep"),
        QStringLiteral("7 - Apr 1 to Oct 1 "),
        QStringLiteral("8 - 2nd Sat Oct to 2nd Sat Mar"),
        QStringLiteral("9 - Last Fri Apr to Last Thur Sep"),
        QStringLiteral("10 - 1st Sun Sept 8 to 1st Sun April 6"),
        QStringLiteral("11 - 1st Sun Nov to Last Sun Jan"),
        QStringLiteral("12 - April 1 to last Sun Oct"),
    };
}

} // namespace DSTRules
