// Crawlable surfaces: which walls the probe accepts, what a crawling pawn does
// at rest, at the wall's edge and on reaching the floor, following an owner's
// facing, and the natives of the crawl probe and the slope rotation.
#include "PhysicsTestWorld.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

namespace
{
	// Pawns stand on the low-X side of this face, so its outward normal is (-1, 0, 0), the value
	// the tests expect and set as the floor normal.
	constexpr FLOAT FaceX = 100.f;
	// Standing touching the face at X 100, a unit off it.
	constexpr FLOAT NearX = FaceX - FPhysicsWorld::Radius - 1.f;

	struct FWallCase
	{
		const char* What;
		FVector WallMin, WallMax;
		UBOOL bCrawlable;
		INT Yaw;
		bool bFound;
	};

	constexpr INT NativeFindCrawlSurface = 1104;
	constexpr INT NativeFindSlopeRotation = 1229;
}

// The probe is asked directly, with location and rotation as arguments, so no tick has to run and
// the pawn's own rotation does not matter.
TEST(PhysicsCrawl, TheProbeAcceptsOnlyACrawlableFaceUnderTheWholeBody)
{
	// Raised 50 above standing height, so the lower corners still meet the wall, which begins at
	// the floor. In the last case the wall ends 10 above the centre while the upper corners reach
	// 25 above it, so they pass over the top.
	const FLOAT Z = FPhysicsWorld::StandZ + 50.f;
	const FWallCase Cases[] = {
		{"a broad crawlable wall ahead", FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f), 1, 0, true},
		{"seen at an angle, still ahead", FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f), 1, 6000, true},
		{"the same wall, not crawlable", FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f), 0, 0, false},
		{"turned away from the wall", FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f), 1, 32768, false},
		{"a strip narrower than the body: the side corners miss", FVector(FaceX, -8.f, 0.f), FVector(200.f, 8.f, 400.f), 1, 0, false},
		{"a wall ending at the pawn's chest: the upper corners miss", FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, Z + 10.f), 1, 0,
			false},
	};
	for (const FWallCase& C : Cases)
	{
		FPhysicsWorld W;
		W.AddBox(C.WallMin, C.WallMax);
		// Boxes are level geometry and a hit on them reports the level info as the surface, so the
		// flag is set there and not on a wall of its own.
		if (C.bCrawlable) W.Info->ActorFlags3 |= AF3_CrawlableSurface;
		ATestEventPawn* Pawn = W.AddPawn(FVector(NearX, 0.f, Z));
		// Neither a unit vector nor zero, so the check on the normal passes only if the probe
		// wrote to it.
		FVector Normal(9.f, 9.f, 9.f);
		AActor* Surface = nullptr;
		// Yaw counts 65536 to a full turn: 6000 is about 33 degrees off the wall and still finds
		// it, 32768 faces the opposite way.
		const UBOOL bFound = Pawn->FindCrawlSurface(Normal, &Surface, Pawn->Location, FRotator(0, C.Yaw, 0));
		EXPECT_EQ(bFound != 0, C.bFound) << C.What;
		if (bFound && C.bFound)
		{
			EXPECT_NEAR(Normal.X, -1.f, 1e-4f) << C.What;
			EXPECT_EQ(Surface, reinterpret_cast<AActor*>(W.Info)) << C.What;
		}
	}
}

namespace
{
	// Mode and floor normal are written straight into the pawn, so the first tick finds it already
	// crawling without a SetPhysics call or a probe to get there.
	ATestEventPawn* AddCrawler(FPhysicsWorld& W, FLOAT Z, FLOAT WallTop = 400.f)
	{
		W.AddBox(FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, WallTop));
		W.Info->ActorFlags3 |= AF3_CrawlableSurface;
		ATestEventPawn* Pawn = W.AddPawn(FVector(NearX, 0.f, Z));
		W.AddController(Pawn);
		Pawn->Physics = PM_SurfaceCrawl;
		Pawn->FloorNormal = FVector(-1.f, 0.f, 0.f);
		return Pawn;
	}
}

