// The sound engine's output: the DirectSound-shaped device, the looping
// secondary buffer the software mix streams into from a mixing timer, and the
// 3D listener driven by the engine's microphone.
#pragma once

#include "CHWVoices.h"
#include "CRenderer.h"
#include "SndListenerReverb.h"
#include "platform/dsound/DSoundLayer.h"
#include "sound/SndPlay.h"
#include "sound/SndSound3D.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

constexpr uint32_t SND_C_MIX_BLOCK = 1024;

class SoundRenderer3D : public CRenderer
{
public:
	SoundRenderer3D();
	~SoundRenderer3D() override;

	int32_t ConnectInput(CTool* Input) override;
	int32_t ReplaceInput(CTool* NewInput, int32_t Id) override;
	int32_t DisconnectInput(int32_t Id) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t SetOutputMode(int32_t Mode) override;
	int32_t IsOutputModeSupported(int32_t Mode) override { return Mode == 1 || Mode == 3; }
	int32_t GetOutputMode() override { return m_lOutputMode; }
	void GetVoiceGroups(const uint32_t** Limits, uint32_t* Count) override;
	SndReal GetLatency() override;
	SndReal GetBufferLength() override;
	int32_t GetVoiceCount() override;
	void SetVoiceCount(int32_t Count) override;
	void Tick() override;
	void SetDefaultRollOff(const SndRollOff& RollOff) override;
	void SetDopplerFactor(SndReal Factor) override;
	void* CreateListener(const SndMicroDesc* Micro) override;
	void UpdateListener(const SndMicroDesc* Micro) override;
	void DestroyListener() override { m_lListenerState = -1; }
	int32_t IsReady() override { return 1; }
	void Flush() override {}
	void SetReverbEffect(int32_t Effect) override;
	int32_t AcceptProjectData(const void*) override { return 1; }
	int32_t PrepareResource(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase,
		const void* StreamBase) override;
	int32_t ReleaseResource(SndResource* Descriptor, uint32_t FreeData) override;
	void* StartResourcePreparation(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase,
		void* Bank) override;
	int32_t PollResourcePreparation(void* Job) override;
	int32_t SetFormat(const SndFormat& Format) override;

	SndHWHandle HWPlay(SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut) override
	{
		return m_HW.Play(Resource, Params, Priority, Cut);
	}
	int32_t HWSetParams(SndHWHandle Handle, const SndParameters* Params) override { return m_HW.SetParams(Handle, Params); }
	void HWPause(SndHWHandle Handle) override { m_HW.Pause(Handle); }
	void HWResume(SndHWHandle Handle) override { m_HW.Resume(Handle); }
	int32_t HWIsPlaying(SndHWHandle Handle) override { return m_HW.IsPlaying(Handle); }
	void HWStop(SndHWHandle Handle) override { m_HW.Stop(Handle); }
	SndReal HWGetPosition(SndHWHandle Handle) override { return m_HW.GetPosition(Handle); }
	SndHWHandle HWCreateStreamTool(CTool* Source, SndResource* Resource, int32_t Priority) override
	{
		return m_HW.CreateStreamTool(Source, Resource, Priority);
	}
	int32_t HWReleaseStreamTool(SndHWHandle Tool) override { return m_HW.ReleaseStreamTool(Tool); }
	int32_t HWUpdateStreamTool(SndHWHandle Tool, const SndParameters* Params) override
	{
		return m_HW.UpdateStreamTool(Tool, Params);
	}
	// The hardware voices and stream tools, for the engine's own checks.
	CHWVoices& HardwareVoices() { return m_HW; }

	// Device, thread and timer: 0, or -1 with nothing left open.
	int32_t Start(const SndFormat& Format, void* Window);
	// Ends the mixing: the flag, the timer and the thread, joined.
	void Stop();
	// One pass of the 10 ms timer: the push under the tool lock, then the next timer.
	void TimerTick() { TimerCallback(0, m_pControl); }
	int32_t MixBlocks(uint32_t Count);
	bool PushToDevice();
	bool ClearDeviceBuffer();

