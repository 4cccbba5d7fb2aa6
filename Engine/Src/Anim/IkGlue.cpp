/*
 * Connects skeletal poses to the IK kit and owns the kit's objects. One manager, made on first
 * request, holds a single effector set that all instances share, so one instance's targets must be
 * set and solved before another's begin. A frame runs FeedIkPose, then ApplyIkInput or
 * SetIkTarget, then SolveIkPose. The first request after a feed reloads the effector set, and the
 * solve is skipped unless some request had a real weight. The manager lasts until the engine is
 * marked as not alive and no characters or instances remain.
 */
#include "engine/Anim/IkGlue.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/SkeletalMeshRecords.h"

#include "core/Base/Malloc.h"
#include "core/Math/Rotator.h"
#include "platform/ik/IkKit.h"

#include <new>

namespace
{
	FIkCharacterManager* GManager = nullptr;
	// While this is set, a manager with no characters left stays up for reuse.
	UBOOL GEngineAlive = 0;
	// The kit's options word for every solve.
	const unsigned IK_SOLVE_OPTIONS = 25080;

	void* KitAlloc(size_t Size) { return appMalloc(static_cast<SIZE_T>(Size), TEXT("HIKAlloc")); }
	void KitFree(void* Block) { appFree(Block); }

	void ToKit(const FCoords& F, IkMatrix& M)
	{
		appFrameToIkMatrix(F, M.M);
	}
	FCoords FromKit(const IkMatrix& M)
	{
		return appIkMatrixToFrame(M.M);
	}

	// Pairs with DeleteTagged: the memory comes from appMalloc, so plain delete must not be used
	// on it.
	template <typename T> T* NewTagged(const TCHAR* Tag)
	{
		void* Memory = appMalloc(sizeof(T), Tag);
		return Memory ? new (Memory) T() : nullptr;
	}
	template <typename T> void DeleteTagged(T* Object)
	{
		if (!Object) return;
		Object->~T();
		appFree(Object);
	}
}

INT appIkEffectorId(INT Kind)
{
	static const INT Ids[12] = { -1, 0, 16, 17, 10, 15, 3, 4, 1, 2, 11, 12 };
	// Kind 3 gives effector 17. Kinds outside 1 to 11 give -1, which the request methods take as a
	// reason to do nothing.
	return Kind >= 1 && Kind <= 11 ? Ids[Kind] : -1;
}

void appFrameToIkMatrix(const FCoords& F, FLOAT M[4][4])
{
	// The axes fill the columns of the upper 3x3 and the origin fills the bottom row.
	const FLOAT In[4][4] = {
		{ F.XAxis.X, F.YAxis.X, F.ZAxis.X, 0.f },
		{ F.XAxis.Y, F.YAxis.Y, F.ZAxis.Y, 0.f },
		{ F.XAxis.Z, F.YAxis.Z, F.ZAxis.Z, 0.f },
		{ F.Origin.X, F.Origin.Y, F.Origin.Z, 1.f },
	};
	// The kit is Y-up: exchange Y and Z on both sides.
	static const INT Swap[4] = { 0, 2, 1, 3 };
	// An origin of (1, 2, 3) becomes (1, 3, 2). Exchanging rows and columns together keeps the
	// determinant, so a rotation stays a rotation and is not mirrored.
	for (INT r = 0; r < 4; ++r)
		for (INT c = 0; c < 4; ++c)
			M[r][c] = In[r == 3 ? 3 : Swap[r]][Swap[c]];
}

FCoords appIkMatrixToFrame(const FLOAT M[4][4])
{
	static const INT Swap[4] = { 0, 2, 1, 3 };
	FLOAT E[4][4];
	// The exchange is its own inverse, so the same table takes (1, 3, 2) back to (1, 2, 3).
	for (INT r = 0; r < 4; ++r)
		for (INT c = 0; c < 4; ++c)
			E[r][c] = M[r == 3 ? 3 : Swap[r]][Swap[c]];
	return FCoords(FVector(E[3][0], E[3][1], E[3][2]), FVector(E[0][0], E[1][0], E[2][0]),
		FVector(E[0][1], E[1][1], E[2][1]), FVector(E[0][2], E[1][2], E[2][2]));
}

