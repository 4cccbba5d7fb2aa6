// The turns of a reaction without an animation of its own: which of the
// body's reaction animations plays by the NPC's alert and the event's side,
// how it plays, what an alarmed NPC without room plays instead, and that a
// body whose mesh lacks them gets no goal it could not play.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Rotator.h"
#include "game/Pawns/EAIPawn.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Remembers what "AttachWeaponToHand" was raised with.
class APatternTestArmingBody : public AEAIPawn
{
	DECLARE_CLASS(APatternTestArmingBody, AEAIPawn, 0, PatternTest)
public:
	std::vector<INT> Attached;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Parms is read as a single INT, and a raise without Parms leaves no entry. The base class
		// is not called, so other events end here without effect.
		if (Event == FName(TEXT("AttachWeaponToHand")) && Parms) Attached.push_back(*static_cast<const INT*>(Parms));
	}
};
IMPLEMENT_CLASS(APatternTestArmingBody)

namespace patternreactionturns
{
	const FName Ready(TEXT("ReadyStAlFd0"));
	const FName Stand(TEXT("StandIdle"));
	const FName Look(TEXT("LookStNmUp0"));

	class PatternReactionTurnsTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Pattern = AddPatternNpc<AEPattern>(50.f);
			Pattern->ReactionGoalID = FName(TEXT("Reaction"));
			Mind = Pattern->Controller;
			Mind->NavMesh = patterntest::MakeTwoAreaMesh();
			Mind->PawnTriangle = 0;
			Body = Cast<AEAIPawn>(Mind->Pawn);
			Body->Location = FVector(50.f, 50.f, 40.f);
			// Facing along +X, the sign of an offset's X tells ahead from behind and the sign of
			// its Y picks the side.
			Body->Rotation = FRotator(0, 0, 0);
			Body->CollisionRadius = 20.f;
			Body->CollisionHeight = 40.f;
			Body->ReactFollowUpAnim = Ready;
			Body->TransitionAnimB = Look;
			Body->TransitionParam = 7;
		}
		void TearDown() override
		{
			// The profile test leaves the pattern linked to its own Profile, and a failed ASSERT
			// can leave that test early, so the link is dropped here, before the base tear-down
			// runs.
			Pattern->LinkedObject = nullptr;
			patterntest::PatternTest::TearDown();
		}
		// A body whose mesh has every reaction animation the class names, or only a stand.
		void GiveBody(UBOOL bFull)
		{
			std::vector<FName> Names{Stand};
			if (bFull)
			{
				for (const FName N : Body->ReactTurnAnims) Names.push_back(N);
				for (const FName N : Body->ReactLookTurnAnims) Names.push_back(N);
				for (const FName N : Body->ReactAlertAnims) Names.push_back(N);
				for (const FName N : Body->ReactWeaponAnims) Names.push_back(N);
				Names.insert(Names.end(), {Body->ReactLargeTurnAnim, Body->ReactTurnAroundAnim, Body->ReactAlertFallbackAnim, Ready, Look});
			}
			Skeleton = std::make_unique<patterntest::FSkeletalBody>(Body, Names);
		}
		std::vector<const UEGoal*> Goals(FName ID) const
		{
			// Filled from the head on, so index 0 is the goal nearest the head. The order checks
			// on the weapon goals rest on that.
			std::vector<const UEGoal*> Out;
			for (const UEGoal* G = Mind->GoalList->Head; G; G = G->NextGoal)
				if (G->GoalName == ID) Out.push_back(G);
			return Out;
		}
		void React(const FVector& Offset)
		{
			FAIEvent E;
			// Code 57 has no animation of its own and in PatternReactionsTest ends in a plain
			// wait, so here the body's turns, chosen by alert and side, come into play.
			E.Code = 57;
			E.Location = Body->Location + Offset;
			E.Subject = Body;
			Pattern->ReactToEvent(E);
		}

		AEPattern* Pattern = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Body = nullptr;
		std::unique_ptr<patterntest::FSkeletalBody> Skeleton;
	};

	struct FTurnCase
	{
		const char* What;
		// The checks below treat 4 and up as alarmed. At 1 and 3 the same event behind gets the
		// same turn, but at another pace and watched only at 1.
		BYTE AlertLevel;
		FVector Offset;
		UBOOL bFullMesh;
		// Set as bit 0x1 of the controller's ReactionBlockA, which selects ReactLookTurnAnims in
		// place of ReactTurnAnims.
		UBOOL bLooksUpAndDown;
		// The reaction's end lies on the NPC's mesh.
		UBOOL bRoom;
		// The NPC holds something other than its weapon.
		UBOOL bOtherInHand;
		// The reaction goal's animation; none: no reaction goal.
		FName Anim;
		FLOAT Pace;
		UBOOL bWatched;
		// Weapon goals ahead of the reaction, and whether a wait follows.
		INT WeaponGoals;
		UBOOL bWaits;
	};

	TEST_F(PatternReactionTurnsTest, TheTurnFollowsTheAlertTheSideAndTheBody)
	{
		const AEAIPawn& D = *Body;
		// With the NPC at yaw 0, AheadLeft lies about 17 degrees off its facing and Behind about
		// 174, its Y of 10 keeping it off the exact rear, where neither side would be nearer.
		const FVector AheadLeft(100.f, 30.f, 0.f), AheadRight(100.f, -30.f, 0.f), Behind(-100.f, 10.f, 0.f);
		const FVector Left(0.f, 100.f, 0.f), Right(0.f, -100.f, 0.f);
		const FName None(NAME_None);
		const FTurnCase Cases[] = {
			{"a wary NPC turns a little towards an event on one side", 1, AheadLeft, 1, 0, 1, 0, D.ReactTurnAnims[0], 1.f, 0, 0, 1},
			{"and the other way for the other side", 1, AheadRight, 1, 0, 1, 0, D.ReactTurnAnims[1], 1.f, 0, 0, 1},
			{"an NPC that looks up and down takes its second pair", 1, AheadLeft, 1, 1, 1, 0, D.ReactLookTurnAnims[0], 1.f, 0, 0, 1},
			{"an event behind takes the large turn, watched as it plays", 1, Behind, 1, 0, 1, 0, D.ReactLargeTurnAnim, 1.f, 1, 0, 1},
			{"a warier NPC snaps round without watching", 3, Behind, 1, 0, 1, 0, D.ReactLargeTurnAnim, 3.f, 0, 0, 1},
			{"an alarmed NPC with the event ahead takes its ready pose", 4, AheadLeft, 1, 0, 1, 0, Ready, 1.f, 0, 2, 1},
			{"an alarmed NPC turns round to an event behind", 4, Behind, 1, 0, 1, 0, D.ReactTurnAroundAnim, 1.f, 0, 2, 1},
			{"an alarmed NPC alerts to one side", 4, Left, 1, 0, 1, 0, D.ReactAlertAnims[0], 1.f, 0, 2, 1},
			{"and to the other", 4, Right, 1, 0, 1, 0, D.ReactAlertAnims[1], 1.f, 0, 2, 1},
			{"without room it alerts in place and puts away what it holds", 4, Left, 1, 0, 0, 1, D.ReactAlertFallbackAnim, 1.f, 0, 2, 1},
			{"without room, its weapon in hand, it alerts in place only", 4, Left, 1, 0, 0, 0, D.ReactAlertFallbackAnim, 1.f, 0, 0, 1},
			{"a body without the small turn waits facing the event", 1, AheadLeft, 0, 0, 1, 0, None, 0.f, 0, 0, 1},
			{"a body without the large turn only waits", 1, Behind, 0, 0, 1, 0, None, 0.f, 0, 0, 1},
			{"an alarmed body with none of them does not react", 4, Left, 0, 0, 1, 0, None, 0.f, 0, 0, 0},
		};
		// Which actor is in the hand matters, not what it is: HandItem equal to PrimaryWeapon
		// means the weapon is held, and Torch is merely a different pointer.
		AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		AActor* Torch = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		for (const FTurnCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			GiveBody(C.bFullMesh);
			// From (50, 50) a travel of 10 in X ends at (60, 50) on the mesh, while 120 in Y ends
			// at (50, 170), beyond it, so there is no room.
			Skeleton->SetTravel(C.bRoom ? FVector(10.f, 0.f, 0.f) : FVector(0.f, 120.f, 0.f));
			Mind->GoalList->RemoveAllButDefault();
			// Counted after the list is cleared, so the total checked after the reaction also
			// catches a goal under an ID that is not looked up here.
			const INT Before = Mind->GoalList->Num();
			Pattern->AlertLevel = C.AlertLevel;
			Mind->ReactionBlockA = C.bLooksUpAndDown ? 0x1u : 0u;
			Body->PrimaryWeapon = Gun;
			Body->HandItem = C.bOtherInHand ? Torch : Gun;
			React(C.Offset);

			const std::vector<const UEGoal*> Reaction = Goals(FName(TEXT("Reaction")));
			const std::vector<const UEGoal*> Weapon = Goals(FName(TEXT("IDTransition")));
			const std::vector<const UEGoal*> Wait = Goals(FName(TEXT("ReacWait")));
			EXPECT_EQ(Mind->GoalList->Num(), Before + INT(Reaction.size() + Weapon.size() + Wait.size())) << "nothing else";
			// No goal asks the body for an animation its mesh lacks: it would fail at once.
			const FPawnAnimChannels Ch(Skeleton->Instance);
			// The walk includes the default goal and the goals of rows that expect no turn. On the
			// reduced mesh StandIdle alone has a length, so a goal naming a missing turn is
			// caught.
			for (const UEGoal* G = Mind->GoalList->Head; G; G = G->NextGoal)
				if (G->Anim != NAME_None) EXPECT_GT(Ch.Length(G->Anim), 0.f) << "name " << G->Anim.GetIndex();
			// These three are ASSERTs because the checks after them index the vectors, and an
			// empty one must end the test first.
			ASSERT_EQ(Reaction.size(), C.Anim == NAME_None ? 0u : 1u);
			ASSERT_EQ(Weapon.size(), size_t(C.WeaponGoals));
			ASSERT_EQ(Wait.size(), C.bWaits ? 1u : 0u);
			if (C.WeaponGoals)
			{
				EXPECT_EQ(Weapon[0]->Anim, Body->ReactWeaponAnims[0]) << "what it holds goes first";
				EXPECT_EQ(Weapon[1]->Anim, Body->ReactWeaponAnims[1]);
				EXPECT_EQ(Mind->GoalList->Head, Weapon[0]) << "before the reaction";
			}
			if (C.Anim == NAME_None)
			{
				if (C.bWaits) EXPECT_EQ(Wait[0]->FocusLocation, Body->Location + C.Offset) << "faces the event";
				continue;
			}
			const UEGoal& R = *Reaction[0];
			EXPECT_EQ(R.GoalType, GOAL_Anim);
			EXPECT_EQ(R.Anim, C.Anim);
			EXPECT_EQ(R.Priority, 30);
			EXPECT_EQ(R.GoalDuration, C.Pace);
			EXPECT_EQ(R.HasFlag(0x80), C.bWatched != 0);
			const UBOOL bAlarmed = C.AlertLevel >= 4;
			EXPECT_EQ(R.HasFlag(0x1), bAlarmed != 0) << "an alarmed reaction moves the NPC by its root";
			// This flag needs both alarm and room: the alert played in place moves the NPC by its
			// root too, yet must not have it.
			EXPECT_EQ(R.HasFlag(0x2000), bAlarmed && C.bRoom);
			if (bAlarmed && C.bRoom) EXPECT_TRUE(R.AuxLocation.Equals(FVector(60.f, 50.f, 40.f), 0.01f)) << "the spot is kept for it";
			// A small turn faces by itself; the wait plays it on, in place.
			const UBOOL bSmall = C.AlertLevel < 4 && C.Anim != Body->ReactLargeTurnAnim;
			// A zero FocusLocation means none was given. The events used lie away from the origin,
			// Behind at (-50, 60, 40) for one, so a real target cannot pass for zero.
			EXPECT_EQ(R.FocusLocation.IsZero(), bSmall != 0);
			EXPECT_EQ(Wait[0]->Anim, bSmall ? C.Anim : FName(NAME_None));
			EXPECT_EQ(Wait[0]->HasFlag(0x8), bAlarmed != 0) << "an alarmed NPC turns to face it";
		}
		Body->PrimaryWeapon = Body->HandItem = nullptr;
		Gun->Destroy();
		Torch->Destroy();
	}

	TEST_F(PatternReactionTurnsTest, TheReactionProfileLendsItsLookOnlyWhenItAsks)
	{
		UObject* Profile = ::ConstructObject<UEGoal>(UEGoal::StaticClass(), GTransientPackage);
		const struct
		{
			const char* What;
			UBOOL bProfile;
			// Byte 0x81 has the same low bit as 0x01, but read as signed it is -127, and a
			// negative byte lends nothing.
			BYTE FlagByte;
			UBOOL bFullMesh;
			UBOOL bLends;
		} Cases[] = {
			{"a profile that asks", 1, 0x01, 1, 1},
			{"a profile whose byte is negative", 1, 0x81, 1, 0},
			{"no profile", 0, 0x01, 1, 0},
			{"a body without the look", 1, 0x01, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			GiveBody(C.bFullMesh);
			// SetFlags only adds bits: without this the 0x80 from the second case would still be
			// set in the cases after it.
			Profile->ClearFlags(0xff);
			Profile->SetFlags(C.FlagByte);
			Pattern->LinkedObject = C.bProfile ? Profile : nullptr;
			Pattern->AlertLevel = 1;
			Mind->GoalList->RemoveAllButDefault();
			React(FVector(-100.f, 10.f, 0.f));
			const std::vector<const UEGoal*> Wait = Goals(FName(TEXT("ReacWait")));
			ASSERT_EQ(Wait.size(), 1u);
			EXPECT_EQ(Wait[0]->AnimB, C.bLends ? Look : FName(NAME_None));
			const std::vector<const UEGoal*> Reaction = Goals(FName(TEXT("Reaction")));
			// The reduced mesh lacks the large turn, so that case has a wait but no reaction goal
			// to look into.
			if (!C.bFullMesh) continue;
			ASSERT_EQ(Reaction.size(), 1u);
			EXPECT_EQ(Reaction[0]->AnimB, C.bLends ? Look : FName(NAME_None));
			// 7 is the TransitionParam given in SetUp; when nothing is lent, both numbers stay 0.
			EXPECT_EQ(Reaction[0]->IntParam5, C.bLends ? 7 : 0);
			EXPECT_EQ(Reaction[0]->IntParam7, C.bLends ? 18 : 0);
		}
	}

	// The wait after a reaction is timed: an untimed one would keep the NPC standing there for good.
	TEST_F(PatternReactionTurnsTest, EveryReactionWaitEndsByItself)
	{
		GiveBody(1);
		for (const BYTE Alert : {BYTE(0), BYTE(1), BYTE(3), BYTE(4)})
		{
			SCOPED_TRACE(INT(Alert));
			Pattern->AlertLevel = Alert;
			Mind->GoalList->RemoveAllButDefault();
			React(FVector(-100.f, 10.f, 0.f));
			const std::vector<const UEGoal*> Wait = Goals(FName(TEXT("ReacWait")));
			ASSERT_EQ(Wait.size(), 1u);
			EXPECT_EQ(GoalWaitDuration(*const_cast<UEGoal*>(Wait[0])), 2.f);
		}
	}
}

