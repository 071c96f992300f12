#pragma once
// A tiny file system for save tests: a tmpfs of a few dozen kilobytes, mounted for the
// test when it runs as root (as CI does). Elsewhere the tests that need it skip with a
// message. fillLeaving() takes the free space down to what a test wants left.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

class TinyDisk
{
public:
    explicit TinyDisk(int kilobytes = 64)
    {
        if (geteuid() != 0) {
            m_why = QStringLiteral("needs root to mount a small tmpfs");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_why = QStringLiteral("mount -t tmpfs failed here");
            return;
        }
        m_mounted = true;
    }
    ~TinyDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(name);
    }

    qint64 freeBytes() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return -1;
        return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
    }

    // Writes a filler file until at most `leave` bytes are free.
    void fillLeaving(qint64 leave)
    {
        QFile filler(path(QStringLiteral(".filler")));
        ASSERT_TRUE(filler.open(QIODevice::Append | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (freeBytes() > leave) {
            const qint64 room = freeBytes() - leave;
            if (filler.write(block.constData(), std::min<qint64>(room, block.size())) <= 0)
                break;
        }
    }
    // Gives the filler's space back.
    void emptyFiller() { QFile::remove(path(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#define REQUIRE_TINY_DISK(disk)                                                                    \
    if (!(disk).ok())                                                                              \
    GTEST_SKIP() << "tiny file system: " << (disk).why().toStdString()
