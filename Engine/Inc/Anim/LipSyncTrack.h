// The face track of a spoken line: per frame, a short list of face poses with
// their weights and the turn of the head. A sound owns the track of its line,
// read from the line's lip-sync file.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Quaternion.h"

class FArchive;

struct FLipSyncFrame
{
	// Negative for a frame before the sound starts.
	INT FrameNumber = 0;
	// Packed face-pose entries (see appPackViseme), sorted by pose index.
	TArray<INT> Visemes;
	// The head's turn, a 32-bit packed quaternion as the animation tracks keep them.
	DWORD HeadRotation = 0;

	FQuaternion Head() const;
};
GH_ARRAY_TAG(FLipSyncFrame, "LIPSYNC");

// One face pose of a frame: its index in the mesh's pose table (-1: none) and its weight.
struct FLipSyncViseme
{
	INT Index = -1;
	FLOAT Weight = 0.f;
};

// A face-pose entry is one float, kept bit for bit in an INT: the whole part of
// the weight times 100, plus the pose index (0..99), plus the weight's fraction.
// 0.0 is an empty entry.
INT appPackViseme(INT Index, FLOAT Weight);
FLipSyncViseme appUnpackViseme(INT Packed);

// Where the sampler reads: two frames and the fraction of the way from the first to the second.
struct FLipSyncSample
{
	INT FrameA = 0;
	FLOAT Fraction = 0.f;
	INT FrameB = 0;
};

struct FLipSyncTrack
{
	// A pose index is below 100, so a sorted list holds at most 100 entries;
	// the sampler's 16-bit cursors never get near their limit.
	enum { MAX_VISEMES = 100 };
	// Far beyond a spoken line (an hour at 30 frames a second).
	enum { MAX_FRAMES = 108000 };
	// Frames per second no face track comes near.
	static constexpr FLOAT MAX_FRAME_RATE = 1000.f;

	TArray<FLipSyncFrame> Frames;
	// The face-pose columns of the source, plus 4.
	INT ColumnCount = 0;
	// The sampler's merge positions in the two frames' lists; 0 between samplings.
	SWORD CursorA = 0;
	SWORD CursorB = 0;
	INT TrackVersion = 1;
	INT HeaderLines = 7;
	INT FrameCount = 0;
	// Track frames per second of sound time.
	FLOAT FrameRate = 0.f;

	// The frame at Frame, the last one past the end and the first one before
	// the start; the track always holds a frame once it loaded.
	const FLipSyncFrame& FrameAt(INT Frame) const;

	// The next face pose of the sample, both frames' lists merged by pose index
	// and its weight blended between them (a pose one frame lacks weighs 0 there).
	// False once every entry of both lists was given; the cursors are then back at 0.
	UBOOL NextViseme(const FLipSyncSample& Sample, FLipSyncViseme& Out);
};

// Reads or writes the stored form of a track (its file). A track that does not
// load is left empty and the archive in error; Error (when given) says why.
UBOOL SerializeLipSyncTrack(FArchive& Ar, FLipSyncTrack& Track, const TCHAR** Error = nullptr);
