// APlayerController: the controller of a local player, with the screen flash.
#pragma once

#include "engine/Level/Controller.h"

class UPlayer;
class FRenderInterface;

enum EFlashFlags : DWORD
{
	FLASH_RestartTimeBase = 0x1,
};

// Where the screen flash reads its clock: the processor cycle counter and its
// seconds per cycle. Tests substitute a manual clock.
struct FFlashClock
{
	DWORD (*ReadCycles)() = nullptr;
	DOUBLE SecondsPerCycle = 0.0;
};
void appSetFlashClock(const FFlashClock& Clock);
const FFlashClock& appGetFlashClock();

// What the screen flash hands the render interface each frame.
class FScreenFlashSink
{
public:
	virtual ~FScreenFlashSink() = default;
	virtual void SetScreenFlash(INT Mode, FLOAT A, FLOAT B) = 0;
};

class APlayerController : public AController
{
	DECLARE_CLASS(APlayerController, AController, 0, Engine)

	UPlayer* Player = nullptr;
	FLOAT FlashDuration = 0.f;
	FLOAT FlashTime = 0.f;
	FLOAT FlashIntensity = 0.f;
	DWORD FlashFlags = 0;
	DWORD FlashCycleStamp = 0;
	FLOAT FlashBlend = 0.f;
	FLOAT FlashAmount = 0.f;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	virtual void SetPlayer(UPlayer* InPlayer);
	virtual void UpdateForceFeedback(FLOAT DeltaSeconds) { (void)DeltaSeconds; }

	void StartScreenFlash(FLOAT Duration, FLOAT Intensity);
	// Advances the envelope once per drawn frame; the sink gets it unless bSkip.
	void UpdateScreenFlash(void* Scene, FScreenFlashSink* Sink, UBOOL bSkip);

	void eventPlayerTick(FLOAT DeltaTime);
	void eventPlayerInput(FLOAT DeltaTime);
	void eventInitInputSystem();
};

class ACamera : public APlayerController
{
	DECLARE_CLASS(ACamera, APlayerController, 0, Engine)
};
