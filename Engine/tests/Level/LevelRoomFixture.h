// A box room (walls at 100 units on every side) on the real level, with
// cylinder actors in its collision hash, for the move, check and spawn tests.
#pragma once

#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/CollisionHash.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"
#include "engine/World/WorldHooks.h"
#include "core/Base/ChunkStack.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace roomtest
{
	using namespace worldtest;

	// Real actors seen by the world's primitives as their collision cylinders.
	class FActorHooks : public FWorldHooks
	{
	public:
		UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) override
		{
			Out.Location = Owner->Location;
			Out.CollisionRadius = Owner->CollisionRadius;
			Out.CollisionHeight = Owner->CollisionHeight;
			return 1;
		}
	};

	class LevelRoomTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			GMem.Init(65536);
			SavedHooks = appGetWorldHooks();
			appSetWorldHooks(&Hooks);
			Level = NewObject<ULevel>();
			Info = NewObject<ALevelInfo>();
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			Level->FirstDynamicActor = 1;
			Level->Model = NewObject<UModel>();
			BuildBoxRoom(*Level->Model);
			Cylinder = NewObject<UPrimitive>();
			Level->SetActorCollision(1);
		}
		void TearDown() override
		{
			Level->SetActorCollision(0);
			for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
			Level->Actors.Empty();
			DeleteObject(Level->Model);
			Level->Model = nullptr;
			DeleteObject(Cylinder);
			delete Level;
			appSetWorldHooks(SavedHooks);
		}
		AActor* AddActor(const FVector& Location, FLOAT Radius, FLOAT Height, UBOOL bCollide)
		{
			AActor* A = NewObject<AActor>();
			A->Level = Level;
			A->LevelInfo = Info;
			A->Location = Location;
			A->CollisionRadius = Radius;
			A->CollisionHeight = Height;
			A->OwnPrimitive = Cylinder;
			Level->Actors.AddItem(A);
			if (bCollide)
			{
				A->ActorFlags3 |= AF3_CollideActors;
				Level->CollisionHash->AddActor(A);
			}
			return A;
		}
		// A pawn-flagged cylinder that pawn traces meet.
		AActor* AddPawn(const FVector& Location, FLOAT Radius = 10.f)
		{
			AActor* A = AddActor(Location, Radius, 20.f, 0);
			A->ActorFlags2 |= AF2_IsPawn;
			A->ActorFlags3 |= AF3_CollideActors;
			Level->CollisionHash->AddActor(A);
			return A;
		}
		// A cylinder that collides with the world only (no hash entry).
		AActor* AddMover(const FVector& Location)
		{
			AActor* A = AddActor(Location, 10.f, 10.f, 0);
			A->ActorFlags3 |= AF3_CollideWorld;
			return A;
		}
		INT CountHits(FCheckResult* List)
		{
			INT N = 0;
			for (; List; List = List->Next) ++N;
			return N;
		}

		FActorHooks Hooks;
		FWorldHooks* SavedHooks = nullptr;
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UPrimitive* Cylinder = nullptr;
	};
}

