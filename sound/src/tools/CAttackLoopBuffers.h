// A resource's hardware buffers made ahead of play without stalling anyone:
// an attack buffer with the sound up to its loop start (and the first fifth of
// a second of the loop), a loop buffer with the loop, each filled by a write
// that locks its buffer once and copies a bounded slice per step.
#pragma once

#include "platform/dsound/DSoundLayer.h"
#include "sound/SndResource.h"

#include <cstddef>
#include <cstdint>

class CDSBufferEx;

// Bytes copied per step of a write.
constexpr uint32_t SND_C_WRITE_SLICE = 66688;

class CAsyncBufferWrite
{
public:
	enum : int32_t
	{
		NOT_STARTED = 0,
		COPYING = 1,
		COPIED = 2,
		FAILED = 3,
		DONE = 4,
	};

	CAsyncBufferWrite(dsnd::SoundBuffer* Buffer, const void* Source, uint32_t Size)
		: m_pSource(static_cast<const uint8_t*>(Source)), m_ulSize(Size), m_pBuffer(Buffer)
	{
	}
	void Step();
	// 1 failed, 3 done, else 2.
	int32_t GetStatus() const;
	int32_t GetState() const { return m_lState; }

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	void Lock();
	void CopySlice();
	void Unlock();

	const uint8_t* m_pSource;
	uint32_t m_ulSize;
	dsnd::DWORD m_ulBytes1 = 0, m_ulBytes2 = 0;
	void* m_pPtr1 = nullptr;
	void* m_pPtr2 = nullptr;
	uint32_t m_ulCopied1 = 0, m_ulCopied2 = 0;
	int32_t m_lState = NOT_STARTED;
	dsnd::SoundBuffer* m_pBuffer;
};

// What the buffer making reads of a sample prepared for hardware play.
struct SndHWSampleInfo
{
	uint32_t Reverb;
	uint32_t Allow3D;
	uint32_t Looping;
	uint32_t AttackBytes; // the loop start
	uint32_t FrameRate;
	uint32_t Bits;
	uint32_t Channels;
	uint32_t BytesPerSecond;
	uint32_t TotalBytes;
	const uint8_t* Data;
};

class CAttackLoopBuffers
{
public:
	enum : int32_t
	{
		PREPARE = 0,
		ATTACK_BUFFER = 1,
		ATTACK_FILL = 2,
		LOOP_BUFFER = 3,
		LOOP_FILL = 4,
		FAILED = 6,
		DONE = 7,
	};

	// Device: the renderer's; Eax: whether its buffers get the reverb's properties;
	// Algorithm: the 3D algorithm new 3D buffers are made with.
	CAttackLoopBuffers(dsnd::DirectSound* Device, const SndHWSampleInfo& Sample, bool Eax, const dsnd::Guid& Algorithm);
	~CAttackLoopBuffers();
	CAttackLoopBuffers(const CAttackLoopBuffers&) = delete;
	CAttackLoopBuffers& operator=(const CAttackLoopBuffers&) = delete;

	void Step();
	// 1 failed, 3 done, else 2.
	int32_t GetStatus() const;
	int32_t GetState() const { return m_lState; }
	// The buffers once done (the loop one null without a loop); nulls before.
	void TakeBuffers(CDSBufferEx** Attack, CDSBufferEx** Loop);
	void Fail();
	uint32_t GetAttackSize() const { return m_ulAttackSize; }
	uint32_t GetLoopSize() const { return m_ulLoopSize; }
	const dsnd::BufferDesc& GetDescription() const { return m_Desc; }

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	void Prepare();
	// Makes a buffer of Bytes and starts its write from Data; false on failure.
	bool MakeBuffer(CDSBufferEx*& Into, uint32_t Bytes, const char* Call);
	void Fill(int32_t Next);
	void ReleaseBuffers();

	CAsyncBufferWrite* m_pJob = nullptr;
	uint32_t m_ulAttackSize = 0;
	uint32_t m_ulLoopSize = 0;
	dsnd::DirectSound* m_pDevice;
	dsnd::BufferDesc m_Desc = {};
	bool m_b3D = false;
	bool m_bEax;
	CDSBufferEx* m_pAttack = nullptr;
	CDSBufferEx* m_pLoop = nullptr;
	dsnd::WaveFormat m_Format = {};
	const uint8_t* m_pData;
	int32_t m_lState = PREPARE;
	SndHWSampleInfo m_Sample;
	dsnd::Guid m_Algorithm;
};
