// AI volumes: the directional gate of an AI zone, which side of it an actor
// stands on, and the links the volume keeps.
#include "engine/Level/AIZone.h"

#include "ActorNativeSupport.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Strings.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

// Splits space by the plane through the volume's location, facing along its rotation, and reports
// to the linked AIZone which side an actor is on. NotifyPlayerSide passes on a player's side and
// AdoptPawn claims a member pawn for the zone; script reaches both through the natives at the end.
// Without an AIZone both do nothing.
IMPLEMENT_CLASS(AEAIVolume)

namespace
{
	const UBOOL GEAIVolumeInstalled = appInstallStaticClassAccessor(TEXT("AEAIVolume"), &AEAIVolume::StaticClass);

// The member's spelling becomes its registered name, so renaming a member renames the property.
#define AI_VOLUME_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

void AEAIVolume::StaticConstructor()
{
	const FNativeMember Members[] = {
		{AI_VOLUME_MEMBER(LinkedActor), NMK_Object, 1, AActor::StaticClass()},
		{AI_VOLUME_MEMBER(GroupName), NMK_Name},
		{AI_VOLUME_MEMBER(AIZone), NMK_Object, 1, AEAIZone::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEAIVolume::IsOnInside(const AActor* Actor) const
{
	// On the plane counts as inside.
	const FVector ToActor = (Actor->Location - Location).SafeNormal();
	// The dot product is positive in front of the plane and negative behind it; height and
	// distance along the plane do not matter.
	return (ToActor | Rotation.Vector()) >= 0.f;
}

void AEAIVolume::NotifyPlayerSide(AActor* Actor)
{
	if (!Actor || !AIZone) return;
	AIZone->SetPlayerInside(IsOnInside(Actor), Actor);
}

void AEAIVolume::AdoptPawn(AActor* Actor)
{
	APawn* Pawn = Cast<APawn>(Actor);
	// Only a pawn already listed in the zone is adopted; this never adds one.
	if (!Pawn || !AIZone || !IsOnInside(Pawn) || !AIZone->Pawns.ContainsItem(Pawn)) return;
	Pawn->AIZone = AIZone;
}

void AEAIVolume::PostLoad()
{
	if (AIZone) VolumePriority = 1;
	APhysicsVolume::PostLoad();
}

void AEAIVolume::OnDestroyActor()
{
	APhysicsVolume::OnDestroyActor();
	if (AIZone) AIZone->RemoveActor(this);
}

// Returns the link held before the call, whether or not it matched Old.
AActor* AEAIVolume::ReplaceLink(AActor* Old, AActor* New)
{
	AActor* Previous = LinkedActor;
	if (LinkedActor == Old) LinkedActor = New;
	return Previous;
}

UBOOL AEAIVolume::MatchesGroupPrefix(const FString& Text)
{
	if (GroupName == NAME_None) return 0;
	const FString Group(*GroupName);
	if (Group.Len() == 0) return 0;
	// Compares without case: "alp" matches a group "Alpha", "alphabet" does not, and an empty text
	// matches every named group.
	return appStricmp(*Group.Left(Text.Len()), *Text) == 0;
}

// --- Script natives -------------------------------------------------------------

static void intAEAIVolumeexecNotifyPlayerSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	if (AEAIVolume* Volume = NativeSelf<AEAIVolume>(Self, Stack)) Volume->NotifyPlayerSide(Cast<AActor>(Actor));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIVolumeexecNotifyPlayerSide, 2260)

static void intAEAIVolumeexecAdoptPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	if (AEAIVolume* Volume = NativeSelf<AEAIVolume>(Self, Stack)) Volume->AdoptPawn(Cast<AActor>(Actor));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIVolumeexecAdoptPawn, 2266)

FNativeSymbol GAIVolumeNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AEAIVolume, NotifyPlayerSide)
	ACTOR_NATIVE_SYMBOL(AEAIVolume, AdoptPawn)
	{nullptr, nullptr},
};
