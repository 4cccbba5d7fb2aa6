/*
 * Plays the mixed sound through a looping DirectSound buffer and looks after the 3D listener, the
 * reverb and the hardware voices. Start opens the device and arms a one-shot timer; each
 * TimerCallback pass calls PushToDevice, which has MixBlocks pull blocks from the input tool into
 * a memory copy of the ring, copies them to the device and arms the next pass. Tick runs apart
 * from this, and m_Mutex keeps the two from touching the voices and the reverb together. SetFormat
 * must come before Start, and Stop before the device objects are released.
 */
#include "SoundRenderer3D.h"

#include "CDSBufferEx.h"
#include "managers/CSoundManager.h"
#include "managers/SndDeferred.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndMath.h"
#include "sound/SndOptions.h"
#include "sound/SndProjectData.h"
#include "sound/SndTimer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace dsnd;

namespace
{
// Set once a renderer has started and cleared by its destructor, whereas GDSObject follows the
// device itself.
SoundRenderer3D* GCurrentRenderer = nullptr;
DirectSound* GDSObject = nullptr;
bool GForceSoftware = false;
bool GEaxAvailable = false;

constexpr uint32_t SND_C_MIX_PERIOD_MS = 10;
constexpr int32_t SND_C_DEFAULT_VOICES = 20;
constexpr int32_t SND_C_DEFAULT_CACHE = 0x200000;

// Reports a failed device call with the call's own text; true when it succeeded.
bool Check(HRESULT Result, const char* Call) { return SND_fn_bCheckDSResult(Result, Call); }


// Brings a cursor difference into 0 to Size - 1, also when it is negative, where % alone would
// keep the sign: Wrap(-1000, 4000) gives 3000. A size of 0 gives 0 instead of a division by zero.
uint32_t Wrap(int64_t Value, uint32_t Size)
{
	if (Size == 0)
		return 0;
	const int64_t M = Value % static_cast<int64_t>(Size);
	return static_cast<uint32_t>(M < 0 ? M + Size : M);
}

float RealToFloat(SndReal Value) { return static_cast<float>(Value) / 65536.0f; }

// Every mixing control ever made; a handful in a run, kept to the end.
std::mutex GControlsMutex;
// The pointers are untyped and carry their own deleter, so this list needs no access to the
// control's type. Controls outlive their renderer because a timer callback may still hold one.
std::vector<std::unique_ptr<void, void (*)(void*)>>& Controls()
{
	static std::vector<std::unique_ptr<void, void (*)(void*)>> All;
	return All;
}
} // namespace

SoundRenderer3D::SoundRenderer3D()
{
	m_ulCacheBudget = static_cast<uint32_t>(
		SND_fn_lGetOptionsIntWithDefault("Renderer DS3D Options", "DS3D_CACHE_SIZE", SND_C_DEFAULT_CACHE));
	m_HW.InitCache(m_ulCacheBudget);
}

SoundRenderer3D::~SoundRenderer3D()
{
	// Stop must come first: it ends the mixing passes, which use both the device buffers and the
	// tool buffer freed below.
	Stop();
	ReleaseDSObjects();
	SND_fn_vFreeSnd(m_pToolBuffer);
	m_pToolBuffer = nullptr;
	if (GCurrentRenderer == this)
		GCurrentRenderer = nullptr;
}

// Takes a single input and returns 0, the id DisconnectInput expects; a second input, a null one
// or one of another format gets -1.
int32_t SoundRenderer3D::ConnectInput(CTool* Input)
{
	if (!Input || m_pInput)
		return -1;
	SndFormat Format;
	Input->GetFormat(Format);
	if (!AcceptsInputFormat(Format))
		return -1;
	std::lock_guard<std::mutex> Lock(m_Mutex);
	m_pInput = Input;
	return 0;
}

int32_t SoundRenderer3D::ReplaceInput(CTool* NewInput, int32_t Id)
{
	// Kept so that the old input can be put back when the new one is refused. Between the two
	// calls m_Mutex is free, and a pass that runs then mixes silence.
	CTool* Previous = m_pInput;
	if (!DisconnectInput(Id))
		return 0;
	if (ConnectInput(NewInput) < 0)
	{
		ConnectInput(Previous);
		return 0;
	}
	return 1;
}

int32_t SoundRenderer3D::DisconnectInput(int32_t Id)
{
	if (Id != 0 || !m_pInput)
		return 0;
	std::lock_guard<std::mutex> Lock(m_Mutex);
	m_pInput = nullptr;
	return 1;
}

int32_t SoundRenderer3D::AcceptsInputFormat(const SndFormat& Format) { return Format == m_Format; }

int32_t SoundRenderer3D::SetOutputMode(int32_t Mode)
{
	if (Mode != 1 && Mode != 3)
		return 0;
	m_lOutputMode = Mode;
	return 1;
}

