/*
 * Decodes 4-bit and 6-bit ADPCM from a byte source into interleaved 16-bit frames. Process drives
 * it: the first call reads the header and sizes the buffers, a noted seek is applied, and then
 * state records and blocks are gathered, decoded a whole block at a time and copied into the
 * request. Partly read input, decoded frames and the channels' predictor states live in members
 * between calls, so work that stops midway goes on in the next call. Errors that go through Fail
 * leave the tool finished.
 */
#include "TAdpcm.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstdio>
#include <cstring>

// The original ran the 4-bit step in saturating 16-bit lanes; with no old
// resources to settle those lanes against, the arithmetic here is plain and
// wide (64-bit sums, 32-bit state) with only the clamps the format names.

namespace
{
const int32_t A6[32] = {-100000000, -369, -245, -133, -33, 56, 135, 207, 275, 338, 395, 448, 499, 548, 593, 635, 676,
	717, 755, 791, 825, 858, 889, 919, 948, 975, 1003, 1029, 1054, 1078, 1103, 1132};
const int32_t B6[32] = {1800, 1800, 1800, 2048, 3072, 4096, 5000, 5056, 5184, 5240, 6144, 6880, 9624, 12880, 14952,
	18040, 20480, 22920, 25600, 28040, 32560, 35840, 40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0};
const int32_t A4[8] = {-100000000, 8, 269, 425, 545, 645, 745, 850};
const int32_t B4[8] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626};
const int32_t T[33] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251, 1278, 1306, 1334, 1363, 1393,
	1423, 1454, 1485, 1518, 1551, 1584, 1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964, 2007};

// Bounds of the scale after every decoded code. A scale from a state record may start below the
// minimum, down to 0, for its first code.
constexpr int32_t SCALE_MIN = 271;
constexpr int32_t SCALE_MAX = 2560;

int32_t Clamp(int64_t V, int64_t Low, int64_t High) { return static_cast<int32_t>(V < Low ? Low : (V > High ? High : V)); }
// Zero counts as positive, which matters wherever the adaptation below compares signs.
int32_t Sign(int64_t V) { return V < 0 ? -1 : 1; }
int32_t Low32(int64_t V) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V))); }
// Keeps the low 16 bits and wraps instead of saturating: 40000 becomes -25536.
int16_t Low16(int64_t V) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(V))); }

// The difference of a code of magnitude index m; the scale a state record
// brings in is clamped first, so d / 256 stays a small shift.
int32_t Difference(int32_t Scale, int32_t A, bool Negative)
{
	const int32_t D = Scale + A;
	// Entry 0 of the A tables is so far below 0 that magnitude 0 always ends here with no
	// difference.
	if (D < 256)
		return 0;
	// The sum is a logarithm: D / 256 is the power of two, at most 14, and the low 8 bits pick one
	// of 32 steps in between. Scale 512 with A 56 gives D = 568, power 2 and T[7] = 1172, and 1172
	// * 4 >> 10 is 4. The negative twin gives -5, because the shift rounds down.
	const int64_t Step = Negative ? -T[(D & 255) / 8] : T[(D & 255) / 8];
	return static_cast<int32_t>((Step * (int64_t{1} << (D / 256))) >> 10);
}

// The top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t Le32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24); }

// A word of the block, 0 past its end.
uint32_t Word(const uint8_t* Block, uint32_t Bytes, uint32_t Index)
{
	uint8_t W[4] = {};
	for (uint32_t i = 0; i < 4; ++i)
		if (4 * Index + i < Bytes)
			W[i] = Block[4 * Index + i];
	return Le32(W);
}

int16_t Saturate16(int32_t V) { return static_cast<int16_t>(Clamp(V, -32768, 32767)); }
} // namespace

