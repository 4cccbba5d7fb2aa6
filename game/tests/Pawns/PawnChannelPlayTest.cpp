// A character's per-channel plays and head-tracking poses: a layer faded in on
// its own channel and held where asked; the head poses alternating between
// the two channels of a pair, held at their middle from the head bone, shown
// only while a player stands near and does not look the pawn's way.
#include "GameLoginFixture.h"
#include "PawnAnimFixture.h"

#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

namespace
{
	using pawntest::FPawnRig;

	FName HeadTestName(const TCHAR* Name) { return FName(Name); }

	// Adds the layers and poses these tests name to the base cycles. Each has 10 frames at a rate
	// of 10, so it lasts one second.
	std::vector<pawntest::FSeqSpec> ChannelSpecs()
	{
		std::vector<pawntest::FSeqSpec> Specs = pawntest::DefaultSpecs();
		for (const TCHAR* Name : {TEXT("Wave_2"), TEXT("Wave1"), TEXT("LookL"), TEXT("LookR"), TEXT("Stare")}) Specs.push_back({Name, 10, 10.f});
		return Specs;
	}

	// Sets the kind byte of the named sequence and, if asked, adds it to a group. A name that is
	// not in the set changes nothing, so a misspelt one shows only in a later check.
	void MarkSequence(UMeshAnimation* Set, const TCHAR* Name, BYTE Kind, const TCHAR* Group = nullptr)
	{
		for (INT i = 0; i < Set->Sequences.Num(); ++i)
			if (Set->Sequences(i).SeqName == HeadTestName(Name))
			{
				Set->Sequences(i).Bytes[0] = Kind;
				if (Group) Set->Sequences(i).SeqGroups.AddItem(HeadTestName(Group));
			}
	}

	// Comparing with 0 turns the flag bit into 1 or 0, which the table test can then compare with
	// a bool.
	UBOOL IsHeld(USkeletalMeshInstance* Inst, INT Channel) { return (Inst->Channels(Channel).AnimFlags & ANIMF_Frozen) != 0; }

	TEST(PawnChannelPlay, LayerOnItsOwnChannel)
	{
		const struct
		{
			const char* What;
			UBOOL bNpc;
			INT Channel;
			const TCHAR* Anim;
			FLOAT StartFraction;
			const TCHAR* Plays; // none: the channel plays nothing
			FLOAT Frame;        // < 0: not held
		} Cases[] = {
			{"the recovery layer fades in and runs", 0, PAC_Recovery, TEXT("Wave1"), -1.f, TEXT("Wave1"), -1.f},
			{"a start fraction holds the layer there", 0, PAC_Recovery, TEXT("Wave1"), 0.25f, TEXT("Wave1"), 0.25f},
			{"a fraction above 1 is no start point", 0, PAC_Recovery, TEXT("Wave1"), 1.5f, TEXT("Wave1"), -1.f},
			{"without an animation only the weight moves", 0, PAC_NpcLayer, nullptr, -1.f, nullptr, -1.f},
			{"an NPC plays its own variant", 1, PAC_NpcLayer, TEXT("Wave_2"), -1.f, TEXT("Wave1"), -1.f},
			{"the player has no variants", 0, PAC_NpcLayer, TEXT("Wave_2"), -1.f, TEXT("Wave_2"), -1.f},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// A new rig for every row, so no channel keeps a weight or hold from the row before.
			FPawnRig R;
			R.Build(C.bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass(), ChannelSpecs());
			// Putting Wave_2 in the group Variant2 while AnimVariant is 1 is what makes the NPC
			// play Wave1 in its place. The player's pawn has the same setup and still plays
			// Wave_2.
			MarkSequence(R.Set, TEXT("Wave_2"), 0, TEXT("Variant2"));
			R.Pawn->AnimVariant = 1;
			R.Pawn->PlayAnimOnChannel(C.Channel, C.Anim ? HeadTestName(C.Anim) : FName(NAME_None), 1.f, 0.f, 0, 0, 0.5f, 0.1f, HeadTestName(TEXT("B Spine1")), C.StartFraction);
			// The weight and the start bone are checked for every row, as they are set even when
			// there is no animation to play.
			EXPECT_FLOAT_EQ(R.Inst->GetAlphaTweenTarget(C.Channel), 0.5f);
			EXPECT_EQ(R.Inst->GetChannelSequence(C.Channel), C.Plays ? HeadTestName(C.Plays) : FName(NAME_None));
			EXPECT_EQ(R.Inst->Channels(C.Channel).StartBone, R.Mesh->FindBone(HeadTestName(TEXT("B Spine1"))));
			EXPECT_EQ(IsHeld(R.Inst, C.Channel), C.Frame >= 0.f);
			// Only a held layer has a frame to compare; for a running one the table gives just a
			// negative mark.
			if (C.Frame >= 0.f)
			{
				EXPECT_FLOAT_EQ(R.Inst->GetChannelFrame(C.Channel), C.Frame);
			}
		}
	}

