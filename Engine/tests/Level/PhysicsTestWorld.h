// A box room for the movement physics tests: the fake level's floor and boxes,
// a physics volume, and walking pawns with a controller that can veto walls.
#pragma once

#include "ActorTestFixtures.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"

#include <cstring>

// A controller that records its events like the other test actors and answers
// "NotifyHitWall" with its veto.
class APhysicsTestController : public AController
{
	DECLARE_CLASS(APhysicsTestController, AController, 0, EngineTest)
	UBOOL bVetoWalls = 0;
	void DeliverEvent(FName Event, void* Parms) override;
};

struct FPhysicsWorld
{
	UFakeLevel* Level;
	ALevelInfo* Info;
	APhysicsVolume* Volume;
	static constexpr FLOAT Radius = 20.f;
	static constexpr FLOAT Height = 40.f;
	// Where a standing pawn's centre rests above a floor at Z 0 (in the gap band).
	static constexpr FLOAT StandZ = Height + 2.15f;

	FPhysicsWorld()
	{
		enginetest::StartObjectSystem();
		RecordedEvents().clear();
		Level = ConstructObject<UFakeLevel>(UFakeLevel::StaticClass(), GTransientPackage);
		Level->Services = &Level->FakeServices;
		Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), Level);
		Level->Info = Info;
		Level->Adopt(Info);
		Info->SetBegunPlay(1);
		Level->AddFloor(0.f);
		Volume = ConstructObject<APhysicsVolume>(APhysicsVolume::StaticClass(), Level);
		Volume->ZoneVelocity = FVector(0.f, 0.f, 0.f);
	}

	~FPhysicsWorld()
	{
		Level->Services = nullptr;
		RecordedEvents().clear();
	}
	template <class T> T* Spawn(const FVector& Location)
	{
		T* Actor = ConstructObject<T>(T::StaticClass(), Level);
		Level->Adopt(Actor);
		Actor->Location = Location;
		Actor->AttachBoneIndex = INDEX_NONE;
		return Actor;
	}

	ATestEventPawn* AddPawn(const FVector& Location, UBOOL bPlayerStyle = 0)
	{
		ATestEventPawn* Pawn = Spawn<ATestEventPawn>(Location);
		Pawn->PhysicsVolume = Volume;
		Pawn->CollisionRadius = Radius;
		Pawn->CollisionHeight = Height;
		Pawn->GroundSpeed = 440.f;
		Pawn->AccelRate = 2048.f;
		Pawn->AirControl = 0.05f;
		Pawn->SpeedFactor = 1.f;
		Pawn->Health = 100;
		Pawn->Velocity = FVector(0.f, 0.f, 0.f);
		Pawn->Acceleration = FVector(0.f, 0.f, 0.f);
		Pawn->FloorNormal = FVector(0.f, 0.f, 1.f);
		Pawn->ActorFlags2 |= AF2_IsPawn | (bPlayerStyle ? AF2_IsPlayerPawn : 0u);
		Pawn->ActorFlags3 |= AF3_CollideWorld;
		Pawn->Physics = PM_Walking;
		return Pawn;
	}
	APhysicsTestController* AddController(APawn* Pawn)
	{
		APhysicsTestController* C = Spawn<APhysicsTestController>(Pawn->Location);
		C->Pawn = Pawn;
		Pawn->Controller = C;
		return C;
	}
	void Tick(APawn* Pawn, FLOAT DeltaTime = 0.05f, INT Count = 1)
	{
		for (INT i = 0; i < Count; ++i)
		{
			Info->FrameDeltaTime = DeltaTime;
			Pawn->PerformPhysics(DeltaTime);
		}
	}
	static INT CountEvents(const char* Name, const AActor* Receiver)
	{
		INT N = 0;
		for (const FRecordedEvent& E : RecordedEvents())
			if (E.Name == Name && E.Receiver == Receiver) ++N;
		return N;
	}
};

// Bit patterns of a vector, so runs compare exactly (no tolerance).
inline bool SameBits(const FVector& A, const FVector& B) { return std::memcmp(&A, &B, sizeof(FVector)) == 0; }
