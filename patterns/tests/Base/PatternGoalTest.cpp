// The goals a scene gives a character, the owner's animation goal and the
// change of a goal the owner has, each native run from bytecode.
#include "PatternFixture.h"

#include "patterns/Base/BasePattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
	// Fixture for the goal tests: the owner `Pattern` with `Mate` as its character in slot 1, and
	// two plain actors, `Crate` and `Door`, that the natives look up by tag. Their locations
	// differ in every axis but one, so a goal built from the wrong actor shows.
	class PatternGoalTest : public patterntest::PatternLevelWorld<ALevelInfo>
	{
	protected:
		void SetUp() override
		{
			PatternLevelWorld::SetUp();
			Mate = AddPatternNpc<ABasePattern>(300.f);
			// Index 1 in the scene natives reaches `Mate` through this slot. The tests leave slot
			// 5 unfilled, which gives the empty-slot case.
			Pattern->Members[1] = Mate->Controller;
			Place(Mate->Controller->Pawn, FName(TEXT("Mate")));
			Crate = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Crate->Location = FVector(70.f, 80.f, 0.f);
			Place(Crate, FName(TEXT("Crate")));
			Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Door->Location = FVector(5.f, 6.f, 7.f);
			Place(Door, FName(TEXT("Door")));
			// `Latent()` and the reset of `LatentAction` read the state frame, so it has to exist
			// before a test body starts.
			Pattern->CreateStateFrame();
		}
		void TearDown() override
		{
			// The frame goes first, while the base fixture still holds the pattern that owns it.
			Pattern->FreeStateFrame();
			PatternLevelWorld::TearDown();
		}
		// A null text is written as `NAME_None`, which the goal-change native is tested to read as
		// "leave the name alone".
		static void Name(FScriptAssembler& C, const TCHAR* Text) { C.NameConst(Text ? FName(Text).GetIndex() : NAME_None); }
		static void Bool(FScriptAssembler& C, UBOOL b) { C.Token(b ? EX_True : EX_False); }
		// The first goal of the list with a name (the default goal has none until a scene replaces it).
		static UEGoal* Given(AEAIController* C)
		{
			for (UEGoal* G = C->GoalList ? C->GoalList->Head : nullptr; G; G = G->NextGoal)
				if (G->GoalName != NAME_None) return G;
			return nullptr;
		}
		INT Latent() const { return Pattern->GetStateFrame()->LatentAction; }
		// The common head of the scene goal natives: index, type, ID, priority, location, focus and target tags.
		static void Head(FScriptAssembler& C, INT Native, INT Index, BYTE Type, const TCHAR* ID, BYTE Priority, const TCHAR* Focus, const TCHAR* Target)
		{
			// Writes the arguments in the order the native reads them and leaves the call open:
			// the caller adds the remaining ones and `EndParms`. The location is fixed at (1, 2,
			// 3), so a goal standing there shows that no target was found.
			C.Native(Native).IntConst(Index).ByteConst(Type);
			Name(C, ID);
			C.ByteConst(Priority).VectorConst(1.f, 2.f, 3.f);
			Name(C, Focus);
			Name(C, Target);
		}

		ABasePattern* Mate = nullptr;
		AActor* Crate = nullptr;
		AActor* Door = nullptr;
	};

	TEST_F(PatternGoalTest, ASceneGoalGoesToItsCharacterWithTheActorsItsTagsName)
	{
		struct FCase
		{
			const char* What;
			INT Index;
			const TCHAR* Target;
			UBOOL bCulled;
			UBOOL bGiven;
			INT Sleep;
			// The expected goal location: the target's place if the tag is found, otherwise the
			// (1, 2, 3) written by `Head`. Not compared when no goal is expected.
			FVector Where;
		};
		const FCase Cases[] = {
			{"to the target's place, facing the focus", 1, TEXT("Crate"), 0, 1, 0, FVector(70.f, 80.f, 0.f)},
			{"without a target, to the given place", 1, TEXT("Nothing"), 0, 1, 0, FVector(1.f, 2.f, 3.f)},
			{"an empty slot: the script sleeps", 5, TEXT("Crate"), 0, 0, PatternSleepLatent, FVector(0, 0, 0)},
			{"a culled character: nothing at all", 1, TEXT("Crate"), 1, 0, 0, FVector(0, 0, 0)},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Mate->Controller->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			// The empty-slot case leaves the sleep latent in the frame; without the reset the
			// culled case after it would read that value instead of 0.
			Pattern->GetStateFrame()->LatentAction = 0;
			Cast<AEAIPawn>(Mate->GetPawn())->CullFlags = Case.bCulled ? DWORD(PCF_CullWhenUnseen) : 0u;
			FScriptAssembler Code;
			// The default goal an earlier case replaced stays in the list; it loses its name.
			Mate->Controller->GoalList->GetDefaultGoal()->GoalName = NAME_None;
			// "Door" is the focus in every case, so `FocusLocation` must come out as (5, 6, 7)
			// whether or not the target exists.
			Head(Code, 1440, Case.Index, GOAL_MoveTo, TEXT("Go"), 20, TEXT("Door"), Case.Target);
			Name(Code, TEXT("Mark"));
			Name(Code, TEXT("Point"));
			Bool(Code, 1);
			// Five settings follow the bool: 2.5 lands in `FloatParam1`, the jog in `MoveFlag`,
			// (9, 9, 9) in `StartLocation`, the crouched walk in `WaitFlag` and 4 in
			// `FloatParam3`. The list ends there, so the sixth must come from the native's default
			// of -1.
			Code.FloatConst(2.5f).ByteConst(MOVE_StandJog).VectorConst(9.f, 9.f, 9.f).ByteConst(MOVE_CrouchWalk).FloatConst(4.f).EndParms();
			Run(Code);
			UEGoal* G = Given(Mate->Controller);
			EXPECT_EQ(Latent(), Case.Sleep);
			// Stops on a mismatch in either direction, so the checks below run only on a goal that
			// exists.
			ASSERT_EQ(G != nullptr, Case.bGiven != 0);
			if (!G) continue;
			EXPECT_EQ(G, Mate->Controller->GoalList->GetDefaultGoal()) << "it replaces the default goal";
			EXPECT_EQ(G->GoalType, GOAL_MoveTo);
			EXPECT_EQ(G->GoalLocation, Case.Where);
			EXPECT_EQ(G->FocusLocation, Door->Location);
			EXPECT_EQ(G->Tag, FName(TEXT("Mark")));
			EXPECT_EQ(G->Anim, FName(TEXT("Point")));
			EXPECT_TRUE(G->HasFlag(0x1));
			EXPECT_FALSE(G->HasFlag(GF_FromGenericNative)) << "only the full form marks its goals";
			EXPECT_EQ(G->FloatParam1, 2.5f);
			EXPECT_EQ(G->MoveFlag, MOVE_StandJog);
			EXPECT_EQ(G->WaitFlag, MOVE_CrouchWalk);
			EXPECT_EQ(G->StartLocation, FVector(9.f, 9.f, 9.f));
			EXPECT_EQ(G->FloatParam3, 4.f);
			EXPECT_EQ(G->FloatParam4, -1.f) << "the sixth setting's default";
			EXPECT_EQ(G->OwnerName, Pattern->GetFName());
		}
		Cast<AEAIPawn>(Mate->GetPawn())->CullFlags = 0;
	}

	TEST_F(PatternGoalTest, TheFullSceneGoalKeepsAlertedCharactersToTransitionsAndFillsItsDefaults)
	{
		struct FCase
		{
			const char* What;
			BYTE Type;
			const TCHAR* ID;
			UBOOL bAlerted;
			UBOOL bGiven;
			// The priority expected on the goal, not the one written: the script passes 20 each
			// time, and the transition still comes out at 29.
			BYTE Priority;
			INT Setting9;
			FLOAT Setting5;
			UBOOL bAlertFlag;
		};
		const FCase Cases[] = {
			{"a move", GOAL_MoveTo, TEXT("Go"), 0, 1, 20, 0, -1.f, 0},
			{"an animation takes its own defaults", GOAL_Anim, TEXT("Go"), 0, 1, 20, 1, 0.2f, 0},
			{"a shot alerts the character", GOAL_Shoot, TEXT("Go"), 0, 1, 20, 0, -1.f, 1},
			{"an alerted character takes no scene goal", GOAL_MoveTo, TEXT("Go"), 1, 0, 0, 0, 0.f, 0},
			{"but a transition, always at its own priority", GOAL_Anim, TEXT("IDTransition"), 1, 1, 29, 1, 0.2f, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Mate->Controller->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			// The combat flag alone makes the character alerted here, since the level is put back
			// to 0 for each case.
			Mate->PatternFlags = Case.bAlerted ? DWORD(PTF_Combat) : 0u;
			Mate->AlertLevel = 0;
			FScriptAssembler Code;
			Head(Code, 1439, 1, Case.Type, Case.ID, 20, TEXT("Door"), TEXT("Crate"));
			Name(Code, TEXT("Mark"));
			Name(Code, TEXT("Point"));
			Bool(Code, 0);
			Code.FloatConst(1.f).ByteConst(MOVE_StandWalk).VectorConst(0, 0, 0).ByteConst(MOVE_StandWalk);
			// Five bools with the third alone true. Below, flag 0x10 must be set and 0x8 clear, so
			// bools read in the wrong order would show up.
			for (INT i = 0; i < 5; ++i) Bool(Code, i == 2);
			// The last argument written, 12, is expected in `IntParam1`. Settings after it are
			// left out and take defaults that depend on the goal type: 1 and 0.2 for an animation,
			// 0 and -1 for a move or a shot.
			Code.IntConst(12).EndParms();
			Run(Code);
			UEGoal* G = Given(Mate->Controller);
			ASSERT_EQ(G != nullptr, Case.bGiven != 0);
			if (!G) continue;
			EXPECT_EQ(G->Priority, Case.Priority);
			EXPECT_TRUE(G->HasFlag(GF_FromGenericNative));
			EXPECT_TRUE(G->HasFlag(0x10));
			EXPECT_FALSE(G->HasFlag(0x8));
			EXPECT_EQ(G->IntParam1, 12);
			EXPECT_EQ(G->IntParam6, Case.Setting9);
			EXPECT_EQ(G->FloatParam3, Case.Setting5);
			EXPECT_EQ(G->FloatParam2, -1.f);
			EXPECT_EQ(G->GoalDuration, -1.f) << "no line to fit the animation to";
			EXPECT_EQ(G->PatrolPoint, -1);
			EXPECT_EQ(G->HasFlag(0x100), Case.bAlertFlag != 0);
		}
		Mate->PatternFlags = 0;
	}

	TEST_F(PatternGoalTest, TheOwnersAnimationGoalStandsWhereItIsAndCrouchesWithIt)
	{
		for (const UBOOL bCrouched : {0, 1})
		{
			SCOPED_TRACE(bCrouched ? "crouched" : "standing");
			Pattern->Controller->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			APawn* Own = Pattern->GetPawn();
			// The call carries no location, so (11, 12, 13) can reach the goal only from the
			// owner's pawn.
			Own->Location = FVector(11.f, 12.f, 13.f);
			Own->PawnFlags = bCrouched ? DWORD(PF_IsCrouched) : 0u;
			FScriptAssembler Code;
			Code.Native(1444);
			Name(Code, TEXT("Salute"));
			// The second argument is no object and the third is left out with `EX_Nothing`, which
			// keeps "SaluteAnim" in fourth place.
			Code.Token(EX_NoObject).Token(EX_Nothing);
			Name(Code, TEXT("SaluteAnim"));
			Code.EndParms();
			Run(Code);
			UEGoal* G = Given(Pattern->Controller);
			ASSERT_NE(G, nullptr);
			EXPECT_EQ(G->GoalType, GOAL_Anim);
			EXPECT_EQ(G->Priority, 10);
			EXPECT_EQ(G->Anim, FName(TEXT("SaluteAnim")));
			EXPECT_EQ(G->GoalLocation, FVector(11.f, 12.f, 13.f)) << "where the owner stands";
			EXPECT_TRUE(G->HasFlag(0x8));
			EXPECT_EQ(G->PatrolPoint, -1);
			// Neither this duration nor the two settings after it are written by the script; they
			// are what the native fills in by itself.
			EXPECT_EQ(G->GoalDuration, 1.f);
			EXPECT_EQ(G->FloatParam3, 0.2f);
			EXPECT_EQ(G->IntParam6, 1);
			EXPECT_EQ(G->MoveFlag, bCrouched ? MOVE_CrouchWalk : MOVE_StandWalk);
		}
	}

	TEST_F(PatternGoalTest, ChangingAnOwnerGoalTouchesOnlyWhatIsGivenOnTheFirstOfItsId)
	{
		// Adds an owner goal with known values under the id "Go". Every field a case may change
		// starts from something recognisable: location (1, 1, 1), flag 0x8 set, animation "Old".
		auto Give = [&](FLOAT Setting1) {
			UEGoal* G = Pattern->MakeOwnerGoal(GOAL_MoveTo, FName(TEXT("Go")), 20);
			G->GoalLocation = FVector(1, 1, 1);
			G->FloatParam1 = Setting1;
			G->SetFlag(0x8, 1);
			G->Anim = FName(TEXT("Old"));
			Pattern->Controller->AddGoal(G, 0);
			return G;
		};
		struct FCase
		{
			const char* What;
			// Writes the arguments that follow the id, so a case can stop early, skip some with
			// `EX_Nothing` or give the whole list.
			std::function<void(FScriptAssembler&)> Values;
			FVector Where;
			FLOAT Setting1;
			UBOOL bFlag8;
			const TCHAR* Anim;
			BYTE Move;
		};
		const FCase Cases[] = {
			{"nothing given changes nothing", [](FScriptAssembler&) {}, FVector(1, 1, 1), 5.f, 1, TEXT("Old"), MOVE_NotSpecified},
			{"the unchanged forms change nothing", [](FScriptAssembler& C) {
				 // Each argument has a form that means "keep": 0 for the move mode, (-1, -1, -1)
				 // for a vector, `NAME_None` for the animation, -3 for the first setting and 7 for
				 // the byte behind flag 0x8.
				 C.ByteConst(0).VectorConst(-1, -1, -1).VectorConst(-1, -1, -1).ByteConst(2).Token(EX_NoObject).ByteConst(2);
				 Name(C, nullptr);
				 C.FloatConst(-3.f).Token(EX_Nothing).ByteConst(7);
			 }, FVector(1, 1, 1), 5.f, 1, TEXT("Old"), MOVE_NotSpecified},
			{"given values are taken", [](FScriptAssembler& C) {
				 C.ByteConst(MOVE_StandJog).VectorConst(4, 5, 6).Token(EX_Nothing).Token(EX_Nothing).Token(EX_Nothing).Token(EX_Nothing);
				 Name(C, TEXT("New"));
				 // Zero is a real value here, unlike -3 and 7 above: the setting drops from 5 to 0
				 // and flag 0x8 is cleared.
				 C.FloatConst(0.f).Token(EX_Nothing).ByteConst(0);
			 }, FVector(4, 5, 6), 0.f, 0, TEXT("New"), MOVE_StandJog},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Pattern->Controller->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			// Two equal goals share the id, so it makes no difference which is first in the list:
			// the first must change and the second must keep its values.
			Give(5.f);
			Give(5.f);
			FScriptAssembler Code;
			Code.Native(1471);
			Name(Code, TEXT("Go"));
			Case.Values(Code);
			Code.EndParms();
			Run(Code);
			// Searched by name, because the list may also hold goals that are not called "Go".
			const UEGoal* G = Pattern->Controller->GoalList->Head;
			while (G && G->GoalName != FName(TEXT("Go"))) G = G->NextGoal;
			ASSERT_NE(G, nullptr);
			EXPECT_EQ(G->GoalLocation, Case.Where);
			EXPECT_EQ(G->FloatParam1, Case.Setting1);
			EXPECT_EQ(G->HasFlag(0x8), Case.bFlag8 != 0);
			EXPECT_EQ(G->Anim, FName(Case.Anim));
			EXPECT_EQ(G->MoveFlag, Case.Move);
			EXPECT_EQ(G->WaitFlag, Case.Move) << "a move mode given is the wait posture too";
			const UEGoal* Second = G->NextGoal;
			while (Second && Second->GoalName != FName(TEXT("Go"))) Second = Second->NextGoal;
			ASSERT_NE(Second, nullptr);
			EXPECT_EQ(Second->GoalLocation, FVector(1, 1, 1)) << "only the first goal of the id changes";
			EXPECT_EQ(Second->Anim, FName(TEXT("Old")));
		}
	}

	TEST_F(PatternGoalTest, AnAlertedOwnerHurriesTheCrouchedWalkItIsGiven)
	{
		// A second owner with its own controller; the code is run on it through the second
		// argument of `Run`, not on the fixture's pattern.
		ABasePattern* Own = AddPatternNpc<ABasePattern>(600.f);
		Place(Own, NAME_None);
		for (const BYTE Alert : {BYTE(0), PatternAlertedLevel})
		{
			SCOPED_TRACE(Alert ? "alerted" : "calm");
			Own->AlertLevel = Alert;
			Own->Controller->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			UEGoal* G = Own->MakeOwnerGoal(GOAL_MoveTo, FName(TEXT("Go")), 20);
			Own->Controller->AddGoal(G, 0);
			FScriptAssembler Code;
			Code.Native(1471);
			Name(Code, TEXT("Go"));
			Code.ByteConst(MOVE_CrouchWalk).EndParms();
			Run(Code, Own);
			// `G` is the goal handed to the controller, changed in place. The same crouched walk
			// stays a walk at level 0 and becomes a crouched jog at the alerted level.
			EXPECT_EQ(G->MoveFlag, Alert ? MOVE_CrouchJog : MOVE_CrouchWalk);
		}
	}
}
