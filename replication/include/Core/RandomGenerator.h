// The layer's pseudo-random generator: MT19937 with the seeding of the 1998
// reference code (multiplier 69069). Peers of the lock-step simulation draw
// the same numbers from the same seed, so this is exact. Not for secrets:
// Platform::FillSecureRandom serves key material and protecting ids.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class RandomGenerator {
public:
    static constexpr uint32 StateSize = 624;
    RandomGenerator();
    void Seed(uint32 seed);
    uint32 NextWord();
    // The next word modulo n (0 for n = 0).
    uint32 Next(uint32 n);
    float NextFloat(float max);

private:
    void Regenerate();
    uint32 m_state[StateSize];
    uint32 m_index;
};

}  // namespace Replication
