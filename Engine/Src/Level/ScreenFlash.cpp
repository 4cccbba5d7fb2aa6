// The player controller's screen-flash envelope.
#include "engine/Level/PlayerController.h"
#include "core/System/Clock.h"
#include "core/Base/CoreGlobals.h"

#include <cmath>

namespace
{
	// Low 32 bits of the processor cycle count.
	DWORD ReadCycleCounter() { return static_cast<DWORD>(static_cast<QWORD>(appHighResSeconds() / GSecondsPerCycle)); }

	// A function-local static is built on first use, so other static initialisers can call this.
	FFlashClock& FlashClock()
	{
		// A zero SecondsPerCycle stands for the global value, which is looked up at each use.
		static FFlashClock Clock{&ReadCycleCounter, 0.0};
		return Clock;
	}
}

void appSetFlashClock(const FFlashClock& Clock) { FlashClock() = Clock; }
const FFlashClock& appGetFlashClock() { return FlashClock(); }

namespace
{
	DWORD NowCycles() { return FlashClock().ReadCycles ? FlashClock().ReadCycles() : 0; }
	DOUBLE SecondsPerCycle() { return FlashClock().SecondsPerCycle != 0.0 ? FlashClock().SecondsPerCycle : GSecondsPerCycle; }
}

void APlayerController::StartScreenFlash(FLOAT Duration, FLOAT Intensity)
{
	FlashDuration = Duration;
	FlashIntensity = Intensity;
	FlashTime = 0.f;
	FlashFlags &= ~FLASH_RestartTimeBase;
	FlashBlend = 0.f;
	FlashAmount = 1.f;
	FlashCycleStamp = NowCycles();
}

void APlayerController::UpdateScreenFlash(void* Scene, FScreenFlashSink* Sink, UBOOL bSkip)
{
	(void)Scene;
	const DWORD Now = NowCycles();
	// This test also keeps a zero duration away from the division below. Refreshing the stamp
	// keeps idle time out of the next interval.
	if (FlashTime < 0.f || FlashTime >= FlashDuration)
	{
		FlashCycleStamp = Now;
		return;
	}
	INT Mode = 1;
	if (FlashFlags & FLASH_RestartTimeBase)
	{
		// The restart lasts one frame: no time elapses in it, and the sink gets the accumulated
		// pair instead of this frame's own.
		FlashFlags &= ~FLASH_RestartTimeBase;
		FlashCycleStamp = Now;
		Mode = 0;
	}
	// H falls from 1 to 0. Halfway, L is still about 0.84 while R is down to about 0.004 of the
	// intensity.
	const FLOAT H = 1.f - FlashTime / FlashDuration;
	const FLOAT L = std::pow(H, 0.25f);
	const FLOAT R = std::pow(H, 8.f) * FlashIntensity;
	FlashBlend = (1.f - R) * FlashBlend * L + (1.f - L);
	FlashAmount = L * (R + (1.f - R) * FlashAmount);
	// Skipping silences the sink only; the envelope and its time still advance.
	if (!bSkip && Sink)
	{
		if (Mode == 1) Sink->SetScreenFlash(Mode, L, R);
		else Sink->SetScreenFlash(Mode, FlashBlend, FlashAmount);
	}
	// Unsigned difference: a counter that wrapped since the last frame still gives the short interval.
	const DWORD Elapsed = appClockDelta(Now, FlashCycleStamp);
	FlashTime += static_cast<FLOAT>(static_cast<DOUBLE>(Elapsed) * SecondsPerCycle());
	FlashCycleStamp = Now;
}
