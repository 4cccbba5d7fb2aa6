// The drawing and bounds side of the mesh instance interface: materials
// through the owner's skins, the mesh-to-world matrix, the mesh's scale and
// bounds, skinned points, the hand-over told to the owner's physics body, and
// the character and timed-blend steps of the advance.
#include "AnimTestSupport.h"
#include "../Level/ActorTestFixtures.h"
#include "engine/Anim/AnimInfo.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Render/Texture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
	std::map<UObject*, std::map<INT, UMaterial*>>& Skins()
	{
		static std::map<UObject*, std::map<INT, UMaterial*>> S;
		return S;
	}
	UMaterial* SkinOf(UObject* Actor, INT Index)
	{
		auto A = Skins().find(Actor);
		if (A == Skins().end()) return nullptr;
		auto M = A->second.find(Index);
		return M == A->second.end() ? nullptr : M->second;
	}
	std::vector<UObject*>& TakenOver()
	{
		static std::vector<UObject*> T;
		return T;
	}
	std::map<UObject*, UObject*>& Snapshots()
	{
		static std::map<UObject*, UObject*> S;
		return S;
	}

	// The mesh layer's link with skins, snapshot slots and the hand-over
	// report, put back when the test ends.
	struct FInterfaceLink
	{
		FMeshActorLink Saved;
		FInterfaceLink() : Saved(appGetMeshActorLink())
		{
			FMeshActorLink Link;
			Link.Skin = &SkinOf;
			Link.SnapshotSlot = [](UObject* Actor) { return &Snapshots()[Actor]; };
			Link.AnimationTakenOver = [](UObject* Actor) { TakenOver().push_back(Actor); };
			appSetMeshActorLink(Link);
		}
		~FInterfaceLink()
		{
			appSetMeshActorLink(Saved);
			Skins().clear();
			TakenOver().clear();
			Snapshots().clear();
		}
	};

	UMaterial* NewMaterial()
	{
		UMaterial* M = animtest::New<UTexture>();
		EXPECT_NE(M, nullptr);
		return M;
	}

	// Records the character steps of the advance, with the blend records' first fade as each step sees it.
	class UStepLogInstance : public USkeletalMeshInstance
	{
		DECLARE_BASE_CLASS(UStepLogInstance, USkeletalMeshInstance, 0, EngineTest)
	public:
		explicit UStepLogInstance(EInternal X) : USkeletalMeshInstance(X) {}
		~UStepLogInstance() override { DestroyOnce(); }
		std::vector<std::string> Log;
		void CharacterPreStep(FLOAT) override { Log.push_back("pre " + Blend()); }
		void PostAdvanceStep(FLOAT DeltaTime) override
		{
			USkeletalMeshInstance::PostAdvanceStep(DeltaTime);
			Log.push_back("post " + Frame());
		}
		void ActivateBlendRecord(INT Record, FLOAT) override
		{
			Log.push_back("activate " + std::to_string(Record) + " " + Fade(Record));
		}
		void FinishBlendRecord(FLOAT) override { Log.push_back("finish " + Fade(0)); }

	private:
		std::string Blend() { return TweenRecords.Num() ? std::to_string(TweenRecords(0).BlendT).substr(0, 4) : "-"; }
		std::string Frame() { return Channels.Num() ? std::to_string(Channels(0).AnimFrame).substr(0, 4) : "-"; }
		std::string Fade(INT Record) { return std::to_string(BlendRecords(Record).Tweens[0].Current).substr(0, 4); }
	};
	IMPLEMENT_CLASS(UStepLogInstance)
}

class InstanceInterfaceTest : public ::testing::Test
{
protected:
	USkeletalMesh* Mesh = nullptr;
	USkeletalMeshInstance* Inst = nullptr;
	FAnimOwner Owner;

	void SetUp() override
	{
		enginetest::StartObjectSystem();
		Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Tip") });
		Inst = animtest::New<USkeletalMeshInstance>();
		Inst->SetMesh(Mesh);
		Inst->AnimOwner = &Owner;
	}
};

