// The small channel switches and accessors, a sequence's start lists, a
// character's steps after its channels (blend records, the pelvis's return,
// the owner's timed blend), and the saved snapshot an actor's next instance
// takes over.
#include "AnimTestSupport.h"
#include "engine/Anim/AnimInfo.h"
#include "engine/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <map>

// Named outside any unnamed namespace: the tests derive from it.
class InstanceStateTest : public ::testing::Test
{
protected:
	USkeletalMesh* Mesh = nullptr;
	UMeshAnimation* Set = nullptr;
	USkeletalMeshInstance* Inst = nullptr;
	FAnimOwner Owner;

	void SetUp() override
	{
		enginetest::StartObjectSystem();
		Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Spine") });
		Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
		Set->Sequences(0).SeqRate = 10.f;
		Mesh->DefaultAnimation = Set;
		Inst = animtest::New<USkeletalMeshInstance>();
		Inst->SetMesh(Mesh);
		Inst->SetActor(Set);
		Inst->AnimOwner = &Owner;
	}
};

TEST_F(InstanceStateTest, FlagSwitchesAndTweenTargetsTouchOnlyTheirChannel)
{
	ASSERT_TRUE(Inst->EnsureChannel(1));
	struct FCase
	{
		const char* Name;
		void (*Switch)(USkeletalMeshInstance*, INT);
		DWORD Want;
	} Cases[] = {
		{ "stop on", [](USkeletalMeshInstance* I, INT C) { I->SetChannelFlag80(C, 1); }, ANIMF_Frozen },
		{ "stop off", [](USkeletalMeshInstance* I, INT C) { I->SetChannelFlag80(C, 0); }, 0 },
		{ "bit 0x100 on", [](USkeletalMeshInstance* I, INT C) { I->SetChannelFlag100(C, 1); }, ANIMF_MovesHeadChildren },
		{ "bit 0x100 off", [](USkeletalMeshInstance* I, INT C) { I->SetChannelFlag100(C, 0); }, 0 },
		{ "carry", [](USkeletalMeshInstance* I, INT C) { I->SetChannelAddCarry(C); }, ANIMF_AddCarry },
	};
	for (const FCase& Case : Cases)
	{
		Inst->Channels(0).AnimFlags = ANIMF_Looping;
		Inst->Channels(1).AnimFlags = ANIMF_Looping;
		Case.Switch(Inst, 1);
		EXPECT_EQ(Inst->Channels(1).AnimFlags, ANIMF_Looping | Case.Want) << Case.Name;
		EXPECT_EQ(Inst->Channels(0).AnimFlags, static_cast<DWORD>(ANIMF_Looping)) << Case.Name;
		// A channel that does not exist is left alone.
		Case.Switch(Inst, 2);
		Case.Switch(Inst, -1);
		EXPECT_EQ(Inst->Channels.Num(), 2) << Case.Name;
	}

	Inst->SetTweenTargetFrame(1, 0.4f);
	EXPECT_FLOAT_EQ(Inst->GetTweenTargetFrame(1), 0.4f);
	EXPECT_EQ(Inst->GetTweenTargetFrame(0), 0.f);
	Inst->SetTweenTargetFrame(5, 0.7f);
	EXPECT_EQ(Inst->GetTweenTargetFrame(5), 0.f);
	ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 0, 0, 0, 0, 0));
	EXPECT_FLOAT_EQ(Inst->GetLastFrame(0), 0.9f);
	EXPECT_EQ(Inst->GetLastFrame(7), 0.f);
}

// A carry set from outside plays the stored time at the next advance, once.
TEST_F(InstanceStateTest, ACarrySetFromOutsidePlaysOnce)
{
	ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0));
	Inst->Channels(0).CarryTime = 0.2f;
	Inst->SetChannelAddCarry(0);
	Inst->UpdateAnimation(0.1f);
	EXPECT_NEAR(Inst->GetChannelFrame(0), 0.3001f, 1e-5f);
	EXPECT_FLOAT_EQ(Inst->CarryAccumulator, 0.2f);
	Inst->UpdateAnimation(0.1f);
	EXPECT_NEAR(Inst->GetChannelFrame(0), 0.4001f, 1e-5f);
}

