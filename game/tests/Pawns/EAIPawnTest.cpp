// The NPC body: its eyes (cached per frame), its view cone with the near
// field and the downward narrowing, the sight test by awareness with the
// outer-band report, the move speeds, the head turned toward a point inside
// its limits, the hit reaction by direction, an NPC that stands, looks
// and walks on its locomotion channels, the bumps it reports, and its ambient
// and downed voice loops.
#include "PawnAnimFixture.h"

#include "core/Math/MathFunctions.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
	// One SendAIEvent call as the NPC made it. The place is copied, so moving the subject later
	// does not change what was recorded.
	struct FSentEvent
	{
		BYTE Code;
		AActor* Subject;
		FVector Where;
	};

	// The controller side of the NPC, reduced to fields a test sets before a call. The defaults
	// describe a mind that is unaware, has no enemy and gives no look direction, so a test sets
	// only what it is about. Sent keeps the reports in the order they were made.
	struct FTestLink : FNpcControllerLink
	{
		BYTE Awareness = 0;
		UBOOL bSeesAll = 0, bNearSight = 0;
		FVector Look = FVector(0, 0, 0);
		FLOAT YawOffset = 0.f;
		AActor* Enemy = nullptr;
		DWORD Pattern = 0;
		std::vector<FSentEvent> Sent;
		// Only index 0 has an awareness, the index the sight test passes to CheckSight. Any other
		// index reads as 0, which is unaware.
		BYTE GetAwareness(INT KnownIndex) override { return KnownIndex == 0 ? Awareness : 0; }
		UBOOL SeesAll() override { return bSeesAll; }
		UBOOL HasNearSight() override { return bNearSight; }
		FVector GetLookDirection() override { return Look; }
		FLOAT GetLookYawOffset() override { return YawOffset; }
		AActor* GetCurrentEnemy() override { return Enemy; }
		DWORD GetPatternFlags() override { return Pattern; }
		void SendAIEvent(BYTE Code, AActor* Subject, const FVector& Where) override { Sent.push_back({Code, Subject, Where}); }
		UBOOL bReportsBumps = 0;
		UBOOL ReportsBumps() override { return bReportsBumps; }
	};

	// A bare NPC body without mesh or level, joined to a controller and a link. Tests that need
	// bones, channels or animations build their own rig instead.
	class EAIPawnTest : public ::testing::Test
	{
	protected:
		AEAIPawn* Npc = nullptr;
		AController* Mind = nullptr;
		FTestLink Link;

		void SetUp() override
		{
			gametest::GameScriptPackage();
			Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			// The NPC keeps the pointer and asks the link again on later calls, which is why tests
			// can change Link's fields after this. The link therefore has to outlive its use by
			// the NPC.
			Npc->SetAIController(Mind, &Link);
			Npc->CollisionHeight = 80.f;
			// The case tables below are written for these three numbers: a radius of 1000 and
			// half-angles of 60 degrees sideways and 30 degrees up or down.
			Npc->NPCSightRadius = 1000.f;
			Npc->NPCSightHalfAngleH = 60.f;
			Npc->NPCSightHalfAngleV = 30.f;
		}
	};

	TEST_F(EAIPawnTest, IsAnAIPawnOfTheGamePackage)
	{
		EXPECT_TRUE(Npc->HasAIFlag());
		EXPECT_FALSE(Npc->HasPlayerFlag());
		EXPECT_EQ(appGetStaticClass(TEXT("AEAIPawn")), AEAIPawn::StaticClass());
		EXPECT_TRUE(AEAIPawn::StaticClass()->IsChildOf(AEPawn::StaticClass()));
	}

	TEST_F(EAIPawnTest, EyesOfABodyWithoutAMeshAreItsLocation)
	{
		Npc->Location = FVector(10, 20, 30);
		FVector Eye, Dir;
		FCoords Frame;
		Npc->GetViewPoint(Eye, Dir, &Frame);
		EXPECT_EQ(Eye, FVector(10, 20, 30));
		EXPECT_TRUE(Dir.Equals(FVector(1, 0, 0), 1e-5f));
		// The frame's Z axis is the view direction, not its X axis. The operator | is the dot
		// product, so the next check asks that X stands at a right angle to the view.
		EXPECT_TRUE(Frame.ZAxis.Equals(FVector(1, 0, 0), 1e-5f));
		EXPECT_NEAR(Frame.XAxis | Frame.ZAxis, 0.f, 1e-5f);
	}

	// With a mesh but no usable view bone the eyes sit at 0.8 of the half height, kept for the frame.
	TEST_F(EAIPawnTest, EyesAreCachedForTheFrame)
	{
		pawntest::FPawnRig R;
		R.Build(AEAIPawn::StaticClass());
		AEAIPawn* P = static_cast<AEAIPawn*>(R.Pawn);
		P->CollisionHeight = 80.f;
		P->ViewBone = FName(TEXT("No Such Bone"));
		P->Location = FVector(0, 0, 0);
		FVector Eye, Dir;
		P->GetViewPoint(Eye, Dir, nullptr);
		// 0.8 * 80 = 64 above the location. The bone named above does not exist in the mesh, so
		// the eyes fall back on the height.
		EXPECT_EQ(Eye, FVector(0, 0, 64));
		// The body moves while the frame counter stands still, so GetViewPoint must answer from
		// its cache. Code that moves or turns a body and needs new eyes within the same frame has
		// to call ForgetEyes first, as the later tests do.
		P->Location = FVector(500, 0, 0);
		P->GetViewPoint(Eye, Dir, nullptr);
		EXPECT_EQ(Eye, FVector(0, 0, 64)) << "the same frame keeps the eyes";
		P->ForgetEyes();
		P->GetViewPoint(Eye, Dir, nullptr);
		EXPECT_EQ(Eye, FVector(500, 0, 64));
	}

	// A point 100 along the view of the given pitch and Degrees to its side, level with the view.
	FVector Aside(INT Pitch, FLOAT Degrees)
	{
		const FVector Dir = FRotator(Pitch, 0, 0).Vector();
		// The cross product with the up axis is horizontal and at a right angle to the view. Its
		// length shrinks with the pitch, to about 0.77 at 40 degrees down, so it is normalised;
		// otherwise the tangent in the next line would give too small an angle.
		const FVector Side = (Dir ^ FVector(0, 0, 1)).SafeNormal();
		return Dir * 100.f + Side * (100.f * std::tan(appDegToRad(Degrees)));
	}

	TEST_F(EAIPawnTest, ViewCone)
	{
		// Points are placed by tangent: 500 * tan(50) = 595.9 is inside the 60-degree half-angle.
		// The 70-degree point is pulled in to 900, so that the angle refuses it and not the
		// radius. The near field ends just short of 200. Looking 20 degrees down, 20 + 60 = 80
		// stays under 90, so nothing narrows and 55 degrees aside is still seen; at 40 down the
		// sum is 100 and 10 degrees are lost.
		const struct
		{
			const char* What;
			FVector Point;
			INT Pitch;
			UBOOL bNearSight;
			UBOOL bBlind;
			INT Seen;
		} Cases[] = {
			{"ahead", FVector(500, 0, 0), 0, 0, 0, 1},
			{"exactly at the sight radius", FVector(1000, 0, 0), 0, 0, 0, 1},
			{"just past the radius", FVector(1000.1f, 0, 0), 0, 0, 0, 0},
			{"50 degrees aside", FVector(500, 595.9f, 0), 0, 0, 0, 1},
			{"70 degrees aside", FVector(500, 1373.7f, 0).SafeNormal() * 900.f, 0, 0, 0, 0},
			{"25 degrees up", FVector(500, 0, 233.2f), 0, 0, 0, 1},
			{"35 degrees up", FVector(500, 0, 350.1f), 0, 0, 0, 0},
			{"behind", FVector(-500, 0, 0), 0, 0, 0, 0},
			{"near sight: 199 away at 80 degrees", FVector(34.6f, 196.0f, 0), 0, 1, 0, 1},
			{"near sight: 200 away at 80 degrees", FVector(34.73f, 196.97f, 0), 0, 1, 0, 0},
			{"near sight does not see behind", FVector(-100, 0, 0), 0, 1, 0, 0},
			{"blind", FVector(100, 0, 0), 0, 1, 1, 0},
			{"level, 55 degrees aside in the view", Aside(0, 55.f), 0, 0, 0, 1},
			// Looking 40 degrees down with a 60-degree half-angle: the lower edge would pass straight
			// down by 10 degrees, so the horizontal half-angle narrows to 50.
			{"looking steeply down, 45 degrees aside in the view", Aside(-7282, 45.f), -7282, 0, 0, 1},
			{"looking steeply down, 55 degrees aside in the view", Aside(-7282, 55.f), -7282, 0, 0, 0},
			{"looking 20 degrees down, 55 degrees aside in the view", Aside(-3641, 55.f), -3641, 0, 0, 1},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// The cases share one NPC and one frame. Without this the second case onward would be
			// tested with the eyes and view direction cached by the first.
			Npc->ForgetEyes();
			Npc->Rotation = FRotator(C.Pitch, 0, 0);
			Link.bNearSight = C.bNearSight;
			Npc->PawnFlagsB = C.bBlind ? static_cast<DWORD>(PAFB_Blind) : 0u;
			EXPECT_EQ(Npc->IsPointInViewCone(C.Point), C.Seen);
		}
	}

	TEST_F(EAIPawnTest, SightByAwarenessAndTheOuterBandReport)
	{
		AActor* Enemy = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		// Away from the tested points, so that a report carrying the tested point instead of the
		// enemy's place fails.
		Enemy->Location = FVector(7, 8, 9);
		Link.Enemy = Enemy;
		// Awareness 121 still needs the view cone, while 122 sees in all directions, as does a
		// controller that sees everything. The radius binds the aware NPC too. The outer band
		// begins at 80 percent of 1000: 500 is seen silently, 950 is seen and reported, and
		// exactly 1000 still counts as both.
		const struct
		{
			const char* What;
			BYTE Awareness;
			UBOOL bSeesAll;
			FVector Point;
			INT Seen;
			UBOOL bReported;
		} Cases[] = {
			{"unaware, behind", 121, 0, FVector(-500, 0, 0), 0, 0},
			{"unaware, ahead", 121, 0, FVector(500, 0, 0), 1, 0},
			{"aware, behind, inside 80 percent", 122, 0, FVector(-500, 0, 0), 1, 0},
			{"aware, behind, in the outer band", 122, 0, FVector(-950, 0, 0), 1, 1},
			{"aware, exactly at the radius", 200, 0, FVector(0, -1000, 0), 1, 1},
			{"aware, beyond the radius", 255, 0, FVector(0, -1000.1f, 0), 0, 0},
			{"unaware but sees all, behind", 0, 1, FVector(-500, 0, 0), 1, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Npc->ForgetEyes();
			Link.Sent.clear();
			Link.Awareness = C.Awareness;
			Link.bSeesAll = C.bSeesAll;
			EXPECT_EQ(Npc->CheckSight(C.Point, 0), C.Seen);
			// An assertion that stops the test, because the checks below read the first element.
			ASSERT_EQ(Link.Sent.size(), C.bReported ? 1u : 0u);
			if (C.bReported)
			{
				EXPECT_EQ(Link.Sent[0].Code, NBE_EnemySightedFar);
				EXPECT_EQ(Link.Sent[0].Subject, Enemy) << "about the enemy, whatever point was tested";
				EXPECT_EQ(Link.Sent[0].Where, Enemy->Location);
			}
		}
		// The link is still handed over and still says that it sees all, and the point is 10 units
		// ahead. Only the missing controller can make the answer 0.
		Npc->SetAIController(nullptr, &Link);
		EXPECT_EQ(Npc->CheckSight(FVector(10, 0, 0), 0), 0) << "no controller: nothing seen";
	}

	TEST_F(EAIPawnTest, MoveSpeedsOfTheLocomotionTypes)
	{
		// A speed that no fixed entry in the table has, so types 0 and 11 returning it shows that
		// they fall back on the pawn's own ground speed.
		Npc->GroundSpeed = 333.f;
		// Some types depend on more than their number. Type 4 gives 126.52 when the pattern is
		// hurried, 76.7 for variant 1 and 49.4352 otherwise. Type 12 gives 149.33, or type 7's
		// 278.609 with PAFA_AltArmedSet.
		const struct
		{
			INT Type;
			INT Variant;
			DWORD Pattern;
			DWORD FlagsA;
			FLOAT Speed;
		} Cases[] = {
			{1, 0, 0, 0, 103.f}, {3, 2, 0, 0, 126.52f}, {2, 0, 0, 0, 40.533333f}, {4, 1, 0, 0, 76.7f},
			{4, 0, NPF_Hurried, 0, 126.52f}, {4, 0, 0, 0, 49.4352f}, {5, 0, NPF_Hurried, 0, 30.f}, {6, 0, 0, 0, 30.483f},
			{7, 0, 0, 0, 278.609f}, {8, 0, 0, 0, 548.f}, {9, 0, 0, 0, 82.f}, {10, 0, 0, 0, 206.f},
			{12, 0, 0, PAFA_AltArmedSet, 278.609f}, {12, 0, 0, 0, 149.33f}, {11, 0, 0, 0, 333.f}, {0, 0, 0, 0, 333.f},
		};
		for (const auto& C : Cases)
		{
			Npc->AnimVariant = C.Variant;
			Link.Pattern = C.Pattern;
			Npc->PawnFlagsA = C.FlagsA;
			EXPECT_FLOAT_EQ(Npc->GetMoveSpeedForType(C.Type), C.Speed) << C.Type;
		}
	}

	TEST_F(EAIPawnTest, HitReactionByDirectionAndType)
	{
		// Numbered names make the chosen slot readable in a failure: type 4 must give slot 3, type
		// 7 slot 1, type 11 slot 4, type 14 slot 2 and type 9 slot 0.
		for (INT i = 0; i < 5; ++i) Npc->HitReactionAnims[i] = FName(*FString::Printf(TEXT("React%d"), i));
		// With type 1 and a direction 100 long, the side picks the sequence, and +Y counts as the
		// left of an NPC facing +X. Being crouched changes the name as well. Type 18 comes right
		// after a case that set React0, so expecting no name there shows that the old choice is
		// cleared and not kept.
		const struct
		{
			const char* What;
			FVector Direction;
			UBOOL bCrouched;
			INT Type;
			const TCHAR* Anim;
		} Cases[] = {
			{"from ahead", FVector(100, 0, 0), 0, 1, TEXT("XVHdStNmFd2")},
			{"from behind", FVector(-100, 0, 0), 0, 1, TEXT("XVHdStNmBk2")},
			{"from the left", FVector(0, 100, 0), 0, 1, TEXT("XVHdStNmLt2")},
			{"from the right", FVector(0, -100, 0), 0, 1, TEXT("XVHdStNmRt2")},
			{"crouched, from ahead", FVector(100, 0, 0), 1, 1, TEXT("XVHdCrGDFd2")},
			{"short direction, type 4", FVector(50, 0, 0), 0, 4, TEXT("React3")},
			{"type 7", FVector(0, 0, 0), 0, 7, TEXT("React1")},
			{"type 11", FVector(0, 0, 0), 0, 11, TEXT("React4")},
			{"type 14", FVector(0, 0, 0), 0, 14, TEXT("React2")},
			{"type 9", FVector(0, 0, 0), 0, 9, TEXT("React0")},
			{"type 18 chooses nothing", FVector(0, 0, 0), 0, 18, nullptr},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Npc->PawnFlags = C.bCrouched ? static_cast<DWORD>(PF_IsCrouched) : 0u;
			Npc->PlayHitReaction(C.Type, C.Direction, 0);
			EXPECT_EQ(Npc->HitReactionAnim, C.Anim ? FName(C.Anim) : FName(NAME_None));
		}
	}

	// A full turn is 65536 units, so 45 degrees are 8192. The cast drops the fraction, 70 degrees
	// being 12743.1 and becoming 12743, which is one reason the head checks allow a difference of
	// 2.
	constexpr INT Deg(FLOAT D) { return static_cast<INT>(D * 65536.f / 360.f); }

	// The head turns from the reference toward the point, held inside the limits.
	TEST_F(EAIPawnTest, HeadTurnsTowardAPointInsideItsLimits)
	{
		pawntest::FPawnRig R;
		R.Build(AEAIPawn::StaticClass());
		AEAIPawn* P = static_cast<AEAIPawn*>(R.Pawn);
		P->SetAIController(Mind, &Link);
		// Two limits in degrees: 70 normally, and 100 once PAFA_AltArmedSet is on. The same 120
		// degrees to the side are thus cut to 70 in one case and to 100 in the other.
		P->LookLimit = 70.f;
		P->WideLookYawLimit = 100.f;
		// The turn is measured from a reference, which is the body's facing unless the link gives
		// a look direction. With the look along +Y, a point 45 degrees left of the body is 45
		// degrees right of the reference, hence -8192. The head-turn offset is in radians and is
		// taken off the result: 0.5235988 is 30 degrees, so a point straight ahead gives -30
		// degrees.
		const struct
		{
			const char* What;
			FVector Point;
			FVector Look;
			FLOAT YawOffset;
			DWORD FlagsA;
			INT Pitch, Yaw;
		} Cases[] = {
			{"45 degrees to the left", FVector(100, 100, 0), FVector(0, 0, 0), 0.f, 0, 0, 8192},
			{"120 degrees to the left, held at 70", FVector(-50, 86.6025f, 0), FVector(0, 0, 0), 0.f, 0, 0, Deg(70.f)},
			{"120 degrees to the right, wide limits hold at 100", FVector(-50, -86.6025f, 0), FVector(0, 0, 0), 0.f, PAFA_AltArmedSet, 0, -Deg(100.f)},
			{"30 degrees up", FVector(86.6025f, 0, 50), FVector(0, 0, 0), 0.f, 0, Deg(30.f), 0},
			{"from the controller's look direction", FVector(100, 100, 0), FVector(0, 1, 0), 0.f, 0, 0, -8192},
			{"with the head-turn offset", FVector(100, 0, 0), FVector(0, 0, 0), 0.5235988f, 0, 0, -Deg(30.f)},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Link.Look = C.Look;
			Link.YawOffset = C.YawOffset;
			P->PawnFlagsA = C.FlagsA;
			P->LookAtPoint(C.Point);
			EXPECT_NEAR(P->HeadLookTurn.Pitch, C.Pitch, 2);
			EXPECT_NEAR(P->HeadLookTurn.Yaw, C.Yaw, 2);
			// The count stays at one over all the cases: a later call reuses the head's bone
			// controller and does not add another for the same bone.
			ASSERT_EQ(R.Inst->BoneControllersB.Num(), 1);
			const FBoneFadeController& Head = R.Inst->BoneControllersB(0);
			EXPECT_EQ(Head.Bone, R.Mesh->FindBone(FName(TEXT("B Head"))));
			EXPECT_TRUE(Head.bRotationEnabled);
			EXPECT_EQ(Head.Rotation, P->HeadLookTurn);
		}
		// Without a controller the head is left alone.
		P->HeadLookTurn = FRotator(0, 0, 0);
		// The turn was set to zero just before, so any write by LookAtPoint would show, the point
		// being 90 degrees aside.
		P->SetAIController(nullptr, nullptr);
		P->LookAtPoint(FVector(0, 100, 0));
		EXPECT_EQ(P->HeadLookTurn, FRotator(0, 0, 0));
	}

	// What a bump by another pawn must be for the NPC to tell its group about it.
	TEST_F(EAIPawnTest, ABumpByThePlayerIsReportedWhenTheNpcNoticesIt)
	{
		// The facing threshold: 80 degrees in radians below 1.
		const FLOAT Edge = 1.f - 80.f * 3.14159265f / 180.f;
		// Puts the bumping pawn 100 units away where the cosine to the NPC's +X facing is Dot.
		// Edge is about -0.396, some 113 degrees off the facing, so the area that counts as in
		// front reaches a little behind the shoulders. Edge + 0.01 gives roughly (-38.6, 92.2).
		const auto At = [](FLOAT Dot) { return FVector(100.f * Dot, 100.f * std::sqrt(1.f - Dot * Dot), 0.f); };
		// Some conditions must all hold: the other pawn is the player's, has a controller, is
		// neither dead nor falling, and the NPC is no ragdoll. Then one reason to notice is
		// enough: the pawn is in front, it moves faster than 300, the NPC is moving while it loops
		// its turn, or its controller reports every bump. Exactly 300 is not fast enough.
		const struct
		{
			const char* What;
			FVector Where;
			FLOAT Speed;
			UBOOL bPlayer, bController, bDead, bFalling;
			FLOAT NpcSpeed;
			DWORD NpcFlagsA;
			UBOOL bNpcRagdoll, bReportAll;
			UBOOL bReported;
		} Cases[] = {
			{"in front", FVector(100, 0, 0), 0.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 1},
			{"behind and slow", FVector(-100, 0, 0), 0.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 0},
			{"behind but faster than 300", FVector(-100, 0, 0), 301.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 1},
			{"behind at exactly 300", FVector(-100, 0, 0), 300.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 0},
			{"just inside the facing threshold", At(Edge + 0.01f), 0.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 1},
			{"just outside it", At(Edge - 0.01f), 0.f, 1, 1, 0, 0, 0.f, 0, 0, 0, 0},
			{"behind a moving NPC that loops its turn", FVector(-100, 0, 0), 0.f, 1, 1, 0, 0, 50.f, PAFA_LoopTurnBlend, 0, 0, 1},
			{"behind a moving NPC", FVector(-100, 0, 0), 0.f, 1, 1, 0, 0, 50.f, 0, 0, 0, 0},
			{"behind an NPC that reports every bump", FVector(-100, 0, 0), 0.f, 1, 1, 0, 0, 0.f, 0, 0, 1, 1},
			{"in front but falling", FVector(100, 0, 0), 0.f, 1, 1, 0, 1, 0.f, 0, 0, 0, 0},
			{"in front but dead", FVector(100, 0, 0), 0.f, 1, 1, 1, 0, 0.f, 0, 0, 0, 0},
			{"in front without a controller", FVector(100, 0, 0), 0.f, 1, 0, 0, 0, 0.f, 0, 0, 0, 0},
			{"another NPC in front", FVector(100, 0, 0), 0.f, 0, 1, 0, 0, 0.f, 0, 0, 0, 0},
			{"in front of a ragdoll", FVector(100, 0, 0), 0.f, 1, 1, 0, 0, 0.f, 0, 1, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Link.Sent.clear();
			Link.bReportsBumps = C.bReportAll;
			Npc->Rotation = FRotator(0, 0, 0);
			Npc->Velocity = FVector(C.NpcSpeed, 0, 0);
			Npc->PawnFlagsA = C.NpcFlagsA;
			Npc->Physics = C.bNpcRagdoll ? PHYS_PawnRagdoll : 1;
			// A new pawn for each case, since the flags below are only ever added and would
			// otherwise carry over into the next one.
			APawn* By = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
			By->Location = C.Where;
			// The motion runs across the line between the two pawns, so it is the plain speed that
			// counts and not how fast the pawn closes in.
			By->Velocity = FVector(0, C.Speed, 0);
			if (C.bPlayer) By->ActorFlags2 |= AF2_IsPlayerPawn;
			if (C.bController) By->Controller = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			if (C.bDead) By->PawnFlags |= 0x80000000u;
			By->Physics = C.bFalling ? 2 : 1;
			Npc->ProcessBump(By);
			if (!C.bReported)
			{
				EXPECT_TRUE(Link.Sent.empty());
				continue;
			}
			ASSERT_EQ(Link.Sent.size(), 1u);
			EXPECT_EQ(Link.Sent[0].Code, NBE_Bumped);
			EXPECT_EQ(Link.Sent[0].Subject, By);
			EXPECT_EQ(Link.Sent[0].Where, C.Where);
		}
	}

	TEST_F(EAIPawnTest, OnlyAnActorWorthReportingGoesToTheGroup)
	{
		AActor* Crate = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Crate->Location = FVector(30, 40, 50);
		Npc->ReportActorToAI(Crate);
		// Null is accepted and reports nothing, just like an actor without the flag set below.
		Npc->ReportActorToAI(nullptr);
		EXPECT_TRUE(Link.Sent.empty());
		Crate->ActorFlags2 |= 0x40000;
		Npc->ReportActorToAI(Crate);
		ASSERT_EQ(Link.Sent.size(), 1u);
		EXPECT_EQ(Link.Sent[0].Code, NBE_ObjectReported);
		EXPECT_EQ(Link.Sent[0].Subject, Crate);
		EXPECT_EQ(Link.Sent[0].Where, FVector(30, 40, 50));
		// Without a controller nothing is told.
		Npc->SetAIController(nullptr, nullptr);
		Npc->ReportActorToAI(Crate);
		// Still the one event from before: the count must not grow, and the list is not expected
		// to be empty.
		EXPECT_EQ(Link.Sent.size(), 1u);
	}

	// An NPC standing still plays its idle, turns its head toward a point, then walks off on the walk cycle.
	TEST_F(EAIPawnTest, StandsLooksAndWalks)
	{
		pawntest::FPawnRig R;
		R.Build(AEAIPawn::StaticClass());
		AEAIPawn* P = static_cast<AEAIPawn*>(R.Pawn);
		P->SetAIController(Mind, &Link);
		// No speed, so the base channel must settle on the idle before the head is turned.
		R.Walk(0.f, 0.f);
		P->UpdateLocomotion(0);
		EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Idle")));
		P->LookAtPoint(P->Location + FVector(100, 100, 0));
		EXPECT_NEAR(P->HeadLookTurn.Yaw, 8192, 2);
		// One second of animation with the head turned. The look acts on a bone, so it must not
		// disturb the idle on the base channel.
		for (INT i = 0; i < 10; ++i) R.Inst->UpdateAnimation(0.1f);
		EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Idle")));
		R.Walk(150.f, 0.5f);
		P->UpdateLocomotion(0);
		EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Walk")));
		// Walking fills two channels at once, the walk on the base and the run on a layer above
		// it.
		EXPECT_EQ(R.Inst->GetChannelSequence(PAC_RunLayer), FName(TEXT("Run")));
		const FLOAT Before = R.Inst->GetChannelFrame(PAC_Base);
		R.Inst->UpdateAnimation(0.1f);
		// Updating again at the same speed must leave the running cycle alone. A restart would put
		// the frame back, which the comparison with the earlier frame is there to notice.
		P->UpdateLocomotion(0);
		EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Walk")));
		EXPECT_NE(R.Inst->GetChannelFrame(PAC_Base), Before) << "the cycle runs";
	}
}

namespace
{
	// The eyes on the view bone only while the base animation carries the view-bone bit:
	// an NPC then looks along the bone's third axis, the player along its second.
	TEST(PawnViewBone, EyesOnTheViewBoneWhenTheyMayBeThere)
	{
		// Without the bit the eyes are at 100 + 0.8 * 80 = 164; with it they are on the bone
		// placed at 35, so at 135. The bone is not rotated, so its third axis is (0, 0, 1) and its
		// second (0, 1, 0), which tells the NPC's view from the player's.
		const struct
		{
			const char* What;
			UBOOL bNpc;
			UBOOL bSeqViewBit;
			FVector Eye, Dir;
		} Cases[] = {
			{"an NPC, animation without the bit: its eyes above its location, along its rotation", 1, 0, FVector(100, 0, 164), FVector(1, 0, 0)},
			{"an NPC, animation with the bit", 1, 1, FVector(100, 0, 135), FVector(0, 0, 1)},
			{"the player, animation without the bit", 0, 0, FVector(100, 0, 164), FVector(1, 0, 0)},
			{"the player, animation with the bit", 0, 1, FVector(100, 0, 135), FVector(0, 1, 0)},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			pawntest::FPawnRig R;
			R.Build(C.bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass());
			if (!C.bNpc) R.Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
			R.Pawn->Location = FVector(100, 0, 100);
			R.Pawn->CollisionHeight = 80.f;
			R.Pawn->ViewBone = FName(TEXT("B Head"));
			R.PlaceBones({{TEXT("B Head"), FVector(0, 0, 35)}});
			R.Set->Sequences(1).SeqFlags = C.bSeqViewBit ? 0x1 : 0; // "Walk"
			R.Inst->PlayAnim(PAC_Base, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0);
			FVector Eye, Dir;
			R.Pawn->GetViewPoint(Eye, Dir, nullptr);
			EXPECT_TRUE(Eye.Equals(C.Eye, 1e-3f)) << Eye.X << " " << Eye.Y << " " << Eye.Z;
			EXPECT_TRUE(Dir.Equals(C.Dir, 1e-5f));
			// The index is filled in only when the eyes are really on the bone. It stays -1
			// otherwise, even though the mesh has a bone of that name.
			EXPECT_EQ(R.Pawn->ViewBoneIndex, C.bSeqViewBit ? R.Mesh->FindBone(FName(TEXT("B Head"))) : -1);
		}
	}
}

// Records the sounds an NPC asks for and answers that a listed sound still plays.
class UGameTestVoiceAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UGameTestVoiceAudio, UAudioSubsystem, 0, GameTest)
	std::vector<USound*> Played;
	// Filled by the test alone. PlaySound does not add to it, so a loop that was just started does
	// not count as playing until a case says so.
	std::vector<USound*> Playing;
	UBOOL PlaySound(AActor*, USound* Sound, BYTE, FLOAT, INT, FLOAT, INT) override
	{
		Played.push_back(Sound);
		return 1;
	}
	// Compares the sound and ignores the actor, so one list serves whichever NPC is asking.
	UBOOL IsPlaying(AActor*, USound* Sound) override { return std::find(Playing.begin(), Playing.end(), Sound) != Playing.end(); }
};
IMPLEMENT_CLASS(UGameTestVoiceAudio)

