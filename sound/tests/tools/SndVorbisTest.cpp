/*
 * Decodes Ogg Vorbis files held in memory through the real chain of an SMemory source and a Vorbis
 * decoder tool, and checks level, pitch, length and the way bad input ends. VorbisRig connects the
 * two and DecodeAll pulls until the decoder reports something other than ordinary data. Good files
 * come from SndEncodeTone, and the bad ones are noise, zeros or altered copies of such tones.
 */
#include "SMemory.h"
#include "SndTestSupport.h"
#include "SndVorbisFiles.h"
#include "TDecoder.h"
#include "TOggVorbis.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
struct VorbisRig
{
	SMemory Source;
	CTool* Decoder = nullptr;
	SndResource Owner{};
	VorbisRig(const std::vector<uint8_t>& File, uint32_t Channels, uint32_t Rate)
	{
		Owner.EditorId = 0x99;
		Source.OpenOwned({0, File.data(), 0, 0, static_cast<uint32_t>(File.size()), 0}, &Owner);
		// EXPECT and not ASSERT, because a fatal assertion returns from its function with a void
		// value, which a constructor does not allow.
		EXPECT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, Channels, Rate}, SND_DECODER_VORBIS, &Owner), 0);
		EXPECT_EQ(Decoder->ConnectInput(&Source), 0);
	}
	// Runs before the members are destroyed, so the decoder is released while its input Source
	// still exists.
	~VorbisRig() { SND_fn_vReleaseTool(Decoder); }

	// LastStatus is the status that stopped the loop. If 10000 pulls do not reach a stop it is
	// still data or a near end, so a decoder that never finishes fails the test instead of hanging
	// it.
	std::vector<int16_t> DecodeAll(int32_t& LastStatus)
	{
		std::vector<int16_t> All;
		std::vector<int16_t> Block(441 * Decoder->m_Format.Channels);
		for (int i = 0; i < 10000; ++i)
		{
			uint32_t Count = 0;
			LastStatus = Decoder->Process({441, Block.data()}, Count, nullptr);
			// Count is in frames, the vector in samples, hence the factor. The block is kept
			// before the status is looked at, since the pull that ends the segment can also bring
			// frames.
			All.insert(All.end(), Block.begin(), Block.begin() + Count * Decoder->m_Format.Channels);
			if (LastStatus != SND_TOOL_DATA && LastStatus != SND_TOOL_SEGMENT_NEAR)
				break;
		}
		return All;
	}
};

class SndVorbisTest : public SndTest
{
};
} // namespace

// Full scale is 32767 on both sides, so -1.0 gives -32767 and -32768 comes just from clamping.
// 0.49999 * 32767 is 16383.2 and gives 16383; a NaN becomes silence.
TEST_F(SndVorbisTest, SampleConversion)
{
	EXPECT_EQ(SND_fn_wVorbisSampleToPcm(1.5f), 32767);
	EXPECT_EQ(SND_fn_wVorbisSampleToPcm(-1.0f), -32767);
	EXPECT_EQ(SND_fn_wVorbisSampleToPcm(-3.0f), -32768);
	EXPECT_EQ(SND_fn_wVorbisSampleToPcm(0.49999f), 16383);
	EXPECT_EQ(SND_fn_wVorbisSampleToPcm(std::nanf("")), 0);
}

