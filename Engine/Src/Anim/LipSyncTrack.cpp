/*
 * Packs face poses into single numbers, blends the pose lists of two frames, and loads or saves a
 * whole track. NextViseme keeps its place in two cursors on the track itself, so one pass must run
 * to its end before another begins. Serializing resets the cursors, and a refused load leaves an
 * empty track, an archive in error and a reason for the caller.
 */
#include "engine/Anim/LipSyncTrack.h"
#include "engine/Anim/PackedKeys.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"

#include <bit>
#include <cmath>

FQuaternion FLipSyncFrame::Head() const
{
	FQuatPacked32 P;
	P.Word = HeadRotation;
	return P.Unpack();
}

// Puts index and weight in one float: index 12 at weight 1.25 becomes 100 + 12 + 0.25 = 112.25.
// Refused input gives 0, which unpacks as no pose.
INT appPackViseme(INT Index, FLOAT Weight)
{
	// Written as a negated comparison so that a weight that is not a number is refused too.
	if (Index < 0 || Index > 99 || !(Weight >= 0.f) || !std::isfinite(Weight)) return 0;
	const FLOAT Whole = std::floor(Weight);
	const FLOAT Value = 100.f * Whole + static_cast<FLOAT>(Index) + (Weight - Whole);
	return std::bit_cast<INT>(Value);
}

FLipSyncViseme appUnpackViseme(INT Packed)
{
	FLipSyncViseme Out;
	const FLOAT V = std::bit_cast<FLOAT>(Packed);
	// Not a number, or too large for its whole part to be counted: no pose.
	if (V == 0.f || !std::isfinite(V) || std::fabs(V) >= 2147483520.f) return Out;
	const INT Whole = static_cast<INT>(std::trunc(V));
	// For 112.25 the whole part is 112 and Hundreds 1, which gives back index 12 and weight 0.25 +
	// 1 = 1.25.
	const INT Hundreds = Whole / 100;
	Out.Index = std::abs(Whole - 100 * Hundreds);
	Out.Weight = V - static_cast<FLOAT>(Whole) + static_cast<FLOAT>(Hundreds);
	return Out;
}

// Clamps to the first or last frame, so the track must hold at least one.
const FLipSyncFrame& FLipSyncTrack::FrameAt(INT Frame) const
{
	const INT Last = Frames.Num() - 1;
	return Frames(Frame < 0 ? 0 : (Frame > Last ? Last : Frame));
}

// Merges two lists that must be sorted by rising pose index: 3, 7 against 7, 9 gives 3, 7, 9, one
// per call.
UBOOL FLipSyncTrack::NextViseme(const FLipSyncSample& Sample, FLipSyncViseme& Out)
{
	Out = FLipSyncViseme();
	if (Frames.Num() == 0) return 0;
	const TArray<INT>& A = FrameAt(Sample.FrameA).Visemes;
	const TArray<INT>& B = FrameAt(Sample.FrameB).Visemes;
	const UBOOL bEndA = CursorA >= A.Num(), bEndB = CursorB >= B.Num();
	// Both lists given out: a pose only the shorter list holds is never left behind.
	if (bEndA && bEndB)
	{
		CursorA = CursorB = 0;
		return 0;
	}
	const FLipSyncViseme VA = bEndA ? FLipSyncViseme() : appUnpackViseme(A(CursorA));
	const FLipSyncViseme VB = bEndB ? FLipSyncViseme() : appUnpackViseme(B(CursorB));
	FLOAT WA = VA.Weight, WB = VB.Weight;
	if (bEndA || (!bEndB && VB.Index < VA.Index))
	{
		Out.Index = VB.Index;
		WA = 0.f;
		++CursorB;
	}
	else if (bEndB || VA.Index < VB.Index)
	{
		Out.Index = VA.Index;
		WB = 0.f;
		++CursorA;
	}
	else
	{
		Out.Index = VA.Index;
		++CursorA;
		++CursorB;
	}
	// A pose missing from one list counts as weight 0 there: 0.8 in A alone at Fraction 0.25 gives
	// 0.6.
	Out.Weight = WA + (WB - WA) * Sample.Fraction;
	return 1;
}

namespace
{
	// Least stored bytes of a frame: its number, an empty list's count, the head.
	constexpr SIZE_T FrameBytes = 4 + 1 + 4;

	UBOOL Refuse(FArchive& Ar, FLipSyncTrack& Track, const TCHAR** Error, const TCHAR* Why)
	{
		Ar.SetError();
		Track.Frames.Empty();
		Track.FrameCount = 0;
		Track.CursorA = Track.CursorB = 0;
		if (Error) *Error = Why;
		return 0;
	}
}

UBOOL SerializeLipSyncTrack(FArchive& Ar, FLipSyncTrack& Track, const TCHAR** Error)
{
	if (Error) *Error = nullptr;
	if (Ar.IsLoading()) Track.Frames.Empty();
	else Track.FrameCount = Track.Frames.Num();
	// Loading and saving share these statements, so their order is the stored layout.
	Ar << Track.TrackVersion << Track.ColumnCount << Track.HeaderLines << Track.FrameRate << Track.FrameCount;
	if (Ar.IsError()) return Refuse(Ar, Track, Error, TEXT("the track's header is cut short"));
	if (Ar.IsLoading())
	{
		if (Track.TrackVersion != 1) return Refuse(Ar, Track, Error, TEXT("the track's version is not 1"));
		// A rate that is not a number, or a huge one, would make a track position of none.
		if (!std::isfinite(Track.FrameRate) || Track.FrameRate < 0.f || Track.FrameRate > FLipSyncTrack::MAX_FRAME_RATE) return Refuse(Ar, Track, Error, TEXT("the track's frame rate is not a rate"));
		// A track without frames has no frame to show: the line is no track at all.
		if (Track.FrameCount <= 0 || Track.FrameCount > FLipSyncTrack::MAX_FRAMES)
			return Refuse(Ar, Track, Error, TEXT("the track's frame count is out of range"));
		if (!Ar.CheckLoadCount(Track.FrameCount, FrameBytes, sizeof(FLipSyncFrame)))
			return Refuse(Ar, Track, Error, TEXT("the track holds fewer frames than it counts"));
		Track.Frames.Empty(Track.FrameCount);
		// Each frame is constructed in place before the loop below uses its list of poses.
		for (INT i = 0; i < Track.FrameCount; ++i) new (&Track.Frames(Track.Frames.Add())) FLipSyncFrame();
	}
	for (INT i = 0; i < Track.Frames.Num(); ++i)
	{
		FLipSyncFrame& F = Track.Frames(i);
		INT Count = F.Visemes.Num();
		Ar << F.FrameNumber << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			// Count is meaningful only if the read succeeded, so this test comes before the range
			// check and the allocation.
			if (Ar.IsError()) return Refuse(Ar, Track, Error, TEXT("a frame is cut short"));
			if (Count < 0 || Count > FLipSyncTrack::MAX_VISEMES) return Refuse(Ar, Track, Error, TEXT("a frame lists more face poses than a pose table holds"));
			if (!Ar.CheckLoadCount(Count, 4)) return Refuse(Ar, Track, Error, TEXT("a frame holds fewer face poses than it counts"));
			F.Visemes.AddZeroed(Count);
		}
		for (INT v = 0; v < F.Visemes.Num(); ++v) Ar << F.Visemes(v);
		Ar << F.HeadRotation;
		if (Ar.IsError()) return Refuse(Ar, Track, Error, TEXT("a frame is cut short"));
	}
	Track.CursorA = Track.CursorB = 0;
	return 1;
}
