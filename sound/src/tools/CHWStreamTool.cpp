/*
 * Streams 16-bit PCM from a software source into a looping DirectSound buffer used as a ring.
 * Setup checks the format and creates the ring, and Fill, called once per tick, then does the
 * ongoing work. The first Fill writes one chunk and starts playback; later ones ask RefillCount
 * how many chunks to add ahead of the device's write cursor. That count rests on tick timing
 * shared by all stream tools, so a stall seen by one lengthens the lead of the others. Release
 * switches Fill to writing silence until the ring has been covered.
 */
#include "CHWStreamTool.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace dsnd;

namespace
{
// The lead never falls below this, in ms.
constexpr float SND_C_MIN_LEAD_MS = 40.0f;
// A raised lead is lowered again after this many seconds without a raise.
constexpr float SND_C_LEAD_HOLD_S = 3.0f;

// Forward distance between two ring offsets. Size is added at most once, so both offsets must lie
// inside the ring: from 34000 to 1000 in a ring of 35280 bytes is -33000 + 35280 = 2280.
uint32_t Wrapped(int64_t Difference, uint32_t Size) { return static_cast<uint32_t>(Difference < 0 ? Difference + Size : Difference); }
} // namespace

// Being noexcept, a null return makes the new expression yield null without running the
// constructor, so callers must test the result.
void* CHWStreamToolPC::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CHWStreamToolPC::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CHWStreamToolPC::Timing& CHWStreamToolPC::SharedTiming()
{
	static Timing T;
	return T;
}

float CHWStreamToolPC::Now() const { return m_pHost ? SND_fn_fGetCurrentTime(m_pHost->Clock) : 0.0f; }

bool CHWStreamToolPC::Setup(CTool* Source, const SndResource* Resource, int32_t Priority)
{
	if (m_pSource || !Source)
		return false;
	SndFormat F;
	Source->GetFormat(F);
	// The rate limit also keeps the chunk size product in CreateBuffer within 32 bits.
	if (F.FormatTag != SND_FORMAT_PCM_FRAMES || F.Bits != 16 || (F.Channels != 1 && F.Channels != 2) || F.Rate == 0 ||
		F.Rate > 200000)
		return false;
	m_ulBits = F.Bits;
	m_ulChannels = F.Channels;
	m_ulRate = F.Rate;
	m_ulBytesPerFrame = F.Channels * 2;
	// 44100 Hz stereo gives 44100 * 4 * 0.001 = 176.4 bytes per ms, the factor that turns cursor
	// distances into time.
	m_fBytesPerMs = static_cast<float>(m_ulRate) * static_cast<float>(m_ulBytesPerFrame) * 0.001f;
	m_pResource = Resource;
	m_lPriority = Priority;
	if (!CreateBuffer())
		return false;
	// Set last, because a non-null source marks the tool as set up: Fill refuses to run without it
	// and a second Setup is rejected.
	m_pSource = Source;
	m_lState = READY;
	return true;
}

