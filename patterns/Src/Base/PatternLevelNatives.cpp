// The pattern's script natives that act on the level around its characters:
// actors found by tag, the level's door switches and patterns, the player's camera; reached
// by index only, each reading its parameters in order.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "game/Zones/EZoneInfo.h"

namespace
{
	// Enough to kill anything the game's damage handlers know.
	constexpr INT KillDamage = 2000;
	constexpr INT KillDamageType = 8;

	// Only pawns carry health: an actor without it counts as neither dead nor alive.
	APawn* LivingBody(AActor* A) { return Cast<APawn>(A); }
}

void AEPattern::KillActorByTag(FName Tag, FName GuardTag)
{
	// A guard that is already down means the scene this kill belongs to is over.
	if (GuardTag != NAME_None)
		if (const APawn* Guard = LivingBody(FindActorByTag(GuardTag)); Guard && Guard->Health < 1) return;
	AActor* Victim = FindActorByTag(Tag);
	const APawn* Body = LivingBody(Victim);
	// The dead are not killed twice: their death handlers would run again.
	if (!Body || Body->Health < 1) return;
	FTakeDamageParms Parms;
	Parms.Damage = KillDamage;
	Parms.DamageType = KillDamageType;
	appRaiseTakeDamage(Victim, Parms);
}

static void intAEPatternexecKillActorByTag(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Tag)
	P_GET_OPT(FName, GuardTag, NAME_None)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->KillActorByTag(Tag, GuardTag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecKillActorByTag, 2252)

void AEPattern::ShakePlayerCamera(INT Amplitude, INT Speed, INT Decay)
{
	// Only a player's controller has a camera to shake; an NPC in the player's slot has none.
	AEPlayerController* Player = Cast<AEPlayerController>(PlayerCharacter);
	if (Player && Player->PlayerCam) Player->PlayerCam->StartRollShake(Amplitude, Speed, Decay, 0);
}

void AEPattern::EndMission(INT A, INT B)
{
	if (!Cast<APlayerController>(PlayerCharacter)) return;
	struct { INT A; INT B; } Parms{A, B};
	if (!LevelInfo || !LevelInfo->IsCoopMap())
	{
		PlayerCharacter->RaiseEvent(FName(TEXT("EndMission")), &Parms);
		return;
	}
	for (AController* C = LevelInfo->FirstController; C; C = C->NextController)
		if (Cast<APlayerController>(C))
		{
			C->RaiseEvent(FName(TEXT("EndMissionCoop")), &Parms);
			return;
		}
}

static void intAEPatternexecEndMission(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A)
	P_GET(INT, B)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->EndMission(A, B);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecEndMission, 2238)

static void intAEPatternexecShakePlayerCamera(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Amplitude)
	P_GET(INT, Speed)
	P_GET(INT, Decay)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->ShakePlayerCamera(Amplitude, Speed, Decay);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecShakePlayerCamera, 2236)

static void intAEPatternexecApplyDoorSwitch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Key)
	P_FINISH
	// Doors the switch names move as well: the pattern opens the way for its characters in view of the player.
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object); P && P->LevelInfo) P->LevelInfo->ApplyDoorSwitch(Key, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecApplyDoorSwitch, 2267)

static void intAEPatternexecSetZoneFog(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Tag)
	FSetDistanceFogParms Fog;
	for (FLOAT& Value : Fog.Values)
	{
		P_GET(FLOAT, V)
		Value = V;
	}
	P_FINISH
	AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object);
	// Only the game's zones know their fog; another actor under the tag is left alone.
	if (AEZoneInfo* Zone = P ? Cast<AEZoneInfo>(P->FindActorByTag(Tag)) : nullptr) Zone->eventSetDistanceFog(Fog);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetZoneFog, 2332)

void AEPattern::SendPatternEvent(FName Key, FName Label, AController* Player)
{
	if (!LevelInfo) return;
	// The level's patterns take their player from the instigating pawn; only a player's counts.
	APawn* Instigator = Cast<APlayerController>(Player) ? Player->Pawn : nullptr;
	LevelInfo->SendPatternLabel(Key, Label, Instigator);
}

static void intAEPatternexecSendPatternEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Key)
	P_GET(FName, Label)
	P_GET(UObject*, Player)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->SendPatternEvent(Key, Label, Cast<AController>(Player));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSendPatternEvent, 1437)

void AEPattern::ShutDown()
{
	if (PatternFlags & PTF_ShutDown) return;
	PatternFlags |= PTF_ShutDown;
	APawn* Body = Controller ? Controller->Pawn : nullptr;
	if (!Body) return;
	if (AEPawn* Npc = Cast<AEPawn>(Body)) Npc->DropAttachedTools(1);
	if (Body->Level && Body->Level->Services) Body->Level->Services->StopActorSounds(Body);
}

static void intAEPatternexecShutDown(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->ShutDown();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecShutDown, 2226)

