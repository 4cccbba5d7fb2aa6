// Limb IK: a leg reaching a step, the solver's reach rules on one limb, and
// the records' switches and fades.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// One leg: hip, knee and foot, the knee bent forward as an animation leaves it.
	struct FLeg
	{
		FVector Hip, Knee, Foot;
	};

	// Holds one mesh instance with an actor and an owner record. Tests either call the solver on a
	// record directly and read the angles it leaves in the instance, or go through the tick and
	// the pose build.
	class LimbIkTest : public ::testing::Test
	{
	protected:
		USkeletalMeshInstance* Inst = nullptr;
		UMeshAnimation* Holder = nullptr;
		FAnimOwner Owner;

		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Inst = animtest::New<USkeletalMeshInstance>();
			Holder = animtest::New<UMeshAnimation>();
			// The solver turns nothing on an instance without an actor, so an object is set here
			// even though the tests never use it as one.
			Inst->SetActor(Holder);
			Inst->AnimOwner = &Owner;
		}

		// Poses the legs into the bone frames (three bones each) and makes a
		// record for each, switched on at once.
		void PoseLegs(const std::vector<FLeg>& Legs)
		{
			// Only the frames are emptied. Records pile up over calls, so a test that poses again
			// must empty IKTargets first, or index 0 is still the old record.
			Inst->BoneFrames.Empty();
			for (const FLeg& L : Legs)
			{
				const INT First = Inst->BoneFrames.Num();
				for (const FVector& At : { L.Hip, L.Knee, L.Foot }) Inst->BoneFrames.AddItem(FCoords(At));
				const INT Index = Inst->AddIKTarget();
				ASSERT_GE(Index, 0);
				FIKTarget& T = Inst->IKTargets(Index);
				// Each link holds a bone and the length to the next bone in the chain; the last
				// bone has nothing after it and gets 0.
				T.IKChain.AddItem(FBlendChainLink{ First, (L.Knee - L.Hip).Size() });
				T.IKChain.AddItem(FBlendChainLink{ First + 1, (L.Foot - L.Knee).Size() });
				T.IKChain.AddItem(FBlendChainLink{ First + 2, 0.f });
				T.SetSwitch(1, Index, 0.f);
			}
			// A switch only takes effect in a tick. Without this one the records would stay
			// inactive and the solver would leave the limb alone.
			Inst->TickLimbIk(0.f);
		}

		// Where the solution puts the knee and the foot: the upper bone turned
		// about the root, the lower bone's animated direction turned by its own turn.
		void Solved(const FLeg& L, FVector& Knee, FVector& Foot)
		{
			Knee = L.Hip + (L.Knee - L.Hip).RotateAroundAxis(Inst->IKBendAngle, Inst->IKUpperAxis);
			Foot = Knee + (L.Foot - L.Knee).RotateAroundAxis(Inst->IKLowerAngle, Inst->IKLowerAxis);
		}

		// The angles and axes live in the instance and outlast a solve, so a refused limb has to
		// reset them. The comparison is exact because the reset values are plain constants.
		void ExpectNoTurn(const char* Why)
		{
			EXPECT_EQ(Inst->IKBendAngle, 0.f) << Why;
			EXPECT_EQ(Inst->IKLowerAngle, 0.f) << Why;
			EXPECT_EQ(Inst->IKUpperAxis, FVector(1, 0, 0)) << Why;
			EXPECT_EQ(Inst->IKLowerAxis, FVector(1, 0, 0)) << Why;
		}
	};
}

