// The skeleton pass: parent-relative frames to mesh space, with secondary
// bones, bone copies and the controllers set from script.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"

// Turns parent-relative frames into mesh space in place. Mode 0 visits the bones that are not in
// List; mode 1 takes the span from its first to its last entry, so a List of 5 and 9 runs bones 5
// to 9.
void USkeletalMeshInstance::UpdateBoneFrames(const TArray<INT>& List, BYTE Mode)
{
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!SkelMesh) return;
	const INT BoneCount = SkelMesh->Bones.Num();
	if (BoneFrames.Num() != BoneCount || LocalFrames.Num() != BoneCount || BoneFlags.Num() != BoneCount) return;
	// Bone 0 is skipped: its frame must already be in mesh space, as the others build on it.
	INT First = 1, Last = BoneCount - 1;
	if (Mode == 1)
	{
		if (List.Num() == 0) return;
		First = List(0);
		Last = List.Last();
		if (First < 1) First = 1;
		if (Last > BoneCount - 1) Last = BoneCount - 1;
	}
	for (INT b = First; b <= Last; ++b)
	{
		if (Mode == 0 && List.ContainsItem(b)) continue;
		// The parent must be finished first, so parents need lower indices than their children.
		// Composing a bone twice without refilling its frame would apply the parent twice.
		BoneFrames(b) = appComposeWithParent(BoneFrames(b), BoneFrames(SkelMesh->Bones(b).ParentIndex));
		if (BoneFlags(b) & 1) ApplySpecialBoneAdjustments(b);
		if (BoneFlags(b) & 2) SimulateSecondaryBone(b, SkelMesh);
		if (BoneFlags(b) & 4)
			for (INT i = 0; i < SkelMesh->BoneCopies.Num(); ++i)
				if (SkelMesh->BoneCopies(i).Bone == b) BoneFrames(b) = BoneFrames(SkelMesh->BoneCopies(i).SourceBone);
		// Controllers come after the other adjustments and so have the last word. Several on one
		// bone act in array order, each on the result of the one before.
		for (INT i = 0; i < BoneControllersA.Num(); ++i)
		{
			const FBoneController& C = BoneControllersA(i);
			if (C.Bone != b) continue;
			FCoords& F = BoneFrames(b);
			if (C.ControlFlags == BCF_WholeFrame)
			{
				if (C.RotationAlpha > 0.f)
				{
					const FLOAT A = C.RotationAlpha;
					// Straight blend: with A at 0.25 an origin X of 8 and a target of 16 give 10.
					F.Origin += (C.TargetFrame.Origin - F.Origin) * A;
					F.XAxis += (C.TargetFrame.XAxis - F.XAxis) * A;
					F.YAxis += (C.TargetFrame.YAxis - F.YAxis) * A;
					F.ZAxis += (C.TargetFrame.ZAxis - F.ZAxis) * A;
					++ControllersApplied;
				}
				continue;
			}
			if ((C.ControlFlags & BCF_Rotation) && C.RotationAlpha > 0.f)
			{
				// The world rotation seen from mesh space, axes made unit again.
				auto MeshAxes = [&](const FRotator& R)
				{
					FCoords M = appRelativeFrameScaled(appRotatorFrame(R, MeshToWorld.Origin), MeshToWorld);
					M.XAxis.Normalize();
					M.YAxis.Normalize();
					M.ZAxis.Normalize();
					return M;
				};
				FCoords Target;
				if (!(C.ControlFlags & BCF_Blended))
				{
					// Without blending, alpha scales the angles themselves: a yaw of 16384 at 0.5
					// becomes 8192, whatever the current pose.
					const FRotator Scaled(appTruncToInt(C.Rotation.Pitch * C.RotationAlpha), appTruncToInt(C.Rotation.Yaw * C.RotationAlpha),
						appTruncToInt(C.Rotation.Roll * C.RotationAlpha));
					Target = MeshAxes(Scaled);
				}
				else
				{
					const FRotator Want = appFrameRotator(MeshAxes(C.Rotation));
					FCoords Unit = F;
					Unit.XAxis.Normalize();
					Unit.YAxis.Normalize();
					Unit.ZAxis.Normalize();
					Target = appRotatorFrame(appSlerpRotator(C.RotationAlpha, Want, appFrameRotator(Unit)), FVector(0, 0, 0));
				}
				// Only the axes are replaced; the origin is left for the location step.
				F.XAxis = Target.XAxis;
				F.YAxis = Target.YAxis;
				F.ZAxis = Target.ZAxis;
				++ControllersApplied;
			}
			if ((C.ControlFlags & BCF_Location) && C.LocationAlpha > 0.f)
			{
				const FVector Goal = appFrameLocalPointScaled(MeshToWorld, C.Location);
				// Without BCF_Blended, alpha is a mere switch: anything above zero moves the bone
				// all the way.
				F.Origin = (C.ControlFlags & BCF_Blended) ? F.Origin + (Goal - F.Origin) * C.LocationAlpha : Goal;
				++ControllersApplied;
			}
		}
		// Despite its name this keeps the mesh-space frame, controllers included; GetSocketFrame
		// reads it.
		LocalFrames(b) = BoneFrames(b);
	}
}

UBOOL USkeletalMeshInstance::SetBoneDirection(FName BoneName, DWORD Kind, const FRotator& Rotation, const FVector& Location, FLOAT Alpha)
{
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	const INT Bone = SkelMesh ? SkelMesh->FindBone(BoneName) : -1;
	// The bone index is stored in a BYTE, hence the limit of 255.
	if (Bone < 0 || Bone > 255) return 0;
	INT Index = -1;
	for (INT i = 0; i < BoneControllersA.Num(); ++i)
		if (BoneControllersA(i).BoneName == BoneName) Index = i;
	if (Index < 0)
	{
		// A full table refuses new bones only; a bone that already has an entry can still be
		// changed.
		if (BoneControllersA.Num() >= MAX_CONTROLLERS) return 0;
		Index = BoneControllersA.AddZeroed();
	}
	FBoneController& C = BoneControllersA(Index);
	C.Bone = static_cast<BYTE>(Bone);
	C.BoneName = BoneName;
	C.ControlFlags = Kind;
	C.Rotation = Rotation;
	C.Location = Location;
	C.RotationAlpha = C.LocationAlpha = Alpha;
	return 1;
}
