/*
 * Evaluates arithmetic formulas in two stages that share m_tokens and m_evalOrder. Parse scans the
 * text once, gives each token a priority and sorts the positions; evaluate copies the tokens into
 * cells and reduces them in that order, until the result stands in the first filled cell. The
 * setters store input and mark the result stale, and Solution runs the stages when needed, so the
 * tokens outlive a change of variables or angle mode. Numeric helpers turn bad operands into
 * EquationError. The random generator is shared by all evaluators in the process.
 */
#include "drivers/serial/clsEquation.h"

#include "text/CheckedNumber.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace SerialDriver {

namespace {

// The constants of the formula language: these decimal literals, not the full-precision
// mathematical values, so results match what users of the driver have always seen.
constexpr double kPi = 3.14159265358979;
constexpr double kE = 2.718281828;
constexpr double kRadToDeg = 57.29577951308238;    // 180 / kPi
constexpr double kDegToRad = 0.017453292519943278; // kPi / 180

// Token positions are stored as qint16 in m_evalOrder, so text length, token count and priorities
// are all held within these bounds.
constexpr int kMaxShort = 32767;
constexpr int kMinShort = -32768;

[[noreturn]] void fail(int number, const QString &description)
{
    throw EquationError{number, QStringLiteral("clsEquation"), description};
}

[[noreturn]] void failInvalid()
{
    fail(clsEquation::kInvalidEquation, QStringLiteral("Invalid Equation"));
}

[[noreturn]] void failOverflow()
{
    fail(clsEquation::kOverflow, QStringLiteral("Overflow"));
}

[[noreturn]] void failDivision()
{
    fail(clsEquation::kDivisionByZero, QStringLiteral("Division by zero"));
}

[[noreturn]] void failArgument()
{
    fail(clsEquation::kInvalidArgument, QStringLiteral("Invalid procedure call or argument"));
}

// A floating result: an infinite or undefined value is an overflow.
double finite(double v)
{
    if (!std::isfinite(v))
        failOverflow();
    return v;
}

// The zero divisor is tested before dividing, because the two cases carry different error numbers:
// 5/0 is a division by zero, while 0/0 is reported as an overflow.
double divide(double a, double b)
{
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a))
            failOverflow();
        failDivision();
    }
    return finite(a / b);
}

double squareRoot(double x)
{
    if (x < 0.0)
        failArgument();
    return std::sqrt(x);
}

double ln(double x)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // numbers.
    if (!(x > 0.0))
        failArgument();
    return finite(std::log(x));
}

double expChecked(double x)
{
    return finite(std::exp(x));
}

// A negative base needs a whole exponent: (-2)^3 is -8, but (-2)^0.5 has no real value and is an
// invalid argument. Zero to a negative power is a division by zero; 0^0 gives 1, as std::pow
// defines it.
double power(double a, double b)
{
    if (a < 0.0 && b != std::trunc(b))
        failArgument();
    if (a == 0.0 && b < 0.0)
        failDivision();
    return finite(std::pow(a, b));
}

// The nearest 32-bit whole number, halves to the even neighbour; out of range overflows.
qint32 toInt32(double v)
{
    // NaN needs its own test, since it would pass both range comparisons below.
    if (std::isnan(v))
        failOverflow();
    // The range is tested after rounding, so 2147483647.4 is accepted as 2147483647, while
    // 2147483647.5 goes to the even neighbour 2147483648 and overflows. With the default rounding
    // mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        failOverflow();
    return ToInteger<qint32>(r);
}

qint32 wholeDivide(double a, double b)
{
    const qint64 l = toInt32(a);
    const qint64 r = toInt32(b);
    if (r == 0)
        failDivision();
    // In 64 bits -2147483648 / -1 yields 2147483648 without undefined behaviour. It is the one
    // quotient that doesn't fit 32 bits, hence a test at the upper end only.
    const qint64 q = l / r;
    if (q > std::numeric_limits<qint32>::max())
        failOverflow();
    return static_cast<qint32>(q);
}

// The result takes the sign of the left operand, and both sides are rounded first: -7 % 3 is -1,
// and 5.5 % 4 is 6 % 4 = 2.
qint32 remainder(double a, double b)
{
    const qint64 l = toInt32(a);
    const qint64 r = toInt32(b);
    if (r == 0)
        failDivision();
    return static_cast<qint32>(l % r);
}

