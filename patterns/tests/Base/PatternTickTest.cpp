// What a pattern's frame runs: nothing while its owner or every character
// sleeps culled, its script with "OtherTick" when another pattern holds the
// polling turn, "PollingTick" while a latent step runs, else "Tick".
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

// A pattern that records the script events its frame raises.
class APatternTickProbe : public AEPattern
{
	DECLARE_CLASS(APatternTickProbe, AEPattern, 0, PatternTest)
public:
	// Event names in the order they were raised. A test reads the size as well, since one frame
	// should raise a single event.
	std::vector<FName> Heard;
	// What "TriggerEvent" carried: the event's name, the actor and the value.
	FName TriggerName;
	AActor* TriggerOther = nullptr;
	INT TriggerValue = 0;
	// Only records: the inherited delivery is not called, so no script handler runs and nothing a
	// handler might do can disturb the result.
	void DeliverEvent(FName Event, void* Parms) override
	{
		Heard.push_back(Event);
		// Parameters are read for this one event alone, because the block behind the pointer is
		// laid out differently from event to event. With a null block just the name is kept.
		if (Event != FName(TEXT("TriggerEvent")) || !Parms) return;
		// Has to match the sender's parameter block in order and types. Instigator is not read,
		// but without it Value would be taken from the wrong offset.
		struct FTrigger { FName Event; AActor* Other; APawn* Instigator; INT Value; };
		const FTrigger& T = *static_cast<const FTrigger*>(Parms);
		TriggerName = T.Event;
		TriggerOther = T.Other;
		TriggerValue = T.Value;
	}
};
IMPLEMENT_CLASS(APatternTickProbe)

namespace
{
	enum ECull : BYTE
	{
		CullNone,
		CullOwner,
		CullMembers,
		// Both members are marked for culling, but the second also carries the flag that keeps it
		// from being counted as culled, so one character still counts as present.
		CullMembersOneCounted,
		CullOneMember,
	};

	// One row is a whole frame's set-up and its outcome. The culling choice tells which pawns get
	// marked, and the last two fields are what the frame must show.
	struct FTickCase
	{
		const char* What;
		UBOOL bOwner;
		BYTE ControlFlags;
		ECull Cull;
		BYTE IgnoreCulling;
		UBOOL bOtherHoldsTurn;
		UBOOL bBusy;
		// The event heard (None: nothing), and whether the script part (its timers) ran.
		const TCHAR* Heard;
		UBOOL bRan;
	};

