// The stored form of an animation snapshot, as a saved game keeps it: every
// member in the snapshot's order, the words and lists this instance has no
// use for stored as zeros and empty lists and passed over when read. Every
// count is checked against the bytes left before anything is made for it,
// and a snapshot cut short or damaged is refused whole: it keeps what it held.
#include "engine/Anim/AnimInfo.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <cmath>
#include <cstring>

namespace
{
	// Least stored bytes of the records: a name or an object reference takes
	// at least one byte, a list at least its count's.
	constexpr SIZE_T NameBytes = 1;
	constexpr SIZE_T CoordsBytes = 12 * 4;
	constexpr SIZE_T BoneScaleBytes = 4 + NameBytes + 4 + CoordsBytes;
	constexpr SIZE_T ControllerBytes = 3 + 4 + NameBytes + 12 * 4 + 2 * CoordsBytes;
	constexpr SIZE_T BlendRecordBytes = 1 + 10 * 4 + 13 * 4 + 4 + 4 + 1 + 4;
	constexpr SIZE_T PoseRequestBytes = NameBytes + 16 + 3 * 4;
	constexpr SIZE_T BodyPushBytes = 1 + 3 * 4;

	// Words of the snapshot this instance does not keep: zeros going out, read and dropped coming in.
	void UnusedWords(FArchive& Ar, INT Count)
	{
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			DWORD W = 0;
			Ar << W;
		}
	}

	// A list: its compact count, then each element. A load reads into a copy
	// and keeps it only when the whole list was there.
	template <class T, class FEach> UBOOL SerializeList(FArchive& Ar, TArray<T>& List, SIZE_T MinBytes, FEach Each)
	{
		INT Count = List.Num();
		Ar << AR_INDEX(Count);
		if (!Ar.IsLoading())
		{
			for (INT i = 0; i < Count; ++i) Each(List(i));
			return !Ar.IsError();
		}
		if (!Ar.CheckLoadCount(Count, MinBytes, sizeof(T))) return 0;
		TArray<T> Loaded;
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			Loaded.AddItem(T());
			Each(Loaded.Last());
		}
		if (Ar.IsError()) return 0;
		List = Loaded;
		return 1;
	}

	template <class T> UBOOL SerializePlainList(FArchive& Ar, TArray<T>& List, SIZE_T MinBytes)
	{
		return SerializeList(Ar, List, MinBytes, [&Ar](T& E) { Ar << E; });
	}

	// A list this instance does not keep: empty going out, read and dropped coming in.
	UBOOL UnusedList(FArchive& Ar, SIZE_T MinBytes, INT WordsEach, INT BytesEach = 0)
	{
		TArray<INT> Dropped;
		return SerializeList(Ar, Dropped, MinBytes, [&Ar, WordsEach, BytesEach](INT&) {
			for (INT b = 0; b < BytesEach; ++b)
			{
				BYTE B = 0;
				Ar << B;
			}
			UnusedWords(Ar, WordsEach);
		});
	}

	// A reference that must be an animation set; anything else is dropped.
	// Taken back whatever the archive, so that a walk clearing references
	// to objects that go clears these too.
	void SerializeAnimSet(FArchive& Ar, UMeshAnimation*& Set)
	{
		UObject* O = Set;
		Ar << O;
		Set = Cast<UMeshAnimation>(O);
	}

	// Both controller lists take one stored record: bone, the two blending-in
	// bytes, the space word, the name, rotation, location, the two weights, the
	// four rates, and the two held frames.
	struct FStoredController
	{
		BYTE Bone = 0, LocBlendingIn = 0, RotBlendingIn = 0;
		DWORD Space = 0;
		FName BoneName;
		FRotator Rotation;
		FVector Location;
		FLOAT RotWeight = 0.f, LocWeight = 0.f, RotInRate = 0.f, LocInRate = 0.f, RotOutRate = 0.f, LocOutRate = 0.f;
		FCoords Frozen, FrozenMeshToWorld;

		void Serialize(FArchive& Ar)
		{
			Ar << Bone << LocBlendingIn << RotBlendingIn << Space << BoneName << Rotation << Location;
			Ar << RotWeight << LocWeight << RotInRate << LocInRate << RotOutRate << LocOutRate << Frozen << FrozenMeshToWorld;
		}
	};

	const FCoords ZeroCoords(FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0));

	void SerializeFadeController(FArchive& Ar, FBoneFadeController& C)
	{
		FStoredController S;
		S.Bone = C.Bone;
		S.Space = C.Space;
		S.BoneName = C.BoneName;
		S.LocBlendingIn = C.bLocationEnabled;
		S.RotBlendingIn = C.bRotationEnabled;
		S.Rotation = C.Rotation;
		S.Location = C.Location;
		S.RotWeight = C.RotationWeight;
		S.LocWeight = C.LocationWeight;
		S.RotInRate = C.RotationFadeIn;
		S.LocInRate = C.LocationFadeIn;
		S.RotOutRate = C.RotationFadeOut;
		S.LocOutRate = C.LocationFadeOut;
		S.Frozen = S.FrozenMeshToWorld = ZeroCoords;
		S.Serialize(Ar);
		if (!Ar.IsLoading()) return;
		C.Bone = S.Bone;
		C.Space = S.Space;
		C.BoneName = S.BoneName;
		C.bLocationEnabled = S.LocBlendingIn;
		C.bRotationEnabled = S.RotBlendingIn;
		C.Rotation = S.Rotation;
		C.Location = S.Location;
		C.RotationWeight = S.RotWeight;
		C.LocationWeight = S.LocWeight;
		C.RotationFadeIn = S.RotInRate;
		C.LocationFadeIn = S.LocInRate;
		C.RotationFadeOut = S.RotOutRate;
		C.LocationFadeOut = S.LocOutRate;
	}

	void SerializeController(FArchive& Ar, FBoneController& C)
	{
		FStoredController S;
		S.Bone = C.Bone;
		S.Space = C.ControlFlags;
		S.BoneName = C.BoneName;
		S.Rotation = C.Rotation;
		S.Location = C.Location;
		S.RotWeight = C.RotationAlpha;
		S.LocWeight = C.LocationAlpha;
		S.Frozen = C.TargetFrame;
		S.FrozenMeshToWorld = C.HoldMeshToWorld;
		S.Serialize(Ar);
		if (!Ar.IsLoading()) return;
		C.Bone = S.Bone;
		C.ControlFlags = S.Space;
		C.BoneName = S.BoneName;
		C.Rotation = S.Rotation;
		C.Location = S.Location;
		C.RotationAlpha = S.RotWeight;
		C.LocationAlpha = S.LocWeight;
		C.TargetFrame = S.Frozen;
		C.HoldMeshToWorld = S.FrozenMeshToWorld;
	}

	// A record of 32-bit words, word by word in memory order.
	template <class T> void SerializeWords(FArchive& Ar, T& Record)
	{
		static_assert(sizeof(T) % 4 == 0, "a record of whole words");
		BYTE* Bytes = reinterpret_cast<BYTE*>(&Record);
		for (SIZE_T i = 0; i < sizeof(T); i += 4)
		{
			DWORD W;
			std::memcpy(&W, Bytes + i, 4);
			Ar << W;
			std::memcpy(Bytes + i, &W, 4);
		}
	}

	void SerializeTween(FArchive& Ar, FBlendTween& T) { Ar << T.Current << T.Start << T.Target << T.Duration << T.Elapsed; }

	// A blend record with its bone chain in front: then words 6-15, 17-29, 16,
	// 1, the second byte of word 0 and word 2.
	UBOOL SerializeBlendRecord(FArchive& Ar, FBlendRecord& R, TArray<FBlendChainLink>& Chain)
	{
		if (!SerializeList(Ar, Chain, 8, [&Ar](FBlendChainLink& L) { Ar << L.Bone << L.Length; })) return 0;
		Ar << R.ContactPoint << R.GroundNormal << R.FootHeight << R.Words13To16[0] << R.Words13To16[1] << R.Words13To16[2];
		Ar << R.Word17;
		SerializeTween(Ar, R.Tweens[0]);
		SerializeTween(Ar, R.Tweens[1]);
		Ar << R.Words28To29[0] << R.Words28To29[1] << R.Words13To16[3] << R.Words1To2[0] << R.SecondFlags << R.Words1To2[1];
		return !Ar.IsError();
	}

	UBOOL SerializeBlendRecords(FArchive& Ar, TArray<FBlendRecord>& Records, TArray<TArray<FBlendChainLink>>& Chains)
	{
		INT Count = Records.Num();
		Ar << AR_INDEX(Count);
		if (!Ar.IsLoading())
		{
			static TArray<FBlendChainLink> NoChain;
			for (INT i = 0; i < Count; ++i)
			{
				NoChain.Empty();
				SerializeBlendRecord(Ar, Records(i), i < Chains.Num() ? Chains(i) : NoChain);
			}
			return !Ar.IsError();
		}
		if (!Ar.CheckLoadCount(Count, BlendRecordBytes, sizeof(FBlendRecord))) return 0;
		TArray<FBlendRecord> Loaded;
		TArray<TArray<FBlendChainLink>> LoadedChains;
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			Loaded.AddItem(FBlendRecord());
			LoadedChains.AddItem(TArray<FBlendChainLink>());
			if (!SerializeBlendRecord(Ar, Loaded.Last(), LoadedChains.Last())) break;
		}
		if (Ar.IsError()) return 0;
		Records = Loaded;
		Chains = LoadedChains;
		return 1;
	}

	// The word pairs of the bone maps' lists; the set and mesh they were made for are made again.
	UBOOL SerializeBoneMaps(FArchive& Ar, TArray<FAnimSetBoneMap>& Maps)
	{
		return SerializeList(Ar, Maps, 1, [&Ar](FAnimSetBoneMap& M) { SerializePlainList(Ar, M.Tracks, 4); });
	}
}