	// What the mixing has reached, for the engine's own checks.
	uint32_t GetSecondarySize() const { return m_ulSecondarySize; }
	uint32_t GetLead() const { return m_ulLead; }
	uint32_t GetOutputCursor() const { return m_ulOutputCursor; }
	uint32_t GetQueued() const { return m_ulQueued; }
	uint32_t GetBytesPer100Ms() const { return m_ulBytesPer100Ms; }
	float GetBytesPerSecond() const { return m_fBytesPerSecond; }
	uint32_t GetLagCount() const { return m_ulLags; }
	uint32_t GetCacheBudget() const { return m_ulCacheBudget; }
	bool IsMixing() const { return m_bRunning.load(); }
	bool IsEaxAvailable() const { return m_bEaxAvailable; }
	// The listener reverb, changed under the renderer mutex.
	SndListenerReverb& ListenerReverb() { return m_ListenerReverb; }
	std::mutex& RendererMutex() { return m_Mutex; }
	int32_t GetFrameCounter() const { return m_lFrameCounter; }

private:
	// 0 when the device is up; SND_C_NO_SOUND_DEVICE when the machine has none, -1 otherwise.
	int32_t CreateDSObjects(const SndFormat& Format, void* Window);
	int32_t OpenDevice(const SndFormat& Format, void* Window);
	void ReleaseDSObjects();
	void ThreadRoutine();
	static void TimerCallback(uint32_t Id, void* User);

	// What a timer reaches the renderer through. It outlives the renderer, so
	// that a timer already due when the mixing stops finds no renderer and ends.
	struct MixControl
	{
		std::mutex Mutex;
		SoundRenderer3D* Renderer = nullptr;
		uint32_t Timer = 0;
	};
	MixControl* m_pControl = nullptr;

	int32_t m_lOutputMode = 1;
	uint32_t m_ulCacheBudget = 0;
	int32_t m_lListenerState = -1;
	dsnd::Listener3D* m_pListener = nullptr;
	float m_fMinDistance = 1.0f;
	float m_fMaxDistance = 1.0e9f;
	dsnd::DirectSound* m_pDevice = nullptr;
	dsnd::SoundBuffer* m_pPrimary = nullptr;
	dsnd::SoundBuffer* m_pSecondary = nullptr;
	dsnd::SoundBuffer* m_pSecondary8 = nullptr;
	dsnd::BufferDesc m_PrimaryDesc = {};
	dsnd::BufferDesc m_SecondaryDesc = {};
	dsnd::WaveFormat m_WaveFormat = {};
	bool m_bEaxAvailable = false;
	int32_t m_lReverb = 0;
	SndMicroDesc m_Micro = {};
	float m_fListenerVelocity[3] = {};

	// Mixing state.
	uint32_t m_ulOutputCursor = 0;
	uint32_t m_ulLastWrite = 0;
	uint32_t m_ulLead = 0;
	int32_t m_lAdvance = 0;
	uint32_t m_ulAdvanceWrapped = 0;
	uint32_t m_ulTicks = 0;
	float m_fSmoothedAdvance = 0;
	float m_fSmoothedDeviation = 0;
	uint32_t m_ulQueued = 0;
	CTool* m_pInput = nullptr;
	uint32_t m_ulBytesPerFrame = 0;
	std::thread m_Thread;
	uint32_t m_ulFill = 0;
	uint32_t m_ulRead = 0;
	uint32_t m_ulAvailable = 0;
	uint32_t m_ulBytesPer100Ms = 0;
	uint8_t* m_pToolBuffer = nullptr;
	uint32_t m_ulSecondarySize = 0;
	void* m_pWindow = nullptr;
	std::mutex m_Mutex; // the renderer mutex
	float m_fBytesPerSecond = 0;
	std::atomic<bool> m_bRunning{false};
	std::mutex m_ExitMutex;
	std::condition_variable m_Exit;
	bool m_bExitPosted = false;
	uint32_t m_ulLags = 0;
	int32_t m_lFrameCounter = 0;
	uint32_t m_ulVoiceLimit = 0;
	CHWVoices m_HW;
	SndListenerReverb m_ListenerReverb;
};

// Makes the renderer the sound manager plays through: 0, or -1 when no device opens.
int32_t SND_fn_lCreateRenderer(CRenderer** Out, const SndFormat& Format, const SndInitRecord* Host);
void SND_fn_vDestroyRenderer(CRenderer** Renderer);
SoundRenderer3D* SND_fn_pGetCurrentRenderer();
void SND_fn_vSetForceSoftware(bool Flag);
bool SND_fn_bGetForceSoftware();
bool SND_fn_bIsEAXAvailable();
// The user's reverb switch; false when it could not be switched on, or when it really switched off.
bool SND_fn_bSetEAXEnabled(bool On);

// How often the device is tried again after the busy box's Retry.
constexpr int32_t SND_C_DRIVER_BUSY_RETRIES = 10;
// The device creation's answer when there is no sound device to open at all.
constexpr int32_t SND_C_NO_SOUND_DEVICE = -2;
