/*
 * Keeps an animation track in one heap block, key times first, then rotations, then positions, and
 * samples it at a given time. The three byte sizes are the only record of where each part starts,
 * so block and sizes must change together. The track does not store its Encoding, so the
 * consistency check and the sampling must be handed the same one. ChannelTrackTime turns a
 * channel's 0 to 1 position into a time in frames, the unit the key times use.
 */
#include "engine/Anim/AnalogTrack.h"
#include "engine/Anim/PackedKeys.h"

#include "core/Base/Archive.h"
#include "core/Base/Malloc.h"
#include "core/Math/MathFunctions.h"

#include <cmath>
#include <cstring>

AnalogTrack::AnalogTrack(const AnalogTrack& Other)
{
	*this = Other;
}

AnalogTrack& AnalogTrack::operator=(const AnalogTrack& Other)
{
	// Set frees the old block before it copies, so assigning a track to itself would read freed
	// memory.
	if (this == &Other) return *this;
	const INT TimesSize = Other.KeyTimesSize, QuatsSize = Other.KeyQuatsSize, PosSize = Other.KeyPosSize;
	const BYTE* Data = Other.KeyData;
	Set(Data, TimesSize, Data ? Data + TimesSize : nullptr, QuatsSize, Data ? Data + TimesSize + QuatsSize : nullptr, PosSize);
	return *this;
}

void AnalogTrack::Free()
{
	if (KeyData) appFree(KeyData);
	KeyData = nullptr;
	KeyTimesSize = KeyQuatsSize = KeyPosSize = 0;
}

void AnalogTrack::Set(const BYTE* Times, INT TimesSize, const BYTE* Quats, INT QuatsSize, const BYTE* Pos, INT PosSize)
{
	// The source pointers must not lead into this track's own block, which is gone from here on. A
	// total of zero leaves the track empty.
	Free();
	const INT Total = TimesSize + QuatsSize + PosSize;
	if (Total <= 0) return;
	KeyData = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Total), TEXT("AnalogTrackSmall")));
	if (!KeyData) return;
	KeyTimesSize = static_cast<_WORD>(TimesSize);
	KeyQuatsSize = static_cast<_WORD>(QuatsSize);
	KeyPosSize = static_cast<_WORD>(PosSize);
	if (TimesSize) std::memcpy(KeyData, Times, static_cast<size_t>(TimesSize));
	if (QuatsSize) std::memcpy(KeyData + TimesSize, Quats, static_cast<size_t>(QuatsSize));
	if (PosSize) std::memcpy(KeyData + TimesSize + QuatsSize, Pos, static_cast<size_t>(PosSize));
}

// A single key may serve the whole sequence, otherwise each time needs its key: with 3 times, 1 or
// 3 rotations pass and 2 fail.
UBOOL AnalogTrack::IsConsistent(DWORD Encoding) const
{
	const INT TimeBytes = (Encoding & TRACK_Times16) ? 2 : 1;
	const INT QuatBytes = (Encoding & TRACK_QuatPacked32) ? 4 : 6;
	const INT PosBytes = (Encoding & TRACK_PosFloat) ? 12 : 6;
	if (KeyTimesSize % TimeBytes || KeyQuatsSize % QuatBytes || KeyPosSize % PosBytes) return 0;
	const INT Times = KeyTimeCount(Encoding), Quats = RotationKeyCount(Encoding), Positions = PositionKeyCount(Encoding);
	if (Quats > 0 && Times == 0) return 0;
	if (Quats > 1 && Quats != Times) return 0;
	if (Positions > 1 && Positions != Times) return 0;
	return 1;
}

FArchive& operator<<(FArchive& Ar, AnalogTrack& T)
{
	_WORD Sizes[3] = { T.KeyTimesSize, T.KeyQuatsSize, T.KeyPosSize };
	Ar << Sizes[0] << Sizes[1] << Sizes[2];
	const INT Total = Sizes[0] + Sizes[1] + Sizes[2];
	if (Ar.IsLoading())
	{
		T.Free();
		// Three 16-bit sizes add up to 196605 at most, so Total cannot overflow. A refused count
		// leaves the track empty, without sizes that have no data behind them.
		if (Total == 0 || !Ar.CheckLoadCount(Total, 1)) return Ar;
		T.KeyData = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Total), TEXT("AnalogTrackSmall")));
		T.KeyTimesSize = Sizes[0];
		T.KeyQuatsSize = Sizes[1];
		T.KeyPosSize = Sizes[2];
	}
	if (Total > 0 && T.KeyData) Ar.Serialize(T.KeyData, Total);
	return Ar;
}

namespace
{
	INT KeyTime(const BYTE* Times, UBOOL Wide, INT i)
	{
		// Wide times are stored low byte first: 0x2C, 0x01 gives 44 + 256 = 300.
		return Wide ? (Times[2 * i] | (Times[2 * i + 1] << 8)) : Times[i];
	}

	FQuaternion RotationKey(const BYTE* Quats, DWORD Encoding, INT i)
	{
		return (Encoding & TRACK_QuatPacked32) ? DecodeQuat32(Quats + 4 * i) : DecodeQuat48(Quats + 6 * i);
	}