void UAnimInfo::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	if (Ar.IsError()) return;
	// A load fills a copy; only a snapshot read whole replaces this one.
	UAnimInfo* Into = this;
	UAnimInfo* Scratch = nullptr;
	if (Ar.IsLoading())
	{
		Scratch = static_cast<UAnimInfo*>(UObject::ConstructObject(UAnimInfo::StaticClass(), GTransientPackage));
		Into = Scratch;
	}
	UAnimInfo& S = *Into;
	UBOOL Ok = SerializeList(Ar, S.AnimSets, NameBytes, [&Ar](UMeshAnimation*& Set) { SerializeAnimSet(Ar, Set); })
		&& SerializeBoneMaps(Ar, S.AnimSetBoneMaps);
	if (Ok)
	{
		Ar << S.LodState;
		Ok = appSerializeAnimChannels(Ar, S.Channels);
	}
	Ok = Ok
		&& SerializeList(Ar, S.BoneScales, BoneScaleBytes, [&Ar](FBoneScale& B) {
			   Ar << B.Bone << B.BoneName << B.Scale << B.ScaleFrame;
		   })
		&& SerializeList(Ar, S.BoneControllersB, ControllerBytes, [&Ar](FBoneFadeController& C) { SerializeFadeController(Ar, C); })
		&& SerializeList(Ar, S.BoneControllersA, ControllerBytes, [&Ar](FBoneController& C) { SerializeController(Ar, C); });
	if (Ok)
	{
		Ar << S.NotifyChannel << S.EndedChannel;
		Ok = SerializePlainList(Ar, S.CachedRotations, 16) && SerializePlainList(Ar, S.AddRotations, 16)
			&& SerializePlainList(Ar, S.CachedPositions, 12) && SerializePlainList(Ar, S.AddPositions, 12) && UnusedList(Ar, 1, 0, 1);
	}
	if (Ok)
	{
		// The seven words after the byte list: a word, the sequence of the
		// notify being fired, a reference, three words and a name.
		UnusedWords(Ar, 1);
		Ar << S.NotifySequence;
		UObject* NoObject = nullptr;
		Ar << NoObject;
		UnusedWords(Ar, 3);
		FName NoName;
		Ar << NoName;
		Ok = SerializeBlendRecords(Ar, S.BlendRecords, S.BlendChains);
	}
	if (Ok)
	{
		Ar << S.bForceRefPose << S.bMirrored << S.MirrorLegsOnly;
		Ok = SerializePlainList(Ar, S.BoneFrames, CoordsBytes);
	}
	if (Ok)
	{
		// The pose requests' weight and the weight it fades to, then the requests.
		Ar << S.PoseWeight << S.PoseWeightTarget;
		Ok = SerializeList(Ar, S.PoseRequests, PoseRequestBytes, [&Ar](FPoseRequest& R) { Ar << R.BoneName << R.Rotation << R.Position; })
			&& SerializePlainList(Ar, S.LocalFrames, CoordsBytes)
			&& SerializePlainList(Ar, S.JointPositions, 12);
	}
	if (Ok)
	{
		Ar << S.MeshToWorld;
		UnusedWords(Ar, 1);
		Ar << S.PelvisOffset << S.PelvisTarget << S.SkipFrame;
		UnusedWords(Ar, 1);
		Ok = UnusedList(Ar, 4, 1, 0);
	}
	if (Ok)
	{
		UnusedWords(Ar, 1 + 6);
		// The thirty-nine words of the instance's IK, root-motion and timing state.
		Ar << S.LastDelta << S.bRootTrackLocked << S.LookTurnSpeed << S.LookReturnSpeed << S.CarryAccumulator << S.StepDampingOffset;
		Ar << S.SolverWeight << S.SolverWeightTarget << S.PoseOverrideMode << S.PoseOverrideFlag;
		UnusedWords(Ar, 39 - 10);
		Ar << S.RootMotionFrame << S.CachedRootTranslation << S.CachedRootRotation;
		// The ragdoll's bodies, constraints, motors, impulses, pushes and pairs are made again by the physics.
		// Pushes and switched-off pairs are kept; their body numbers are checked against the ragdoll when it is made.
		auto Push = [&Ar](FBodyImpulse& E) { Ar << E.Body << E.Impulse; };
		Ok = UnusedList(Ar, 8, 2, 0) && UnusedList(Ar, 4, 1, 0) && UnusedList(Ar, 4, 1, 0) && SerializeList(Ar, S.PendingBodyImpulses, BodyPushBytes, Push)
			&& SerializeList(Ar, S.PendingBodyOffsets, BodyPushBytes, Push)
			&& SerializeList(Ar, S.NoCollidePairs, 8, [&Ar](USkeletalMeshInstance::FRagdollPairEntry& P) { Ar << P.BodyA << P.BodyB; })
			&& SerializeList(Ar, S.SecondaryStates, sizeof(FSecondaryBoneState), [&Ar](FSecondaryBoneState& State) { SerializeWords(Ar, State); })
			&& SerializePlainList(Ar, S.BoneFlags, 1);
	}
	if (!Scratch) return;
	Ok = Ok && !Ar.IsError();
	// Neither controller list ever holds more than an instance takes.
	if (Ok && (S.BoneControllersA.Num() > USkeletalMeshInstance::MAX_CONTROLLERS || S.BoneControllersB.Num() > USkeletalMeshInstance::MAX_CONTROLLERS))
		Ok = 0;
	// A face that is no number would spread through the pose: such a request goes, and so does such a weight.
	if (Ok)
	{
		for (INT i = S.PoseRequests.Num() - 1; i >= 0; --i)
		{
			const FPoseRequest& R = S.PoseRequests(i);
			const FLOAT Values[] = {R.Rotation.X, R.Rotation.Y, R.Rotation.Z, R.Rotation.W, R.Position.X, R.Position.Y, R.Position.Z};
			for (FLOAT V : Values)
				if (!std::isfinite(V))
				{
					S.PoseRequests.Remove(i);
					break;
				}
		}
		if (!std::isfinite(S.PoseWeight)) S.PoseWeight = 0.f;
		if (!std::isfinite(S.PoseWeightTarget)) S.PoseWeightTarget = 0.f;
	}
	// A bone map is one set's: maps past the sets would name sets there are not.
	while (Ok && S.AnimSetBoneMaps.Num() > S.AnimSets.Num()) S.AnimSetBoneMaps.Remove(S.AnimSetBoneMaps.Num() - 1);
	if (Ok)
		CopySnapshot(*Scratch);
	else
	{
		Ar.SetError();
		if (GLog) GLog->Logf(NAME_Warning, TEXT("The animation snapshot %s is damaged or cut short: it is not taken"), GetName());
	}
	delete Scratch;
}
