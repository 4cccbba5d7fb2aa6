// The animation snapshot as a saved game stores it: an instance's state
// written and read back comes back whole, a snapshot cut short or with a
// count that cannot fit is refused and keeps what it held, and the save
// gives every actor with a skeletal instance a snapshot of its own.
#include "AnimTestSupport.h"
#include "Mesh/MeshTestArchive.h"
#include "../Level/ActorTestFixtures.h"
#include "engine/Anim/AnimInfo.h"
#include "engine/Level/Level.h"

#include "core/Base/CompactIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	// Writer and reader are both given this version, so they agree on the layout of the bytes.
	constexpr INT SaveVersion = 124;
}

// The helpers form a chain: Snapshot captures an instance into a UAnimInfo, Bytes writes that out,
// Load reads bytes into another UAnimInfo, and StoreAndRestore runs the whole way and ends in a
// second instance.
class AnimSnapshotStoredFormTest : public ::testing::Test
{
protected:
	USkeletalMesh* Mesh = nullptr;
	UMeshAnimation* Set = nullptr;

	void SetUp() override
	{
		enginetest::StartObjectSystem();
		Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Tip") });
		Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
	}

	// An instance in mid-animation with something in every list the snapshot keeps.
	USkeletalMeshInstance* BusyInstance()
	{
		USkeletalMeshInstance* I = animtest::New<USkeletalMeshInstance>();
		// The mesh comes first, because AddChainBone further down is given bone names, which only
		// mean something with a skeleton in place.
		I->SetMesh(Mesh);
		I->AnimSets.AddItem(Set);
		FAnimSetBoneMap Map;
		Map.Tracks.AddItem(0);
		Map.Tracks.AddItem(-1);
		I->AnimSetBoneMaps.AddItem(Map);
		I->LodState = -1000;
		// The two channels differ in rate (1.5 and 2.5), frame (0.25 and 0.5) and weight (1 and
		// 0.25), so channels swapped or stored twice would show.
		for (INT c = 0; c < 2; ++c)
		{
			FAnimChannel Ch;
			Ch.AnimSequence = FName(TEXT("Walk"));
			Ch.AnimRate = 1.5f + c;
			Ch.AnimFrame = 0.25f * (c + 1);
			Ch.AnimLast = 0.9f;
			Ch.CarryTime = 0.01f;
			Ch.AnimFlags = ANIMF_Looping | ANIMF_HasNotifies;
			Ch.StopFrame = ANIM_NoStopFrame;
			Ch.BlendAlpha = c ? 0.25f : 1.f;
			I->Channels.AddItem(Ch);
		}
		I->BoneScales.AddItem(FBoneScale{ 1, FName(TEXT("Tip")), 2.f });
		FBoneFadeController B;
		B.Bone = 1;
		B.bRotationEnabled = 1;
		B.RotationWeight = 0.5f;
		B.RotationFadeIn = 2.f;
		B.LocationFadeOut = 0.5f;
		B.Rotation = FRotator(100, 200, 300);
		B.Location = FVector(1, 2, 3);
		I->BoneControllersB.AddItem(B);
		FBoneController A;
		A.Bone = 0;
		A.BoneName = FName(TEXT("Root"));
		A.ControlFlags = BCF_Rotation | BCF_Blended;
		A.Rotation = FRotator(0, 4096, 0);
		A.RotationAlpha = 0.75f;
		A.TargetFrame = FCoords(FVector(1, 1, 1), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
		I->BoneControllersA.AddItem(A);
		I->NotifyChannel = 1;
		I->EndedChannel = 0;
		I->NotifySequence = FName(TEXT("Walk"));
		I->CachedRotations.AddItem(FQuaternion(0, 0, 0.5f, 0.866f));
		I->AddRotations.AddItem(FQuaternion(0, 0, 0, 1));
		I->CachedPositions.AddItem(FVector(5, 6, 7));
		I->AddPositions.AddItem(FVector(0, 0, 1));
		FBlendRecord R;
		// The active flag is set on purpose although it is not expected back: the test looks for 0
		// there after the restore.
		R.Flags = BLENDREC_Active;
		R.SecondFlags = 9;
		R.Words1To2[0] = 11;
		R.Words1To2[1] = 12;
		R.ContactPoint = FVector(3, 4, 5);
		R.GroundNormal = FVector(0, 0, 1);
		R.FootHeight = 2.5f;
		// The first and last words of the array are filled, so a range stored too short at either
		// end is noticed.
		R.Words13To16[0] = 13;
		R.Words13To16[3] = 16;
		R.Word17 = BLENDREC_Word17Bit40;
		R.Tweens[0] = FBlendTween{ 0.5f, 0.f, 1.f, 2.f, 1.f };
		R.Tweens[1] = FBlendTween{ 0.1f, 0.2f, 0.3f, 0.4f, 0.05f };
		R.Words28To29[1] = 29;
		I->BlendRecords.AddItem(R);
		// A second, untouched record. It gives the snapshot an entry with nothing in it, and its
		// chain is expected back empty beside the filled one.
		I->BlendRecords.AddItem(FBlendRecord());
		I->AddChainBone(0, FName(TEXT("Root")));
		I->AddChainBone(0, FName(TEXT("Tip")));
		I->bMirrored = 1;
		I->BoneFrames.AddItem(FCoords(FVector(9, 8, 7), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)));
		I->LocalFrames.AddItem(FCoords(FVector(1, 2, 3), FVector(0, 1, 0), FVector(1, 0, 0), FVector(0, 0, 1)));
		I->JointPositions.AddItem(FVector(4, 4, 4));
		I->MeshToWorld = FCoords(FVector(100, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
		I->PelvisOffset = -7.f;
		I->PelvisTarget = -9.f;
		I->SkipFrame = 1;
		I->LastDelta = 0.033f;
		I->CarryAccumulator = 0.125f;
		I->StepDampingOffset = 4.f;
		I->SolverWeight = 0.5f;
		I->SolverWeightTarget = 1.f;
		I->bRootTrackLocked = 1;
		I->RootMotionFrame = FCoords(FVector(1, 0, 0), FVector(0, 0, 1), FVector(0, 1, 0), FVector(1, 0, 0));
		I->CachedRootTranslation = FVector(0, 5, 0);
		I->CachedRootRotation = FRotator(0, 16384, 0);
		I->PoseOverrideMode = 2;
		I->PoseOverrideFlag = 1;
		I->SetLookSpeeds(20.f, 5.f);
		FSecondaryBoneState S;
		S.Length = 12.f;
		S.Tip = FVector(1, 2, 3);
		S.bInitialized = 1;
		I->SecondaryStates.AddItem(S);
		I->BoneFlags.AddItem(2);
		I->BoneFlags.AddItem(0);
		return I;
	}

	// With null the snapshot stays as constructed, which gives the tests an empty target to load
	// into.
	UAnimInfo* Snapshot(USkeletalMeshInstance* From)
	{
		UAnimInfo* Info = animtest::New<UAnimInfo>();
		if (From) Info->CaptureSnapshot(*From);
		return Info;
	}

	static TArray<BYTE> Bytes(UAnimInfo* Info) { return meshtest::Save(Info, SaveVersion); }

	// Loads Bytes into Into; true when the load took them.
	static bool Load(UAnimInfo* Into, const TArray<BYTE>& Stored)
	{
		meshtest::FReader R(Stored, SaveVersion);
		// Serialize has no result of its own; a refusal shows only as the reader's error state,
		// which Load turns round into true for taken.
		Into->Serialize(R);
		return !R.IsError();
	}
	// Stores From's snapshot, loads it (it must write again byte for byte) and hands it to Into.
	void StoreAndRestore(USkeletalMeshInstance* From, USkeletalMeshInstance* Into)
	{
		const TArray<BYTE> Stored = Bytes(Snapshot(From));
		UAnimInfo* Loaded = Snapshot(nullptr);
		ASSERT_TRUE(Load(Loaded, Stored));
		// Writing the loaded snapshot again catches fields that no test compares by name: whatever
		// the load dropped or changed would alter the second set of bytes.
		EXPECT_EQ(meshtest::Vec(Bytes(Loaded)), meshtest::Vec(Stored)) << "written again, byte for byte";
		// The target gets the fixture's mesh, the same one the source had, so the bone indices in
		// the snapshot point at the same bones.
		Into->SetMesh(Mesh);
		Loaded->RestoreSnapshot(*Into);
	}
};

TEST_F(AnimSnapshotStoredFormTest, AnInstancesStateComesBackWhole)
{
	USkeletalMeshInstance* Busy = BusyInstance();
	USkeletalMeshInstance* I = animtest::New<USkeletalMeshInstance>();
	ASSERT_NO_FATAL_FAILURE(StoreAndRestore(Busy, I));
	ASSERT_EQ(I->AnimSets.Num(), 1);
	// The set comes back as the very same object: the snapshot refers to it and does not store a
	// copy of its contents.
	EXPECT_EQ(I->AnimSets(0), Set);
	ASSERT_EQ(I->AnimSetBoneMaps.Num(), 1);
	EXPECT_EQ(I->AnimSetBoneMaps(0).Tracks.Num(), 2);
	EXPECT_EQ(I->AnimSetBoneMaps(0).Tracks(1), -1);
	EXPECT_EQ(I->LodState, -1000);
	ASSERT_EQ(I->Channels.Num(), 2);
	for (INT c = 0; c < 2; ++c)
	{
		EXPECT_EQ(I->Channels(c).AnimSequence, FName(TEXT("Walk")));
		// Exact comparison is right for these floats, since they are only stored and read and no
		// arithmetic touches them.
		EXPECT_EQ(I->Channels(c).AnimRate, Busy->Channels(c).AnimRate);
		EXPECT_EQ(I->Channels(c).AnimFrame, Busy->Channels(c).AnimFrame);
		EXPECT_EQ(I->Channels(c).AnimFlags, Busy->Channels(c).AnimFlags);
		EXPECT_EQ(I->Channels(c).CarryTime, 0.01f);
		EXPECT_EQ(I->Channels(c).BlendAlpha, Busy->Channels(c).BlendAlpha);
	}
	ASSERT_EQ(I->BoneScales.Num(), 1);
	EXPECT_EQ(I->BoneScales(0).BoneName, FName(TEXT("Tip")));
	EXPECT_EQ(I->BoneScales(0).Scale, 2.f);
	ASSERT_EQ(I->BoneControllersB.Num(), 1);
	EXPECT_EQ(I->BoneControllersB(0).bRotationEnabled, 1);
	EXPECT_EQ(I->BoneControllersB(0).RotationFadeIn, 2.f);
	EXPECT_EQ(I->BoneControllersB(0).LocationFadeOut, 0.5f);
	EXPECT_EQ(I->BoneControllersB(0).Rotation, FRotator(100, 200, 300));
	ASSERT_EQ(I->BoneControllersA.Num(), 1);
	EXPECT_EQ(I->BoneControllersA(0).BoneName, FName(TEXT("Root")));
	EXPECT_EQ(I->BoneControllersA(0).ControlFlags, static_cast<DWORD>(BCF_Rotation | BCF_Blended));
	EXPECT_EQ(I->BoneControllersA(0).RotationAlpha, 0.75f);
	EXPECT_EQ(I->BoneControllersA(0).TargetFrame.Origin, FVector(1, 1, 1));
	EXPECT_EQ(I->NotifyChannel, 1);
	EXPECT_EQ(I->NotifySequence, FName(TEXT("Walk")));
	EXPECT_EQ(I->CachedRotations(0).Z, 0.5f);
	EXPECT_EQ(I->AddPositions(0), FVector(0, 0, 1));
	ASSERT_EQ(I->BlendRecords.Num(), 2);
	const FBlendRecord& R = I->BlendRecords(0);
	EXPECT_EQ(R.Flags, 0) << "the first byte is made again by the advance";
	EXPECT_EQ(R.SecondFlags, 9);
	EXPECT_EQ(R.Words1To2[0], 11u);
	EXPECT_EQ(R.Words1To2[1], 12u);
	EXPECT_EQ(R.ContactPoint, FVector(3, 4, 5));
	EXPECT_EQ(R.FootHeight, 2.5f);
	EXPECT_EQ(R.Words13To16[0], 13u);
	EXPECT_EQ(R.Words13To16[3], 16u);
	EXPECT_EQ(R.Word17, static_cast<DWORD>(BLENDREC_Word17Bit40));
	EXPECT_EQ(R.Tweens[0].Current, 0.5f);
	EXPECT_EQ(R.Tweens[1].Elapsed, 0.05f);
	EXPECT_EQ(R.Words28To29[1], 29u);
	ASSERT_EQ(I->BlendChains.Num(), 2);
	ASSERT_EQ(I->BlendChains(0).Num(), 2);
	// BusyInstance never writes a length; the 10 was worked out when the bones were added to the
	// chain and has to survive the trip.
	EXPECT_EQ(I->BlendChains(0)(0).Length, 10.f);
	EXPECT_EQ(I->BlendChains(0)(1).Bone, 1);
	EXPECT_EQ(I->BlendChains(1).Num(), 0);
	EXPECT_TRUE(I->bMirrored);
	EXPECT_EQ(I->BoneFrames(0).Origin, FVector(9, 8, 7));
	EXPECT_EQ(I->LocalFrames(0).XAxis, FVector(0, 1, 0));
	EXPECT_EQ(I->JointPositions(0), FVector(4, 4, 4));
	EXPECT_EQ(I->MeshToWorld.Origin, FVector(100, 0, 0));
	EXPECT_EQ(I->PelvisOffset, -7.f);
	EXPECT_EQ(I->PelvisTarget, -9.f);
	EXPECT_EQ(I->SkipFrame, 1);
	EXPECT_EQ(I->LastDelta, 0.033f);
	EXPECT_EQ(I->CarryAccumulator, 0.125f);
	EXPECT_EQ(I->StepDampingOffset, 4.f);
	EXPECT_EQ(I->SolverWeightTarget, 1.f);
	EXPECT_TRUE(I->bRootTrackLocked);
	EXPECT_EQ(I->RootMotionFrame.YAxis, FVector(0, 1, 0));
	EXPECT_EQ(I->CachedRootRotation, FRotator(0, 16384, 0));
	EXPECT_EQ(I->PoseOverrideMode, 2);
	EXPECT_EQ(I->LookTurnSpeed, 20.f);
	EXPECT_EQ(I->LookReturnSpeed, 5.f);
	ASSERT_EQ(I->SecondaryStates.Num(), 1);
	EXPECT_EQ(I->SecondaryStates(0).Length, 12.f);
	EXPECT_EQ(I->SecondaryStates(0).Tip, FVector(1, 2, 3));
	ASSERT_EQ(I->BoneFlags.Num(), 2);
	EXPECT_EQ(I->BoneFlags(0), 2);
}

// Cut anywhere, the snapshot is refused and keeps the state it had; so is one
// whose first list claims more entries than the bytes could hold.
TEST_F(AnimSnapshotStoredFormTest, ACutOrOverlongSnapshotIsRefusedAndKeepsItsState)
{
	const TArray<BYTE> Stored = Bytes(Snapshot(BusyInstance()));
	USkeletalMeshInstance* Held = animtest::New<USkeletalMeshInstance>();
	// The held state differs from the stored one in what is checked below: one channel against
	// two, and a pelvis offset of 3 against -7. A load that copied even a part before failing
	// would be seen.
	Held->Channels.AddItem(FAnimChannel());
	Held->PelvisOffset = 3.f;
	UAnimInfo* Target = Snapshot(Held);
	// Runs through every length from 0 to one byte short of the whole, so the cut falls inside
	// each field and each count at some point. The same Target is used throughout, so it also has
	// to withstand many refusals in a row.
	for (INT Cut = 0; Cut < Stored.Num(); ++Cut)
	{
		TArray<BYTE> Short;
		for (INT i = 0; i < Cut; ++i) Short.AddItem(Stored(i));
		ASSERT_FALSE(Load(Target, Short)) << "cut at " << Cut;
		ASSERT_EQ(Target->Channels.Num(), 1) << "cut at " << Cut;
		ASSERT_EQ(Target->PelvisOffset, 3.f) << "cut at " << Cut;
	}

	UAnimInfo* Empty = Snapshot(nullptr);
	TArray<BYTE> Overlong;
	{
		meshtest::FWriter W(Overlong, SaveVersion);
		// The qualified call writes only the base class's part. The number that follows then
		// stands exactly where the reader expects the count of the first list.
		Empty->UObject::Serialize(W);
		// More than a thousand million entries, followed by only 64 bytes. The reader has to
		// measure the count against the bytes left before it makes room for the list.
		INT Huge = 0x3FFFFFFF;
		W << AR_INDEX(Huge);
	}
	for (INT i = 0; i < 64; ++i) Overlong.AddItem(0);
	EXPECT_FALSE(Load(Target, Overlong));
	EXPECT_EQ(Target->Channels.Num(), 1);
	// No instance holds more than 256 controllers in a list: a snapshot with more is damaged.
	USkeletalMeshInstance* Crowded = animtest::New<USkeletalMeshInstance>();
	// The loop includes the limit itself, so it adds 257 controllers, one more than is allowed.
	// These bytes are whole and well formed; the count alone is the ground for refusal.
	for (INT i = 0; i <= USkeletalMeshInstance::MAX_CONTROLLERS; ++i) Crowded->BoneControllersA.AddItem(FBoneController());
	EXPECT_FALSE(Load(Target, Bytes(Snapshot(Crowded))));
	// Target held no controllers before, so an empty list shows that none of the 257 got through.
	EXPECT_EQ(Target->BoneControllersA.Num(), 0);
	// The good bytes go into the same object that refused all the others, so a refusal may not
	// leave anything behind that blocks a later load.
	EXPECT_TRUE(Load(Target, Stored)) << "the whole snapshot still loads after the refusals";
	EXPECT_EQ(Target->Channels.Num(), 2);
}

// A face held through a spoken line and a ragdoll's waiting pushes are kept:
// the requests come back with their bones, turns and offsets, the weight with
// the weight it fades to, the pushes and switched-off pairs as they were.
TEST_F(AnimSnapshotStoredFormTest, AHeldFaceAndWaitingPushesComeBack)
{
	USkeletalMeshInstance* Busy = BusyInstance();
	Busy->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("Jaw")), FQuaternion(0.f, 0.f, 0.25f, 0.968f), FVector(0, 0, -1) });
	Busy->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("BrowL")), FQuaternion(0.5f, 0.f, 0.f, 0.866f), FVector(0.5f, 0, 0) });
	Busy->PoseWeight = 0.25f;
	Busy->PoseWeightTarget = 1.f;
	Busy->PendingBodyImpulses.AddItem(FBodyImpulse{ 3, FVector(0, 0, 500) });
	// Offsets use the same record type as the impulses but a list of their own. One impulse
	// against two offsets makes it visible if the lists change places.
	Busy->PendingBodyOffsets.AddItem(FBodyImpulse{ 1, FVector(10, 0, 0) });
	Busy->PendingBodyOffsets.AddItem(FBodyImpulse{ 2, FVector(0, -4, 0) });
	Busy->NoCollidePairs.AddItem(USkeletalMeshInstance::FRagdollPairEntry{ 0, 5 });
	USkeletalMeshInstance* I = animtest::New<USkeletalMeshInstance>();
	ASSERT_NO_FATAL_FAILURE(StoreAndRestore(Busy, I));
	ASSERT_EQ(I->PoseRequests.Num(), 2);
	for (INT r = 0; r < 2; ++r)
	{
		EXPECT_EQ(I->PoseRequests(r).BoneName, Busy->PoseRequests(r).BoneName) << r;
		EXPECT_EQ(I->PoseRequests(r).Rotation.X, Busy->PoseRequests(r).Rotation.X) << r;
		EXPECT_EQ(I->PoseRequests(r).Rotation.Z, Busy->PoseRequests(r).Rotation.Z) << r;
		EXPECT_EQ(I->PoseRequests(r).Rotation.W, Busy->PoseRequests(r).Rotation.W) << r;
		EXPECT_EQ(I->PoseRequests(r).Position, Busy->PoseRequests(r).Position) << r;
	}
	EXPECT_EQ(I->PoseWeight, 0.25f);
	EXPECT_EQ(I->PoseWeightTarget, 1.f);
	ASSERT_EQ(I->PendingBodyImpulses.Num(), 1);
	EXPECT_EQ(I->PendingBodyImpulses(0).Body, 3);
	EXPECT_EQ(I->PendingBodyImpulses(0).Impulse, FVector(0, 0, 500));
	ASSERT_EQ(I->PendingBodyOffsets.Num(), 2);
	EXPECT_EQ(I->PendingBodyOffsets(1).Body, 2);
	EXPECT_EQ(I->PendingBodyOffsets(1).Impulse, FVector(0, -4, 0));
	ASSERT_EQ(I->NoCollidePairs.Num(), 1);
	EXPECT_EQ(I->NoCollidePairs(0).BodyA, 0);
	EXPECT_EQ(I->NoCollidePairs(0).BodyB, 5);
	// The rest of the snapshot is where it was.
	EXPECT_EQ(I->JointPositions(0), FVector(4, 4, 4));
	ASSERT_EQ(I->BoneFlags.Num(), 2);
	EXPECT_EQ(I->BoneFlags(0), 2);
}

