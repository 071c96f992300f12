#pragma once
// Objects created by name, as other programs ask for them ("HL_Helper.HLHelper", ...).
// A program registers the classes it offers, by name, before anything asks for them
// (in main(), or a library's own register function: static libraries drop unused
// self-registering objects). Names compare without regard to case.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Platform {

using ObjectCreator = std::function<std::unique_ptr<QObject>()>;

// Registers (or replaces) the creator for `name`. Returns true when a creator of that
// name was already registered and has been replaced.
bool registerObjectCreator(const QString &name, ObjectCreator creator);
// Forgets `name`; true when it was registered.
bool unregisterObjectCreator(const QString &name);
bool isObjectRegistered(const QString &name);
QStringList registeredObjectNames();

// A new object of the class registered as `name`. An unknown name, or a creator that
// gives nothing, returns nullptr with `error` (when given) saying so, in the words
// "Cannot create object "<name>": ...".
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