TEST(PhysicsCrawl, AtRestThePawnTurnsToFaceTheSurfaceAndPressesOntoIt)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = AddCrawler(W, FPhysicsWorld::StandZ + 50.f);
	Pawn->Rotation = FRotator(0, 6000, 0);
	W.Tick(Pawn, 0.05f);
	// Facing yaw 0 means looking along +X, straight into the face. The turn from 6000 is finished
	// within one tick.
	EXPECT_EQ(Pawn->Rotation.Yaw & 0xFFFF, 0);
	EXPECT_TRUE(Pawn->PawnFlags2 & PF2_OnCrawlSurface);
	EXPECT_NEAR(Pawn->FloorNormal.X, -1.f, 1e-4f);
	// The pawn starts a unit off the face. It may close that gap but neither back away nor enter
	// the wall.
	EXPECT_GT(Pawn->Location.X, NearX - 0.01f);
	EXPECT_LE(Pawn->Location.X, FaceX - FPhysicsWorld::Radius);
	EXPECT_EQ(Pawn->Physics, PM_SurfaceCrawl);
}

TEST(PhysicsCrawl, AtTheEdgeThePawnIsPutBackAndStopsWithoutFalling)
{
	FPhysicsWorld W;
	// The upper corners leave a wall topped at 200 once the centre passes 175.
	ATestEventPawn* Pawn = AddCrawler(W, 170.f, 200.f);
	// At 400 a second one tick of 0.05 s covers about 20 units, from 170 to about 190, past the
	// 175 where the upper corners lose the wall.
	Pawn->Velocity = FVector(0.f, 0.f, 400.f);
	Pawn->Acceleration = FVector(0.f, 0.f, 2048.f);
	const FVector Before = Pawn->Location;
	W.Tick(Pawn, 0.05f);
	EXPECT_TRUE(SameBits(Pawn->Location, Before)) << Pawn->Location.Z;
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	EXPECT_TRUE(Pawn->Acceleration.IsZero());
	EXPECT_FALSE(Pawn->PawnFlags2 & PF2_OnCrawlSurface);
	// The old floor normal has to survive the failed step: with a zero normal the crawl does not
	// move at all, so the pawn could not climb back down.
	EXPECT_EQ(Pawn->FloorNormal, FVector(-1.f, 0.f, 0.f));
	EXPECT_EQ(Pawn->Physics, PM_SurfaceCrawl);
}

TEST(PhysicsCrawl, ClimbingDownOntoTheFloorTellsTheController)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = AddCrawler(W, FPhysicsWorld::StandZ + 30.f);
	AController* C = Pawn->Controller;
	// Starting from rest and gaining 102.4 a tick, the pawn descends about 51 units in four ticks,
	// more than the 30 it stands above the floor. The remaining ticks press it against the ground.
	for (INT i = 0; i < 6; ++i)
	{
		Pawn->Acceleration = FVector(0.f, 0.f, -2048.f);
		W.Tick(Pawn, 0.05f);
	}
	EXPECT_GE(FPhysicsWorld::CountEvents("NotifyLanded", C), 1);
	EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::Height, 2.5f);
}

// Each pass takes away one of the two things a crawl needs. The wall is built here because
// AddCrawler would always add a controller.
TEST(PhysicsCrawl, WithoutAControllerOrAFloorNothingMoves)
{
	for (UBOOL bController : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		W.AddBox(FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f));
		W.Info->ActorFlags3 |= AF3_CrawlableSurface;
		ATestEventPawn* Pawn = W.AddPawn(FVector(NearX, 0.f, 150.f));
		if (bController) W.AddController(Pawn);
		Pawn->Physics = PM_SurfaceCrawl;
		// With a controller, a zero floor normal keeps it still.
		Pawn->FloorNormal = bController ? FVector(0.f, 0.f, 0.f) : FVector(-1.f, 0.f, 0.f);
		Pawn->Acceleration = FVector(0.f, 0.f, 2048.f);
		const FVector Before = Pawn->Location;
		W.Tick(Pawn, 0.05f);
		EXPECT_TRUE(SameBits(Pawn->Location, Before)) << (bController ? "no floor" : "no controller");
	}
}

