// Skeletal instance features around the pose build: IK reach through the
// glue, mirroring, secondary bones, root motion and the pelvis offset.
#include "AnimTestSupport.h"
#include "platform/ik/IkKit.h"

#include <gtest/gtest.h>

namespace
{
	using animtest::FKey;

	// Root, left upper arm, forearm, hand, finger: two arm bones of 10, driven
	// by the kit's left-arm nodes; the finger has no node and follows the hand.
	struct FArmIk
	{
		TArray<FSkelBone> Bones;
		// One frame per bone, used both ways: Reach feeds the solver from these and the solver
		// writes the solved pose back into them.
		TArray<FCoords> Frames;
		FIkCharacterManager* Manager;
		FIkCharacter* Character;
		FIkCharacterInstance* Instance;
		FArmIk()
		{
			enginetest::StartObjectSystem();
			// The upper arm starts at the origin, so the wrist can reach 10 + 10 = 20 from there.
			// The finger sits 2 beyond the hand.
			const FVector At[5] = { FVector(0, 0, 0), FVector(0, 0, 0), FVector(10, 0, 0), FVector(20, 0, 0), FVector(22, 0, 0) };
			for (INT i = 0; i < 5; ++i)
			{
				FSkelBone B;
				// The root names itself as parent, and each later bone names the one before it.
				B.ParentIndex = i == 0 ? 0 : i - 1;
				Bones.AddItem(B);
				Frames.AddItem(FCoords(At[i]));
			}
			Manager = GetIkCharacterManager();
			Manager->StartIk();
			Character = Manager->CreateIkCharacter();
			// Indexed by bone. -1 marks a bone the solver has no node for: the root and the
			// finger.
			const INT Nodes[5] = { -1, IKN_LeftArm, IKN_LeftForeArm, IKN_LeftHand, -1 };
			for (INT i = 0; i < 5; ++i)
			{
				FIkBoneLink L;
				L.NodeId = static_cast<SWORD>(Nodes[i]);
				Character->BoneLinks.AddItem(L);
				FIkRelativeFrame R;
				R.KeepFlag = Nodes[i] >= 0;
				Character->RelativeFrames.AddItem(R);
			}
			// Binding comes after the links and relative frames hold one entry per bone, and the
			// instance is created from the character once it is bound.
			BindIkCharacter(Character, Bones, Frames);
			Instance = Manager->CreateIkCharacterInstance(Character);
		}
		~FArmIk()
		{
			// The instance goes before the character it was made from. Without a live engine, the
			// last release also shuts the manager down, so Manager must not be used after it.
			Manager->ReleaseIkCharacterInstance(Instance);
			GetIkCharacterManager()->ReleaseIkCharacter(Character);
		}
		// The order is feed, target, solve: the solver starts from the current frames, pulls the
		// left wrist toward the target by Weight, and then overwrites the frames.
		void Reach(const FVector& Target, FLOAT Weight)
		{
			Manager->FeedIkPose(Instance, Frames);
			Manager->SetIkTarget(Instance, IKK_LeftWrist, 0, FCoords(Target), 0, 0.f, 1, Weight);
			Manager->SolveIkPose(Instance, Frames, 1);
		}
	};
}

TEST(IkGlue, TwoBoneReachInsideAndOutside)
{
	struct FCase { FVector Target; bool Reachable; };
	// The first two targets lie about 13.4 and 10.7 from the shoulder, within the arm's 20. The
	// third is 40 away, so the arm ends up straight toward it with the wrist at (0, 20, 0).
	const FCase Cases[] = { { FVector(12, 6, 0), true }, { FVector(5, 5, 8), true }, { FVector(0, 40, 0), false } };
	for (const FCase& C : Cases)
	{
		FArmIk Arm;
		Arm.Reach(C.Target, 1.f);
		const FVector Shoulder = Arm.Frames(1).Origin, Elbow = Arm.Frames(2).Origin, Wrist = Arm.Frames(3).Origin;
		EXPECT_NEAR(FDist(Shoulder, Elbow), 10.f, 1e-2f);
		EXPECT_NEAR(FDist(Elbow, Wrist), 10.f, 1e-2f);
		EXPECT_NEAR(FDist(Wrist, Arm.Frames(4).Origin), 2.f, 1e-2f) << "a bone without a node keeps its offset";
		if (C.Reachable)
			EXPECT_TRUE(animtest::Near(Wrist, C.Target, 1e-2f)) << Wrist.X << "," << Wrist.Y << "," << Wrist.Z;
		else
			EXPECT_TRUE(animtest::Near(Wrist, (C.Target - Shoulder).SafeNormal() * 20.f, 1e-2f));
	}
}

