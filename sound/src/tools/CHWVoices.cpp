/*
 * Plays prepared samples through pairs of DirectSound buffers, one for the attack and one for the
 * loop, and keeps the list of stream tools. Play returns a handle that leads either to a voice
 * request of its own or, for a sample with an arbiter, to an arbiter request that comes back here
 * through the callback table. Start reserves a pair and sets its parameters, Tick makes it sound,
 * and SwitchEndedAttacks moves it from attack to loop. Ended voices are reclaimed when someone
 * asks whether they still play, and their pairs return to the sample's pool or to a shared cache.
 * Handles are pointers that are looked up in the lists before use.
 */
#include "CHWVoices.h"

#include "CDSBufferEx.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"
#include "sound/SndPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace dsnd;

namespace
{
constexpr uint32_t SND_C_MIN_FREQUENCY = 100;
constexpr uint32_t SND_C_MAX_FREQUENCY = 200000;

float RealToFloat(SndReal V) { return static_cast<float>(V) / 65536.0f; }

// Millibels of a 16.16 dB value, truncated, at least the device's floor.
LONG Millibels(int64_t Real)
{
	// The product is formed in 64 bits so that it cannot overflow. -6 dB is -393216, which gives
	// -600.
	const int64_t Mb = Real * 100 / 65536;
	return static_cast<LONG>(std::clamp<int64_t>(Mb, DSBVOLUME_MIN, DSBVOLUME_MAX));
}

// A missing buffer or a failed status query counts as not playing, and the terminated bit
// overrides the playing ones.
bool Playing(CDSBufferEx* Buffer)
{
	DWORD Status = 0;
	if (!Buffer || !SND_fn_bCheckDSResult(Buffer->GetStatus(&Status), "pDSBufferEx->GetStatus(&dwStatus)"))
		return false;
	return !(Status & DSBSTATUS_TERMINATED) && (Status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

// Returns 0 on failure, which callers cannot tell from the start of the buffer.
DWORD Position(CDSBufferEx* Buffer, const char* Call)
{
	DWORD Play = 0, Write = 0;
	if (!Buffer || !SND_fn_bCheckDSResult(Buffer->GetCurrentPosition(&Play, &Write), Call))
		return 0;
	return Play;
}

void StopAndRewind(CDSBufferEx* Buffer)
{
	if (!Buffer)
		return;
	SND_fn_bCheckDSResult(Buffer->Stop(), "lpDSBufferEx->Stop()");
	SND_fn_bCheckDSResult(Buffer->SetCurrentPosition(0), "lpDSBufferEx->SetCurrentPosition(0)");
}

// The arbiters of samples with a voice limit reach the voices through these.
SndArbiterHandle CbStart(void* User, SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t)
{
	CHWVoices* V = static_cast<CHWVoices*>(User);
	// An unknown resource gives null here, which Start turns into a failed request.
	HWVoiceRequest* R = V->Start(V->FindResource(Resource), Params, Priority);
	return R ? reinterpret_cast<SndArbiterHandle>(R) : SND_C_HANDLE_FAILED;
}
// Turns a handle back into a request, or null. The list is searched by address before anything is
// read through the pointer, because RequestIsPlaying frees an ended request while its handle may
// still be held.
HWVoiceRequest* Request(SndArbiterHandle Handle, void* User)
{
	HWVoiceRequest* R = reinterpret_cast<HWVoiceRequest*>(Handle);
	return Handle != SND_C_HANDLE_FAILED && Handle != SND_C_HANDLE_NOT_STARTED &&
			static_cast<CHWVoices*>(User)->IsRequest(R)
		? R
		: nullptr;
}
void CbStop(SndArbiterHandle Handle, void* User, uint32_t)
{
	if (HWVoiceRequest* R = Request(Handle, User))
		static_cast<CHWVoices*>(User)->RequestStop(R);
}
int32_t CbUpdate(SndArbiterHandle Handle, void* User, const SndParameters* Params)
{
	HWVoiceRequest* R = Request(Handle, User);
	return R && static_cast<CHWVoices*>(User)->RequestSetParams(R, Params);
}
void CbPause(SndArbiterHandle Handle, void* User)
{
	if (HWVoiceRequest* R = Request(Handle, User))
		static_cast<CHWVoices*>(User)->RequestPause(R);
}
void CbResume(SndArbiterHandle Handle, void* User)
{
	if (HWVoiceRequest* R = Request(Handle, User))
		static_cast<CHWVoices*>(User)->RequestResume(R);
}
SndReal CbGetPosition(SndArbiterHandle Handle, void* User)
{
	HWVoiceRequest* R = Request(Handle, User);
	return R ? static_cast<CHWVoices*>(User)->RequestGetPosition(R) : 0;
}
int32_t CbIsPlaying(SndArbiterHandle Handle, void* User)
{
	HWVoiceRequest* R = Request(Handle, User);
	return R && static_cast<CHWVoices*>(User)->RequestIsPlaying(R);
}
// Looping samples alone qualify; an unknown resource does not.
int32_t CbCanVirtualize(void* User, SndResource* Resource)
{
	const SndHWResource* HW = static_cast<CHWVoices*>(User)->FindResource(Resource);
	return HW && HW->Info.Looping;
}
// Filled by position, so the order must match the members of VoiceCallbacks.
const VoiceCallbacks GHWCallbacks = {CbStart, CbStop, CbUpdate, CbPause, CbResume, CbGetPosition, CbIsPlaying, CbCanVirtualize, nullptr};
} // namespace

// Maps 0..128, with 64 as the centre, to hundredths of a decibel, negative to the left. Pan 32
// gives 2000 * log10(0.5) = -602 and pan 96 mirrors it to +602. The ends are handled first, which
// also keeps zero out of the logarithm.
int32_t SND_fn_lHWPanToDSPan(uint32_t Pan)
{
	if (Pan == 0)
		return DSBVOLUME_MIN;
	if (Pan >= 128)
		return -DSBVOLUME_MIN;
	if (Pan == 64)
		return 0;
	const uint32_t P = Pan < 64 ? Pan : 128 - Pan;
	const int32_t Left = static_cast<int32_t>(std::lround(2000.0 * std::log10(P / 64.0)));
	return Pan < 64 ? Left : -Left;
}

const VoiceCallbacks* CHWVoices::Callbacks() { return &GHWCallbacks; }

// A null velocity stands for a listener at rest.
void CHWVoices::SetListener(const SndVector& Position, const float Velocity[3])
{
	m_ListenerPosition = Position;
	for (int i = 0; i < 3; ++i)
		m_fListenerVelocity[i] = Velocity ? Velocity[i] : 0.0f;
}

// A resource that is already listed keeps its node, and so its record's address, but the record's
// contents are released first. A new node starts zeroed at the head of the list.
CHWVoices::ResourceNode* CHWVoices::AddResource(SndResource* Resource)
{
	for (ResourceNode* N = m_pResources; N; N = N->Next)
		if (N->Record.Resource == Resource)
		{
			SND_fn_vReleaseHWResource(&N->Record);
			return N;
		}
	ResourceNode* N = static_cast<ResourceNode*>(SND_fn_pvMallocSnd(sizeof(ResourceNode)));
	if (!N)
		return nullptr;
	std::memset(N, 0, sizeof *N);
	N->Record.Resource = Resource;
	N->Next = m_pResources;
	m_pResources = N;
	return N;
}

SndHWResource* CHWVoices::FindResource(const SndResource* Resource) const
{
	for (ResourceNode* N = m_pResources; N; N = N->Next)
		if (N->Record.Resource == Resource && Resource)
			return &N->Record;
	return nullptr;
}

void* CHWVoices::StartPreparation(const SndBankSample* Form, SndResource* Resource, const void* DataBase)
{
	ResourceNode* N = Form && Resource ? AddResource(Resource) : nullptr;
	if (!N)
		return nullptr;
	const SndHWDevice Device = {m_Host.Device, m_Host.Eax, m_Host.Algorithm};
	// The job receives the address of the record inside the node, so the node must stay listed
	// until the job is finished.
	CHWBufferSetJob* Job = new CHWBufferSetJob(Device, Form, Resource, DataBase, &N->Record, Callbacks(), this);
	if (!Job)
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
	return Job;
}

// Status 2 means work remains. With any other status the job is deleted here, so the caller must
// not poll that pointer again. A null job reports 1.
int32_t CHWVoices::PollPreparation(void* Job)
{
	CHWBufferSetJob* J = static_cast<CHWBufferSetJob*>(Job);
	if (!J)
		return 1;
	J->Step();
	const int32_t Status = J->Status();
	if (Status != 2)
		delete J;
	return Status;
}

// Runs the job to its end within the call. Status 3 is success; anything else removes the resource
// again, node included.
int32_t CHWVoices::PrepareResource(const SndBankSample* Form, SndResource* Resource, const void* DataBase)
{
	CHWBufferSetJob* Job = static_cast<CHWBufferSetJob*>(StartPreparation(Form, Resource, DataBase));
	if (!Job)
		return 0;
	const int32_t Status = Job->Run();
	delete Job;
	if (Status == 3)
		return 1;
	ReleaseResource(Resource);
	return 0;
}

// Returns 1 if the released sample was streamed, otherwise 0, also when it was not found.
int32_t CHWVoices::ReleaseResource(SndResource* Resource)
{
	ResourceNode** At = &m_pResources;
	while (*At && (*At)->Record.Resource != Resource)
		At = &(*At)->Next;
	if (!*At)
		return 0;
	ResourceNode* N = *At;
	// Voices still playing the sample hold its pairs: they end first.
	for (HWVoiceHandle* H = m_pHandles; H;)
	{
		// Stop frees the handle, so its successor is read beforehand. Handles are ended while the
		// record is intact, because stopping an arbitrated one goes through the record's arbiter.
		HWVoiceHandle* Next = H->Next;
		if (H->Resource == &N->Record)
			Stop(reinterpret_cast<SndHWHandle>(H));
		H = Next;
	}
	for (HWVoiceRequest* R = m_pHead; R;)
	{
		HWVoiceRequest* Next = R->Next;
		if (R->Resource == &N->Record)
			RequestStop(R);
		R = Next;
	}
	const int32_t Kept = N->Record.Streamed ? 1 : 0;
	SND_fn_vReleaseHWResource(&N->Record);
	// Must follow the stops above: RequestStop hands pairs back to the cache, where they would
	// outlast their sample.
	while (DS3DCacheEntry* E = m_Cache.TakeByResource(Resource))
		DS3DCacheEntry::Destroy(E);
	*At = N->Next;
	SND_fn_vFreeSnd(N);
	return Kept;
}

// Looks for a free pair in the sample's pool, then in the cache, and finally builds one. A
// streamed sample does not get the last step, so its voice fails to start when no pair is free.
DS3DCacheEntry* CHWVoices::TakePair(SndHWResource* Resource, bool Positional)
{
	DS3DCacheEntry* Pair = nullptr;
	for (uint32_t i = 0; i < Resource->PoolCount && !Pair; ++i)
		if (Resource->Pool[i] && !Resource->Pool[i]->IsInUse())
			Pair = Resource->Pool[i];
	if (!Pair)
		Pair = m_Cache.TakeByResource(Resource->Resource);
	if (!Pair && !Resource->Streamed)
	{
		const SndHWDevice Device = {m_Host.Device, m_Host.Eax, m_Host.Algorithm};
		CHWBufferPairJob* Job = new CHWBufferPairJob(Device, Resource, this);
		if (Job)
		{
			// Steps the job to its end, so the caller waits while the buffers are made.
			while (Job->Status() == 2)
				Job->Step();
			if (Job->Status() == 3)
				Pair = Job->TakeEntry();
			delete Job;
		}
	}
	if (!Pair)
		return nullptr;
	Pair->SetInUse();
	// A reused pair may still be in the mode of its last voice, so both halves are set again.
	for (CDSBufferEx* B : {Pair->m_pAttack, Pair->m_pLoop})
		if (B && B->Has3D())
			B->Set3DMode(Positional);
	return Pair;
}

// Accepts null. A pool pair stays with its sample and only becomes free; any other pair is cached
// or destroyed.
void CHWVoices::GiveBack(DS3DCacheEntry* Pair)
{
	if (!Pair)
		return;
	Pair->Rewind();
	Pair->ClearInUse();
	if (Pair->m_bPool)
		return;
	if (!m_Cache.Fits(Pair))
	{
		DS3DCacheEntry::Destroy(Pair);
		return;
	}
	// Evicts until the pair fits. With a budget of 1000, 900 in use and a pair of 300, the free
	// 100 is too little, so entries go until at least 300 is free. Fits is asked first because the
	// loop needs a pair that the budget can hold at all.
	while (m_Cache.Budget() - m_Cache.TotalSize() < Pair->m_ulSize)
		DS3DCacheEntry::Destroy(m_Cache.PopLowest());
	// The frame value at the time of return acts as the priority by which the cache chooses what
	// to evict.
	Pair->m_lPriority = m_lFrame;
	m_Cache.Insert(Pair);
}

bool CHWVoices::SoftwareOcclusion(const HWVoiceRequest* Request)
{
	const DS3DCacheEntry* Pair = Request->Pair;
	CDSBufferEx* Buffer = Pair ? (Pair->m_pAttack ? Pair->m_pAttack : Pair->m_pLoop) : nullptr;
	if (!Buffer || !Request->Resource->SoftwareOcclusion || Request->Resource->Info.Channels != 1)
		return false;
	// If the query fails, Status stays 0 and the sound is treated as not in hardware.
	DWORD Status = 0;
	SND_fn_bCheckDSResult(Buffer->GetStatus(&Status), "pDSBufferEx->GetStatus(&dwStatus)");
	// In hardware with the reverb, the device occludes the sound itself.
	return !(m_Host.Eax && (Status & DSBSTATUS_LOCHARDWARE));
}

// Works on a copy, so the request keeps the parameters as the caller gave them and each call
// starts from those. Otherwise occlusion and the sample's volume would add up with every update.
void CHWVoices::FinalParams(const HWVoiceRequest* Request, SndParameters& P)
{
	P = Request->Params;
	const bool Positional = !(P.Flags & SND_C_PARAM_NOT_3D);
	// A sample with several channels is not placed in 3D: its position is reduced to volume, pan
	// and pitch, with the pan centred at 64 unless the sample asks for positioning.
	if (Positional && Request->Resource->Info.Channels > 1)
	{
		SndPrivParameters Flat;
		SND_fn_vSndParToPrivSndPar(&P, &Flat, SND_C_MODE_PAN);
		P.Volume = Flat.Volume;
		P.Pan = Request->Resource->Positioning ? Flat.Pan : 64;
		P.Pitch = Flat.Pitch;
	}
	if (Positional && SoftwareOcclusion(Request))
		SND_fn_vApplyOcclusion(const_cast<SndOcclusionCache*>(&Request->Occlusion), &P);
	// Summed in 64 bits and then clamped, so two extreme volumes cannot wrap round.
	const int64_t Volume = static_cast<int64_t>(P.Volume) + Request->Resource->Volume;
	P.Volume = static_cast<SndReal>(std::clamp<int64_t>(Volume, SND_C_MIN_VOLUME, INT32_MAX));
}

// Called when a voice starts and when it moves to its loop, but not from RequestSetParams, so a
// changed roll-off does not alter these distances on a plain update.
void CHWVoices::SetDistances(CDSBufferEx* Buffer, const SndParameters& P)
{
	if (!Buffer || !Buffer->Has3D())
		return;
	float Min = m_Host.MinDistance, Max = m_Host.MaxDistance;
	if (P.Flags & SND_C_PARAM_OWN_ROLLOFF)
	{
		Min = RealToFloat(P.RollOff.DistSatur);
		Max = P.RollOff.FadeStart == SND_C_REAL_UNKNOWN ? 1.0e9f : RealToFloat(P.RollOff.FadeEnd);
	}
	SND_fn_bCheckDSResult(Buffer->Buffer3D()->SetMinDistance(Min, DS3D_DEFERRED), "lpDS3DBuffer->SetMinDistance(fMin, DS3D_DEFERRED)");
	SND_fn_bCheckDSResult(Buffer->Buffer3D()->SetMaxDistance(Max, DS3D_DEFERRED), "lpDS3DBuffer->SetMaxDistance(fMax, DS3D_DEFERRED)");
}

void CHWVoices::SetBufferParams(CDSBufferEx* Buffer, const SndParameters& Params, uint32_t Rate)
{
	if (!Buffer || !Buffer->HasBuffer())
		return;
	// Pitch is a 16.16 ratio: 98304 is 1.5, which turns 22050 Hz into 33075. The bounds are tested
	// before the cast because converting a double outside the integer's range is undefined.
	const double Hertz = static_cast<double>(Params.Pitch) / 65536.0 * Rate;
	const DWORD Frequency = Hertz <= 0.0 ? 0 : Hertz >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(Hertz);
	if (Frequency < SND_C_MIN_FREQUENCY || Frequency > SND_C_MAX_FREQUENCY)
	{
		char Text[96];
		std::snprintf(Text, sizeof Text, "frequency: %.0f out of range for Direct Sound", std::trunc(Hertz));
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, Text);
	}
	if (Buffer->Has3D() && Buffer->Get3DMode())
	{
		Buffer->SetFrequency(Frequency);
		SndVector Offset = {Params.Position.x - m_ListenerPosition.x, Params.Position.y - m_ListenerPosition.y,
			Params.Position.z - m_ListenerPosition.z};
		const SndReal Distance = SND_fn_rPseudoNormVectorSnd(&Offset);
		// M includes the fade and L leaves it out, so their difference is the fade's share. With M
		// at -12 dB and L at -6 dB, -600 is added to the volume; without a fade nothing is.
		const SndReal M = SND_fn_rDistanceToVolumeEx(Distance, &Params.RollOff);
		SndRollOff NoFade = Params.RollOff;
		NoFade.FadeStart = NoFade.FadeEnd = SND_C_REAL_UNKNOWN;
		const SndReal L = SND_fn_rDistanceToVolumeEx(Distance, &NoFade);
		// The device attenuates by distance itself: only the fade's share is added.
		const int64_t Mb = static_cast<int64_t>(Params.Volume) * 100 / 65536 +
			(M < L ? (static_cast<int64_t>(M) - L) * 100 / 65536 : 0);
		Buffer->SetVolume(static_cast<LONG>(std::max<int64_t>(Mb, DSBVOLUME_MIN)));
		if (Params.Flags & SND_C_PARAM_NOT_3D)
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS,
				"\nSetParam : No position specified for a 3D buffer.  Position requested for 3D buffers.\n)");
		else
		{
			// The z axis changes sign to suit DirectSound's left-handed coordinates.
			Buffer->Buffer3D()->SetPosition(RealToFloat(Params.Position.x), RealToFloat(Params.Position.y),
				-RealToFloat(Params.Position.z), DS3D_DEFERRED);
			// Giving the source the listener's own velocity leaves no relative motion, and so no
			// Doppler shift.
			if (Params.Flags & SND_C_PARAM_NO_DOPPLER)
				Buffer->Buffer3D()->SetVelocity(m_fListenerVelocity[0], m_fListenerVelocity[1], m_fListenerVelocity[2], DS3D_DEFERRED);
			else
				Buffer->Buffer3D()->SetVelocity(RealToFloat(Params.Velocity.x), RealToFloat(Params.Velocity.y),
					-RealToFloat(Params.Velocity.z), DS3D_DEFERRED);
		}
		DWORD Status = 0;
		SND_fn_bCheckDSResult(Buffer->GetStatus(&Status), "pDSBufferEx->GetStatus(&dwStatus)");
		// Computed for each 3D buffer, but sent only when the buffer is in hardware and the reverb
		// is present.
		Buffer->ComputeOcclusion(Params.Occlusion);
		if (m_Host.Eax && (Status & DSBSTATUS_LOCHARDWARE))
			Buffer->SetObstructionAndOcclusion(false);
		return;
	}
	SndPrivParameters Flat;
	SND_fn_vSndParToPrivSndPar(&Params, &Flat, SND_C_MODE_PAN);
	Buffer->SetFrequency(Frequency);
	// DirectSound does not allow pan control on a buffer that has 3D control, so pan is set on
	// plain buffers alone.
	if (!Buffer->Has3D())
		Buffer->SetPan(SND_fn_lHWPanToDSPan(Flat.Pan));
	Buffer->SetVolume(Millibels(Flat.Volume));
}

