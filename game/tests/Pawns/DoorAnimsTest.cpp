// The door moves' animations on a character with the door sequences: which
// one each phase plays for the posture and the door's side, and the opening
// driven by the forward input until the door is open or let go.
#include "PawnAnimFixture.h"
#include "TraversalTestSupport.h"

#include "game/Pawns/PawnAnimChannels.h"
#include "game/Pawns/TraversalFlags.h"

using namespace traversaltest;

namespace
{
	std::vector<pawntest::FSeqSpec> DoorSpecs()
	{
		std::vector<pawntest::FSeqSpec> Specs = pawntest::DefaultSpecs();
		for (const TCHAR* Name : {TEXT("DoorStAlBgr"), TEXT("DoorCrAlBgr"), TEXT("DoorStPkEdR"), TEXT("DoorCrFcBgR"), TEXT("DoorCrAlLt0_knife"),
				 TEXT("DoorCrAlRt0_knife")})
			Specs.push_back({Name, 10, 10.f});
		return Specs;
	}
}

class DoorAnimsTest : public TraversalRoomTest
{
protected:
	void SetUp() override
	{
		TraversalRoomTest::SetUp();
		Rig.Build(AEPawn::StaticClass(), DoorSpecs());
		C->Pawn = C->PlayerPawn = Rig.Pawn;
		// Mirroring needs a mirror table and a sampled pose; every bone is its own partner.
		for (size_t i = 0; i < pawntest::BoneNames().size(); ++i) Rig.Owner.MirrorTable.AddItem(-1);
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		Rig.Inst->GetFrame(nullptr, nullptr);
	}
	FPawnAnimChannels Channels() const { return FPawnAnimChannels(Rig.Inst); }
	// The frame the base channel settles on: the end of a tween-in still under way.
	FLOAT Landing() const
	{
		const FAnimChannel& Ch = Rig.Inst->Channels(0);
		return Ch.AnimFrame < 0.f ? Ch.TweenTarget : Ch.AnimFrame;
	}
	pawntest::FPawnRig Rig;
};

TEST_F(DoorAnimsTest, EachPhasePlaysItsPosturesSequenceMirroredForADoorOnTheLeft)
{
	struct FCase
	{
		const TCHAR* Phase;
		bool bCrouched;
		bool bOnLeft;
		const TCHAR* Anim;
		FLOAT Frame; // negative: the phase plays from wherever the sequence starts
		INT Mirror;
	};
	const FCase Cases[] = {
		{TEXT("OpenBegin"), false, false, TEXT("DoorStAlBgr"), -1.f, 0},
		{TEXT("OpenBegin"), true, true, TEXT("DoorCrAlBgr"), -1.f, 1},
		{TEXT("QuickBash"), true, false, TEXT("DoorCrFcBgR"), 0.25f, 0},
		{TEXT("PeekFreeze"), false, true, TEXT("DoorStPkEdR"), 0.f, 1},
		// The knife break has its own sequence for each side and is never mirrored.
		{TEXT("Break"), false, true, TEXT("DoorCrAlLt0_knife"), -1.f, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(coretest::Narrow(Case.Phase));
		Rig.Inst->SetMirrorState(0, 0);
		AEPawn::SetBit(Rig.Pawn->PawnFlags, PF_IsCrouched, Case.bCrouched);
		AEPawn::SetBit(Rig.Pawn->PawnFlagsA, DOOR_OnLeft, Case.bOnLeft);
		C->PlayDoorAnim(FName(Case.Phase), 0.f, 1);
		EXPECT_EQ(Channels().Sequence(0), FName(Case.Anim));
		if (Case.Frame >= 0.f) EXPECT_NEAR(Landing(), Case.Frame, 1e-4f);
		EXPECT_EQ(Rig.Inst->GetMirrorState(), Case.Mirror);
	}
}

TEST_F(DoorAnimsTest, ThePeekFreezeHoldsItsFirstFrameWhileTimePasses)
{
	C->PlayDoorAnim(FName(TEXT("PeekFreeze")), 0.f, 1);
	for (INT i = 0; i < 5; ++i) Rig.Inst->UpdateAnimation(0.1f);
	EXPECT_EQ(Channels().Sequence(0), FName(TEXT("DoorStPkEdR")));
	EXPECT_NEAR(Channels().Frame(0), 0.f, 1e-4f);
	// The same sequence played as the peek's end runs on.
	C->PlayDoorAnim(FName(TEXT("PeekEnd")), 0.f, 1);
	for (INT i = 0; i < 5; ++i) Rig.Inst->UpdateAnimation(0.1f);
	EXPECT_GT(Channels().Frame(0), 0.1f);
}

TEST_F(DoorAnimsTest, TheOpeningFollowsTheForwardInputUntilTheDoorIsOpenOrLetGo)
{
	C->PlayDoorAnim(FName(TEXT("OpenBegin")), 0.f, 1);
	Channels().SetFrame(0, 0.f);
	C->InputForward = 1.f;
	C->UpdateDoorOpening(0.5f);
	EXPECT_NEAR(Channels().Frame(0), 0.5f, 1e-4f);
	EXPECT_TRUE(OffersOf(TEXT("FinishDoorOpening")).empty()) << "a standing pawn's door opens past half way";
	C->UpdateDoorOpening(0.5f);
	std::vector<FOffer> Finished = OffersOf(TEXT("FinishDoorOpening"));
	ASSERT_EQ(Finished.size(), 1u);
	EXPECT_EQ(Finished[0].Value, 1);

	// Backing off below the first frame lets the door go.
	Offers().clear();
	Channels().SetFrame(0, 0.2f);
	C->InputForward = -1.f;
	C->UpdateDoorOpening(0.5f);
	Finished = OffersOf(TEXT("FinishDoorOpening"));
	ASSERT_EQ(Finished.size(), 1u);
	EXPECT_EQ(Finished[0].Value, 0);

	// A blocked door opens no further.
	Offers().clear();
	Channels().SetFrame(0, 0.2f);
	Rig.Pawn->PawnFlagsA |= DOOR_Blocked;
	C->InputForward = 1.f;
	C->UpdateDoorOpening(0.5f);
	EXPECT_NEAR(Channels().Frame(0), 0.2f, 1e-4f);
	EXPECT_TRUE(Offers().empty());
}