// A mesh that does not animate answers the new slots with none; a new
// skeletal instance turns its look at 8 radians a second both ways.
TEST_F(InstanceInterfaceTest, TheBaseInstanceAnswersNoneAndLookSpeedsStartAtEight)
{
	UMeshInstance* Plain = animtest::New<UMeshInstance>();
	EXPECT_EQ(Plain->GetMaterial(0, Plain), nullptr);
	EXPECT_EQ(Plain->GetMeshToWorldMatrix(0), FMatrix::Identity);
	DWORD RecordFlags = 0x5;
	Plain->Render(nullptr, nullptr, 5, RecordFlags, nullptr, 0);
	EXPECT_EQ(RecordFlags, 0x5u) << "a plain instance draws nothing and marks nothing";
	Plain->ParkAnimationState();
	Plain->RestoreAnimationState();
	ULodMeshInstance* Lod = animtest::New<ULodMeshInstance>();
	FVector Out(7, 7, 7);
	EXPECT_EQ(Lod->GetSkinnedPoints(nullptr, &Out, sizeof(FVector), 1), 0);
	EXPECT_EQ(Out, FVector(7, 7, 7));
	EXPECT_EQ(Inst->LookTurnSpeed, 8.f);
	EXPECT_EQ(Inst->LookReturnSpeed, 8.f);
	Inst->SetLookSpeeds(20.f, 5.f);
	EXPECT_EQ(Inst->LookTurnSpeed, 20.f);
	EXPECT_EQ(Inst->LookReturnSpeed, 5.f);
}

TEST_F(InstanceInterfaceTest, AMaterialIsTheActorsSkinElseTheMeshsOwn)
{
	FInterfaceLink Link;
	UMaterial* MeshMaterial[2] = { NewMaterial(), NewMaterial() };
	Mesh->Materials.AddItem(MeshMaterial[0]);
	Mesh->Materials.AddItem(MeshMaterial[1]);
	UObject* Actor = animtest::New<UMeshAnimation>();
	UMaterial* Skin = NewMaterial();
	// A skin past the mesh's own list still dresses the actor.
	UMaterial* FarSkin = NewMaterial();
	Skins()[Actor][1] = Skin;
	Skins()[Actor][5] = FarSkin;
	struct FCase
	{
		const char* Name;
		INT Index;
		UObject* Actor;
		UMaterial* Want;
	} Cases[] = {
		{ "the actor's skin", 1, Actor, Skin },
		{ "no skin for the entry", 0, Actor, MeshMaterial[0] },
		{ "no actor", 1, nullptr, MeshMaterial[1] },
		{ "a skin past the mesh's list", 5, Actor, FarSkin },
		{ "past the mesh's list", 2, Actor, nullptr },
		{ "negative", -1, nullptr, nullptr },
	};
	for (const FCase& C : Cases) EXPECT_EQ(Inst->GetMaterial(C.Index, C.Actor), C.Want) << C.Name;
}

// Placement, mesh scale and origin: a point one unit above the mesh origin
// is twice that above the owner's pivot, which the step damping lifts.
TEST_F(InstanceInterfaceTest, TheMeshToWorldMatrixPlacesTheMeshOriginAtThePivot)
{
	Mesh->MeshScale = FVector(2, 2, 2);
	Mesh->MeshOrigin = FVector(1, 0, 0);
	Owner.Location = FVector(100, 0, 0);
	Owner.Rotation = FRotator(0, 16384, 0);
	Owner.PrePivot = FVector(0, 0, 5);
	Inst->StepDampingOffset = 3.f;
	struct FCase
	{
		const char* Name;
		UBOOL bNoPivot;
		FVector Point, Want;
	} Cases[] = {
		{ "origin, pivot", 0, FVector(1, 0, 0), FVector(100, 0, 8) },
		{ "above, pivot", 0, FVector(1, 0, 1), FVector(100, 0, 10) },
		{ "origin, no pivot", 1, FVector(1, 0, 0), FVector(100, 0, 0) },
		{ "above, no pivot", 1, FVector(1, 0, 1), FVector(100, 0, 2) },
	};
	for (const FCase& C : Cases)
		EXPECT_TRUE(Inst->GetMeshToWorldMatrix(C.bNoPivot).TransformFVector(C.Point).Equals(C.Want, 1e-3f)) << C.Name;

	// The draw's frame is the same placement without the step damping.
	Inst->ComputeMeshToWorld();
	Inst->StepDampingOffset = 0.f;
	const FMatrix M = Inst->GetMeshToWorldMatrix(0);
	for (const FVector& P : { FVector(3, 1, 0), FVector(-2, 4, 7) })
		EXPECT_TRUE(M.TransformFVector(P).Equals(appFramePoint(Inst->MeshToWorld, P), 1e-3f));
}

