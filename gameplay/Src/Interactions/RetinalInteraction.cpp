/*
 * Handles the use of a retinal scanner, in a single form and a co-operative form that share the
 * helpers in the unnamed namespace. Both take a user in s_Grab as someone who scans and offer
 * other users hacking. AddInteractItems tags its menu entry with a kind and InitInteract tests for
 * the same value: hacking goes to the level info, while scanning moves scanner and user into their
 * states. Interact then raises the scanner's validation event. In the co-operative form, a
 * grabbing user in a sync session without a headset goes through the dispatch interaction first,
 * so InitInteract is entered twice for one scan.
 */
#include "gameplay/Interactions/RetinalInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "../ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/CoopAltCommSync.h"
#include "gameplay/Interactions/CoopInteractDispatch.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Objects/RetinalScanner.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AERetinalScannerInteraction)
IMPLEMENT_CLASS(AECoopRetinalScannerInt)

namespace
{
	// Initialised for its side effect: both class accessors are installed during static
	// initialisation. The && means the second is installed only if the first call returns nonzero.
	const UBOOL GRetinalInstalled =
		appInstallStaticClassAccessor(TEXT("AERetinalScannerInteraction"), &AERetinalScannerInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopRetinalScannerInt"), &AECoopRetinalScannerInt::StaticClass);

	const FName& SyncState()
	{
		// Built on the first call, so no name is created during static initialisation.
		static const FName Name(TEXT("s_coopSyncAction"));
		return Name;
	}

	// Both forms take their owner as their scanner when they have none yet.
	AERetinalScanner* BindScanner(AERetinalScanner*& Scanner, AActor* Owner)
	{
		// Scanner refers to the interaction's own field, so the result is kept there. A scanner
		// set beforehand wins, and an owner of another class leaves the field null, to be tried
		// again on the next call.
		if (!Scanner) Scanner = Cast<AERetinalScanner>(Owner);
		return Scanner;
	}

	AERetinalScanner* ScannerOf(AEInteractObject* I)
	{
		// The two forms need separate casts. Going through BoundScanner instead of the field also
		// binds an interaction that has not looked up its scanner yet.
		if (AERetinalScannerInteraction* Single = Cast<AERetinalScannerInteraction>(I)) return Single->BoundScanner();
		if (AECoopRetinalScannerInt* Coop = Cast<AECoopRetinalScannerInt>(I)) return Coop->BoundScanner();
		return nullptr;
	}

	// The partner works Scanner already: through another retinal interaction on it, or by hacking it.
	UBOOL PartnerWorks(AController* User, AERetinalScanner* Scanner, const AEInteractObject* Own)
	{
		AController* Partner = User ? appOtherPlayer(User) : nullptr;
		AEInteractObject* Theirs = Partner ? appCurrentInteractionOf(Partner) : nullptr;
		// An interaction that both players currently have as their own does not count as the
		// partner's work, and without a scanner nothing can be occupied.
		if (!Theirs || Theirs == Own || !Scanner) return 0;
		// A hacking interaction is matched by the target of its running game, so one whose game
		// has not been created yet does not block the scanner.
		if (AEHackingInteraction* Hack = Cast<AEHackingInteraction>(Theirs))
			return Hack->HackingGameplay && Hack->HackingGameplay->HackTarget == Scanner;
		return ScannerOf(Theirs) == Scanner;
	}

	const FName& GrabState()
	{
		static const FName Name(TEXT("s_Grab"));
		return Name;
	}

	// Beyond the pawn's radius the scanner keeps this much room, more with an NPC held before it.
	constexpr FLOAT ScanStandOff = 15.f;
	constexpr FLOAT GrabRadiusScale = 1.7f;
}

void AERetinalScannerInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("RetinalScanner"), CPP_PROPERTY_OFFSET(RetinalScanner), NMK_Object, 1, AERetinalScanner::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AERetinalScanner* AERetinalScannerInteraction::BoundScanner()
{
	return BindScanner(RetinalScanner, Owner);
}

void AERetinalScannerInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	BoundScanner();
}

