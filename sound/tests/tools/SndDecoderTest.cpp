/*
 * Drives the mixer and the decoders by pulling blocks through Process and checks the returned
 * status, frame count and samples against numbers worked out by hand or by a plain loop. Mixer
 * tests connect synthetic inputs that the test keeps owning, so the mixer is released before those
 * inputs go away. Decoder tests put file bytes into an SMemory, connect it to a decoder made by
 * Create_TDecoder and pull from there. Several output buffers are filled with a marker value
 * first, so that samples left unwritten show up.
 */
#include "CMixerTool.h"
#include "SMemory.h"
#include "SndTestSupport.h"
#include "TDecoder.h"
#include "TImaAdpcm.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SndDecoderTest : public SndTest
{
};

// Answers a scripted status with a constant value for a number of frames.
class ScriptedInput : public CTool
{
public:
	ScriptedInput(int16_t Value, uint32_t Frames, int32_t Status, uint32_t Channels = 2)
		: Value(Value), Frames(Frames), Status(Status)
	{
		m_Format = {SND_FORMAT_PCM_FRAMES, 16, Channels, 44100};
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	// Frames is not used up by a pull, so repeated pulls give the same answer. The samples are
	// written whatever the status is: an input with a silent status still leaves its value in the
	// buffer, and a mixer that added it would give itself away.
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		const uint32_t N = Request.Count < Frames ? Request.Count : Frames;
		for (uint32_t i = 0; i < N * m_Format.Channels; ++i)
			static_cast<int16_t*>(Request.Buffer)[i] = Value;
		// A silent answer covers the whole request, while the other statuses report the frames
		// really written: with 3 frames scripted and 8 requested, data answers 3 and silence
		// answers 8.
		Out = SndIsSilentStatus(Status) ? Request.Count : N;
		return Status;
	}
	int16_t Value;
	uint32_t Frames;
	int32_t Status;
};

struct MixResult
{
	int32_t Status;
	uint32_t Count;
	std::vector<int16_t> Samples;
};

MixResult Mix(std::vector<ScriptedInput*> Inputs, uint32_t Frames)
{
	CTool* Mixer = nullptr;
	EXPECT_EQ(CreateMixerTool(&Mixer, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100}), 0);
	for (ScriptedInput* Input : Inputs)
		EXPECT_GE(Mixer->ConnectInput(Input), 1);
	MixResult R{0, 0, std::vector<int16_t>(Frames * 2, 0x5555)};
	R.Status = Mixer->Process({Frames, R.Samples.data()}, R.Count, nullptr);
	SND_fn_vReleaseTool(Mixer);
	return R;
}
} // namespace

// The third input tells one final clamp from a clamp after each add. 30000 + 30000 is 60000 and is
// cut to 32767 for a pair; with -30000 added the 32-bit sum comes back to 30000, where an earlier
// clamp would have left 32767 - 30000 = 2767.
TEST_F(SndDecoderTest, MixerSaturatesPairsAndClampsManyOnce)
{
	ScriptedInput A(30000, 8, 0), B(30000, 8, 0), C(-30000, 8, 0), Low(-30000, 8, 0), Low2(-20000, 8, 0);
	MixResult Pair = Mix({&A, &B}, 8);
	EXPECT_EQ(Pair.Status, SND_TOOL_DATA);
	EXPECT_EQ(Pair.Samples[0], 32767);
	EXPECT_EQ(Mix({&Low, &Low2}, 8).Samples[5], -32768);
	// No clamping between the three: 30000 + 30000 - 30000.
	EXPECT_EQ(Mix({&A, &B, &C}, 8).Samples[3], 30000);
	ScriptedInput D(30000, 8, 0);
	EXPECT_EQ(Mix({&A, &B, &D}, 8).Samples[0], 32767);
	EXPECT_EQ(Mix({&Low, &Low2, &C}, 8).Samples[0], -32768);
	// The saturating pair: clamped after each add, so the order counts.
	ScriptedInput E(-30000, 8, 0);
	EXPECT_EQ(Mix({&A, &B, &E}, 8).Samples[0], 30000);
}

