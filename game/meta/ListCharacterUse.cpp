/*
 * The store gets both lists in Start, not Awake, so code that runs earlier finds them not yet
 * filled from here.
 */
#include "game/meta/ListCharacterUse.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/World.h"
#include "game/meta/SkisController.h"
#include "game/state/Modules.h"

void ListCharacterUse::Awake() { eng::DontDestroyOnLoad(gameObject()); }

void ListCharacterUse::Start() {
    Modules::listHeroUse = listHeroUse;
    Modules::listSkisUse = listSkisUse;
}

ENG_REFLECT(ListCharacterUse, ENG_FIELD(listHeroUse), ENG_FIELD(listSkisUse))
