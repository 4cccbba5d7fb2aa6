// The traversal moves the built-in content plays: each case takes the offer
// the scans make from a pawn and the geometry around it, plays the move with
// the case's input frame by frame, and checks where the move leaves the pawn
// against the placement the case works out from the geometry.
#include "PawnNativeCall.h"
#include "TraversalTestSupport.h"

#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/TraversalFlags.h"

#include <cmath>
#include <functional>

using namespace traversaltest;

namespace
{
	constexpr FLOAT Dt = 0.1f;

	void ExpectNear(const FVector& Actual, const FVector& Expected, const char* Name, FLOAT Tolerance = 1e-2f)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << Name;
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << Name;
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << Name;
	}

	// One frame's input: forward, strafe, the jump button, the let-go (crouch) button.
	struct FInput
	{
		FLOAT Forward = 0.f;
		FLOAT Strafe = 0.f;
		UBOOL bJump = 0;
		UBOOL bLetGo = 0;
	};
}

class TraversalMoveStateTest : public TraversalRoomTest
{
protected:
	void SetUp() override
	{
		TraversalRoomTest::SetUp();
		S->InputDeadZone = 0.1f;
		S->InputWalkThreshold = 0.5f;
		S->InputFullThreshold = 0.9f;
		S->RungSpacing = 10.f;
		P->PipeHangDistance = 15.f;
		P->PipeHandHeight = 30.f;
		P->LadderHangDistance = 15.f;
		P->LadderHandHeight = 30.f;
		P->HOHHangHeight = 40.f;
		P->ZipHangDistance = 10.f;
		P->ZipHangHeight = 30.f;
		P->ZipEndDistance = 20.f;
	}
	void Face(INT Yaw)
	{
		P->Rotation = FRotator(0, Yaw, 0);
		C->Rotation = P->Rotation;
	}
	// Plays Frames frames of the move with one input throughout.
	void Play(INT Frames, const FInput& In)
	{
		for (INT i = 0; i < Frames; ++i)
		{
			C->InputForward = In.Forward;
			C->InputStrafe = In.Strafe;
			C->PlayTraversalMove(Dt, In.bJump, In.bLetGo);
		}
	}
	// A walking pawn on the floor at X facing +X and pushing on, no move under way, nothing offered.
	void WalkUpTo(FLOAT X)
	{
		C->TraversalMove = TMV_None;
		P->Physics = PM_Walking;
		PlacePawn(X, 0.f, 0);
		Face(0);
		P->Acceleration = FVector(100.f, 0.f, 0.f);
		Offers().clear();
		EnterState(TEXT("s_PlayerWalking"));
	}
	// The frames that carry the pawn to the offered spot, with no input.
	void Enter() { Play(3, FInput{}); }
	// The one offer of Event the scan made, taken up by the built-in move.
	void TakeOffer(const TCHAR* Event, BYTE Move)
	{
		const std::vector<FOffer> Made = OffersOf(Event);
		ASSERT_EQ(Made.size(), 1u) << coretest::Narrow(Event);
		ExpectNear(P->MoveTargetLocation, Made[0].Location, "record");
		C->BeginTraversalMove(Move, Made[0].Value);
		Offers().clear();
	}
};

// --- Ladder and pipe: up from the foot, the top, the rungs --------------------------------

namespace
{
	struct FClimbCase
	{
		const char* Name;
		bool bLadder;
		INT Frames;
		FInput In;
		// Where the pawn ends, worked out in the case from the climbable's ends.
		std::function<FVector(const FVector& Low, const FVector& High, const AEPawn* P)> Expected;
		BYTE Physics;
		bool bStillHolding;
	};
}