TEST_F(SndDecoderTest, MixerStatusFolding)
{
	// Statuses are listed in connection order with the one status the mixer has to answer.
	// Mirrored rows such as {2, 0} and {0, 2} show that the order does not matter there, {5, -1}
	// that -1 wins over 5, and {8, 0} giving 5 that the answer need not be one of the inputs' own
	// values.
	struct Case
	{
		std::vector<int32_t> Statuses;
		int32_t Expected;
	} Cases[] = {
		{{2, 2}, 2}, {{2, 1}, 0}, {{1, 2}, 0}, {{2, 0}, 0}, {{0, 2}, 0}, {{3, 0}, 0}, {{0, 3}, 0}, {{3, 3}, 3},
		{{0, 5}, 5}, {{5, 0}, 5}, {{5, -1}, -1}, {{2, 4}, 4}, {{0, 4}, 0}, {{7, 2}, 4}, {{8, 3}, 3}, {{8, 0}, 5}, {{1, 6}, 0},
		{{2, 2, 2}, 2}, {{3, 3, 3}, 3}, {{0, 2, 6}, 0},
	};
	for (const Case& C : Cases)
	{
		// The inputs are held by pointer so that their addresses stay put while the vector grows;
		// Pointers borrows them for Mix.
		std::vector<std::unique_ptr<ScriptedInput>> Inputs;
		std::vector<ScriptedInput*> Pointers;
		for (int32_t S : C.Statuses)
		{
			Inputs.emplace_back(new ScriptedInput(100, 4, S));
			Pointers.push_back(Inputs.back().get());
		}
		EXPECT_EQ(Mix(Pointers, 4).Status, C.Expected) << ::testing::PrintToString(C.Statuses);
	}
	// With one input the status is passed on as folded.
	ScriptedInput Near(1, 4, 5);
	EXPECT_EQ(Mix({&Near}, 4).Status, 5);
}