class UGameTestVoiceEngine : public UEngine
{
	DECLARE_BASE_CLASS(UGameTestVoiceEngine, UEngine, 0, GameTest)
	explicit UGameTestVoiceEngine(EInternal X) : UEngine(X) {}
	~UGameTestVoiceEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UGameTestVoiceEngine)

namespace
{
	// By default a controller with a calm pattern, the state in which an NPC may play its ambient
	// loop. The busy tests further down use it too.
	struct FVoiceLink : FNpcControllerLink
	{
		UBOOL bPattern = 1;
		DWORD Pattern = 0;
		UBOOL HasPattern() override { return bPattern; }
		DWORD GetPatternFlags() override { return Pattern; }
	};

	// The ambient and downed voice loops of an NPC, switched by its pattern's alert and its health.
	TEST(EAIPawnVoiceLoops, TheLoopFollowsAlertAndHealthAndEachStopsWithItsEvent)
	{
		gametest::GameScriptPackage();
		// The engine pointer is global to the test program. It is kept here and put back before
		// the test's own engine is deleted, so later tests do not find a dangling pointer.
		UEngine* Saved = GTheEngine;
		UEngine* Engine = static_cast<UEngine*>(UObject::ConstructObject(UGameTestVoiceEngine::StaticClass(), GTransientPackage));
		UGameTestVoiceAudio* Audio = static_cast<UGameTestVoiceAudio*>(UObject::ConstructObject(UGameTestVoiceAudio::StaticClass(), GTransientPackage));
		Engine->Audio = Audio;
		GTheEngine = Engine;
		auto NewSound = [] { return static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage)); };
		USound* const Ambient = NewSound();
		USound* const AmbientStop = NewSound();
		USound* const Downed = NewSound();
		USound* const DownedStop = NewSound();
		// One bit for each sound, used both as a mask of what is playing and as a name in the
		// expected lists. Bit i stands for Sounds[i], so the array below has to keep the order
		// ambient, ambient stop, downed, downed stop.
		enum { A = 1, AS = 2, D = 4, DS = 8 };
		// The order within an expected list matters: the stop event of the old loop comes before
		// the start of the new one. A stop event is played only for a loop that is on, so an
		// alerted NPC that was silent stays silent. With A | D playing, an alert gives AS and then
		// DS.
		const struct
		{
			const char* What;
			UBOOL bPattern;
			DWORD Pattern;
			INT Health;
			DWORD FlagsA;
			INT PlayingNow;
			std::vector<INT> Expected;
		} Cases[] = {
			{"calm and alive: the ambient loop starts", 1, 0, 100, 0, 0, {A}},
			{"calm and alive with the ambient loop on: nothing more", 1, 0, 100, 0, A, {}},
			{"alive again after the downed loop: it stops first", 1, 0, 100, 0, D, {DS, A}},
			{"health gone: the ambient loop stops and the downed loop starts", 1, 0, 0, 0, A, {AS, D}},
			{"the switch bit plays the downed loop while alive", 1, 0, 100, PAFA_DownedLoop, 0, {D}},
			{"downed loop already on: nothing more", 1, 0, 0, 0, D, {}},
			{"alerted: every loop that plays gets its stop event", 1, NPF_Alert, 100, 0, A | D, {AS, DS}},
			{"busy counts as alerted", 1, NPF_Busy, 100, 0, A, {AS}},
			{"alerted with nothing playing: silence", 1, NPF_Alert, 100, 0, 0, {}},
			{"a pattern that keeps its loops quiet", 1, NPF_NoVoiceLoops, 100, 0, 0, {}},
			{"a controller without a pattern", 0, 0, 100, 0, 0, {}},
		};
		USound* const Sounds[] = {Ambient, AmbientStop, Downed, DownedStop};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEAIPawn* Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			AController* Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			FVoiceLink Link;
			Link.bPattern = C.bPattern;
			Link.Pattern = C.Pattern;
			Npc->SetAIController(Mind, &Link);
			Npc->Controller = Mind;
			Npc->AmbientLoopSound = Ambient;
			Npc->AmbientLoopStopSound = AmbientStop;
			Npc->DownedLoopSound = Downed;
			Npc->DownedLoopStopSound = DownedStop;
			Npc->Health = C.Health;
			Npc->PawnFlagsA = C.FlagsA;
			Audio->Played.clear();
			Audio->Playing.clear();
			for (INT i = 0; i < 4; ++i)
				if (C.PlayingNow & (1 << i)) Audio->Playing.push_back(Sounds[i]);
			Npc->TickVoiceLoops();
			std::vector<USound*> Expected;
			// Turns the bits into sound pointers in the listed order. {DS, A} becomes DownedStop
			// and then Ambient, not the order of the Sounds array.
			for (INT Bit : C.Expected)
				for (INT i = 0; i < 4; ++i)
					if (Bit == (1 << i)) Expected.push_back(Sounds[i]);
			EXPECT_EQ(Audio->Played, Expected);
			// Link belongs to this pass of the loop while the NPC lives on, so the NPC must let go
			// of the pointer before the link is destroyed.
			Npc->SetAIController(nullptr, nullptr);
		}
		// The player's character and a world without audio play nothing.
		AEPawn* Player = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		// Given an ambient sound and full health, so only its being the player's pawn can keep it
		// silent.
		Player->ActorFlags2 |= AF2_IsPlayerPawn;
		Player->AmbientLoopSound = Ambient;
		Player->Health = 100;
		Audio->Played.clear();
		Player->TickVoiceLoops();
		EXPECT_TRUE(Audio->Played.empty());
		GTheEngine = Saved;
		// Detached first, because Audio is deleted before Engine and the engine would otherwise
		// still point to it.
		Engine->Audio = nullptr;
		AEPawn* Alone = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		Alone->AmbientLoopSound = Ambient;
		Alone->Health = 100;
		Alone->TickVoiceLoops();
		EXPECT_TRUE(Audio->Played.empty());
		delete Audio;
		delete Engine;
	}
}

