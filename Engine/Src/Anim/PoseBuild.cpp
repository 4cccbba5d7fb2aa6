// The per-frame pose build of a skeletal instance.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/PoseMirroring.h"

#include "core/Base/Malloc.h"
#include "core/Math/MathFunctions.h"

#include <cstring>
#include <vector>

namespace
{
	enum EPoseEntryKind { ENTRY_Normal = 0, ENTRY_Additive = 1, ENTRY_RefPose = 2 };

	// What one channel wants for one bone. Entries are gathered for all channels before any is
	// applied, because a tween starts from the cached pose of the previous build, which applying
	// overwrites.
	struct FPoseEntry
	{
		FQuaternion Rotation;
		FVector Position;
		INT Bone;
		INT Channel;
		INT Kind;
	};

	// Scratch shared by every instance (the game thread only): grows, never shrinks.
	struct FPoseScratch
	{
		std::vector<FPoseEntry> Entries;
		std::vector<INT> Active;
		std::vector<BYTE> Set;
	};
	FPoseScratch& Scratch()
	{
		static FPoseScratch S;
		return S;
	}

	const FQuaternion IdentityQuat(0.f, 0.f, 0.f, 1.f);

	// B is taken by value because aligning changes it. A quaternion and its negative are the same
	// rotation, so the sign of B can be matched to A before blending.
	FQuaternion SlerpTo(const FQuaternion& A, FQuaternion B, FLOAT Alpha)
	{
		B.AlignTo(A);
		FQuaternion R;
		FQuaternion::Slerp(R, A, B, Alpha);
		R.Normalize();
		return R;
	}

	// The first (or, for a reversed channel that does not loop, the last) key of a track.
	void TrackEndKey(const AnalogTrack& Track, const FMotionChunk& Motion, UBOOL bLast, FQuaternion& Q, FVector& P)
	{
		const DWORD Enc = Motion.TrackEncoding();
		const INT Keys = Track.KeyTimeCount(Enc);
		FLOAT Time = 0.f;
		if (bLast && Keys > 0)
		{
			// The key times stand at the front of the key data, one byte each or two with the low
			// byte first: 0x2C, 0x01 reads as 300. A track without keys keeps time 0.
			const BYTE* Times = Track.KeyData;
			const INT i = Keys - 1;
			Time = static_cast<FLOAT>((Enc & TRACK_Times16) ? (Times[2 * i] | (Times[2 * i + 1] << 8)) : Times[i]);
		}
		SampleAnalogTrack(Track, Motion.TrackTime, Time, Q, P, Enc);
	}
}

FCoords USkeletalMeshInstance::MeshToWorldFrame(const FVector& Pivot)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	const FAnimOwner* O = AnimOwner;
	const FVector MeshScale = SkelMesh ? SkelMesh->MeshScale : FVector(1, 1, 1);
	const FVector MeshOrigin = SkelMesh ? SkelMesh->MeshOrigin : FVector(0, 0, 0);
	const FRotator MeshRotation = SkelMesh ? SkelMesh->RotationOrigin : FRotator(0, 0, 0);
	// The three scales multiply per axis: a mesh scale of 2, a draw scale of 0.5 and a DrawScale3D
	// of 3 give 3.
	const FVector Scale = O ? O->DrawScale3D * (MeshScale * O->DrawScale) : MeshScale;
	// A world-space frame is the owner's own: no pivot and no mesh rotation.
	const FVector Place = bWorldSpaceFrame ? FVector(0, 0, 0) : Pivot;
	const FCoords OwnerFrame = appRotatorFrame(O ? O->Rotation : FRotator(0, 0, 0), O ? O->Location + Place : Place);
	FCoords F = bWorldSpaceFrame ? OwnerFrame : appComposeWithParent(appRotatorFrame(MeshRotation, FVector(0, 0, 0)), OwnerFrame);
	// The axes are scaled before the mesh origin is taken off, so the origin is given in unscaled
	// mesh units: 10 along X at scale 2 shifts the frame by 20.
	F.XAxis *= Scale.X;
	F.YAxis *= Scale.Y;
	F.ZAxis *= Scale.Z;
	// The mesh origin is a point of the mesh that sits at the owner's location.
	if (!bNoMeshOrigin) F.Origin = F.Origin - (F.XAxis * MeshOrigin.X + F.YAxis * MeshOrigin.Y + F.ZAxis * MeshOrigin.Z);
	return F;
}

