// A tool voice heard through a hardware 3D buffer: its PCM, produced in
// software, streams into a looping ring of five 40 ms chunks, written as far
// ahead as the measured timing of the renderer's ticks asks.
#pragma once

#include "CDSBufferEx.h"
#include "CTool.h"
#include "sound/SndParameters.h"
#include "sound/SndTimer.h"

#include <cstdint>

// What a stream tool needs of the renderer that plays it.
struct SndHWStreamHost
{
	dsnd::DirectSound* Device = nullptr;
	bool Eax = false;
	dsnd::Guid Algorithm = {};
	bool ForceSoftware = false;
	float MinDistance = 1.0f;
	float MaxDistance = 1.0e9f;
	SndTimerHandle Clock = SND_C_NO_TIMER; // the renderer's clock
};

class CHWStreamTool
{
public:
	virtual ~CHWStreamTool() = default;
	virtual bool PrepareBufferParam(const SndParameters& Params) = 0;
	virtual bool CreateBuffer() = 0;
	virtual bool Play() = 0;
	virtual void GetWriteArea(uint32_t* Frames, void** Area) = 0;
	virtual bool LockChunk() { return true; }
	virtual int32_t UnlockChunk() { return 0; }
};

class CHWStreamToolPC : public CHWStreamTool
{
public:
	enum : int32_t
	{
		STOPPED = 1,
		DRAINING = 2,
		READY = 3,
		PLAYING = 4,
	};
	static constexpr uint32_t CHUNK_MS = 40;
	static constexpr uint32_t CHUNKS = 5;

	explicit CHWStreamToolPC(const SndHWStreamHost* Host) : m_pHost(Host) {}
	~CHWStreamToolPC() override { Destroy(); }
	CHWStreamToolPC(const CHWStreamToolPC&) = delete;
	CHWStreamToolPC& operator=(const CHWStreamToolPC&) = delete;

	// False (and the tool unusable) for a source that is not 16-bit mono or
	// stereo frames, or when the buffer cannot be made.
	bool Setup(CTool* Source, const SndResource* Resource, int32_t Priority);
	bool PrepareBufferParam(const SndParameters& Params) override;
	bool CreateBuffer() override;
	bool Play() override;
	void GetWriteArea(uint32_t* Frames, void** Area) override;
	bool LockChunk() override;
	int32_t UnlockChunk() override;
	// The renderer's per-tick step: false when a chunk could not be written.
	bool Fill();
	// The voice stopped: silence is written over the whole ring, then the tool stops.
	void Release();
	void Destroy();

	int32_t GetState() const { return m_lState; }
	bool IsPrepared() const { return m_bPrepared; }
	uint32_t GetChunkBytes() const { return m_ulChunk; }
	uint32_t GetBufferBytes() const { return m_ulBufferSize; }
	uint32_t GetWriteOffset() const { return m_ulWriteOffset; }
	uint32_t GetRate() const { return m_ulRate; }
	CDSBufferEx* GetBuffer() const { return m_pBuffer; }

	// The timing shared by every stream tool.
	struct Timing
	{
		bool Measured = false;
		float Interval = 0; // smoothed tick interval, ms
		float Deviation = 0; // smoothed deviation, ms
		float Target = 0; // lead to keep written, ms
		float RaiseTime = 0; // seconds on the renderer's clock
	};
	static Timing& SharedTiming();
	static void ResetTiming() { SharedTiming() = Timing(); }

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	uint32_t RefillCount();
	float Now() const;

	const SndHWStreamHost* m_pHost;
	CDSBufferEx* m_pBuffer = nullptr;
	uint32_t m_ulBits = 0, m_ulChannels = 0, m_ulRate = 0;
	CTool* m_pSource = nullptr;
	const SndResource* m_pResource = nullptr;
	bool m_bPrepared = false;
	uint32_t m_ulWriteOffset = 0;
	uint32_t m_ulLastWrite = 0;
	float m_fInterval = 0;
	uint32_t m_ulBufferSize = 0;
	float m_fBufferMs = 0;
	uint32_t m_ulChunk = 0;
	float m_fChunkMs = 0;
	uint32_t m_ulDrained = 0;
	uint32_t m_ulBytesPerFrame = 0;
	float m_fBytesPerMs = 0;
	int32_t m_lState = STOPPED;
	int32_t m_lPriority = 0;
	void* m_pArea1 = nullptr;
	dsnd::DWORD m_ulArea1 = 0;
	void* m_pArea2 = nullptr;
	dsnd::DWORD m_ulArea2 = 0;
};
