#pragma once
// The serial driver's expression evaluator: turns a formula such as "azimuth*10+5" into a
// number. A small table-driven interpreter without a syntax tree: the text is cut into a
// flat token list in which each token carries a priority (parentheses raise everything
// inside them by 7 per level), the evaluation order is the token positions sorted by
// descending priority (ties left to right), and each operator in that order takes its
// nearest remaining neighbours as operands.
//
// Numbers in a formula use the decimal separator of the user's locale (QLocale()); the
// C library's locale plays no part. A formula is parsed once per assigned text and can
// be evaluated any number of times.
//
// Errors are thrown as EquationError with the numbers the driver reports:
//   1100 "Unbalanced parenthesis"             1101 "Undefined Function: f()"
//   1102 "Undefined Variable: x"              1103 "Invalid Equation"
//   1104 "Invalid arguments to function: f()" 5 invalid argument (sqr(-1), log(0))
//   6 overflow (also 0/0 and integer conversions out of range)   11 division by zero
#include <QHash>
#include <QList>
#include <QString>

#include <variant>

namespace SerialDriver {

struct EquationError
{
    int number = 0;
    QString source;
    QString description;
};

class clsEquation
{
public:
    static constexpr int kUnbalanced = 1100;
    static constexpr int kUndefinedFunction = 1101;
    static constexpr int kUndefinedVariable = 1102;
    static constexpr int kInvalidEquation = 1103;
    static constexpr int kInvalidArguments = 1104;
    static constexpr int kInvalidArgument = 5;
    static constexpr int kOverflow = 6;
    static constexpr int kDivisionByZero = 11;

    // Trigonometric functions take degrees (and inverse ones return degrees) when set.
    void setDegrees(bool value);
    bool Degrees() const { return m_degrees; }

    // Stores the formula lower-cased; it is parsed at the next evaluation.
    void setEquation(const QString &text);
    // The stored formula: lower case and, once parsed, with " mod " written "%".
    QString Equation() const { return m_equation; }

    // Variables, by name without regard to letter case. A name is stored trimmed of
    // blanks but looked up as given. A missing variable reads 0.
    double Var(const QString &name) const;
    void setVar(const QString &name, double value);
    void VarClear();
    void VarRemove(const QString &name);

    // The result; evaluates first when something changed since the last evaluation.
    // Throws EquationError.
    double Solution();
    // Evaluates now. Throws EquationError; a failure leaves the last result in place.
    void Solve();

    // ---- what the parse made of the formula, for diagnostics and tests ----
    struct Token
    {
        bool isSeparator = false; // an argument separator is an empty token
        QString text;
        int priority = 0;
    };
    const QList<Token> &tokens() const { return m_tokens; }
    // Positions from 1, in evaluation order.
    const QList<qint16> &evalOrder() const { return m_evalOrder; }
    // Parses the stored formula when it is not parsed yet. Throws EquationError.
    void parseIfNeeded();

private:
    // A working slot: empty, a token's text, or a number.
    using Slot = std::variant<std::monostate, QString, double>;

    void Parse();
    void evaluate();
    double valueOf(const QList<Slot> &cells, int position) const;
    double lookupName(const QString &name) const;
    double callFunction(const QString &name, double x, double y) const;
    static int NextNonNull(int n, const QList<Slot> &cells);
    static int PrevNonNull(int n, const QList<Slot> &cells);

    QString m_equation;
    bool m_degrees = false;
    double m_solution = 0.0;
    bool m_needsSolve = false;
    bool m_isParsed = true;
    QChar m_decimalSeparator = u'.';
    QList<Token> m_tokens;
    QList<qint16> m_evalOrder;
    QHash<QString, double> m_varStore; // key: the name lower-cased
};

// The decimal separator of the user's locale: the second character of 1.1 written by it.
QChar localeDecimalSeparator();

} // namespace SerialDriver