TEST_F(LimbIkTest, FeetStayOnTheGroundAndOnATenUnitStep)
{
	// The left foot stands on the floor, the right one on a step 10 units up.
	const FLeg Left{ FVector(0, 10, 90), FVector(8, 10, 45), FVector(0, 10, 0) };
	const FLeg Right{ FVector(0, -10, 90), FVector(8, -10, 45), FVector(0, -10, 0) };
	PoseLegs({ Left, Right });
	// The target rises from Z 0 to 10, which cuts the way from hip to foot from 90 to 80. The
	// bones add up to about 91.4, so the knee has to bend further.
	Inst->IKTargets(1).IKHeightOffset = 10.f;
	struct FCase
	{
		INT Record;
		FLeg Leg;
		FVector WantFoot;
	} Cases[] = {
		{ 0, Left, FVector(0, 10, 0) },
		{ 1, Right, FVector(0, -10, 10) },
	};
	for (const FCase& C : Cases)
	{
		// Each solve overwrites the last solution in the instance, so the checks for one leg must
		// come before the next leg is solved.
		Inst->SolveLimbIK(Inst->IKTargets(C.Record), LIMBIK_Foot);
		FVector Knee, Foot;
		Solved(C.Leg, Knee, Foot);
		EXPECT_TRUE(animtest::Near(Foot, C.WantFoot, 0.05f)) << C.Record << ": " << Foot.X << " " << Foot.Y << " " << Foot.Z;
		EXPECT_TRUE(animtest::Near(Inst->IKEndPos, C.WantFoot, 1e-4f)) << C.Record;
		// The knee rebuilt from the angle and axis must agree with the position the solver worked
		// out; otherwise the turn and the point would describe different poses.
		EXPECT_TRUE(animtest::Near(Knee, Inst->IKMiddlePos, 0.05f)) << C.Record;
		// A turn about the hip cannot change the bone's length, about 45.7 here.
		EXPECT_NEAR((Knee - C.Leg.Hip).Size(), (C.Leg.Knee - C.Leg.Hip).Size(), 1e-3f) << C.Record;
		// The knee still bends forward, and stays in the leg's plane.
		EXPECT_GT(Knee.X, 0.f) << C.Record;
		EXPECT_NEAR(Knee.Y, C.Leg.Hip.Y, 1e-3f) << C.Record;
	}
	// The raised knee comes up and forward: the step is taken by bending, not by stretching the leg.
	Inst->SolveLimbIK(Inst->IKTargets(1), LIMBIK_Foot);
	FVector Knee, Foot;
	Solved(Right, Knee, Foot);
	EXPECT_GT(Knee.X, Right.Knee.X);
}

