/*
 * Plays sample and silence voices pulled block by block through their output tool, and checks
 * samples, statuses, positions and reports. The fixture writes the same 3000 samples to memory and
 * to a temporary raw file, so the expected output of either source is a slice of one vector. A
 * test describes a range with Sample, opens streaming with StartStreams if the range lies in the
 * file, creates the voice and drains it with PlayToEnd. TearDown releases the voice before it
 * shuts streaming down. The last test drives a memory source directly, without a voice.
 */
#include "CSampleVoice.h"
#include "CSilenceVoice.h"
#include "SMemory.h"
#include "SStream.h"
#include "SndChainDoubles.h"
#include "SndTestSupport.h"
#include "TDecoder.h"
#include "sound/SndFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t SND_C_VOICE_TEST_WAIT_MS = 20000;
constexpr SndFormat VoiceMono = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};
constexpr SndFormat VoiceStereo = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};

class SndVoiceTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		// mkdtemp overwrites the six X characters in place, so this must be a writable array and
		// not a pointer to a literal.
		char Template[] = "/tmp/sndvoiceXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Folder = Template;
		Samples.resize(3000);
		// 613 shares no factor with 20000, so the 3000 values, starting -10000, -9387, -8774, are
		// all different. A block played from a wrong offset or repeated can't pass the comparisons
		// by chance.
		for (size_t i = 0; i < Samples.size(); ++i)
			Samples[i] = static_cast<int16_t>((i * 613) % 20000 - 10000);
		FilePath = Folder + "/tone.raw";
		FILE* F = std::fopen(FilePath.c_str(), "wb");
		ASSERT_NE(F, nullptr);
		// Headerless samples in the host's byte order, so frame n lies at byte 2n of the file.
		std::fwrite(Samples.data(), 2, Samples.size(), F);
		std::fclose(F);
	}
	void TearDown() override
	{
		// The voice goes first, while the streaming it may read from still runs. The file is
		// removed before its folder because rmdir takes only an empty directory.
		ReleaseSoftwareVoice(&Voice);
		SND_fn_vDesInitStreamAsyncSnd();
		SND_fn_vSetStreamLimits(0, 0);
		std::remove(FilePath.c_str());
		rmdir(Folder.c_str());
		SndTest::TearDown();
	}
	// Offset counts bytes and Frames counts mono frames of 2 bytes. An offset of 1000 with 2000
	// frames covers samples 500 to 2499 and 4000 bytes. The result points into FilePath or
	// Samples, so neither may change while a voice uses it.
	SndResource Sample(bool InFile, uint32_t Frames, uint32_t Offset = 0)
	{
		SndResource Res = {};
		Res.EditorId = InFile ? 0x00020001 : 0x00010001;
		Res.Type = TYPE_SAMPLE;
		Res.Loaded = 1;
		Res.Sample.ToolMixing = 1;
		Res.Sample.Rate = 22050;
		Res.Sample.Bits = 16;
		Res.Sample.Channels = 1;
		Res.Sample.DataFormat = SND_C_DATA_PCM;
		// For memory the pointer itself is moved, by Offset / 2 samples; for the file the source
		// is the path and the offset alone picks the start. 44100 is 22050 frames of 2 bytes.
		Res.Sample.Source = {InFile ? 1u : 0u, InFile ? static_cast<const void*>(FilePath.c_str()) : Samples.data() + Offset / 2,
			Offset, 44100, Frames * 2, Frames};
		return Res;
	}
	// Must run before a voice is created on a file sample. A limit of 0 still lets streaming
	// start, but then no stream opens. The assertion leaves just this helper, not the calling
	// test.
	void StartStreams(int32_t Limit)
	{
		SND_fn_vSetStreamLimits(Limit, 0x10000);
		ASSERT_TRUE(SND_fn_bInitStreamAsyncSnd(2, 1.0f));
	}
	// Pulls the voice's output in blocks until it reports its end; a starved
	// stream waits for its reader first, so the result never depends on its pace.
	std::vector<int16_t> PlayToEnd(uint32_t Channels, int32_t& Last)
	{
		std::vector<int16_t> Out, Block(256 * Channels);
		Last = SND_TOOL_DATA;
		// The bound turns a voice that never reports its end into a failed comparison instead of a
		// hang.
		for (int Pulls = 0; Pulls < 10000; ++Pulls)
		{
			uint32_t Got = 0;
			Last = Voice->GetOutput()->Process({256, Block.data()}, Got, nullptr);
			// Got counts frames, so it is scaled by the channels. The block is kept before the
			// status is judged because the end status comes together with the last frames.
			Out.insert(Out.end(), Block.begin(), Block.begin() + Got * Channels);
			if (Last == SND_TOOL_STARVED)
			{
				// Both casts rely on a sample voice that reads from a stream; a starved status
				// from another kind of voice would make them invalid.
				CSampleVoice* S = static_cast<CSampleVoice*>(Voice);
				SStream* Stream = static_cast<SStream*>(S->GetSource());
				SND_fn_bWaitStreamAsyncSnd(Stream->GetCurrentSegment(), SND_C_VOICE_TEST_WAIT_MS);
			}
			// A near end is just a notice and more data follows, so it doesn't stop the loop.
			if (Last != SND_TOOL_DATA && Last != SND_TOOL_SEGMENT_NEAR && Last != SND_TOOL_STARVED)
				break;
		}
		return Out;
	}
	std::string Folder, FilePath;
	std::vector<int16_t> Samples;
	// Tests may release the voice themselves or leave it here for TearDown, which also runs when
	// creation failed and this is still null.
	CVoice* Voice = nullptr;
};