// Fails only if neither half has a buffer; a sample may have just an attack or just a loop.
bool CHWVoices::ApplyParams(DS3DCacheEntry* Pair, const SndParameters& Params, uint32_t Rate)
{
	if (!Pair || ((!Pair->m_pAttack || !Pair->m_pAttack->HasBuffer()) && (!Pair->m_pLoop || !Pair->m_pLoop->HasBuffer())))
		return false;
	for (CDSBufferEx* B : {Pair->m_pAttack, Pair->m_pLoop})
	{
		if (!B || !B->HasBuffer())
			continue;
		B->SetVolume(DSBVOLUME_MIN);
		B->SetVolume(DSBVOLUME_MAX);
		SetBufferParams(B, Params, Rate);
		SetDistances(B, Params);
	}
	return true;
}

bool CHWVoices::PlayBuffer(CDSBufferEx* Buffer, int32_t Priority, bool Looping)
{
	if (!Buffer)
		return false;
	// Buffers without a 3D interface are forced into software. As in the stream tool, resources
	// are acquired before the status is read, because the location is not settled until then.
	const DWORD Flags = !Buffer->Has3D() || m_Host.ForceSoftware ? DSBPLAY_LOCSOFTWARE : 0;
	Buffer->AcquireResources(Flags);
	DWORD Status = 0;
	SND_fn_bCheckDSResult(Buffer->GetStatus(&Status), "lpDSBufferEx->GetStatus(&dwStatus)");
	if (m_Host.Eax && (Status & DSBSTATUS_LOCHARDWARE) && Buffer->Has3D())
	{
		Buffer->SetRoom();
		Buffer->SetObstructionAndOcclusion(true);
	}
	return SND_fn_bCheckDSResult(Buffer->Play(0, static_cast<DWORD>(Priority), Flags | (Looping ? DSBPLAY_LOOPING : 0)),
		"lpDSBufferEx->Play(0, lPrio, dwFlags)");
}