TEST_F(LimbIkTest, TheSolverKeepsToTheLimbsReach)
{
	// Bones of 45 and 45, straight down from a hip at 90.
	const FLeg Leg{ FVector(0, 0, 90), FVector(1, 0, 45), FVector(0, 0, 0) };
	struct FCase
	{
		const char* Name;
		INT Mode;
		FVector Offset;
		FLOAT HeightOffset;
		// With 0 the solver keeps its own margin of 0.1 from full stretch.
		FLOAT Slack;
		FLOAT Weight;
		// Expected: the target used, or no turn at all.
		UBOOL bTurns;
		FVector WantEnd;
		// Below zero, WantEnd is compared instead. Zero expects the reach less 0.1, and a positive
		// value expects the reach less that slack.
		FLOAT WantReach;
	} Cases[] = {
		{ "a foot lifted above the hip stops 5 below it", LIMBIK_Foot, FVector(0, 0, 0), 200.f, 0.f, 1.f, 1, FVector(0, 0, 85), -1.f },
		{ "half weight aims half way", LIMBIK_HandOrHips, FVector(20, 0, 30), 0.f, 0.f, 0.5f, 1, FVector(10, 0, 15), -1.f },
		{ "an offset target out of reach comes onto the reach less 0.1", LIMBIK_HandOrHips, FVector(300, 0, 0), 0.f, 0.f, 1.f, 1,
			FVector(0, 0, 0), 0.f },
		{ "an offset target out of reach comes onto the reach less the slack", LIMBIK_HandOrHips, FVector(300, 0, 0), 0.f, 4.f, 1.f, 1,
			FVector(0, 0, 0), 4.f },
		{ "a target on the hip has no bend", LIMBIK_HandOrHips, FVector(0, 0, 90), 0.f, 0.f, 1.f, 0, FVector(0, 0, 0), -1.f },
	};
	PoseLegs({ Leg });
	// About 90.02, so the target 300 units out must be pulled in to about 89.92 from the hip, or
	// to 86.02 with a slack of 4.
	const FLOAT Length = (Leg.Knee - Leg.Hip).Size() + (Leg.Foot - Leg.Knee).Size();
	for (const FCase& C : Cases)
	{
		// All the cases share this one record, so each sets every field that another case may have
		// changed.
		FIKTarget& T = Inst->IKTargets(0);
		T.IKOffset = C.Offset;
		T.IKHeightOffset = C.HeightOffset;
		T.IKSlack = C.Slack;
		// Written straight into the fade. No tick runs in this loop, so the value stands until the
		// solve: at 0.5 the offset (20, 0, 30) moves the foot to (10, 0, 15).
		T.IKWeight.Current = C.Weight;
		Inst->SolveLimbIK(T, C.Mode);
		if (!C.bTurns)
		{
			ExpectNoTurn(C.Name);
			EXPECT_FALSE(std::isnan(Inst->IKBendAngle)) << C.Name;
			continue;
		}
		if (C.WantReach >= 0.f)
		{
			const FLOAT Slack = C.WantReach > 0.f ? C.WantReach : 0.1f;
			// Only the distance from the hip is checked here; the check on the rebuilt foot below
			// shows that the bones really end at that point.
			EXPECT_NEAR((Inst->IKEndPos - Leg.Hip).Size(), Length - Slack, 1e-3f) << C.Name;
		}
		else
			EXPECT_TRUE(animtest::Near(Inst->IKEndPos, C.WantEnd, 1e-4f)) << C.Name;
		FVector Knee, Foot;
		Solved(Leg, Knee, Foot);
		EXPECT_TRUE(animtest::Near(Foot, Inst->IKEndPos, 0.05f)) << C.Name;
	}
}

TEST_F(LimbIkTest, LimbsThatCannotBeSolvedKeepTheirPose)
{
	// Unequal bones (40 and 10) leave an inner radius of 30 around the root.
	const FLeg Leg{ FVector(0, 0, 50), FVector(0, 0, 10), FVector(0, 0, 0) };
	struct FCase
	{
		const char* Name;
		// Each function breaks one condition of an otherwise solvable limb. An offset of 30 up,
		// for instance, leaves the target 20 from the hip, inside the inner radius of 30, and bone
		// 3 is one past the three posed bones.
		void (*Spoil)(USkeletalMeshInstance*, FIKTarget&);
	} Cases[] = {
		{ "a target inside the inner reach", [](USkeletalMeshInstance*, FIKTarget& T) { T.IKOffset = FVector(0, 0, 30); } },
		{ "a chain of two bones", [](USkeletalMeshInstance*, FIKTarget& T) { T.IKChain.Remove(2); } },
		{ "an inactive record", [](USkeletalMeshInstance*, FIKTarget& T) { T.IKFlags &= ~IKF_Active; } },
		{ "a chain bone outside the pose", [](USkeletalMeshInstance*, FIKTarget& T) { T.IKChain(1).Bone = 3; } },
		{ "a negative chain bone", [](USkeletalMeshInstance*, FIKTarget& T) { T.IKChain(0).Bone = -1; } },
		{ "no owner actor", [](USkeletalMeshInstance* I, FIKTarget&) { I->SetActor(nullptr); } },
	};
	for (const FCase& C : Cases)
	{
		// An earlier case may have taken the actor away or damaged its record, so both are set up
		// anew.
		Inst->IKTargets.Empty();
		Inst->SetActor(Holder);
		PoseLegs({ Leg });
		FIKTarget& T = Inst->IKTargets(0);
		// The target is then about 36 from the hip, between the inner radius of 30 and the full
		// reach of 50, so the limb can be solved.
		T.IKOffset = FVector(20, 0, 20);
		Inst->SolveLimbIK(T, LIMBIK_HandOrHips);
		// This first solve leaves real angles in the instance. The refused solve must clear them,
		// so a solver that merely returned early would fail the check below.
		ASSERT_NE(Inst->IKBendAngle, 0.f) << C.Name << ": the unspoilt limb bends";
		C.Spoil(Inst, T);
		Inst->SolveLimbIK(T, LIMBIK_HandOrHips);
		ExpectNoTurn(C.Name);
	}
}

