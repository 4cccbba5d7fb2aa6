/*
 * Pulls a block from each connected input tool and sums the blocks into the caller's 16-bit
 * buffer. Inputs sit in a linked list, and connecting or disconnecting one picks the routine that
 * Process runs. The routine calls its inputs in list order, folds their statuses into one, reports
 * the longest input's frame count and zeroes the rest of the block. When no input contributes, the
 * status is silence or an error and the buffer's content means nothing. Scratch and accumulator
 * memory grows on demand and is kept between blocks.
 */
#include "CMixerTool.h"

#include "sound/SndCore.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
int16_t Saturate(int32_t V) { return static_cast<int16_t>(V > 32767 ? 32767 : (V < -32768 ? -32768 : V)); }

// The loops take their buffers as restricted locals: with the build's
// -fno-strict-aliasing a store through a member pointer may otherwise change
// the members themselves, which forces a reload per sample and keeps the loops
// from vectorising. Integer sums and clamps give the same bits either way.
void AddSaturated(int16_t* __restrict Out, const int16_t* __restrict In, uint32_t Count)
{
	for (uint32_t i = 0; i < Count; ++i)
		Out[i] = Saturate(static_cast<int32_t>(Out[i]) + In[i]);
}

// An int32 holds the sum of 65536 full-scale voices, so nothing is clamped here; Narrow does that
// once at the end.
void AddWide(int32_t* __restrict Acc, const int16_t* __restrict In, uint32_t Count)
{
	for (uint32_t i = 0; i < Count; ++i)
		Acc[i] += In[i];
}

// Voices are added to the accumulator in groups: each group's samples are
// summed in registers and the accumulator is loaded and stored once per group.
// 32-bit sums of 16-bit samples are exact, so the order of adding does not
// change a bit.
enum { GROUP = 8 };
// The eight blocks are added together only as far as the shortest one reaches, and what is left of
// each goes through AddWide. With seven voices of 960 samples and one of 100, All is 100: the
// vector loop covers 96, the scalar loop 4, and seven tails of 860 follow.
void AddWideGroup(int32_t* __restrict Acc, const int16_t* const* Voice, const uint32_t* Count)
{
	uint32_t All = Count[0];
	for (int v = 1; v < GROUP; ++v)
		All = Count[v] < All ? Count[v] : All;
	const int16_t* __restrict A = Voice[0];
	const int16_t* __restrict B = Voice[1];
	const int16_t* __restrict C = Voice[2];
	const int16_t* __restrict D = Voice[3];
	const int16_t* __restrict E = Voice[4];
	const int16_t* __restrict F = Voice[5];
	const int16_t* __restrict G = Voice[6];
	const int16_t* __restrict H = Voice[7];
	uint32_t i = 0;
#if defined(__SSE2__)
	// Interleaving two voices and multiply-adding by ones gives their exact
	// 32-bit sums in one step, half the work of widening each voice.
	const __m128i Ones = _mm_set1_epi16(1);
	// Captures i by reference, so each call reads at the loop's current place. The loads are
	// unaligned because a voice's slot starts at a multiple of the sample count, which need not
	// fall on 16 bytes. Low receives samples 0 to 3 and High samples 4 to 7.
	const auto Pairs = [&](const int16_t* X, const int16_t* Y, __m128i& Low, __m128i& High) {
		const __m128i VX = _mm_loadu_si128(reinterpret_cast<const __m128i*>(X + i));
		const __m128i VY = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + i));
		Low = _mm_madd_epi16(_mm_unpacklo_epi16(VX, VY), Ones);
		High = _mm_madd_epi16(_mm_unpackhi_epi16(VX, VY), Ones);
	};
	for (; i + 8 <= All; i += 8)
	{
		__m128i L0, H0, L1, H1, L2, H2, L3, H3;
		Pairs(A, B, L0, H0);
		Pairs(C, D, L1, H1);
		Pairs(E, F, L2, H2);
		Pairs(G, H, L3, H3);
		__m128i* Low = reinterpret_cast<__m128i*>(Acc + i);
		__m128i* High = reinterpret_cast<__m128i*>(Acc + i + 4);
		const __m128i SumLow = _mm_add_epi32(_mm_add_epi32(L0, L1), _mm_add_epi32(L2, L3));
		const __m128i SumHigh = _mm_add_epi32(_mm_add_epi32(H0, H1), _mm_add_epi32(H2, H3));
		_mm_storeu_si128(Low, _mm_add_epi32(_mm_loadu_si128(Low), SumLow));
		_mm_storeu_si128(High, _mm_add_epi32(_mm_loadu_si128(High), SumHigh));
	}