	FVector PositionKey(const BYTE* Pos, DWORD Encoding, INT i)
	{
		if (Encoding & TRACK_PosFloat)
		{
			// Copied bytewise because the key may lie at an address not aligned for a float.
			FVector V;
			std::memcpy(&V.X, Pos + 12 * i, 4);
			std::memcpy(&V.Y, Pos + 12 * i + 4, 4);
			std::memcpy(&V.Z, Pos + 12 * i + 8, 4);
			return V;
		}
		const BYTE* K = Pos + 6 * i;
		FPackedOffset O;
		// The cast brings the sign back: bytes 0xFF, 0xFF make 65535, which becomes -1.
		O.X = static_cast<SWORD>(K[0] | (K[1] << 8));
		O.Y = static_cast<SWORD>(K[2] | (K[3] << 8));
		O.Z = static_cast<SWORD>(K[4] | (K[5] << 8));
		return O.Unpack();
	}
}

void SampleAnalogTrack(const AnalogTrack& Track, FLOAT FrameCount, FLOAT Time, FQuaternion& OutRotation,
	FVector& OutPosition, DWORD Encoding)
{
	OutRotation = FQuaternion(0.f, 0.f, 0.f, 1.f);
	OutPosition = FVector(0.f, 0.f, 0.f);
	// Without rotation keys the result stays neutral, even if the track holds positions.
	if (Track.KeyQuatsSize == 0 || !Track.KeyData) return;
	const UBOOL Wide = (Encoding & TRACK_Times16) != 0;
	const BYTE* Times = Track.KeyData;
	const BYTE* Quats = Times + Track.KeyTimesSize;
	const BYTE* Pos = Quats + Track.KeyQuatsSize;
	const INT N = Track.KeyTimeCount(Encoding);
	const INT Rotations = Track.RotationKeyCount(Encoding);
	const INT Positions = Track.PositionKeyCount(Encoding);

	// Interval [E, D]; D = 0 past the last key, wrapping over the sequence's end.
	INT E = N > 0 ? N - 1 : 0;
	if (N > 1)
	{
		if (!Wide)
		{
			// Finds the first key at or after Time. With times 0, 10, 20 and Time 15, Low ends at
			// 2, so E is 1.
			INT Low = 1, High = N;
			while (Low < High)
			{
				const INT Mid = (Low + High) / 2;
				if (static_cast<FLOAT>(KeyTime(Times, Wide, Mid)) >= Time) High = Mid;
				else Low = Mid + 1;
			}
			if (Low < N) E = Low - 1;
		}
		else
		{
			for (INT j = 1; j < N; ++j)
				if (static_cast<FLOAT>(KeyTime(Times, Wide, j)) > Time)
				{
					E = j - 1;
					break;
				}
		}
	}
	const UBOOL Wraps = E == N - 1 || N <= 1;
	const INT D = Wraps ? 0 : E + 1;
	const INT TimeE = N > 0 ? KeyTime(Times, Wide, E) : 0;
	// Past the last key the interval runs to the sequence's end: with last key 20, 30 frames and
	// Time 25, Span is 10 and Alpha 0.5, halfway back to key 0.
	const FLOAT Span = Wraps ? FrameCount - static_cast<FLOAT>(TimeE)
		: static_cast<FLOAT>(Abs(KeyTime(Times, Wide, D) - TimeE));
	const FLOAT Alpha = Span > 0.0001f ? (Time - static_cast<FLOAT>(TimeE)) / Span : 1.f;

	// A block that does not hold one key per key time plays its first key.
	if (Rotations >= 2 && Rotations == N)
	{
		const FQuaternion A = RotationKey(Quats, Encoding, E);
		FQuaternion B = RotationKey(Quats, Encoding, D);
		// B and -B are the same rotation; taking the one nearer to A keeps the blend on the
		// shorter arc.
		if ((B + A).SizeSquared() < (B - A).SizeSquared()) B = -B;
		FQuaternion::Slerp(OutRotation, A, B, Alpha);
		OutRotation.Normalize();
	}
	else if (Rotations >= 1)
		OutRotation = RotationKey(Quats, Encoding, 0);

	if (Positions >= 2 && Positions == N)
	{
		const FVector A = PositionKey(Pos, Encoding, E), B = PositionKey(Pos, Encoding, D);
		OutPosition = A + (B - A) * Alpha;
	}
	else if (Positions >= 1)
		OutPosition = PositionKey(Pos, Encoding, 0);
}

// Reversed loops mirror about 1, reversed one-shots about Last. With 30 frames, Position 0.2 and
// Last 0.9 the results are 6 forwards, 24 looping and 21 for the one-shot. A negative Position, as
// during a tween in, counts as 0.
FLOAT ChannelTrackTime(UBOOL bReversed, UBOOL bLooping, FLOAT Position, FLOAT Last, FLOAT FrameCount)
{
	const FLOAT P = appClamp(Position, 0.f, 1.f);
	if (!bReversed) return FrameCount * P;
	if (bLooping) return FrameCount * (1.f - P);
	return FrameCount * (Last - P);
}