void SoundRenderer3D::GetVoiceGroups(const uint32_t** Limits, uint32_t* Count)
{
	const int32_t Voices = GetVoiceCount();
	m_ulVoiceLimit = Voices > 0 ? static_cast<uint32_t>(Voices) : 0;
	// The caller gets the address of a member: it is valid as long as the renderer, and the next
	// call rewrites the value.
	if (Limits)
		*Limits = &m_ulVoiceLimit;
	if (Count)
		*Count = 1;
}

SndReal SoundRenderer3D::GetLatency()
{
	if (m_fBytesPerSecond <= 0)
		return 0;
	// Seconds in 16.16: 17640 bytes queued at 176400 bytes a second are 0.1 s, returned as 6553.
	return static_cast<SndReal>(static_cast<double>(m_ulQueued) / m_fBytesPerSecond * 65536.0);
}

// 0.4 s, the same 400 ms from which CreateDSObjects sizes the ring.
SndReal SoundRenderer3D::GetBufferLength() { return SND_fn_rDivRealRealSnd(400, 1000); }

int32_t SoundRenderer3D::GetVoiceCount()
{
	return SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", SND_C_DEFAULT_VOICES);
}

// The count is stored only as option text; GetVoiceCount asks the options again on each call.
void SoundRenderer3D::SetVoiceCount(int32_t Count)
{
	char Text[32];
	std::snprintf(Text, sizeof Text, "%d", Count);
	SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", Text);
}

void SoundRenderer3D::Tick()
{
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		// Copied on each tick, so a change through SND_fn_vSetForceSoftware reaches the voices at
		// the next one.
		m_HW.Host().ForceSoftware = GForceSoftware;
		m_HW.SetFrameCounter(m_lFrameCounter);
		m_HW.Tick();
		// Tick serves the streams that are ready, the timer pass those that are playing.
		if (!m_HW.ServiceStreamTools(CHWStreamToolPC::READY))
			SND_fn_vDisplayError(SND_ERR_SOUND_CARD, "A hardware stream could not be written.");
		m_ListenerReverb.ReverbTransitionStep();
	}
	if (m_pListener)
		Check(m_pListener->CommitDeferredSettings(), "m_lpListener3D->CommitDeferredSettings()");
	++m_lFrameCounter;
}

void SoundRenderer3D::SetReverbEffect(int32_t Effect)
{
	const uint8_t* Row = nullptr;
	// Effect 0 means no reverb and passes a null row. An unknown id only warns and leaves the
	// present reverb in force.
	if (Effect != 0 && !(Row = SND_fn_pstFindReverbEffect(static_cast<uint32_t>(Effect))))
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid reverb effect Id.");
		return;
	}
	std::lock_guard<std::mutex> Lock(m_Mutex);
	m_lReverb = Effect;
	m_ListenerReverb.SetReverbSet(Row);
}

void SoundRenderer3D::SetDefaultRollOff(const SndRollOff& RollOff)
{
	m_fMinDistance = RealToFloat(RollOff.DistSatur);
	// With no fade start given, the limit is put so far away that it hardly matters.
	m_fMaxDistance = RollOff.FadeStart == SND_C_REAL_UNKNOWN ? 1.0e9f : RealToFloat(RollOff.FadeEnd);
	m_HW.Host().MinDistance = m_fMinDistance;
	m_HW.Host().MaxDistance = m_fMaxDistance;
}

void SoundRenderer3D::SetDopplerFactor(SndReal Factor)
{
	if (!m_pListener)
		return;
	float F = RealToFloat(Factor);
	// Held to 0 to 10, the range DirectSound accepts.
	F = F < 0.0f ? 0.0f : F > 10.0f ? 10.0f : F;
	Check(m_pListener->SetDopplerFactor(F, DS3D_DEFERRED), "m_lpListener3D->SetDopplerFactor(fFactor, DS3D_DEFERRED)");
}

void* SoundRenderer3D::CreateListener(const SndMicroDesc* Micro)
{
	if (m_pListener && m_lListenerState != 1)
	{
		// The state must be 1 before the call, as UpdateListener returns at once otherwise. Later
		// calls only hand back the listener, without an update.
		m_lListenerState = 1;
		UpdateListener(Micro);
	}
	return m_pListener;
}