#endif
	for (; i < All; ++i)
		Acc[i] += ((static_cast<int32_t>(A[i]) + B[i]) + (static_cast<int32_t>(C[i]) + D[i])) +
				  ((static_cast<int32_t>(E[i]) + F[i]) + (static_cast<int32_t>(G[i]) + H[i]));
	for (int v = 0; v < GROUP; ++v)
		AddWide(Acc + All, Voice[v] + All, Count[v] - All);
}

// Clamping after the whole sum lets voices cancel: 30000 + 30000 - 30000 gives 30000, where a
// clamp at each add would leave 2767.
void Narrow(int16_t* __restrict Out, const int32_t* __restrict Acc, uint32_t Count)
{
	for (uint32_t i = 0; i < Count; ++i)
		Out[i] = Saturate(Acc[i]);
}
} // namespace

// SND_TOOL_PAUSED is the starting value of a fold and yields to what the first input gives. Plain
// data outranks finished, starved and segment end, so the mix goes on while one input still plays:
// FINISHED, then SEGMENT_END, then DATA folds to SEGMENT_END and ends as DATA.
int32_t SND_fn_lFoldMixerStatus(int32_t Mixer, int32_t Input, bool& Used)
{
	Used = true;
	switch (Input)
	{
	case SND_TOOL_ERROR:
		return SND_TOOL_ERROR;
	case SND_TOOL_DATA:
	case SND_TOOL_PAUSED:
		return (Mixer == SND_TOOL_SEGMENT_NEAR || Mixer == SND_TOOL_ERROR) ? Mixer : SND_TOOL_DATA;
	case SND_TOOL_FINISHED:
		return Mixer == SND_TOOL_PAUSED ? SND_TOOL_FINISHED : Mixer;
	case SND_TOOL_SILENCE:
		Used = false;
		return SND_TOOL_DATA;
	case SND_TOOL_SEGMENT_END:
		return (Mixer == SND_TOOL_PAUSED || Mixer == SND_TOOL_FINISHED) ? SND_TOOL_SEGMENT_END : Mixer;
	case SND_TOOL_SEGMENT_NEAR:
		return SND_TOOL_SEGMENT_NEAR;
	case SND_TOOL_STARVED:
		return Mixer == SND_TOOL_PAUSED ? SND_TOOL_STARVED : Mixer;
	// The silent kinds pass on their segment mark but leave Used false, which keeps their buffer
	// out of the sum.
	case SND_TOOL_SILENT_SEGMENT_END:
		Used = false;
		return (Mixer == SND_TOOL_PAUSED || Mixer == SND_TOOL_FINISHED) ? SND_TOOL_SEGMENT_END : Mixer;
	case SND_TOOL_SILENT_SEGMENT_NEAR:
		Used = false;
		return SND_TOOL_SEGMENT_NEAR;
	default:
		return SND_TOOL_ERROR; // a status no tool gives
	}
}

int32_t CreateMixerTool(CTool** Holder, const SndFormat& Format)
{
	CMixerTool* Mixer = new CMixerTool;
	if (!Mixer)
		return -1;
	if (!Mixer->SetFormat(Format))
	{
		delete Mixer;
		return -1;
	}
	*Holder = Mixer;
	return 0;
}

// Frees the nodes and work buffers only; the connected tools are not released here.
CMixerTool::~CMixerTool()
{
	while (m_pFirst)
	{
		Node* Next = m_pFirst->Next;
		SND_fn_vFreeSnd(m_pFirst);
		m_pFirst = Next;
	}
	SND_fn_vFreeSnd(m_pScratch);
	SND_fn_vFreeSnd(m_pAccumulator);
}

int32_t CMixerTool::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	m_ulChannels = Format.Channels;
	// In bytes, two per sample, so 4 for stereo. The routines use it for byte counts and
	// m_ulChannels for sample counts.
	m_ulFrameSize = 2 * Format.Channels;
	return 1;
}

// The channel count is not compared, so an input with another count still connects; Process then
// answers with an error for as long as it stays in the list.
int32_t CMixerTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

void CMixerTool::ChooseRoutine() { m_eRoutine = m_ulNodes <= 1 ? COPY : (m_ulNodes == 2 ? PAIR : ACCUMULATE); }

