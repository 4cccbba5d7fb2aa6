// The rappel rope's five points in the box room: placed from the player's
// own bones on his own rope, from his partner's on a shared one and from the
// ledge below; swung, pulled in and let go of; a rope without its partner
// keeps its points, and the one swing phase every shared rope advances.
#include "GameLoginFixture.h"
#include "Anim/AnimTestSupport.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/RopeActor.h"
#include "engine/Level/RopePrimitive.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/ECoopPlayerController.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnExtrasDisplay.h"
#include "game/Pawns/RopeDisplay.h"
#include "game/Rules/TesseraLevelGameplay.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
	using FBones = std::vector<std::pair<const TCHAR*, FVector>>;

	// A level whose rope flag is up.
	struct FKeepsRope : FTesseraLevelGameplay
	{
		UBOOL LevelKeepsRope(ALevelInfo*) override { return 1; }
	};

	class RopeDisplayTest : public gametest::LoginRoomTest
	{
	protected:
		FAnimOwner Owner;
		AERopeActor* Rope = nullptr;

		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			appSetRopeSwingPhase(0.f);
			Rope = static_cast<AERopeActor*>(Place(AERopeActor::StaticClass(), FVector(0, 0, 0)));
		}
		void TearDown() override
		{
			appInstallTesseraLevelGameplay(nullptr);
			gametest::LoginRoomTest::TearDown();
		}
		// A controller with a pawn at the origin facing +X whose bones stand where Bones says.
		AECoopPlayerController* Player(const FBones& Bones)
		{
			auto* C = static_cast<AECoopPlayerController*>(Place(AECoopPlayerController::StaticClass(), FVector(0, 0, 0)));
			auto* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
			P->CollisionHeight = 40.f;
			std::vector<const TCHAR*> Names;
			for (const auto& B : Bones) Names.push_back(B.first);
			if (!Names.empty())
			{
				USkeletalMesh* Mesh = animtest::ChainMesh(Names);
				auto* Inst = animtest::New<USkeletalMeshInstance>();
				Inst->SetMesh(Mesh);
				Inst->SetActor(P);
				Inst->AnimOwner = &Owner;
				P->Mesh = Mesh;
				P->MeshInstance = Inst;
				for (const auto& B : Bones) Inst->BoneFrames.AddItem(FCoords(B.second));
			}
			C->Pawn = P;
			C->PlayerPawn = P;
			P->Controller = C;
			C->Rope = Rope;
			return C;
		}
		void SetPoints(const std::vector<FVector>& Points) { ASSERT_TRUE(Rope->SetRopePoints(Points.data(), static_cast<INT>(Points.size()))); }
		FVector Point(INT i) const
		{
			FVector Out(-999, -999, -999);
			EXPECT_TRUE(Rope->GetWorldRopePoint(i, Out)) << i;
			return Out;
		}
		static void ExpectNear(const FVector& A, const FVector& B, const char* What)
		{
			EXPECT_NEAR((A - B).Size(), 0.f, 0.02f) << What << ": (" << A.X << ", " << A.Y << ", " << A.Z << ") against (" << B.X << ", "
													 << B.Y << ", " << B.Z << ")";
		}
	};

	const FVector Pelvis(0, 0, 10), Spine(0, 0, 30), Toe(5, 0, -38), Rifle(10, 10, 20), RifleDraw(10, -10, 20);
	FBones OwnBones(const FVector& Finger)
	{
		return {{TEXT("B Pelvis"), Pelvis}, {TEXT("B R Finger1"), Finger}, {TEXT("B Spine1"), Spine}, {TEXT("B L Toe0"), Toe},
			{TEXT("tagRifle"), Rifle}, {TEXT("tagRifleDraw"), RifleDraw}};
	}
}

