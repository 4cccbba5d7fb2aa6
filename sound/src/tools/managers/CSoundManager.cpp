/*
 * Plays resources through a chain in which the renderer pulls from a pitch tool and that from a
 * mixer, and tracks each play with a linked record that serves as the caller's handle.
 * Tool-played, software-mixed voices join the mixer at once; the others become requests to
 * m_Arbiter, which starts, stops and virtualises them through the static Cb functions. Tracks fed
 * with user buffers live in their own vector but feed the same mixer. Init must succeed before
 * anything can play. When IsVoicePlaying or UpdateVoice finds a voice ended, it frees the record,
 * and the caller's pointer dies with that answer.
 */
#include "CSoundManager.h"

#include "CLoopingVoice.h"
#include "CSourceTool.h"
#include "CSynthVoice.h"
#include "CTransitionVoice.h"
#include "CUserStreamVoice.h"

#include "sound/SndCore.h"
#include "sound/SndFile.h"
#include "sound/SndLocks.h"
#include "sound/SndMath.h"

#include <cstdio>
#include <cstring>
#include <new>

// Holds the tool lock to the end of the enclosing block. Methods call each other while holding it,
// as StopExcitation does with StopVoice, so the code relies on one thread being able to take it
// repeatedly.
#define SND_MANAGER_LOCK() SndToolLock ToolLock_("tools\\managers\\sndmanager", __LINE__)

namespace
{
const char* const NoVoicesText = "Number of voices is set to \"0\" in your .ini file!";

// Voice kind of a tool-played resource.
uint32_t KindOf(const SndResource* Resource)
{
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
		return SND_fn_bIsLooping(Resource) ? SND_VOICE_LOOPING : SND_VOICE_SOFTWARE;
	case TYPE_THEME:
		return SND_VOICE_TRANSITION;
	case TYPE_SYNTH:
		return SND_VOICE_SYNTH;
	default:
		return SND_VOICE_SOFTWARE;
	}
}
} // namespace

CSoundManager& SND_fn_rGetSoundManager()
{
	// Built on the first call. The arbiter callbacks are static and reach the manager through this
	// function, so they work on this one instance.
	static CSoundManager Manager;
	return Manager;
}

CSoundManager::CSoundManager() : m_Factories(SND_fn_stDefaultManagerFactories())
{
	// Filled by position: the order must follow the fields of the callback structure.
	m_Callbacks = {CbStart, CbStop, CbUpdate, CbPause, CbResume, CbGetPosition, CbIsPlaying, CbCanVirtualize, CbGetGroup};
}

CSoundManager::~CSoundManager()
{
	// DestroyRecord unlinks the head and moves m_pHead on, which is what ends this loop.
	while (m_pHead)
		DestroyRecord(m_pHead);
}

bool CSoundManager::SetSpeakerConfiguration(int32_t Configuration)
{
	// Configuration 1 converts by pan and 3 by angle. Any other value, 2 for instance, falls back
	// to 1 with pan and answers false.
	if (Configuration == 1 || Configuration == 3)
	{
		m_lSpeakerConfiguration = Configuration;
		m_lConversionMode = Configuration == 1 ? SND_C_MODE_PAN : SND_C_MODE_ANGLE;
		return true;
	}
	m_lSpeakerConfiguration = 1;
	m_lConversionMode = SND_C_MODE_PAN;
	return false;
}

int32_t CSoundManager::Init(const SndFormat& OutputFormat, const SndInitRecord* Host)
{
	SND_MANAGER_LOCK();
	// A second Init fails without touching the running chain; DesInit has to come first.
	if (m_bInitialised)
		return -1;
	m_pHead = m_pTail = nullptr;
	m_ulCount = 0;
	if (!m_pRenderer)
	{
		CRenderer* Renderer = nullptr;
		if (!m_Factories.CreateRenderer || m_Factories.CreateRenderer(&Renderer, OutputFormat, Host) != 0 || !Renderer)
		{
			m_pRenderer = nullptr;
			return -1;
		}
		m_pRenderer = Renderer;
	}
	const int32_t Voices = m_pRenderer->GetVoiceCount();
	if (Voices <= 0)
		SND_fn_vDisplayError(SND_ERR_WARNING, NoVoicesText);
	// A count of zero or less only warns: Init carries on with no voices for the arbiter, and
	// software-mixed voices can still play because they do not ask it.
	m_ulVoiceCount = Voices > 0 ? static_cast<uint32_t>(Voices) : 0;
	// Common way out for failures once the renderer exists. It destroys the renderer as well, so a
	// later Init starts from the beginning.
	auto Fail = [&]() {
		SndReleaseInto(m_pMixer);
		SndReleaseInto(m_pPitch);
		m_Arbiter.Shutdown();
		if (m_Factories.DestroyRenderer)
			m_Factories.DestroyRenderer(&m_pRenderer);
		m_pRenderer = nullptr;
		return -1;
	};
	if (!m_Arbiter.InitSingleGroup(&m_Callbacks, m_ulVoiceCount))
		return Fail();
	m_ulOutputRate = OutputFormat.Rate;
	// Pitch tool, mixer and software-mixed voices use the format the renderer reports, which may
	// differ from the requested one; only the requested rate is remembered separately.
	m_pRenderer->GetFormat(m_OutputFormat);
	if (!m_Factories.CreatePitch || m_Factories.CreatePitch(&m_pPitch, m_OutputFormat) != 0)
		return Fail();
	if (!m_Factories.CreateMixer || m_Factories.CreateMixer(&m_pMixer, m_OutputFormat) != 0)
		return Fail();
	m_lRendererInput = m_pRenderer->ConnectInput(m_pPitch);
	if (m_lRendererInput < 0 || m_pPitch->ConnectInput(m_pMixer) < 0)
	{
		// The renderer must let go of the pitch tool before Fail releases it.
		if (m_lRendererInput >= 0)
			m_pRenderer->DisconnectInput(m_lRendererInput);
		m_lRendererInput = -1;
		return Fail();
	}
	// The result is ignored on purpose of the fallback: an unknown output mode leaves
	// configuration 1 with pan and does not fail Init.
	SetSpeakerConfiguration(m_pRenderer->GetOutputMode());
	m_bInitialised = true;
	return 0;
}