TEST_F(SndVoiceTest, MemorySamplePlaysToItsEndThroughTheChain)
{
	SndResource Res = Sample(false, 3000);
	const SndParameters Neutral = SND_fn_stNeutralParameters();
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceMono, &Res, &Neutral), 0);
	int32_t Last = 0;
	// 3000 frames are eleven full blocks of 256 and a last one of 184, which carries the end
	// status.
	EXPECT_EQ(PlayToEnd(1, Last), Samples);
	EXPECT_EQ(Last, SND_TOOL_SEGMENT_END);
	EXPECT_TRUE(Voice->IsFinished());
	ReleaseSoftwareVoice(&Voice);
	EXPECT_EQ(Voice, nullptr);

	// On a stereo output both sides carry the sample at the centre.
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceStereo, &Res, &Neutral), 0);
	const std::vector<int16_t> Stereo = PlayToEnd(2, Last);
	ASSERT_EQ(Stereo.size(), 6000u);
	for (size_t i = 0; i < 3000; i += 250)
	{
		EXPECT_EQ(Stereo[2 * i], Stereo[2 * i + 1]);
		// The bound lets the centre position lower the level by up to about half: a sample of
		// -10000 may come out anywhere from -15001 to -4999.
		EXPECT_NEAR(Stereo[2 * i], Samples[i], std::abs(Samples[i]) / 2 + 1);
	}
}

TEST_F(SndVoiceTest, FileSamplePlaysFromItsStreamAndClampsItsPitch)
{
	StartStreams(4);
	SndResource Res = Sample(true, 2000, 1000);
	SndParameters Params = SND_fn_stNeutralParameters();
	Params.Pitch = R(1.5);
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceMono, &Res, &Params), 0);
	const std::string Clamp =
		"Pitch factor cannot be greater than 1.0 for streamed resource 0x20001.\nPitch ratio will be clamp to 1.0)";
	EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, Clamp), 1);
	// Params still asks for 1.5, so applying it again clamps and reports a second time.
	Voice->SetParams(Params);
	EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, Clamp), 2);
	int32_t Last = 0;
	const std::vector<int16_t> Out = PlayToEnd(1, Last);
	// Byte offset 1000 is sample 500. Getting all 2000 frames back unchanged shows that the clamp
	// took effect, since a ratio of 1.5 would use the source up in about 1333.
	EXPECT_EQ(Out, std::vector<int16_t>(Samples.begin() + 500, Samples.begin() + 2500)); // at 1.0
	EXPECT_EQ(Last, SND_TOOL_SEGMENT_END);
	EXPECT_TRUE(Voice->IsFinished());
	// The slot is given back when the stream ends, although the voice still exists.
	EXPECT_EQ(SND_fn_lStreamSlotsInUse(), 0);
}