namespace
{
	TEST(EAIPawnPattern, APatternIsBusyOnlyWithAControllerAPatternAndItsBusyBit)
	{
		gametest::GameScriptPackage();
		// The last three cases each take away one requirement: the busy bit, the pattern, or the
		// controller. The alert bit alone counts for the voice loops and for pairing, but not as
		// busy.
		const struct
		{
			const char* What;
			UBOOL bController, bPattern;
			DWORD Flags;
			UBOOL bBusy;
		} Cases[] = {
			{"busy", 1, 1, NPF_Busy, 1},
			{"alert but not busy", 1, 1, NPF_Alert, 0},
			{"a controller without a pattern", 1, 0, NPF_Busy, 0},
			{"no controller", 0, 1, NPF_Busy, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEAIPawn* Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			AController* Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			FVoiceLink Link;
			Link.bPattern = C.bPattern;
			Link.Pattern = C.Flags;
			Npc->SetAIController(Mind, &Link);
			// SetAIController has run in either case, so here only the body's own Controller field
			// differs. Left null, it must be enough for the answer no, although the link reports a
			// busy pattern.
			if (C.bController) Npc->Controller = Mind;
			EXPECT_EQ(Npc->IsPatternBusy(), C.bBusy);
			Npc->SetAIController(nullptr, nullptr);
		}
		// The player's body has no pattern.
		EXPECT_FALSE(::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage)->IsPatternBusy());
	}
}

