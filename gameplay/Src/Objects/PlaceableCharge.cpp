/*
 * Lets a controller place an explosive charge at a spot and, for remote charges, set it off later.
 * InitInteract spawns the charge into the user's hand and links it to the spot; PlaceOnWall then
 * fixes it to the wall and reports back through Interact. A spot that isn't remote ends there,
 * while a remote one waits for a second Interact that detonates the charge. The two objects point
 * at each other, and StopInteract cuts the charge's link before the spot is destroyed.
 */
#include "gameplay/Objects/PlaceableCharge.h"

#include "../GameplayNatives.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Volumes/ExplosionComponent.h"
#include "gameplay/Interactions/InteractionUsers.h"

IMPLEMENT_CLASS(AEPlaceableCharge)
IMPLEMENT_CLASS(AEChargeInteraction)

namespace
{
	const UBOOL GChargeClassesInstalled = appInstallStaticClassAccessor(TEXT("AEPlaceableCharge"), &AEPlaceableCharge::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEChargeInteraction"), &AEChargeInteraction::StaticClass);

	// Marks a blast setting that leaves the explosion's own value alone; it is compared exactly.
	constexpr FLOAT KeepOwnValue = -1.f;
	// The wall trace starts this far behind the charge, and reaches two pawn radii ahead of it.
	constexpr FLOAT TraceBack = 10.f;
	constexpr INT WallTraceType = 3;

	struct FChangeHandParms { AActor* Object; UBOOL bNotAnItem; };

	const FName& CarryState()
	{
		static const FName Name(TEXT("s_Carry"), NameAddPermanent);
		return Name;
	}
}

// --- The charge --------------------------------------------------------------------------------

void AEPlaceableCharge::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// Stays null unless a player controller owns the charge, and PlaceOnWall then does nothing.
	// PlaceInHand passes the user as owner for this.
	OwnerController = Cast<APlayerController>(Owner);
}

void AEPlaceableCharge::PlaceOnWall()
{
	APawn* Pawn = OwnerController ? OwnerController->Pawn : nullptr;
	if (!Pawn) return;
	const FVector X = Pawn->Rotation.Vector();
	const FVector L = Location;
	FVector H, N;
	// Starting behind the charge still finds a wall that its origin already touches. With a pawn
	// radius of 20 the trace runs from 10 units behind to 40 ahead.
	AActor* Hit = Pawn->Trace(H, N, L + X * (2.f * Pawn->CollisionRadius), L - X * TraceBack, FVector(0, 0, 0), nullptr, WallTraceType, 0);
	if (!Hit)
	{
		// With no wall met the charge stays where it is and ends up without a base.
		H = L;
		N = FVector(0, 0, 0);
	}
	appSetHandItem(Pawn, nullptr);
	// A wall met from its far side: the charge still faces the player.
	if ((N | X) > 0.f) N = -N;
	// Let go of the pawn's bone before moving, and take the new base only once the charge is in
	// its final place.
	AttachBoneName = NAME_None;
	SetBase(nullptr);
	SetLocation(H);
	SetRotation(N.Rotation());
	SetBase(Hit);
	// Comes last, as this call may end the spot and clear ChargeInteraction.
	if (ChargeInteraction) ChargeInteraction->Interact(OwnerController);
}

static void intAEPlaceableChargeexecPlaceOnWall(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlaceableCharge* C = GameplayNativeSelf<AEPlaceableCharge>(Self, Stack)) C->PlaceOnWall();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlaceableChargeexecPlaceOnWall, 2091)

// --- The placing spot --------------------------------------------------------------------------

UBOOL AEChargeInteraction::IsReachable()
{
	// Before placing, the usual rule holds; afterwards the user's pawn must be at least
	// MinDetonateDistance away from the charge itself.
	if (!IsPlaced()) return AEObjectiveInteraction::IsReachable();
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Pawn || !Charge) return 0;
	return (Pawn->Location - Charge->Location).Size() >= MinDetonateDistance;
}

void AEChargeInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	const UBOOL bPlaced = IsPlaced();
	AddInteractText(Out, Localize(TEXT("Interaction"), bPlaced ? TEXT("ChargeDetonate") : TEXT("ChargePlace"), TEXT("HUD")),
		bPlaced ? CHK_Detonate : CHK_Place);
}

void AEChargeInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEObjectiveInteraction::InitInteract(User, Kind);
	if (!User) return;
	appSetCurrentInteraction(User, this);
	if (Kind != CHK_Place)
	{
		// A user in the carry state interacts at once, while others first go through the
		// detonating state.
		if (User->IsInState(CarryState())) Interact(User);
		else eventActorGotoState(User, FName(TEXT("s_DetonateObject")), NAME_None);
		return;
	}
	// The charge must exist before the state change below, which starts the placing.
	PlaceInHand(User);
	if (User->IsInState(CarryState())) eventActorGotoState(User, CarryState(), FName(TEXT("KesruC4")));
	else eventActorGotoState(User, FName(TEXT("s_PlaceObject")), FName(TEXT("MoveToWall")));
}

void AEChargeInteraction::PlaceInHand(AController* User)
{
	// Cleared first, so that a missing class or level can't leave an earlier charge in use.
	Charge = nullptr;
	if (ChargeClass && Level)
		Charge = Cast<AEPlaceableCharge>(Level->SpawnActor(ChargeClass, NAME_None, Location, Rotation, nullptr, 0, 0, User));
	if (!Charge) return;
	FChangeHandParms Parms{Charge, 0};
	User->RaiseEvent(FName(TEXT("ChangeHandObject")), &Parms);
	if (User->Pawn)
	{
		Charge->AttachBoneName = FName(TEXT("tagC4"));
		Charge->SetBase(User->Pawn);
	}
	Charge->ActorFlags3 |= AF3_Hidden;
	Charge->ChargeInteraction = this;
	UExplosionComponent* Blast = Charge->Explosion;
	// Explode makes its noise only for a loudness above 0, so this keeps the AI from hearing the
	// blast.
	if (Blast && (ChargeOptions & CHO_Silent)) Blast->Loudness = 0.f;
	if (IsRemote())
	{
		ArmRemoteCharge();
		return;
	}
	if (PlacedPattern != NAME_None && PlacedLabel != NAME_None)
		if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->SendPatternLabel(PlacedPattern, PlacedLabel, nullptr);
	if (Blast && BlastValue != KeepOwnValue) Blast->Loudness = BlastValue;
}

void AEChargeInteraction::ArmRemoteCharge()
{
	// The explosion's float after its momentum is its loudness.
	if (UExplosionComponent* Blast = Charge ? Charge->Explosion : nullptr)
	{
		Blast->Loudness = 0.f;
		if (BlastInnerRadius != KeepOwnValue) Blast->InnerRadius = BlastInnerRadius;
		if (BlastOuterRadius != KeepOwnValue) Blast->OuterRadius = BlastOuterRadius;
	}
	// Resizes the spot, not the charge: the radius changes and the height stays.
	SetCollisionSize(RemoteUseRadius, CollisionHeight);
}

void AEChargeInteraction::Interact(AController* User)
{
	AEObjectiveInteraction::Interact(User);
	if (!IsRemote())
	{
		StopInteract(User);
		return;
	}
	if (!IsPlaced())
	{
		// The first call only records the placing and keeps the spot alive for the detonation.
		ChargeProgress |= CHP_Placed;
		return;
	}
	// Damage equal to the remaining hit points brings a destructible charge to exactly 0, for
	// example 50 - 50, and ProcessDamage then raises its destruction event.
	if (Charge) Charge->ProcessDamage(Charge->HitPoints, 0, Charge->Location, Charge->Rotation.Vector());
	StopInteract(User);
}

void AEChargeInteraction::StopInteract(AController* User)
{
	AEObjectiveInteraction::StopInteract(User);
	if (User) appSetCurrentInteraction(User, nullptr);
	// The charge outlives its spot: a later call of its native must not reach the spot.
	if (Charge && Charge->ChargeInteraction == this) Charge->ChargeInteraction = nullptr;
	// Kept as the last step, since the spot is finished after it; the test avoids destroying it
	// twice.
	if (Level && !IsPendingDelete()) Level->DestroyActor(this);
}

void AEChargeInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (UserPawn) appSetPawnPlacement(UserPawn, FPawnPlacement{UserPawn->Location, UserPawn->Rotation, Location, Rotation});
}