TEST_F(InstanceStateTest, StartListsAreHandedOutOnlyWithARecordAndBothOutputs)
{
	FMeshAnimSeq& Walk = Set->Sequences(0);
	FSequenceStartEntry E;
	E.Kind = 4;
	Walk.StartEvents.AddItem(E);
	const TArray<FSequenceStartEntry>* Events = nullptr;
	const TArray<FSequenceStartEntry>* Sounds = nullptr;
	EXPECT_FALSE(Inst->GetSequenceStartLists(nullptr, &Events, &Sounds));
	EXPECT_FALSE(Inst->GetSequenceStartLists(&Walk, &Events, nullptr));
	EXPECT_EQ(Events, nullptr);
	ASSERT_TRUE(Inst->GetSequenceStartLists(&Walk, &Events, &Sounds));
	EXPECT_EQ(Events, &Walk.StartEvents);
	EXPECT_EQ(Sounds, &Walk.StartSounds);
	EXPECT_EQ((*Events)(0).Kind, 4);
}

namespace
{
	struct FTimedBlendLog : FAnimEventSink
	{
		std::vector<FLOAT> Steps;
		void NotifyAnimEnd(INT) override {}
		void TickTimedBlend(FLOAT DeltaTime) override { Steps.push_back(DeltaTime); }
	};
}

// After its channels a character either advances its blend records or lets
// its step damping fade back; its own timed blend follows when it asks for one.
TEST_F(InstanceStateTest, ACharacterStepsItsBlendRecordsOrItsStepDampingAfterTheChannels)
{
	struct FCase
	{
		const char* Name;
		UBOOL bCharacter, bFrozen;
		DWORD Flags;
		FLOAT StepDamping;
		FLOAT WantStepDamping;
		FLOAT WantFirst, WantSecond;
		BYTE WantActive0, WantActive1;
		size_t WantTimedBlends;
	} Cases[] = {
		// The first record fades in over one second, the second has ended.
		{ "blend records", 1, 0, 0x2, 20.f, 20.f, 0.25f, 0.f, BLENDREC_Active, 0, 0 },
		// The mesh left behind by a step follows at 100 a second (the owner's rate) for 0.1 s.
		{ "step damping returns", 1, 0, 0x0, 20.f, 10.f, 0.f, 0.f, 0, BLENDREC_Active, 0 },
		{ "step damping held to 30 first", 1, 0, 0x0, 50.f, 20.f, 0.f, 0.f, 0, BLENDREC_Active, 0 },
		{ "timed blend", 1, 0, 0x1, -5.f, 0.f, 0.f, 0.f, 0, BLENDREC_Active, 1 },
		{ "frozen", 1, 1, 0x3, 20.f, 20.f, 0.f, 0.f, 0, BLENDREC_Active, 0 },
		{ "not a character", 0, 0, 0x3, 20.f, 20.f, 0.f, 0.f, 0, BLENDREC_Active, 0 },
	};
	for (const FCase& C : Cases)
	{
		FTimedBlendLog Log;
		Owner.Events = &Log;
		Owner.bCharacter = C.bCharacter;
		Owner.bRagdollFrozen = C.bFrozen;
		Owner.CharacterFlags = C.Flags;
		Inst->StepDampingOffset = C.StepDamping;
		Inst->BlendRecords.Empty();
		Inst->BlendRecords.AddZeroed(2);
		FBlendRecord& Fading = Inst->BlendRecords(0);
		Fading.Tweens[0] = FBlendTween{ 0.f, 0.f, 1.f, 1.f, 0.f };
		Fading.Tweens[1] = FBlendTween{ 0.5f, 0.5f, 0.8f, 0.05f, 0.f };
		FBlendRecord& Ended = Inst->BlendRecords(1);
		Ended.Flags = BLENDREC_Active;
		Ended.Word17 = BLENDREC_Word17Bit40 | 0x1;
		Ended.Tweens[0] = FBlendTween{ 0.f, 0.f, 0.f, 0.f, 0.f };
		Inst->UpdateAnimation(C.bCharacter && !C.bFrozen && C.Flags == 0x2 ? 0.25f : 0.1f);

		EXPECT_FLOAT_EQ(Inst->StepDampingOffset, C.WantStepDamping) << C.Name;
		EXPECT_EQ(Log.Steps.size(), C.WantTimedBlends) << C.Name;
		if (C.bCharacter && !C.bFrozen && (C.Flags & 0x2))
		{
			EXPECT_FLOAT_EQ(Fading.Tweens[0].Current, C.WantFirst) << C.Name;
			EXPECT_EQ(Fading.Flags & BLENDREC_Active, C.WantActive0) << C.Name;
			// A fade whose time is up lands on its target and stops.
			EXPECT_FLOAT_EQ(Fading.Tweens[1].Current, 0.8f) << C.Name;
			EXPECT_FLOAT_EQ(Fading.Tweens[1].Start, 0.8f) << C.Name;
			EXPECT_EQ(Fading.Tweens[1].Duration, 0.f) << C.Name;
			EXPECT_EQ(Fading.Tweens[1].Elapsed, 0.f) << C.Name;
			EXPECT_EQ(Ended.Flags & BLENDREC_Active, C.WantActive1) << C.Name;
			EXPECT_EQ(Ended.Word17, 0x1u) << C.Name;
		}
		else
		{
			EXPECT_EQ(Fading.Tweens[0].Current, 0.f) << C.Name;
			EXPECT_EQ(Ended.Word17, static_cast<DWORD>(BLENDREC_Word17Bit40 | 0x1)) << C.Name;
		}
	}
	Owner.Events = nullptr;
}