// The cheap refusals come first and the base class has the last word. Both the scanner and
// UserController must be known.
UBOOL AERetinalScannerInteraction::IsReachable()
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!Scanner || !UserController) return 0;
	// The partner can only be in the way on a co-op map, so the lookup is skipped elsewhere.
	if (LevelInfo && LevelInfo->IsCoopMap() && PartnerWorks(UserController, Scanner, this)) return 0;
	// Without someone in the user's grip the only thing left to do is hack, which needs a nonzero
	// HackLevel.
	if (!UserController->IsInState(GrabState()) && !Scanner->HackLevel) return 0;
	return AEInteractObject::IsReachable();
}

// Adds at most one entry, and scanning wins over hacking. The state is read from UserController,
// not from the User argument.
void AERetinalScannerInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AERetinalScanner* Scanner = BoundScanner();
	if (UserController && UserController->IsInState(GrabState()))
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScan"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
	else if (Scanner && Scanner->HackLevel)
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScanHack"), TEXT("HUD")), RETINAL_HackKind);
}

void AERetinalScannerInteraction::InitInteract(AController* User, BYTE Kind)
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!User || !Scanner) return;
	// A player's hack leaves before the base start and before the current interaction is set, so
	// neither the scanner nor the user changes state here. A controller that is not a player falls
	// through to the scan.
	if (Kind == RETINAL_HackKind)
		if (APlayerController* Player = Cast<APlayerController>(User))
		{
			if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->StartHacking(Player, Scanner, 0);
			return;
		}
	AEInteractObject::InitInteract(User, Kind);
	eventActorGotoState(Scanner, FName(TEXT("s_Use")), NAME_None);
	appSetCurrentInteraction(User, this);
	// A grabbing user re-enters s_Grab at its RetinalScan label, so the grip is kept during the
	// scan. Anyone else switches to s_RetinalScanner.
	if (User->IsInState(GrabState()))
		eventActorGotoState(User, GrabState(), FName(TEXT("RetinalScan")));
	else
		eventActorGotoState(User, FName(TEXT("s_RetinalScanner")), NAME_None);
}

void AERetinalScannerInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	AERetinalScanner* Scanner = BoundScanner();
	if (!User || !Scanner) return;
	APawn* Pawn = User->Pawn;
	// A held character that is not a player also triggers the scanner, with its pawn as
	// instigator, before the validation that follows for every user.
	if (!User->IsA(APlayerController::StaticClass()) && User->IsInState(FName(TEXT("s_Grabbed")))) Scanner->eventTrigger(this, Pawn);
	// RaiseEvent receives the event's parameters as a raw block, so the members must match the
	// script event in order and type.
	struct { APawn* Pawn; } P{Pawn};
	Scanner->RaiseEvent(FName(TEXT("ValidateUser")), &P);
}

void AERetinalScannerInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (!User) return;
	appSetCurrentInteraction(User, nullptr);
	// The scan may have run in s_Grab or in s_RetinalScanner, so the current state is looked up
	// and re-entered at its RetinalEnd label instead of being named here.
	const FStateFrame* Frame = User->GetStateFrame();
	const FName Current = Frame && Frame->StateNode ? Frame->StateNode->GetFName() : NAME_None;
	eventActorGotoState(User, Current, FName(TEXT("RetinalEnd")));
}