int16_t SND_fn_wAdpcmDecode6(SndAdpcm6State& S, uint32_t Code)
{
	Code &= 63;
	// Codes are centred on 31: 31 is magnitude 0, 30 is -1, 32 is +1 and 0 is -31.
	const bool Negative = Code < 31;
	uint32_t M = Negative ? 31 - Code : Code - 31;
	// Code 63 has magnitude 32, one past the tables.
	if (M > 31)
		M = 31;
	const int32_t Scale = Clamp(S.Scale, 0, SCALE_MAX);
	const int32_t Q = Difference(Scale, A6[M], Negative);
	// The previous difference is added again, so the slope carries on: sample 100, previous
	// difference 10 and a new one of 4 give 114. The sum stays in 32 bits, and only the returned
	// value is cut to 16.
	S.PrevSample = Low32(int64_t{S.PrevSample} + Q + S.PrevDiff);
	S.PrevDiff = Q;
	// The scale decays by 246 / 256 and grows with the magnitude. At scale 512 and magnitude 5 it
	// becomes (4096 + 125952) >> 8 = 508.
	S.Scale = Clamp((int64_t{B6[M]} + 246 * int64_t{Scale}) >> 8, SCALE_MIN, SCALE_MAX);
	return Low16(S.PrevSample);
}

int16_t SND_fn_wAdpcmDecode4(SndAdpcm4State& S, uint32_t Code)
{
	Code &= 15;
	// Centred on 7, as the 6-bit codes are on 31.
	const bool Negative = Code < 7;
	uint32_t M = Negative ? 7 - Code : Code - 7;
	// Code 15 has magnitude 8, one past the tables.
	if (M > 7)
		M = 7;
	const int32_t Scale = Clamp(S.Scale, 0, SCALE_MAX);
	// The prediction has two parts: E1 weighs the last two outputs and E2 the last four
	// differences. In both, a coefficient of 1024 stands for 1.
	const int64_t E1 = (int64_t{S.A1} * S.S1 + int64_t{S.A2} * S.S2) >> 10;
	const int64_t E2 =
		(int64_t{S.B[0]} * S.Q[0] + int64_t{S.B[1]} * S.Q[1] + int64_t{S.B[2]} * S.Q[2] + int64_t{S.B[3]} * S.Q[3]) >> 10;
	const int32_t Q = Difference(Scale, A4[M], Negative);
	const int16_t Out = Low16(E1 + E2 + Q);
	// The part without E1; its sign and those of its two predecessors steer A1 and A2.
	const int32_t P = Low32(E2 + Q);
	S.Scale = Clamp((int64_t{B4[M]} + 246 * int64_t{Scale}) >> 8, SCALE_MIN, SCALE_MAX);

	// With nothing to learn from, the two coefficients only decay.
	if (P == 0)
	{
		S.A1 = static_cast<int32_t>((255 * int64_t{S.A1}) >> 8);
		S.A2 = static_cast<int32_t>((254 * int64_t{S.A2}) >> 8);
	}
	else
	{
		const int32_t C = Sign(P), C1 = Sign(S.P1), C2 = Sign(S.P2);
		// Equal signs push A1 up by 12 (3072 / 256), different ones down by 12, on top of a decay
		// of 255 / 256.
		S.A1 = static_cast<int32_t>((255 * int64_t{S.A1} + 3072 * C * C1) >> 8);
		// Takes A1 already updated but not yet limited; moving this line would change the decoded
		// samples.
		const int32_t F = Clamp(4 * int64_t{S.A1}, -2048, 2048);
		S.A2 = static_cast<int32_t>((127 * int64_t{S.A2} + C * (1024 * int64_t{C2} - C1 * int64_t{F})) >> 7);
	}
	// A2 is limited first because A1's bound depends on it: with A2 at 768, A1 may reach only 192,
	// with A2 at -768 up to 1728.
	S.A2 = Clamp(S.A2, -768, 768);
	const int32_t Limit = 960 - S.A2;
	S.A1 = Clamp(S.A1, -Limit, Limit);

	// Each B moves by 8 (2048 / 256), up when the new difference and the old one it weighs agree
	// in sign. A B of 64 then becomes (255 * 64 + 2048) >> 8 = 71.
	const int64_t G = 2048 * Sign(Q);
	for (int32_t& B : S.B)
	{
		const size_t i = static_cast<size_t>(&B - S.B);
		// Limiting before the shift keeps each B within -128..127, the range LoadRecords also
		// enforces.
		B = Clamp(255 * int64_t{B} + Sign(S.Q[i]) * G, -32768, 32767) >> 8;
	}

	// The history moves only after the adaptation above has used the old values, and from the
	// oldest entry on so that none is overwritten too early.
	S.Q[3] = S.Q[2];
	S.Q[2] = S.Q[1];
	S.Q[1] = S.Q[0];
	S.Q[0] = Q;
	S.S2 = S.S1;
	S.S1 = Out;
	S.P2 = S.P1;
	S.P1 = P;
	return Out;
}

