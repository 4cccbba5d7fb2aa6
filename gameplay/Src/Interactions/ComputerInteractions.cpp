/*
 * Lets a player switch a computer on or off, look at its screen and play the hacking game on it,
 * from the floor or from a rope. A start goes through BeginUse, which records the user and hands a
 * hack to the level's info; the other kinds move the controller into scripted states by name.
 * Interact then triggers the computer according to the kind stored at the start, so the kind has
 * to be set first. When a hack on a computer stops, the hacking interaction passes the player on
 * to that computer's own interaction to view the screen.
 */
#include "gameplay/Interactions/ComputerInteractions.h"

#include "../ScriptMembers.h"
#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AEComputerInteraction)
IMPLEMENT_CLASS(AEComputerIntHckCoop)
IMPLEMENT_CLASS(AEHackingInteraction)

namespace
{
	// Evaluated during static initialisation. The && chain stops at the first accessor that
	// reports failure, so the ones after it are then not installed.
	const UBOOL GComputerInteractionsInstalled =
		appInstallStaticClassAccessor(TEXT("AEComputerInteraction"), &AEComputerInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEComputerIntHckCoop"), &AEComputerIntHckCoop::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEHackingInteraction"), &AEHackingInteraction::StaticClass);

	constexpr INT ComputerReachTrace = 3;
	constexpr FLOAT MaxHeightAbove = 20.f;
	// A cosine: 0.3 admits pawns up to about 72 degrees to either side of the zone's facing.
	constexpr FLOAT MinFacing = 0.3f;
	constexpr FLOAT MonitorMargin = 50.f;
	// Both rope bounds are exclusive distances between the pawn's and the zone's heights,
	// whichever is higher.
	constexpr FLOAT RopeLowest = 80.f;
	constexpr FLOAT RopeHighest = 95.f;
	// The keyboard animation's blend-in, in seconds.
	constexpr FLOAT KeyboardBlend = 0.2f;
	// The player camera's flag for the hacking view.
	constexpr DWORD HackingCameraFlag = 0x20;
	constexpr INT RestoreViewMode = 5;
	// Mouse axes: the cursor moved over the game.
	constexpr INT KeyMouseX = 228;
	constexpr INT KeyMouseY = 229;
	// How far the cursor ray reaches, in lengths of the view's distance to the cursor point.
	constexpr FLOAT HackingRayReach = 200.f;

	FName StateName(const TCHAR* Name) { return FName(Name); }
	UBOOL InState(const AActor* A, const TCHAR* Name) { return A && A->IsInState(StateName(Name)); }
	UBOOL OnRope(const AController* C) { return InState(C, TEXT("s_CoopHackRopePrimary")); }

	// Turns a local axis into world space: (1, 0, 0) gives the direction R faces, (0, 1, 0) its
	// side.
	FVector AxisOf(const FRotator& R, const FVector& Axis) { return Axis.TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }

	// Action names are compared without regard to case, as FString equality does.
	UBOOL Same(const FString& Action, const TCHAR* Name) { return Action == Name; }

	void SetBlend(AController* C)
	{
		// A controller without this script member is left as it is.
		if (FLOAT* Slot = appScriptMemberSlot<FLOAT>(C, TEXT("InteractionBlend"), UFloatProperty::StaticClass())) *Slot = KeyboardBlend;
	}
}

DWORD appPlayerInteractionFlagsOf(AController* C)
{
	// A controller without the member reads as having no flags, so no flag can block it.
	const DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("InteractionFlags"), UIntProperty::StaticClass());
	return Slot ? *Slot : 0;
}

// Flag may hold several bits, and bits outside it keep their value: with 0x5 stored, clearing 0x4
// leaves 0x1. Without the script member the call has no effect.
void appSetPlayerInteractionFlag(AController* C, DWORD Flag, UBOOL bOn)
{
	DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("InteractionFlags"), UIntProperty::StaticClass());
	if (Slot) *Slot = bOn ? (*Slot | Flag) : (*Slot & ~Flag);
}

// --- The computer ------------------------------------------------------------------