TEST_F(RopeDisplayTest, TheOwnRopeRunsFromTheRopeActorToTheHandAndHangsStraightOnceTheHandRises)
{
	const FVector Top(7, 0, 23), Drop(83, -4, -37);
	const struct
	{
		const char* What;
		INT Mode;
		FVector Finger;
		FVector P2, P3;
	} Cases[] = {
		{"held low: over the drop to the hand", ROPEMODE_Held, FVector(20, 0, -20), Drop, FVector(22, 0, -17)},
		{"the hand above the drop: straight from the top", ROPEMODE_Held, FVector(20, 0, 40), Top, FVector(22, 0, 43)},
		{"hanging straight: the pelvis, below the drop, decides", ROPEMODE_HangStraight, FVector(20, 0, 40), Drop, Pelvis},
	};
	for (const auto& Case : Cases)
	{
		AECoopPlayerController* C = Player(OwnBones(Case.Finger));
		C->RopeType = ROPETYPE_Own;
		C->RopeMode = Case.Mode;
		appStepRope(C, 0.1f);
		ASSERT_EQ(Rope->GetRopePoints().Num(), RopePointCount) << Case.What;
		ExpectNear(Point(0), Top, Case.What);
		ExpectNear(Point(1), Top, Case.What);
		ExpectNear(Point(2), Case.P2, Case.What);
		ExpectNear(Point(3), Case.P3, Case.What);
		ExpectNear(Point(4), Pelvis, Case.What);
		C->ActorFlags1 |= AF1_PendingDestroy;
	}
	// The rope actor's own frame carries its two fixed points: turned a quarter, they turn with it.
	Rope->Rotation = FRotator(0, 16384, 0);
	AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
	C->RopeMode = ROPEMODE_Held;
	appStepRope(C, 0.1f);
	ExpectNear(Point(2), FVector(4, 83, -37), "turned");
}

TEST_F(RopeDisplayTest, ASharedRopeWithoutThePartnerKeepsItsLastPoints)
{
	const std::vector<FVector> Last = {FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0), FVector(4, 0, 0), FVector(5, 0, 0)};
	for (BYTE Type : {ROPETYPE_HeldByMe, ROPETYPE_HeldByPartner})
	{
		SetPoints(Last);
		AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
		C->RopeType = Type;
		C->RopeMode = ROPEMODE_Held;
		appStepRope(C, 0.1f);
		for (INT i = 0; i < RopePointCount; ++i) ExpectNear(Point(i), Last[i], "alone");
		C->ActorFlags1 |= AF1_PendingDestroy;
	}
	// A type or mode script does not know places nothing either.
	AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
	for (const auto& Odd : {std::pair<BYTE, INT>{3, ROPEMODE_Held}, {ROPETYPE_Own, 6}, {ROPETYPE_Own, -1}, {3, ROPEMODE_LetGo}})
	{
		SetPoints(Last);
		C->RopeType = Odd.first;
		C->RopeMode = Odd.second;
		appStepRope(C, 0.1f);
		for (INT i = 0; i < RopePointCount; ++i) ExpectNear(Point(i), Last[i], "unknown type or mode");
		EXPECT_EQ(C->Rope, Rope);
	}
}

TEST_F(RopeDisplayTest, TheRopeHeldForThePartnerRunsFromTheRifleOverTheLedgeToHisHand)
{
	// The ledge across +X 140 ahead of the feet, 70 below the pawn.
	GELedgeGrab* Ledge = new GELedgeGrab;
	Ledge->PointA = FVector(140, 30, -70);
	Ledge->PointB = FVector(140, -50, -70);
	Level->GeometryTree.AddElement(Ledge);
	AECoopPlayerController* Me = Player(OwnBones(FVector(20, 0, -20)));
	const FVector MateFinger(150, 0, -120), MatePelvis(150, 0, -150);
	AECoopPlayerController* Mate = Player({{TEXT("B Pelvis"), MatePelvis}, {TEXT("B R Finger1"), MateFinger}, {TEXT("B Spine1"), FVector(150, 0, -130)},
		{TEXT("tagRifle"), FVector(150, 5, -130)}});
	Mate->Rope = nullptr;
	Me->RopeType = ROPETYPE_HeldByMe;
	Me->RopeMode = ROPEMODE_Held;
	appStepRope(Me, 0.1f);
	ExpectNear(Point(0), Rifle, "the rifle tag");
	ExpectNear(Point(1), RifleDraw, "the drawn rifle tag");
	ExpectNear(Point(2), FVector(140, 0, -70), "the ledge below");
	ExpectNear(Point(3), MateFinger + FVector(2, 0, 3), "the partner's hand");
	ExpectNear(Point(4), MatePelvis, "the partner's pelvis");
	EXPECT_NEAR(appRopeSwingPhase(), 0.05f, 1e-5f);

	Me->RopeMode = ROPEMODE_Taut;
	appStepRope(Me, 0.1f);
	ExpectNear(Point(2), MateFinger + FVector(2, 0, 3), "taut: the ledge point is the hand's");

	// Held there: from the partner's spine and rifle over his ledge point to this player's pelvis and toe.
	Mate->CoopLedgePoint = FVector(100, 0, -50);
	Me->RopeType = ROPETYPE_HeldByPartner;
	Me->RopeMode = ROPEMODE_Held;
	appStepRope(Me, 0.1f);
	ExpectNear(Point(0), FVector(150, 0, -130), "the partner's spine");
	ExpectNear(Point(1), FVector(150, 5, -130), "the partner's rifle");
	ExpectNear(Point(2), FVector(100, 0, -50), "the partner's ledge point");
	ExpectNear(Point(3), Toe + FVector(0, 3, 3), "this player's toe");
	ExpectNear(Point(4), Pelvis, "this player's pelvis");
}

