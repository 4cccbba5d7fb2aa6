/*
 * Runs the use of a medical kit, from the offer on the HUD to the healed pawn. InitInteract stores
 * the user and puts him in the s_MedKit state; named actions reaching InteractInput then work the
 * lid, choose the animation, take an item and heal. MedKitUser and bHealPending carry the progress
 * between those calls: GrabMedic arms one heal, Heal spends it, and StopInteract clears both. The
 * kit itself is the Owner, bound on first need.
 */
#include "gameplay/Interactions/MedKitInteraction.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Objects/MedKit.h"

#include <algorithm>

IMPLEMENT_CLASS(AEMedKitInteraction)

namespace
{
	// The constant exists for its initialiser, which registers the class accessor under its name
	// during static initialisation.
	const UBOOL GMedKitInteractionInstalled = appInstallStaticClassAccessor(TEXT("AEMedKitInteraction"), &AEMedKitInteraction::StaticClass);

	const FName& MedKitState()
	{
		static const FName Name(TEXT("s_MedKit"));
		return Name;
	}

	FVector KitAxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }

	// A missing pawn counts as not at full health, so callers that need a pawn must test for it
	// themselves.
	UBOOL AtFullHealth(const APawn* Pawn) { return Pawn && Pawn->Health >= AEMedKitInteraction::MaxHealthOf(Pawn); }
}

void AEMedKitInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("MedKit"), CPP_PROPERTY_OFFSET(MedKit), NMK_Object, 1, AEMedKit::StaticClass()},
		{TEXT("HeldMedic"), CPP_PROPERTY_OFFSET(HeldMedic), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("MedKitUser"), CPP_PROPERTY_OFFSET(MedKitUser), NMK_Object, 1, AController::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AEMedKit* AEMedKitInteraction::BoundKit()
{
	// A failed cast leaves MedKit null, so the next call tries the Owner again. Once bound, the
	// kit is kept.
	if (!MedKit) MedKit = Cast<AEMedKit>(Owner);
	return MedKit;
}

INT AEMedKitInteraction::MaxHealthOf(const APawn* Pawn)
{
	// The maximum is the Health in the pawn's class defaults, so damage to this pawn doesn't
	// change it. Without a pawn it is 0.
	const UObject* Defaults = Pawn ? const_cast<APawn*>(Pawn)->GetClass()->GetDefaultObject() : nullptr;
	return Defaults ? static_cast<const APawn*>(Defaults)->Health : 0;
}

UBOOL AEMedKitInteraction::IsReachable()
{
	AEMedKit* Kit = BoundKit();
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Kit || !Pawn || Kit->ItemCount == 0 || Kit->Items.Num() == 0) return 0;
	// On co-op maps a box centred 36 units out along the kit's own X axis must also pass the
	// pawn's point check.
	if (LevelInfo && LevelInfo->IsCoopMap() && !Pawn->PointCheck(LocalToWorld(FVector(36.f, 0.f, 0.f)), FVector(32.f, 32.f, 20.f), 1, 0))
		return 0;
	FVector HitLocation, HitNormal;
	// The line runs from a point 50 units before the kit to the pawn. Hitting nothing, or the pawn
	// itself, means the way is clear.
	AActor* Hit = Trace(HitLocation, HitNormal, Pawn->Location, LocalToWorld(FVector(50.f, 0.f, 0.f)), FVector(0.f, 0.f, 0.f), nullptr, 3, 0);
	return !Hit || Hit == Pawn;
}

void AEMedKitInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("MedKit"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AEMedKitInteraction::InitInteract(AController* User, BYTE Kind)
{
	// Tested before the base class is called, so a refused user leaves MedKitUser and his current
	// interaction as they were.
	if (!User || AtFullHealth(User->Pawn)) return;
	AEInteractObject::InitInteract(User, Kind);
	// Stored before the state change, because the actions that follow find their player through
	// MedKitUser and not through a parameter.
	MedKitUser = User;
	appSetCurrentInteraction(User, this);
	eventActorGotoState(User, MedKitState(), NAME_None);
}

void AEMedKitInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	AEMedKit* Kit = BoundKit();
	if (!User) return;
	// While stock remains, a hurt user with MedKitFlag set takes another item; otherwise the lid
	// closes first. A controller without that member is treated as if the flag were 0. An empty
	// kit releases the user at once.
	if (Kit && Kit->ItemCount != 0)
	{
		const BYTE* Flag = appScriptMemberSlot<BYTE>(User, TEXT("MedKitFlag"), UByteProperty::StaticClass());
		if (!AtFullHealth(User->Pawn) && Flag && *Flag)
			InteractInput(TEXT("ChooseAnimation"), 1, 0, 0, 1);
		else
			eventActorGotoState(User, MedKitState(), FName(TEXT("CloseDoor")));
		return;
	}
	User->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
}

