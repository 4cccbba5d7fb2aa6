// The renderer's hardware voices: samples it plays itself from prepared
// attack/loop buffer pairs, switching to the loop buffer where the attack ends,
// and the stream tools of tool voices heard in hardware.
#pragma once

#include "CHWBuffers.h"
#include "CHWStreamTool.h"
#include "CRenderer.h"
#include "sound/SndFade.h"
#include "sound/SndParameters.h"

#include <cstdint>

class CDSBufferEx;

// One hardware play of a sample.
struct HWVoiceRequest
{
	int32_t State; // 1 prepared or stopped, 2 to start at the next tick, 3 playing
	bool LoopOnly; // the attack is over (or absent): the loop buffer plays
	bool Paused;
	uint32_t Hold; // nonzero: counts as playing, keeps its frozen position
	int32_t Priority;
	SndHWResource* Resource;
	DS3DCacheEntry* Pair;
	SndParameters Params;
	SndOcclusionCache Occlusion;
	uint32_t FrozenPosition; // bytes
	SndReal PausedPosition;
	HWVoiceRequest* Next;
	HWVoiceRequest* Previous;
};

// What the sound manager holds for a hardware voice.
struct HWVoiceHandle
{
	bool Arbitrated;
	HWVoiceRequest* Request; // without an arbiter
	VoiceRequest* ArbiterRequest; // with one
	SndHWResource* Resource;
	HWVoiceHandle* Next;
};

// The DirectSound pan of a pan byte (0..128).
int32_t SND_fn_lHWPanToDSPan(uint32_t Pan);

class CHWVoices
{
public:
	CHWVoices() = default;
	~CHWVoices() { Shutdown(); }
	CHWVoices(const CHWVoices&) = delete;
	CHWVoices& operator=(const CHWVoices&) = delete;

	void InitCache(uint32_t Budget) { m_Cache.Init(Budget); }
	// The device and the renderer's settings the voices read.
	SndHWStreamHost& Host() { return m_Host; }
	void SetListener(const SndVector& Position, const float Velocity[3]);
	void SetFrameCounter(int32_t Frame) { m_lFrame = Frame; }
	DS3DCache& Cache() { return m_Cache; }

	// Resources: what the renderer's preparation and release operations do.
	int32_t PrepareResource(const SndBankSample* Form, SndResource* Resource, const void* DataBase);
	void* StartPreparation(const SndBankSample* Form, SndResource* Resource, const void* DataBase);
	int32_t PollPreparation(void* Job);
	int32_t ReleaseResource(SndResource* Resource);
	SndHWResource* FindResource(const SndResource* Resource) const;

	// The manager's hardware voice calls.
	SndHWHandle Play(SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut);
	bool SetParams(SndHWHandle Handle, const SndParameters* Params);
	void Pause(SndHWHandle Handle);
	void Resume(SndHWHandle Handle);
	bool IsPlaying(SndHWHandle Handle);
	void Stop(SndHWHandle Handle);
	SndReal GetPosition(SndHWHandle Handle);

	// The request operations the handles and the arbiters' callbacks reach.
	HWVoiceRequest* Start(SndHWResource* Resource, const SndParameters* Params, int32_t Priority);
	bool RequestSetParams(HWVoiceRequest* Request, const SndParameters* Params);
	void RequestPause(HWVoiceRequest* Request);
	int32_t RequestResume(HWVoiceRequest* Request);
	bool RequestIsPlaying(HWVoiceRequest* Request);
	void RequestStop(HWVoiceRequest* Request);
	SndReal RequestGetPosition(HWVoiceRequest* Request);
	bool IsRequest(const HWVoiceRequest* Request) const;

	// The renderer's tick: requests waiting to start play.
	void Tick();
	// The mixing timer: attacks that ended hand over to their loop buffers.
	void SwitchEndedAttacks();

	SndHWHandle CreateStreamTool(CTool* Source, SndResource* Resource, int32_t Priority);
	bool ReleaseStreamTool(SndHWHandle Tool);
	bool UpdateStreamTool(SndHWHandle Tool, const SndParameters* Params);
	bool ServiceStreamTools(int32_t State);
	void DestroyStreamTools();
	uint32_t GetStreamToolCount() const { return m_ulTools; }
	uint32_t GetRequestCount() const { return m_ulRequests; }
	const HWVoiceRequest* GetRequests() const { return m_pHead; }

	// Every voice, tool, prepared resource and cached pair goes.
	void Shutdown();

	// Parameters of one buffer of a pair (or a stream tool's buffer) at Rate frames a second.
	void SetBufferParams(CDSBufferEx* Buffer, const SndParameters& Params, uint32_t Rate);

private:
	struct ToolNode
	{
		CHWStreamToolPC* Tool;
		ToolNode* Next;
	};
	struct ResourceNode
	{
		SndHWResource Record;
		ResourceNode* Next;
	};

	DS3DCacheEntry* TakePair(SndHWResource* Resource, bool Positional);
	void GiveBack(DS3DCacheEntry* Pair);
	void FinalParams(const HWVoiceRequest* Request, SndParameters& Out);
	bool ApplyParams(DS3DCacheEntry* Pair, const SndParameters& Params, uint32_t Rate);
	void SetDistances(CDSBufferEx* Buffer, const SndParameters& Params);
	bool PlayBuffer(CDSBufferEx* Buffer, int32_t Priority, bool Looping);
	bool SoftwareOcclusion(const HWVoiceRequest* Request);
	CDSBufferEx* Current(const HWVoiceRequest* Request) const;
	void Unlink(HWVoiceRequest* Request);
	void Free(HWVoiceRequest* Request);
	HWVoiceHandle* FindHandle(SndHWHandle Handle) const;
	void DropHandle(HWVoiceHandle* Handle);
	ToolNode* FindTool(SndHWHandle Tool) const;
	ResourceNode* AddResource(SndResource* Resource);
	static const VoiceCallbacks* Callbacks();

	SndHWStreamHost m_Host;
	SndVector m_ListenerPosition = {};
	float m_fListenerVelocity[3] = {};
	int32_t m_lFrame = 0;
	DS3DCache m_Cache;
	HWVoiceRequest* m_pHead = nullptr;
	HWVoiceRequest* m_pTail = nullptr;
	uint32_t m_ulRequests = 0;
	HWVoiceHandle* m_pHandles = nullptr;
	ToolNode* m_pTools = nullptr;
	uint32_t m_ulTools = 0;
	ResourceNode* m_pResources = nullptr;
};
