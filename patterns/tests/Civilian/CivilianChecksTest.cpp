// The civilian's quick checks, asked from bytecode: whether it moves
// crouched, whether a threat keeps coming from one way, who walks its mesh,
// whether it sees its enemy's eyes, what a line from it meets, where a move
// is cut short, its zone, the view-angle test as script knows it, and
// whether a pattern of the level waits on it, and whether its enemy sees it.
#include "CivilianWalledFixture.h"

#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "engine/Level/PlayerController.h"
#include "patterns/Base/PatternBehaviour.h"

#include <cmath>

using namespace patterntest;

namespace
{
	constexpr FLOAT ChecksRad = 3.14159265f / 180.f;

	class CivilianChecksTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			// These two heights set the start of the sight line checked further down: twice 30
			// less 40 raises it by 20.
			Body->CollisionHeight = 40.f;
			Body->BaseEyeHeight = 30.f;
			// With no rotation the pawn faces along X, so the bearings given to At are also angles
			// off its facing when it stands at the origin.
			Body->Rotation = FRotator(0, 0, 0);
		}
		// A point by bearing and distance around the origin: At(90, 100) is (0, 100, 0) but for
		// rounding. Z is added as it is and does not shorten the flat distance.
		static FVector At(FLOAT Degrees, FLOAT Distance, FLOAT Z = 0.f)
		{
			return FVector(Distance * std::cos(Degrees * ChecksRad), Distance * std::sin(Degrees * ChecksRad), Z);
		}
		// Script booleans are compared by their low byte only, so whatever the rest of the answer
		// holds cannot upset a comparison with 0 or 1.
		INT AskByte(FScriptAssembler& Code) { return Ask(Code) & 0xff; }
	};

	TEST_F(CivilianChecksTest, MovingCrouchedFollowsTheHeadGoalsPaceOrForTheDefaultGoalThePawnsPosture)
	{
		UEGoal* Queued = ::ConstructObject<UEGoal>(UEGoal::StaticClass(), GTransientPackage);
		Queued->Priority = 50;
		UEGoal* Default = ::ConstructObject<UEGoal>(UEGoal::StaticClass(), GTransientPackage);
		Default->Priority = 0;
		// Set against the expected answer on purpose: with the pawn standing, the default goal's
		// crouched pace would give 1 if it were read, and the case expects 0.
		Default->MoveFlag = MOVE_CrouchWalk;
		struct FCase
		{
			const char* Name;
			UEGoal* Head;
			BYTE MoveFlag;
			UBOOL bPawnCrouched;
			UBOOL bCrouched;
		} const Cases[] = {
			{"no goal", nullptr, MOVE_NotSpecified, 1, 0},
			{"default goal, pawn standing, its pace ignored", Default, MOVE_NotSpecified, 0, 0},
			{"default goal, pawn crouched", Default, MOVE_NotSpecified, 1, 1},
			{"a goal crouch-walking", Queued, MOVE_CrouchWalk, 0, 1},
			{"a goal crouch-jogging", Queued, MOVE_CrouchJog, 0, 1},
			{"a goal walking upright, pawn crouched", Queued, MOVE_StandWalk, 1, 0},
		};
		// The cases overwrite the head pointer directly, without going through the list's own
		// adding and removing. The real head is put back at the end so that the list again holds
		// its own goal.
		UEGoal* const Kept = Npcs[0]->GoalList->Head;
		for (const FCase& C : Cases)
		{
			Npcs[0]->GoalList->Head = C.Head;
			Queued->MoveFlag = C.MoveFlag;
			Body->PawnFlags = C.bPawnCrouched ? PF_IsCrouched : 0;
			FScriptAssembler Code;
			Code.Native(1679);
			EXPECT_EQ(C.bCrouched, AskByte(Code)) << C.Name;
		}
		Npcs[0]->GoalList->Head = Kept;
	}

	TEST_F(CivilianChecksTest, AThreatComesFromTheSameWayWhenAnEarlierBurstLiesWithinAbout20DegreesOfTheLast)
	{
		// Directions are taken from the pawn, so standing at the origin makes the bearings in the
		// table the ones that get compared.
		Stand(FVector(0, 0, 0));
		struct FCase
		{
			const char* Name;
			// Oldest first; the last burst is the one the earlier ones are measured against.
			// Distances differ so that only direction can match. The burst 900 up is some 84
			// degrees off in space but 0 on the flat, hence the same way.
			std::vector<FVector> Bursts;
			UBOOL bSame;
		} const Cases[] = {
			{"one burst", {At(0, 300)}, 0},
			{"19 degrees apart", {At(19, 300), At(0, 500)}, 1},
			{"21 degrees apart", {At(21, 300), At(0, 500)}, 0},
			{"height does not count", {At(0, 100, 900), At(0, 500)}, 1},
			{"any earlier one will do", {At(90, 300), At(180, 300), At(5, 800), At(0, 500)}, 1},
			{"the last is not compared with itself", {At(90, 300), At(0, 500)}, 0},
		};
		for (const FCase& C : Cases)
		{
			Civilian->EventBurstLocations.Empty();
			for (const FVector& B : C.Bursts) Civilian->EventBurstLocations.AddItem(B);
			FScriptAssembler Code;
			Code.Native(3488);
			EXPECT_EQ(C.bSame, AskByte(Code)) << C.Name;
		}
	}

	TEST_F(CivilianChecksTest, OnlyAnNpcWalkingOurOwnMeshIsOnIt)
	{
		// The table below copies the mesh and mate pointers by value, so floor and mate have to
		// exist before it is built.
		LayFloor();
		AddMate();
		UENavMesh* Other = OtherMesh;
		struct FCase
		{
			const char* Name;
			AActor* Who;
			UENavMesh* TheirMesh;
			// In the last case both meshes are null. They compare equal, yet the answer must be
			// no, so equality alone is not enough.
			UENavMesh* OurMesh;
			UBOOL bOnIt;
		} const Cases[] = {
			{"an NPC on our mesh", Mate->Pawn, Mesh, Mesh, 1},
			{"an NPC on another mesh", Mate->Pawn, Other, Mesh, 0},
			{"a player pawn", Player, Mesh, Mesh, 0},
			{"no one", nullptr, Mesh, Mesh, 0},
			{"we walk no mesh", Mate->Pawn, nullptr, nullptr, 0},
		};
		for (const FCase& C : Cases)
		{
			Mate->NavMesh = C.TheirMesh;
			Npcs[0]->NavMesh = C.OurMesh;
			FScriptAssembler Code;
			Object(Code.Native(3504), C.Who);
			EXPECT_EQ(C.bOnIt, AskByte(Code)) << C.Name;
		}
	}

	TEST_F(CivilianChecksTest, TheEnemysEyesAreSeenAlongAClearLineAndNeverWithoutAnEnemy)
	{
		Stand(FVector(0, 0, 0));
		// The eyes are sought 500 ahead. The wall at x 250 crosses that stretch, while the one at
		// 600 lies behind the enemy and must not count.
		Threat->Location = FVector(500, 0, 0);
		struct FCase
		{
			const char* Name;
			APawn* Enemy;
			std::vector<UCivilianWallLevel::FWall> Walls;
			UBOOL bSeen;
		} const Cases[] = {
			{"in the open", Threat, {}, 1},
			{"a wall between", Threat, {{250, -100, 250, 100}}, 0},
			{"a wall beyond the enemy", Threat, {{600, -100, 600, 100}}, 1},
			{"no enemy", nullptr, {}, 0},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->Enemy = C.Enemy;
			Walls->Walls = C.Walls;
			FScriptAssembler Code;
			Code.Native(1565);
			EXPECT_EQ(C.bSeen, AskByte(Code)) << C.Name;
		}
	}

	TEST_F(CivilianChecksTest, ALineIsClearWhenNothingOrOnlyWhatItMayMeetStandsOnIt)
	{
		Stand(FVector(0, 0, 0));
		AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AddMate();
		struct FCase
		{
			const char* Name;
			UBOOL bWall;
			// What the wall is reported to be when the line meets it; null means the level's own
			// geometry. With nothing ignored both pointers are null, and that match must not pass
			// for the ignored actor.
			AActor* Met;
			AActor* Ignored;
			// Lets the line through a player's pawn only. Other is a pawn as well, but an NPC's,
			// and still blocks with this set.
			UBOOL bPawnsDoNotBlock;
			UBOOL bClear;
		} const Cases[] = {
			{"nothing met", 0, nullptr, nullptr, 0, 1},
			{"something met", 1, Other, nullptr, 0, 0},
			{"the ignored actor met", 1, Other, Other, 0, 1},
			{"a player met where pawns do not block", 1, Player, nullptr, 1, 1},
			{"a player met where pawns block", 1, Player, nullptr, 0, 0},
			{"another actor met where pawns do not block", 1, Other, nullptr, 1, 0},
			{"the level's geometry met, nothing ignored", 1, nullptr, nullptr, 0, 0},
			{"the level's geometry met where pawns do not block", 1, nullptr, nullptr, 1, 0},
		};
		for (const FCase& C : Cases)
		{
			Walls->Walls.clear();
			if (C.bWall) Walls->Walls = {{250, -100, 250, 100}};
			// The wall's place never changes between cases, only the actor it is taken for, so
			// differing answers come from who was met.
			Walls->WallActor = C.Met;
			FScriptAssembler Code;
			Object(Code.Native(2281).VectorConst(500, 0, 0), C.Ignored).IntConst(1).IntConst(C.bPawnsDoNotBlock);
			EXPECT_EQ(C.bClear, AskByte(Code)) << C.Name;
			EXPECT_EQ(FVector(0, 0, 20), Walls->LastStart) << C.Name << ": raised by twice the eye height less the collision height";
		}
	}

	TEST_F(CivilianChecksTest, AMoveIsCutShortThirtyBeforeWhatItsRaisedLineMeets)
	{
		const FVector From(0, 0, 0), To(500, 0, 0);
		// The line drops 72 over a run of 500, about 505.16 long. Backing off 30 along it takes
		// 29.69 from X and adds 4.28 to Z, so the move ends near (270.31, 0, 33.08).
		const FLOAT Length = std::sqrt(500.f * 500.f + 72.f * 72.f);
		struct FCase
		{
			const char* Name;
			std::vector<UCivilianWallLevel::FWall> Walls;
			FVector Expected;
		} const Cases[] = {
			{"clear", {}, To},
			// Raised to 72, the line meets x 300 at height 28.8 and backs off 30 towards the raised start.
			{"a wall at x 300", {{300, -100, 300, 100}}, FVector(300.f - 30.f * 500.f / Length, 0.f, 28.8f + 30.f * 72.f / Length)},
		};
		for (const FCase& C : Cases)
		{
			Walls->Walls = C.Walls;
			const FVector Got = Civilian->ClipMove(From, To);
			// A tolerance is needed because both sides come out of a square root and divisions in
			// single precision.
			EXPECT_NEAR(C.Expected.X, Got.X, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Got.Y, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Z, Got.Z, 0.01f) << C.Name;
			EXPECT_EQ(FVector(0, 0, 72), Walls->LastStart) << C.Name;
		}
		FScriptAssembler Code;
		Code.Native(3485).VectorConst(0, 0, 0).VectorConst(500, 0, 0).VectorConst(0, 0, 0);
		Ask(Code);
		EXPECT_EQ(FVector(0, 0, 72), Walls->LastStart) << "reached from bytecode";
	}

	TEST_F(CivilianChecksTest, AZoneAndTheViewAngleAreAskedAsScriptKnowsThem)
	{
		Stand(FVector(0, 0, 0));
		struct FZoneCase
		{
			BYTE PawnZone;
			UBOOL bSame;
		} const Zones[] = {{0, 1}, {3, 0}};
		for (const FZoneCase& Z : Zones)
		{
			// Written by hand, since nothing here works out the pawn's zone. The point asked about
			// stays in zone 0, so only a pawn in 0 shares it.
			Body->Region.ZoneNumber = Z.PawnZone;
			FScriptAssembler Code;
			Code.Native(3449).VectorConst(100, 0, 0);
			EXPECT_EQ(Z.bSame, AskByte(Code)) << "a level without a model is all zone 0; pawn in " << INT(Z.PawnZone);
		}
		// The cosine of the way to P is compared with the angle in radians: below it, true.
		struct FCase
		{
			const char* Name;
			FVector P;
			// In degrees, turned into radians before the comparison. 90 becomes 1.57, above any
			// cosine, so every direction passes. -30 becomes -0.52, which straight behind (-1) is
			// below and the side (0) is not.
			INT Angle;
			UBOOL bIn;
		} const Cases[] = {
			{"90 takes even straight ahead", At(0, 100), 90, 1},
			{"30: straight ahead is not below 0.52", At(0, 100), 30, 0},
			{"30: to the side is", At(90, 100), 30, 1},
			{"45: 60 degrees off (0.5) is below 0.79", At(60, 100), 45, 1},
			{"45: 30 degrees off (0.87) is not", At(30, 100), 45, 0},
			{"-30: only behind", At(180, 100), -30, 1},
			{"-30: to the side is not", At(90, 100), -30, 0},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(2276).VectorConst(C.P.X, C.P.Y, C.P.Z).IntConst(C.Angle);
			EXPECT_EQ(C.bIn, AskByte(Code)) << C.Name;
		}
		FScriptAssembler Default;
		// EX_Nothing fills the place of the missing angle. Straight ahead has cosine 1, which is
		// below the angle only from about 57.3 degrees up, so a default of zero would answer 0.
		Default.Native(2276).VectorConst(100, 0, 0).Token(EX_Nothing);
		EXPECT_EQ(1, AskByte(Default)) << "the angle left out is 90";
	}

	TEST_F(CivilianChecksTest, APatternOfTheLevelAwaitsUsWhileItWaitsOnAGoalOfOurController)
	{
		AEPattern* Waiter = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
		// The latent action lives in the state frame, so the waiter needs one before the cases can
		// set what it waits for.
		Waiter->CreateStateFrame();
		AEAIController* Someone = AddNpc(500.f, 0);
		Waiter->Members[1] = Npcs[0];
		Waiter->Members[2] = Someone;
		struct FCase
		{
			const char* Name;
			UBOOL bInLevel;
			INT Latent;
			// Picks the member slot the waiter is busy with: 1 is us, 2 is someone else. The index
			// counts only together with the goal-wait latent; with another latent action it may
			// name us and still mean no wait.
			INT Index;
			UBOOL bAwaited;
		} const Cases[] = {
			{"waiting on us", 1, PatternGoalWaitLatent, 1, 1},
			{"waiting on someone else", 1, PatternGoalWaitLatent, 2, 0},
			{"doing something else with us current", 1, PatternGoalWaitLatent + 1, 1, 0},
			{"not among the level's actors", 0, PatternGoalWaitLatent, 1, 0},
		};
		for (const FCase& C : Cases)
		{
			Walls->Actors.Empty();
			if (C.bInLevel) Walls->Actors.AddItem(Waiter);
			Waiter->GetStateFrame()->LatentAction = C.Latent;
			Waiter->CurrentIndex = C.Index;
			FScriptAssembler Code;
			Code.Native(3497);
			EXPECT_EQ(C.bAwaited, AskByte(Code)) << C.Name;
		}
		// The level drops its pointer before the waiter is destroyed, so no dead actor stays in
		// its list.
		Walls->Actors.Empty();
		Waiter->Destroy();
	}

	TEST_F(CivilianChecksTest, TheEnemySeesUsWhenAnNpcsLookAtItsEnemyIsDoneOrWithinAPlayersFieldOfView)
	{
		AddMate();
		Mate->Host = new FEAIControllerHost(*Mate, nullptr);
		FKnownActor Record;
		// The mate's only record, at index 0. An EnemyIndex of 0 finds it, while 3 points past the
		// end and has to count as having no enemy, even with the flag set on record 0.
		Mate->Knowledge()->KnownActors.AddItem(Record);
		APlayerController* Eyes = ::ConstructObject<APlayerController>(APlayerController::StaticClass(), GTransientPackage);
		Player->Controller = Eyes;
		Player->Location = FVector(0, 0, 0);
		Player->Rotation = FRotator(0, 0, 0);
		// Pawn and controller both look along X from the origin, so our bearing is the angle off
		// the player's view whichever rotation is read.
		Eyes->Rotation = FRotator(0, 0, 0);
		struct FCase
		{
			const char* Name;
			APawn* Enemy;
			DWORD TheirFlags;
			INT TheirEnemyIndex;
			// The whole angle counts to either side, not half of it: with 40, a bearing of 30 is
			// seen and 50 is not, and with 60 a bearing of -50 is seen.
			FLOAT Fov;
			FLOAT OurBearing;
			UBOOL bSeen;
		} const Cases[] = {
			{"an NPC whose look went over its enemy", Mate->Pawn, KF_CycleDone, 0, 0.f, 0.f, 1},
			{"an NPC still looking", Mate->Pawn, 0, 0, 0.f, 0.f, 0},
			{"an NPC without an enemy record", Mate->Pawn, KF_CycleDone, 3, 0.f, 0.f, 0},
			{"a player facing 30 degrees off us, 40 wide", Player, 0, 0, 40.f, 30.f, 1},
			{"a player facing 50 degrees off us, 40 wide", Player, 0, 0, 40.f, 50.f, 0},
			{"a player facing 50 degrees off us, 60 wide", Player, 0, 0, 60.f, -50.f, 1},
			{"a player with his back to us", Player, 0, 0, 60.f, 180.f, 0},
			{"no enemy", nullptr, KF_CycleDone, 0, 90.f, 0.f, 0},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->Enemy = C.Enemy;
			Mate->Knowledge()->KnownActors(0).KnownFlags = C.TheirFlags;
			Mate->EnemyIndex = C.TheirEnemyIndex;
			Eyes->FOVAngle = C.Fov;
			// Moves us around the player at a fixed 500, so only the bearing changes. The rows
			// with the mate use bearing 0, as their answer hangs on its flags and enemy index.
			Stand(At(C.OurBearing, 500, 0));
			FScriptAssembler Code;
			Code.Native(1469);
			EXPECT_EQ(C.bSeen, AskByte(Code)) << C.Name;
		}
	}
}
