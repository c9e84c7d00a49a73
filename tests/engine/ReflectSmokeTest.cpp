/*
 * Checks that two engine component types can be looked up by name with only the reflection header
 * included.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflect.h"

TEST(ReflectRegistry, EngineComponentsRegisterWithoutBeingNamedInCode) {
    EXPECT_NE(eng::TypeRegistry::Find("ParticleSystem"), nullptr);
    EXPECT_NE(eng::TypeRegistry::Find("BoxCollider"), nullptr);
}
