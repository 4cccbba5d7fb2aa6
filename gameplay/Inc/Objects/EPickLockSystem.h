// AEPickLockSystem: the visible rig of lock picking. It carries the picking
// tools on its bones and is handed the lock being picked; the pins, input
// and timing of the game itself are its script's, natively it keeps the
// attempt's values and shows the picks.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AController;
class AEInteractObject;
class UStaticMesh;
class USound;

// A tool shown on one of the rig's bones; its actor is made the first time it shows.
struct FToolPart
{
	AActor* Actor = nullptr;
	FName Bone;
	UStaticMesh* Mesh = nullptr;
};

// Bits of AEPickLockSystem::RigOptions.
enum EPickRigOptions : DWORD
{
	PRO_ShowPicks = 0x1,
};

enum
{
	// The values a lock hands the rig: four pins and one more.
	PICK_LOCK_VALUE_COUNT = 5,
	// PickState while an attempt runs.
	PICK_STATE_PICKING = 5,
};

// Bit of the second actor flag word of lockable objects that are not doors.
inline constexpr DWORD PICK_LOCKABLE_OBJECT = 0x100;

class AEPickLockSystem : public AEGameplayObject
{
	DECLARE_CLASS(AEPickLockSystem, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	INT PickState = 0;
	AController* User = nullptr;
	INT LockValues[4] = {};
	INT LockValue5 = 0;
	DWORD RigOptions = 0;
	USound* StartSound = nullptr;
	TArray<FToolPart> ToolParts;
	FToolPart PickPart1;
	FToolPart PickPart2;

	void PostBeginPlay() override;
	// The tools go with the rig; the picks stay for the next rig that finds them.
	void OnDestroyActor() override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// Makes the part's actor when it has none and hangs it on its bone,
	// showing its mesh only when asked to.
	void AttachPart(FToolPart& Part, UBOOL bShowMesh);
	// A new attempt by InUser on Lock: the values are kept for script, the
	// picks are shown and the rig's interaction learns what it unlocks.
	void StartPicking(AController* InUser, AActor* Lock, const INT (&Values)[PICK_LOCK_VALUE_COUNT], UBOOL bShow);
	// The rig's own interaction, which the user goes on through once an attempt starts.
	AEInteractObject* GetRigInteraction() const;
};