// The half that is, or will be, heard: the loop once the attack is over or if there is none. Null
// if the pair is missing, or if that half is.
CDSBufferEx* CHWVoices::Current(const HWVoiceRequest* R) const
{
	if (!R->Pair)
		return nullptr;
	return R->LoopOnly || !R->Pair->m_pAttack ? R->Pair->m_pLoop : R->Pair->m_pAttack;
}

// A missing neighbour means the request was at an end of the list, so the head or tail is changed
// instead.
void CHWVoices::Unlink(HWVoiceRequest* R)
{
	(R->Previous ? R->Previous->Next : m_pHead) = R->Next;
	(R->Next ? R->Next->Previous : m_pTail) = R->Previous;
	R->Next = R->Previous = nullptr;
	--m_ulRequests;
}

void CHWVoices::Free(HWVoiceRequest* R)
{
	Unlink(R);
	SND_fn_vFreeSnd(R);
}

bool CHWVoices::IsRequest(const HWVoiceRequest* Request) const
{
	for (const HWVoiceRequest* R = m_pHead; R; R = R->Next)
		if (R == Request)
			return true;
	return false;
}

// Reserves and sets up a voice without playing it. State 1 marks a voice that is not running, 2
// one waiting for Tick, and 3 one that was started. The request is linked before the pair is
// taken, so each failure path must free it through Free, which unlinks it.
HWVoiceRequest* CHWVoices::Start(SndHWResource* Resource, const SndParameters* Params, int32_t Priority)
{
	if (!Resource || !Params)
		return nullptr;
	HWVoiceRequest* R = static_cast<HWVoiceRequest*>(SND_fn_pvMallocSnd(sizeof(HWVoiceRequest)));
	if (!R)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Out of Memory!");
		return nullptr;
	}
	std::memset(R, 0, sizeof *R);
	R->Previous = m_pTail;
	(m_pTail ? m_pTail->Next : m_pHead) = R;
	m_pTail = R;
	++m_ulRequests;
	R->State = 1;
	R->Priority = Priority;
	R->Resource = Resource;
	R->Pair = TakePair(Resource, !(Params->Flags & SND_C_PARAM_NOT_3D));
	if (!R->Pair)
	{
		Free(R);
		return nullptr;
	}
	R->Params = *Params;
	R->LoopOnly = R->Pair->m_pAttack == nullptr;
	SndParameters Final;
	FinalParams(R, Final);
	if (!ApplyParams(R->Pair, Final, Resource->Info.FrameRate))
	{
		GiveBack(R->Pair);
		Free(R);
		return nullptr;
	}
	R->State = 2;
	return R;
}

