// The keypad: its spawned keys, display and indicators, the code check, the
// grant that opens its doors, and the entry timer of an NPC's entry.
#include "gameplay/Objects/EKeyPad.h"

#include "../GameplayNatives.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Session/UnEngine.h"
#include "core/System/Localization.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/ESwingingDoor.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

// Runs a code keypad from spawned parts to opened door. PostBeginPlay builds the keys, display
// places and indicators; PressSelectedKey then appends the selected key's label to EnteredCode,
// and CheckCode judges the entry once it is as long as AccessCode. InitCloseUp turns a second
// keypad into a close-up copy, linked to its world keypad through NextKeypad and CloseUpKeypad, so
// it needs both keypads' keys spawned first. GrantAccess, SetAccessLight and UpdateKeys follow
// NextKeypad, so what happens on the copy reaches the keypad it mirrors. The exec functions at the
// end let script call part of this.
IMPLEMENT_CLASS(AEKeyButton)
IMPLEMENT_CLASS(AEKeyPad)

namespace
{
	// Initialized for its side effect: the accessors are installed during static initialization,
	// the second only if the first reports success.
	const UBOOL GKeyPadInstalled = appInstallStaticClassAccessor(TEXT("AEKeyPad"), &AEKeyPad::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEKeyButton"), &AEKeyButton::StaticClass);

	// The labels in key order: three rows of digits, then "*", "0" and "#".
	const TCHAR* const KeyLabels[KEYPAD_KEY_COUNT] = {
		TEXT("1"), TEXT("2"), TEXT("3"), TEXT("4"), TEXT("5"), TEXT("6"),
		TEXT("7"), TEXT("8"), TEXT("9"), TEXT("*"), TEXT("0"), TEXT("#"),
	};
	// The display places stand this far apart along the keypad's Y axis.
	constexpr FLOAT DISPLAY_PLACE_SPACING = 5.f;
	// The entry timer marks the keys this long before it runs out.
	constexpr FLOAT KEYS_EXPIRE_LEAD = 5.f;
	// The display flags the keys share with their keypad: the first of the
	// third flag word and the fourth of the fourth.
	constexpr DWORD SHARED_FLAG3 = 0x1;
	constexpr DWORD SHARED_FLAG4 = 0x8;
	// A chain of copies and the keypads they mirror is never longer than this.
	constexpr INT KEYPAD_CHAIN_LIMIT = 8;
	// Where a keypad sits on a swinging door, beside the handle on its side.
	constexpr FLOAT KEYPAD_DOOR_X = 107.f;
	constexpr FLOAT KEYPAD_DOOR_Y = 15.f;
	// Rotations count 65536 units to a full turn, so this is about 90 degrees.
	constexpr INT KEYPAD_QUARTER_TURN = 16383;

	// The close-up copy's frame: a part of the device (first bit of the third
	// flag word), with the copy's own 0x20000 of the first word; its third
	// word's 0x40000 draws it mirrored.
	constexpr DWORD CloseUpFramePartBit = 0x1;
	constexpr DWORD CloseUpSharedBitA = 0x20000;
	constexpr DWORD CloseUpMirroredBit = 0x40000;
	// How far in front of the view a keypad on no door is held.
	constexpr FLOAT CloseUpNoDoorDistance = 182.f;

	UBOOL KeyPadUserIsPlayer(AController* C) { return Cast<APlayerController>(C) != nullptr; }

	// Takes the bit's value whether set or clear, and leaves the other bits of To alone: To 0x5,
	// From 0x2 and Bit 0x1 give 0x4.
	void CopyBitOf(DWORD& To, DWORD From, DWORD Bit) { To = (To & ~Bit) | (From & Bit); }

	void HideKeyPadPiece(AActor* A, UBOOL bHidden)
	{
		if (!A) return;
		if (bHidden) A->ActorFlags3 |= AF3_Hidden;
		else A->ActorFlags3 &= ~AF3_Hidden;
	}
	// A missing piece counts as hidden, so a keypad without indicators still accepts keys in
	// PressSelectedKey.
	UBOOL IsKeyPadPieceHidden(const AActor* A) { return !A || (A->ActorFlags3 & AF3_Hidden) != 0; }
}

// Yields both the name and the offset from one token, so a registered name can't drift from its
// field.
#define KEYPAD_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEKeyButton::StaticConstructor()
{
	const FNativeMember Members[] = {
		{KEYPAD_MEMBER(Label), NMK_Str},
		{KEYPAD_MEMBER(ButtonKind), NMK_Byte},
		{KEYPAD_MEMBER(DigitMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(KeyFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEKeyPad::StaticConstructor()
{
	// Each kind has to agree with the C++ type of its field, as the offset itself carries no type.
	const FNativeMember Members[] = {
		{KEYPAD_MEMBER(Buttons), NMK_ObjectArray, 1, AEKeyButton::StaticClass()},
		{KEYPAD_MEMBER(DisplayDigits), NMK_ObjectArray, 1, AEGameplayObject::StaticClass()},
		{KEYPAD_MEMBER(IndicatorA), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{KEYPAD_MEMBER(IndicatorB), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{KEYPAD_MEMBER(AccessCode), NMK_Str},
		{KEYPAD_MEMBER(EntryTimeLimit), NMK_Float},
		{KEYPAD_MEMBER(Door), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{KEYPAD_MEMBER(DoorHandle), NMK_Object, 1, AActor::StaticClass()},
		{KEYPAD_MEMBER(KeypadFlags), NMK_Int},
		{KEYPAD_MEMBER(EnteredCode), NMK_Str},
		{KEYPAD_MEMBER(SelectedKey), NMK_Int},
		{KEYPAD_MEMBER(EntryTimer), NMK_Float},
		{KEYPAD_MEMBER(HighlightMaterial), NMK_Object, 1, UMaterial::StaticClass()},
		{KEYPAD_MEMBER(NextKeypad), NMK_Object, 1, AEKeyPad::StaticClass()},
		{KEYPAD_MEMBER(CloseUpKeypad), NMK_Object, 1, AEKeyPad::StaticClass()},
		{KEYPAD_MEMBER(CloseUpFrame), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{KEYPAD_MEMBER(IndicatorAMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(IndicatorBMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(KeyMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(DigitMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(CloseUpBodyMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(CloseUpKeyMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{KEYPAD_MEMBER(FrameMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// The key's place in Buttons picks its meshes, so keys have to be spawned in the order of
// KeyLabels. Without a mesh at that index the key keeps the one it spawned with, and DigitMesh is
// null.
AEKeyButton* AEKeyPad::SpawnButton(const TCHAR* Label)
{
	AEKeyButton* Key = Cast<AEKeyButton>(Level->SpawnActor(AEKeyButton::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
	if (!Key) return nullptr;
	const INT Index = Buttons.Num();
	Key->SetCollision(0);
	if (Index < KeyMeshes.Num()) Key->SetStaticMesh(KeyMeshes(Index));
	// The event's parameters go over as one block of memory, so the struct has to match the
	// event's parameter list in order and type.
	struct { FVector Offset; } Parms{FVector(0.f, 0.f, 0.f)};
	Key->RaiseEvent(FName(TEXT("SetRelativeOffset")), &Parms);
	Key->Label = Label;
	Key->DigitMesh = Index < DigitMeshes.Num() ? DigitMeshes(Index) : nullptr;
	Buttons.AddItem(Key);
	return Key;
}

// Returns the piece hidden, or null if the spawn fails; whoever needs it on screen has to unhide
// it.
AEGameplayObject* AEKeyPad::SpawnPiece(UStaticMesh* Mesh)
{
	AEGameplayObject* Piece = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
	if (!Piece) return nullptr;
	Piece->SetCollision(0);
	// The base comes before the relative rotation and location, which are measured from it.
	Piece->SetBase(this);
	Piece->StaticMesh = Mesh;
	Piece->SetRelativeRotation(FRotator(0, 0, 0));
	Piece->SetRelativeLocation(FVector(0.f, 0.f, 0.f));
	HideKeyPadPiece(Piece, 1);
	return Piece;
}

void AEKeyPad::PostBeginPlay()
{
	AEDoorOpener::PostBeginPlay();
	// Keys already present mean the parts exist, and a second set would double them.
	if (Level && Buttons.Num() == 0)
	{
		for (const TCHAR* Label : KeyLabels) SpawnButton(Label);
		for (INT i = 0; i < KEYPAD_DISPLAY_PLACES; ++i)
		{
			AEGameplayObject* Place = SpawnPiece(nullptr);
			if (!Place) continue;
			// Place 0 sits at the keypad's origin and each further one 5 units along negative Y,
			// so the third (i = 2) is at -10.
			Place->SetRelativeLocation(FVector(0.f, -DISPLAY_PLACE_SPACING * i, 0.f));
			Place->Opacity = 1.f;
			DisplayDigits.AddItem(Place);
		}
		IndicatorA = SpawnPiece(IndicatorAMesh);
		IndicatorB = SpawnPiece(IndicatorBMesh);
	}
	ClearCode();
}

// Makes this keypad the close-up copy of World. Keys are paired by index, and values that an
// earlier call may have changed, such as the frame's scale and the interaction's placement, are
// set afresh.
void AEKeyPad::InitCloseUp(AEKeyPad* World, AEKeyPadInteraction* Interaction)
{
	if (!World) return;
	SetStaticMesh(CloseUpBodyMesh);
	HideKeyPadPiece(this, 0);
	for (INT i = 0; i < Buttons.Num(); ++i)
	{
		AEKeyButton* Key = Buttons(i);
		if (!Key) continue;
		Key->SetStaticMesh(i < CloseUpKeyMeshes.Num() ? CloseUpKeyMeshes(i) : nullptr);
		// Opacity carries the marks a non-player's entry leaves on World's keys in
		// PressSelectedKey, so the copy shows the same traces.
		if (i < World->Buttons.Num() && World->Buttons(i)) Key->Opacity = World->Buttons(i)->Opacity;
	}
	SetCollision(0);
	if (World != this) AccessCode = World->AccessCode;
	// The two links serve opposite directions: a grant on the copy reaches World through
	// NextKeypad, while World's entry timer reaches the copy's keys through CloseUpKeypad.
	NextKeypad = World;
	World->CloseUpKeypad = this;
	InteractionZone = World->InteractionZone;
	if (!CloseUpFrame && Level)
		CloseUpFrame = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1, 0, this));
	if (CloseUpFrame)
	{
		CloseUpFrame->ActorFlags3 |= CloseUpFramePartBit;
		CopyBitOf(CloseUpFrame->ActorFlags1, ActorFlags1, CloseUpSharedBitA);
		CloseUpFrame->SetCollision(0);
		CloseUpFrame->SetStaticMesh(FrameMesh);
		CloseUpFrame->SetBase(this);
		CloseUpFrame->SetRelativeLocation(FVector(-110.f, 0.f, 0.f));
		CloseUpFrame->SetRelativeRotation(FRotator(0, 0, 0));
		CloseUpFrame->SetDrawScale3D(FVector(1.f, 1.f, 1.f));
	}
	// The copy stands where the interaction's class puts its close-ups.
	if (Interaction)
	{
		// Starting from the class defaults undoes the shorter X that a keypad without a door sets
		// below; otherwise the next close-up through this interaction would inherit it.
		if (const AEKeyPadInteraction* Defaults = static_cast<const AEKeyPadInteraction*>(Interaction->GetClass()->GetDefaultObject()))
		{
			Interaction->PopLocation = Defaults->PopLocation;
			Interaction->PopRotation = Defaults->PopRotation;
		}
	}
	if (!World->Door)
	{
		// A keypad on no door shows no frame, and comes nearer.
		if (CloseUpFrame) CloseUpFrame->SetStaticMesh(nullptr);
		if (Interaction) Interaction->PopLocation.X = CloseUpNoDoorDistance;
	}
	else if (CloseUpFrame)
	{
		// The front opener gets the frame flipped along Y. Scale and flag go together, and the
		// flag is also cleared for the other side because the frame is reused.
		const UBOOL bFront = World->Door->FrontOpener == World;
		if (bFront) CloseUpFrame->SetDrawScale3D(FVector(1.f, -1.f, 1.f));
		CopyBitOf(CloseUpFrame->ActorFlags3, bFront ? CloseUpMirroredBit : 0u, CloseUpMirroredBit);
	}
}

// The parts are actors of their own, so they are destroyed explicitly; null entries are skipped.
void AEKeyPad::OnDestroyActor()
{
	AEDoorOpener::OnDestroyActor();
	if (!Level) return;
	for (INT i = 0; i < DisplayDigits.Num(); ++i)
		if (DisplayDigits(i)) Level->DestroyActor(DisplayDigits(i));
	for (INT i = 0; i < Buttons.Num(); ++i)
		if (Buttons(i)) Level->DestroyActor(Buttons(i));
	if (IndicatorA) Level->DestroyActor(IndicatorA);
	if (IndicatorB) Level->DestroyActor(IndicatorB);
	if (CloseUpFrame) Level->DestroyActor(CloseUpFrame);
	// Emptied only after the loops, so no later walk over the arrays meets a destroyed actor.
	DisplayDigits.Empty();
	Buttons.Empty();
	IndicatorA = IndicatorB = nullptr;
}

// Null when the zone is unset or is not an interaction; callers have to check.
AEInteractObject* AEKeyPad::GetKeyPadInteraction() const
{
	return Cast<AEInteractObject>(InteractionZone);
}

void AEKeyPad::HideDisplay()
{
	for (INT i = 0; i < DisplayDigits.Num(); ++i) HideKeyPadPiece(DisplayDigits(i), 1);
}

// Hiding the indicators also reopens the keypad for input, since PressSelectedKey ignores keys
// while either one shows. The selected key and the entry timer are left as they are.
void AEKeyPad::ClearCode()
{
	EnteredCode = FString();
	HideDisplay();
	HideKeyPadPiece(IndicatorA, 1);
	HideKeyPadPiece(IndicatorB, 1);
}

// Judges only at equal length: with AccessCode "0451", the entry "045" returns KPE_Entered, and
// the fourth key decides. The outcome is passed on as a state change; neither the entry nor the
// door is touched here.
EKeyPadEntry AEKeyPad::CheckCode()
{
	if (EnteredCode.Len() != AccessCode.Len()) return KPE_Entered;
	const UBOOL bMatch = appStricmp(*EnteredCode, *AccessCode) == 0;
	GotoState(FName(bMatch ? TEXT("s_AccessGranted") : TEXT("s_AccessDenied")));
	return bMatch ? KPE_Granted : KPE_Denied;
}

EKeyPadEntry AEKeyPad::PressSelectedKey()
{
	// A visible indicator means a result is on show, so further keys must not join the entry
	// already judged.
	if (SelectedKey < 0 || SelectedKey >= Buttons.Num() || !IsKeyPadPieceHidden(IndicatorA) || !IsKeyPadPieceHidden(IndicatorB)) return KPE_Ignored;
	AEKeyButton* Key = Buttons(SelectedKey);
	if (!Key) return KPE_Ignored;
	// Has to precede CheckCode, whose granted or denied state would otherwise be replaced by this
	// one.
	GotoState(FName(TEXT("s_Use")));
	eventPlayButtonSound();
	AEInteractObject* Interaction = GetKeyPadInteraction();
	// Without an interaction or a user the press counts as a non-player's.
	const UBOOL bPlayer = Interaction && KeyPadUserIsPlayer(Interaction->UserController);
	struct { UBOOL bPlayer; } PushParms{bPlayer};
	Key->RaiseEvent(FName(TEXT("Push")), &PushParms);
	// The length before this key, so 0 marks the first key of an entry.
	const INT Entered = EnteredCode.Len();
	if (!bPlayer)
	{
		// The glow follows the order of pressing: the first key takes KeyGlow[0], the second
		// KeyGlow[1], and keys past the display's size share the last value. A key pressed twice
		// keeps the later glow.
		Key->Opacity = KeyGlow[Entered < KEYPAD_DISPLAY_PLACES ? Entered : KEYPAD_DISPLAY_PLACES - 1];
		if (Entered == 0 && !(KeypadFlags & KPF_TimerDisabled))
		{
			// The first key restarts the time and clears the expired mark, so Tick can mark the
			// keys again for this entry.
			EntryTimer = 0.f;
			KeypadFlags = (KeypadFlags & ~KPF_KeysExpired) | KPF_TimerRunning;
		}
	}
	// Handled before the label is appended, so the clear key never becomes part of the code.
	if (SelectedKey == KEYPAD_CLEAR_KEY)
	{
		ClearCode();
		return KPE_Cleared;
	}
	// A map's code longer than the display is cut off at the last place: the
	// entry is checked as it reaches the code's length, so it never outgrows it.
	EnteredCode += Key->Label;
	const EKeyPadEntry Result = CheckCode();
	// The key that completes the code returns here, so its digit is not put on the display below.
	if (Result != KPE_Entered) return Result;
	// Places count from zero: the third key makes the length 3 and fills place 2.
	const INT Place = EnteredCode.Len() - 1;
	if (bPlayer && Place >= 0 && Place < DisplayDigits.Num() && DisplayDigits(Place))
	{
		DisplayDigits(Place)->StaticMesh = Key->DigitMesh;
		HideKeyPadPiece(DisplayDigits(Place), 0);
	}
	return Result;
}

// Copies the device's look onto one of its parts. Display places and indicators take only the
// first shared flag; keys also take the second, the glow and the highlight.
void appShareDeviceLook(AActor* Piece, const AActor* Device, UBOOL bKey, UBOOL bSelected, UMaterial* Highlight)
{
	if (!Piece || !Device) return;
	CopyBitOf(Piece->ActorFlags3, Device->ActorFlags3, SHARED_FLAG3);
	if (!bKey) return;
	CopyBitOf(Piece->ActorFlags4, Device->ActorFlags4, SHARED_FLAG4);
	// Worked out as INT because doubling can pass a byte's range: a glow of 100 becomes 200, while
	// 150 becomes 300 and is held at 255 instead of wrapping to 44.
	const INT Glow = bSelected ? Device->AmbientGlow * 2 : Device->AmbientGlow;
	Piece->AmbientGlow = static_cast<BYTE>(Glow > 255 ? 255 : Glow);
	// Emptied on each call, so a key that is no longer selected loses its highlight.
	Piece->SectionMaterials.Empty();
	if (bSelected && Highlight) Piece->SectionMaterials.AddItem(Highlight);
}

void AEKeyPad::UpdateKeys()
{
	INT Guard = 0;
	// Each pad uses its own SelectedKey and HighlightMaterial. The guard ends the walk after eight
	// pads even if the links form a loop.
	for (AEKeyPad* Pad = this; Pad && Guard < KEYPAD_CHAIN_LIMIT; Pad = Pad->NextKeypad, ++Guard)
	{
		for (INT i = 0; i < Pad->Buttons.Num(); ++i) appShareDeviceLook(Pad->Buttons(i), Pad, 1, i == Pad->SelectedKey, Pad->HighlightMaterial);
		for (INT i = 0; i < Pad->DisplayDigits.Num(); ++i) appShareDeviceLook(Pad->DisplayDigits(i), Pad, 0, 0);
		appShareDeviceLook(Pad->IndicatorA, Pad, 0, 0);
		appShareDeviceLook(Pad->IndicatorB, Pad, 0, 0);
	}
}

void AEKeyPad::GrantAccess(AController* User, UBOOL bPropagate)
{
	// Copies and far sides link keypads to each other; a chain a map closes into a loop is walked once.
	if (KeypadFlags & KPF_Granting) return;
	// Stays set through the nested grants below and is cleared on the last line; a return added in
	// between would block every later grant.
	KeypadFlags |= KPF_Granting;
	AEInteractObject* Interaction = GetKeyPadInteraction();
	// The caller's user wins; the interaction's current user is only the fallback.
	AController* Who = User ? User : (Interaction ? Interaction->UserController : nullptr);
	if (KeyPadUserIsPlayer(Who))
	{
		SetAccessLight(1);
		HackLevel = 0;
		// The far side is called with bPropagate 0, so it does not look for its own far side,
		// which could lead back here.
		if (AEKeyPad* Far = Cast<AEKeyPad>(GetFarSideOpener(this, 0)); Far && bPropagate) Far->GrantAccess(Who, 0);
	}
	APawn* Pawn = Who ? Who->Pawn : nullptr;
	OpenFor(Pawn);
	NotifyObjectEvent(0, Pawn);
	if (KeyPadUserIsPlayer(Who) && Interaction) Interaction->SetCollision(0);
	// Passes User and not Who: when User is null, the next keypad falls back on its own
	// interaction's user.
	if (NextKeypad) NextKeypad->GrantAccess(User, 1);
	eventPlayOkSound();
	KeypadFlags &= ~KPF_Granting;
}

// Sets or removes the light on the door handle and close-up frame of each pad in the chain.
// Without a level info or light material, switching on only clears the sections.
void AEKeyPad::SetAccessLight(UBOOL bOn)
{
	const ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	UMaterial* Light = Info ? Cast<UMaterial>(Info->AccessLightMaterial) : nullptr;
	INT Guard = 0;
	for (AEKeyPad* Pad = this; Pad && Guard < KEYPAD_CHAIN_LIMIT; Pad = Pad->NextKeypad, ++Guard)
		for (AActor* Shows : {Pad->DoorHandle, static_cast<AActor*>(Pad->CloseUpFrame)})
		{
			if (!Shows) continue;
			// Cleared first in both cases, so repeated calls don't stack lights.
			Shows->SectionMaterials.Empty(1);
			if (bOn && Light) Shows->SectionMaterials.AddItem(Light);
		}
}

void AEKeyPad::NoteDoorCode(APlayerController* Player)
{
	if (!(KeypadFlags & KPF_MayNoteCode) || !Player) return;
	// Stored before the event is raised, because the event hands over the keypad and not the text.
	NotedDoorCode = FString::Printf(TEXT("%s %s"), *Localize(TEXT("GameplayObject"), TEXT("KeypadDoorCode"), TEXT("HUD")), *AccessCode);
	// The HUD reads the text off the keypad it is handed.
	struct { INT Code; INT Flag; UObject* Object; } Parms{HUD_EVENT_DOOR_CODE, 0, this};
	Player->RaiseEvent(FName(TEXT("SendHudEvent")), &Parms);
}

// Does nothing for a door that is not a swinging one. The door's FrontOpener has to be set
// beforehand, since it decides the side.
void AEKeyPad::AttachToDoor(AEBaseDoor* InDoor)
{
	AESwingingDoor* Swinging = Cast<AESwingingDoor>(InDoor);
	if (!Swinging) return;
	Door = Swinging;
	SetBase(Swinging);
	const UBOOL bFront = Swinging->FrontOpener == this;
	KeypadFlags = bFront ? (KeypadFlags | KPF_FrontOpener) : (KeypadFlags & ~KPF_FrontOpener);
	// The front opener sits at Y -15 and turns by -16383; the other side uses the same values with
	// positive sign. The height comes from the door's handle.
	SetRelativeLocation(FVector(KEYPAD_DOOR_X, bFront ? -KEYPAD_DOOR_Y : KEYPAD_DOOR_Y, Swinging->GetHandleHeight()));
	SetRelativeRotation(FRotator(0, bFront ? -KEYPAD_QUARTER_TURN : KEYPAD_QUARTER_TURN, 0));
	DoorHandle = Swinging->BackHandle;
}

// Takes back the light that a player's grant switched on.
void AEKeyPad::DeactivateTargets()
{
	AEDoorOpener::DeactivateTargets();
	SetAccessLight(0);
}

UBOOL AEKeyPad::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bResult = AEDoorOpener::Tick(DeltaSeconds, TickType);
	// The parent has ticked by now, so its work goes on even when no entry is being timed.
	if (!(KeypadFlags & KPF_TimerRunning) || (KeypadFlags & KPF_TimerDisabled)) return bResult;
	EntryTimer += DeltaSeconds;
	// With a limit of 30 seconds the keys are marked at 25 and the timer stops at 30; a limit of 5
	// or less marks them on the first timed tick. The flag keeps the marking to once per entry.
	if (EntryTimer >= EntryTimeLimit - KEYS_EXPIRE_LEAD && !(KeypadFlags & KPF_KeysExpired))
	{
		KeypadFlags |= KPF_KeysExpired;
		// The close-up copy has keys of its own, so they are marked along with this keypad's.
		for (AEKeyPad* Pad : {this, CloseUpKeypad})
		{
			if (!Pad) continue;
			for (INT i = 0; i < Pad->Buttons.Num(); ++i)
				if (Pad->Buttons(i)) Pad->Buttons(i)->KeyFlags |= KBF_Expired;
		}
	}
	// Tested after the marking, so one long tick that passes both times still marks the keys.
	if (EntryTimer >= EntryTimeLimit) KeypadFlags &= ~KPF_TimerRunning;
	return bResult;
}

void AEKeyPad::OnHackResult(INT Code, AController* User)
{
	AEDoorOpener::OnHackResult(Code, User);
	// A successful hack grants directly, without comparing EnteredCode.
	if (Code == GHR_HackSucceeded) GrantAccess(User, 1);
}

// Outside local co-op both arguments keep the caller's values.
void AEKeyPad::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	if (!GTheEngine || !GTheEngine->IsLocalCoop()) return;
	RelativeLocation = FVector(112.f, 17.f, -8.4f);
	RelativeRotation = FRotator(1500, 30000, 0);
}

void AEKeyPad::eventPlayButtonSound() { RaiseEvent(FName(TEXT("PlayButtonSound"))); }
void AEKeyPad::eventPlayOkSound() { RaiseEvent(FName(TEXT("PlayOkSound"))); }

static void intAEKeyPadexecUpdateKeys(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are finished off before the object is checked, so the script stream is read to its
	// end even if the call does nothing.
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->UpdateKeys();
}
// The number has to match the native index in the script declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecUpdateKeys, 2080)

static void intAEKeyPadexecHideDisplay(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->HideDisplay();
}
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecHideDisplay, 2081)

static void intAEKeyPadexecClearCode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->ClearCode();
}
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecClearCode, 2082)

static void intAEKeyPadexecGrantAccess(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A value that is not a controller casts to null, and GrantAccess then falls back on the
	// interaction's user.
	P_GET(UObject*, User)
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->GrantAccess(Cast<AController>(User), 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecGrantAccess, 2083)

static void intAEKeyPadexecSetAccessLight(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script passes the flag as an INT, and any nonzero value switches the light on.
	P_GET(INT, bOn)
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->SetAccessLight(bOn != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecSetAccessLight, 2084)

static void intAEKeyPadexecNoteDoorCode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Anything but a player controller casts to null, and NoteDoorCode then returns without
	// storing text.
	P_GET(UObject*, Player)
	P_FINISH
	if (AEKeyPad* K = GameplayNativeSelf<AEKeyPad>(Self, Stack)) K->NoteDoorCode(Cast<APlayerController>(Player));
}
IMPLEMENT_NATIVE_FUNCTION(intAEKeyPadexecNoteDoorCode, 2085)
