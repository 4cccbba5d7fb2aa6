/*
 * Runs a charge that one player plants while standing on a partner's shoulders and later sets off
 * on foot. Before placement the use is reachable in the shoulders state; afterwards it answers to
 * the controller stored in PlacingController, and then while walking. InitInteract splits the two
 * phases by Kind, and StopInteract picks its parent version by the user's state at that moment, so
 * the state must still be current when it is called.
 */
#include "gameplay/Interactions/ShoulderChargeInteraction.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AEShoulderChargeInteraction)

namespace
{
	const UBOOL GShoulderChargeInstalled =
		appInstallStaticClassAccessor(TEXT("AEShoulderChargeInteraction"), &AEShoulderChargeInteraction::StaticClass);

	const FName& ShouldersState()
	{
		// Built on the first call, so no name is created during static initialisation.
		static const FName Name(TEXT("s_CoopTeamShouldersSecondary"));
		return Name;
	}
}

void AEShoulderChargeInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PlacingController"), CPP_PROPERTY_OFFSET(PlacingController), NMK_Object, 1, AController::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEShoulderChargeInteraction::IsReachable()
{
	if (!UserController) return 0;
	if (!IsPlaced()) return UserController->IsInState(ShouldersState());
	return UserController == PlacingController && UserController->IsInState(FName(TEXT("s_PlayerWalking")));
}

void AEShoulderChargeInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (!User) return;
	if (Kind != CHK_Place)
	{
		appSetCurrentInteraction(User, this);
		eventActorGotoState(User, FName(TEXT("s_DetonateObject")), NAME_None);
		return;
	}
	// The charge starts at this actor's own place. It is then handed to the user, attached to the
	// hand bone and hidden.
	Charge = ChargeClass && Level ? Cast<AEPlaceableCharge>(Level->SpawnActor(ChargeClass, NAME_None, Location, Rotation, nullptr, 0, 0, User))
								  : nullptr;
	if (Charge)
	{
		// Laid out as the event's parameters, object first and flag second; the order must match
		// the script declaration.
		struct { AActor* Object; UBOOL bNotAnItem; } Parms{Charge, 0};
		User->RaiseEvent(FName(TEXT("ChangeHandObject")), &Parms);
		if (User->Pawn) User->Pawn->AttachToBone(Charge, FName(TEXT("tagC4")), -1, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
		Charge->ActorFlags3 |= AF3_Hidden;
		Charge->ChargeInteraction = this;
	}
	appSetSecondaryInteraction(User, this);
	if (IsRemote()) ArmRemoteCharge();
	if (PlacedPattern != NAME_None && PlacedLabel != NAME_None)
		if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->SendPatternLabel(PlacedPattern, PlacedLabel, nullptr);
	PlacingController = User;
	eventActorGotoState(User, ShouldersState(), FName(TEXT("placeCharge")));
}

void AEShoulderChargeInteraction::StopInteract(AController* User)
{
	// Placing was registered in the secondary slot, so that slot is cleared here and
	// AEChargeInteraction's own stop is bypassed.
	if (User && User->IsInState(ShouldersState()))
	{
		AEObjectiveInteraction::StopInteract(User);
		appSetSecondaryInteraction(User, nullptr);
		return;
	}
	AEChargeInteraction::StopInteract(User);
}