void CHWVoices::Tick()
{
	// Arbiters run first, so that a voice they start through the callbacks can begin in this same
	// tick.
	for (ResourceNode* N = m_pResources; N; N = N->Next)
		if (N->Record.Arbiter)
			N->Record.Arbiter->Arbitrate();
	// A paused voice stays in state 2 until it is resumed. One that fails to play drops to state 1
	// and is freed by the next RequestIsPlaying.
	for (HWVoiceRequest* R = m_pHead; R; R = R->Next)
		if (R->State == 2 && !R->Paused)
			R->State = PlayBuffer(Current(R), R->Priority, Current(R) == R->Pair->m_pLoop) ? 3 : 1;
}

void CHWVoices::SwitchEndedAttacks()
{
	for (HWVoiceRequest* R = m_pHead; R; R = R->Next)
	{
		DS3DCacheEntry* Pair = R->Pair;
		// A paused voice's attack stopped because it was paused, not because it ended.
		if (R->State != 3 || R->Paused || R->LoopOnly || !Pair || !Pair->m_pAttack || !Pair->m_pLoop)
			continue;
		CDSBufferEx* Attack = Pair->m_pAttack;
		const DWORD At = Position(Attack, "lpDSBufferEx->GetCurrentPosition(&dwCurPos, &dwWriteCurPos)");
		// The attack is over when it was played and has stopped, or when its cursor has passed the
		// attack's length, even if the buffer still runs.
		if (!(Attack->WasPlayed() && !Playing(Attack)) && At < Pair->m_ulAttackSize)
			continue;
		const DWORD Reached = Position(Attack, "lpDSAttackBufferEx->GetCurrentPosition(&dwCurPos, &dwWriteCurPos)");
		SndParameters Final;
		FinalParams(R, Final);
		R->State = 1;
		R->LoopOnly = true;
		CDSBufferEx* Loop = Pair->m_pLoop;
		// The loop starts as far in as the attack buffer overran. With an attack of 10000 bytes, a
		// loop of 4000 and a cursor at 14500, 4500 % 4000 = 500.
		const DWORD Into = Reached > Pair->m_ulAttackSize ? Reached - Pair->m_ulAttackSize : 0;
		SND_fn_bCheckDSResult(Loop->SetCurrentPosition(Pair->m_ulLoopSize ? Into % Pair->m_ulLoopSize : 0),
			"lpDSLoopBufferEx->SetCurrentPosition(dwPos)");
		Loop->SetVolume(DSBVOLUME_MIN);
		Loop->SetVolume(DSBVOLUME_MAX);
		SetBufferParams(Loop, Final, R->Resource->Info.FrameRate);
		SetDistances(Loop, Final);
		if (PlayBuffer(Loop, R->Priority, true))
			R->State = 3;
		// The attack is stopped after the loop has been started, so that no gap opens between
		// them.
		SND_fn_bCheckDSResult(Attack->Stop(), "lpDSAttackBufferEx->Stop()");
		SND_fn_bCheckDSResult(Attack->SetCurrentPosition(0), "lpDSAttackBufferEx->SetCurrentPosition(0)");
	}
}