TEST(IkGlue, WeightZeroSolvesNothingAndTheManagerGoesWithItsLastUser)
{
	{
		// The inner scope matters: the arm's destructor has to run before the check that the
		// manager is gone.
		FArmIk Arm;
		const TArray<FCoords> Before = Arm.Frames;
		Arm.Reach(FVector(12, 6, 0), 0.f);
		// A target of zero weight does not even mark the instance dirty, so the frames come back
		// exactly as they were.
		EXPECT_EQ(Arm.Instance->bDirty, 0);
		for (INT i = 0; i < Before.Num(); ++i) EXPECT_EQ(Arm.Frames(i).Origin, Before(i).Origin);
		// Ids are translated, not passed through: 6 becomes 3, and 12 has no effector.
		EXPECT_EQ(appIkEffectorId(12), -1);
		EXPECT_EQ(appIkEffectorId(6), 3);
	}
	EXPECT_FALSE(appIkManagerExists()) << "no engine object: the last release shuts the manager down " << (appIkManagerExists() ? GetIkCharacterManager()->CharacterCount : -9) << " " << (appIkManagerExists() ? GetIkCharacterManager()->InstanceCount : -9);
	// With the engine marked alive, the manager outlives its last user and stays started.
	appSetIkEngineAlive(1);
	{
		FArmIk Arm;
	}
	EXPECT_TRUE(appIkManagerExists() && GetIkCharacterManager()->IsIkStarted());
	appSetIkEngineAlive(0);
	FIkCharacterManager* M = GetIkCharacterManager();
	// Releasing a null character is accepted and still runs the shutdown check. With the engine
	// flag off again and no users left, the manager goes, so M is dangling from here on.
	M->ReleaseIkCharacter(nullptr);
	EXPECT_FALSE(appIkManagerExists());
}

TEST(Mirroring, SwitchMirrorsTheCachedPose)
{
	for (UBOOL LegsOnly : { 0u, 1u })
	{
		USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("L"), TEXT("R") });
		// The chain helper parents each bone to the one before it. This makes R a sibling of L, so
		// the two can be mirror partners under the root.
		Mesh->Bones(2).ParentIndex = 0;
		Mesh->Bones(1).Position = FVector(10, 3, 0);
		Mesh->Bones(2).Position = FVector(-8, 5, 0);
		UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Idle")), { TEXT("Root"), TEXT("L"), TEXT("R") },
			{ AnalogTrack(), AnalogTrack(), AnalogTrack() }, 10.f, 10, TRACK_PosFloat);
		Mesh->DefaultAnimation = Set;
		USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		FAnimOwner Owner;
		I->AnimOwner = &Owner;
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		I->GetFrame(nullptr, nullptr);
		I->SetMirrorState(1, LegsOnly);
		EXPECT_FALSE(I->bMirrored) << "without a mirror table nothing changes";
		// The table is indexed by bone and holds its partner: 1 and 2 name each other, and -1
		// leaves the root without one.
		Owner.MirrorTable.AddItem(-1);
		Owner.MirrorTable.AddItem(2);
		Owner.MirrorTable.AddItem(1);
		I->SetMirrorState(1, LegsOnly);
		EXPECT_TRUE(I->bMirrored);
		EXPECT_EQ(I->GetMirrorState(), 1);
		if (LegsOnly)
		{
			// No left thigh: every bone index passes the thigh test.
			EXPECT_TRUE(animtest::Near(I->CachedPositions(1), FVector(8, 5, 0)));
		}
		else
		{
			// Each bone takes its partner's position with X negated: L gets R's (-8, 5, 0) as (8,
			// 5, 0), and R gets L's (10, 3, 0) as (-10, 3, 0).
			EXPECT_TRUE(animtest::Near(I->CachedPositions(1), FVector(8, 5, 0)));
			EXPECT_TRUE(animtest::Near(I->CachedPositions(2), FVector(-10, 3, 0)));
		}
		const FVector Kept = I->CachedPositions(1);
		// Mirroring again here would undo the first switch and put bone 1 back at (10, 3, 0).
		I->SetMirrorState(1, LegsOnly);
		EXPECT_EQ(I->CachedPositions(1), Kept) << "switching to the current state changes no cache";
		I->SetMirrorState(0, 0);
		EXPECT_FALSE(I->bMirrored);
		EXPECT_EQ(I->GetMirrorState(), 0);
		EXPECT_FALSE(I->MirrorLegsOnly);
		EXPECT_TRUE(animtest::Near(I->CachedPositions(1), FVector(10, 3, 0)));
	}
}

