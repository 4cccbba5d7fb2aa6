// The one object of the tool layer that turns a request to play a resource
// into a running voice: it owns the voice arbiter, the software chain
// (voices -> mixer -> pitch -> renderer) and the voice records.
#pragma once

#include "sound/SndProjectTables.h"
#include "CRenderer.h"
#include "CTool.h"
#include "CVoice.h"
#include "CVoiceArbiter.h"
#include "sound/SndFade.h"
#include "sound/SndParameters.h"
#include "sound/SndPlay.h"
#include "sound/SndUserStreams.h"

#include <vector>

// Voice kinds as the manager records them.
enum SndVoiceKind : uint32_t
{
	SND_VOICE_SOFTWARE = 0,
	SND_VOICE_LOOPING = 1,
	SND_VOICE_TRANSITION = 2,
	SND_VOICE_SYNTH = 3,
};

enum SndVoiceStarted : uint32_t
{
	SND_VOICE_NOT_STARTED = 0,
	SND_VOICE_STARTED = 1,
	SND_VOICE_VIRTUAL = 2,
};

// One playing request of the manager.
struct SndVoice
{
	VoiceRequest* Request; // null where none (-1)
	uint32_t ToolPlayed;
	uint32_t Started;
	uint32_t Kind;
	uint32_t Paused;
	CVoice* Voice;
	uint32_t SoftwareMixed;
	int32_t MixerInput; // -1 none
	SndHWHandle Hardware; // SND_C_NO_HW_STREAM none
	SndOcclusionCache Occlusion;
	SndResource* Resource;
	SndResource* NextPart; // a transition voice's first next part, or null
	SndVoice* Next;
	SndVoice* Previous;
};

// The makers of the manager's chain and voices. The defaults are the engine's
// own; a test may put others in before Init.
struct SndManagerFactories
{
	int32_t (*CreateRenderer)(CRenderer** Out, const SndFormat& Format, const SndInitRecord* Host);
	void (*DestroyRenderer)(CRenderer** Renderer);
	int32_t (*CreateMixer)(CTool** Holder, const SndFormat& Format);
	int32_t (*CreatePitch)(CTool** Holder, const SndFormat& Format);
	void (*SetPitch)(CTool* PitchTool, SndReal Pitch);
	int32_t (*CreateSoftwareVoice)(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format,
		SndResource* Resource, const SndParameters* Params);
	void (*ReleaseSoftwareVoice)(CVoice** Holder);
};

const SndManagerFactories& SND_fn_stDefaultManagerFactories();

class CSoundManager
{
public:
	CSoundManager();
	~CSoundManager();
	CSoundManager(const CSoundManager&) = delete;
	CSoundManager& operator=(const CSoundManager&) = delete;

	void SetFactories(const SndManagerFactories& Factories) { m_Factories = Factories; }

	int32_t Init(const SndFormat& OutputFormat, const SndInitRecord* Host);
	void DesInit();
	bool ReInitVoices();
	bool SetSpeakerMode(int32_t Mode);
	int32_t IsSpeakerModeSupported(int32_t Mode);
	int32_t GetSpeakerMode();
	int32_t GetConversionMode();
	void Synchronise();

