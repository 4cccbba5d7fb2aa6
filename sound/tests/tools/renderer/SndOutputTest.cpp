/*
 * Starts sound playback against replaceable back ends and checks what reaches the device. One test
 * measures samples rendered by the OpenAL loopback device after a round trip through a WAV file;
 * the others read the call log of a recording device or give it no device at all. Each test
 * installs its back end before SND_fn_bInitPlayback, because playback opens the device through it,
 * and puts the previous one back after SND_fn_vDesInitPlayback. Where a manual timer queue is
 * installed, mixing passes run only when the test fires it.
 */
#include "CSoundManager.h"
#include "SndOptionsFolder.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndPlay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A little-endian 16-bit stereo WAV file.
void WriteWav(const std::string& Path, const std::vector<int16_t>& Samples, uint32_t Rate)
{
	FILE* F = std::fopen(Path.c_str(), "wb");
	ASSERT_NE(F, nullptr);
	const uint32_t Data = static_cast<uint32_t>(Samples.size() * 2);
	// Emits the low byte first by shifting, so the file is little-endian whatever the host's byte
	// order.
	auto Word = [F](uint32_t V, int Bytes) {
		for (int i = 0; i < Bytes; ++i)
			std::fputc(static_cast<int>((V >> (8 * i)) & 0xFF), F);
	};
	std::fwrite("RIFF", 1, 4, F);
	// The RIFF size leaves out its own eight-byte prefix: the 44-byte header less 8 gives 36, plus
	// the samples.
	Word(36 + Data, 4);
	std::fwrite("WAVEfmt ", 1, 8, F);
	Word(16, 4);
	Word(1, 2);
	Word(2, 2);
	Word(Rate, 4);
	Word(Rate * 4, 4);
	Word(4, 2);
	Word(16, 2);
	std::fwrite("data", 1, 4, F);
	Word(Data, 4);
	for (int16_t S : Samples)
		Word(static_cast<uint16_t>(S), 2);
	std::fclose(F);
}

// Accepts only the plain 44-byte header that WriteWav produces. On failure it returns no samples
// and leaves Rate and Channels untouched, so a caller that set them to zero can tell.
std::vector<int16_t> ReadWavData(const std::string& Path, uint32_t& Rate, uint32_t& Channels)
{
	std::vector<int16_t> Out;
	FILE* F = std::fopen(Path.c_str(), "rb");
	if (!F)
		return Out;
	uint8_t Header[44];
	if (std::fread(Header, 1, 44, F) == 44 && std::memcmp(Header, "RIFF", 4) == 0 && std::memcmp(Header + 36, "data", 4) == 0)
	{
		Channels = Header[22] | Header[23] << 8;
		// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24
		// would not fit a signed int.
		Rate = Header[24] | Header[25] << 8 | Header[26] << 16 | static_cast<uint32_t>(Header[27]) << 24;
		const uint32_t Bytes = Header[40] | Header[41] << 8 | Header[42] << 16 | static_cast<uint32_t>(Header[43]) << 24;
		Out.resize(Bytes / 2);
		// Trims the vector to the whole samples really read, in case the file is shorter than its
		// header says.
		Out.resize(std::fread(Out.data(), 2, Out.size(), F));
	}
	std::fclose(F);
	return Out;
}

using SndOutput = SndTest;

// A generated tone plays from memory through its voice, the mixer, the
// renderer's mixing pass and the OpenAL device, which renders on demand; what
// it rendered goes into a WAV file whose frequency and level are checked.
TEST_F(SndOutput, ToneThroughTheWholeChainIntoAWavFile)
{
	dsnd::OpenAlBackend& AL = dsnd::GetOpenAlBackend();
	// Skipping here comes before the back end and timer queue are swapped, so there is nothing to
	// put back.
	if (!AL.UseLoopback(44100, 2))
		GTEST_SKIP() << "this OpenAL cannot render on demand";
	dsnd::Backend* PreviousBackend = dsnd::SetBackend(&AL);
	dsnd::ManualTimerQueue Timers;
	dsnd::TimerQueue* PreviousQueue = dsnd::SetTimerQueue(&Timers);
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	Manager.SetFactories(SND_fn_stDefaultManagerFactories());
	ASSERT_TRUE(SND_fn_bInitPlayback(nullptr));

	// Two seconds of tone outlast the 1.5 s rendered below, so the end of the sample never falls
	// into the measurement.
	const uint32_t Rate = 22050, Frames = Rate * 2;
	std::vector<int16_t> Tone(Frames);
	for (uint32_t i = 0; i < Frames; ++i)
		Tone[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / Rate)));
	SndResource Res = {};
	Res.EditorId = 0x00010007;
	Res.Type = TYPE_SAMPLE;
	Res.Loaded = 1;
	Res.Sample.ToolMixing = 1;
	Res.Sample.Rate = Rate;
	Res.Sample.Bits = 16;
	Res.Sample.Channels = 1;
	Res.Sample.DataFormat = SND_C_DATA_PCM;
	// A 16-bit mono frame takes two bytes, hence 44100 bytes for a second and 88200 for the whole
	// tone.
	Res.Sample.Source = {0, Tone.data(), 0, Rate * 2, Frames * 2, Frames};
	const SndParameters Params = SND_fn_stNeutralParameters();
	ASSERT_NE(SND_fn_vPlaySnd(&Res, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);

	// 1.5 s of 10 ms passes: the mixing pass, then the device renders what is queued.
	std::vector<int16_t> Rendered, Block(441 * 2);
	for (int Pass = 0; Pass < 150; ++Pass)
	{
		// Exactly one timer must be due: a pass that did not arm its successor stops the test at
		// that pass number.
		ASSERT_EQ(Timers.Fire(), 1u) << Pass;
		ASSERT_TRUE(AL.Render(Block.data(), 441));
		Rendered.insert(Rendered.end(), Block.begin(), Block.end());
	}
	// Playback ends while its own back end and queue are still installed; the queue is a local and
	// must be out of use before it is destroyed.
	SND_fn_vDesInitPlayback();
	dsnd::SetTimerQueue(PreviousQueue);
	dsnd::SetBackend(PreviousBackend);

	char Template[] = "/tmp/sndoutputXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const std::string Wav = std::string(Template) + "/tone.wav";
	WriteWav(Wav, Rendered, 44100);
	uint32_t WavRate = 0, Channels = 0;
	const std::vector<int16_t> Read = ReadWavData(Wav, WavRate, Channels);
	std::remove(Wav.c_str());
	rmdir(Template);
	ASSERT_EQ(WavRate, 44100u);
	ASSERT_EQ(Channels, 2u);
	ASSERT_EQ(Read.size(), Rendered.size());

	// One second after the start-up blocks: zero crossings give the frequency, the peak the level.
	const size_t From = 44100 / 4, To = From + 44100;
	int Crossings = 0, Peak = 0;
	double Difference = 0;
	// Covers frames 11025 to 55124 of the 66150 rendered. Samples are interleaved, so frame i has
	// its left side at 2i and its right side at 2i + 1.
	for (size_t i = From; i < To; ++i)
	{
		const int L = Read[2 * i], Rt = Read[2 * i + 1];
		Peak = std::max(Peak, std::abs(L));
		Difference += std::abs(L - Rt);
		if (i > From && (Read[2 * (i - 1)] < 0) != (L < 0))
			++Crossings;
	}
	// A sine changes sign twice a period, so 440 Hz gives about 880 crossings in the second; the
	// tolerance of 4 Hz allows 8 crossings either way.
	EXPECT_NEAR(Crossings / 2.0, 440.0, 4.0);
	EXPECT_GT(Peak, 8000); // the centre of a stereo pan, from a 16000 tone
	EXPECT_LT(Peak, 16500);
	EXPECT_LT(Difference / 44100, 2.0); // both sides alike at the centre
}