// An NPC body that keeps the script events it raises.
class AGameTestEventNpc : public AEAIPawn
{
	DECLARE_CLASS(AGameTestEventNpc, AEAIPawn, 0, GameTest)
	std::vector<std::pair<FName, INT>> Events;
	// Keeps the events in the order they are raised. The parameter block is read as an INT only
	// for the weapon event, since another event may lay its block out differently. All others, and
	// a weapon event without parameters, get -1.
	void DeliverEvent(FName Event, void* Parms) override
	{
		const INT Arg = Event == FName(TEXT("AttachWeaponToHand")) && Parms ? *static_cast<INT*>(Parms) : -1;
		Events.push_back({Event, Arg});
	}
};
IMPLEMENT_CLASS(AGameTestEventNpc)

namespace
{
	// Keeps the dormancy changes the NPC passes on to its controller, in order.
	struct FDormantLink : FNpcControllerLink
	{
		std::vector<UBOOL> Dormant;
		void SetPawnDormant(UBOOL bOn) override { Dormant.push_back(bOn); }
	};

	// A recycled NPC body: its mesh released, back when it wakes, set up and armed once, standing in its idle.
	TEST(EAIPawnRecycling, AWakingBodyTakesItsMeshBackIsSetUpArmedOnceAndStandsInItsIdle)
	{
		// A mesh gives each actor an instance of its own, as in a level.
		struct FActorLinks
		{
			// The member is initialised before the constructor's body runs, so it holds the link
			// that was there before the new one is installed. The destructor puts it back even
			// when a failed assertion leaves the test early.
			FMeshActorLink Saved = appGetMeshActorLink();
			FActorLinks() { appInstallActorLinks(); }
			~FActorLinks() { appSetMeshActorLink(Saved); }
		} Links;
		// Variant 1 passes 1 to the weapon event and variant 0 passes 0. A body without an idle
		// name takes its walk, while the flag in the last case leaves the base channel empty.
		const struct
		{
			const char* What;
			INT Variant;
			UBOOL bNoIdle, bKeepPose;
			INT WeaponArg;
			const TCHAR* Plays;
		} Cases[] = {
			{"its idle", 0, 0, 0, 0, TEXT("Idle")},
			{"variant 1 carries its weapon the first way", 1, 0, 0, 1, TEXT("Idle")},
			{"without an idle it takes its walk", 0, 1, 0, 0, TEXT("Walk")},
			{"word B's bit keeps it from its idle", 0, 0, 1, 0, nullptr},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			pawntest::FPawnRig R;
			R.Build(AGameTestEventNpc::StaticClass());
			AGameTestEventNpc* Npc = static_cast<AGameTestEventNpc*>(R.Pawn);
			// Script events reach an actor of a level that has begun play.
			Npc->LevelInfo = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Npc->LevelInfo->SetBegunPlay(1);
			AController* Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			FDormantLink Link;
			Npc->SetAIController(Mind, &Link);
			Npc->AnimVariant = C.Variant;
			if (C.bNoIdle) Npc->IdleAnim = NAME_None;
			if (C.bKeepPose) Npc->ActorFlags2 |= 0x200;
			Npc->DrawType = 2;
			// The mesh to return to is kept apart from the one in use. With Mesh and MeshInstance
			// cleared below, this is where the waking body gets its mesh from.
			Npc->RecyclingMesh = R.Mesh;
			// Released while culled: no mesh, no instance.
			Npc->Mesh = nullptr;
			Npc->MeshInstance = nullptr;
			// A global switch, on only while the body goes dormant and wakes. It is turned off
			// before the first assertion, so a failure cannot leave it on for other tests.
			appSetSkelMeshRecycling(1);
			Npc->SetDormant(1);
			EXPECT_EQ(Npc->MeshInstance, nullptr) << "going dormant restores nothing";
			Npc->SetDormant(0);
			appSetSkelMeshRecycling(0);
			// The controller hears of both changes, going dormant first and waking second.
			EXPECT_EQ(Link.Dormant, (std::vector<UBOOL>{1, 0}));
			ASSERT_EQ(Npc->Mesh, R.Mesh);
			USkeletalMeshInstance* Inst = Npc->GetSkelInstance();
			ASSERT_NE(Inst, nullptr);
			// The checks on the first two entries need them to exist. Setup has to come before the
			// weapon, as the weapon goes to a hand of the mesh; further events are allowed after
			// these two.
			ASSERT_GE(Npc->Events.size(), 2u);
			EXPECT_EQ(Npc->Events[0].first, FName(TEXT("SetupSkelMesh")));
			EXPECT_EQ(Npc->Events[1], std::make_pair(FName(TEXT("AttachWeaponToHand")), C.WeaponArg));
			EXPECT_EQ(Inst->GetChannelSequence(PAC_Base), C.Plays ? FName(C.Plays) : FName(NAME_None));
			// A second wake sets the body up again but arms it only the once.
			Npc->Events.clear();
			Npc->Mesh = nullptr;
			Npc->MeshInstance = nullptr;
			Npc->RestoreMesh();
			// Exactly one event this time: the body is set up again, but no second weapon event
			// follows. RestoreMesh is called directly here, with the recycling switch off.
			ASSERT_EQ(Npc->Events.size(), 1u);
			EXPECT_EQ(Npc->Events[0].first, FName(TEXT("SetupSkelMesh")));
			Npc->SetAIController(nullptr, nullptr);
		}
	}
}