UBOOL AEPattern::IsPointOnOwnerMesh(const FVector& Point) const
{
	if (!Controller || !Controller->Pawn || !Controller->NavMesh) return 0;
	INT Triangle = -1;
	FVector Dropped;
	return Controller->NavMesh->FindTriangle(Controller->GetNavMeshBaseName(), Point, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL) && Triangle >= 0;
}

static void intAEPatternexecIsPointOnOwnerMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	const AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object);
	P_RESULT(UBOOL, P ? P->IsPointOnOwnerMesh(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsPointOnOwnerMesh, 2339)

UBOOL AEPattern::FindNavPointNear(const AActor* A, FVector& Out) const
{
	// Raised by a body's half height so an actor standing on the floor finds the triangle under it.
	constexpr FLOAT Raise = 35.f;
	// A mesh point farther than this is beyond the actor's reach; what is found stands a little above the mesh.
	constexpr FLOAT Reach = 70.f;
	constexpr FLOAT Lift = 10.f;
	if (!A || !Controller || !Controller->Pawn || !Controller->NavMesh) return 0;
	const UENavMesh* Mesh = Controller->NavMesh;
	const FName Mask = Controller->GetNavMeshBaseName();
	const FVector Raised = A->Location + FVector(0.f, 0.f, Raise);
	INT Triangle = -1;
	FVector Dropped;
	if (Mesh->FindTriangle(Mask, Raised, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL) && Triangle >= 0)
	{
		Out = Raised;
		return 1;
	}
	FVector Nearest(0.f, 0.f, 0.f);
	Mesh->FindNearestTriangle(Mask, Raised, Triangle, &Nearest, NAV_EXCLUDE_USUAL, -1, 0, 0);
	if (Nearest.IsZero() || (Nearest - A->Location).Size() >= Reach) return 0;
	Out = Nearest + FVector(0.f, 0.f, Lift);
	return 1;
}

static void intAEPatternexecFindNavPointNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Near)
	P_GET_REF(FVector, Out)
	P_FINISH
	const AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object);
	P_RESULT(UBOOL, P ? P->FindNavPointNear(Cast<AActor>(Near), Out) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecFindNavPointNear, 3487)

void AEPattern::SendEventToPawn(APawn* Pawn, const FAIEvent& Event)
{
	if (!Pawn || !Pawn->HasFlag2(AF2_IsAIPawn)) return;
	AEAIController* C = Cast<AEAIController>(Pawn->Controller);
	if (C && C->AIManager) C->AIManager->SendAIEvent(C, Event);
}

static void intAEPatternexecSendEventToPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(UObject*, Pawn)
	P_GET_REF(FAIEvent, Event)
	P_FINISH
	// The script's record stays as it was: the delivery stamps its own copy.
	AEPattern::SendEventToPawn(Cast<APawn>(Pawn), FAIEvent(Event));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSendEventToPawn, 2262)

APawn* AEPattern::FindPatternPawnNear(const AActor* A) const
{
	if (!LevelInfo) return nullptr;
	const TArray<AEAIZone*>& Zones = LevelInfo->AIZones;
	for (INT z = 0; z < Zones.Num(); ++z)
	{
		const AEAIZone* Zone = Zones(z);
		if (!Zone || !(Zone->ZoneFlags & AIZF_PlayerInside)) continue;
		for (INT i = 0; i < Zone->Pawns.Num(); ++i)
		{
			AEAIPawn* Npc = Cast<AEAIPawn>(Zone->Pawns(i));
			if (!Npc || Npc->IsCulled()) continue;
			AEAIController* Mind = Cast<AEAIController>(Npc->AIController);
			// A body held by a player goes where the player takes it.
			if (!Mind || Mind->IsHeldByPlayer()) continue;
			const AEPattern* Theirs = dynamic_cast<const AEPattern*>(Mind->Pattern);
			FVector Ignored;
			if (Theirs && Theirs->FindNavPointNear(A, Ignored)) return Npc;
		}
	}
	return nullptr;
}

static void intAEPatternexecFindPatternPawnNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Near)
	P_FINISH
	const AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object);
	P_RESULT(APawn*, P ? P->FindPatternPawnNear(Cast<AActor>(Near)) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecFindPatternPawnNear, 3495)

void AEPattern::SendCharacterEvent(INT Index, BYTE Code, FName Tag)
{
	AEAIController* C = GetNpcCharacter(Index);
	if (!C || !C->AIManager) return;
	if (IsCharacterCulled(C)) return;
	AActor* About = FindActorByTag(Tag);
	if (!About) return;
	FAIEvent& Record = C->EventRecord;
	Record.Code = Code;
	Record.Other = About;
	Record.Location = About->Location;
	if (Code == AIEVENT_EnemySpotted)
		if (FNpcKnowledge* Knows = C->Knowledge(); Knows && Knows->Enemy)
		{
			Knows->RefreshActorRecord(Knows->Enemy, 0, 1, 0, 0);
			Record.Subject = Knows->Enemy;
		}
	C->AIManager->SendAIEvent(C, Record);
}

static void intAEPatternexecSendCharacterEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(BYTE, Code)
	P_GET(FName, Tag)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->SendCharacterEvent(Index, Code, Tag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSendCharacterEvent, 2333)