TEST_F(RopeDisplayTest, TwoSharedRopesAdvanceTheOneSwingPhaseTwiceAFrameAndItWrapsAtAFullTurn)
{
	AECoopPlayerController* A = Player(OwnBones(FVector(20, 0, -20)));
	AECoopPlayerController* B = Player(OwnBones(FVector(20, 0, -20)));
	B->Rope = Place(AERopeActor::StaticClass(), FVector(0, 0, 0));
	for (AECoopPlayerController* C : {A, B})
	{
		C->RopeType = ROPETYPE_HeldByMe;
		C->RopeMode = ROPEMODE_Held;
	}
	appStepRope(A, 0.1f);
	appStepRope(B, 0.1f);
	EXPECT_NEAR(appRopeSwingPhase(), 0.1f, 1e-5f);
	appSetRopeSwingPhase(6.28f);
	appStepRope(A, 0.1f);
	EXPECT_EQ(appRopeSwingPhase(), 0.f) << "back to 0 on reaching a full turn";
}

TEST_F(RopeDisplayTest, PulledInTheRopeComesBackToTheLedgeAndFallsBackToLetGo)
{
	AECoopPlayerController* Me = Player(OwnBones(FVector(20, 0, -20)));
	Player(OwnBones(FVector(20, 0, -20)))->Rope = nullptr;
	Me->RopeType = ROPETYPE_HeldByMe;
	// Without a target there is nothing to pull in: back to mode 0 with the points left as they were.
	SetPoints({FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0), FVector(4, 0, 0), FVector(5, 0, 0)});
	Me->RopeMode = ROPEMODE_PullIn;
	appStepRope(Me, 0.1f);
	EXPECT_EQ(Me->RopeMode, ROPEMODE_LetGo);
	ExpectNear(Point(2), FVector(3, 0, 0), "no target");

	// No ledge in the room: the ledge point is 140 ahead at the feet, (140, 0, -40).
	AActor* Target = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Target->CollisionHeight = 30.f;
	Me->RopeTarget = Target;
	Me->RopeMode = ROPEMODE_PullIn;
	Me->RopeFlags = ROPEF_NewAnchor;
	appStepRope(Me, 0.1f);
	EXPECT_EQ(Me->RopeFlags & ROPEF_NewAnchor, 0u);
	ExpectNear(Me->RopeSwing, FVector(142, 0, -70), "two ahead of the ledge point, the target's height down");
	ExpectNear(Me->RopeAnchor, FVector(140, 0, -40), "anchored at the ledge point");
	ExpectNear(Point(3), Me->RopeSwing, "the hand's end");
	// 500 a second per coordinate: 0.05 s brings it up 25 and across 2, 5 short of the ledge.
	appStepRope(Me, 0.05f);
	ExpectNear(Me->RopeSwing, FVector(140, 0, -45), "reeled in");
	EXPECT_EQ(Me->RopeMode, ROPEMODE_PullIn);
	appStepRope(Me, 0.05f);
	EXPECT_EQ(Me->RopeMode, ROPEMODE_LetGo) << "within the square root of 2 of the ledge point";
}