TEST_F(TraversalMoveStateTest, ClimbablesTakenFromTheFootEndAtTheTopAtTheFootOrOnARung)
{
	// Ends at x = 30, facing point toward -X: the pawn at x = 10 faces it; the hands (x = 25) reach it.
	const FVector Low(30.f, 0.f, Floor - 2.f), High(30.f, 0.f, Floor + 150.f), FacingSide(0.f, 0.f, Floor - 2.f);
	// Entered at Low + 15 toward the pawn at the standing height (-80); 8 units a frame at full input.
	const FClimbCase Cases[] = {
		{"pipe climbed to its top goes over onto the top", false, 30, FInput{1.f}, [](const FVector&, const FVector& H, const AEPawn* Pawn)
			{ return H + FVector(1.f, 0.f, 0.f) * (Pawn->CollisionRadius + 20.f) + FVector(0.f, 0.f, Pawn->CollisionHeight + 2.f); },
			PM_Walking, false},
		{"ladder climbed to its top goes over onto the top", true, 30, FInput{1.f}, [](const FVector&, const FVector& H, const AEPawn* Pawn)
			{ return H + FVector(1.f, 0.f, 0.f) * (Pawn->CollisionRadius + 6.f) + FVector(0.f, 0.f, Pawn->CollisionHeight + 2.f); },
			PM_Walking, false},
		// Two frames up: the body at -64 is still held where it got to.
		{"pipe released half way up stays where it got", false, 2, FInput{1.f}, [](const FVector& L, const FVector&, const AEPawn*)
			{ return FVector(L.X - 15.f, L.Y, -64.f); }, PM_None, true},
		{"ladder climbed down at its foot steps off", true, 2, FInput{-1.f}, [](const FVector& L, const FVector&, const AEPawn* Pawn)
			{ return FVector(L.X - 15.f, L.Y, L.Z + Pawn->CollisionHeight + 2.f); }, PM_Walking, false},
	};
	for (const FClimbCase& K : Cases)
	{
		Level->GeometryTree.Empty();
		if (K.bLadder) AddThreePoint<GENarrowLadder>(Low, High, FacingSide);
		else AddThreePoint<GEPipe>(Low, High, FacingSide);
		Level->GeometryTree.Build();
		WalkUpTo(10.f);
		C->CheckSpecialGeometry();
		TakeOffer(K.bLadder ? TEXT("NarrowLadder") : TEXT("Pipe"), K.bLadder ? TMV_NarrowLadder : TMV_Pipe);
		Enter();
		ExpectNear(P->Location, FVector(15.f, 0.f, Floor + 20.f), K.Name);
		Play(K.Frames, K.In);
		ExpectNear(P->Location, K.Expected(Low, High, P), K.Name);
		EXPECT_EQ(P->Physics, K.Physics) << K.Name;
		EXPECT_EQ(C->TraversalMove != TMV_None, K.bStillHolding) << K.Name;
	}
}

TEST_F(TraversalMoveStateTest, ALadderLetGoOfSettlesTheHandsOnTheNearestRungPair)
{
	struct FCase
	{
		INT FramesUp;
		FLOAT BodyZ;
	};
	// The foot at -102, rung pairs every 20 from it; the hands 30 above the body, 8 a frame.
	const FCase Cases[] = {
		// Hands at -34: 68 above the foot, 8 past a pair: down to -42, the body at -72.
		{2, -72.f},
		// Hands at -26: 76 above, 16 past a pair (more than one spacing): up to -22, the body at -52.
		{3, -52.f},
		// Hands at -18: 84 above, 4 past: down to -22 again.
		{4, -52.f},
	};
	AddThreePoint<GENarrowLadder>(FVector(30.f, 0.f, Floor - 2.f), FVector(30.f, 0.f, Floor + 150.f), FVector(0.f, 0.f, Floor - 2.f));
	Level->GeometryTree.Build();
	for (const FCase& K : Cases)
	{
		WalkUpTo(10.f);
		C->CheckSpecialGeometry();
		TakeOffer(TEXT("NarrowLadder"), TMV_NarrowLadder);
		Enter();
		Play(K.FramesUp, FInput{1.f});
		Play(1, FInput{});
		EXPECT_NEAR(P->Location.Z, K.BodyZ, 1e-3f) << K.FramesUp;
	}
	// Without a rung spacing the body stays where it got to.
	S->RungSpacing = 0.f;
	WalkUpTo(10.f);
	C->CheckSpecialGeometry();
	TakeOffer(TEXT("NarrowLadder"), TMV_NarrowLadder);
	Enter();
	Play(2, FInput{1.f});
	Play(1, FInput{});
	EXPECT_NEAR(P->Location.Z, -64.f, 1e-3f);
}

