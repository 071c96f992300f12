/*
 * Creates objects by class name, from creators registered in the process or from shared libraries
 * loaded on demand. createObject() looks the name up in the registry, then either runs the creator
 * or gets the library's entry point through libraryEntry() and asks that for the object. The
 * registry and the table of loaded libraries have a mutex each, and the registry's is released
 * before any creator or library code runs, so that code may itself use the registry.
 */
#include "platform/ObjectFactory.h"

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QLibrary>

#include <map>
#include <mutex>

namespace Platform {

namespace {

// Both maps are guarded by the one mutex and keyed by keyOf(); the first of each pair keeps the
// name as registered.
struct Registry
{
    std::mutex mutex;
    std::map<QString, std::pair<QString, ObjectCreator>>
        creators; // lower-case name -> (name, creator)
    // lower-case name -> (name, library); the classes the suite's own libraries serve.
    std::map<QString, std::pair<QString, QString>> libraries{
        {QStringLiteral("hl_helper.hlhelper"),
         {QStringLiteral("HL_Helper.HLHelper"), QStringLiteral("HLHelper")}}};
};

// Entry points of the libraries loaded so far, by library name. A library is never
// unloaded: the objects it made may live until the process ends.
struct LoadedLibraries
{
    std::mutex mutex;
    std::map<QString, ObjectLibraryEntry> entries;
};

// Built on first call, so registering from another file's static initialiser works whatever the
// order of initialisation.
Registry &registry()
{
    static Registry r;
    return r;
}

LoadedLibraries &loadedLibraries()
{
    static LoadedLibraries l;
    return l;
}

// Every lookup and change goes through this key, so " HL_Helper.HLHelper " and
// "hl_helper.hlhelper" are the same class.
QString keyOf(const QString &name)
{
    return name.trimmed().toLower();
}

// The entry point of lib<library>.so beside the programs, loading it on first use.
ObjectLibraryEntry libraryEntry(const QString &library, QString &why)
{
    // The lock is held through the load, so two threads cannot load the same library at once. The
    // mutex is not recursive: code that runs while a library loads must not ask for a library
    // class on the same thread.
    LoadedLibraries &l = loadedLibraries();
    std::lock_guard lock(l.mutex);
    const auto it = l.entries.find(library);
    if (it != l.entries.end())
        return it->second;
    const QString path = binFolder() + QStringLiteral("/lib") + library + QStringLiteral(".so");
    // Destroying a QLibrary does not unload the library, so the entry point outlives this local
    // object.
    QLibrary lib(path);
    if (!lib.load()) {
        why = QStringLiteral("its library %1 cannot be loaded: %2").arg(path, lib.errorString());
        return nullptr;
    }
    const auto entry = reinterpret_cast<ObjectLibraryEntry>(lib.resolve(kObjectLibraryEntry));
    if (!entry) {
        why = QStringLiteral("its library %1 has no entry point %2.")
                  .arg(path, QString::fromLatin1(kObjectLibraryEntry));
        // Failures are not stored in the table, so the next request tries the library again.
        lib.unload();
        return nullptr;
    }
    l.entries[library] = entry;
    return entry;
}

} // namespace

bool registerObjectCreator(const QString &name, ObjectCreator creator)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const QString key = keyOf(name);
    // Must be read before the assignment below, which adds the key.
    const bool replaced = r.creators.count(key) > 0;
    r.creators[key] = {name.trimmed(), std::move(creator)};
    return replaced;
}

bool unregisterObjectCreator(const QString &name)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.creators.erase(keyOf(name)) > 0;
}

// Looks at creators only: a name known just through a library gives false here, though
// createObject() can make it.
bool isObjectRegistered(const QString &name)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.creators.count(keyOf(name)) > 0;
}

// The names come in the order of their lower-case keys, not in the order of registration.
QStringList registeredObjectNames()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto &entry : r.creators)
        names << entry.second.first;
    return names;
}

bool registerObjectLibrary(const QString &name, const QString &library)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const QString key = keyOf(name);
    const bool replaced = r.libraries.count(key) > 0;
    r.libraries[key] = {name.trimmed(), library};
    return replaced;
}

// Only the name is forgotten; a library already loaded stays loaded, with its entry point in the
// table.
bool unregisterObjectLibrary(const QString &name)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.libraries.erase(keyOf(name)) > 0;
}

std::unique_ptr<QObject> createObject(const QString &name, QString *error)
{
    ObjectCreator creator;
    QString className;
    QString library;
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.creators.find(keyOf(name));
        if (it != r.creators.end()) {
            // Copied out, so the creator can still run if another thread replaces or removes it
            // after the lock is released.
            creator = it->second.second;
        } else {
            // Libraries are consulted only when no creator has the name, so registering a creator
            // overrides a library class.
            const auto lib = r.libraries.find(keyOf(name));
            if (lib != r.libraries.end()) {
                className = lib->second.first;
                library = lib->second.second;
            }
        }
    }
    if (!creator && !library.isEmpty()) {
        QString why;
        const ObjectLibraryEntry entry = libraryEntry(library, why);
        if (!entry) {
            if (error)
                *error = QStringLiteral("Cannot create object \"%1\": %2").arg(name, why);
            return nullptr;
        }
        // Static, so the pointer handed to the library stays valid after this call returns.
        static const ObjectHost host{1, &Platform::clock};
        // The library gets the name as registered, not as the caller typed it: a request for
        // "HL_HELPER.hlhelper" passes "HL_Helper.HLHelper".
        std::unique_ptr<QObject> obj(entry(className.toUtf8().constData(), &host));
        if (!obj && error)
            *error = QStringLiteral("Cannot create object \"%1\": its library does not make it.")
                         .arg(name);
        return obj;
    }
    // The creator runs unlocked: it may itself create objects by name.
    if (!creator) {
        if (error)
            *error = QStringLiteral("Cannot create object \"%1\": no class of that name is "
                                    "registered.")
                         .arg(name);
        return nullptr;
    }
    std::unique_ptr<QObject> obj = creator();
    if (!obj && error)
        *error = QStringLiteral("Cannot create object \"%1\": its creator failed.").arg(name);
    return obj;
}

} // namespace Platform