void USkeletalMeshInstance::ComputeMeshToWorld()
{
	MeshToWorld = MeshToWorldFrame(AnimOwner ? AnimOwner->PrePivot : FVector(0, 0, 0));
}

// Lends the instance an owner for as long as this object lives. An instance that already has one
// is left alone, so a nested loan cannot replace the outer one. The instance points into this
// object, which therefore must not be moved while the loan lasts.
FOwnerLoan::FOwnerLoan(USkeletalMeshInstance* InInstance)
{
	if (!InInstance || InInstance->AnimOwner || !InInstance->Actor || !appGetMeshActorLink().OwnerPlacement) return;
	appGetMeshActorLink().OwnerPlacement(InInstance->Actor, Owner);
	Instance = InInstance;
	Instance->AnimOwner = &Owner;
}

FOwnerLoan::FOwnerLoan(USkeletalMeshInstance* InInstance, const FAnimOwner& Placement)
{
	if (!InInstance || InInstance->AnimOwner) return;
	Owner = Placement;
	Instance = InInstance;
	Instance->AnimOwner = &Owner;
}

FOwnerLoan::~FOwnerLoan()
{
	// Null is what the pointer was before, since a loan is made only to an instance without an
	// owner.
	if (Instance) Instance->AnimOwner = nullptr;
}

// Computes a fresh matrix and leaves MeshToWorld as it is. With the pivot it also adds the step
// damping height, which ComputeMeshToWorld does not include.
FMatrix USkeletalMeshInstance::GetMeshToWorldMatrix(UBOOL bNoPivot)
{
	FVector Pivot(0, 0, 0);
	if (!bNoPivot)
	{
		if (AnimOwner) Pivot = AnimOwner->PrePivot;
		Pivot.Z += StepDampingOffset;
	}
	return appFrameMatrix(MeshToWorldFrame(Pivot));
}

void USkeletalMeshInstance::BuildFrame(UObject* Owner, FSceneNode* Node, INT LodRequest)
{
	BuildPose(Owner, Node, nullptr, 0, LodRequest, 0);
	// What hangs on the owner's bones is placed from the frames just built.
	if (Owner && appGetMeshActorLink().AttachedFrames) appGetMeshActorLink().AttachedFrames(Owner, Node);
}