FIkCharacter::~FIkCharacter()
{
	// Both were allocated through KitAlloc, so they have to go back through KitFree.
	if (Definition) IkDestroyDefinition(Definition, KitFree);
	if (State) IkDestroyState(State, KitFree);
	Definition = nullptr;
	State = nullptr;
}

FIkCharacterManager* GetIkCharacterManager()
{
	if (!GManager)
	{
		GManager = NewTagged<FIkCharacterManager>(TEXT("mostCharacterManager"));
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j) GManager->AxisSwap[i][j] = 0.f;
		GManager->AxisSwap[0][0] = GManager->AxisSwap[1][2] = GManager->AxisSwap[2][1] = GManager->AxisSwap[3][3] = 1.f;
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j) GManager->AxisSwapT[i][j] = GManager->AxisSwap[j][i];
	}
	return GManager;
}

UBOOL appIkManagerExists() { return GManager != nullptr; }
void appSetIkEngineAlive(UBOOL bAlive) { GEngineAlive = bAlive; }

void FIkCharacterManager::StartIk()
{
	// Repeated calls change nothing. The first one zeroes each reach and pull, so no effector acts
	// until a request gives it weight.
	if (bStarted) return;
	EffectorSet = IkCreateEffectorSet(KitAlloc);
	for (INT Id = 0; Id < IK_EFFECTOR_COUNT; ++Id)
	{
		IkSetTranslationReach(EffectorSet, Id, 0.f);
		IkSetRotationReach(EffectorSet, Id, 0.f);
		IkSetPull(EffectorSet, Id, 0.f);
	}
	bStarted = 1;
}

FIkCharacter* FIkCharacterManager::CreateIkCharacter()
{
	// Null until StartIk has run. Each character made here must be released through the manager,
	// or its count keeps the manager alive.
	if (!bStarted) return nullptr;
	++CharacterCount;
	return NewTagged<FIkCharacter>(TEXT("mostCharacter"));
}

FIkCharacterInstance* FIkCharacterManager::CreateIkCharacterInstance(FIkCharacter* Character)
{
	if (!bStarted) return nullptr;
	++InstanceCount;
	FIkCharacterInstance* I = NewTagged<FIkCharacterInstance>(TEXT("mostCharacterInstance"));
	I->Character = Character;
	if (Character) ++Character->RefCount;
	return I;
}

void FIkCharacterManager::ReleaseIkCharacter(FIkCharacter* Character)
{
	// Releasing nothing must not count as a release, or the counts would never reach 0 again.
	if (bStarted && Character)
	{
		--CharacterCount;
		DeleteTagged(Character);
	}
	ShutDownWhenIdle();
}

void FIkCharacterManager::ReleaseIkCharacterInstance(FIkCharacterInstance* Instance)
{
	if (bStarted && Instance)
	{
		--InstanceCount;
		// The character is still touched here, so release its instances before the character
		// itself.
		if (Instance->Character) --Instance->Character->RefCount;
		DeleteTagged(Instance);
	}
	// This may delete the manager, so neither the caller nor this method may use it afterwards.
	ShutDownWhenIdle();
}

void FIkCharacterManager::ShutDownWhenIdle()
{
	if (GEngineAlive || CharacterCount != 0 || InstanceCount != 0) return;
	if (bStarted)
	{
		IkDestroyEffectorSet(EffectorSet, KitFree);
		EffectorSet = nullptr;
		bStarted = 0;
	}
	if (GManager == this)
	{
		// Cleared before the delete, so a later GetIkCharacterManager makes a new manager and
		// doesn't return a dead one.
		GManager = nullptr;
		DeleteTagged(this);
	}
}

