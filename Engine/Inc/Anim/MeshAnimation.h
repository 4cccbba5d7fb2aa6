// An animation set: the animated bone names, one motion record of compressed
// tracks per sequence, and the named sequences with their notifies.
#pragma once

#include "engine/Anim/AnalogTrack.h"
#include "engine/Mesh/SequenceNotify.h"

#include "core/Object/UnClass.h"

struct FAnimBone
{
	FName Name;
	DWORD Words[2] = { 0, 0 };
};

struct FMotionChunk
{
	FLOAT TrackTime = 0.f;
	DWORD Word = 0;
	// Bits 0-2: the encoding of AnimTracks; bit 2 also gives the key-time
	// width of RootTrack and BoneTracks.
	DWORD Flags = 0;
	DWORD Runtime[2] = { 0, 0 };
	TArray<AnalogTrack> AnimTracks;
	AnalogTrack RootTrack;
	TArray<AnalogTrack> BoneTracks;

	DWORD TrackEncoding() const { return Flags & TRACK_EncodingMask; }
	// Root and tracked-bone tracks: 48-bit rotations, float positions.
	DWORD FixedEncoding() const { return TRACK_PosFloat | (Flags & TRACK_Times16); }
};

// An entry of a sequence's start lists: a start event leads with its kind
// byte; a start sound carries its weight in the first word. The other words
// travel with the entry for the owner that receives the list.
struct FSequenceStartEntry
{
	BYTE Kind = 0;
	DWORD Words[3] = { 0, 0, 0 };

	FLOAT Weight() const;
	void SetWeight(FLOAT W);
};

struct FMeshAnimSeq
{
	FName SeqName;
	TArray<FName> SeqGroups;
	// The second word is the frame count.
	INT Words[2] = { 0, 0 };
	FLOAT SeqRate = 30.f;
	TArray<FSequenceNotify> Notifys;
	DWORD SeqFlags = 0;
	BYTE Bytes[2] = { 0, 0 };
	// Handed to the owner when the sequence starts on a channel: the events
	// when there are any, else the sounds.
	TArray<FSequenceStartEntry> StartEvents;
	TArray<FSequenceStartEntry> StartSounds;

	INT NumFrames() const { return Words[1]; }
};

class UMeshAnimation : public UObject
{
	DECLARE_BASE_CLASS(UMeshAnimation, UObject, 0x40, Engine)

	INT AnimVersion;
	TArray<FAnimBone> AnimBones;
	TArray<FMotionChunk> Motions;
	TArray<FMeshAnimSeq> Sequences;
	DWORD* DefaultRecord;

	explicit UMeshAnimation(EInternal X);
	~UMeshAnimation() override;

	void Serialize(FArchive& Ar) override;
	// First sequence of the name, or none.
	virtual FMeshAnimSeq* FindSequence(FName Name);
	// Fifteen words, all 0 but the eleventh (1.0); made on the first request.
	virtual DWORD* GetDefaultRecord();
	// The motion record of the first sequence of the name, or none.
	virtual FMotionChunk* FindMotion(FName Name);
	// Index of the animated bone of a name, -1 when absent.
	INT FindTrack(FName BoneName) const;

	// Why the stored tracks do not hold together, or none when they do.
	const TCHAR* FindFault() const;
};
