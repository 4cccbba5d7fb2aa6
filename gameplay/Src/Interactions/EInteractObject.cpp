/*
 * Ties a usable spot in the world to its owner, tests whether its user can get at it, and reports
 * its use to the global manager. At begin play it takes its size from the owner and attaches to
 * it. InitInteract, Interact and StopInteract become a request, a lock and a release, but only for
 * a player controller whose own manager is linked to a global one. Script hears of all this
 * through the event methods, which pack their arguments into a struct for RaiseEvent. On
 * destruction outside the editor it withdraws itself from the managers, since they hold plain
 * pointers to it.
 */
#include "gameplay/Interactions/EInteractObject.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/GlobalInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"

IMPLEMENT_CLASS(AEInteractObject)
IMPLEMENT_CLASS(AECoopInteractObject)
IMPLEMENT_CLASS(AEGameplayColl)

namespace
{
	const UBOOL GInteractClassesInstalled = appInstallStaticClassAccessor(TEXT("AEInteractObject"), &AEInteractObject::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopInteractObject"), &AECoopInteractObject::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEGameplayColl"), &AEGameplayColl::StaticClass);

	// Queries that look for interactions; no other query ever meets one.
	constexpr DWORD InteractionQueryFlag = 0x800;
	// The owner's cylinder and this much more, when the designer left the class's size.
	constexpr FLOAT OwnerSizeMargin = 50.f;
	// The line checks of reachability: trace type 3, volumes included.
	constexpr INT ReachTraceType = 3;

	// The manager of a player controller linked to a global manager, else none.
	UEInteractionManager* LinkedManager(AController* User)
	{
		// Other controllers, and null, have no link here: their use still raises the script event
		// but never reaches the global manager.
		if (!Cast<APlayerController>(User)) return nullptr;
		UEInteractionManager* M = appInteractionManagerOf(User);
		return M && M->GlobalManager ? M : nullptr;
	}

	// Script reads these structs by address, so the order and types of the fields must match the
	// parameters of the script events.
	struct FSetupParms { INT bInitiator; AController* Partner; };
	struct FInitInteractParms { AController* User; BYTE Kind; };
	struct FGotoStateParms { AActor* Actor; FName State; FName Label; };
}

// The registered name and the offset come from one spelling, so they cannot drift apart.
#define INTERACT_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEInteractObject::StaticConstructor()
{
	const FNativeMember Members[] = {
		{INTERACT_MEMBER(Priority), NMK_Int},
		{INTERACT_MEMBER(InteractFlags), NMK_Int},
		{INTERACT_MEMBER(CoopKindMask), NMK_Byte},
		{INTERACT_MEMBER(CoopType), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECoopInteractObject::StaticConstructor()
{
	const FNativeMember Members[] = {
		{INTERACT_MEMBER(CoopFlags), NMK_Int},
		{INTERACT_MEMBER(PartnerState), NMK_Name},
		{INTERACT_MEMBER(VariantA), NMK_Int},
		{INTERACT_MEMBER(VariantB), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEInteractObject::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Without an owner the interaction keeps its own size and stands free.
	if (!Owner) return;
	// Radius and height are judged together: a change to either keeps both. An owner of radius 40
	// and height 80 gives 90 and 130.
	const AEInteractObject* Defaults = static_cast<const AEInteractObject*>(GetClass()->GetDefaultObject());
	// A size the designer chose stays; only the class's own is replaced by the owner's.
	if (Defaults && CollisionRadius == Defaults->CollisionRadius && CollisionHeight == Defaults->CollisionHeight)
		SetCollisionSize(Owner->CollisionRadius + OwnerSizeMargin, Owner->CollisionHeight + OwnerSizeMargin);
	SetBase(Owner, FVector(0, 0, 1), 1);
}

void AECoopInteractObject::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// VariantB is copied once, here; changing it later does not alter ActiveVariant through this
	// path.
	ActiveVariant = VariantB;
}

void AEInteractObject::OnDestroyActor()
{
	AActor::OnDestroyActor();
	// The whole actor list is searched because players other than UserController may have this
	// interaction listed too.
	if (GIsEditor || !Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i)))
			if (UEInteractionManager* M = appInteractionManagerOf(C)) M->RemoveInteraction(this);
	// The global manager must not keep it locked, pending or offered either.
	if (LevelInfo)
		if (UGlobalInteractionManager* G = Cast<UGlobalInteractionManager>(LevelInfo->InteractionManager)) G->Purge(this);
}

INT AEInteractObject::GetTraceCollisionMode(AActor* Other, DWORD TraceFlags)
{
	(void)TraceFlags;
	// The owner and pawns give 0 whatever their channel says. For the rest the channel's response
	// is shifted down by two: 3 becomes 1, while 2 and below become 0.
	if (!Other || Other == Owner || Other->HasFlag2(AF2_IsPawn)) return 0;
	const INT Response = static_cast<INT>(Other->ChannelResponse[ReachTraceType]) - 2;
	return Response > 0 ? Response : 0;
}

UPrimitive* AEInteractObject::GetCollisionPrimitiveFor(AActor* Other, DWORD TraceFlags, UBOOL& bOutFlag)
{
	// Two gates: the query must carry the flag, and the asker must qualify. A player pawn
	// qualifies at once; another actor needs both the channel 2 flag and a response above 1 there.
	if (!(TraceFlags & InteractionQueryFlag) || !Other) return nullptr;
	if (Other->HasFlag2(AF2_IsPlayerPawn) || (Other->HasFlag2(AF2_TracesChannel2) && Other->ChannelResponse[2] > 1))
		return AActor::GetCollisionPrimitiveFor(Other, TraceFlags, bOutFlag);
	return nullptr;
}

UBOOL AEInteractObject::IsReachable()
{
	// UserController must be set beforehand, or nothing is ever reachable.
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Pawn) return 0;
	FVector HitLocation, HitNormal;
	AActor* Hit = Trace(HitLocation, HitNormal, Pawn->Location, Location, FVector(0, 0, 0), nullptr, ReachTraceType, 1);
	if (!Hit || Hit == Pawn) return 1;
	// The second try aims at a higher point of the pawn, so a low obstacle that hides its centre
	// does not rule out the use. A collision height of 80 puts that point 56 above the centre.
	const FVector Upper = Pawn->LocalToWorld(FVector(0, 0, 0.7f * Pawn->CollisionHeight));
	Hit = Trace(HitLocation, HitNormal, Upper, Location, FVector(0, 0, 0), nullptr, ReachTraceType, 1);
	return !Hit || Hit == Pawn;
}

void AEInteractObject::AddInteractText(TArray<FInteractionText>& Out, const FString& Text, BYTE Kind)
{
	FInteractionText Line;
	Line.Text = Text;
	// The position is taken before the line is added: the third line gets kind 2.
	Line.Kind = Kind == INTERACT_KIND_OWN_POSITION ? static_cast<BYTE>(Out.Num()) : Kind;
	Out.AddItem(Line);
}

void AEInteractObject::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	FString Text = eventGetDescription();
	// InitInteract is later given a kind, not a text, so a line without a description is still
	// listed, as dashes.
	if (Text.Len() == 0) Text = TEXT("-----------");
	AddInteractText(Out, Text, INTERACT_KIND_OWN_POSITION);
}

