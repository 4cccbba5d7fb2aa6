// The first map's NPC as its body shows it: walking its patrol round room B it
// plays the body's walk on its base channel, standing at a corner its idle,
// and it turns its head toward a point beside it within its look limits; what
// its pattern feels shows on its face while its legs go on walking.
#include "FirstMapPlay.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "PawnBody.h"
#include "PawnBodyEmotions.h"
#include "ai/Emotion/Emotion.h"
#include "game/Pawns/PawnEmotion.h"
#include "patterns/Base/EPattern.h"

#include <set>
#include <string>

class FirstMapNpcBodyTest : public firstmapplay::FirstMapPlayTest
{
};

namespace
{
	// The map's NPC wears the player's body when the game's package is there; here it is made for it.
	USkeletalMeshInstance* GiveTheBodyItsInstance(AEAIPawn* Npc)
	{
		FString Error;
		if (!Npc->Mesh) Npc->Mesh = appBuildPawnBody(GTransientPackage, Error);
		EXPECT_NE(nullptr, Npc->Mesh) << enginetest::Narrow(Error);
		if (!Npc->Mesh) return nullptr;
		Npc->MeshInstance = Npc->Mesh->MeshGetInstance(Npc);
		USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(Npc->MeshInstance);
		if (!Inst) return nullptr;
		// Outside the engine's start-up the mesh keeps no instance per actor: this one is the NPC's own.
		Inst->SetActor(Npc);
		Inst->EnsureChannel(PAWN_MIN_ANIM_CHANNELS - 1);
		return Inst;
	}
}

TEST_F(FirstMapNpcBodyTest, TheNpcWalksOnItsWalkAndStandsOnItsIdle)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Npc);
	USkeletalMeshInstance* Inst = GiveTheBodyItsInstance(Map.Npc);
	ASSERT_NE(nullptr, Inst);
	UBOOL bWalked = 0, bStood = 0;

	// Forty seconds: more than a round of the patrol with its waits at two corners.
	for (INT i = 0; i < 1200 && !(bWalked && bStood); ++i)
	{
		// The controller shows the body's motion before the body moves, as it left the last
		// frame; a frame in which the NPC reaches a corner or sets off may show either.
		const FLOAT Before = Map.Npc->Velocity.Size();
		const UBOOL bStillBefore = Before == 0.f && Map.Npc->Acceleration.IsZero();
		Map.Step();
		const FLOAT After = Map.Npc->Velocity.Size();
		const UBOOL bStillAfter = After == 0.f && Map.Npc->Acceleration.IsZero();
		const FName Base = Inst->GetChannelSequence(PAC_Base);
		if (i == 0) continue;
		if (Before > 101.f && After > 101.f)
		{
			ASSERT_EQ(Base, FName(PAWN_BODY_WALK)) << "frame " << i << ": a walking NPC shows its walk";
			bWalked = 1;
		}
		if (bStillBefore && bStillAfter)
		{
			ASSERT_EQ(Base, FName(PAWN_BODY_IDLE)) << "frame " << i << ": a standing NPC shows its idle";
			bStood = 1;
		}
	}
	EXPECT_TRUE(bWalked) << "the NPC never walked on its walk";
	EXPECT_TRUE(bStood) << "the NPC never stood on its idle";
}

TEST_F(FirstMapNpcBodyTest, TheNpcTurnsItsHeadTowardAPointBesideIt)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Npc);
	ASSERT_NE(nullptr, GiveTheBodyItsInstance(Map.Npc));
	Map.Step();
	AEAIPawn* Npc = Map.Npc;
	ASSERT_GT(Npc->LookLimit, 0.f);
	// A point to the NPC's left, level with its eyes: the head turns that way by its limit at most.
	const FVector Facing = Npc->Rotation.Vector();
	const FVector Left(-Facing.Y, Facing.X, 0.f);
	Npc->LookAtPoint(Npc->Location + Left * 300.f);
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(Npc->MeshInstance);
	const INT Head = Inst->GetSkeletalMesh()->FindBone(Npc->HeadBone);
	ASSERT_GE(Head, 0);
	const FBoneFadeController* Turn = nullptr;
	for (INT i = 0; i < Inst->BoneControllersB.Num(); ++i)
		if (Inst->BoneControllersB(i).Bone == Head) Turn = &Inst->BoneControllersB(i);
	ASSERT_NE(nullptr, Turn) << "the head bone has a turn";
	EXPECT_TRUE(Turn->bRotationEnabled);
	const FLOAT YawDegrees = Turn->Rotation.Yaw * 360.f / 65536.f;
	EXPECT_GT(std::abs(YawDegrees), 1.f) << "it turns";
	EXPECT_LE(std::abs(YawDegrees), Npc->LookLimit + 0.01f) << "no further than its limit";
}