TEST_F(TraversalMoveStateTest, TheTopOfAPipeOrLadderTakesThePawnDownOntoItFacingIt)
{
	struct FCase
	{
		const char* Name;
		bool bLadder;
		// The body's height once on it: the pipe's top less the hands' height; on a ladder the hands
		// take the highest rung pair at or below the top (pairs every 20 up from the foot at -400: -100).
		FLOAT BodyZ;
	};
	const FCase Cases[] = {{"pipe", false, -95.f - 30.f}, {"ladder", true, -100.f - 30.f}};
	// The top at the floor's level of a room below; the pawn walks out over it along its facing side.
	const FVector Low(30.f, 0.f, Floor - 300.f), High(30.f, 0.f, Floor + 5.f), FacingSide(60.f, 0.f, Floor - 300.f);
	for (const FCase& K : Cases)
	{
		Level->GeometryTree.Empty();
		if (K.bLadder) AddThreePoint<GENarrowLadder>(Low, High, FacingSide);
		else AddThreePoint<GEPipe>(Low, High, FacingSide);
		Level->GeometryTree.Build();
		WalkUpTo(15.f);
		C->CheckFeetGeometry();
		TakeOffer(K.bLadder ? TEXT("TopNarrowLadder") : TEXT("TopPipe"), K.bLadder ? TMV_TopNarrowLadder : TMV_TopPipe);
		Enter();
		// On its facing side, turned to face it.
		ExpectNear(P->Location, FVector(30.f + 15.f, 0.f, K.BodyZ), K.Name);
		EXPECT_EQ(C->TraversalMove, K.bLadder ? TMV_NarrowLadder : TMV_Pipe) << K.Name;
		EXPECT_NEAR(std::abs(P->Rotation.Yaw), 32768, 1) << K.Name;
		// Down 8 a frame: ten frames later the body is 80 lower, still held.
		Play(10, FInput{-1.f});
		EXPECT_NEAR(P->Location.Z, K.BodyZ - 80.f, 1e-3f) << K.Name;
		EXPECT_EQ(C->TraversalMove, K.bLadder ? TMV_NarrowLadder : TMV_Pipe) << K.Name;
	}
}

// --- Ledge: hanging, shimmying, climbing up, letting go -----------------------------------

TEST_F(TraversalMoveStateTest, AHangingPawnShimmiesAsFarAsTheLedgeLeavesRoomClimbsUpOrLetsGo)
{
	struct FCase
	{
		const char* Name;
		INT Frames;
		FInput In;
		FVector Expected;
		BYTE Physics;
		bool bStillHolding;
	};
	// The ledge along Y at x = 20, z = -55 from y = 50 to -50: hanging at 12 out and 30 below it, at (8, 0, -85).
	// 6 units a frame at full strafe; 40 from either end is as far as it goes (y within -10..10).
	const FCase Cases[] = {
		{"one frame right", 1, FInput{0.f, 1.f}, FVector(8.f, 6.f, -85.f), PM_None, true},
		{"right to the margin", 5, FInput{0.f, 1.f}, FVector(8.f, 10.f, -85.f), PM_None, true},
		{"left to the margin", 5, FInput{0.f, -1.f}, FVector(8.f, -10.f, -85.f), PM_None, true},
		{"strafe inside the dead zone", 5, FInput{0.f, 0.05f}, FVector(8.f, 0.f, -85.f), PM_None, true},
		// Over the edge onto the top, a radius and 2 in from the edge, standing.
		{"jump climbs up", 8, FInput{0.f, 0.f, 1}, FVector(20.f + 12.f, 0.f, -55.f + 22.f), PM_Walking, false},
		{"let go falls from the hang", 1, FInput{0.f, 0.f, 0, 1}, FVector(8.f, 0.f, -85.f), PM_Falling, false},
	};
	AddElement<GELedgeGrab>(FVector(20.f, 50.f, -55.f), FVector(20.f, -50.f, -55.f));
	Level->GeometryTree.Build();
	for (const FCase& K : Cases)
	{
		C->TraversalMove = TMV_None;
		P->Physics = PM_Walking;
		PlacePawn(0.f, 0.f, 0);
		Face(0);
		Offers().clear();
		EnterState(TEXT("s_Ledge"));
		C->CheckSpecialGeometry();
		TakeOffer(TEXT("Ledge"), TMV_Ledge);
		Enter();
		ExpectNear(P->Location, FVector(8.f, 0.f, -85.f), K.Name);
		Play(K.Frames, K.In);
		ExpectNear(P->Location, K.Expected, K.Name);
		EXPECT_EQ(P->Physics, K.Physics) << K.Name;
		EXPECT_EQ(C->TraversalMove != TMV_None, K.bStillHolding) << K.Name;
	}
}

