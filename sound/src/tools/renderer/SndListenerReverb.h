// The renderer's listener reverb: the sets in force, aimed at and sent during
// a glide, the user's switch, and the small 3D buffer whose property set
// carries them to the device. A new reverb glides in ten steps over a second.
#pragma once

#include "SndEaxReverb.h"
#include "platform/dsound/DSoundLayer.h"
#include "sound/SndTimer.h"
#include "sound/SndTypes.h"

// The glide's step: 0.1 s in 16.16.
constexpr SndReal SND_C_REVERB_STEP = 0x1999;

class SndListenerReverb
{
public:
	SndListenerReverb();
	~SndListenerReverb();

	// At device creation: the carrier buffer and its interfaces, then whether
	// both reverb property sets can be read and written. On success the reverb
	// starts at none and the reverb-off flag is cleared.
	bool Start(dsnd::DirectSound* Device, bool EaxDevice);
	void Stop();
	bool IsAvailable() const { return m_bAvailable; }
	bool IsEnabled() const { return m_bEnabled; }
	bool IsTransitionPending() const { return m_bPending; }

	bool CreateEAXListener(dsnd::DirectSound* Device);
	bool SupportsEAX3();
	bool SetEAXEnabled(bool On);
	// A 236-byte reverb effect row, or null for none.
	void SetReverbSet(const uint8_t* Row);
	void ReverbTransitionStep();

	const SndEaxReverb& Current() const { return m_Current; }
	const SndEaxReverb& Target() const { return m_Target; }
	static const SndEaxReverb& DisabledPreset();
	// The set a reverb effect row stands for.
	static SndEaxReverb FromRow(const uint8_t* Row);

private:
	void Send(const SndEaxReverb& Set, const char* Call);

	SndEaxReverb m_Current;
	SndEaxReverb m_Target;
	SndEaxReverb m_Transiting;
	bool m_bAvailable = false;
	bool m_bEnabled = false;
	bool m_bReverbOff = true;
	bool m_bPending = false;
	bool m_bStarting = false;
	SndReal m_rStep = 0x10000;
	SndReal m_rStart = 0;
	SndTimerHandle m_Timer = SND_C_NO_TIMER;
	dsnd::SoundBuffer* m_pCarrier = nullptr;
	dsnd::Buffer3D* m_pCarrier3D = nullptr;
	dsnd::PropertySet* m_pListener = nullptr;
};