void AEInteractObject::InitInteract(AController* User, BYTE Kind)
{
	// Script is told first and for every user, linked or not.
	eventInitInteract(User, Kind);
	UEInteractionManager* M = LinkedManager(User);
	if (!M) return;
	// Each bit of the mask stands for one kind: a mask of 5, binary 101, lets kinds 0 and 2
	// through and holds back kind 1.
	if (Kind >= INTERACT_KIND_ALWAYS_REPORTED || (CoopKindMask & (1u << Kind))) M->GlobalManager->RequestInteraction(M, this);
}

void AEInteractObject::Interact(AController* User)
{
	if (UEInteractionManager* M = LinkedManager(User)) M->GlobalManager->LockInteraction(M, this);
}

void AEInteractObject::StopInteract(AController* User)
{
	if (UEInteractionManager* M = LinkedManager(User)) M->GlobalManager->ReleaseInteraction(M, this);
}

void AEInteractObject::SetPriority(INT NewPriority)
{
	// A manager compares priorities only while adding, so a new value does not reorder a list by
	// itself. Collision is off during the change and comes back with the new value in place; an
	// interaction that was not colliding must not be switched on by this.
	if (IsCollidingActors())
	{
		SetCollision(0);
		Priority = NewPriority;
		SetCollision(1);
	}
	else
		Priority = NewPriority;
}

void AEInteractObject::WithdrawFrom(APawn* P)
{
	if (!P || !P->HasFlag2(AF2_IsPlayerPawn)) return;
	// A pawn may have lost its controller by now; the remembered user then tells whose list to
	// clean.
	AController* C = P->Controller ? P->Controller : UserController;
	if (!C) return;
	if (UEInteractionManager* M = appInteractionManagerOf(C)) M->RemoveInteraction(this);
	// With the user gone, IsReachable answers 0 and appInteractionFacing answers -2.
	UserController = nullptr;
}

FString AEInteractObject::eventGetDescription()
{
	// The event takes no arguments, so the struct holds just the slot for the result. It starts as
	// an empty string.
	struct { FString ReturnValue; } Parms;
	RaiseEvent(FName(TEXT("GetDescription")), &Parms);
	return Parms.ReturnValue;
}

void AEInteractObject::eventInitInteract(AController* User, BYTE Kind)
{
	FInitInteractParms Parms{User, Kind};
	RaiseEvent(FName(TEXT("InitInteract")), &Parms);
}

void AEInteractObject::eventSetup(INT bInitiator, AController* Partner)
{
	FSetupParms Parms{bInitiator, Partner};
	RaiseEvent(FName(TEXT("Setup")), &Parms);
}

void AEInteractObject::eventFailedCoopTimedInteraction() { RaiseEvent(FName(TEXT("FailedCoopTimedInteraction"))); }

void AEInteractObject::eventActorGotoState(AActor* Actor, FName State, FName Label)
{
	FGotoStateParms Parms{Actor, State, Label};
	RaiseEvent(FName(TEXT("ActorGotoState")), &Parms);
}
