#pragma once
// Objects created by name, as other programs ask for them ("HL_Helper.HLHelper", ...).
// A program registers the classes it offers, by name, before anything asks for them
// (in main(), or a library's own register function: static libraries drop unused
// self-registering objects). Names compare without regard to case.
//
// A class may also live in a shared library beside the programs, as an in-process
// server does: the name is mapped to the library (registerObjectLibrary; the helper
// library's class "HL_Helper.HLHelper" -> "HLHelper" is known from the start), and the
// first createObject() of the name loads lib<library>.so from binFolder() and asks its
// entry point for the object. The library stays loaded for the rest of the process.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Platform {

class Clock;

// What a class library gets from the program that loads it: the program's clock, so
// that "now" inside the library is the program's now (a fake clock in tests too).
struct ObjectHost
{
    int version = 1;
    Clock &(*clock)() = nullptr;
};

// The entry point a class library exports (extern "C", under this name): a new object
// of the class `className`, owned by the caller, or nullptr when the library has no
// class of that name.
inline constexpr char kObjectLibraryEntry[] = "horizelCreateObject";
using ObjectLibraryEntry = QObject *(*)(const char *className, const ObjectHost *host);

using ObjectCreator = std::function<std::unique_ptr<QObject>()>;

// Registers (or replaces) the creator for `name`. Returns true when a creator of that
// name was already registered and has been replaced.
bool registerObjectCreator(const QString &name, ObjectCreator creator);
// Forgets `name`; true when it was registered.
bool unregisterObjectCreator(const QString &name);
bool isObjectRegistered(const QString &name);
QStringList registeredObjectNames();

// Maps `name` to the class library `library` (the file lib<library>.so in binFolder()).
// Returns true when the name was mapped before and has been replaced. A creator
// registered for the same name wins over the library.
bool registerObjectLibrary(const QString &name, const QString &library);
// Forgets the mapping; true when there was one. Loaded libraries stay loaded.
bool unregisterObjectLibrary(const QString &name);

// A new object of the class registered as `name`. An unknown name, or a creator that
// gives nothing, returns nullptr with `error` (when given) saying so, in the words
// "Cannot create object "<name>": ...". A library that cannot be loaded, lacks the
// entry point or does not make the class is such an error too.
std::unique_ptr<QObject> createObject(const QString &name, QString *error = nullptr);

// createObject() and a cast to T; nullptr with an error when the object is not a T.
template <typename T>
std::unique_ptr<T> createObjectAs(const QString &name, QString *error = nullptr)
{
    std::unique_ptr<QObject> obj = createObject(name, error);
    if (!obj)
        return nullptr;
    T *typed = dynamic_cast<T *>(obj.get());
    if (!typed) {
        if (error)
            *error = QStringLiteral("Cannot create object \"%1\": it is not of the kind asked for.")
                         .arg(name);
        return nullptr;
    }
    obj.release();
    return std::unique_ptr<T>(typed);
}

} // namespace Platform