	SndVoice* PlayResource(SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut);
	// A transition voice mixed in software over Current, then Next (may be
	// null); parts are given to it one ahead with QueueThemePart. The theme
	// channels play through it.
	SndVoice* PlayTransition(SndResource* Current, SndResource* Next, const SndParameters* Params);
	bool QueueThemePart(SndVoice* Voice, SndResource* Part);
	// A synth excitation (kind word, then the caller's words) on Voice, or on a
	// new synth voice when Voice is null: the voice, or null.
	SndVoice* PlaySynth(SndVoice* Voice, SndResource* Resource, int32_t Priority, const SndParameters* Params,
		const uint32_t* Excitation, uint32_t Cut);
	// The excitation tool's position in seconds, -1.0 without one; the voice is kept either way.
	SndReal SynthStatus(SndVoice* Voice, uint32_t Kind);
	bool IsExcitationPlaying(SndVoice* Voice, uint32_t Kind);
	// False when the voice is gone afterwards (the record is then freed).
	bool StopExcitation(SndVoice* Voice, uint32_t Kind);
	bool UpdateRolling(SndVoice* Voice, const uint32_t* Excitation);
	bool UpdateScraping(SndVoice* Voice, const uint32_t* Excitation);
	void SetSynthValue(SndVoice* Voice, uint32_t Value);
	// Fades one track of a multitrack channel in every voice that has its
	// object, in list order; only multitrack voices on that channel take it.
	void FadeChannel(SndReal Level, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel);
	// Multitrack channel tables (one per id of the project's channel list): the
	// level a track of that channel starts at. False when the channel is not
	// the project's or the table cannot grow.
	bool SetChannelTrack(SndReal Level, uint32_t Track, uint32_t Channel);
	// Stores the level and fades that track of every multitrack voice on the channel towards it.
	void SetChannelTrackAndNotify(SndReal Level, SndReal Duration, int32_t Curve, uint32_t Track, uint32_t Channel);
	// The stored level, 0 when the channel or the track has none.
	SndReal GetChannelTrack(uint32_t Track, uint32_t Channel);
	static void ClearTableRecord(SndChannelTable& Table);
	static void FreeTableRecord(SndChannelTable& Table);
	void StopVoice(SndVoice* Voice);
	bool IsVoicePlaying(SndVoice* Voice);
	bool UpdateVoice(SndVoice* Voice, const SndParameters* Params);
	void PauseVoice(SndVoice* Voice);
	void ResumeVoice(SndVoice* Voice);
	SndReal GetVoicePosition(SndVoice* Voice);
	void SetVoicePosition(SndVoice* Voice, SndReal Position);
	bool FadeVoice(SndVoice* Voice, SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument);

	// User tracks: the game's own streams, mixed in software, by track id.
	// CreateTrack gives the id, or -1, and the buffer size the game should push.
	int32_t CreateTrack(const SndTrackDescription& Description, const SndUserStreamSettings& Settings,
		const SndParameters* Params, uint32_t* SuggestedSize);
	void DestroyTrack(int32_t Id);
	void SetTrackParameters(int32_t Id, const SndParameters* Params);
	void PauseTrack(int32_t Id);
	void ResumeTrack(int32_t Id);
	int32_t PushTrack(int32_t Id, const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter);
	int32_t PushTrackReset(int32_t Id);
	void FlushTrack(int32_t Id);
	SndReal GetTrackPosition(int32_t Id);
	size_t GetTrackCount() const { return m_Tracks.size(); }

	// Renderer services.
	void SetDefaultRollOff(const SndRollOff& RollOff);
	void SetDopplerFactor(SndReal Factor);
	bool SetGlobalPitch(SndReal Pitch);
	void* StartDataLoad(const SndBankSample* BankForm, SndResource* Resource, const void* Data, void* Bank);
	int32_t PollDataLoad(void* Request);
	bool LoadCreatedSample(const SndBankSample* BankForm, SndResource* Resource, const void* Data);
	void FreeSampleData(SndResource* Resource, uint32_t FreeData);
	uint32_t GetOutputRate() const { return m_ulOutputRate; }
	// The renderer's output latency, 0 without one; takes no lock.
	SndReal GetLatency() const { return m_pRenderer ? m_pRenderer->GetLatency() : 0; }

	bool IsInitialised() const { return m_bInitialised; }
	CRenderer* GetRenderer() const { return m_pRenderer; }
	CVoiceArbiter& GetArbiter() { return m_Arbiter; }
	uint32_t GetVoiceCount() const { return m_ulVoiceCount; }
	uint32_t GetRecordCount() const { return m_ulCount; }
	const SndFormat& GetOutputFormat() const { return m_OutputFormat; }
	CTool* GetMixer() const { return m_pMixer; }

private:
	static SndArbiterHandle CbStart(void* User, SndResource* Resource, const SndParameters* Params, int32_t Priority, uint32_t Cut);
	static void CbStop(SndArbiterHandle Handle, void* User, uint32_t Final);
	static int32_t CbUpdate(SndArbiterHandle Handle, void* User, const SndParameters* Params);
	static void CbPause(SndArbiterHandle Handle, void* User);
	static void CbResume(SndArbiterHandle Handle, void* User);
	static SndReal CbGetPosition(SndArbiterHandle Handle, void* User);
	static int32_t CbIsPlaying(SndArbiterHandle Handle, void* User);
	static int32_t CbCanVirtualize(void* User, SndResource* Resource);
	static uint32_t CbGetGroup(const void* Arguments, void* User);

