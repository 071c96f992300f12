#include "platform/ObjectFactory.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<QString, std::pair<QString, ObjectCreator>>
        creators; // lower-case name -> (name, creator)
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString keyOf(const QString &name)
{
    return name.trimmed().toLower();
}

} // namespace

bool registerObjectCreator(const QString &name, ObjectCreator creator)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const QString key = keyOf(name);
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

bool isObjectRegistered(const QString &name)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.creators.count(keyOf(name)) > 0;
}

QStringList registeredObjectNames()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto &entry : r.creators)
        names << entry.second.first;
    return names;
}

std::unique_ptr<QObject> createObject(const QString &name, QString *error)
{
    ObjectCreator creator;
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.creators.find(keyOf(name));
        if (it != r.creators.end())
            creator = it->second.second;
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
