// AEPickupInteraction: the interaction on a thing the player takes into his
// hands, which picks the pick-up animation by the thing's height and gives
// back the item held before; AEObjectiveInteraction: an interaction whose end
// tells a named pattern of the level a label.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AEPickupInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEPickupInteraction, AEInteractObject, 0, Tessera)

	// The class of the item in the user's hands when the pick-up started.
	FName PreviousItemClassName;

	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	// The pick-up animation for an object dz above a pawn's centre of the given height.
	static FName ChoosePickupAnim(FLOAT Dz, FLOAT CollisionHeight, UBOOL bCrouched);
	// Where the pawn goes to take Target: one collision radius short of it, at its own height, facing it.
	static struct FPawnPlacement PlacementFor(const APawn* Pawn, const AActor* Target);
};

class AEObjectiveInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEObjectiveInteraction, AEInteractObject, 0, Tessera)
	void StaticConstructor();

	FName ObjectivePattern;
	FName ObjectiveLabel;

	void StopInteract(AController* User) override;
};

// AESBSlashInteraction: an interaction that darkness hides from NPCs only
// beyond arm's length: close by, a viewer with a clear line sees it unlit.
class AESBSlashInteraction : public AEInteractObject
{
	DECLARE_CLASS(AESBSlashInteraction, AEInteractObject, 0, Tessera)

	INT ScriptWord = 0;

	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
};
// Within this distance of the viewer darkness does not hide the interaction.
constexpr FLOAT SBSLASH_DarkSightDistance = 300.f;

// Where an interaction puts its user's pawn: from where it starts and where it ends.
struct FPawnPlacement
{
	FVector StartLocation;
	FRotator StartRotation;
	FVector TargetLocation;
	FRotator TargetRotation;
};
// Into the pawn's members of those names ("InteractionStartLocation" ...), which its script-side class declares.
void appSetPawnPlacement(APawn* Pawn, const FPawnPlacement& Placement);

// What the pick-up reads of a controller's script-side class and its pawn:
// the return label the pick-up animation plays from, the secondary interaction
// used while on the co-operative rope, and the thing in the pawn's hands.
FName appReturnLabelOf(AController* C);
void appSetReturnLabel(AController* C, FName Label);
AEInteractObject* appSecondaryInteractionOf(AController* C);
void appSetSecondaryInteraction(AController* C, AEInteractObject* I);
AActor* appHandItemOf(APawn* Pawn);
void appSetHandItem(APawn* Pawn, AActor* Item);