namespace patternreactionturns
{
	// Played through the NPC's own frames, a reaction ends by itself: its turn plays out, its
	// wait runs out and the NPC is back at what it did before; a body that lacks the turn only waits.
	TEST_F(PatternReactionTurnsTest, AReactionPlaysOutAndTheNpcGoesBackToItsDefault)
	{
		for (const UBOOL bFull : {1, 0})
		{
			SCOPED_TRACE(bFull);
			GiveBody(bFull);
			Mind->GoalList->RemoveAllButDefault();
			// With the rest removed the head is the default goal, and seeing it at the head again
			// is how the loop knows the reaction is over.
			UEGoal* Default = Mind->GoalList->Head;
			Pattern->AlertLevel = 1;
			React(FVector(-100.f, 10.f, 0.f));
			ASSERT_NE(Mind->GoalList->Head, Default);
			INT Frames = 0;
			UBOOL bTurned = 0;
			// The cap is ten seconds at thirty frames a second, so a reaction that never ends
			// fails the check below and does not hang the test.
			while (Mind->GoalList->Head != Default && Frames < 300)
			{
				bTurned |= Mind->GoalList->Head->GoalType == GOAL_Anim;
				Mind->Tick(patterntest::Dt, 0);
				EndFrame();
				++Frames;
			}
			EXPECT_EQ(Mind->GoalList->Head, Default) << "back to its default";
			EXPECT_EQ(bTurned, bFull) << "the turn plays only on a body that has it";
			// The wait's two seconds at thirty frames.
			EXPECT_GE(Frames, 60);
		}
	}
}

