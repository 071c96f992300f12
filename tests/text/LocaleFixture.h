#pragma once
// Runs a test once under the C locale and once under a locale that writes "," as the
// decimal separator, so that nothing written to files or the wire follows the locale.
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class LocaleTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_saved = QLocale();
        const std::string name = GetParam();
        if (name == "de") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            // The C library too, where the machine has such a locale.
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        } else {
            QLocale::setDefault(QLocale::c());
            std::setlocale(LC_ALL, "C");
        }
    }
    void TearDown() override
    {
        QLocale::setDefault(m_saved);
        std::setlocale(LC_ALL, "C");
    }
    // The separator the current locale writes between whole and fraction.
    static QString sep()
    {
        return std::string(GetParam()) == "de" ? QStringLiteral(",") : QStringLiteral(".");
    }

private:
    QLocale m_saved;
};

#define HORIZEL_LOCALE_SUITE(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Locales, Suite, ::testing::Values("C", "de"),                         \
                             [](const ::testing::TestParamInfo<const char *> &i) {                 \
                                 return std::string(i.param) == "de" ? "CommaLocale" : "CLocale";  \
                             })