void SoundRenderer3D::UpdateListener(const SndMicroDesc* Micro)
{
	if (!m_pListener || m_lListenerState != 1)
		return;
	Listener3DParams P = {};
	P.dwSize = DS3DLISTENER_SIZE;
	P.flDistanceFactor = P.flRolloffFactor = P.flDopplerFactor = 1.0f;
	// The z axis is mirrored for DirectSound's left-handed space. Positions, velocities and
	// directions must all pass through here to stay consistent.
	auto ToVector = [](const SndVector& V) { return Vector3{RealToFloat(V.x), RealToFloat(V.y), -RealToFloat(V.z)}; };
	if (Micro)
	{
		m_Micro = *Micro;
		P.vPosition = ToVector(Micro->Position);
		P.vVelocity = ToVector(Micro->Velocity);
		P.vOrientFront = ToVector(Micro->Front);
		SndVector Top;
		// The top vector is side × front, taken in the engine's own axes and mirrored afterwards
		// like the other vectors.
		SND_fn_vProductVectorSnd(&Micro->Side, &Micro->Front, &Top);
		P.vOrientTop = ToVector(Top);
		m_fListenerVelocity[0] = P.vVelocity.x;
		m_fListenerVelocity[1] = P.vVelocity.y;
		m_fListenerVelocity[2] = P.vVelocity.z;
	}
	else
	{
		// Without a microphone the listener rests at the origin, facing along x with z up.
		m_Micro = {};
		m_fListenerVelocity[0] = m_fListenerVelocity[1] = m_fListenerVelocity[2] = 0;
		P.vOrientFront = {1, 0, 0};
		P.vOrientTop = {0, 0, 1};
	}
	m_HW.SetListener(m_Micro.Position, m_fListenerVelocity);
	Check(m_pListener->SetAllParameters(P, DS3D_DEFERRED), "m_lpListener3D->SetAllParameters(&DS3DListener, DS3D_DEFERRED)");
}

// Preparing a sample fills its descriptor; the tool layer mixes it or, as its
// bank form says, the renderer plays it from buffers of its own.
int32_t SoundRenderer3D::PrepareResource(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase,
	const void* StreamBase)
{
	if (!BankForm || !Descriptor)
		return 0;
	// Must come first: the test below reads the type and the mixing flags from the filled
	// descriptor.
	SND_fn_vFillSampleDescriptor(BankForm, Descriptor, DataBase, StreamBase);
	// A sample the renderer plays itself gets its buffer pairs now.
	if (Descriptor->Type == TYPE_SAMPLE && !Descriptor->Sample.ToolMixing && !Descriptor->Sample.Streamed)
		return m_HW.PrepareResource(BankForm, Descriptor, DataBase);
	return 1;
}

int32_t SoundRenderer3D::ReleaseResource(SndResource* Descriptor, uint32_t)
{
	if (!Descriptor)
		return 0;
	m_HW.ReleaseResource(Descriptor);
	return 1;
}

// The whole preparation happens within this call. The job handle is the descriptor itself, or -1
// on failure, so PollResourcePreparation can answer done for any other non-null handle without
// looking further.
void* SoundRenderer3D::StartResourcePreparation(const SndBankSample* BankForm, SndResource* Descriptor, const void* DataBase, void*)
{
	if (!PrepareResource(BankForm, Descriptor, DataBase, nullptr))
		return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
	return Descriptor;
}

int32_t SoundRenderer3D::PollResourcePreparation(void* Job)
{
	if (!Job || Job == reinterpret_cast<void*>(static_cast<intptr_t>(-1)))
		return 0;
	return SND_REQUEST_DONE;
}

int32_t SoundRenderer3D::SetFormat(const SndFormat& Format)
{
	if (!CRenderer::SetFormat(Format))
		return 0;
	// 44100 Hz, 16 bits and 2 channels give 17640 bytes in 100 ms and 176400 in a second.
	// PushToDevice takes its least lead from the second figure.
	m_ulBytesPer100Ms = static_cast<uint32_t>(static_cast<double>(Format.Rate) * Format.Bits * Format.Channels * 0.1 / 8.0);
	m_fBytesPerSecond = static_cast<float>(Format.Rate) * static_cast<float>(Format.Bits * Format.Channels) / 8.0f;
	return 1;
}

