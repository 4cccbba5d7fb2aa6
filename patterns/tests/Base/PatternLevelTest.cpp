// The pattern acting on the level's actors found by tag, each native run from
// bytecode as the script calls it.
#include "PatternFixture.h"
#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"

#include "ai/Manager/AISubManagers.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Pawn.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "game/Zones/EZoneInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// A pawn that records the damage it is dealt.
class APatternTestTarget : public APawn
{
	DECLARE_CLASS(APatternTestTarget, APawn, 0, PatternTest)
	std::vector<FTakeDamageParms> Damage;
	// Copies the parameter block, since the pointer is good only during the call. Other events,
	// and a damage event without parameters, are dropped, and nothing is passed on to the base
	// class.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
	}
};
IMPLEMENT_CLASS(APatternTestTarget)

// A level information that records the door switches it is asked to apply.
class APatternTestLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(APatternTestLevelInfo, ALevelInfo, 0, PatternTest)
	std::vector<std::pair<FName, INT>> Switches;
	// Keeps the key and the quiet value in call order and moves no door, so a test can count the
	// calls as well as read them.
	void ApplyDoorSwitch(FName Key, INT Quiet) override { Switches.push_back({Key, Quiet}); }
	struct FSent
	{
		FName Pattern, Label;
		APawn* Instigator;
	};
	std::vector<FSent> Sent;
	// Sends nothing further; the entry keeps the instigator pointer as given, null included,
	// because the tests compare it directly.
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override { Sent.push_back({Pattern, Label, Instigator}); }
};
IMPLEMENT_CLASS(APatternTestLevelInfo)

// A game zone that records the fog values its script is handed.
class APatternTestZone : public AEZoneInfo
{
	DECLARE_CLASS(APatternTestZone, AEZoneInfo, 0, PatternTest)
	std::vector<std::vector<FLOAT>> Fogs;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event != FName(TEXT("SetDistanceFog")) || !Parms) return;
		const FSetDistanceFogParms* Fog = static_cast<FSetDistanceFogParms*>(Parms);
		// The four floats are copied out in order, as the block belongs to the caller.
		Fogs.push_back(std::vector<FLOAT>(Fog->Values, Fog->Values + 4));
	}
};
IMPLEMENT_CLASS(APatternTestZone)

// An engine zone under the same kind of tag: not the game's, so it has no fog event.
class APatternTestPlainZone : public AZoneInfo
{
	DECLARE_CLASS(APatternTestPlainZone, AZoneInfo, 0, PatternTest)
	INT Events = 0;
	// Counts the event even without parameters. The test expects 0, which holds only if the native
	// looks at the kind of zone and not just at its tag.
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(TEXT("SetDistanceFog"))) ++Events;
	}
};
IMPLEMENT_CLASS(APatternTestPlainZone)

namespace
{
	// The audio side of a level: which actors were silenced.
	struct FSilencingServices : public FLevelServices
	{
		std::vector<AActor*> Silenced;
		// Repeats are kept, so silencing the same actor twice would leave two entries.
		void StopActorSounds(AActor* Actor) override { Silenced.push_back(Actor); }
	};