void CSoundManager::DesInit()
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return;
	// The arbiter goes first, while the records that its callbacks receive as user data still
	// exist.
	m_Arbiter.Shutdown();
	// Voices and tracks still playing go with the chain they feed.
	while (m_pHead)
		DestroyRecord(m_pHead);
	while (!m_Tracks.empty())
		DestroyTrack(m_Tracks.back().Id);
	// The chain is taken apart from the output end, so that no tool is released while the next one
	// still pulls from it.
	if (m_lRendererInput >= 0)
		m_pRenderer->DisconnectInput(m_lRendererInput);
	m_lRendererInput = -1;
	if (m_pPitch)
		m_pPitch->DisconnectInput(0);
	SndReleaseInto(m_pMixer);
	SndReleaseInto(m_pPitch);
	StopSources();
	if (m_Factories.DestroyRenderer)
		m_Factories.DestroyRenderer(&m_pRenderer);
	m_pRenderer = nullptr;
	m_bInitialised = false;
}

bool CSoundManager::ReInitVoices()
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return false;
	const uint32_t* Limits = nullptr;
	uint32_t GroupCount = 0;
	m_pRenderer->GetVoiceGroups(&Limits, &GroupCount);
	const int32_t Voices = m_pRenderer->GetVoiceCount();
	if (Voices <= 0)
		SND_fn_vDisplayError(SND_ERR_WARNING, NoVoicesText);
	m_ulVoiceCount = Voices > 0 ? static_cast<uint32_t>(Voices) : 0;
	const bool Limited = m_Arbiter.SetLimits(m_ulVoiceCount, Limits, GroupCount);
	// The sources restart even if the limits were refused; the results are combined only
	// afterwards, so a false answer does not mean that streaming was left stopped.
	StopSources();
	const bool Sources = StartSources(SND_fn_lGetMaxStreams(), SND_fn_lGetMaxPrefetch()) == 1;
	return Limited && Sources && m_pRenderer->IsReady() == 1;
}

bool CSoundManager::SetSpeakerMode(int32_t Mode)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !m_pRenderer->SetOutputMode(Mode))
		return false;
	// The renderer is asked what it really uses now. If that is neither 1 nor 3, the fallback
	// configuration stays in force and m_lSpeakerMode keeps its former value.
	const int32_t Configuration = m_pRenderer->GetOutputMode();
	if (!SetSpeakerConfiguration(Configuration))
		return false;
	m_lSpeakerMode = Mode;
	return true;
}

int32_t CSoundManager::IsSpeakerModeSupported(int32_t Mode)
{
	SND_MANAGER_LOCK();
	return m_bInitialised ? m_pRenderer->IsOutputModeSupported(Mode) : 0;
}

int32_t CSoundManager::GetSpeakerMode()
{
	SND_MANAGER_LOCK();
	return m_bInitialised ? m_lSpeakerMode : 1;
}

int32_t CSoundManager::GetConversionMode()
{
	SND_MANAGER_LOCK();
	return m_lConversionMode;
}

void CSoundManager::Synchronise()
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return;
	// Arbitration comes before the tick, so voices started or stopped in this pass are already in
	// place when the renderer runs.
	m_Arbiter.Arbitrate();
	m_pRenderer->Tick();
}

SndVoice* CSoundManager::CreateRecord(SndResource* Resource, const SndParameters* Params)
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndVoice));
	if (!Block)
		return nullptr;
	// Built in a block from the sound allocator, so DestroyRecord calls the destructor and frees
	// the block itself; a plain delete would not match.
	SndVoice* Record = new (Block) SndVoice{};
	Record->Request = nullptr;
	Record->Resource = Resource;
	Record->ToolPlayed = SND_fn_bIsToolPlayed(Resource);
	Record->MixerInput = -1;
	Record->Hardware = SND_C_NO_HW_STREAM;
	// Records the renderer plays by itself keep the zeroes of the value initialisation here and
	// never get a voice object.
	if (Record->ToolPlayed)
	{
		Record->Kind = KindOf(Resource);
		Record->Started = SND_VOICE_NOT_STARTED;
		Record->SoftwareMixed = !SND_fn_bCanBeHardware(Resource, Params);
	}
	Record->Previous = m_pTail;
	if (m_pTail)
		m_pTail->Next = Record;
	else
		m_pHead = Record;
	m_pTail = Record;
	++m_ulCount;
	return Record;
}

void CSoundManager::DestroyRecord(SndVoice* Record)
{
	// The voice is disconnected and released while its record is intact. The arbiter request is
	// not touched here: a caller with a live one must stop it first, as StopVoice does.
	if (Record->Voice)
		ReleaseVoice(Record);
	if (Record->Previous)
		Record->Previous->Next = Record->Next;
	else
		m_pHead = Record->Next;
	if (Record->Next)
		Record->Next->Previous = Record->Previous;
	else
		m_pTail = Record->Previous;
	--m_ulCount;
	Record->~SndVoice();
	SND_fn_vFreeSnd(Record);
}

