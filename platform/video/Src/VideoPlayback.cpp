/*
 * Plays video files held in memory, paced by a replaceable clock. BinkOpen loads and parses the
 * file, picks the tracks and starts the sound; the caller then repeats BinkDoFrame,
 * BinkCopyToBuffer, BinkWait and BinkNextFrame. No thread runs here: what is due is worked out on
 * each call from the player's Start and the handle's FrameNum. The sound output, the requested
 * track list and the clock are shared by all handles, and the first two take effect when a video
 * is opened.
 */
#include "platform/video/VideoPlayback.h"

#include "platform/video/VideoFile.h"

#include "VideoSound.h"

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/win32/Win32FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace video
{
	// The state behind the public handle. Layout holds offsets into File, so the two belong
	// together and File stays unchanged while the video is open.
	struct BinkPlayer
	{
		std::vector<uint8_t> File;
		FileLayout Layout;
		// The last frame that unpacked without error, 4 bytes per pixel; empty until the first
		// one.
		std::vector<uint8_t> Picture;
		// The frame whose pixels Picture holds (0: none yet).
		uint32_t Unpacked = 0;
		// The clock time frame 1 was (or would have been) due.
		uint64_t Start = 0;
		// The open tracks, heard on the output chosen when the video opened.
		VideoVoices Voices;
	};

	namespace
	{
		// One text per thread, so the pointer from BinkGetError holds until the same thread sets
		// or clears its error.
		thread_local std::string LastError;
		void* SoundOutput = nullptr;
		BinkSoundOpener SoundOpener = nullptr;
		// Kept after an open, so the same request serves later opens until it is replaced.
		uint32_t PendingTracks[BINK::MaxOpenTracks] = {};
		uint32_t PendingTrackCount = 0;

		uint64_t SteadyMicroseconds()
		{
			return static_cast<uint64_t>(
				std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
		}
		VideoClock Clock = &SteadyMicroseconds;

		// How long after frame 1 frame Frame (1-based; Frames + 1 is the end of the last) is due.
		uint64_t FrameOffset(const BinkPlayer& P, uint64_t Frame)
		{
			// Frame must be at least 1, or the subtraction wraps. Multiplying from frame 1 each
			// time keeps rounding from adding up: at 30000/1001, frame 2 is due at 33366 and frame
			// 31 at exactly 1001000, where thirty rounded steps would give 1000980.
			return (Frame - 1) * P.Layout.RateDenominator * 1000000ull / P.Layout.RateNumerator;
		}
		uint64_t DueTime(const BinkPlayer& P, uint64_t Frame) { return P.Start + FrameOffset(P, Frame); }

		bool ReadWholeFile(const char* Name, std::vector<uint8_t>& Out)
		{
			// The name is 8-bit Latin-1: each byte widens to one character.
			std::u16string Wide;
			// The cast through unsigned char keeps byte 0xE9 at U+00E9 where plain char is signed.
			for (const char* C = Name; *C; ++C) Wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*C)));
			const std::string Host = plat::ResolvePath(Wide.c_str());
			FILE* F = std::fopen(Host.c_str(), "rb");
			if (!F) return false;
			Out.clear();
			uint8_t Buffer[65536];
			size_t Got;
			bool Ok = true;
			while ((Got = std::fread(Buffer, 1, sizeof(Buffer), F)) > 0)
			{
				Out.insert(Out.end(), Buffer, Buffer + Got);
				// A file far larger than any frame table can describe is not a video.
				if (Out.size() > (size_t(1) << 32)) { Ok = false; break; }
			}
			// fread returns 0 both at the end and on an error; only ferror tells them apart.
			Ok = Ok && !std::ferror(F);
			std::fclose(F);
			return Ok;
		}
	}

	const char* BinkGetError() { return LastError.c_str(); }

	namespace
	{
		// The sound from the frame the picture shows on.
		void StartSound(HBINK V)
		{
			BinkPlayer& P = *V->Player;
			P.Voices.Start(P.File.data(), P.Layout, V->TrackIds, V->TrackVolumes, V->TrackCount, V->FrameNum);
		}
	}

	bool BinkOpenDirectSound(void* DirectSound) { return DirectSound != nullptr; }

	// A refused or null opener also drops the output set before, so the next video opens silent.
	bool BinkSetSoundSystem(BinkSoundOpener Opener, void* Output)
	{
		if (!Opener || !Opener(Output))
		{
			SoundOutput = nullptr;
			SoundOpener = nullptr;
			return false;
		}
		SoundOutput = Output;
		SoundOpener = Opener;
		return true;
	}

	void* BinkSoundOutput() { return SoundOutput; }

	void BinkSetSoundTrack(uint32_t Count, const uint32_t* TrackIds)
	{
		// A null list counts as empty and a long one is cut to MaxOpenTracks.
		PendingTrackCount = TrackIds ? std::min<uint32_t>(Count, BINK::MaxOpenTracks) : 0;
		for (uint32_t i = 0; i < PendingTrackCount; ++i) PendingTracks[i] = TrackIds[i];
	}

	HBINK BinkOpen(const char* Name, uint32_t Flags)
	{
		if (!Name || !*Name)
		{
			LastError = "no video file named";
			return nullptr;
		}
		// The player comes before the handle, so each failure below has only the player to delete.
		BinkPlayer* P = new BinkPlayer;
		if (!ReadWholeFile(Name, P->File))
		{
			LastError = std::string("cannot read the video file ") + Name;
			delete P;
			return nullptr;
		}
		std::string Why;
		if (!ParseVideoFile(P->File.data(), P->File.size(), P->Layout, Why))
		{
			LastError = std::string(Name) + ": " + Why;
			delete P;
			return nullptr;
		}
		HBINK V = new BINK;
		V->Player = P;
		V->Width = P->Layout.Width;
		V->Height = P->Layout.Height;
		V->Frames = P->Layout.FrameCount();
		V->FrameNum = 1;
		const uint32_t Default = 0;
		// Without OpenTrackList only track 0 is asked for. Ids the file lacks are passed over, so
		// TrackCount may end at 0 and the video still opens.
		const uint32_t* Wanted = (Flags & OpenTrackList) ? PendingTracks : &Default;
		const uint32_t WantedCount = (Flags & OpenTrackList) ? PendingTrackCount : 1;
		for (uint32_t i = 0; i < WantedCount; ++i)
			if (P->Layout.FindTrack(Wanted[i]))
			{
				V->TrackIds[V->TrackCount] = Wanted[i];
				V->TrackVolumes[V->TrackCount] = UnityVolume;
				++V->TrackCount;
			}
		// Read after loading and parsing, so that their time is not taken from the first frame.
		P->Start = Clock();
		// Only the DirectSound-shaped output is a sound device the tracks can play on.
		if (SoundOpener == &BinkOpenDirectSound) P->Voices.SetDevice(static_cast<dsnd::DirectSound*>(SoundOutput));
		StartSound(V);
		LastError.clear();
		return V;
	}

	void BinkSetVolume(HBINK Video, uint32_t TrackId, int32_t Volume)
	{
		if (!Video) return;
		for (uint32_t i = 0; i < Video->TrackCount; ++i)
			if (Video->TrackIds[i] == TrackId)
			{
				// Up to twice UnityVolume is stored, but VideoVolumeToMillibels levels off at
				// UnityVolume, so the upper half sounds the same.
				Video->TrackVolumes[i] = std::clamp<int32_t>(Volume, 0, 2 * UnityVolume);
				if (Video->Player) Video->Player->Voices.SetVolume(TrackId, Video->TrackVolumes[i]);
			}
	}

	int BinkDoFrame(HBINK Video)
	{
		if (!Video || !Video->Player) return -1;
		BinkPlayer& P = *Video->Player;
		// A repeated call for the same frame costs nothing.
		if (P.Unpacked == Video->FrameNum) return 0;
		// Unpacked apart from Picture and swapped in only on success, so a damaged frame leaves
		// the last good picture to be copied.
		std::vector<uint8_t> Pixels;
		std::string Why;
		if (!DecodeVideoFrame(P.File.data(), P.File.size(), P.Layout, Video->FrameNum - 1, Pixels, Why))
		{
			LastError = Why;
			return -1;
		}
		P.Picture.swap(Pixels);
		P.Unpacked = Video->FrameNum;
		LastError.clear();
		return 0;
	}

	uint32_t BinkDX9SurfaceType(d3d9::IDirect3DSurface9* Surface)
	{
		d3d9::D3DSURFACE_DESC Desc{};
		if (!Surface || d3d9::Failed(Surface->GetDesc(&Desc))) return SurfaceUnknown;
		if (Desc.Format == d3d9::D3DFMT_X8R8G8B8) return Surface32;
		if (Desc.Format == d3d9::D3DFMT_A8R8G8B8) return Surface32A;
		return SurfaceUnknown;
	}

	// Returns 1 when the frame is late and 0 otherwise, also on refusal. The copy is made in
	// either case.
	int BinkCopyToBuffer(HBINK Video, void* Dest, int32_t Pitch, uint32_t DestHeight, uint32_t X, uint32_t Y, uint32_t Flags)
	{
		if (!Video || !Video->Player || !Dest || Pitch <= 0) return 0;
		BinkPlayer& P = *Video->Player;
		const uint32_t Type = Flags & 0xFF;
		if (Type != Surface32 && Type != Surface32A)
		{
			LastError = "the surface type cannot take a video frame";
			return 0;
		}
		// The width is taken from Pitch, so padding at the end of a row counts as room for pixels.
		const uint32_t DestWidth = static_cast<uint32_t>(Pitch) / 4;
		if (!P.Picture.empty() && X < DestWidth && Y < DestHeight)
		{
			// X < DestWidth was tested above, so the subtraction cannot wrap: a Pitch of 24 is 6
			// columns, and X = 2 leaves 4.
			const uint32_t Columns = std::min(Video->Width, DestWidth - X);
			const uint32_t Rows = std::min(Video->Height, DestHeight - Y);
			uint8_t* Out = static_cast<uint8_t*>(Dest);
			for (uint32_t r = 0; r < Rows; ++r)
			{
				uint8_t* Row = Out + size_t(Y + r) * static_cast<uint32_t>(Pitch) + size_t(X) * 4;
				std::memcpy(Row, &P.Picture[size_t(r) * Video->Width * 4], size_t(Columns) * 4);
				if (Type == Surface32A)
					for (uint32_t c = 0; c < Columns; ++c) Row[c * 4 + 3] = 255;
			}
		}
		// Late: the frame after the next is already due, so showing this one would fall behind.
		return Video->FrameNum < Video->Frames && Clock() >= DueTime(P, uint64_t(Video->FrameNum) + 2) ? 1 : 0;
	}

	void BinkNextFrame(HBINK Video)
	{
		if (!Video || !Video->Player) return;
		if (Video->FrameNum < Video->Frames)
			++Video->FrameNum;
		else
		{
			// A loop keeps the pace: the first frame is due where the end of the last was.
			Video->Player->Start = DueTime(*Video->Player, uint64_t(Video->Frames) + 1);
			// Start is moved before this line because DueTime counts from the old Start.
			Video->FrameNum = 1;
			StartSound(Video);
		}
	}

	// Answers at once and does not sleep: 1 while the next frame, or the end of the last one, is
	// still ahead.
	int BinkWait(HBINK Video)
	{
		if (!Video || !Video->Player) return 0;
		return Clock() < DueTime(*Video->Player, uint64_t(Video->FrameNum) + 1) ? 1 : 0;
	}

	void BinkGoto(HBINK Video, uint32_t Frame, int32_t Flags)
	{
		(void)Flags;
		if (!Video || !Video->Player) return;
		// Frames is at least 1, since the parser refuses a file with none; clamp needs that.
		Video->FrameNum = std::clamp<uint32_t>(Frame, 1, Video->Frames);
		BinkPlayer& P = *Video->Player;
		const uint64_t Offset = FrameOffset(P, Video->FrameNum);
		const uint64_t Now = Clock();
		// Start is set back so that the frame is due now: at 10 frames a second, frame 4 at clock
		// 5000000 gives 4700000, and frame 5 falls due at 5100000. A clock smaller than the offset
		// gives 0 instead of wrapping.
		P.Start = Now >= Offset ? Now - Offset : 0;
		StartSound(Video);
	}

	void BinkClose(HBINK Video)
	{
		if (!Video) return;
		// Destroying the player also stops and releases its voices.
		delete Video->Player;
		delete Video;
	}

	// Returns the old clock so that it can be put back. An open video's Start was measured on the
	// clock of its time, so a change belongs before the open.
	VideoClock SetVideoClock(VideoClock NewClock)
	{
		const VideoClock Old = Clock;
		Clock = NewClock ? NewClock : &SteadyMicroseconds;
		return Old;
	}
}