namespace
{
	// A map made before the civilians had their own pattern: loading it gives them the civilian one.
	TEST(EAIPawnPattern, ALoadedNpcOfTheBasePatternTakesTheCivilianOne)
	{
		gametest::GameScriptPackage();
		UObject* AI = UObject::CreatePackage(nullptr, TEXT("TesseraAI"));
		// Looks for the class before creating it, so a class already in the package is used and no
		// second one is made under the same name.
		auto Class = [&](const TCHAR* Name)
		{
			UClass* Found = FindObject<UClass>(AI, Name);
			return Found ? Found : ::ConstructObject<UClass>(UClass::StaticClass(), AI, FName(Name));
		};
		UClass* Base = Class(TEXT("BasePattern"));
		UClass* Civilian = Class(TEXT("BaseCivilian"));
		UClass* Soldier = Class(TEXT("BaseSoldier"));
		// Only the base pattern itself is replaced. A more specific pattern and an empty one pass
		// through loading unchanged.
		const struct { const char* What; UClass* Before; UClass* After; } Cases[] = {
			{"the base pattern becomes the civilian's", Base, Civilian},
			{"another pattern stays", Soldier, Soldier},
			{"no pattern stays none", nullptr, nullptr},
		};
		for (const auto& C : Cases)
		{
			AEAIPawn* Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Npc->SetPatternClass(C.Before);
			// The NPC is constructed and not read from a map, so the step that follows loading is
			// called by hand, after the pattern has been set as a map would have left it.
			Npc->PostLoad();
			EXPECT_EQ(Npc->GetPatternClass(), C.After) << C.What;
		}
	}
}