TEST_F(TraversalMoveStateTest, FeetCatchingALedgeInTheAirEndHangingBelowIt)
{
	AddElement<GELedgeGrab>(FVector(15.f, 50.f, -75.f), FVector(15.f, -50.f, -75.f));
	Level->GeometryTree.Build();
	P->Location = FVector(0.f, 0.f, -65.f);
	Face(0);
	P->Physics = PM_Falling;
	P->Velocity = FVector(0.f, 0.f, -100.f);
	EnterState(TEXT("s_PlayerJumping"));
	C->CheckFeetGeometry();
	TakeOffer(TEXT("FeetLedge"), TMV_FeetLedge);
	Enter();
	// Below the feet's ledge point by the hang's height, out from it by its distance.
	ExpectNear(P->Location, FVector(15.f - 12.f, 0.f, -75.f - 30.f), "hang");
	EXPECT_EQ(C->TraversalMove, TMV_Ledge);
	Play(2, FInput{0.f, 1.f});
	ExpectNear(P->Location, FVector(3.f, 10.f, -105.f), "shimmy");
}

// --- Bar and zip line ----------------------------------------------------------------------

TEST_F(TraversalMoveStateTest, ABarCaughtInTheAirIsTravelledHandOverHandToItsEndMargin)
{
	struct FCase
	{
		const char* Name;
		INT Frames;
		FInput In;
		FLOAT X;
		BYTE Physics;
	};
	// The bar along X at z = -55 from -100 to 100, caught at x = 15, hanging 40 below; 8 a frame;
	// 30 short of either end is as far as the hands go.
	const FCase Cases[] = {
		{"forward", 5, FInput{1.f}, 55.f, PM_None},
		{"forward to the end margin", 10, FInput{1.f}, 70.f, PM_None},
		{"backward", 3, FInput{-1.f}, -9.f, PM_None},
		{"let go", 1, FInput{0.f, 0.f, 0, 1}, 15.f, PM_Falling},
	};
	AddElement<GEHandOverHand>(FVector(-100.f, 0.f, -55.f), FVector(100.f, 0.f, -55.f));
	Level->GeometryTree.Build();
	for (const FCase& K : Cases)
	{
		C->TraversalMove = TMV_None;
		P->Location = FVector(0.f, 0.f, -80.f);
		P->Physics = PM_Falling;
		P->Velocity = FVector(0.f, 0.f, -50.f);
		Face(0);
		Offers().clear();
		EnterState(TEXT("s_PlayerJumping"));
		C->CheckSpecialGeometry();
		TakeOffer(TEXT("HandOverHand"), TMV_HandOverHand);
		Enter();
		ExpectNear(P->Location, FVector(15.f, 0.f, -95.f), K.Name);
		Play(K.Frames, K.In);
		ExpectNear(P->Location, FVector(K.X, 0.f, -95.f), K.Name);
		EXPECT_EQ(P->Physics, K.Physics) << K.Name;
	}
}