TEST_F(LimbIkTest, SwitchesApplyAtTheNextTickAndFadeTheWeight)
{
	Owner.bPawn = 1;
	// Matches the second argument of the switch made below, and this match is what makes the tick
	// mark foot B in LookMode.
	Owner.IKFootTargetB = 3;
	ASSERT_EQ(Inst->AddIKTarget(), 0);
	// The reference is kept through the whole test, which works because no further record is added
	// that could move the array.
	FIKTarget& T = Inst->IKTargets(0);
	T.IKOffset = FVector(1, 2, 3);
	T.SetSwitch(1, 3, 0.f);
	EXPECT_EQ(T.IKFlags & IKF_Active, 0) << "nothing happens before the tick";
	Inst->TickLimbIk(0.1f);
	EXPECT_EQ(T.IKWeight.Current, 1.f);
	// The tick uses up the pending change: IKF_Changed is gone and only IKF_Active is left.
	EXPECT_EQ(T.IKFlags & (IKF_Active | IKF_Changed), IKF_Active);
	EXPECT_EQ(T.IKOffset, FVector(0, 0, 0)) << "an instant switch on clears the vectors";
	EXPECT_EQ(Inst->LookMode, static_cast<DWORD>(LIMBMARK_FootB));
	T.SetSwitch(0, 0, 0.5f);
	Inst->TickLimbIk(0.25f);
	// Half of the 0.5 second fade has passed, so the weight is 1 - 0.25 / 0.5. The record stays
	// active until the weight reaches 0, or the limb would snap back.
	EXPECT_NEAR(T.IKWeight.Current, 0.5f, 1e-5f);
	EXPECT_NE(T.IKFlags & IKF_Active, 0);
	Inst->TickLimbIk(0.25f);
	EXPECT_EQ(T.IKWeight.Current, 0.f);
	EXPECT_EQ(T.IKFlags & IKF_Active, 0);
	EXPECT_EQ(Inst->LookMode, static_cast<DWORD>(LIMBMARK_FootB)) << "a limb's mark stays for the frame";
	// Switched on over time, a record that keeps its vectors keeps them.
	T.IKValue = IKVALUE_KeepVectors;
	T.IKOffset = FVector(4, 5, 6);
	T.SetSwitch(1, 0, 1.f);
	Inst->TickLimbIk(0.5f);
	// A quarter second more would not finish this fade: it runs for 1 second, and 0.5 of it gives
	// half the weight.
	EXPECT_NEAR(T.IKWeight.Current, 0.5f, 1e-5f);
	EXPECT_EQ(T.IKOffset, FVector(4, 5, 6));
}

TEST_F(LimbIkTest, AnInstanceKeepsAtMost256Records)
{
	for (INT i = 0; i < LIMBIK_MaxTargets; ++i) ASSERT_EQ(Inst->AddIKTarget(), i);
	// A full list answers -1 and does not grow, so a caller has to check the index before using
	// it, as PoseLegs does.
	EXPECT_EQ(Inst->AddIKTarget(), -1);
	EXPECT_EQ(Inst->IKTargets.Num(), LIMBIK_MaxTargets);
}

