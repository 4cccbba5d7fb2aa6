// The IK character of a skeleton and the per-frame solve of the pose build.
#include "engine/Anim/SkeletalMeshInstance.h"

namespace
{
	// Kind indexes the mesh's BoneKindIndex table; Node is the id the kit knows that bone by.
	struct FKindNode { INT Kind; INT Node; };
	const FKindNode KindNodes[] = {
		{ 0, 0 }, { 7, 1 }, { 8, 2 }, { 9, 3 }, { 10, 4 }, { 11, 5 }, { 12, 6 }, { 13, 7 }, { 14, 8 },
		{ 1, 9 }, { 2, 10 }, { 29, 11 }, { 30, 12 }, { 31, 13 }, { 32, 14 }, { 15, 15 }, { 16, 16 },
		{ 17, 17 }, { 18, 18 }, { 5, 20 }, { 3, 29 }, { 4, 30 },
	};
}

void USkeletalMeshInstance::DefineIkCharacter(FIkCharacter* Character, const TArray<FSkelBone>& Bones)
{
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!Character || !SkelMesh) return;
	TArray<FCoords> Frames;
	// Parents must come before their children, because each frame is composed on a parent frame
	// already in the list.
	for (INT i = 0; i < Bones.Num(); ++i)
	{
		if (i == 0)
		{
			// A quarter turn about Z: the kit's characters face another axis.
			const FCoords U = appUnitFrame();
			const FVector Z(0, 0, 1);
			// The root's own orientation and position are not read: the turned unit frame stands
			// in for them, and the other bones inherit the turn.
			Frames.AddItem(FCoords(U.Origin, U.XAxis.RotateAroundAxis(1.5707964f, Z), U.YAxis.RotateAroundAxis(1.5707964f, Z), Z));
		}
		else
			Frames.AddItem(appComposeWithParent(appBoneLocalFrame(Bones(i).Orientation, Bones(i).Position), Frames(Bones(i).ParentIndex)));
	}
	// Both lists are rebuilt from nothing, so node ids and keep flags of an earlier skeleton
	// cannot linger.
	Character->BoneLinks.Empty();
	Character->RelativeFrames.Empty();
	for (INT i = 0; i < Bones.Num(); ++i)
	{
		Character->BoneLinks.AddItem(FIkBoneLink());
		FIkRelativeFrame R;
		R.Frame = appUnitFrame();
		Character->RelativeFrames.AddItem(R);
	}
	for (const FKindNode& K : KindNodes)
	{
		const INT Bone = SkelMesh->BoneKindIndex[K.Kind];
		if (Bone < 0 || Bone >= Bones.Num()) continue;
		Character->BoneLinks(Bone).NodeId = static_cast<SWORD>(K.Node);
		// Marks bones whose solved rotation SolveIkPose keeps; the others follow their parent
		// rigidly.
		Character->RelativeFrames(Bone).KeepFlag = 1;
	}
	// Called last because it builds the kit's definition from the node ids just set.
	BindIkCharacter(Character, Bones, Frames);
}

void USkeletalMeshInstance::RunIk(USkeletalMesh* SkelMesh)
{
	FAnimOwner* O = AnimOwner;
	// Existence is asked first, since GetIkCharacterManager would otherwise create a manager.
	if (!O || !IkCharacterState || !IkInput || !appIkManagerExists()) return;
	FIkCharacterManager* Manager = GetIkCharacterManager();
	if (!Manager->IsIkStarted()) return;
	const INT BoneCount = BoneFrames.Num();
	Manager->FeedIkPose(IkCharacterState, BoneFrames);
	// While this flag is clear, the foot targets are seeded from the current pose and the offsets
	// zeroed, so the feet don't get pulled to stale places. Setting the flag leaves later targets
	// to whoever writes them.
	if (!(O->CharacterFlags & 4))
	{
		IkInput->LeftAnkleOffset = IkInput->RightAnkleOffset = IkInput->LeftFootOffset = IkInput->RightFootOffset = FVector(0, 0, 0);
		if (BoneCount > IK_BONE_RIGHT_FOOT)
		{
			IkInput->LeftFootTarget = BoneFrames(IK_BONE_LEFT_FOOT);
			IkInput->RightFootTarget = BoneFrames(IK_BONE_RIGHT_FOOT);
		}
		O->CharacterFlags |= 4;
	}
	Manager->ApplyIkInput(IkCharacterState, *IkInput, BoneFrames);
	// The wrist targets affect translation only, and must be set between the feed and the solve.
	if (O->ExtraIkWeights[0] > 0.f) Manager->SetIkTarget(IkCharacterState, IKK_LeftWrist, 0, O->ExtraIkTargets[0], 0, 0.f, 1, O->ExtraIkWeights[0]);
	if (O->ExtraIkWeights[1] > 0.f) Manager->SetIkTarget(IkCharacterState, IKK_RightWrist, 0, O->ExtraIkTargets[1], 0, 0.f, 1, O->ExtraIkWeights[1]);
	Manager->SolveIkPose(IkCharacterState, BoneFrames, 1);
	struct FPair { INT A, B; };
	static const FPair Limbs[4] = { { 30, 31 }, { 16, 17 }, { 7, 8 }, { 11, 12 } };
	for (INT i = 0; i < 4; ++i)
	{
		const INT A = SkelMesh->BoneKindIndex[Limbs[i].A], B = SkelMesh->BoneKindIndex[Limbs[i].B];
		// Measured after the solve, so the lengths belong to the final pose. A pair with a missing
		// bone gives 0.
		O->LimbLengths[i] = (A >= 0 && B >= 0 && A < BoneCount && B < BoneCount) ? FDist(BoneFrames(A).Origin, BoneFrames(B).Origin) : 0.f;
	}
}

void USkeletalMeshInstance::AddMeshDisplacement(const FVector& Delta)
{
	if (!IkCharacterState) return;
	// The movement adds up in each entry instead of replacing it: deltas of 2 and 3 along one axis
	// leave 5.
	for (FVector& Sum : IkCharacterState->Displacement) Sum = Sum + Delta;
}