void AERetinalScannerInteraction::SetPawnPosition(APawn* UserPawn)
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!UserPawn || !Scanner) return;
	// The unit X axis turned by the scanner's rotation. The pawn is placed along it and faces back
	// along it, toward the scanner.
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * Scanner->Rotation);
	const UBOOL bGrabbing = UserPawn->Controller && UserPawn->Controller->IsInState(GrabState());
	// With a collision radius of 20 the pawn stands 15 + 20 = 35 units away. While grabbing, the
	// radius counts as 34, which gives 49 and leaves space for the one held.
	const FLOAT E = UserPawn->CollisionRadius * (bGrabbing ? GrabRadiusScale : 1.f);
	FVector Target = Scanner->Location + X * (ScanStandOff + E);
	// An NPC keeps its own height; other pawns take the scanner's.
	if (AEWeapon::IsNpcPawn(UserPawn)) Target.Z = UserPawn->Location.Z;
	appPlaceInteractionUser(this, UserPawn, Target, (-X).Rotation());
}

// --- The co-operative form ----------------------------------------------------------

void AECoopRetinalScannerInt::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("RetinalScanner"), CPP_PROPERTY_OFFSET(RetinalScanner), NMK_Object, 1, AERetinalScanner::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AERetinalScanner* AECoopRetinalScannerInt::BoundScanner()
{
	return BindScanner(RetinalScanner, Owner);
}

void AECoopRetinalScannerInt::PostBeginPlay()
{
	AECoopInteractObject::PostBeginPlay();
	CoopType = CT_Timed;
	CoopFlags |= CRIF_Retinal;
	BoundScanner();
}

// Tells whether a grabbing user must go through the dispatch: only in an active sync session,
// without CIF_SyncStart, and when no headset is present.
UBOOL AECoopRetinalScannerInt::IsRouted()
{
	const UEngine* Engine = Level ? Level->Engine : nullptr;
	if (!Engine || !Engine->IsSyncSessionActive() || (CoopFlags & CIF_SyncStart)) return 0;
	// A negative HeadsetAnswer means not asked yet. The answer is then kept, so a headset plugged
	// in later changes nothing, and a missing LevelInfo counts as a headset.
	if (HeadsetAnswer < 0) HeadsetAnswer = LevelInfo ? (LevelInfo->IsHeadSetPresent() ? 1 : 0) : 1;
	return HeadsetAnswer == 0;
}

UBOOL AECoopRetinalScannerInt::IsReachable()
{
	AController* User = UserController;
	if (!User) return 0;
	AERetinalScanner* Scanner = BoundScanner();
	AController* Partner = appOtherPlayer(User);
	if (!Partner || PartnerWorks(User, Scanner, this)) return 0;
	// Only a grabbing user on the routed path has more to pass; everyone else is accepted here.
	if (!IsRouted() || !User->IsInState(GrabState())) return 1;
	// The partner's handshake already waits to start this scan.
	AECoopInteractDispatch* TheirDispatch = appDispatchInteractionOf(Partner);
	if (Cast<AECoopAltCommSync>(appSecondaryInteractionOf(Partner)) && TheirDispatch && TheirDispatch->DispatchedInteraction == this) return 0;
	if (User->IsInState(SyncState())) return 1;
	AECoopInteractDispatch* Dispatch = appDispatchInteractionOf(User);
	if (!Dispatch) return 0;
	// IsReachable takes no user argument, so the dispatch has to be given its user before it is
	// asked.
	Dispatch->UserController = User;
	return Dispatch->IsReachable();
}

void AECoopRetinalScannerInt::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!Scanner)
	{
		AddInteractText(Out, FString(TEXT("ERROR")), INTERACT_KIND_OWN_POSITION);
		return;
	}
	const UBOOL bGrab = User && User->IsInState(GrabState());
	// A routed grab does not get its text here: the dispatch supplies the entries, and without a
	// dispatch the list stays as it was.
	if (bGrab && !IsRouted())
	{
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScan"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
		return;
	}
	if (bGrab)
	{
		if (AECoopInteractDispatch* Dispatch = appDispatchInteractionOf(User)) Dispatch->AddInteractItems(Out, User);
		return;
	}
	if (Scanner->HackLevel) AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScanHack"), TEXT("HUD")), RETINAL_HackKind);
}