void AEComputerInteraction::StaticConstructor()
{
	// Each row ties a script name to a field's offset and kind, so a row has to change together
	// with its field.
	const FNativeMember Members[] = {
		{TEXT("ComputerUser"), CPP_PROPERTY_OFFSET(ComputerUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("ComputerSystem"), CPP_PROPERTY_OFFSET(ComputerSystem), NMK_Object, 1, AEComputerSystem::StaticClass()},
		{TEXT("ComputerKind"), CPP_PROPERTY_OFFSET(ComputerKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEComputerInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// The owner is expected to be the computer. With another owner, or a computer without a
	// monitor, the zone keeps its own size and place.
	ComputerSystem = Cast<AEComputerSystem>(Owner);
	AActor* Monitor = ComputerSystem ? ComputerSystem->Monitor : nullptr;
	if (!Monitor) return;
	SetCollisionSize(Monitor->CollisionRadius + MonitorMargin, Monitor->CollisionHeight + MonitorMargin);
	// The base comes first because the relative location and rotation are measured from it. Zeros
	// put the zone at the monitor's origin with the monitor's facing, which IsReachable and
	// SetPawnPosition use as the front of the screen.
	SetBase(Monitor, FVector(0.f, 0.f, 1.f));
	SetRelativeLocation(FVector(0.f, 0.f, 0.f));
	SetRelativeRotation(FRotator(0, 0, 0));
}

// Works from cheap tests to costly ones: the controller's flags, then the pawn's place, then up to
// two traces for a clear line between zone and pawn.
UBOOL AEComputerInteraction::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Pawn || (appPlayerInteractionFlagsOf(UserController) & PIF_ComputersUnusable)) return 0;
	if (ComputerSystem && (ComputerSystem->ComputerFlags & CF_Portable))
	{
		// A portable computer can be used from any side and height, but not while it is attached
		// to something.
		if (ComputerSystem->Base) return 0;
	}
	else
	{
		// Limits only how far the pawn is above the zone; a pawn far below passes this test.
		if (Pawn->Location.Z - Location.Z > MaxHeightAbove) return 0;
		FVector Towards = Pawn->Location - Location;
		// Dropping the height leaves only the horizontal angle to compare. A pawn straight above
		// or below yields a zero vector, whose dot product of 0 is under the minimum, and is
		// refused.
		Towards.Z = 0.f;
		if ((Towards.SafeNormal() | AxisOf(Rotation, FVector(1.f, 0.f, 0.f))) < MinFacing) return 0;
	}
	const FVector Start = Location + FVector(0.f, 0.f, 10.f);
	FVector HitLocation, HitNormal;
	AActor* Hit = Trace(HitLocation, HitNormal, Pawn->Location, Start, FVector(0, 0, 0), nullptr, ComputerReachTrace, 1);
	// An empty trace and one that stops at the pawn itself both mean that nothing stands between.
	if (!Hit || Hit == Pawn) return 1;
	// A second try aims higher, so an obstacle that hides only the pawn's middle does not block
	// the use. With a collision height of 80 the point lies 56 units above the pawn's centre.
	const FVector Upper = Pawn->LocalToWorld(FVector(0, 0, 0.7f * Pawn->CollisionHeight));
	Hit = Trace(HitLocation, HitNormal, Upper, Start, FVector(0, 0, 0), nullptr, ComputerReachTrace, 1);
	return !Hit || Hit == Pawn;
}

// An off computer offers only the boot line. While it boots or malfunctions the use line is left
// out, but shutting down stays on offer unless its flags forbid it. InState answers 0 for a null
// computer, so that case gets both the use and the shutdown line.
void AEComputerInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	auto Line = [&Out](const TCHAR* Key, BYTE Kind) { AddInteractText(Out, Localize(TEXT("Interaction"), Key, TEXT("HUD")), Kind); };
	if (InState(ComputerSystem, TEXT("s_Off")))
	{
		Line(TEXT("ComputerBoot"), CK_Boot);
		return;
	}
	if (!InState(ComputerSystem, TEXT("s_Boot")) && !InState(ComputerSystem, TEXT("s_Malfunctioning"))) Line(TEXT("Computer"), CK_Use);
	if (!ComputerSystem || !(ComputerSystem->ComputerFlags & CF_CannotShutDown)) Line(TEXT("ComputerShut"), CK_ShutDown);
}

// Returns 1 when the caller should go on with its own start and 0 when there is nothing more for
// it to do. A user that is not a player gets 1 without being recorded; a player is recorded even
// if the missing or dead pawn then stops the start.
UBOOL AEComputerInteraction::BeginUse(AController* User, BYTE Kind, UBOOL bHackFromRemoteView)
{
	APlayerController* Player = Cast<APlayerController>(User);
	if (!Player) return 1;
	ComputerUser = Player;
	if (!Player->Pawn || Player->Pawn->Health <= 0) return 0;
	if (Kind != CK_Hack) return 1;
	// The computer's own level info is preferred to the zone's. The result is 0 even if neither is
	// found, so a hack does not run on into the keyboard or screen states.
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(ComputerSystem ? ComputerSystem->LevelInfo : LevelInfo))
		Info->StartHacking(Player, ComputerSystem, bHackFromRemoteView);
	return 0;
}