bool CHWStreamToolPC::CreateBuffer()
{
	if (!m_pHost || !m_pHost->Device)
		return false;
	// At 44100 Hz stereo this is 4 * 44100 * 40 / 1000 = 7056 bytes, and the ring is 35280. The
	// durations are computed back from the byte counts, so they include any truncation.
	m_ulChunk = m_ulBytesPerFrame * m_ulRate * CHUNK_MS / 1000;
	m_fChunkMs = static_cast<float>(m_ulChunk) / m_fBytesPerMs;
	m_ulBufferSize = m_ulChunk * CHUNKS;
	m_fBufferMs = static_cast<float>(m_ulBufferSize) / m_fBytesPerMs;

	WaveFormat Format = {};
	Format.wFormatTag = 1;
	Format.nChannels = static_cast<uint16_t>(m_ulChannels);
	Format.nSamplesPerSec = m_ulRate;
	Format.nBlockAlign = static_cast<uint16_t>(m_ulChannels * m_ulBits / 8);
	Format.nAvgBytesPerSec = m_ulRate * Format.nBlockAlign;
	Format.wBitsPerSample = static_cast<uint16_t>(m_ulBits);
	BufferDesc Desc = {};
	Desc.dwSize = DSBUFFERDESC_SIZE;
	Desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCDEFER;
	Desc.dwBufferBytes = m_ulBufferSize;
	Desc.lpwfxFormat = &Format;
	Desc.guid3DAlgorithm = m_pHost->Algorithm;

	SoundBuffer* Made = nullptr;
	if (!SND_fn_bCheckDSResult(m_pHost->Device->CreateSoundBuffer(Desc, &Made, nullptr),
			"SoundRenderer3D::GetDSObject()->CreateSoundBuffer(&dsBufferDesc, &lpDSBuffer, NULL)") ||
		!Made)
		return false;
	m_pBuffer = new CDSBufferEx;
	const bool Attached = m_pBuffer && m_pBuffer->Attach(Made, true, m_pHost->Eax);
	// Drops the reference obtained from CreateSoundBuffer on both paths, before the result of
	// Attach is examined.
	Made->Release();
	if (!Attached)
	{
		Destroy();
		return false;
	}
	m_pBuffer->SetRoomSend(m_pResource && m_pResource->Sample.Reverb != 0);
	void* First = nullptr;
	void* Second = nullptr;
	DWORD FirstBytes = 0, SecondBytes = 0;
	// The whole ring is cleared because playback starts after a single written chunk; the other
	// four would otherwise be heard with whatever the memory held.
	if (!SND_fn_bCheckDSResult(m_pBuffer->Lock(0, m_ulBufferSize, &First, &FirstBytes, &Second, &SecondBytes, DSBLOCK_ENTIREBUFFER),
			"m_pDSBufferEx->Lock(0, m_dwBufferSize, &lpPtr1, &dwBytes1, &lpPtr2, &dwBytes2, DSBLOCK_ENTIREBUFFER)"))
	{
		Destroy();
		return false;
	}
	if (First)
		std::memset(First, 0, FirstBytes);
	if (Second)
		std::memset(Second, 0, SecondBytes);
	if (!SND_fn_bCheckDSResult(m_pBuffer->Unlock(First, FirstBytes, Second, SecondBytes),
			"m_pDSBufferEx->Unlock(lpPtr1, dwBytes1, lpPtr2, dwBytes2)"))
	{
		Destroy();
		return false;
	}
	return true;
}

bool CHWStreamToolPC::PrepareBufferParam(const SndParameters& Params)
{
	if (!m_pBuffer || !m_pBuffer->HasBuffer() || !m_pHost)
		return false;
	m_pBuffer->SetVolume(DSBVOLUME_MIN);
	// Leaves the buffer at full volume. Coming straight after the minimum, this call is a change
	// of value whatever was set before.
	m_pBuffer->SetVolume(DSBVOLUME_MAX);
	if (!m_pBuffer->Get3DMode() || !m_pBuffer->Has3D())
	{
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "CHWStreamToolPC::PrepareBufferParam() : Resource should be using 3D rendering");
		return false;
	}
	// The host's distances apply unless the sound has its own roll-off, given in 16.16: a
	// DistSatur of 131072 becomes 2.0. Without a fade the maximum is so large that it has no
	// practical effect.
	float Min = m_pHost->MinDistance, Max = m_pHost->MaxDistance;
	if (Params.Flags & SND_C_PARAM_OWN_ROLLOFF)
	{
		Min = static_cast<float>(Params.RollOff.DistSatur) / 65536.0f;
		Max = Params.RollOff.FadeStart == SND_C_REAL_UNKNOWN ? 1.0e9f : static_cast<float>(Params.RollOff.FadeEnd) / 65536.0f;
	}
	SND_fn_bCheckDSResult(m_pBuffer->Buffer3D()->SetMinDistance(Min, DS3D_DEFERRED), "m_lpDSBuffer3D8->SetMinDistance(fMin, DS3D_DEFERRED)");
	SND_fn_bCheckDSResult(m_pBuffer->Buffer3D()->SetMaxDistance(Max, DS3D_DEFERRED), "m_lpDSBuffer3D8->SetMaxDistance(fMax, DS3D_DEFERRED)");
	m_bPrepared = true;
	return true;
}

bool CHWStreamToolPC::Play()
{
	if (!m_pBuffer || !m_pHost)
		return false;
	const DWORD Flags = !m_pBuffer->Get3DMode() || m_pHost->ForceSoftware ? DSBPLAY_LOCSOFTWARE : 0;
	// The buffer is created with deferred location, so it must acquire its resources before the
	// status can tell whether it landed in hardware. The reverb settings below depend on that
	// answer.
	m_pBuffer->AcquireResources(Flags);
	DWORD Status = 0;
	if (!SND_fn_bCheckDSResult(m_pBuffer->GetStatus(&Status), "m_pDSBufferEx->GetStatus(&dwStatus)"))
		return false;
	if (m_pHost->Eax && (Status & DSBSTATUS_LOCHARDWARE) && m_pBuffer->Get3DMode())
	{
		m_pBuffer->SetRoom();
		m_pBuffer->SetObstructionAndOcclusion(true);
	}
	return SND_fn_bCheckDSResult(m_pBuffer->Play(0, static_cast<DWORD>(m_lPriority), Flags | DSBPLAY_LOOPING),
		"m_pDSBufferEx->Play(0, m_lPrio, dwFlags)");
}

