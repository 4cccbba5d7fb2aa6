// The player character's animation sets a map needs: one per kind of
// interaction or special geometry the map holds, so a map without ropes or
// ladders never loads their animations.
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "core/Package/UnLinker.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "game/Rules/TesseraLevelGameplay.h"

namespace
{
	enum EAnimationSetMarker : INT
	{
		ASM_Cut, ASM_Rope, ASM_Rappel, ASM_Fence, ASM_Split, ASM_Vent, ASM_Beam, ASM_Ladder, ASM_PipeH, ASM_PipeV, ASM_ZipLine,
		ASM_Count,
	};
	// In the order they are appended to the level's list.
	const TCHAR* const SetPaths[ASM_Count] = {
		TEXT("ECorvin.CorvinCutSB"), TEXT("ECorvin.CorvinRope"), TEXT("ECorvin.CorvinRapel"), TEXT("ECorvin.CorvinFence"),
		TEXT("ECorvin.CorvinSplit"), TEXT("ECorvin.CorvinVent"), TEXT("ECorvin.CorvinBeam"), TEXT("ECorvin.CorvinLadder"),
		TEXT("ECorvin.CorvinPipeH"), TEXT("ECorvin.CorvinPipeV"), TEXT("ECorvin.CorvinZipLine"),
	};
	// The fence flag of an actor's third flag word, and the split-jump flag of a physics volume.
	constexpr DWORD FenceActorBit = 0x10000000;
	constexpr DWORD SplitJumpVolumeBit = 0x4;

	UBOOL NameHas(const UObject* Object, const TCHAR* Part)
	{
		return Object && FString(Object->GetName()).InStr(Part) >= 0;
	}
}

void ATesseraLevelInfo::ChooseAnimationSets()
{
	AnimationSets.Empty();
	UBOOL Marked[ASM_Count] = {};
	// A co-operative map always offers its players the rappel.
	Marked[ASM_Rappel] = IsCoopMap();
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		if (!A) continue;
		const APhysicsVolume* Volume = Cast<APhysicsVolume>(A);
		if (NameHas(A, TEXT("ESBSlashInteraction"))) Marked[ASM_Cut] = 1;
		else if (NameHas(A, TEXT("ESBRopeClimbInteraction"))) Marked[ASM_Rope] = 1;
		else if (!Marked[ASM_Rappel] && NameHas(A, TEXT("ERappellingObject"))) Marked[ASM_Rappel] = 1;
		else if (A->ActorFlags3 & FenceActorBit) Marked[ASM_Fence] = 1;
		else if (Volume && (Volume->VolumeFlags & SplitJumpVolumeBit)) Marked[ASM_Split] = Marked[ASM_Rappel] = 1;
		else if (NameHas(Gameplay.InteractionActorOf(A), TEXT("EVentInteraction"))) Marked[ASM_Vent] = 1;
	}
	for (INT m = 0; m < ASM_Count; ++m)
		if (Marked[m])
			AnimationSets.AddItem(Cast<UMeshAnimation>(appLoadObjectByPath(UMeshAnimation::StaticClass(), nullptr, SetPaths[m], nullptr, LOAD_QuietMissing)));
}
