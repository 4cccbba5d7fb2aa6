// Decides which of the requested sounds really get a voice: requests are kept
// ordered by priority, audibility and age, and each pass stops those that no
// longer fit and starts the best that do.
#pragma once

#include "sound/SndParameters.h"
#include "sound/SndResource.h"

#include <cstdint>

// What a Start callback returned: a voice handle, pointer-sized.
using SndArbiterHandle = intptr_t;
constexpr SndArbiterHandle SND_C_HANDLE_FAILED = -1;
constexpr SndArbiterHandle SND_C_HANDLE_NOT_STARTED = -2;

struct VoiceCallbacks
{
	SndArbiterHandle (*Start)(void* User, SndResource* Resource, const SndParameters* Params, int32_t Priority,
		uint32_t Cut);
	void (*Stop)(SndArbiterHandle Handle, void* User, uint32_t Final);
	int32_t (*Update)(SndArbiterHandle Handle, void* User, const SndParameters* Params);
	void (*Pause)(SndArbiterHandle Handle, void* User);
	void (*Resume)(SndArbiterHandle Handle, void* User);
	SndReal (*GetPosition)(SndArbiterHandle Handle, void* User);
	int32_t (*IsPlaying)(SndArbiterHandle Handle, void* User);
	int32_t (*CanVirtualize)(void* User, SndResource* Resource);
	uint32_t (*GetGroup)(const void* AddArguments, void* User); // may be null: every request in group 0
};

// The five arguments of AddRequest, as GetGroup sees them.
struct VoiceRequestArguments
{
	SndResource* Resource;
	void* User;
	const SndParameters* Params;
	int32_t Priority;
	uint32_t Cut;
};

enum VoiceRequestState : uint32_t
{
	VR_NEW = 0,
	VR_REAL = 1,
	VR_VIRTUAL = 2,
	VR_DEAD = 3,
};

struct VoiceRequest
{
	uint32_t VoicesNeeded;
	SndArbiterHandle Handle;
	void* User;
	SndReal Audibility;
	int32_t Priority;
	uint32_t Cut;
	int32_t Sequence;
	SndResource* Resource;
	SndParameters Params;
	uint32_t Group;
	uint32_t State;
	uint32_t Paused;
	VoiceRequest* Next;
	VoiceRequest* Previous;
};

// Audibility at or below which a request with the cut flag may not sound.
constexpr SndReal SND_C_CUT_LEVEL = -0x300000;

class CVoiceArbiter
{
public:
	CVoiceArbiter() = default;
	~CVoiceArbiter();
	CVoiceArbiter(const CVoiceArbiter&) = delete;
	CVoiceArbiter& operator=(const CVoiceArbiter&) = delete;

	bool Init(const VoiceCallbacks* Callbacks, uint32_t TotalLimit, const uint32_t* GroupLimits, uint32_t GroupCount);
	bool InitSingleGroup(const VoiceCallbacks* Callbacks, uint32_t TotalLimit);
	bool SetLimits(uint32_t TotalLimit, const uint32_t* GroupLimits, uint32_t GroupCount);
	void Shutdown();

	// The request, or null where the original answers -1.
	VoiceRequest* AddRequest(SndResource* Resource, void* User, const SndParameters* Params, int32_t Priority, uint32_t Cut);
	bool UpdateRequest(VoiceRequest* Request, const SndParameters* Params);
	bool IsPlaying(VoiceRequest* Request);
	void Stop(VoiceRequest* Request);
	void Pause(VoiceRequest* Request);
	void Resume(VoiceRequest* Request);
	SndReal GetPosition(VoiceRequest* Request);
	void Arbitrate();

	bool IsInitialised() const { return m_bInitialised; }
	uint32_t GetRequestCount() const { return m_ulCount; }
	VoiceRequest* GetHead() const { return m_pHead; }
	uint32_t GetTotalLimit() const { return m_ulTotalLimit; }
	int32_t GetSequenceCounter() const { return m_lSequence; }
	void SetSequenceCounter(int32_t Value) { m_lSequence = Value; }

private:
	struct Group
	{
		uint32_t Limit;
		uint32_t Counted;
	};

	void Unlink(VoiceRequest* Request);
	void Insert(VoiceRequest* Request);
	void Free(VoiceRequest* Request);
	bool IsOver(const VoiceRequest* Request, uint32_t Total, bool& GroupFull, bool& Cut) const;
	void ClearGroups();

	bool m_bInitialised = false;
	VoiceRequest* m_pHead = nullptr;
	VoiceRequest* m_pTail = nullptr;
	uint32_t m_ulCount = 0;
	int32_t m_lSequence = 0;
	uint32_t m_ulTotalLimit = 0;
	const VoiceCallbacks* m_pCallbacks = nullptr;
	Group* m_pGroups = nullptr;
	uint32_t m_ulGroupCount = 0;
};

// Voices a resource costs: 1 for a sample, multitrack or synth, 0 otherwise.
uint32_t SND_fn_ulVoicesNeeded(const SndResource* Resource);