TEST_F(LimbIkTest, FeetDifferInHeightOnlyWhenBothAreSolved)
{
	Owner.bPawn = 1;
	Owner.CharacterFlags = 0x1;
	Owner.IKFootTargetA = 0;
	Owner.IKFootTargetB = 1;
	for (INT i = 0; i < 2; ++i)
	{
		Inst->AddIKTarget();
		Inst->IKTargets(i).SetSwitch(1, i, 0.f);
	}
	// A tick of no length is enough to make both records active, since their switches have no fade
	// time.
	Inst->TickLimbIk(0.f);
	// With the other foot's record untouched, a Z of 2.5 counts as a difference and 2 does not, so
	// small steps pass as level ground.
	Inst->IKTargets(1).IKPosition.Z = 2.5f;
	EXPECT_TRUE(Inst->FeetHeightsDiffer());
	Inst->IKTargets(1).IKPosition.Z = 2.f;
	EXPECT_FALSE(Inst->FeetHeightsDiffer());
	// A height of 10 would count as a difference, so the false result below can only come from the
	// foot index 5, which has no record.
	Inst->IKTargets(1).IKPosition.Z = 10.f;
	Owner.IKFootTargetB = 5;
	EXPECT_FALSE(Inst->FeetHeightsDiffer()) << "a foot index past the records";
}

// Through the pose build: a pawn's foot chain marked by its switched-on
// record lands on a 10-unit step, the knee bent and the toe carried along.
TEST_F(LimbIkTest, ThePoseBuildPutsAFootOnAStep)
{
	USkeletalMesh* Mesh = animtest::LegMesh();
	Inst->SetMesh(Mesh);
	Inst->SetActor(Holder);
	Inst->AnimOwner = &Owner;
	Owner.bPawn = 1;
	Owner.CharacterFlags = 0x1;
	Owner.IKFootTargetA = 0;
	appSetEngineFrameCounter(500);
	Inst->GetFrame(nullptr, nullptr);
	// Copied by value, because the next build writes new frames into the same array.
	const FVector AnimatedToe = Inst->BoneFrames(4).Origin;
	ASSERT_TRUE(animtest::Near(Inst->BoneFrames(3).Origin, FVector(0, 0, 0)));
	ASSERT_EQ(Inst->AddIKTarget(), 0);
	FIKTarget& T = Inst->IKTargets(0);
	// Both bones are about 45.28 long, 90.55 together. With the ankle on the step the way down
	// from the hip is 80, well within reach.
	const FLOAT Upper = FVector(5, 0, -45).Size();
	T.IKChain.AddItem(FBlendChainLink{ 1, Upper });
	T.IKChain.AddItem(FBlendChainLink{ 2, Upper });
	T.IKChain.AddItem(FBlendChainLink{ 3, 0.f });
	T.SetSwitch(1, 0, 0.f);
	Inst->TickLimbIk(0.f);
	EXPECT_EQ(Inst->BoneFlags(4) & 1, 1) << "the foot's end bone is marked for the per-bone pass";
	T.IKHeightOffset = 10.f;
	appSetEngineFrameCounter(501);
	Inst->GetFrame(nullptr, nullptr);
	EXPECT_TRUE(animtest::Near(Inst->BoneFrames(3).Origin, FVector(0, 0, 10), 1e-3f)) << "the ankle stands on the step";
	EXPECT_NEAR((Inst->BoneFrames(2).Origin - Inst->BoneFrames(1).Origin).Size(), Upper, 1e-3f);
	EXPECT_GT(Inst->BoneFrames(2).Origin.X, 5.f) << "the knee bends further forward";
	EXPECT_TRUE(animtest::Near(Inst->BoneFrames(4).Origin, AnimatedToe + FVector(0, 0, 10), 1e-3f)) << "the toe comes along";
	// The thigh's own axis points at the new knee.
	const FVector Thigh = (Inst->BoneFrames(2).Origin - Inst->BoneFrames(1).Origin).SafeNormal();
	const FVector Animated = FVector(5, 0, -45).SafeNormal();
	const FCoords& Hip = Inst->BoneFrames(1);
	// Puts the animated thigh direction together from the turned axes. It equals the new direction
	// only if the bone's frame was rotated along with the knee, not just its origin moved.
	const FVector Turned = Hip.XAxis * Animated.X + Hip.YAxis * Animated.Y + Hip.ZAxis * Animated.Z;
	EXPECT_TRUE(animtest::Near(Turned, Thigh, 1e-3f));
	// Without the pawn's feet switch the leg keeps its animated pose.
	Owner.CharacterFlags = 0;
	// The record is still active with its offset of 10, so the ankle's return to 0 comes from the
	// cleared flag alone.
	appSetEngineFrameCounter(502);
	Inst->GetFrame(nullptr, nullptr);
	EXPECT_TRUE(animtest::Near(Inst->BoneFrames(3).Origin, FVector(0, 0, 0), 1e-3f));
}

