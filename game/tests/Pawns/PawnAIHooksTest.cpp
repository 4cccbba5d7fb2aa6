// Game events reaching an NPC's mind through its body: what SendAIEvent hands
// the controller for each combination of pattern state and flags, the records
// the manager passes on, and where the current goal lies.
#include "PawnAnimFixture.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcControllerLink.h"

#include <vector>

namespace
{
	// Records what the pawn's body hands to the mind, in one list per kind of call, and answers
	// its questions from plain flags. By default there is a pattern, nothing is blocked and there
	// is no goal.
	struct FMindLink : FNpcControllerLink
	{
		UBOOL bPattern = 1, bBlocks = 0, bGoals = 0;
		DWORD Pattern = 0;
		FVector Goal = FVector(0, 0, 0);
		std::vector<AActor*> Refreshed;
		std::vector<FNpcEventRecord> Delivered;
		std::vector<BYTE> Codes;
		UBOOL HasPattern() override { return bPattern; }
		DWORD GetPatternFlags() override { return Pattern; }
		UBOOL BlocksEvents() override { return bBlocks; }
		void RefreshKnownActor(AActor* Other) override { Refreshed.push_back(Other); }
		void DeliverEvent(const FNpcEventRecord& Record) override { Delivered.push_back(Record); }
		void DeliverEventCode(BYTE Code) override { Codes.push_back(Code); }
		// Out is left as it was when there is no goal, so the zero vector the tests expect then
		// has to come from the pawn.
		UBOOL GetGoalLocation(FVector& Out) override
		{
			if (bGoals) Out = Goal;
			return bGoals;
		}
	};

	class PawnAIHooksTest : public ::testing::Test
	{
	protected:
		AEAIPawn* Npc = nullptr;
		AController* Mind = nullptr;
		AActor* Subject = nullptr;
		AActor* Player = nullptr;
		AActor* Bystander = nullptr;
		FMindLink Link;

		void SetUp() override
		{
			gametest::GameScriptPackage();
			Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			Subject = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Player = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			// This flag is all that sets Player apart from Bystander, and it makes an ordinary
			// event refresh the actor as well as deliver a record.
			Player->ActorFlags2 |= AF2_IsPlayerPawn;
			Bystander = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			// Set in addition to the link, because the tests later take only Controller away and
			// expect the link not to be asked.
			Npc->Controller = Mind;
			Npc->SetAIController(Mind, &Link);
		}
	};

	TEST_F(PawnAIHooksTest, SendAIEventHandsTheControllerWhatItsPatternStateAllows)
	{
		const FVector Where(10, 20, 30);
		// The table names its actors by kind and the loop looks them up; None becomes a null
		// pointer.
		enum EOther { None, ThePlayer, SomeoneElse };
		struct FCase
		{
			const char* What;
			UBOOL bPattern, bBlocks;
			DWORD Pattern;
			EOther Other;
			UBOOL bRefreshOnly, bAlert;
			INT Result;
			size_t Refreshes, Records;
			std::vector<BYTE> Codes;
		};
		// A missing pattern or blocked events stop everything, refresh-only calls included. A
		// refresh-only call otherwise returns 1, but refreshes the actor only while the pattern is
		// busy and somebody is given. An ordinary call is refused by a busy pattern, even with the
		// alarm. The alarm row sends just a code, with no record and no refresh, although the
		// other actor is the player.
		const FCase Cases[] = {
			{"no pattern", 0, 0, 0, ThePlayer, 0, 0, 0, 0, 0, {}},
			{"events blocked", 1, 1, 0, ThePlayer, 0, 0, 0, 0, 0, {}},
			{"busy pattern", 1, 0, NPF_Busy, ThePlayer, 0, 0, 0, 0, 0, {}},
			{"busy pattern, alarm", 1, 0, NPF_Busy, None, 0, 1, 0, 0, 0, {}},
			{"alarm", 1, 0, NPF_Alert, ThePlayer, 0, 1, 1, 0, 0, {NBE_Alarmed}},
			{"the player: known again, then told", 1, 0, 0, ThePlayer, 0, 0, 1, 1, 1, {}},
			{"someone else: only told", 1, 0, 0, SomeoneElse, 0, 0, 1, 0, 1, {}},
			{"nobody else", 1, 0, 0, None, 0, 0, 1, 0, 1, {}},
			{"refresh only, busy", 1, 0, NPF_Busy, SomeoneElse, 1, 0, 1, 1, 0, {}},
			{"refresh only, busy, nobody", 1, 0, NPF_Busy, None, 1, 0, 1, 0, 0, {}},
			{"refresh only, idle", 1, 0, 0, ThePlayer, 1, 1, 1, 0, 0, {}},
			{"refresh only, blocked", 1, 1, NPF_Busy, ThePlayer, 1, 0, 0, 0, 0, {}},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// Assigning a new link in place clears all flags and lists but keeps the address, so
			// the NPC's pointer to it stays good.
			Link = FMindLink();
			Link.bPattern = C.bPattern;
			Link.bBlocks = C.bBlocks;
			Link.Pattern = C.Pattern;
			AActor* Other = C.Other == ThePlayer ? Player : C.Other == SomeoneElse ? Bystander : nullptr;
			EXPECT_EQ(Npc->SendAIEvent(Subject, Where, Other, C.bRefreshOnly, C.bAlert), C.Result);
			ASSERT_EQ(Link.Refreshed.size(), C.Refreshes);
			// Rows without another actor expect no refresh at all, so a null pointer never gets
			// this far.
			for (AActor* R : Link.Refreshed) EXPECT_EQ(R, Other);
			ASSERT_EQ(Link.Delivered.size(), C.Records);
			for (const FNpcEventRecord& R : Link.Delivered)
			{
				// The body builds the record itself: a fixed code plus the subject, other actor
				// and location of the call.
				EXPECT_EQ(R.Code, NBE_Stimulus);
				EXPECT_EQ(R.Subject, Subject);
				EXPECT_EQ(R.Other, Other);
				EXPECT_EQ(R.Location, Where);
			}
			EXPECT_EQ(Link.Codes, C.Codes);
		}
	}