namespace
{
	// The breathing sway follows the flags of the animation the NPC shows.
	TEST(EAIPawnAnimationFlags, TheShownAnimationChoosesTheBreathingSway)
	{
		// The two sway bits exclude each other, and 0x200 wins when a sequence carries both. The
		// last case starts with both set and a third bit beside them: SyncAnimationFlags clears
		// the two it manages and must leave PPF_Glances as it was.
		const struct
		{
			const char* What;
			DWORD SeqFlags;
			INT Before, After;
		} Cases[] = {
			{"0x200: the standing sway", 0x200, 0, PPF_Breathing},
			{"0x400: the other sway", 0x400, 0, PPF_BreathingAlt},
			{"both: 0x200 wins", 0x600, 0, PPF_Breathing},
			{"neither: both off, the other bits kept", 0, PPF_Breathing | PPF_BreathingAlt | PPF_Glances, PPF_Glances},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			pawntest::FPawnRig R;
			R.Build(AEAIPawn::StaticClass());
			AEAIPawn* Npc = static_cast<AEAIPawn*>(R.Pawn);
			// Sequence 0 is the idle played on the base channel in the next line, so these are the
			// flags of the animation the NPC shows.
			R.Set->Sequences(0).SeqFlags = C.SeqFlags; // "Idle"
			R.Inst->PlayAnim(PAC_Base, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0);
			Npc->ProceduralFlags = C.Before;
			Npc->SyncAnimationFlags();
			EXPECT_EQ(Npc->ProceduralFlags, C.After);
		}
	}
}

