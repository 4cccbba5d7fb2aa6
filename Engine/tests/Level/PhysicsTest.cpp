// Movement physics in a room of the real level: standing, walking, braking, steps, ledges,
// falling and landing, wall slides, wall hits with the controller's veto, and
// identical runs from identical input in walking and in every other mode.
#include "PhysicsTestWorld.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Hashes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

IMPLEMENT_CLASS(APhysicsTestController)

void APhysicsTestController::DeliverEvent(FName Event, void* Parms)
{
	RecordedEvents().push_back({enginetest::Narrow(*Event), this, nullptr});
	if (Event == FName(TEXT("NotifyHitWall")) && Parms)
	{
		struct FWallParms { FVector HitNormal; AActor* Wall; UBOOL ReturnValue; };
		static_cast<FWallParms*>(Parms)->ReturnValue = bVetoWalls;
	}
}

TEST(PhysicsWalking, StandingStillOnAFlatFloorStaysPut)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(10.f, -5.f, FPhysicsWorld::StandZ));
	const FVector Start = Pawn->Location;
	W.Tick(Pawn, 0.05f, 1000);
	EXPECT_TRUE(SameBits(Pawn->Location, Start)) << Pawn->Location.X << " " << Pawn->Location.Y << " " << Pawn->Location.Z;
	EXPECT_EQ(Pawn->Physics, PM_Walking);
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	EXPECT_EQ(Pawn->Base, reinterpret_cast<AActor*>(W.Info));
}

TEST(PhysicsWalking, FloorGapIsKeptInItsBand)
{
	// Under the same base: 2.2 is left alone, 3 pulls down onto the floor, 1 lifts by 1.15.
	struct FCase { FLOAT Gap; FLOAT ExpectedGapLow, ExpectedGapHigh; };
	const FCase Cases[] = {{2.2f, 2.2f, 2.2f}, {3.f, 0.f, 1.9f}, {1.f, 2.14f, 2.16f}};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::Height + C.Gap));
		Pawn->Base = W.Info;
		W.Tick(Pawn, 0.05f, 1);
		const FLOAT Gap = Pawn->Location.Z - FPhysicsWorld::Height;
		EXPECT_GE(Gap, C.ExpectedGapLow - 1e-4f) << "gap " << C.Gap;
		EXPECT_LE(Gap, C.ExpectedGapHigh + 1e-4f) << "gap " << C.Gap;
	}
}

TEST(PhysicsWalking, ConstantInputReachesTheSpeedLimitAndCoversTheDistance)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	const FLOAT Dt = 0.05f;
	FLOAT MaxSpeed = 0.f;
	for (INT i = 0; i < 40; ++i)
	{
		Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
		W.Tick(Pawn, Dt);
		MaxSpeed = std::max(MaxSpeed, Pawn->Velocity.Size2D());
	}
	EXPECT_NEAR(Pawn->Velocity.X, 440.f, 0.01f);
	EXPECT_LE(MaxSpeed, 440.f + 0.01f);
	// 2048 units/s^2 reaches 440 in about 0.215 s: 2 s of walking cover 880 less about half of that ramp.
	EXPECT_NEAR(Pawn->Location.X, 880.f - 0.5f * 440.f * (440.f / 2048.f), 12.f);
	EXPECT_FLOAT_EQ(Pawn->Location.Y, 0.f);
	EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::StandZ, 0.3f);
}

TEST(PhysicsWalking, BrakingStopsThePawn)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	Pawn->Velocity = FVector(440.f, 0.f, 0.f);
	W.Tick(Pawn, 0.05f);
	EXPECT_GT(Pawn->Location.X, 0.f);
	EXPECT_LT(Pawn->Velocity.X, 440.f * 0.5f);
	W.Tick(Pawn, 0.05f, 10);
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	const FLOAT Stopped = Pawn->Location.X;
	EXPECT_LT(Stopped, 440.f * 0.1f);
	W.Tick(Pawn, 0.05f, 10);
	EXPECT_FLOAT_EQ(Pawn->Location.X, Stopped);
}

