// The project's own video container: a header, a frame table and a sound-track
// table, then the frames (each 32-bit B, G, R, X pixels, top row first,
// compressed with zlib) and the tracks (16-bit little-endian PCM, one track
// per language or four per language). Every number is little-endian. The
// reader trusts nothing in the file: every count, size and offset is checked
// against the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace video
{
	constexpr uint32_t FileMagic = 0x44564847u; // "GHVD"
	constexpr uint32_t FileVersion = 1;
	constexpr uint32_t HeaderBytes = 40;
	constexpr uint32_t FrameEntryBytes = 8;
	constexpr uint32_t TrackEntryBytes = 12;
	// Limits that keep a hostile header from asking for absurd memory.
	constexpr uint32_t MaxDimension = 4096;
	constexpr uint32_t MaxFrames = 1u << 20;
	constexpr uint32_t MaxTracks = 64;
	constexpr uint32_t MaxRateTerm = 1000000;

	struct FrameEntry
	{
		uint32_t Offset = 0, PackedBytes = 0;
	};
	struct TrackEntry
	{
		uint32_t Id = 0, Offset = 0, Bytes = 0;
	};

	struct FileLayout
	{
		uint32_t Width = 0, Height = 0;
		// Frames per second as RateNumerator / RateDenominator.
		uint32_t RateNumerator = 0, RateDenominator = 1;
		uint32_t SampleRate = 0;
		uint16_t Channels = 0, BitsPerSample = 16;
		std::vector<FrameEntry> Frames;
		std::vector<TrackEntry> Tracks;

		uint32_t FrameCount() const { return static_cast<uint32_t>(Frames.size()); }
		size_t FrameBytes() const { return size_t(Width) * Height * 4; }
		// The entry of track Id, or null when the file has none.
		const TrackEntry* FindTrack(uint32_t Id) const;
	};

	// Reads the header and tables of a whole file in memory; false with the reason in Error on a bad file.
	bool ParseVideoFile(const uint8_t* Data, size_t Size, FileLayout& Out, std::string& Error);
	// Unpacks frame Index (0-based) into Pixels (Width x Height x 4 bytes); false when its data is damaged.
	bool DecodeVideoFrame(const uint8_t* Data, size_t Size, const FileLayout& Layout, uint32_t Index, std::vector<uint8_t>& Pixels,
		std::string& Error);

	// What the encoder packs.
	struct VideoSource
	{
		uint32_t Width = 0, Height = 0;
		uint32_t RateNumerator = 15, RateDenominator = 1;
		uint32_t SampleRate = 22050;
		uint16_t Channels = 1;
		// Each Width x Height x 4 bytes.
		std::vector<std::vector<uint8_t>> Frames;
		struct Track
		{
			uint32_t Id = 0;
			std::vector<int16_t> Samples;
		};
		std::vector<Track> Tracks;
	};
	// The file bytes of Source; false with the reason when the source itself is not one the reader accepts.
	bool EncodeVideoFile(const VideoSource& Source, std::vector<uint8_t>& Out, std::string& Error);
	// A test picture for frame Index: colour bars that move with the frame number, so that each frame differs.
	std::vector<uint8_t> TestPatternFrame(uint32_t Width, uint32_t Height, uint32_t Index);
}
