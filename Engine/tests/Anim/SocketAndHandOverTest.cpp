// Actors carried from socket to socket by a tracked bone of the carrier's
// channel; controllers and animation sets parked in the owner while its
// instance is replaced; the bone chains of blend records.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using animtest::FKey;

	// Stands in for a carried actor. Location changes only through MoveBy, and Holds gains one
	// entry per move, so its size counts the moves and its values tell which of them were holds.
	struct FCarriedBox : FSocketCarried
	{
		FRotator Facing;
		std::vector<UBOOL> Holds;
		void MoveBy(const FVector& Delta, const FRotator& Rotation, UBOOL bHold) override
		{
			Location = Location + Delta;
			Facing = Rotation;
			Holds.push_back(bHold);
		}
	};

	// Root, Hand and Back 10 apart along X; "BackSocket" is Back raised by 5.
	// "Carry" moves tracked bone 0 from (3, 0, 0) to (13, 0, 0) over ten frames.
	struct FCarrier
	{
		USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Hand"), TEXT("Back") });
		UMeshAnimation* Set = animtest::New<UMeshAnimation>();
		USkeletalMeshInstance* Instance = nullptr;
		FAnimOwner Owner;
		FCarrier()
		{
			// The three alias arrays run in parallel: one index ties the socket's name, its bone
			// and its offset from that bone, so an entry must be added to all of them.
			Mesh->BoneAliasNames.AddItem(FName(TEXT("BackSocket")));
			Mesh->BoneAliasTargets.AddItem(FName(TEXT("Back")));
			Mesh->AliasFrames.AddItem(FCoords(FVector(0, 0, 5), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)));
			FMotionChunk& M = Set->Motions(Set->Motions.AddZeroed());
			// The slot was added as zeroed memory, so the constructor is run in place before any
			// field is set.
			new (&M) FMotionChunk();
			M.TrackTime = 10.f;
			M.Flags = TRACK_PosFloat;
			for (INT b = 0; b < 3; ++b)
			{
				FAnimBone B;
				B.Name = Mesh->Bones(b).Name;
				Set->AnimBones.AddItem(B);
				// A single key at the reference position keeps the three bones still. The sockets
				// therefore stay put, and whatever moves the box comes from the tracked bone.
				M.AnimTracks.AddItem(animtest::MakeTrack({ FKey{ 0, FQuaternion(0, 0, 0, 1), Mesh->Bones(b).Position } }, TRACK_PosFloat));
			}
			M.BoneTracks.AddItem(animtest::MakeTrack({ FKey{ 0, FQuaternion(0, 0, 0, 1), FVector(3, 0, 0) },
				FKey{ 10, FQuaternion(0, 0, 0, 1), FVector(13, 0, 0) } }, TRACK_PosFloat));
			FMeshAnimSeq& S = Set->Sequences(Set->Sequences.AddZeroed());
			new (&S) FMeshAnimSeq();
			S.SeqName = FName(TEXT("Carry"));
			S.Words[1] = 10;
			Mesh->DefaultAnimation = Set;
			Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
			Instance->AnimOwner = &Owner;
			Instance->SetActor(Set);
			// An EXPECT, because the ASSERT forms return from the function and cannot be used in a
			// constructor.
			EXPECT_TRUE(Instance->PlayAnim(0, FName(TEXT("Carry")), 1.f, 0.f, 0, 0, 0, 0, 0));
			// A started channel stands a thousandth of a frame in; the tests start at its first key.
			Instance->Channels(0).AnimFrame = 0.f;
			Build();
		}
		// Must follow each change of AnimFrame. The frame counter is moved on first, so GetFrame
		// builds the bones for a new frame rather than answering for one already built.
		void Build()
		{
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
		}
		// Which picks the moment on the channel: 0 is the current frame, 1 the start and 2 the
		// end, as the halfway check uses them. The other outputs are required by the call and
		// dropped here.
		FVector TrackAt(INT Which)
		{
			FVector P;
			FRotator R;
			FQuaternion Q;
			FLOAT F;
			UBOOL Rev;
			Instance->GetChannelBonePose(Which, 0, P, R, Q, F, Rev, 0);
			return P;
		}
	};

	// Fills in the two ends of the move only; a test that wants a held actor sets HoldSocket
	// itself.
	FCarriedBox Carried(const TCHAR* Start, const TCHAR* End)
	{
		FCarriedBox C;
		C.StartSocket = FName(Start);
		C.EndSocket = FName(End);
		return C;
	}
}