void SND_fn_vAdpcmUnpack(const uint8_t* Block, uint32_t Bytes, uint32_t Samples, bool FourBit, uint8_t* Codes)
{
	for (uint32_t i = 0; i < Samples; ++i)
	{
		if (FourBit)
		{
			// 64-bit values: the first word is the high half.
			const uint32_t Value = i / 16, Nibble = i % 16;
			const uint64_t V = (uint64_t{Word(Block, Bytes, 2 * Value)} << 32) | Word(Block, Bytes, 2 * Value + 1);
			// Sixteen codes fill one value, the first in the top four bits. Code 17 is nibble 1 of
			// value 1, shifted down by 56.
			Codes[i] = static_cast<uint8_t>((V >> (60 - 4 * Nibble)) & 15);
			continue;
		}
		// A 6-bit code may straddle two words, so both are joined. Code 5 starts at bit 30: two
		// bits come from word 0 and four from word 1, with a shift of 28.
		const uint32_t Bit = 6 * i, W = Bit / 32, Offset = Bit % 32;
		const uint64_t V = (uint64_t{Word(Block, Bytes, W)} << 32) | Word(Block, Bytes, W + 1);
		Codes[i] = static_cast<uint8_t>((V >> (64 - 6 - Offset)) & 63);
	}
}

TAdpcm::~TAdpcm()
{
	SND_fn_vFreeSnd(m_pBlock);
	SND_fn_vFreeSnd(m_pCodes);
	SND_fn_vFreeSnd(m_pFrames);
}

int32_t TAdpcm::IsFormatSupported(const SndFormat& Format)
{
	const uint32_t C = Format.Channels;
	// The channel counts match those CheckHeader lets through.
	return Format.FormatTag != 0 && Format.Bits == 16 && (C == 1 || C == 2 || C == 4 || C == 6);
}

int32_t TAdpcm::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	m_ulChannels = Format.Channels;
	m_ulBytesPerFrame = m_ulChannels * 2;
	return 1;
}

void TAdpcm::SetPosition(SndReal Seconds)
{
	// Configure reads the header from wherever the source stands, so a seek before the first
	// Process needs it back at byte 0. ApplySeek then moves it on to the right block.
	if (m_pInput)
		m_pInput->SetPosByte(0);
	m_bSeek = true;
	const SndReal Frames = SND_fn_rMulRealRealSnd(Seconds, static_cast<SndReal>(m_Format.Rate));
	// The target in frames, 24000 for half a second at 48000; a negative time counts as 0.
	// m_ulSkip is later reduced to the frames to drop after the jump.
	m_ulSkip = m_ulPosition = Frames > 0 ? static_cast<uint32_t>(Frames) : 0;
	// Frames decoded at the old position are discarded.
	m_ulWaiting = m_ulWaitingAt = 0;
	m_bEnd = false;
}

SndReal TAdpcm::GetPosition()
{
	if (m_lState == SND_TOOL_STATE_FINISHED || m_Format.Rate == 0)
		return SND_C_REAL_FINISHED;
	if (uint64_t{m_H[SND_ADPCM_TOTAL_BYTES]} * m_ulBytesPerFrame < m_ulPosition)
		return SND_C_REAL_FINISHED;
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulPosition), static_cast<SndReal>(m_Format.Rate));
}

void TAdpcm::ResetState()
{
	CTool::ResetState();
	// The next Process reads the header again; the buffers are kept and resized then.
	m_bConfigured = m_bSeek = m_bEnd = false;
	m_ulBlock = m_ulGroupPos = m_ulSkip = m_ulPosition = 0;
	m_ulWaiting = m_ulWaitingAt = m_ulBlockFill = m_ulRecordFill = 0;
}

