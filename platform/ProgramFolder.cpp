#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <mutex>

namespace Platform {

namespace {

struct FolderCache
{
    std::mutex mutex;
    QString folder;  // empty until first use
    QString problem; // why the folder cannot be used; empty when it can
};

FolderCache &cache()
{
    static FolderCache c;
    return c;
}

QString cleanFolder(const QString &path)
{
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString folderFromEnvironment()
{
    const QString home = qEnvironmentVariable("HORIZEL_HOME");
    if (!home.isEmpty())
        return cleanFolder(home);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return cleanFolder(data + QStringLiteral("/Horizel"));
}

// The data folders every program expects to find (the installer used to make them).
const char *const kDataFolders[] = {"Catalog",    "Stars",      "Observer",      "Horizons",
                                    "Background", "Views",      "LabelScripts",  "Ephemeris",
                                    "HTML",       "Telescopes", "TelescopeLogs", "ObservationTasks",
                                    "Watches",    "DriverLogs", "Updates"};

bool seedInto(const QString &target, QString *error)
{
    // Without its folders the program cannot keep anything; say so rather than let every
    // later save fail on its own.
    QStringList missing;
    if (!QDir().mkpath(target) || !QFileInfo(target).isDir()) {
        missing << target;
    } else {
        for (const char *name : kDataFolders) {
            const QString sub = target + QLatin1Char('/') + QString::fromLatin1(name);
            if (!QDir().mkpath(sub) || !QFileInfo(sub).isDir())
                missing << QString::fromLatin1(name);
        }
    }
    if (missing.isEmpty()) {
        // A folder that exists is not yet one the program can write into.
        QTemporaryFile probe(target + QStringLiteral("/.horizel-write-test-XXXXXX"));
        if (!probe.open())
            missing << target;
    }
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("The program folder %1 cannot be made or written: %2")
                         .arg(target, missing.join(QStringLiteral(", ")));
        return false;
    }

    const QString source = defaultDataFolder();
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return true; // nothing installed to seed from: an empty program folder works too
    const QDir sourceDir(source);
    bool ok = true;
    QStringList failures;
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = sourceDir.relativeFilePath(from);
        const QString to = target + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir()) {
            QDir().mkpath(to);
            continue;
        }
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            continue; // the user's copy wins, always
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            ok = false;
            failures << rel;
            continue;
        }
        // Installed data is often read-only; the user's copy must be editable.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOwner);
    }
    if (!ok && error)
        *error = QStringLiteral("Could not copy the default data into %1: %2")
                     .arg(target, failures.join(QStringLiteral(", ")));
    return ok;
}

} // namespace

QString programFolder()
{
    FolderCache &c = cache();
    std::lock_guard lock(c.mutex);
    if (c.folder.isEmpty()) {
        const QString folder = folderFromEnvironment();
        QDir().mkpath(folder);
        c.folder = folder;
        QString error;
        if (!seedInto(folder, &error)) {
            qWarning("%s", qPrintable(error));
            c.problem = error;
        }
    }
    return c.folder;
}

QString programFolderProblem()
{
    programFolder();
    FolderCache &c = cache();
    std::lock_guard lock(c.mutex);
    return c.problem;
}

QString programPath(const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    if (rel.isEmpty())
        return programFolder();
    return programFolder() + QLatin1Char('/') + rel;
}

QString binFolder()
{
    const QString bin = qEnvironmentVariable("HORIZEL_BIN_DIR");
    if (!bin.isEmpty())
        return cleanFolder(bin);
    if (QCoreApplication::instance())
        return cleanFolder(QCoreApplication::applicationDirPath());
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return cleanFolder(QFileInfo(self.symLinkTarget()).absolutePath());
}

QString defaultDataFolder()
{
    const QString data = qEnvironmentVariable("HORIZEL_DATA_DIR");
    if (!data.isEmpty())
        return cleanFolder(data);
    return cleanFolder(binFolder() + QStringLiteral("/../share/horizel"));
}

bool seedProgramFolder(QString *error)
{
    FolderCache &c = cache();
    bool firstLook = false;
    {
        std::lock_guard lock(c.mutex);
        firstLook = c.folder.isEmpty();
    }
    // The first look at the program folder seeds it: a program's start-up, which asks
    // for the seeding before anything else, does not seed it twice.
    const QString folder = programFolder();
    QString problem;
    bool ok = true;
    if (firstLook) {
        std::lock_guard lock(c.mutex);
        problem = c.problem;
        ok = problem.isEmpty();
    } else {
        ok = seedInto(folder, &problem);
        std::lock_guard lock(c.mutex);
        c.problem = problem;
    }
    if (error)
        *error = problem;
    return ok;
}

void resetProgramFolderCache()
{
    FolderCache &c = cache();
    std::lock_guard lock(c.mutex);
    c.folder.clear();
    c.problem.clear();
}

} // namespace Platform
