// Playback over the manual clock: frames are unpacked and copied at their
// times, late frames are reported, the end wraps, jumps land where asked, the
// requested sound tracks are opened, and bad files are refused.
#include "VideoTestSupport.h"

#include <cstring>

using namespace video;
using videotest::ManualNow;

namespace
{
	class VideoPlayback : public videotest::VideoFiles
	{
	protected:
		// Each call writes the same file name again. That does not disturb a video already open,
		// because BinkOpen reads the whole file into memory.
		HBINK OpenPattern(uint32_t W, uint32_t H, uint32_t Frames, uint32_t Rate, uint32_t Flags = 0, const std::vector<uint32_t>& Tracks = {})
		{
			return BinkOpen(Write("clip.bik", videotest::Encode(videotest::PatternSource(W, H, Frames, Rate, Tracks))).c_str(), Flags);
		}
	};
}

TEST_F(VideoPlayback, FramesAreDueAtTheirTimesAndTheEndWraps)
{
	HBINK V = OpenPattern(4, 2, 3, 10);
	ASSERT_NE(V, nullptr) << BinkGetError();
	EXPECT_EQ(V->Width, 4u);
	EXPECT_EQ(V->Height, 2u);
	EXPECT_EQ(V->Frames, 3u);
	EXPECT_EQ(V->FrameNum, 1u);
	// 10 frames a second: frame 2 is due 100 ms after the open.
	const uint64_t Opened = ManualNow();
	const struct
	{
		uint64_t At;
		int Wait;
	} Times[] = { { 0, 1 }, { 99999, 1 }, { 100000, 0 }, { 250000, 0 } };
	// The step from 99999 to 100000 is the exact edge. At 250000 the answer is still 0 for frame
	// 1, as waiting does not advance the frame.
	for (const auto& T : Times)
	{
		ManualNow() = Opened + T.At;
		EXPECT_EQ(BinkWait(V), T.Wait) << T.At;
	}
	// The step is made at 250 ms, yet frame 3 stays due at 200 ms: due times count from the open,
	// not from the moment of the call.
	BinkNextFrame(V);
	EXPECT_EQ(V->FrameNum, 2u);
	// The clock may go backwards here, since BinkWait remembers nothing between calls.
	ManualNow() = Opened + 199999;
	EXPECT_EQ(BinkWait(V), 1);
	BinkNextFrame(V);
	// Frame 2 went to 3 above; this call wraps and moves the start to 300 ms, the end of frame 3.
	BinkNextFrame(V);
	EXPECT_EQ(V->FrameNum, 1u) << "after the last frame comes the first";
	// The loop keeps the pace: the new first frame lasts until 400 ms.
	ManualNow() = Opened + 399999;
	EXPECT_EQ(BinkWait(V), 1);
	ManualNow() = Opened + 400000;
	EXPECT_EQ(BinkWait(V), 0);
	BinkClose(V);
}

TEST_F(VideoPlayback, TheCopyHoldsTheCurrentFrameClippedToTheDestination)
{
	// With 16 columns each of the eight bars is 2 pixels wide, so frames 0 and 1 differ.
	const uint32_t W = 16, H = 4;
	HBINK V = OpenPattern(W, H, 2, 10);
	ASSERT_NE(V, nullptr) << BinkGetError();
	const std::vector<uint8_t> Frames[2] = { TestPatternFrame(W, H, 0), TestPatternFrame(W, H, 1) };

	// 0xEE marks bytes that the copy has not touched.
	std::vector<uint8_t> Dest(W * H * 4, 0xEE);
	ASSERT_EQ(BinkDoFrame(V), 0);
	EXPECT_EQ(BinkCopyToBuffer(V, Dest.data(), W * 4, H, 0, 0, Surface32 | CopyAll), 0);
	EXPECT_EQ(Dest, Frames[0]);
	BinkNextFrame(V);
	ASSERT_EQ(BinkDoFrame(V), 0);
	BinkCopyToBuffer(V, Dest.data(), W * 4, H, 0, 0, Surface32 | CopyAll);
	EXPECT_EQ(Dest, Frames[1]);

	// A destination 6 pixels wide and 3 rows high, copied to (2, 1): 4 columns and 2 rows land, nothing outside.
	std::vector<uint8_t> Small(6 * 3 * 4 + 16, 0xEE);
	// The pitch of 24 bytes makes 6 columns. Columns 2 to 5 and rows 1 and 2 take the upper left
	// corner of the picture.
	BinkCopyToBuffer(V, Small.data(), 6 * 4, 3, 2, 1, Surface32A);
	for (uint32_t y = 0; y < 3; ++y)
		for (uint32_t x = 0; x < 6; ++x)
		{
			const uint8_t* Got = &Small[(y * 6 + x) * 4];
			if (y >= 1 && x >= 2)
				EXPECT_EQ(std::memcmp(Got, &Frames[1][((y - 1) * W + (x - 2)) * 4], 4), 0) << x << "," << y;
			else
				EXPECT_EQ(Got[0], 0xEE) << x << "," << y;
		}
	// The 16 bytes beyond the three rows catch a copy that runs too far down.
	for (size_t i = 6 * 3 * 4; i < Small.size(); ++i) ASSERT_EQ(Small[i], 0xEE) << "written past the destination";
	// A surface type the layer has no copy for writes nothing.
	std::vector<uint8_t> Untouched(W * H * 4, 0xEE);
	BinkCopyToBuffer(V, Untouched.data(), W * 4, H, 0, 0, SurfaceUnknown);
	EXPECT_EQ(Untouched, std::vector<uint8_t>(W * H * 4, 0xEE));
	BinkClose(V);
}

