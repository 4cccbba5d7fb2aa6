// AEInteractObject: a small invisible actor on a usable thing that offers a
// player one or more actions; AECoopInteractObject, the base of the actions
// two co-operative players take part in. Script gives them their states and
// texts; the native half decides who may use them and when.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Base/Strings.h"

class AController;
class APawn;

enum EInteractFlags : DWORD
{
	IF_Locked = 0x1,          // in use: shown unavailable, refused by the global manager
	IF_Managed = 0x2,         // a use goes into the user's lock list
	IF_Stacked = 0x4,         // a second managed use adds to the lock list
	IF_UnavailableInCoop = 0x8,
	// An action of the two players together: its row in the HUD's list looks its own.
	IF_CoopAction = 0x10,
};

// Kinds from this one on are always reported to the global manager.
enum { INTERACT_KIND_ALWAYS_REPORTED = 8, INTERACT_KIND_OWN_POSITION = 255 };

enum ECoopType : INT
{
	CT_None = 0,
	CT_ShareEquipment = 1,
	CT_Revive = 2,
	CT_Paired = 5,
	CT_RappelBottom = 6,
	CT_Timed = 7,
};

// One HUD line of an interaction and the kind InitInteract receives when chosen.
struct FInteractionText
{
	FString Text;
	BYTE Kind = 0;
};

class AEInteractObject : public AActor
{
	DECLARE_CLASS(AEInteractObject, AActor, 0, Engine)
	void StaticConstructor();

	INT Priority = 0;
	AController* UserController = nullptr;
	DWORD InteractFlags = 0;
	BYTE CoopKindMask = 0;
	INT CoopType = CT_None;

	// --- Actor overrides ------------------------------------------------------
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	INT GetTraceCollisionMode(AActor* Other, DWORD TraceFlags) override;
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD TraceFlags, UBOOL& bOutFlag) override;

	// --- The interaction's virtuals --------------------------------------------
	// Whether it can be offered to UserController now: a clear line to its pawn.
	// Without a user or a pawn it cannot.
	virtual UBOOL IsReachable();
	virtual void AddInteractItems(TArray<FInteractionText>& Out, AController* User);
	virtual void InitInteract(AController* User, BYTE Kind);
	virtual void SetInteractKind(BYTE Kind) { (void)Kind; }
	virtual void Interact(AController* User);
	virtual void StopInteract(AController* User);
	virtual void SetPawnPosition(APawn* UserPawn) { (void)UserPawn; }
	virtual INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
	{
		(void)Action;
		(void)InputEvent;
		(void)Value;
		(void)Key;
		(void)bAutomatic;
		return 0;
	}
	virtual UBOOL IsBusy() { return 0; }

	// Collision goes off and on again around the change, so touching pawns
	// leave and enter it anew.
	void SetPriority(INT NewPriority);
	// Takes the interaction off the pawn's (or its user's) manager.
	void WithdrawFrom(APawn* P);
	UBOOL IsLocked() const { return (InteractFlags & IF_Locked) != 0; }
	UBOOL IsManaged() const { return (InteractFlags & IF_Managed) != 0; }
	// Appends a line; Kind 255 stands for the line's own position.
	static void AddInteractText(TArray<FInteractionText>& Out, const FString& Text, BYTE Kind);

	// Events raised on the interaction.
	FString eventGetDescription();
	void eventInitInteract(AController* User, BYTE Kind);
	void eventSetup(INT bInitiator, AController* Partner);
	void eventFailedCoopTimedInteraction();
	// Sends Actor to a script state and label: interactions move actors only this way.
	void eventActorGotoState(AActor* Actor, FName State, FName Label);
};

enum ECoopInteractFlags : DWORD
{
	CIF_Initiator = 0x1,
};

class AECoopInteractObject : public AEInteractObject
{
	DECLARE_CLASS(AECoopInteractObject, AEInteractObject, 0, Engine)
	void StaticConstructor();

	DWORD CoopFlags = 0;
	AController* Partner = nullptr;
	FName PartnerState;
	INT VariantA = 0;
	INT VariantB = 0;
	INT ScriptWords[3] = {};
	INT ActiveVariant = 0;

	void PostBeginPlay() override;
	virtual UBOOL CanCoopInteract() { return 1; }
	UBOOL IsInitiator() const { return (CoopFlags & CIF_Initiator) != 0; }
};

// AEGameplayColl: a collision proxy a gameplay object attaches to one of its
// bones; traces that meet it report its owner.
class AEGameplayColl : public AActor
{
	DECLARE_CLASS(AEGameplayColl, AActor, 0, Engine)
};
