#include "SMemory.h"
#include "SndTestSupport.h"
#include "TAdpcm.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class SndOldAdpcmTest : public SndTest
{
};

struct AdpcmHeader
{
	uint32_t Blocks = 1, LastSamples = 4, BlockSamples = 4, Refresh = 1, Joint = 0, Bits = 6, Mode = 0, Channels = 1;
	uint32_t Version = SND_C_ADPCM_VERSION;
};

// A channel's state record: scale, newest difference, newest sample, the rest 0.
std::vector<int32_t> AdpcmRecord(int32_t Scale, int32_t Diff, int32_t Sample)
{
	std::vector<int32_t> R(13, 0);
	R[0] = Scale;
	R[1] = Diff;
	R[2] = Sample;
	return R;
}

void AdpcmPut32(std::vector<uint8_t>& F, uint32_t V)
{
	for (int i = 0; i < 4; ++i)
		F.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// Packs codes the way the encoder lays them out: most significant bits
// first; 6-bit codes run across 32-bit words, 4-bit codes fill 64-bit values
// whose first little-endian word is the high half.
std::vector<uint8_t> AdpcmPack(const std::vector<uint8_t>& Codes, uint32_t Bits)
{
	std::vector<bool> Stream;
	for (uint8_t C : Codes)
		for (int b = static_cast<int>(Bits) - 1; b >= 0; --b)
			Stream.push_back((C >> b) & 1);
	const size_t Bytes = Codes.size() * Bits / 8 + 1;
	const size_t Unit = Bits == 4 ? 64 : 32;
	Stream.resize((Bytes * 8 + Unit - 1) / Unit * Unit, false);
	std::vector<uint8_t> Out;
	for (size_t w = 0; w < Stream.size() / 32; ++w)
	{
		uint32_t V = 0;
		for (size_t b = 0; b < 32; ++b)
			V = (V << 1) | Stream[32 * w + b];
		AdpcmPut32(Out, V);
	}
	Out.resize(Bytes);
	return Out;
}

// Groups[g] holds the records of group g; Blocks[k] the codes of block k.
std::vector<uint8_t> AdpcmFile(const AdpcmHeader& H, const std::vector<std::vector<int32_t>>& Records,
	const std::vector<std::vector<uint8_t>>& Blocks)
{
	std::vector<uint8_t> F(8, 0xEE);
	const uint32_t Words[12] = {H.Version, 0x100000, H.Blocks, H.LastSamples, H.BlockSamples, H.Refresh, 0, H.Joint, 0,
		H.Bits, H.Mode, H.Channels};
	for (uint32_t W : Words)
		AdpcmPut32(F, W);
	size_t NextRecord = 0;
	for (size_t k = 0; k < Blocks.size(); ++k)
	{
		if (H.Refresh == 0 ? k == 0 : k % H.Refresh == 0)
			for (uint32_t c = 0; c < H.Channels; ++c)
				for (int32_t W : Records.at(NextRecord++))
					AdpcmPut32(F, static_cast<uint32_t>(W));
		const std::vector<uint8_t> B = AdpcmPack(Blocks[k], H.Bits);
		F.insert(F.end(), B.begin(), B.end());
	}
	return F;
}

// Keeps its own copy of the file: the memory source reads it in place.
struct AdpcmRig
{
	std::vector<uint8_t> Data;
	SMemory Source;
	CTool* Decoder = nullptr;
	SndResource Owner{};

	AdpcmRig(const std::vector<uint8_t>& Given, uint32_t Channels) : Data(Given)
	{
		Owner.EditorId = 0x42;
		Source.OpenOwned({0, Data.data(), 0, 0, static_cast<uint32_t>(Data.size()), 0}, &Owner);
		EXPECT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, Channels, 22050}, SND_DECODER_OLD_ADPCM, &Owner), 0);
		EXPECT_EQ(Decoder->ConnectInput(&Source), 0);
	}
	~AdpcmRig() { SND_fn_vReleaseTool(Decoder); }

	int32_t Pull(uint32_t Frames, std::vector<int16_t>& Out, uint32_t& Count)
	{
		Out.assign(Frames * Decoder->m_Format.Channels, 0x7A7A);
		return Decoder->Process({Frames, Out.data()}, Count, nullptr);
	}
};
} // namespace