	TEST_F(PawnAIHooksTest, ABodyWithoutAMindTakesNoEvents)
	{
		// Without a controller the link is not asked at all.
		Npc->Controller = nullptr;
		EXPECT_EQ(Npc->SendAIEvent(Subject, FVector(0, 0, 0), Player, 0, 0), 0);
		FNpcEventRecord Record;
		Record.Code = 90;
		// The record path needs the controller just as the event path does.
		Npc->NotifyAIManager(Record);
		EXPECT_TRUE(Link.Delivered.empty());
		EXPECT_TRUE(Link.Refreshed.empty());
		// A player's pawn has no NPC mind behind it.
		AEPawn* Body = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		// This body has a controller but was never given a link.
		Body->Controller = Mind;
		EXPECT_EQ(Body->SendAIEvent(Subject, FVector(0, 0, 0), Player, 0, 0), 0);
		// The AI bit alone is not enough either: a plain AEPawn that carries it still delivers
		// nothing.
		Body->ActorFlags2 |= AEPawn::PawnAIActorBit;
		Body->NotifyAIManager(Record);
		EXPECT_TRUE(Link.Delivered.empty());
	}

	TEST_F(PawnAIHooksTest, TheManagerPassesRecordsOnOnlyForAnNpc)
	{
		FNpcEventRecord Record;
		Record.Code = 111;
		Record.Subject = Subject;
		Record.Other = Player;
		Record.Location = FVector(1, 2, 3);
		// The record goes through as it is, code included, unlike SendAIEvent, which sets the code
		// itself.
		Npc->NotifyAIManager(Record);
		ASSERT_EQ(Link.Delivered.size(), 1u);
		EXPECT_EQ(Link.Delivered[0].Code, 111);
		EXPECT_EQ(Link.Delivered[0].Subject, Subject);
		EXPECT_EQ(Link.Delivered[0].Other, Player);
		EXPECT_EQ(Link.Delivered[0].Location, FVector(1, 2, 3));
		// Without its AI bit the body is not one the manager serves.
		Npc->ActorFlags2 &= ~static_cast<DWORD>(AEPawn::PawnAIActorBit);
		// Same record, controller and link as before. Only the bit is gone, so the count stays at
		// one.
		Npc->NotifyAIManager(Record);
		EXPECT_EQ(Link.Delivered.size(), 1u);
	}

	TEST_F(PawnAIHooksTest, TheGoalLocationIsTheCurrentGoalsOrZero)
	{
		// The goal is filled in before the list exists, so a nonzero result in the first check
		// would mean the link's answer was ignored.
		Link.Goal = FVector(100, -50, 8);
		EXPECT_EQ(Npc->GetGoalLocation(), FVector(0, 0, 0)) << "no goal list";
		Link.bGoals = 1;
		EXPECT_EQ(Npc->GetGoalLocation(), FVector(100, -50, 8));
		Npc->ActorFlags2 &= ~static_cast<DWORD>(AEPawn::PawnAIActorBit);
		EXPECT_EQ(Npc->GetGoalLocation(), FVector(0, 0, 0)) << "not an AI pawn";
		// The bit is put back so that the last check lacks nothing but the controller.
		Npc->ActorFlags2 |= AEPawn::PawnAIActorBit;
		Npc->Controller = nullptr;
		EXPECT_EQ(Npc->GetGoalLocation(), FVector(0, 0, 0)) << "no controller";
	}
}
