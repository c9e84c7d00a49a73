#include "game/state/ResourceHolder.h"

#include "engine/core/Log.h"
#include "game/state/Modules.h"

void ResourceHolder::Awake() {
    Modules::listResources = gameObject();
    // Every field goes to the store's field of the same name (both tables
    // name it once); the store's tests check that each one has its match.
    std::string error;
    if (const eng::TypeInfo* type = eng::TypeRegistry::Of(typeid(ResourceHolder)))
        eng::PublishByName(*type, *this, "Modules", error);
    if (!error.empty()) eng::Log::Error("ResourceHolder on '", gameObject()->Path(), "': ", error);
}
