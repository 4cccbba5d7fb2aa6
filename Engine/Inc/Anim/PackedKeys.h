// Rotation keys of animation tracks: unit quaternions packed into 32 or 48
// bits (the largest component left out and rebuilt), offsets in hundredths.
#pragma once

#include "core/Math/Quaternion.h"
#include "core/Math/Vector.h"

struct FQuatPacked32
{
	DWORD Word = 0;
	static FQuatPacked32 Pack(const FQuaternion& Q);
	FQuaternion Unpack() const;
};

struct FQuatPacked48
{
	_WORD Words[3] = { 0, 0, 0 };
	static FQuatPacked48 Pack(const FQuaternion& Q);
	FQuaternion Unpack() const;
};

// Both key sizes decode through these (the stored words as they lie in the track).
FQuaternion DecodeQuat32(const BYTE* Key);
FQuaternion DecodeQuat48(const BYTE* Key);

struct FPackedOffset
{
	SWORD X = 0, Y = 0, Z = 0;
	FVector Unpack() const { return FVector(X * 0.01f, Y * 0.01f, Z * 0.01f); }
};
