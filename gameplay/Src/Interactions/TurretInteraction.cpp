/*
 * Works a turret through its console: switching it on or off, changing which targets it notices,
 * or starting a hack. InitInteract hands a hack straight to the level info; for the other kinds it
 * stores TurretKind and sends the user to the keyboard state. Interact later reads TurretKind to
 * decide what to do to the turret, so the value must survive between the two calls.
 */
#include "gameplay/Interactions/TurretInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/Turret.h"
#include "gameplay/Objects/TurretConsole.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AETurretInteraction)

namespace
{
	const UBOOL GTurretInteractionInstalled = appInstallStaticClassAccessor(TEXT("AETurretInteraction"), &AETurretInteraction::StaticClass);

	FVector ConsoleAxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }
}

void AETurretInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("TurretConsole"), CPP_PROPERTY_OFFSET(TurretConsole), NMK_Object, 1, AETurretConsole::StaticClass()},
		{TEXT("TurretKind"), CPP_PROPERTY_OFFSET(TurretKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AETurretInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	TurretConsole = Cast<AETurretConsole>(Owner);
}

// Looked up afresh on each call, so a changed link on the console takes effect at once. Callers
// must expect null.
AEBaseTurret* AETurretInteraction::Turret() const { return TurretConsole ? TurretConsole->ControlledTurret : nullptr; }

void AETurretInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TurretActDeact"), TEXT("HUD")), TUU_Toggle);
	// A console with a nonzero hack level offers the hack in place of the friend-or-foe row.
	if (TurretConsole && TurretConsole->HackLevel != 0)
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TurretHack"), TEXT("HUD")), TUU_Hack);
	else
	{
		const AEBaseTurret* T = Turret();
		// The row names the change, not the present state: a turret that notices any target has
		// identification off, so the text offers to turn it on. Without a turret the row offers to
		// turn it off.
		const UBOOL bIdentifyOff = T && T->NoticeCategory == TURRET_AnyTargetCategory;
		AddInteractText(Out, Localize(TEXT("Interaction"), bIdentifyOff ? TEXT("TurretIFFOn") : TEXT("TurretIFFOff"), TEXT("HUD")), TUU_FriendOrFoe);
	}
}

void AETurretInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (!User) return;
	appSetCurrentInteraction(User, this);
	if (Kind == TUU_Hack)
	{
		ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
		if (Info) Info->StartHacking(Cast<APlayerController>(User), TurretConsole, 0);
		// Returns before TurretKind is written, so a hack leaves the earlier kind in place.
		return;
	}
	TurretKind = Kind;
	if (Cast<APlayerController>(User)) appSetReturnLabel(User, FName(TEXT("Turret")));
	eventActorGotoState(User, FName(TEXT("s_keyboard")), NAME_None);
}

void AETurretInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	APawn* Pawn = User ? User->Pawn : nullptr;
	// The console is triggered even when no turret is linked to it.
	if (TurretConsole) TurretConsole->eventTrigger(this, Pawn);
	AEBaseTurret* T = Turret();
	if (!T) return;
	if (TurretKind == TUU_Toggle)
		T->eventTrigger(this, Pawn, FName(TEXT("CONSOLE_Toggle")));
	else if (TurretKind == TUU_FriendOrFoe)
	{
		// The category changes first, so that the registration which follows works with the new
		// value.
		T->NoticeCategory = ToggledCategory(T->NoticeCategory);
		T->RegisterWithChanges();
	}
}

void AETurretInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Owner) return;
	const FVector X = ConsoleAxisX(Owner->Rotation);
	FVector Target = Owner->Location + X * (TURRET_ConsoleStandOff * UserPawn->CollisionRadius);
	// Keeps the user's own height, so the placement moves the pawn sideways and not up or down to
	// the console's origin.
	Target.Z = UserPawn->Location.Z;
	appPlaceInteractionUser(this, UserPawn, Target, (-X).Rotation());
}
