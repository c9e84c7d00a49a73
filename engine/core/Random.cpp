/*
 * Draws numbers from one generator state shared by the whole program, so each call, whichever
 * range it serves, shifts what later callers get. The integer and float ranges both build on
 * NextU32, and InitState restarts the sequence.
 */
#include "engine/core/Random.h"

#include <algorithm>

namespace eng {
namespace {
// The state must not be all zero, or the generator would return zero forever. These values make it
// usable before InitState.
uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t SplitMix(uint32_t& x) {
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
}  // namespace

void Random::InitState(uint32_t seed) {
    uint32_t x = seed;
    for (auto& v : s) v = SplitMix(x);
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, because INT_MIN to INT_MAX spans 4294967295, more than an int holds.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // For a span of 10 the limit is 4294967290, so the top six draws are repeated.
    do r = NextU32(); while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

// Keeps 24 bits, which a float holds exactly; dividing by the largest such value makes 1
// reachable.
float Random::value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding can step an ulp past an end; either order of the ends works.
    return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

}  // namespace eng
