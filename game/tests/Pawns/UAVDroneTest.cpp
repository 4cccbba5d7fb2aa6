// The drone: its sight without a line check (aware, unaware, near field),
// its head that steps toward its goal by a pattern-dependent step and then
// snaps, its lift, the beams and searchlight that reach as far as its eye
// ray is clear, the dock part its native attaches, and its parts going with it.
#include "GameLoginFixture.h"
#include "PawnNativeCall.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Light.h"
#include "game/Pawns/EUAVDrone.h"
#include "game/Pawns/NpcControllerLink.h"

#include <vector>

namespace
{
	// Stands in for the AI side: the drone's questions are answered from plain fields that a test
	// sets, and the events it sends are collected in Sent.
	struct FDroneLink : FNpcControllerLink
	{
		BYTE Awareness = 0;
		UBOOL bSeesAll = 0, bNearSight = 0;
		DWORD Pattern = 0;
		std::vector<BYTE> Sent;
		// Only known index 0 carries the awareness; asking about another index gives 0, so a wrong
		// index shows up as an unaware drone.
		BYTE GetAwareness(INT KnownIndex) override { return KnownIndex == 0 ? Awareness : 0; }
		UBOOL SeesAll() override { return bSeesAll; }
		UBOOL HasNearSight() override { return bNearSight; }
		DWORD GetPatternFlags() override { return Pattern; }
		void SendAIEvent(BYTE Code, AActor* Subject, const FVector& Where) override
		{
			(void)Subject;
			(void)Where;
			// Only the code is kept, so the tests can check how many events were sent and of which
			// kind, but not their subject or place.
			Sent.push_back(Code);
		}
	};

	// Works without a level: drone and controller are constructed by hand and deleted in TearDown.
	// Link is a member of the fixture and so outlives both.
	class UAVDroneTest : public ::testing::Test
	{
	protected:
		AEUAVDrone* Drone = nullptr;
		AController* Mind = nullptr;
		FDroneLink Link;

		void SetUp() override
		{
			gametest::GameScriptPackage();
			Drone = ::ConstructObject<AEUAVDrone>(AEUAVDrone::StaticClass(), GTransientPackage);
			Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			Drone->SetAIController(Mind, &Link);
			// The sight cases below are worked out for these values: radius 1000, 30 degrees up
			// and down, 20 degrees to the sides.
			Drone->NPCSightRadius = 1000.f;
			Drone->NPCSightHalfAngleV = 30.f;
			Drone->NPCSightHalfAngleH = 20.f;
		}
		void TearDown() override
		{
			// The drone goes first, while the controller it was linked to still exists.
			delete Drone;
			delete Mind;
		}
	};
}

TEST_F(UAVDroneTest, IsALockableAIPawnOfTheGamePackage)
{
	EXPECT_EQ(appGetStaticClass(TEXT("AEUAVDrone")), AEUAVDrone::StaticClass());
	EXPECT_TRUE(AEUAVDrone::StaticClass()->IsChildOf(AEAIPawn::StaticClass()));
	EXPECT_EQ(Drone->GetRVDCaps(), RVDCAP_Lockable);
	for (INT Type : {0, 1, 7, 12}) EXPECT_EQ(Drone->GetMoveSpeedForType(Type), 100.f) << Type;
	TArray<FVector> Points;
	Drone->Location = FVector(5, 6, 7);
	Drone->GetVisibilityTestPoints(Points);
	ASSERT_EQ(Points.Num(), 1);
	EXPECT_EQ(Points(0), FVector(5, 6, 7));
}