bool CHWVoices::RequestSetParams(HWVoiceRequest* R, const SndParameters* Params)
{
	if (R->Hold)
		return true;
	// RequestIsPlaying frees the request when it has ended, so after false R may be gone. With
	// null Params it is not called and R still exists.
	if (!Params || !RequestIsPlaying(R))
		return false;
	R->Params = *Params;
	SndParameters Final;
	FinalParams(R, Final);
	// Both halves are updated, not just the audible one.
	for (CDSBufferEx* B : {R->Pair->m_pAttack, R->Pair->m_pLoop})
		SetBufferParams(B, Final, R->Resource->Info.FrameRate);
	return true;
}

void CHWVoices::RequestPause(HWVoiceRequest* R)
{
	if (R->State == 3 && !R->Paused)
	{
		// Must be read before Paused is set, since RequestGetPosition answers with the stored
		// position from then on. The buffer is stopped but not rewound, so it can resume from the
		// same place.
		R->PausedPosition = RequestGetPosition(R);
		if (CDSBufferEx* B = Current(R))
			SND_fn_bCheckDSResult(B->Stop(), "lpDSBufferEx->Stop()");
	}
	R->Paused = true;
}

// Returns the resulting state. A voice that was paused before Tick started it is still in state 2,
// and clearing the flag is enough for the next Tick to play it.
int32_t CHWVoices::RequestResume(HWVoiceRequest* R)
{
	if (!R->Paused)
		return R->State;
	R->Paused = false;
	if (R->State != 3)
		return R->State;
	SndParameters Final;
	FinalParams(R, Final);
	R->State = 1;
	CDSBufferEx* B = Current(R);
	if (B)
	{
		SetBufferParams(B, Final, R->Resource->Info.FrameRate);
		if (PlayBuffer(B, R->Priority, B == R->Pair->m_pLoop))
			R->State = 3;
	}
	return R->State;
}