TEST(PhysicsWalking, StepsUpToTheStepHeightOnly)
{
	struct FCase { FLOAT StepHeight; bool bClimbs; };
	const FCase Cases[] = {{17.f, true}, {30.f, true}, {40.f, false}};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(1000.f, 1000.f, C.StepHeight));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		for (INT i = 0; i < 30; ++i)
		{
			Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		if (C.bClimbs)
		{
			EXPECT_GT(Pawn->Location.X, 300.f) << "step " << C.StepHeight;
			EXPECT_NEAR(Pawn->Location.Z, C.StepHeight + FPhysicsWorld::StandZ, 0.5f) << "step " << C.StepHeight;
		}
		else
		{
			EXPECT_LT(Pawn->Location.X, 100.f - FPhysicsWorld::Radius) << "step " << C.StepHeight;
			EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::StandZ, 0.5f) << "step " << C.StepHeight;
		}
		EXPECT_EQ(Pawn->Physics, PM_Walking);
	}
}

TEST(PhysicsWalking, LedgeIsWalkedOffOnlyByNonPlayerPawns)
{
	for (UBOOL bPlayer : {UBOOL(0), UBOOL(1)})
	{
		// A ledge: the floor at 0 ends at X 100, the room's floor lies 300 below.
		FPhysicsWorld W(-300.f);
		W.AddBox(FVector(-1000.f, -1000.f, -300.f), FVector(100.f, 1000.f, 0.f));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ), bPlayer);
		bool bEverFell = false;
		for (INT i = 0; i < 40; ++i)
		{
			Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
			bEverFell = bEverFell || Pawn->Physics == PM_Falling;
		}
		if (bPlayer)
		{
			EXPECT_FALSE(bEverFell);
			EXPECT_EQ(FPhysicsWorld::CountEvents("Falling", Pawn), 0);
			EXPECT_EQ(Pawn->Physics, PM_Walking);
		}
		else
		{
			EXPECT_TRUE(bEverFell);
			EXPECT_GE(FPhysicsWorld::CountEvents("Falling", Pawn), 1);
			// It came down on the lower floor and walks there.
			EXPECT_NEAR(Pawn->Location.Z, -300.f + FPhysicsWorld::StandZ, 3.f);
			EXPECT_EQ(Pawn->Physics, PM_Walking);
			EXPECT_GT(Pawn->Location.X, 100.f);
		}
	}
}

TEST(PhysicsFalling, FallFromRestIsExactForConstantGravity)
{
	FPhysicsWorld W;
	ATestEventActor* Rock = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
	Rock->PhysicsVolume = W.Volume;
	Rock->CollisionRadius = 5.f;
	Rock->CollisionHeight = 5.f;
	Rock->Velocity = FVector(0.f, 0.f, 0.f);
	Rock->Acceleration = FVector(0.f, 0.f, 0.f);
	Rock->Physics = PM_Falling;
	Rock->PerformPhysics(0.1f);
	EXPECT_NEAR(Rock->Location.Z, 500.f - 4.75f, 1e-3f);
	EXPECT_NEAR(Rock->Velocity.Z, -95.f, 1e-3f);
}

TEST(PhysicsFalling, TerminalVelocityAndLandingOnTheFloor)
{
	FPhysicsWorld W;
	W.Volume->TerminalVelocity = 600.f;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 2000.f));
	Pawn->Physics = PM_Falling;
	FLOAT Fastest = 0.f;
	INT Ticks = 0;
	while (Pawn->Physics == PM_Falling && Ticks < 200)
	{
		W.Tick(Pawn, 0.05f);
		Fastest = std::max(Fastest, Pawn->Velocity.Size());
		++Ticks;
	}
	EXPECT_LE(Fastest, 600.f + 0.01f);
	EXPECT_GE(Fastest, 599.f);
	EXPECT_EQ(Pawn->Physics, PM_Walking);
	EXPECT_EQ(FPhysicsWorld::CountEvents("Landed", Pawn), 1);
	EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::StandZ, 2.5f);
	EXPECT_EQ(Pawn->FloorNormal, FVector(0.f, 0.f, 1.f));
}

TEST(PhysicsFalling, DeadPawnLandsAndStops)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 100.f));
	Pawn->Health = 0;
	Pawn->Physics = PM_Falling;
	W.Tick(Pawn, 0.05f, 40);
	EXPECT_EQ(Pawn->Physics, PM_None);
	EXPECT_TRUE(Pawn->Velocity.IsZero());
}