TEST_F(InstanceInterfaceTest, MeshScaleAndBoundsFollowTheReferencePoints)
{
	Mesh->RefPoints.AddItem(FVector(0, 0, 0));
	Mesh->RefPoints.AddItem(FVector(2, 4, 6));
	Mesh->RefPoints.AddItem(FVector(1, 1, 1));
	Inst->ComputeMeshBounds();
	// Half size (1, 2, 3): out by it around and above, by a tenth of it below.
	EXPECT_TRUE(Mesh->BoundingBox.Min.Equals(FVector(-1, -2, -0.3f), 1e-5f));
	EXPECT_TRUE(Mesh->BoundingBox.Max.Equals(FVector(3, 6, 9), 1e-5f));
	const FSphere Plain(Mesh->RefPoints.GetData(), Mesh->RefPoints.Num());
	EXPECT_FLOAT_EQ(Mesh->BoundingSphere.W, Plain.W * 1.4f);
	EXPECT_TRUE(Mesh->BoundingSphere.Center.Equals(Plain.Center, 1e-5f));

	Inst->SetMeshScale(1.f, -3.f, 2.f);
	EXPECT_EQ(Mesh->MeshScale, FVector(1, -3, 2));
	EXPECT_FLOAT_EQ(Mesh->ScaledBoundRadius, Mesh->BoundingSphere.W * 3.f * 0.0390625f);
}

// The reference pose leaves every point where the mesh has it; the points
// land in the world through the owner's placement, Stride bytes apart.
TEST_F(InstanceInterfaceTest, SkinnedPointsFillTheCallersBufferAtItsStride)
{
	Mesh->RefPoints.AddItem(FVector(0, 0, 0));
	Mesh->RefPoints.AddItem(FVector(10, 0, 0));
	Mesh->RefPoints.AddItem(FVector(15, 2, 0));
	Mesh->VertexInfluences.AddZeroed(3);
	Mesh->VertexInfluences(0).Weights[0] = 1.f;
	Mesh->VertexInfluences(1).Bones[0] = 1;
	Mesh->VertexInfluences(1).Weights[0] = 1.f;
	// Half on each bone, and a bone number the mesh does not have, which is passed over.
	Mesh->VertexInfluences(2).Bones[0] = 0;
	Mesh->VertexInfluences(2).Bones[1] = 1;
	Mesh->VertexInfluences(2).Bones[2] = 200;
	Mesh->VertexInfluences(2).Weights[0] = Mesh->VertexInfluences(2).Weights[1] = 0.5f;
	Mesh->VertexInfluences(2).Weights[2] = 1.f;
	Owner.Location = FVector(50, 0, 0);

	struct FStrided
	{
		FVector P;
		FLOAT Mark;
	} Out[4];
	for (FStrided& S : Out)
	{
		S.P = FVector(-1, -1, -1);
		S.Mark = 9.f;
	}
	ASSERT_EQ(Inst->GetSkinnedPoints(nullptr, &Out[0].P, sizeof(FStrided), 4), 3);
	EXPECT_TRUE(Out[0].P.Equals(FVector(50, 0, 0), 1e-3f));
	EXPECT_TRUE(Out[1].P.Equals(FVector(60, 0, 0), 1e-3f));
	EXPECT_TRUE(Out[2].P.Equals(FVector(65, 2, 0), 1e-3f));
	EXPECT_EQ(Out[3].P, FVector(-1, -1, -1)) << "past the mesh's points nothing is written";
	for (const FStrided& S : Out) EXPECT_EQ(S.Mark, 9.f) << "the stride's gap is left alone";

	FVector One(-1, -1, -1);
	EXPECT_EQ(Inst->GetSkinnedPoints(nullptr, &One, sizeof(FVector), 1), 1);
	EXPECT_TRUE(One.Equals(FVector(50, 0, 0), 1e-3f));
	EXPECT_EQ(Inst->GetSkinnedPoints(nullptr, &One, sizeof(FVector), 0), 0);
	EXPECT_EQ(Inst->GetSkinnedPoints(nullptr, nullptr, sizeof(FVector), 3), 0);
	EXPECT_EQ(Inst->GetSkinnedPoints(nullptr, &One, 2, 1), 0) << "a stride shorter than a point is refused";
}

