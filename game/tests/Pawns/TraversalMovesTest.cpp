// The player's traversal moves from their scan to the move they offer: each
// case starts from a pawn and the special geometry around it, gives the input
// and state, and checks the offered end placement against the one the case
// works out from the geometry.
#include "TraversalTestSupport.h"

#include "core/Math/MathFunctions.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/TraversalFlags.h"

#include <cmath>
#include <functional>

using namespace traversaltest;

namespace
{
	void ExpectNear(const FVector& Actual, const FVector& Expected, FLOAT Tolerance = 1e-3f)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
	}
	INT YawOf(const FVector& Direction) { return Direction.Rotation().Normalized().Yaw; }
}

class TraversalScanTest : public TraversalRoomTest
{
protected:
	// A ledge along Y at X = 20 at the hands' height (the hands reach (15, 0, -55)).
	GELedgeGrab* LedgeAtHands(FLOAT FirstY = 50.f, FLOAT SecondY = -50.f, DWORD Flags = 0, FLOAT X = 20.f)
	{
		return AddElement<GELedgeGrab>(FVector(X, FirstY, -55.f), FVector(X, SecondY, -55.f), Flags);
	}
};

// --- The hands' scan --------------------------------------------------------------------

TEST_F(TraversalScanTest, WithoutAGrabRadiusTheHandsFindNothingEveryTick)
{
	LedgeAtHands();
	EnterState(TEXT("s_Ledge"));
	P->GrabRadius = 0.f;
	C->CheckSpecialGeometry();
	C->CheckSpecialGeometry();
	EXPECT_EQ(OffersOf(TEXT("NoGE")).size(), 2u);
	EXPECT_TRUE(OffersOf(TEXT("Ledge")).empty());
}

