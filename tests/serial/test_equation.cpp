// The expression evaluator: the token list with its priorities, the evaluation order, the
// operators, functions, constants and variables, and the errors with their numbers and
// texts, under a locale that writes "." and one that writes "," as decimal separator.
#include "drivers/serial/SerialText.h"
#include "drivers/serial/clsEquation.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>

using SerialDriver::clsEquation;
using SerialDriver::EquationError;

namespace {

// Sets the user's locale for one test, and restores the previous one.
class LocaleScope
{
public:
    // The old default is copied in the initialiser, before the body replaces it. Scopes may
    // therefore nest: each one puts back what it found, in reverse order of construction.
    explicit LocaleScope(const QLocale &locale) : m_previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// After a success error stays 0; after a failure value stays 0.0. A bare look at value therefore
// cannot tell a failed formula from one that gives zero.
struct Outcome
{
    bool ok = false;
    double value = 0.0;
    int error = 0;
    QString description;
};

// Solves one formula in a fresh evaluator, so no variable, flag or result carries over between
// calls. setUp runs before the formula is set. Only EquationError becomes an Outcome; another
// exception type would escape to the test.
Outcome solve(const QString &formula, const std::function<void(clsEquation &)> &setUp = {})
{
    clsEquation eq;
    if (setUp)
        setUp(eq);
    eq.setEquation(formula);
    Outcome o;
    try {
        eq.Solve();
        o.ok = true;
        o.value = eq.Solution();
    } catch (const EquationError &e) {
        o.error = e.number;
        o.description = e.description;
        EXPECT_EQ(e.source, QStringLiteral("clsEquation"));
    }
    return o;
}

// The tokens as "text[priority]", a separator as "(sep)".
QString tokenText(const QString &formula)
{
    clsEquation eq;
    eq.setEquation(formula);
    // Parses without evaluating, so formulas that cannot be solved, such as ")(" or one with an
    // undefined variable, can still show their tokens.
    eq.parseIfNeeded();
    QStringList parts;
    for (const clsEquation::Token &t : eq.tokens())
        parts << (t.isSeparator ? QStringLiteral("(sep)")
                                : t.text + QStringLiteral("[%1]").arg(t.priority));
    return parts.join(u' ');
}

// A tolerance of 0 demands the exact double, as EXPECT_NEAR then accepts no difference at all.
struct ValueCase
{
    const char *formula; // "." is the decimal separator, "," separates arguments
    double want;
    double tolerance;
};

// Formulas that give a value. Under a "," locale the ones without an argument comma run
// again with their "." written ",".
const ValueCase kValues[] = {
    {"1+2*3", 7, 0},
    {"8-3-2", 3, 0},
    {"2^3^2", 64, 0},
    {"-2^2", -4, 0},
    {"2*-3", -6, 0},
    {"7 mod 2", 1, 0},
    {"7 MOD 2", 1, 0},
    {"7%3*2", 1, 0},
    {"-7\\2", -3, 0},
    {"-7%2", -1, 0},
    {"2.5\\1", 2, 0},
    {"3.5\\1", 4, 0},
    {"8\\2*3", 12, 0},
    {"()", 0, 0},
    {"((1))", 1, 0},
    {"2(1+1)", 4, 0},
    {"2pi", 6.28318530717958, 1e-13},
    {"2 pi", 6.28318530717958, 1e-13},
    {"1e-05", -2.281718172, 1e-12},
    {"max(1,2)", 2, 0},
    {"min(1,2)", 1, 0},
    {"max(1,2,3)", 3, 0},
    {"max(1,-5)", 1, 0},
    {"not(0)", -1, 0},
    {"not(5)", -6, 0},
    {"int(-2.5)", -3, 0},
    {"fix(-2.5)", -2, 0},
    {"cosh(0)", 1, 0},
    {"tanh(0)", 0, 0},
    {"deg(pi)", 180, 1e-12},
    {"rad(180)", 3.14159265358979, 1e-14},
    {"SIN(0)+Cos(0)", 1, 0},
    {"sin (0)", 0, 0},
    {"abs(-2.5)", 2.5, 0},
    {"sgn(-3)+sgn(0)*10", -1, 0},
    {"sqr(16)", 4, 0},
    {"exp(0)", 1, 0},
    {"log(1)+ln(1)", 0, 0},
    {"log10(1000)", 3, 1e-12},
    {"log2(8)", 3, 1e-12},
    {"logn(8,2)", 3, 1e-12},
    {"mod(-7,2)", -1, 0},
    {"1,2", 1, 0},
    {"1 2", 12, 0},
    {"3>2", 32, 0},
    {"arcsin(0.5)", 0.5235987755982989, 1e-12},
    {"arccos(0.5)", 1.0471975511965979, 1e-12},
    {"arcsec(2)", 1.0471975511965979, 1e-12},
    {"arccosec(2)", 0.5235987755982989, 1e-12},
    {"arccotan(1)", 0.7853981633974483, 1e-12},
    {"arcsinh(0)+arctanh(0)", 0, 0},
    {"sinh(1)", 1.1752011936438014, 1e-12},
    {"10--5", 15, 0},
    {"(-1)", -1, 0},
};

// Numbers from 1100 up come with a fixed text, which the table checks; for 5, 6 and 11 it checks
// the number alone.
struct ErrorCase
{
    const char *formula;
    int error;
    const char *description; // nullptr: the number is enough
};

// Some rows pair with one in kValues. "2^-3" fails although "2*-3" gives -6, so a sign may follow
// * but not ^. "1e5" reads as 1 times a variable named e5, whereas "1e-05" is 1*e-05, or
// 2.718281828 - 5 = -2.281718172. Division by zero gives 11, but 0/0 gives 6.
const ErrorCase kErrors[] = {
    {"2^-3", 1103, "Invalid Equation"},
    {"1/0", 11, nullptr},
    {"1\\0", 11, nullptr},
    {"1%0", 11, nullptr},
    {"0/0", 6, nullptr},
    {"sqr(-1)", 5, nullptr},
    {"log(0)", 5, nullptr},
    {"(-8)^0.5", 5, nullptr},
    {"arcsin(1)", 11, nullptr},
    {"", 1103, "Invalid Equation"},
    {"   ", 1103, "Invalid Equation"},
    {"+1", 1103, "Invalid Equation"},
    {"1+", 1103, "Invalid Equation"},
    {")(", 1103, "Invalid Equation"},
    {"1+*2", 1103, "Invalid Equation"},
    {"(1", 1100, "Unbalanced parenthesis"},
    {"1)", 1100, "Unbalanced parenthesis"},
    {"sin()", 1104, "Invalid arguments to function: sin()"},
    {"foo(1)", 1101, "Undefined Function: foo()"},
    {"FOO(1)", 1101, "Undefined Function: foo()"},
    {"foo()", 1104, "Invalid arguments to function: foo()"},
    {"x+1", 1102, "Undefined Variable: x"},
    {"1e5", 1102, "Undefined Variable: e5"},
    {"exp(1000)", 6, nullptr},
    {"3000000000\\1", 6, nullptr},
    {"arcsec(0.5)", 5, nullptr},
    {"arcsec(0)", 11, nullptr},
    {"cosech(0)", 11, nullptr},
    {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
     6, nullptr},
};

class EquationInLocale : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    // German is the one language taken to write a comma. Another comma language added to the
    // instantiation below would need a case here too, or its formulas would keep their points.
    QChar separator() const { return GetParam() == QLocale::German ? u',' : u'.'; }
    // The formula as a user of this locale writes it; nullopt when it cannot be written
    // the same way (an argument comma, which this locale reads as a decimal separator).
    std::optional<QString> localised(const char *formula) const
    {
        QString f = QString::fromLatin1(formula);
        if (separator() == u'.')
            return f;
        // "max(1,2)" is left out under German, where it would mean max of the single number 1.2.
        // The test must come before the replacement, which brings in commas of its own.
        if (f.contains(u','))
            return std::nullopt;
        f.replace(u'.', u',');
        return f;
    }
};

TEST_P(EquationInLocale, ValuesOperatorsAndFunctions)
{
    // The scope must be in place before the formula is solved, because the meaning of "," and "."
    // follows Qt's default locale.
    LocaleScope scope{QLocale(GetParam())};
    // If the driver saw another separator than the fixture, every localised formula below would be
    // written in the wrong notation, so the test ends here.
    ASSERT_EQ(SerialDriver::localeDecimalSeparator(), separator());
    for (const ValueCase &c : kValues) {
        const std::optional<QString> f = localised(c.formula);
        if (!f)
            continue;
        const Outcome o = solve(*f);
        // Success is asserted before the value: a failed Outcome holds 0.0, which would pass for
        // rows that want 0, such as "tanh(0)".
        ASSERT_TRUE(o.ok) << c.formula << " failed with " << o.error << " "
                          << o.description.toStdString();
        // The table pins down the evaluation rules: "2^3^2" is (2^3)^2 = 64, from left to right;
        // "-2^2" is -(2^2) = -4; "7%3*2" is 7%6 = 1, as * goes before %; "2.5\1" gives 2 and
        // "3.5\1" gives 4, halves going to the even number.
        EXPECT_NEAR(o.value, c.want, c.tolerance) << c.formula;
    }
}

TEST_P(EquationInLocale, ErrorsCarryTheirNumbersAndTexts)
{
    LocaleScope scope{QLocale(GetParam())};
    for (const ErrorCase &c : kErrors) {
        const std::optional<QString> f = localised(c.formula);
        if (!f)
            continue;
        const Outcome o = solve(*f);
        EXPECT_FALSE(o.ok) << c.formula << " gave " << o.value;
        EXPECT_EQ(o.error, c.error) << c.formula << ": " << o.description.toStdString();
        // Without this guard a null description would turn into an empty QString, and the row
        // would wrongly demand an empty error text.
        if (c.description) {
            EXPECT_EQ(o.description, QString::fromLatin1(c.description)) << c.formula;
        }
    }
}

TEST_P(EquationInLocale, VariablesTrigonometryInDegreesAndRandomNumbers)
{
    LocaleScope scope{QLocale(GetParam())};
    // The name is set in upper case and used in lower case: variable names match regardless of
    // case.
    auto x2 = [](clsEquation &eq) { eq.setVar(QStringLiteral("X"), 2); };
    EXPECT_EQ(solve(QStringLiteral("x+1"), x2).value, 3);
    auto paddedX = [](clsEquation &eq) { eq.setVar(QStringLiteral(" x "), 2); };
    EXPECT_EQ(solve(QStringLiteral("x+1"), paddedX).value, 3);
    auto x3 = [](clsEquation &eq) { eq.setVar(QStringLiteral("x"), 3); };
    // A name after a closing parenthesis does not multiply: the result is 2, not 6. A number
    // before a name or a parenthesis does, as in "2pi" and "2(1+1)".
    EXPECT_EQ(solve(QStringLiteral("(2)x"), x3).value, 2);

    auto degrees = [](clsEquation &eq) { eq.setDegrees(true); };
    EXPECT_NEAR(solve(QStringLiteral("atn(1)"), degrees).value, 45.0, 1e-12);
    EXPECT_NEAR(solve(QStringLiteral("sin(90)"), degrees).value, 1.0, 1e-15);
    EXPECT_NEAR(solve(QStringLiteral("arccotan(1)"), degrees).value, 45.0, 1e-12);
    // The result lies in the range 0 to 180 degrees, so -1 gives 135 and not -45.
    EXPECT_NEAR(solve(QStringLiteral("arccotan(-1)"), degrees).value, 135.0, 1e-12);
    EXPECT_NEAR(solve(QStringLiteral("arcsec(2)"), degrees).value, 60.0, 1e-12);
    EXPECT_NEAR(solve(QStringLiteral("arccosec(2)"), degrees).value, 30.0, 1e-12);
    // deg( and rad( ignore the flag.
    EXPECT_NEAR(solve(QStringLiteral("rad(180)"), degrees).value, 3.14159265358979, 1e-14);

    // One evaluator serves all the random checks, and their order matters: rnd(0) repeats the
    // latest number, so no other random call may come between it and rnd(-1).
    clsEquation eq;
    eq.setEquation(QStringLiteral("rnd(-1)"));
    eq.Solve();
    const double first = eq.Solution();
    // A negative argument fixes the number, so solving the same formula again must give the same
    // result.
    eq.Solve();
    EXPECT_EQ(eq.Solution(), first);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    eq.setEquation(QStringLiteral("rnd(0)"));
    EXPECT_EQ(eq.Solution(), first); // the most recent number again
    eq.setEquation(QStringLiteral("rand(10)"));
    const double r = eq.Solution();
    // rand(10) gives a whole number from 0 to 9, unlike rnd, which gives a fraction below 1.
    EXPECT_EQ(r, std::floor(r));
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Locales, EquationInLocale,
                         ::testing::Values(QLocale::English, QLocale::German),
                         [](const ::testing::TestParamInfo<QLocale::Language> &p) {
                             // The name becomes part of the test's name and must be unique in the
                             // suite. A second language other than German would also be called
                             // "Point" and clash.
                             return p.param == QLocale::German ? std::string("Comma")
                                                               : std::string("Point");
                         });

TEST(EquationParse, TokensAndPriorities)
{
    LocaleScope scope{QLocale(QLocale::English)};
    EXPECT_EQ(tokenText(QStringLiteral("")), QString());
    EXPECT_EQ(tokenText(QStringLiteral("7 mod 2")), QStringLiteral("7[0] %[2] 2[0]"));
    // A function's name and its opening parenthesis form one token, in lower case. Each level of
    // parentheses adds 7 to the priority: a variable has 6 outside and 6 + 7 = 13 here. Numbers
    // stay at 0 at any depth.
    EXPECT_EQ(tokenText(QStringLiteral("SIN(X)")), QStringLiteral("sin([7] x[13] )[7]"));
    // The multiplication left out by the writer becomes a token of its own, with the usual
    // priority of *.
    EXPECT_EQ(tokenText(QStringLiteral("2x")), QStringLiteral("2[0] *[3] x[6]"));
    EXPECT_EQ(tokenText(QStringLiteral("2(1)")), QStringLiteral("2[0] *[3] ([7] 1[0] )[7]"));
    // A leading minus becomes "~" with priority 4, apart from the subtraction "-" with priority 1
    // in the next check.
    EXPECT_EQ(tokenText(QStringLiteral("-x")), QStringLiteral("~[4] x[6]"));
    EXPECT_EQ(tokenText(QStringLiteral("a-b")), QStringLiteral("a[6] -[1] b[6]"));
    EXPECT_EQ(tokenText(QStringLiteral("(-1)")), QStringLiteral("([7] ~[11] 1[0] )[7]"));
    EXPECT_EQ(tokenText(QStringLiteral("max(1,2)")),
              QStringLiteral("max([7] 1[0] (sep) 2[0] )[7]"));
    EXPECT_EQ(tokenText(QStringLiteral("3>2")), QStringLiteral("32[0]"));
    // The parenthesis that closes first still stands at level 0, and the one that opens afterwards
    // only climbs back to 0, so neither gets the usual 7.
    EXPECT_EQ(tokenText(QStringLiteral(")(")), QStringLiteral(")[0] ([0]"));
    EXPECT_EQ(tokenText(QStringLiteral("log10(x)+a.b")),
              QStringLiteral("log10([7] x[13] )[7] +[1] a.b[6]"));
    {
        // This nested scope ends with the block, so the order checks further down run under
        // English again.
        LocaleScope comma{QLocale(QLocale::German)};
        EXPECT_EQ(tokenText(QStringLiteral("max(1,2)")), QStringLiteral("max([7] 1,2[0] )[7]"));
        EXPECT_NEAR(solve(QStringLiteral("max(1,2)")).value, 1.2, 1e-15);
        EXPECT_EQ(solve(QStringLiteral("1.5")).value, 15); // "." is ignored there
    }

    clsEquation eq;
    // Gives the evaluation order as token positions counted from 1. Parentheses are listed too,
    // each pair together.
    auto order = [&eq](const QString &f) {
        eq.setEquation(f);
        eq.parseIfNeeded();
        QList<int> out;
        for (qint16 p : eq.evalOrder())
            out << p;
        return out;
    };
    // The tokens are ( ( 1 ) ) at positions 1 to 5: the inner pair 2 and 4 comes first, then the
    // outer pair 1 and 5. The number itself is not listed.
    EXPECT_EQ(order(QStringLiteral("((1))")), (QList<int>{2, 4, 1, 5}));
    EXPECT_EQ(order(QStringLiteral("1+2*3")), (QList<int>{4, 2}));
    EXPECT_EQ(order(QStringLiteral("8-3-2")), (QList<int>{2, 4}));
    eq.setEquation(QStringLiteral("7 Mod 2"));
    EXPECT_EQ(eq.Equation(), QStringLiteral("7 mod 2"));
    eq.parseIfNeeded();
    // Parsing rewrites the stored formula: before it only the case has changed, after it the
    // blanks are gone and "mod" has become "%".
    EXPECT_EQ(eq.Equation(), QStringLiteral("7%2"));
}

TEST(EquationParse, SixteenBitLimitsOverflow)
{
    EXPECT_EQ(solve(QString(32767, u'1')).error, 6);
    // At 7 per level, 4700 levels reach 32900, beyond the 16-bit maximum of 32767. The 4000 levels
    // of the next check reach 28000 and still fit.
    EXPECT_EQ(solve(QString(4700, u'(') + QString(4700, u')')).error, 6);
    EXPECT_EQ(solve(QString(4000, u'(') + u'1' + QString(4000, u')')).value, 1);
    QString manyTokens;
    // Builds 2 * 16400 + 1 = 32801 tokens, more than a signed 16-bit number can count.
    for (int i = 0; i < 16400; ++i)
        manyTokens += QStringLiteral("1+");
    manyTokens += u'1';
    EXPECT_EQ(solve(manyTokens).error, 6);
}

TEST(EquationState, SolutionEvaluatesOnlyWhenSomethingChanged)
{
    clsEquation eq;
    // Solution of an evaluator without a formula gives 0, whereas Solve of the same evaluator
    // raises 1103.
    EXPECT_EQ(eq.Solution(), 0.0); // nothing to evaluate yet
    try {
        eq.Solve();
        ADD_FAILURE() << "Solve of nothing succeeded";
    } catch (const EquationError &e) {
        EXPECT_EQ(e.number, 1103);
    }

    eq.setEquation(QStringLiteral("x*10"));
    eq.setVar(QStringLiteral("x"), 1.5);
    EXPECT_EQ(eq.Solution(), 15);
    eq.setVar(QStringLiteral("X"), 2); // re-evaluated without a new parse
    EXPECT_EQ(eq.Solution(), 20);
    EXPECT_EQ(eq.Var(QStringLiteral("x")), 2);
    EXPECT_EQ(eq.Var(QStringLiteral("nope")), 0);

    // A failed evaluation leaves the last result and fails again until the cause goes.
    eq.VarRemove(QStringLiteral("x"));
    EXPECT_THROW(eq.Solution(), EquationError);
    EXPECT_THROW(eq.Solution(), EquationError);
    eq.setVar(QStringLiteral("x"), 3);
    EXPECT_EQ(eq.Solution(), 30);
    eq.VarClear();
    EXPECT_THROW(eq.Solution(), EquationError);

    eq.setEquation(QStringLiteral("(1"));
    EXPECT_THROW(eq.Solve(), EquationError);
    // A new formula clears the failure of the unbalanced one before it.
    eq.setEquation(QStringLiteral("sin(90)"));
    eq.setDegrees(true);
    EXPECT_NEAR(eq.Solution(), 1.0, 1e-15);
    // Changing the flag alone must cause a new evaluation. Otherwise the 1.0 found for 90 degrees
    // would be returned instead of about 0.894 for 90 radians.
    eq.setDegrees(false);
    EXPECT_NEAR(eq.Solution(), std::sin(90.0), 1e-15);
}

// The C library's numeric locale plays no part: a comma locale there changes nothing. The
// machine may have no such locale installed; then one is compiled for the test.
TEST(EquationLocale, TheCLibraryLocaleIsNotConsulted)
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the storage that the
    // returned pointer refers to.
    const std::string keep = previous ? previous : "C";
    // qgetenv gives a null array for a variable that is not set, so the end of the test can tell
    // "not set" from "set but empty".
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    QTemporaryDir compiled;
    const char *comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!comma && compiled.isValid()) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"),
                         compiled.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (localedef.waitForFinished(60000) && localedef.exitCode() == 0) {
            // The C library looks for locales in the LOCPATH folder, so this must be set before
            // setlocale is tried again.
            qputenv("LOCPATH", compiled.path().toLocal8Bit());
            comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    if (comma) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        EXPECT_STREQ(text, "1,5") << "the comma locale is in force";
    }
    {
        LocaleScope scope{QLocale(QLocale::English)};
        EXPECT_EQ(solve(QStringLiteral("1.5*2")).value, 3.0);
        EXPECT_EQ(solve(QStringLiteral("max(1.25,0.5)")).value, 1.25);
        // The comma still separates arguments here, and the first value is the result. Reading it
        // by the C locale would give 1.5.
        EXPECT_EQ(solve(QStringLiteral("1,5")).value, 1.0);
        // The driver's number texts neither.
        EXPECT_EQ(SerialDriver::moveValueText(45.25, QStringLiteral("000.0"), {}),
                  QByteArray("045.3"));
        EXPECT_EQ(SerialDriver::localeGeneralNumberText(0.00001), QStringLiteral("0.00001"));
    }
    {
        LocaleScope scope{QLocale(QLocale::German)};
        EXPECT_EQ(solve(QStringLiteral("1,5*2")).value, 3.0);
        EXPECT_EQ(solve(QStringLiteral("int(-2,5)")).value, -3.0);
    }
    // The C locale and LOCPATH belong to the whole process, so both are put back before the test
    // can leave through GTEST_SKIP.
    std::setlocale(LC_NUMERIC, keep.c_str());
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
    // The checks above have run in any case; the skip only reports that they ran without a comma
    // locale in force.
    if (!comma)
        GTEST_SKIP() << "no comma locale for the C library here";
}

} // namespace