// Also the place where ended voices are reclaimed: when it returns false, the request has been
// freed and must not be used again.
bool CHWVoices::RequestIsPlaying(HWVoiceRequest* R)
{
	if (R->Hold)
		return true;
	switch (R->State)
	{
	case 2:
		return true;
	case 3:
		// A pair with a loop counts as playing until it is stopped, even in the moment between the
		// end of the attack and the switch.
		if (R->Paused || (R->Pair && R->Pair->m_pLoop) || Playing(Current(R)))
			return true;
		[[fallthrough]];
	case 1:
		GiveBack(R->Pair);
		Free(R);
		return false;
	default:
		Free(R);
		return false;
	}
}

void CHWVoices::RequestStop(HWVoiceRequest* R)
{
	// Only state 3 has a started buffer. The pair must go back before the request that holds it is
	// freed.
	if (R->State == 3)
		StopAndRewind(Current(R));
	GiveBack(R->Pair);
	Free(R);
}

// The position in 16.16: 176400 bytes with a RateWord of 88200 give 131072, or 2.0. A rate of zero
// gives 0, and large results are capped at INT32_MAX.
SndReal CHWVoices::RequestGetPosition(HWVoiceRequest* R)
{
	if (R->Paused)
		return R->PausedPosition;
	uint64_t Bytes = 0;
	if (R->Hold)
		Bytes = R->FrozenPosition;
	else if (R->State == 3)
	{
		Bytes = Position(Current(R), "lpDSBufferEx->GetCurrentPosition(&dwCurPos, &dwWriteCurPos)");
		// The loop buffer counts from its own start, so the attack played before it is added.
		if (R->LoopOnly && R->Pair->m_pAttack && R->Pair->m_pLoop)
			Bytes += R->Pair->m_ulAttackSize;
	}
	const uint32_t Rate = R->Resource->RateWord;
	if (!Rate)
		return 0;
	return static_cast<SndReal>(std::min<uint64_t>(Bytes * 65536 / Rate, INT32_MAX));
}

