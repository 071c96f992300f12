/*
 * Holds isSafeToOpen() to a table of web addresses and real files, then checks the object that
 * urlOpener() hands out. The file cases are made in a temporary folder, because the verdict
 * depends on a file's existence, name, mode and content. The reason text must be empty exactly
 * when a URL is allowed. The last two tests cover the swap of the current opener and a refusal by
 * the desktop one.
 */
#include "platform/UrlOpener.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Platform;

TEST(UrlOpener, OnlyWebPagesAndExistingDocumentsMayBeOpened)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("Crab.htm"));
    const QString prog = dir.filePath(QStringLiteral("tool"));
    const QString launcher = dir.filePath(QStringLiteral("x.desktop"));
    // All three files hold the same single byte, so content cannot explain the different verdicts.
    // Each is closed when f goes out of scope.
    for (const QString &p : {doc, prog, launcher}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The name has no suffix, so the added execute bit is what marks this file as a program.
    QFile::setPermissions(prog, QFile::permissions(prog) | QFileDevice::ExeOwner);

    struct Case
    {
        QUrl url;
        bool allowed;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("http://example.org/news.txt")), true},
        {QUrl(QStringLiteral("https://example.org/?ie=UTF8&ll=38.4331,-79.8397")), true},
        {QUrl::fromLocalFile(doc), true},
        {QUrl::fromLocalFile(dir.path()), true},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.htm"))), false},
        {QUrl::fromLocalFile(prog), false},
        {QUrl::fromLocalFile(launcher), false},
        {QUrl(QStringLiteral("ftp://example.org/x")), false},
        {QUrl(QStringLiteral("javascript:alert(1)")), false},
        {QUrl(QStringLiteral("http://")), false},
        {QUrl(), false},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(isSafeToOpen(c.url, &why), c.allowed) << c.url.toString().toStdString();
        EXPECT_EQ(why.isEmpty(), c.allowed) << why.toStdString();
    }
}

TEST(UrlOpener, ProgramsWithoutTheExecuteBitAreRefusedToo)
{
    // The desktop runs these through an interpreter, Wine or Java, or installs them,
    // whatever their mode bits say.
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
        bool allowed;
    };
    // A plain literal ends at its first NUL, so "MZ\x90\0" becomes three bytes. The ELF header
    // passes its length, 8, to keep its last zero, and 56 more make 64 bytes. Its literal is split
    // because "\x7fE" would read E as a hex digit.
    const Case cases[] = {
        {"setup.exe", "MZ\x90\0", false},
        {"SETUP.EXE", "MZ\x90\0", false},
        {"install.msi", "x", false},
        {"run.bat", "@echo off", false},
        {"tool.jar", "PK\x03\x04", false},
        {"Sky.AppImage", "x", false},
        {"go.sh", "#!/bin/sh\necho hi\n", false},
        {"noname",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0",
                    8) +
             QByteArray(56, '\0'),
         false},
        {"app.flatpakref", "[Flatpak Ref]\nName=x\n", false},
        {"Launch.DESKTOP", "[Desktop Entry]\n", false},
        {"Crab.htm", "<html></html>", true},
        {"news.txt", "Horizel news", true},
        {"sky.pdf", "%PDF-1.4\n", true},
        {"map.png", "\x89PNG\r\n\x1a\n", true},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes the buffered bytes out; a check that reads the content would otherwise
        // find an empty file.
        f.close();
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QString why;
        EXPECT_EQ(isSafeToOpen(QUrl::fromLocalFile(path), &why), c.allowed) << c.name;
        EXPECT_EQ(why.isEmpty(), c.allowed) << c.name << ": " << why.toStdString();
    }
}

TEST(UrlOpener, RecordingOpenerStandsInForTheDesktopAndGoesAway)
{
    EXPECT_NE(dynamic_cast<DesktopUrlOpener *>(&urlOpener()), nullptr);
    {
        // Being alive is what makes rec the current opener; the closing brace brings the desktop
        // one back.
        RecordingUrlOpener rec;
        EXPECT_EQ(&urlOpener(), &rec);
        EXPECT_TRUE(urlOpener().open(QUrl(QStringLiteral("https://example.org/a"))));
        EXPECT_FALSE(urlOpener().open(QUrl(QStringLiteral("file:///no/such/program"))));
        // A refused URL still counts as requested, but only the accepted one is listed in opened.
        EXPECT_EQ(rec.requested.size(), 2);
        EXPECT_EQ(rec.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    }
    EXPECT_NE(dynamic_cast<DesktopUrlOpener *>(&urlOpener()), nullptr);
}

TEST(UrlOpener, DesktopOpenerRefusesAProgram)
{
    DesktopUrlOpener desktop;
    EXPECT_FALSE(desktop.open(QUrl::fromLocalFile(QStringLiteral("/bin/sh"))));
}