TEST_F(SndOldAdpcmTest, StepsOfBothPredictorsGiveKnownSamples)
{
	// Worked by hand from the tables: code 63 has magnitude 32, brought to
	// the last entry; negative differences round down (-44576 >> 10 = -44).
	const struct
	{
		SndAdpcm6State Before;
		uint32_t Code;
		int16_t Out;
		SndAdpcm6State After;
	} Six[] = {
		{{271, 0, 0}, 31, 0, {271, 0, 0}},
		{{271, 0, 0}, 63, 43, {271, 43, 43}},
		{{271, 43, 43}, 0, 42, {271, -44, 42}},
		{{271, 0, 0}, 40, 5, {280, 5, 5}},
		{{2560, 0, 0x7FFFFFFF}, 63, 21343, {2460, 21344, static_cast<int32_t>(0x8000535Fu)}},
	};
	for (const auto& C : Six)
	{
		SCOPED_TRACE(C.Code);
		SndAdpcm6State S = C.Before;
		EXPECT_EQ(SND_fn_wAdpcmDecode6(S, C.Code), C.Out);
		EXPECT_EQ(S.Scale, C.After.Scale);
		EXPECT_EQ(S.PrevDiff, C.After.PrevDiff);
		EXPECT_EQ(S.PrevSample, C.After.PrevSample);
	}

	SndAdpcm4State S = {};
	S.Scale = 271;
	// Code 15 (magnitude 8, the last entry): d = 1121, T[12] << 4 >> 10 = 20.
	EXPECT_EQ(SND_fn_wAdpcmDecode4(S, 15), 20);
	EXPECT_EQ(S.Scale, 821);
	EXPECT_EQ(S.A1, 12);
	EXPECT_EQ(S.A2, 7);
	for (int32_t B : S.B)
		EXPECT_EQ(B, 8);
	EXPECT_EQ(S.Q[0], 20);
	EXPECT_EQ(S.S1, 20);
	EXPECT_EQ(S.P1, 20);
	// Code 7: no difference and no prediction yet, so the poles decay.
	EXPECT_EQ(SND_fn_wAdpcmDecode4(S, 7), 0);
	EXPECT_EQ(S.Scale, 782);
	EXPECT_EQ(S.A1, 11);
	EXPECT_EQ(S.A2, 6);
	for (int32_t B : S.B)
		EXPECT_EQ(B, 15);
	EXPECT_EQ(S.Q[1], 20);
	EXPECT_EQ(S.S2, 20);
	EXPECT_EQ(S.P2, 20);
}

TEST_F(SndOldAdpcmTest, CodesUnpackMostSignificantFirst)
{
	const uint8_t Four[9] = {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89, 0};
	uint8_t Codes[16] = {};
	SND_fn_vAdpcmUnpack(Four, 9, 16, true, Codes);
	for (uint8_t i = 0; i < 16; ++i)
		EXPECT_EQ(Codes[i], i);
	// The sixth 6-bit code straddles the first two words.
	const uint8_t Six[8] = {0x14, 0xC4, 0x20, 0x04, 0x00, 0x00, 0x00, 0x60};
	uint8_t Got[6] = {};
	SND_fn_vAdpcmUnpack(Six, 8, 6, false, Got);
	for (uint8_t i = 0; i < 6; ++i)
		EXPECT_EQ(Got[i], i + 1);
	// Bits past the block read as 0: a block of 5 bytes ends before the
	// second word's high byte.
	SND_fn_vAdpcmUnpack(Six, 5, 6, false, Got);
	EXPECT_EQ(Got[4], 5);
	EXPECT_EQ(Got[5], 0);
}

