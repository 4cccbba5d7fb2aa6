// The container: what the encoder writes the reader takes back frame for frame,
// and damaged files are refused with a reason, never read past their end.
#include "VideoTestSupport.h"

#include <cstring>

using namespace video;

namespace
{
	// Overwrites four bytes in the container's byte order, low byte first; At + 3 must lie inside
	// B.
	void Set32(std::vector<uint8_t>& B, size_t At, uint32_t V)
	{
		for (int i = 0; i < 4; ++i) B[At + i] = static_cast<uint8_t>(V >> (8 * i));
	}
}

TEST(VideoFile, WhatTheEncoderWritesReadsBackFrameForFrame)
{
	const VideoSource S = videotest::PatternSource(24, 10, 5, 12, { 0, 4, 9 });
	const std::vector<uint8_t> Bytes = videotest::Encode(S);
	FileLayout L;
	std::string Why;
	ASSERT_TRUE(ParseVideoFile(Bytes.data(), Bytes.size(), L, Why)) << Why;
	EXPECT_EQ(L.Width, 24u);
	EXPECT_EQ(L.Height, 10u);
	EXPECT_EQ(L.FrameCount(), 5u);
	EXPECT_EQ(L.RateNumerator, 12u);
	ASSERT_EQ(L.Tracks.size(), 3u);
	ASSERT_NE(L.FindTrack(9), nullptr);
	EXPECT_EQ(L.FindTrack(9)->Bytes, 128u);
	// The first sample byte equals the track's id here, so an offset that pointed into another
	// track would show.
	EXPECT_EQ(Bytes[L.FindTrack(9)->Offset], 9) << "the PCM of track 9 is where its entry says";
	// An id the file lacks gives null, even with ids 0 and 4 on either side of it.
	EXPECT_EQ(L.FindTrack(1), nullptr);
	std::vector<uint8_t> Pixels;
	// Pixels is reused for all five frames, so each decode must replace what the one before left.
	for (uint32_t f = 0; f < 5; ++f)
	{
		ASSERT_TRUE(DecodeVideoFrame(Bytes.data(), Bytes.size(), L, f, Pixels, Why)) << Why;
		EXPECT_EQ(Pixels, S.Frames[f]) << "frame " << f;
	}
	EXPECT_NE(S.Frames[0], S.Frames[1]) << "the test pattern moves";
	// Indexes count from 0, so 5 is the first one past the end.
	EXPECT_FALSE(DecodeVideoFrame(Bytes.data(), Bytes.size(), L, 5, Pixels, Why));
}