HWVoiceHandle* CHWVoices::FindHandle(SndHWHandle Handle) const
{
	for (HWVoiceHandle* H = m_pHandles; H; H = H->Next)
		if (reinterpret_cast<SndHWHandle>(H) == Handle)
			return H;
	return nullptr;
}

// Frees the handle alone; the voice behind it must have been stopped or found ended before.
void CHWVoices::DropHandle(HWVoiceHandle* Handle)
{
	HWVoiceHandle** At = &m_pHandles;
	while (*At && *At != Handle)
		At = &(*At)->Next;
	if (*At)
		*At = Handle->Next;
	SND_fn_vFreeSnd(Handle);
}

SndHWHandle CHWVoices::Play(SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut)
{
	SndHWResource* HW = FindResource(Resource);
	if (!HW || !Params)
		return SND_C_NO_HW_VOICE;
	HWVoiceHandle* H = static_cast<HWVoiceHandle*>(SND_fn_pvMallocSnd(sizeof(HWVoiceHandle)));
	if (!H)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Out of Memory!");
		return SND_C_NO_HW_VOICE;
	}
	std::memset(H, 0, sizeof *H);
	H->Resource = HW;
	H->Arbitrated = HW->Arbiter != nullptr;
	if (H->Arbitrated)
		H->ArbiterRequest = HW->Arbiter->AddRequest(Resource, this, Params, Priority, Cut);
	else
		H->Request = Start(HW, Params, Priority);
	// The handle was zeroed, so the field that was not used is null, and both being null means the
	// start failed.
	if (!H->ArbiterRequest && !H->Request)
	{
		SND_fn_vFreeSnd(H);
		return SND_C_NO_HW_VOICE;
	}
	H->Next = m_pHandles;
	m_pHandles = H;
	return reinterpret_cast<SndHWHandle>(H);
}

bool CHWVoices::SetParams(SndHWHandle Handle, const SndParameters* Params)
{
	HWVoiceHandle* H = FindHandle(Handle);
	if (!H)
		return false;
	const bool Ok = H->Arbitrated ? H->Resource->Arbiter->UpdateRequest(H->ArbiterRequest, Params)
								  : RequestSetParams(H->Request, Params);
	// A failed update ends the voice and invalidates the handle. RequestSetParams may already have
	// freed the request, so the list is checked before it is stopped.
	if (!Ok)
	{
		if (H->Arbitrated)
			H->Resource->Arbiter->Stop(H->ArbiterRequest);
		else if (IsRequest(H->Request))
			RequestStop(H->Request);
		DropHandle(H);
	}
	return Ok;
}

void CHWVoices::Pause(SndHWHandle Handle)
{
	if (HWVoiceHandle* H = FindHandle(Handle))
		H->Arbitrated ? H->Resource->Arbiter->Pause(H->ArbiterRequest) : RequestPause(H->Request);
}

void CHWVoices::Resume(SndHWHandle Handle)
{
	if (HWVoiceHandle* H = FindHandle(Handle))
	{
		if (H->Arbitrated)
			H->Resource->Arbiter->Resume(H->ArbiterRequest);
		else
			RequestResume(H->Request);
	}
}

