// The engine's audio subsystem on the sound engine: actors' sound requests
// routed by kind to the sound engine's object types, the records of what
// plays, the per-frame update with the listener and the sources' places, the
// level sound maps and the audio state a saved game carries.
#pragma once

#include "engine/Audio/AudioSubsystem.h"
#include "audio/AudioRecorder.h"
#include "audio/MusicLinkRamp.h"
#include "audio/OcclusionZones.h"
#include "audio/SoundSources.h"

struct SNDSourceType;

#include <atomic>
#include <thread>
#include <vector>

class AActor;
class ALevelInfo;
class APlayerController;
class USound;
class AESoundVolume;

// One accepted request.
struct FAuroSoundRecord
{
	USound* Sound = nullptr;
	AActor* Actor = nullptr;
	AActor* Owner = nullptr;
	INT Handle = -1;
	FLOAT MaskingLevel = 0.f;
	DOUBLE StartTime = 0.0;
	BYTE Kind = 0;
	UBOOL ActorDeleted = 0;
	UBOOL MaskingPersistent = 0;
	UBOOL Counted = 0;
	// Networked play: the partner was told this voice ended.
	UBOOL Reported = 0;
	// Networked play: the sound engine refused the voice; the record stands
	// for it until the sound's length has passed.
	UBOOL Pending = 0;
	INT Sequence = 0;
	// Networked play: when the line ended here (-1 still playing); its record
	// waits that long at most for the partner's answer.
	DOUBLE EndTime = -1.0;
};

// A conversation waiting for its turn, or playing at the head of the queue.
struct FAuroConversation
{
	UObject* Speaker = nullptr;
	// 1 comm, 2 spoken, 3 spoken that nothing pre-empts while it leads.
	INT Kind = 0;
	// Smaller is more urgent; -1 always takes the turn.
	INT Priority = 0;
};

// A sound that lasts as long as the animation that started it: the channel of
// the actor's mesh instance and the sequence it played then.
struct FAuroAnimLinkedSound
{
	AActor* Actor = nullptr;
	USound* Sound = nullptr;
	INT Channel = 0;
	// Compared only, never followed: a replaced instance ends the animation.
	const UObject* Instance = nullptr;
	FName Sequence;
};

// A request played once its delay has passed.
struct FAuroDelayedRequest
{
	USound* Sound = nullptr;
	AActor* Actor = nullptr;
	BYTE Kind = 0;
	DOUBLE RequestTime = 0.0;
	FLOAT Delay = 0.f;
	FLOAT MaskingLevel = 0.f;
	INT MaskingPersistent = 0;
};

// A lasting sound's masking dying away after the sound ended.
struct FAuroMaskingFadeOut
{
	AActor* Actor = nullptr;
	FLOAT Level = 0.f;
	DOUBLE StartTime = 0.0;
};

// How much of a sound gets between two actors, kept for one propagation period.
struct FAuroOcclusionCacheEntry
{
	AActor* A = nullptr;
	AActor* B = nullptr;
	FLOAT Factor = 1.f;
	DOUBLE Time = 0.0;
};

// A probe a tool placed; nothing here reads the list back.
struct FAuroOcclusionProbe
{
	INT A = 0, B = 0, C = 0;
	FVector First;
	INT D = 0;
	FVector Second;
	INT E = 0;
};

class UAuroAudioSubsystem : public UAudioSubsystem
{
	DECLARE_BASE_CLASS(UAuroAudioSubsystem, UAudioSubsystem, CLASS_Transient | CLASS_Config, AuroAudio)

	explicit UAuroAudioSubsystem(EInternal X);
	~UAuroAudioSubsystem() override;
	void Destroy() override;