// Setting the state makes later Process calls return at once, so an error is reported a single
// time.
void TAdpcm::Fail(int32_t Kind, const char* Text)
{
	SND_fn_vDisplayError(Kind, Text);
	m_lState = SND_TOOL_STATE_FINISHED;
}

bool TAdpcm::CheckHeader()
{
	const uint32_t C = m_H[SND_ADPCM_CHANNELS], Mode = m_H[SND_ADPCM_MODE];
	if (C == 4 || C == 6)
	{
		if (Mode != 1 || m_H[SND_ADPCM_JOINT_STEREO] != 0)
		{
			Fail(SND_ERR_FATAL, "Only adpcm 4 Bits Separate work with sounds having more than 2 channels");
			return false;
		}
	}
	else if (C != 1 && C != 2)
	{
		Fail(SND_ERR_FATAL, "Adpcm allows only sound files with 1, 2, 4 and 6 channels");
		return false;
	}
	// Every size below comes from the file: a header whose blocks cannot be
	// laid out, or that disagrees with the tool's own format, is refused
	// before anything is allocated from it.
	const uint32_t Samples = m_H[SND_ADPCM_BLOCK_SAMPLES], Last = m_H[SND_ADPCM_LAST_BLOCK_SAMPLES];
	// A block must hold whole frames: 1000 samples do not fit 6 channels, as 4 are left over.
	// Block samples and refresh blocks must not be 0, because ApplySeek divides by values made
	// from them. The last block may be shorter or empty, but never larger than the buffers.
	const bool Coherent = C == m_ulChannels && m_H[SND_ADPCM_CODE_BITS] == (Mode == 1 ? 4u : 6u) && Samples > 0 &&
		Samples <= SND_C_ADPCM_MAX_BLOCK_SAMPLES && Samples % C == 0 && Last <= Samples && Last % C == 0 &&
		m_H[SND_ADPCM_REFRESH_BLOCKS] > 0;
	if (!Coherent)
	{
		char Text[96];
		std::snprintf(Text, sizeof(Text), "ADPCM header used by ResId %x is not coherent", m_pOwner ? m_pOwner->EditorId : 0);
		Fail(SND_ERR_READ_FILE, Text);
	}
	return Coherent;
}