void AEComputerInteraction::InitInteract(AController* User, BYTE Kind)
{
	// Read once before BeginUse, so that the hack request and the branch below work from the same
	// answer.
	const UBOOL bRemoteView = InState(User, TEXT("s_RVD"));
	if (!BeginUse(User, Kind, bRemoteView)) return;
	AEInteractObject::InitInteract(User, Kind);
	appSetCurrentInteraction(User, this);
	ComputerKind = Kind;
	// Re-enters the grab state at its "Computer" label, so a user holding someone stays in that
	// state unless a branch below moves them on.
	if (InState(User, TEXT("s_Grab"))) eventActorGotoState(User, StateName(TEXT("s_Grab")), FName(TEXT("Computer")));
	// These users are already at a screen, so the view opens at once with no further state change,
	// whatever the kind.
	if (bRemoteView || InState(User, TEXT("s_Computer")))
	{
		OpenScreen(User);
		return;
	}
	if (Kind == CK_Boot || Kind == CK_ShutDown)
	{
		// The return label is stored before the keyboard state is entered.
		appSetReturnLabel(User, FName(TEXT("Computer")));
		SetBlend(User);
		eventActorGotoState(User, StateName(TEXT("s_keyboard")), NAME_None);
	}
	else if (Kind == CK_Use)
	{
		const DWORD Flags = ComputerSystem ? ComputerSystem->ComputerFlags : 0;
		// CF_NoScreenView overrules everything else. Otherwise a screen needs either a monitor or
		// the flag that says none is needed: no flags and no monitor gives 0, CF_NoMonitorNeeded
		// alone gives 1.
		const UBOOL bScreen = !(Flags & CF_NoScreenView) && ((Flags & CF_NoMonitorNeeded) || (ComputerSystem && ComputerSystem->Monitor));
		appSetPlayerInteractionFlag(User, PIF_ComputerScreen, bScreen);
		eventActorGotoState(User, StateName(TEXT("s_Computer")), NAME_None);
	}
}

void AEComputerInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	if (!ComputerSystem) return;
	// Kinds other than these three leave Name null, and the computer is not triggered.
	const TCHAR* Name = ComputerKind == CK_Boot ? TEXT("TurnComputerOn")
		: ComputerKind == CK_ShutDown ? TEXT("TurnComputerOff")
		: ComputerKind == CK_Use ? TEXT("Deactivate") : nullptr;
	if (Name) ComputerSystem->eventTrigger(this, User ? User->Pawn : nullptr, FName(Name));
}

void AEComputerInteraction::OpenScreen(AController* User)
{
	// The kind is overwritten so that Interact sends "Deactivate" even when the start came with
	// CK_ViewOnly, as it does after a hack. The HUD event goes to ComputerUser, which BeginUse has
	// to have set by then.
	ComputerKind = CK_Use;
	Interact(User);
	appSendHudEvent(ComputerUser, HUD_EVENT_COMPUTER_VIEW, 1, ComputerSystem);
}

void AEComputerInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	appSetCurrentInteraction(User, nullptr);
	// The event has to be raised before the pointer is cleared. It goes to the recorded user, not
	// to the User argument.
	if (ComputerUser) ComputerUser->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	ComputerUser = nullptr;
}

INT AEComputerInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)InputEvent;
	(void)Value;
	(void)Key;
	(void)bAutomatic;
	// "Change" shows the computer view again; the result stays 0, so the input does not count as
	// consumed.
	if (Same(Action, TEXT("Change"))) appSendHudEvent(ComputerUser, HUD_EVENT_COMPUTER_VIEW, 1, ComputerSystem);
	return 0;
}

void AEComputerInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn) return;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	if (ComputerSystem && (ComputerSystem->ComputerFlags & CF_Portable))
	{
		// With a portable computer the pawn stays where it stands and only turns towards it.
		Placement.TargetLocation = UserPawn->Location;
		Placement.TargetRotation = (ComputerSystem->Location - UserPawn->Location).Rotation();
	}
	else
	{
		const FVector X = AxisOf(Rotation, FVector(1.f, 0.f, 0.f));
		const FVector Y = AxisOf(Rotation, FVector(0.f, 1.f, 0.f));
		const FLOAT R = UserPawn->CollisionRadius;
		// The distance in front of the screen grows with the pawn's radius. With a radius of 40 it
		// is 30 + 36 = 66 units in s_Computer and 30 + 68 = 98 in s_Grab, where the pawn also
		// shifts 10 units against the Y axis; in other states it is 30.
		FVector Target = Location + X * 30.f;
		if (InState(UserPawn->Controller, TEXT("s_Computer"))) Target += X * (0.9f * R);
		else if (InState(UserPawn->Controller, TEXT("s_Grab"))) Target += X * (1.7f * R) - Y * 10.f;
		// The pawn keeps its own height, so the placement moves it only sideways.
		Target.Z = UserPawn->Location.Z;
		Placement.TargetLocation = Target;
		Placement.TargetRotation = (-X).Rotation();
	}
	appSetPawnPlacement(UserPawn, Placement);
}

// --- The computer reached from the hacking rope -------------------------------------

UBOOL AEComputerIntHckCoop::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	// The base test asks for a place in front of the screen, which does not apply on the rope;
	// there only the height difference counts. A pawn 85 units above or below the zone passes,
	// while 80 and 95 themselves do not.
	if (!OnRope(UserController)) return AEComputerInteraction::IsReachable();
	if (!Pawn) return 0;
	const FLOAT Height = Pawn->Location.Z > Location.Z ? Pawn->Location.Z - Location.Z : Location.Z - Pawn->Location.Z;
	return Height > RopeLowest && Height < RopeHighest;
}

void AEComputerIntHckCoop::InitInteract(AController* User, BYTE Kind)
{
	// Off the rope the base start runs BeginUse again. That merely records the same user once
	// more, because a hack has already returned here.
	if (!BeginUse(User, Kind, 0)) return;
	if (!OnRope(User))
	{
		AEComputerInteraction::InitInteract(User, Kind);
		return;
	}
	ComputerKind = Kind;
	// The computer goes into the secondary slot, so the user's current interaction stays in place
	// during the rope use.
	appSetSecondaryInteraction(User, this);
	const FName Rope = StateName(TEXT("s_CoopHackRopePrimary"));
	// The controller stays in the rope state, and the kind only picks the label to continue from.
	if (Kind == CK_Boot || Kind == CK_ShutDown) eventActorGotoState(User, Rope, FName(TEXT("ComputerStart")));
	else if (Kind == CK_Use) eventActorGotoState(User, Rope, FName(TEXT("ComputerUse")));
	else if (Kind == CK_ViewOnly) appSendHudEvent(User, HUD_EVENT_COMPUTER_VIEW, 1, ComputerSystem);
}

void AEComputerIntHckCoop::StopInteract(AController* User)
{
	// With no recorded user the rope path is taken, where only the secondary slot is emptied.
	if (ComputerUser && !OnRope(ComputerUser))
	{
		AEComputerInteraction::StopInteract(User);
		return;
	}
	appSetSecondaryInteraction(User, nullptr);
	const FName Rope = StateName(TEXT("s_CoopHackRopePrimary"));
	// Booting and shutting down end at one label and a use at another; a view-only start entered
	// no label, so it has none to leave.
	if (ComputerUser && (ComputerKind == CK_Boot || ComputerKind == CK_ShutDown)) eventActorGotoState(ComputerUser, Rope, FName(TEXT("ComputerStop")));
	else if (ComputerUser && ComputerKind == CK_Use) eventActorGotoState(ComputerUser, Rope, FName(TEXT("ComputerEnd")));
	ComputerUser = nullptr;
}