TEST_F(SndVoiceTest, WithoutAProjectNoStreamOpens)
{
	StartStreams(0);
	SndResource Res = Sample(true, 100);
	EXPECT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceMono, &Res, nullptr), -1);
	// A failed creation leaves the pointer null, so TearDown has no half-built voice to release.
	EXPECT_EQ(Voice, nullptr);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Too Many Streaming ::SStream"), 1);
}

TEST_F(SndVoiceTest, MemoryThenFileSwitchesSourceAndKeepsTheChain)
{
	StartStreams(4);
	SndResource First = Sample(false, 500);
	SndResource Second = Sample(true, 400, 2000);
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &First.Sample.Source, VoiceMono, &First, nullptr), 0);
	CSampleVoice* S = static_cast<CSampleVoice*>(Voice);
	// Kept to prove by address that the switch below reuses the decoder instead of building
	// another.
	CTool* Decoder = S->GetChain()->GetDecoder();
	int32_t Last = 0;
	EXPECT_EQ(PlayToEnd(1, Last), std::vector<int16_t>(Samples.begin(), Samples.begin() + 500));
	EXPECT_EQ(S->QueueSegment(Second.Sample.Source, &Second), 1);
	// A memory source can't take on a file range, so the queued file gets a source of its own that
	// waits as the next one. The switch then makes it current and empties that place.
	ASSERT_NE(S->GetNextSource(), nullptr);
	EXPECT_EQ(S->SwitchResource(Second.Sample.Source, &Second), 1);
	EXPECT_EQ(S->GetNextSource(), nullptr);
	EXPECT_EQ(S->GetChain()->GetDecoder(), Decoder); // same decoder type and channel count
	// The first sample had played to its end, so the switch also has to clear the finished state.
	EXPECT_FALSE(Voice->IsFinished());
	EXPECT_EQ(PlayToEnd(1, Last), std::vector<int16_t>(Samples.begin() + 1000, Samples.begin() + 1400));
}

TEST_F(SndVoiceTest, TwoFileSamplesShareOneStreamSource)
{
	StartStreams(4);
	SndResource First = Sample(true, 100, 0);
	SndResource Second = Sample(true, 100, 200);
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &First.Sample.Source, VoiceMono, &First, nullptr), 0);
	CSampleVoice* S = static_cast<CSampleVoice*>(Voice);
	SStream* Stream = static_cast<SStream*>(S->GetSource());
	// While the first range is still read, no second segment opens.
	EXPECT_EQ(S->QueueSegment(Second.Sample.Source, &Second), 0);
	SND_fn_bWaitStreamAsyncSnd(Stream->GetCurrentSegment(), SND_C_VOICE_TEST_WAIT_MS);
	uint8_t Bytes[400];
	uint32_t Got = 0;
	// Takes 40 of the first range's 200 bytes, which leaves 160 for the read after the second
	// range is queued.
	EXPECT_EQ(Stream->ReadBytes({40, Bytes}, Got, nullptr), SND_TOOL_SEGMENT_NEAR); // read from the file: it drains
	EXPECT_TRUE(Stream->HasDrainingSegment());
	EXPECT_EQ(S->QueueSegment(Second.Sample.Source, &Second), 1);
	// Unlike the switch from memory to file, no second source appears: the same stream holds the
	// draining range and the new one.
	EXPECT_EQ(S->GetNextSource(), nullptr);
	EXPECT_TRUE(Stream->HasCurrentSegment());
	// Asks for 400 bytes but gets 160, because a read stops at the border between two ranges even
	// when the next is already open.
	EXPECT_EQ(Stream->ReadBytes({400, Bytes}, Got, nullptr), SND_TOOL_SEGMENT_END); // the rest of the first
	EXPECT_EQ(Got, 160u);
	EXPECT_EQ(Stream->GetPosByte(), 200); // the count restarts at the next read
}