namespace
{
	// What the instance tells its owner when the hand is let go.
	struct FHandEvents : FAnimEventSink
	{
		// Counts the calls, so that a case can tell a call made once from one repeated or left
		// out.
		INT Notified = 0, Stopped = 0;
		INT First = 0;
		void NotifyAnimEnd(INT) override {}
		void NotifyHandIK(INT InFirst, FLOAT) override
		{
			++Notified;
			First = InFirst;
		}
		void StopHandAndHipsIk() override { ++Stopped; }
	};
}

TEST_F(LimbIkTest, TheHandIsLetGoUnlessTheAnimationOrTheRecordsHoldIt)
{
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Spine") });
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Grab")), {}, {}, 1.f, 10, 0);
	// Grab carries this flag and Idle does not; it is what makes the instance treat the hand as
	// held by the animation.
	Set->Sequences(0).SeqFlags = 0x100;
	FMeshAnimSeq& Idle = Set->Sequences(Set->Sequences.AddZeroed());
	// AddZeroed only hands out zeroed memory, so the constructor has to run in place before the
	// members are set.
	new (&Idle) FMeshAnimSeq();
	Idle.SeqName = FName(TEXT("Idle"));
	Idle.Words[1] = 10;
	Mesh->DefaultAnimation = Set;
	Inst->SetMesh(Mesh);
	Inst->SetActor(Set);
	Inst->AnimOwner = &Owner;
	FHandEvents Events;
	Owner.Events = &Events;
	Owner.bPawn = 1;
	struct FCase
	{
		const char* Name;
		INT Hips, Hand;
		DWORD Value;
		UBOOL bActive;
		const TCHAR* Playing;
		// With two records, an index of -1 or 5 only stops the IK, and records that keep their
		// vectors bring no call. Otherwise the two answers are separate: the notice depends on the
		// animation, the stop on whether the records are still active.
		INT Notified, Stopped;
	} const Cases[] = {
		{ "no hips record", -1, 1, 0, 1, TEXT("Idle"), 0, 1 },
		{ "a hand index past the records", 0, 5, 0, 1, TEXT("Idle"), 0, 1 },
		{ "the records keep their vectors", 0, 1, IKVALUE_KeepVectors, 0, TEXT("Idle"), 0, 0 },
		{ "the animation holds the hand", 0, 1, 0, 1, TEXT("Grab"), 0, 0 },
		{ "released, records still solved", 0, 1, 0, 1, TEXT("Idle"), 1, 0 },
		{ "released, records faded out", 0, 1, 0, 0, TEXT("Idle"), 1, 1 },
		{ "held, records faded out", 0, 1, 0, 0, TEXT("Grab"), 0, 1 },
	};
	for (const FCase& C : Cases)
	{
		Inst->IKTargets.Empty();
		for (INT i = 0; i < 2; ++i)
		{
			ASSERT_EQ(Inst->AddIKTarget(), i);
			Inst->IKTargets(i).IKValue = C.Value;
			// Set directly rather than through a switch and a tick, so the case alone decides
			// whether the records count as faded out.
			Inst->IKTargets(i).IKFlags = C.bActive ? IKF_Active : 0;
		}
		ASSERT_TRUE(Inst->PlayAnim(0, FName(C.Playing), 1.f, 0.f, 1, 0, 0, 0, 0)) << C.Name;
		Owner.IKHipsTarget = C.Hips;
		Owner.IKHandTarget = C.Hand;
		// Both low bits are set so that the stop can be seen to clear 0x2 and leave 0x1, the
		// feet's bit, as it was.
		Owner.CharacterFlags = 0x3;
		Events.Notified = Events.Stopped = 0;
		Events.First = 0;
		Inst->CheckHandIKRelease(0.1f);
		EXPECT_EQ(Events.Notified, C.Notified) << C.Name;
		if (C.Notified) EXPECT_EQ(Events.First, -1) << C.Name;
		EXPECT_EQ(Events.Stopped, C.Stopped) << C.Name;
		EXPECT_EQ(Owner.CharacterFlags, C.Stopped ? 0x1u : 0x3u) << C.Name;
	}
	// Only a pawn with records is judged.
	Owner.bPawn = 0;
	// The same index stopped the IK for a pawn in the first case, so the missing call shows that
	// bPawn is tested before it.
	Owner.IKHipsTarget = -1;
	Events.Stopped = 0;
	Inst->CheckHandIKRelease(0.1f);
	EXPECT_EQ(Events.Stopped, 0);
	// Events is local to this test while Owner belongs to the fixture and outlives it, so the
	// pointer is taken back.
	Owner.Events = nullptr;
}

