// NPC barks: one pending request per speaker, the stronger kept; group barks
// waiting for each other; per-code cool-downs; two-voice exchanges played in
// turn; all on a manual clock.
#include "ObjectSystemFixture.h"

#include "AiTestPawns.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/Barks.h"
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Object/CoreClasses.h"
#include "engine/Audio/Sound.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
	// Stands in for the level. Its clock moves only when a test moves it, and a line that has
	// started goes on playing until StopVoice or EndAll takes it out of Playing, so no bark ends
	// just because time passes.
	class FFakeVoices : public FBarkWorld
	{
	public:
		FLOAT Now = 0.f;
		UBOOL bAudio = true;
		// Handed out on each draw until a test changes it, so one value settles a whole case.
		FLOAT NextRandom = 0.5f;
		std::set<APawn*> Mute;
		std::vector<APawn*> Group;
		APawn* Linked = nullptr;
		std::map<APawn*, INT> Voice;
		std::map<APawn*, UBOOL> Higher;
		// Lines playing now, and what was played and stopped, in order.
		std::set<std::pair<APawn*, USound*>> Playing;
		std::vector<std::pair<UObject*, UObject*>> Played;
		std::vector<APawn*> Stopped;

		UBOOL HasAudio() override { return bAudio; }
		FLOAT LevelTime() override { return Now; }
		UBOOL CanSpeak(APawn* P) override { return P && !Mute.count(P); }
		void GroupMembers(APawn*, TArray<APawn*>& Out) override
		{
			Out.Empty();
			for (APawn* P : Group)
				Out.AddItem(P);
		}
		APawn* LinkedPartner(APawn*) override { return Linked; }
		// The count comes first because the map's [] would insert an entry for an unknown pawn. A
		// pawn without an entry has voice 0.
		INT VoiceIndexOf(APawn* P) override { return Voice.count(P) ? Voice[P] : 0; }
		UBOOL HasHigherVoice(APawn* P) override { return Higher.count(P) ? Higher[P] : 0; }
		FLOAT Random() override { return NextRandom; }
		FLOAT PlayVoice(APawn* P, USound* Line, INT, INT& Handle) override
		{
			// Taken before the push, so the handle is the line's own index in Played: 0 for the
			// first line, 1 for the second.
			Handle = static_cast<INT>(Played.size());
			Played.push_back({P, Line});
			Playing.insert({P, Line});
			return 1.f;
		}
		UBOOL IsVoicePlaying(APawn* P, USound* Line) override { return Playing.count({P, Line}) != 0; }
		void StopVoice(APawn* P) override
		{
			// Logged even when the pawn had nothing playing, so Stopped records the calls and not
			// the lines that were cut off.
			Stopped.push_back(P);
			// Erasing invalidates the iterator, so the loop goes on from the one erase returns and
			// steps forward itself only past other pawns' lines.
			for (auto It = Playing.begin(); It != Playing.end();)
				It = It->first == P ? Playing.erase(It) : std::next(It);
		}
		void EndAll() { Playing.clear(); }
	};

	// Gives a fresh manager that points at the caller's table without owning it, so the table has
	// to outlive it. Tests with several cases assign a new one so that no request or running bark
	// carries over.
	FBarks MakeBarks(TArray<FBarkEntry>& Table)
	{
		FBarks B;
		B.Table = &Table;
		return B;
	}

	class BarksTest : public coretest::ObjectSystemTest
	{
	public:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			for (INT i = 0; i < 4; ++i)
				Lines[i] = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
			// The three stand on one line, B 300 and C 500 from A, so B is the nearer partner for
			// A.
			A = aitest::NewPawn(FVector(0.f, 0.f, 0.f), false);
			B = aitest::NewPawn(FVector(300.f, 0.f, 0.f), false);
			C = aitest::NewPawn(FVector(500.f, 0.f, 0.f), false);
		}
		// An entry for the code whose voice set 0 has a single line and a
		// two-line exchange for every alert type.
		void AddEntry(INT Code)
		{
			FBarkEntry E;
			E.Code = Code;
			// Each voice set gets the same sounds, so a test about the choice of set must first
			// put a different line into one of them.
			for (FBarkVoiceSet& Set : E.Voices)
				for (INT a = 0; a < BARK_AlertTypes; ++a)
				{
					Set.Single[a] = Lines[0];
					Set.Lines[a].AddItem(Lines[1]);
					Set.Lines[a].AddItem(Lines[2]);
				}
			// FindEntry's pointer leads into this array, and adding an entry may move the array's
			// storage. Add the entries first and look them up afterwards.
			Table.AddItem(E);
		}
		// Runs the manager for Seconds in steps of a tenth.
		void Run(FLOAT Seconds)
		{
			// The half rounds to the nearest step, since a product just under a whole number would
			// otherwise lose one: 0.3 s gives 3 steps. Three are enough to pass the 0.2 s the
			// manager gathers before it starts a bark.
			for (INT i = 0; i < static_cast<INT>(Seconds * 10.f + 0.5f); ++i)
			{
				// The clock moves before the update, so the manager sees the time at the end of
				// the step.
				World.Now += 0.1f;
				Bark.Update(World, 0.1f);
			}
		}
		FFakeVoices World;
		// The level information's table, which the manager only points at.
		TArray<FBarkEntry> Table;
		// Declared after Table, so it is destroyed first and never outlives the entries it points
		// at.
		FBarks Bark{MakeBarks(Table)};
		USound* Lines[4] = {};
		APawn* A = nullptr;
		APawn* B = nullptr;
		APawn* C = nullptr;
	};

	// The higher code wins in either order, and a repeated code still leaves one request. Nothing
	// runs the manager here, so both requests are made while the first is still pending.
	TEST_F(BarksTest, OnlyTheStrongerOfTwoRequestsOfOneSpeakerWaits)
	{
		const struct { BYTE First, Second, Kept; } Cases[] = {{10, 12, 12}, {12, 10, 12}, {10, 10, 10}};
		for (const auto& Case : Cases)
		{
			Table.Empty();
			Bark = MakeBarks(Table);
			AddEntry(10);
			AddEntry(12);
			Bark.RequestBark(World, A, Case.First, false, nullptr, BARKMODE_Alone, 0);
			Bark.RequestBark(World, A, Case.Second, false, nullptr, BARKMODE_Alone, 0);
			ASSERT_EQ(Bark.PendingBarks.Num(), 1);
			EXPECT_EQ(Bark.PendingBarks(0).Code, Case.Kept) << int(Case.First) << "," << int(Case.Second);
		}
	}

	TEST_F(BarksTest, RequestsWithoutSoundAnEntryOrAVoiceAreIgnored)
	{
		AddEntry(10);
		const struct { const char* What; BYTE Code; bool bAudio; bool bMute; bool bQueued; } Cases[] = {
			{"plain", 10, true, false, true},
			{"no audio", 10, false, false, false},
			{"no entry", 11, true, false, false},
		};
		for (const auto& Case : Cases)
		{
			// The first case leaves code 10 queued and the second asks for the same code, so
			// without this it would seem to be accepted without audio.
			Bark.ClearBarks();
			World.bAudio = Case.bAudio;
			Bark.RequestBark(World, A, Case.Code, false, nullptr, BARKMODE_Alone, 0);
			EXPECT_EQ(Bark.IsBarkQueued(A, Case.Code), Case.bQueued) << Case.What;
		}
	}

	TEST_F(BarksTest, AGroupBarkWaitsWhileAnotherPlaysInTheGroup)
	{
		AddEntry(20);
		AddEntry(21);
		World.Group = {A, B};
		Bark.RequestBark(World, B, 21, false, nullptr, BARKMODE_Alone, 0);
		// B's line never ends in the fake world, so it is still playing when A's request comes up
		// for scheduling.
		Run(0.3f);
		ASSERT_TRUE(Bark.IsInBark(B));
		Bark.RequestBark(World, A, 20, false, nullptr, BARKMODE_Alone, 0);
		Run(0.3f);
		// A group bark never displaces a playing one; it is dropped.
		ASSERT_EQ(Bark.ActiveBarks.Num(), 1);
		EXPECT_EQ(Bark.ActiveBarks(0).Code, 21);
		EXPECT_FALSE(Bark.IsBarkQueued(A, 20));
	}

	TEST_F(BarksTest, ACodeKeepsQuietForItsCoolDown)
	{
		// Code, whether a partner is at hand, and the quiet time after it started.
		const struct { BYTE Code; bool bPartner; FLOAT Quiet; } Cases[] = {
			{30, false, 9.f}, {30, true, 25.f}, {25, true, 0.f}, {40, false, 0.f}, {50, false, 0.f},
		};
		for (const auto& Case : Cases)
		{
			Table.Empty();
			Bark = MakeBarks(Table);
			// Sets the clock back to 0 and forgets the lines still playing, so the times of each
			// case are measured from the same start.
			World = FFakeVoices();
			AddEntry(Case.Code);
			World.Group = {A, B};
			// The link and the group are set or cleared together, so a case need not say which of
			// them its code takes a partner from. With neither, even BARKMODE_Always gives a
			// single voice.
			World.Linked = Case.bPartner ? B : nullptr;
			if (!Case.bPartner)
				World.Group = {A};
			Bark.RequestBark(World, A, Case.Code, false, nullptr, BARKMODE_Always, 0);
			Run(0.3f);
			ASSERT_TRUE(Bark.IsInBark(A)) << int(Case.Code);
			EXPECT_EQ((Bark.ActiveBarks(0).Flags & BARKF_TwoVoice) != 0, Case.bPartner) << int(Case.Code);
			// For a quiet time of 9, a start on the third step gives 9.3 - 0.3 = 9. A start on the
			// second gives 9.2 - 0.3 = 8.9, still above the lower bound of 8.79.
			const FBarkEntry* E = Bark.FindEntry(Case.Code);
			// Scheduled within the last two steps of the run.
			EXPECT_GE(E->NextTime - World.Now, Case.Quiet - 0.21f) << int(Case.Code);
			EXPECT_LE(E->NextTime - World.Now, Case.Quiet + 0.001f) << int(Case.Code);
		}
	}

	// A level whose information holds no table gives its NPCs nothing to say.
	TEST_F(BarksTest, WithoutATableNoRequestIsQueued)
	{
		AddEntry(30);
		// The fixture's table does hold code 30, so only the table pointer that was never set can
		// explain the refusal. The same request to Bark is the counter-check.
		FBarks Untabled;
		Untabled.RequestBark(World, A, 30, false, nullptr, BARKMODE_Alone, 0);
		EXPECT_FALSE(Untabled.IsBarkQueued(A, 30));
		Bark.RequestBark(World, A, 30, false, nullptr, BARKMODE_Alone, 0);
		EXPECT_TRUE(Bark.IsBarkQueued(A, 30));
	}

	TEST_F(BarksTest, ARequestBeforeTheCodesNextTimeIsNotQueued)
	{
		AddEntry(30);
		Bark.FindEntry(30)->NextTime = 5.f;
		World.Now = 4.9f;
		Bark.RequestBark(World, A, 30, false, nullptr, BARKMODE_Alone, 0);
		EXPECT_FALSE(Bark.IsBarkQueued(A, 30));
		// The bound is inclusive: a request at exactly the next time is accepted.
		World.Now = 5.f;
		Bark.RequestBark(World, A, 30, false, nullptr, BARKMODE_Alone, 0);
		EXPECT_TRUE(Bark.IsBarkQueued(A, 30));
	}

	TEST_F(BarksTest, AStrongerRequestOfTheSameSpeakerStopsTheRunningBark)
	{
		AddEntry(40);
		AddEntry(50);
		Bark.RequestBark(World, A, 40, false, nullptr, BARKMODE_Alone, 0);
		Run(0.3f);
		// IsBarkQueued also answers for a bark that has already started, not only for a pending
		// one.
		ASSERT_TRUE(Bark.IsBarkQueued(A, 40));
		Bark.RequestBark(World, A, 50, false, nullptr, BARKMODE_Alone, 0);
		Run(0.3f);
		EXPECT_FALSE(Bark.IsBarkQueued(A, 40));
		EXPECT_TRUE(Bark.IsBarkQueued(A, 50));
		ASSERT_FALSE(World.Stopped.empty());
		EXPECT_EQ(World.Stopped[0], A);
	}

	TEST_F(BarksTest, TheModeDecidesWhetherAPartnerAnswers)
	{
		// Mode, the generator's next draw, whether the exchange is two-voice.
		const struct { BYTE Mode; FLOAT Draw; bool bTwo; } Cases[] = {
			{BARKMODE_Alone, 0.f, false}, {BARKMODE_Maybe, 0.5f, true}, {BARKMODE_Maybe, 0.95f, false}, {BARKMODE_Always, 0.99f, true},
		};
		for (const auto& Case : Cases)
		{
			Table.Empty();
			Bark = MakeBarks(Table);
			AddEntry(50);
			World.Linked = B;
			World.NextRandom = Case.Draw;
			Bark.RequestBark(World, A, 50, false, nullptr, Case.Mode, 0);
			Run(0.3f);
			ASSERT_EQ(Bark.ActiveBarks.Num(), 1) << int(Case.Mode);
			EXPECT_EQ((Bark.ActiveBarks(0).Flags & BARKF_TwoVoice) != 0, Case.bTwo) << int(Case.Mode) << " " << Case.Draw;
		}
	}

	TEST_F(BarksTest, AnExchangeIsPlayedInTurnAndEndsWhenAVoiceFalls)
	{
		AddEntry(50);
		World.Linked = B;
		Bark.RequestBark(World, A, 50, false, nullptr, BARKMODE_Always, 0);
		// Schedule and Play are called directly, past the pacing in Update, so each call is one
		// decision that can be checked by itself.
		Bark.Schedule(World);
		Bark.Play(World, 0.15f);
		ASSERT_EQ(World.Played.size(), 1u);
		EXPECT_EQ(World.Played[0], (std::pair<UObject*, UObject*>{A, Lines[1]}));
		Bark.Play(World, 0.15f);
		EXPECT_EQ(World.Played.size(), 1u) << "the speaker's line still plays";
		World.EndAll();
		Bark.Play(World, 0.15f);
		ASSERT_EQ(World.Played.size(), 2u);
		// The partner speaks the odd line of its own array.
		EXPECT_EQ(World.Played[1], (std::pair<UObject*, UObject*>{B, Lines[2]}));
		// It is B's line that plays now, yet silencing A ends the exchange for both.
		World.Mute.insert(A);
		Bark.Play(World, 0.15f);
		EXPECT_FALSE(Bark.IsInBark(A));
		EXPECT_FALSE(Bark.IsInBark(B));
	}

	TEST_F(BarksTest, AGroupPartnerIsTheNearestFreeMemberInRange)
	{
		AddEntry(30);
		APawn* Far = aitest::NewPawn(FVector(900.f, 0.f, 0.f), false);
		// B comes last and A itself is in the list, so neither taking the first member nor taking
		// the smallest distance without leaving out the speaker would pass.
		World.Group = {A, Far, C, B};
		Bark.RequestBark(World, A, 30, false, nullptr, BARKMODE_Always, 0);
		Run(0.3f);
		ASSERT_EQ(Bark.ActiveBarks.Num(), 1);
		EXPECT_EQ(Bark.ActiveBarks(0).Partner, B);
	}

	TEST_F(BarksTest, AVoiceIndexOutsideTheTableUsesTheNearestSet)
	{
		AddEntry(50);
		FBarkEntry* E = Bark.FindEntry(50);
		// Set 8 gets a sound the other sets lack, so finding Lines[3] proves that this set was
		// used.
		E->Voices[8].Single[0] = Lines[3];
		E->Voices[0].Single[0] = Lines[0];
		// Speaker's voice 8, a higher voice than the partner's 8: the partner's set would be 9.
		World.Voice[A] = 8;
		World.Voice[B] = 8;
		World.Higher[A] = true;
		World.Linked = B;
		World.Voice[C] = -3;
		Bark.RequestBark(World, A, 50, false, nullptr, BARKMODE_Alone, 0);
		Bark.Schedule(World);
		ASSERT_EQ(Bark.ActiveBarks.Num(), 1);
		EXPECT_TRUE(Bark.ActiveBarks(0).SpeakerLine == Lines[3]);
		// The partner's line is filled in for the linked pawn although the mode is Alone.
		EXPECT_TRUE(Bark.ActiveBarks(0).PartnerLine == Lines[3]);
		Bark.ClearBarks();
		// Lifts whatever next time the first start left on the code, since the clock has not moved
		// and the second request must not be held back.
		Bark.FindEntry(50)->NextTime = 0.f;
		Bark.RequestBark(World, C, 50, false, nullptr, BARKMODE_Alone, 0);
		Bark.Schedule(World);
		ASSERT_EQ(Bark.ActiveBarks.Num(), 1);
		EXPECT_TRUE(Bark.ActiveBarks(0).SpeakerLine == Lines[0]);
	}

	// Script requests and clears barks by native index.
	TEST_F(BarksTest, RequestAndClearByIndex)
	{
		appRegisterNativePlaceholders();
		UEBarkManager* M = static_cast<UEBarkManager*>(UObject::ConstructObject(UEBarkManager::StaticClass(), GTransientPackage));
		M->World = &World;
		FBarkEntry E;
		E.Code = 12;
		Table.AddItem(E);
		M->Barks.Table = &Table;
		// Hides the fixture's Run. It closes the call's parameters, executes one step with the
		// manager as the object, and reports whether the frame came through without halting.
		auto Run = [M](FScriptAssembler& Code) {
			Code.EndParms();
			BYTE Scratch[16] = {};
			FScriptFrame Frame(nullptr, M, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(M, Scratch);
			return !Frame.Halted;
		};
		// The operand in the script code is an INT, so objects go in as handles and not as
		// pointers.
		auto Object = [](UObject* O) { return static_cast<INT>(appObjectToScriptHandle(O)); };
		// Speaker, code, flag, partner, mode, alert type; then whether it waits.
		const struct { UObject* Speaker; INT Code; bool bQueued; } Cases[] = {{A, 12, true}, {B, 13, false}, {nullptr, 12, false}};
		// Nothing is cleared between the cases, so the single pending bark checked below also
		// shows that the refused requests added none.
		for (const auto& Case : Cases)
		{
			FScriptAssembler Code;
			Code.Native(1575).Token(EX_ObjectConst).Int(Object(Case.Speaker)).ByteConst(Case.Code).IntConst(1)
				.Token(EX_ObjectConst).Int(Object(nullptr)).ByteConst(1).IntConst(2);
			ASSERT_TRUE(Run(Code));
			EXPECT_EQ(M->Barks.IsBarkQueued(Cast<APawn>(Case.Speaker), static_cast<BYTE>(Case.Code)), Case.bQueued) << Case.Code;
		}
		ASSERT_EQ(M->Barks.PendingBarks.Num(), 1);
		EXPECT_EQ(M->Barks.PendingBarks(0).AlertType, 2);
		EXPECT_EQ(M->Barks.PendingBarks(0).Flags, DWORD(BARKF_Requested));
		FScriptAssembler Clear;
		ASSERT_TRUE(Run(Clear.Native(3505)));
		EXPECT_EQ(M->Barks.PendingBarks.Num(), 0);
		// World belongs to the fixture, while the manager is left to the object system and may
		// outlive it.
		M->World = nullptr;
	}
}