// Answers SND_TOOL_DATA only when decoding can start; Process passes any other status on to its
// caller.
int32_t TAdpcm::Configure(bool& Near)
{
	uint8_t Head[SND_C_ADPCM_PRELUDE_BYTES + SND_C_ADPCM_HEADER_BYTES];
	const uint32_t Parts[2] = {SND_C_ADPCM_PRELUDE_BYTES, SND_C_ADPCM_HEADER_BYTES};
	uint32_t At = 0;
	for (uint32_t Part : Parts)
	{
		uint32_t Got = 0;
		const int32_t Status = m_pInput->ReadBytes({Part, Head + At}, Got, this);
		if (Status != SND_TOOL_DATA && Status != SND_TOOL_SEGMENT_NEAR && Status != SND_TOOL_SEGMENT_END)
			return Status;
		// Remembered because the status itself is dropped here; Process reports the near end with
		// its own result.
		Near = Near || Status == SND_TOOL_SEGMENT_NEAR;
		// A header cut short is refused whatever the input says of its end.
		if (Got < Part)
		{
			Fail(SND_ERR_READ_FILE, "ADPCM resource header is truncated");
			return SND_TOOL_ERROR;
		}
		At += Part;
	}
	for (uint32_t i = 0; i < SND_ADPCM_HEADER_WORDS; ++i)
		m_H[i] = Le32(Head + SND_C_ADPCM_PRELUDE_BYTES + 4 * i);
	if (m_H[SND_ADPCM_VERSION_WORD] != SND_C_ADPCM_VERSION)
	{
		const char* File = "unknown";
		// Location is a path only when IsFile is set; otherwise the message keeps "unknown".
		if (m_pOwner && m_pOwner->Type == TYPE_SAMPLE && m_pOwner->Sample.Streamed && m_pOwner->Sample.Source.IsFile &&
			m_pOwner->Sample.Source.Location)
			File = static_cast<const char*>(m_pOwner->Sample.Source.Location);
		else if (m_pOwner && m_pOwner->Type == TYPE_MULTITRACK && m_pOwner->Multitrack.Source.IsFile &&
			m_pOwner->Multitrack.Source.Location)
			File = static_cast<const char*>(m_pOwner->Multitrack.Source.Location);
		char Text[512];
		std::snprintf(Text, sizeof(Text),
			"ADPCM file used by ResId %x (file=%.300s) is too old.\n\n Please recompress the original wave file with Sonivex",
			m_pOwner ? m_pOwner->EditorId : 0, File);
		Fail(SND_ERR_READ_FILE, Text);
		return SND_TOOL_FINISHED;
	}
	if (!CheckHeader())
		return SND_TOOL_ERROR;
	const uint32_t Samples = m_H[SND_ADPCM_BLOCK_SAMPLES];
	// Room for a whole 64-bit value past the block's bytes keeps the unpacking in bounds.
	void* Block = SND_fn_pvReAllocSnd(m_pBlock, BlockBytes(Samples) + 8);
	// Each buffer is stored as soon as it is obtained, so when a later one fails the destructor
	// frees those already held.
	if (Block)
		m_pBlock = static_cast<uint8_t*>(Block);
	void* Codes = Block ? SND_fn_pvReAllocSnd(m_pCodes, Samples) : nullptr;
	if (Codes)
		m_pCodes = static_cast<uint8_t*>(Codes);
	void* Frames = Codes ? SND_fn_pvReAllocSnd(m_pFrames, Samples * sizeof(int16_t)) : nullptr;
	if (!Frames)
	{
		Fail(SND_ERR_ALLOC, "Memory Full");
		return SND_TOOL_ERROR;
	}
	m_pFrames = static_cast<int16_t*>(Frames);
	for (Channel& State : m_States)
		State = {};
	m_bConfigured = true;
	return SND_TOOL_DATA;
}

void TAdpcm::ApplySeek()
{
	m_bSeek = false;
	const uint32_t C = m_ulChannels, Blocks = m_H[SND_ADPCM_BLOCKS], Refresh = m_H[SND_ADPCM_REFRESH_BLOCKS];
	const uint32_t BlockFrames = m_H[SND_ADPCM_BLOCK_SAMPLES] / C;
	// With 1024 frames per block and 4 blocks per group, target 10000 lies in block 9, group 2,
	// whose first block is 8. Decoding restarts there with 10000 - 8192 = 1808 frames to drop: all
	// of block 8 and 784 of block 9.
	uint64_t Index = m_ulSkip / BlockFrames;
	// A target past the end starts at the last block's group; everything decoded from there is
	// dropped and the stream ends.
	if (Index >= Blocks)
		Index = Blocks ? Blocks - 1 : 0;
	// Decoding restarts where the predictor's state was written down: the
	// first block of the refresh group that holds the target.
	const uint64_t Group = Index / Refresh, First = Group * Refresh;
	// A group is one record per channel followed by its blocks, all counted at full size. 64 bits
	// keep the product from wrapping.
	const uint64_t GroupBytes = uint64_t{C} * SND_C_ADPCM_RECORD_BYTES + uint64_t{Refresh} * BlockBytes(BlockFrames * C);
	const uint64_t Offset = SND_C_ADPCM_PRELUDE_BYTES + SND_C_ADPCM_HEADER_BYTES + Group * GroupBytes;
	m_ulBlock = static_cast<uint32_t>(First);
	m_ulGroupPos = 0;
	m_ulRecordFill = m_ulBlockFill = 0;
	m_ulWaiting = m_ulWaitingAt = 0;
	m_ulSkip -= static_cast<uint32_t>(First * BlockFrames);
	// SetPosByte takes 32 bits, so an offset beyond them is treated as the end of the stream.
	if (Offset > 0xFFFFFFFFu)
	{
		m_bEnd = true;
		return;
	}
	m_pInput->SetPosByte(static_cast<uint32_t>(Offset));
}

