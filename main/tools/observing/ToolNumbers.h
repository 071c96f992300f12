// Numbers typed into the fields of the planning tools: read with the user's locale
// when a command runs; a field that is no number makes the command fail.
#pragma once

#include <QString>

#include <stdexcept>

namespace PlanningTools {

// A field that holds no number; what() is the text shown to the user.
class NotANumber : public std::runtime_error
{
public:
    explicit NotANumber(const QString &text);
    QString description() const { return QString::fromStdString(what()); }
};

// The number in `text` by the locale's conversion (blanks around it allowed; "." is
// also taken as the decimal point when the locale has another). Throws NotANumber for
// an empty text, blanks only or anything else that is not a number.
double fieldNumber(const QString &text);

// A number written through a picture ("#0.000") with the locale's decimal separator.
QString formatLocal(double value, const QString &picture);

} // namespace PlanningTools
