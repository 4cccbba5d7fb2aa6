// The pose build: channels blended bone by bone, once per engine frame, with
// fade-in lengths, the reference pose, the head rule, and the IK solve.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using animtest::FKey;

	// Root, Mid and Tip along X, 10 apart. Sequence "Bend<angle>" turns Mid about Z.
	struct FPoseFixture
	{
		USkeletalMesh* Mesh;
		UMeshAnimation* Set;
		USkeletalMeshInstance* Instance;
		FAnimOwner Owner;

		explicit FPoseFixture(const std::vector<const TCHAR*>& Names = { TEXT("Root"), TEXT("Mid"), TEXT("Tip") })
		{
			Mesh = animtest::ChainMesh(Names);
			Set = animtest::New<UMeshAnimation>();
			for (const TCHAR* N : Names)
			{
				FAnimBone B;
				B.Name = FName(N);
				Set->AnimBones.AddItem(B);
			}
			AddBend(TEXT("Bend0"), 0.f);
			AddBend(TEXT("Bend1"), 1.f);
			Mesh->DefaultAnimation = Set;
			Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
			Instance->AnimOwner = &Owner;
		}
		void AddBend(const TCHAR* Name, FLOAT Angle)
		{
			const INT Index = Set->Motions.AddZeroed();
			new (&Set->Motions(Index)) FMotionChunk();
			new (&Set->Sequences(Set->Sequences.AddZeroed())) FMeshAnimSeq();
			FMotionChunk& M = Set->Motions(Index);
			M.TrackTime = 10.f;
			M.Flags = TRACK_PosFloat;
			for (INT b = 0; b < Set->AnimBones.Num(); ++b)
			{
				const FVector P = b == 0 ? FVector(0, 0, 0) : FVector(10, 0, 0);
				const FQuaternion Q = b == 1 ? animtest::AboutZ(Angle) : FQuaternion(0, 0, 0, 1);
				M.AnimTracks.AddItem(animtest::MakeTrack({ FKey{ 0, Q, P } }, TRACK_PosFloat));
			}
			Set->Sequences(Index).SeqName = FName(Name);
			Set->Sequences(Index).Words[1] = 10;
		}
		FAnimChannel& Channel(INT c)
		{
			while (Instance->Channels.Num() <= c) new (&Instance->Channels(Instance->Channels.Add())) FAnimChannel();
			return Instance->Channels(c);
		}
		void Build()
		{
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
		}
		FVector TipAt() const { return Instance->BoneFrames(2).Origin; }
	};

	FVector Bent(FLOAT Angle) { return FVector(10.f + 10.f * std::cos(Angle), 10.f * std::sin(Angle), 0.f); }
}

TEST(GetFrame, TwoChannelBlend)
{
	struct FCase { FLOAT Alpha; FLOAT BlendIn; FLOAT Frame; FLOAT WantAngle; };
	const FCase Cases[] = {
		{ 0.5f, 0.f, 0.f, 0.5f },
		{ 1.f, 0.f, 0.f, 1.f },
		{ 0.f, 0.f, 0.f, 0.f },
		// Fade-in over 0.5 at frame 0.25: half of the channel's alpha.
		{ 1.f, 0.5f, 0.25f, 0.5f },
	};
	for (const FCase& C : Cases)
	{
		FPoseFixture F;
		F.Channel(0).AnimSequence = FName(TEXT("Bend0"));
		FAnimChannel& Blend = F.Channel(1);
		Blend.AnimSequence = FName(TEXT("Bend1"));
		Blend.BlendAlpha = C.Alpha;
		Blend.BlendInLength = C.BlendIn;
		Blend.AnimFrame = C.Frame;
		Blend.StartBone = 0;
		F.Build();
		EXPECT_TRUE(animtest::Near(F.TipAt(), Bent(C.WantAngle))) << C.Alpha << " " << C.BlendIn << " got " << F.TipAt().X << "," << F.TipAt().Y;
		EXPECT_TRUE(animtest::Near(F.Instance->BoneFrames(1).Origin, FVector(10, 0, 0)));
		EXPECT_TRUE(animtest::Near(F.Instance->LocalFrames(2).Origin, F.TipAt()));
	}
}

