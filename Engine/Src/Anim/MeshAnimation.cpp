/*
 * Loads, saves and checks the stored form of an animation set, and finds its sequences, motions
 * and tracks by name. Serialize passes the bones, then the motions, then the sequences through
 * SerializeEach, and a loaded set must get past FindFault before its notifies are converted. The
 * arrays are tied by index: motion i belongs to sequence i, and track t of a motion belongs to
 * animated bone t. A load that fails after the version check leaves the three arrays empty and the
 * archive in error.
 */
#include "engine/Anim/MeshAnimation.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstring>
#include <new>

IMPLEMENT_CLASS(UMeshAnimation)

namespace
{
	const UBOOL InstalledMeshAnimation = appInstallStaticClassAccessor(TEXT("UMeshAnimation"), &UMeshAnimation::StaticClass);

	enum
	{
		// Tracks stored in their block form; older forms are refused.
		VER_TRACK_BLOCKS = 97,
		VER_SEQUENCE_EXTRAS = 99,
	};

	// Stores the count, then hands each element to the callback. On loading, all elements are
	// constructed before the first is read, so an error halfway leaves default elements behind and
	// the caller has to discard them.
	template <typename T, typename F> void SerializeEach(FArchive& Ar, TArray<T>& A, SIZE_T MinBytes, F Element)
	{
		INT Count = A.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			A.Empty();
			if (!Ar.CheckLoadCount(Count, MinBytes, sizeof(T))) return;
			for (INT i = 0; i < Count; ++i) new (&A(A.Add())) T();
		}
		for (INT i = 0; i < A.Num() && !Ar.IsError(); ++i) Element(Ar, A(i));
	}

	void SerializeTracks(FArchive& Ar, TArray<AnalogTrack>& Tracks)
	{
		SerializeEach(Ar, Tracks, 6, [](FArchive& A, AnalogTrack& T) { A << T; });
	}

	void SerializeMotion(FArchive& Ar, FMotionChunk& M)
	{
		Ar << M.TrackTime << M.Word << M.Flags;
		SerializeTracks(Ar, M.AnimTracks);
		Ar << M.RootTrack;
		SerializeTracks(Ar, M.BoneTracks);
		// The runtime words are not stored, so a loaded motion starts with them at zero.
		if (Ar.IsLoading()) M.Runtime[0] = M.Runtime[1] = 0;
	}

	void SerializeStartEntry(FArchive& Ar, FSequenceStartEntry& E)
	{
		Ar << E.Kind << E.Words[0] << E.Words[1] << E.Words[2];
	}

	void SerializeSequence(FArchive& Ar, FMeshAnimSeq& S)
	{
		Ar << S.SeqName << S.SeqGroups << S.Words[0] << S.Words[1] << S.Notifys << S.SeqRate;
		Ar << S.SeqFlags << S.Bytes[0] << S.Bytes[1];
		// A set stored at version 97 or 98 goes without the two start lists; reading them there
		// would consume the bytes of the next sequence.
		if (Ar.LicenseeVer() >= VER_SEQUENCE_EXTRAS)
		{
			SerializeEach(Ar, S.StartEvents, 13, SerializeStartEntry);
			SerializeEach(Ar, S.StartSounds, 13, SerializeStartEntry);
		}
	}
}

FLOAT FSequenceStartEntry::Weight() const
{
	FLOAT W;
	// The word holds the bit pattern of a float, not a number to convert; memcpy reads it without
	// breaking the aliasing rules.
	std::memcpy(&W, &Words[0], sizeof(W));
	return W;
}

void FSequenceStartEntry::SetWeight(FLOAT W)
{
	std::memcpy(&Words[0], &W, sizeof(W));
}

UMeshAnimation::UMeshAnimation(EInternal X) : UObject(X), AnimVersion(0), DefaultRecord(nullptr)
{
}

UMeshAnimation::~UMeshAnimation()
{
	if (DefaultRecord) appFree(DefaultRecord);
	DefaultRecord = nullptr;
	DestroyOnce();
}

