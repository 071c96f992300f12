#pragma once
// Runs one case of the running test executable again in a child process with extra
// environment, for what is fixed per process (the time zone through TZ, above all).
//
// The child case guards itself with inChildCase() and skips when run directly:
//
//     TEST(ZoneChild, FiveWest) {
//         if (!ChildCase::inChildCase()) GTEST_SKIP() << "runs only as a child";
//         ...
//     }
//     TEST(Zone, FiveWest) { ChildCase::expectChildPasses("ZoneChild.FiveWest", {{"TZ",
//     "Etc/GMT+5"}}); }
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ChildCase {

inline constexpr const char *kChildFlag = "HORIZEL_CHILD_CASE";

inline bool inChildCase()
{
    return qEnvironmentVariableIsSet(kChildFlag);
}

// Runs the case `fullName` ("Suite.Case") with the variables set; returns the exit
// code (-1 timed out, -2 crashed) and the child's output.
inline int runChildCase(const QString &fullName,
                        const std::vector<std::pair<QString, QString>> &environment,
                        QString &output)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // An earlier case may have left the parent in a folder that is gone by now.
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + fullName});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        output = QStringLiteral("child timed out");
        return -1;
    }
    output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit)
        return -2;
    return child.exitCode();
}

// The child case ran, was not skipped, and passed.
inline void expectChildPasses(const QString &fullName,
                              const std::vector<std::pair<QString, QString>> &environment)
{
    QString output;
    const int code = runChildCase(fullName, environment, output);
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << "the child case did not run:\n"
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

} // namespace ChildCase