// The hand-over of a saved snapshot is reported once, to the owner that held it.
TEST_F(InstanceInterfaceTest, TakingOverASnapshotTellsTheOwner)
{
	FInterfaceLink Link;
	UObject* Actor = animtest::New<UMeshAnimation>();
	USkeletalMeshInstance* First = animtest::New<USkeletalMeshInstance>();
	First->SetMesh(Mesh);
	First->SetActor(Actor);
	EXPECT_TRUE(TakenOver().empty()) << "nothing to take over";

	UAnimInfo* Snapshot = animtest::New<UAnimInfo>();
	Snapshot->CaptureSnapshot(*Inst);
	Snapshots()[Actor] = Snapshot;
	USkeletalMeshInstance* Next = animtest::New<USkeletalMeshInstance>();
	Next->SetMesh(Mesh);
	Next->SetActor(Actor);
	ASSERT_EQ(TakenOver().size(), 1u);
	EXPECT_EQ(TakenOver()[0], Actor);
	Next->SetActor(Actor);
	EXPECT_EQ(TakenOver().size(), 1u);
}

namespace
{
	struct FRecordingPhysics : FLevelPhysics
	{
		std::vector<AActor*> Told;
		void StepLevel(ULevel*, FLOAT) override {}
		void InitBody(AActor*) override {}
		void SetBodyTransform(AActor*) override {}
		void TermBody(AActor*) override {}
		UBOOL ReadWorldFile(const TCHAR*) override { return 0; }
		UBOOL ReadWorldArchive(const BYTE*, INT) override { return 0; }
		void ReleasePendingWorld() override {}
		UBOOL WriteWorldArchive(ULevel*, TArray<BYTE>&) override { return 0; }
		void ReleaseLevelWorld(ULevel*) override {}
		void AnimationTakenOver(AActor* Actor) override { Told.push_back(Actor); }
	};
}

// An actor's next skeletal instance takes its snapshot and its skins; its
// physics body is told of the hand-over, an actor without one tells nobody.
TEST(ActorMeshInstance, TheActorsSkinsAndBodyAreReachedThroughItsInstance)
{
	FActorWorld W;
	appInstallActorLinks();
	FRecordingPhysics Physics;
	FLevelPhysics* Saved = GLevelPhysics;
	GLevelPhysics = &Physics;
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	UMaterial* Own = NewMaterial();
	UMaterial* Skin = NewMaterial();
	Mesh->Materials.AddItem(Own);
	Mesh->Materials.AddItem(Own);
	for (const UBOOL bBody : { 0, 1 })
	{
		AActor* Actor = W.Spawn<ATestEventActor>();
		Actor->SectionMaterials.AddItem(nullptr);
		Actor->SectionMaterials.AddItem(Skin);
		Actor->Mesh = Mesh;
		Actor->DrawType = 2;
		if (bBody) Actor->PhysicsObject = animtest::New<UAnimInfo>();
		ASSERT_EQ(Actor->PhysicsObject != nullptr, bBody != 0);
		USkeletalMeshInstance* Donor = animtest::New<USkeletalMeshInstance>();
		Donor->SetMesh(Mesh);
		UAnimInfo* Snapshot = animtest::New<UAnimInfo>();
		Snapshot->CaptureSnapshot(*Donor);
		Actor->AnimSnapshot = Snapshot;
		USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
		ASSERT_NE(Inst, nullptr);
		EXPECT_EQ(Actor->AnimSnapshot, nullptr);
		EXPECT_EQ(Physics.Told.size(), static_cast<size_t>(bBody)) << bBody;
		if (bBody && !Physics.Told.empty())
		{
			EXPECT_EQ(Physics.Told.back(), Actor);
		}
		EXPECT_EQ(Actor->GetSkin(1), Skin);
		EXPECT_EQ(Actor->GetSkin(2), nullptr);
		EXPECT_EQ(Inst->GetMaterial(0, Actor), Own);
		EXPECT_EQ(Inst->GetMaterial(1, Actor), Skin);
		Actor->PhysicsObject = nullptr;
	}
	GLevelPhysics = Saved;
}