TEST(SecondaryBones, CaptureRestThenSettle)
{
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Mid"), TEXT("Tip") });
	FSecondaryBone S;
	S.Bone = 2;
	S.Stiffness = 0.5f;
	S.StepWeight = 0.5f;
	// Limits this wide keep the clamp out of the test, leaving just the spring and the fixed
	// length to act.
	S.LocalMin = FVector(-100, -100, -100);
	S.LocalMax = FVector(100, 100, 100);
	Mesh->SecondaryBones.AddItem(S);
	USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
	FAnimOwner Owner;
	I->AnimOwner = &Owner;
	// A pose is built once per frame number, so the counter has to move before each GetFrame or
	// the secondary bones would not step.
	auto Build = [&]() { appSetEngineFrameCounter(appEngineFrameCounter() + 1); I->GetFrame(nullptr, nullptr); };
	Build();
	ASSERT_EQ(I->SecondaryStates.Num(), 1);
	EXPECT_TRUE(I->SecondaryStates(0).bInitialized);
	EXPECT_TRUE(animtest::Near(I->BoneFrames(2).Origin, FVector(20, 0, 0))) << "the first frame only captures the rest";
	EXPECT_NEAR(I->SecondaryStates(0).Length, 10.f, 1e-4f);
	// Knocked sideways at rest speed: it swings back and settles.
	I->SecondaryStates(0).Tip = I->SecondaryStates(0).LastTip = FVector(18, 6, 0);
	Build();
	const FLOAT FirstOff = I->BoneFrames(2).Origin.Y;
	// One step at half stiffness must not snap the tip home. It is still more than 1 off here and
	// gets back to rest over the 60 builds below.
	EXPECT_GT(FirstOff, 1.f);
	EXPECT_NEAR(FDist(I->BoneFrames(2).Origin, I->BoneFrames(1).Origin), 10.f, 1e-3f) << "the length is kept";
	for (INT i = 0; i < 60; ++i) Build();
	EXPECT_TRUE(animtest::Near(I->BoneFrames(2).Origin, FVector(20, 0, 0), 1e-2f));
	// The bone turns toward its tip: the tip bone's X axis still points along the chain.
	EXPECT_NEAR(I->BoneFrames(2).XAxis.X, 1.f, 1e-3f);
}

TEST(SecondaryBones, StepWeightZeroAndSpeedLimit)
{
	// WantMove is how far the tip travels in one step before the length is restored. The velocity
	// is 20 - 16 = 4. A step weight of 0 cancels it, a MaxSpeed of 0 sets no limit, and a MaxSpeed
	// of 10 over the 0.1 s step allows 1.
	struct FCase { FLOAT StepWeight; FLOAT MaxSpeed; FLOAT WantMove; };
	// Stiffness 0: the knocked tip keeps its velocity of 4 a step.
	const FCase Cases[] = { { 0.f, 0.f, 0.f }, { 1.f, 0.f, 4.f }, { 1.f, 10.f, 1.f } };
	for (const FCase& C : Cases)
	{
		USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Mid"), TEXT("Tip") });
		FSecondaryBone S;
		S.Bone = 2;
		S.StepWeight = C.StepWeight;
		S.MaxSpeed = C.MaxSpeed;
		S.bNoAlign = 1;
		S.bFixed = 0;
		S.LocalMin = FVector(-100, -100, -100);
		S.LocalMax = FVector(100, 100, 100);
		Mesh->SecondaryBones.AddItem(S);
		USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		FAnimOwner Owner;
		I->AnimOwner = &Owner;
		I->LastDelta = 0.1f;
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		I->GetFrame(nullptr, nullptr);
		// A reference into the instance, so the checks after the second build read the state that
		// build wrote.
		FSecondaryBoneState& St = I->SecondaryStates(0);
		// The parent sits off to the side, so the kept length leaves the tip's X
		// growing with the move: X = 20 + 100 m / sqrt(m^2 + 100^2).
		St.Tip = FVector(20, 0, 0);
		St.LastTip = FVector(16, 0, 0);
		// The parent is exactly Length away from the tip, at right angles to the move. A move of 4
		// puts the tip at distance sqrt(16 + 10000), and pulling it back to 100 leaves X at about
		// 23.997.
		St.RestParent = FVector(20, -100, 0);
		St.RestTip = FVector(20, -100, 100);
		St.Length = 100.f;
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		I->GetFrame(nullptr, nullptr);
		const FLOAT M = C.WantMove;
		EXPECT_NEAR(St.Tip.X, 20.f + 100.f * M / std::sqrt(M * M + 10000.f), 1e-3f) << C.StepWeight << " " << C.MaxSpeed;
		// The step stores the tip it started from, which becomes the base for the next step's
		// velocity.
		EXPECT_NEAR(St.LastTip.X, 20.f, 1e-4f);
		EXPECT_NEAR(FDist(St.Tip, St.RestParent), 100.f, 1e-3f);
	}
}