// A stored request or weight that is no number would spread through every
// bone it reaches: such a request is dropped, such a weight reads as none.
TEST_F(AnimSnapshotStoredFormTest, ARequestOrWeightThatIsNoNumberIsDropped)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	// Each row places one value into a different part of the turn or the offset, so a check that
	// skips a component is caught.
	struct FCase
	{
		const char* What;
		FQuaternion Rotation;
		FVector Position;
		bool Kept;
	};
	const FCase Cases[] = {
		{ "a plain request", FQuaternion(0, 0, 0, 1), FVector(1, 2, 3), true },
		{ "a turn with no number", FQuaternion(0, NaN, 0, 1), FVector(0, 0, 0), false },
		{ "a turn's last part endless", FQuaternion(0, 0, 0, Inf), FVector(0, 0, 0), false },
		{ "an offset endless", FQuaternion(0, 0, 0, 1), FVector(0, -Inf, 0), false },
		{ "an offset with no number", FQuaternion(0, 0, 0, 1), FVector(0, 0, NaN), false },
		{ "a large but plain offset", FQuaternion(0, 0, 0, 1), FVector(1.e30f, 0, 0), true },
	};
	for (const FCase& C : Cases)
	{
		USkeletalMeshInstance* From = animtest::New<USkeletalMeshInstance>();
		// A good request goes in ahead of the one under test. It has to stay whatever happens to
		// its neighbour, so the list holds 2 entries or 1, never 0.
		From->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("Jaw")), FQuaternion(0, 0, 0, 1), FVector(0, 0, 0) });
		From->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("Lip")), C.Rotation, C.Position });
		From->PoseWeight = 0.5f;
		From->PoseWeightTarget = 0.75f;
		UAnimInfo* Loaded = Snapshot(nullptr);
		// The load itself still succeeds: a bad request costs only that request, unlike a cut or
		// an impossible count, which refuses the whole snapshot.
		ASSERT_TRUE(Load(Loaded, Bytes(Snapshot(From)))) << C.What;
		ASSERT_EQ(Loaded->PoseRequests.Num(), C.Kept ? 2 : 1) << C.What;
		EXPECT_EQ(Loaded->PoseRequests(0).BoneName, FName(TEXT("Jaw"))) << C.What;
		if (C.Kept) EXPECT_EQ(Loaded->PoseRequests(1).BoneName, FName(TEXT("Lip"))) << C.What;
		EXPECT_EQ(Loaded->PoseWeight, 0.5f) << C.What;
	}

	// The two weights are judged apart: { NaN, 1 } reads as 0 and 1, { 0.5, Inf } as 0.5 and 0,
	// and the last pair as 0 and 0.
	const FLOAT Weights[][2] = { { NaN, 1.f }, { 0.5f, Inf }, { -Inf, NaN } };
	for (const auto& W : Weights)
	{
		USkeletalMeshInstance* From = animtest::New<USkeletalMeshInstance>();
		From->PoseWeight = W[0];
		From->PoseWeightTarget = W[1];
		UAnimInfo* Loaded = Snapshot(nullptr);
		ASSERT_TRUE(Load(Loaded, Bytes(Snapshot(From))));
		EXPECT_EQ(Loaded->PoseWeight, std::isfinite(W[0]) ? W[0] : 0.f);
		EXPECT_EQ(Loaded->PoseWeightTarget, std::isfinite(W[1]) ? W[1] : 0.f);
	}
}