// One mixer is used from start to end, so each step depends on the connections the earlier steps
// left behind.
TEST_F(SndDecoderTest, MixerEdgeCases)
{
	CTool* Mixer = nullptr;
	ASSERT_EQ(CreateMixerTool(&Mixer, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100}), 0);
	std::vector<int16_t> Out(16, 0x1234);
	uint32_t Count = 0;
	// Without inputs the mixer claims all 8 frames as silence and leaves the buffer alone, so a
	// caller must go by the status and not by the buffer's contents.
	EXPECT_EQ(Mixer->Process({8, Out.data()}, Count, nullptr), SND_TOOL_SILENCE);
	EXPECT_EQ(Count, 8u);
	EXPECT_EQ(Out[0], 0x1234); // nothing written

	ScriptedInput Short(700, 3, 0), Silent(900, 8, 3), Other(100, 8, 0);
	const int32_t First = Mixer->ConnectInput(&Short);
	EXPECT_EQ(First, 1);
	EXPECT_EQ(Mixer->ConnectInput(&Silent), 2);
	// A silent input neither changes the data nor turns the answer into silence.
	EXPECT_EQ(Mixer->Process({8, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	// The silent input claimed 8 frames, yet the count is the 3 that carry data. Three stereo
	// frames fill samples 0 to 5, which makes Out[6] the first of the tail.
	EXPECT_EQ(Count, 3u);
	EXPECT_EQ(Out[5], 700);
	EXPECT_EQ(Out[6], 0); // tail zeroed
	// Disconnecting back to one input copies it through.
	EXPECT_EQ(Mixer->DisconnectInput(2), 1);
	EXPECT_EQ(Mixer->DisconnectInput(2), 0);
	EXPECT_EQ(Mixer->ReplaceInput(&Other, First), 1);
	EXPECT_EQ(Mixer->Process({8, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 8u);
	EXPECT_EQ(Out[15], 100);
	// An input of another channel count is accepted but every pull fails.
	ScriptedInput Mono(1, 8, 0, 1);
	EXPECT_GE(Mixer->ConnectInput(&Mono), 1);
	// One failing input fails the whole block, although Other is still connected and has data.
	EXPECT_EQ(Mixer->Process({8, Out.data()}, Count, nullptr), SND_TOOL_ERROR);
	SND_fn_vReleaseTool(Mixer);
	EXPECT_EQ(Mixer, nullptr);
	SND_fn_vReleaseTool(Mixer); // twice is harmless
}

namespace
{
// A hand-made IMA file: header, ten raw frames, codes, optional trailing sample.
std::vector<uint8_t> ImaFile(bool Stereo, const std::vector<uint8_t>& Codes, bool Trailing, int16_t TrailingSample = 0)
{
	std::vector<uint8_t> F(SND_C_IMA_HEADER_BYTES, 0);
	F[0] = 5;
	F[12] = Stereo ? 1 : 0;
	F[16] = 100; // left predictor 100
	F[18] = 0;   // step index 0 (step 7)
	F[20] = 0x18;
	F[21] = 0xFC; // right predictor -1000
	F[22] = 10;   // step 19
	F[24] = Trailing ? 1 : 0;
	F[26] = static_cast<uint8_t>(TrailingSample & 0xFF);
	F[27] = static_cast<uint8_t>((TrailingSample >> 8) & 0xFF);
	const int Channels = Stereo ? 2 : 1;
	// The ramp runs from -50 to 40 in mono and to 140 in stereo, left and right alternating. It
	// does not lead into the header's predictor of 100, so a decoder that went on from the last
	// raw sample would give other values.
	for (int i = 0; i < 10 * Channels; ++i)
	{
		const int16_t S = static_cast<int16_t>(i * 10 - 50);
		F.push_back(static_cast<uint8_t>(S & 0xFF));
		F.push_back(static_cast<uint8_t>((S >> 8) & 0xFF));
	}
	F.insert(F.end(), Codes.begin(), Codes.end());
	return F;
}

// Wires the file bytes, a memory source, its owner resource and a decoder together. The destructor
// body releases the decoder before the members are destroyed, so the source outlives the decoder
// that reads it.
struct ImaRig
{
	SMemory Source;
	CTool* Decoder = nullptr;
	SndResource Owner{};

	// A pointer and a size are all that is taken from File here, so the tests hold the vector in a
	// named variable that lives longer than the rig.
	ImaRig(const std::vector<uint8_t>& File, uint32_t Channels)
	{
		Owner.EditorId = 0x77;
		Source.OpenOwned({0, File.data(), 0, 0, static_cast<uint32_t>(File.size()), 0}, &Owner);
		EXPECT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, Channels, 22050}, SND_DECODER_IMA_ADPCM, &Owner), 0);
		EXPECT_EQ(Decoder->ConnectInput(&Source), 0);
	}
	~ImaRig() { SND_fn_vReleaseTool(Decoder); }

	int32_t Pull(uint32_t Frames, std::vector<int16_t>& Out, uint32_t& Count)
	{
		Out.assign(Frames * Decoder->m_Format.Channels, 0x7A7A);
		return Decoder->Process({Frames, Out.data()}, Count, nullptr);
	}
};
} // namespace

// The difference is step * (2 * code + 1) >> 3 for the low three bits, and bit 3 subtracts it.
// Each call also moves the index in the channel passed in, so the order of calls matters.
TEST_F(SndDecoderTest, ImaNibbleArithmetic)
{
	SndImaChannel C = {0, 0};
	EXPECT_EQ(SND_fn_wImaDecodeNibble(C, 0x7), 13); // (7 * 15) >> 3
	EXPECT_EQ(C.Index, 8);
	EXPECT_EQ(SND_fn_wImaDecodeNibble(C, 0xF), 13 - ((16 * 15) >> 3));
	SndImaChannel Top = {32760, 88};
	EXPECT_EQ(SND_fn_wImaDecodeNibble(Top, 0x7), 32767);
	EXPECT_EQ(Top.Index, 88);
	SndImaChannel Bottom = {-32760, 0};
	// Code 0 with the sign bit at step 7 subtracts 7 >> 3 = 0, and the index stays at 0 instead of
	// going to -1.
	EXPECT_EQ(SND_fn_wImaDecodeNibble(Bottom, 0x8), -32760);
	EXPECT_EQ(Bottom.Index, 0);
}

// The pulls cut the file after its raw frames, in the middle of a code byte and at its end, so
// state has to carry over between calls. The high half of a code byte is decoded first.
TEST_F(SndDecoderTest, ImaMonoFileDecodesToKnownSamples)
{
	// Codes 0x70: +13 then a zero code (step 16 after index 8: diff 2).
	const std::vector<uint8_t> File = ImaFile(false, {0x70, 0x1F}, true, -1234);
	ImaRig Rig(File, 1);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(10, Out, Count), SND_TOOL_DATA);
	ASSERT_EQ(Count, 10u);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(Out[i], i * 10 - 50);
	// One frame: one byte decoded, its second sample kept for the next call.
	EXPECT_EQ(Rig.Pull(1, Out, Count), SND_TOOL_DATA);
	ASSERT_EQ(Count, 1u);
	// The first code starts from the header's predictor 100, not from the last raw sample 40.
	EXPECT_EQ(Out[0], 113);
	// Index 8 -> step 16; code 0 gives +2; then 0x1 at index 7 (step 14): +5; 0xF at index 6... (step 13 after -1)
	EXPECT_EQ(Rig.Pull(8, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 4u);
	EXPECT_EQ(Out[0], 115);
	// Code 1 at step 14 adds 14 * 3 >> 3 = 5 and gives 120; 0xF at step 13 then subtracts 13 * 15
	// >> 3 = 24 and gives 96.
	SndImaChannel Check = {115, 7};
	const int16_t Third = SND_fn_wImaDecodeNibble(Check, 0x1);
	const int16_t Fourth = SND_fn_wImaDecodeNibble(Check, 0xF);
	EXPECT_EQ(Out[1], Third);
	EXPECT_EQ(Out[2], Fourth);
	EXPECT_EQ(Out[3], -1234); // the trailing sample
	EXPECT_EQ(Rig.Decoder->GetPosition(), SND_C_REAL_FINISHED);
	EXPECT_EQ(Rig.Pull(8, Out, Count), SND_TOOL_FINISHED);
}

// Ten raw frames and two coded ones fill the request of 12 exactly. The decoder has to stay
// running, since finishing here would lose the trailing sample.
TEST_F(SndDecoderTest, ImaTrailingSampleThatDoesNotFitComesNextCall)
{
	const std::vector<uint8_t> File = ImaFile(false, {0x70}, true, 999);
	ImaRig Rig(File, 1);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(12, Out, Count), SND_TOOL_DATA);
	EXPECT_EQ(Count, 12u);
	EXPECT_EQ(Rig.Decoder->GetState(), SND_TOOL_RUNNING);
	EXPECT_EQ(Rig.Pull(4, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 1u);
	EXPECT_EQ(Out[0], 999);
}

// In stereo one code byte makes one frame, the high half for the left and the low half for the
// right, so this file holds 10 + 1 frames.
TEST_F(SndDecoderTest, ImaShorterThanOneRequestKeepsHeaderAndRawFrames)
{
	const std::vector<uint8_t> File = ImaFile(true, {0x70}, false);
	ImaRig Rig(File, 2);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(100, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 11u);
	EXPECT_EQ(Out[0], -50);
	EXPECT_EQ(Out[19], 140);
	EXPECT_EQ(Out[20], 113);          // left: 100 + 13
	EXPECT_EQ(Out[21], -1000 + 2);   // right: step 19, code 0 -> 19 >> 3
}

TEST_F(SndDecoderTest, HostileImaFilesAreRefused)
{
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	std::vector<uint8_t> Old = ImaFile(false, {0x11}, false);
	Old[0] = 4;
	{
		ImaRig Rig(Old, 1);
		EXPECT_EQ(Rig.Pull(20, Out, Count), SND_TOOL_ERROR);
		EXPECT_EQ(Rig.Decoder->GetState(), SND_TOOL_STATE_FINISHED);
	}
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x77)."), 1);
	{
		const std::vector<uint8_t> StereoFile = ImaFile(true, {0x11}, false);
		ImaRig Rig(StereoFile, 1);
		EXPECT_EQ(Rig.Pull(20, Out, Count), SND_TOOL_ERROR);
	}
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x77)."), 1);
	{
		std::vector<uint8_t> Truncated = ImaFile(false, {}, false);
		// Cuts the file inside the header, whose fields reach byte 27.
		Truncated.resize(20);
		ImaRig Rig(Truncated, 1);
		EXPECT_EQ(Rig.Pull(20, Out, Count), SND_TOOL_ERROR);
	}
	{
		// A step index far past the table is brought into it.
		std::vector<uint8_t> Wild = ImaFile(false, {0x77, 0x77}, false);
		Wild[18] = 250;
		ImaRig Rig(Wild, 1);
		EXPECT_EQ(Rig.Pull(14, Out, Count), SND_TOOL_SEGMENT_END);
		EXPECT_EQ(Count, 14u);
		// At the table's last step, 32767, code 7 adds 61438 to the predictor 100, so the first
		// decoded sample is already clamped.
		EXPECT_EQ(Out[10], 32767);
	}
	CTool* None = nullptr;
	EXPECT_EQ(Create_TDecoder(&None, {1, 16, 2, 44100}, 0, nullptr), -1);
	EXPECT_EQ(Create_TDecoder(&None, {1, 16, 2, 44100}, 5, nullptr), -1);
	EXPECT_EQ(CountReports(SND_ERR_RESOURCE_TYPE, "Create_TDecoder : Invalid decoder type"), 2);
	EXPECT_EQ(None, nullptr);
}