// Adds the occlusion attenuation to the volume in Params itself, which is why callers hand in a
// copy of the parameters they were given.
void CSoundManager::AdjustFor3D(SndVoice* Record, SndParameters& Params)
{
	if (Params.Flags & SND_C_PARAM_NOT_3D)
		return;
	// The attenuation is computed again only when the bytes of the occlusion block differ from
	// those of the last update.
	if (std::memcmp(&Record->Occlusion.Block, &Params.Occlusion, sizeof(SndOcclusionBlock)) != 0)
	{
		// Converted to fixed point with 16 fraction bits: -6.0 becomes -393216.
		Record->Occlusion.Attenuation =
			static_cast<SndReal>(static_cast<double>(SND_fn_fOcclusionAttenuation(&Params.Occlusion)) * 65536.0);
		std::memcpy(&Record->Occlusion.Block, &Params.Occlusion, sizeof(SndOcclusionBlock));
	}
	// Summed in 64 bits so that two strongly negative values cannot wrap round to a loud one
	// before the lower limit is applied.
	const int64_t Volume = static_cast<int64_t>(Params.Volume) + Record->Occlusion.Attenuation;
	Params.Volume = Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : static_cast<SndReal>(Volume);
}

bool CSoundManager::CreateVoiceObject(SndVoice* Record, const SndParameters* Params)
{
	// Transition voices are always mixed in software, so they take the output format and the
	// adjusted parameters without looking at SoftwareMixed.
	if (Record->Kind == SND_VOICE_TRANSITION)
	{
		SndParameters VoiceParams = *Params;
		AdjustFor3D(Record, VoiceParams);
		CVoice* Voice = nullptr;
		if (CreateTransitionVoice(&Voice, m_OutputFormat, Record->Resource, Record->NextPart, &VoiceParams) != 0 || !Voice)
			return false;
		Record->Voice = Voice;
		return true;
	}
	if (Record->Kind != SND_VOICE_SOFTWARE && Record->Kind != SND_VOICE_LOOPING && Record->Kind != SND_VOICE_SYNTH)
		return false;
	if (!m_Factories.CreateSoftwareVoice && Record->Kind != SND_VOICE_SYNTH)
		return false;
	SndFormat Format = m_OutputFormat;
	SndParameters VoiceParams = *Params;
	if (Record->SoftwareMixed)
		AdjustFor3D(Record, VoiceParams);
	else
	{
		// A voice on a hardware stream keeps the resource's own format and neutral parameters. The
		// real parameters go to the renderer through HWUpdateStreamTool; applying them here as
		// well would count them twice.
		uint32_t Bits = 0, Channels = 0, Rate = 0;
		SND_fn_vFormatValues(Record->Resource, &Bits, &Channels, &Rate);
		Format = {SND_FORMAT_PCM_FRAMES, Bits, Channels, Rate};
		VoiceParams = SND_fn_stNeutralParameters();
	}
	CVoice* Voice = nullptr;
	if (Record->Kind == SND_VOICE_SYNTH)
	{
		if (CreateSynthVoice(&Voice, Format, Record->Resource, &VoiceParams) != 0 || !Voice)
			return false;
		Record->Voice = Voice;
		return true;
	}
	// A looping resource plays on a looping voice, unless a test stands in for the voices.
	const bool Looping = Record->Kind == SND_VOICE_LOOPING && m_Factories.CreateSoftwareVoice == ::CreateSoftwareVoice;
	// Both creators answer 0 for success, and a null voice counts as a failure too.
	if ((Looping ? CreateLoopingVoice(&Voice, Format, Record->Resource, &VoiceParams)
				 : m_Factories.CreateSoftwareVoice(&Voice, SND_fn_pSourceDescriptor(Record->Resource), Format,
					   Record->Resource, &VoiceParams)) != 0 ||
		!Voice)
		return false;
	Record->Voice = Voice;
	return true;
}

bool CSoundManager::ConnectOutput(SndVoice* Record)
{
	CTool* Output = Record->Voice ? Record->Voice->GetOutput() : nullptr;
	if (!Output)
		return false;
	// SoftwareMixed decides which handle is filled, MixerInput or Hardware. DisconnectOutput tests
	// the same flag, so it must not change while the voice is connected.
	if (Record->SoftwareMixed)
	{
		Record->MixerInput = m_pMixer->ConnectInput(Output);
		if (Record->MixerInput < 0)
			return false;
	}
	else
	{
		Record->Hardware = m_pRenderer->HWCreateStreamTool(Output, Record->Resource, 0);
		if (Record->Hardware == SND_C_NO_HW_STREAM)
			return false;
	}
	// Set only after a successful connection; IsVoicePlaying, LiveSynth and CbIsPlaying take it as
	// proof that the voice is sounding.
	Record->Started = SND_VOICE_STARTED;
	return true;
}

void CSoundManager::DisconnectOutput(SndVoice* Record)
{
	// Each handle is reset after use, so a repeated call does nothing. That happens when a voice
	// is first made virtual and then released.
	if (Record->SoftwareMixed)
	{
		if (Record->MixerInput >= 0 && m_pMixer)
			m_pMixer->DisconnectInput(Record->MixerInput);
		Record->MixerInput = -1;
	}
	else
	{
		if (Record->Hardware != SND_C_NO_HW_STREAM && m_pRenderer)
			m_pRenderer->HWReleaseStreamTool(Record->Hardware);
		Record->Hardware = SND_C_NO_HW_STREAM;
	}
}