// Returns 0, SND_C_NO_SOUND_DEVICE when no driver exists, or -1 for other failures, which
// OpenDevice may try again.
int32_t SoundRenderer3D::CreateDSObjects(const SndFormat& Format, void* Window)
{
	bool EaxStart = true;
	// The EAX form is tried first. If only the plain one succeeds the sound still plays, but
	// EaxStart makes the reverb unavailable.
	if (Failed(EaxDirectSoundCreate8(nullptr, &m_pDevice, nullptr)))
	{
		EaxStart = false;
		const HRESULT Created = DirectSoundCreate8(nullptr, &m_pDevice, nullptr);
		if (Failed(Created))
		{
			m_pDevice = nullptr;
			return Created == DSERR_NODRIVER ? SND_C_NO_SOUND_DEVICE : -1;
		}
	}
	GDSObject = m_pDevice;
	bool Ok = Check(m_pDevice->SetCooperativeLevel(Window, DSSCL_PRIORITY), "m_lpDSObject8->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)");
	if (Ok)
	{
		// DirectSound wants no size and no format for a primary buffer, so both stay zero. The 3D
		// flag is what gives access to the listener.
		m_PrimaryDesc = {};
		m_PrimaryDesc.dwSize = DSBUFFERDESC_SIZE;
		m_PrimaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
		Ok = Check(m_pDevice->CreateSoundBuffer(m_PrimaryDesc, &m_pPrimary, nullptr),
				 "m_lpDSObject8->CreateSoundBuffer(&m_lDSPrimBufferDesc, &m_lpDSPrimBuff, NULL)") &&
			Check(m_pPrimary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&m_pListener)),
				"m_lpDSPrimBuff->QueryInterface(IID_IDirectSound3DListener8, (LPVOID*)&m_lpListener3D)");
	}
	if (Ok)
	{
		m_WaveFormat = {};
		if (Format.FormatTag == 1)
		{
			m_WaveFormat.wFormatTag = 1;
			m_WaveFormat.nChannels = static_cast<uint16_t>(Format.Channels);
			m_WaveFormat.wBitsPerSample = static_cast<uint16_t>(Format.Bits);
			m_WaveFormat.nSamplesPerSec = Format.Rate;
			m_WaveFormat.nBlockAlign = static_cast<uint16_t>(Format.Bits / 8 * Format.Channels);
			m_WaveFormat.nAvgBytesPerSec = Format.Rate * m_WaveFormat.nBlockAlign;
		}
		// Setting the primary format needs the priority level requested above. The result is not
		// tested, so a refusal does not end the start.
		m_pPrimary->SetFormat(&m_WaveFormat);
		m_SecondaryDesc = {};
		m_SecondaryDesc.dwSize = DSBUFFERDESC_SIZE;
		m_SecondaryDesc.dwFlags =
			DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
		// 400 ms cut down to a multiple of 1024, then raised to a whole frame. At 176400 bytes a
		// second that is 70560, cut to 69632, which 4-byte frames divide evenly. The 64-bit
		// product cannot overflow at high rates.
		uint32_t Bytes = static_cast<uint32_t>(static_cast<uint64_t>(m_WaveFormat.nAvgBytesPerSec) * 400 / 1000) / 1024 * 1024;
		if (m_WaveFormat.nBlockAlign && Bytes % m_WaveFormat.nBlockAlign)
			Bytes += m_WaveFormat.nBlockAlign - Bytes % m_WaveFormat.nBlockAlign;
		m_SecondaryDesc.dwBufferBytes = Bytes;
		// The description points at a member, so the format stays valid after this function
		// returns.
		m_SecondaryDesc.lpwfxFormat = &m_WaveFormat;
		m_ulSecondarySize = Bytes;
		DWORD Speakers = 0;
		Ok = Check(m_pDevice->CreateSoundBuffer(m_SecondaryDesc, &m_pSecondary, nullptr),
			"m_lpDSObject8->CreateSoundBuffer(&m_lDSSecondBufferDesc, &m_lpDSSecondBuff, NULL)");
		if (Ok)
		{
			m_pDevice->GetSpeakerConfig(&Speakers);
			Ok = Check(m_pSecondary->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&m_pSecondary8)),
				"m_lpDSSecondBuff->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSSecondBuff8)");
		}
	}
	// Cleared before it loops, or leftover memory would be heard until the first blocks arrive.
	Ok = Ok && ClearDeviceBuffer();
	Ok = Ok && Check(m_pSecondary8->Play(0, 0, DSBPLAY_LOOPING), "m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING)");
	// Any failed step above ends here, and whatever was created by then is released.
	if (!Ok)
	{
		ReleaseDSObjects();
		return -1;
	}
	// For DirectSound 0 means no attenuation, that is full volume, and below a centred pan.
	Check(m_pSecondary8->SetVolume(0), "m_lpDSSecondBuff8->SetVolume(0)");
	Check(m_pSecondary8->SetPan(0), "m_lpDSSecondBuff8->SetPan(0)");
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		m_bEaxAvailable = m_ListenerReverb.Start(m_pDevice, EaxStart);
	}
	GEaxAvailable = m_bEaxAvailable;
	m_HW.Host().Device = m_pDevice;
	m_HW.Host().Eax = m_bEaxAvailable;
	// A clock that already exists is kept; ReleaseDSObjects destroys it.
	if (m_HW.Host().Clock == SND_C_NO_TIMER)
		m_HW.Host().Clock = SND_fn_lCreateTimer();
	return 0;
}

