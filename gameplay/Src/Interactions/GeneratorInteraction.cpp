/*
 * Offers two uses of a generator, toggling it and piercing it, to a user standing in front.
 * InitInteract stores the chosen kind, which Interact and StopInteract then go by. A switch is
 * carried out at once, while a pierce only sends the user into a state, and the damage waits for a
 * later call of Interact. Interact always ends in StopInteract, which frees the user and after a
 * pierce destroys the interaction.
 */
#include "gameplay/Interactions/GeneratorInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Objects/Generator.h"

IMPLEMENT_CLASS(AEGeneratorInteraction)

namespace
{
	const UBOOL GGeneratorInteractionInstalled =
		appInstallStaticClassAccessor(TEXT("AEGeneratorInteraction"), &AEGeneratorInteraction::StaticClass);

	// Turns a direction from the space of R into the world; no location is added.
	FVector GeneratorAxis(const FRotator& R, const FVector& Local) { return Local.TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }
}

void AEGeneratorInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Generator"), CPP_PROPERTY_OFFSET(Generator), NMK_Object, 1, AEGenerator::StaticClass()},
		{TEXT("GeneratorKind"), CPP_PROPERTY_OFFSET(GeneratorKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGeneratorInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// An owner of another class leaves this null: the interaction is then never reachable and
	// Interact touches no generator.
	Generator = Cast<AEGenerator>(Owner);
}

UBOOL AEGeneratorInteraction::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Generator || !Pawn) return 0;
	FVector Flat = Pawn->Location - Generator->Location;
	// Height is dropped so that only the side the pawn stands on counts.
	Flat.Z = 0.f;
	// The front is the generator's negative Y side, the same side on which SetPawnPosition places
	// the user.
	const FVector Front = -GeneratorAxis(Generator->Rotation, FVector(0.f, 1.f, 0.f));
	// A cosine limit of 0.5, for instance, would admit 60 degrees to either side. This cheap test
	// comes before the line checks of the base.
	if (!((Flat.SafeNormal() | Front) >= GENERATOR_FrontCosine)) return 0;
	return AEInteractObject::IsReachable();
}

void AEGeneratorInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	// The kinds are given outright instead of by position, because InitInteract compares them with
	// these constants.
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("GeneratorSwitch"), TEXT("HUD")), GU_Switch);
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("GeneratorPierce"), TEXT("HUD")), GU_Pierce);
}

void AEGeneratorInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (!User) return;
	appSetCurrentInteraction(User, this);
	// Must be stored before Interact is called below, since Interact chooses its action by it.
	GeneratorKind = Kind;
	if (Kind == GU_Pierce)
	{
		// No damage is done yet; the kind stays stored for the Interact that follows.
		eventActorGotoState(User, FName(TEXT("s_PierceObject")), NAME_None);
		return;
	}
	if (Kind != GU_Switch) return;
	struct { AEInteractObject* Interaction; } P{this};
	User->RaiseEvent(FName(TEXT("NotifySwitchObject")), &P);
	Interact(User);
}

void AEGeneratorInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	APawn* Pawn = User ? User->Pawn : nullptr;
	// Toggling works without a pawn, but a pierce needs one as the instigator of the damage.
	if (Generator && GeneratorKind == GU_Switch)
		Generator->eventTrigger(this, Pawn, FName(TEXT("Toggle")));
	else if (Generator && GeneratorKind == GU_Pierce && Pawn)
	{
		FTakeDamageParms P;
		P.Instigator = Pawn;
		// The generator's own location stands in as the hit point when the user has no tool.
		P.HitLocation = Generator->Location;
		P.DamageType = GENERATOR_PierceDamageType;
		AActor* const* Tool = appScriptMemberSlot<AActor*>(User, TEXT("PierceTool"), UObjectProperty::StaticClass());
		if (Tool && *Tool)
		{
			const FVector X = GeneratorAxis((*Tool)->Rotation, FVector(1.f, 0.f, 0.f));
			FName Bone;
			// The line runs along the tool's forward axis from 10 behind it to 30 ahead. For a
			// tool at X 100 facing along X that is 90 to 130. The trace writes its hit straight
			// into the damage parameters.
			Pawn->TraceBone(Bone, P.HitLocation, P.HitNormal, (*Tool)->Location + X * 30.f, (*Tool)->Location - X * 10.f, nullptr, 0, 0);
		}
		appRaiseTakeDamage(Generator, P);
	}
	// Must stay last: after a pierce this call destroys the interaction.
	StopInteract(User);
}

void AEGeneratorInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (User) appSetCurrentInteraction(User, nullptr);
	// A pierced generator is broken for good: nothing is left to offer.
	if (GeneratorKind == GU_Pierce && Level && !IsPendingDelete()) Level->DestroyActor(this);
}

void AEGeneratorInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Generator) return;
	const FVector X = GeneratorAxis(Generator->Rotation, FVector(1.f, 0.f, 0.f));
	const FVector Y = GeneratorAxis(Generator->Rotation, FVector(0.f, 1.f, 0.f));
	const UBOOL bNpc = AEWeapon::IsNpcPawn(UserPawn);
	const FLOAT F = Generator->CollisionRadius + (bNpc ? GENERATOR_NpcStandOff : 0.f);
	const FLOAT R = UserPawn->CollisionRadius;
	// The user stands in front with both radii between the centres, shifted sideways by its own
	// radius. A generator of radius 40 and a player of radius 20 give 60 out and 20 along X; an
	// NPC stands further out by its stand-off.
	FVector Target = Generator->Location - Y * (F + R) + X * R;
	if (bNpc) Target.Z = Generator->Location.Z + UserPawn->CollisionHeight;
	// Facing along Y turns the user from the front side towards the generator.
	appPlaceInteractionUser(this, UserPawn, Target, Y.Rotation());
}