// The timed bone blends: from the start, going on from halfway, a restart,
// no time at all; the turn moves in whole units cut toward zero.
TEST_F(InstanceInterfaceTest, TimedBoneBlendsRunTheirParameterToTheTarget)
{
	const FName Key(TEXT("Head"));
	EXPECT_TRUE(Inst->SetBoneBlend(Key, FRotator(0, 1001, -1001), FVector(10, 0, 0), 1.f, 1.f, 0));
	Inst->UpdateAnimation(0.25f);
	const FBoneBlend& B = Inst->TweenRecords(0);
	EXPECT_FLOAT_EQ(B.BlendT, 0.25f);
	EXPECT_EQ(B.RotCurrent, FRotator(0, 250, -250));
	EXPECT_TRUE(B.OffsetCurrent.Equals(FVector(2.5f, 0, 0), 1e-5f));
	Inst->UpdateAnimation(0.25f);
	// Going on without a restart: from here to the target, with the time run so far counted.
	EXPECT_FALSE(Inst->SetBoneBlend(Key, FRotator(0, 2000, 0), FVector(0, 0, 0), 2.f, 0.3f, 0));
	EXPECT_EQ(Inst->TweenRecords.Num(), 1);
	EXPECT_EQ(B.RotStart, FRotator(0, 500, -500));
	EXPECT_FLOAT_EQ(B.BlendTTarget, 1.f);
	Inst->UpdateAnimation(0.5f);
	EXPECT_FLOAT_EQ(B.BlendT, 0.5f);
	EXPECT_EQ(B.RotCurrent, FRotator(0, 1250, -250));
	Inst->UpdateAnimation(1.f);
	EXPECT_EQ(B.BlendT, 1.f);
	EXPECT_EQ(B.BlendDuration, 0.f);
	EXPECT_EQ(B.BlendElapsed, 0.f);
	EXPECT_EQ(B.RotCurrent, FRotator(0, 2000, 0));

	EXPECT_TRUE(Inst->SetBoneBlend(Key, FRotator(100, 0, 0), FVector(0, 0, 4), 0.f, 0.5f, 1));
	EXPECT_EQ(B.RotCurrent, FRotator(0, 0, 0));
	Inst->UpdateAnimation(0.01f);
	EXPECT_EQ(B.BlendT, 0.5f) << "no time jumps to the target on the first tick";
	EXPECT_EQ(B.RotCurrent, FRotator(50, 0, 0));

	FCoords C(FVector(1, 2, 3), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
	Inst->ApplyBoneBlend(FName(TEXT("Nothing")), C);
	EXPECT_EQ(C.Origin, FVector(1, 2, 3));
	Inst->ApplyBoneBlend(Key, C);
	EXPECT_TRUE(C.Origin.Equals(FVector(1, 2, 5), 1e-5f));
	EXPECT_GT(std::fabs(C.XAxis.Z), 1e-3f) << "the pitch turns the axes";
}

// The steps of the advance run at their places: the pre-step of a character
// sees the timed blends not yet advanced, the post-advance step sees the
// channels advanced, each blend record is activated before its fades move and
// the finishing step comes after them.
TEST(InstanceAdvanceSteps, TheCharacterStepsRunAtTheirPlaces)
{
	enginetest::StartObjectSystem();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
	Set->Sequences(0).SeqRate = 10.f;
	Mesh->DefaultAnimation = Set;
	struct FCase
	{
		const char* Name;
		UBOOL bCharacter;
		DWORD Flags;
		std::vector<std::string> Want;
	} Cases[] = {
		{ "character with blend records", 1, 0x2,
			{ "pre 0.00", "post 0.20", "activate 0 0.00", "activate 1 0.00", "finish 0.10" } },
		{ "character settling its pelvis", 1, 0x0, { "pre 0.00", "post 0.20" } },
		{ "not a character", 0, 0x2, { "post 0.20" } },
	};
	for (const FCase& C : Cases)
	{
		UStepLogInstance* Inst = static_cast<UStepLogInstance*>(UObject::ConstructObject(UStepLogInstance::StaticClass(), GTransientPackage));
		Inst->SetMesh(Mesh);
		Inst->SetActor(Set);
		FAnimOwner Owner;
		Owner.bCharacter = C.bCharacter;
		Owner.CharacterFlags = C.Flags;
		Inst->AnimOwner = &Owner;
		ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0));
		Inst->SetBoneBlend(FName(TEXT("Root")), FRotator(0, 0, 0), FVector(0, 0, 0), 1.f, 1.f, 1);
		Inst->BlendRecords.AddZeroed(2);
		Inst->BlendRecords(0).Tweens[0] = FBlendTween{ 0.f, 0.f, 1.f, 2.f, 0.f };
		Inst->UpdateAnimation(0.2f);
		EXPECT_EQ(Inst->Log, C.Want) << C.Name;
		EXPECT_EQ(Inst->TweenRecords(0).BlendT, 0.2f) << C.Name;
		delete Inst;
	}
}