// The write offset stays a multiple of the chunk and the ring is a whole number of chunks, so a
// lock does not wrap and one contiguous area is expected. A lost buffer is restored and tried once
// more.
bool CHWStreamToolPC::LockChunk()
{
	m_pArea1 = m_pArea2 = nullptr;
	m_ulArea1 = m_ulArea2 = 0;
	HRESULT R = m_pBuffer->Lock(m_ulWriteOffset, m_ulChunk, &m_pArea1, &m_ulArea1, &m_pArea2, &m_ulArea2, 0);
	if (R == DSERR_BUFFERLOST)
	{
		m_pBuffer->Restore();
		R = m_pBuffer->Lock(m_ulWriteOffset, m_ulChunk, &m_pArea1, &m_ulArea1, &m_pArea2, &m_ulArea2, 0);
	}
	if (!SND_fn_bCheckDSResult(R, "m_pDSBufferEx->Lock(m_dwWriteOffset, m_dwChunkSize, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, &m_dwBytes2, 0)"))
		return false;
	if (m_pArea1 && m_ulArea1 == m_ulChunk && (!m_pArea2 || m_ulArea2 == 0))
		return true;
	UnlockChunk();
	return false;
}

// The areas are forgotten even when the unlock fails, since the pointers are not valid after it.
int32_t CHWStreamToolPC::UnlockChunk()
{
	const HRESULT R = m_pBuffer->Unlock(m_pArea1, m_ulArea1, m_pArea2, m_ulArea2);
	m_pArea1 = m_pArea2 = nullptr;
	m_ulArea1 = m_ulArea2 = 0;
	return SND_fn_bCheckDSResult(R, "m_pDSBufferEx->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2)") ? 1 : 0;
}

void CHWStreamToolPC::GetWriteArea(uint32_t* Frames, void** Area)
{
	if (Frames)
		*Frames = m_ulBytesPerFrame ? m_ulArea1 / m_ulBytesPerFrame : 0;
	if (Area)
		*Area = m_pArea1;
}

uint32_t CHWStreamToolPC::RefillCount()
{
	if (m_lState != PLAYING)
		return 0;
	DWORD Play = 0, Write = 0;
	if (!SND_fn_bCheckDSResult(m_pBuffer->GetCurrentPosition(&Play, &Write), "m_pDSBufferEx->GetCurrentPosition(&dwPlay, &dwWrite)"))
		return 0;
	// The span between the play and write cursors belongs to the device, so it is taken off the
	// usable ring below.
	const float Lag = static_cast<float>(Wrapped(static_cast<int64_t>(Write) - Play, m_ulBufferSize)) / m_fBytesPerMs;
	if (Write == m_ulLastWrite)
		return 0;
	const uint32_t Moved = Wrapped(static_cast<int64_t>(Write) - m_ulLastWrite, m_ulBufferSize);
	// Whether the device's write cursor went past everything written by the last tick.
	const bool Starved = Moved > Wrapped(static_cast<int64_t>(m_ulWriteOffset) - m_ulLastWrite, m_ulBufferSize);
	m_fInterval = static_cast<float>(Moved) / m_fBytesPerMs;
	Timing& T = SharedTiming();
	if (!T.Measured)
	{
		T.Interval = m_fInterval;
		T.Deviation = std::fabs(m_fInterval - T.Interval);
		T.Measured = true;
	}
	else
	{
		// Each tick weighs 2 percent. With an average of 20 ms and no deviation, a 70 ms tick
		// gives 0.02 * 70 + 0.98 * 20 = 21, then a deviation of 0.02 * |70 - 21| = 0.98, measured
		// against the updated average.
		T.Interval = 0.02f * m_fInterval + 0.98f * T.Interval;
		T.Deviation = 0.98f * T.Deviation + 0.02f * std::fabs(m_fInterval - T.Interval);
	}
	m_ulLastWrite = Write;

	const float Estimate = 5.0f * T.Deviation + 3.0f * T.Interval;
	T.Target = std::max(T.Target, Estimate);
	// A tick longer than the lead raises it at once, without waiting for the average to follow,
	// and restarts the hold time.
	if (m_fInterval > T.Target)
	{
		T.Target = m_fInterval;
		T.RaiseTime = Now();
	}
	// The cap is applied after the floor and wins over it: a 200 ms ring with a lag of 20 ms
	// allows a lead of 180 at most.
	T.Target = std::min(std::max(T.Target, SND_C_MIN_LEAD_MS), m_fBufferMs - Lag);
	if (Now() - T.RaiseTime > SND_C_LEAD_HOLD_S)
	{
		T.Target = std::min(T.Target, Estimate);
		T.RaiseTime = Now();
	}

	float Ahead = static_cast<float>(Wrapped(static_cast<int64_t>(m_ulWriteOffset) - Write, m_ulBufferSize)) / m_fBytesPerMs;
	// A tick so late that the device read past what was written: the write
	// offset lies among the bytes it already took, and counting from there would
	// let it loop over old data for most of a ring. Writing goes on from the next
	// chunk after its write cursor.
	if (Starved || Ahead + Lag > m_fBufferMs)
	{
		// Rounds up to a chunk boundary, as LockChunk needs. With 7056-byte chunks, 8000 becomes
		// 14112, and 30000 becomes 35280, which wraps to 0.
		m_ulWriteOffset = (Write + m_ulChunk - 1) / m_ulChunk * m_ulChunk % m_ulBufferSize;
		Ahead = static_cast<float>(Wrapped(static_cast<int64_t>(m_ulWriteOffset) - Write, m_ulBufferSize)) / m_fBytesPerMs;
	}
	const float Missing = T.Target - Ahead;
	if (!(Missing > 0.0f))
		return 0;
	// Any shortfall asks for at least one chunk: 10 ms gives 1, and 95 ms gives 2 chunks of 40 ms.
	uint32_t Count = std::max<uint32_t>(1, static_cast<uint32_t>(Missing / m_fChunkMs));
	// Writing beyond this room would overwrite data not yet played. With 100 ms ahead and a lag of
	// 20, 80 ms remain, so 2 chunks fit.
	const float Room = m_fBufferMs - (Ahead + Lag);
	if (static_cast<float>(Count) * m_fChunkMs > Room)
		Count = Room > 0.0f ? static_cast<uint32_t>(Room / m_fChunkMs) : 0;
	return Count;
}