namespace
{
	// Where the NPC's chest faces, flat: square to the line through its shoulders.
	FVector ChestFacing(USkeletalMeshInstance* Inst)
	{
		// A new frame: the pose is built again from the channels.
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		USkeletalMesh* Body = Inst->GetSkeletalMesh();
		const FVector L = Inst->GetBoneCoords(Body->FindBone(FName(TEXT("B L UpperArm"))), 1).Origin;
		const FVector R = Inst->GetBoneCoords(Body->FindBone(FName(TEXT("B R UpperArm"))), 1).Origin;
		// The left shoulder lies on the side of growing yaw: a quarter turn back from it is ahead.
		const FVector Across = L - R;
		return FVector(Across.Y, -Across.X, 0.f).SafeNormal();
	}
}

TEST_F(FirstMapNpcBodyTest, TheNpcTurnsItsUpperBodyToTheSideItLooksTo)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Npc);
	USkeletalMeshInstance* Inst = GiveTheBodyItsInstance(Map.Npc);
	ASSERT_NE(nullptr, Inst);
	Map.Step();
	// The body offers both turns, so the NPC's head-turn table finds them.
	EXPECT_EQ(Map.Mind->TransitionTable.Anims.HeadTurns[0], FName(PAWN_BODY_HEAD_TURN_AWAY));
	EXPECT_EQ(Map.Mind->TransitionTable.Anims.HeadTurns[1], FName(PAWN_BODY_HEAD_TURN_TOWARD));

	constexpr FLOAT ShoulderTurn = 1.05f;
	const INT Foot = Inst->GetSkeletalMesh()->FindBone(FName(TEXT("B L Foot")));
	ASSERT_GE(Foot, 0);
	// Standing on its idle, which keeps the legs still, so that only the turn could move them.
	ASSERT_TRUE(Inst->PlayAnim(PAC_Base, FName(PAWN_BODY_IDLE), 1.f, 0.f, 1, 0, 0, 0, 0));
	Inst->UpdateAnimation(0.1f);
	const struct
	{
		const char* What;
		FLOAT Weight;
		FLOAT Side;
	} Cases[] = {
		{"the full turn toward growing yaw", 1.f, 1.f},
		{"the full turn the other way", -1.f, -1.f},
		{"the twist's most, 0.6 of it, toward growing yaw", 0.6f, 1.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FVector Rest = ChestFacing(Inst);
		const FVector FootBefore = Inst->GetBoneCoords(Foot, 1).Origin;
		Map.Mind->SetHeadTurn(C.Weight, 0.f);
		// The turn's sequence tweens in over half a second.
		Inst->UpdateAnimation(0.6f);
		const FVector Chest = ChestFacing(Inst);
		EXPECT_LT((Inst->GetBoneCoords(Foot, 1).Origin - FootBefore).Size(), 0.5f) << "the legs keep their pose";
		const FLOAT Sine = (Rest ^ Chest).Z;
		EXPECT_GT(Sine * C.Side, 0.f) << "the chest turns to the side asked";
		// Of the quarter turn spread up the spine, the shoulders carry the part below the neck.
		EXPECT_GT(std::abs(Sine), std::sin(0.75f * ShoulderTurn * std::abs(C.Weight))) << "and by about as much as asked";
		EXPECT_LT(std::abs(Sine), std::sin(1.25f * ShoulderTurn * std::abs(C.Weight)));
		Map.Mind->SetHeadTurn(0.f, 0.f);
		Inst->UpdateAnimation(0.1f);
		EXPECT_GT(ChestFacing(Inst) | Rest, 0.99f) << "straight again";
	}
}