namespace
{
	// By default an NPC that may pair: it has a pattern, which is alerted and allows pairing, and
	// none of the three bits that forbid it. A case then changes a single thing, which must be the
	// cause of a refusal.
	struct FPairLink : FNpcControllerLink
	{
		DWORD Pattern = NPF_Alert | NPF_Pairing;
		UBOOL bSeesAll = 0, bPerception2 = 0, bAnimSet2 = 0, bPattern = 1;
		UBOOL HasPattern() override { return bPattern; }
		DWORD GetPatternFlags() override { return Pattern; }
		UBOOL SeesAll() override { return bSeesAll; }
		UBOOL HasPerceptionBit2() override { return bPerception2; }
		UBOOL HasAnimSetBit2() override { return bAnimSet2; }
	};

	TEST(EAIPawnPairing, TwoAlertedNpcsWhosePatternsAllowItPairUp)
	{
		gametest::GameScriptPackage();
		// The small functions are called on the spot; each returns a default link with one field
		// changed. Replacing Pattern sets the whole word, so NPF_Pairing has to be named again
		// wherever it should stay.
		const struct
		{
			const char* What;
			FPairLink Other;
			UBOOL bPairs;
		} Cases[] = {
			{"both alerted, both allowed", FPairLink{}, 1},
			{"busy counts as alerted", [] { FPairLink L; L.Pattern = NPF_Busy | NPF_Pairing; return L; }(), 1},
			{"not alerted", [] { FPairLink L; L.Pattern = NPF_Pairing; return L; }(), 0},
			{"its pattern does not allow pairing", [] { FPairLink L; L.Pattern = NPF_Alert; return L; }(), 0},
			{"no pattern", [] { FPairLink L; L.bPattern = 0; return L; }(), 0},
			{"it sees all", [] { FPairLink L; L.bSeesAll = 1; return L; }(), 0},
			{"its perception bit 2", [] { FPairLink L; L.bPerception2 = 1; return L; }(), 0},
			{"its animation-set bit 2", [] { FPairLink L; L.bAnimSet2 = 1; return L; }(), 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPairLink MineLink;
			// A copy, because the table is constant and SetAIController takes a link it can call
			// non-const methods on.
			FPairLink OtherLink = C.Other;
			AEAIPawn* Mine = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Mine->SetAIController(::ConstructObject<AController>(AController::StaticClass(), GTransientPackage), &MineLink);
			Other->SetAIController(::ConstructObject<AController>(AController::StaticClass(), GTransientPackage), &OtherLink);
			EXPECT_EQ(Mine->CanPairWith(Other), C.bPairs);
			// The test is the same both ways round.
			EXPECT_EQ(Other->CanPairWith(Mine), C.bPairs);
			// Only the other NPC loses its controller, so the refusal below comes from its side,
			// even in the cases where the two could pair a moment ago.
			Other->SetAIController(nullptr, nullptr);
			EXPECT_FALSE(Mine->CanPairWith(Other)) << "an NPC without a controller";
			EXPECT_FALSE(Mine->CanPairWith(nullptr));
			Mine->SetAIController(nullptr, nullptr);
		}
	}
}