TEST(PhysicsWalking, SlidesAlongAWall)
{
	FPhysicsWorld W;
	W.AddBox(FVector(-1000.f, 100.f, 0.f), FVector(1000.f, 200.f, 500.f));
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 50.f, FPhysicsWorld::StandZ));
	for (INT i = 0; i < 20; ++i)
	{
		Pawn->Acceleration = FVector(1448.f, 1448.f, 0.f);
		W.Tick(Pawn, 0.05f);
	}
	EXPECT_LE(Pawn->Location.Y, 100.f - FPhysicsWorld::Radius);
	EXPECT_GT(Pawn->Location.Y, 100.f - FPhysicsWorld::Radius - 3.f);
	EXPECT_GT(Pawn->Location.X, 200.f);
	EXPECT_EQ(Pawn->Physics, PM_Walking);
}

TEST(PhysicsWalking, WallHitGoesToScriptUnlessTheControllerVetoes)
{
	for (UBOOL bVeto : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(200.f, 1000.f, 500.f));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		APhysicsTestController* C = W.AddController(Pawn);
		C->bVetoWalls = bVeto;
		for (INT i = 0; i < 10; ++i)
		{
			Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		EXPECT_LE(Pawn->Location.X, 100.f - FPhysicsWorld::Radius);
		EXPECT_GE(FPhysicsWorld::CountEvents("NotifyTouchWall", C), 1);
		EXPECT_GE(FPhysicsWorld::CountEvents("NotifyHitWall", C), 1);
		if (bVeto)
			EXPECT_EQ(FPhysicsWorld::CountEvents("HitWall", Pawn), 0);
		else
			EXPECT_GE(FPhysicsWorld::CountEvents("HitWall", Pawn), 1);
	}
}

TEST(PhysicsWalking, GrazingAWallIsOnlyATouch)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	APhysicsTestController* C = W.AddController(Pawn);
	Pawn->MinHitWall = -0.5f;
	Pawn->Velocity = FVector(300.f, 100.f, 0.f);
	Pawn->Acceleration = FVector(1.f, 0.f, 0.f);
	// Dir.N is about -0.32, above the -0.5 limit: touched, not hit.
	Pawn->ProcessHitWall(FVector(0.f, -1.f, 0.f), W.Info);
	EXPECT_EQ(FPhysicsWorld::CountEvents("NotifyTouchWall", C), 1);
	EXPECT_EQ(FPhysicsWorld::CountEvents("NotifyHitWall", C), 0);
	EXPECT_EQ(FPhysicsWorld::CountEvents("HitWall", Pawn), 0);
}

TEST(PhysicsDispatch, ModeChangesAndOutOfWorld)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	Pawn->Velocity = FVector(10.f, 0.f, 0.f);
	Pawn->Acceleration = FVector(5.f, 0.f, 0.f);
	// Entering falling keeps the velocity and leaves the base.
	Pawn->Base = W.Info;
	Pawn->SetPhysics(PM_Falling);
	EXPECT_EQ(Pawn->Base, nullptr);
	EXPECT_EQ(Pawn->Velocity, FVector(10.f, 0.f, 0.f));
	// Entering none stops it.
	Pawn->SetPhysics(PM_None);
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	EXPECT_TRUE(Pawn->Acceleration.IsZero());

	// Outside the world the pawn is told and does not move.
	Pawn->SetPhysics(PM_Walking);
	Pawn->Region.ZoneNumber = 0;
	Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
	const FVector Start = Pawn->Location;
	W.Tick(Pawn, 0.05f, 3);
	EXPECT_EQ(FPhysicsWorld::CountEvents("FellOutOfWorld", Pawn), 3);
	EXPECT_TRUE(SameBits(Pawn->Location, Start));
}

namespace
{
	// A 600-tick walk around a room with a step and walls, steering every 40 ticks.
	std::vector<FVector> RunScriptedWalk()
	{
		FPhysicsWorld W;
		W.AddBox(FVector(300.f, -1000.f, 0.f), FVector(600.f, 1000.f, 20.f));
		W.AddBox(FVector(-1000.f, 400.f, 0.f), FVector(1000.f, 500.f, 300.f));
		W.AddBox(FVector(900.f, -1000.f, 0.f), FVector(1000.f, 1000.f, 300.f));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		const FVector Inputs[] = {{2048.f, 0.f, 0.f}, {1448.f, 1448.f, 0.f}, {0.f, 0.f, 0.f}, {-2048.f, 300.f, 0.f}, {2048.f, -700.f, 0.f}};
		std::vector<FVector> Track;
		for (INT i = 0; i < 600; ++i)
		{
			Pawn->Acceleration = Inputs[(i / 40) % 5];
			// Uneven frame times, as a real frame loop gives.
			W.Tick(Pawn, (i % 3 == 0) ? 0.033f : 0.017f);
			Track.push_back(Pawn->Location);
		}
		return Track;
	}
}

