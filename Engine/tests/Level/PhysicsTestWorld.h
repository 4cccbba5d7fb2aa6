// A room on the real level for the movement physics tests: a model built from
// solid boxes (the floor at a chosen height, steps, walls, ledges), a physics
// volume, and walking pawns with a controller that can veto walls. Moves and
// checks are the level's own.
#pragma once

#include "ActorTestFixtures.h"
#include "LevelRoomFixture.h"
#include "PhysicsBoxModel.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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
	ULevel* Level;
	ALevelInfo* Info;
	APhysicsVolume* Volume;
	UPrimitive* Cylinder;
	static constexpr FLOAT Radius = 20.f;
	static constexpr FLOAT Height = 40.f;
	// Where a standing pawn's centre rests above a floor at Z 0 (in the gap band).
	static constexpr FLOAT StandZ = Height + 2.15f;

	// The room runs from -1000 to 3000 in X, -1000 to 1000 in Y, and from the floor up to 3000.
	explicit FPhysicsWorld(FLOAT FloorZ = 0.f)
		: Room(FVector(-1000.f, -1000.f, FloorZ), FVector(3000.f, 1000.f, 3000.f))
	{
		enginetest::StartObjectSystem();
		RecordedEvents().clear();
		GMem.Init(65536);
		SavedHooks = appGetWorldHooks();
		appSetWorldHooks(&Hooks);
		Level = worldtest::NewObject<ULevel>();
		Info = worldtest::NewObject<ALevelInfo>();
		Info->Level = Level;
		Info->SetBegunPlay(1);
		Level->Actors.AddItem(Info);
		Level->FirstDynamicActor = 1;
		Cylinder = worldtest::NewObject<UPrimitive>();
		Volume = ConstructObject<APhysicsVolume>(APhysicsVolume::StaticClass(), GTransientPackage);
		Volume->ZoneVelocity = FVector(0.f, 0.f, 0.f);
		// The room's volume is the level's default one: moves that refresh an
		// actor's zone find it again instead of making a volume of their own.
		Info->PhysicsVolume = Volume;
		Rebuild();
		Level->SetActorCollision(1);
	}

	~FPhysicsWorld()
	{
		Level->SetActorCollision(0);
		for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
		Level->Actors.Empty();
		delete Level->Model;
		Level->Model = nullptr;
		delete Cylinder;
		delete Volume;
		delete Level;
		appSetWorldHooks(SavedHooks);
		RecordedEvents().clear();
	}
	FPhysicsWorld(const FPhysicsWorld&) = delete;
	FPhysicsWorld& operator=(const FPhysicsWorld&) = delete;

	// A solid box of level geometry inside the room.
	void AddBox(const FVector& Min, const FVector& Max)
	{
		Solids.push_back(FBox(Min, Max));
		Rebuild();
	}

	template <class T> T* Spawn(const FVector& Location)
	{
		T* Actor = ConstructObject<T>(T::StaticClass(), GTransientPackage);
		Actor->Level = Level;
		Actor->LevelInfo = Info;
		Actor->Region.ZoneNumber = 1;
		Actor->Location = Location;
		Actor->AttachBoneIndex = INDEX_NONE;
		Actor->OwnPrimitive = Cylinder;
		Level->Actors.AddItem(Actor);
		return Actor;
	}

	// A small actor (a 5 by 5 cylinder) in the room's volume that collides with the world.
	ATestEventActor* AddRock(const FVector& Location)
	{
		ATestEventActor* Rock = Spawn<ATestEventActor>(Location);
		Rock->PhysicsVolume = Volume;
		Rock->CollisionRadius = 5.f;
		Rock->CollisionHeight = 5.f;
		Rock->ActorFlags3 |= AF3_CollideWorld;
		return Rock;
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
	// A pawn standing on the floor at the origin, with a controller of these flags.
	ATestEventPawn* AddControlledPawn(DWORD ControllerFlags)
	{
		ATestEventPawn* Pawn = AddPawn(FVector(0.f, 0.f, StandZ));
		AddController(Pawn)->ControllerFlags = ControllerFlags;
		return Pawn;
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

private:
	void Rebuild()
	{
		delete Level->Model;
		Level->Model = worldtest::NewObject<UModel>();
		physicstest::BuildBoxModel(*Level->Model, Room, Solids);
	}

	FBox Room;
	std::vector<FBox> Solids;
	roomtest::FActorHooks Hooks;
	FWorldHooks* SavedHooks = nullptr;
};

// Bit patterns of a vector, so runs compare exactly (no tolerance).
inline bool SameBits(const FVector& A, const FVector& B) { return std::memcmp(&A, &B, sizeof(FVector)) == 0; }

// Runs the script native of this index on Self over Code (a poll gets its
// frame time through Result).
inline void RunPhysicsNative(INT Index, UObject* Self, FScriptAssembler& Code, void* Result)
{
	FNativeHandler Handler = GNativeFunctions[Index];
	ASSERT_NE(Handler, nullptr) << Index;
	FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
	Handler(Self, Frame, Result);
	EXPECT_FALSE(Frame.Halted);
}