void TAdpcm::LoadRecords()
{
	// A record is thirteen words: scale, newest difference, newest sample, then
	// the rest of the 4-bit state (s2, a1, a2, b1..b4, q2..q4). The partial
	// values start again from 0.
	for (uint32_t c = 0; c < m_ulChannels; ++c)
	{
		const uint8_t* R = m_Records + c * SND_C_ADPCM_RECORD_BYTES;
		int32_t W[13];
		for (int i = 0; i < 13; ++i)
			W[i] = static_cast<int32_t>(Le32(R + 4 * i));
		Channel& S = m_States[c];
		// The first three words serve both decoders, so both states are filled whatever the mode.
		S.Six = {W[0], W[1], W[2]};
		SndAdpcm4State& F = S.Four;
		F.Scale = W[0];
		// Values from the file are brought into the ranges the decoder itself keeps to, which
		// bounds its sums.
		F.Q[0] = Clamp(W[1], -32768, 32767);
		F.S1 = Clamp(W[2], -32768, 32767);
		F.S2 = Clamp(W[3], -32768, 32767);
		// A2 comes before A1 because A1's limit is taken from it.
		F.A2 = Clamp(W[5], -768, 768);
		F.A1 = Clamp(W[4], -(960 - F.A2), 960 - F.A2);
		for (int i = 0; i < 4; ++i)
			F.B[i] = Clamp(W[6 + i], -128, 127);
		for (int i = 1; i < 4; ++i)
			F.Q[i] = Clamp(W[9 + i], -32768, 32767);
		// As Sign(0) is 1, both count as positive for the first code.
		F.P1 = F.P2 = 0;
	}
}

void TAdpcm::DecodeBlock(uint32_t Samples)
{
	const uint32_t C = m_ulChannels;
	const bool FourBit = m_H[SND_ADPCM_MODE] == 1;
	SND_fn_vAdpcmUnpack(m_pBlock, BlockBytes(Samples), Samples, FourBit, m_pCodes);
	for (uint32_t i = 0; i < Samples; ++i)
	{
		// Samples are interleaved, so code i belongs to channel i % C, and each channel adapts on
		// its own.
		Channel& S = m_States[i % C];
		m_pFrames[i] = FourBit ? SND_fn_wAdpcmDecode4(S.Four, m_pCodes[i]) : SND_fn_wAdpcmDecode6(S.Six, m_pCodes[i]);
	}
	if (C == 2 && m_H[SND_ADPCM_JOINT_STEREO] == 1)
		for (uint32_t i = 0; i + 1 < Samples; i += 2)
		{
			// A joint pair stores a middle and a side value: 300 and 100 become 400 on the left
			// and 200 on the right. 30000 and 5000 would make 35000, which is held at 32767.
			const int32_t Sum = m_pFrames[i], Difference = m_pFrames[i + 1];
			m_pFrames[i] = Saturate16(Sum + Difference);
			m_pFrames[i + 1] = Saturate16(Sum - Difference);
		}
	m_ulWaiting = Samples / C;
	m_ulWaitingAt = 0;
}

