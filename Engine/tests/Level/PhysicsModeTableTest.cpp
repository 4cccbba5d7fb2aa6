// Every physics mode from one table: where an actor starts, what it is told,
// how many fixed frames it runs and where it must end. The expected ends are
// worked out here from the rules of each mode (sums of the frame steps), not
// taken from a run of the code.
#include "PhysicsTestWorld.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace modetable
{
	constexpr FLOAT Dt = 0.05f;
	constexpr FLOAT Gravity = 950.f;

	// Speed after k frames of constant acceleration A from rest, capped at Max;
	// summed over the frames it gives the distance covered.
	double RampDistance(double A, double Max, INT Frames)
	{
		double V = 0.0, X = 0.0;
		for (INT k = 0; k < Frames; ++k)
		{
			V = std::min(V + A * Dt, Max);
			X += V * Dt;
		}
		return X;
	}

	// A wall of crawlable level geometry whose face at X 100 rises from the floor to WallTop.
	constexpr FLOAT WallFaceX = 100.f;
	constexpr FLOAT WallTop = 300.f;
	void AddCrawlWall(FPhysicsWorld& W)
	{
		W.AddBox(FVector(WallFaceX, -1000.f, 0.f), FVector(200.f, 1000.f, WallTop));
		W.Info->ActorFlags3 |= AF3_CrawlableSurface;
	}
	// Where a crawler pressed onto that face stands: touching it, within the moves' contact gap of a unit.
	constexpr FLOAT CrawlerX = WallFaceX - FPhysicsWorld::Radius - 0.5f;
	// A pawn on that wall: facing it, touching it, the wall's normal as its floor.
	ATestEventPawn* AddCrawler(FPhysicsWorld& W, FLOAT Z)
	{
		AddCrawlWall(W);
		ATestEventPawn* Pawn = W.AddPawn(FVector(WallFaceX - FPhysicsWorld::Radius - 1.f, 0.f, Z));
		W.AddController(Pawn);
		Pawn->Physics = PM_SurfaceCrawl;
		Pawn->FloorNormal = FVector(-1.f, 0.f, 0.f);
		return Pawn;
	}

	void GiveRootMotion(AActor* Actor, const FVector& Delta)
	{
		appInstallActorLinks();
		USkeletalMesh* Mesh = worldtest::NewObject<USkeletalMesh>();
		Actor->Mesh = Mesh;
		USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
		ASSERT_NE(Instance, nullptr);
		Instance->bRootTrackLocked = 1;
		Instance->CachedRootTranslation = Delta;
		Instance->CachedRootRotation = FRotator(0, 0, 0);
		Instance->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
	}

	struct FModeCase
	{
		const char* What;
		// Builds the world's actor in its start state.
		std::function<AActor*(FPhysicsWorld&)> Start;
		// The acceleration it is given every frame.
		FVector Input;
		INT Frames;
		// Where it must end, and how close.
		std::function<FVector()> Expected;
		FLOAT Tolerance;
		BYTE EndPhysics;
	};

	std::vector<FModeCase> Cases()
	{
		std::vector<FModeCase> C;
		C.push_back({"walking from rest to the speed limit",
			[](FPhysicsWorld& W) { return W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ)); },
			FVector(2048.f, 0.f, 0.f), 12,
			[] { return FVector(static_cast<FLOAT>(RampDistance(2048.0, 440.0, 12)), 0.f, FPhysicsWorld::StandZ); }, 0.05f,
			PM_Walking});
		C.push_back({"falling from rest",
			[](FPhysicsWorld& W)
			{
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, 1000.f));
				P->Physics = PM_Falling;
				return P;
			},
			FVector(0.f, 0.f, 0.f), 10,
			// Constant gravity integrates exactly: the drop is g t^2 / 2.
			[] { return FVector(0.f, 0.f, static_cast<FLOAT>(1000.0 - 0.5 * Gravity * (10 * Dt) * (10 * Dt))); }, 0.01f, PM_Falling});
		C.push_back({"flying up and forward without gravity",
			[](FPhysicsWorld& W)
			{
				W.Volume->FluidFriction = 0.f;
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, 500.f));
				P->AirSpeed = 300.f;
				P->Physics = PM_Flying;
				return P;
			},
			FVector(600.f, 0.f, 800.f), 10,
			[]
			{
				const double D = RampDistance(1000.0, 300.0, 10);
				return FVector(static_cast<FLOAT>(0.6 * D), 0.f, static_cast<FLOAT>(500.0 + 0.8 * D));
			},
			0.01f, PM_Flying});
		C.push_back({"a direct move: the acceleration is the velocity",
			[](FPhysicsWorld& W)
			{
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, 500.f));
				W.AddController(P);
				P->Physics = PM_DirectMove;
				return P;
			},
			FVector(400.f, -200.f, 0.f), 10, [] { return FVector(400.f * 10 * Dt, -200.f * 10 * Dt, 500.f); }, 0.01f, PM_DirectMove});
		C.push_back({"a direct move kept to the ground snaps onto the floor",
			[](FPhysicsWorld& W)
			{
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ + 20.f));
				W.AddController(P)->ControllerFlags = CF_KeepOnGround;
				P->Physics = PM_DirectMove;
				return P;
			},
			FVector(0.f, 300.f, 0.f), 8, [] { return FVector(0.f, 300.f * 8 * Dt, FPhysicsWorld::Height + 1.f); }, 1.5f,
			PM_DirectMove});
		C.push_back({"a pawn following its base",
			[](FPhysicsWorld& W)
			{
				ATestEventActor* Leader = W.Spawn<ATestEventActor>(FVector(300.f, 100.f, 200.f));
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, 500.f));
				P->Physics = PM_FollowOwner;
				P->Base = Leader;
				return P;
			},
			FVector(0.f, 0.f, 0.f), 3, [] { return FVector(300.f, 100.f, 200.f); }, 1e-3f, PM_FollowOwner});
		C.push_back({"an effect glued to its owner",
			[](FPhysicsWorld& W)
			{
				ATestEventActor* Owner = W.Spawn<ATestEventActor>(FVector(120.f, -40.f, 300.f));
				ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 0.f));
				A->Owner = Owner;
				A->Physics = PM_FollowOwner;
				return A;
			},
			FVector(0.f, 0.f, 0.f), 2, [] { return FVector(120.f, -40.f, 300.f); }, 1e-3f, PM_FollowOwner});
		C.push_back({"a sprite behind its owner's facing",
			[](FPhysicsWorld& W)
			{
				ATestEventActor* Owner = W.Spawn<ATestEventActor>(FVector(100.f, 0.f, 300.f));
				Owner->Rotation = FRotator(0, 16384, 0);
				ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 0.f));
				A->Owner = Owner;
				A->DrawType = 1;
				A->FollowDistance = 50.f;
				A->ActorFlags1 |= Physics::FollowRotationFlag1;
				A->Physics = PM_FollowOwner;
				return A;
			},
			FVector(0.f, 0.f, 0.f), 1, [] { return FVector(100.f, -50.f, 300.f); }, 1e-3f, PM_FollowOwner});
		C.push_back({"a sprite on its owner's pivot",
			[](FPhysicsWorld& W)
			{
				ATestEventActor* Owner = W.Spawn<ATestEventActor>(FVector(100.f, 0.f, 300.f));
				ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 0.f));
				A->Owner = Owner;
				A->DrawType = 1;
				A->PrePivot = FVector(0.f, 0.f, 30.f);
				A->FollowDistance = 50.f;
				A->ActorFlags1 |= Physics::FollowRotationFlag1 | Physics::FollowWithPivotFlag1;
				A->Physics = PM_FollowOwner;
				return A;
			},
			FVector(0.f, 0.f, 0.f), 1, [] { return FVector(100.f, 0.f, 330.f); }, 1e-3f, PM_FollowOwner});
		C.push_back({"an actor moved by its root motion",
			[](FPhysicsWorld& W)
			{
				ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
				GiveRootMotion(A, FVector(12.f, -3.f, 0.f));
				A->Physics = PM_RootMotion;
				return A;
			},
			FVector(0.f, 0.f, 0.f), 5, [] { return FVector(60.f, -15.f, 500.f); }, 1e-3f, PM_RootMotion});
		C.push_back({"a pawn moved by its root motion",
			[](FPhysicsWorld& W)
			{
				ATestEventPawn* P = W.AddPawn(FVector(0.f, 0.f, 500.f));
				GiveRootMotion(P, FVector(0.f, 8.f, 0.f));
				P->Physics = PM_RootMotion;
				return P;
			},
			FVector(0.f, 0.f, 0.f), 4, [] { return FVector(0.f, 32.f, 500.f); }, 1e-3f, PM_RootMotion});
		C.push_back({"a mover's eased key move",
			[](FPhysicsWorld& W)
			{
				AMover* M = W.Spawn<AMover>(FVector(0.f, 0.f, 500.f));
				M->KeyPos[1] = FVector(100.f, 0.f, 500.f);
				M->KeyNum = 1;
				M->OldPos = M->Location;
				M->PhysRate = 2.f;
				M->GlideType = 1;
				M->Physics = PM_Interpolating;
				M->ActorFlags2 |= AF2_NoPhysicsRotation;
				return M;
			},
			// After 0.2 s of a 0.5 s move: A = 0.4, eased 3A^2 - 2A^3.
			FVector(0.f, 0.f, 0.f), 4, [] { return FVector(100.f * (3.f * 0.16f - 2.f * 0.064f), 0.f, 500.f); }, 1e-3f,
			PM_Interpolating});
		C.push_back({"climbing a crawlable wall",
			[](FPhysicsWorld& W) { return AddCrawler(W, FPhysicsWorld::StandZ + 10.f); }, FVector(0.f, 0.f, 2048.f), 6,
			// Pressed onto the face; up by the ramp to the ground speed.
			[]
			{
				return FVector(CrawlerX, 0.f, static_cast<FLOAT>(FPhysicsWorld::StandZ + 10.0 + RampDistance(2048.0, 440.0, 6)));
			},
			0.6f, PM_SurfaceCrawl});
		C.push_back({"climbing to the top of a crawlable wall stops below its edge",
			[](FPhysicsWorld& W) { return AddCrawler(W, FPhysicsWorld::StandZ + 10.f); }, FVector(0.f, 0.f, 2048.f), 20,
			// The upper corner probes run 25 above the centre: a frame that would take them past
			// the edge is undone and stops the pawn, which starts again from rest on the next.
			[]
			{
				const double Highest = WallTop - (FPhysicsWorld::Height - 15.0);
				double V = 0.0, Z = FPhysicsWorld::StandZ + 10.0;
				for (INT k = 0; k < 20; ++k)
				{
					V = std::min(V + 2048.0 * Dt, 440.0);
					if (Z + V * Dt > Highest)
						V = 0.0;
					else
						Z += V * Dt;
				}
				return FVector(CrawlerX, 0.f, static_cast<FLOAT>(Z));
			},
			0.6f, PM_SurfaceCrawl});
		return C;
	}
}

TEST(PhysicsModeTable, EachModeEndsWhereItsRulesPutIt)
{
	for (const modetable::FModeCase& C : modetable::Cases())
	{
		FPhysicsWorld W;
		AActor* A = C.Start(W);
		ASSERT_NE(A, nullptr) << C.What;
		for (INT i = 0; i < C.Frames; ++i)
		{
			A->Acceleration = C.Input;
			W.Info->FrameDeltaTime = modetable::Dt;
			A->PerformPhysics(modetable::Dt);
		}
		const FVector E = C.Expected();
		EXPECT_NEAR(A->Location.X, E.X, C.Tolerance) << C.What;
		EXPECT_NEAR(A->Location.Y, E.Y, C.Tolerance) << C.What;
		EXPECT_NEAR(A->Location.Z, E.Z, C.Tolerance) << C.What;
		EXPECT_EQ(A->Physics, C.EndPhysics) << C.What;
	}
}