	class PatternTickTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
		}
		void TearDown() override
		{
			// Goes before the base fixture is taken down, as it was made after the base had been
			// set up.
			Info->Destroy();
			patterntest::PatternTest::TearDown();
		}
		ALevelInfo* Info = nullptr;
	};

	TEST_F(PatternTickTest, TheFrameRunsWhatTheOwnerTheCharactersAndTheTurnAllow)
	{
		// The first row is the plain frame and the others change little from it. The row with both
		// a foreign turn and a latent step fixes the precedence: the turn is asked first, so
		// "OtherTick" wins over "PollingTick".
		const FTickCase Cases[] = {
			{"an owner holding the turn", 1, 0, CullNone, 0, 0, 0, TEXT("Tick"), 1},
			{"another pattern holds the turn", 1, 0, CullNone, 0, 1, 0, TEXT("OtherTick"), 1},
			{"a latent step runs", 1, 0, CullNone, 0, 0, 1, TEXT("PollingTick"), 1},
			{"the turn decides before the latent step", 1, 0, CullNone, 0, 1, 1, TEXT("OtherTick"), 1},
			{"a culled owner", 1, 0, CullOwner, 0, 0, 0, nullptr, 0},
			{"every character culled", 1, 0, CullMembers, 0, 0, 0, nullptr, 0},
			{"every character culled, the pattern ignores culling", 1, 0, CullMembers, 1, 0, 0, TEXT("Tick"), 1},
			{"one culled character counts as present", 1, 0, CullMembersOneCounted, 0, 0, 0, TEXT("Tick"), 1},
			{"one character of two culled", 1, 0, CullOneMember, 0, 0, 0, TEXT("Tick"), 1},
			{"no owner and the bit that stops it", 0, 0x2, CullNone, 0, 0, 0, nullptr, 0},
			{"no owner: the turn is held", 0, 0, CullNone, 0, 0, 0, TEXT("Tick"), 1},
		};
		AEAIController* Rival = AddNpc(500.f, 0);
		for (const FTickCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			APatternTickProbe* P = AddPatternNpc<APatternTickProbe>(0.f);
			AEAIController* Own = P->Controller;
			AEAIController* Mate = AddNpc(100.f, 0);
			AEAIController* Third = AddNpc(200.f, 0);
			P->LevelInfo = Info;
			// In the rows that cull the characters, only these two are marked and the owner's own
			// pawn is not, so it is the members that decide there.
			P->Members[1] = Mate;
			P->Members[2] = Third;
			P->ControlFlags = Case.ControlFlags;
			P->IgnoreCulling = Case.IgnoreCulling;
			// A rate this large lets the counter grow in the single tick without reaching it, so a
			// counter above zero shows that the script part ran.
			P->TimerRate = 1000.f;
			// Only Owner is cleared here. Controller still points to the old one until the tick
			// reads the owner again, which the last check of the loop relies on.
			if (!Case.bOwner) P->Owner = nullptr;
			auto Cull = [](AEAIController* C, DWORD Extra) { Cast<AEAIPawn>(C->Pawn)->CullFlags |= PCF_CullWhenUnseen | Extra; };
			if (Case.Cull == CullOwner) Cull(Own, 0);
			if (Case.Cull == CullMembers || Case.Cull == CullMembersOneCounted) Cull(Mate, 0);
			if (Case.Cull == CullMembers || Case.Cull == CullOneMember) Cull(Third, 0);
			if (Case.Cull == CullMembersOneCounted) Cull(Third, PCF_NotCountedCulled);
			// Turns are kept by the manager, which outlives a row. Without a fresh list, the turn
			// taken in one row would still be held in the next.
			Manager->PatternTickTurns = FTurnList();
			if (Case.bOtherHoldsTurn) Manager->TakeTurn(Rival, Manager->PatternTickTurns, 1);
			if (Case.bBusy) P->LatentFlags |= PLT_Running;
			P->Tick(patterntest::Dt, 0);
			if (Case.Heard)
			{
				ASSERT_EQ(P->Heard.size(), 1u);
				EXPECT_EQ(P->Heard[0], FName(Case.Heard));
			}
			else
				EXPECT_TRUE(P->Heard.empty());
			EXPECT_EQ(P->TimerCounter > 0.f, Case.bRan != 0);
			if (!Case.bRan) EXPECT_EQ(P->TickMilliseconds, 0.f) << "a skipped frame measures nothing";
			EXPECT_GE(P->TickMilliseconds, 0.f);
			EXPECT_EQ(P->Controller, Case.bOwner ? Own : nullptr) << "the owner is read again every frame";
		}
	}

	TEST_F(PatternTickTest, ScriptTriggersAnEventOnItsOwnPattern)
	{
		APatternTickProbe* P = AddPatternNpc<APatternTickProbe>(0.f);
		P->LevelInfo = Info;
		FScriptAssembler Code;
		// The script passes just a name and a number. The actor in the event is not an argument,
		// so it has to come from the pattern running the code.
		Code.Native(1436).NameConst(FName(TEXT("DoorOpened")).GetIndex()).IntConst(7).EndParms().Token(EX_Stop);
		FScriptFrame Frame(nullptr, P, Code.Data(), Code.Size(), 0, nullptr);
		appRunScriptStatements(P, Frame, nullptr, 0);
		ASSERT_EQ(P->Heard.size(), 1u);
		EXPECT_EQ(P->Heard[0], FName(TEXT("TriggerEvent")));
		EXPECT_EQ(P->TriggerName, FName(TEXT("DoorOpened")));
		EXPECT_EQ(P->TriggerOther, P);
		EXPECT_EQ(P->TriggerValue, 7);
	}
}
