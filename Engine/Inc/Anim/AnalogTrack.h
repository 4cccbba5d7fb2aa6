// One compressed bone track: key times, rotation keys and position keys back
// to back in one block, and the sampler that reads a pose out of it.
#pragma once

#include "core/Math/Quaternion.h"
#include "core/Math/Vector.h"

class FArchive;

// Track encoding bits.
enum ETrackEncoding
{
	TRACK_QuatPacked32 = 0x1,
	TRACK_PosFloat = 0x2,
	TRACK_Times16 = 0x4,
	TRACK_EncodingMask = 0x7,
};

struct AnalogTrack
{
	_WORD KeyTimesSize = 0;
	_WORD KeyQuatsSize = 0;
	_WORD KeyPosSize = 0;
	BYTE* KeyData = nullptr;

	AnalogTrack() = default;
	AnalogTrack(const AnalogTrack& Other);
	AnalogTrack& operator=(const AnalogTrack& Other);
	~AnalogTrack() { Free(); }

	// Builds the block from its three parts.
	void Set(const BYTE* Times, INT TimesSize, const BYTE* Quats, INT QuatsSize, const BYTE* Pos, INT PosSize);
	void Free();

	INT KeyTimeCount(DWORD Encoding) const { return (Encoding & TRACK_Times16) ? KeyTimesSize / 2 : KeyTimesSize; }
	INT RotationKeyCount(DWORD Encoding) const { return KeyQuatsSize / ((Encoding & TRACK_QuatPacked32) ? 4 : 6); }
	INT PositionKeyCount(DWORD Encoding) const { return KeyPosSize / ((Encoding & TRACK_PosFloat) ? 12 : 6); }
	// The block sizes fit the encoding: whole keys, one rotation and one
	// position key per key time or a single constant key.
	UBOOL IsConsistent(DWORD Encoding) const;

	friend FArchive& operator<<(FArchive& Ar, AnalogTrack& T);
};

// The pose of a track at Time frames (0..FrameCount).
void SampleAnalogTrack(const AnalogTrack& Track, FLOAT FrameCount, FLOAT Time, FQuaternion& OutRotation,
	FVector& OutPosition, DWORD Encoding);

// The track time of a channel: reversed, looping, play position, last position, frame count.
FLOAT ChannelTrackTime(UBOOL bReversed, UBOOL bLooping, FLOAT Position, FLOAT Last, FLOAT FrameCount);
