// Animation channels of a skeletal instance: starting sequences, the per-tick
// advance with fixed steps (positions, loops, tweens, stop frames, speed-driven
// rates), notify firing once per crossing, alpha tweens, and the plain mesh
// instance's answers.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
	// Records every firing with the channel and position it fired at.
	class UAnimTestNotify : public UAnimNotify
	{
		DECLARE_CLASS(UAnimTestNotify, UAnimNotify, 0, EngineTest)
	public:
		struct FFired
		{
			INT Channel;
			FLOAT Frame;
		};
		// The list is a function-local static, so it outlives every fixture and is shared by all
		// notify objects. SetUp clears it, or firings from an earlier test or table row would be
		// counted again.
		static std::vector<FFired>& Log()
		{
			static std::vector<FFired> L;
			return L;
		}
		void Notify(UObject* Instance, UObject* Owner) override
		{
			(void)Owner;
			// The cast is unchecked, so this notify may only sit on sequences played by a skeletal
			// instance.
			USkeletalMeshInstance* Inst = static_cast<USkeletalMeshInstance*>(Instance);
			// The position is read during the call, so it shows where the advance had put the
			// channel when it fired, not where the whole step ended. The tests rely on that to
			// tell the two apart.
			Log().push_back({ Inst->NotifyChannel, Inst->GetChannelFrame(Inst->NotifyChannel) });
		}
	};
	IMPLEMENT_CLASS(UAnimTestNotify)

	// Asks for the instance's replacement from inside its own advance, as a
	// notify that changes the owner's mesh does.
	class UAnimReplaceNotify : public UAnimNotify
	{
		DECLARE_CLASS(UAnimReplaceNotify, UAnimNotify, 0, EngineTest)
	public:
		// Starts at -1, which is neither 0 (at rest) nor 1 (advancing), so a notify that never ran
		// cannot pass for one that saw a status.
		INT SeenStatus = -1;
		void Notify(UObject* Instance, UObject* Owner) override
		{
			(void)Owner;
			UMeshInstance* Inst = static_cast<UMeshInstance*>(Instance);
			// The status has to be read before the next line overwrites it with the request for
			// replacement.
			SeenStatus = Inst->GetStatus();
			Inst->SetStatus(2);
		}
	};
	IMPLEMENT_CLASS(UAnimReplaceNotify)

	struct FEndLog : FAnimEventSink
	{
		std::vector<INT> Ended;
		// Keeps one entry per message in the order sent, so the size gives the number of ends and
		// the values tell which channels they came from.
		void NotifyAnimEnd(INT Channel) override { Ended.push_back(Channel); }
	};

	// "Walk": 10 frames at 10 frames a second, so the position moves 1.0 a
	// second at rate 1 and the last key sits at 0.9. "Idle": one frame.
	class AnimChannelTest : public ::testing::Test
	{
	protected:
		USkeletalMesh* Mesh = nullptr;
		UMeshAnimation* Set = nullptr;
		USkeletalMeshInstance* Inst = nullptr;
		FAnimOwner Owner;
		FEndLog Ends;
		FName Walk;

		// The framework runs this once per test, and the table tests call it again for each row.
		// It therefore has to rebuild the mesh, set and instance and empty both logs, because the
		// fixture object itself is not made anew between rows.
		void SetUp() override
		{
			// Names are made only once the name table is up.
			enginetest::StartObjectSystem();
			Walk = FName(TEXT("Walk"));
			Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Spine") });
			Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
			Set->Sequences(0).SeqRate = 10.f;
			FMeshAnimSeq& Idle = Set->Sequences(Set->Sequences.AddZeroed());
			// AddZeroed only hands out a zero-filled slot. The placement new runs the constructor
			// in it, so members whose default is not zero get their proper value.
			new (&Idle) FMeshAnimSeq();
			Idle.SeqName = FName(TEXT("Idle"));
			Idle.Words[1] = 1;
			Mesh->DefaultAnimation = Set;
			Inst = animtest::New<USkeletalMeshInstance>();
			Inst->SetMesh(Mesh);
			Inst->SetActor(Set);
			Owner.Velocity = FVector(0, 0, 0);
			Ends.Ended.clear();
			// Owner and Ends are members of the fixture, so these plain pointers stay good for the
			// whole test, also across repeated SetUp calls.
			Owner.Events = &Ends;
			Inst->AnimOwner = &Owner;
			UAnimTestNotify::Log().clear();
		}

		// Adds to sequence 0, Walk, of the current Set. A notify's index is the order of the
		// calls, and SetAnimPosition's answers are checked against that index. It has to be called
		// after SetUp, which replaces Set.
		UAnimTestNotify* AddNotify(FLOAT Time, DWORD Flags = 0)
		{
			UAnimTestNotify* N = animtest::New<UAnimTestNotify>();
			N->NotifyFlags = Flags;
			FSequenceNotify& E = Set->Sequences(0).Notifys(Set->Sequences(0).Notifys.AddZeroed());
			new (&E) FSequenceNotify();
			E.NotifyTime = Time;
			E.NotifyObject = N;
			return N;
		}

		// Makes one UpdateAnimation call per entry, so a row can tell several short steps from one
		// long step of the same total.
		void Advance(const std::vector<FLOAT>& Steps)
		{
			for (FLOAT Dt : Steps) Inst->UpdateAnimation(Dt);
		}
	};

	// Frame is the position after the last step, while Ends and Notifies are totals over all steps
	// of the row.
	struct FAdvanceCase
	{
		const char* Name;
		UBOOL bLoop;
		FLOAT Rate;
		std::vector<FLOAT> Steps;
		FLOAT Frame;
		INT Ends;
		INT Notifies;
	};

	// Positions worked by hand: a loop starts at 0.0001, a one-shot at 0.001;
	// a loop wraps to 0 as soon as it reaches its last key and keeps only the
	// time past 1.0; a one-shot stops at its last key. One notify at 0.5.
	TEST_F(AnimChannelTest, AdvanceMovesLoopsAndFiresOncePerCrossing)
	{
		// The 1.6 s jump goes from 0.0001 to 1.6001: it fires at 0.5, wraps once and fires again
		// on the way to 0.6001. With a notify at 0.5 each lap takes two passes, so 2.6 s uses its
		// four passes on two laps and stands at 0 with 0.6001 left; a further 0.1 s ends at 0.7001
		// with the third firing. After 3.4 s the rest is 1.4001, and 0.1 s more makes 1.5001: one
		// more wrap, two more firings, position 0.5001.
		const FAdvanceCase Cases[] = {
			{ "four quarter steps wrap once", 1, 1.f, { 0.25f, 0.25f, 0.25f, 0.25f }, 0.0001f, 1, 1 },
			{ "three seconds wrap three times", 1, 1.f, std::vector<FLOAT>(12, 0.25f), 0.0001f, 3, 3 },
			{ "one jump of 1.6 s crosses twice", 1, 1.f, { 1.6f }, 0.6001f, 1, 2 },
			{ "a long jump stops after four passes", 1, 1.f, { 2.6f }, 0.f, 2, 2 },
			// What four passes leave plays first on the next advance, so each
			// crossing fires once and the channel ends where the whole time takes it.
			{ "the long jump's rest waits for time to play", 1, 1.f, { 2.6f, 0.f }, 0.f, 2, 2 },
			{ "the long jump's rest plays next: three crossings", 1, 1.f, { 2.6f, 0.1f }, 0.7001f, 2, 3 },
			{ "3.4 s then 0.1 s: four crossings", 1, 1.f, { 3.4f, 0.1f }, 0.5001f, 3, 4 },
			{ "double rate", 1, 2.f, { 0.2f }, 0.4001f, 0, 0 },
			{ "one-shot ends at its last key", 0, 1.f, { 0.5f, 0.5f, 0.5f }, 0.9f, 1, 1 },
			{ "no time, no movement", 1, 1.f, { 0.f, 0.f }, 0.0001f, 0, 0 },
		};
		for (const FAdvanceCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			// Each row needs a fresh instance and a set without notifies, since AddNotify would
			// otherwise pile up one more at 0.5 per row.
			SetUp();
			AddNotify(0.5f);
			ASSERT_TRUE(Inst->PlayAnim(0, Walk, C.Rate, 0.f, C.bLoop, 0, 0, 0, 0));
			Advance(C.Steps);
			EXPECT_NEAR(Inst->GetChannelFrame(0), C.Frame, 1e-4f);
			EXPECT_EQ(static_cast<INT>(Ends.Ended.size()), C.Ends);
			EXPECT_EQ(static_cast<INT>(UAnimTestNotify::Log().size()), C.Notifies);
			// Each firing has to see the channel at 0.5, however long the step was. This holds
			// only if the advance halts at the notify's time, fires, and then goes on with the
			// remaining time.
			for (const UAnimTestNotify::FFired& F : UAnimTestNotify::Log()) EXPECT_NEAR(F.Frame, 0.5f, 1e-6f);
		}
	}

	// Ticks that each cover more laps than an advance plays cannot pile time
	// up: at most one tick's worth waits.
	TEST_F(AnimChannelTest, TimeLeftOverByLongTicksStaysBounded)
	{
		AddNotify(0.5f);
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		for (INT i = 0; i < 20; ++i)
		{
			// Five seconds ask for about five laps, but four passes with a notify at 0.5 cover
			// only two. If the surplus were simply added up, some three seconds more would wait
			// after each tick.
			Inst->UpdateAnimation(5.f);
			EXPECT_LE(Inst->Channels(0).CarryTime, 5.f);
		}
		EXPECT_GE(Inst->GetChannelFrame(0), 0.f);
		EXPECT_LT(Inst->GetChannelFrame(0), 1.f);
		// A one-shot keeps only its own surplus: a new start drops what the loop left.
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 0, 0, 0, 0, 0));
		// From the one-shot start 0.001 a step of 0.1 s gives 0.101. Time kept from the loop would
		// carry it on toward the last key at 0.9.
		Inst->UpdateAnimation(0.1f);
		EXPECT_NEAR(Inst->GetChannelFrame(0), 0.101f, 1e-5f);
	}

	// NotifyTimes are added in the order listed, so Want is an index into that list, or -1 when no
	// notify was passed.
	struct FPositionCase
	{
		const char* Name;
		std::vector<FLOAT> NotifyTimes;
		FLOAT From, To;
		INT Want;
	};

	TEST_F(AnimChannelTest, SetAnimPositionJumpsAndNamesTheNearestNotifyPassed)
	{
		// The span leaves out the old position and takes in the new one. Nearest is measured from
		// the old position: going from 0.2 to 0.5, the notify at 0.3 wins over the one at 0.4, so
		// the answer is index 1.
		const FPositionCase Cases[] = {
			{ "a notify at the new position counts", { 0.5f }, 0.2f, 0.5f, 0 },
			{ "a notify at the old position does not", { 0.2f }, 0.2f, 0.5f, -1 },
			{ "the nearer of two", { 0.4f, 0.3f }, 0.2f, 0.5f, 1 },
			{ "the earlier index on a tie", { 0.3f, 0.3f }, 0.2f, 0.5f, 0 },
			{ "none passed backwards", { 0.3f }, 0.5f, 0.2f, -1 },
		};
		for (const FPositionCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			SetUp();
			for (FLOAT T : C.NotifyTimes) AddNotify(T);
			// Started as a one-shot at rate 2, so that the looping flag found below must come from
			// SetAnimPosition, and the rate must have survived it.
			ASSERT_TRUE(Inst->PlayAnim(1, Walk, 2.f, 0.f, 0, 0, 0, 0, 0));
			// Written straight into the channel to set the old position without an advance, which
			// could fire notifies by itself.
			Inst->Channels(1).AnimFrame = C.From;
			EXPECT_EQ(Inst->SetAnimPosition(Walk, C.To, 1, 1), C.Want);
			const FAnimChannel& Ch = Inst->Channels(1);
			EXPECT_FLOAT_EQ(Ch.AnimFrame, C.To);
			// The last of ten keys sits at 9 / 10 = 0.9.
			EXPECT_FLOAT_EQ(Ch.AnimLast, 0.9f);
			EXPECT_TRUE(Ch.AnimFlags & ANIMF_Looping);
			// The rate is the start's: a jump does not play.
			EXPECT_FLOAT_EQ(Ch.AnimRate, 2.f);
			EXPECT_TRUE(UAnimTestNotify::Log().empty());
		}
		EXPECT_EQ(Inst->SetAnimPosition(Walk, 0.5f, -1, 0), -1);
		// 256 is the highest channel index taken, so -1 and 257 lie just outside the range on
		// either side. Neither makes a channel, which the count of three below depends on.
		EXPECT_EQ(Inst->SetAnimPosition(Walk, 0.5f, 257, 0), -1);
		EXPECT_EQ(Inst->SetAnimPosition(FName(TEXT("Swim")), 0.5f, 2, 0), -1);
		// The channel asked for is made even when the sequence is refused.
		EXPECT_EQ(Inst->Channels.Num(), 3);
		EXPECT_EQ(Inst->GetChannelSequence(2), FName(NAME_None));
	}

	// The fraction is first held to 0..1. Without fading the weight is fraction * scale: 0.25 * 2
	// = 0.5. With fading it is what is left of 1, or of Base when bFromFull is off, times scale:
	// (1 - 0.25) * 2 = 1.5, and (0.5 - 0.25) * 4 = 1. The result itself is not held: 1.5 becomes
	// 1, and (0.8 - 1) * 2 gives -0.4.
	TEST(AnimFadeWeight, ScalesTheHeldFractionOrWhatIsLeftOfIt)
	{
		struct FCase
		{
			UBOOL bFading, bFromFull;
			FLOAT Fraction, Base, Scale, Want;
		} Cases[] = {
			{ 1, 0, 1.5f, 0.8f, 2.f, -0.4f },
			{ 0, 1, -3.f, 0.8f, 2.f, 0.f },
			{ 0, 0, 0.25f, 9.f, 2.f, 0.5f },
			{ 1, 1, 0.25f, 9.f, 2.f, 1.5f },
			{ 1, 0, 0.25f, 0.5f, 4.f, 1.f },
		};
		for (const FCase& C : Cases)
			EXPECT_FLOAT_EQ(ComputeFadeWeight(C.bFading, C.bFromFull, C.Fraction, C.Base, C.Scale), C.Want) << C.Fraction;
	}

	TEST_F(AnimChannelTest, TheSolverWeightFadesOnceAnAdvanceAndThenLetsItsTargetsGo)
	{
		// The weight moves toward its target by 5 a second: 0.1 s gives 0.5, and a further 0.2 s
		// would give 1.5 but stops at 1.
		Inst->SolverWeightTarget = 1.f;
		Inst->UpdateAnimation(0.1f);
		EXPECT_FLOAT_EQ(Inst->SolverWeight, 0.5f);
		Inst->UpdateAnimation(0.2f);
		EXPECT_FLOAT_EQ(Inst->SolverWeight, 1.f);
		Inst->SolverTargetCount = 3;
		Inst->SolverWeightTarget = 0.f;
		Inst->UpdateAnimation(0.1f);
		EXPECT_FLOAT_EQ(Inst->SolverWeight, 0.5f);
		// At half weight the targets are still in use, so the count has to stay until the weight
		// has reached 0. Dropping it when the fade begins would leave the solver nothing to fade
		// from.
		EXPECT_EQ(Inst->SolverTargetCount, 3);
		Inst->UpdateAnimation(0.1f);
		EXPECT_EQ(Inst->SolverWeight, 0.f);
		EXPECT_EQ(Inst->SolverTargetCount, 0);
	}

	// UpperAlpha and UpperKind are put on channel 1, above the base channel; Want is the flags
	// answered for both channels together.
	struct FVisibleCase
	{
		const char* Name;
		FLOAT UpperAlpha;
		BYTE UpperKind;
		DWORD Want;
	};

	// Walk (flags 0x200 and 0x800) on the base channel, Idle (0x400, 0x1000
	// and 0x2000) above it at a weight.
	TEST_F(AnimChannelTest, SequenceRecordsAndTheFlagsTheVisibleChannelsShow)
	{
		const FName Idle(TEXT("Idle"));
		// This reference points into the Sequences array, so no sequence may be added while it is
		// in use. AddNotify only grows the list inside the record.
		FMeshAnimSeq& WalkSeq = Set->Sequences(0);
		WalkSeq.SeqFlags = 0x200 | 0x800;
		WalkSeq.SeqGroups.AddItem(FName(TEXT("Move")));
		Set->Sequences(1).SeqFlags = 0x400 | 0x1000 | 0x2000;
		AddNotify(0.5f);
		WalkSeq.Notifys(0).NotifyFunction = FName(TEXT("Step"));
		// Two empty tracks are enough here, since only their number is asked for.
		Set->Motions(0).AnimTracks.AddItem(AnalogTrack());
		Set->Motions(0).AnimTracks.AddItem(AnalogTrack());

		FMeshAnimSeq* Rec = Inst->FindSequence(Walk);
		ASSERT_NE(Rec, nullptr);
		EXPECT_EQ(Inst->GetSequenceName(Rec), Walk);
		EXPECT_EQ(Inst->GetSequenceFlags(Rec), 0xA00u);
		EXPECT_EQ(Inst->GetSequenceGroup(Rec), FName(TEXT("Move")));
		EXPECT_EQ(Inst->GetNotifyName(Rec, 0), FName(TEXT("Step")));
		EXPECT_EQ(enginetest::Narrow(Inst->GetNotifyText(Rec, 0)), "Step");
		// The sequence has one notify, so index 1 is just past the end and -1 just before the
		// start. Both get an empty answer instead of a read outside the list.
		EXPECT_EQ(Inst->GetNotifyName(Rec, 1), FName(NAME_None));
		EXPECT_EQ(enginetest::Narrow(Inst->GetNotifyText(Rec, -1)), "");
		EXPECT_EQ(Inst->GetSequenceName(nullptr), FName(NAME_None));
		EXPECT_EQ(Inst->GetSequenceGroup(Inst->FindSequence(Idle)), FName(NAME_None));
		EXPECT_EQ(Inst->GetSequenceTrackCount(Walk), 2);
		EXPECT_EQ(Inst->GetSequenceTrackCount(FName(TEXT("Swim"))), 0);
		EXPECT_EQ(Inst->GetSequenceCategory(Walk), 1);
		EXPECT_EQ(Inst->GetSequenceCategory(Idle), 2);
		EXPECT_EQ(Inst->GetSequenceCategory(FName(NAME_None)), 0);

		// Only bits 0x200 (Walk) and 0x400 (Idle) are answered. At weight 0 Idle adds nothing, at
		// 0.5 both show as 0x600, and at 1 with kind 0 Idle covers Walk and leaves 0x400. With
		// kind 2 even full weight keeps the base in view.
		const FVisibleCase Cases[] = {
			{ "upper channel weightless", 0.f, 0, 0x200 },
			{ "upper channel half seen", 0.5f, 0, 0x600 },
			{ "upper channel hides the base", 1.f, 0, 0x400 },
			{ "a full layer that hides nothing", 1.f, 2, 0x600 },
		};
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		ASSERT_TRUE(Inst->PlayAnim(1, Idle, 1.f, 0.f, 1, 0, 0, 0, 0));
		for (const FVisibleCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			Inst->Channels(1).BlendAlpha = C.UpperAlpha;
			Inst->Channels(1).ChannelKind = C.UpperKind;
			EXPECT_EQ(Inst->GetVisibleSeqFlags600(), C.Want);
		}
		// Of the two sequences only Idle carries 0x2000, and neither carries 0x4000.
		EXPECT_EQ(Inst->GetVisibleSeqFlag2000(), 0x2000u);
		EXPECT_EQ(Inst->GetVisibleSeqFlag4000(), 0u);
	}

	TEST_F(AnimChannelTest, OneShotKeepsTheTimePastItsEnd)
	{
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 0, 0, 0, 0, 0));
		EXPECT_FALSE(Inst->IsAnimAtEnd(0));
		// One second from 0.001 would reach 1.001. The channel stops at 0.9, and the 0.101 s it
		// could not use goes to CarryTime.
		Inst->UpdateAnimation(1.f);
		const FAnimChannel& Ch = Inst->Channels(0);
		EXPECT_FLOAT_EQ(Ch.AnimFrame, 0.9f);
		// The rate drops to 0 at the end, which is why the channel no longer counts as animating
		// though it still holds its sequence.
		EXPECT_EQ(Ch.AnimRate, 0.f);
		EXPECT_NEAR(Ch.CarryTime, 0.101f, 1e-5f);
		EXPECT_TRUE(Inst->IsAnimAtEnd(0));
		EXPECT_FALSE(Inst->IsAnimating(0));
		EXPECT_EQ(Inst->EndedChannel, 0);
		EXPECT_EQ(Ends.Ended, std::vector<INT>{ 0 });
	}

	// A position set from outside past the end does not move: the advance
	// must not divide the time by a step of zero length.
	TEST_F(AnimChannelTest, AStepThatDoesNotMoveCarriesNoTime)
	{
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 0, 0, 0, 0, 0));
		// 0.95 lies beyond the last key at 0.9. The next advance only brings the position back to
		// 0.9, and the 0.25 s that passed must not turn up as carried time.
		Inst->SetAnimFrame(0, 0.95f, 1);
		Inst->UpdateAnimation(0.25f);
		const FAnimChannel& Ch = Inst->Channels(0);
		EXPECT_FLOAT_EQ(Ch.AnimFrame, 0.9f);
		EXPECT_TRUE(std::isfinite(Ch.CarryTime));
		EXPECT_EQ(Ch.CarryTime, 0.f);
	}

	TEST_F(AnimChannelTest, NotifiesBeforeTheOneShotStartFireOnTheFirstStep)
	{
		AddNotify(0.0005f);
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 0, 0, 0, 0, 0));
		Inst->UpdateAnimation(0.1f);
		ASSERT_EQ(UAnimTestNotify::Log().size(), 1u);
		// The notify at 0.0005 lies behind the one-shot start of 0.001. It is not lost but fires
		// 0.0001 after the start, at 0.0011, so the position never moves back to reach it.
		EXPECT_NEAR(UAnimTestNotify::Log()[0].Frame, 0.0011f, 1e-7f);
	}

	// Both counts are running totals, the first after 0.5 s and the second after 0.75 s in all.
	struct FDirectionCase
	{
		const char* Name;
		UBOOL bBackward;
		DWORD NotifyFlags;
		INT FiredAfterHalf, FiredAfterThreeQuarters;
	};

	// The notify at 0.3 sits at 0.9 - 0.3 = 0.6 on a channel playing backwards.
	TEST_F(AnimChannelTest, NotifyTimesAndFlagsFollowTheDirection)
	{
		// The two steps end at 0.5001 and 0.7501. A time of 0.3 is passed by the first, the
		// mirrored 0.6 only by the second. Flag 0x1 silences a notify on a channel playing
		// backwards and 0x2 on one playing forwards.
		const FDirectionCase Cases[] = {
			{ "forwards", 0, 0, 1, 1 },
			{ "backwards, mirrored", 1, 0, 0, 1 },
			{ "forwards-only notify played backwards", 1, 0x1, 0, 0 },
			{ "backwards-only notify played forwards", 0, 0x2, 0, 0 },
			{ "backwards-only notify played backwards", 1, 0x2, 0, 1 },
		};
		for (const FDirectionCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			SetUp();
			AddNotify(0.3f, C.NotifyFlags);
			ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, C.bBackward, 0, 0, 0));
			Inst->UpdateAnimation(0.5f);
			EXPECT_EQ(static_cast<INT>(UAnimTestNotify::Log().size()), C.FiredAfterHalf);
			Inst->UpdateAnimation(0.25f);
			EXPECT_EQ(static_cast<INT>(UAnimTestNotify::Log().size()), C.FiredAfterThreeQuarters);
		}
	}

	TEST_F(AnimChannelTest, NotifiesAreSilencedByTheChannelSwitchAndByZeroWeight)
	{
		AddNotify(0.3f);
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		// Channel 0 is silenced by its switch and channel 1 by its weight of 0, so both pass 0.3
		// in the next advance without a firing.
		ASSERT_TRUE(Inst->EnableChannelNotify(0, 0));
		ASSERT_TRUE(Inst->PlayAnim(1, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->Channels(1).BlendAlpha = 0.f;
		Inst->UpdateAnimation(0.5f);
		EXPECT_TRUE(UAnimTestNotify::Log().empty());
		EXPECT_TRUE(Ends.Ended.empty());
		// Past the end and round to 0.4001: the wrap is sent, the notify at 0.3 fires on the new lap.
		Inst->Channels(1).BlendAlpha = 0.25f;
		Inst->UpdateAnimation(0.9f);
		ASSERT_EQ(UAnimTestNotify::Log().size(), 1u);
		EXPECT_EQ(UAnimTestNotify::Log()[0].Channel, 1);
		// Channel 0 wraps in the same step, but with its switch off it sends no end either, so
		// channel 1 stands alone in the list.
		EXPECT_EQ(Ends.Ended, std::vector<INT>{ 1 });
	}

	TEST_F(AnimChannelTest, TweenInClimbsToZeroThenPlays)
	{
		// Tween 0.5 s over 10 frames: from -0.1 at 0.2 a second.
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.5f, 1, 0, 0, 0, 0));
		EXPECT_FLOAT_EQ(Inst->GetChannelFrame(0), -0.1f);
		Inst->UpdateAnimation(0.25f);
		EXPECT_NEAR(Inst->GetChannelFrame(0), -0.05f, 1e-6f);
		EXPECT_TRUE(Inst->IsTweening(0));
		Inst->UpdateAnimation(0.25f);
		EXPECT_NEAR(Inst->GetChannelFrame(0), 0.f, 1e-6f);
		// The tween's 0.2 a second no longer applies once 0 is reached. This step plays at the
		// full 1.0 a second and covers 0.25, where the tween would have made 0.05.
		Inst->UpdateAnimation(0.25f);
		EXPECT_NEAR(Inst->GetChannelFrame(0), 0.25f, 1e-6f);
		EXPECT_TRUE(Ends.Ended.empty());
	}

	struct FRateCase
	{
		FLOAT Rate;
		FVector Velocity;
		FLOAT Frame;
	};

	TEST_F(AnimChannelTest, SpeedDrivenRatesFollowTheOwnerAndNeverStall)
	{
		// A negative rate is multiplied by the owner's speed. 0.01 * 100 gives 1.0, a whole lap
		// back to 0.0001; 0.004 * 100 gives 0.4. With the owner standing still the product is 0,
		// and a lowest rate of 0.3 takes its place.
		const FRateCase Cases[] = {
			{ -1.f, FVector(0, 0, 0), 0.3001f },
			{ -0.01f, FVector(100, 0, 0), 0.0001f },
			{ -0.004f, FVector(0, 100, 0), 0.4001f },
		};
		for (const FRateCase& C : Cases)
		{
			SetUp();
			// SetUp sets the velocity to zero, so the row's value has to be written after it.
			Owner.Velocity = C.Velocity;
			ASSERT_TRUE(Inst->PlayAnim(0, Walk, C.Rate, 0.f, 1, 0, 0, 0, 0));
			Inst->UpdateAnimation(1.f);
			EXPECT_NEAR(Inst->GetChannelFrame(0), C.Frame, 1e-4f) << C.Rate;
		}
	}

	TEST_F(AnimChannelTest, StopFrameFreezesOnlyWhenReachedFromBelow)
	{
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->SetStopFrame(0, 0.4f);
		Inst->UpdateAnimation(0.5f);
		EXPECT_FLOAT_EQ(Inst->GetChannelFrame(0), 0.4f);
		Inst->UpdateAnimation(0.5f);
		EXPECT_FLOAT_EQ(Inst->GetChannelFrame(0), 0.4f);

		SetUp();
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->UpdateAnimation(0.5f);
		// The channel is already at 0.5001, above the stop frame of 0.2, so the stop does not take
		// hold and the position runs on to 0.7501.
		Inst->SetStopFrame(0, 0.2f);
		Inst->UpdateAnimation(0.25f);
		EXPECT_NEAR(Inst->GetChannelFrame(0), 0.7501f, 1e-5f);
	}

	TEST_F(AnimChannelTest, AlphaTweenMovesTheWeightByTheShareOfTimeLeft)
	{
		ASSERT_TRUE(Inst->PlayAnim(1, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->Channels(1).BlendAlpha = 0.f;
		Inst->SetChannelTween(1, 1.f, 0.5f, 1);
		// With 0 as the last argument a tween already running is left alone, so the target stays 1
		// and the time 0.5 s.
		Inst->SetChannelTween(1, 0.2f, 9.f, 0);
		EXPECT_FLOAT_EQ(Inst->GetAlphaTweenTarget(1), 1.f);
		// 0.125 s of the 0.5 s is a quarter, so the weight covers a quarter of the way from 0 to
		// 1.
		Inst->UpdateAnimation(0.125f);
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(1), 0.25f);
		Inst->UpdateAnimation(0.125f);
		// A third of the remaining 0.75: 0.5.
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(1), 0.5f);
		// Exactly the time left, so the share is 1 and the weight lands on its target. The advance
		// then clears the tween time and flag.
		Inst->UpdateAnimation(0.25f);
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(1), 1.f);
		EXPECT_EQ(Inst->GetAlphaTweenTime(1), 0.f);
		EXPECT_FALSE(Inst->Channels(1).AnimFlags & ANIMF_AlphaTween);
	}

	struct FStartCase
	{
		const char* Name;
		FName Sequence;
		FLOAT Rate, TweenTime;
		UBOOL bLoop;
		FLOAT Frame, AnimRate, AnimLast, TweenRate;
	};

	TEST_F(AnimChannelTest, StartsSetPositionRateAndTween)
	{
		const FName Idle(TEXT("Idle"));
		// A tween starts one frame before 0, at -1 / 10 = -0.1, and its rate is that distance over
		// the time: 0.1 / 0.5 = 0.2 and 0.1 / 0.25 = 0.4. A pose has rate 0 and its last key at 0.
		// For the one-frame Idle the frame before 0 is -1; although no tween was asked for, it
		// climbs at 10 a second, and the rate asked for is dropped to 0.
		const FStartCase Cases[] = {
			{ "one-shot", Walk, 2.f, 0.f, 0, 0.001f, 2.f, 0.9f, 0.f },
			{ "one-shot with tween", Walk, 1.f, 0.5f, 0, -0.1f, 1.f, 0.9f, 0.2f },
			{ "pose", Walk, 0.f, 0.f, 0, 0.f, 0.f, 0.f, 0.f },
			{ "pose with tween", Walk, 0.f, 0.25f, 0, -0.1f, 0.f, 0.f, 0.4f },
			{ "loop", Walk, 1.f, 0.f, 1, 0.0001f, 1.f, 0.9f, 0.f },
			{ "loop following the last rate", Walk, 1.f, -1.f, 1, -0.1f, 1.f, 0.9f, 4.f },
			{ "one-frame sequence", Idle, 1.f, 0.f, 0, -1.f, 0.f, 0.f, 10.f },
		};
		for (const FStartCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			SetUp();
			ASSERT_TRUE(Inst->PlayAnim(0, C.Sequence, C.Rate, C.TweenTime, C.bLoop, 0, 0, 0, 0));
			const FAnimChannel& Ch = Inst->Channels(0);
			EXPECT_FLOAT_EQ(Ch.AnimFrame, C.Frame);
			EXPECT_FLOAT_EQ(Ch.AnimRate, C.AnimRate);
			EXPECT_FLOAT_EQ(Ch.AnimLast, C.AnimLast);
			EXPECT_FLOAT_EQ(Ch.TweenRate, C.TweenRate);
			EXPECT_EQ((Ch.AnimFlags & ANIMF_Looping) != 0, C.bLoop != 0);
			EXPECT_EQ(Ch.StopFrame, ANIM_NoStopFrame);
			EXPECT_EQ(Ch.AnimSetIndex, 0);
		}
	}

	TEST_F(AnimChannelTest, StartsAreRefusedForBadChannelsSequencesAndRates)
	{
		EXPECT_FALSE(Inst->PlayAnim(-1, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		EXPECT_FALSE(Inst->PlayAnim(257, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		EXPECT_FALSE(Inst->PlayAnim(0, FName(TEXT("Swim")), 1.f, 0.f, 1, 0, 0, 0, 0));
		// A negative rate is taken for loops only; the same rate on a one-shot is refused.
		EXPECT_FALSE(Inst->PlayAnim(0, Walk, -1.f, 0.f, 0, 0, 0, 0, 0));
		EXPECT_TRUE(Inst->PlayAnim(256, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		// Starting channel 256 makes all channels below it too, 257 in all, which is the most an
		// instance can have.
		EXPECT_EQ(Inst->Channels.Num(), 257);
		Inst->SetActor(nullptr);
		// The mesh still names Set as its default, yet with no set on the instance there is
		// nothing to start from.
		EXPECT_FALSE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
	}

	TEST_F(AnimChannelTest, ALoopTurnedRoundMirrorsAboutItsFullLength)
	{
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->UpdateAnimation(0.25f);
		// The direction changes, so the place is mirrored about 1.0, the length of the whole loop:
		// 0.2501 becomes 0.7499. Mirroring about the last key at 0.9 would give 0.6499 and shift
		// the pose.
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 1.f, 0.f, 1, 1, 1, 0, 0));
		EXPECT_NEAR(Inst->GetChannelFrame(0), 1.f - 0.2501f, 1e-6f);
		EXPECT_TRUE(Inst->IsReversed(0));
		// The same loop again only changes its rate and keeps its place.
		ASSERT_TRUE(Inst->PlayAnim(0, Walk, 2.f, 0.f, 1, 1, 0, 0, 0));
		EXPECT_NEAR(Inst->GetChannelFrame(0), 1.f - 0.2501f, 1e-6f);
		EXPECT_FLOAT_EQ(Inst->GetChannelRate(0), 2.f);
	}

	TEST_F(AnimChannelTest, ChannelSettersAndQueriesOnBadIndices)
	{
		EXPECT_FALSE(Inst->EnsureChannel(257));
		EXPECT_FALSE(Inst->SetBlendParams(0, 0.5f, 0.f, 0.f, FName(TEXT("Spine"))));
		// SetBlendParams stores the weight as given, here 1.5, but holds the fade length 3 to 1.
		// SetBlendAlpha further down does hold the weight, so 3 becomes 1. Channel 0 is refused
		// blend parameters altogether.
		ASSERT_TRUE(Inst->SetBlendParams(2, 1.5f, 3.f, 0.5f, FName(TEXT("Spine"))));
		const FAnimChannel& Ch = Inst->Channels(2);
		EXPECT_FLOAT_EQ(Ch.BlendAlpha, 1.5f);
		EXPECT_FLOAT_EQ(Ch.BlendInLength, 1.f);
		EXPECT_FLOAT_EQ(Ch.BlendParamC, 0.5f);
		EXPECT_EQ(Ch.StartBone, 1);
		Inst->SetBlendAlpha(2, 3.f);
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(2), 1.f);
		Inst->StepBlendAlpha(2, 0.f, 0.3f);
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(2), 0.7f);
		// One step of 0.3 down from 0.7 would reach 0.4, past the target of 0.5, so it stops at
		// the target.
		Inst->StepBlendAlpha(2, 0.5f, 0.3f);
		EXPECT_FLOAT_EQ(Inst->GetBlendAlpha(2), 0.5f);
		// Channels made to reach an index are empty: not animating, no sequence.
		EXPECT_FALSE(Inst->IsAnimating(1));
		EXPECT_EQ(Inst->GetChannelSequence(1), FName(NAME_None));
		EXPECT_EQ(Inst->GetChannelFrameCount(99), 0.f);
		// For a missing channel the rate answers -1 while the frame count answers 0, so callers
		// cannot test both the same way.
		EXPECT_EQ(Inst->GetChannelSeqRate(-1), -1.f);
		EXPECT_FALSE(Inst->IsPastFrame(5, 0.f));
		EXPECT_FALSE(Inst->StopLooping(7));
	}

	TEST_F(AnimChannelTest, AnInstanceReplacedDuringItsAdvanceIsDeletedWhenTheAdvanceEnds)
	{
		// The advance deletes this instance, so the test uses one of its own rather than the
		// fixture's Inst.
		USkeletalMeshInstance* Probed = animtest::New<USkeletalMeshInstance>();
		Probed->SetMesh(Mesh);
		Probed->SetActor(Set);
		UAnimReplaceNotify* N = animtest::New<UAnimReplaceNotify>();
		FSequenceNotify& E = Set->Sequences(0).Notifys(Set->Sequences(0).Notifys.AddZeroed());
		new (&E) FSequenceNotify();
		E.NotifyTime = 0.3f;
		E.NotifyObject = N;
		ASSERT_TRUE(Probed->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		Probed->AnimOwner = &Owner;
		Probed->UpdateAnimation(0.1f);
		EXPECT_EQ(Probed->GetStatus(), 0);
		// The slot is noted while Probed is alive, because the pointer may not be followed after
		// the next advance. The check that follows makes sure the slot really held Probed, so
		// finding it empty later means something.
		const INT Slot = Probed->GetIndex();
		ASSERT_EQ(UObject::GetIndexedObject(Slot), Probed);
		Probed->UpdateAnimation(0.5f);
		// The notify belongs to the sequence and not to the instance, so it can still be read
		// after the deletion.
		EXPECT_EQ(N->SeenStatus, 1);
		// Gone from the object table once the advance has returned.
		EXPECT_EQ(UObject::GetIndexedObject(Slot), nullptr);
	}

	TEST_F(AnimChannelTest, LinkedSetsAreCountedIndexedAndSearchedInOrder)
	{
		EXPECT_EQ(Inst->GetAnimCount(), 2);
		UMeshAnimation* Extra = animtest::OneSequenceSet(FName(TEXT("Crouch")), {}, {}, 1.f, 4, 0);
		Extra->Sequences(0).SeqGroups.AddItem(FName(TEXT("Low")));
		EXPECT_TRUE(Inst->LinkAnimSet(Extra));
		// Linking the same set again, or none, reports success and adds nothing, so the instance
		// still holds two sets.
		EXPECT_TRUE(Inst->LinkAnimSet(Extra));
		EXPECT_TRUE(Inst->LinkAnimSet(nullptr));
		EXPECT_EQ(Inst->AnimSets.Num(), 2);
		EXPECT_EQ(Inst->GetAnimCount(), 3);
		EXPECT_EQ(Inst->FindAnimObject(FName(TEXT("Crouch"))), Extra);
		// Indexed records come from the base channel's set, else the mesh's own.
		ASSERT_NE(Inst->GetAnimIndexed(1), nullptr);
		EXPECT_EQ(Inst->GetAnimIndexed(1)->SeqName, FName(TEXT("Idle")));
		// The count above covers all linked sets (2 + 1 = 3), but the index reaches into one set
		// only. Index 2 is therefore empty although three sequences are counted.
		EXPECT_EQ(Inst->GetAnimIndexed(2), nullptr);
		EXPECT_EQ(Inst->GetAnimIndexed(-1), nullptr);
		// Crouch comes from the second set, which thereby becomes the base channel's set. Index 0
		// now names Crouch, and index 1 is past that set's single record.
		ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Crouch")), 1.f, 0.f, 1, 0, 0, 0, 0));
		EXPECT_EQ(Inst->Channels(0).AnimSetIndex, 1);
		ASSERT_NE(Inst->GetAnimIndexed(0), nullptr);
		EXPECT_EQ(Inst->GetAnimIndexed(0)->SeqName, FName(TEXT("Crouch")));
		EXPECT_EQ(Inst->GetAnimIndexed(1), nullptr);
		FMeshAnimSeq* Record = Inst->GetChannelSequenceRecord(0);
		ASSERT_NE(Record, nullptr);
		EXPECT_TRUE(Inst->IsSequenceInGroup(Record, FName(TEXT("Low"))));
		EXPECT_FALSE(Inst->IsSequenceInGroup(Record, FName(TEXT("High"))));
		EXPECT_FALSE(Inst->IsSequenceInGroup(nullptr, FName(TEXT("Low"))));
		EXPECT_EQ(Inst->GetChannelSequenceRecord(3), nullptr);
	}

	TEST(MeshInstanceTest, APlainInstanceAnswersNothing)
	{
		enginetest::StartObjectSystem();
		UMeshInstance* Plain = animtest::New<UMeshInstance>();
		const FName Walk(TEXT("Walk"));
		EXPECT_EQ(Plain->UpdateAnimation(0.1f), 0);
		EXPECT_FALSE(Plain->PlayAnim(0, Walk, 1.f, 0.f, 1, 0, 0, 0, 0));
		EXPECT_FALSE(Plain->IsAnimating(0));
		EXPECT_FALSE(Plain->IsAnimAtEnd(0));
		EXPECT_EQ(Plain->GetChannelSequence(0), FName(NAME_None));
		EXPECT_EQ(Plain->GetChannelFrame(0), 0.f);
		EXPECT_EQ(Plain->GetSequenceRate(nullptr), 15.f);
		EXPECT_EQ(Plain->GetActor(), nullptr);
		EXPECT_EQ(Plain->GetAnimCount(), 0);
		EXPECT_EQ(Plain->GetAnimIndexed(0), nullptr);
		// The plain instance answers 0 here, not the -1 by which a skeletal instance reports a
		// refusal or that no notify was passed.
		EXPECT_EQ(Plain->SetAnimPosition(Walk, 0.5f, 0, 0), 0);
		EXPECT_EQ(Plain->GetNotifyChannel(), 0);
		EXPECT_EQ(Plain->GetSequenceName(nullptr), FName(NAME_None));
		EXPECT_EQ(Plain->GetSequenceFlags(nullptr), 0u);
		EXPECT_EQ(enginetest::Narrow(Plain->GetNotifyText(nullptr, 0)), "");
	}
}