TEST_F(SndOldAdpcmTest, MonoBlocksDecodeToTheWorkedSamples)
{
	AdpcmHeader H;
	H.Blocks = 2;
	H.Refresh = 2;
	H.BlockSamples = H.LastSamples = 16;
	std::vector<uint8_t> First(16, 31);
	First[0] = 63;
	First[1] = 0;
	First[3] = 40;
	const std::vector<uint8_t> F = AdpcmFile(H, {AdpcmRecord(271, 0, 0)}, {First, std::vector<uint8_t>(16, 31)});
	AdpcmRig Rig(F, 1);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	// Three now, the rest of the block waits for the next call.
	EXPECT_EQ(Rig.Pull(3, Out, Count), SND_TOOL_DATA);
	ASSERT_EQ(Count, 3u);
	EXPECT_EQ(Out[0], 43);
	EXPECT_EQ(Out[1], 42);
	EXPECT_EQ(Out[2], -2);
	EXPECT_EQ(Rig.Pull(64, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 29u);
	EXPECT_EQ(Out[0], 3);
	// Code 31 adds the previous difference (5) once, then nothing; the second
	// block carries on from the first's state.
	for (uint32_t i = 1; i < Count; ++i)
		EXPECT_EQ(Out[i], 8) << i;
	EXPECT_EQ(Rig.Decoder->GetState(), SND_TOOL_STATE_FINISHED);
	EXPECT_EQ(Rig.Pull(4, Out, Count), SND_TOOL_FINISHED);
	EXPECT_EQ(Count, 0u);
}

TEST_F(SndOldAdpcmTest, JointStereoFramesAreSumAndDifference)
{
	AdpcmHeader H;
	H.Channels = 2;
	H.Joint = 1;
	H.BlockSamples = H.LastSamples = 16;
	const std::vector<uint8_t> Silent(16, 31);
	AdpcmRig Rig(AdpcmFile(H, {AdpcmRecord(271, 0, 1000), AdpcmRecord(271, 0, 200)}, {Silent}), 2);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(16, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 8u);
	for (uint32_t i = 0; i < Count; ++i)
	{
		EXPECT_EQ(Out[2 * i], 1200);
		EXPECT_EQ(Out[2 * i + 1], 800);
	}
	// Sums beyond 16 bits saturate.
	AdpcmRig Loud(AdpcmFile(H, {AdpcmRecord(271, 0, 30000), AdpcmRecord(271, 0, -30000)}, {Silent}), 2);
	EXPECT_EQ(Loud.Pull(16, Out, Count), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Out[0], 0);
	EXPECT_EQ(Out[1], 32767);
	// Without the flag the channels come as they are.
	H.Joint = 0;
	AdpcmRig Plain(AdpcmFile(H, {AdpcmRecord(271, 0, 1000), AdpcmRecord(271, 0, 200)}, {Silent}), 2);
	EXPECT_EQ(Plain.Pull(16, Out, Count), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Out[0], 1000);
	EXPECT_EQ(Out[1], 200);
}

TEST_F(SndOldAdpcmTest, SixChannelFourBitBlocksKeepEachChannelsState)
{
	AdpcmHeader H;
	H.Channels = 6;
	H.Mode = 1;
	H.Bits = 4;
	H.BlockSamples = H.LastSamples = 48;
	std::vector<std::vector<int32_t>> Records(6, AdpcmRecord(271, 0, 0));
	// Channel 2 gets the loudest rising code twice; the others stay silent.
	std::vector<uint8_t> Codes(48, 7);
	Codes[2] = Codes[8] = 15;
	AdpcmRig Rig(AdpcmFile(H, Records, {Codes}), 6);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(8, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 8u);
	// 20 (worked above); then d = 821 + 850: T[16] << 6 >> 10 = 88, with no
	// prediction yet (12 x 20 >> 10 = 0).
	for (int i = 0; i < 48; ++i)
		EXPECT_EQ(Out[i], i == 2 ? 20 : (i == 8 ? 88 : (i % 6 == 2 ? Out[i] : 0))) << i;
}

TEST_F(SndOldAdpcmTest, ASeekStartsFromTheGroupsRecordsAndSkipsToTheTarget)
{
	AdpcmHeader H;
	H.Blocks = 4;
	H.Refresh = 2;
	H.BlockSamples = H.LastSamples = 16;
	std::vector<std::vector<uint8_t>> Blocks(4, std::vector<uint8_t>(16));
	for (size_t k = 0; k < 4; ++k)
		for (size_t i = 0; i < 16; ++i)
			Blocks[k][i] = static_cast<uint8_t>((k * 29 + i * 13 + 7) % 64);
	const std::vector<uint8_t> F = AdpcmFile(H, {AdpcmRecord(271, 0, 0), AdpcmRecord(300, 7, 5000)}, Blocks);
	std::vector<int16_t> Whole;
	{
		AdpcmRig Rig(F, 1);
		uint32_t Count = 0;
		EXPECT_EQ(Rig.Pull(100, Whole, Count), SND_TOOL_SEGMENT_END);
		ASSERT_EQ(Count, 64u);
	}
	// Group 1 starts again from its own records, not from where group 0 ended.
	SndAdpcm6State G1 = {300, 7, 5000};
	EXPECT_EQ(Whole[32], SND_fn_wAdpcmDecode6(G1, Blocks[2][0]));

	AdpcmRig Rig(F, 1);
	std::vector<int16_t> Out;
	uint32_t Count = 0;
	EXPECT_EQ(Rig.Pull(3, Out, Count), SND_TOOL_DATA);
	// Frame 53 lies in block 3, the second block of group 1.
	const SndReal Seconds = static_cast<SndReal>((53ll << 16) / 22050 + 1);
	const uint32_t Target = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(Seconds, 22050));
	ASSERT_EQ(Target, 53u);
	Rig.Decoder->SetPosition(Seconds);
	EXPECT_EQ(Rig.Decoder->GetPosition(), SND_fn_rDivRealRealSnd(53, 22050));
	EXPECT_EQ(Rig.Pull(100, Out, Count), SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Count, 11u);
	for (uint32_t i = 0; i < Count; ++i)
		EXPECT_EQ(Out[i], Whole[Target + i]) << i;
	// A seek past the end plays nothing more.
	Rig.Decoder->ResetState();
	Rig.Decoder->SetPosition(static_cast<SndReal>(1 << 16));
	EXPECT_EQ(Rig.Pull(100, Out, Count), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Count, 0u);
}