TEST_F(SndDecoderTest, PcmDecoderPassesWholeFramesAndSeeksInBytes)
{
	std::vector<int16_t> Pcm = {1, 2, 3, 4, 5};
	SMemory Source;
	// Nine of the ten bytes are handed over: four whole frames, and the ninth byte is dropped
	// instead of becoming part of a fifth sample.
	Source.OpenOwned({0, Pcm.data(), 0, 0, 9, 0}, nullptr); // an odd byte at the end
	CTool* Decoder = nullptr;
	ASSERT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, 1, 22050}, SND_DECODER_PCM, nullptr), 0);
	ASSERT_EQ(Decoder->ConnectInput(&Source), 0);
	std::vector<int16_t> Out(8, 0);
	uint32_t Count = 0;
	EXPECT_EQ(Decoder->Process({8, Out.data()}, Count, nullptr), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Count, 4u);
	EXPECT_EQ(Out[3], 4);
	SND_fn_vReleaseTool(Decoder);

	std::vector<uint8_t> Big(200000, 0);
	SMemory Long;
	Long.OpenOwned({0, Big.data(), 0, 0, static_cast<uint32_t>(Big.size()), 0}, nullptr);
	ASSERT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, 2, 22050}, SND_DECODER_PCM, nullptr), 0);
	ASSERT_EQ(Decoder->ConnectInput(&Long), 0);
	// 1.5 s * 22050 frames * 4 bytes is 132300, which lies within the 200000 bytes.
	Decoder->SetPosition(R(1.5));
	EXPECT_EQ(Long.GetPosByte(), 132300);
	EXPECT_EQ(Decoder->GetPosition(), R(1.5));
	SND_fn_vReleaseTool(Decoder);
}