TEST_F(SndVoiceTest, SilenceVoiceYieldsItsDurationThenFinishes)
{
	SndResource Res = {};
	Res.Type = TYPE_SILENCE;
	Res.Silence.Duration = R(0.5);
	// Half a second at 44100 is 22050 frames: 22 pulls of 1000 and a last one of 50 that carries
	// the end status.
	ASSERT_EQ(CreateSoftwareVoice(&Voice, nullptr, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100}, &Res, nullptr), 0);
	CTool* Out = Voice->GetOutput();
	uint32_t Total = 0, Got = 0;
	int32_t Status = SND_TOOL_SILENCE;
	std::vector<int16_t> Block(2 * 1000);
	Voice->Pause();
	EXPECT_EQ(Out->Process({1000, Block.data()}, Got, nullptr), SND_TOOL_PAUSED);
	Voice->Resume();
	// The near-end status counts as silent and keeps the loop going; the end status is tested by
	// itself to leave it.
	while (SndIsSilentStatus(Status) && Status != SND_TOOL_SILENT_SEGMENT_END)
	{
		Status = Out->Process({1000, Block.data()}, Got, nullptr);
		Total += Got;
	}
	EXPECT_EQ(Status, SND_TOOL_SILENT_SEGMENT_END);
	EXPECT_EQ(Total, 22050u);
	EXPECT_TRUE(Voice->IsFinished());
	EXPECT_EQ(Voice->GetPosition(), SND_C_REAL_FINISHED);
	Voice->Pause(); // a finished silence stays finished
	EXPECT_TRUE(Voice->IsFinished());
}

TEST_F(SndVoiceTest, OnlySamplesAndSilencesMakeVoices)
{
	// Starts from a description that makes a voice and spoils one thing at a time: the type, then
	// the output format, then the coding.
	SndResource Res = Sample(false, 10);
	Res.Type = TYPE_SEQUENCE;
	EXPECT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceMono, &Res, nullptr), -1);
	Res.Type = TYPE_SAMPLE;
	EXPECT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, {SND_FORMAT_RAW_BYTES, 16, 1, 22050}, &Res, nullptr), -1);
	Res.Sample.DataFormat = 99; // a coding no decoder reads
	EXPECT_EQ(CreateSoftwareVoice(&Voice, &Res.Sample.Source, VoiceMono, &Res, nullptr), -1);
	EXPECT_EQ(Voice, nullptr);
}

using SndMemorySource = SndTest;

TEST_F(SndMemorySource, NearEndOnceEndAndPositions)
{
	std::vector<uint8_t> Data(1000, 1);
	SMemory Memory;
	ASSERT_EQ(Memory.OpenOwned({0, Data.data(), 0, 400, 1000, 0}, nullptr), 1); // near end: 200 bytes
	uint8_t Buffer[1000];
	uint32_t Got = 0;
	// Leaves 300 bytes, still more than the near-end distance. The next read leaves exactly 200
	// and gets the notice, and the one after that shows it isn't repeated.
	EXPECT_EQ(Memory.ReadBytes({700, Buffer}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Memory.ReadBytes({100, Buffer}, Got, nullptr), SND_TOOL_SEGMENT_NEAR);
	EXPECT_EQ(Memory.ReadBytes({100, Buffer}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Memory.ReadBytes({100, Buffer}, Got, nullptr), SND_TOOL_SEGMENT_END); // ends exactly at the size
	EXPECT_EQ(Got, 100u);
	EXPECT_EQ(Memory.GetPosByte(), SND_C_REAL_FINISHED);
	EXPECT_EQ(Memory.ReadBytes({100, Buffer}, Got, nullptr), SND_TOOL_FINISHED);

	Memory.SetPosByte(500); // plays again from there
	EXPECT_EQ(Memory.GetPosByte(), 500);
	EXPECT_EQ(Memory.ReadBytes({100, Buffer}, Got, nullptr), SND_TOOL_DATA);
	// Both positions beyond the 1000 bytes are cut to the size, and the two calls together leave
	// one report.
	Memory.SetPosByte(1500);
	EXPECT_EQ(Memory.GetPosByte(), 1000);
	Memory.SetPosByte(1501);
	EXPECT_EQ(Memory.GetPosByte(), 1000);
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range."), 1);
	EXPECT_EQ(Memory.OpenOwned({0, nullptr, 0, 400, 10, 0}, nullptr), 0);
}
} // namespace
