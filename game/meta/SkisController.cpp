/*
 * Data only: registers the four descriptor fields for reflection, without behaviour.
 */
#include "game/meta/SkisController.h"

#include "engine/core/ReflectTable.h"

ENG_REFLECT(SkisController, ENG_FIELD(idSkis), ENG_FIELD(costSkis), ENG_FIELD(noteSkis), ENG_FIELD(iconSale))
