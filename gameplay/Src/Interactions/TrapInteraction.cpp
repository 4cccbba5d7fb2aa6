/*
 * Lets a player open, pick or look through a hatch, standing or from a narrow ladder.
 * PostBeginPlay fits this actor's collision to the owning mover, IsReachable and AddInteractItems
 * decide what is offered, and InitInteract sends the user into the matching state. The chosen kind
 * is kept in TrapKind, because StopInteract receives no kind and cleans up differently for opening
 * and for the optic cable. Interact is the step that triggers the mover.
 */
#include "gameplay/Interactions/TrapInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/TrapMover.h"

#include <cmath>

IMPLEMENT_CLASS(AETrapInteraction)

namespace
{
	const UBOOL GTrapInteractionInstalled = appInstallStaticClassAccessor(TEXT("AETrapInteraction"), &AETrapInteraction::StaticClass);

	constexpr INT TrapRigGuiType = 2;

	// Gives the direction the user faces in SetPawnPosition.
	FVector TrapAxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }

	const FName& NarrowLadder()
	{
		static const FName Name(TEXT("s_NarrowLadder"));
		return Name;
	}
}

void AETrapInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("TrapMover"), CPP_PROPERTY_OFFSET(TrapMover), NMK_Object, 1, AETrapMover::StaticClass()},
		{TEXT("TrapKind"), CPP_PROPERTY_OFFSET(TrapKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AETrapInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// A map without the rig plays on; its traps then offer a pick nobody can start.
	appLoadClass(AEGameplayObject::StaticClass(), nullptr, TEXT("TesseraGameplay.EPickLockSystem"), nullptr, LOAD_QuietMissing);
	TrapMover = Cast<AETrapMover>(Owner);
	if (!TrapMover) return;
	// A hatch that is not a window has its travel time derived from the pitch of its second key,
	// replacing the stored time. Windows keep theirs.
	if (!(TrapMover->TrapFlags() & TRAPF_Window))
		if (FLOAT* MoveTime = TrapMover->MoveTimeSlot()) *MoveTime = MoveTimeForPitch(TrapMover->KeyRot[1].Pitch);
	const FLOAT Length = TrapMover->OpeningSize().X;
	const AActor* Defaults = static_cast<const AActor*>(GetClass()->GetDefaultObject());
	// The radius is the full opening length, while the centre lies halfway along it. A length of
	// 80 gives radius 80 around local X 40. A length of -80 still gives radius 80, but the centre
	// moves to -40, because the sign is dropped for the size and kept for the position.
	SetCollisionSize(std::fabs(Length), Defaults ? Defaults->CollisionHeight : CollisionHeight);
	SetLocation(TrapMover->LocalToWorld(FVector(Length * 0.5f, 0.f, 0.f)));
}

UBOOL AETrapInteraction::IsReachable()
{
	if (!TrapMover) return 0;
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (Pawn && LevelInfo && LevelInfo->IsCoopMap())
	{
		// A partner or a crate in the opening leaves the trap listed but marked unavailable.
		const FLOAT Half = std::fabs(TrapMover->OpeningSize().X) * 0.5f;
		const FVector Point = TrapMover->LocalToWorld(FVector(TrapMover->OpeningSize().X * 0.5f, 0.f, Pawn->CrouchHeight + TRAP_HeadRoom));
		const UBOOL bFree = TrapMover->PointCheck(Point, FVector(Half, Half, Pawn->CrouchHeight), 1, 0);
		// The flag is rewritten on each pass through this branch, so the mark goes away once the
		// opening is clear. It does not affect the returned value.
		if (bFree) InteractFlags &= ~static_cast<DWORD>(IF_UnavailableInCoop);
		else InteractFlags |= IF_UnavailableInCoop;
	}
	return TrapMover->IsUsable() && AEInteractObject::IsReachable();
}

void AETrapInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	if (!TrapMover) return;
	const DWORD Flags = TrapMover->TrapFlags();
	// Pick replaces open while the hatch is locked. The optic cable is judged separately, so a
	// locked hatch can list two rows, and one without TRAPF_OpenOrPick may still list the cable.
	if (Flags & TRAPF_OpenOrPick)
	{
		if (Flags & TRAPF_Locked) AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TrapPick"), TEXT("HUD")), TRU_Pick);
		else AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Trap"), TEXT("HUD")), TRU_Open);
	}
	if (!(Flags & TRAPF_NoOpticCable)) AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TrapOptic"), TEXT("HUD")), TRU_Optic);
}

void AETrapInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (!User) return;
	appSetCurrentInteraction(User, this);
	TrapKind = Kind;
	// Read before the state changes below. A user on the ladder stays in s_NarrowLadder and jumps
	// to a label there; others move to a separate state.
	const UBOOL bOnLadder = User->IsInState(NarrowLadder());
	const DWORD Flags = TrapMover ? TrapMover->TrapFlags() : 0u;
	switch (Kind)
	{
	case TRU_Open:
		if (bOnLadder)
		{
			appSetPlayerInteractionFlag(User, PIF_Interacting, 1);
			eventActorGotoState(User, NarrowLadder(), FName(TEXT("OpenTrap")));
		}
		else
			eventActorGotoState(User, FName(TEXT("s_OpenWindow")), FName((Flags & TRAPF_Window) ? TEXT("OpenTrapAsWindow") : TEXT("OpenTrap")));
		return;
	case TRU_Pick:
	{
		AEPlayerController* Player = Cast<AEPlayerController>(User);
		if (AEPickLockSystem* Rig = Player ? Cast<AEPickLockSystem>(Player->GetInteractionGUI(TrapRigGuiType, AEPickLockSystem::StaticClass())) : nullptr)
		{
			// The pins stay zero when there is no mover to fill them.
			INT Pins[TRAP_LockPinCount] = {};
			if (TrapMover) TrapMover->LockPins(Pins);
			// The rig's use learns the hatch as a lock by its flags, as any lock.
			Rig->StartPicking(User, TrapMover, Pins, 0);
		}
		if (bOnLadder)
		{
			eventActorGotoState(User, NarrowLadder(), FName(TEXT("PickTrap")));
			// The picking start installed the rig's own use; it goes on from its first kind.
			if (AEInteractObject* Current = appCurrentInteractionOf(User); Current && Current != this) Current->InitInteract(User, 0);
		}
		else
			eventActorGotoState(User, FName(TEXT("s_PickLock")), FName(TEXT("PickCrouched")));
		return;
	}
	case TRU_Optic:
		if (bOnLadder) eventActorGotoState(User, NarrowLadder(), FName(TEXT("OpticTrap")));
		else eventActorGotoState(User, FName(TEXT("s_OpticCable")), NAME_None);
		return;
	default:
		return;
	}
}

void AETrapInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	APawn* Pawn = User ? User->Pawn : nullptr;
	if (!TrapMover) return;
	TrapMover->eventTrigger(Pawn, Pawn);
	const FName Pattern = TrapMover->PatternName(), Label = TrapMover->PatternLabel();
	// The pattern is sent when both its name and its label are set; one alone does nothing.
	if (Pattern != NAME_None && Label != NAME_None && LevelInfo) LevelInfo->SendPatternLabel(Pattern, Label, nullptr);
	AddToPriorityList(TRAP_OpenedPriority);
}

void AETrapInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (User) appSetCurrentInteraction(User, nullptr);
	if (TrapKind == TRU_Open)
	{
		// The body is refreshed before the interaction may be destroyed. The destruction removes
		// this actor, not the hatch.
		if (TrapMover) TrapMover->HkRefreshBody();
		// A one-use hatch, opened and not locked, has nothing more to offer.
		if (TrapMover && !(TrapMover->TrapFlags() & TRAPF_Locked) && TrapMover->IsOneUse() && Level && !IsPendingDelete())
			Level->DestroyActor(this);
	}
	else if (TrapKind == TRU_Optic && User)
		User->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
}

void AETrapInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !TrapMover) return;
	const FVector Opening = TrapMover->OpeningSize();
	// The user's edge stops one unit short of the opening's end: with a length of 80 and a radius
	// of 20 the local X is 80 - 21 = 59.
	const FVector Target = TrapMover->LocalToWorld(FVector(Opening.X - (UserPawn->CollisionRadius + 1.f), Opening.Y, Opening.Z));
	appPlaceInteractionUser(this, UserPawn, Target, TrapAxisX(TrapMover->Rotation).Rotation());
}