namespace
{
// A voice of changing samples within +-Volume, answering at most Frames frames.
class TableInput : public CTool
{
public:
	// The samples depend on Seed and Volume alone, so a failure can be repeated. The modulo runs
	// before the multiplication: it gives 0 to Volume, and the low bit then picks the sign.
	TableInput(uint32_t Seed, int32_t Volume, uint32_t Frames) : Frames(Frames)
	{
		m_Format = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100};
		uint32_t State = Seed * 2654435761u + 1;
		for (int16_t& S : Samples)
		{
			State = State * 1664525u + 1013904223u;
			S = static_cast<int16_t>(static_cast<int32_t>(State >> 16) % (Volume + 1) * ((State & 1) ? 1 : -1));
		}
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = Request.Count < Frames ? Request.Count : Frames;
		for (uint32_t i = 0; i < Out * 2; ++i)
			static_cast<int16_t*>(Request.Buffer)[i] = Samples[i % Samples.size()];
		return SND_TOOL_DATA;
	}
	// Wraps around the table just as Process does, so PlainMix reads exactly what the mixer was
	// given.
	int16_t Sample(uint32_t i) const { return Samples[i % Samples.size()]; }
	uint32_t Frames;
	std::array<int16_t, 1031> Samples{};
};

int16_t Clamp16(int32_t V) { return static_cast<int16_t>(V > 32767 ? 32767 : (V < -32768 ? -32768 : V)); }