TEST_F(SndOldAdpcmTest, HostileHeadersAreRefused)
{
	const std::string TooOld = "ADPCM file used by ResId 42 (file=unknown) is too old.\n\n Please recompress the original wave file with Sonivex";
	const std::string Incoherent = "ADPCM header used by ResId 42 is not coherent";
	const struct
	{
		const char* Name;
		AdpcmHeader H;
		uint32_t FormatChannels;
		int32_t Status;
		int32_t Kind;
		std::string Text;
	} Cases[] = {
		{"three channels", {1, 6, 6, 1, 0, 6, 0, 3}, 1, SND_TOOL_ERROR, SND_ERR_FATAL,
			"Adpcm allows only sound files with 1, 2, 4 and 6 channels"},
		{"six joint", {1, 12, 12, 1, 1, 4, 1, 6}, 6, SND_TOOL_ERROR, SND_ERR_FATAL,
			"Only adpcm 4 Bits Separate work with sounds having more than 2 channels"},
		{"four in 6-bit mode", {1, 4, 4, 1, 0, 6, 0, 4}, 4, SND_TOOL_ERROR, SND_ERR_FATAL,
			"Only adpcm 4 Bits Separate work with sounds having more than 2 channels"},
		{"old version", {1, 4, 4, 1, 0, 6, 0, 1, 7}, 1, SND_TOOL_FINISHED, SND_ERR_READ_FILE, TooOld},
		{"no samples per block", {1, 0, 0, 1, 0, 6, 0, 1}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"no refresh", {1, 4, 4, 0, 0, 6, 0, 1}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"more channels than the voice", {1, 4, 4, 1, 0, 6, 0, 2}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"4-bit codes in 6-bit mode", {1, 4, 4, 1, 0, 4, 0, 1}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"last block larger", {2, 8, 4, 1, 0, 6, 0, 1}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"huge blocks", {1, 1u << 30, 1u << 30, 1, 0, 6, 0, 1}, 1, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
		{"odd samples of two channels", {1, 3, 3, 1, 0, 6, 0, 2}, 2, SND_TOOL_ERROR, SND_ERR_READ_FILE, Incoherent},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		std::vector<std::vector<int32_t>> Records(C.H.Channels, AdpcmRecord(271, 0, 0));
		AdpcmRig Rig(AdpcmFile(C.H, Records, {std::vector<uint8_t>(4, 31)}), C.FormatChannels);
		std::vector<int16_t> Out;
		uint32_t Count = 7;
		EXPECT_EQ(Rig.Pull(8, Out, Count), C.Status);
		EXPECT_EQ(Count, 0u);
		EXPECT_EQ(Rig.Decoder->GetState(), SND_TOOL_STATE_FINISHED);
		EXPECT_EQ(CountReports(C.Kind, C.Text.c_str()), 1);
		for (int16_t S : Out)
			EXPECT_EQ(S, 0x7A7A);
	}
	{
		// A header cut short.
		std::vector<uint8_t> Cut = AdpcmFile(AdpcmHeader{}, {AdpcmRecord(271, 0, 0)}, {{31}});
		Cut.resize(30);
		AdpcmRig Rig(Cut, 1);
		std::vector<int16_t> Out;
		uint32_t Count = 0;
		EXPECT_EQ(Rig.Pull(8, Out, Count), SND_TOOL_ERROR);
	}
	{
		// A state record with a wild scale decodes within the tables.
		const std::vector<uint8_t> Wild = AdpcmFile(AdpcmHeader{}, {AdpcmRecord(0x7FFFFFFF, 0, 0)}, {{63, 63, 0, 0}});
		AdpcmRig Rig(Wild, 1);
		std::vector<int16_t> Out;
		uint32_t Count = 0;
		EXPECT_EQ(Rig.Pull(8, Out, Count), SND_TOOL_SEGMENT_END);
		EXPECT_EQ(Count, 4u);
	}
	CTool* Seven = nullptr;
	EXPECT_EQ(Create_TDecoder(&Seven, {SND_FORMAT_PCM_FRAMES, 16, 7, 22050}, SND_DECODER_OLD_ADPCM, nullptr), -1);
	EXPECT_EQ(Seven, nullptr);
}

namespace
{
// The 6-bit step as the format describes it, written apart from the decoder:
// magnitudes beyond the tables' last entry are brought to it.
struct AdpcmRef6
{
	int32_t Scale, Diff, Sample;

	int16_t Step(uint32_t Code)
	{
		static const int32_t A6[32] = {-100000000, -369, -245, -133, -33, 56, 135, 207, 275, 338, 395, 448, 499, 548, 593, 635,
			676, 717, 755, 791, 825, 858, 889, 919, 948, 975, 1003, 1029, 1054, 1078, 1103, 1132};
		static const int32_t B6[32] = {1800, 1800, 1800, 2048, 3072, 4096, 5000, 5056, 5184, 5240, 6144, 6880, 9624, 12880, 14952,
			18040, 20480, 22920, 25600, 28040, 32560, 35840, 40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0};
		static const int32_t T[33] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251, 1278, 1306, 1334, 1363,
			1393, 1423, 1454, 1485, 1518, 1551, 1584, 1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964, 2007};
		const int32_t C = static_cast<int32_t>(Code);
		const int32_t M = std::min(C > 31 ? C - 31 : 31 - C, 31);
		const int32_t D = Scale + A6[M];
		int32_t Q = 0;
		if (D >= 256)
		{
			const int64_t Table = C >= 31 ? T[(D & 255) / 8] : -T[(D & 255) / 8];
			Q = static_cast<int32_t>((Table * (int64_t(1) << (D / 256))) >> 10);
		}
		Sample = static_cast<int32_t>(static_cast<uint32_t>(Sample) + static_cast<uint32_t>(Q) + static_cast<uint32_t>(Diff));
		Diff = Q;
		Scale = std::clamp((B6[M] + 246 * Scale) >> 8, 271, 2560);
		return static_cast<int16_t>(static_cast<uint16_t>(Sample & 0xFFFF));
	}
};
} // namespace

