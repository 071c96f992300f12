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
    for (const QString &p : {doc, prog, launcher}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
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

TEST(UrlOpener, RecordingOpenerStandsInForTheDesktopAndGoesAway)
{
    EXPECT_NE(dynamic_cast<DesktopUrlOpener *>(&urlOpener()), nullptr);
    {
        RecordingUrlOpener rec;
        EXPECT_EQ(&urlOpener(), &rec);
        EXPECT_TRUE(urlOpener().open(QUrl(QStringLiteral("https://example.org/a"))));
        EXPECT_FALSE(urlOpener().open(QUrl(QStringLiteral("file:///no/such/program"))));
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
