#include "MapNpcs.h"

#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Goals/Goal.h"
#include "engine/Level/InfoPoint.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Rules/GameScriptClasses.h"
#include "MapGuardClasses.h"
#include "MapStaticMeshes.h"

#include "gameplay/Inventory/EWeapon.h"

namespace
{
	constexpr BYTE DrawAsMesh = 2;
	constexpr BYTE DrawsItsStaticMesh = 8;

	bool PlacePatrol(ULevel* Level, FName PathName, const FirstMap::FPatrolStop* Stops, INT StopCount, FString& Error)
	{
		for (INT Index = 0; Index < StopCount; ++Index)
		{
			const FirstMap::FPatrolStop& Stop = Stops[Index];
			AEInfoPoint* Point = Cast<AEInfoPoint>(Level->SpawnActor(AEInfoPoint::StaticClass(), NAME_None, Stop.Location, FRotator(0, Stop.Yaw, 0)));
			if (!Point)
			{
				Error = TEXT("a patrol point found no room");
				return false;
			}
			Point->PointFlags2 |= IPF2_PatrolPoint;
			Point->PatrolPathName = PathName;
			Point->PatrolIndex = Index;
			Point->bPatrolLoop = 1;
			Point->PatrolWaitTime = Stop.WaitTime;
		}
		return true;
	}
}

AEAIManager* appPlaceAIManager(ULevel* Level, const FVector& At, FString& Error)
{
	AEAIManager* Manager = Cast<AEAIManager>(Level->SpawnActor(AEAIManager::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	if (!Manager)
	{
		Error = TEXT("the AI manager could not be placed");
		return nullptr;
	}
	Manager->EnsureSubManagers();
	return Manager;
}

AEAIController* appPlaceGuard(ULevel* Level, const FVector& Start, INT Yaw, FName PatrolName, const FirstMap::FPatrolStop* Stops, INT StopCount,
	FString& Error)
{
	UClass* BodyClass = appGuardClass(Level->GetOuter(), GUARD_BODY_CLASS, Error);
	UClass* MindClass = appGuardClass(Level->GetOuter(), GUARD_MIND_CLASS, Error);
	if (!BodyClass || !MindClass) return nullptr;
	AEAIPawn* Npc = Cast<AEAIPawn>(Level->SpawnActor(BodyClass, NAME_None, Start, FRotator(0, Yaw, 0)));
	if (!Npc)
	{
		Error = TEXT("a guard found no room");
		return nullptr;
	}
	// A guard's eyes: a cone 70 degrees each side and 35 up and down, 2500 units deep,
	// its head turning 70 degrees either way; it walks at the pace of its locomotion types.
	Npc->NPCSightHalfAngleH = 70.f;
	Npc->NPCSightHalfAngleV = 35.f;
	Npc->NPCSightRadius = 2500.f;
	Npc->LookLimit = 70.f;
	Npc->WideLookYawLimit = 100.f;
	Npc->IdleAnim = FName(TEXT("Idle"));
	Npc->WalkAnim = FName(TEXT("Walk"));
	Npc->RunAnim = FName(TEXT("Run"));
	Npc->CrouchIdleAnim = FName(TEXT("CrouchIdle"));
	Npc->CrouchWalkAnim = FName(TEXT("CrouchWalk"));
	Npc->CrouchRunAnim = FName(TEXT("CrouchRun"));
	// It walks its patrol when nothing else is asked of it.
	Npc->InitialGoalType = GOAL_Patrol;
	Npc->InitialGoalTag = PatrolName;
	if (!PlacePatrol(Level, PatrolName, Stops, StopCount, Error)) return nullptr;
	// The body the player's pawn wears, when the game's package was made first (the content tool makes it so).
	if (USkeletalMesh* Body = FindObject<USkeletalMesh>(FindObject<UPackage>(nullptr, GAME_SCRIPT_PACKAGE), TEXT("PlayerBody")))
	{
		Npc->Mesh = Body;
		Npc->DrawType = DrawAsMesh;
	}

	// Its mind: the map stores who drives whom; the goals and the body's link
	// are made when the level plays.
	AEAIController* Mind = Cast<AEAIController>(Level->SpawnActor(MindClass, NAME_None, Start, FRotator(0, Yaw, 0)));
	if (!Mind)
	{
		Error = TEXT("a guard got no controller");
		return nullptr;
	}
	Mind->Pawn = Npc;
	Npc->Controller = Mind;
	Npc->AIController = Mind;
	return Mind;
}

bool appArmGuard(AEAIController* Mind, FString& Error)
{
	AEAIPawn* Npc = Mind ? Cast<AEAIPawn>(Mind->Pawn) : nullptr;
	ULevel* Level = Npc ? Npc->Level : nullptr;
	if (!Level)
	{
		Error = TEXT("a guard to arm has no body in a level");
		return false;
	}
	UClass* Class = appGuardClass(Level->GetOuter(), GUARD_WEAPON_CLASS, Error);
	if (!Class) return false;
	const FRotator Facing(0, Npc->Rotation.Yaw, 0);
	const FVector Ahead = Facing.Vector();
	const FVector Side(-Ahead.Y, Ahead.X, 0.f);
	const FVector& Hold = FirstMap::GuardRifleHold;
	const FVector At = Npc->Location + Ahead * Hold.X + Side * Hold.Y + FVector(0.f, 0.f, Hold.Z);
	AEWeapon* Rifle = Cast<AEWeapon>(Level->SpawnActor(Class, NAME_None, At, Facing, nullptr, 1));
	if (!Rifle)
	{
		Error = TEXT("a guard's rifle could not be placed");
		return false;
	}
	UStaticMesh* Mesh = FindObject<UStaticMesh>(Level->GetOuter(), TEXT("GuardRifleBox"));
	if (!Mesh) Mesh = appBuildCrateMesh(Level->GetOuter(), TEXT("GuardRifleBox"), FirstMap::GuardRifleHalfSize, Error);
	if (!Mesh) return false;
	// Carried, it neither blocks nor is hit: the shots leave from its holder's eyes.
	Rifle->SetCollision(0);
	Rifle->StaticMesh = Mesh;
	Rifle->SetDrawType(DrawsItsStaticMesh);
	Rifle->ItemName = TEXT("GuardRifle");
	Rifle->ItemFlags |= IIF_HandItem;
	FFireMode Mode;
	Mode.Damage = FirstMap::GuardRifleDamage;
	Mode.Momentum = FirstMap::GuardRifleMomentum;
	// The shoot goal picks single shots or bursts; both fire the same round.
	Rifle->FireModes.AddItem(Mode);
	Rifle->FireModes.AddItem(Mode);
	Rifle->HolderController = Mind;
	Rifle->SetOwner(Npc);
	Rifle->SetBase(Npc);
	Npc->PrimaryWeapon = Rifle;
	Npc->ArmedItem = Rifle;
	return true;
}

bool appPlaceFirstMapNpcs(ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	// The level's one AI manager: the NPCs' events, turns and goals go through it.
	if (!appPlaceAIManager(Level, NpcStart, Error)) return false;
	AEAIController* Patrolling =
		appPlaceGuard(Level, NpcStart, NpcYaw, FName(PatrolPathName), PatrolStops, static_cast<INT>(ARRAY_COUNT(PatrolStops)), Error);
	if (!Patrolling || !appArmGuard(Patrolling, Error)) return false;
	AEAIController* Posted = appPlaceGuard(Level, PostGuardStart, PostGuardYaw, NAME_None, nullptr, 0, Error);
	return Posted && appArmGuard(Posted, Error);
}