void AECoopRetinalScannerInt::InitInteract(AController* User, BYTE Kind)
{
	if (!User) return;
	AERetinalScanner* Scanner = BoundScanner();
	// Read once up front, so the state chosen at the end depends on how the user arrived, even if
	// a call in between changes it.
	const UBOOL bWasGrabbing = User->IsInState(GrabState());
	appSetCurrentInteraction(User, this);
	// The dispatch starts its target at once: that start, coming back here, is the scan itself.
	if (!bStartedByDispatch && bWasGrabbing && IsRouted())
	{
		if (AECoopInteractDispatch* Dispatch = appDispatchInteractionOf(User))
		{
			Dispatch->DispatchedInteraction = this;
			// Must be set before the dispatch is started and cleared after it. The nested call
			// sees it and goes on to the scan; without it the two would call each other endlessly.
			bStartedByDispatch = 1;
			Dispatch->InitInteract(User, Kind);
			bStartedByDispatch = 0;
		}
		return;
	}
	if (Kind == RETINAL_HackKind)
		if (APlayerController* Player = Cast<APlayerController>(User))
		{
			if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->StartHacking(Player, Scanner, 0);
			return;
		}
	AECoopInteractObject::InitInteract(User, Kind);
	if (Scanner) eventActorGotoState(Scanner, FName(TEXT("s_UseCoop")), NAME_None);
	if (User->IsInState(SyncState()))
		eventActorGotoState(User, SyncState(), FName(TEXT("RetinalScan")));
	else if (bWasGrabbing)
		eventActorGotoState(User, GrabState(), FName(TEXT("RetinalScan")));
	else
		eventActorGotoState(User, FName(TEXT("s_RetinalScanner")), NAME_None);
}

void AECoopRetinalScannerInt::Interact(AController* User)
{
	AERetinalScanner* Scanner = BoundScanner();
	// Only controllers that are not players are validated, and this happens before the base class
	// handles the use, unlike in the single form.
	if (User && Scanner && !User->IsA(APlayerController::StaticClass()))
	{
		APawn* Pawn = User->Pawn;
		if (User->IsInState(FName(TEXT("s_Grabbed")))) Scanner->eventTrigger(this, Pawn);
		struct { APawn* Pawn; UBOOL bInitiator; } P{Pawn, IsInitiator()};
		Scanner->RaiseEvent(FName(TEXT("ValidateCoopUser")), &P);
	}
	AECoopInteractObject::Interact(User);
}

UBOOL AECoopRetinalScannerInt::CanCoopInteract()
{
	if (!UserController) return 0;
	AERetinalScanner* Scanner = BoundScanner();
	if (!Scanner) return 1;
	// GrabTarget is a script variable found by name and may hold a pawn or a controller. A
	// controller is resolved to its pawn, and anything else leaves Held null.
	UObject** Caught = appScriptMemberSlot<UObject*>(UserController, TEXT("GrabTarget"), UObjectProperty::StaticClass());
	AActor* Target = Caught ? Cast<AActor>(*Caught) : nullptr;
	APawn* Held = Cast<APawn>(Target);
	if (!Held)
		if (AController* Mind = Cast<AController>(Target)) Held = Mind->Pawn;
	struct { APawn* Pawn; INT Zero; UBOOL Result; } P{Held, 0, 0};
	Scanner->RaiseEvent(FName(TEXT("IsGranted")), &P);
	// The scanner's script leaves its answer in its grant words.
	const INT* Check = appScriptMemberSlot<INT>(Scanner, TEXT("CoopGrantCheck"), UIntProperty::StaticClass());
	const INT* Flags = appScriptMemberSlot<INT>(Scanner, TEXT("CoopGrantFlags"), UIntProperty::StaticClass());
	// A missing or zero CoopGrantCheck lets the user through. Otherwise bit 0x2 decides: flags of
	// 6 grant, since 6 & 2 is 2, while flags of 5 refuse, as does a missing flags variable.
	if (Check && *Check) return Flags && (*Flags & 0x2) ? 1 : 0;
	return 1;
}