int32_t TAdpcm::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput || m_ulChannels == 0)
	{
		Fail(SND_ERR_ALLOC, "ADPCM decoder has no input");
		return SND_TOOL_ERROR;
	}
	bool Near = false;
	if (!m_bConfigured)
	{
		const int32_t Status = Configure(Near);
		if (Status != SND_TOOL_DATA)
			return Status;
	}
	// Has to follow Configure, since the jump is computed from the header's block sizes.
	if (m_bSeek)
		ApplySeek();

	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	uint32_t Written = 0;
	const uint32_t C = m_ulChannels;
	// Reads Bytes into Into at *Fill; the input's status, or 0 when done.
	auto Read = [&](uint8_t* Into, uint32_t& Fill, uint32_t Bytes, int32_t& Status) {
		uint32_t Got = 0;
		// Asks only for what is missing: with 200 of 512 bytes held, 312 more go in at offset 200.
		// The lambda answers whether the part is complete; the input's status comes back through
		// Status.
		Status = m_pInput->ReadBytes({Bytes - Fill, Into + Fill}, Got, this);
		Fill += Got > Bytes - Fill ? Bytes - Fill : Got;
		Near = Near || Status == SND_TOOL_SEGMENT_NEAR;
		return Fill == Bytes;
	};
	while (Written < Request.Count)
	{
		// Frames left from an earlier block go out before anything new is read, also after the
		// input has ended.
		if (m_ulWaiting > 0)
		{
			const uint32_t N = m_ulWaiting < Request.Count - Written ? m_ulWaiting : Request.Count - Written;
			std::memcpy(Out + Written * C, m_pFrames + m_ulWaitingAt * C, N * C * sizeof(int16_t));
			Written += N;
			m_ulWaiting -= N;
			m_ulWaitingAt += N;
			m_ulPosition += N;
			continue;
		}
		if (m_bEnd || m_ulBlock >= m_H[SND_ADPCM_BLOCKS])
		{
			m_bEnd = true;
			break;
		}
		int32_t Status = SND_TOOL_DATA;
		const uint32_t RecordBytes = C * SND_C_ADPCM_RECORD_BYTES;
		bool Whole = true;
		// Records stand only before the first block of a group. The fill check keeps them from
		// being read twice when that block needs several calls.
		if (m_ulGroupPos == 0 && m_ulRecordFill < RecordBytes)
		{
			Whole = Read(m_Records, m_ulRecordFill, RecordBytes, Status);
			if (Whole)
				LoadRecords();
		}
		const bool Last = m_ulBlock + 1 == m_H[SND_ADPCM_BLOCKS];
		const uint32_t Samples = Last ? m_H[SND_ADPCM_LAST_BLOCK_SAMPLES] : m_H[SND_ADPCM_BLOCK_SAMPLES];
		bool BlockWhole = false;
		// Without complete records, or once the input has ended or failed, the block is not
		// touched.
		if (Whole && (Status == SND_TOOL_DATA || Status == SND_TOOL_SEGMENT_NEAR))
			BlockWhole = Read(m_pBlock, m_ulBlockFill, BlockBytes(Samples), Status);
		// The fill counts stay as they are, so the next call resumes at the missing byte.
		if (Status == SND_TOOL_STARVED)
		{
			OutCount = Written;
			return SND_TOOL_STARVED;
		}
		if (Status != SND_TOOL_DATA && Status != SND_TOOL_SEGMENT_NEAR && Status != SND_TOOL_SEGMENT_END)
		{
			m_lState = SND_TOOL_STATE_FINISHED;
			OutCount = Written;
			return Status;
		}
		if (!BlockWhole)
		{
			if (Status == SND_TOOL_SEGMENT_END)
			{
				// A block cut off by the input's end is never decoded.
				m_bEnd = true;
				break;
			}
			// The rest of the record or block comes with a later call.
			OutCount = Written;
			return Near ? SND_TOOL_SEGMENT_NEAR : SND_TOOL_DATA;
		}
		DecodeBlock(Samples);
		m_ulBlockFill = 0;
		++m_ulBlock;
		// A full group clears the record fill, so the next pass reads fresh records. With 4 blocks
		// per group they come before blocks 0, 4 and 8.
		if (++m_ulGroupPos == m_H[SND_ADPCM_REFRESH_BLOCKS])
			m_ulGroupPos = m_ulRecordFill = 0;
		// Works off the frames between the restart point and the seek target, over as many blocks
		// as it takes.
		const uint32_t Drop = m_ulSkip < m_ulWaiting ? m_ulSkip : m_ulWaiting;
		m_ulSkip -= Drop;
		m_ulWaiting -= Drop;
		m_ulWaitingAt += Drop;
		// The frames just decoded still go out, as the loop looks at waiting frames before it
		// looks at m_bEnd.
		if (Status == SND_TOOL_SEGMENT_END)
			m_bEnd = true;
	}
	OutCount = Written;
	// The end is reported only when no decoded frame is left; until then a filled request returns
	// as plain data or near end.
	if (m_bEnd && m_ulWaiting == 0)
	{
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_SEGMENT_END;
	}
	return Near ? SND_TOOL_SEGMENT_NEAR : SND_TOOL_DATA;
}
