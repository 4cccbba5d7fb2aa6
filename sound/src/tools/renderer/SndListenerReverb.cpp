/*
 * Keeps a listener reverb on an EAX 3 device and moves it from one set to the next. Start builds a
 * small 3D buffer just to reach the property set that Send writes through. SetReverbSet then picks
 * a target, and each call of ReverbTransitionStep sends at most one set on the way to it.
 * SetEAXEnabled sends the current set or the disabled one at once. The class takes no lock of its
 * own, so its callers must keep these calls apart.
 */
#include "SndListenerReverb.h"

#include "CDSBufferEx.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstring>
#include <initializer_list>

using namespace dsnd;

namespace
{
// Filled by position, so the values must follow the field order of SndEaxReverb. It is the
// starting state, the target for no reverb and the set sent on switching off.
const SndEaxReverb Disabled = {0, 100.0f, 0.0f, -10000, -10000, -10000, 0.1f, 0.1f, 0.1f, -10000, 0.0f, {0, 0, 0}, -10000,
	0.0f, {0, 0, 0}, 0.075f, 0.0f, 0.04f, 0.0f, -30.0f, 4000.0f, 250.0f, 0.0f, 0x3F};

// These texts only label a failed call in the error report; the call itself is made in Send.
const char* const SendTransiting =
	"m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, NULL,0,&m_lTransitingEAXReverb,sizeof(EAXLISTENERPROPERTIES))";
const char* const SendTransitionEnd =
	"m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, NULL,0,&m_lCurrentEAXReverb,sizeof(EAXLISTENERPROPERTIES))";
const char* const SendCurrent =
	"m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, NULL,0,&m_lCurrentEAXReverb,sizeof(EAXLISTENERPROPERTIES))";
const char* const SendDisabled =
	"m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, NULL,0,&m_EAXDisabledPreset,sizeof(EAXLISTENERPROPERTIES))";

int32_t Int(const uint8_t* P)
{
	// Copying the bytes avoids an unaligned or wrongly typed read, as a row is a plain byte
	// pointer.
	int32_t V;
	std::memcpy(&V, P, 4);
	return V;
}
float Float(const uint8_t* P)
{
	float V;
	std::memcpy(&V, P, 4);
	return V;
}
SndEaxVector Vector(const uint8_t* P) { return {Float(P), Float(P + 4), Float(P + 8)}; }

} // namespace

SndListenerReverb::SndListenerReverb() : m_Current(Disabled), m_Target(Disabled), m_Transiting(Disabled) {}

SndListenerReverb::~SndListenerReverb() { Stop(); }

const SndEaxReverb& SndListenerReverb::DisabledPreset() { return Disabled; }

// Reads bytes 128 to 235 of the row, so the row must hold at least 236. Each vector takes 12
// bytes: the one at 164 ends where lReverb starts, at 176.
SndEaxReverb SndListenerReverb::FromRow(const uint8_t* R)
{
	SndEaxReverb S = {};
	// The environment is marked undefined and not read from the row, as the fields below describe
	// the reverb in full.
	S.ulEnvironment = SND_C_EAX_ENVIRONMENT_UNDEFINED;
	S.lRoom = Int(R + 128);
	S.lRoomHF = Int(R + 132);
	S.lRoomLF = Int(R + 136);
	S.flRoomRolloffFactor = Float(R + 140);
	S.flDecayTime = Float(R + 144);
	S.flDecayHFRatio = Float(R + 148);
	S.flDecayLFRatio = Float(R + 152);
	S.lReflections = Int(R + 156);
	S.flReflectionsDelay = Float(R + 160);
	S.vReflectionsPan = Vector(R + 164);
	S.lReverb = Int(R + 176);
	S.flReverbDelay = Float(R + 180);
	S.vReverbPan = Vector(R + 184);
	S.flEnvironmentSize = Float(R + 196);
	S.flEnvironmentDiffusion = Float(R + 200);
	S.flEchoTime = Float(R + 204);
	S.flEchoDepth = Float(R + 208);
	S.flModulationTime = Float(R + 212);
	S.flModulationDepth = Float(R + 216);
	S.flHFReference = Float(R + 220);
	S.flLFReference = Float(R + 224);
	S.flAirAbsorptionHF = Float(R + 228);
	std::memcpy(&S.ulFlags, R + 232, 4);
	return S;
}

bool SndListenerReverb::CreateEAXListener(DirectSound* Device)
{
	// 16-bit mono PCM: 11025 frames of 2 bytes give 22050 bytes a second. DirectSound wants mono
	// for a buffer with 3D control.
	static const WaveFormat Mono = {1, 1, 11025, 22050, 2, 16, 0};
	BufferDesc Desc = {};
	Desc.dwSize = DSBUFFERDESC_SIZE;
	Desc.dwFlags = DSBCAPS_CTRL3D;
	Desc.dwBufferBytes = 1024;
	Desc.lpwfxFormat = &Mono;
	if (!Device || !SND_fn_bCheckDSResult(Device->CreateSoundBuffer(Desc, &m_pCarrier, nullptr),
					   "m_lpDSObject8->CreateSoundBuffer( &dsbdsecondary, &m_pDummyListenerSecondaryBuffer, NULL )"))
		return false;
	// A failure here can leave the buffer or one interface behind; Start then calls Stop to
	// release them.
	return SND_fn_bCheckDSResult(m_pCarrier->QueryInterface(IID_IDirectSound3DBuffer8, reinterpret_cast<void**>(&m_pCarrier3D)),
			   "m_pDummyListenerSecondaryBuffer->QueryInterface(IID_IDirectSound3DBuffer, (LPVOID *)&m_pDummy3DBuffer)") &&
		SND_fn_bCheckDSResult(m_pCarrier->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&m_pListener)),
			"m_pDummyListenerSecondaryBuffer->QueryInterface( IID_IKsPropertySet, (void**)&m_lpEAXListener)");
}