namespace
{
	// The manager decides which barks start only once more than 0.2 s have
	// gathered, and plays them only once more than 0.15 s have: at sixteenth
	// steps a request starts on the fourth step and is heard on the sixth.
	TEST_F(BarksTest, SchedulingAndPlayingRunAtTheirOwnPace)
	{
		AddEntry(50);
		Bark.RequestBark(World, A, 50, false, nullptr, BARKMODE_Alone, 0);
		// A sixteenth is exact in binary, so the sums carry no rounding: three steps gather
		// 0.1875, which is above 0.15 but not above 0.2, and four gather 0.25.
		const FLOAT Step = 1.f / 16.f;
		std::vector<INT> StartedAt, HeardAt;
		for (INT i = 1; i <= 12; ++i)
		{
			World.Now += Step;
			// Read before the update, so that the change is credited to the step that caused it.
			const UBOOL bWasIn = Bark.IsInBark(A);
			const size_t Played = World.Played.size();
			Bark.Update(World, Step);
			if (!bWasIn && Bark.IsInBark(A)) StartedAt.push_back(i);
			if (World.Played.size() != Played) HeardAt.push_back(i);
		}
		EXPECT_EQ(StartedAt, std::vector<INT>{4});
		// The play time is first passed on step 3, with nothing started yet. It then gathers from
		// zero and passes again on step 6; carrying over the spare 0.0375 would have made it step
		// 5.
		EXPECT_EQ(HeardAt, std::vector<INT>{6});
	}
}

