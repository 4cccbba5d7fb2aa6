// The audio subsystem interface of the engine: created from the ini's audio
// device class when sound is on, bound to a viewport, updated once per tick,
// paused with the game, stopped and deleted at exit. The sound engine's
// subsystem implements it. A device class without code of its own is built
// as this class: its Init fails and the game runs silent.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class AActor;
struct FVector;
class USound;
class UViewport;
namespace dsnd
{
	class DirectSound;
}

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Transient | CLASS_Config, Engine)

	virtual void Tick(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	// Opens the audio device for the viewport; false leaves the game silent.
	virtual UBOOL Init(UViewport* Viewport);
	// Binds the listener to the viewport (none: no listener).
	virtual void SetViewport(UViewport* Viewport) { (void)Viewport; }
	virtual void Update(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	virtual UViewport* GetViewport() { return nullptr; }
	// The sound device, for a player of videos to play their sound through; none while no device is up.
	virtual dsnd::DirectSound* GetDirectSound() { return nullptr; }
	virtual void StopAllSounds() {}
	// A request of an actor for a sound of the given kind (0 propagated effect,
	// 3/5 ambience without a position, 4 music, 6 direct voice, 7 attached,
	// 8 effect with the actor's roll-off ...); true when the sound engine took it.
	virtual UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn = 0.f, INT FadeCurve = 0,
		FLOAT MaskingLevel = 0.f, INT MaskingPersistent = 0)
	{
		(void)Actor; (void)Sound; (void)Kind; (void)FadeIn; (void)FadeCurve; (void)MaskingLevel; (void)MaskingPersistent;
		return 0;
	}
	// A contact of the actor at a speed (metres a second): a synthesised sound
	// rings as hard as the contact was; a recorded one plays as any other.
	virtual UBOOL PlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed)
	{
		(void)Speed;
		return PlaySound(Actor, Sound, Kind);
	}
	virtual UBOOL StopSound(AActor* Actor, USound* Sound, FLOAT FadeTime, INT FadeCurve)
	{
		(void)Actor; (void)Sound; (void)FadeTime; (void)FadeCurve;
		return 0;
	}
	virtual UBOOL IsPlaying(AActor* Actor, USound* Sound) { (void)Actor; (void)Sound; return 0; }
	// A sound notify of the owner's animation fired on Channel while it played
	// Sequence; a bound sound ends with the animation. True when it plays.
	virtual UBOOL PlayNotifySound(AActor* Owner, USound* Sound, FLOAT PlayParam, BYTE NoiseSwitch, FLOAT NoiseAmount,
		UBOOL bBindToAnim, INT Channel, FName Sequence)
	{
		(void)Owner; (void)Sound; (void)PlayParam; (void)NoiseSwitch; (void)NoiseAmount; (void)bBindToAnim; (void)Channel;
		(void)Sequence;
		return 0;
	}
	// Stops an actor's sounds; a destroyed actor's keep playing from its last place until they end.
	virtual INT StopAllSoundsActor(AActor* Actor, UBOOL Destroyed, UBOOL KeepOwnLoops, FLOAT FadeTime, INT FadeCurve)
	{
		(void)Actor; (void)Destroyed; (void)KeepOwnLoops; (void)FadeTime; (void)FadeCurve;
		return 0;
	}
	virtual void LoadLevelSoundMap(const TCHAR* SoundMapName) { (void)SoundMapName; }
	virtual void LoadMapSounds(const TCHAR* MapText) { (void)MapText; }
	// Length in seconds of a sound event of the sound engine; negative when unknown.
	virtual FLOAT GetSoundDuration(INT EditorId) { (void)EditorId; return -1.0f; }
	// The level in decibels of the volume line that sounds of this kind play on.
	virtual FLOAT GetVolumeLineValue(BYTE Kind) { (void)Kind; return 0.f; }
	// Writes what plays into the level information actor, so a saved game carries it.
	virtual void PrepareForSave() {}
	// Plays again what the loaded level information actor says was playing.
	virtual void RestoreAfterLoad() {}
	virtual void PauseSound() {}
	virtual void ResumeSound() {}
	virtual void PauseOverlaySounds() {}
	virtual void ResumeOverlaySounds() {}
	virtual void PauseMenuSounds() {}
	virtual void ResumeMenuSounds() {}
	virtual void MuteSoundTypes() {}
	virtual void StopSoundThread() {}
	virtual void StartSoundThread() {}
	virtual void ClearLevelFlags() {}
	virtual void ApplyVolumeSettings(FLOAT Music, FLOAT Ambient, FLOAT Effects) { (void)Music; (void)Ambient; (void)Effects; }
	virtual void PlayOriginalVoices(UBOOL Original, UBOOL Second) { (void)Original; (void)Second; }
	// A lock-step game's noise, alike on every station: Emitter sounds it at
	// Location with the volume and the loudness band (59, 91 or 108).
	virtual void QueueNoise(AActor* Emitter, FLOAT Volume, BYTE Band, const FVector& Location, AActor* Source, const FVector& SourceLocation,
		INT Flags)
	{
		(void)Emitter; (void)Volume; (void)Band; (void)Location; (void)Source; (void)SourceLocation; (void)Flags;
	}
	// What actors' script natives ask of the sound engine; without one each
	// does nothing and answers the neutral value.
	virtual UBOOL IsPlayingAnyActor(USound* Sound) { (void)Sound; return 0; }
	// Some sound of the actor plays (or waits to start).
	virtual UBOOL IsActorPlayingAnySound(AActor* Actor) { (void)Actor; return 0; }
	virtual FLOAT GetSoundPosition(AActor* Actor, USound* Sound) { (void)Actor; (void)Sound; return 0.f; }
	// The volume (percent) of the actor's newest request of Sound; a volume at or below 0 changes nothing.
	virtual void SetRequestVolume(AActor* Actor, FLOAT Volume, USound* Sound, UBOOL bFade)
	{
		(void)Actor; (void)Volume; (void)Sound; (void)bFade;
	}
	// The volume (percent) of a loudness level of the game's sound tables (1..4); 0 for any other.
	static FLOAT GetVolumeOfLevel(INT Level)
	{
		constexpr FLOAT Volumes[] = {20.f, 45.f, 60.f, 100.f};
		return Level >= 1 && Level <= 4 ? Volumes[Level - 1] : 0.f;
	}
	virtual void SetVolumeLineValue(BYTE Kind, FLOAT Decibels) { (void)Kind; (void)Decibels; }
	virtual UBOOL StopAllVoicesActor(AActor* Actor, UBOOL IncludeBarks) { (void)Actor; (void)IncludeBarks; return 0; }
	// Whether the actor, or an actor other than it, speaks a conversation line or a radio voice.
	virtual UBOOL IsActorTalking(AActor* Actor) const { (void)Actor; return 0; }
	virtual UBOOL IsOtherActorTalking(AActor* Actor) const { (void)Actor; return 0; }
	virtual void ChangeSoundVolume(AActor* Actor, FLOAT Decibels, FLOAT FadeTime, INT FadeCurve)
	{
		(void)Actor; (void)Decibels; (void)FadeTime; (void)FadeCurve;
	}
	virtual void AddSoundRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Delay, FLOAT MaskingLevel, INT MaskingPersistent)
	{
		(void)Actor; (void)Sound; (void)Kind; (void)Delay; (void)MaskingLevel; (void)MaskingPersistent;
	}
	virtual void FlushRequests(AActor* Actor) { (void)Actor; }
	virtual void SetReverbEffect(INT Effect, AActor* Actor) { (void)Effect; (void)Actor; }
	virtual void VerifyOcclusion() {}
	virtual void PauseAllSounds() {}
	virtual void ResumeAllSounds() {}
	virtual void SetLaserMicSession(UBOOL On) { (void)On; }
	virtual void StartFadeOut(FLOAT FadeTime) { (void)FadeTime; }
	virtual UBOOL IsGameOver() const { return 0; }
	virtual void StopAllSoundsType(BYTE Kind) { (void)Kind; }
	// A scene's conversation asks for the turn: 1 when it may talk now, 0 when
	// it waits in the queue. Without a queue every conversation talks at once.
	virtual INT QueueConversation(UObject* Speaker, INT Kind, INT Priority) { (void)Speaker; (void)Kind; (void)Priority; return 1; }
	virtual void NotifyAudioEndConversation(UObject* Speaker) { (void)Speaker; }
	virtual UBOOL IsAConversationPlaying(UObject* Speaker) const { (void)Speaker; return 0; }
	virtual void AddMaskingFadeOut(AActor* Actor) { (void)Actor; }
	// A sound's volume and start delay changed by script, a value and a
	// switch of the audio script reads and sets, and script's audio command.
	virtual void ChangeActorSoundVolume(AActor* Actor, USound* Sound, INT Value, BYTE Mode) { (void)Actor; (void)Sound; (void)Value; (void)Mode; }
	virtual void SetSoundDelay(AActor* Actor, USound* Sound, FLOAT Delay, INT Flag) { (void)Actor; (void)Sound; (void)Delay; (void)Flag; }
	virtual FLOAT GetAudioValue(BYTE Kind) { (void)Kind; return 0.f; }
	virtual void SetAudioFlag(INT Value) { (void)Value; }
	virtual void AudioCommand() {}
	// What a noise's listeners hear of it: how audible the noise maker is to
	// Listener (above the maker's noise limit it is not heard outside a
	// lock-step game), and the factor of the loudness that reaches Listener
	// at Distance from Location (which the audio may correct for the path).
	virtual FLOAT GetNoiseAudibility(AActor* Listener) { (void)Listener; return 0.f; }
	virtual FLOAT GetNoiseAttenuation(const FVector& Location, AActor* Listener, FLOAT& Distance)
	{
		(void)Location; (void)Listener; (void)Distance;
		return 1.f;
	}
	// The host's replicated sound of that handle has ended; a handle the
	// device does not know is ignored.
	virtual void FinishSound(DWORD SoundHandle) { (void)SoundHandle; }
};