// A timed blend under a bone's name reaches the built pose: an offset moves
// that bone alone, a turn of the root swings the bones below it.
TEST_F(InstanceInterfaceTest, ATimedBlendChangesTheBuiltPose)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Key;
		FRotator Turn;
		FVector Offset;
		FVector WantRoot, WantTip;
	} Cases[] = {
		{ "no blend", nullptr, FRotator(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(10, 0, 0) },
		{ "a key no bone has", TEXT("Nothing"), FRotator(0, 16384, 0), FVector(0, 0, 4), FVector(0, 0, 0), FVector(10, 0, 0) },
		{ "the tip lifted", TEXT("Tip"), FRotator(0, 0, 0), FVector(0, 0, 4), FVector(0, 0, 0), FVector(10, 0, 4) },
		{ "the root turned a quarter", TEXT("Root"), FRotator(0, 16384, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 10, 0) },
	};
	QWORD Frame = appEngineFrameCounter();
	for (const FCase& C : Cases)
	{
		Inst->TweenRecords.Empty();
		if (C.Key) Inst->SetBoneBlend(FName(C.Key), C.Turn, C.Offset, 0.f, 1.f, 1);
		Inst->UpdateAnimation(0.1f);
		appSetEngineFrameCounter(++Frame);
		Inst->GetFrame(nullptr, nullptr);
		ASSERT_EQ(Inst->BoneFrames.Num(), 2) << C.Name;
		EXPECT_TRUE(Inst->BoneFrames(0).Origin.Equals(C.WantRoot, 1e-3f)) << C.Name;
		const FVector Tip = Inst->BoneFrames(1).Origin;
		// The turn's sense is the rotator frame's: only the swing's size is asked.
		const FVector Got = C.Turn.Yaw ? FVector(Tip.X, std::fabs(Tip.Y), Tip.Z) : Tip;
		EXPECT_TRUE(Got.Equals(C.WantTip, 1e-3f)) << C.Name << ": " << Tip.X << " " << Tip.Y << " " << Tip.Z;
	}
}

// The two switches of the frame: without the mesh origin the mesh's own zero
// sits at the pivot; a world-space frame drops the pivot and the mesh's
// rotation (here a half turn) and keeps only the owner's placement.
TEST_F(InstanceInterfaceTest, TheFrameSwitchesDropTheMeshOriginOrThePivotAndMeshRotation)
{
	Mesh->MeshScale = FVector(2, 2, 2);
	Mesh->MeshOrigin = FVector(1, 0, 0);
	Mesh->RotationOrigin = FRotator(0, 32768, 0);
	Owner.Location = FVector(100, 0, 0);
	Owner.PrePivot = FVector(0, 0, 5);
	Inst->StepDampingOffset = 3.f;
	struct FCase
	{
		const char* Name;
		INT bNoMeshOrigin, bWorldSpaceFrame;
		FVector AtZero, AtOrigin;
	} Cases[] = {
		{ "both off", 0, 0, FVector(102, 0, 8), FVector(100, 0, 8) },
		{ "no mesh origin", 1, 0, FVector(100, 0, 8), FVector(98, 0, 8) },
		{ "world space", 0, 1, FVector(98, 0, 0), FVector(100, 0, 0) },
		{ "both on", 1, 1, FVector(100, 0, 0), FVector(102, 0, 0) },
	};
	for (const FCase& C : Cases)
	{
		Inst->bNoMeshOrigin = C.bNoMeshOrigin;
		Inst->bWorldSpaceFrame = C.bWorldSpaceFrame;
		const FMatrix M = Inst->GetMeshToWorldMatrix(0);
		EXPECT_TRUE(M.TransformFVector(FVector(0, 0, 0)).Equals(C.AtZero, 1e-3f)) << C.Name;
		EXPECT_TRUE(M.TransformFVector(FVector(1, 0, 0)).Equals(C.AtOrigin, 1e-3f)) << C.Name;
		if (C.bWorldSpaceFrame)
		{
			EXPECT_TRUE(Inst->GetMeshToWorldMatrix(1).TransformFVector(FVector(0, 0, 0)).Equals(C.AtZero, 1e-3f)) << C.Name;
		}
		// The draw's frame follows the same switches.
		Inst->ComputeMeshToWorld();
		const FVector Drawn = appFramePoint(Inst->MeshToWorld, FVector(0, 0, 0));
		EXPECT_TRUE(Drawn.Equals(C.bWorldSpaceFrame ? C.AtZero : C.AtZero - FVector(0, 0, 3), 1e-3f)) << C.Name;
	}
}

