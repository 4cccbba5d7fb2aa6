#include "CAttackLoopBuffers.h"

#include "CDSBufferEx.h"
#include "sound/SndCore.h"

#include <algorithm>
#include <cstring>

using namespace dsnd;

void* CAsyncBufferWrite::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CAsyncBufferWrite::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

void CAsyncBufferWrite::Step()
{
	switch (m_lState)
	{
	case NOT_STARTED:
		Lock();
		if (m_lState == COPYING)
			CopySlice();
		break;
	case COPYING:
		CopySlice();
		break;
	case COPIED:
		Unlock();
		break;
	default:
		break;
	}
}

int32_t CAsyncBufferWrite::GetStatus() const { return m_lState == FAILED ? 1 : m_lState == DONE ? 3 : 2; }

void CAsyncBufferWrite::Lock()
{
	if (!m_pBuffer || !SND_fn_bCheckDSResult(m_pBuffer->Lock(0, m_ulSize, &m_pPtr1, &m_ulBytes1, &m_pPtr2, &m_ulBytes2, 0),
						  "m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, &m_dwBytes2, 0)"))
	{
		m_lState = FAILED;
		return;
	}
	// What the lock hands out is written from the source alone: never more than it holds.
	if (!m_pPtr2)
		m_ulBytes2 = 0;
	if (!m_pPtr1 || static_cast<uint64_t>(m_ulBytes1) + m_ulBytes2 > m_ulSize)
	{
		m_pBuffer->Unlock(m_pPtr1, m_ulBytes1, m_pPtr2, m_ulBytes2);
		SND_fn_vDisplayError(SND_ERR_WARNING, "The buffer's lock gave more room than the data written to it.");
		m_lState = FAILED;
		return;
	}
	m_lState = COPYING;
}

void CAsyncBufferWrite::CopySlice()
{
	if (m_ulCopied1 < m_ulBytes1)
	{
		const uint32_t N = std::min(m_ulBytes1 - m_ulCopied1, SND_C_WRITE_SLICE);
		std::memcpy(static_cast<uint8_t*>(m_pPtr1) + m_ulCopied1, m_pSource + m_ulCopied1, N);
		m_ulCopied1 += N;
	}
	else if (m_ulCopied2 < m_ulBytes2)
	{
		const uint32_t N = std::min(m_ulBytes2 - m_ulCopied2, SND_C_WRITE_SLICE);
		std::memcpy(static_cast<uint8_t*>(m_pPtr2) + m_ulCopied2, m_pSource + m_ulBytes1 + m_ulCopied2, N);
		m_ulCopied2 += N;
	}
	if (m_ulCopied1 >= m_ulBytes1 && m_ulCopied2 >= m_ulBytes2)
	{
		m_lState = COPIED;
		Unlock();
	}
}

void CAsyncBufferWrite::Unlock()
{
	m_lState = SND_fn_bCheckDSResult(m_pBuffer->Unlock(m_pPtr1, m_ulBytes1, m_pPtr2, m_ulBytes2),
					"m_lpDSBuffer8->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2)")
		? DONE
		: FAILED;
}

void* CAttackLoopBuffers::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CAttackLoopBuffers::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CAttackLoopBuffers::CAttackLoopBuffers(DirectSound* Device, const SndHWSampleInfo& Sample, bool Eax, const Guid& Algorithm)
	: m_pDevice(Device), m_bEax(Eax), m_pData(Sample.Data), m_Sample(Sample), m_Algorithm(Algorithm)
{
}

CAttackLoopBuffers::~CAttackLoopBuffers()
{
	delete m_pJob;
	ReleaseBuffers();
}

void CAttackLoopBuffers::Step()
{
	switch (m_lState)
	{
	case PREPARE:
		Prepare();
		break;
	case ATTACK_BUFFER:
		if (m_ulAttackSize == 0)
		{
			m_lState = LOOP_BUFFER;
			Step();
			break;
		}
		{
			// A looping sound's attack buffer also holds the loop's first fifth of a second.
			uint64_t Bytes = m_ulAttackSize;
			if (m_Sample.Looping)
				Bytes = std::min<uint64_t>(Bytes + static_cast<uint64_t>(0.2 * m_Sample.BytesPerSecond),
					static_cast<uint64_t>(m_ulAttackSize) + m_ulLoopSize);
			if (!MakeBuffer(m_pAttack, static_cast<uint32_t>(Bytes),
					"m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpAttackDSBuffer, NULL)"))
				break;
			m_lState = ATTACK_FILL;
			Step();
		}
		break;
	case ATTACK_FILL:
		Fill(LOOP_BUFFER);
		break;
	case LOOP_BUFFER:
		if (m_ulLoopSize == 0)
		{
			m_lState = DONE;
			break;
		}
		m_pData += m_ulAttackSize;
		if (!MakeBuffer(m_pLoop, m_ulLoopSize, "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpLoopDSBuffer, NULL)"))
			break;
		m_lState = LOOP_FILL;
		Step();
		break;
	case LOOP_FILL:
		Fill(DONE);
		break;
	default:
		break;
	}
	if (m_lState == FAILED)
		ReleaseBuffers();
}