TEST(RootMotion, LoopAndLock)
{
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Walk")), { TEXT("Root") }, { AnalogTrack() }, 10.f, 10, TRACK_PosFloat);
	// The root moves 1 unit a frame along X.
	Set->Motions(0).RootTrack = animtest::MakeTrack({ FKey{ 0, FQuaternion(0, 0, 0, 1), FVector(0, 0, 0) }, FKey{ 9, FQuaternion(0, 0, 0, 1), FVector(9, 0, 0) } }, TRACK_PosFloat);
	Mesh->DefaultAnimation = Set;
	USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
	FAnimOwner Owner;
	Owner.Rotation = FRotator(0, 16384, 0);
	I->AnimOwner = &Owner;
	I->AnimSets.AddItem(Set);
	// Add makes the slot and returns its index, and placement new constructs the channel there. Ch
	// below refers into this array, so the array must not grow while Ch is in use.
	new (&I->Channels(I->Channels.Add())) FAnimChannel();
	FAnimChannel& Ch = I->Channels(0);
	Ch.AnimSequence = FName(TEXT("Walk"));
	Ch.AnimFlags = ANIMF_Looping;
	// AnimFrame is a fraction of the sequence. With 10 frames, 0.1 is frame 1, where the root is
	// at X 1. Locking at this point makes it the base of the first step.
	Ch.AnimFrame = 0.1f;
	FVector T;
	FRotator R;
	EXPECT_FALSE(I->GetRootMotion(T, R, 1, 1)) << "not locked";
	EXPECT_TRUE(I->LockRootTrack(1));
	EXPECT_FALSE(I->LockRootTrack(1)) << "locking twice fails";
	// Each step of 0.2 is 2 frames, starting from the lock at 0.1, so each query returns the
	// motion since the previous one.
	const FLOAT Frames[] = { 0.3f, 0.5f, 0.7f };
	for (FLOAT F : Frames)
	{
		Ch.AnimFrame = F;
		ASSERT_TRUE(I->GetRootMotion(T, R, 1, 1));
		// 2 units a step along the mesh's X, which the owner's quarter turn points along world Y.
		EXPECT_TRUE(animtest::Near(T, FVector(0, 2, 0), 1e-3f)) << T.X << "," << T.Y;
	}
	EXPECT_TRUE(I->GetRootMotion(T, R, 0, 0));
	EXPECT_TRUE(animtest::Near(T, FVector(2, 0, 0), 1e-3f)) << "without recompute: the cached mesh-space step";
	FVector Offset;
	EXPECT_TRUE(I->GetRootOffsetSinceStart(Offset, R));
	// Measured from the start of the sequence, not from the lock: frame 7 gives 7, where counting
	// from the lock would give 6.
	EXPECT_TRUE(animtest::Near(Offset, FVector(7, 0, 0), 1e-3f));
	// Mirroring negates X in the channel's root pose, so the 7 above reads as -7.
	I->bMirrored = 1;
	FVector L;
	EXPECT_TRUE(I->GetChannelRootPose(L, R, 0));
	EXPECT_NEAR(L.X, -7.f, 1e-3f);
	I->bMirrored = 0;
	// Unlocking succeeds once the track is locked, and root motion is refused again afterwards.
	EXPECT_TRUE(I->LockRootTrack(0));
	EXPECT_FALSE(I->GetRootMotion(T, R, 1, 1));
}