TEST(SocketTransfer, TheMoveStartsAtTheStartSocketAndEndsAtTheEndSocket)
{
	FCarrier F;
	FCarriedBox Box = Carried(TEXT("Hand"), TEXT("BackSocket"));
	// The track starts at (3, 0, 0) and the hand is at (10, 0, 0), so a full start correction of 7
	// along X puts the box in the hand. As the move goes on this correction fades out while the
	// one towards the end socket fades in.
	ASSERT_TRUE(F.Instance->UpdateSocketTransfer(Box));
	EXPECT_TRUE(animtest::Near(Box.Location, FVector(10, 0, 0))) << "at the start the box is in the hand";
	EXPECT_EQ(Box.CurrentSocket, FName(NAME_None));

	// Halfway: the track plus half of each socket's correction.
	FAnimChannel& Ch = F.Instance->Channels(0);
	Ch.AnimFrame = Ch.AnimLast * 0.5f;
	F.Build();
	// The end socket is the Back bone at 20 along X raised by its alias offset of 5, hence (20, 0,
	// 5). TrackAt reads the channel, so it has to come after the frame is set and built.
	const FVector Mid = F.TrackAt(0) + (FVector(10, 0, 0) - F.TrackAt(1)) * 0.5f + (FVector(20, 0, 5) - F.TrackAt(2)) * 0.5f;
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_TRUE(animtest::Near(Box.Location, Mid));

	// At the end the box reaches the end socket, and sits there from then on.
	Ch.AnimFrame = Ch.AnimLast;
	F.Build();
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_TRUE(animtest::Near(Box.Location, FVector(20, 0, 5)));
	// CurrentSocket stays None during the move and is filled on arrival; from then on it decides
	// where the box sits.
	EXPECT_EQ(Box.CurrentSocket, FName(TEXT("BackSocket")));
	// Rewinds the channel to its first key. A box still on the track would jump back to the hand.
	Ch.AnimFrame = 0.f;
	F.Build();
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_TRUE(animtest::Near(Box.Location, FVector(20, 0, 5))) << "no longer follows the track";
}

TEST(SocketTransfer, ASocketAtTheOriginAddsNoCorrection)
{
	FCarrier F;
	FCarriedBox Box = Carried(TEXT("Root"), TEXT(""));
	// Neither end corrects now: the start socket Root lies at the origin and there is no end
	// socket. A correction towards Root would have pulled the box from 3 to 0.
	Box.EndSocket = FName(NAME_None);
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_TRUE(animtest::Near(Box.Location, FVector(3, 0, 0))) << "the track alone";
}

TEST(SocketTransfer, AHeldActorSitsAtItsHoldSocketAndSwitchesAtTheEnd)
{
	FCarrier F;
	FCarriedBox Box = Carried(TEXT("Hand"), TEXT("BackSocket"));
	// With a hold socket the box is placed there directly and the track is not followed, so the
	// single move carries the hold flag.
	Box.HoldSocket = FName(TEXT("Hand"));
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_TRUE(animtest::Near(Box.Location, FVector(10, 0, 0)));
	ASSERT_EQ(Box.Holds.size(), 1u);
	EXPECT_EQ(Box.Holds[0], 1);
	EXPECT_EQ(Box.CurrentSocket, FName(NAME_None));
	F.Instance->Channels(0).AnimFrame = F.Instance->Channels(0).AnimLast;
	F.Build();
	F.Instance->UpdateSocketTransfer(Box);
	EXPECT_EQ(Box.CurrentSocket, FName(TEXT("BackSocket")));
	// The first update made one move and this one adds two: the switch to the end socket with the
	// flag at 0, then the hold with the flag at 1.
	ASSERT_EQ(Box.Holds.size(), 3u) << "placed at the end socket, then held";
	EXPECT_EQ(Box.Holds[1], 0);
	EXPECT_EQ(Box.Holds[2], 1);
	// A name that is neither bone nor alias is reported as a failure.
	EXPECT_FALSE(F.Instance->PlaceAtSocket(Box, FName(TEXT("Nowhere")), 0));
}