void CSoundManager::ReleaseVoice(SndVoice* Record)
{
	// The mixer or renderer pulls from the voice's output, so the connection has to go before the
	// voice does.
	DisconnectOutput(Record);
	// Transition voices are made here whatever voices a test stands in for.
	if (Record->Voice && Record->Kind == SND_VOICE_TRANSITION)
		::ReleaseSoftwareVoice(&Record->Voice);
	else if (Record->Voice && Record->Kind == SND_VOICE_SYNTH)
		ReleaseSynthVoice(&Record->Voice);
	else if (Record->Voice && m_Factories.ReleaseSoftwareVoice)
		m_Factories.ReleaseSoftwareVoice(&Record->Voice);
	// Started keeps its value, which is why the playing checks look at this pointer as well.
	Record->Voice = nullptr;
}

SndVoice* CSoundManager::PlayResource(SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Resource || !Params)
		return nullptr;
	SndVoice* Record = CreateRecord(Resource, Params);
	if (!Record)
		return nullptr;
	if (Record->ToolPlayed && Record->Kind == SND_VOICE_SYNTH)
	{
		// A synth sounds only through its excitations.
		DestroyRecord(Record);
		return nullptr;
	}
	// The voice object has to exist before StartVoice: ConnectOutput needs its output, and CbStart
	// fails a tool-played record without one.
	if ((Record->ToolPlayed && !CreateVoiceObject(Record, Params)) || !StartVoice(Record, Params, Priority, Cut))
	{
		DestroyRecord(Record);
		return nullptr;
	}
	return Record;
}

bool CSoundManager::StartVoice(SndVoice* Record, const SndParameters* Params, int32_t Priority, uint32_t Cut)
{
	// Software-mixed voices are not arbitrated: they play at once.
	if (Record->ToolPlayed && Record->SoftwareMixed)
		return ConnectOutput(Record);
	// The record travels as user data and comes back in the callbacks, so it must stay allocated
	// as long as the request is alive.
	Record->Request = m_Arbiter.AddRequest(Record->Resource, Record, Params, Priority, Cut);
	return Record->Request != nullptr;
}

SndVoice* CSoundManager::PlaySynth(SndVoice* Voice, SndResource* Resource, int32_t Priority, const SndParameters* Params,
	const uint32_t* Excitation, uint32_t Cut)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Resource || Resource->Type != TYPE_SYNTH || !Params || !Excitation ||
		Excitation[0] >= SND_C_EXCITATION_KINDS)
		return nullptr;
	// Without a voice a new one is made; with one, the excitation is added to the synth that
	// already sounds.
	const bool New = Voice == nullptr;
	SndVoice* Record = Voice;
	if (New)
	{
		Record = CreateRecord(Resource, Params);
		if (!Record)
			return nullptr;
		if (!CreateVoiceObject(Record, Params))
		{
			DestroyRecord(Record);
			return nullptr;
		}
	}
	else if (Record->Kind != SND_VOICE_SYNTH || !Record->Voice)
		return nullptr;
	CSynthVoice* Synth = static_cast<CSynthVoice*>(Record->Voice);
	if (Record->SoftwareMixed)
	{
		SndParameters VoiceParams = *Params;
		AdjustFor3D(Record, VoiceParams);
		Synth->SetParams(VoiceParams);
	}
	else
		Synth->SetParams(SND_fn_stNeutralParameters());
	// The first word names the kind of excitation, the values for the synth follow it.
	const uint32_t* Words = Excitation + 1;
	// Scraping is the remaining case: kinds out of range were turned away at the top.
	const int32_t Started = Excitation[0] == SND_EXCITATION_IMPACT ? Synth->StartImpact(Words)
		: Excitation[0] == SND_EXCITATION_ROLLING				   ? Synth->StartRolling(Words)
																   : Synth->StartScraping(Words);
	// A new voice gets its output only after the synth has accepted the excitation. On failure
	// only a record made in this call is destroyed; a voice passed in by the caller lives on.
	if (!Started || (New && !StartVoice(Record, Params, Priority, Cut)))
	{
		if (New)
			DestroyRecord(Record);
		return nullptr;
	}
	return Record;
}

CSynthVoice* CSoundManager::LiveSynth(SndVoice* Record)
{
	if (!m_bInitialised || !Record || Record->Kind != SND_VOICE_SYNTH || !Record->Voice || Record->Voice->IsFinished())
		return nullptr;
	// An arbitrated synth counts as live while it has a request, so one that is virtual for the
	// moment still accepts changes. A software-mixed synth has no request and must be connected.
	const bool Started = Record->SoftwareMixed ? Record->Started == SND_VOICE_STARTED : Record->Request != nullptr;
	return Started ? static_cast<CSynthVoice*>(Record->Voice) : nullptr;
}

SndReal CSoundManager::SynthStatus(SndVoice* Voice, uint32_t Kind)
{
	SND_MANAGER_LOCK();
	CSynthVoice* Synth = LiveSynth(Voice);
	return Synth ? Synth->GetExcitationPosition(Kind) : SND_C_REAL_UNKNOWN;
}

bool CSoundManager::IsExcitationPlaying(SndVoice* Voice, uint32_t Kind)
{
	SND_MANAGER_LOCK();
	CSynthVoice* Synth = LiveSynth(Voice);
	return Synth && Synth->IsExcitationPlaying(Kind);
}

bool CSoundManager::StopExcitation(SndVoice* Voice, uint32_t Kind)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return false;
	CSynthVoice* Synth = LiveSynth(Voice);
	if (Synth)
		Synth->StopExcitation(Kind);
	// True means that the synth still has something to sound after this kind was stopped.
	if (Synth && !Synth->IsFinished())
		return true;
	// Whoever held the voice lets go of it on this answer, so nothing would free it later.
	StopVoice(Voice);
	return false;
}