// The direction comes from the owner's velocity reversed: motion along +Y is yaw 16384, so the
// follower faces 49152. With the follow flag the owner's own yaw of 12000 wins, although it is
// moving.
TEST(PhysicsFollowOwner, AFollowerFacesAwayFromItsOwnersMotionOrStraightUp)
{
	struct FCase { const char* What; FVector OwnerVelocity; UBOOL bFollowRotation; INT Pitch, Yaw; };
	const FCase Cases[] = {
		{"owner at rest: straight up", FVector(0.f, 0.f, 0.f), 0, 16384, 0},
		{"owner moving +Y: facing -Y", FVector(0.f, 100.f, 0.f), 0, 0, 49152},
		{"with the owner's rotation", FVector(0.f, 100.f, 0.f), 1, 0, 12000},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventActor* Owner = W.Spawn<ATestEventActor>(FVector(10.f, 20.f, 300.f));
		Owner->Velocity = C.OwnerVelocity;
		Owner->Rotation = FRotator(0, 12000, 0);
		ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 0.f));
		A->Owner = Owner;
		if (C.bFollowRotation) A->ActorFlags1 |= Physics::FollowRotationFlag1;
		A->Physics = PM_FollowOwner;
		A->PerformPhysics(0.05f);
		EXPECT_EQ(A->Rotation.Pitch & 0xFFFF, C.Pitch) << C.What;
		// The direction's angle comes back within a unit of the quarter turn.
		EXPECT_NEAR(A->Rotation.Yaw & 0xFFFF, C.Yaw, 1) << C.What;
		EXPECT_TRUE(SameBits(A->Location, Owner->Location)) << C.What;
		// Without an owner nothing follows.
		A->Owner = nullptr;
		// The owner is moved away after the link is cut, so a follower still tracking it would
		// show up at the new place.
		Owner->Location = FVector(500.f, 0.f, 300.f);
		A->PerformPhysics(0.05f);
		EXPECT_EQ(A->Location, FVector(10.f, 20.f, 300.f)) << C.What;
	}
}

TEST(PhysicsNatives, TheCrawlProbeAndTheSlopeRotationAnswerScript)
{
	FPhysicsWorld W;
	W.AddBox(FVector(FaceX, -1000.f, 0.f), FVector(200.f, 1000.f, 400.f));
	ATestEventPawn* Pawn = W.AddPawn(FVector(NearX, 0.f, 150.f));
	for (UBOOL bCrawlable : {UBOOL(0), UBOOL(1)})
	{
		AActor::SetBit(W.Info->ActorFlags3, AF3_CrawlableSurface, bCrawlable);
		FScriptAssembler Code;
		// The arguments in script order are the normal, the surface, the location and the
		// rotation. EX_Nothing leaves the surface out, so the native must cope without a place to
		// put it.
		Code.VectorConst(0.f, 0.f, 0.f).Token(EX_Nothing).VectorConst(NearX, 0.f, 150.f).RotationConst(0, 0, 0).EndParms();
		// 7 is neither answer, so the comparison passes only if the native stores exactly 0 or 1.
		UBOOL bFound = 7;
		RunPhysicsNative(NativeFindCrawlSurface, Pawn, Code, &bFound);
		EXPECT_EQ(bFound, bCrawlable);
	}
	// On anything but a pawn the probe answers false.
	FScriptAssembler Stray;
	Stray.VectorConst(0.f, 0.f, 0.f).Token(EX_Nothing).VectorConst(NearX, 0.f, 150.f).RotationConst(0, 0, 0).EndParms();
	UBOOL bFound = 7;
	RunPhysicsNative(NativeFindCrawlSurface, W.Info, Stray, &bFound);
	EXPECT_EQ(bFound, 0);

	// A 45-degree floor rising along +X: the pitch of the slope, no roll for a yaw along it.
	const FLOAT S = 0.70710678f;
	FScriptAssembler Slope;
	// The normal leans back toward -X, so the ground rises along +X. 45 degrees is an eighth of
	// 65536, hence the pitch of 8192.
	Slope.VectorConst(-S, 0.f, S).RotationConst(0, 0, 0).EndParms();
	FRotator R(1, 1, 1);
	RunPhysicsNative(NativeFindSlopeRotation, Pawn, Slope, &R);
	EXPECT_EQ(R.Yaw, 0);
	EXPECT_NEAR(R.Pitch & 0xFFFF, 8192, 2);
	// Flat enough: upright with the yaw asked for.
	FScriptAssembler Flat;
	Flat.VectorConst(0.f, 0.1f, 0.995f).RotationConst(100, 5000, 100).EndParms();
	// R still holds the slope's answer, so all three parts must be rewritten. The pitch and roll
	// of 100 that were asked for are dropped.
	RunPhysicsNative(NativeFindSlopeRotation, Pawn, Flat, &R);
	EXPECT_EQ(R, FRotator(0, 5000, 0));
}
