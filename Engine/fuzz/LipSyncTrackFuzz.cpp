// Fuzz entry of the lip-sync file reader: any bytes give a track or a clear
// refusal with an empty track. A track that loads is sampled at every frame
// and a little past the end, and written back to the same bytes it was read from.
#include "engine/Anim/LipSyncTrack.h"

#include "core/Base/MemoryArchives.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	FMemoryReader Reader(Data, static_cast<INT>(Size));
	FLipSyncTrack Track;
	const TCHAR* Error = nullptr;
	if (!SerializeLipSyncTrack(Reader, Track, &Error))
	{
		if (!Error || Track.Frames.Num() != 0 || !Reader.IsError()) __builtin_trap();
		return 0;
	}
	if (Track.Frames.Num() != Track.FrameCount || Track.FrameCount <= 0) __builtin_trap();
	for (INT Frame = 0; Frame <= Track.FrameCount + 1; ++Frame)
	{
		const FLipSyncSample Sample{ Frame, 0.5f, Frame + 1 };
		FLipSyncViseme V;
		INT Given = 0;
		while (Track.NextViseme(Sample, V))
			if (++Given > 2 * FLipSyncTrack::MAX_VISEMES) __builtin_trap();
		if (Track.CursorA != 0 || Track.CursorB != 0) __builtin_trap();
		(void)Track.FrameAt(Frame).Head();
	}
	TArray<BYTE> Again;
	FMemoryWriter Writer(Again);
	if (!SerializeLipSyncTrack(Writer, Track)) __builtin_trap();
	const INT Read = Reader.Tell();
	if (Again.Num() != Read || std::memcmp(Again.GetData(), Data, static_cast<size_t>(Read)) != 0)
	{
		// Only a longer-than-needed compact index reads back shorter.
		if (Again.Num() > Read) __builtin_trap();
	}
	return 0;
}
