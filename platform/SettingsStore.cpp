#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace Platform {

namespace {

// QSettings writes its file through a buffered QSaveFile and commits it even when the
// last flush fails, so a full disk empties the settings file while the save reports
// success. The store therefore never lets QSettings touch the real file: each
// application's QSettings works on a private copy (the shadow), and the store moves
// content between the two itself. Before a write the real file is copied over the
// shadow, so QSettings merges this process's changes into the file as another program
// (the control point shares the file) left it; the merged shadow then replaces the
// real file through writeFileAtomically, which reports a short write and leaves the
// old file whole. Writes reach the file at SyncSettings(), when the event loop next
// runs after a change, or when the process ends.
// What identifies one state of the real file: it is replaced whole on every write, so
// a new write gives it another inode.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// nullopt when the file's state cannot be told (neither there nor missing).
std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? std::optional<FileStamp>(FileStamp{}) : std::nullopt;
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

struct AppFile
{
    std::unique_ptr<QSettings> settings; // on shadowPath
    QString realPath;
    QString shadowPath;
    // Changes made since the real file was last written.
    bool changed = false;
    // The last write of the real file failed: the shadow holds content the real file
    // lacks, so it is not overwritten from the real file before the next attempt.
    bool unsaved = false;
    bool writeQueued = false;
    // The real file as the shadow last took it in (or as this process last wrote it).
    std::optional<FileStamp> realStamp;
};

struct Store
{
    std::mutex mutex;
    QString folder; // empty: the default location
    std::map<QString, AppFile> open;
    std::unique_ptr<QTemporaryDir> shadows;
    bool cleanupRegistered = false;
};

Store &store()
{
    static Store s;
    return s;
}

// Keeps QSettings from writing its file when the event loop next runs.
class NoAutoSync : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// A settings file is a few kilobytes; anything near this is not one of ours.
constexpr qint64 kMaxSettingsBytes = 64LL * 1024 * 1024;

// Makes the shadow hold what the real file holds now (no file when there is none).
void copyRealToShadow(AppFile &f)
{
    f.realStamp.reset();
    const std::optional<FileStamp> before = stampOf(f.realPath);
    QByteArray bytes;
    if (!QFileInfo::exists(f.realPath)) {
        QFile::remove(f.shadowPath);
        f.realStamp = before;
        return;
    }
    // An unreadable real file leaves the shadow as it is: what this process knows.
    if (!readWholeFile(f.realPath, &bytes, nullptr, kMaxSettingsBytes))
        return;
    QFile shadow(f.shadowPath);
    if (!shadow.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        shadow.write(bytes) != bytes.size())
        return;
    // Known only when the file did not change while it was read.
    if (before && stampOf(f.realPath) == before)
        f.realStamp = before;
}

// The real file is as the shadow last took it in: nobody has written it since.
bool realFileUnchanged(const AppFile &f)
{
    return f.realStamp && stampOf(f.realPath) == f.realStamp;
}

bool writeLocked(AppFile &f)
{
    QDir().mkpath(QFileInfo(f.realPath).absolutePath());
    // The lock QSettings itself takes, so two programs never write the file at once.
    QLockFile lock(f.realPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    const bool locked = lock.tryLock(10000);
    if (!f.unsaved)
        copyRealToShadow(f);
    f.settings->sync();
    // A format error only says that damaged lines of the file were skipped; the rest
    // was merged and written.
    bool ok = f.settings->status() != QSettings::AccessError;
    if (ok && (f.changed || f.unsaved)) {
        QByteArray bytes;
        ok = QFileInfo::exists(f.shadowPath)
                 ? readWholeFile(f.shadowPath, &bytes, nullptr, kMaxSettingsBytes)
                 : true;
        ok = ok && writeFileAtomically(f.realPath, bytes);
        f.unsaved = !ok;
        if (ok)
            f.changed = false;
        // The file now holds what the shadow holds.
        f.realStamp.reset();
        if (ok)
            f.realStamp = stampOf(f.realPath);
    }
    if (locked)
        lock.unlock();
    return ok;
}

void closeAllLocked(Store &s)
{
    for (auto &entry : s.open)
        writeLocked(entry.second);
    s.open.clear();
}

void closeAtExit()
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    closeAllLocked(s);
}

QString defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Horizel");
}

