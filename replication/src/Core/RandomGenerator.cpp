#include "replication/Core/RandomGenerator.h"

namespace Replication {

namespace {
constexpr uint32 kUpper = 0x80000000u;
constexpr uint32 kLower = 0x7FFFFFFFu;
constexpr uint32 kMag[2] = {0, 0x9908B0DFu};
}  // namespace

RandomGenerator::RandomGenerator() : m_index(StateSize + 1) { Seed(1); }

void RandomGenerator::Seed(uint32 seed) {
    m_state[0] = seed;
    for (uint32 i = 1; i < StateSize; ++i) m_state[i] = m_state[i - 1] * 69069u;
    m_index = StateSize;
}

void RandomGenerator::Regenerate() {
    if (m_index == StateSize + 1) Seed(4357);
    for (uint32 k = 0; k < StateSize; ++k) {
        const uint32 y = (m_state[k] & kUpper) | (m_state[(k + 1) % StateSize] & kLower);
        m_state[k] = m_state[(k + 397) % StateSize] ^ (y >> 1) ^ kMag[y & 1];
    }
    m_index = 0;
}

uint32 RandomGenerator::NextWord() {
    if (m_index >= StateSize) Regenerate();
    uint32 y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32 RandomGenerator::Next(uint32 n) {
    const uint32 word = NextWord();
    return n ? word % n : 0;
}

float RandomGenerator::NextFloat(float max) {
    return max * (static_cast<float>(Next(65536)) / 65536.0f);
}

}  // namespace Replication