	// Fixture for natives that act on the level, run in a level whose information object records
	// door switches and sent labels. `Run` executes whole calls; `Answer` and `ObjectAnswer`
	// evaluate one call for its return value.
	class PatternLevelTest : public patterntest::PatternLevelWorld<APatternTestLevelInfo>
	{
	protected:
		// The health is set before the actor is placed, and the returned pointer lets a test
		// change it again for each case.
		APatternTestTarget* AddTarget(const TCHAR* Tag, INT Health)
		{
			APatternTestTarget* T = ::ConstructObject<APatternTestTarget>(APatternTestTarget::StaticClass(), GTransientPackage);
			T->Health = Health;
			Place(T, FName(Tag));
			return T;
		}
		// Evaluates one native call of the fixture's pattern for its answer; out parameters
		// name a local of Locals by its byte offset (the test token for locals).
		template <class T> T Evaluate(FScriptAssembler& Code, BYTE* Locals, T Value)
		{
			// The token that names a local by byte offset belongs to the tests, so it has to be
			// registered before a frame steps over code that uses it.
			scripttest::RegisterTestTokens();
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, Locals);
			// One step evaluates the whole native call with its arguments and writes the result
			// over `Value`. If a native wrote no result, the starting value would come back.
			Frame.Step(Pattern, &Value);
			return Value;
		}
		// The start value 7 is neither 0 nor 1, so a native that forgot to answer would fail both
		// a true and a false expectation.
		UBOOL Answer(FScriptAssembler& Code, BYTE* Locals = nullptr) { return Evaluate<UBOOL>(Code, Locals, 7); }
		// Starts from the pattern itself, which no test expects as the answer, so an unwritten
		// result cannot pass for null.
		UObject* ObjectAnswer(FScriptAssembler& Code) { return Evaluate<UObject*>(Code, nullptr, Pattern); }
		// A floor of three by three squares from (0, 0) to (300, 300).
		static UENavMesh* GridMesh()
		{
			UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
			navtest::FillGrid(*Mesh, 3, 3);
			// The triangles are linked once the grid is filled, as linking works on the triangles
			// already in the mesh.
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			return Mesh;
		}
		static void Name(FScriptAssembler& C, const TCHAR* Text) { C.NameConst(Text ? FName(Text).GetIndex() : NAME_None); }

	};

	TEST_F(PatternLevelTest, AKillByTagStrikesOnlyTheLivingAndWaitsOnALivingGuard)
	{
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			const TCHAR* Guard; // none: the guard parameter is left out
			INT VictimHealth;
			INT GuardHealth;
			size_t Hits;
		};
		// The boundary lies between 1 and 0 health: 1 is still struck, 0 is not. A guard matters
		// only when the tag finds one, so "Absent" lets the blow through although the placed guard
		// is at 0.
		const FCase Cases[] = {
			{"a living target", TEXT("Victim"), nullptr, 50, 100, 1},
			{"a target at 1 is still alive", TEXT("Victim"), nullptr, 1, 100, 1},
			{"the dead are not killed again", TEXT("Victim"), nullptr, 0, 100, 0},
			{"a tag nobody has", TEXT("Nobody"), nullptr, 50, 100, 0},
			{"a living guard lets it happen", TEXT("Victim"), TEXT("Guard"), 50, 100, 1},
			{"a dead guard holds it back", TEXT("Victim"), TEXT("Guard"), 50, 0, 0},
			{"a guard nobody has does not hold it back", TEXT("Victim"), TEXT("Absent"), 50, 0, 1},
		};
		APatternTestTarget* Victim = AddTarget(TEXT("Victim"), 0);
		APatternTestTarget* Guard = AddTarget(TEXT("Guard"), 0);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Victim->Damage.clear();
			Guard->Damage.clear();
			Victim->Health = Case.VictimHealth;
			Guard->Health = Case.GuardHealth;
			FScriptAssembler Code;
			Code.Native(2252);
			Name(Code, Case.Tag);
			// Without a guard the parameter list ends after the tag, so the native has to cope
			// with the optional argument being left out.
			if (Case.Guard) Name(Code, Case.Guard);
			Code.EndParms();
			Run(Code);
			ASSERT_EQ(Victim->Damage.size(), Case.Hits);
			// The guard is a condition and never a target, whatever its health.
			EXPECT_TRUE(Guard->Damage.empty());
			if (!Case.Hits) continue;
			const FTakeDamageParms& D = Victim->Damage[0];
			EXPECT_EQ(D.Damage, 2000);
			EXPECT_EQ(D.DamageType, 8);
			// The blow has no author and no place: the instigator is null and the three vectors
			// are zero.
			EXPECT_EQ(D.Instigator, nullptr);
			EXPECT_TRUE(D.HitLocation.IsZero() && D.HitNormal.IsZero() && D.Momentum.IsZero());
		}
	}

	// The fog reaches only a game zone under the tag, with its four values in order; the
	// call reads all its parameters, so a second call in the same code is read as its own.
	TEST_F(PatternLevelTest, ZoneFogReachesOnlyAGameZoneUnderTheTag)
	{
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			// Counts fogs over both calls in the code, so a matching zone expects 2.
			size_t GameZoneFogs;
		};
		const FCase Cases[] = {
			{"a game zone gets its fog", TEXT("Cellar"), 2},
			{"an engine zone has no fog event", TEXT("Plain"), 0},
			{"a tag nobody has", TEXT("Nowhere"), 0},
			{"no tag", nullptr, 0},
		};
		APatternTestZone* Zone = ::ConstructObject<APatternTestZone>(APatternTestZone::StaticClass(), GTransientPackage);
		Place(Zone, FName(TEXT("Cellar")));
		APatternTestPlainZone* Plain = ::ConstructObject<APatternTestPlainZone>(APatternTestPlainZone::StaticClass(), GTransientPackage);
		Place(Plain, FName(TEXT("Plain")));
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Zone->Fogs.clear();
			Plain->Events = 0;
			FScriptAssembler Code;
			for (INT Call = 0; Call < 2; ++Call)
			{
				Code.Native(2332);
				Name(Code, Case.Tag);
				// The values differ per call and per place: call 0 gives 0.5, 1, 1.5, 2 and call 1
				// starts at (10 + 0 + 1) * 0.5 = 5.5. A swapped or unread parameter would
				// therefore change the vectors compared below.
				for (INT k = 0; k < 4; ++k) Code.FloatConst(FLOAT(Call * 10 + k + 1) * 0.5f);
				Code.EndParms();
			}
			Run(Code);
			EXPECT_EQ(Plain->Events, 0);
			ASSERT_EQ(Zone->Fogs.size(), Case.GameZoneFogs);
			if (!Case.GameZoneFogs) continue;
			EXPECT_EQ(Zone->Fogs[0], std::vector<FLOAT>({0.5f, 1.f, 1.5f, 2.f}));
			EXPECT_EQ(Zone->Fogs[1], std::vector<FLOAT>({5.5f, 6.f, 6.5f, 7.f}));
		}
	}

	// The body's kept reaction becomes its controller's goal again and its kept pattern event is
	// sent with no instigator, each only when whole; either hold bit of the body stops both.
	TEST_F(PatternLevelTest, ReplayedTriggersReachTheControllerAndTheLevelUnlessTheBodyHoldsThem)
	{
		struct FCase
		{
			const char* What;
			// 0 stands for no reaction kept; any other value used here is also the type expected
			// on the goal.
			BYTE Kind;
			const TCHAR* Key;
			const TCHAR* Label;
			// The two hold bits sit in different words: 0x1 in `FlagsA` and 0x10000000 in
			// `FlagsB`. One case sets 0x1 in `FlagsB` instead, to show that the same bit in the
			// other word holds nothing.
			DWORD FlagsA;
			DWORD FlagsB;
			UBOOL bBodyless;
			bool bGoal;
			bool bSent;
		};
		const FCase Cases[] = {
			{"a kept reaction and event", 5, TEXT("Guards"), TEXT("Wake"), 0, 0, 0, true, true},
			{"no reaction kept: only the event", 0, TEXT("Guards"), TEXT("Wake"), 0, 0, 0, false, true},
			{"a key without a label sends nothing", 5, TEXT("Guards"), nullptr, 0, 0, 0, true, false},
			{"a label without a key sends nothing", 5, nullptr, TEXT("Wake"), 0, 0, 0, true, false},
			{"the first hold bit stops both", 5, TEXT("Guards"), TEXT("Wake"), 0x1, 0, 0, false, false},
			{"the second hold bit stops both", 5, TEXT("Guards"), TEXT("Wake"), 0, 0x10000000, 0, false, false},
			{"other bits hold nothing", 5, TEXT("Guards"), TEXT("Wake"), 0x2, 0x1, 0, true, true},
			{"a pattern without a body does nothing", 5, TEXT("Guards"), TEXT("Wake"), 0, 0, 1, false, false},
		};
		AEAIController* Mind = Pattern->Controller;
		AEPawn* Body = Cast<AEPawn>(Mind->Pawn);
		ASSERT_NE(Body, nullptr);
		AActor* Target = ::ConstructObject<APatternTestTarget>(APatternTestTarget::StaticClass(), GTransientPackage);
		Place(Target, NAME_None);
		// The reaction stands in for the default goal: it is found by the mark each case gives it.
		auto GoalMarked = [Mind](INT Mark) -> const UEGoal* {
			for (const UEGoal* G = Mind->GoalList ? Mind->GoalList->Head : nullptr; G; G = G->NextGoal)
				if (G->GoalParam == Mark) return G;
			return nullptr;
		};
		// Goes up before each case, giving 101, 102 and so on, so a goal left in the list by an
		// earlier case is never taken for the present one.
		INT Mark = 100;
		for (const FCase& Case : Cases)
		{
			++Mark;
			SCOPED_TRACE(Case.What);
			Info->Sent.clear();
			Body->PendingReaction = FPawnReaction();
			Body->PendingReaction.Kind = Case.Kind;
			Body->PendingReaction.Actor = Target;
			// `IntA` is expected to arrive as the goal's `GoalParam`, which is what `GoalMarked`
			// searches for.
			Body->PendingReaction.IntA = Mark;
			Body->PatternTriggerKey = Case.Key ? FName(Case.Key) : FName(NAME_None);
			Body->PatternTriggerLabel = Case.Label ? FName(Case.Label) : FName(NAME_None);
			Body->PawnFlagsA = Case.FlagsA;
			Body->PawnFlagsB = Case.FlagsB;
			// The body is taken away only for the run and put back straight after, while its
			// record and flags stay filled in. A missing goal is then due to the missing body
			// alone.
			if (Case.bBodyless) Mind->Pawn = nullptr;
			FScriptAssembler Code;
			Code.Native(2241).EndParms();
			Run(Code);
			Mind->Pawn = Body;
			const UEGoal* Goal = GoalMarked(Mark);
			ASSERT_EQ(Goal != nullptr, Case.bGoal);
			if (Goal)
			{
				EXPECT_EQ(Goal->GoalType, Case.Kind);
				EXPECT_EQ(Goal->Target, Target);
			}
			// The record is replayed, not used up.
			EXPECT_EQ(Body->PendingReaction.Kind, Case.Kind);
			// A key and a label are both needed for a send; with one of them `NAME_None` the count
			// stays 0.
			ASSERT_EQ(Info->Sent.size(), Case.bSent ? 1u : 0u);
			if (!Case.bSent) continue;
			EXPECT_EQ(Info->Sent[0].Pattern, FName(TEXT("Guards")));
			EXPECT_EQ(Info->Sent[0].Label, FName(TEXT("Wake")));
			EXPECT_EQ(Info->Sent[0].Instigator, nullptr);
		}
	}

	TEST_F(PatternLevelTest, TheDoorSwitchIsAppliedWithItsDoorsByTheLevelOfThePattern)
	{
		FScriptAssembler Code;
		Code.Native(2267);
		Name(Code, TEXT("CellDoors"));
		Code.EndParms();
		Run(Code);
		ASSERT_EQ(Info->Switches.size(), 1u);
		EXPECT_EQ(Info->Switches[0].first, FName(TEXT("CellDoors")));
		EXPECT_EQ(Info->Switches[0].second, 0);
		// Outside a level there are no switches to apply.
		Pattern->LevelInfo = nullptr;
		FScriptAssembler Again;
		Again.Native(2267);
		Name(Again, TEXT("CellDoors"));
		Again.EndParms();
		Run(Again);
		// The fixture still holds `Info`, so its count staying at 1 shows that the second call,
		// made with no level set on the pattern, did not reach it.
		EXPECT_EQ(Info->Switches.size(), 1u);
	}

	TEST_F(PatternLevelTest, OnlyAPlayerInThePlayersSlotHasItsCameraShaken)
	{
		AEPlayerController* Player = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		AEPlayerCam* Cam = ::ConstructObject<AEPlayerCam>(AEPlayerCam::StaticClass(), GTransientPackage);
		Place(Player, NAME_None);
		Place(Cam, NAME_None);
		// A real player controller that is never given a camera, to part "not a player" from
		// "nothing to shake".
		AEPlayerController* Blind = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		Place(Blind, NAME_None);
		struct FCase
		{
			const char* What;
			AController* Slot;
			INT Shake;
		};
		const FCase Cases[] = {
			{"the player", Player, 900},
			{"an NPC in the player's slot", Pattern->Controller, 0},
			{"a player without a camera", Blind, 0},
			{"nobody", nullptr, 0},
		};
		Player->PlayerCam = Cam;
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The camera is shared by the cases, so the 900, 40 and 7 of the first would otherwise
			// still be there when the later ones expect 0.
			Cam->RollShake = Cam->RollShakeSpeed = Cam->RollShakeDecay = 0;
			Pattern->PlayerCharacter = Case.Slot;
			FScriptAssembler Code;
			Code.Native(2236).IntConst(900).IntConst(40).IntConst(7).EndParms();
			Run(Code);
			// The expected amount doubles as the switch for the other two: where it is 0, speed
			// and decay must be untouched as well.
			EXPECT_EQ(Cam->RollShake, Case.Shake);
			EXPECT_EQ(Cam->RollShakeSpeed, Case.Shake ? 40 : 0);
			EXPECT_EQ(Cam->RollShakeDecay, Case.Shake ? 7 : 0);
		}
		Pattern->PlayerCharacter = nullptr;
	}

	TEST_F(PatternLevelTest, APatternEventReachesTheLevelsPatternWithOnlyAPlayerAsItsInstigator)
	{
		AEPlayerController* Player = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		APatternTestTarget* Body = AddTarget(TEXT("PlayerBody"), 100);
		// The instigator passed on is the player's pawn and not the controller, so the player
		// needs a body for the first case.
		Player->Pawn = Body;
		Place(Player, NAME_None);
		struct FCase
		{
			const char* What;
			// What the script passes as the object argument. It may be an NPC's controller or a
			// pawn, which are valid objects but must give a null instigator.
			UObject* Given;
			APawn* Instigator;
		};
		const FCase Cases[] = {
			{"a player", Player, Body},
			{"an NPC is no player", Pattern->Controller, nullptr},
			{"a pawn is no controller", Body, nullptr},
			{"nobody", nullptr, nullptr},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Info->Sent.clear();
			FScriptAssembler Code;
			Code.Native(1437);
			Name(Code, TEXT("Lobby"));
			Name(Code, TEXT("Alarm"));
			// An object constant is written as its handle, not its pointer; null has its own
			// token.
			if (Case.Given) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Case.Given)));
			else Code.Token(EX_NoObject);
			Code.EndParms();
			Run(Code);
			// The event goes out once in every case, even when the object given is no player: only
			// the instigator is lost.
			ASSERT_EQ(Info->Sent.size(), 1u);
			EXPECT_EQ(Info->Sent[0].Pattern, FName(TEXT("Lobby")));
			EXPECT_EQ(Info->Sent[0].Label, FName(TEXT("Alarm")));
			EXPECT_EQ(Info->Sent[0].Instigator, Case.Instigator);
		}
		// The player lets go of the body before both are torn down.
		Player->Pawn = nullptr;
	}

	TEST_F(PatternLevelTest, AShutDownSilencesTheOwnersPawnOnceAndForGood)
	{
		FSilencingServices Services;
		// The services live on this test's stack, so the level's pointer has to be cleared again
		// before the test returns.
		Level->Services = &Services;
		APawn* Body = Pattern->Controller->Pawn;
		Place(Body, NAME_None);
		// The same code runs twice; one entry in `Silenced` afterwards shows that the second
		// shut-down did nothing more.
		for (INT i = 0; i < 2; ++i)
		{
			FScriptAssembler Code;
			Code.Native(2226).EndParms();
			Run(Code);
		}
		EXPECT_TRUE(Pattern->PatternFlags & PTF_ShutDown);
		EXPECT_EQ(Services.Silenced, std::vector<AActor*>({Body}));
		// A pattern whose NPC has no body still shuts down, with nothing to silence.
		AEPattern* Bodiless = AddPatternNpc<AEPattern>(50.f);
		// The controller stays and only its pawn is gone, so the native has to check the pawn
		// before it silences anything.
		Bodiless->Controller->Pawn = nullptr;
		FScriptAssembler Code;
		Code.Native(2226).EndParms();
		Run(Code, Bodiless);
		EXPECT_TRUE(Bodiless->PatternFlags & PTF_ShutDown);
		EXPECT_EQ(Services.Silenced.size(), 1u);
		// The body was placed by this test on top of what the fixture did with it, so it is taken
		// out of the list again before tear-down.
		Placed.erase(std::find(Placed.begin(), Placed.end(), Body));
		Level->Services = nullptr;
	}

	TEST_F(PatternLevelTest, APointIsOnTheOwnersMeshOnlyWhereTheMeshHasATriangleBelowIt)
	{
		UENavMesh* Mesh = GridMesh();
		AEAIController* C = Pattern->Controller;
		APawn* Body = C->Pawn;
		struct FCase
		{
			const char* What;
			UBOOL bMesh;
			UBOOL bPawn;
			FVector Point;
			UBOOL bOn;
		};
		// The floor runs from 0 to 300 in X and Y. The point at X 150 has a triangle 40 units
		// below it; the one at X 450 has none.
		const FCase Cases[] = {
			{"above the middle", 1, 1, FVector(150.f, 150.f, 40.f), 1},
			{"past the mesh's edge", 1, 1, FVector(450.f, 150.f, 40.f), 0},
			{"an NPC without a mesh", 0, 1, FVector(150.f, 150.f, 40.f), 0},
			{"an NPC without a body", 1, 0, FVector(150.f, 150.f, 40.f), 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Set anew for each case, so the case without a mesh does not affect the one without a
			// body after it.
			C->NavMesh = Case.bMesh ? Mesh : nullptr;
			C->Pawn = Case.bPawn ? Body : nullptr;
			FScriptAssembler Code;
			Code.Native(2339).VectorConst(Case.Point.X, Case.Point.Y, Case.Point.Z).EndParms();
			EXPECT_EQ(Answer(Code), Case.bOn);
		}
		// The fixture's NPC gets its body back, and the controller keeps no pointer to a mesh made
		// for this test.
		C->Pawn = Body;
		C->NavMesh = nullptr;
	}

	TEST_F(PatternLevelTest, ANavPointNearAnActorIsOnTheMeshAboveItOrAMeshPointWithinReach)
	{
		UENavMesh* Mesh = GridMesh();
		AEAIController* C = Pattern->Controller;
		APawn* Body = C->Pawn;
		APatternTestTarget* Near = AddTarget(TEXT("Near"), 100);
		// The out parameter starts from this value, which is no point of the mesh, and must still
		// hold it wherever the answer is false.
		const FVector Untouched(-1.f, -2.f, -3.f);
		struct FCase
		{
			const char* What;
			UBOOL bMesh;
			UBOOL bPawn;
			UBOOL bActor;
			FVector At;
			UBOOL bFound;
			FVector Out; // with a tolerance of 2.5 units in X and Y: the nearest point lies just inside the edge
		};
		// On the mesh the point keeps the actor's X and Y and is raised by 35. Off it, the nearest
		// mesh point is lifted by 10: from X 330 or 360, which are 30 and 60 past the edge, the
		// result is near X 300. At 375, 75 past the edge, nothing is found.
		const FCase Cases[] = {
			{"an actor on the mesh gets its own point raised", 1, 1, 1, FVector(150.f, 150.f, 0.f), 1, FVector(150.f, 150.f, 35.f)},
			{"off the edge within reach gets the edge lifted", 1, 1, 1, FVector(330.f, 150.f, 0.f), 1, FVector(300.f, 150.f, 10.f)},
			{"just inside the reach", 1, 1, 1, FVector(360.f, 150.f, 0.f), 1, FVector(300.f, 150.f, 10.f)},
			{"beyond the reach", 1, 1, 1, FVector(375.f, 150.f, 0.f), 0, Untouched},
			{"far off the mesh", 1, 1, 1, FVector(900.f, 150.f, 0.f), 0, Untouched},
			{"no actor", 1, 1, 0, FVector(150.f, 150.f, 0.f), 0, Untouched},
			{"an NPC without a body", 1, 0, 1, FVector(150.f, 150.f, 0.f), 0, Untouched},
			{"an NPC without a mesh", 0, 1, 1, FVector(150.f, 150.f, 0.f), 0, Untouched},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			C->NavMesh = Case.bMesh ? Mesh : nullptr;
			C->Pawn = Case.bPawn ? Body : nullptr;
			Near->Location = Case.At;
			// The script's locals: a single `FVector` at offset 0, aligned so that it can be read
			// and written in place.
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<FVector*>(Locals) = Untouched;
			FScriptAssembler Code;
			Code.Native(3487);
			if (Case.bActor) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Near)));
			else Code.Token(EX_NoObject);
			// Names the local at byte offset 0 as the out parameter, so the native writes straight
			// into `Locals`.
			Code.Token(scripttest::Local).Byte(0).EndParms();
			EXPECT_EQ(Answer(Code, Locals), Case.bFound);
			const FVector Out = *reinterpret_cast<const FVector*>(Locals);
			EXPECT_NEAR(Out.X, Case.Out.X, 2.5f);
			EXPECT_NEAR(Out.Y, Case.Out.Y, 2.5f);
			// The height is compared tightly, since only X and Y can shift with the nearest point
			// inside the edge.
			EXPECT_NEAR(Out.Z, Case.Out.Z, 0.01f);
		}
		C->Pawn = Body;
		C->NavMesh = nullptr;
	}

	TEST_F(PatternLevelTest, AnEventSentToAPawnReachesOnlyAnNpcWithAControllerAndLeavesTheScriptsRecord)
	{
		AEAIController* Hearer = AddNpc(300.f, 1);
		APawn* HearerBody = Hearer->Pawn;
		struct FCase
		{
			const char* What;
			UBOOL bPawn;
			UBOOL bAIBit;
			UBOOL bController;
			size_t Heard;
		};
		const FCase Cases[] = {
			{"an NPC with its controller", 1, 1, 1, 1},
			{"a pawn without the NPC bit", 1, 0, 1, 0},
			{"an NPC without a controller", 1, 1, 0, 0},
			{"no pawn", 0, 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Log.clear();
			// The whole flag word is saved, because a case clears the NPC bit and the next one
			// needs it back.
			const DWORD Flags = HearerBody->ActorFlags2;
			if (!Case.bAIBit) HearerBody->ActorFlags2 &= ~static_cast<DWORD>(AF2_IsAIPawn);
			HearerBody->Controller = Case.bController ? Hearer : nullptr;
			alignas(16) BYTE Locals[sizeof(FAIEvent)] = {};
			// The record is built in the locals' storage, so the reference shows after the call
			// whether the native wrote to the script's own copy.
			FAIEvent& Record = *new (Locals) FAIEvent();
			Record.Code = 174;
			Record.Location = FVector(5.f, 6.f, 7.f);
			FScriptAssembler Code;
			Code.Native(2262);
			if (Case.bPawn) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(HearerBody)));
			else Code.Token(EX_NoObject);
			Code.Token(scripttest::Local).Byte(0).EndParms();
			// Called for its access to the locals; the returned value is of no interest here.
			Answer(Code, Locals);
			// The log is read only after the frame ends, as that is when the sent event is
			// expected to have been delivered.
			EndFrame();
			HearerBody->ActorFlags2 = Flags;
			HearerBody->Controller = Hearer;
			ASSERT_EQ(Log.size(), Case.Heard);
			if (Case.Heard)
			{
				EXPECT_EQ(Log[0].Code, 174);
				EXPECT_EQ(Log[0].Receiver, Hearer);
			}
			// The receiver and the time belong to the delivered event. Both must stay unset in the
			// script's record, even in the case where the event is heard.
			EXPECT_EQ(Record.Receiver, nullptr) << "the script's record is not the one delivered";
			EXPECT_EQ(Record.Time, 0.f);
		}
	}

	TEST_F(PatternLevelTest, ThePatternPawnNearAnActorIsTheFirstAwakeFreeNpcOfAnOccupiedZoneWhosePatternReachesIt)
	{
		UENavMesh* Mesh = GridMesh();
		APatternTestTarget* Near = AddTarget(TEXT("Near"), 100);
		Near->Location = FVector(150.f, 150.f, 0.f);
		// Makes a zone with the given flags and adds it to the level's list, in which the native
		// looks for occupied zones.
		auto Zone = [&](DWORD Flags) {
			AEAIZone* Z = ::ConstructObject<AEAIZone>(AEAIZone::StaticClass(), GTransientPackage);
			Z->ZoneFlags = Flags;
			Place(Z, NAME_None);
			Info->AIZones.AddItem(Z);
			return Z;
		};
		// Makes an NPC that qualifies in every respect: a pattern of its own, a controller on the
		// shared mesh and a place in the zone's pawn list. Each case then takes one of these away.
		auto Reaching = [&](AEAIZone* Z) {
			AEPattern* P = AddPatternNpc<AEPattern>(0.f);
			P->Controller->NavMesh = Mesh;
			Z->Pawns.AddItem(P->Controller->Pawn);
			return P->Controller;
		};
		// An NPC that would reach the actor, in a zone nobody is in: never the answer.
		Reaching(Zone(0));
		AEAIZone* Occupied = Zone(AIZF_PlayerInside);
		struct FCase
		{
			const char* What;
			UBOOL bCulled;
			UBOOL bHeld;
			UBOOL bOwnPattern; // else a pattern of another kind
			UBOOL bMesh;
			UBOOL bFound;
		};
		const FCase Cases[] = {
			{"an awake free NPC whose pattern reaches it", 0, 0, 1, 1, 1},
			{"culled", 1, 0, 1, 1, 0},
			{"held by a player", 0, 1, 1, 1, 0},
			{"a pattern of another kind", 0, 0, 0, 1, 0},
			{"a pattern whose NPC has no mesh", 0, 0, 1, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = Reaching(Occupied);
			AEAIPawn* Body = Cast<AEAIPawn>(C->Pawn);
			ASSERT_NE(Body, nullptr);
			if (Case.bCulled) Body->CullFlags |= PCF_CullWhenUnseen;
			if (Case.bHeld) C->AIControllerFlags |= ACF_Grabbed;
			// The real pattern is kept aside because `Other` lives only for this pass of the loop;
			// it is put back before the controller could be left with a dangling pointer.
			FAIEventPattern* Own = C->Pattern;
			aitest::FRecordingPattern Other;
			if (!Case.bOwnPattern) C->Pattern = &Other;
			if (!Case.bMesh) C->NavMesh = nullptr;
			FScriptAssembler Code;
			Code.Native(3495).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Near))).EndParms();
			EXPECT_EQ(ObjectAnswer(Code), Case.bFound ? Body : nullptr);
			C->Pattern = Own;
			// Empties the zone, as the NPC of an earlier case would otherwise stand first in the
			// list and be found instead.
			Occupied->Pawns.Empty();
		}
		// Two that qualify: the first of the zone's list.
		AEAIController* First = Reaching(Occupied);
		Reaching(Occupied);
		FScriptAssembler Code;
		Code.Native(3495).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Near))).EndParms();
		EXPECT_EQ(ObjectAnswer(Code), First->Pawn);
		FScriptAssembler Nothing;
		Nothing.Native(3495).Token(EX_NoObject).EndParms();
		// With no actor given there is nothing to be near, so the answer is null although two NPCs
		// qualify.
		EXPECT_EQ(ObjectAnswer(Nothing), nullptr);
		Info->AIZones.Empty();
	}

	TEST_F(PatternLevelTest, ACharacterHearsAnEventAboutATaggedActorThroughItsOwnRecord)
	{
		AEAIController* Hearer = AddNpc(300.f, 1);
		Pattern->Members[1] = Hearer;
		APatternTestTarget* About = AddTarget(TEXT("Crate"), 100);
		About->Location = FVector(40.f, 50.f, 60.f);
		APatternTestTarget* Enemy = AddTarget(TEXT("Enemy"), 100);
		// What the NPC knows comes with its first frame on a mesh; this one has not had it.
		Hearer->Host = new FEAIControllerHost(*Hearer, Level);
		FNpcKnowledge* Knows = Hearer->Knowledge();
		// The enemy the NPC knows of. Only the sighting event takes it as its subject; the other
		// code leaves the subject null.
		Knows->Enemy = Enemy;
		AEAIPawn* Body = Cast<AEAIPawn>(Hearer->Pawn);
		struct FCase
		{
			const char* What;
			INT Index;
			BYTE Code;
			const TCHAR* Tag;
			UBOOL bCulled;
			UBOOL bManager;
			UBOOL bHeard;
			AActor* Subject;
		};
		// The index is checked at both ends as well as for an empty slot: 2 has no member here,
		// while 12 and -1 must not read outside the slots.
		const FCase Cases[] = {
			{"a character about a tagged actor", 1, 174, TEXT("Crate"), 0, 1, 1, nullptr},
			{"an enemy sighting names the enemy kept", 1, AIEVENT_EnemySpotted, TEXT("Crate"), 0, 1, 1, Enemy},
			{"a culled character", 1, 174, TEXT("Crate"), 1, 1, 0, nullptr},
			{"a tag nobody has", 1, 174, TEXT("Nobody"), 0, 1, 0, nullptr},
			{"a character without a manager", 1, 174, TEXT("Crate"), 0, 0, 0, nullptr},
			{"an empty slot", 2, 174, TEXT("Crate"), 0, 1, 0, nullptr},
			{"an index past the slots", 12, 174, TEXT("Crate"), 0, 1, 0, nullptr},
			{"a negative index", -1, 174, TEXT("Crate"), 0, 1, 0, nullptr},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Log.clear();
			// Starts from a blank record, so what is read after the call was written by this case.
			Hearer->EventRecord = FAIEvent();
			Body->CullFlags = Case.bCulled ? DWORD(PCF_CullWhenUnseen) : 0u;
			Hearer->AIManager = Case.bManager ? Manager : nullptr;
			FScriptAssembler Code;
			Code.Native(2333).IntConst(Case.Index).ByteConst(Case.Code);
			Name(Code, Case.Tag);
			Code.EndParms();
			Run(Code);
			// Put back before the frame ends, so the case without a manager tests what the native
			// does at the moment of the call and not the delivery.
			Hearer->AIManager = Manager;
			EndFrame();
			ASSERT_EQ(Log.size(), Case.bHeard ? 1u : 0u);
			if (!Case.bHeard) continue;
			EXPECT_EQ(Log[0].Code, Case.Code);
			EXPECT_EQ(Log[0].Receiver, Hearer);
			// The tagged actor and its location are read from the hearer's own `EventRecord`,
			// which the native is expected to fill in.
			EXPECT_EQ(Hearer->EventRecord.Other, About);
			EXPECT_EQ(Hearer->EventRecord.Location, About->Location);
			EXPECT_EQ(Hearer->EventRecord.Subject, Case.Subject);
		}
		Body->CullFlags = 0;
		// Cleared so the NPC's knowledge does not outlive the test with a pointer to the placed
		// enemy.
		Knows->Enemy = nullptr;
	}
}