int32_t SoundRenderer3D::OpenDevice(const SndFormat& Format, void* Window)
{
	// A user who keeps answering Retry gets a bounded number of tries, so a
	// device that never frees cannot hold the start-up for ever.
	for (int32_t Try = 0; Try <= SND_C_DRIVER_BUSY_RETRIES; ++Try)
	{
		const int32_t Created = CreateDSObjects(Format, Window);
		if (Created == 0)
			return 0;
		// A machine without a sound device has no driver another program could
		// give back: asking to close one would send the player looking for
		// something that is not there.
		if (Created == SND_C_NO_SOUND_DEVICE)
		{
			SND_fn_vDisplayError(SND_ERR_SOUND_CARD, "No sound device: the game plays on without sound");
			return -1;
		}
		// The last try asks no question, since no further try would follow the answer.
		if (Try == SND_C_DRIVER_BUSY_RETRIES)
			break;
		const int32_t Answer = SND_fn_iSoundDriverBusy(46);
		// 2 tries again at once and 3 or 4 gives up. Any other answer reports an error first and
		// then tries again as well.
		if (Answer == 2)
			continue;
		if (Answer == 3 || Answer == 4)
			return -1;
		SND_fn_vDisplayError(SND_ERR_MISSING_RESOURCE, "");
	}
	return -1;
}

void SoundRenderer3D::ReleaseDSObjects()
{
	// The hardware voices hold buffers made by the device, so they go before it.
	m_HW.Shutdown();
	m_HW.Host().Device = nullptr;
	m_HW.Host().Eax = false;
	SND_fn_vDestroyTimer(m_HW.Host().Clock);
	m_HW.Host().Clock = SND_C_NO_TIMER;
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		m_ListenerReverb.Stop();
	}
	if (m_pSecondary8)
		Check(m_pSecondary8->Stop(), "m_lpDSSecondBuff8->Stop()");
	// Interfaces are released before the buffers they were taken from, and the device last.
	SND_fn_vReleaseDSObject(m_pSecondary8);
	SND_fn_vReleaseDSObject(m_pSecondary);
	SND_fn_vReleaseDSObject(m_pListener);
	SND_fn_vReleaseDSObject(m_pPrimary);
	// Compared while m_pDevice still holds the pointer, and cleared only if it is this renderer's
	// device.
	if (GDSObject == m_pDevice)
		GDSObject = nullptr;
	SND_fn_vReleaseDSObject(m_pDevice);
	m_bEaxAvailable = false;
	// Makes UpdateListener do nothing until CreateListener sets the listener up anew.
	m_lListenerState = -1;
}

bool SoundRenderer3D::ClearDeviceBuffer()
{
	if (!m_pSecondary8 && !m_pSecondary)
		return false;
	SoundBuffer* Buffer = m_pSecondary8 ? m_pSecondary8 : m_pSecondary;
	void *A = nullptr, *B = nullptr;
	DWORD NA = 0, NB = 0;
	// With DSBLOCK_ENTIREBUFFER the offset and size arguments are ignored. A lost buffer is
	// restored and locked once more; a second failure is final.
	HRESULT R = Buffer->Lock(0, 0, &A, &NA, &B, &NB, DSBLOCK_ENTIREBUFFER);
	if (R == DSERR_BUFFERLOST)
	{
		Buffer->Restore();
		R = Buffer->Lock(0, 0, &A, &NA, &B, &NB, DSBLOCK_ENTIREBUFFER);
	}
	if (Failed(R))
		return false;
	if (A)
		std::memset(A, 0, NA);
	if (B)
		std::memset(B, 0, NB);
	return !Failed(Buffer->Unlock(A, NA, B, NB));
}

int32_t SoundRenderer3D::Start(const SndFormat& Format, void* Window)
{
	// 16 bits and 2 channels make 4 bytes a frame. A result of 0 is refused below before any
	// device is opened, as MixBlocks divides by it.
	m_ulBytesPerFrame = Format.Bits * Format.Channels / 8;
	m_ulOutputCursor = m_ulFill = m_ulRead = m_ulAvailable = 0;
	m_pWindow = Window;
	if (m_ulBytesPerFrame == 0 || OpenDevice(Format, Window) != 0)
		return -1;
	// As large as the device ring, so one offset serves both. The size is known only once the
	// device is open.
	m_pToolBuffer = static_cast<uint8_t*>(SND_fn_pvMallocSnd(m_ulSecondarySize));
	bool Started = m_pToolBuffer != nullptr;
	if (Started)
	{
		std::memset(m_pToolBuffer, 0, m_ulSecondarySize);
		m_bExitPosted = false;
		try
		{
			// Creating a thread can throw; the catch turns that into an ordinary failed start with
			// everything released.
			m_Thread = std::thread([this] { ThreadRoutine(); });
		}
		catch (...)
		{
			Started = false;
		}
	}
	if (!Started)
	{
		ReleaseDSObjects();
		SND_fn_vFreeSnd(m_pToolBuffer);
		m_pToolBuffer = nullptr;
		return -1;
	}
	// The first timer is armed here rather than by the thread, so that its
	// pass exists as soon as the renderer does.
	MixControl* Control = new MixControl;
	{
		std::lock_guard<std::mutex> Lock(GControlsMutex);
		Controls().emplace_back(Control, [](void* P) { delete static_cast<MixControl*>(P); });
	}
	m_pControl = Control;
	// Held while the timer is armed: a callback that fires at once must wait until the renderer
	// and the timer id are both in place.
	std::lock_guard<std::mutex> Lock(Control->Mutex);
	Control->Renderer = this;
	m_bRunning = true;
	Control->Timer = GetTimerQueue().SetOneShot(SND_C_MIX_PERIOD_MS, TimerCallback, Control);
	return 0;
}