// Leaves its result in BoneFrames and LocalFrames; the parameters are unused. Channel samples are
// gathered as entries, applied to the cached rotation and position of each bone, made into
// parent-relative frames, changed by controllers and mirroring, and only then passed to
// UpdateBoneFrames and the IK. Steps up to the bone maps and MeshToWorld run on every call, so a
// second call in the same frame still follows an owner that has moved.
void USkeletalMeshInstance::GetFrame(UObject* Owner, FSceneNode* Node, FVector* Result, INT Stride, INT LodRequest, DWORD TaskFlag)
{
	(void)Owner; (void)Node; (void)Result; (void)Stride; (void)LodRequest; (void)TaskFlag;
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!SkelMesh) return;
	const INT BoneCount = SkelMesh->Bones.Num();
	FAnimOwner* O = AnimOwner;

	// 1-2. One build per engine frame.
	if (Channels.Num() == 0) new (&Channels(Channels.Add())) FAnimChannel();
	const QWORD Frame = appEngineFrameCounter();
	const UBOOL bBuilt = LastFrameStamp == static_cast<SQWORD>(Frame);
	LastFrameStamp = static_cast<SQWORD>(Frame);
	if (!bBuilt) ControllersApplied = 0;

	// 3. IK input and character.
	if (!bBuilt && O && O->bCharacter && (O->CharacterFlags & 1))
	{
		if (!IkInput)
		{
			void* Memory = appMalloc(sizeof(FIkInput), TEXT("AnsiChar"));
			IkInput = new (Memory) FIkInput();
		}
		*IkInput = O->IkRequest;
		// IkInput was just overwritten with the owner's request, so the master weight is applied
		// once and does not build up from frame to frame.
		const FLOAT W = O->IkMasterWeight;
		FLOAT* Weights[] = { &IkInput->LeftHipWeight, &IkInput->RightHipWeight, &IkInput->HipsWeight, &IkInput->ChestWeight,
			&IkInput->HeadWeight, &IkInput->LeftAnkleWeight, &IkInput->RightAnkleWeight, &IkInput->LeftFootWeight,
			&IkInput->RightFootWeight, &IkInput->LeftAnkleOffsetWeight, &IkInput->RightAnkleOffsetWeight,
			&IkInput->LeftFootOffsetWeight, &IkInput->RightFootOffsetWeight };
		for (FLOAT* Weight : Weights) *Weight *= W;
		FIkCharacterManager* Manager = GetIkCharacterManager();
		Manager->StartIk();
		if (!IkCharacter)
		{
			IkCharacter = Manager->CreateIkCharacter();
			DefineIkCharacter(IkCharacter, SkelMesh->Bones);
		}
		if (!IkCharacterState && IkCharacter) IkCharacterState = Manager->CreateIkCharacterInstance(IkCharacter);
	}

	// 4. Per-bone caches. Caches of another bone count (a snapshot of an
	// older mesh, say) are made again, as empty ones are.
	if (CachedRotations.Num() != BoneCount || AddRotations.Num() != BoneCount || CachedPositions.Num() != BoneCount
		|| AddPositions.Num() != BoneCount)
	{
		CachedRotations.Empty(BoneCount);
		AddRotations.Empty(BoneCount);
		CachedPositions.Empty(BoneCount);
		AddPositions.Empty(BoneCount);
		for (INT b = 0; b < BoneCount; ++b)
		{
			CachedRotations.AddItem(IdentityQuat);
			AddRotations.AddItem(IdentityQuat);
			CachedPositions.AddItem(FVector(0, 0, 0));
			AddPositions.AddItem(FVector(0, 0, 0));
		}
		// The remade caches no longer hold the pose a running tween started from. A base of 0
		// makes the tween code below start over.
		for (INT c = 0; c < Channels.Num(); ++c) Channels(c).TweenBase = 0.f;
	}
	if (BoneWeights.Num() != BoneCount)
	{
		BoneWeights.Empty(BoneCount);
		for (INT b = 0; b < BoneCount; ++b) BoneWeights.AddItem(1.f);
	}

	// 5. Animation sets and their bone maps.
	if (AnimSets.Num() == 0 && SkelMesh->DefaultAnimation) AnimSets.AddItem(SkelMesh->DefaultAnimation);
	UpdateAnimSetBoneMaps();

	// 6-7.
	ComputeMeshToWorld();
	if (BoneFrames.Num() != BoneCount || LocalFrames.Num() != BoneCount || BoneFlags.Num() != BoneCount)
	{
		BoneFrames.Empty(BoneCount);
		LocalFrames.Empty(BoneCount);
		BoneFlags.Empty(BoneCount);
		for (INT b = 0; b < BoneCount; ++b)
		{
			BoneFrames.AddItem(appUnitFrame());
			LocalFrames.AddItem(appUnitFrame());
			BoneFlags.AddItem(0);
		}
		// Emptying the states makes the next block run again, which restores the flag of the
		// secondary bones that the new BoneFlags have lost.
		SecondaryStates.Empty();
	}
	if (SecondaryStates.Num() != SkelMesh->SecondaryBones.Num())
	{
		SecondaryStates.Empty();
		SecondaryStates.AddZeroed(SkelMesh->SecondaryBones.Num());
		for (INT s = 0; s < SkelMesh->SecondaryBones.Num(); ++s) BoneFlags(SkelMesh->SecondaryBones(s).Bone) |= 2;
	}

	// 8. Reference frames once per mesh; an already built frame stands.
	if (SkelMesh->InvRefFrames.Num() != BoneCount)
		SkelMesh->EnsureInvRefFrames();
	else if (bBuilt)
	{
		SkipFrame = 0;
		return;
	}
	// A skip lasts for one call. The frame stamp is already set by now, so once the reference
	// frames exist, a later call in the same engine frame does not build either.
	if (SkipFrame || BoneCount == 0)
	{
		SkipFrame = 0;
		return;
	}

	// 10. Previous joints, then the channels' pose entries.
	if (JointPositions.Num() == BoneCount && LocalFrames.Num() == BoneCount)
		for (INT b = 0; b < BoneCount; ++b) JointPositions(b) = LocalFrames(b).Origin;
	FPoseScratch& S = Scratch();
	S.Entries.clear();
	S.Active.assign(static_cast<size_t>(BoneCount), 0);
	S.Set.assign(static_cast<size_t>(BoneCount), 0);
	const INT HeadBone = SkelMesh->BoneKindIndex[BONE_Head];
	// Read before this build sets the flag: on the very first build there is no earlier pose to
	// tween from.
	const UBOOL bHadPose = bHavePose;
	for (INT c = 0; c < Channels.Num(); ++c)
	{
		FAnimChannel& Ch = Channels(c);
		// Channel 0 is the base of the pose and counts in full, whatever its BlendAlpha says.
		const FLOAT Weight = c == 0 ? 1.f : Ch.BlendAlpha;
		// Skips a channel whose set or bone map does not exist or does not fit this skeleton. The
		// negated weight test also drops NaN.
		if (Ch.AnimSetIndex >= AnimSets.Num() || Ch.AnimSetIndex >= AnimSetBoneMaps.Num()
			|| AnimSetBoneMaps(Ch.AnimSetIndex).Tracks.Num() != BoneCount || !(Weight > 0.f))
			continue;
		UMeshAnimation* Set = AnimSets(Ch.AnimSetIndex);
		FMotionChunk* Motion = Set ? Set->FindMotion(Ch.AnimSequence) : nullptr;
		FMeshAnimSeq* Seq = Set ? Set->FindSequence(Ch.AnimSequence) : nullptr;
		if (!Motion || !Seq) continue;
		const TArray<INT>& Tracks = AnimSetBoneMaps(Ch.AnimSetIndex).Tracks;
		const UBOOL bReversed = (Ch.AnimFlags & ANIMF_Reversed) != 0, bLooping = (Ch.AnimFlags & ANIMF_Looping) != 0;
		const FLOAT TrackTime = ChannelTrackTime(bReversed, bLooping, Ch.AnimFrame, Ch.AnimLast, Motion->TrackTime);

		// 11. Bones the channel reaches.
		for (INT b = 0; b < BoneCount; ++b)
		{
			// A channel reaches its start bone and everything below it. The parent's mark is read
			// from the array being filled, so parents must come before their children; otherwise a
			// mark left by the previous channel would be read.
			INT Active = b == Ch.StartBone;
			if (!Active && b > 0)
			{
				const INT Parent = SkelMesh->Bones(b).ParentIndex;
				// Channels above 0 stop at the head unless flagged to move its children. A channel
				// that starts at such a child still reaches it.
				Active = S.Active[static_cast<size_t>(Parent)] && !(c > 0 && !(Ch.AnimFlags & ANIMF_MovesHeadChildren) && Parent == HeadBone);
			}
			if (Active && bMirrored)
				for (INT k = 0; k < BONE_KIND_COUNT && Active; ++k)
					if (appIsMirrorExcludedKind(k) && SkelMesh->BoneKindIndex[k] == b) Active = 0;
			S.Active[static_cast<size_t>(b)] = Active;
		}

		// The tween-in position of this channel, taken once for all its bones.
		const UBOOL bTween = Ch.AnimFrame < 0.f && bHadPose;
		FLOAT TweenT = 0.f;
		if (bTween)
		{
			// AnimFrame rises from a negative value to 0 during a tween. TweenT is the share of
			// the remaining way to go in this build, because the cached pose has already moved:
			// from -0.2 to -0.1 gives 0.5, and from there to -0.05 gives 0.5 again, leaving a
			// quarter of the way.
			TweenT = Ch.TweenBase != 0.f ? 1.f - Ch.AnimFrame / Ch.TweenBase : -1.f;
			if (Ch.TweenSequence != Ch.AnimSequence || TweenT < 0.f || TweenT > 1.f)
			{
				// A new sequence, or a share outside 0 to 1, starts the tween over. A share of 0
				// holds the cached pose for this build, and the base becomes one frame of the
				// sequence, -0.05 for 20 frames.
				Ch.TweenSequence = Ch.AnimSequence;
				Ch.TweenBase = Seq->NumFrames() > 0 ? -1.f / static_cast<FLOAT>(Seq->NumFrames()) : -1.f;
				TweenT = 0.f;
			}
			else
				Ch.TweenBase = Ch.AnimFrame;
		}

		// 12. Entries.
		for (INT b = 0; b < BoneCount; ++b)
		{
			if (!S.Active[static_cast<size_t>(b)]) continue;
			const INT T = Tracks(b);
			// A bone without a track gets no entry from this channel.
			if (T < 0 || T >= Motion->AnimTracks.Num()) continue;
			++ControllersApplied;
			const AnalogTrack& Track = Motion->AnimTracks(T);
			const FSkelBone& Ref = SkelMesh->Bones(b);
			FPoseEntry E{ IdentityQuat, FVector(0, 0, 0), b, c, ENTRY_Normal };
			if (bTween)
			{
				if (Track.KeyQuatsSize == 0)
				{
					// A track without rotation keys means the reference pose on channel 0 only.
					// Higher channels leave such a bone to the channels below them.
					if (c != 0) continue;
					E.Rotation = SlerpTo(CachedRotations(b), Ref.Orientation, TweenT);
					E.Position = CachedPositions(b) + (Ref.Position - CachedPositions(b)) * TweenT;
				}
				else
				{
					FQuaternion Q;
					FVector P;
					// A positive TweenTarget is a fraction of the track to head for: 0.5 of a
					// track time of 40 samples at 20. Otherwise the tween heads for the key where
					// playback will begin.
					if (Ch.TweenTarget > 0.f)
						SampleAnalogTrack(Track, Motion->TrackTime, Motion->TrackTime * appClamp(Ch.TweenTarget, 0.f, 1.f), Q, P, Motion->TrackEncoding());
					else
						TrackEndKey(Track, *Motion, bReversed && !bLooping, Q, P);
					E.Rotation = SlerpTo(CachedRotations(b), Q, TweenT);
					E.Position = CachedPositions(b) + (P - CachedPositions(b)) * TweenT;
				}
			}
			else if (Track.KeyQuatsSize == 0)
			{
				if (c != 0) continue;
				E.Kind = ENTRY_RefPose;
				S.Set[static_cast<size_t>(b)] = 0;
			}
			else
			{
				SampleAnalogTrack(Track, Motion->TrackTime, TrackTime, E.Rotation, E.Position, Motion->TrackEncoding());
				E.Kind = Ch.ChannelKind == 2 ? ENTRY_Additive : ENTRY_Normal;
			}
			S.Entries.push_back(E);
		}
	}

	// 14. Apply the entries in order.
	for (const FPoseEntry& E : S.Entries)
	{
		const INT b = E.Bone;
		const FSkelBone& Ref = SkelMesh->Bones(b);
		if (E.Channel == 0)
		{
			// Entries come in channel order, so the base is written before the other channels
			// blend over it. Clearing the additive parts keeps last build's additions from piling
			// up.
			CachedRotations(b) = E.Kind == ENTRY_RefPose ? Ref.Orientation : E.Rotation;
			CachedPositions(b) = E.Kind == ENTRY_RefPose ? Ref.Position : E.Position;
			AddRotations(b) = IdentityQuat;
			AddPositions(b) = FVector(0, 0, 0);
			S.Set[static_cast<size_t>(b)] = 1;
			continue;
		}
		const FAnimChannel& Ch = Channels(E.Channel);
		FLOAT W = Ch.BlendAlpha;
		// The channel fades in over the first part of its sequence: with a BlendAlpha of 0.8 and a
		// length of 0.4, an AnimFrame of 0.1 gives a weight of 0.2. While tweening in, the weight
		// is 0.
		if (Ch.BlendInLength > 0.f)
		{
			if (Ch.AnimFrame < 0.f) W = 0.f;
			else if (Ch.AnimFrame < Ch.BlendInLength) W = W * Ch.AnimFrame / Ch.BlendInLength;
		}
		if (bForceRefPose || (W < 1.f && !S.Set[static_cast<size_t>(b)]))
		{
			CachedRotations(b) = Ref.Orientation;
			CachedPositions(b) = Ref.Position;
		}
		if (!(W >= 0.00001f)) continue;
		if (E.Kind == ENTRY_Additive)
		{
			// Additive parts are kept apart from the cached pose and joined to it only when the
			// frames are made, so the cached pose a later tween starts from does not contain them.
			// A partial weight takes that share of the turn away from identity.
			const FQuaternion Part = W >= 1.f ? E.Rotation : SlerpTo(IdentityQuat, E.Rotation, W);
			AddRotations(b) = AddRotations(b) * Part;
			AddPositions(b) += W >= 1.f ? E.Position : E.Position * W;
		}
		else if (W >= 1.f)
		{
			CachedRotations(b) = E.Rotation;
			CachedPositions(b) = E.Position;
		}
		else
		{
			CachedRotations(b) = SlerpTo(CachedRotations(b), E.Rotation, W);
			CachedPositions(b) = CachedPositions(b) + (E.Position - CachedPositions(b)) * W;
		}
	}

	// 15. Bones no channel set.
	for (INT b = 0; b < BoneCount; ++b)
	{
		if (S.Set[static_cast<size_t>(b)] && !bForceRefPose) continue;
		// An overridden bone gets no turn and no offset from its parent instead of its reference
		// pose.
		const UBOOL bOverride = BoneOverrides.Num() > b && BoneOverrides(b) != 0;
		CachedRotations(b) = bOverride ? IdentityQuat : SkelMesh->Bones(b).Orientation;
		CachedPositions(b) = bOverride ? FVector(0, 0, 0) : SkelMesh->Bones(b).Position;
		AddRotations(b) = IdentityQuat;
		AddPositions(b) = FVector(0, 0, 0);
	}
	bHavePose = 1;

	// 16. A spoken line's face over the animated one.
	ApplyPoseRequests(*SkelMesh);

	// 17. Parent-relative frames.
	for (INT b = 0; b < BoneCount; ++b)
		BoneFrames(b) = appBoneLocalFrame(AddRotations(b) * CachedRotations(b), CachedPositions(b) + AddPositions(b));

	// 18. Bone scales and the fading location and rotation controllers.
	for (INT i = 0; i < BoneScales.Num(); ++i)
	{
		const FBoneScale& Scale = BoneScales(i);
		if (Scale.Bone < 0 || Scale.Bone >= BoneCount) continue;
		FCoords& F = BoneFrames(Scale.Bone);
		// Only the axes are scaled; the origin stays, so the bone keeps its place in its parent.
		F.XAxis *= Scale.Scale;
		F.YAxis *= Scale.Scale;
		F.ZAxis *= Scale.Scale;
	}
	const UBOOL bPaused = O && O->bAnimationPaused;
	// Raises the weight while enabled and lowers it otherwise. The first call that finds the
	// weight at 1 clears the flag, and later calls fade out: at a fade-in of 4 and steps of 0.1
	// the weight goes 0.4, 0.8, 1, then the flag drops. An Out rate of 0 holds the weight at 1.
	// Pausing freezes the weight but not the clearing of the flag.
	auto Fade = [&](BYTE& Enabled, FLOAT& Weight, FLOAT In, FLOAT Out)
	{
		if (Enabled)
		{
			if (Weight == 1.f) Enabled = 0;
			else if (!bPaused) Weight = Min(Weight + In * LastDelta, 1.f);
		}
		else if (!bPaused)
			Weight = Max(Weight - Out * LastDelta, 0.f);
	};
	for (INT i = 0; i < BoneControllersB.Num(); ++i)
	{
		FBoneFadeController& C = BoneControllersB(i);
		if (C.Bone >= BoneCount) continue;
		// A weight of 0 counts while the part is enabled; without that, Fade would never be called
		// to raise it.
		const UBOOL RotationCounts = C.RotationWeight > 0.f || (C.RotationWeight == 0.f && C.bRotationEnabled);
		const UBOOL LocationCounts = C.LocationWeight > 0.f || (C.LocationWeight == 0.f && C.bLocationEnabled);
		if (RotationCounts)
		{
			++ControllersApplied;
			Fade(C.bRotationEnabled, C.RotationWeight, C.RotationFadeIn, C.RotationFadeOut);
			// Uses the weight Fade has just updated. The angles are scaled one by one: a yaw of
			// 16384 at a weight of 0.25 turns by 4096, which is 22.5 degrees.
			const FRotator Part(appTruncToInt(C.Rotation.Pitch * C.RotationWeight), appTruncToInt(C.Rotation.Yaw * C.RotationWeight),
				appTruncToInt(C.Rotation.Roll * C.RotationWeight));
			FCoords& F = BoneFrames(C.Bone);
			// The bone's axes are taken with a zero origin, so the turn happens about its own
			// joint and does not move it.
			const FCoords Turned = appComposeWithParent(appRotatorFrame(Part, FVector(0, 0, 0)), FCoords(FVector(0, 0, 0), F.XAxis, F.YAxis, F.ZAxis));
			F.XAxis = Turned.XAxis;
			F.YAxis = Turned.YAxis;
			F.ZAxis = Turned.ZAxis;
		}
		if (LocationCounts)
		{
			++ControllersApplied;
			Fade(C.bLocationEnabled, C.LocationWeight, C.LocationFadeIn, C.LocationFadeOut);
			// The frames are still parent-relative here, so the offset runs along the parent's
			// axes.
			BoneFrames(C.Bone).Origin += C.Location * C.LocationWeight;
		}
	}

	// A bone with a timed blend under its own name is turned and moved that
	// share of the way, on top of what the channels and controllers made.
	for (INT i = 0; i < TweenRecords.Num(); ++i)
	{
		const INT Bone = SkelMesh->FindBone(TweenRecords(i).BlendKey);
		if (Bone >= 0 && Bone < BoneCount) ApplyBoneBlend(TweenRecords(i).BlendKey, BoneFrames(Bone));
	}

	// 19. Mirroring through the owner's table.
	if (bMirrored && O && O->MirrorTable.Num() > 0 && AnimSetBoneMaps.Num() > 0)
		appMirrorBoneFrames(SkelMesh, O->MirrorTable, MirrorLegsOnly, BoneFrames);

	// 20. A locked root track keeps the root where the actor's root motion moved it from.
	if (bRootTrackLocked)
	{
		FVector Offset;
		FRotator Turn;
		// Moving the root before the skeleton pass carries the whole skeleton along. Only the
		// offset is used, not the turn.
		if (GetRootOffsetSinceStart(Offset, Turn)) BoneFrames(0).Origin -= Offset;
	}

	// 21. Secondary bones and the skeleton pass.
	if (O && O->bCharacter && BoneCount > 20)
	{
		GroundHeights[0] = BoneFrames(0).Origin.Z;
		const INT LeftToe = SkelMesh->BoneKindIndex[BONE_LeftToe], RightToe = SkelMesh->BoneKindIndex[BONE_RightToe];
		// A skeleton without a toe bone reports height 0 for that foot.
		GroundHeights[1] = LeftToe >= 0 ? BoneFrames(LeftToe).Origin.Z : 0.f;
		GroundHeights[2] = RightToe >= 0 ? BoneFrames(RightToe).Origin.Z : 0.f;
	}
	if (SecondaryStates.Num() > 0 && SecondaryStates(0).bInitialized && O && O->bCollideActors) GatherSecondaryColliders(SkelMesh);
	// The root has no parent to be composed with, so its frame is complete before the skeleton
	// pass starts.
	LocalFrames(0) = BoneFrames(0);
	static const TArray<INT> NoBones;
	if (O && O->bCharacter && O->ArmPassIndex >= 0 && O->bArmPass && SkelMesh->ArmChains.Num() > 0)
	{
		UpdateBoneFrames(SkelMesh->ArmChains, 0);
		UpdateBoneFrames(SkelMesh->RightArmChain, 1);
		UpdateBoneFrames(SkelMesh->LeftArmChain, 1);
	}
	else
		UpdateBoneFrames(NoBones, 2);

	// 22. Full-body IK.
	if (O && O->bCharacter)
	{
		// The IK comes after the skeleton pass and before the final copy, so LocalFrames receives
		// the frames it has changed. When it is off, bit 4 is cleared so that it does not linger
		// from an earlier frame.
		if (O->CharacterFlags & 1) RunIk(SkelMesh);
		else O->CharacterFlags &= ~4u;
	}

	// 23.
	for (INT b = 0; b < BoneCount; ++b) LocalFrames(b) = BoneFrames(b);
	// On the first build, or after the bone count has changed, there are no earlier joints; taking
	// the current ones makes the skeleton appear to have stood still.
	if (JointPositions.Num() != BoneCount)
	{
		JointPositions.Empty(BoneCount);
		for (INT b = 0; b < BoneCount; ++b) JointPositions.AddItem(BoneFrames(b).Origin);
	}
	SkipFrame = 0;
}