FMeshAnimSeq* UMeshAnimation::FindSequence(FName Name)
{
	for (INT i = 0; i < Sequences.Num(); ++i)
		if (Sequences(i).SeqName == Name) return &Sequences(i);
	return nullptr;
}

FMotionChunk* UMeshAnimation::FindMotion(FName Name)
{
	// Names are kept only in the sequences, so the motion is found through the index of its
	// sequence. The first match decides, and a sequence without a motion gives null.
	for (INT i = 0; i < Sequences.Num(); ++i)
		if (Sequences(i).SeqName == Name) return i < Motions.Num() ? &Motions(i) : nullptr;
	return nullptr;
}

// Builds the record on the first call and returns the same block afterwards; the destructor frees
// it. All 15 words are zero but word 10, which holds the bits of 1.0.
DWORD* UMeshAnimation::GetDefaultRecord()
{
	if (!DefaultRecord)
	{
		DefaultRecord = static_cast<DWORD*>(appMalloc(15 * sizeof(DWORD), TEXT("UMeshAnimation")));
		std::memset(DefaultRecord, 0, 15 * sizeof(DWORD));
		const FLOAT One = 1.f;
		std::memcpy(&DefaultRecord[10], &One, sizeof(One));
	}
	return DefaultRecord;
}

INT UMeshAnimation::FindTrack(FName BoneName) const
{
	for (INT i = 0; i < AnimBones.Num(); ++i)
		if (AnimBones(i).Name == BoneName) return i;
	return -1;
}

// Returns the text of the first fault found, or null if the set passes.
const TCHAR* UMeshAnimation::FindFault() const
{
	if (Motions.Num() != Sequences.Num()) return TEXT("motions and sequences differ in number");
	for (INT m = 0; m < Motions.Num(); ++m)
	{
		const FMotionChunk& M = Motions(m);
		// Written as a negated test so that NaN, which fails every comparison, is refused too.
		if (!(M.TrackTime >= 0.f)) return TEXT("a motion has a negative or undefined length");
		if (M.AnimTracks.Num() != AnimBones.Num()) return TEXT("a motion does not hold one track per animated bone");
		for (INT t = 0; t < M.AnimTracks.Num(); ++t)
			if (!M.AnimTracks(t).IsConsistent(M.TrackEncoding())) return TEXT("a bone track's key blocks do not match its keys");
		if (!M.RootTrack.IsConsistent(M.FixedEncoding())) return TEXT("the root track's key blocks do not match its keys");
		for (INT t = 0; t < M.BoneTracks.Num(); ++t)
			if (!M.BoneTracks(t).IsConsistent(M.FixedEncoding())) return TEXT("a tracked bone's key blocks do not match its keys");
	}
	for (INT s = 0; s < Sequences.Num(); ++s)
		if (Sequences(s).NumFrames() < 0) return TEXT("a sequence has a negative frame count");
	return nullptr;
}

void UMeshAnimation::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	const INT V = Ar.LicenseeVer();
	if (Ar.IsLoading() && V < VER_TRACK_BLOCKS)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Animation set %s refused: stored form of version %i is not supported"), GetName(), V);
		Ar.SetError();
		return;
	}
	Ar << AnimVersion;
	SerializeEach(Ar, AnimBones, 12, [](FArchive& A, FAnimBone& B) { A << B.Name << B.Words[0] << B.Words[1]; });
	SerializeEach(Ar, Motions, 12, SerializeMotion);
	SerializeEach(Ar, Sequences, 16, SerializeSequence);
	if (!Ar.IsLoading()) return;
	if (!Ar.IsError())
		if (const TCHAR* Fault = FindFault())
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Animation set %s refused: %s"), GetName(), Fault);
			Ar.SetError();
		}
	if (Ar.IsError())
	{
		// Nothing half-read may stay, because the lookups rely on the matching indexes that
		// FindFault has checked.
		AnimBones.Empty();
		Motions.Empty();
		Sequences.Empty();
		return;
	}
	for (INT s = 0; s < Sequences.Num(); ++s) ConvertLegacyNotifies(Sequences(s).Notifys, GetOuter());
}
