#pragma once
// Seedable random numbers with the ranges the game uses. The generator is
// our own (xoshiro128**), so a seed gives the same run on every compiler.
#include <cstdint>

namespace eng {

class Random {
public:
    static void InitState(uint32_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();   // [0, 1]
    static uint32_t NextU32();
};

}  // namespace eng