TEST(PhysicsDeterminism, SameInputGivesBitIdenticalPositions)
{
	const std::vector<FVector> A = RunScriptedWalk();
	const std::vector<FVector> B = RunScriptedWalk();
	ASSERT_EQ(A.size(), B.size());
	for (size_t i = 0; i < A.size(); ++i) ASSERT_TRUE(SameBits(A[i], B[i])) << "tick " << i;
	// The walk really went somewhere (up the step and along walls).
	EXPECT_GT(std::fabs(A.back().X) + std::fabs(A.back().Y), 50.f);
}

namespace
{
	// Every other mode run the way the walk is: a fixed script of inputs over
	// uneven frame times, from a start built the same way each time.
	struct FModeRun
	{
		const char* What;
		AActor* (*Start)(FPhysicsWorld&);
	};

	ATestEventPawn* StartPawnIn(FPhysicsWorld& W, BYTE Mode, const FVector& At, DWORD ControllerFlags)
	{
		ATestEventPawn* Pawn = W.AddPawn(At);
		W.AddController(Pawn)->ControllerFlags = ControllerFlags;
		Pawn->Physics = Mode;
		return Pawn;
	}

	const FModeRun ModeRuns[] = {
		{"falling", [](FPhysicsWorld& W) -> AActor* { return StartPawnIn(W, PM_Falling, FVector(0.f, 0.f, 2000.f), 0); }},
		{"flying", [](FPhysicsWorld& W) -> AActor* {
			ATestEventPawn* P = StartPawnIn(W, PM_Flying, FVector(0.f, 0.f, 500.f), 0);
			P->AirSpeed = 350.f;
			return P; }},
		{"direct move", [](FPhysicsWorld& W) -> AActor* { return StartPawnIn(W, PM_DirectMove, FVector(0.f, 0.f, 300.f), 0); }},
		{"direct move kept to the ground",
			[](FPhysicsWorld& W) -> AActor* { return StartPawnIn(W, PM_DirectMove, FVector(0.f, 0.f, FPhysicsWorld::StandZ), CF_KeepOnGround); }},
		{"following a base", [](FPhysicsWorld& W) -> AActor* {
			ATestEventPawn* P = StartPawnIn(W, PM_FollowOwner, FVector(0.f, 0.f, 500.f), 0);
			// The base is itself a flyer driven by the same script.
			ATestEventPawn* Base = W.AddPawn(FVector(50.f, 0.f, 500.f));
			Base->Physics = PM_Flying;
			Base->AirSpeed = 350.f;
			P->Base = Base;
			return P; }},
		{"surface crawl", [](FPhysicsWorld& W) -> AActor* {
			W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(200.f, 1000.f, 600.f));
			W.Info->ActorFlags3 |= AF3_CrawlableSurface;
			ATestEventPawn* P = StartPawnIn(W, PM_SurfaceCrawl, FVector(100.f - FPhysicsWorld::Radius - 1.f, 0.f, 200.f), 0);
			P->FloorNormal = FVector(-1.f, 0.f, 0.f);
			return P; }},
		{"an effect following its owner", [](FPhysicsWorld& W) -> AActor* {
			ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 0.f));
			ATestEventPawn* Owner = W.AddPawn(FVector(50.f, 0.f, 500.f));
			Owner->Physics = PM_Flying;
			Owner->AirSpeed = 350.f;
			A->Owner = Owner;
			A->Physics = PM_FollowOwner;
			return A; }},
		{"root motion", [](FPhysicsWorld& W) -> AActor* {
			ATestEventPawn* P = StartPawnIn(W, PM_RootMotion, FVector(0.f, 0.f, FPhysicsWorld::StandZ), CF_KeepOnGround);
			appInstallActorLinks();
			P->Mesh = worldtest::NewObject<USkeletalMesh>();
			if (USkeletalMeshInstance* I = Cast<USkeletalMeshInstance>(P->Mesh->MeshGetInstance(P)))
			{
				// The animation's root moves 9 units a frame, turning a little; this frame's pose stands built.
				I->bRootTrackLocked = 1;
				I->CachedRootTranslation = FVector(9.f, 2.f, 0.f);
				I->CachedRootRotation = FRotator(0, 300, 0);
				I->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
			}
			return P; }},
		{"a mover's eased key move", [](FPhysicsWorld& W) -> AActor* {
			AMover* M = W.Spawn<AMover>(FVector(0.f, 0.f, 500.f));
			M->KeyPos[1] = FVector(400.f, 100.f, 700.f);
			M->KeyRot[1] = FRotator(0, 20000, 0);
			M->KeyNum = 1;
			M->OldPos = M->Location;
			M->PhysRate = 0.3f;
			M->GlideType = 1;
			M->Physics = PM_Interpolating;
			M->ActorFlags2 |= AF2_NoPhysicsRotation;
			return M; }},
	};

	std::vector<FVector> RunScriptedMode(const FModeRun& Run)
	{
		FPhysicsWorld W;
		W.AddBox(FVector(600.f, -1000.f, 0.f), FVector(800.f, 1000.f, 300.f));
		AActor* A = Run.Start(W);
		// A follower's leader is itself a flyer driven by the same script.
		APawn* Base = A->Base ? Cast<APawn>(A->Base) : A->Owner ? Cast<APawn>(A->Owner) : nullptr;
		const FVector Inputs[] = {{1448.f, 1448.f, 300.f}, {0.f, 0.f, 0.f}, {-300.f, 900.f, -2048.f}, {2048.f, -700.f, 2048.f}, {0.f, -2048.f, 0.f}};
		std::vector<FVector> Track;
		for (INT i = 0; i < 300; ++i)
		{
			const FLOAT Dt = (i % 3 == 0) ? 0.033f : 0.017f;
			const FVector In = Inputs[(i / 40) % 5];
			W.Info->FrameDeltaTime = Dt;
			if (Base)
			{
				Base->Acceleration = In;
				Base->PerformPhysics(Dt);
			}
			A->Acceleration = In;
			A->PerformPhysics(Dt);
			Track.push_back(A->Location);
			Track.push_back(A->Velocity);
		}
		return Track;
	}
}