// The same blend reached through the channel operations: both sequences
// started and advanced a tick, the upper channel weighted a quarter.
TEST(GetFrame, ChannelsStartedAndAdvancedBlendByTheirWeight)
{
	FPoseFixture F;
	F.Instance->SetActor(F.Set);
	ASSERT_TRUE(F.Instance->PlayAnim(0, FName(TEXT("Bend0")), 1.f, 0.f, 1, 0, 0, 0, 0));
	ASSERT_TRUE(F.Instance->PlayAnim(1, FName(TEXT("Bend1")), 1.f, 0.f, 1, 0, 0, 0, 0));
	ASSERT_TRUE(F.Instance->SetBlendParams(1, 0.25f, 0.f, 0.f, FName(NAME_None)));
	F.Instance->UpdateAnimation(0.25f);
	F.Build();
	EXPECT_TRUE(animtest::Near(F.TipAt(), Bent(0.25f))) << F.TipAt().X << "," << F.TipAt().Y;
}

TEST(GetFrame, BuildsOncePerEngineFrame)
{
	FPoseFixture F;
	F.Channel(0).AnimSequence = FName(TEXT("Bend1"));
	F.Build();
	const FVector First = F.TipAt();
	F.Channel(0).AnimSequence = FName(TEXT("Bend0"));
	F.Instance->GetFrame(nullptr, nullptr);
	EXPECT_EQ(F.TipAt(), First) << "the same engine frame keeps the pose";
	F.Build();
	EXPECT_TRUE(animtest::Near(F.TipAt(), Bent(0.f)));
}

TEST(GetFrame, ReferencePoseWithoutAnimation)
{
	FPoseFixture F;
	F.Mesh->DefaultAnimation = nullptr;
	F.Instance->AnimSets.Empty();
	F.Mesh->Bones(1).Orientation = animtest::AboutZ(0.3f);
	F.Build();
	EXPECT_TRUE(animtest::Near(F.TipAt(), Bent(0.3f)));
}

TEST(GetFrame, BlendChannelsLeaveTheHeadsChildren)
{
	// Root, "B Neck", "B Head", Tip: a blend channel from the neck reaches the
	// head but not its child, unless its flag allows it.
	for (DWORD Flags : { DWORD(0), DWORD(ANIMF_MovesHeadChildren) })
	{
		FPoseFixture F({ TEXT("Root"), TEXT("B Head"), TEXT("Tip") });
		F.Set->Motions(1).AnimTracks(2) = animtest::MakeTrack({ FKey{ 0, animtest::AboutZ(0.4f), FVector(10, 0, 0) } }, TRACK_PosFloat);
		F.Channel(0).AnimSequence = FName(TEXT("Bend0"));
		FAnimChannel& Blend = F.Channel(1);
		Blend.AnimSequence = FName(TEXT("Bend1"));
		Blend.BlendAlpha = 1.f;
		Blend.StartBone = 1;
		Blend.AnimFlags = Flags;
		F.Build();
		const FVector TipAxis = F.Instance->BoneFrames(2).XAxis;
		// The head turned by 1 radian either way; the tip adds 0.4 only when allowed.
		const FLOAT Want = Flags ? 1.4f : 1.f;
		EXPECT_NEAR(TipAxis.X, std::cos(Want), 2e-3f) << Flags;
		EXPECT_NEAR(TipAxis.Y, std::sin(Want), 2e-3f) << Flags;
	}
}

TEST(GetFrame, ControllersInTheSkeletonPass)
{
	FPoseFixture F;
	F.Channel(0).AnimSequence = FName(TEXT("Bend0"));
	// A blended location controller at alpha 1 puts the tip on the target.
	EXPECT_TRUE(F.Instance->SetBoneDirection(FName(TEXT("Tip")), BCF_Location | BCF_Blended, FRotator(0, 0, 0), FVector(3, 4, 5), 1.f));
	EXPECT_FALSE(F.Instance->SetBoneDirection(FName(TEXT("Nothing")), BCF_Location, FRotator(0, 0, 0), FVector(0, 0, 0), 1.f));
	F.Build();
	EXPECT_TRUE(animtest::Near(F.TipAt(), FVector(3, 4, 5)));
	// Alpha 0 changes nothing and counts nothing.
	F.Instance->BoneControllersA(0).LocationAlpha = 0.f;
	F.Build();
	EXPECT_TRUE(animtest::Near(F.TipAt(), Bent(0.f)));
	// An absolute rotation at alpha 0.5 turns by half the yaw.
	F.Instance->SetBoneDirection(FName(TEXT("Tip")), BCF_Rotation, FRotator(0, 16384, 0), FVector(0, 0, 0), 0.5f);
	F.Build();
	EXPECT_NEAR(F.Instance->BoneFrames(2).XAxis.X, std::sqrt(0.5f), 1e-3f);
	EXPECT_NEAR(F.Instance->BoneFrames(2).XAxis.Y, std::sqrt(0.5f), 1e-3f);
}