QString filePathLocked(const Store &s, const QString &appName)
{
    const QString folder = s.folder.isEmpty() ? defaultFolder() : s.folder;
    return folder + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

// Section and key names are plain names to us, but QSettings reads "/" and "\" in them
// as group separators; escape those so any name stays one level.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &name)
{
    QString out = name;
    out.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    out.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    out.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return out;
}

// An empty application name would make a hidden ".ini"; keep it visible.
QString fileAppName(const QString &appName)
{
    return appName.isEmpty() ? QStringLiteral("Horizel1") : encodeName(appName);
}

AppFile &appFileLocked(Store &s, const QString &appName)
{
    const QString name = fileAppName(appName);
    auto it = s.open.find(name);
    if (it != s.open.end())
        return it->second;
    if (!s.cleanupRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(closeAtExit);
        s.cleanupRegistered = true;
    }
    if (!s.shadows)
        s.shadows = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                    QStringLiteral("/horizel-settings-XXXXXX"));
    AppFile f;
    f.realPath = filePathLocked(s, name);
    f.shadowPath = s.shadows->filePath(name + QStringLiteral(".ini"));
    copyRealToShadow(f);
    f.settings = std::make_unique<QSettings>(f.shadowPath, QSettings::IniFormat);
    // Changes stay pending in QSettings until writeLocked merges them: were QSettings
    // to write the shadow on its own, the next copy of the real file over the shadow
    // would take them away.
    static NoAutoSync noAutoSync;
    f.settings->installEventFilter(&noAutoSync);
    return s.open.emplace(name, std::move(f)).first->second;
}

QSettings &settingsLocked(Store &s, const QString &appName)
{
    return *appFileLocked(s, appName).settings;
}

// After a change: write the file when the event loop next runs, as QSettings would.
void changedLocked(Store &s, const QString &appName)
{
    AppFile &f = appFileLocked(s, appName);
    f.changed = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (f.writeQueued || !app)
        return;
    f.writeQueued = true;
    const QString name = fileAppName(appName);
    QMetaObject::invokeMethod(
        app,
        [name] {
            Store &st = store();
            std::lock_guard lock(st.mutex);
            auto it = st.open.find(name);
            if (it == st.open.end())
                return;
            it->second.writeQueued = false;
            writeLocked(it->second);
        },
        Qt::QueuedConnection);
}

// The store's names compare without regard to case, as the program has always
// expected: find the stored spelling of a name, or keep the given one.
QString storedName(const QStringList &names, const QString &wanted)
{
    const QString encoded = encodeName(wanted);
    if (names.contains(encoded))
        return encoded;
    for (const QString &n : names) {
        if (n.compare(encoded, Qt::CaseInsensitive) == 0)
            return n;
    }
    return encoded;
}

QString storedGroup(QSettings &settings, const QString &section)
{
    return storedName(settings.childGroups(), section);
}

} // namespace

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    settings.beginGroup(storedGroup(settings, section));
    const QString k = storedName(settings.childKeys(), key);
    QString result = defaultValue;
    if (settings.contains(k)) {
        const QVariant v = settings.value(k);
        // A hand-edited line "a, b" comes back as a list; give the text as it stood.
        result = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                      : v.toString();
    }
    settings.endGroup();
    return result;
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    AppFile &f = appFileLocked(s, appName);
    QSettings &settings = *f.settings;
    settings.beginGroup(storedGroup(settings, section));
    const QString k = storedName(settings.childKeys(), key);
    // Saving the text the file already holds changes nothing, and writes nothing: a
    // start-up that stores back what it has just read costs no disk writes. Only when
    // nobody has written the file since it was read is its text known.
    const QVariant held = settings.value(k);
    const bool same = held.typeId() == QMetaType::QString && held.toString() == value &&
                      !f.unsaved && realFileUnchanged(f);
    if (!same)
        settings.setValue(k, value);
    settings.endGroup();
    if (!same)
        changedLocked(s, appName);
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    const QString group = storedGroup(settings, section);
    if (key.isEmpty()) {
        if (group.isEmpty()) {
            // The unnamed section is the file's top level; removing "" there would take
            // every section with it. Only its own keys go.
            const QStringList loose = settings.childKeys();
            for (const QString &k : loose)
                settings.remove(k);
        } else {
            settings.remove(group);
        }
    } else {
        settings.beginGroup(group);
        settings.remove(storedName(settings.childKeys(), key));
        settings.endGroup();
    }
    changedLocked(s, appName);
}

QStringList GetAllSettingKeys(const QString &appName, const QString &section)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    settings.beginGroup(storedGroup(settings, section));
    QStringList keys = settings.childKeys();
    settings.endGroup();
    for (QString &k : keys)
        k = decodeName(k);
    return keys;
}

bool SyncSettings(const QString &appName)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    return writeLocked(appFileLocked(s, appName));
}

QString settingsFilePath(const QString &appName)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    return filePathLocked(s, fileAppName(appName));
}

void setSettingsFolder(const QString &folder)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    closeAllLocked(s);
    s.folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

} // namespace Platform
