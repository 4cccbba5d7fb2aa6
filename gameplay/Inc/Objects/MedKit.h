// AEMedKit: a wall-mounted first-aid box with a hinged lid and medical items
// laid out inside, which the med-kit interaction takes out one at a time.
#pragma once

#include "engine/Level/PhysicsRotation.h"
#include "gameplay/Objects/EGameplayObject.h"

class UStaticMesh;

struct FMedItemSlot
{
	UStaticMesh* Mesh = nullptr;
	INT ScriptWord = 0;
	FVector RelLocation;
	FRotator RelRotation;
};

// How far the lid swings open (yaw units below the box's), how fast it turns,
// and how near the box's yaw it counts as closed.
inline constexpr INT MEDKIT_LidOpenYaw = 0x5FFF;
inline constexpr INT MEDKIT_LidRate = 50000;
inline constexpr INT MEDKIT_LidClosedTolerance = 5;
inline constexpr FLOAT MEDKIT_ItemSize = 3.f;
inline const FVector MEDKIT_LidOffset(0.f, -20.f, 0.f);

class AEMedKit : public AEGameplayObject
{
	DECLARE_CLASS(AEMedKit, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	INT ItemCount = 0;
	INT HealAmount = 0;
	AEGameplayObject* Lid = nullptr;
	UStaticMesh* LidMesh = nullptr;
	TArray<FMedItemSlot> ItemSlots;
	// In the order made; the interaction takes them from the front.
	TArray<AEGameplayObject*> Items;

	// Builds the items in their slots (none without slots) and the lid.
	void PostBeginPlay() override;
	// The lid loses its turn with the box that holds it.
	void OnDestroyActor() override;
	void OpenLid(UBOOL bOpen);
	UBOOL IsLidClosed() const;

private:
	// How the lid turns; the lid points at it while the box lives.
	FRotationParams LidTurn;
};