void AEComputerIntHckCoop::SetPawnPosition(APawn* UserPawn)
{
	// On the rope the pawn is not moved, since a place in front of the screen would pull it off.
	if (!ComputerUser || !OnRope(ComputerUser)) AEComputerInteraction::SetPawnPosition(UserPawn);
}

// --- The hacking game -----------------------------------------------------------------

void AEHackingInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("HackingGameplay"), CPP_PROPERTY_OFFSET(HackingGameplay), NMK_Object, 1, AEHackingGameplay::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEHackingInteraction::PostBeginPlay()
{
	AEPopObjectInteraction::PostBeginPlay();
	HackingGameplay = Cast<AEHackingGameplay>(Owner);
}

void AEHackingInteraction::eventRestoreView(AController* User, INT Mode)
{
	// The event reads its parameters from this block, so the field has to match the event's
	// parameter list.
	struct { INT Mode; } Parms{Mode};
	if (User) User->RaiseEvent(FName(TEXT("RestoreView")), &Parms);
}

// Each branch leaves the player's previous view or state in its own way before the hacking view
// opens. The order matters only for the first match: remote view, computer screen, rope, then any
// other user.
void AEHackingInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEPopObjectInteraction::InitInteract(User, Kind);
	if (InState(User, TEXT("s_RVD")))
	{
		appSendHudEvent(User, HUD_EVENT_COMPUTER_VIEW, 0, nullptr);
		eventRestoreView(User, RestoreViewMode);
	}
	else if (InState(User, TEXT("s_Computer")))
	{
		appSendHudEvent(User, HUD_EVENT_COMPUTER_VIEW, 0, nullptr);
	}
	else if (OnRope(User))
	{
		// The rope user must not be sent back to another state afterwards. The flag also tells
		// StopInteract to take PIF_Interacting away again.
		PopFlags |= PF_NoReturn;
		appSetPlayerInteractionFlag(User, PIF_Interacting, 1);
		appSendHudEvent(User, HUD_EVENT_COMPUTER_VIEW, 0, nullptr);
	}
	else if (User)
	{
		eventActorGotoState(User, StateName(TEXT("s_InteractWithObject")), NAME_None);
	}
	appSendHudEvent(User, HUD_EVENT_HACKING_VIEW, 1, nullptr);
	if (AEPlayerController* P = Cast<AEPlayerController>(User)) P->PlayerViewFlags |= HackingCameraFlag;
}

void AEHackingInteraction::StopInteract(AController* User)
{
	AEHackingGameplay* Game = HackingGameplay;
	// A game that has already ended keeps its result; only a running one is aborted.
	if (Game && Game->IsRunning()) Game->Finish(HACK_Abort, 0);
	appSendHudEvent(User, HUD_EVENT_HACKING_VIEW, 0, nullptr);
	AEGameplayObject* Target = Game ? Game->HackTarget : nullptr;
	if (AEInteractObject* TargetInteraction = Target ? Cast<AEInteractObject>(Target->InteractionZone) : nullptr)
		TargetInteraction->InteractFlags &= ~static_cast<DWORD>(IF_Locked);
	// This test has to come before PF_NoReturn is set further down for hacked computers, or it
	// would no longer single out rope users.
	if (PopFlags & PF_NoReturn) appSetPlayerInteractionFlag(User, PIF_Interacting, 0);
	AEComputerSystem* Computer = Cast<AEComputerSystem>(Target);
	AEInteractObject* ComputerInteraction = Computer ? Cast<AEInteractObject>(Computer->InteractionZone) : nullptr;
	if (!ComputerInteraction)
	{
		AEPopObjectInteraction::StopInteract(User);
		return;
	}
	// A hacked computer opens its screen to look at, without a use of its own.
	PopFlags |= PF_NoReturn;
	// The hacking use ends completely and its user is cleared before the computer's interaction
	// starts for the same player.
	AEPopObjectInteraction::StopInteract(User);
	PopUser = nullptr;
	ComputerInteraction->InitInteract(User, CK_ViewOnly);
}