// Does no mixing; the thread only sleeps until Stop posts the exit. The condition is tested under
// the lock, so a stray wake-up or a notice sent early does no harm.
void SoundRenderer3D::ThreadRoutine()
{
	std::unique_lock<std::mutex> Lock(m_ExitMutex);
	m_Exit.wait(Lock, [this] { return m_bExitPosted; });
}

void SoundRenderer3D::Stop()
{
	// Null when the renderer never started or was stopped before, so calling Stop again is
	// allowed; the destructor does so after SND_fn_vDestroyRenderer.
	if (m_pControl)
	{
		// Under the tool lock, which every pass holds: a pass runs either wholly
		// before this or finds no renderer.
		SndToolLock Tool("tools\\renderer", 1);
		uint32_t Timer = 0;
		{
			std::lock_guard<std::mutex> Lock(m_pControl->Mutex);
			m_bRunning = false;
			// A callback that has already fired finds this null and returns without arming another
			// timer.
			m_pControl->Renderer = nullptr;
			Timer = m_pControl->Timer;
			m_pControl->Timer = 0;
		}
		if (Timer)
			GetTimerQueue().Kill(Timer);
		m_pControl = nullptr;
	}
	m_bRunning = false;
	{
		// Set under the mutex, so the thread cannot miss it between testing the flag and going to
		// sleep.
		std::lock_guard<std::mutex> Lock(m_ExitMutex);
		m_bExitPosted = true;
	}
	m_Exit.notify_all();
	if (m_Thread.joinable())
		m_Thread.join();
}

// Gets the control and not the renderer, which may be gone by the time the timer fires. Locks are
// taken in the order tool lock, then control or renderer mutex, never the last two together.
void SoundRenderer3D::TimerCallback(uint32_t, void* User)
{
	MixControl* Control = static_cast<MixControl*>(User);
	if (!Control)
		return;
	SndToolLock Tool("tools\\renderer", 234);
	SoundRenderer3D* Renderer = nullptr;
	{
		std::lock_guard<std::mutex> Lock(Control->Mutex);
		Renderer = Control->Renderer;
	}
	if (!Renderer || !Renderer->m_bRunning)
		return;
	{
		std::lock_guard<std::mutex> Lock(Renderer->m_Mutex);
		Renderer->PushToDevice();
		Renderer->m_HW.SwitchEndedAttacks();
		if (!Renderer->m_HW.ServiceStreamTools(CHWStreamToolPC::PLAYING))
			SND_fn_vDisplayError(SND_ERR_SOUND_CARD, "A hardware stream could not be written.");
	}
	// Runs after m_Mutex is released, so deferred work that takes it, as SetReverbEffect does,
	// does not block on this thread.
	SND_fn_vRunDeferred();
	std::lock_guard<std::mutex> Lock(Control->Mutex);
	// The next pass is armed only when this one is finished, so passes do not overlap and the 10
	// ms count from here. A renderer detached meanwhile gets no further pass.
	if (Control->Renderer)
		Control->Timer = GetTimerQueue().SetOneShot(SND_C_MIX_PERIOD_MS, TimerCallback, Control);
}

// Fills Count blocks of the memory ring from m_ulFill on. Called with m_Mutex held, which keeps
// m_pInput from changing during the mix.
int32_t SoundRenderer3D::MixBlocks(uint32_t Count)
{
	const uint32_t S = m_ulSecondarySize;
	if (!m_pToolBuffer || S < SND_C_MIX_BLOCK || m_ulBytesPerFrame == 0)
		return 0;
	const uint32_t Frames = SND_C_MIX_BLOCK / m_ulBytesPerFrame;
	for (uint32_t b = 0; b < Count; ++b)
	{
		uint8_t* Block = m_pToolBuffer + m_ulFill;
		uint32_t Got = 0;
		const int32_t Status = m_pInput ? m_pInput->Process({Frames, Block}, Got, nullptr) : SND_TOOL_SILENCE;
		// A larger count would make the size of the tail below wrap round to a huge number.
		if (Got > Frames)
			Got = Frames;
		switch (Status)
		{
		case SND_TOOL_SILENCE:
			std::memset(Block, 0, SND_C_MIX_BLOCK);
			break;
		case SND_TOOL_PAUSED:
		case SND_TOOL_FINISHED:
		case SND_TOOL_SEGMENT_END:
		case SND_TOOL_STARVED:
			// Keeps the frames delivered and silences the rest: 100 frames of 4 bytes leave the
			// first 400 bytes and clear from there to the block's end.
			std::memset(Block + Got * m_ulBytesPerFrame, 0, SND_C_MIX_BLOCK - Got * m_ulBytesPerFrame);
			break;
		default:
			break;
		}
		m_ulFill = (m_ulFill + SND_C_MIX_BLOCK) % S;
		// After a block was written, equal cursors mean a full ring and not an empty one.
		m_ulAvailable = m_ulFill == m_ulRead ? S : Wrap(static_cast<int64_t>(m_ulFill) - m_ulRead, S);
	}
	return 1;
}