TEST_F(TraversalMoveStateTest, AZipLineSlidesDownToItsEndDistanceAndLetsGo)
{
	// The low end first: the cable falls 40 over 200 toward +X.
	const FVector Lowest(100.f, 0.f, -70.f), Highest(-100.f, 0.f, -30.f);
	AddElement<GEZipLine>(Lowest, Highest);
	Level->GeometryTree.Build();
	P->Location = FVector(0.f, 0.f, -80.f);
	P->Physics = PM_Falling;
	P->Velocity = FVector(0.f, 0.f, -50.f);
	Face(0);
	C->CheckSpecialGeometry();
	TakeOffer(TEXT("ZipLine"), TMV_ZipLine);
	Enter();
	Play(1, FInput{});
	EXPECT_EQ(C->TraversalMove, TMV_ZipLine) << "the first frame of the slide still holds";
	Play(20, FInput{});
	// Let go 20 along the cable short of its low end, hanging 10 behind and 30 below the hands.
	const FVector Hands = Lowest + (Highest - Lowest).SafeNormal() * 20.f;
	ExpectNear(P->Location, Hands - FVector(1.f, 0.f, 0.f) * 10.f - FVector(0.f, 0.f, 30.f), "let go");
	EXPECT_EQ(C->TraversalMove, TMV_None);
	EXPECT_EQ(P->Physics, PM_Falling);
}

// --- Narrow gap and beam --------------------------------------------------------------------

TEST_F(TraversalMoveStateTest, ANarrowGapIsSqueezedThroughOnlyWhilePushedOn)
{
	struct FCase
	{
		const char* Name;
		INT Frames;
		FLOAT Forward;
		FLOAT X;
		bool bThrough;
	};
	// The gap upright at x = 30 from the floor to -40, gone through toward +X; stepped up to half the
	// standing radius before it (x = 25), 6 a frame; through once the standing radius and 1 beyond it.
	const FCase Cases[] = {
		{"pushed on", 5, 1.f, 30.f + 11.f, true},
		{"not pushed", 5, 0.f, 25.f, false},
		{"not far enough yet", 2, 1.f, 37.f, false},
		{"pushed back steps out where it came in", 5, -1.f, 25.f, true},
	};
	AddThreePoint<GENarrowGap>(FVector(30.f, 0.f, Floor), FVector(30.f, 0.f, -40.f), FVector(40.f, 0.f, Floor));
	Level->GeometryTree.Build();
	P->FeetRadius = 30.f;
	for (const FCase& K : Cases)
	{
		WalkUpTo(0.f);
		C->CheckFeetGeometry();
		TakeOffer(TEXT("NarrowGap"), TMV_NarrowGap);
		Enter();
		ExpectNear(P->Location, FVector(25.f, 0.f, Floor + P->CollisionHeight + 1.f), K.Name);
		Play(K.Frames, FInput{K.Forward});
		ExpectNear(P->Location, FVector(K.X, 0.f, Floor + P->CollisionHeight + 1.f), K.Name);
		EXPECT_EQ(C->TraversalMove == TMV_None, K.bThrough) << K.Name;
		EXPECT_EQ(P->Physics, K.bThrough ? PM_Walking : PM_None) << K.Name;
	}
}

TEST_F(TraversalMoveStateTest, AGapWithNoWayThroughLetsThePawnGoWhereItStands)
{
	// The facing point straight above the foot: the gap's direction has no horizontal part.
	AddThreePoint<GENarrowGap>(FVector(30.f, 0.f, Floor), FVector(30.f, 0.f, -40.f), FVector(30.f, 0.f, 0.f));
	Level->GeometryTree.Build();
	WalkUpTo(0.f);
	C->BeginTraversalMove(TMV_NarrowGap, 0);
	P->MoveStartLocation = P->MoveTargetLocation = P->Location;
	P->GEPointA = FVector(30.f, 0.f, Floor);
	P->GEDirection = FVector(0.f, 0.f, 1.f);
	const FVector At = P->Location;
	Enter();
	Play(1, FInput{1.f});
	EXPECT_EQ(C->TraversalMove, TMV_None);
	EXPECT_EQ(P->Physics, PM_Walking);
	ExpectNear(P->Location, At, "where it stood");
}