// Playback opens the device at the rate the options file gives ("Output
// frequency" of "Renderer options"); the mix buffer is sized for that rate.
TEST_F(SndOutput, PlaybackOpensTheOutputFrequencyOfTheOptions)
{
	// The expected sizes equal 400 ms of 16-bit stereo rounded down to a multiple of 1024 bytes:
	// 22050 Hz gives 35280, cut to 34816. A missing key and "NONE" fall back to 44100 Hz silently,
	// while an unusable value is also reported.
	const struct
	{
		const char* What;
		const char* Value; // null: no key
		uint32_t Rate;
		uint32_t SecondaryBytes;
		bool Reported;
	} Cases[] = {
		{"no key", nullptr, 44100, 69632, false},
		{"22,050 Hz", "22050", 22050, 34816, false},
		{"48,000 Hz", "48000", 48000, 76800, false},
		{"none in any case", "NONE", 44100, 69632, false},
		{"0 Hz", "0", 44100, 69632, true},
		{"no number", "fast", 44100, 69632, true},
		{"beyond any device", "4000000000", 44100, 69632, true},
	};
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Emptied for each case, so that the count below sees only this case's warning.
		SndReports().clear();
		SndOptionsFolder Options;
		if (C.Value)
			Options.Write(std::string("[Renderer options]\r\nOutput frequency=") + C.Value + "\r\n");
		SND_fn_vInitOptions();
		dsnd::RecordingBackend Device;
		dsnd::ManualTimerQueue Timers;
		dsnd::Backend* PreviousBackend = dsnd::SetBackend(&Device);
		dsnd::TimerQueue* PreviousQueue = dsnd::SetTimerQueue(&Timers);
		Manager.SetFactories(SND_fn_stDefaultManagerFactories());
		EXPECT_TRUE(SND_fn_bInitPlayback(nullptr));
		const std::string Rate = std::to_string(C.Rate), Bytes = std::to_string(C.SecondaryBytes);
		EXPECT_TRUE(dsnd::LogHas(Device.Log, "Primary.SetFormat(1, 2, " + Rate + ", 16)"));
		EXPECT_TRUE(dsnd::LogHas(Device.Log, "Device.CreateSoundBuffer(36, 33000, " + Bytes + ")"));
		ASSERT_NE(Device.SecondaryBytes(), nullptr);
		EXPECT_EQ(Device.SecondaryBytes()->size(), C.SecondaryBytes);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, "The output frequency in AURO.INI is not a rate from 8000 to 192000 Hz: "
												"44100 Hz is used."),
				  C.Reported ? 1 : 0);
		// Device and Timers live for one round of the loop, so playback must end and the previous
		// pair return before they go.
		SND_fn_vDesInitPlayback();
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
	}
}

// No device: the sound manager does not start and the game goes on silently.
TEST_F(SndOutput, NoDeviceLeavesTheEngineSilent)
{
	dsnd::RecordingBackend Nothing;
	Nothing.NoDevice = true;
	dsnd::Backend* PreviousBackend = dsnd::SetBackend(&Nothing);
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	Manager.SetFactories(SND_fn_stDefaultManagerFactories());
	EXPECT_FALSE(SND_fn_bInitPlayback(nullptr));
	EXPECT_FALSE(Manager.IsInitialised());
	SndResource Res = {};
	Res.Type = TYPE_SAMPLE;
	const SndParameters Params = SND_fn_stNeutralParameters();
	// With the manager not initialised, a play request must answer with the no-voice value.
	EXPECT_EQ(SND_fn_vPlaySnd(&Res, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);
	SND_fn_vDesInitPlayback();
	dsnd::SetBackend(PreviousBackend);
}
} // namespace
