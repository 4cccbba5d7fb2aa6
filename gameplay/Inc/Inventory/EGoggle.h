// AEGoggle: the player's vision goggles, riding on his pawn. They keep the
// vision modes in cycling order, at most one of them on; the zone of the mode
// that is on stays awake however the level culls its zones.
#pragma once

#include "engine/Level/Actor.h"

class AController;
class AEPlayerController;

enum EGoggleCommand : BYTE
{
	GOGGLE_Toggle = 0,
	GOGGLE_Previous = 1,
	GOGGLE_Next = 2,
};

inline constexpr BYTE GOGGLE_VisionPriority = 68;

// The goggles a map lays out for the player to take: a script class over
// AEGoggle whose pick-up puts them on the taker.
#define GOGGLES_CLASS TEXT("GHGoggles")

class AEGoggle : public AActor
{
	DECLARE_CLASS(AEGoggle, AActor, 0, Tessera)
	void StaticConstructor();

	AEPlayerController* OwnerController = nullptr;
	BYTE GoggleState = 0;
	TArray<AActor*> Visions;
	INT CurrentVision = -1;
	// The mode the next toggle turns on.
	INT LastVision = 0;

	void PostBeginPlay() override;

	// Taken up by a player: his goggles from now on, riding on his pawn out of
	// sight and out of the way; false (nothing changed) for anyone without a pawn.
	UBOOL PutOn(AController* Taker);

	void AddVision(AActor* Vision);
	// A removed mode that was on is not ended: the index then points at the mode after it.
	void RemoveVision(AActor* Vision);
	void SwitchVision(BYTE Command);
	UBOOL IsVisionOn() const { return CurrentVision != -1; }
	UBOOL HasVisions() const { return Visions.Num() > 0; }

private:
	AActor* VisionAt(INT Index) const { return Index >= 0 && Index < Visions.Num() ? Visions(Index) : nullptr; }
};