TEST_F(FirstMapNpcBodyTest, TheNpcShowsWhatItsPatternFeelsOnItsFaceAndGoesOnWalking)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Npc);
	Map.Pattern = firstmapplay::FindActor<AEPattern>(Map.Level);
	ASSERT_NE(nullptr, Map.Pattern);
	USkeletalMeshInstance* Inst = GiveTheBodyItsInstance(Map.Npc);
	ASSERT_NE(nullptr, Inst);
	USkeletalMesh* Body = Inst->GetSkeletalMesh();

	// The body's faces: each of the emotions the patterns set has its own,
	// named in the body's animation set, a calm NPC none.
	const FEmotionAnimTable& Table = Body->EmotionAnims;
	const struct { BYTE Emotion; INT Faces; } Rows[] = { {EMO_Alerted, 2}, {EMO_Startled, 1}, {EMO_Touched, 1}, {EMO_Dead, 1}, {EMO_Calm, 0}, {EMO_PawnState, 0} };
	for (const auto& R : Rows)
	{
		ASSERT_LT(R.Emotion, Table.Rows.Num());
		ASSERT_EQ(Table.Rows(R.Emotion).Num(), R.Faces) << "emotion " << INT(R.Emotion);
		for (const FEmotionAnimEntry& E : Table.Rows(R.Emotion))
			EXPECT_NE(nullptr, Body->DefaultAnimation->FindSequence(E.Anim)) << enginetest::Narrow(*E.Anim);
	}
	EXPECT_GT(Table.Priority(EMO_Dead), Table.Priority(EMO_Startled));
	EXPECT_GT(Table.Priority(EMO_Startled), Table.Priority(EMO_Touched));
	EXPECT_GT(Table.Priority(EMO_Touched), Table.Priority(EMO_Alerted));

	const INT Head = Body->FindBone(FName(TEXT("B Head")));
	const INT Foot = Body->FindBone(FName(TEXT("B L Foot")));
	ASSERT_GE(Head, 0);
	ASSERT_GE(Foot, 0);
	FPawnEmotion* Face = nullptr;
	FName Shown;
	const auto Frame = [&] {
		Map.Step();
		Face = appInterfaceOf<FPawnEmotion>(Map.Npc->Emotion);
		// The pawn's own tick shows its emotion.
		if (Face) Face->TickEmotion(firstmapplay::Dt);
		Inst->UpdateAnimation(firstmapplay::Dt);
		Shown = Inst->IsValidChannel(PAC_EmotionA) && Inst->GetBlendAlpha(PAC_EmotionA) > 0.f ? Inst->GetChannelSequence(PAC_EmotionA) : FName(NAME_None);
	};
	Frame();
	ASSERT_NE(nullptr, Face) << "the controller gave the body its emotion object";
	EXPECT_EQ(Shown, FName(NAME_None)) << "a calm NPC shows the head of its walk";

	// Touched, the pattern is alarmed: a wince for two seconds, then the alert it stays in.
	Map.Mind->SendEvent(126, Map.Npc, Map.Npc->Location);
	std::set<std::string> Seen;
	INT WinceFrames = 0;
	for (INT i = 0; i < 150; ++i)
	{
		Frame();
		if (Shown == FName(PAWN_BODY_FACE_WINCE)) ++WinceFrames;
		if (Shown != FName(NAME_None)) Seen.insert(enginetest::Narrow(*Shown));
		if (i == 30)
		{
			// The face moves the head and leaves the legs to the walk: the same frame without and with it.
			ASSERT_EQ(Shown, FName(PAWN_BODY_FACE_WINCE));
			EXPECT_EQ(Inst->Channels(PAC_EmotionA).StartBone, Head) << "the face plays from the head up";
			const FLOAT Alpha = Inst->GetBlendAlpha(PAC_EmotionA);
			FCoords Without[2], With[2];
			for (INT Pass = 0; Pass < 2; ++Pass)
			{
				Inst->SetBlendAlpha(PAC_EmotionA, Pass ? 1.f : 0.f);
				appSetEngineFrameCounter(appEngineFrameCounter() + 1);
				(Pass ? With : Without)[0] = Inst->GetBoneCoords(Head, 1);
				(Pass ? With : Without)[1] = Inst->GetBoneCoords(Foot, 1);
			}
			Inst->SetBlendAlpha(PAC_EmotionA, Alpha);
			EXPECT_LT((With[1].Origin - Without[1].Origin).Size(), 0.01f) << "the foot keeps its place";
			EXPECT_LT(With[1].XAxis | Without[1].XAxis, 1.0001f);
			EXPECT_GT(With[1].XAxis | Without[1].XAxis, 0.9999f) << "and its turn";
			EXPECT_LT(With[0].XAxis | Without[0].XAxis, 0.99f) << "the head turns aside";
		}
		EXPECT_NE(Inst->GetChannelSequence(PAC_Base), Inst->GetChannelSequence(PAC_EmotionA)) << "frame " << i;
	}
	EXPECT_GE(WinceFrames, 50) << "about two seconds of the wince";
	EXPECT_LE(WinceFrames, 62);
	EXPECT_TRUE(Seen.count(enginetest::Narrow(PAWN_BODY_FACE_ALERT)) || Seen.count(enginetest::Narrow(PAWN_BODY_FACE_ALERT_WIDE)))
		<< "then the alert";
	EXPECT_EQ(Seen.count(enginetest::Narrow(PAWN_BODY_FACE_SLUMP)), 0u);
}