TEST_F(TraversalMoveStateTest, ABeamIsWalkedAlongAndSteppedOffAtItsEnd)
{
	struct FCase
	{
		const char* Name;
		INT Frames;
		FLOAT Forward;
		FLOAT X;
		bool bOff;
	};
	// The beam along X at z = -90 from 100 to -100; stepped on at x = -45 toward the middle, 12 a frame.
	const FCase Cases[] = {
		{"forward", 5, 1.f, 15.f, false},
		{"half input", 5, 0.5f, -15.f, false},
		{"backward", 4, -1.f, -93.f, false},
		{"forward to the far end", 13, 1.f, 100.f, false},
		// Walking on at the end: off it by a radius and 2.
		{"off the far end", 14, 1.f, 100.f + 12.f, true},
	};
	AddElement<GEBeam>(FVector(100.f, 0.f, -90.f), FVector(-100.f, 0.f, -90.f));
	Level->GeometryTree.Build();
	for (const FCase& K : Cases)
	{
		C->TraversalMove = TMV_None;
		P->Physics = PM_Walking;
		PlacePawn(-60.f, 0.f, 0);
		Face(0);
		C->InputForward = 1.f;
		Offers().clear();
		EnterState(TEXT("s_PlayerWalking"));
		C->CheckFeetGeometry();
		const std::vector<FOffer> Made = OffersOf(TEXT("Beam"));
		ASSERT_EQ(Made.size(), 1u) << K.Name;
		EXPECT_EQ(Made[0].Value, 1) << K.Name;
		TakeOffer(TEXT("Beam"), TMV_Beam);
		Enter();
		ExpectNear(P->Location, FVector(-45.f, 0.f, -90.f + 21.f), K.Name);
		Play(K.Frames, FInput{K.Forward});
		ExpectNear(P->Location, FVector(K.X, 0.f, -69.f), K.Name);
		EXPECT_EQ(C->TraversalMove == TMV_None, K.bOff) << K.Name;
		EXPECT_EQ(P->Physics, K.bOff ? PM_Falling : PM_None) << K.Name;
	}
}

// --- Offers no script takes ------------------------------------------------------------------

TEST_F(TraversalMoveStateTest, WithoutScriptTheBuiltInMovesTakeOffersOneAtATime)
{
	// A controller of the native class: no script answers its events.
	AEPlayerController* Plain = ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
	ASSERT_NE(Plain, nullptr);
	Plain->Level = Level;
	Plain->LevelInfo = Info;
	Level->Actors.AddItem(Plain);
	Plain->CreateStateFrame();
	Plain->Pawn = P;
	Plain->PlayerPawn = P;
	Plain->GameSettings = S;
	P->Controller = Plain;
	AddElement<GEBeam>(FVector(100.f, 0.f, -90.f), FVector(-100.f, 0.f, -90.f));
	Level->GeometryTree.Build();
	struct FCase
	{
		const char* Name;
		FLOAT Forward;
		bool bTaken;
	};
	const FCase Cases[] = {
		{"stepping on toward the middle", 1.f, true},
		{"standing beside it", 0.f, false},
		{"walking away from the middle", -1.f, false},
	};
	for (const FCase& K : Cases)
	{
		Plain->TraversalMove = TMV_None;
		PlacePawn(-60.f, 0.f, 0);
		Face(0);
		Plain->Rotation = P->Rotation;
		Plain->InputForward = K.Forward;
		P->MoveTargetLocation = FVector(0.f, 0.f, 0.f);
		Plain->CheckFeetGeometry();
		EXPECT_EQ(Plain->TraversalMove == TMV_Beam, K.bTaken) << K.Name;
		if (K.bTaken) ExpectNear(P->MoveTargetLocation, FVector(-45.f, 0.f, -69.f), K.Name);
		EXPECT_TRUE(Offers().empty()) << K.Name;
	}
	// A second offer while one move plays is left alone.
	Plain->BeginTraversalMove(TMV_Beam, 1);
	EXPECT_FALSE(Plain->OfferBuiltInMove(TEXT("Pipe"), 0));
	EXPECT_EQ(Plain->TraversalMove, TMV_Beam);
	// Offers the built-in moves do not play are refused.
	Plain->TraversalMove = TMV_None;
	EXPECT_FALSE(Plain->OfferBuiltInMove(TEXT("WaistLedge"), 0));
	EXPECT_FALSE(Plain->OfferBuiltInMove(TEXT("LedgeToLadder"), 0));
	EXPECT_EQ(Plain->TraversalMove, TMV_None);
	P->Controller = C;
}