// The drone faces +X from the origin; its cone is 30 degrees up and down and 20 to the sides.
TEST_F(UAVDroneTest, SightWithoutALineCheck)
{
	// The points lie on either side of each limit. To the side, 50 in 500 is about 6 degrees and
	// seen, 300 in 500 is about 31 and missed; upward, 250 in 500 is about 27 and seen, 400 in 500
	// is about 39 and missed.
	const struct
	{
		const char* What;
		FVector Point;
		// The limit for being aware lies between 121, which misses the point behind, and 122,
		// which sees one.
		BYTE Awareness;
		// The near field is tried with points far outside the cone: (50, 150) is about 158 away
		// and seen, (50, 210) about 216 away and missed.
		UBOOL bSeesAll, bNearSight, bController;
		UBOOL bSeen;
		// Sightings are reported only in the outer band: of the aware rows that see their point,
		// the one at 900 reports and those at 300 do not.
		size_t Reports;
	} Cases[] = {
		{"ahead inside the cone", FVector(500, 50, 0), 0, 0, 0, 1, 1, 0},
		{"too far to the side", FVector(500, 300, 0), 0, 0, 0, 1, 0, 0},
		{"too far up", FVector(500, 0, 400), 0, 0, 0, 1, 0, 0},
		{"up inside the vertical half angle", FVector(500, 0, 250), 0, 0, 0, 1, 1, 0},
		{"beyond the sight radius", FVector(1200, 0, 0), 255, 1, 0, 1, 0, 0},
		{"an unaware drone misses a point behind", FVector(-300, 0, 0), 0, 0, 0, 1, 0, 0},
		{"an aware drone sees a point behind", FVector(-300, 0, 0), 200, 0, 0, 1, 1, 0},
		{"seeing all counts as aware", FVector(-300, 0, 0), 0, 1, 0, 1, 1, 0},
		{"an aware drone in the outer band reports", FVector(-900, 0, 0), 122, 0, 0, 1, 1, 1},
		{"awareness 121 is still unaware", FVector(-300, 0, 0), 121, 0, 0, 1, 0, 0},
		{"the near field sees to the side in front", FVector(50, 150, 0), 0, 0, 1, 1, 1, 0},
		{"the near field ends at 200", FVector(50, 210, 0), 0, 0, 1, 1, 0, 0},
		{"the near field sees nothing behind", FVector(-50, 100, 0), 0, 0, 1, 1, 0, 0},
		{"no controller sees nothing", FVector(500, 0, 0), 255, 1, 0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Link.Awareness = C.Awareness;
		Link.bSeesAll = C.bSeesAll;
		Link.bNearSight = C.bNearSight;
		// The link is shared by all rows, so an earlier row's report would otherwise be counted
		// again.
		Link.Sent.clear();
		// The row without a controller still passes the link, with full awareness and seeing all,
		// so the missing controller alone explains the blind result.
		Drone->SetAIController(C.bController ? Mind : nullptr, &Link);
		EXPECT_EQ(Drone->CheckSight(C.Point, 0), C.bSeen);
		EXPECT_EQ(Link.Sent.size(), C.Reports);
		if (C.Reports) EXPECT_EQ(Link.Sent[0], NBE_EnemySightedFar);
	}
}

TEST_F(UAVDroneTest, TheHeadStepsByThePatternsStepAndSnapsOnceOnItsGoal)
{
	const struct
	{
		const char* What;
		DWORD Pattern;
		INT Step;
	} Cases[] = {
		{"calm", 0, 1000},
		{"alert", NPF_Alert, 2000},
		{"busy wins over alert", NPF_Alert | NPF_Busy, 5000},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Link.Pattern = C.Pattern;
		// Starting from 0, the angles after one step equal the step itself, with the sign of the
		// goal.
		Drone->CamPitch = Drone->CamYaw = 0;
		// The step doubles as the point's Z, which gives each row a look point of its own. A
		// repeated point would keep the goal flag left by the row before.
		Drone->LookAtPoint(FVector(1, 2, static_cast<FLOAT>(C.Step)));
		EXPECT_EQ(Drone->LookFlags & DRLF_GoalReached, 0u) << "a new look point starts a new turn";
		Drone->StepHead(-20000, 30000);
		EXPECT_EQ(Drone->CamPitch, -C.Step);
		EXPECT_EQ(Drone->CamYaw, C.Step);
		EXPECT_EQ(Drone->LookFlags & DRLF_GoalReached, 0u);
		// The last part of the way lands on the goal, not past it.
		for (INT i = 0; i < 40; ++i) Drone->StepHead(-20000, 30000);
		// The calm step of 1000 needs 30 steps for a yaw of 30000, so one step plus 40 more is
		// enough for each pattern. The pitch gets there first and must hold while the yaw catches
		// up.
		EXPECT_EQ(Drone->CamPitch, -20000);
		EXPECT_EQ(Drone->CamYaw, 30000);
		EXPECT_NE(Drone->LookFlags & DRLF_GoalReached, 0u);
		// With the goal flag set, one call covers the whole 40000 units of pitch and 60000 of yaw,
		// whatever the pattern's step.
		Drone->StepHead(20000, -30000);
		EXPECT_EQ(Drone->CamPitch, 20000) << "on its goal the head snaps";
		EXPECT_EQ(Drone->CamYaw, -30000);
		Drone->LookAtPoint(FVector(1, 2, static_cast<FLOAT>(C.Step)));
		EXPECT_NE(Drone->LookFlags & DRLF_GoalReached, 0u) << "the same look point keeps the snap";
	}
}

TEST_F(UAVDroneTest, TheHeadTurnsTheShorterWayAcrossTheHalfTurn)
{
	// A full turn is 65536 units, so the way up from 32000 to -32000 is 1536 and the way back
	// 64000. The calm step gives 33000, which wraps to -32536; the remaining 536 is less than a
	// step, so the second call lands on the goal.
	Drone->CamYaw = 32000;
	Drone->StepHead(0, -32000);
	EXPECT_EQ(Drone->CamYaw, -32536) << "past the half turn, normalised";
	Drone->StepHead(0, -32000);
	EXPECT_EQ(Drone->CamYaw, -32000);
}

TEST_F(UAVDroneTest, TheLiftFollowsTheVerticalSpeedAtMostOneASecond)
{
	// The goal is the vertical speed without its sign over the maximum, capped at 1, and the lift
	// moves toward it by at most Dt. For 100 of 200 the goal is 0.5, so a start of 0.4 rises by
	// 0.1 though 0.25 is allowed; hovering from 0.8 falls to 0.55.
	const struct
	{
		const char* What;
		FLOAT Max, VelocityZ, Start, Dt, Expected;
	} Cases[] = {
		{"rising toward a full climb", 200.f, 400.f, 0.f, 0.25f, 0.25f},
		{"reaches the share without passing it", 200.f, 100.f, 0.4f, 0.25f, 0.5f},
		{"sinking counts as lift", 200.f, -200.f, 0.9f, 0.5f, 1.f},
		{"falling back when hovering", 200.f, 0.f, 0.8f, 0.25f, 0.55f},
		{"no limit: no lift", 0.f, 300.f, 0.3f, 1.f, 0.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Drone->MaxVerticalSpeed = C.Max;
		Drone->Velocity = FVector(0, 0, C.VelocityZ);
		Drone->LiftFraction = C.Start;
		Drone->UpdateLift(C.Dt);
		EXPECT_NEAR(Drone->LiftFraction, C.Expected, 1e-5f);
		// Compared exactly: the pawn's speed fraction has to be the same value, not one worked out
		// separately.
		EXPECT_EQ(Drone->PawnSpeedFraction, Drone->LiftFraction);
	}
}

namespace
{
	class UAVDroneRoomTest : public gametest::LoginRoomTest
	{
	protected:
		AEUAVDrone* Drone = nullptr;
		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			Drone = static_cast<AEUAVDrone*>(Place(AEUAVDrone::StaticClass(), FVector(0, 0, 0)));
		}
	};
}

// The room's walls stand 100 units away: the eye ray is a tenth clear.
TEST_F(UAVDroneRoomTest, BeamsAndSearchlightReachAsFarAsTheEyeRayIsClear)
{
	// Called by hand; the search light checked next has to exist once it returns.
	Drone->PostBeginPlay();
	ASSERT_NE(Drone->SpotLight, nullptr);
	AActor* Beam = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Drone->BeamPartA = Beam;
	const FLOAT Share = Drone->EyeRayShare();
	EXPECT_NEAR(Share, 0.1f, 0.01f);
	// Takes the measured share, not a literal 0.1, so the tight tolerances below do not depend on
	// how exactly the ray hits the wall.
	Drone->ApplyEyeRayShare(Share);
	EXPECT_TRUE(Beam->DrawScale3D.Equals(FVector(20, 15, 15) * Share, 1e-4f));
	// At a share of 0.1 the radius is about 350 and the brightness about 11.4; at a full share
	// they are 1250 and 3.2. The shorter the reach, the brighter the light.
	EXPECT_NEAR(Drone->SpotLight->LightRadius, 1000.f * Share + 250.f, 1e-3f);
	EXPECT_NEAR(Drone->SpotLight->LightBrightness, 4.f / Drone->SpotLight->LightRadius * 1000.f, 1e-4f);
	// Nothing ahead: the full beam and a reach of 1250.
	Drone->ApplyEyeRayShare(1.f);
	EXPECT_TRUE(Beam->DrawScale3D.Equals(FVector(20, 15, 15), 1e-4f));
	EXPECT_NEAR(Drone->SpotLight->LightRadius, 1250.f, 1e-3f);
	EXPECT_NEAR(Drone->SpotLight->LightBrightness, 3.2f, 1e-4f);
	// The beam was placed by the test, not attached by the drone, so the link is taken off again
	// before the room goes down.
	Drone->BeamPartA = nullptr;
}

TEST_F(UAVDroneRoomTest, TheDockNativeAttachesItsPartAndTheDroneTakesItsPartsWithIt)
{
	// Runs the native as script bytecode with an empty parameter list, and checks that the code
	// neither halts nor leaves bytes unread.
	const auto CallDock = [this]()
	{
		FScriptAssembler Code;
		Code.Native(1756);
		Code.EndParms();
		const pawntest::FCallOutcome R = pawntest::StepOn(Drone, Code, nullptr);
		EXPECT_FALSE(R.bHalted);
		EXPECT_EQ(R.Unread, 0);
	};
	appRegisterNativePlaceholders();
	// Asked after the placeholders are registered: -1 shows that none of them holds this slot.
	EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[1756]), -1) << "the dock native is the drone's own";
	const FNativeRegistrationRow* Row = appFindNativeRegistration(1756);
	ASSERT_NE(Row, nullptr);
	ASSERT_NE(Row->Module, nullptr);
	EXPECT_STREQ(Row->Module, "game");
	CallDock();
	EXPECT_EQ(Drone->DockPart, nullptr) << "no dock class, no part";
	// The first call ran without a class and had to be harmless; only this setting differs for the
	// second.
	Drone->DockPartClass = AActor::StaticClass();
	CallDock();
	ASSERT_NE(Drone->DockPart, nullptr);
	AActor* Dock = Drone->DockPart;
	EXPECT_EQ(Dock->Owner, Drone);
	EXPECT_TRUE(Dock->RelativeLocation.Equals(FVector(0, 0, -21), 1e-4f));
	// Runs after the dock part exists, because the light's base is chosen here.
	Drone->PostBeginPlay();
	ASSERT_NE(Drone->SpotLight, nullptr);
	// Dock and light are kept in locals, since the drone's own pointers are null once it is
	// destroyed. Both actors are then pending destruction and can still be asked.
	ALight* Light = Drone->SpotLight;
	EXPECT_EQ(Light->Base, Dock) << "the light rides on the dock part present at set-up";
	ASSERT_TRUE(Level->DestroyActor(Drone));
	EXPECT_TRUE(Dock->IsPendingDestroy());
	EXPECT_TRUE(Light->IsPendingDestroy());
	EXPECT_EQ(Drone->DockPart, nullptr);
	EXPECT_EQ(Drone->SpotLight, nullptr);
}