TEST(VideoFile, DamagedFilesAreRefusedWithAReason)
{
	const std::vector<uint8_t> Good = videotest::Encode(videotest::PatternSource(8, 4, 3, 10, { 0 }));
	// A frame entry is an offset and a packed size, so FrameTable + 4 is the size of frame 1 and
	// FrameTable + 8 the offset of frame 2. In a track entry, + 8 is the byte count.
	const size_t FrameTable = HeaderBytes, TrackTable = HeaderBytes + 3 * FrameEntryBytes;
	struct Case
	{
		const char* Name;
		std::function<void(std::vector<uint8_t>&)> Damage;
		const char* Reason;
	};
	// Each case spoils one field of a good file, and the reason shows which check caught it.
	// 100000 frames must pass the count limit to fail at the tables. The size 0xFFFFFFF0 would
	// wrap if added to the offset in 32 bits. Three bytes lie inside the file but are no multiple
	// of a 2-byte sample, and share the message for a bad range.
	const std::vector<Case> Cases = {
		{ "short", [](std::vector<uint8_t>& B) { B.resize(HeaderBytes - 1); }, "shorter" },
		{ "magic", [](std::vector<uint8_t>& B) { B[0] ^= 0xFF; }, "not a video" },
		{ "version", [](std::vector<uint8_t>& B) { Set32(B, 4, 2); }, "version" },
		{ "zero width", [](std::vector<uint8_t>& B) { Set32(B, 8, 0); }, "picture size" },
		{ "huge height", [](std::vector<uint8_t>& B) { Set32(B, 12, MaxDimension + 1); }, "picture size" },
		{ "no frames", [](std::vector<uint8_t>& B) { Set32(B, 16, 0); }, "frame count" },
		{ "frame count past the tables", [](std::vector<uint8_t>& B) { Set32(B, 16, 100000); }, "tables" },
		{ "zero rate", [](std::vector<uint8_t>& B) { Set32(B, 20, 0); }, "frame rate" },
		{ "zero rate denominator", [](std::vector<uint8_t>& B) { Set32(B, 24, 0); }, "frame rate" },
		{ "eight-bit sound", [](std::vector<uint8_t>& B) { B[34] = 8; }, "sound format" },
		{ "too many tracks", [](std::vector<uint8_t>& B) { Set32(B, 36, MaxTracks + 1); }, "too many" },
		{ "frame past the end", [&](std::vector<uint8_t>& B) { Set32(B, FrameTable + 8, static_cast<uint32_t>(B.size())); }, "frame 2" },
		{ "frame size wraps", [&](std::vector<uint8_t>& B) { Set32(B, FrameTable + 4, 0xFFFFFFF0u); }, "frame 1" },
		{ "frame inside the tables", [&](std::vector<uint8_t>& B) { Set32(B, FrameTable, 0); }, "frame 1" },
		{ "track past the end", [&](std::vector<uint8_t>& B) { Set32(B, TrackTable + 8, static_cast<uint32_t>(B.size())); }, "track 0" },
		{ "half a sample", [&](std::vector<uint8_t>& B) { Set32(B, TrackTable + 8, 3); }, "track 0" },
	};
	for (const Case& C : Cases)
	{
		std::vector<uint8_t> Bad = Good;
		C.Damage(Bad);
		FileLayout L;
		// Set beforehand, so that the 0 expected below proves the parser cleared the layout.
		L.Width = 99;
		std::string Why;
		EXPECT_FALSE(ParseVideoFile(Bad.data(), Bad.size(), L, Why)) << C.Name;
		EXPECT_NE(Why.find(C.Reason), std::string::npos) << C.Name << ": " << Why;
		EXPECT_EQ(L.Width, 0u) << C.Name << ": nothing half-read is left behind";
	}
}

TEST(VideoFile, ADamagedFrameIsFoundWhenItIsUnpacked)
{
	std::vector<uint8_t> Bytes = videotest::Encode(videotest::PatternSource(8, 4, 2, 10));
	FileLayout L;
	std::string Why;
	ASSERT_TRUE(ParseVideoFile(Bytes.data(), Bytes.size(), L, Why));
	// The second frame's data cut short, and the first one's bytes scrambled.
	std::vector<uint8_t> Pixels;
	FileLayout Short = L;
	// The halved length still lies inside the file, so the range check passes and only zlib
	// notices that the stream ends early.
	Short.Frames[1].PackedBytes /= 2;
	EXPECT_FALSE(DecodeVideoFrame(Bytes.data(), Bytes.size(), Short, 1, Pixels, Why));
	// The first two bytes, the zlib header, stay intact, so the damage sits in the packed data
	// behind it.
	for (uint32_t i = 2; i < L.Frames[0].PackedBytes; ++i) Bytes[L.Frames[0].Offset + i] ^= 0x5A;
	EXPECT_FALSE(DecodeVideoFrame(Bytes.data(), Bytes.size(), L, 0, Pixels, Why));
	EXPECT_NE(Why.find("damaged"), std::string::npos);
}

TEST(VideoFile, TheEncoderRefusesWhatItsReaderWouldNot)
{
	VideoSource S = videotest::PatternSource(8, 4, 2, 10);
	std::vector<uint8_t> Bytes;
	std::string Why;
	// One byte short of the 8 x 4 x 4 = 128 that a frame must hold; refused before anything is
	// packed.
	S.Frames[1].pop_back();
	EXPECT_FALSE(EncodeVideoFile(S, Bytes, Why));
	// A zero rate passes the encoder's own tests and is caught by its closing parse, which is also
	// why Bytes ends up empty.
	S = videotest::PatternSource(8, 4, 2, 0);
	EXPECT_FALSE(EncodeVideoFile(S, Bytes, Why)) << "a zero frame rate";
	EXPECT_TRUE(Bytes.empty());
	// Repeated ids are likewise found by that parse, not by the encoder itself.
	S = videotest::PatternSource(8, 4, 1, 10, { 3, 3 });
	EXPECT_FALSE(EncodeVideoFile(S, Bytes, Why)) << "a track twice";
}
