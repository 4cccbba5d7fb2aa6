// Prepared attack/loop buffer pairs of hardware-played samples: the pairs,
// the cache that keeps given-back pairs for the next play of the same sample
// within a byte budget, and the polled jobs that make a sample's pairs.
#pragma once

#include "CAttackLoopBuffers.h"
#include "managers/CVoiceArbiter.h"
#include "sound/SndResource.h"

#include <cstdint>

class CDSBufferEx;

// A prepared pair: the attack buffer and the loop buffer (or none).
class DS3DCacheEntry
{
public:
	static DS3DCacheEntry* Create(void* Owner, const SndResource* Resource, CDSBufferEx* Attack, uint32_t AttackSize,
		CDSBufferEx* Loop, uint32_t LoopSize);
	// Destroys both buffers and the entry.
	static void Destroy(DS3DCacheEntry* Entry);
	void SetInUse() { m_bInUse = true; }
	void ClearInUse() { m_bInUse = false; }
	bool IsInUse() const { return m_bInUse; }
	void Rewind();

	bool m_bInUse = false;
	void* m_pOwner = nullptr;
	uint32_t m_ulSize = 0; // attack part + loop part
	int32_t m_lPriority = 0;
	const SndResource* m_pResource = nullptr;
	CDSBufferEx* m_pAttack = nullptr;
	CDSBufferEx* m_pLoop = nullptr;
	uint32_t m_ulAttackSize = 0;
	uint32_t m_ulLoopSize = 0;
	bool m_bPool = false; // one of the sample's own pairs, never cached
	DS3DCacheEntry* m_pNext = nullptr;
	DS3DCacheEntry* m_pPrevious = nullptr;

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;
};

// Entries ordered by descending priority; the lowest goes first.
class DS3DCache
{
public:
	DS3DCache() = default;
	~DS3DCache() { Clear(); }
	DS3DCache(const DS3DCache&) = delete;
	DS3DCache& operator=(const DS3DCache&) = delete;

	void Init(uint32_t Budget);
	bool Fits(const DS3DCacheEntry* Entry) const;
	bool Insert(DS3DCacheEntry* Entry);
	DS3DCacheEntry* PopLowest();
	DS3DCacheEntry* TakeByResource(const SndResource* Resource);
	// Destroys every entry held.
	void Clear();
	uint32_t TotalSize() const { return m_ulTotal; }
	uint32_t Budget() const { return m_ulBudget; }
	uint32_t Count() const { return m_ulCount; }
	bool IsEnabled() const { return m_bEnabled; }
	const DS3DCacheEntry* Head() const { return m_pHead; }

private:
	void Unlink(DS3DCacheEntry* Entry);

	bool m_bEnabled = false;
	uint32_t m_ulBudget = 0;
	uint32_t m_ulTotal = 0;
	DS3DCacheEntry* m_pHead = nullptr;
	DS3DCacheEntry* m_pTail = nullptr;
	uint32_t m_ulCount = 0;
};

// What the renderer keeps of a sample it plays in hardware.
struct SndHWResource
{
	SndResource* Resource;
	SndHWSampleInfo Info;
	uint32_t EditorId;
	SndReal Volume;
	uint32_t Positioning; // 0: a multi-channel sample plays centred
	uint32_t SoftwareOcclusion; // nonzero: occlusion may be applied in software
	uint32_t Streamed;
	uint32_t DataFormat;
	uint32_t AttackFrames;
	uint32_t TotalFrames;
	uint32_t RateWord; // bytes a second, for play positions
	uint32_t PoolCount;
	DS3DCacheEntry** Pool;
	int32_t VoiceLimit; // -1: none
	CVoiceArbiter* Arbiter;
};

// Pairs a sample may keep of its own; a bank asking for more is refused.
constexpr uint32_t SND_C_MAX_POOL_PAIRS = 64;

// Fills the hardware record from a sample's bank form; the data address is the
// bank's data plus the form's data offset. False for a form that cannot play
// in hardware (reported).
bool SND_fn_bFillHWResource(const SndBankSample* Form, SndResource* Resource, const void* DataBase, SndHWResource* Out);

// Where pairs are made: the device, whether they get the reverb's properties,
// and the 3D algorithm of new 3D buffers.
struct SndHWDevice
{
	dsnd::DirectSound* Device;
	bool Eax;
	dsnd::Guid Algorithm;
};

class CHWBufferPairJob
{
public:
	CHWBufferPairJob(const SndHWDevice& Device, SndHWResource* Resource, void* Owner);
	~CHWBufferPairJob();
	CHWBufferPairJob(const CHWBufferPairJob&) = delete;
	CHWBufferPairJob& operator=(const CHWBufferPairJob&) = delete;
	void Step();
	// 1 failed, 3 done, else 2.
	int32_t Status() const;
	// The finished pair, handed over once.
	DS3DCacheEntry* TakeEntry();

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	DS3DCacheEntry* m_pEntry = nullptr;
	CAttackLoopBuffers m_Buffers;
	SndHWResource* m_pResource;
	void* m_pOwner;
	int32_t m_lState = 0;
};

class CHWBufferSetJob
{
public:
	// Callbacks: the renderer's hardware voice callbacks, for a sample with a voice limit.
	CHWBufferSetJob(const SndHWDevice& Device, const SndBankSample* Form, SndResource* Resource, const void* DataBase,
		SndHWResource* Out, const VoiceCallbacks* Callbacks, void* Owner);
	~CHWBufferSetJob();
	CHWBufferSetJob(const CHWBufferSetJob&) = delete;
	CHWBufferSetJob& operator=(const CHWBufferSetJob&) = delete;
	void Step();
	// 1 failed, 3 done, else 2.
	int32_t Status() const;
	// Steps to the end: the final status.
	int32_t Run();

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	void Start();
	void FailJob();

	CHWBufferPairJob* m_pPair = nullptr;
	SndHWDevice m_Device;
	const SndBankSample* m_pForm;
	SndResource* m_pResource;
	const void* m_pDataBase;
	SndHWResource* m_pOut;
	const VoiceCallbacks* m_pCallbacks;
	void* m_pOwner;
	int32_t m_lState = 0;
	uint32_t m_ulNext = 0;
};

// Destroys what a hardware record holds (pool pairs, arbiter); the record stays.
void SND_fn_vReleaseHWResource(SndHWResource* Resource);