// Returns the lowest index whose cursor actor the ray meets, or INDEX_NONE when there is no game
// or no hit.
INT AEHackingInteraction::HitTestColumns()
{
	AEHackingGameplay* Game = HackingGameplay;
	if (!Game) return INDEX_NONE;
	for (INT k = 0; k < Game->ColumnCursors.Num(); ++k)
		if (CursorRayMeets(PopUser, Game->ColumnCursors(k), HackingRayReach)) return k;
	return INDEX_NONE;
}

// A hit on any piece counts for the whole line, so the result is the line's index and not the
// piece's.
INT AEHackingInteraction::HitTestLines()
{
	AEHackingGameplay* Game = HackingGameplay;
	if (!Game) return INDEX_NONE;
	for (INT i = 0; i < Game->Lines.Num(); ++i)
		for (AActor* Piece : Game->Lines(i).Pieces)
			if (CursorRayMeets(PopUser, Piece, HackingRayReach)) return i;
	return INDEX_NONE;
}

// Mouse movement selects, Escape aborts, and released actions move, toggle or finish. Input not
// marked as consumed goes on to the base close-up, which includes the movement actions even after
// they have moved the selection.
INT AEHackingInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	AEHackingGameplay* Game = HackingGameplay;
	UBOOL bConsumed = 0;
	if (Game && InputEvent == PIN_Axis && (Key == KeyMouseX || Key == KeyMouseY))
	{
		const INT Column = HitTestColumns();
		// Columns take precedence: lines are tested only if no column cursor was hit.
		const INT Line = Column == INDEX_NONE ? HitTestLines() : INDEX_NONE;
		if (Column != INDEX_NONE)
		{
			Game->CurrentColumn = Column;
			Game->SelectColumn(0);
		}
		else if (Game->Lines.IsValidIndex(Line) && !Game->Lines(Line).IsDisabled())
		{
			Game->SelectedLine = Line;
			Game->SelectLine(0);
		}
	}
	else if (Game && InputEvent == PIN_Press && Key == PKEY_Escape)
	{
		Game->Finish(HACK_Abort, 1);
		bConsumed = 1;
	}
	else if (Game && InputEvent == PIN_Release)
	{
		const UBOOL bUp = Same(Action, TEXT("AnalogUp")) || Same(Action, TEXT("MoveForward"));
		const UBOOL bDown = Same(Action, TEXT("AnalogDown")) || Same(Action, TEXT("MoveBackward"));
		if (bUp || bDown)
			Game->MoveLine(bUp, 0);
		else if (Same(Action, TEXT("AnalogLeft")) || Same(Action, TEXT("StrafeLeft"))) Game->MoveColumn(1);
		else if (Same(Action, TEXT("AnalogRight")) || Same(Action, TEXT("StrafeRight"))) Game->MoveColumn(0);
		else if (Same(Action, TEXT("Scope")))
		{
			Game->ToggleColumn();
			bConsumed = 1;
		}
		else if (Same(Action, TEXT("Interaction")))
		{
			Game->Finish(HACK_Validate, 1);
			bConsumed = 1;
		}
		else if (Same(Action, TEXT("Duck")))
		{
			Game->Finish(HACK_Abort, 1);
			// The abort has already ended the use: the close-up's own "Duck" must not end it again.
			AEInteractObject* Slot = !PopUser ? nullptr : OnRope(PopUser) ? appSecondaryInteractionOf(PopUser) : appCurrentInteractionOf(PopUser);
			// If the slot no longer holds this interaction, the abort has ended the use and the
			// input stops here. If it still does, "Duck" goes on to the base to end it.
			bConsumed = Slot != this;
		}
		else if (Key == PKEY_LeftMouse)
		{
			const INT Column = HitTestColumns();
			const INT Line = Column == INDEX_NONE ? HitTestLines() : INDEX_NONE;
			if (Column != INDEX_NONE) Game->ToggleColumn();
			else if (Game->Lines.IsValidIndex(Line) && !Game->Lines(Line).IsDisabled()) Game->Finish(HACK_Validate, 1);
			// A left click is consumed even when it hits nothing or a disabled line, so the base
			// never sees it.
			bConsumed = 1;
		}
	}
	if (bConsumed) return 1;
	// On the rope the base gets the action but not the key or the automatic flag; both are passed
	// as 0.
	if (OnRope(PopUser)) return AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, 0, 0);
	return AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
}