// One feeding pass: measure how far the device moved, decide how far ahead to stay, then mix and
// copy the missing blocks. Returns true also when enough is queued already, false when the device
// has not moved or a call failed.
bool SoundRenderer3D::PushToDevice()
{
	SoundBuffer* Buffer = m_pSecondary8;
	const uint32_t S = m_ulSecondarySize;
	if (!Buffer || !m_pToolBuffer || S == 0)
		return false;
	DWORD Play = 0, Write = 0;
	if (!Check(Buffer->GetCurrentPosition(&Play, &Write), "m_lpDSSecondBuff8->GetCurrentPosition(&dwPlayPos, &dwWritePos)"))
		return false;
	Play %= S;
	Write %= S;
	// The stretch from play to write cursor is already committed to the driver and must not be
	// written.
	const uint32_t Gap = Wrap(static_cast<int64_t>(Write) - Play, S);
	if (Write == m_ulLastWrite)
		return false;
	m_lAdvance = static_cast<int32_t>(Write) - static_cast<int32_t>(m_ulLastWrite);
	m_ulAdvanceWrapped = Wrap(m_lAdvance, S);
	const float Advance = static_cast<float>(m_ulAdvanceWrapped);
	// A slow average, started with the first value: 2000 so far and an advance of 2100 give 2002.
	// The deviation below is averaged the same way.
	m_fSmoothedAdvance = m_fSmoothedAdvance == 0 ? Advance : 0.02f * Advance + 0.98f * m_fSmoothedAdvance;
	const float Deviation = std::fabs(Advance - std::trunc(m_fSmoothedAdvance));
	m_fSmoothedDeviation = m_fSmoothedDeviation == 0 ? Deviation : 0.02f * Deviation + 0.98f * m_fSmoothedDeviation;
	++m_ulTicks;

	// An output cursor still at the last write cursor counts as passed too: at
	// the start both are 0, and the first blocks would otherwise wait a whole
	// turn of the buffer.
	const uint32_t Behind = Wrap(static_cast<int64_t>(m_ulOutputCursor) - m_ulLastWrite, S);
	// The output cursor was overtaken if it lies within the stretch just passed. With the last
	// write at 1000 and an advance of 800, a cursor at 1500 is late and one at 5000 is not.
	const bool Lag = Behind <= m_ulAdvanceWrapped;
	m_ulLastWrite = Write;

	// Three usual advances plus five deviations: 2000 and 100 bytes give a lead of 6500.
	const float Estimate = 3.0f * m_fSmoothedAdvance + 5.0f * m_fSmoothedDeviation;
	if (static_cast<float>(m_ulLead) < Estimate)
		m_ulLead = static_cast<uint32_t>(Estimate);
	// A single jump beyond the lead raises it at once and restarts the count, so the lead falls
	// back to the estimate only after more than 1000 passes without such a jump.
	if (m_ulLead < m_ulAdvanceWrapped)
	{
		m_ulLead = m_ulAdvanceWrapped;
		m_ulTicks = 0;
	}
	if (m_ulTicks > 1000)
	{
		if (static_cast<float>(m_ulLead) > Estimate)
			m_ulLead = static_cast<uint32_t>(Estimate);
		m_ulTicks = 0;
	}
	// The limits hold after the fall-back too: a lead below 75 ms lags the driver.
	const uint32_t Least = static_cast<uint32_t>(m_fBytesPerSecond * 0.075f);
	if (m_ulLead < Least)
		m_ulLead = Least;
	// Lead and committed stretch together cannot exceed the ring.
	if (m_ulLead > S - Gap)
		m_ulLead = S - Gap;

	if (Lag)
	{
		++m_ulLags;
		// What was queued is too late to be heard in place, so every cursor restarts at the start
		// of the block holding the write cursor. With blocks of 1024, a write cursor at 5000 gives
		// 4096.
		const uint32_t Boundary = (Write - Write % SND_C_MIX_BLOCK) % S;
		m_ulOutputCursor = m_ulFill = m_ulRead = m_ulLastWrite = Boundary;
		m_ulQueued = 0;
	}
	else
		m_ulQueued = Wrap(static_cast<int64_t>(m_ulRead) - Write, S);

	const int64_t Need = static_cast<int64_t>(m_ulLead) - m_ulQueued;
	if (Need < 0)
		return true;
	uint32_t Blocks = static_cast<uint32_t>(Need) / SND_C_MIX_BLOCK;
	// A shortfall smaller than a block, even 0, still gets one block.
	if (Blocks == 0)
		Blocks = 1;
	// What is left of the ring after the queued bytes and the committed stretch; more would
	// overwrite sound not yet played.
	const int64_t Room = static_cast<int64_t>(S) - m_ulQueued - Gap;
	if (static_cast<int64_t>(Blocks) * SND_C_MIX_BLOCK > Room)
		Blocks = Room > 0 ? static_cast<uint32_t>(Room / SND_C_MIX_BLOCK) : 0;
	if (Blocks == 0)
		return true;
	MixBlocks(Blocks);

	const DWORD Bytes = Blocks * SND_C_MIX_BLOCK;
	void *A = nullptr, *B = nullptr;
	DWORD NA = 0, NB = 0;
	// A range across the ring's end comes back in two parts: 2048 bytes at 68608 in a ring of
	// 69632 give 1024 and 1024.
	HRESULT R = Buffer->Lock(m_ulOutputCursor, Bytes, &A, &NA, &B, &NB, 0);
	if (R == DSERR_BUFFERLOST)
	{
		Buffer->Restore();
		R = Buffer->Lock(m_ulOutputCursor, Bytes, &A, &NA, &B, &NB, 0);
	}
	if (!Check(R, "m_lpDSSecondBuff8->Lock(m_dwOutputCursor, dwBytes, &pvAudio1, &dwBytes1, &pvAudio2, &dwBytes2, 0)"))
		return false;
	if (A && NA)
		std::memcpy(A, m_pToolBuffer + m_ulOutputCursor, NA);
	// The second part begins at offset 0 of the ring, and so at the start of the tool buffer.
	if (B && NB)
		std::memcpy(B, m_pToolBuffer, NB);
	m_ulOutputCursor = m_ulRead = (m_ulOutputCursor + Bytes) % S;
	m_ulAvailable = Wrap(static_cast<int64_t>(m_ulFill) - m_ulOutputCursor, S);
	// Counted from the play cursor here, since GetLatency tells how long new sound waits to be
	// heard; the next pass that needs the distance to the write cursor works it out afresh.
	m_ulQueued = Wrap(static_cast<int64_t>(m_ulFill) - Play, S);
	return Check(Buffer->Unlock(A, NA, B, NB), "m_lpDSSecondBuff8->Unlock(pvAudio1, dwBytes1, pvAudio2, dwBytes2)");
}

