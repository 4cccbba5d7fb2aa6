// A video's sound on the recording sound device: each opened track in a
// buffer of its own, at its volume, started again from the frame a jump or
// the loop lands on, and gone with the video.
#include "VideoTestSupport.h"

#include "platform/dsound/DSoundRecording.h"

#include <cstring>

using namespace video;

namespace
{
	// 10 frames a second over 1000 samples a second: 100 samples (200 bytes) a frame.
	constexpr uint32_t SamplesPerFrame = 100;
	constexpr uint32_t FrameCount = 4;

	class VideoSound : public videotest::VideoFiles
	{
	protected:
		void SetUp() override
		{
			VideoFiles::SetUp();
			Before = dsnd::SetBackend(&Rec);
			ASSERT_EQ(dsnd::DirectSoundCreate8(nullptr, &Device, nullptr), dsnd::DS_OK);
		}
		void TearDown() override
		{
			BinkSetSoundSystem(nullptr, nullptr);
			if (Device) Device->Release();
			dsnd::SetBackend(Before);
			VideoFiles::TearDown();
		}
		// Track Id holds the samples Id * 1000 + i.
		std::string WriteVideo(const std::vector<uint32_t>& Ids)
		{
			VideoSource S = videotest::PatternSource(2, 2, FrameCount, 10);
			S.SampleRate = 1000;
			for (uint32_t Id : Ids)
			{
				VideoSource::Track T;
				T.Id = Id;
				for (uint32_t i = 0; i < SamplesPerFrame * FrameCount; ++i) T.Samples.push_back(static_cast<int16_t>(Id * 1000 + i));
				S.Tracks.push_back(T);
			}
			return Write("speech.bik", videotest::Encode(S));
		}
		// The bytes of track Id from sample First on.
		static std::vector<uint8_t> TrackBytes(uint32_t Id, uint32_t First)
		{
			std::vector<uint8_t> Out;
			for (uint32_t i = First; i < SamplesPerFrame * FrameCount; ++i)
			{
				const int16_t Sample = static_cast<int16_t>(Id * 1000 + i);
				uint8_t Two[2];
				std::memcpy(Two, &Sample, 2);
				Out.insert(Out.end(), Two, Two + 2);
			}
			return Out;
		}
		std::vector<const dsnd::RecordingBackend::BufferState*> Live() const
		{
			std::vector<const dsnd::RecordingBackend::BufferState*> Out;
			for (const auto& B : Rec.Buffers)
				if (!B.Released) Out.push_back(&B);
			return Out;
		}
		dsnd::RecordingBackend Rec;
		dsnd::Backend* Before = nullptr;
		dsnd::DirectSound* Device = nullptr;
	};
}

TEST_F(VideoSound, TheChosenTrackPlaysFromTheShownFrameAtItsVolume)
{
	const std::string Path = WriteVideo({ 0, 4, 8 });
	ASSERT_TRUE(BinkSetSoundSystem(&BinkOpenDirectSound, Device));
	const uint32_t Track = 4;
	BinkSetSoundTrack(1, &Track);
	HBINK V = BinkOpen(Path.c_str(), OpenTrackList);
	ASSERT_NE(V, nullptr) << BinkGetError();
	auto Voices = Live();
	ASSERT_EQ(Voices.size(), 1u);
	EXPECT_EQ(Voices[0]->Bytes, TrackBytes(4, 0)) << "the whole of track 4, not another";
	EXPECT_TRUE(Voices[0]->Playing);
	EXPECT_FALSE(Voices[0]->Looping);
	EXPECT_EQ(Voices[0]->Volume, 0);

	// 0x8000 is the recorded level; half of it is 6 dB down; nothing is made louder.
	const struct { int32_t Volume; dsnd::LONG Millibels; } Volumes[] = {
		{ 0x4000, -602 }, { 0, dsnd::DSBVOLUME_MIN }, { 0x10000, 0 }, { 0x8000, 0 }, { 0x2000, -1204 },
	};
	for (const auto& C : Volumes)
	{
		BinkSetVolume(V, Track, C.Volume);
		EXPECT_EQ(Live()[0]->Volume, C.Millibels) << C.Volume;
	}

	// A jump to frame 3 plays on from its first sample, at the volume the track has.
	BinkSetVolume(V, Track, 0x4000);
	BinkGoto(V, 3, 0);
	Voices = Live();
	ASSERT_EQ(Voices.size(), 1u);
	EXPECT_EQ(Voices[0]->Bytes, TrackBytes(4, 2 * SamplesPerFrame));
	EXPECT_EQ(Voices[0]->Volume, -602);
	EXPECT_TRUE(Voices[0]->Playing);

	// Stepping past the last frame starts the sound again with the picture.
	BinkNextFrame(V);
	BinkNextFrame(V);
	ASSERT_EQ(V->FrameNum, 1u);
	Voices = Live();
	ASSERT_EQ(Voices.size(), 1u);
	EXPECT_EQ(Voices[0]->Bytes, TrackBytes(4, 0));

	BinkClose(V);
	EXPECT_TRUE(Live().empty()) << "the sound ends with the video";
	for (const auto& B : Rec.Buffers) EXPECT_FALSE(B.Playing);
}

TEST_F(VideoSound, EveryOpenedTrackIsHeardAndNoneWithoutAnOutput)
{
	const std::string Path = WriteVideo({ 0, 1, 2 });
	const uint32_t Tracks[4] = { 0, 1, 2, 3 };
	BinkSetSoundTrack(4, Tracks);

	// No sound device: the opener refuses it and the video is silent.
	EXPECT_FALSE(BinkSetSoundSystem(&BinkOpenDirectSound, nullptr));
	HBINK Silent = BinkOpen(Path.c_str(), OpenTrackList);
	ASSERT_NE(Silent, nullptr) << BinkGetError();
	EXPECT_EQ(Silent->TrackCount, 3u);
	EXPECT_TRUE(Rec.Buffers.empty());
	BinkClose(Silent);

	// Three of the four tracks are in the file: three voices, each its own track.
	ASSERT_TRUE(BinkSetSoundSystem(&BinkOpenDirectSound, Device));
	HBINK V = BinkOpen(Path.c_str(), OpenTrackList);
	ASSERT_NE(V, nullptr) << BinkGetError();
	const auto Voices = Live();
	ASSERT_EQ(Voices.size(), 3u);
	for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Voices[i]->Bytes, TrackBytes(i, 0)) << i;
	// A jump past the end lands on the last frame, with the last frame's sound of every track.
	BinkGoto(V, FrameCount + 5, 0);
	EXPECT_EQ(V->FrameNum, FrameCount);
	const auto Last = Live();
	ASSERT_EQ(Last.size(), 3u);
	for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Last[i]->Bytes, TrackBytes(i, (FrameCount - 1) * SamplesPerFrame)) << i;
	BinkClose(V);
	EXPECT_TRUE(Live().empty());
}