// Stereo 6-bit blocks in groups of two behind their state records, the last
// block shorter: pulled in odd amounts, the frames equal those the format's
// step gives code by code, each channel on its own state, each group starting
// again from its records.
TEST_F(SndOldAdpcmTest, StereoBlocksInRefreshGroupsDecodeToTheStepsReference)
{
	AdpcmHeader H;
	H.Channels = 2;
	H.Blocks = 5;
	H.Refresh = 2;
	// Whole 32-bit words of codes, as the encoder lays them out.
	H.BlockSamples = 32;
	H.LastSamples = 16;
	uint32_t Seed = 0xAD9C;
	std::vector<std::vector<uint8_t>> Blocks;
	for (uint32_t k = 0; k < H.Blocks; ++k)
	{
		std::vector<uint8_t> Codes(k + 1 == H.Blocks ? H.LastSamples : H.BlockSamples);
		for (uint8_t& C : Codes)
		{
			Seed = Seed * 1664525u + 1013904223u;
			C = static_cast<uint8_t>(Seed >> 26);
		}
		Blocks.push_back(Codes);
	}
	// One record per channel for each of the three groups.
	const std::vector<std::vector<int32_t>> Records = {AdpcmRecord(271, 0, 0), AdpcmRecord(900, -40, 1200),
		AdpcmRecord(2560, 300, -20000), AdpcmRecord(271, 5, 32000), AdpcmRecord(1500, 0, 7), AdpcmRecord(600, -3, -7)};

	std::vector<int16_t> Expected;
	AdpcmRef6 States[2] = {};
	for (uint32_t k = 0; k < H.Blocks; ++k)
	{
		if (k % H.Refresh == 0)
			for (uint32_t c = 0; c < 2; ++c)
			{
				const std::vector<int32_t>& R = Records[(k / H.Refresh) * 2 + c];
				States[c] = {R[0], R[1], R[2]};
			}
		for (size_t i = 0; i < Blocks[k].size(); ++i)
			Expected.push_back(States[i % 2].Step(Blocks[k][i]));
	}
	ASSERT_EQ(Expected.size(), 144u);

	AdpcmRig Rig(AdpcmFile(H, Records, Blocks), 2);
	std::vector<int16_t> Got, Out;
	uint32_t Count = 0;
	int32_t Status = SND_TOOL_DATA;
	for (int Pulls = 0; Status == SND_TOOL_DATA && Pulls < 20; ++Pulls)
	{
		Status = Rig.Pull(7, Out, Count);
		ASSERT_LE(Count, 7u);
		Got.insert(Got.end(), Out.begin(), Out.begin() + 2 * Count);
	}
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Got.size(), Expected.size());
	for (size_t i = 0; i < Got.size(); ++i)
		EXPECT_EQ(Got[i], Expected[i]) << "sample " << i << " of channel " << i % 2;
}