bool CSoundManager::UpdateContact(SndVoice* Voice, const uint32_t* Excitation, uint32_t Kind)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice || !Excitation)
		return false;
	CSynthVoice* Synth = LiveSynth(Voice);
	const uint32_t* Words = Excitation + 1;
	// If the synth is no longer live or refuses the new values, the record is freed before false
	// is returned, and the caller must drop its pointer.
	if (Synth && (Kind == SND_EXCITATION_ROLLING ? Synth->UpdateRolling(Words) : Synth->UpdateScraping(Words)))
		return true;
	StopVoice(Voice);
	return false;
}

bool CSoundManager::UpdateRolling(SndVoice* Voice, const uint32_t* Excitation)
{
	return UpdateContact(Voice, Excitation, SND_EXCITATION_ROLLING);
}

bool CSoundManager::UpdateScraping(SndVoice* Voice, const uint32_t* Excitation)
{
	return UpdateContact(Voice, Excitation, SND_EXCITATION_SCRAPING);
}

void CSoundManager::SetSynthValue(SndVoice* Voice, uint32_t Value)
{
	SND_MANAGER_LOCK();
	if (m_bInitialised && Voice && Voice->Kind == SND_VOICE_SYNTH && Voice->Voice)
		static_cast<CSynthVoice*>(Voice->Voice)->RefreshFilters(Value);
}

namespace
{
// Theme parts are handed to a software transition voice: a sample the renderer plays itself cannot be one.
bool RefusedThemePart(const SndResource* Part, const char* Text)
{
	// A missing part is not refused: PlayTransition may be called without a next part.
	if (!Part || Part->Type != TYPE_SAMPLE || Part->Sample.ToolMixing)
		return false;
	char Detail[160];
	// The low 16 bits are the resource number and the high 16 bits the group: 0x00030012 is
	// resource 18 of group 3. Text must take exactly these two integers.
	std::snprintf(Detail, sizeof(Detail), Text, Part->EditorId & 0xFFFF, Part->EditorId >> 16);
	SND_fn_vDisplayError(SND_ERR_SOUND_CARD, Detail);
	return true;
}
} // namespace

SndVoice* CSoundManager::PlayTransition(SndResource* Current, SndResource* Next, const SndParameters* Params)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Current || !Params)
		return nullptr;
	if (RefusedThemePart(Next, "Theme only support resource part using tool software mixing, hardware resources are not "
							   "supported.(resource %d from the group %d)"))
		return nullptr;
	SndVoice* Record = CreateRecord(Current, Params);
	if (!Record)
		return nullptr;
	// Theme parts are mixed in software: a hardware stream cannot be handed its next part.
	Record->ToolPlayed = 1;
	// Overrides what CreateRecord worked out from the resource type, which could have made this
	// part a plain or a hardware voice.
	Record->Kind = SND_VOICE_TRANSITION;
	Record->Started = SND_VOICE_NOT_STARTED;
	Record->SoftwareMixed = 1;
	// Must be set before CreateVoiceObject, which hands it to the new voice.
	Record->NextPart = Next;
	if (!CreateVoiceObject(Record, Params) || !ConnectOutput(Record))
	{
		DestroyRecord(Record);
		return nullptr;
	}
	return Record;
}

bool CSoundManager::QueueThemePart(SndVoice* Voice, SndResource* Part)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice || Voice->Kind != SND_VOICE_TRANSITION || !Voice->Voice ||
		RefusedThemePart(Part, "Theme only support resource part using tool software mixing, hardware resources are not "
							   "supported. (resource %d from the group %d)"))
		return false;
	// The check of Kind above is what makes this cast valid.
	return static_cast<CTransitionVoice*>(Voice->Voice)->QueueResource(Part) != 0;
}

CSoundManager::Track* CSoundManager::FindTrack(int32_t Id)
{
	// The pointer leads into the vector, so adding or erasing a track invalidates it. Use it only
	// under the lock and do not keep it.
	for (Track& T : m_Tracks)
		if (T.Id == Id)
			return &T;
	return nullptr;
}

int32_t CSoundManager::CreateTrack(const SndTrackDescription& Description, const SndUserStreamSettings& Settings,
	const SndParameters* Params, uint32_t* SuggestedSize)
{
	SND_MANAGER_LOCK();
	if (SuggestedSize)
		*SuggestedSize = 0;
	if (!m_bInitialised)
		return -1;
	const int32_t Id = m_lNextTrackId;
	// Ids go back to 0 after INT32_MAX, so they never turn negative and -1 stays free to mean
	// failure. An id is used up even if the creation below fails.
	m_lNextTrackId = m_lNextTrackId == INT32_MAX ? 0 : m_lNextTrackId + 1;
	const SndFormat StreamFormat = {SND_FORMAT_PCM_FRAMES, Description.Bits, Description.Channels, Description.Rate};
	CVoice* Voice = nullptr;
	if (CreateUserStreamVoice(&Voice, Description.DecoderType, StreamFormat, m_OutputFormat, Settings, Id) != 0 || !Voice)
		return -1;
	// A voice without an output is treated like a full mixer: it is released and the call fails.
	const int32_t Input = Voice->GetOutput() ? m_pMixer->ConnectInput(Voice->GetOutput()) : -1;
	if (Input < 0)
	{
		::ReleaseSoftwareVoice(&Voice);
		return -1;
	}
	m_Tracks.push_back({Id, Voice, Input});
	if (Params)
		Voice->SetParams(*Params);
	if (SuggestedSize)
	{
		// Half the renderer's buffer of the stream's bytes, or one Ogg Vorbis page's worth.
		const double Seconds = static_cast<double>(m_pRenderer->GetBufferLength()) / SND_C_REAL_ONE * 0.5;
		// With a renderer buffer of 0.25 seconds, Seconds is 0.125. A 16-bit stereo stream at
		// 44100 has a Rate of 88200, so type 1 suggests 2 * 88200 * 0.125 = 22050 bytes, and type
		// 3, at half a byte per sample, 5512.
		const double Rate = static_cast<double>(Description.Rate) * Description.Channels;
		if (Description.DecoderType == 1)
			*SuggestedSize = static_cast<uint32_t>(Description.Bits / 8 * Rate * Seconds);
		else if (Description.DecoderType == 3)
			*SuggestedSize = static_cast<uint32_t>(Rate * 0.5 * Seconds);
		else
			*SuggestedSize = 6144;
	}
	return Id;
}

