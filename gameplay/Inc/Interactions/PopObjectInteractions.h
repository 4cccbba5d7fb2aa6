// AEPopObjectInteraction: the base of the interactions that bring a device up
// close in front of the player's view while he works its buttons;
// AEPickLockInteraction: picking a lock through the lock-picking rig, which
// unlocks what the rig was handed.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AEBaseDoor;
class AEGameplayObject;
class AEElevatorPanel;
class AEKeyPad;
class AEPickLockSystem;

// Bits of AEPopObjectInteraction::PopFlags.
enum EPopFlags : DWORD
{
	// At the end the controller is not sent back from its interaction state.
	PF_NoReturn = 0x1,
};

// Key codes and input events the close-up devices read.
enum EPopInput : INT
{
	PIN_Press = 1,
	PIN_Release = 3,
	PIN_Axis = 4,
	PKEY_LeftMouse = 1,
	PKEY_Escape = 27,
	PKEY_NumPad0 = 96,
	PKEY_NumPad9 = 105,
	PKEY_MouseX = 228,
	PKEY_MouseY = 229,
};

class AEKeyButton;
class AEPlayerController;
class APlayerController;

class AEPopObjectInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEPopObjectInteraction, AEInteractObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AController* PopUser = nullptr;
	FVector PopLocation{0.f, 0.f, 0.f};
	FRotator PopRotation{0, 0, 0};
	AActor* PopObject = nullptr;
	BYTE PopGUIType = 0;
	DWORD PopFlags = 0;

	void PostBeginPlay() override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	// Escape ends the use; so does "Duck", unless a keypad reads its key as a digit.
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;

	// Whether the ray from the player's cursor point away from his view,
	// Reach times their distance long, meets Target's mesh.
	static UBOOL CursorRayMeets(const AController* User, AActor* Target, FLOAT Reach);

protected:
	// Whether a numeric-pad key bound to "Duck" stays with the device.
	virtual UBOOL KeepsNumPadDuck() const { return 0; }
};

class AEPickLockInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEPickLockInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	// Of the four targets the rig fills one as an attempt starts.
	AEBaseDoor* PickDoor = nullptr;
	// A lockable gameplay object, or a trap hatch (a mover).
	AActor* PickLockable = nullptr;
	AActor* PickHandCuffs = nullptr;
	AActor* PickDualLock = nullptr;
	AEPickLockSystem* PickSystem = nullptr;
	// Bit 0: a use has started.
	DWORD PickFlags = 0;

	void PostBeginPlay() override;
	// A use starts once, until it ends.
	void InitInteract(AController* User, BYTE Kind) override;
	// The lock has been picked: the first target there is unlocks.
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	// Beside the handle of the door on the pawn's side, turned toward it.
	void SetPawnPosition(APawn* UserPawn) override;
};

// The keypad used up close: the selection moves over its 3 x 4 keys by stick,
// keys and numeric pad, and presses the selected key; a player works a
// close-up copy whose grant reaches the keypad on the wall.
class AEKeyPadInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEKeyPadInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AEKeyPad* KeyPad = nullptr;

	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;

	// The key whose label is the next character of the code (-1: none).
	INT FindNextCodeButton() const;
	// Where the selection goes from Selected on a move (-1 keeps it: the grid's edge).
	static INT MoveSelection(INT Selected, const FString& Action);
	// The key a keyboard or numeric-pad key code selects (-1: none).
	static INT KeyForCode(INT Key);
	// The first of Buttons the ray from the player's cursor point away from
	// his view, Reach times their distance long, meets on its mesh (-1: none).
	static INT HitTestButtons(const AController* User, const TArray<AEKeyButton*>& Buttons, FLOAT Reach);

protected:
	UBOOL KeepsNumPadDuck() const override { return 1; }
	// A player works a close-up copy of the keypad on the wall: it becomes KeyPad and the pop object.
	void TakeCloseUpCopy(AEPlayerController* Player);
	// The copy is let go and KeyPad is the keypad on the wall again.
	void ReturnToWorldKeypad();
};

// The keypad worked while hanging on the co-operative hack rope: the rope's
// state goes on around it, and the hanging pawn is not moved.
class AEKeyPadInteractionHanged : public AEKeyPadInteraction
{
	DECLARE_CLASS(AEKeyPadInteractionHanged, AEKeyPadInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor() {}

public:
	// Not while the partner works the same keypad or an object; on the rope only at the keypad's height.
	UBOOL IsReachable() override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override { (void)UserPawn; }
};

// The kind of the line that hacks a keypad instead of typing on it.
enum { KEYPAD_HACK_KIND = 99 };

// The elevator panel used up close: up and down move the selection over its
// five keys, the interaction key sends the car; an unpowered panel sends the
// player straight back.
class AEElevatorInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEElevatorInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AEElevatorPanel* ElevatorPanel = nullptr;

	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
};