// Building an actor's frame for a view builds the frames of what hangs on it,
// at each one's own place, on down through an actor that draws no mesh; a
// loop in the lists ends.
TEST(ActorMeshInstance, BuildingAFrameBuildsTheFramesOfTheAttachedActors)
{
	FActorWorld W;
	appInstallActorLinks();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Tip") });
	auto MeshActor = [&](const FVector& Where) {
		AActor* A = W.Spawn<ATestEventActor>();
		A->Mesh = Mesh;
		A->DrawType = 2;
		A->Location = Where;
		EXPECT_NE(Mesh->MeshGetInstance(A), nullptr);
		return A;
	};
	AActor* Body = MeshActor(FVector(0, 0, 0));
	AActor* Gun = MeshActor(FVector(5, 0, 0));
	AActor* Holder = W.Spawn<ATestEventActor>();
	AActor* Lamp = MeshActor(FVector(0, 7, 0));
	Body->Attached.AddItem(Gun);
	Body->Attached.AddItem(Holder);
	Holder->Attached.AddItem(Lamp);
	Lamp->Attached.AddItem(Body);

	const QWORD Frame = appEngineFrameCounter() + 5;
	appSetEngineFrameCounter(Frame);
	Body->MeshInstance->BuildFrame(Body, nullptr, 0);
	for (AActor* A : { Body, Gun, Lamp })
	{
		USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(A->MeshInstance);
		ASSERT_NE(Inst, nullptr);
		EXPECT_EQ(Inst->LastFrameStamp, static_cast<SQWORD>(Frame)) << A->GetIndex();
		EXPECT_EQ(Inst->BoneFrames.Num(), 2) << A->GetIndex();
		EXPECT_EQ(Inst->AnimOwner, nullptr) << "the placement is only lent";
	}
	EXPECT_TRUE(Cast<USkeletalMeshInstance>(Gun->MeshInstance)->MeshToWorld.Origin.Equals(FVector(5, 0, 0), 1e-3f));
	EXPECT_TRUE(Cast<USkeletalMeshInstance>(Lamp->MeshInstance)->MeshToWorld.Origin.Equals(FVector(0, 7, 0), 1e-3f));
}

// A pawn lends its limb switches to the advance: with the hand and hips
// switch its blend records fade, without it they stay and the pelvis settles.
TEST(ActorMeshInstance, APawnsLimbSwitchesChooseTheCharacterStepsOfTheAdvance)
{
	FActorWorld W;
	appInstallActorLinks();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	for (const DWORD Flags : { 0x0u, 0x2u })
	{
		APawn* Pawn = W.Spawn<APawn>();
		Pawn->ActorFlags2 |= AF2_IsPawn;
		Pawn->Mesh = Mesh;
		Pawn->DrawType = 2;
		Pawn->IKEnableFlags = Flags;
		USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Pawn));
		ASSERT_NE(Inst, nullptr);
		Inst->BlendRecords.AddZeroed(1);
		Inst->BlendRecords(0).Tweens[0] = FBlendTween{ 0.f, 0.f, 1.f, 2.f, 0.f };
		Inst->PelvisOffset = 20.f;
		Pawn->TickMeshAnimation(0.5f);
		EXPECT_FLOAT_EQ(Inst->BlendRecords(0).Tweens[0].Current, Flags ? 0.25f : 0.f) << Flags;
		if (!Flags)
		{
			EXPECT_EQ(Inst->PelvisOffset, 0.f) << "back at 100 a second";
		}
	}
}