namespace patternreactionturns
{
	// An alarmed NPC with no room for its own alert, holding something else, lets go of its hand for the weapon.
	TEST_F(PatternReactionTurnsTest, OnlyTheAlertInPlaceTakesTheWeaponFromAnotherItemInHand)
	{
		APatternTestArmingBody* Armed = ::ConstructObject<APatternTestArmingBody>(APatternTestArmingBody::StaticClass(), GTransientPackage);
		Armed->Location = Body->Location;
		Armed->CollisionRadius = Body->CollisionRadius;
		Armed->CollisionHeight = Body->CollisionHeight;
		Armed->ReactFollowUpAnim = Ready;
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Info->SetBegunPlay(1);
		Armed->LevelInfo = Info;
		Mind->Possess(Armed);
		// GiveBody and React work through Body, so it must name the new pawn before either is
		// called; the skeleton would otherwise go on the old one.
		Body = Armed;
		GiveBody(1);
		AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		AActor* Torch = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		const struct
		{
			const char* What;
			UBOOL bRoom;
			AActor* InHand;
			UBOOL bLetsGo;
		} Cases[] = {
			{"no room, a torch in hand", 0, Torch, 1},
			{"no room, the weapon in hand", 0, Gun, 0},
			{"no room, the hand empty", 0, nullptr, 0},
			{"room for its own alert", 1, Torch, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Skeleton->SetTravel(C.bRoom ? FVector(10.f, 0.f, 0.f) : FVector(0.f, 120.f, 0.f));
			Mind->GoalList->RemoveAllButDefault();
			// Cleared just before the reaction, so what possession or the previous case raised is
			// not counted.
			Armed->Attached.clear();
			Armed->PrimaryWeapon = Gun;
			Armed->HandItem = C.InHand;
			Pattern->AlertLevel = 4;
			React(FVector(0.f, 100.f, 0.f));
			// A single raise with the value 0 is expected, and none at all when there is room, the
			// hand is empty or it already holds the weapon.
			EXPECT_EQ(Armed->Attached, C.bLetsGo ? std::vector<INT>{0} : std::vector<INT>{});
			// With room the two weapon goals come without the event; without room they come only
			// together with it.
			EXPECT_EQ(Goals(FName(TEXT("IDTransition"))).size(), C.bLetsGo || C.bRoom ? 2u : 0u);
		}
		Armed->PrimaryWeapon = Armed->HandItem = nullptr;
		Gun->Destroy();
		Torch->Destroy();
		Armed->LevelInfo = nullptr;
		Info->Destroy();
	}
}
