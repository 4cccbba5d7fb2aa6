/*
 * Steps a 32-bit linear congruential state kept in one atomic, which seeding overwrites and each
 * draw advances.
 */
#include "SndRandom.h"

#include "sound/SndMath.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<uint32_t> GRandomState{1};
}

void SndRandomSeed(uint32_t Seed) { GRandomState = Seed; }

int32_t SndRandomNext()
{
	uint32_t State = GRandomState.load();
	uint32_t Next;
	// A failed exchange reloads State, so Next is recomputed from the value another thread left.
	do
		Next = State * 214013u + 2531011u;
	while (!GRandomState.compare_exchange_weak(State, Next));
	// From seed 1 the state becomes 2745024, and this returns 41.
	return static_cast<int32_t>((Next >> 16) & 0x7FFF);
}

void SND_fn_vRandomizeSnd()
{
	const auto Now = std::chrono::system_clock::now().time_since_epoch();
	SndRandomSeed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(Now).count()));
}

SndReal SND_fn_rRandomSnd(SndReal Maximum)
{
	return SND_fn_rMulRealRealQuickSnd(SND_fn_rDivRealRealSnd(SndRandomNext(), 0x7FFF), Maximum);
}