bool SndListenerReverb::SupportsEAX3()
{
	if (!m_pListener)
		return false;
	const DWORD Both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
	for (const Guid* Set : {&DSPROPSETID_EAX30_ListenerProperties, &DSPROPSETID_EAX30_BufferProperties})
	{
		DWORD Support = 0;
		// One missing direction on either set is enough to refuse.
		if (Failed(m_pListener->QuerySupport(*Set, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, &Support)) ||
			(Support & Both) != Both)
			return false;
	}
	return true;
}

bool SndListenerReverb::Start(DirectSound* Device, bool EaxDevice)
{
	Stop();
	m_bAvailable = EaxDevice && CreateEAXListener(Device) && SupportsEAX3();
	if (!m_bAvailable)
	{
		Stop();
		return false;
	}
	m_Timer = SND_fn_lCreateTimer();
	// Must come after m_bAvailable is set and before m_bReverbOff is cleared: the flag makes this
	// call start a glide although EAX is not enabled yet, so the disabled set reaches the device.
	SetReverbSet(nullptr);
	m_bReverbOff = false;
	return true;
}

void SndListenerReverb::Stop()
{
	SND_fn_vReleaseDSObject(m_pListener);
	SND_fn_vReleaseDSObject(m_pCarrier3D);
	SND_fn_vReleaseDSObject(m_pCarrier);
	SND_fn_vDestroyTimer(m_Timer);
	m_Timer = SND_C_NO_TIMER;
	m_bAvailable = m_bEnabled = m_bPending = m_bStarting = false;
	m_bReverbOff = true;
	m_Current = m_Target = m_Transiting = Disabled;
}

void SndListenerReverb::Send(const SndEaxReverb& Set, const char* Call)
{
	if (m_pListener)
		SND_fn_bCheckDSResult(m_pListener->Set(DSPROPSETID_EAX30_ListenerProperties,
								  DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, nullptr, 0,
								  &Set, sizeof(SndEaxReverb)),
			Call);
}

// Switching on returns true when EAX is on afterwards. Switching off returns false when it sent
// the disabled set and true when there was nothing to switch off.
bool SndListenerReverb::SetEAXEnabled(bool On)
{
	if (On)
	{
		if (!m_bAvailable)
		{
			SND_fn_vDisplayError(SND_ERR_FATAL, "Cannot enable EAX, EAX is not supported on this sound card");
			return false;
		}
		if (m_bEnabled)
			return true;
		Send(m_Current, SendCurrent);
		m_bEnabled = true;
		return true;
	}
	if (m_bAvailable && m_bEnabled)
	{
		Send(Disabled, SendDisabled);
		m_bEnabled = false;
		return false;
	}
	return true;
}

void SndListenerReverb::SetReverbSet(const uint8_t* Row)
{
	if (!m_bAvailable)
		return;
	if (Row)
		m_Target = FromRow(Row);
	else
	{
		m_Target = Disabled;
		if (m_bReverbOff)
			m_Current = Disabled;
	}
	if (m_bEnabled || m_bReverbOff)
		m_bStarting = m_bPending = true;
	else
		m_Current = m_Target;
}

void SndListenerReverb::ReverbTransitionStep()
{
	if (!m_bAvailable || !m_bPending)
		return;
	if (m_bStarting)
	{
		// The first call only notes the time, so the glide is measured from this step and not from
		// SetReverbSet.
		m_bStarting = false;
		m_rStart = SND_fn_rGetCurrentTime(m_Timer);
		m_rStep = 0x10000;
		return;
	}
	const SndReal Elapsed = SND_fn_rGetCurrentTime(m_Timer) - m_rStart;
	if (Elapsed <= SND_fn_rMulRealRealSnd(SND_C_REVERB_STEP, m_rStep))
		return;
	if (Elapsed < (1000 << 16) && m_rStep < (11 << 16))
	{
		// Step 1.0 gives 0.1 and step 10.0 gives 1.0. The ratio counts from m_Current, which
		// therefore stays unchanged until the glide ends.
		const float Ratio = static_cast<float>(m_rStep) / 65536.0f / 10.0f;
		SND_fn_bInterpolateEaxReverb(m_Current, m_Target, Ratio, &m_Transiting, false);
		Send(m_Transiting, SendTransiting);
		// One step a call, even when several are overdue. After the tenth the step is 11.0, and
		// the next due call falls through to the end.
		m_rStep += 0x10000;
		return;
	}
	m_Current = m_Target;
	Send(m_Current, SendTransitionEnd);
	m_bPending = false;
}
