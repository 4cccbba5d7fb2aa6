// AEKeyPad: a wall device that opens its doors when the right code is typed
// on its twelve keys; AEKeyButton, one of those keys. The keypad is a door
// opener: a grant opens its doors and activates its targets as any opener
// does. The interaction moves the selection and presses the selected key; a
// close-up copy the interaction makes mirrors the keypad on the wall, and a
// grant on the copy grants the keypad it mirrors.
#pragma once

#include "gameplay/Objects/EBaseDoor.h"

#include "core/Base/Strings.h"

class AEInteractObject;
class APlayerController;
class UMaterial;
class UStaticMesh;

// Bits of AEKeyButton::KeyFlags.
enum EKeyButtonFlags : DWORD
{
	KBF_Expired = 0x1,
};

class AEKeyButton : public AEGameplayObject
{
	DECLARE_CLASS(AEKeyButton, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	FString Label;
	// Read by the elevator panels only.
	BYTE ButtonKind = 0;
	UStaticMesh* DigitMesh = nullptr;
	DWORD KeyFlags = 0;
};

// A key or display piece of a device takes the device's display flags; a
// key also takes its glow, twice as bright when it is the selected one, and
// shows Highlight over its skins then, none otherwise.
void appShareDeviceLook(AActor* Piece, const AActor* Device, UBOOL bKey, UBOOL bSelected, UMaterial* Highlight = nullptr);

// The HUD event that hands the player a door code to note.
enum { HUD_EVENT_DOOR_CODE = 23 };

// Bits of AEKeyPad::KeypadFlags.
enum EKeypadFlags : DWORD
{
	KPF_KeysExpired = 0x1,
	KPF_TimerRunning = 0x2,
	KPF_TimerDisabled = 0x4,
	KPF_FrontOpener = 0x8,
	KPF_MayNoteCode = 0x10,
	// Transient: a grant is under way on this keypad (a linked chain that
	// loops back is not walked again).
	KPF_Granting = 0x80000000,
};

// What a key press decided.
enum EKeyPadEntry : BYTE
{
	KPE_Ignored = 0,   // no key selected, or a result is still showing
	KPE_Entered = 1,   // a character is added, the code is not complete
	KPE_Cleared = 2,   // "*": the entry is emptied
	KPE_Granted = 3,
	KPE_Denied = 4,
};

enum
{
	KEYPAD_KEY_COUNT = 12,
	KEYPAD_DISPLAY_PLACES = 6,
	// The key that clears the entry instead of adding to it.
	KEYPAD_CLEAR_KEY = 9,
};

class AEKeyPad : public AEDoorOpener
{
	DECLARE_CLASS(AEKeyPad, AEDoorOpener, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	TArray<AEKeyButton*> Buttons;
	TArray<AEGameplayObject*> DisplayDigits;
	AEGameplayObject* IndicatorA = nullptr;
	AEGameplayObject* IndicatorB = nullptr;
	FString AccessCode;
	// The glow of a key pressed by a non-player, by the characters entered before it.
	FLOAT KeyGlow[KEYPAD_DISPLAY_PLACES] = {};
	FLOAT EntryTimeLimit = 0.f;
	AEBaseDoor* Door = nullptr;
	AActor* DoorHandle = nullptr;
	DWORD KeypadFlags = 0;
	FString EnteredCode;
	INT SelectedKey = -1;
	FLOAT EntryTimer = 0.f;
	UMaterial* HighlightMaterial = nullptr;
	AEKeyPad* NextKeypad = nullptr;
	AEKeyPad* CloseUpKeypad = nullptr;
	AEGameplayObject* CloseUpFrame = nullptr;
	// The text the player was last handed to note: the door code with its label.
	FString NotedDoorCode;
	UStaticMesh* IndicatorAMesh = nullptr;
	UStaticMesh* IndicatorBMesh = nullptr;
	TArray<UStaticMesh*> KeyMeshes;
	TArray<UStaticMesh*> DigitMeshes;
	// What the close-up copy shows: its body, its keys and the frame round it.
	UStaticMesh* CloseUpBodyMesh = nullptr;
	TArray<UStaticMesh*> CloseUpKeyMeshes;
	UStaticMesh* FrameMesh = nullptr;

	// --- Actor and gameplay-object overrides -----------------------------------
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	void OnHackResult(INT Code, AController* User) override;
	// Mounted on a swinging door, beside its handle on its side.
	void AttachToDoor(AEBaseDoor* InDoor) override;
	void DeactivateTargets() override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// --- What the keypad interaction and the script ask --------------------------
	EKeyPadEntry PressSelectedKey();
	// Decides once the entry has the code's length: granted when the two
	// match without regard to case, else denied.
	EKeyPadEntry CheckCode();
	void ClearCode();
	void HideDisplay();
	// The keys' looks along the chain of copies: the selected key glows twice as bright.
	void UpdateKeys();
	void GrantAccess(AController* User, UBOOL bPropagate);
	// The door handle and close-up frame of every keypad of the chain show the level's access light, or nothing.
	void SetAccessLight(UBOOL bOn);
	// Hands the player the door code to note, where the keypad allows it.
	void NoteDoorCode(APlayerController* Player);
	// Run on the copy the interaction spawned for the player: it shows the
	// close-up meshes with the wall keypad's keys as they look, links itself in
	// front of World (whose grant it reaches), and frames itself, the frame
	// mirrored for a door's front opener.
	void InitCloseUp(AEKeyPad* World, class AEKeyPadInteraction* Interaction);
	// The interaction the keypad offers (none before the map gave it one).
	AEInteractObject* GetKeyPadInteraction() const;

	// Events raised on the keypad.
	void eventPlayButtonSound();
	void eventPlayOkSound();

protected:
	AEKeyButton* SpawnButton(const TCHAR* Label);
	AEGameplayObject* SpawnPiece(UStaticMesh* Mesh);
};
