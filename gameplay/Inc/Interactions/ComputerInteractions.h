// Using a computer: AEComputerInteraction boots, uses or shuts it down, or
// starts a hack of it; AEComputerIntHckCoop is the same for a computer a
// co-operative player reaches hanging on the hacking rope; AEHackingInteraction
// feeds the player's stick, keys and mouse to the hacking game.
#pragma once

#include "gameplay/Interactions/PopObjectInteractions.h"

class AEComputerSystem;
class AEHackingGameplay;

// What a computer use does: the kinds of its HUD lines.
enum EComputerKind : BYTE
{
	CK_Boot = 0,
	CK_ShutDown = 1,
	CK_Use = 2,
	CK_Hack = 99,
	CK_ViewOnly = 255,
};

// Bits of the player's interaction flag word ("InteractionFlags" of its script-side class).
enum EPlayerInteractionFlags : DWORD
{
	PIF_Interacting = 0x1,
	PIF_ComputerScreen = 0x2,
	PIF_ComputersUnusable = 0x20000,
};

class AEComputerInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEComputerInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AController* ComputerUser = nullptr;
	AEComputerSystem* ComputerSystem = nullptr;
	BYTE ComputerKind = CK_Boot;

	// Binds the owning computer and sits on its monitor, a little larger than it.
	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
	// The user sits at the computer: he uses it and its screen comes up.
	void OpenScreen(AController* User);

protected:
	// A player user is recorded; false when nothing more happens (a dead
	// player, or a hack started instead).
	UBOOL BeginUse(AController* User, BYTE Kind, UBOOL bHackFromRemoteView);
};

class AEComputerIntHckCoop : public AEComputerInteraction
{
	DECLARE_CLASS(AEComputerIntHckCoop, AEComputerInteraction, 0, TesseraGameplay)

	// On the rope the computer is in reach only between 80 and 95 units below or above, both excluded.
	UBOOL IsReachable() override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
};

class AEHackingInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEHackingInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

	AEHackingGameplay* HackingGameplay = nullptr;

	void PostBeginPlay() override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;

	// The column and the line under the user's cursor ray (the first whose
	// piece it meets); -1 for none.
	virtual INT HitTestColumns();
	virtual INT HitTestLines();

	void eventRestoreView(AController* User, INT Mode);
};

// The player's interaction flag word; 0 for a class without one.
DWORD appPlayerInteractionFlagsOf(AController* C);
void appSetPlayerInteractionFlag(AController* C, DWORD Flag, UBOOL bOn);
