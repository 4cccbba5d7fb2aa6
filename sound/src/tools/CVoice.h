// A voice: one playing request as the sound manager sees it, owning a graph
// of tools for one resource.
#pragma once

#include "CTool.h"
#include "sound/SndParameters.h"

// What a fade is doing, handed from one voice to another.
struct SndFadeState
{
	uint32_t RemainingFrames;
	SndReal Target;
	uint32_t Running;
	SndReal Current;
};

using SndFadeCallback = void (*)(void* Argument);

class CVoice
{
public:
	CVoice() = default;
	virtual ~CVoice() = default;
	CVoice(const CVoice&) = delete;
	CVoice& operator=(const CVoice&) = delete;

	virtual int32_t IsFormatSupported(const SndFormat& Format);
	virtual int32_t SetFormat(const SndFormat& Format);
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void SetPosition(SndReal Seconds) = 0;
	virtual void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument) = 0;
	virtual void SetFadeLevel(SndReal Level) = 0;
	virtual SndReal GetPosition() = 0;
	virtual void GetGains(SndReal& Left, SndReal& Right) = 0;
	virtual CTool* GetOutput() = 0;
	virtual int32_t IsFinished();
	virtual void SetParams(const SndParameters& Params) = 0;
	virtual void FadeTrack(SndReal, SndReal, int32_t, int32_t, int32_t) {}
	virtual void FadeTrackChannel(SndReal, SndReal, int32_t, int32_t, int32_t) {}
	virtual void GetFadeState(SndFadeState& Out) = 0;
	virtual void SetFadeState(const SndFadeState& State) = 0;

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

	SndResource* m_pOwner = nullptr;
	int32_t m_lVirtual = 0;
	SndFormat m_Format = {};
};

// Base of the software voices, which can take the data that follows on the same voice.
class CSoftwareVoice : public CVoice
{
public:
	virtual int32_t QueueSegment(const SndSourceDescriptor& Descriptor, SndResource* Resource) = 0;
	virtual int32_t SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource) = 0;

	SndSourceDescriptor m_Source = {};
};

// Makes the software voice for a resource (sample, multitrack, silence): 0, or -1 with nothing left.
int32_t CreateSoftwareVoice(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format,
	SndResource* Resource, const SndParameters* Params);
// Releases a voice from its holder; the holder is then null.
void ReleaseSoftwareVoice(CVoice** Holder);