double sign(double x)
{
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

// The uniform generator behind rnd, rand( and random(: single-precision values from 0 up
// to but not including 1, a 24-bit linear congruential sequence. A negative argument of
// rnd( restarts the sequence from a seed made of that argument, so the same argument gives
// the same number. The evaluator never seeds it otherwise.
class RandomSource
{
public:
    float next()
    {
        // The unsigned product may wrap at 32 bits without harm, because only the low 24 bits are
        // kept. A 24-bit state fits a float exactly, so the largest value is 16777215/16777216,
        // still below 1.
        m_state = (m_state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        m_last = static_cast<float>(m_state) / 16777216.0f;
        return m_last;
    }
    // The rnd( convention: below 0 restart from the argument, 0 the last number again,
    // above 0 the next one.
    float rnd(double x)
    {
        if (x < 0.0) {
            const float f = static_cast<float>(x);
            quint32 bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            // The top byte of the float's bit pattern is added to the low 24 bits so that sign and
            // exponent also shape the seed. For -1 the pattern is BF800000 hex, which gives 800000
            // + BF = 8000BF.
            m_state = ((bits & 0xFFFFFFu) + (bits >> 24)) & 0xFFFFFFu;
            return next();
        }
        if (x == 0.0)
            return m_last;
        return next();
    }

private:
    quint32 m_state = 0x50000u;
    float m_last = 0.0f;
};

// One sequence for the whole process: a draw made by one formula moves it on for the others. It
// starts from a fixed state, so the same calls after a program start give the same numbers.
RandomSource &randomSource()
{
    static RandomSource source;
    return source;
}

// Digits are left out here, but Parse appends them to a name already begun, which is how log10(
// and log2( become single names.
bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

QChar localeDecimalSeparator()
{
    const QString oneDotOne = QLocale().toString(1.1);
    return oneDotOne.size() >= 2 ? oneDotOne.at(1) : QChar(u'.');
}

void clsEquation::setDegrees(bool value)
{
    // The angle mode is read during evaluation and not by Parse, so a change makes only the result
    // stale and the tokens stay valid.
    if (value != m_degrees) {
        m_degrees = value;
        m_needsSolve = true;
    }
}

void clsEquation::setEquation(const QString &text)
{
    // Parse and callFunction compare against lower-case words exactly, so the text has to be
    // lowered before it reaches them.
    m_equation = text.toLower();
    m_isParsed = false;
    m_needsSolve = true;
}

// A missing name is quietly 0 here, whereas lookupName raises kUndefinedVariable when a formula
// uses it.
double clsEquation::Var(const QString &name) const
{
    return m_varStore.value(name.toLower(), 0.0);
}

void clsEquation::setVar(const QString &name, double value)
{
    m_needsSolve = true;
    m_varStore.insert(name.trimmed().toLower(), value);
}

void clsEquation::VarClear()
{
    m_varStore.clear();
    m_needsSolve = true;
}

void clsEquation::VarRemove(const QString &name)
{
    m_varStore.remove(name.toLower());
    m_needsSolve = true;
}

double clsEquation::Solution()
{
    // An evaluation that fails here leaves the flag set, so the next call tries again and throws
    // again instead of handing out the old result.
    if (m_needsSolve)
        Solve();
    return m_solution;
}

void clsEquation::Solve()
{
    try {
        parseIfNeeded();
        evaluate();
    } catch (EquationError &e) {
        // Parse errors arrive with the source "clsEquation.Parse" and leave with the plain class
        // name; only a caller of parseIfNeeded sees the longer one. The catch is by reference, so
        // the rethrown object carries the change.
        e.source = QStringLiteral("clsEquation");
        throw;
    }
}

void clsEquation::parseIfNeeded()
{
    if (!m_isParsed)
        Parse();
}

void clsEquation::Parse()
{
    auto parseFail = [](int number, const QString &description) {
        throw EquationError{number, QStringLiteral("clsEquation.Parse"), description};
    };
    auto overflow = [&] { parseFail(kOverflow, QStringLiteral("Overflow")); };
    // Each open parenthesis adds 7, so 4680 nested ones still fit; the next would need 32774 for
    // the tokens inside it and overflows.
    auto checked = [&](int priority) {
        if (priority > kMaxShort || priority < kMinShort)
            overflow();
        return priority;
    };

    // Fixed at parse time and used again by valueOf, so scanning and conversion agree even if the
    // locale changes in between.
    m_decimalSeparator = localeDecimalSeparator();
    // This must come before the scan, which drops blanks: "a mod b" would otherwise run together
    // into the single name "amodb". The function mod( has no blank on both sides and is left
    // alone.
    m_equation.replace(QLatin1String(" mod "), QLatin1String("%"));
    m_tokens.clear();
    m_evalOrder.clear();
    if (m_equation.size() >= kMaxShort)
        overflow();

    enum class Pending { None, Name, Number };
    Pending pending = Pending::None;
    QString pendingText;
    int level = 0;
    int maxPriority = 7;
    // Tells the two kinds of minus apart: after a number, a name or ")" it subtracts, anywhere
    // else it negates.
    bool afterOperand = false;

    auto emitToken = [&](const QString &text, int priority, bool separator = false) {
        m_tokens.append(Token{separator, text, checked(priority)});
        // A limit of its own, since tokens can outnumber characters: "2x" has two characters but
        // becomes the three tokens 2, * and x.
        if (m_tokens.size() >= kMaxShort)
            overflow();
    };
    // Closes the name or number being gathered, which must happen before an operator is added or
    // the tokens would stand in the wrong order. Names get a priority above the operators of their
    // level, so their values are in place when an operator needs them.
    auto flush = [&] {
        if (pending == Pending::Name)
            emitToken(pendingText, level + 6);
        else if (pending == Pending::Number)
            emitToken(pendingText, 0);
        pending = Pending::None;
        pendingText.clear();
    };

    for (const QChar c : std::as_const(m_equation)) {
        if (isNameCharacter(c)) {
            // A letter right after a number means multiplication: "2pi" becomes 2 * pi. For the
            // same reason there is no exponent notation, and "2e3" is 2 times a name "e3".
            if (pending == Pending::Number) {
                emitToken(pendingText, 0);
                emitToken(QStringLiteral("*"), level + 3);
                pending = Pending::None;
                pendingText.clear();
            }
            if (pending == Pending::None)
                pending = Pending::Name;
            pendingText.append(c);
            afterOperand = true;
        } else if (isDigit(c) || c == m_decimalSeparator) {
            if (pending == Pending::None)
                pending = Pending::Number;
            pendingText.append(c);
            afterOperand = true;
        } else if (c == u'(') {
            // A name followed by "(" becomes one token that includes the parenthesis, and evaluate
            // knows functions by that ending. A number there multiplies: 2(3+4) is read as
            // 2*(3+4).
            if (pending == Pending::Name) {
                emitToken(pendingText + u'(', level + 7);
            } else {
                if (pending == Pending::Number) {
                    emitToken(pendingText, 0);
                    emitToken(QStringLiteral("*"), level + 3);
                }
                emitToken(QStringLiteral("("), level + 7);
            }
            pending = Pending::None;
            pendingText.clear();
            // The level rises after "(" is added and falls after ")" is added, so both ends of a
            // pair carry the same priority, lower than everything between them.
            level = checked(level + 7);
            maxPriority = std::max(maxPriority, checked(level + 7));
            afterOperand = false;
        } else if (c == u'*' || c == u'/' || c == u'\\') {
            flush();
            emitToken(QString(c), level + 3);
            afterOperand = false;
        } else if (c == u'+') {
            flush();
            emitToken(QStringLiteral("+"), level + 1);
            afterOperand = false;
        } else if (c == u'-') {
            flush();
            // Unary minus binds tighter than * but looser than ^: 2*-3 gives -6, and -2^2 gives -4
            // because the power is taken first.
            if (afterOperand)
                emitToken(QStringLiteral("-"), level + 1);
            else
                emitToken(QStringLiteral("~"), level + 4);
            afterOperand = false;
        } else if (c == u'^') {
            flush();
            emitToken(QStringLiteral("^"), level + 5);
            afterOperand = false;
        } else if (c == u'%') {
            flush();
            emitToken(QStringLiteral("%"), level + 2);
            afterOperand = false;
        } else if (c == u',') {
            flush();
            emitToken(QString(), 0, true);
            afterOperand = false;
        } else if (c == u')') {
            flush();
            emitToken(QStringLiteral(")"), level);
            level = checked(level - 7);
            afterOperand = true;
        }
        // Anything else (blanks, "<", ">", "=", other letters) is ignored and joins what
        // stands on either side of it.
    }
    flush();
    // A positive level means an unclosed "(", a negative one a surplus ")".
    if (level != 0)
        parseFail(kUnbalanced, QStringLiteral("Unbalanced parenthesis"));

    QList<qint16> order;
    // Positions are stored from 1, which leaves 0 free to mean "none found" in the searches during
    // evaluation.
    for (int i = 0; i < m_tokens.size(); ++i) {
        const int p = m_tokens.at(i).priority;
        if (p >= 1 && p <= maxPriority)
            order.append(static_cast<qint16>(i + 1));
    }
    // The sort has to be stable. It makes 10-4-3 equal 3, and it puts each ")" directly after its
    // "(": for (1+2)*(3+4) the order is 3, 9, 1, 5, 7, 11, 6, and evaluate relies on those
    // neighbouring pairs.
    std::stable_sort(order.begin(), order.end(), [this](qint16 a, qint16 b) {
        return m_tokens.at(a - 1).priority > m_tokens.at(b - 1).priority;
    });
    m_evalOrder = order;
    // Set last, so a parse that threw runs again at the next evaluation.
    m_isParsed = true;
}

// Finds the nearest filled cell to the right, skipping separators and operands already used up.
// Called with 0 it finds the first filled cell; a result of 0 means there is none.
int clsEquation::NextNonNull(int n, const QList<Slot> &cells)
{
    for (int i = n + 1; i < cells.size(); ++i) {
        if (!std::holds_alternative<std::monostate>(cells.at(i)))
            return i;
    }
    return 0;
}

int clsEquation::PrevNonNull(int n, const QList<Slot> &cells)
{
    for (int i = n - 1; i >= 1; --i) {
        if (!std::holds_alternative<std::monostate>(cells.at(i)))
            return i;
    }
    return 0;
}

// Converts a cell on demand: computed values are returned as they are, and text must be a number
// literal. Operator text ends up here when an operand is missing, as in 2+*3, where * finds + on
// its left and the equation is invalid.
double clsEquation::valueOf(const QList<Slot> &cells, int position) const
{
    // Position 0 is the searches' "none found", for instance the right side of "3+".
    if (position <= 0 || position >= cells.size())
        failInvalid();
    const Slot &s = cells.at(position);
    if (const double *d = std::get_if<double>(&s))
        return *d;
    const QString *t = std::get_if<QString>(&s);
    if (!t)
        failInvalid();
    // A number token: digits with at most one decimal separator of the user's locale.
    int separators = 0;
    int digits = 0;
    QString plain;
    for (const QChar c : *t) {
        if (isDigit(c)) {
            ++digits;
            plain.append(c);
        } else if (c == m_decimalSeparator && separators == 0) {
            ++separators;
            plain.append(u'.');
        } else {
            failInvalid();
        }
    }
    // A lone decimal separator has passed the loop without a digit.
    if (digits == 0)
        failInvalid();
    bool ok = false;
    const double v = plain.toDouble(&ok); // "C" rules: only "." as the point
    if (!ok || !std::isfinite(v))
        failOverflow();
    return v;
}

// The built-in names are tested before the variables, so a variable stored as pi, e or rnd doesn't
// replace them in a formula.
double clsEquation::lookupName(const QString &name) const
{
    if (name == u"pi")
        return kPi;
    if (name == u"e")
        return kE;
    if (name == u"rnd")
        return randomSource().next();
    const auto it = m_varStore.constFind(name.toLower());
    if (it == m_varStore.constEnd())
        fail(kUndefinedVariable, QStringLiteral("Undefined Variable: ") + name);
    return it.value();
}

// The name arrives with its "(" and in lower case. x is the first argument and y the last, so a
// call with one argument gets the same value twice: min(5) is 5. One-argument functions look at x
// only.
double clsEquation::callFunction(const QString &f, double x, double y) const
{
    const bool deg = m_degrees;
    auto trigArgument = [deg](double v) { return deg ? v * kDegToRad : v; };
    auto angleResult = [deg](double v) { return deg ? v * kRadToDeg : v; };
    auto atn = [](double v) { return std::atan(v); };

    // The bitwise complement of the rounded 32-bit number: not(0) is -1 and not(5) is -6.
    if (f == u"not(")
        return ~toInt32(x);
    if (f == u"abs(")
        return std::fabs(x);
    if (f == u"atn(" || f == u"arctan(")
        return angleResult(atn(x));
    if (f == u"cos(")
        return std::cos(trigArgument(x));
    if (f == u"exp(")
        return expChecked(x);
    // The two differ below zero: fix(-2.5) is -2, cut toward zero, while int(-2.5) is -3.
    if (f == u"fix(")
        return std::trunc(x);
    if (f == u"int(")
        return std::floor(x);
    if (f == u"log(" || f == u"ln(")
        return ln(x);
    if (f == u"rnd(")
        return randomSource().rnd(x);
    if (f == u"sgn(")
        return sign(x);
    if (f == u"sin(")
        return std::sin(trigArgument(x));
    if (f == u"sqr(")
        return squareRoot(x);
    if (f == u"tan(")
        return finite(std::tan(trigArgument(x)));
    if (f == u"min(")
        return x < y ? x : y;
    if (f == u"max(")
        return x > y ? x : y;
    // Scales a draw onto the span from x to y: random(10,20) with a draw of 0.5 gives 15.
    if (f == u"random(")
        return finite(x + static_cast<double>(randomSource().next()) * (y - x));
    if (f == u"mod(")
        return remainder(x, y);
    // y is the base: logn(8,2) is 3. Base 1 has logarithm 0 and ends as a division error.
    if (f == u"logn(")
        return divide(ln(x), ln(y));
    // For a whole x the result is a whole number from 0 to x-1: rand(6) with a draw of 0.99 gives
    // 5.
    if (f == u"rand(")
        return finite(std::floor(static_cast<double>(randomSource().next()) * x));
    if (f == u"sec(")
        return divide(1.0, std::cos(trigArgument(x)));
    if (f == u"cosec(")
        return divide(1.0, std::sin(trigArgument(x)));
    if (f == u"cotan(")
        return divide(1.0, std::tan(trigArgument(x)));
    if (f == u"arcsin(")
        return angleResult(atn(divide(x, squareRoot(1.0 - x * x))));
    // 2*atn(1) is a quarter turn in radians. For x = 0.5 the first term is -30 degrees, and the
    // sum is 60. Beyond 1 in size the radicand is negative and squareRoot refuses it.
    if (f == u"arccos(")
        return angleResult(atn(divide(-x, squareRoot(1.0 - x * x))) + 2.0 * atn(1.0));
    if (f == u"arcsec(" || f == u"arccosec(") {
        // The true inverses: arccos(1/x) and arcsin(1/x), defined for |x| >= 1.
        const double r = divide(1.0, x);
        if (r < -1.0 || r > 1.0)
            failArgument();
        return angleResult(f == u"arcsec(" ? std::acos(r) : std::asin(r));
    }
    if (f == u"arccotan(")
        return angleResult(2.0 * atn(1.0) - atn(x));
    // Both exponentials must be finite, so an x beyond about 709 in size is an overflow in the
    // hyperbolic functions from here to cotanh(.
    if (f == u"sinh(")
        return finite((expChecked(x) - expChecked(-x)) / 2.0);
    if (f == u"cosh(")
        return finite((expChecked(x) + expChecked(-x)) / 2.0);
    if (f == u"tanh(")
        return divide(expChecked(x) - expChecked(-x), expChecked(-x) + expChecked(x));
    if (f == u"sech(")
        return divide(2.0, expChecked(-x) + expChecked(x));
    if (f == u"cosech(")
        return divide(2.0, expChecked(x) - expChecked(-x));
    if (f == u"cotanh(")
        return divide(expChecked(x) + expChecked(-x), expChecked(x) - expChecked(-x));
    if (f == u"arcsinh(")
        return ln(squareRoot(x * x + 1.0) + x);
    if (f == u"arccosh(")
        return ln(squareRoot(x * x - 1.0) + x);
    if (f == u"arctanh(")
        return ln(divide(x + 1.0, 1.0 - x)) / 2.0;
    if (f == u"arcsech(")
        return ln(divide(squareRoot(1.0 - x * x) + 1.0, x));
    // sign(x) gives the numerator the sign of x, so the quotient stays positive for ln: x = -2
    // gives (1 - 2.236) / -2 = 0.618.
    if (f == u"arccosech(")
        return ln(divide(sign(x) * squareRoot(x * x + 1.0) + 1.0, x));
    if (f == u"arccotanh(")
        return ln(divide(x + 1.0, x - 1.0)) / 2.0;
    if (f == u"log10(")
        return ln(x) / std::log(10.0);
    if (f == u"log2(")
        return ln(x) / std::log(2.0);
    if (f == u"deg(")
        return finite(x * kRadToDeg);
    if (f == u"rad(")
        return x * kDegToRad;
    // Names followed by "(" all come here when unknown, variables included: x(2) is not read as a
    // product. The added parenthesis completes the text to "x()".
    fail(kUndefinedFunction, QStringLiteral("Undefined Function: ") + f + u')');
}

// Works on a copy of the tokens, so a formula can be evaluated again with other variables. Each
// step writes its result into one cell and empties the others it used. For 2+3*4, position 4 puts
// 12 into cell 3 and empties 4 and 5; position 2 then finds 2 and 12 as its neighbours and leaves
// 14 in cell 1.
void clsEquation::evaluate()
{
    // Slot 0 is never used: positions count from 1.
    QList<Slot> cells;
    cells.reserve(m_tokens.size() + 1);
    cells.append(std::monostate{});
    for (const Token &t : std::as_const(m_tokens)) {
        if (t.isSeparator)
            cells.append(std::monostate{});
        else
            cells.append(t.text);
    }
    if (m_tokens.isEmpty())
        failInvalid();

    const int count = m_evalOrder.size();
    for (int k = 0; k < count; ++k) {
        const int v = m_evalOrder.at(k);
        const QString *textPtr = std::get_if<QString>(&cells.at(v));
        if (!textPtr)
            failInvalid();
        // A copy, because textPtr points into a cell that is overwritten before the name is last
        // used.
        const QString t = *textPtr;

        // The closing parenthesis that belongs to the opening token at entry k.
        auto closing = [&]() -> int {
            if (k + 1 >= count)
                failInvalid();
            const int c = m_evalOrder.at(k + 1);
            if (m_tokens.at(c - 1).text != u")")
                failInvalid();
            // Steps over the entry of ")", which the main loop would otherwise take for a variable
            // name.
            ++k;
            return c;
        };

        if (t == u"~") {
            const int r = NextNonNull(v, cells);
            const double value = -valueOf(cells, r);
            // There is no left operand, so the result goes into the operator's own cell, where an
            // operator further left will find it.
            cells[v] = value;
            cells[r] = std::monostate{};
        } else if (t == u"*" || t == u"/" || t == u"\\" || t == u"+" || t == u"-" || t == u"^" ||
                   t == u"%") {
            const int l = PrevNonNull(v, cells);
            const int r = NextNonNull(v, cells);
            const double a = valueOf(cells, l);
            const double b = valueOf(cells, r);
            double result = 0.0;
            switch (t.at(0).unicode()) {
            case u'*':
                result = finite(a * b);
                break;
            case u'/':
                result = divide(a, b);
                break;
            case u'\\':
                result = wholeDivide(a, b);
                break;
            case u'+':
                result = finite(a + b);
                break;
            case u'-':
                result = finite(a - b);
                break;
            case u'^':
                result = power(a, b);
                break;
            default:
                result = remainder(a, b);
                break;
            }
            cells[l] = result;
            cells[v] = std::monostate{};
            cells[r] = std::monostate{};
        } else if (t == u"(") {
            const int c = closing();
            const int f = NextNonNull(v, cells);
            // The contents have higher priorities and are already reduced, so their value moves
            // into the cell of "(". It may still be literal text, as in (5). An empty pair counts
            // as 0.
            if (f != 0 && f < c) {
                cells[v] = cells.at(f);
                cells[f] = std::monostate{};
            } else {
                cells[v] = 0.0;
            }
            cells[c] = std::monostate{};
        } else if (!t.endsWith(u'(')) {
            cells[v] = lookupName(t);
        } else {
            const int c = closing();
            const QString invalidArguments =
                QStringLiteral("Invalid arguments to function: ") + t + u')';
            // The cell of ")" is still filled, so an empty argument list makes this search stop at
            // c itself.
            const int a = NextNonNull(v, cells);
            if (a == 0 || a >= c)
                fail(kInvalidArguments, invalidArguments);
            const double x = valueOf(cells, a);
            const int b = PrevNonNull(c, cells);
            if (b <= v)
                fail(kInvalidArguments, invalidArguments);
            // Both arguments are read before any cell is emptied, since with a single argument a
            // and b are the same cell.
            const double y = valueOf(cells, b);
            cells[b] = std::monostate{};
            cells[a] = std::monostate{};
            cells[v] = std::monostate{};
            cells[c] = std::monostate{};
            cells[v] = callFunction(t, x, y);
        }
    }

    // A formula that is just a literal has no entry in the order and is converted here. m_solution
    // is assigned only after that succeeds, so an error keeps the previous result.
    const int first = NextNonNull(0, cells);
    const double result = valueOf(cells, first);
    m_solution = result;
    m_needsSolve = false;
}

} // namespace SerialDriver
