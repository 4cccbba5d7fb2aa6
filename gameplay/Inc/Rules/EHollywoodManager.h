// UEHollywoodManager: chooses, for each AI character, the interesting object
// it should look at. Gameplay objects register as targets, AI controllers as
// viewers; each frame one target is tested against the viewers and scored by
// how directly the player looks at it.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

class AActor;
class AController;
class ATesseraLevelInfo;

struct FHollywoodViewer
{
	AController* Viewer = nullptr;
	TArray<INT> Visible; // indices into Targets, best score first
};

struct FHollywoodTarget
{
	AActor* Actor = nullptr;
	FLOAT Score = -100.f;
};

enum
{
	HOLLYWOOD_TARGET_STRIDE = 127,
	HOLLYWOOD_BEST_OF = 3,
	// The third actor flag word's bit that makes an actor worth looking at.
	HOLLYWOOD_TARGETABLE = 0x02000000,
};

class UEHollywoodManager : public UObject
{
	DECLARE_CLASS(UEHollywoodManager, UObject, 0, Tessera)

	TArray<FHollywoodViewer> Viewers;
	TArray<FHollywoodTarget> Targets;
	ATesseraLevelInfo* Level = nullptr;
	INT ViewerCursor = 0;
	INT TargetCursor = 0;

	void AddActor(AActor* Actor);
	// The entry keeps its index with no actor; viewers drop it as they test it again.
	void RemoveActor(AActor* Actor);
	void AddViewer(AController* Controller);
	void RemoveViewer(AController* Controller);
	void Update();
	UBOOL GetBestTarget(AController* Controller, AActor*& Actor);
	void ScoreActorForView(FHollywoodTarget& Entry);

	// Whether the viewer's pawn has Target within its view cone (and, with
	// bTrace, a clear line to it).
	static UBOOL IsInView(AController* Viewer, AActor* Target, UBOOL bTrace);

private:
	UBOOL IsOn() const;
	void SortVisible(FHollywoodViewer& V);
};