TEST_F(VideoPlayback, ALateFrameIsReportedUntilTheCallerCatchesUp)
{
	HBINK V = OpenPattern(4, 2, 5, 10);
	ASSERT_NE(V, nullptr);
	std::vector<uint8_t> Dest(4 * 2 * 4);
	const uint64_t Opened = ManualNow();
	BinkDoFrame(V);
	EXPECT_EQ(BinkCopyToBuffer(V, Dest.data(), 16, 2, 0, 0, Surface32), 0) << "on time";
	// At 350 ms frame 4 is due: frames 1 and 2 are late, frame 3 is not (frame 5 is not yet due).
	ManualNow() = Opened + 350000;
	int Skips = 0;
	// A frame is late once the one two places on is due: for frame 1 that is 200 ms, for frame 2
	// 300 ms and for frame 3 400 ms. At 350 ms this makes two skips. The limit of 10 keeps a wrong
	// answer from looping forever.
	while (BinkCopyToBuffer(V, Dest.data(), 16, 2, 0, 0, Surface32) && Skips < 10)
	{
		BinkNextFrame(V);
		BinkDoFrame(V);
		++Skips;
	}
	EXPECT_EQ(Skips, 2);
	EXPECT_EQ(V->FrameNum, 3u);
	// The last frame is never late: there is nothing to skip to.
	ManualNow() = Opened + 10000000;
	// The jump makes frame 5 due now, and the next line puts the clock far past its end. Only the
	// test for the last frame then keeps it from counting as late.
	BinkGoto(V, 5, 0);
	ManualNow() += 10000000;
	EXPECT_EQ(BinkCopyToBuffer(V, Dest.data(), 16, 2, 0, 0, Surface32), 0);
	BinkClose(V);
}

TEST_F(VideoPlayback, AJumpLandsOnItsFrameDueNow)
{
	HBINK V = OpenPattern(4, 2, 6, 10);
	ASSERT_NE(V, nullptr);
	// Puts the clock beyond the 500 ms offset of frame 6, so each jump can set the start back
	// without reaching 0.
	ManualNow() += 5000000;
	const struct
	{
		// Frame 0 is raised to the first frame and 99 lowered to the last.
		uint32_t Asked, Lands;
	} Jumps[] = { { 4, 4 }, { 0, 1 }, { 99, 6 } };
	for (const auto& J : Jumps)
	{
		BinkGoto(V, J.Asked, 0);
		EXPECT_EQ(V->FrameNum, J.Lands) << J.Asked;
		EXPECT_EQ(BinkWait(V), 1) << "the frame jumped to is shown for its whole time";
	}
	BinkGoto(V, 4, 0);
	std::vector<uint8_t> Dest(4 * 2 * 4);
	ASSERT_EQ(BinkDoFrame(V), 0);
	BinkCopyToBuffer(V, Dest.data(), 16, 2, 0, 0, Surface32);
	// Frame 4 of the handle is pattern index 3, as the handle counts from 1.
	EXPECT_EQ(Dest, TestPatternFrame(4, 2, 3));
	// One whole frame time after the jump, the next frame is due.
	ManualNow() += 100000;
	EXPECT_EQ(BinkWait(V), 0);
	BinkClose(V);
}