TEST(PhysicsDeterminism, EveryModeGivesBitIdenticalRunsFromTheSameInput)
{
	for (const FModeRun& Run : ModeRuns)
	{
		const std::vector<FVector> A = RunScriptedMode(Run);
		const std::vector<FVector> B = RunScriptedMode(Run);
		ASSERT_EQ(A.size(), B.size()) << Run.What;
		for (size_t i = 0; i < A.size(); ++i) ASSERT_TRUE(SameBits(A[i], B[i])) << Run.What << " step " << i / 2;
		// Each run really moved.
		EXPECT_FALSE(SameBits(A.front(), A[A.size() - 2])) << Run.What;
	}
}

namespace
{
	// A pawn at rest 2 units above the ledge of a floor at 0 that ends at X 100
	// (the room's floor lies 300 below), one 0.05 s frame later.
	FVector DropOnLedge(FLOAT X, DWORD Seed, INT& OutLanded, BYTE& OutPhysics)
	{
		FPhysicsWorld W(-300.f);
		W.AddBox(FVector(-1000.f, -1000.f, -300.f), FVector(100.f, 1000.f, 0.f));
		ATestEventPawn* Pawn = W.AddPawn(FVector(X, 0.f, FPhysicsWorld::Height + 2.f));
		Pawn->Physics = PM_Falling;
		appSeedSRand(Seed);
		W.Tick(Pawn, 0.05f);
		OutLanded = FPhysicsWorld::CountEvents("Landed", Pawn);
		OutPhysics = Pawn->Physics;
		return Pawn->Location;
	}
}