// Returns the new input's id, counted up from 1, or -1. The node keeps the format the input had at
// this moment, and Process checks that copy rather than asking the tool again.
int32_t CMixerTool::ConnectInput(CTool* Input)
{
	if (!Input)
		return -1;
	SndFormat Format;
	Input->GetFormat(Format);
	if (!AcceptsInputFormat(Format))
		return -1;
	void* Block = SND_fn_pvMallocSnd(sizeof(Node));
	if (!Block)
		return -1;
	Node* N = new (Block) Node{Input, m_lNextId++, Format, nullptr, m_pLast};
	if (m_pLast)
		m_pLast->Next = N;
	else
		m_pFirst = N;
	m_pLast = N;
	++m_ulNodes;
	++m_lInputCount;
	ChooseRoutine();
	return N->Id;
}

// Reuses the node, so the id and the place in the mixing order stay as the caller knows them.
int32_t CMixerTool::ReplaceInput(CTool* NewInput, int32_t Id)
{
	if (!NewInput)
		return 0;
	SndFormat Format;
	NewInput->GetFormat(Format);
	if (!AcceptsInputFormat(Format))
		return 0;
	for (Node* N = m_pFirst; N; N = N->Next)
		if (N->Id == Id)
		{
			N->Tool = NewInput;
			N->Format = Format;
			ChooseRoutine();
			return 1;
		}
	return 0;
}

int32_t CMixerTool::DisconnectInput(int32_t Id)
{
	for (Node* N = m_pFirst; N; N = N->Next)
	{
		if (N->Id != Id)
			continue;
		if (N->Previous)
			N->Previous->Next = N->Next;
		else
			m_pFirst = N->Next;
		if (N->Next)
			N->Next->Previous = N->Previous;
		else
			m_pLast = N->Previous;
		SND_fn_vFreeSnd(N);
		--m_ulNodes;
		--m_lInputCount;
		ChooseRoutine();
		return 1;
	}
	return 0;
}

// The members change only once the reallocation has succeeded, so a failed grow leaves the earlier
// block and its size in force.
bool CMixerTool::GrowScratch(uint32_t Bytes)
{
	if (Bytes <= m_ulScratchBytes)
		return true;
	void* Grown = SND_fn_pvReAllocSnd(m_pScratch, Bytes);
	if (!Grown)
		return false;
	m_pScratch = static_cast<int16_t*>(Grown);
	m_ulScratchBytes = Bytes;
	return true;
}

bool CMixerTool::GrowAccumulator(uint32_t Bytes)
{
	if (Bytes <= m_ulAccumulatorBytes)
		return true;
	void* Grown = SND_fn_pvReAllocSnd(m_pAccumulator, Bytes);
	if (!Grown)
		return false;
	m_pAccumulator = static_cast<int32_t*>(Grown);
	m_ulAccumulatorBytes = Bytes;
	return true;
}

int32_t CMixerTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	if (m_ulNodes == 0)
	{
		OutCount = Request.Count;
		return SND_TOOL_SILENCE;
	}
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	for (Node* N = m_pFirst; N; N = N->Next)
		if (N->Format.Channels != m_ulChannels)
			return SND_TOOL_ERROR;
	switch (m_eRoutine)
	{
	case COPY:
		return Copy(Request, OutCount);
	case PAIR:
		return Pair(Request, OutCount);
	default:
		return Accumulate(Request, OutCount);
	}
}

int32_t CMixerTool::Copy(const SndToolRequest& Request, uint32_t& OutCount)
{
	uint32_t Got = 0;
	bool Used = false;
	const int32_t Status = SND_fn_lFoldMixerStatus(SND_TOOL_PAUSED, m_pFirst->Tool->Process(Request, Got, this), Used);
	if (!Used)
	{
		OutCount = Request.Count;
		return SND_TOOL_SILENCE;
	}
	Got = Got > Request.Count ? Request.Count : Got;
	// With 480 stereo frames asked for and 300 given, the 720 bytes from offset 1200 on are
	// cleared.
	if (Got < Request.Count)
		std::memset(static_cast<uint8_t*>(Request.Buffer) + Got * m_ulFrameSize, 0, (Request.Count - Got) * m_ulFrameSize);
	OutCount = Got;
	return Status;
}