void CSoundManager::ReleaseTrack(Track& T)
{
	// The mixer lets go before the voice is freed. The entry itself stays in the vector, and
	// DestroyTrack removes it.
	if (T.MixerInput >= 0 && m_pMixer)
		m_pMixer->DisconnectInput(T.MixerInput);
	::ReleaseSoftwareVoice(&T.Voice);
}

void CSoundManager::DestroyTrack(int32_t Id)
{
	SND_MANAGER_LOCK();
	for (auto It = m_Tracks.begin(); It != m_Tracks.end(); ++It)
		if (It->Id == Id)
		{
			ReleaseTrack(*It);
			// Erasing invalidates the iterator, hence the return straight after it. An unknown id
			// is ignored.
			m_Tracks.erase(It);
			return;
		}
}

void CSoundManager::SetTrackParameters(int32_t Id, const SndParameters* Params)
{
	SND_MANAGER_LOCK();
	if (Track* T = FindTrack(Id); T && Params)
		T->Voice->SetParams(*Params);
}

void CSoundManager::PauseTrack(int32_t Id)
{
	SND_MANAGER_LOCK();
	if (Track* T = FindTrack(Id))
		T->Voice->Pause();
}

void CSoundManager::ResumeTrack(int32_t Id)
{
	SND_MANAGER_LOCK();
	if (Track* T = FindTrack(Id))
		T->Voice->Resume();
}

int32_t CSoundManager::PushTrack(int32_t Id, const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter)
{
	SND_MANAGER_LOCK();
	Track* T = FindTrack(Id);
	// Tracks are filled only by CreateTrack with user stream voices, so the cast holds. An unknown
	// id gives -1.
	return T ? static_cast<CUserStreamVoice*>(T->Voice)->PushBuffer(Buffer, Value, ResetAfter) : -1;
}

int32_t CSoundManager::PushTrackReset(int32_t Id)
{
	SND_MANAGER_LOCK();
	Track* T = FindTrack(Id);
	return T ? static_cast<CUserStreamVoice*>(T->Voice)->PushReset() : -1;
}

void CSoundManager::FlushTrack(int32_t Id)
{
	SND_MANAGER_LOCK();
	if (Track* T = FindTrack(Id))
		static_cast<CUserStreamVoice*>(T->Voice)->FlushBuffers();
}

SndReal CSoundManager::GetTrackPosition(int32_t Id)
{
	SND_MANAGER_LOCK();
	Track* T = FindTrack(Id);
	return T ? T->Voice->GetPosition() : -SND_C_REAL_ONE;
}

bool CSoundManager::ApplyParams(SndVoice* Record, const SndParameters* Params)
{
	if (!Record->Voice || Record->Voice->IsFinished())
	{
		// A finished voice is released here but its record is not: UpdateVoice destroys the record
		// itself, and through CbUpdate the arbiter merely learns that the voice is gone.
		ReleaseVoice(Record);
		return false;
	}
	if (!Record->SoftwareMixed)
		return m_pRenderer->HWUpdateStreamTool(Record->Hardware, Params) != 0;
	SndParameters VoiceParams = *Params;
	AdjustFor3D(Record, VoiceParams);
	Record->Voice->SetParams(VoiceParams);
	return true;
}

void CSoundManager::StopVoice(SndVoice* Voice)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return;
	// A mixed voice is released directly, any other is stopped through the arbiter, whose stop
	// callback still needs the record. The record is therefore freed last, and the caller's
	// pointer is invalid afterwards.
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
		ReleaseVoice(Voice);
	else if (Voice->Request)
		m_Arbiter.Stop(Voice->Request);
	Voice->Request = nullptr;
	DestroyRecord(Voice);
}

bool CSoundManager::IsVoicePlaying(SndVoice* Voice)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return false;
	bool Playing;
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
	{
		Playing = Voice->Started == SND_VOICE_STARTED && Voice->Voice && !Voice->Voice->IsFinished();
		if (!Playing)
			ReleaseVoice(Voice);
	}
	else
	{
		// The arbiter has given up a request that no longer plays, so the handle is cleared and
		// not stopped again.
		Playing = Voice->Request && m_Arbiter.IsPlaying(Voice->Request);
		if (!Playing)
			Voice->Request = nullptr;
	}
	if (!Playing)
		DestroyRecord(Voice);
	return Playing;
}