TEST(PelvisOffset, SlopesAndReturn)
{
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
	FAnimOwner Owner;
	Owner.bPawn = 1;
	Owner.FootPlacementFlags = 1;
	// Indices into BlendRecords, one record per foot. A negative index means the foot has none, as
	// the end of this test uses.
	Owner.LeftFootRecord = 0;
	Owner.RightFootRecord = 1;
	I->AnimOwner = &Owner;
	EXPECT_EQ(I->AverageSlope(), 1.f) << "an empty history is one sample of 1";
	I->BlendRecords.AddZeroed(2);
	for (INT f = 0; f < 2; ++f)
	{
		I->BlendRecords(f).Flags = 4;
		I->BlendRecords(f).ContactPoint = FVector(0, 0, -5);
		// A slope of about 60 degrees leaning toward +Y. The owner's quarter turn faces it the
		// same way, which is downhill.
		I->BlendRecords(f).GroundNormal = FVector(0, 0.866f, 0.5f);
	}
	// Facing down the slope with the normal's Z of 0.5 clamped to 0.75: target -45, offset stops at -30.
	Owner.Rotation = FRotator(0, 16384, 0);
	I->ResetSlopeHistory(4);
	// Ten seconds in steps of 0.1 is enough for the slope average to settle at 0.75 and the offset
	// to reach its limit of -30, short of the target.
	for (INT i = 0; i < 100; ++i) I->UpdatePelvisOffset(0.1f);
	EXPECT_NEAR(I->AverageSlope(), 0.75f, 1e-5f);
	EXPECT_NEAR(I->PelvisTarget, -45.f, 1e-3f);
	EXPECT_EQ(I->PelvisOffset, -30.f);
	EXPECT_NEAR(I->BlendRecords(0).FootHeight, -5.f, 1e-4f);
	// A gap of 20 closes at 150 a second, a gap of 5 at 50.
	I->PelvisOffset = 0.f;
	I->PelvisTarget = 20.f;
	for (INT f = 0; f < 2; ++f) I->BlendRecords(f).Flags = 0;
	// The added 0x10 bit is what suspends placement. The target was set to 20 beforehand, so
	// reading 0 after one update shows that it was cleared.
	Owner.FootPlacementFlags = 0x11;
	I->PelvisTarget = 20.f;
	I->PelvisOffset = 0.f;
	// Suspended placement returns to neutral, then neither foot is down.
	I->UpdatePelvisOffset(0.01f);
	EXPECT_EQ(I->PelvisTarget, 0.f);
	Owner.FootPlacementFlags = 1;
	// With one foot record gone the update returns before it moves the offset, so 10 stays
	// although the target is 0.
	Owner.LeftFootRecord = -1;
	I->PelvisOffset = 10.f;
	I->UpdatePelvisOffset(0.1f);
	EXPECT_NEAR(I->PelvisOffset, 10.f, 1e-5f) << "without foot records it stops before easing";
}

TEST(StepDamping, TheMeshFollowsItsPawnBackAtTheControllersRate)
{
	// Stands in for the controller: it hands out the case's rate and counts how often it is asked.
	struct FRateSink : FAnimEventSink
	{
		FLOAT Rate = 0.f;
		INT Asked = 0;
		void NotifyAnimEnd(INT) override {}
		FLOAT StepDampingFadeRate() override
		{
			++Asked;
			return Rate;
		}
	};
	struct FCase
	{
		const char* Name;
		DWORD CharacterFlags;
		UBOOL bSink;
		// Each case runs one update of 0.1 s, so the offset moves by Rate / 10 toward zero.
		// Starting at 12 with a rate of 50 gives 7. Starting at 45 is first cut to 30 and then
		// becomes 25. A rate of 500 would move it 50, so it stops at zero. With no sink the 100 a
		// second gives 12 - 10 = 2.
		FLOAT Rate, Start, Expected;
	} const Cases[] = {
		{ "the controller's rate", 0, 1, 50.f, 12.f, 7.f },
		{ "clamped to a step first", 0, 1, 50.f, 45.f, 25.f },
		{ "from below", 0, 1, 50.f, -45.f, -25.f },
		{ "no further than zero", 0, 1, 500.f, 12.f, 0.f },
		{ "a rate of none holds the offset", 0, 1, 0.f, 12.f, 12.f },
		{ "no one to ask: 100 a second", 0, 0, 0.f, 12.f, 2.f },
		{ "a pawn that drives hand and hips by IK keeps it", 0x2, 1, 50.f, 12.f, 12.f },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
		USkeletalMeshInstance* I = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		FRateSink Sink;
		Sink.Rate = C.Rate;
		FAnimOwner Owner;
		Owner.bPawn = 1;
		Owner.bCharacter = 1;
		Owner.CharacterFlags = C.CharacterFlags;
		Owner.Events = C.bSink ? &Sink : nullptr;
		I->AnimOwner = &Owner;
		I->StepDampingOffset = C.Start;
		I->UpdateAnimation(0.1f);
		EXPECT_NEAR(C.Expected, I->StepDampingOffset, 1e-4f);
		// One question per update. The case with flag 0x2 is left out because its offset is not
		// eased.
		if (C.bSink && !(C.CharacterFlags & 0x2)) EXPECT_EQ(1, Sink.Asked);
		// Owner and Sink are locals of this loop pass, so the instance must let go of them before
		// they are destroyed.
		I->AnimOwner = nullptr;
	}
}