TEST_F(RopeDisplayTest, SwingingTheRopeSwaysAboutItsAnchorBelowTheLedge)
{
	AECoopPlayerController* Me = Player(OwnBones(FVector(20, 0, -20)));
	Player(OwnBones(FVector(20, 0, -20)))->Rope = nullptr;
	Me->RopeType = ROPETYPE_HeldByMe;
	Me->RopeMode = ROPEMODE_Swing;
	Me->RopeFlags = ROPEF_NewAnchor;
	appStepRope(Me, 0.1f);
	ExpectNear(Me->RopeAnchor, FVector(142, 0, -40), "no target: two ahead of the ledge point");
	ExpectNear(Me->RopeSwing, Rifle, "the swing starts at the rifle");
	ExpectNear(Point(3), Rifle, "the hand's end at the start");
	// Next frame: 500 a second per coordinate toward the anchor, then 10 sin(phase) sideways (+Y).
	appSetRopeSwingPhase(1.5707963f - 0.05f);
	appStepRope(Me, 0.1f);
	const FVector Swing(60, 10, -30);
	ExpectNear(Me->RopeSwing, Swing, "stepped and swayed");
	ExpectNear(Point(4), Swing, "both hand ends");
	// The ledge point moves 2 sideways and 2 up, then no lower than the swing.
	ExpectNear(Point(2), FVector(140, 2, -30), "the ledge point");
}

TEST_F(RopeDisplayTest, LetGoTheRopeSettlesUnderItsDropAndIsDroppedOnceSettledOutsideTheRappel)
{
	AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
	C->RopeType = ROPETYPE_Own;
	C->RopeMode = ROPEMODE_LetGo;
	// The hand ends swing back under the drop point (P2 and the rope's facing, (11, 0)) at 225 a second across.
	SetPoints({FVector(0, 0, 0), FVector(0, 0, 5), FVector(10, 0, 0), FVector(40, 20, -5), FVector(40, -20, -9)});
	appStepRope(C, 0.1f);
	ExpectNear(Point(3), FVector(17.5f, 0, -5), "the hand's end, its height kept");
	ExpectNear(Point(4), FVector(17.5f, 0, -9), "the pelvis end");
	ExpectNear(Point(2), FVector(10, 0, 0), "the drop stays");
	appStepRope(C, 0.1f);
	ExpectNear(Point(3), FVector(11, 0, -5), "under the drop");
	EXPECT_EQ(C->Rope, Rope);
	appStepRope(C, 0.1f);
	EXPECT_EQ(C->Rope, nullptr) << "settled outside the rappel: dropped";
	ExpectNear(Point(3), FVector(11, 0, -5), "the last step writes nothing");
}

TEST_F(RopeDisplayTest, AForcedLetGoDrawsTheRopeInToItsTopUnlessTheLevelKeepsIt)
{
	const struct
	{
		const char* What;
		BYTE Type;
		UBOOL bLevelKeeps;
		FVector P3;
		// After one step of 0.1 s.
		FVector P1, P2, NewP3, P4;
	} Cases[] = {
		// P3 below the drop: it comes across to it (15), then to it (30), P4 after it (60).
		{"the hand end below the drop", ROPETYPE_Own, 0, FVector(20, 0, -10), FVector(0, 0, 5), FVector(10, 0, 0), FVector(10, 0, 0),
			FVector(10, 0, 0)},
		// P3 level with the drop: the drop comes to the top (30), the ends after it.
		{"the hand end level with the drop", ROPETYPE_Own, 0, FVector(20, 0, 5), FVector(0, 0, 5), FVector(0, 0, 0), FVector(0, 0, 0),
			FVector(0, 0, 0)},
		{"a shared rope draws its second point in too", ROPETYPE_HeldByMe, 0, FVector(20, 0, 5), FVector(0, 0, 0), FVector(0, 0, 0),
			FVector(0, 0, 0), FVector(0, 0, 0)},
		{"the level's rope flag forces it", ROPETYPE_Own, 1, FVector(20, 0, 5), FVector(0, 0, 5), FVector(0, 0, 0), FVector(0, 0, 0),
			FVector(0, 0, 0)},
	};
	FKeepsRope Keeps;
	for (const auto& Case : Cases)
	{
		appInstallTesseraLevelGameplay(Case.bLevelKeeps ? &Keeps : nullptr);
		AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
		C->RopeType = Case.Type;
		C->RopeMode = ROPEMODE_LetGo;
		C->ActionFlags = Case.bLevelKeeps ? 0u : RopeActionForced;
		SetPoints({FVector(0, 0, 0), FVector(0, 0, 5), FVector(10, 0, 0), Case.P3, FVector(30, 0, -10)});
		appStepRope(C, 0.1f);
		ExpectNear(Point(0), FVector(0, 0, 0), Case.What);
		ExpectNear(Point(1), Case.P1, Case.What);
		ExpectNear(Point(2), Case.P2, Case.What);
		ExpectNear(Point(3), Case.NewP3, Case.What);
		ExpectNear(Point(4), Case.P4, Case.What);
		// Drawn in: the rope goes unless the level keeps it.
		SetPoints({FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(1, 0, 1)});
		appStepRope(C, 0.1f);
		EXPECT_EQ(C->Rope == Rope, Case.bLevelKeeps != 0) << Case.What;
		ExpectNear(Point(4), FVector(1, 0, 1), Case.What);
		C->ActorFlags1 |= AF1_PendingDestroy;
	}
}