	TEST(PawnChannelPlay, ChannelsTheInstanceCannotHoldPlayNothing)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass(), ChannelSpecs());
		const INT Before = R.Inst->Channels.Num();
		// One below the range, one just above it and one far above. The start fraction of 0.5 also
		// asks for a hold, which must not touch a channel that does not exist.
		for (INT Channel : {-1, ANIM_MaxChannel + 1, 100000})
			R.Pawn->PlayAnimOnChannel(Channel, HeadTestName(TEXT("Wave1")), 1.f, 0.f, 0, 0, 1.f, 0.1f, NAME_None, 0.5f);
		EXPECT_EQ(R.Inst->Channels.Num(), Before);
		// One beyond the pawn's channels is made on demand.
		R.Pawn->PlayAnimOnChannel(40, HeadTestName(TEXT("Wave1")), 1.f, 0.f, 0, 0, 1.f, 0.1f, NAME_None, -1.f);
		// An ASSERT, because the next line reads channel 40.
		ASSERT_GT(R.Inst->Channels.Num(), 40);
		EXPECT_EQ(R.Inst->GetChannelSequence(40), HeadTestName(TEXT("Wave1")));
	}

	// Puts the rig's NPC into the login room's level, where players can be placed around it for
	// the head tracking to find.
	class PawnHeadTrackingTest : public gametest::LoginRoomTest
	{
	protected:
		FPawnRig Rig;

		void SetUp() override
		{
			// Comes first, since the Level and Info used below belong to the base fixture.
			gametest::LoginRoomTest::SetUp();
			Rig.Build(AEAIPawn::StaticClass(), ChannelSpecs());
			// Stare is deliberately left without this kind, and a request for it is later expected
			// to change nothing.
			for (const TCHAR* Name : {TEXT("LookL"), TEXT("LookR")}) MarkSequence(Rig.Set, Name, 2);
			AEPawn* P = Rig.Pawn;
			P->Level = Level;
			P->LevelInfo = Info;
			P->Location = FVector(0.f, 0.f, 0.f);
			P->Rotation = FRotator(0, 0, 0);
			// The rig constructs its pawn outside the level, so it has to be listed among the
			// actors by hand.
			Level->Actors.AddItem(P);
		}

		// A player's controller, with a body at the spot facing Yaw unless bNoBody.
		void AddPlayer(const FVector& At, INT Yaw, UBOOL bNoBody = 0)
		{
			APlayerController* C = static_cast<APlayerController*>(Place(APlayerController::StaticClass(), At));
			// The controller is already placed by now, so the scan still meets a player, only one
			// without a body.
			if (bNoBody) return;
			APawn* Body = static_cast<APawn*>(Place(APawn::StaticClass(), At));
			Body->Rotation = FRotator(0, Yaw, 0);
			C->Pawn = Body;
		}

		void Request(const TCHAR* Anim, FLOAT Alpha = 0.8f)
		{
			FHeadTrackingRequest R;
			R.Anim = HeadTestName(Anim);
			R.Alpha = Alpha;
			R.FadeTime = 0.4f;
			Rig.Pawn->UpdateHeadTracking(R);
		}

		FLOAT Target(INT Channel) { return Rig.Inst->GetAlphaTweenTarget(Channel); }
	};

	TEST_F(PawnHeadTrackingTest, ShownWhileAPlayerIsNearAndNotLookingTheSameWay)
	{
		// The pawn stands at the origin with yaw 0, so a yaw of 32768, half a turn, faces it, and
		// one of 16384, a quarter turn, is not enough. In the last row the bodiless player is
		// placed first and the scan stops there: the pose shows, although the second player looks
		// the same way and would have prevented it in row two.
		const struct
		{
			const char* What;
			FVector At;
			INT Yaw;
			UBOOL bBodilessFirst;
			UBOOL bTracks;
		} Cases[] = {
			{"a player near, face to face", FVector(500.f, 0.f, 0.f), 32768, 0, 1},
			{"a player near, looking the same way", FVector(500.f, 0.f, 0.f), 0, 0, 0},
			{"a player near, at right angles", FVector(500.f, 0.f, 0.f), 16384, 0, 0},
			{"a player face to face beyond 1000 units", FVector(1200.f, 0.f, 0.f), 32768, 0, 0},
			{"a player without a body ends the scan", FVector(500.f, 0.f, 0.f), 0, 1, 1},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// The framework has already run SetUp for the first row. Later rows rebuild the level
			// and rig, as players left from an earlier row would be found again.
			if (&C != &Cases[0])
			{
				TearDown();
				SetUp();
			}
			if (C.bBodilessFirst) AddPlayer(FVector(0.f, 0.f, 0.f), 0, 1);
			AddPlayer(C.At, C.Yaw);
			// A pose already shown fades out when nobody is there to see it.
			Rig.Inst->SetBlendAlpha(PAC_HeadUpperB, 1.f);
			Request(TEXT("LookL"));
			if (C.bTracks)
			{
				// With nothing shown yet in this pair, the first pose goes to its lower channel.
				EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadLowerB), HeadTestName(TEXT("LookL")));
				EXPECT_FLOAT_EQ(Target(PAC_HeadLowerB), 0.8f);
			}
			else
			{
				EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadLowerB), FName(NAME_None));
				// Both pairs are faded out, not just the one the request was for.
				for (INT Channel : {PAC_HeadLowerA, PAC_HeadUpperA, PAC_HeadLowerB, PAC_HeadUpperB}) EXPECT_FLOAT_EQ(Target(Channel), 0.f) << Channel;
				// The fade out takes 0.2, not the 0.4 that the request gives as its FadeTime.
				EXPECT_FLOAT_EQ(Rig.Inst->GetAlphaTweenTime(PAC_HeadUpperB), 0.2f);
			}
		}
	}

	TEST_F(PawnHeadTrackingTest, PosesAlternateBetweenThePairsChannels)
	{
		AddPlayer(FVector(300.f, 0.f, 0.f), 32768);
		// The steps build on each other, so their order matters. LookR starts on the upper channel
		// while LookL fades on the lower one; when LookL is asked for again, it is still on the
		// lower channel and only the weights swap. A null Upper means nothing has played there
		// yet.
		const struct
		{
			const TCHAR* Anim;
			const TCHAR* Lower;
			const TCHAR* Upper;
			FLOAT LowerTarget, UpperTarget;
		} Steps[] = {
			{TEXT("LookL"), TEXT("LookL"), nullptr, 0.8f, 0.f},
			// A new pose starts on the other channel while the shown one fades out.
			{TEXT("LookR"), TEXT("LookL"), TEXT("LookR"), 0.f, 0.8f},
			// The pose shown keeps its channel and only its weight moves.
			{TEXT("LookR"), TEXT("LookL"), TEXT("LookR"), 0.f, 0.8f},
			{TEXT("LookL"), TEXT("LookL"), TEXT("LookR"), 0.8f, 0.f},
			// Neither missing poses nor sequences that would hide the body below change anything.
			{TEXT("Absent"), TEXT("LookL"), TEXT("LookR"), 0.8f, 0.f},
			{TEXT("Stare"), TEXT("LookL"), TEXT("LookR"), 0.8f, 0.f},
		};
		const INT HeadBone = Rig.Mesh->FindBone(Rig.Pawn->HeadBone);
		// Above 0 means that the bone was found and is not the root, so a start bone left at zero
		// cannot pass the check below.
		ASSERT_GT(HeadBone, 0);
		for (size_t i = 0; i < std::size(Steps); ++i)
		{
			SCOPED_TRACE(i);
			const auto& S = Steps[i];
			Request(S.Anim);
			EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadLowerB), HeadTestName(S.Lower));
			EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadUpperB), S.Upper ? HeadTestName(S.Upper) : FName(NAME_None));
			EXPECT_FLOAT_EQ(Target(PAC_HeadLowerB), S.LowerTarget);
			EXPECT_FLOAT_EQ(Target(PAC_HeadUpperB), S.UpperTarget);
			for (INT Channel : {PAC_HeadLowerB, PAC_HeadUpperB})
			{
				// In the first step the upper channel is still empty, so it has no hold, frame or
				// start bone to check.
				if (Rig.Inst->GetChannelSequence(Channel) == FName(NAME_None)) continue;
				EXPECT_TRUE(IsHeld(Rig.Inst, Channel)) << Channel;
				EXPECT_FLOAT_EQ(Rig.Inst->GetChannelFrame(Channel), 0.5f) << Channel;
				EXPECT_EQ(Rig.Inst->Channels(Channel).StartBone, HeadBone) << Channel;
			}
		}
		// The standing pair is the other one, untouched so far.
		EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadLowerA), FName(NAME_None));
		FHeadTrackingRequest Standing;
		Standing.Anim = HeadTestName(TEXT("LookR"));
		Standing.bStandingPair = 1;
		// LookR is already on the upper channel of the other pair, yet here it starts on the lower
		// one: each pair keeps its own state.
		Rig.Pawn->UpdateHeadTracking(Standing);
		EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_HeadLowerA), HeadTestName(TEXT("LookR")));
	}
}