int32_t CAttackLoopBuffers::GetStatus() const { return m_lState == FAILED ? 1 : m_lState == DONE ? 3 : 2; }

void CAttackLoopBuffers::TakeBuffers(CDSBufferEx** Attack, CDSBufferEx** Loop)
{
	const bool Done = m_lState == DONE;
	if (Attack)
		*Attack = Done ? m_pAttack : nullptr;
	if (Loop)
		*Loop = Done ? m_pLoop : nullptr;
	if (Done)
		m_pAttack = m_pLoop = nullptr;
}

void CAttackLoopBuffers::Fail()
{
	m_lState = FAILED;
	delete m_pJob;
	m_pJob = nullptr;
	ReleaseBuffers();
}

void CAttackLoopBuffers::Prepare()
{
	const SndHWSampleInfo& S = m_Sample;
	m_Format = {};
	m_Format.wFormatTag = 1;
	m_Format.nChannels = static_cast<uint16_t>(S.Channels);
	m_Format.nSamplesPerSec = S.FrameRate;
	m_Format.nBlockAlign = static_cast<uint16_t>(S.Channels * S.Bits / 8);
	m_Format.nAvgBytesPerSec = S.FrameRate * m_Format.nBlockAlign;
	m_Format.wBitsPerSample = static_cast<uint16_t>(S.Bits);
	m_Desc = {};
	m_Desc.dwSize = DSBUFFERDESC_SIZE;
	m_b3D = S.Channels == 1 && S.Allow3D != 0;
	if (m_b3D)
	{
		m_Desc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D;
		m_Desc.guid3DAlgorithm = m_Algorithm;
	}
	else
		m_Desc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
	m_Desc.dwFlags |= DSBCAPS_GLOBALFOCUS;
	m_Desc.lpwfxFormat = &m_Format;
	// The loop start comes with the resource: a loop start past the end is no loop.
	if (S.Looping && S.AttackBytes <= S.TotalBytes)
	{
		m_ulLoopSize = S.TotalBytes - S.AttackBytes;
		m_ulAttackSize = S.AttackBytes;
	}
	else
	{
		if (S.Looping)
			SND_fn_vDisplayError(SND_ERR_WARNING, "The loop start of a hardware resource lies past its data.");
		m_ulLoopSize = 0;
		m_ulAttackSize = S.TotalBytes;
	}
	m_lState = m_pData || S.TotalBytes == 0 ? ATTACK_BUFFER : FAILED;
}

bool CAttackLoopBuffers::MakeBuffer(CDSBufferEx*& Into, uint32_t Bytes, const char* Call)
{
	m_Desc.dwBufferBytes = Bytes;
	SoundBuffer* Made = nullptr;
	if (!m_pDevice || !SND_fn_bCheckDSResult(m_pDevice->CreateSoundBuffer(m_Desc, &Made, nullptr), Call) || !Made)
	{
		m_lState = FAILED;
		return false;
	}
	Into = new CDSBufferEx;
	const bool Attached = Into && Into->Attach(Made, m_b3D, m_bEax);
	Made->Release();
	if (!Attached)
	{
		if (!Into)
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		m_lState = FAILED;
		return false;
	}
	if (m_b3D)
		Into->SetRoomSend(m_Sample.Reverb != 0);
	m_pJob = Into->BeginWrite(m_pData, Bytes);
	if (!m_pJob)
	{
		m_lState = FAILED;
		return false;
	}
	return true;
}

void CAttackLoopBuffers::Fill(int32_t Next)
{
	const int32_t Status = CDSBufferEx::StepWrite(m_pJob);
	if (Status == 2)
		return;
	m_pJob = nullptr;
	m_lState = Status == 3 ? Next : FAILED;
}

void CAttackLoopBuffers::ReleaseBuffers()
{
	delete m_pAttack;
	delete m_pLoop;
	m_pAttack = m_pLoop = nullptr;
}