INT AEMedKitInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)InputEvent;
	(void)Value;
	(void)Key;
	(void)bAutomatic;
	AEMedKit* Kit = BoundKit();
	if (!Kit) return 0;
	auto Is = [&](const TCHAR* Name) { return appStricmp(*Action, Name) == 0; };
	if (Is(TEXT("Open")) || Is(TEXT("Close")))
	{
		Kit->OpenLid(Is(TEXT("Open")));
		return 0;
	}
	UBOOL bChoose = Is(TEXT("ChooseAnimation"));
	// With the lid already open there is no door to animate, so the action falls through to the
	// choice of item.
	if (Is(TEXT("CheckDoor")))
	{
		if (Kit->IsLidClosed())
			eventActorGotoState(MedKitUser, MedKitState(), FName(TEXT("OpenDoor")));
		else
			bChoose = 1;
	}
	if (bChoose)
	{
		// Without an item, or without the syringe's slot, the plain pick is shown.
		const UBOOL bSyringe = Kit->Items.Num() > 0 && Kit->Items(0) && Kit->ItemSlots.IsValidIndex(MEDKIT_SyringeSlot) &&
			Kit->Items(0)->StaticMesh == Kit->ItemSlots(MEDKIT_SyringeSlot).Mesh;
		eventActorGotoState(MedKitUser, MedKitState(), FName(bSyringe ? TEXT("PickSyr") : TEXT("PickMed")));
		return 0;
	}
	if (Is(TEXT("GrabMedic")))
	{
		// Only what the box still holds can be taken out.
		if (Kit->Items.Num() == 0) return 0;
		// Taken before Remove(0), which shifts the next item into index 0.
		HeldMedic = Kit->Items(0);
		struct { AActor* Item; INT Rest[12]; } P{HeldMedic, {}};
		if (MedKitUser) MedKitUser->RaiseEvent(FName(TEXT("AttachObject")), &P);
		Kit->Items.Remove(0);
		// The floor matters because the stock tests compare with != 0: a count of -1 would pass as
		// a stocked kit.
		Kit->ItemCount = std::max(0, Kit->ItemCount - 1);
		bHealPending = 1;
		return 0;
	}
	if (Is(TEXT("ReplaceMedic")))
	{
		// The item in the hand is destroyed here; it left the kit's list in GrabMedic.
		if (HeldMedic && Level) Level->DestroyActor(HeldMedic);
		HeldMedic = nullptr;
		return 0;
	}
	if (Is(TEXT("Heal")))
	{
		APawn* Pawn = MedKitUser ? MedKitUser->Pawn : nullptr;
		// Each grab pays for one heal. A second Heal without another GrabMedic finds the flag
		// cleared and does nothing.
		if (!Pawn || !bHealPending) return 0;
		bHealPending = 0;
		const BYTE Difficulty = LevelInfo ? LevelInfo->MissionDifficulty : 0;
		const FLOAT Factor = Difficulty == 1 ? MEDKIT_EasyHeal : Difficulty == 3 ? MEDKIT_HardHeal : 1.f;
		// The fraction is cut off: 12.9 becomes 12, and a gain under 1 becomes 0 and heals
		// nothing.
		const INT Gain = appTruncToInt(static_cast<DOUBLE>(Kit->HealAmount) * Factor);
		// With 80 health, a gain of 50 and a maximum of 100, the 64-bit sum is 130 and the result
		// 100. The wide sum can't overflow before it is capped.
		const INT Max = MaxHealthOf(Pawn);
		// Healing never takes health away, and never goes past the maximum.
		if (Gain > 0 && Pawn->Health < Max) Pawn->Health = static_cast<INT>(std::min<SQWORD>(Max, static_cast<SQWORD>(Pawn->Health) + Gain));
	}
	return 0;
}

void AEMedKitInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (User) appSetCurrentInteraction(User, nullptr);
	MedKitUser = nullptr;
	bHealPending = 0;
	AEMedKit* Kit = BoundKit();
	// Destroying this interaction comes last, since nothing here may touch its members afterwards.
	if (Kit && Kit->ItemCount == 0 && Level) Level->DestroyActor(this);
}

void AEMedKitInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Owner) return;
	const FVector X = KitAxisX(Owner->Rotation);
	// For a collision radius of 20 the user stands 34 units out along X, turned back towards the
	// kit.
	appPlaceInteractionUser(this, UserPawn, Owner->Location + X * (1.7f * UserPawn->CollisionRadius), (-X).Rotation());
}
