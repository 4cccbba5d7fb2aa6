// A soldier's use of a door on its way (native 2110), asked from script, with
// a door link that records what it is asked.
#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "ScriptTestSupport.h"
#include "ai/Skills/NpcDoorLink.h"

#include <gtest/gtest.h>

namespace
{
	// Runs native 2110 from hand-built script against a recording door link, then checks the
	// answer, the interaction started and the soldier's permission flag. UseDoor steps the call on
	// the soldier, while the link answers with the kind and refusal that the table sets and counts
	// each StartInteraction. SetUp has to install the link before a door is asked for, and the
	// table loop sets its fields anew for each case.
	class FKindDoorLink : public FNpcDoorLink
	{
	public:
		UBOOL IsUsable(AActor*) override { return 1; }
		UBOOL IsOpen(AActor*) override { return 0; }
		UBOOL Open(AActor*, APawn*) override { return 1; }
		void Close(AActor*, APawn*) override {}
		INT Kind(AActor* Door) override { return Door == TheDoor ? DoorKind : -1; }
		UBOOL Refuses(AActor*, APawn*) override { return bRefuses; }
		void StartInteraction(AActor* Door, AController* Controller) override
		{
			++Started;
			StartedDoor = Door;
			StartedBy = Controller;
		}
		AActor* TheDoor = nullptr;
		INT DoorKind = 0;
		UBOOL bRefuses = 0;
		INT Started = 0;
		AActor* StartedDoor = nullptr;
		AController* StartedBy = nullptr;
	};

	class SoldierDoorTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Soldier = AddPatternNpc<ABaseSoldier>(0.f);
			Link.TheDoor = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Saved = appNpcDoorLink();
			appSetNpcDoorLink(&Link);
		}
		// The link is a member of the fixture, so the global pointer goes back to the saved one
		// here; otherwise it would outlive the object it points at.
		void TearDown() override
		{
			appSetNpcDoorLink(Saved);
			PatternTest::TearDown();
		}
		UBOOL UseDoor(AActor* Door)
		{
			FScriptAssembler Code;
			Code.Native(2110).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Door)));
			Code.EndParms();
			// Starts at 7, neither yes nor no, so a native that leaves the answer unwritten fails
			// the checks.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Soldier, &Answer);
			return Answer;
		}
		ABaseSoldier* Soldier = nullptr;
		FKindDoorLink Link;
		FNpcDoorLink* Saved = nullptr;
	};

	TEST_F(SoldierDoorTest, ASoldierGoesByADoorItNeedNotOpenAndUsesOneItMustOnceItMay)
	{
		enum EDoor { NoDoor, TheDoor };
		const struct
		{
			const char* What;
			EDoor Door;
			INT Kind;
			UBOOL bRefuses, bMayUse;
			UBOOL bAnswer, bStarted, bMayUseAfter;
		} Cases[] = {
			{"no door", NoDoor, 0, 0, 1, 1, 0, 1},
			{"a door that stands open", TheDoor, 1, 0, 1, 1, 0, 1},
			{"a door passed as it is", TheDoor, 2, 0, 1, 1, 0, 1},
			{"a door to open", TheDoor, 0, 0, 1, 1, 1, 0},
			{"the other door to use", TheDoor, 3, 0, 1, 1, 1, 0},
			{"a door to open, not allowed now", TheDoor, 0, 0, 0, 0, 0, 0},
			{"a door that refuses the pawn", TheDoor, 0, 1, 1, 0, 0, 1},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Link.DoorKind = Case.Kind;
			Link.bRefuses = Case.bRefuses;
			// The cases share one link, so a count left over from the last case would spoil this
			// one's.
			Link.Started = 0;
			Soldier->SoldierFlags2 = Case.bMayUse ? SDF2_MayUseDoor : 0u;
			EXPECT_EQ(Case.bAnswer, UseDoor(Case.Door == TheDoor ? Link.TheDoor : nullptr));
			EXPECT_EQ(Case.bStarted ? 1 : 0, Link.Started);
			EXPECT_EQ(Case.bMayUseAfter, (Soldier->SoldierFlags2 & SDF2_MayUseDoor) != 0);
			if (Case.bStarted)
			{
				EXPECT_EQ(Link.TheDoor, Link.StartedDoor);
				EXPECT_EQ(static_cast<AController*>(Soldier->Controller), Link.StartedBy);
			}
		}
		// Once: the next door to open waits until script allows a door again.
		Link.DoorKind = 0;
		Link.bRefuses = 0;
		Soldier->SoldierFlags2 = SDF2_MayUseDoor;
		// The first call starts the interaction and clears the flag, so the second meets the same
		// state as the case "not allowed now" and answers 0.
		EXPECT_TRUE(UseDoor(Link.TheDoor));
		EXPECT_FALSE(UseDoor(Link.TheDoor));
	}
}