bool CHWStreamToolPC::Fill()
{
	if (!m_pSource || m_lState < STOPPED || m_lState > PLAYING)
		return false;
	if (m_lState == STOPPED)
		return true;
	// A tool that is ready or draining writes one chunk per call; the cursors are consulted only
	// while playing.
	const uint32_t Chunks = m_lState == PLAYING ? RefillCount() : 1;
	for (uint32_t c = 0; c < Chunks; ++c)
	{
		if (!m_pBuffer || !LockChunk())
			return false;
		uint32_t Frames = 0;
		void* Area = nullptr;
		GetWriteArea(&Frames, &Area);
		uint8_t* Bytes = static_cast<uint8_t*>(Area);
		if (m_lState == DRAINING)
		{
			// Five silent chunks cover the ring; the sixth call finds the count full and stops.
			// The chunk is already locked here, so this path must unlock it too.
			if (m_ulDrained >= m_ulBufferSize)
			{
				m_lState = STOPPED;
				return UnlockChunk() != 0;
			}
			m_ulDrained += m_ulChunk;
			std::memset(Bytes, 0, m_ulArea1);
		}
		else
		{
			uint32_t Produced = 0;
			const int32_t Status = m_pSource->Process({Frames, Area}, Produced, nullptr);
			// A count above Frames would make the length of the silent remainder wrap to a huge
			// value.
			Produced = std::min(Produced, Frames);
			// Whatever the source left unwritten is silence, never what the ring held before.
			if (SndIsSilentStatus(Status) || Status == SND_TOOL_ERROR)
				std::memset(Bytes, 0, m_ulArea1);
			else
				std::memset(Bytes + Produced * m_ulBytesPerFrame, 0, m_ulArea1 - Produced * m_ulBytesPerFrame);
		}
		if (!UnlockChunk())
			return false;
		m_ulWriteOffset = (m_ulWriteOffset + m_ulChunk) % m_ulBufferSize;
		// Playback starts once the first chunk is in the ring. If it fails, the tool stays ready
		// and the next call tries again.
		if (m_lState == READY)
		{
			if (!Play())
				return false;
			m_lState = PLAYING;
		}
	}
	return true;
}

// Only changes state; the silence is written by later Fill calls. Calling it again while draining
// restarts the count.
void CHWStreamToolPC::Release()
{
	if (m_lState == STOPPED)
		return;
	m_lState = DRAINING;
	m_ulDrained = 0;
}

// Frees the buffer alone, as the source is not owned. The pointer is cleared so that the
// destructor can follow an earlier call.
void CHWStreamToolPC::Destroy()
{
	delete m_pBuffer;
	m_pBuffer = nullptr;
}