	// --- Life cycle --------------------------------------------------------------
	UBOOL Init(UViewport* Viewport) override;
	void SetViewport(UViewport* Viewport) override;
	UViewport* GetViewport() override;
	dsnd::DirectSound* GetDirectSound() override;
	void GHE_InitSound();
	void StartSoundThread() override;
	void StopSoundThread() override;
	void ApplyVolumeSettings(FLOAT Music, FLOAT Ambient, FLOAT Effects) override;
	void PlayOriginalVoices(UBOOL Original, UBOOL NoRefresh) override;
	static FLOAT PercentToDecibels(FLOAT Percent) { return Percent * 0.01f * 96.f - 96.f; }

	// --- Requests -------------------------------------------------------------------
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn, INT FadeCurve, FLOAT MaskingLevel, INT MaskingPersistent) override;
	UBOOL PlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed) override;
	UBOOL StopSound(AActor* Actor, USound* Sound, FLOAT FadeTime, INT FadeCurve) override;
	UBOOL IsPlaying(AActor* Actor, USound* Sound) override;
	UBOOL IsPlayingAnyActor(USound* Sound) override;
	UBOOL IsActorPlayingAnySound(AActor* Actor) override;
	// An animation's sound notify: through the actor's request path; a bound sound is not started twice.
	UBOOL PlayNotifySound(AActor* Owner, USound* Sound, FLOAT PlayParam, BYTE NoiseSwitch, FLOAT NoiseAmount, UBOOL bBindToAnim,
		INT Channel, FName Sequence) override;
	// Plays Sound for Actor; with NoiseType set the sound masks at NoiseLevel
	// and the actor makes a noise of that level's reach; with bLinkToAnim the
	// sound ends with the animation now on Channel.
	UBOOL PlaySoundWithNoise(AActor* Actor, USound* Sound, BYTE Kind, BYTE NoiseType, FLOAT NoiseLevel, UBOOL bLinkToAnim, INT Channel,
		FName Sequence);
	// How far a noise of Level carries.
	static FLOAT NoiseRadiusOfLevel(FLOAT Level);
	// Stops the linked sounds whose animation changed or stopped.
	void CheckAnimLinkedSounds();
	// Drops the links of Actor, or all of them for none, without stopping anything.
	void ForgetAnimLinkedSounds(AActor* Actor);
	const std::vector<FAuroAnimLinkedSound>& GetAnimLinkedSounds() const { return AnimLinkedSounds; }
	INT StopAllSoundsActor(AActor* Actor, UBOOL Destroyed, UBOOL KeepOwnLoops, FLOAT FadeTime, INT FadeCurve) override;
	void StopAllSoundsType(BYTE Kind) override;
	void StopAllSounds() override;
	FLOAT GetSoundDuration(INT EditorId) override;
	FLOAT GetSoundPosition(AActor* Actor, USound* Sound) override;
	void SetRequestVolume(AActor* Actor, FLOAT Volume, USound* Sound, UBOOL bFade) override;
	void SetVolumeLineValue(BYTE Kind, FLOAT Decibels) override;
	FLOAT GetVolumeLineValue(BYTE Kind) override;
	// Whether the actor speaks a conversation line or a radio voice (kinds 2 and 6), queued ones included.
	UBOOL IsActorTalking(AActor* Actor) const override;
	// Whether an actor other than this one speaks a conversation line or a radio voice.
	UBOOL IsOtherActorTalking(AActor* Actor) const override;
	// Whether any voice (kinds 1, 2, 6 and 9) plays on the actor.
	UBOOL IsVoicePlayingOnActor(AActor* Actor) const;
	// Stops the actor's conversation lines and radio voices, its barks too with IncludeBarks; 1 when any stopped.
	UBOOL StopAllVoicesActor(AActor* Actor, UBOOL IncludeBarks) override;
	// Changes the volume of the actor's sounds on the object type of its first record.
	void ChangeSoundVolume(AActor* Actor, FLOAT Decibels, FLOAT FadeTime, INT FadeCurve) override;
	void AddSoundRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Delay, FLOAT MaskingLevel, INT MaskingPersistent) override;
	void FlushRequests(AActor* Actor) override;
	void SetReverbEffect(INT Effect, AActor* Actor) override;
	static FLOAT GetNoiseCategoryRadius(BYTE Category);

	// --- Conversations: one speaker talks at a time, the rest wait by urgency ----------
	// 1 when the speaker may talk now, 0 when it waits in the queue.
	INT QueueConversation(UObject* Speaker, INT Kind, INT Priority) override;
	// The speaker's conversation ended: the next one in the queue gets its turn.
	void NotifyAudioEndConversation(UObject* Speaker) override;
	// Whether another speaker's conversation has the turn.
	UBOOL IsAConversationPlaying(UObject* Speaker) const override;
	void SetConversationListening(UBOOL On);
	INT IsConversationListening();
	const std::vector<FAuroConversation>& GetConversations() const { return Conversations; }
	// A partner machine's voice line ended: the record with that number goes.
	void NotifyRemoteSoundEnded(INT Sequence);
	// The lock-step game's noise, made in the same step on every station: the emitter
	// makes it at Location for the AI around to hear.
	void QueueNoise(AActor* Emitter, FLOAT Volume, BYTE Band, const FVector& Location, AActor* Source, const FVector& SourceLocation,
		INT Flags) override;
	// The host's line of that number ended, as the lock-step game played it back.
	void FinishSound(DWORD SoundHandle) override;

	// --- Noise masking: how much sound around a listener hides the noises it hears ----
	// The power sum of two masking levels; a zero level adds nothing.
	static FLOAT PowerAddMasking(FLOAT A, FLOAT B);
	// What a record masks at Listener: risen over its actor's attack time and
	// thinned by the walls and the actor's sound distances.
	FLOAT MaskingAt(AActor* Listener, const FAuroSoundRecord& Record);
	// The dying masking of lasting sounds that ended, at Listener; expired ones are dropped.
	FLOAT FadeOutMaskingAt(AActor* Listener);
	// What a record masks for a player's pawn.
	FLOAT PlayerMaskingAt(AActor* Pawn, const FAuroSoundRecord& Record);
	// The players' ambient and sound masking levels, worked out again.
	void UpdateMaskingLevels();
	// Adds a record's masking to every player's sound masking level at once.
	void AddMaskingToPlayers(const FAuroSoundRecord& Record);
	FLOAT GetMaskingLevelAt(AActor* Actor);
	void AddMaskingFadeOut(AActor* Actor) override;
	void SetSoundMasking(AActor* Actor, FLOAT Level, USound* Sound, INT Persistent);
	// Lowers the player's own sounds as the background rises (dB, over 2.5 s).
	void DuckOwnSounds();
	const std::vector<FAuroMaskingFadeOut>& GetMaskingFadeOuts() const { return MaskingFadeOuts; }

	// --- Pauses and fades -----------------------------------------------------------
	void PauseAllSounds() override;
	void ResumeAllSounds() override;
	void PauseSound() override;
	void ResumeSound() override;
	void PauseOverlaySounds() override { PauseAllSounds(); }
	void ResumeOverlaySounds() override { ResumeAllSounds(); }
	void PauseMenuSounds() override { PauseAllSounds(); }
	void ResumeMenuSounds() override { ResumeAllSounds(); }
	void PauseAmbientSounds();
	void ResumeAmbientSounds();
	void PauseAttachedSounds();
	void ResumeAttachedSounds();
	void PauseMusic();
	void ResumeMusic();
	void PauseVoices();
	void ResumeVoices();
	void StartFadeOut(FLOAT FadeTime) override;
	void ResetFadeOut();
	UBOOL IsGameOver() const override { return bGameOver; }

	// --- Per frame ------------------------------------------------------------------
	void Update(FLOAT DeltaSeconds) override;
	// The propagation period the frame time gives (networked lock-step play updates slower).
	static FLOAT ChooseUpdatePeriod(FLOAT DeltaSeconds, UBOOL SyncSession);
	UBOOL IsAudibleToPlayers(AActor* Actor);
	// Split screen: each player's listening point and flat facing (engine units).
	void ComputeListenerPositions();
	// Split screen: where Source lies from its nearer player, as seen from the
	// origin facing +X (engine units).
	FVector MapToNearestListener(const FVector& Source) const;
	// The level's player controllers in actor order; the bound one alone without a level.
	std::vector<APlayerController*> LevelPlayers() const;
	void UpdateDistanceEmitters();
	// Each frame: a volumetric sound exists while a player stands in one of its
	// zones, and a fight silences its repeating sound.
	void UpdateVolumetricObjects();
	// Every frame: each door-like occluder's openness to its acoustic zone (0 once it was destroyed).
	void UpdateDynamicOccluders();
	void ReapFinishedSounds();
	void ReapDeletedActors();

	// --- Levels -----------------------------------------------------------------------
	void LoadLevelSoundMap(const TCHAR* SoundMapName) override;
	void UnloadLevelSoundMap();
	void LoadMapSounds(const TCHAR* MapText) override { PrepareLevelSounds(MapText); }
	void PrepareLevelSounds(const TCHAR* LevelName);
	void CollectSoundActors();
	// Restarts the propagation module's volumetric sounds and describes every
	// volumetric sound volume of the level afresh.
	void CreateVolumetricSoundObjects();
	void FreeVolumetricObjects();
	const std::vector<AESoundVolume*>& GetVolumetricObjects() const { return VolumetricObjects; }
	// Finds the variant a distant second player hears of a sound by its linked
	// event's name: loaded already, else in the package of one of the sound
	// engine's event groups; left unresolved when none has it.
	void ResolveLinkedSound(USound* Sound);
	void LoadSoundOcclusion(const TCHAR* MapName);
	// Works out the level's acoustic zones and writes them to the map's
	// occlusion file; nothing happens while no viewport is bound.
	void PrecomputeSoundOcclusion(const TCHAR* MapFileName);
	// The acoustic zone of an engine zone's object: the first listing it, else
	// the first zone; none while there are no zones.
	SNDZone* GetPropagationZone(UObject* ZoneObject, AActor* Actor);
	const std::vector<FAuroZoneEntry>& GetZoneMap() const { return ZoneMap; }
	// The share of a sound from Actor that reaches Point (1 all, 0 none); the
	// path's length in engine units goes to Distance when one is found.
	FLOAT GetOcclusionFactor(const FVector& Point, AActor* Actor, FLOAT* Distance);
	FLOAT GetCachedOcclusion(AActor* A, AActor* B);
	void PruneOcclusionCache();
	INT AddOcclusionProbe(INT A, INT B, INT C, const FVector& First, INT D, const FVector& Second, INT E);
	// The sound engine's surface switch of what an actor is made of.
	static int32_t SurfaceSwitch(BYTE Material);
	// The zone switch: the acoustics of the zone the player's pawn is in.
	int32_t ZoneSwitch() const;
	// A laser-microphone session: conversation lines are heard only while the player's device listens.
	void SetLaserMicSession(UBOOL On) override { bLaserMicSession = On; }
	FLOAT GetLaserMicLevel() const { return LaserMicLevel; }
	// Stops what actors that can no longer be heard still play.
	void VerifyOcclusion() override;
	void SetSwitchValue(INT Value) { SwitchValue = Value; }
	INT GetSwitchValue() const { return SwitchValue; }
	static UBOOL IsSoundGroupUsed(const TCHAR* LevelName, INT EditorId);
	void SaveAudioState();
	void RestoreAudioState();
	void PrepareForSave() override { SaveAudioState(); }
	void RestoreAfterLoad() override { RestoreAudioState(); }
	void ClearLevelFlags() override {}

	// --- What the callbacks and the tests read -------------------------------------------
	const std::vector<FAuroSoundRecord*>& GetActiveSounds() const { return ActiveSounds; }
	const std::vector<AActor*>& GetDistanceEmitters() const { return DistanceEmitters; }
	// The level's dynamic occluders: a destroyed one stays, marked removed, until the list is rebuilt.
	struct FAuroDynamicOccluder
	{
		AActor* Actor = nullptr; // not read once Removed
		INT OccluderId = 0; // the actor's index, as the occlusion file names it
		UBOOL Removed = 0;
		UBOOL ZoneResolved = 0;
		SNDZone* Zone = nullptr;
	};
	const std::vector<FAuroDynamicOccluder>& GetDynamicOccluders() const { return DynamicOccluders; }
	FSoundSources& GetSources() { return Sources; }
	// The surround rigs' shared music-link ramp.
	FMusicLinkRamp& GetMusicLinkRamp() { return MusicLinkRamp; }
	const FAudioRecorder& GetRecorder() const { return Recorder; }
	APlayerController* GetPlayerController() const { return PlayerController; }
	UBOOL IsSoundThreadRunning() const { return bSoundThreadRun.load(); }
	// The sound engine's object type and volume line of a request kind; the
	// propagated kinds play in the propagation module's type.
	INT TypeOfKind(BYTE Kind) const;
	// The propagation module's source type of a propagated kind (0, 1, 2, 9); null for the others.
	SNDSourceType* SourceTypeOfKind(BYTE Kind) const;

	// Where the sound engine keeps its options file, and the folder of the sound
	// project (from the program folder); tests point both elsewhere.
	FString SoftDirectory = TEXT(".");
	FString SoundFolder = TEXT("../Data/Sounds/");
	// Where the maps' occlusion files are (from the program folder).
	FString MapFolder = TEXT("../Data/Maps/");
	FLOAT UpdatePeriod = 0.25f;
	INT ReverbEffect = 0;