bool CSoundManager::UpdateVoice(SndVoice* Voice, const SndParameters* Params)
{
	SND_MANAGER_LOCK();
	// False for a missing argument leaves the record alone, unlike false for an ended voice
	// further down, which frees it.
	if (!m_bInitialised || !Voice || !Params)
		return false;
	bool Alive;
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
		Alive = ApplyParams(Voice, Params);
	else
	{
		Alive = Voice->Request && m_Arbiter.UpdateRequest(Voice->Request, Params);
		if (!Alive)
			Voice->Request = nullptr;
	}
	if (!Alive)
		DestroyRecord(Voice);
	return Alive;
}

void CSoundManager::PauseVoice(SndVoice* Voice)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return;
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
	{
		if (Voice->Voice)
			Voice->Voice->Pause();
		Voice->Paused = 1;
	}
	else
		m_Arbiter.Pause(Voice->Request);
}

void CSoundManager::FadeChannel(SndReal Level, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return;
	// Records without a voice object, those the renderer plays by itself, are passed over.
	for (SndVoice* V = m_pHead; V; V = V->Next)
		if (V->Voice)
			V->Voice->FadeTrackChannel(Level, Duration, Curve, Track, Channel);
}

bool CSoundManager::SetChannelTrack(SndReal Level, uint32_t Track, uint32_t Channel)
{
	SND_MANAGER_LOCK();
	SndChannelTable* Table = SND_fn_pGetMTTChannel(Channel);
	if (!Table)
		return false;
	// Growing example: with Count 2 and Track 5 the table gets room for 6 levels, entries 2 to 5
	// are set to zero and entry 5 then takes Level.
	if (Track >= Table->Count)
	{
		void* Grown = SND_fn_pvReAllocSnd(Table->Levels, (static_cast<size_t>(Track) + 1) * sizeof(SndReal));
		if (!Grown)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			return false;
		}
		// Replaced only after the allocation succeeded; on failure the table keeps its old pointer
		// and count.
		Table->Levels = static_cast<SndReal*>(Grown);
		std::memset(Table->Levels + Table->Count, 0, (Track + 1 - Table->Count) * sizeof(SndReal));
		Table->Count = Track + 1;
	}
	Table->Levels[Track] = Level;
	return true;
}

void CSoundManager::SetChannelTrackAndNotify(SndReal Level, SndReal Duration, int32_t Curve, uint32_t Track, uint32_t Channel)
{
	SND_MANAGER_LOCK();
	// The table takes the target level at once, while Duration and Curve shape only the fade of
	// voices that exist now. If the table refuses, no voice is told.
	if (!SetChannelTrack(Level, Track, Channel))
		return;
	for (SndVoice* V = m_pHead; V; V = V->Next)
		if (V->Voice)
			V->Voice->FadeTrack(Level, Duration, Curve, static_cast<int32_t>(Track), static_cast<int32_t>(Channel));
}

SndReal CSoundManager::GetChannelTrack(uint32_t Track, uint32_t Channel)
{
	SND_MANAGER_LOCK();
	const SndChannelTable* Table = SND_fn_pGetMTTChannel(Channel);
	if (!Table)
		return 0;
	// A missing channel and a track out of range both give 0, but only the latter warns.
	if (Track >= Table->Count)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid track Id.");
		return 0;
	}
	return Table->Levels[Track];
}

void CSoundManager::ClearTableRecord(SndChannelTable& Table)
{
	// Only forgets the levels without freeing them; use FreeTableRecord for a table that owns its
	// memory.
	Table.Levels = nullptr;
	Table.Count = 0;
}

void CSoundManager::FreeTableRecord(SndChannelTable& Table)
{
	SND_fn_vFreeSnd(Table.Levels);
	ClearTableRecord(Table);
}

void CSoundManager::ResumeVoice(SndVoice* Voice)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return;
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
	{
		if (Voice->Voice)
			Voice->Voice->Resume();
		Voice->Paused = 0;
	}
	else
		m_Arbiter.Resume(Voice->Request);
}

SndReal CSoundManager::GetVoicePosition(SndVoice* Voice)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Voice)
		return SND_C_REAL_UNKNOWN;
	if (Voice->ToolPlayed && Voice->SoftwareMixed)
		return Voice->Voice ? Voice->Voice->GetPosition() : SND_C_REAL_UNKNOWN;
	return m_Arbiter.GetPosition(Voice->Request);
}

void CSoundManager::SetVoicePosition(SndVoice* Voice, SndReal Position)
{
	SND_MANAGER_LOCK();
	// Has no effect on records the renderer plays by itself, as they have no voice object to seek.
	if (m_bInitialised && Voice && Voice->Voice)
		Voice->Voice->SetPosition(Position);
}

bool CSoundManager::FadeVoice(SndVoice* Voice, SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback,
	void* Argument)
{
	SND_MANAGER_LOCK();
	// On false the fade was not started and Callback was passed to nobody, so a caller must not
	// wait for it.
	if (!m_bInitialised || !Voice || !Voice->Voice)
		return false;
	Voice->Voice->Fade(Duration, Curve, Target, Callback, Argument);
	return true;
}

SndArbiterHandle CSoundManager::CbStart(void* User, SndResource* Resource, const SndParameters* Params, int32_t Priority,
	uint32_t Cut)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
	{
		// The renderer's own failure value is translated into the one the arbiter callbacks use;
		// otherwise its voice handle becomes the arbiter's handle.
		const SndHWHandle Handle = M.m_pRenderer->HWPlay(Resource, Params, Priority, Cut);
		return Handle == SND_C_NO_HW_VOICE ? SND_C_HANDLE_FAILED : Handle;
	}
	if (!Record->Voice)
		return SND_C_HANDLE_FAILED;
	// Also the way back for a voice that CbStop made virtual: the object is still there and only
	// needs its output again. The mark goes before connecting, since the output may be pulled from
	// then on.
	Record->Voice->m_lVirtual = 0;
	if (!M.ConnectOutput(Record))
		return SND_C_HANDLE_FAILED;
	return reinterpret_cast<SndArbiterHandle>(Record);
}