// The first input that has frames writes straight into the caller's buffer, and the other is added
// from scratch. If the first gives nothing usable, the second gets the same buffer and no add is
// needed.
int32_t CMixerTool::Pair(const SndToolRequest& Request, uint32_t& OutCount)
{
	const uint32_t N = Request.Count;
	if (!GrowScratch(N * m_ulFrameSize))
		return SND_TOOL_ERROR;
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	int32_t Status = SND_TOOL_PAUSED;
	bool AnyUsed = false;
	uint32_t Largest = 0;
	for (Node* Input = m_pFirst; Input; Input = Input->Next)
	{
		uint32_t Got = 0;
		bool Used = false;
		if (!AnyUsed)
		{
			Status = SND_fn_lFoldMixerStatus(Status, Input->Tool->Process(Request, Got, this), Used);
			Got = Got > N ? N : Got;
			if (!Used || Got == 0)
				continue;
			// The second input may be longer than the first: with 100 and then 400 frames, frames
			// 100 to 399 are added to these zeros and Largest becomes 400.
			std::memset(Out + Got * m_ulChannels, 0, (N - Got) * m_ulFrameSize);
			AnyUsed = true;
			Largest = Got;
			continue;
		}
		Status = SND_fn_lFoldMixerStatus(Status, Input->Tool->Process({N, m_pScratch}, Got, this), Used);
		Got = Got > N ? N : Got;
		if (!Used || Got == 0)
			continue;
		AddSaturated(Out, m_pScratch, Got * m_ulChannels);
		Largest = Got > Largest ? Got : Largest;
	}
	if (!AnyUsed)
	{
		OutCount = N;
		return Status == SND_TOOL_ERROR ? SND_TOOL_ERROR : SND_TOOL_SILENCE;
	}
	OutCount = Largest;
	return Status;
}

// For 480 stereo frames the eight scratch slots take 15360 bytes and the accumulator 3840, four
// bytes a sample.
int32_t CMixerTool::Accumulate(const SndToolRequest& Request, uint32_t& OutCount)
{
	const uint32_t N = Request.Count;
	// A scratch block per voice of a group.
	if (!GrowScratch(GROUP * N * m_ulFrameSize) || !GrowAccumulator(2 * N * m_ulFrameSize))
		return SND_TOOL_ERROR;
	// Read after growing, since a reallocation can move both blocks.
	int16_t* const Scratch = m_pScratch;
	int32_t* const Acc = m_pAccumulator;
	const uint32_t Channels = m_ulChannels;
	const uint32_t Samples = N * Channels;
	int32_t Status = SND_TOOL_PAUSED;
	bool AnyUsed = false;
	uint32_t Largest = 0;
	const int16_t* Pending[GROUP]; // voices waiting for their group
	uint32_t PendingSamples[GROUP];
	int Waiting = 0;
	for (Node* Input = m_pFirst; Input; Input = Input->Next)
	{
		// Waiting moves on only for a voice that counts, so an unused or empty one leaves its slot
		// to the next input.
		int16_t* const Into = Scratch + Waiting * Samples;
		uint32_t Got = 0;
		bool Used = false;
		Status = SND_fn_lFoldMixerStatus(Status, Input->Tool->Process({N, Into}, Got, this), Used);
		Got = Got > N ? N : Got;
		if (!Used || Got == 0)
			continue;
		const uint32_t GotSamples = Got * Channels;
		Largest = Got > Largest ? Got : Largest;
		if (!AnyUsed)
		{
			// The first voice joins a group too, so 64 voices make whole groups.
			std::memset(Acc, 0, Samples * sizeof(int32_t));
			AnyUsed = true;
		}
		Pending[Waiting] = Into;
		PendingSamples[Waiting] = GotSamples;
		if (++Waiting == GROUP)
		{
			AddWideGroup(Acc, Pending, PendingSamples);
			Waiting = 0;
		}
	}
	// Fewer than eight voices are left here: ten inputs make one group and two single adds.
	for (int v = 0; v < Waiting; ++v)
		AddWide(Acc, Pending[v], PendingSamples[v]);
	if (!AnyUsed)
	{
		OutCount = N;
		return Status == SND_TOOL_ERROR ? SND_TOOL_ERROR : SND_TOOL_SILENCE;
	}
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	// The accumulator holds only zeros past the longest voice, so Largest frames are narrowed and
	// the remainder of the block is cleared directly.
	Narrow(Out, Acc, Largest * Channels);
	std::memset(Out + Largest * Channels, 0, (N - Largest) * m_ulFrameSize);
	OutCount = Largest;
	return Status;
}