// The save's side: a snapshot for each actor with a skeletal instance, held
// by the level, none for the others; after the save they go.
TEST(AnimSnapshotSave, EveryAnimatedActorGetsItsSnapshotForTheSave)
{
	FActorWorld W;
	appInstallActorLinks();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	AActor* Walker = W.Spawn<ATestEventActor>();
	Walker->Mesh = Mesh;
	Walker->DrawType = 2;
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Walker));
	ASSERT_NE(Inst, nullptr);
	// The channel and its frame of 0.375 mark this instance, so the snapshot can be shown to come
	// from it and not to be an empty one.
	Inst->Channels.AddItem(FAnimChannel());
	Inst->Channels(0).AnimFrame = 0.375f;
	AActor* Box = W.Spawn<ATestEventActor>();
	// Box has no mesh but starts with a snapshot left on it. The capture has to clear that one
	// too, or the save would store a state that belongs to no instance.
	Box->AnimSnapshot = animtest::New<UAnimInfo>();
	// The capture is handed only the level, so both actors have to be in its list to be reached.
	W.Level->Actors.AddItem(Walker);
	W.Level->Actors.AddItem(Box);

	appCaptureAnimSnapshots(W.Level);
	UAnimInfo* Taken = Cast<UAnimInfo>(Walker->AnimSnapshot);
	ASSERT_NE(Taken, nullptr);
	// The level as outer is what makes the snapshot part of the level's own objects.
	EXPECT_EQ(Taken->GetOuter(), W.Level);
	ASSERT_EQ(Taken->Channels.Num(), 1);
	EXPECT_EQ(Taken->Channels(0).AnimFrame, 0.375f);
	EXPECT_EQ(Box->AnimSnapshot, nullptr) << "an actor without a skeletal instance holds none";

	// Releasing clears the actor's reference, so Taken is not looked at again from here on.
	appReleaseAnimSnapshots(W.Level);
	EXPECT_EQ(Walker->AnimSnapshot, nullptr);
	W.Level->Actors.RemoveItem(Walker);
	W.Level->Actors.RemoveItem(Box);
}
