// The first map's NPC as its body shows it: walking its patrol round room B it
// plays the body's walk on its base channel, standing at a corner its idle,
// and it turns its head toward a point beside it within its look limits.
#include "FirstMapPlay.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "PawnBody.h"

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