TEST_F(SndVorbisTest, AGeneratedToneDecodesToItsFrequencyAndLevel)
{
	const int Rate = 22050, Frames = 22050;
	const std::vector<uint8_t> File = SndEncodeTone(2, Rate, 441.0, 0.5, Frames);
	ASSERT_GT(File.size(), 100u);
	VorbisRig Rig(File, 2, Rate);
	int32_t Status = 0;
	const std::vector<int16_t> Pcm = Rig.DecodeAll(Status);
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	EXPECT_TRUE(SndReports().empty());
	ASSERT_EQ(Pcm.size(), static_cast<size_t>(Frames) * 2);
	// Rising zero crossings of the left channel over the middle of the sound: 441 per second.
	int Crossings = 0;
	double Sum = 0;
	// Leaves out the start and end of the tone, where the codec may shape the signal. Crossings
	// are counted on the left channel and the energy summed on the right, so both channels are
	// checked.
	for (int i = 2000; i < 20000; ++i)
	{
		Crossings += Pcm[2 * (i - 1)] < 0 && Pcm[2 * i] >= 0;
		Sum += static_cast<double>(Pcm[2 * i + 1]) * Pcm[2 * i + 1];
	}
	// 441 * 18000 / 22050 is 360 crossings, give or take 2.
	EXPECT_NEAR(Crossings, 441.0 * 18000 / Rate, 2);
	const double Rms = std::sqrt(Sum / 18000);
	// A sine's RMS is its peak over the square root of 2, about 11585 here, with a tolerance of
	// about 819.
	EXPECT_NEAR(Rms, 0.5 * 32767 / std::sqrt(2.0), 0.05 * 0.5 * 32767);
}

TEST_F(SndVorbisTest, HostileAndForeignFilesAreRefused)
{
	int32_t Status = 0;
	{
		std::vector<uint8_t> Noise(600);
		// A fixed pattern, the same on every run. It starts with byte 11, so it can't pass for the
		// "OggS" that opens an Ogg page.
		for (size_t i = 0; i < Noise.size(); ++i)
			Noise[i] = static_cast<uint8_t>(i * 37 + 11);
		VorbisRig Rig(Noise, 1, 22050);
		Rig.DecodeAll(Status);
		EXPECT_EQ(Status, SND_TOOL_ERROR);
		EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "Input does not appear to be an Ogg bitstream."), 1);
	}
	{
		const std::vector<uint8_t> Short(100, 0);
		VorbisRig Rig(Short, 1, 22050);
		Rig.DecodeAll(Status);
		EXPECT_EQ(Status, SND_TOOL_ERROR);
		// After an error the decoder counts as finished, so a voice playing it can end.
		EXPECT_EQ(Rig.Decoder->GetState(), SND_TOOL_STATE_FINISHED);
	}
	const std::vector<uint8_t> Stereo = SndEncodeTone(2, 22050, 300, 0.3, 4000);
	{
		VorbisRig Rig(Stereo, 1, 22050); // a mono voice must not get stereo frames
		Rig.DecodeAll(Status);
		EXPECT_EQ(Status, SND_TOOL_ERROR);
		EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "OggVorbis resource 0x99 has 2 channels where 1 are played."), 1);
	}
	{
		// Cut inside the headers: refused; cut inside the audio: what came plays, then the end.
		std::vector<uint8_t> InHeaders(Stereo.begin(), Stereo.begin() + 200);
		VorbisRig Early(InHeaders, 2, 22050);
		Early.DecodeAll(Status);
		EXPECT_EQ(Status, SND_TOOL_ERROR);
		const std::vector<uint8_t> Long = SndEncodeTone(2, 22050, 300, 0.3, 200000);
		std::vector<uint8_t> Truncated(Long.begin(), Long.end() - 600);
		VorbisRig Rig(Truncated, 2, 22050);
		const std::vector<int16_t> Pcm = Rig.DecodeAll(Status);
		EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
		// The vector counts samples, so the frame bounds are doubled for stereo.
		EXPECT_GT(Pcm.size(), 1000u * 2);
		EXPECT_LT(Pcm.size(), 200000u * 2);
	}
	{
		std::vector<uint8_t> Damaged = Stereo;
		for (size_t i = 200; i < Damaged.size(); i += 97)
			Damaged[i] ^= 0x5A;
		VorbisRig Rig(Damaged, 2, 22050);
		Rig.DecodeAll(Status);
		// The outcome depends on which bytes were hit, so the test asks just that decoding stops:
		// data here would mean it was still running after 10000 pulls.
		EXPECT_NE(Status, SND_TOOL_DATA);
	}
}