namespace
{
// The 4-bit pole-zero step as the format describes it, written apart from the
// decoder: plain wide arithmetic, the term f kept within -2048..2048, and
// code 15's magnitude (one past the tables) brought to their last entry.
struct AdpcmRef4
{
	int32_t Scale, A1, A2, B[4], S1, S2, Q[4], P1, P2;

	static int32_t Sign(int64_t V) { return V < 0 ? -1 : 1; }
	static int64_t Limit(int64_t V, int64_t Low, int64_t High) { return std::min(std::max(V, Low), High); }

	int16_t Step(uint32_t Code)
	{
		static const int32_t A4[8] = {-100000000, 8, 269, 425, 545, 645, 745, 850};
		static const int32_t B4[8] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626};
		static const int32_t T[33] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251, 1278, 1306, 1334, 1363,
			1393, 1423, 1454, 1485, 1518, 1551, 1584, 1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964, 2007};
		const int64_t E1 = (int64_t{A1} * S1 + int64_t{A2} * S2) >> 10;
		const int64_t E2 = (int64_t{B[0]} * Q[0] + int64_t{B[1]} * Q[1] + int64_t{B[2]} * Q[2] + int64_t{B[3]} * Q[3]) >> 10;
		const int32_t C = static_cast<int32_t>(Code);
		const int32_t M = std::min(C >= 7 ? C - 7 : 7 - C, 7);
		const int32_t D = Scale + A4[M];
		int64_t Diff = 0;
		if (D >= 256)
			Diff = ((C >= 7 ? T[(D & 255) / 8] : -T[(D & 255) / 8]) * (int64_t(1) << (D / 256))) >> 10;
		const int16_t Out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(E1 + E2 + Diff)));
		const int64_t P = E2 + Diff;
		Scale = static_cast<int32_t>(Limit((int64_t{B4[M]} + 246 * int64_t{Scale}) >> 8, 271, 2560));
		if (P == 0)
		{
			A1 = static_cast<int32_t>((255 * int64_t{A1}) >> 8);
			A2 = static_cast<int32_t>((254 * int64_t{A2}) >> 8);
		}
		else
		{
			const int64_t Cp = Sign(P), C1 = Sign(P1), C2 = Sign(P2);
			A1 = static_cast<int32_t>((255 * int64_t{A1} + 3072 * Cp * C1) >> 8);
			const int64_t F = Limit(4 * int64_t{A1}, -2048, 2048);
			A2 = static_cast<int32_t>((127 * int64_t{A2} + Cp * (1024 * C2 - C1 * F)) >> 7);
		}
		A2 = static_cast<int32_t>(Limit(A2, -768, 768));
		A1 = static_cast<int32_t>(Limit(A1, -(960 - A2), 960 - A2));
		const int64_t G = 2048 * Sign(Diff);
		for (int i = 0; i < 4; ++i)
			B[i] = static_cast<int32_t>(Limit(255 * int64_t{B[i]} + Sign(Q[i]) * G, -32768, 32767) >> 8);
		for (int i = 3; i > 0; --i)
			Q[i] = Q[i - 1];
		Q[0] = static_cast<int32_t>(Diff);
		S2 = S1;
		S1 = Out;
		P2 = P1;
		P1 = static_cast<int32_t>(P);
		return Out;
	}
};