TEST(PhysicsFalling, LandingOnARimTooNarrowToStandOnKeepsFalling)
{
	// Well over the ledge: lands and walks.
	INT Landed = 0;
	BYTE Mode = PM_None;
	const FVector OnLedge = DropOnLedge(50.f, 7, Landed, Mode);
	EXPECT_EQ(Landed, 1);
	EXPECT_EQ(Mode, PM_Walking);
	EXPECT_FLOAT_EQ(OnLedge.X, 50.f);

	// Only the outer rim of the cylinder over the ledge: no landing, moved to a
	// nearby spot with a small random offset, still falling.
	const FLOAT RimX = 100.f + 0.97f * FPhysicsWorld::Radius;
	const FVector A = DropOnLedge(RimX, 7, Landed, Mode);
	EXPECT_EQ(Landed, 0);
	EXPECT_EQ(Mode, PM_Falling);
	EXPECT_LE(std::fabs(A.X - RimX), 1.f);
	EXPECT_LE(std::fabs(A.Y), 1.f);
	EXPECT_FALSE(A.X == RimX && A.Y == 0.f);

	// The offset comes from the seeded source: the same seed gives the same spot.
	const FVector B = DropOnLedge(RimX, 7, Landed, Mode);
	EXPECT_TRUE(SameBits(A, B));
	const FVector C = DropOnLedge(RimX, 8, Landed, Mode);
	EXPECT_FALSE(SameBits(A, C));
}

TEST(PhysicsDispatch, OutOfTheWorldUnlessTheControllerKeepsThePawn)
{
	for (UBOOL bKeep : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddControlledPawn(bKeep ? CF_NoFellOutOfWorld : 0u);
		Pawn->Region.ZoneNumber = 0;
		Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
		const FVector Start = Pawn->Location;
		W.Tick(Pawn, 0.05f, 2);
		EXPECT_EQ(FPhysicsWorld::CountEvents("FellOutOfWorld", Pawn), bKeep ? 0 : 2);
		EXPECT_TRUE(SameBits(Pawn->Location, Start));
		EXPECT_EQ(Pawn->Physics, PM_Walking);
	}
}

TEST(PhysicsDispatch, KeepingToTheGroundIsSetWithTheModeAndEndsOnLanding)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddControlledPawn(0u);
	AController* C = Pawn->Controller;
	Pawn->SetPhysics(PM_DirectMove, nullptr, FVector(0.f, 0.f, 1.f), 1);
	EXPECT_EQ(Pawn->Physics, PM_DirectMove);
	EXPECT_TRUE(C->ControllerFlags & CF_KeepOnGround);
	// Asked again for the same mode: the flag still follows the call.
	Pawn->SetPhysics(PM_DirectMove, nullptr, FVector(0.f, 0.f, 1.f), 0);
	EXPECT_FALSE(C->ControllerFlags & CF_KeepOnGround);
	Pawn->SetPhysics(PM_Falling, nullptr, FVector(0.f, 0.f, 1.f), 1);
	ASSERT_TRUE(C->ControllerFlags & CF_KeepOnGround);
	// A fall from just above the floor lands, and landing clears it.
	W.Tick(Pawn, 0.05f, 5);
	EXPECT_EQ(Pawn->Physics, PM_Walking);
	EXPECT_FALSE(C->ControllerFlags & CF_KeepOnGround);
}

TEST(PhysicsDispatch, FrameBookkeepingOfTimerSmoothingAndAcceleration)
{
	for (UBOOL bHeld : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddControlledPawn(bHeld ? CF_MoveOnHold : 0u);
		AController* C = Pawn->Controller;
		C->PhysicsTimer = 1.f;
		Pawn->SmoothedDeltaTime = 0.1f;
		Pawn->Acceleration = FVector(100.f, 0.f, 0.f);
		W.Tick(Pawn, 0.05f);
		EXPECT_FLOAT_EQ(C->PhysicsTimer, bHeld ? 1.f : 0.95f);
		EXPECT_FLOAT_EQ(Pawn->SmoothedDeltaTime, 0.8f * 0.1f + 0.2f * 0.05f);
		EXPECT_EQ(Pawn->LastAcceleration, Pawn->Acceleration);
	}
}