// The mixer's rules in the plainest form: one voice is copied, two are added
// with saturation, more are summed in 32 bits and clamped once; past the
// longest voice the block is zero.
std::vector<int16_t> PlainMix(const std::vector<std::unique_ptr<TableInput>>& Voices, uint32_t Frames, uint32_t& Count)
{
	Count = 0;
	for (const auto& V : Voices)
		Count = std::max(Count, std::min(V->Frames, Frames));
	std::vector<int16_t> Out(Frames * 2, 0);
	for (uint32_t i = 0; i < Count * 2; ++i)
	{
		int32_t Sum = 0;
		bool First = true;
		for (const auto& V : Voices)
		{
			// An ended voice is skipped before First is cleared, so the remaining voice of a pair
			// is taken as it is.
			if (i >= std::min(V->Frames, Frames) * 2)
				continue;
			if (Voices.size() == 2)
				Sum = First ? V->Sample(i) : Clamp16(Sum + V->Sample(i));
			else
				Sum += V->Sample(i);
			First = false;
		}
		Out[i] = Clamp16(Sum);
	}
	return Out;
}
} // namespace

TEST_F(SndDecoderTest, MixerMatchesThePlainLoopBitForBit)
{
	struct Case
	{
		uint32_t Voices;
		int32_t Volume;
		uint32_t Frames;
		uint32_t ShortEvery; // every n-th voice stops early; 0 for none
	} Cases[] = {
		{1, 32767, 441, 0}, {2, 32767, 441, 0}, {2, 20000, 37, 2}, {3, 12000, 441, 0}, {3, 32767, 441, 3},
		{5, 32767, 1, 0},	{8, 4000, 257, 2},	{17, 32767, 441, 4}, {64, 1000, 441, 0}, {64, 32767, 441, 5},
		{64, 32767, 3, 7},	{64, 600, 1024, 3},
	};
	for (const Case& C : Cases)
	{
		std::vector<std::unique_ptr<TableInput>> Voices;
		CTool* Mixer = nullptr;
		ASSERT_EQ(CreateMixerTool(&Mixer, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100}), 0);
		for (uint32_t v = 0; v < C.Voices; ++v)
		{
			const bool Short = C.ShortEvery && v % C.ShortEvery == 1;
			// With 441 frames voice 1 stops after 147 + 1 = 148. With 3 frames a short voice can
			// come out longer than the block, such as 1 + 3 = 4 for voice 8, which the cap on the
			// request absorbs.
			Voices.emplace_back(new TableInput(v, C.Volume, Short ? C.Frames / 3 + v % 5 : C.Frames));
			ASSERT_GE(Mixer->ConnectInput(Voices.back().get()), 1);
		}
		const std::string Label = ::testing::PrintToString(std::vector<uint32_t>{C.Voices, uint32_t(C.Volume), C.Frames, C.ShortEvery});
		// Twice: the second block reuses the grown scratch and accumulator.
		for (int Round = 0; Round < 2; ++Round)
		{
			std::vector<int16_t> Out(C.Frames * 2, 0x5555);
			uint32_t Count = 0, Expected = 0;
			EXPECT_EQ(Mixer->Process({C.Frames, Out.data()}, Count, nullptr), SND_TOOL_DATA) << Label;
			const std::vector<int16_t> Plain = PlainMix(Voices, C.Frames, Expected);
			EXPECT_EQ(Count, Expected) << Label;
			// The whole buffer is compared, including the tail past Count, which has to be zero
			// and not 0x5555.
			EXPECT_EQ(Out, Plain) << Label;
		}
		SND_fn_vReleaseTool(Mixer);
	}
}