// Returns 0 with the renderer in Out, or -1 with Out null. Forced software mixing is reset here,
// so it has to be set after creation.
int32_t SND_fn_lCreateRenderer(CRenderer** Out, const SndFormat& Format, const SndInitRecord* Host)
{
	if (!Out)
		return -1;
	*Out = nullptr;
	GForceSoftware = false;
	SoundRenderer3D* Renderer = new SoundRenderer3D;
	if (!Renderer)
		return -1;
	if (!Renderer->SetFormat(Format) || Renderer->Start(Format, Host ? Host->Window : nullptr) != 0)
	{
		// The destructor stops and releases whatever Start had managed to set up.
		delete Renderer;
		return -1;
	}
	GCurrentRenderer = Renderer;
	*Out = Renderer;
	return 0;
}

void SND_fn_vDestroyRenderer(CRenderer** Renderer)
{
	if (!Renderer || !*Renderer)
		return;
	SoundRenderer3D* R = static_cast<SoundRenderer3D*>(*Renderer);
	// Ends the passes while the object is still whole; the destructor then clears
	// GCurrentRenderer.
	R->Stop();
	delete R;
	*Renderer = nullptr;
}

SoundRenderer3D* SND_fn_pGetCurrentRenderer() { return GCurrentRenderer; }
DirectSound* SND_fn_pGetDSObject() { return GDSObject; }
void SND_fn_vSetForceSoftware(bool Flag) { GForceSoftware = Flag; }
bool SND_fn_bGetForceSoftware() { return GForceSoftware; }
// Without a renderer and device it warns and answers false, as GEaxAvailable says something only
// once a device was opened.
bool SND_fn_bIsEAXAvailable()
{
	if (!GCurrentRenderer || !GDSObject)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot check if EAX is compatible, DirectSound object is not created yet");
		return false;
	}
	return GEaxAvailable;
}

bool SND_fn_bSetEAXEnabled(bool On)
{
	if (!GCurrentRenderer || !GDSObject)
	{
		SND_fn_vDisplayError(SND_ERR_FATAL, "Cannot enable EAX, DirectSound object is not created yet");
		return false;
	}
	// SndListenerReverb does not lock by itself, and Tick may be stepping a glide at the same
	// time.
	std::lock_guard<std::mutex> Lock(GCurrentRenderer->RendererMutex());
	return GCurrentRenderer->ListenerReverb().SetEAXEnabled(On);
}

