// The lock-picking rig: its tools on their bones, the attempt's values and
// the lock its interaction works on.
#include "gameplay/Objects/EPickLockSystem.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/HandCuffs.h"
#include "gameplay/Objects/RetinalScanner.h"

IMPLEMENT_CLASS(AEPickLockSystem)

namespace
{
	const UBOOL GPickLockSystemInstalled = appInstallStaticClassAccessor(TEXT("AEPickLockSystem"), &AEPickLockSystem::StaticClass);

	// How much of a pick shows: the player sees through it to the pins.
	constexpr FLOAT PICK_OPACITY = 0.7f;
	// Bit of the effect flags the picks carry while shown.
	constexpr BYTE PICK_EFFECT_FLAG = 0x1;
	// The sound kind of the start sound on the user's pawn.
	constexpr BYTE START_SOUND_KIND = 3;
}

void AEPickLockSystem::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PickState"), CPP_PROPERTY_OFFSET(PickState), NMK_Int},
		{TEXT("User"), CPP_PROPERTY_OFFSET(User), NMK_Object, 1, AController::StaticClass()},
		{TEXT("LockValue5"), CPP_PROPERTY_OFFSET(LockValue5), NMK_Int},
		{TEXT("RigOptions"), CPP_PROPERTY_OFFSET(RigOptions), NMK_Int},
		{TEXT("StartSound"), CPP_PROPERTY_OFFSET(StartSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPickLockSystem::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	for (INT i = 0; i < ToolParts.Num(); ++i) AttachPart(ToolParts(i), 1);
}

void AEPickLockSystem::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	for (INT i = 0; i < ToolParts.Num(); ++i)
	{
		if (ToolParts(i).Actor && Level) Level->DestroyActor(ToolParts(i).Actor);
		ToolParts(i).Actor = nullptr;
	}
}

void AEPickLockSystem::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	if (!GTheEngine || !GTheEngine->IsLocalCoop()) return;
	RelativeLocation = FVector(150.f, 53.7f, 10.f);
	RelativeRotation = FRotator(500, -6500, 0);
}

void AEPickLockSystem::AttachPart(FToolPart& Part, UBOOL bShowMesh)
{
	if (!Part.Actor)
	{
		if (!Level) return;
		Part.Actor = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1);
		if (!Part.Actor) return;
	}
	Part.Actor->SetCollision(0);
	Part.Actor->StaticMesh = bShowMesh ? Part.Mesh : nullptr;
	if (AEGameplayObject* Object = Cast<AEGameplayObject>(Part.Actor)) Object->LockStepFlags &= ~GLF_LockStepCheck;
	AttachToBone(Part.Actor, Part.Bone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
}

AEInteractObject* AEPickLockSystem::GetRigInteraction() const
{
	return Cast<AEInteractObject>(InteractionZone);
}

void AEPickLockSystem::StartPicking(AController* InUser, AActor* Lock, const INT (&Values)[PICK_LOCK_VALUE_COUNT], UBOOL bShow)
{
	User = InUser;
	// The user goes on through the rig's own interaction, whatever brought him here (a door, handcuffs, a lock).
	if (InUser && GetRigInteraction()) appSetCurrentInteraction(InUser, GetRigInteraction());
	for (INT i = 0; i < 4; ++i) LockValues[i] = Values[i];
	LockValue5 = Values[4];
	RigOptions = bShow ? (RigOptions | PRO_ShowPicks) : (RigOptions & ~PRO_ShowPicks);
	PickState = PICK_STATE_PICKING;
	AttachPart(PickPart1, bShow);
	AttachPart(PickPart2, (RigOptions & PRO_ShowPicks) != 0);
	for (FToolPart* Pick : {&PickPart1, &PickPart2})
	{
		if (!Pick->Actor) continue;
		Pick->Actor->Opacity = PICK_OPACITY;
		if (AEGameplayObject* Object = Cast<AEGameplayObject>(Pick->Actor)) Object->EffectFlags |= PICK_EFFECT_FLAG;
	}
	// The interaction unlocks the first kind the lock is of; a lock of no known kind it does not learn.
	if (AEPickLockInteraction* Pick = Cast<AEPickLockInteraction>(GetRigInteraction()); Pick && Lock)
	{
		if (AEBaseDoor* Door = Cast<AEBaseDoor>(Lock)) Pick->PickDoor = Door;
		else if (Lock->HasFlag2(PICK_LOCKABLE_OBJECT)) Pick->PickLockable = Lock;
		else if (Lock->IsA(AEHandCuffs::StaticClass())) Pick->PickHandCuffs = Lock;
		else if (Lock->IsA(AEDualLock::StaticClass())) Pick->PickDualLock = Lock;
	}
	if (StartSound && InUser && InUser->Pawn) appActorPlaySound(InUser->Pawn, StartSound, START_SOUND_KIND);
}