private:
	UBOOL IsStopRequest(AActor* Actor, USound* Sound) const;
	void RemoveRecord(size_t Index);
	UBOOL IsRecordPlaying(const FAuroSoundRecord& Record) const;
	// A record of an accepted request, not yet in the list.
	FAuroSoundRecord* NewRecord(AActor* Actor, USound* Sound, BYTE Kind, INT Handle) const;
	// The sound engine's play of a request; -1 when it refused.
	INT SendRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn, INT FadeCurve);
	void StopRecordSound(const FAuroSoundRecord& Record, FLOAT FadeTime, INT FadeCurve);
	// A volume change of the actor's sounds of one kind, through the module or the sound engine.
	void ChangeKindVolume(AActor* Actor, BYTE Kind, FLOAT Decibels, FLOAT FadeTime, INT FadeCurve);
	// Pauses (or resumes) both propagated kinds' sources.
	void PausePropagated(UBOOL Pause);
	void RefreshSources();
	// The listener's place and acoustic zone as the sound engine and the propagation module hear it.
	void RefreshListener();
	// A destroyed actor's copy answers the switch queries as a gone actor does.
	void ForgetSwitches(AActor* Actor);
	// The floor point (metres) and acoustic zone paths are heard at: the
	// listener's, or the camera's in the editor; false without a player.
	UBOOL PropagationHearing(const FSoundListenerPlace& Listener, float* XY, SNDZone** Zone);
	// Where a request's actor is heard from, with the walls' share for the propagated kinds.
	FSoundSourcePlace HeardPlace(AActor* Actor, BYTE Kind);
	// The answers to the sound engine's switch and value queries about Actor.
	void FillSwitches(AActor* Actor, FSoundSourcePlace& Place);
	void RefreshAmbientSwitches();
	// Where the sound engine's microphone is: the player's listening point, the origin in the editor and split screen.
	FSoundListenerPlace MicrophonePlace() const;
	// The render device holds frames back (a level still settling): only the sound engine runs.
	UBOOL IsRenderDeviceHolding();
	// A conversation line heard through the player's laser microphone: at its level while the device listens, else silent.
	void ApplyLaserMic(const FAuroSoundRecord& Record);
	// Networked play: the first player hears the linked variant of a sound made near the second only.
	void PlayLinkedSound(AActor* Actor, USound* Sound, BYTE Kind);
	void FreeAllRecords();
	void SetTypesVolume(FLOAT Decibels, FLOAT FadeTime);
	DOUBLE Now() const;
	void SoundThreadBody();

	std::vector<FAuroSoundRecord*> ActiveSounds;
	std::vector<FAuroDelayedRequest*> DelayedRequests;
	std::vector<AActor*> DeletedActors;
	std::vector<AActor*> DistanceEmitters;
	std::vector<AESoundVolume*> VolumetricObjects;
	std::vector<FAuroDynamicOccluder> DynamicOccluders;
	std::vector<FAuroZoneEntry> ZoneMap;
	std::vector<FAuroAnimLinkedSound> AnimLinkedSounds;
	std::vector<FAuroMaskingFadeOut> MaskingFadeOuts;
	std::vector<FAuroOcclusionCacheEntry> OcclusionCache;
	std::vector<FAuroOcclusionProbe> OcclusionProbes;
	std::vector<FAuroConversation> Conversations;
	FVector ListenerPositions[2] = {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)};
	FVector ListenerDirections[2] = {FVector(1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f)};
	INT SwitchValue = 0;
	FSoundSources Sources;
	FMusicLinkRamp MusicLinkRamp;
	FAudioRecorder Recorder;
	APlayerController* PlayerController = nullptr;
	ALevelInfo* LevelInfo = nullptr;
	std::thread SoundThread;
	// Read by the sound thread while the main thread writes it.
	std::atomic<bool> bSoundThreadRun{false};
	UBOOL bResumePending = 0;
	// A restored game's music goes back to "Idle" on the next update.
	UBOOL bIdlePending = 0;
	AActor* LastAmbientActor = nullptr;
	UBOOL bStopRequest = 0;
	UBOOL bGameOver = 0;
	UBOOL bSplitScreen = 0;
	UBOOL bSyncSession = 0;
	UBOOL bAllPaused = 0;
	UBOOL bLaserMicSession = 0;
	FLOAT LaserMicLevel = 0.f;
	UBOOL bSoundsPaused = 0;
	UBOOL bFadeOutStarted = 0;
	UBOOL bOriginalVoices = 0;
	INT CountedRequests = 0;
	INT SequenceCounter = 0;
	intptr_t MusicLine = 0, EffectsLine = 0, AmbientLine = 0;
	INT DirectEffectType = -1, MusicType = -1, DirectVoiceType = -1, AmbientType = -1, AttachedType = -1;
	// Synthesised contact sounds: their type asks for each impact's excitation.
	INT SynthType = -1;
	// The propagated kinds' sources, in the propagation module.
	SNDSourceType* PropagatedEffectType = nullptr;
	SNDSourceType* PropagatedVoiceType = nullptr;
	intptr_t Microphone = -1;
	// The frame clock of the sound requests, advanced by Update.
	DOUBLE Clock = 0.0;
};

// Where an actor is heard from, as the sound engine's callbacks read it (metres).
FSoundSourcePlace appSoundSourcePlace(AActor* Actor);
// Where the player hears from: his device while it is in use, his pawn in a
// cut-scene, the controller itself in view mode 2, else nearly at his pawn.
FSoundListenerPlace appSoundListenerPlace(APlayerController* Controller, UBOOL GameOver = 0, UBOOL Cinematic = 0);

// The current audio subsystem; set by Init, cleared by Destroy.
extern UAuroAudioSubsystem* GAudioSubsystem;
// The sound engine and the subsystem's object types are up.
extern UBOOL GSoundEngineReady;