// --- The edge stop ----------------------------------------------------------------------------

TEST_F(TraversalMoveStateTest, TheEdgeStopHaltsAPawnOverADropByTheSideItTurnsFromTheEdge)
{
	struct FCase
	{
		const char* Name;
		FLOAT FeetZ;
		INT Yaw;
		FLOAT Forward, Strafe;
		bool bLedge;
		INT Expected;
	};
	// A ledge along Y at x = 10 level with the feet; the floor 100 below them unless the case stands on it.
	const FCase Cases[] = {
		{"ground within reach below", Floor, 24576, 0.f, 0.f, true, 0},
		{"turned away to the left of the edge", 0.f, 24576, 0.f, 0.f, true, 1},
		{"turned away to the right of the edge", 0.f, 40960, 0.f, 0.f, true, 2},
		{"facing out over the edge", 0.f, 0, 0.f, 0.f, true, 0},
		{"pushed on firmly along the facing", 0.f, 24576, 1.f, 0.f, true, 0},
		{"pushed firmly sideways", 0.f, 24576, 0.f, 1.f, true, 1},
		{"no ledge near the feet", 0.f, 24576, 0.f, 0.f, false, 0},
	};
	for (const FCase& K : Cases)
	{
		Level->GeometryTree.Empty();
		if (K.bLedge)
		{
			AddElement<GELedgeGrab>(FVector(10.f, 50.f, K.FeetZ), FVector(10.f, -50.f, K.FeetZ));
			Level->GeometryTree.Build();
		}
		PlacePawn(0.f, 0.f, K.Yaw, K.FeetZ);
		C->Rotation = P->Rotation;
		C->EdgeInputThreshold = 0.5f;
		C->InputForward = K.Forward;
		C->InputStrafe = K.Strafe;
		C->MoveFlags |= TMF_EdgeStop;
		P->Velocity = FVector(50.f, 0.f, 0.f);
		EXPECT_EQ(C->CheckEdgeStop(), K.Expected) << K.Name;
		EXPECT_EQ((C->MoveFlags & TMF_EdgeStop) != 0, K.Expected != 0) << K.Name;
		EXPECT_EQ(P->Velocity.IsZero(), K.Expected != 0) << K.Name;
		if (K.Expected) ExpectNear(C->EdgeDirection, FVector(1.f, 0.f, 0.f), K.Name);
	}
	// Without the movement settings there is nothing to judge the input by: no stop, the pawn left moving.
	C->GameSettings = nullptr;
	P->Velocity = FVector(50.f, 0.f, 0.f);
	C->MoveFlags |= TMF_EdgeStop;
	EXPECT_EQ(C->CheckEdgeStop(), 0);
	EXPECT_EQ(C->MoveFlags & TMF_EdgeStop, 0u);
	EXPECT_FALSE(P->Velocity.IsZero());
}

TEST_F(TraversalMoveStateTest, ScriptAsksTheEdgeStopByItsIndex)
{
	AddElement<GELedgeGrab>(FVector(10.f, 50.f, 0.f), FVector(10.f, -50.f, 0.f));
	Level->GeometryTree.Build();
	struct FCase
	{
		const char* Name;
		FLOAT FeetZ;
		INT Expected;
	};
	const FCase Cases[] = {{"over the drop", 0.f, 1}, {"on the floor", Floor, 0}};
	for (const FCase& K : Cases)
	{
		PlacePawn(0.f, 0.f, 24576, K.FeetZ);
		C->Rotation = P->Rotation;
		FScriptAssembler Code;
		Code.Native(1162).EndParms();
		INT Result = -1;
		const pawntest::FCallOutcome Out = pawntest::StepOn(C, Code, &Result);
		EXPECT_FALSE(Out.bHalted) << K.Name;
		EXPECT_EQ(Out.Unread, 0) << K.Name;
		EXPECT_EQ(Result, K.Expected) << K.Name;
	}
}