void BindIkCharacter(FIkCharacter* C, const TArray<FSkelBone>& Bones, const TArray<FCoords>& RefFrames)
{
	if (!C) return;
	while (C->BoneLinks.Num() < Bones.Num()) C->BoneLinks.AddItem(FIkBoneLink());
	int Nodes[IK_MAX_NODE_LIST];
	INT Count = 0;
	for (INT i = 0; i < Bones.Num(); ++i)
	{
		C->BoneLinks(i).Parent = static_cast<SWORD>(Bones(i).ParentIndex);
		// A node id of -1 marks a bone the kit doesn't know; such bones only record their parent.
		if (C->BoneLinks(i).NodeId != -1 && Count < IK_MAX_NODE_LIST) Nodes[Count++] = C->BoneLinks(i).NodeId;
	}
	// Binding again replaces the kit's objects, so the old ones are freed first.
	if (C->Definition) IkDestroyDefinition(C->Definition, KitFree);
	if (C->State) IkDestroyState(C->State, KitFree);
	C->Definition = IkCreateDefinition(Nodes, Count, KitAlloc);
	for (INT i = 0; i < Bones.Num() && i < RefFrames.Num(); ++i)
		if (C->BoneLinks(i).NodeId != -1)
		{
			IkMatrix M;
			ToKit(RefFrames(i), M);
			IkSetReferenceTransform(C->Definition, C->BoneLinks(i).NodeId, M);
		}
	// The reference transforms must be in before this call, and the state is made from the
	// finished definition.
	IkFinalizeDefinition(C->Definition);
	C->State = IkCreateState(C->Definition, KitAlloc);
}

void FIkCharacterManager::FeedIkPose(FIkCharacterInstance* I, const TArray<FCoords>& Frames)
{
	if (!I || !I->Character) return;
	FIkCharacter& C = *I->Character;
	I->bDirty = 0;
	I->bPoseFed = 1;
	// The effector set still reflects an earlier state, so the next request must reload it.
	I->bNeedsBegin = 1;
	// Added entries are zeroed, which leaves their KeepFlag at 0.
	if (C.RelativeFrames.Num() < Frames.Num()) C.RelativeFrames.AddZeroed(Frames.Num() - C.RelativeFrames.Num());
	for (INT i = 0; i < Frames.Num() && i < C.BoneLinks.Num(); ++i)
	{
		if (C.BoneLinks(i).NodeId != -1)
		{
			IkMatrix M;
			ToKit(Frames(i), M);
			IkSetNodeState(C.State, C.BoneLinks(i).NodeId, M);
		}
		const INT Parent = C.BoneLinks(i).Parent;
		// Remembers each bone relative to its parent as fed, for SolveIkPose to rebuild from. A
		// root, or a bone whose parent doesn't precede it, keeps its frame unchanged.
		C.RelativeFrames(i).Frame = (i == 0 || Parent < 0 || Parent >= i) ? Frames(i) : appRelativeFrame(Frames(i), Frames(Parent));
	}
}

void FIkCharacterManager::Begin(FIkCharacterInstance* I)
{
	// Runs once per feed or solve. Doing it on each request would wipe the reaches set by the
	// requests before it.
	if (!I->bNeedsBegin) return;
	IkInitEffectorSet(EffectorSet, I->Character->Definition, I->Character->State);
	for (INT Kind = 1; Kind <= 11; ++Kind) IkSetRotationReach(EffectorSet, appIkEffectorId(Kind), 0.f);
	for (INT Kind = 1; Kind <= 11; ++Kind) IkSetTranslationReach(EffectorSet, appIkEffectorId(Kind), 0.f);
	I->bNeedsBegin = 0;
}

void FIkCharacterManager::SetIkRotationReach(FIkCharacterInstance* I, INT Kind, FLOAT Weight)
{
	const INT Id = appIkEffectorId(Kind);
	if (!I || !I->Character || !bStarted || Id < 0) return;
	Begin(I);
	IkSetRotationReach(EffectorSet, Id, Weight);
	// A weight of practically 0 is stored but does not by itself cause a solve.
	if (Weight > 0.000001f) I->bDirty = 1;
}