	SndVoice* CreateRecord(SndResource* Resource, const SndParameters* Params);
	bool CreateVoiceObject(SndVoice* Record, const SndParameters* Params);
	void DestroyRecord(SndVoice* Record);
	void ReleaseVoice(SndVoice* Record);
	bool ConnectOutput(SndVoice* Record);
	void DisconnectOutput(SndVoice* Record);
	void AdjustFor3D(SndVoice* Record, SndParameters& Params);
	bool ApplyParams(SndVoice* Record, const SndParameters* Params);
	bool StartVoice(SndVoice* Record, const SndParameters* Params, int32_t Priority, uint32_t Cut);
	// The synth voice of a record that was started and has not finished, else null.
	class CSynthVoice* LiveSynth(SndVoice* Record);
	bool UpdateContact(SndVoice* Voice, const uint32_t* Excitation, uint32_t Kind);
	bool SetSpeakerConfiguration(int32_t Configuration);

	struct Track
	{
		int32_t Id;
		CVoice* Voice;
		int32_t MixerInput;
	};
	Track* FindTrack(int32_t Id);
	void ReleaseTrack(Track& T);

	std::vector<Track> m_Tracks;
	int32_t m_lNextTrackId = 0;
	bool m_bInitialised = false;
	CVoiceArbiter m_Arbiter;
	VoiceCallbacks m_Callbacks;
	int32_t m_lRendererInput = -1;
	CTool* m_pMixer = nullptr;
	CTool* m_pPitch = nullptr;
	uint32_t m_ulOutputRate = 0;
	SndReal m_rGlobalPitch = SND_C_REAL_ONE;
	SndFormat m_OutputFormat = {};
	SndVoice* m_pHead = nullptr;
	SndVoice* m_pTail = nullptr;
	uint32_t m_ulCount = 0;
	int32_t m_lSpeakerMode = 1;
	int32_t m_lSpeakerConfiguration = 1;
	int32_t m_lConversionMode = 0;
	uint32_t m_ulVoiceCount = 0;
	CRenderer* m_pRenderer = nullptr;
	SndManagerFactories m_Factories;
};

// The engine's one sound manager.
CSoundManager& SND_fn_rGetSoundManager();

// Resource questions of the manager.
bool SND_fn_bIsToolPlayed(const SndResource* Resource);
bool SND_fn_bIsLooping(const SndResource* Resource);
// Whether the resource sends to the room's reverb; a composite only when every element, layer or part does.
bool SND_fn_bHasReverb(const SndResource* Resource);
uint32_t SND_fn_ulChannels(const SndResource* Resource);
bool SND_fn_bCanBeHardware(const SndResource* Resource, const SndParameters* Params);
SndReal SND_fn_rSampleDuration(const SndResource* Resource);
void SND_fn_vRequirements(const SndResource* Resource, uint32_t* Requirements);
const SndSourceDescriptor* SND_fn_pSourceDescriptor(const SndResource* Resource);
void SND_fn_vFormatValues(const SndResource* Resource, uint32_t* Bits, uint32_t* Channels, uint32_t* Rate);
// The sample area a renderer fills when it prepares a sample for software mixing.
void SND_fn_vFillSampleDescriptor(const SndBankSample* BankForm, SndResource* Resource, const void* DataBase,
	const void* StreamBase);
// Refuses a record whose track table, file name or bytes lie outside what holds them.
struct SndExtraData;
uint32_t SND_fn_bCopyMultitrackDescriptor(const SndBankSample* BankForm, SndResource* Resource, const void* DataBase,
	const SndExtraData* Extra);
uint32_t SND_fn_bCopySilenceDescriptor(const SndBankSample* BankForm, SndResource* Resource);