namespace
{
	std::map<UObject*, UObject*>& SnapshotSlots()
	{
		static std::map<UObject*, UObject*> Slots;
		return Slots;
	}
	UObject** SlotOf(UObject* Actor) { return &SnapshotSlots()[Actor]; }

	// The mesh layer's link with a snapshot slot per owner, put back when the test ends.
	struct FSnapshotLink
	{
		FMeshActorLink Saved;
		FSnapshotLink() : Saved(appGetMeshActorLink())
		{
			FMeshActorLink Link;
			Link.SnapshotSlot = &SlotOf;
			appSetMeshActorLink(Link);
		}
		~FSnapshotLink()
		{
			appSetMeshActorLink(Saved);
			SnapshotSlots().clear();
		}
	};
}

// A saved game's snapshot comes back into the first instance the owner gets;
// the owner then no longer holds it.
TEST_F(InstanceStateTest, TheNextInstanceTakesOverTheSavedSnapshot)
{
	FSnapshotLink Link;
	ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0));
	ASSERT_TRUE(Inst->PlayAnim(2, FName(TEXT("Walk")), 2.f, 0.f, 0, 1, 0, 0, 0));
	Inst->UpdateAnimation(0.3f);
	Inst->SetChannelTween(2, 0.6f, 0.5f, 1);
	Inst->NotifyChannel = 2;
	Inst->EndedChannel = 1;
	Inst->PelvisOffset = -7.f;
	Inst->BlendRecords.AddZeroed(1);
	Inst->BlendRecords(0).Tweens[0].Target = 0.5f;
	Inst->SetPoseOverride(2, 1);

	UObject* Actor = animtest::New<UMeshAnimation>();
	UAnimInfo* Snapshot = animtest::New<UAnimInfo>();
	Snapshot->CaptureSnapshot(*Inst);
	*SlotOf(Actor) = Snapshot;

	USkeletalMeshInstance* Next = animtest::New<USkeletalMeshInstance>();
	Next->SetMesh(Mesh);
	Next->SetActor(Actor);
	EXPECT_EQ(*SlotOf(Actor), nullptr) << "the owner lets the snapshot go";
	ASSERT_EQ(Next->Channels.Num(), Inst->Channels.Num());
	for (INT c = 0; c < Inst->Channels.Num(); ++c)
	{
		const FAnimChannel& A = Inst->Channels(c);
		const FAnimChannel& B = Next->Channels(c);
		EXPECT_EQ(B.AnimSequence, A.AnimSequence) << c;
		EXPECT_EQ(B.AnimFrame, A.AnimFrame) << c;
		EXPECT_EQ(B.AnimRate, A.AnimRate) << c;
		EXPECT_EQ(B.AnimFlags, A.AnimFlags) << c;
		EXPECT_EQ(B.AlphaTarget, A.AlphaTarget) << c;
	}
	EXPECT_EQ(Next->NotifyChannel, 2);
	EXPECT_EQ(Next->EndedChannel, 1);
	EXPECT_EQ(Next->PelvisOffset, -7.f);
	ASSERT_EQ(Next->BlendRecords.Num(), 1);
	EXPECT_EQ(Next->BlendRecords(0).Tweens[0].Target, 0.5f);
	EXPECT_EQ(Next->GetPoseOverride(), 2);
	ASSERT_EQ(Next->AnimSets.Num(), Inst->AnimSets.Num());

	// Bound again, with no snapshot waiting, it keeps what it has.
	Next->UpdateAnimation(0.1f);
	const FLOAT Frame = Next->GetChannelFrame(0);
	Next->SetActor(Actor);
	EXPECT_EQ(Next->GetChannelFrame(0), Frame);
	// The bounds come from the mesh.
	EXPECT_EQ(Next->BoundingBox.Min, Mesh->BoundingBox.Min);
}
