// Base of the sound engine's output: the element the software chain feeds,
// which also plays hardware voices and drives the listener.
#pragma once

#include "CTool.h"
#include "sound/SndMicro.h"

// A hardware voice or stream tool of the renderer; pointer-sized.
using SndHWHandle = intptr_t;
constexpr SndHWHandle SND_C_NO_HW_VOICE = -1;
// The hardware stream tool a creation failed to make (0xFFFF in the original).
constexpr SndHWHandle SND_C_NO_HW_STREAM = 0xFFFF;

class CRenderer
{
public:
	CRenderer() = default;
	virtual ~CRenderer() = default;
	CRenderer(const CRenderer&) = delete;
	CRenderer& operator=(const CRenderer&) = delete;

	virtual int32_t ConnectInput(CTool* Input) = 0;
	virtual int32_t ReplaceInput(CTool* NewInput, int32_t Id) = 0;
	virtual int32_t DisconnectInput(int32_t Id) = 0;
	virtual int32_t AcceptsInputFormat(const SndFormat& Format) = 0;
	virtual int32_t SetOutputMode(int32_t Mode) = 0;
	virtual int32_t IsOutputModeSupported(int32_t Mode) = 0;
	virtual int32_t GetOutputMode() = 0;
	virtual void GetVoiceGroups(const uint32_t** Limits, uint32_t* Count) = 0;
	virtual SndReal GetLatency() { return 0; }
	virtual SndReal GetBufferLength() { return GetLatency(); }
	virtual int32_t GetVoiceCount() = 0;
	virtual void SetVoiceCount(int32_t) {}
	virtual void Tick() = 0;
	virtual void SetDefaultRollOff(const SndRollOff& RollOff) = 0;
	virtual void SetDopplerFactor(SndReal Factor) = 0;
	virtual void* CreateListener(const SndMicroDesc* Micro) = 0;
	virtual void UpdateListener(const SndMicroDesc* Micro) = 0;
	virtual void DestroyListener() = 0;
	virtual int32_t IsReady() = 0;
	virtual void Flush() = 0;
	virtual void SetReverbEffect(int32_t Effect) = 0;
	virtual int32_t AcceptProjectData(const void* Project) = 0;
	virtual int32_t PrepareResource(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase,
		const void* StreamBase) = 0;
	virtual int32_t ReleaseResource(SndResource* Descriptor, uint32_t FreeData) = 0;
	virtual void* StartResourcePreparation(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase,
		void* Bank) = 0;
	virtual int32_t PollResourcePreparation(void* Job) = 0;
	virtual int32_t SetFormat(const SndFormat& Format);
	void GetFormat(SndFormat& Out) const { Out = m_Format; }

	// Hardware voices the renderer plays itself.
	virtual SndHWHandle HWPlay(SndResource*, const SndParameters*, int32_t /*Priority*/, uint32_t /*Cut*/)
	{
		return SND_C_NO_HW_VOICE;
	}
	virtual int32_t HWSetParams(SndHWHandle, const SndParameters*) { return 0; }
	virtual void HWPause(SndHWHandle) {}
	virtual void HWResume(SndHWHandle) {}
	virtual int32_t HWIsPlaying(SndHWHandle) { return 0; }
	virtual void HWStop(SndHWHandle) {}
	virtual SndReal HWGetPosition(SndHWHandle) { return SND_C_REAL_UNKNOWN; }
	// Hardware voices fed by a tool voice's output.
	virtual SndHWHandle HWCreateStreamTool(CTool*, SndResource*, int32_t /*Priority*/) { return SND_C_NO_HW_STREAM; }
	virtual int32_t HWReleaseStreamTool(SndHWHandle) { return 0; }
	virtual int32_t HWUpdateStreamTool(SndHWHandle, const SndParameters*) { return 0; }

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

protected:
	uint32_t m_ulFirstWord = 0;
	SndFormat m_Format = {};
};