void FIkCharacterManager::SetIkTarget(FIkCharacterInstance* I, INT Kind, INT Mode, const FCoords& Target,
	UBOOL bRotation, FLOAT RotationReach, UBOOL bTranslation, FLOAT TranslationReach)
{
	const INT Id = appIkEffectorId(Kind);
	if (!I || !I->Character || !bStarted || Id < 0) return;
	Begin(I);
	IkMatrix M;
	ToKit(Target, M);
	// Mode 1 puts the target's rotation before the effector's current one and adds the positions:
	// a target at 5 along an axis with the effector at 20 gives 25. Mode 2 reverses the rotation
	// order and keeps the target's own position. Other modes use the target as given.
	if (Mode == 1 || Mode == 2)
	{
		IkMatrix C;
		IkGetEffectorMatrix(EffectorSet, Id, C);
		// The product needs its own array, because M is still being read while it is formed.
		FLOAT R[3][3];
		for (INT r = 0; r < 3; ++r)
			for (INT c = 0; c < 3; ++c)
			{
				FLOAT Sum = 0.f;
				for (INT k = 0; k < 3; ++k) Sum += Mode == 1 ? M.M[r][k] * C.M[k][c] : C.M[r][k] * M.M[k][c];
				R[r][c] = Sum;
			}
		for (INT r = 0; r < 3; ++r)
			for (INT c = 0; c < 3; ++c) M.M[r][c] = R[r][c];
		if (Mode == 1)
			for (INT c = 0; c < 3; ++c) M.M[3][c] += C.M[3][c];
	}
	if (!bRotation && !bTranslation) return;
	IkSetEffectorTarget(EffectorSet, Id, M);
	if (bRotation)
	{
		IkSetRotationReach(EffectorSet, Id, RotationReach);
		if (RotationReach > 0.000001f) I->bDirty = 1;
	}
	if (bTranslation)
	{
		IkSetTranslationReach(EffectorSet, Id, TranslationReach);
		if (TranslationReach > 0.000001f) I->bDirty = 1;
	}
}

void FIkCharacterManager::ApplyIkInput(FIkCharacterInstance* I, const FIkInput& In, const TArray<FCoords>& Frames)
{
	if (!I || !I->Character) return;
	// The angle is cut to a whole rotator unit, so 100.7 turns by 100.
	auto Roll = [](FLOAT Angle) { return appRotatorFrame(FRotator(0, 0, static_cast<INT>(Angle)), FVector(0, 0, 0)); };
	if (In.HeadWeight > 0.f) SetIkRotationReach(I, IKK_Head, In.HeadWeight);
	if (In.ChestWeight > 0.f) SetIkRotationReach(I, IKK_ChestEnd, In.ChestWeight);
	if (In.LeftHipWeight > 0.f) SetIkTarget(I, IKK_LeftHip, 1, Roll(In.LeftHipRoll), 1, In.LeftHipWeight, 0, 0.f);
	if (In.RightHipWeight > 0.f) SetIkTarget(I, IKK_RightHip, 1, Roll(In.RightHipRoll), 1, In.RightHipWeight, 0, 0.f);
	if (In.HipsWeight > 0.f) SetIkTarget(I, IKK_Hips, 1, Roll(In.HipsRoll), 1, In.HipsWeight, 0, 0.f);
	// The foot requests read fixed bones of the character skeleton: a mesh without them skips them.
	if (Frames.Num() <= IK_BONE_RIGHT_FOOT) return;
	auto Carried = [&](INT Ankle, INT Foot, const FCoords& FootTarget)
	{
		// Keeps the ankle's present placement relative to the foot and carries it onto the foot's
		// target, so both move as one piece.
		return appComposeWithParent(appRelativeFrame(Frames(Ankle), Frames(Foot)), FootTarget);
	};
	auto Offset = [&](INT Bone, const FVector& By) { return Frames(Bone) + By; };
	if (In.RightAnkleWeight > 0.f)
		SetIkTarget(I, IKK_RightAnkle, 0, Carried(IK_BONE_RIGHT_ANKLE, IK_BONE_RIGHT_FOOT, In.RightFootTarget), 0, 0.f, 1, In.RightAnkleWeight);
	if (In.RightFootWeight > 0.f) SetIkTarget(I, IKK_RightFoot, 0, In.RightFootTarget, 0, 0.f, 1, In.RightFootWeight);
	if (In.LeftAnkleWeight > 0.f)
		SetIkTarget(I, IKK_LeftAnkle, 0, Carried(IK_BONE_LEFT_ANKLE, IK_BONE_LEFT_FOOT, In.LeftFootTarget), 0, 0.f, 1, In.LeftAnkleWeight);
	if (In.LeftFootWeight > 0.f) SetIkTarget(I, IKK_LeftFoot, 0, In.LeftFootTarget, 0, 0.f, 1, In.LeftFootWeight);
	// The offsets come after the absolute targets and address the same effectors, so with both
	// weighted the offset request is the later one.
	if (In.RightAnkleOffsetWeight > 0.f)
		SetIkTarget(I, IKK_RightAnkle, 0, Offset(IK_BONE_RIGHT_ANKLE, In.RightAnkleOffset), 0, 0.f, 1, In.RightAnkleOffsetWeight);
	if (In.RightFootOffsetWeight > 0.f)
		SetIkTarget(I, IKK_RightFoot, 0, Offset(IK_BONE_RIGHT_FOOT, In.RightFootOffset), 0, 0.f, 1, In.RightFootOffsetWeight);
	if (In.LeftAnkleOffsetWeight > 0.f)
		SetIkTarget(I, IKK_LeftAnkle, 0, Offset(IK_BONE_LEFT_ANKLE, In.LeftAnkleOffset), 0, 0.f, 1, In.LeftAnkleOffsetWeight);
	if (In.LeftFootOffsetWeight > 0.f)
		SetIkTarget(I, IKK_LeftFoot, 0, Offset(IK_BONE_LEFT_FOOT, In.LeftFootOffset), 0, 0.f, 1, In.LeftFootOffsetWeight);
}