void CSoundManager::CbStop(SndArbiterHandle Handle, void* User, uint32_t Final)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
	{
		if (Handle != SND_C_HANDLE_NOT_STARTED && Handle != SND_C_HANDLE_FAILED)
			M.m_pRenderer->HWStop(Handle);
		return;
	}
	// A final stop gives up the voice object. Otherwise the voice only loses its output and is
	// marked virtual, so that CbStart can connect it again later.
	if (Final)
	{
		M.ReleaseVoice(Record);
		return;
	}
	Record->Started = SND_VOICE_VIRTUAL;
	if (Record->Voice)
		Record->Voice->m_lVirtual = 1;
	M.DisconnectOutput(Record);
}

int32_t CSoundManager::CbUpdate(SndArbiterHandle Handle, void* User, const SndParameters* Params)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
		return M.m_pRenderer->HWSetParams(Handle, Params);
	return M.ApplyParams(Record, Params);
}

void CSoundManager::CbPause(SndArbiterHandle Handle, void* User)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
		return M.m_pRenderer->HWPause(Handle);
	if (Record->Voice)
		Record->Voice->Pause();
	Record->Paused = 1;
}

void CSoundManager::CbResume(SndArbiterHandle Handle, void* User)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
		return M.m_pRenderer->HWResume(Handle);
	if (Record->Voice)
		Record->Voice->Resume();
	Record->Paused = 0;
}

SndReal CSoundManager::CbGetPosition(SndArbiterHandle Handle, void* User)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
		return M.m_pRenderer->HWGetPosition(Handle);
	return Record->Voice ? Record->Voice->GetPosition() : SND_C_REAL_UNKNOWN;
}

int32_t CSoundManager::CbIsPlaying(SndArbiterHandle Handle, void* User)
{
	CSoundManager& M = SND_fn_rGetSoundManager();
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	if (!Record->ToolPlayed)
		return M.m_pRenderer->HWIsPlaying(Handle);
	if (Record->Started == SND_VOICE_STARTED && Record->Voice && !Record->Voice->IsFinished())
		return 1;
	// Anything but a connected, unfinished voice is released, a virtual one included. The record
	// stays until IsVoicePlaying, UpdateVoice or StopVoice frees it.
	M.ReleaseVoice(Record);
	return 0;
}

int32_t CSoundManager::CbCanVirtualize(void* User, SndResource* Resource)
{
	SND_MANAGER_LOCK();
	SndVoice* Record = static_cast<SndVoice*>(User);
	// Synths may always be made virtual; other voices only if their resource loops.
	if (Record->ToolPlayed && Record->Kind == SND_VOICE_SYNTH)
		return 1;
	return SND_fn_bIsLooping(Resource);
}

// Puts each request into group 0, in line with InitSingleGroup.
uint32_t CSoundManager::CbGetGroup(const void*, void*) { return 0; }

void CSoundManager::SetDefaultRollOff(const SndRollOff& RollOff)
{
	SND_MANAGER_LOCK();
	if (m_bInitialised)
		m_pRenderer->SetDefaultRollOff(RollOff);
}

void CSoundManager::SetDopplerFactor(SndReal Factor)
{
	SND_MANAGER_LOCK();
	if (m_bInitialised)
		m_pRenderer->SetDopplerFactor(Factor);
}

bool CSoundManager::SetGlobalPitch(SndReal Pitch)
{
	SND_MANAGER_LOCK();
	// Remembered even when there is no pitch tool yet; false tells the caller that it was not
	// applied.
	m_rGlobalPitch = Pitch;
	if (!m_bInitialised || !m_pPitch || !m_Factories.SetPitch)
		return false;
	m_Factories.SetPitch(m_pPitch, Pitch);
	return true;
}

void* CSoundManager::StartDataLoad(const SndBankSample* BankForm, SndResource* Resource, const void* Data, void* Bank)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return nullptr;
	return m_pRenderer->StartResourcePreparation(BankForm, Resource, Data, Bank);
}

int32_t CSoundManager::PollDataLoad(void* Request)
{
	SND_MANAGER_LOCK();
	// The same lock guards starting and polling. Without a running renderer no request can be
	// valid, so the poll says so at once.
	if (!m_bInitialised)
		return SND_REQUEST_INVALID;
	return m_pRenderer->PollResourcePreparation(Request);
}

bool CSoundManager::LoadCreatedSample(const SndBankSample* BankForm, SndResource* Resource, const void* Data)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised)
		return false;
	// Only PCM data is accepted here. BankForm is read without a check, so it must not be null.
	if (BankForm->DataFormat != SND_C_DATA_PCM)
	{
		SND_fn_vDisplayError(SND_ERR_STATIC_PARAMS, "");
		return false;
	}
	return m_pRenderer->PrepareResource(BankForm, Resource, Data, nullptr) != 0;
}

void CSoundManager::FreeSampleData(SndResource* Resource, uint32_t FreeData)
{
	SND_MANAGER_LOCK();
	if (!m_bInitialised || !Resource)
		return;
	m_pRenderer->ReleaseResource(Resource, FreeData);
	// Cleared whatever FreeData says, so the resource no longer points at data that the renderer
	// has been told to release.
	Resource->Sample.Source.Location = nullptr;
}