TEST_F(RopeDisplayTest, WhileAThrowIsAimedThePawnsExtrasAreItsArcAndTheRopeWaits)
{
	AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
	C->RopeMode = ROPEMODE_Held;
	const std::vector<FVector> Last = {FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0), FVector(4, 0, 0), FVector(5, 0, 0)};
	const struct
	{
		const char* What;
		DWORD ActionFlags;
		UBOOL bHolds;
		UBOOL bFlag;
		UBOOL bArc;
	} Cases[] = {
		{"aiming with something in hand", PEAF_AimingThrow, 1, 0, 1},
		{"aiming with nothing in hand", PEAF_AimingThrow, 0, 0, 0},
		{"the arc switched off", PEAF_AimingThrow | PEAF_NoThrowArc, 1, 0, 0},
		{"the hook's flag up", PEAF_AimingThrow, 1, 1, 0},
		{"not aiming", 0, 1, 0, 0},
	};
	for (const auto& Case : Cases)
	{
		SetPoints(Last);
		C->ActionFlags = Case.ActionFlags;
		static_cast<AEPawn*>(C->Pawn)->HandItem = Case.bHolds ? Place(AActor::StaticClass(), FVector(0, 0, 0)) : nullptr;
		FPawnExtrasContext Context;
		Context.WorldToView = FMatrix::Identity;
		C->RenderPawnExtras(nullptr, Context, Case.bFlag);
		EXPECT_EQ(Context.Markers.Num() > 0, Case.bArc != 0) << Case.What;
		// The rope is placed only when no arc was drawn.
		EXPECT_EQ((Point(2) - Last[2]).Size() < 1e-3f, Case.bArc != 0) << Case.What;
	}
}

// What reaches the screen of a held rope: the scene's call of the pawn's extras places the five
// points, and the rope's tube is rebuilt around them, a ring of the rope's radius at each point.
TEST_F(RopeDisplayTest, TheHeldRopesTubeIsRebuiltAroundThePointsThePawnsExtrasPlace)
{
	AECoopPlayerController* C = Player(OwnBones(FVector(20, 0, -20)));
	C->RopeMode = ROPEMODE_Held;
	Rope->Radius = 1.5f;
	Rope->TextureScaleU = 1.f;
	Rope->TextureLengthV = 50.f;
	Rope->Location = FVector(-30, 10, 60);
	FPawnExtrasContext Context;
	Context.WorldToView = FMatrix::Identity;
	C->RenderPawnExtras(nullptr, Context, 0);
	ASSERT_EQ(Rope->GetRopePoints().Num(), RopePointCount);
	ASSERT_NE(Rope->Rope, nullptr);
	const TArray<FSoftBodyVertex>& Tube = Rope->Rope->Vertices.Vertices;
	ASSERT_EQ(Tube.Num(), RopePointCount * UERope::RING_VERTICES);
	EXPECT_GT(Rope->Rope->Indices.Indices.Num(), 0);
	INT RoundRings = 0;
	for (INT i = 0; i < RopePointCount; ++i)
	{
		FVector Centre(0, 0, 0);
		for (INT k = 0; k < UERope::SIDES; ++k) Centre += Tube(i * UERope::RING_VERTICES + k).Position;
		Centre = Rope->LocalToWorld(Centre * (1.f / static_cast<FLOAT>(UERope::SIDES)));
		ExpectNear(Centre, Point(i), "a ring's centre is its point");
		const FLOAT Reach = (Rope->LocalToWorld(Tube(i * UERope::RING_VERTICES).Position) - Point(i)).Size();
		RoundRings += std::fabs(Reach - Rope->Radius) < 0.05f;
	}
	// The top two points coincide on a player's own rope, so the tube starts pinched; the rest are round.
	EXPECT_GE(RoundRings, RopePointCount - 2);
	ExpectNear(Point(4), Pelvis, "the foot of the rope is at the pelvis");
}