TEST(PhysicsDispatch, CrouchingBelongsToWalking)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	Pawn->StandHeight = FPhysicsWorld::Height;
	Pawn->StandRadius = FPhysicsWorld::Radius;
	Pawn->CrouchHeight = 25.f;
	Pawn->CrouchRadius = FPhysicsWorld::Radius;

	// Wanting to crouch while walking crouches, lowered onto the floor.
	Pawn->PawnFlags |= PF_WantsToCrouch;
	W.Tick(Pawn, 0.05f);
	EXPECT_TRUE(Pawn->IsCrouched());
	EXPECT_FLOAT_EQ(Pawn->CollisionHeight, 25.f);
	EXPECT_GT(Pawn->Location.Z - 25.f, 1.5f);
	EXPECT_LT(Pawn->Location.Z - 25.f, Physics::FloorGapMax + 0.01f);
	EXPECT_EQ(FPhysicsWorld::CountEvents("StartCrouch", Pawn), 1);
	W.Tick(Pawn, 0.05f, 5);
	EXPECT_TRUE(Pawn->IsCrouched());
	EXPECT_EQ(FPhysicsWorld::CountEvents("StartCrouch", Pawn), 1);

	// No longer wanting it stands the pawn up after the frame.
	Pawn->PawnFlags &= ~PF_WantsToCrouch;
	W.Tick(Pawn, 0.05f);
	EXPECT_FALSE(Pawn->IsCrouched());
	EXPECT_FLOAT_EQ(Pawn->CollisionHeight, FPhysicsWorld::Height);

	// A crouched pawn that starts to fall stands up, whatever it wants.
	Pawn->PawnFlags |= PF_WantsToCrouch;
	W.Tick(Pawn, 0.05f);
	ASSERT_TRUE(Pawn->IsCrouched());
	Pawn->SetPhysics(PM_Falling);
	W.Tick(Pawn, 0.05f);
	EXPECT_FALSE(Pawn->IsCrouched());
	EXPECT_FLOAT_EQ(Pawn->CollisionHeight, FPhysicsWorld::Height);
}

TEST(PhysicsWalking, UnderALowLintelOnlyPlayerStylePawnsTakeTheHalfStep)
{
	// A 15-unit step under a lintel 105 up: the full 35 lift meets the lintel's
	// face, half of it passes under the lintel and over the step.
	for (UBOOL bPlayer : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(1000.f, 1000.f, 15.f));
		W.AddBox(FVector(100.f, -1000.f, 105.f), FVector(1000.f, 1000.f, 400.f));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ), bPlayer);
		for (INT i = 0; i < 30; ++i)
		{
			Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		if (bPlayer)
		{
			EXPECT_GT(Pawn->Location.X, 300.f);
			EXPECT_NEAR(Pawn->Location.Z, 15.f + FPhysicsWorld::StandZ, 0.5f);
		}
		else
		{
			EXPECT_LT(Pawn->Location.X, 100.f - FPhysicsWorld::Radius + 0.01f);
			EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::StandZ, 0.5f);
		}
		EXPECT_EQ(Pawn->Physics, PM_Walking);
	}
}

TEST(PhysicsFalling, AnUpwardSlideAlongAWallIsHalved)
{
	// Without gravity, one 0.05 s step of (20, 0, Vz * 0.05) meets the wall at
	// time T; the rest slides straight along the wall, halved when it rises.
	for (FLOAT Vz : {300.f, -300.f})
	{
		FPhysicsWorld W;
		W.Volume->Gravity = FVector(0.f, 0.f, 0.f);
		W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(200.f, 1000.f, 1000.f));
		ATestEventActor* Rock = W.AddRock(FVector(90.f, 0.f, 500.f));
		Rock->Velocity = FVector(400.f, 0.f, Vz);
		Rock->Physics = PM_Falling;
		Rock->PerformPhysics(0.05f);
		// The slide is vertical, so the X reached tells when the wall was met.
		const FLOAT T = (Rock->Location.X - 90.f) / 20.f;
		ASSERT_GT(T, 0.1f) << "vz " << Vz;
		ASSERT_LT(T, 0.5f) << "vz " << Vz;
		const FLOAT DeltaZ = Vz * 0.05f;
		const FLOAT ExpectedRise = DeltaZ * T + DeltaZ * (1.f - T) * (Vz > 0.f ? 0.5f : 1.f);
		EXPECT_NEAR(Rock->Location.Z - 500.f, ExpectedRise, 0.05f) << "vz " << Vz;
		EXPECT_EQ(FPhysicsWorld::CountEvents("HitWall", Rock), 1) << "vz " << Vz;
	}
}