TEST_F(LimbIkTest, TheSolverBlendsItsPoseInAndOutAndWeighsItsBones)
{
	// Each start puts the weight at the far end of its fade instead of going on from where it
	// stood, which is why the second one jumps from 0 to 1.
	Inst->StartSolverFadeIn();
	EXPECT_EQ(Inst->SolverWeight, 0.f);
	EXPECT_EQ(Inst->SolverWeightTarget, 1.f);
	Inst->StartSolverFadeOut();
	EXPECT_EQ(Inst->SolverWeight, 1.f);
	EXPECT_EQ(Inst->SolverWeightTarget, 0.f);
	USkeletalMesh* Mesh = animtest::New<USkeletalMesh>();
	Inst->SetMesh(Mesh);
	Mesh->FixedBoneA = 10;
	Mesh->FixedBoneB = 11;
	for (INT i = 0; i < 4; ++i)
	{
		Mesh->FootChainA[i] = 20 + i;
		Mesh->FootChainB[i] = 30 + i;
	}
	Mesh->HandChain[0] = 40;
	Mesh->HandChain[1] = 41;
	// The first entry of a bone counts when one bone stands twice.
	Mesh->HandChain[2] = 20;
	// Bone 20 stands in foot chain A and in the hand chain and gets 1 rather than 0.1, so the foot
	// chains must be looked through first. Within a foot chain the first two bones weigh 1 and the
	// last two less.
	const struct
	{
		INT Bone;
		FLOAT Weight;
	} Cases[] = { { 10, 1.f }, { 11, 1.f }, { 20, 1.f }, { 21, 1.f }, { 22, 0.5f }, { 23, 0.5f }, { 30, 1.f }, { 31, 1.f },
		{ 32, 0.2f }, { 33, 0.2f }, { 40, 0.1f }, { 41, 0.1f }, { 42, 0.f }, { 5, 0.f }, { -1, 0.f } };
	for (const auto& C : Cases) EXPECT_EQ(Inst->GetSolverBoneWeight(C.Bone), C.Weight) << C.Bone;
	// An unset slot (-1) is no bone.
	Mesh->HandChain[1] = -1;
	// The query equals the unset slot's value, so a plain search would find it and answer 0.1.
	EXPECT_EQ(Inst->GetSolverBoneWeight(-1), 0.f);
	Inst->SetActor(Holder);
}