TEST_F(VideoPlayback, TheRequestedSoundTracksThatTheFileHasAreOpened)
{
	const uint32_t Wanted[] = { 4, 5, 6, 7 };
	// The file below has no track 6, so three of the four open, in the order asked for and not in
	// the file's.
	BinkSetSoundTrack(4, Wanted);
	HBINK V = OpenPattern(4, 2, 1, 10, OpenTrackList | OpenOptionA, { 0, 1, 4, 5, 7 });
	ASSERT_NE(V, nullptr);
	ASSERT_EQ(V->TrackCount, 3u);
	EXPECT_EQ(V->TrackIds[0], 4u);
	EXPECT_EQ(V->TrackIds[1], 5u);
	EXPECT_EQ(V->TrackIds[2], 7u);
	BinkSetVolume(V, 5, 0x4000);
	// Track 6 is not open, so this must change nothing.
	BinkSetVolume(V, 6, 0x1000);
	EXPECT_EQ(V->TrackVolumes[0], UnityVolume);
	EXPECT_EQ(V->TrackVolumes[1], 0x4000);
	BinkClose(V);
	// Without the track list only track 0 opens.
	V = OpenPattern(4, 2, 1, 10, OpenOptionB, { 0, 4 });
	// The list set above is still pending, but without OpenTrackList it is not used.
	ASSERT_NE(V, nullptr);
	ASSERT_EQ(V->TrackCount, 1u);
	EXPECT_EQ(V->TrackIds[0], 0u);
	BinkClose(V);

	// Serves only as an address that is not null. No video is opened while it is set, so it is
	// never used as a device.
	int Output = 0;
	EXPECT_FALSE(BinkSetSoundSystem(&BinkOpenDirectSound, nullptr));
	EXPECT_EQ(BinkSoundOutput(), nullptr);
	EXPECT_TRUE(BinkSetSoundSystem(&BinkOpenDirectSound, &Output));
	EXPECT_EQ(BinkSoundOutput(), &Output);
	// The output is shared by the whole process and must not keep pointing at a local variable
	// after this test.
	BinkSetSoundSystem(nullptr, nullptr);
}

TEST_F(VideoPlayback, FilesAreFoundWithEitherSeparatorAndAnyCase)
{
	Write("Intro.bik", videotest::Encode(videotest::PatternSource(4, 2, 1, 10)));
	// Differs from the written name in case and separator, so a plain fopen would miss it on a
	// case-sensitive host.
	const std::string Name = Folder.string() + "\\INTRO.BIK";
	HBINK V = BinkOpen(Name.c_str(), 0);
	ASSERT_NE(V, nullptr) << BinkGetError();
	// A successful open clears the text of an earlier failure.
	EXPECT_STREQ(BinkGetError(), "");
	BinkClose(V);
}

TEST_F(VideoPlayback, BadFilesAreRefusedCleanly)
{
	std::vector<uint8_t> Truncated = videotest::Encode(videotest::PatternSource(4, 2, 3, 10));
	// The tables stay whole; an entry now reaches past the end, so the open itself refuses the
	// file before a frame is unpacked.
	Truncated.resize(Truncated.size() - 5);
	const struct
	{
		std::string Path;
		const char* Reason;
	} Cases[] = {
		{ (Folder / "missing.bik").string(), "cannot read" },
		{ Write("text.bik", { 'h', 'e', 'l', 'l', 'o' }), "shorter" },
		{ Write("cut.bik", Truncated), "outside the file" },
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(BinkOpen(C.Path.c_str(), 0), nullptr) << C.Path;
		EXPECT_NE(std::string(BinkGetError()).find(C.Reason), std::string::npos) << BinkGetError();
	}
	// A null name is turned away before any file is touched.
	EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);
	// The handle-taking calls accept a null handle.
	BinkDoFrame(nullptr);
	BinkNextFrame(nullptr);
	BinkGoto(nullptr, 1, 0);
	EXPECT_EQ(BinkWait(nullptr), 0);
	BinkClose(nullptr);
}

TEST_F(VideoPlayback, ADamagedFrameKeepsTheLastGoodPicture)
{
	std::vector<uint8_t> Bytes = videotest::Encode(videotest::PatternSource(4, 2, 2, 10));
	FileLayout L;
	std::string Why;
	ASSERT_TRUE(ParseVideoFile(Bytes.data(), Bytes.size(), L, Why));
	// Only the second frame's packed data is spoiled. The tables still hold, so the open succeeds
	// and the damage shows when that frame is unpacked.
	for (uint32_t i = 2; i < L.Frames[1].PackedBytes; ++i) Bytes[L.Frames[1].Offset + i] ^= 0x5A;
	HBINK V = BinkOpen(Write("damaged.bik", Bytes).c_str(), 0);
	ASSERT_NE(V, nullptr);
	std::vector<uint8_t> Dest(4 * 2 * 4);
	ASSERT_EQ(BinkDoFrame(V), 0);
	BinkNextFrame(V);
	EXPECT_EQ(BinkDoFrame(V), -1);
	EXPECT_NE(std::string(BinkGetError()).find("damaged"), std::string::npos);
	// FrameNum is already 2, but the picture is still that of frame 1, because the failed unpack
	// did not replace it.
	BinkCopyToBuffer(V, Dest.data(), 16, 2, 0, 0, Surface32);
	EXPECT_EQ(Dest, TestPatternFrame(4, 2, 0));
	BinkClose(V);
}