// Once this returns false the handle is freed, and later calls with it find nothing.
bool CHWVoices::IsPlaying(SndHWHandle Handle)
{
	HWVoiceHandle* H = FindHandle(Handle);
	if (!H)
		return false;
	const bool Playing = H->Arbitrated ? H->Resource->Arbiter->IsPlaying(H->ArbiterRequest) : RequestIsPlaying(H->Request);
	if (!Playing)
		DropHandle(H);
	return Playing;
}

void CHWVoices::Stop(SndHWHandle Handle)
{
	HWVoiceHandle* H = FindHandle(Handle);
	if (!H)
		return;
	if (H->Arbitrated)
		H->Resource->Arbiter->Stop(H->ArbiterRequest);
	else
		RequestStop(H->Request);
	DropHandle(H);
}

SndReal CHWVoices::GetPosition(SndHWHandle Handle)
{
	HWVoiceHandle* H = FindHandle(Handle);
	if (!H)
		return 0;
	return H->Arbitrated ? H->Resource->Arbiter->GetPosition(H->ArbiterRequest) : RequestGetPosition(H->Request);
}

CHWVoices::ToolNode* CHWVoices::FindTool(SndHWHandle Tool) const
{
	for (ToolNode* N = m_pTools; N; N = N->Next)
		if (reinterpret_cast<SndHWHandle>(N->Tool) == Tool)
			return N;
	return nullptr;
}

SndHWHandle CHWVoices::CreateStreamTool(CTool* Source, SndResource* Resource, int32_t Priority)
{
	CHWStreamToolPC* Tool = new CHWStreamToolPC(&m_Host);
	ToolNode* N = Tool ? static_cast<ToolNode*>(SND_fn_pvMallocSnd(sizeof(ToolNode))) : nullptr;
	// A null N also covers a tool that could not be allocated, so Setup is not reached with a null
	// pointer.
	if (!N || !Tool->Setup(Source, Resource, Priority))
	{
		SND_fn_vFreeSnd(N);
		delete Tool;
		return SND_C_NO_HW_STREAM;
	}
	// Appended, so that tools are served in the order they were made.
	N->Tool = Tool;
	N->Next = nullptr;
	ToolNode** At = &m_pTools;
	while (*At)
		At = &(*At)->Next;
	*At = N;
	++m_ulTools;
	return reinterpret_cast<SndHWHandle>(Tool);
}

// Starts the draining only. The tool stays listed until ServiceStreamTools finds it stopped.
bool CHWVoices::ReleaseStreamTool(SndHWHandle Tool)
{
	ToolNode* N = FindTool(Tool);
	if (!N)
		return false;
	N->Tool->Release();
	return true;
}

bool CHWVoices::UpdateStreamTool(SndHWHandle Tool, const SndParameters* Params)
{
	ToolNode* N = FindTool(Tool);
	if (!N || !Params)
		return false;
	CHWStreamToolPC* T = N->Tool;
	// Distances are set on the first successful update alone; later updates change just the buffer
	// parameters.
	if (!T->IsPrepared() && !T->PrepareBufferParam(*Params))
		return false;
	if (T->GetState() != CHWStreamToolPC::READY && T->GetState() != CHWStreamToolPC::PLAYING)
		return false;
	SetBufferParams(T->GetBuffer(), *Params, T->GetRate());
	return true;
}

// Fills the tools in the given state and any that are draining. The first failure ends the pass,
// leaving the tools after it for the next call.
bool CHWVoices::ServiceStreamTools(int32_t State)
{
	ToolNode** At = &m_pTools;
	while (*At)
	{
		ToolNode* N = *At;
		const int32_t S = N->Tool->GetState();
		// The state was read before Fill, so a tool that stops during this pass is removed in the
		// next one.
		if (S == CHWStreamToolPC::STOPPED)
		{
			*At = N->Next;
			delete N->Tool;
			SND_fn_vFreeSnd(N);
			--m_ulTools;
			continue;
		}
		if ((S == State || S == CHWStreamToolPC::DRAINING) && !N->Tool->Fill())
			return false;
		At = &N->Next;
	}
	return true;
}

// Deletes tools at once, without the silence that ReleaseStreamTool leads to.
void CHWVoices::DestroyStreamTools()
{
	while (m_pTools)
	{
		ToolNode* N = m_pTools;
		m_pTools = N->Next;
		delete N->Tool;
		SND_fn_vFreeSnd(N);
	}
	m_ulTools = 0;
}

// The order matters: handles are stopped while their arbiters exist, then remaining requests, and
// resources go once nothing plays from them. The cache is cleared last because stopped voices put
// pairs into it.
void CHWVoices::Shutdown()
{
	while (m_pHandles)
		Stop(reinterpret_cast<SndHWHandle>(m_pHandles));
	while (m_pHead)
		RequestStop(m_pHead);
	DestroyStreamTools();
	while (m_pResources)
		ReleaseResource(m_pResources->Record.Resource);
	m_Cache.Clear();
}