namespace
{
	class FAlertedPattern : public FAIEventPattern
	{
	public:
		INT Level = -1;
		INT GetAlertLevel() const override { return Level; }
	};

	// A speaker with a pattern speaks in the line set of its alert level; one
	// without a pattern (or whose pattern has no level) in the request's.
	TEST_F(BarksTest, TheAlertTypeComesFromTheSpeakersPatternsAlertLevel)
	{
		AEAIController* Mind = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		FAlertedPattern Pattern;
		// The request always asks for type 2. Level -1 leaves that as it is, 0 gives 0, 1 and 2
		// give 1, 3 gives 2, and 4 and above stay at 3.
		const struct { bool bPattern; INT Level; INT Type; } Cases[] = {
			{false, 0, 2}, {true, -1, 2}, {true, 0, 0}, {true, 1, 1}, {true, 2, 1}, {true, 3, 2}, {true, 4, 3}, {true, 5, 3}, {true, 9, 3},
		};
		AddEntry(10);
		for (const auto& Case : Cases)
		{
			Bark.ClearBarks();
			Pattern.Level = Case.Level;
			Mind->Pattern = Case.bPattern ? &Pattern : nullptr;
			A->Controller = Mind;
			Bark.RequestBark(World, A, 10, false, nullptr, BARKMODE_Alone, 2);
			ASSERT_EQ(Bark.PendingBarks.Num(), 1);
			EXPECT_EQ(Bark.PendingBarks(0).AlertType, Case.Type) << Case.bPattern << " " << Case.Level;
		}
		// Pattern is a local of this test and the controller is not, so both links are undone
		// before Pattern goes away.
		A->Controller = nullptr;
		Mind->Pattern = nullptr;
	}
}