TEST(AnimStateHandOver, ControllersAndSetsWaitInTheOwnerForTheNextInstance)
{
	FCarrier F;
	UMeshAnimation* Other = animtest::New<UMeshAnimation>();
	FBoneController A, B;
	A.Bone = 1;
	B.Bone = 2;

	// Without the owner's switch nothing is parked.
	F.Instance->BoneControllersA.AddItem(A);
	F.Instance->ParkAnimationState();
	EXPECT_EQ(F.Owner.ParkedControllers.Num(), 0);
	EXPECT_EQ(F.Owner.ParkedAnimSets.Num(), 0);

	// The owner's switch is what allows parking; the same call a few lines up left the owner
	// empty.
	F.Owner.bAnimHandOver = 1;
	F.Instance->ParkAnimationState();
	// The first park stored controller A. Swapping in B before the second park tells replacing
	// from appending: appending would leave two entries.
	F.Instance->BoneControllersA.Empty();
	F.Instance->BoneControllersA.AddItem(B);
	// Callers that know only the instance interface reach the same hand-over.
	UMeshInstance* Interface = F.Instance;
	Interface->ParkAnimationState();
	ASSERT_EQ(F.Owner.ParkedControllers.Num(), 1) << "a second park replaces the first";
	EXPECT_EQ(F.Owner.ParkedControllers(0).Bone, 2);
	ASSERT_EQ(F.Owner.ParkedAnimSets.Num(), 1);

	// The instance is given different contents first, so restoring has to replace them: the set
	// Other must give way to the parked F.Set, not stand beside it.
	F.Instance->BoneControllersA.Empty();
	F.Instance->AnimSets.Empty();
	F.Instance->AnimSets.AddItem(Other);
	Interface->RestoreAnimationState();
	ASSERT_EQ(F.Instance->BoneControllersA.Num(), 1);
	EXPECT_EQ(F.Instance->BoneControllersA(0).Bone, 2);
	ASSERT_EQ(F.Instance->AnimSets.Num(), 1);
	EXPECT_EQ(F.Instance->AnimSets(0), F.Set);
	// Restoring moves the state rather than copying it, so the owner holds nothing afterwards.
	EXPECT_EQ(F.Owner.ParkedControllers.Num(), 0);
	EXPECT_EQ(F.Owner.ParkedAnimSets.Num(), 0);
}

TEST(BlendRecordChain, EachBoneAddedGivesThePreviousLinkItsLength)
{
	FCarrier F;
	// Two records make 0 and 1 the valid indices, so both 2 and -1 below are refused.
	F.Instance->BlendRecords.AddZeroed(2);
	EXPECT_TRUE(F.Instance->AddChainBone(1, FName(TEXT("Root"))));
	ASSERT_EQ(F.Instance->BlendChains(1).Num(), 1);
	EXPECT_EQ(F.Instance->BlendChains(1)(0).Length, 0.f) << "the first link waits for a second";
	EXPECT_TRUE(F.Instance->AddChainBone(1, FName(TEXT("Hand"))));
	// A link's length is the distance to the next bone, so Root gets its 10 only once Hand is
	// added.
	EXPECT_FLOAT_EQ(F.Instance->BlendChains(1)(0).Length, 10.f);
	EXPECT_EQ(F.Instance->BlendChains(1)(1).Bone, 1);
	EXPECT_FALSE(F.Instance->AddChainBone(1, FName(TEXT("Nobody"))));
	EXPECT_FALSE(F.Instance->AddChainBone(2, FName(TEXT("Hand")))) << "no record 2";
	EXPECT_FALSE(F.Instance->AddChainBone(-1, FName(TEXT("Hand"))));
	// The failed calls must leave the chain as it was, with its two links.
	EXPECT_EQ(F.Instance->BlendChains(1).Num(), 2);
}