// A 4-bit channel record: scale, q1, s1, s2, a1, a2, b1..b4, q2..q4.
std::vector<int32_t> AdpcmRecord4(const AdpcmRef4& S)
{
	return {S.Scale, S.Q[0], S.S1, S.S2, S.A1, S.A2, S.B[0], S.B[1], S.B[2], S.B[3], S.Q[1], S.Q[2], S.Q[3]};
}
} // namespace

// Stereo 4-bit blocks in groups of two behind their state records, the last
// block shorter: the frames equal those the pole-zero step gives code by code,
// each channel on its own predictor, each group starting again from its
// records (coefficients and histories included).
TEST_F(SndOldAdpcmTest, StereoFourBitBlocksInRefreshGroupsDecodeToTheStepsReference)
{
	AdpcmHeader H;
	H.Channels = 2;
	H.Mode = 1;
	H.Bits = 4;
	H.Blocks = 5;
	H.Refresh = 2;
	// Whole 64-bit values of codes, as the encoder lays them out.
	H.BlockSamples = 32;
	H.LastSamples = 16;
	uint32_t Seed = 0x4B17;
	std::vector<std::vector<uint8_t>> Blocks;
	for (uint32_t k = 0; k < H.Blocks; ++k)
	{
		std::vector<uint8_t> Codes(k + 1 == H.Blocks ? H.LastSamples : H.BlockSamples);
		for (uint8_t& C : Codes)
		{
			Seed = Seed * 1664525u + 1013904223u;
			C = static_cast<uint8_t>(Seed >> 28);
		}
		Blocks.push_back(Codes);
	}
	// One record per channel for each of the three groups: quiet and loud
	// starts, poles and zeros already adapted, histories of both signs.
	const AdpcmRef4 Starts[6] = {
		{271, 0, 0, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, 0, 0},
		{1400, 600, -200, {40, -30, 12, -5}, 3000, 2500, {120, -80, 40, 0}, 0, 0},
		{2560, -500, 300, {-128, 127, 0, 64}, -20000, -18000, {-900, 700, -10, 5}, 0, 0},
		{900, 250, -700, {10, 10, -10, -10}, 15000, -15000, {3, -3, 3, -3}, 0, 0},
		{2000, 0, 0, {0, 0, 0, 0}, 32000, 31000, {0, 0, 0, 0}, 0, 0},
		{300, -850, 100, {127, -128, 127, -128}, -7, 7, {-1, 1, -1, 1}, 0, 0}};
	std::vector<std::vector<int32_t>> Records;
	for (const AdpcmRef4& S : Starts)
		Records.push_back(AdpcmRecord4(S));

	std::vector<int16_t> Expected;
	AdpcmRef4 States[2] = {};
	for (uint32_t k = 0; k < H.Blocks; ++k)
	{
		if (k % H.Refresh == 0)
			for (uint32_t c = 0; c < 2; ++c)
				States[c] = Starts[(k / H.Refresh) * 2 + c];
		for (size_t i = 0; i < Blocks[k].size(); ++i)
			Expected.push_back(States[i % 2].Step(Blocks[k][i]));
	}
	ASSERT_EQ(Expected.size(), 144u);

	AdpcmRig Rig(AdpcmFile(H, Records, Blocks), 2);
	std::vector<int16_t> Got, Out;
	uint32_t Count = 0;
	int32_t Status = SND_TOOL_DATA;
	for (int Pulls = 0; Status == SND_TOOL_DATA && Pulls < 20; ++Pulls)
	{
		Status = Rig.Pull(5, Out, Count);
		ASSERT_LE(Count, 5u);
		Got.insert(Got.end(), Out.begin(), Out.begin() + 2 * Count);
	}
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	ASSERT_EQ(Got.size(), Expected.size());
	for (size_t i = 0; i < Got.size(); ++i)
		EXPECT_EQ(Got[i], Expected[i]) << "sample " << i << " of channel " << i % 2;
}
