// The video-playback calls the render device makes, over the project's own
// container (VideoFile.h): open a file with its sound tracks, unpack the
// current frame, copy it into a locked surface, wait for and step to the next
// frame, jump, close. Frame times follow a clock that tests replace, so no
// verdict ever depends on the wall clock.
#pragma once

#include <cstdint>

namespace d3d9
{
	class IDirect3DSurface9;
}

namespace video
{
	struct BinkPlayer;

	// An open video. The device reads the four sizes; the rest is the layer's.
	struct BINK
	{
		uint32_t Width = 0, Height = 0;
		uint32_t Frames = 0;
		// The current frame, 1 to Frames.
		uint32_t FrameNum = 1;
		// The sound tracks opened with the file (those of the requested ones the file has), and their volumes.
		enum { MaxOpenTracks = 16 };
		uint32_t TrackCount = 0;
		uint32_t TrackIds[MaxOpenTracks] = {};
		int32_t TrackVolumes[MaxOpenTracks] = {};
		BinkPlayer* Player = nullptr;
	};
	typedef BINK* HBINK;

	// Open flags. With OpenTrackList the tracks of the last BinkSetSoundTrack are opened, otherwise track 0.
	// The two options are accepted and change nothing: the container is always read whole when it opens.
	constexpr uint32_t OpenTrackList = 0x4000;
	constexpr uint32_t OpenOptionA = 0x40000000;
	constexpr uint32_t OpenOptionB = 0x2000;
	// Volume 0x8000 plays a track at its recorded level.
	constexpr int32_t UnityVolume = 0x8000;

	// Surface types for BinkCopyToBuffer (the low byte of its flags); CopyAll may be added.
	constexpr uint32_t SurfaceUnknown = 0xFF;
	constexpr uint32_t Surface32 = 3;  // B, G, R, X bytes
	constexpr uint32_t Surface32A = 4; // B, G, R, A bytes, alpha opaque
	constexpr uint32_t CopyAll = 0x80000000u;

	// The sound output the tracks go to: an opener that takes the output's own object.
	typedef bool (*BinkSoundOpener)(void* Output);
	// The DirectSound-shaped output (a dsnd::DirectSound*); false without one.
	bool BinkOpenDirectSound(void* DirectSound);
	// Chooses the sound output of the videos opened from now on; false when the opener refuses it.
	bool BinkSetSoundSystem(BinkSoundOpener Opener, void* Output);
	// The output chosen by the last BinkSetSoundSystem that succeeded, or null.
	void* BinkSoundOutput();
	// The tracks the next BinkOpen with OpenTrackList opens (at most MaxOpenTracks; more are dropped).
	void BinkSetSoundTrack(uint32_t Count, const uint32_t* TrackIds);

	// Opens a video file (8-bit Latin-1 path, either separator, names matched without regard to case);
	// null when it cannot be read or is not a valid video, with the reason in BinkGetError.
	HBINK BinkOpen(const char* Name, uint32_t Flags);
	// The reason the last call of the layer failed, empty after a success.
	const char* BinkGetError();
	void BinkSetVolume(HBINK Video, uint32_t TrackId, int32_t Volume);
	// Unpacks the current frame; 0 on success. A damaged frame keeps the last good picture and answers -1.
	int BinkDoFrame(HBINK Video);
	// The surface type for a surface of the layer's device: its format's, or SurfaceUnknown.
	uint32_t BinkDX9SurfaceType(d3d9::IDirect3DSurface9* Surface);
	// Copies the unpacked frame to (X, Y) of Dest (DestHeight rows of Pitch bytes), clipped to it.
	// Answers 1 when the frame is already late (the next one is due) so the caller may skip to it, else 0.
	int BinkCopyToBuffer(HBINK Video, void* Dest, int32_t Pitch, uint32_t DestHeight, uint32_t X, uint32_t Y, uint32_t Flags);
	// Steps to the next frame; after the last, back to the first.
	void BinkNextFrame(HBINK Video);
	// 1 while it is too early to step to the next frame.
	int BinkWait(HBINK Video);
	// Jumps to Frame (clamped to 1..Frames), due now.
	void BinkGoto(HBINK Video, uint32_t Frame, int32_t Flags);
	void BinkClose(HBINK Video);

	// The clock frame times follow, in microseconds; null restores the steady system clock.
	typedef uint64_t (*VideoClock)();
	VideoClock SetVideoClock(VideoClock Clock);
}