namespace
{
	// A pattern of a loaded map ties its controller back to itself on its first
	// tick, and sets the NPC watching the level's changes as its script would
	// register it: by the AI manager's native defaults, once.
	TEST_F(PatternLevelTest, ALoadedPatternTiesItsControllerBackAndWatchesTheLevelsChanges)
	{
		// The manager is listed among the level's actors for this test and taken out again at the
		// end.
		Level->Actors.AddItem(Manager);
		// `ChangedActorManager` is read on the next line, so the sub-managers have to exist first.
		Manager->EnsureSubManagers();
		const FChangedActors& Changes = Manager->ChangedActorManager->Changes;
		AEPattern* Loaded = AddPatternNpc<AEPattern>(100.f);
		Place(Loaded, NAME_None);
		AEAIController* Mind = Loaded->Controller;
		// Both links are cut to get the state of a pattern that comes with a map. `Mind` keeps the
		// controller within reach for the checks.
		Mind->Pattern = nullptr;
		Loaded->Controller = nullptr;

		// The fixture's pattern is still known to its controller, so its first tick must register
		// nothing.
		Pattern->Tick(patterntest::Dt, 0);
		EXPECT_EQ(Changes.Observers.Num(), 0) << "a pattern its controller already knows was set up by its script";
		Loaded->Tick(patterntest::Dt, 0);
		EXPECT_EQ(Mind->Pattern, static_cast<FAIEventPattern*>(Loaded));
		ASSERT_EQ(Changes.Observers.Num(), 1);
		// The observer registered is the NPC's pawn, not its controller or the pattern.
		EXPECT_EQ(Changes.Observers(0).Observer, static_cast<AActor*>(Mind->Pawn));
		EXPECT_EQ(Changes.Observers(0).Kinds, DWORD(CAW_ChangedPawns | CAW_Devices));
		EXPECT_EQ(Changes.Observers(0).Options, 1u);
		Loaded->Tick(patterntest::Dt, 0);
		// The second tick finds the controller already tied back, so the count must not grow to 2.
		EXPECT_EQ(Changes.Observers.Num(), 1);
		Level->Actors.RemoveItem(Manager);
	}
}