void FIkCharacterManager::SolveIkPose(FIkCharacterInstance* I, TArray<FCoords>& Frames, UBOOL bSolve)
{
	if (!I || !I->Character) return;
	FIkCharacter& C = *I->Character;
	// With no weighted request the fed frames are left exactly as they were.
	if (bSolve && I->bDirty && bStarted)
	{
		IkSetSolveOptions(EffectorSet, IK_SOLVE_OPTIONS);
		IkSolve(C.Definition, C.State, EffectorSet);
		const INT Count = Frames.Num() < C.BoneLinks.Num() ? Frames.Num() : C.BoneLinks.Num();
		for (INT i = 0; i < Count; ++i)
			if (C.BoneLinks(i).NodeId != -1)
			{
				IkMatrix M;
				IkGetNodeState(C.State, C.BoneLinks(i).NodeId, M);
				Frames(i) = FromKit(M);
			}
		// The root returns to its fed frame, so the solve cannot move the whole skeleton.
		if (Count > 0 && C.RelativeFrames.Num() > 0) Frames(0) = C.RelativeFrames(0).Frame;
		for (INT i = 1; i < Count && i < C.RelativeFrames.Num(); ++i)
		{
			// Going upward by index means the parent's frame is already final when a child is
			// composed on it.
			const INT Parent = C.BoneLinks(i).Parent;
			if (Parent < 0 || Parent >= i) continue;
			const FCoords Composed = appComposeWithParent(C.RelativeFrames(i).Frame, Frames(Parent));
			// Bones without a node or keep flag ride on their parent as fed. The flagged ones keep
			// the solved rotation but take the composed origin, which preserves bone lengths. Bone
			// 1 is the exception and keeps its solved origin too.
			if (C.BoneLinks(i).NodeId == -1 || !C.RelativeFrames(i).KeepFlag)
				Frames(i) = Composed;
			else if (i != 1)
				Frames(i).Origin = Composed.Origin;
		}
		I->bDirty = 0;
		// The next request must start from the solved state with fresh reaches, even without
		// another feed.
		I->bNeedsBegin = 1;
		I->bSolved = 1;
	}
	I->bPoseFed = 0;
}