TEST_F(TraversalScanTest, OnlyElementsStrictlyInsideTheGrabRadiusAndSwitchedOnAreChosen)
{
	struct FCase
	{
		const char* Name;
		FLOAT X;
		DWORD Flags;
		bool bChosen;
	};
	// The hands reach X = 15 with a radius of 12.
	const FCase Cases[] = {
		{"just inside", 26.9f, 0, true},
		{"exactly the radius away", 27.f, 0, false},
		{"switched off", 20.f, GEF_SwitchedOff, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		LedgeAtHands(50.f, -50.f, Case.Flags, Case.X);
		EnterState(TEXT("s_Ledge"));
		C->CheckSpecialGeometry();
		EXPECT_EQ(OffersOf(TEXT("Ledge")).size(), Case.bChosen ? 1u : 0u);
		EXPECT_EQ(OffersOf(TEXT("NoGE")).size(), Case.bChosen ? 0u : 1u);
	}
}

TEST_F(TraversalScanTest, AFallingPawnsHandsPassAGapToTheLedgeBeyondIt)
{
	struct FCase
	{
		const char* Name;
		BYTE Physics;
		bool bLedge;
	};
	const FCase Cases[] = {{"falling", PM_Falling, true}, {"walking", PM_Walking, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		// The gap is nearer the hands than the ledge; the ledge's flag 0x4 rules out a waist grab.
		AddThreePoint<GENarrowGap>(FVector(16.f, -20.f, -55.f), FVector(16.f, 20.f, -55.f), FVector(0.f, 0.f, -55.f));
		LedgeAtHands(50.f, -50.f, 0x4);
		EnterState(TEXT("s_PlayerJumping"));
		P->Physics = Case.Physics;
		P->Velocity = FVector(0.f, 0.f, -100.f);
		C->CheckSpecialGeometry();
		EXPECT_EQ(OffersOf(TEXT("Ledge")).size(), Case.bLedge ? 1u : 0u);
		EXPECT_EQ(OffersOf(TEXT("NoGE")).size(), Case.bLedge ? 0u : 1u);
	}
}

// --- The ledge grab ---------------------------------------------------------------------

TEST_F(TraversalScanTest, LedgeGrabsByStateFacingAndRoom)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* State;
		FLOAT VelocityZ;
		FLOAT FirstY, SecondY;
		DWORD Flags;
		INT Yaw;
		FLOAT ReachX;
		bool bLedge;
		INT Bits;
		bool bAccept;
	};
	// The end on the pawn's left (-Y while it faces +X) is the ledge's first end.
	const FCase Cases[] = {
		{"hanging with room both ways", TEXT("s_Ledge"), 0.f, 50.f, -50.f, 0, 0, 15.f, true, LEB_RoomFirst | LEB_RoomSecond, true},
		{"hanging, script refuses", TEXT("s_Ledge"), 0.f, 50.f, -50.f, 0, 0, 15.f, true, LEB_RoomFirst | LEB_RoomSecond, false},
		{"hanging near the left end", TEXT("s_Ledge"), 0.f, 50.f, -30.f, 0, 0, 15.f, true, LEB_RoomSecond, true},
		{"hanging near the right end", TEXT("s_Ledge"), 0.f, 30.f, -50.f, 0, 0, 15.f, true, LEB_RoomFirst, true},
		{"jumping with room both ways", TEXT("s_PlayerJumping"), -100.f, 50.f, -50.f, 0x4, 0, 15.f, true, LEB_RoomFirst | LEB_RoomSecond, true},
		{"jumping with room one way", TEXT("s_PlayerJumping"), -100.f, 50.f, -30.f, 0x4, 0, 15.f, false, 0, true},
		{"jumping too fast upward", TEXT("s_PlayerJumping"), 350.f, 50.f, -50.f, 0x4, 0, 15.f, false, 0, true},
		{"walking", TEXT("s_PlayerWalking"), 0.f, 50.f, -50.f, 0, 0, 15.f, false, 0, true},
		// Facing away with the hands reaching back: the ledge lies behind the pawn.
		{"behind the pawn", TEXT("s_Ledge"), 0.f, 50.f, -50.f, 0, 32768, -15.f, false, 0, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		LedgeAtHands(Case.FirstY, Case.SecondY, Case.Flags);
		PlacePawn(0.f, 0.f, Case.Yaw);
		P->GrabOffset.X = Case.ReachX;
		P->Velocity = FVector(0.f, 0.f, Case.VelocityZ);
		P->Physics = Case.VelocityZ != 0.f ? PM_Falling : PM_Walking;
		P->MoveTargetLocation = FVector(0.f, 0.f, 0.f);
		Answer() = Case.bAccept;
		EnterState(Case.State);
		const FVector Start = P->Location;
		C->CheckSpecialGeometry();
		const std::vector<FOffer> Ledges = OffersOf(TEXT("Ledge"));
		ASSERT_EQ(Ledges.size(), Case.bLedge ? 1u : 0u);
		EXPECT_EQ(OffersOf(TEXT("NoGE")).size(), Case.bLedge ? 0u : 1u);
		if (!Case.bLedge) continue;
		// Hanging a hang distance out from the grab point, facing the wall, a hang height below.
		const FVector Grab(20.f, 0.f, -55.f);
		const FVector TowardPawn(-1.f, 0.f, 0.f);
		const FVector Expected = Grab + TowardPawn * P->LedgeHangDistance - FVector(0.f, 0.f, P->LedgeHangHeight);
		ExpectNear(Ledges[0].Location, Expected);
		EXPECT_EQ(Ledges[0].Rotation.Yaw, YawOf(-TowardPawn));
		EXPECT_EQ(Ledges[0].Value, Case.Bits);
		EXPECT_EQ((C->MoveFlags & TMF_LedgeFlag4Clear) != 0, (Case.Flags & 0x4) == 0);
		if (Case.bAccept)
		{
			ExpectNear(P->MoveTargetLocation, Expected);
			ExpectNear(P->MoveStartLocation, Start);
		}
		else
			ExpectNear(P->MoveTargetLocation, FVector(0.f, 0.f, 0.f));
	}
}

TEST_F(TraversalScanTest, AJumpThatReachesTheLedgeAtTheWaistIsOfferedAndTheHandsGoOnToNoGE)
{
	LedgeAtHands();
	EnterState(TEXT("s_PlayerJumping"));
	P->Physics = PM_Falling;
	P->Velocity = FVector(0.f, 0.f, -100.f);
	C->CheckSpecialGeometry();
	const std::vector<FOffer> Waist = OffersOf(TEXT("WaistLedge"));
	ASSERT_EQ(Waist.size(), 1u);
	// Against the wall a body's radius and 2 out, 20 below the edge.
	const FVector Expected = FVector(20.f, 0.f, -55.f) + FVector(-1.f, 0.f, 0.f) * (P->CollisionRadius + 2.f) - FVector(0.f, 0.f, 20.f);
	ExpectNear(Waist[0].Location, Expected);
	ExpectNear(P->MoveTargetLocation, Expected);
	EXPECT_TRUE(OffersOf(TEXT("Ledge")).empty());
	ASSERT_EQ(Offers().size(), 2u);
	EXPECT_EQ(Offers()[1].Event, FName(TEXT("NoGE")));
}

TEST_F(TraversalScanTest, TwoLedgesContinuingEachOtherBlendTheHangAndReachFurtherNextTick)
{
	// The corner lies at the hands; the second ledge bends back 20 degrees from the first's line.
	const FVector Corner(20.f, 0.f, -55.f);
	const FLOAT Bend = 20.f * 3.14159265f / 180.f;
	AddElement<GELedgeGrab>(FVector(20.f, 60.f, -55.f), Corner);
	AddElement<GELedgeGrab>(Corner, Corner + FVector(60.f * std::sin(Bend), -60.f * std::cos(Bend), 0.f));
	EnterState(TEXT("s_Ledge"));
	C->CheckSpecialGeometry();
	const std::vector<FOffer> Ledges = OffersOf(TEXT("Ledge"));
	ASSERT_EQ(Ledges.size(), 1u);
	EXPECT_NE(C->MoveFlags & TMF_ReachBonus, 0u);
	EXPECT_GT(C->LedgeReachBonus, 0.f);
	// The hang keeps its height and lies the lengthened distance back from the grab point along the blended facing.
	const FVector Facing = Ledges[0].Rotation.Vector();
	EXPECT_NE(Ledges[0].Rotation.Yaw, 0);
	EXPECT_NEAR(Ledges[0].Location.Z, Corner.Z - P->LedgeHangHeight, 1e-3f);
	const FVector Grab = Ledges[0].Location + Facing * (P->LedgeHangDistance + C->LedgeReachBonus) + FVector(0.f, 0.f, P->LedgeHangHeight);
	ExpectNear(Grab, Corner);
}

TEST_F(TraversalScanTest, HangingAndPushingTowardALadderBesideTheLedgeTakesTheLadder)
{
	struct FCase
	{
		const char* Name;
		FLOAT Strafe;
		bool bLadder;
	};
	const FCase Cases[] = {{"pushing right", 1.f, true}, {"no push", 0.f, false}, {"pushing left", -1.f, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		LedgeAtHands(100.f, -100.f);
		// The probe lies 68 to the side at (hang distance - 4) ahead and a hang height up: (8, 68, -50).
		const FVector Foot(8.f, 66.f, -50.f);
		AddThreePoint<GENarrowLadder>(Foot, Foot + FVector(0.f, 0.f, 100.f), Foot - FVector(10.f, 0.f, 0.f));
		EnterState(TEXT("s_Ledge"));
		C->InputStrafe = Case.Strafe;
		C->CheckSpecialGeometry();
		EXPECT_EQ(OffersOf(TEXT("LedgeToLadder")).size(), Case.bLadder ? 1u : 0u);
		EXPECT_EQ(OffersOf(TEXT("Ledge")).size(), Case.bLadder ? 0u : 1u);
		if (!Case.bLadder) continue;
		EXPECT_EQ(P->GESide, 1);
		ExpectNear(P->GEDirection, FVector(0.f, 0.f, -1.f));
		ExpectNear(P->GEPointA, Foot);
	}
}

// --- The feet's scan --------------------------------------------------------------------

TEST_F(TraversalScanTest, AJumpingPawnBackingOffAnEdgeIsOfferedTheLedgeUnderItsFeet)
{
	// The feet reach (15, 0, -70) from a pawn 40 up; the ledge lies ahead of them.
	PlacePawn(0.f, 0.f, 0, -80.f);
	AddElement<GELedgeGrab>(FVector(20.f, 50.f, -70.f), FVector(20.f, -50.f, -70.f));
	EnterState(TEXT("s_PlayerJumping"));
	P->Physics = PM_Falling;
	C->CheckFeetGeometry();
	const std::vector<FOffer> Feet = OffersOf(TEXT("FeetLedge"));
	ASSERT_EQ(Feet.size(), 1u);
	const FVector Expected = FVector(20.f, 0.f, -70.f) + FVector(-1.f, 0.f, 0.f) * (P->CollisionRadius + 2.f)
		+ FVector(0.f, 0.f, P->CollisionHeight + 2.f - 40.f);
	ExpectNear(Feet[0].Location, Expected);
	EXPECT_EQ(Feet[0].Rotation.Yaw, 0);
}

TEST_F(TraversalScanTest, TheEdgeBitIsSetOnlyWhileTheWalkingFeetStandAtALedge)
{
	AddElement<GELedgeGrab>(FVector(20.f, 50.f, Floor), FVector(20.f, -50.f, Floor));
	EnterState(TEXT("s_PlayerWalking"));
	struct FCase
	{
		const char* Name;
		FLOAT X;
		BYTE Physics;
		bool bEdge;
	};
	const FCase Cases[] = {{"at the edge", 0.f, PM_Walking, true}, {"walked away", -30.f, PM_Walking, false},
		{"back at the edge", 0.f, PM_Walking, true}, {"in the air", 0.f, PM_Falling, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		PlacePawn(Case.X, 0.f, 0);
		P->Physics = Case.Physics;
		C->CheckFeetGeometry();
		EXPECT_EQ((P->LedgeEdgeFlags & LEDGE_EDGE_AtEdge) != 0, Case.bEdge);
		EXPECT_TRUE(OffersOf(TEXT("FeetLedge")).empty());
	}
}

// --- Ladders ----------------------------------------------------------------------------

TEST_F(TraversalScanTest, AJumpCatchesALadderOnTheRungGridInTheWayItMoves)
{
	struct FCase
	{
		const char* Name;
		FLOAT HandsAboveBase; // the hands' height above the ladder's foot
		FLOAT VelocityZ;
		FLOAT TopZ;
		bool bCaught;
		FLOAT SnappedAboveBase;
	};
	// Rung spacing 10: the hands settle on multiples of 20 above the foot.
	const FCase Cases[] = {
		{"falling, 7 over a double rung", 127.f, -100.f, 100.f, true, 120.f},
		{"rising, 7 over", 127.f, 100.f, 100.f, false, 0.f},
		{"rising, 13 over", 133.f, 100.f, 100.f, true, 140.f},
		{"falling, 13 over", 133.f, -100.f, 100.f, false, 0.f},
		{"above the ladder's top", 127.f, -100.f, 15.f, false, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		const FVector Foot(20.f, 0.f, Floor);
		AddThreePoint<GENarrowLadder>(Foot, FVector(20.f, 0.f, Case.TopZ), FVector(0.f, 0.f, Floor));
		S->RungSpacing = 10.f;
		P->LadderHangDistance = 10.f;
		P->LadderHandHeight = 30.f;
		P->GrabOffset = FVector(15.f, 0.f, 25.f);
		// Close to where it would hang, so that it is not behind the hang point.
		P->Location = FVector(5.f, 0.f, Floor + Case.HandsAboveBase - P->LadderHandHeight);
		P->Velocity = FVector(0.f, 0.f, Case.VelocityZ);
		P->Physics = PM_Falling;
		EnterState(TEXT("s_PlayerJumping"));
		C->CheckSpecialGeometry();
		const std::vector<FOffer> Ladders = OffersOf(TEXT("NarrowLadder"));
		ASSERT_EQ(Ladders.size(), Case.bCaught ? 1u : 0u);
		if (!Case.bCaught) continue;
		const FVector Toward(-1.f, 0.f, 0.f);
		ExpectNear(Ladders[0].Location, FVector(Foot.X + Toward.X * 10.f, 0.f, Floor + Case.SnappedAboveBase - P->LadderHandHeight));
		EXPECT_EQ(Ladders[0].Value, 0);
		EXPECT_EQ(C->ExitKind, 0);
	}
}

// --- The obstacle vault -----------------------------------------------------------------

class ObstacleVaultTest : public TraversalRoomTest
{
protected:
	// A standing pawn of half-height Half facing Yaw, with a ledge element Height above its feet
	// just ahead of its probe point, along the line across its facing.
	void PlaceObstacle(FLOAT Half, FLOAT Height, INT Yaw = 0)
	{
		P->CollisionRadius = P->StandRadius = P->CrouchRadius = 10.f;
		P->CollisionHeight = P->StandHeight = Half;
		P->CrouchHeight = 10.f;
		// A unit above the floor, so that the sideways traces do not graze it.
		PlacePawn(0.f, 0.f, Yaw, FeetZ);
		const FVector Probe = P->Location + P->Rotation.Vector() * P->CollisionRadius;
		EdgeX = Probe.X + 4.f;
		AddElement<GELedgeGrab>(FVector(EdgeX, 80.f, FeetZ + Height), FVector(EdgeX, -80.f, FeetZ + Height));
	}
	FLOAT EdgeX = 0.f;
	static constexpr FLOAT FeetZ = Floor + 1.f;
};

TEST_F(ObstacleVaultTest, TheVaultAnimationsAndWeightFollowTheObstaclesHeight)
{
	struct FCase
	{
		FLOAT Height;
		FLOAT Half;
		const TCHAR* Main;
		const TCHAR* Low;
		FLOAT Blend;
	};
	const FCase Cases[] = {
		{21.f, 21.f, TEXT("SkipStOvLo0"), TEXT("None"), 0.f},
		{49.f, 49.f, TEXT("SkipStOvMd0"), TEXT("SkipStOvLo0"), 1.f},
		{65.f, 60.f, TEXT("SkipStOvMd0"), TEXT("SkipStOvLo0"), 0.5f},
		{81.f, 70.f, TEXT("SkipStOvHi0"), TEXT("SkipStOvMd0"), 1.f},
		{113.f, 76.f, TEXT("SkipStOvHi0"), TEXT("SkipStOvMd0"), 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Height);
		Level->GeometryTree.Empty();
		PlaceObstacle(Case.Half, Case.Height);
		C->ActionFlags = TAF_ClimbOnto;
		ASSERT_TRUE(C->TestObstacleVault());
		EXPECT_EQ(C->VaultAnim, FName(Case.Main));
		EXPECT_EQ(C->VaultAnimLow, FName(Case.Low));
		EXPECT_NEAR(C->VaultBlend, Case.Blend, 1e-5f);
		EXPECT_EQ(C->ActionFlags & TAF_ClimbOnto, 0u);
		// In front of the edge by a body's radius and 1, at the standing centre's height, facing over it.
		ExpectNear(P->MoveTargetLocation, FVector(EdgeX - (P->CollisionRadius + 1.f), 0.f, P->Location.Z));
		ExpectNear(P->MoveStartLocation, P->Location);
		EXPECT_EQ(P->MoveTargetRotation.Yaw, 0);
	}
}

TEST_F(ObstacleVaultTest, ObstaclesTooLowTooHighOrTooSlantedAreRefusedAndChangeNothing)
{
	struct FCase
	{
		const char* Name;
		FLOAT Height;
		FLOAT Half;
		FLOAT YawDegrees;
		bool bVault;
	};
	const FCase Cases[] = {
		{"20 high", 20.f, 20.f, 0.f, false},
		{"114 high", 114.f, 80.f, 0.f, false},
		{"59 degrees off the normal", 40.f, 40.f, 59.f, true},
		{"61 degrees off the normal", 40.f, 40.f, 61.f, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		PlaceObstacle(Case.Half, Case.Height, static_cast<INT>(Case.YawDegrees * 65536.f / 360.f));
		P->MoveTargetLocation = FVector(1.f, 2.f, 3.f);
		C->VaultAnim = FName(TEXT("Before"));
		EXPECT_EQ(C->TestObstacleVault() != 0, Case.bVault);
		if (Case.bVault) continue;
		ExpectNear(P->MoveTargetLocation, FVector(1.f, 2.f, 3.f));
		EXPECT_EQ(C->VaultAnim, FName(TEXT("Before")));
	}
}

TEST_F(ObstacleVaultTest, ABlockedLandingWithSomethingToStandOnClimbsOntoTheObstacleCrouched)
{
	const FLOAT Height = 50.f;
	PlaceObstacle(50.f, Height);
	// Crouched, the body clears the obstacle's top on its way over.
	P->CrouchHeight = 25.f;
	// The obstacle itself: a block beyond the edge whose top is the edge's height.
	const FLOAT R = P->CollisionRadius;
	const FVector Landing(EdgeX - (R + 1.f) + (2.f * R + 14.f), 0.f, P->Location.Z);
	AddBlock(FVector(Landing.X, 0.f, FeetZ + Height * 0.5f), 12.f, Height * 0.5f);
	ASSERT_TRUE(C->TestObstacleVault());
	EXPECT_NE(C->ActionFlags & TAF_ClimbOnto, 0u);
	EXPECT_EQ(C->VaultAnim, FName(TEXT("SkipStOnMd0")));
	EXPECT_EQ(C->VaultAnimLow, FName(TEXT("SkipStOnLo0")));
	EXPECT_NEAR(C->VaultBlend, (81.f - Height) / 32.f, 1e-5f);
	const FLOAT Crouched = P->CrouchHeight;
	ExpectNear(P->MoveStartLocation, P->Location - FVector(0.f, 0.f, P->CollisionHeight - Crouched));
	ExpectNear(P->MoveTargetLocation, FVector(EdgeX - (R + 1.f), 0.f, P->Location.Z - (P->StandHeight - Crouched)));
}

TEST_F(TraversalScanTest, ACrouchedPawnStartsAPlainJumpOnlyWithRoomToStandUp)
{
	struct FCase
	{
		FLOAT CeilingAboveHead; // from the crouched pawn's top to the ceiling's underside
		INT Move;
	};
	// Standing adds 12 units to the crouched pawn's top.
	const FCase Cases[] = {{6.f, 0}, {11.f, 0}, {13.f, 3}, {30.f, 3}};
	P->PawnFlags |= PF_IsCrouched;
	P->CollisionHeight = P->CrouchHeight;
	FLOAT X = -300.f;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.CeilingAboveHead);
		// Each case has its own low ceiling, well apart from the others.
		X += 150.f;
		PlacePawn(X, 0.f, 0);
		AddBlock(FVector(X, 0.f, P->Location.Z + P->CollisionHeight + Case.CeilingAboveHead + 10.f), 20.f, 10.f);
		EnterState(TEXT("s_Ledge"));
		EXPECT_EQ(C->StartJump(), Case.Move);
		EXPECT_NE(C->IsInState(FName(Case.Move ? TEXT("s_PlayerWalking") : TEXT("s_Ledge"))), 0);
	}
}

// --- Probes -----------------------------------------------------------------------------

TEST_F(TraversalScanTest, TheProbesFindOnlyUsableElementsOfTheirKindInReach)
{
	struct FCase
	{
		const char* Name;
		std::function<void(TraversalScanTest&)> Place;
		std::function<UBOOL(AEPlayerController*)> Ask;
		bool bExpected;
	};
	// The hands reach (15, 0, -55); the head's probe lies at (0, 0, 30).
	const FCase Cases[] = {
		{"beam 5 under the hands", [](TraversalScanTest& T) { T.AddElement<GEBeam>(FVector(-20, 0, -60), FVector(40, 0, -60)); },
			[](AEPlayerController* C) { return C->IsOnBeam(); }, true},
		{"beam 11 under the hands", [](TraversalScanTest& T) { T.AddElement<GEBeam>(FVector(-20, 0, -66), FVector(40, 0, -66)); },
			[](AEPlayerController* C) { return C->IsOnBeam(); }, false},
		{"ledge by the right hand", [](TraversalScanTest& T) { T.AddElement<GELedgeGrab>(FVector(20, 30, -55), FVector(35, 30, -55)); },
			[](AEPlayerController* C) { return C->HasSideLedge(1); }, true},
		{"ledge by the right hand, asked left", [](TraversalScanTest& T) { T.AddElement<GELedgeGrab>(FVector(20, 30, -55), FVector(35, 30, -55)); },
			[](AEPlayerController* C) { return C->HasSideLedge(0); }, false},
		{"bar 20 over the head probe", [](TraversalScanTest& T) { T.AddElement<GEHandOverHand>(FVector(0, -40, 50), FVector(0, 40, 50)); },
			[](AEPlayerController* C) { return C->HasGeometryAboveHead(); }, true},
		{"switched-off bar over the head", [](TraversalScanTest& T) { T.AddElement<GEHandOverHand>(FVector(0, -40, 50), FVector(0, 40, 50), GEF_SwitchedOff); },
			[](AEPlayerController* C) { return C->HasGeometryAboveHead(); }, false},
		{"gap with flag 0x4", [](TraversalScanTest& T) { T.AddThreePoint<GENarrowGap>(FVector(20, -30, -80), FVector(20, 30, -80), FVector(0, 0, -80), 0x4); },
			[](AEPlayerController* C) { return C->IsInNarrowGap(); }, true},
		{"gap without flag 0x4", [](TraversalScanTest& T) { T.AddThreePoint<GENarrowGap>(FVector(20, -30, -80), FVector(20, 30, -80), FVector(0, 0, -80)); },
			[](AEPlayerController* C) { return C->IsInNarrowGap(); }, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Case.Place(*this);
		EXPECT_EQ(Case.Ask(C) != 0, Case.bExpected);
	}
}

TEST_F(TraversalScanTest, FindLedgeBelowTakesTheLedgeAheadAndDownOrLeavesThePoint)
{
	const FVector Point(5.f, 6.f, 7.f);
	FVector Spot;
	C->FindLedgeBelow(Point, P->Rotation, Spot, 0);
	ExpectNear(Spot, Point);
	// 70 below the pawn's centre, ahead of it, across its facing.
	AddElement<GELedgeGrab>(FVector(20.f, 30.f, P->Location.Z - 70.f), FVector(20.f, -50.f, P->Location.Z - 70.f));
	C->FindLedgeBelow(FVector(20.f, 0.f, P->Location.Z - 70.f), P->Rotation, Spot, 0);
	ExpectNear(Spot, FVector(20.f, 0.f, P->Location.Z - 70.f));
	C->FindLedgeBelow(FVector(20.f, 0.f, P->Location.Z - 70.f), P->Rotation, Spot, 1);
	ExpectNear(Spot, FVector(20.f, -10.f, P->Location.Z - 70.f));
}

// --- Jumps, drops and placements ---------------------------------------------------------

TEST_F(TraversalScanTest, ADropIsDeepWhenNothingLiesWithin150BelowTheFeet)
{
	struct FCase
	{
		FLOAT FeetAboveFloor;
		bool bDeep;
	};
	const FCase Cases[] = {{140.f, false}, {160.f, true}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.FeetAboveFloor);
		PlacePawn(0.f, 0.f, 0, Floor + Case.FeetAboveFloor);
		EXPECT_EQ(C->IsDeepDrop() != 0, Case.bDeep);
	}
}

TEST_F(TraversalScanTest, AJumpOffBackwardNeedsRoomBelowAndLeavesAwayFromTheWall)
{
	struct FCase
	{
		const char* Name;
		FLOAT FeetAboveFloor;
		FLOAT Strafe;
		bool bJumps;
	};
	const FCase Cases[] = {{"floor 5 below", 5.f, 0.f, false}, {"room, straight back", 30.f, 0.f, true}, {"room, strafing", 30.f, 0.5f, true}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		PlacePawn(0.f, 0.f, 16384, Floor + Case.FeetAboveFloor);
		P->Velocity = FVector(0.f, 0.f, 0.f);
		C->InputStrafe = Case.Strafe;
		EnterState(TEXT("s_Ledge"));
		C->JumpOffBackward();
		EXPECT_EQ(C->IsInState(FName(TEXT("s_PlayerJumping"))) != 0, Case.bJumps);
		if (!Case.bJumps)
		{
			ExpectNear(P->Velocity, FVector(0.f, 0.f, 0.f));
			continue;
		}
		// Facing +Y: back is -Y, the pawn's right is -X.
		const FVector Local = FVector(-0.5f, Case.Strafe, 0.f).SafeNormal();
		ExpectNear(P->Velocity, (FVector(0.f, 1.f, 0.f) * Local.X + FVector(-1.f, 0.f, 0.f) * Local.Y) * S->JumpOffSpeed, 1e-2f);
	}
}

TEST_F(TraversalScanTest, APawnOnALadderSettlesOnTheNearestDoubleRung)
{
	struct FCase
	{
		const char* Name;
		FLOAT Spacing;
		FLOAT HandsOverGrid;
		FLOAT Moved;
	};
	const FCase Cases[] = {{"7 over", 10.f, 7.f, -7.f}, {"13 over", 10.f, 13.f, 7.f}, {"no rung spacing", 0.f, 7.f, 0.f}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		S->RungSpacing = Case.Spacing;
		P->LadderHangDistance = 10.f;
		P->LadderHandHeight = 30.f;
		// The base of the ladder held, its top, its direction toward the climber.
		P->GEPointB = FVector(20.f, 0.f, Floor);
		P->GEPointA = FVector(20.f, 0.f, 90.f);
		P->GEDirection = FVector(-1.f, 0.f, 0.f);
		P->Location = FVector(9.f, 0.f, Floor + 40.f + Case.HandsOverGrid - P->LadderHandHeight);
		EXPECT_FALSE(C->PlaceOnClimbable(1));
		ExpectNear(P->MoveTargetLocation, FVector(10.f, 0.f, P->Location.Z + Case.Moved));
		ExpectNear(P->MoveStartLocation, P->Location);
	}
	// The hands at the top.
	S->RungSpacing = 10.f;
	P->Location = FVector(9.f, 0.f, 100.f - P->LadderHandHeight);
	EXPECT_TRUE(C->PlaceOnClimbable(1));
}

TEST_F(TraversalScanTest, TheMoveTimeLeftNeverDividesByNothing)
{
	struct FCase
	{
		const char* Name;
		FLOAT Speed;
		FLOAT Scale;
		FLOAT Expected;
	};
	// 50 units to go; the least move speed is 100.
	const FCase Cases[] = {{"standing", 0.f, 1.f, 0.5f}, {"moving fast", 200.f, 1.f, 0.25f}, {"standing, no least speed", 0.f, 0.f, 0.f}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		P->MoveStartLocation = FVector(0.f, 0.f, 0.f);
		P->MoveTargetLocation = FVector(30.f, 40.f, 0.f);
		P->Velocity = FVector(Case.Speed, 0.f, 0.f);
		S->MinMoveSpeed = 100.f;
		const FLOAT Left = C->GetMoveTimeLeft(Case.Scale);
		EXPECT_TRUE(std::isfinite(Left));
		EXPECT_NEAR(Left, Case.Expected, 1e-5f);
	}
}

// --- Bars, zip lines and beams -----------------------------------------------------------

TEST_F(TraversalScanTest, AJumpCatchesABarOnlyWithRoomToBothEnds)
{
	struct FCase
	{
		const char* Name;
		FLOAT SecondY;
		bool bCaught;
	};
	// The grab point lies at Y = 0; the ends need more than 30 of room.
	const FCase Cases[] = {{"in the middle", -50.f, true}, {"20 from an end", -20.f, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		AddElement<GEHandOverHand>(FVector(20.f, 50.f, -55.f), FVector(20.f, Case.SecondY, -55.f));
		P->HOHHangHeight = 40.f;
		P->Physics = PM_Falling;
		P->Velocity = FVector(0.f, 0.f, -100.f);
		EnterState(TEXT("s_PlayerJumping"));
		C->CheckSpecialGeometry();
		const std::vector<FOffer> Bars = OffersOf(TEXT("HandOverHand"));
		ASSERT_EQ(Bars.size(), Case.bCaught ? 1u : 0u);
		EXPECT_EQ(OffersOf(TEXT("NoGE")).size(), Case.bCaught ? 0u : 1u);
		if (!Case.bCaught) continue;
		// Under the grab point by the hang height, facing along the bar.
		ExpectNear(Bars[0].Location, FVector(20.f, 0.f, -55.f - P->HOHHangHeight));
		EXPECT_NEAR(Bars[0].Rotation.Yaw, 16384, 2);
		ExpectNear(P->MoveTargetLocation, Bars[0].Location);
	}
}

TEST_F(TraversalScanTest, AZipLineTheScriptRefusesStillCountsAsHandled)
{
	struct FCase
	{
		const char* Name;
		UBOOL bAccept;
	};
	const FCase Cases[] = {{"accepted", 1}, {"refused", 0}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		// Downhill toward +Y, passing the hands at (20, 0, -55).
		AddElement<GEZipLine>(FVector(20.f, -50.f, -50.f), FVector(20.f, 50.f, -60.f));
		P->ZipHangDistance = 10.f;
		P->ZipHangHeight = 20.f;
		P->ZipEndDistance = 60.f;
		P->MoveTargetLocation = FVector(0.f, 0.f, 0.f);
		Answer() = Case.bAccept;
		C->CheckSpecialGeometry();
		const std::vector<FOffer> Zips = OffersOf(TEXT("ZipLine"));
		ASSERT_EQ(Zips.size(), 1u);
		EXPECT_TRUE(OffersOf(TEXT("NoGE")).empty());
		// Back up the cable by the hang distance and below it by the hang height; the first end is near.
		const FVector Expected(20.f, -P->ZipHangDistance, -55.f - P->ZipHangHeight);
		ExpectNear(Zips[0].Location, Expected);
		EXPECT_EQ(Zips[0].Value, 1);
		ExpectNear(P->MoveTargetLocation, Case.bAccept ? Expected : FVector(0.f, 0.f, 0.f));
	}
}

TEST_F(TraversalScanTest, ABeamWalkStopsShortOfAJointAndNamesTheTurn)
{
	struct FCase
	{
		const char* Name;
		FLOAT TurnY;
		INT EndType;
	};
	const FCase Cases[] = {{"turning left", 60.f, 3}, {"turning right", -60.f, 4}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Level->GeometryTree.Empty();
		Offers().clear();
		const FVector Joint(30.f, 0.f, -90.f);
		AddElement<GEBeam>(Joint, FVector(-50.f, 0.f, -90.f));
		AddElement<GEBeam>(Joint, FVector(30.f, Case.TurnY, -90.f));
		P->FeetRadius = 20.f;
		PlacePawn(12.f, 0.f, 0, -90.f);
		P->Velocity = FVector(100.f, 0.f, 0.f);
		C->CheckFeetGeometry();
		const std::vector<FOffer> Beams = OffersOf(TEXT("Beam"));
		ASSERT_EQ(Beams.size(), 1u);
		// A body's radius and 9 short of the joint, at the pawn's own height and heading.
		ExpectNear(Beams[0].Location, FVector(Joint.X - (P->CollisionRadius + 9.f), 0.f, P->Location.Z));
		EXPECT_EQ(Beams[0].Rotation.Yaw, 0);
		EXPECT_EQ(Beams[0].Value, Case.EndType);
	}
}

// --- Back to the wall ----------------------------------------------------------------------

class WallPlacementTest : public TraversalRoomTest
{
protected:
	// A full-sized body: the wall probes reach 100 above its middle.
	void Grow(FLOAT X, INT Yaw)
	{
		P->CollisionRadius = P->StandRadius = P->CrouchRadius = 34.f;
		P->CollisionHeight = P->StandHeight = 84.f;
		PlacePawn(X, 0.f, Yaw);
	}
};

TEST_F(WallPlacementTest, ALongWallTakesThePawnsBackTurnedAlongItTowardItsFacing)
{
	struct FCase
	{
		const char* Name;
		INT Yaw;
		INT Side;
		INT TargetYaw;
	};
	// Facing the -X wall, a little to one side or the other of straight at it.
	const FCase Cases[] = {{"facing a little left", 32768 + 2000, 1, -16384}, {"facing a little right", 32768 - 2000, 2, 16384}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Grow(-56.f, Case.Yaw);
		ASSERT_TRUE(C->FindWallToLean());
		EXPECT_EQ(P->GESide, Case.Side);
		// Touching the wall, where it was met; turned along it.
		ExpectNear(P->MoveTargetLocation, FVector(-100.f + P->CollisionRadius, 0.f, P->Location.Z), 0.5f);
		EXPECT_EQ(P->MoveTargetRotation.Yaw, Case.TargetYaw);
		EXPECT_EQ(P->MoveTargetRotation.Pitch, 0);
		ExpectNear(P->MoveStartLocation, P->Location);
	}
}

TEST_F(WallPlacementTest, APillarNarrowerThanTheBodyIsNoWallToLeanOn)
{
	Grow(0.f, 32768);
	AddBlock(FVector(-45.f, 0.f, P->Location.Z), 10.f, 84.f);
	P->MoveTargetLocation = FVector(1.f, 2.f, 3.f);
	EXPECT_FALSE(C->FindWallToLean());
	ExpectNear(P->MoveTargetLocation, FVector(1.f, 2.f, 3.f));
}
