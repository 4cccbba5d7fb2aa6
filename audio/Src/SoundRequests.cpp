// Requests: routing by kind, the records of what plays, stops and queries.
#include "audio/AuroAudioSubsystem.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"
#include "engine/Level/MissionManagerLink.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"
#include "sound/SndMaps.h"
#include "sound/SndProject.h"
#include "sound/SndPropagation.h"
#include "sound/SndSound3D.h"

#include <algorithm>

namespace
{
	// The class bits of an actor's second flag word.
	constexpr DWORD CLASS_BITS_PLAYER = 0x20, CLASS_BITS_NPC = 0x40;
	// A marker and not a real fade: PlayLinkedSound passes it, and PlaySound turns it into 0 and
	// counts the record. It is compared exactly, so both must use this constant.
	constexpr FLOAT COUNTED_FADE_IN = -5.0f;
	// A request's volume glides to a new value over this long, so a step between bands is not heard.
	constexpr FLOAT REQUEST_VOLUME_FADE = 0.25f;
	// The two barks a gagged pawn still makes.
	constexpr INT GAGGED_CRY_A = 0xFB001C, GAGGED_CRY_B = 0x1070024;
	// How long a refused voice of unknown length stands in networked play.
	constexpr FLOAT PENDING_DURATION = 4.0f;
	constexpr FLOAT SILENT_DECIBELS = -96.f;
	// How far a sound carries before a distant player hears its linked variant
	// instead, and how many counted variants play at once.
	constexpr FLOAT LINKED_REACH = 5000.f;
	constexpr INT MAX_COUNTED_REQUESTS = 3;

	UBOOL IsVoiceKind(BYTE Kind) { return Kind == 1 || Kind == 2 || Kind == 6 || Kind == 9; }
	// Kind 1 is a voice too, but gets no number and so cannot be ended by the partner's number.
	UBOOL IsNumberedKind(BYTE Kind) { return Kind == 2 || Kind == 6 || Kind == 9; }
}

// Kinds 0, 1, 2 and 9 share the propagation module's object type. An unknown kind gives -1, which
// callers must test before using the result.
INT UAuroAudioSubsystem::TypeOfKind(BYTE Kind) const
{
	switch (Kind)
	{
	case 0: case 1: case 2: case 9: return APSP_lGetSoundObjectType();
	case 3: case 5: return AmbientType;
	case 4: return MusicType;
	case 6: return DirectVoiceType;
	case 7: return AttachedType;
	case 8: return DirectEffectType;
	default: return -1;
	}
}

// This result chooses the route: a source type sends the work to the propagation module, null
// sends it to the sound engine under TypeOfKind. Starting, stopping and querying must all agree on
// it, since the handles of the two modules are not interchangeable.
SNDSourceType* UAuroAudioSubsystem::SourceTypeOfKind(BYTE Kind) const
{
	switch (Kind)
	{
	case 0: return PropagatedEffectType;
	case 1: case 2: case 9: return PropagatedVoiceType;
	default: return nullptr;
	}
}

DOUBLE UAuroAudioSubsystem::Now() const
{
	return Clock;
}

UBOOL UAuroAudioSubsystem::IsStopRequest(AActor* Actor, USound* Sound) const
{
	const TCHAR* Name = Sound->GetName();
	if (appStrstr(Name, TEXT("Stop_"))) return 1;
	// The excluded name contains "StopN" as part of a longer word and would otherwise be taken for
	// a stop.
	if (appStrstr(Name, TEXT("StopN")) && !appStrstr(Name, TEXT("StopNgo_Turret_Bur"))) return 1;
	// An NPC's own stop sound counts whatever it is called.
	return Actor && (Actor->ActorFlags2 & CLASS_BITS_NPC) && Actor->StopSound == Sound;
}

// Refuses what may not be heard, settles the route, tells the source's place, sends the request
// and then records it. Returns 1 only when a record was made, so a "Stop_" event gives 0 although
// it was sent.
UBOOL UAuroAudioSubsystem::PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn, INT FadeCurve, FLOAT MaskingLevel,
	INT MaskingPersistent)
{
	if (!Sound || !PlayerController || !GSoundEngineReady) return 0;
	// These kinds are dropped during a full pause. Kinds 2 and 6 are let through and held right
	// after they start, so a line is not lost.
	if (bAllPaused && (Kind == 0 || Kind == 1 || Kind == 8 || Kind == 9)) return 0;
	APawn* Speaker = Actor && (Actor->ActorFlags2 & (CLASS_BITS_PLAYER | CLASS_BITS_NPC)) ? Cast<APawn>(Actor) : nullptr;
	const UBOOL Gagged = Speaker && (Speaker->SpeechState & SPEECH_Gagged);
	if ((Kind == 2 || Kind == 6) && Gagged && !(Speaker->SpeechState & SPEECH_MayStillTalk)) return 0;
	if ((Kind == 1 || Kind == 9) && Actor && (Actor->ActorFlags2 & (CLASS_BITS_PLAYER | CLASS_BITS_NPC)))
	{
		if (Speaker && Speaker->Health <= 0) return 0;
		// Through a gag only the muffled cries get out.
		if (Gagged && Sound->EditorId != GAGGED_CRY_A && Sound->EditorId != GAGGED_CRY_B) return 0;
		// A bark does not talk over any voice already playing on the same actor.
		if (IsVoicePlayingOnActor(Actor)) return 0;
	}
	if (Kind == 6 && bGameOver) return 0;
	if (!Sound->EventHandle)
	{
		// The handle is kept on the sound, so the lookup happens once; a failed lookup is tried
		// again at the next play.
		Sound->EventHandle = SND_fn_hGetSoundEventHandleFromEditorId(static_cast<uint32_t>(Sound->EditorId));
		if (!Sound->EventHandle) return 0;
	}
	// This mark is a member and holds for the length of the request, so each return after this
	// line has to clear it.
	bStopRequest = IsStopRequest(Actor, Sound);
	UBOOL Counted = 0;
	APawn* PlayerPawn = PlayerController->Pawn;
	if (!GIsEditor)
	{
		// Stops skip the audibility test: otherwise a loop begun within earshot could not be
		// stopped after its actor had moved away.
		if (Kind == 0 && !bStopRequest && !IsAudibleToPlayers(Actor))
		{
			bStopRequest = 0;
			return 0;
		}
		// In lock-step play each machine hears only its own player's ambience.
		if (Kind == 3 && bSyncSession && Actor != PlayerController && Actor != PlayerPawn)
		{
			bStopRequest = 0;
			return 0;
		}
		// The player's own sounds, and those without a propagated actor, need no path and play
		// directly. The new kind is also what the record keeps, so later stops take the same
		// route.
		if (Kind == 0 && (Actor == PlayerController || Actor == PlayerPawn || !Actor || !(Actor->ActorFlags4 & AF4_PropagatedSound))) Kind = 8;
		// A sound linked to itself is left out, as PlayLinkedSound comes back into PlaySound and
		// would not end. The kind has been settled by now, so the variant gets the final one.
		if (bSyncSession && Sound->LinkedSound && Sound->LinkedSound != Sound) PlayLinkedSound(Actor, Sound, Kind);
		if (FadeIn == COUNTED_FADE_IN)
		{
			FadeIn = 0.f;
			Counted = 1;
		}
	}
	if (Kind == 3 || Kind == 5)
	{
		// Ambience is sent without an object, so its actor has to be remembered here.
		LastAmbientActor = Actor;
		RefreshAmbientSwitches();
	}
	// The first mixing pass must already find the source where it is.
	if (Actor && Kind != 3 && Kind != 5 && TypeOfKind(Kind) >= 0)
		Sources.Set(reinterpret_cast<SndObject>(Actor), HeardPlace(Actor, Kind));
	const INT Handle = SendRequest(Actor, Sound, Kind, FadeIn, FadeCurve);
	// The event has done its work once sent and leaves nothing to follow. Stops recognised in
	// other ways still get a record.
	if (appStrstr(Sound->GetName(), TEXT("Stop_")))
	{
		bStopRequest = 0;
		return 0;
	}
	// In networked play a voice the sound engine refused still stands for the
	// line the partner hears, so both machines number their lines alike.
	const UBOOL Pending = Handle == -1 && bSyncSession && (Kind == 1 || IsNumberedKind(Kind));
	if (Handle == -1 && !Pending)
	{
		bStopRequest = 0;
		return 0;
	}
	// IsRecordPlaying compares the elapsed time with this duration, and with -1 the line would be
	// over at once. The value stays on the sound for later requests.
	if (Pending && Sound->Duration == -1.f) Sound->Duration = PENDING_DURATION;
	FAuroSoundRecord* Record = NewRecord(Actor, Sound, Kind, Handle);
	Record->Pending = Pending;
	Record->Counted = Counted;
	// Incremented before use, so 0 is left to mean a record without a number.
	if (IsNumberedKind(Kind)) Record->Sequence = ++SequenceCounter;
	// Music keeps the record's default masking, whatever the caller passed.
	if (Kind != 4)
	{
		Record->MaskingLevel = MaskingLevel;
		Record->MaskingPersistent = MaskingPersistent;
	}
	// A line let through during the pause has just started, so its type is paused again to hold
	// it.
	if (bAllPaused && Kind == 2) APSP_vPauseAllOfType(PropagatedVoiceType, 0.f, 0);
	if (bAllPaused && Kind == 6) SND_fn_vPauseSoundsOfGroup(DirectVoiceType);
	if (Counted) ++CountedRequests;
	// The record must be listed before the masking update, which sums over this list.
	ActiveSounds.push_back(Record);
	ApplyLaserMic(*Record);
	if (Record->MaskingLevel != 0.f)
	{
		if (!bSyncSession)
			UpdateMaskingLevels();
		else if (!Record->MaskingPersistent)
			AddMaskingToPlayers(*Record);
	}
	// A recording run says when each sound started, so its file can be checked against it.
	if (Recorder.IsActive() && GLog)
		GLog->Logf(NAME_Log, TEXT("Audio: %s plays at %d ms for %s"), Sound->GetName(), static_cast<INT>(Recorder.GetTime() * 1000.0 + 0.5),
			Actor ? Actor->GetName() : TEXT("no actor"));
	bStopRequest = 0;
	return 1;
}

// The caller owns the new record. Once it is in ActiveSounds, RemoveRecord or FreeAllRecords
// deletes it.
FAuroSoundRecord* UAuroAudioSubsystem::NewRecord(AActor* Actor, USound* Sound, BYTE Kind, INT Handle) const
{
	FAuroSoundRecord* Record = new FAuroSoundRecord;
	Record->Sound = Sound;
	Record->Actor = Actor;
	Record->Owner = Actor ? Actor->Owner : nullptr;
	Record->Handle = Handle;
	Record->StartTime = Now();
	Record->Kind = Kind;
	return Record;
}

// Decides by distance which variant the first player hears. An actor 6000 away from the first
// listener and 3000 from the second starts the linked sound on the first; in the other cases a
// linked sound already playing there is faded out over one second.
void UAuroAudioSubsystem::PlayLinkedSound(AActor* Actor, USound* Sound, BYTE Kind)
{
	const std::vector<APlayerController*> Players = LevelPlayers();
	AActor* First = !Players.empty() ? Players[0]->ListeningActor : nullptr;
	AActor* Second = Players.size() > 1 ? Players[1]->ListeningActor : nullptr;
	if (!First) return;
	USound* Linked = Sound->LinkedSound;
	// The requests below are calls of their own: this one's stop mark outlives them.
	const UBOOL OuterStop = bStopRequest;
	// A stop event is passed on to the first listener whatever the distances, so the linked
	// variant ends with the original.
	if (appStrstr(Sound->GetName(), TEXT("Stop_")))
		PlaySound(First, Linked, Kind, 0.f, 0, 0.f, 0);
	else if (Actor && Second && (Actor->Location - First->Location).SizeSquared() > LINKED_REACH * LINKED_REACH &&
			 (Actor->Location - Second->Location).SizeSquared() < LINKED_REACH * LINKED_REACH)
	{
		// Heard by the second player only: the first hears its near variant, a few at a time.
		if (CountedRequests < MAX_COUNTED_REQUESTS && !IsPlaying(First, Linked)) PlaySound(First, Linked, 8, COUNTED_FADE_IN, 0, 0.f, 0);
	}
	else if (IsPlaying(First, Linked))
		StopSound(First, Linked, 1.f, 0);
	bStopRequest = OuterStop;
}

void UAuroAudioSubsystem::ApplyLaserMic(const FAuroSoundRecord& Record)
{
	if (!bLaserMicSession || Record.Kind != 2 || !Record.Actor || !PropagatedVoiceType) return;
	// The propagation stand-in keeps no level of its own per line: a line is
	// heard at its own level while the device listens.
	LaserMicLevel = 0.f;
	// The volume is set by actor and voice type, not by handle, and at once: the line is silent
	// until the device listens.
	const UBOOL Listening = PlayerController && (PlayerController->ViewObjectState & 0x1);
	APSP_vChangeObjectVolume(reinterpret_cast<intptr_t>(Record.Actor), PropagatedVoiceType, Listening ? LaserMicLevel : SILENT_DECIBELS, 0.f, 0);
}

// Returns the handle of whichever module took the request, or -1 if it was not sent. The handle is
// meaningful only together with the record's kind.
INT UAuroAudioSubsystem::SendRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn, INT FadeCurve)
{
	if (!Sound || !Sound->EventHandle) return -1;
	// A propagated sound's handle is the module's request id; it plays once its path is found.
	if (SNDSourceType* Source = SourceTypeOfKind(Kind))
		return Actor ? APSP_lPlayEvent(reinterpret_cast<intptr_t>(Actor), Source, static_cast<SndEventHandle>(Sound->EventHandle), 0,
						   FadeIn > 0.f ? static_cast<int32_t>(FadeIn) : 0, FadeCurve, 4095)
					 : -1;
	const INT Type = TypeOfKind(Kind);
	if (Type < 0) return -1;
	// Ambience is heard without a place.
	const SndObject Object = (Kind == 3 || Kind == 5 || !Actor) ? SND_C_NO_OBJECT : reinterpret_cast<SndObject>(Actor);
	return SND_fn_lSendSoundRequest(Object, Type, static_cast<SndEventHandle>(Sound->EventHandle), SND_C_NO_OBJECT,
		FadeIn > 0.f ? FadeIn : 0.f, FadeCurve);
}

UBOOL UAuroAudioSubsystem::IsRecordPlaying(const FAuroSoundRecord& Record) const
{
	// Kinds from 10 on have no route to ask, so they stay until they are removed explicitly.
	if (Record.Kind >= 10) return 1;
	// A pending record has no handle to ask about, so the clock decides: a line of 3 seconds
	// stands until 3 seconds after its start.
	if (Record.Pending) return Now() - Record.StartTime < (Record.Sound ? Record.Sound->Duration : 0.f);
	if (SourceTypeOfKind(Record.Kind)) return APSP_bIsEventPlaying(Record.Handle) == 1;
	return SND_fn_bIsSoundPlaying(Record.Handle);
}

void UAuroAudioSubsystem::NotifyRemoteSoundEnded(INT Sequence)
{
	// Lines are numbered from 1: a partner's 0 would name every unnumbered record.
	if (Sequence <= 0) return;
	for (size_t i = 0; i < ActiveSounds.size(); ++i)
	{
		FAuroSoundRecord* R = ActiveSounds[i];
		if (R->Sequence != Sequence) continue;
		// The host's own lines end on the host; a voice line of kind 9 plays out.
		const UBOOL Host = GTheEngine && GTheEngine->SessionRole == SESSION_Host;
		// The record goes in any case; this test just decides whether its sound is cut off as
		// well.
		if (!Host && R->Kind != 9 && IsRecordPlaying(*R)) StopRecordSound(*R, 0.f, 0);
		RemoveRecord(i);
		return;
	}
}

void UAuroAudioSubsystem::QueueNoise(AActor* Emitter, FLOAT Volume, BYTE Band, const FVector& Location, AActor* Source,
	const FVector& SourceLocation, INT Flags)
{
	if (Emitter) Emitter->MakeNoise(Volume, Band, Location, Source, SourceLocation, Flags, 0);
}

// The handles the lock-step game carries are the lines' numbers; one past the
// numbers' range names no line.
void UAuroAudioSubsystem::FinishSound(DWORD SoundHandle) { NotifyRemoteSoundEnded(static_cast<INT>(SoundHandle)); }

void UAuroAudioSubsystem::StopRecordSound(const FAuroSoundRecord& Record, FLOAT FadeTime, INT FadeCurve)
{
	// Pending records carry -1, so there is nothing to stop for them.
	if (Record.Handle < 0) return;
	if (SNDSourceType* Source = SourceTypeOfKind(Record.Kind))
	{
		// The propagation module is addressed by actor and source type here, not by the record's
		// handle.
		if (Record.Actor) APSP_vStopObject(reinterpret_cast<intptr_t>(Record.Actor), Source, FadeTime > 0.f ? FadeTime : 0.f, FadeCurve);
		return;
	}
	if (FadeTime > 0.f)
		SND_fn_vStopSoundWithFade(Record.Handle, FadeTime, FadeCurve);
	else
		SND_fn_vStopSound(Record.Handle);
}

// Forgets a sound without stopping it; callers that want silence call StopRecordSound first. Later
// records move down one place, so a loop must not advance its index afterwards.
void UAuroAudioSubsystem::RemoveRecord(size_t Index)
{
	FAuroSoundRecord* Record = ActiveSounds[Index];
	ActiveSounds.erase(ActiveSounds.begin() + static_cast<std::ptrdiff_t>(Index));
	// Keeps the count in step with the list: if it drifted upwards, PlayLinkedSound would reach
	// its limit and start no more variants.
	if (Record->Counted) --CountedRequests;
	// A lasting masking dies away over its actor's release time.
	AActor* A = Record->Actor;
	// Deleted actors are left out because a fade-out reads its actor on later updates.
	if (Record->MaskingPersistent && A && A->SoundMaskRelease != 0.f
		&& std::find(DeletedActors.begin(), DeletedActors.end(), A) == DeletedActors.end())
		MaskingFadeOuts.push_back({A, Record->MaskingLevel, Now()});
	delete Record;
}

// Stops the oldest matching record and no other; 0 means none was found. Requests still waiting
// out their delay are left alone.
UBOOL UAuroAudioSubsystem::StopSound(AActor* Actor, USound* Sound, FLOAT FadeTime, INT FadeCurve)
{
	for (size_t i = 0; i < ActiveSounds.size(); ++i)
		if (ActiveSounds[i]->Actor == Actor && ActiveSounds[i]->Sound == Sound)
		{
			StopRecordSound(*ActiveSounds[i], FadeTime, FadeCurve);
			RemoveRecord(i);
			return 1;
		}
	return 0;
}

UBOOL UAuroAudioSubsystem::IsPlaying(AActor* Actor, USound* Sound)
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor && R->Sound == Sound) return 1;
	// A request waiting out its delay counts as playing, so a caller that asks first does not
	// queue the same sound twice.
	for (const FAuroDelayedRequest* D : DelayedRequests)
		if (D->Actor == Actor && D->Sound == Sound) return 1;
	return 0;
}

UBOOL UAuroAudioSubsystem::IsActorPlayingAnySound(AActor* Actor)
{
	// Records without an actor exist, but a null actor is not a question about them.
	if (!Actor) return 0;
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor) return 1;
	for (const FAuroDelayedRequest* D : DelayedRequests)
		if (D->Actor == Actor) return 1;
	return 0;
}

UBOOL UAuroAudioSubsystem::IsPlayingAnyActor(USound* Sound)
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Sound == Sound) return 1;
	return 0;
}

// With Destroyed set, sounds normally play on from a kept copy of the actor's place and the rest
// of its traces are cleared; otherwise its sounds are stopped. KeepOwnLoops spares its start and
// stop sounds.
INT UAuroAudioSubsystem::StopAllSoundsActor(AActor* Actor, UBOOL Destroyed, UBOOL KeepOwnLoops, FLOAT FadeTime, INT FadeCurve)
{
	// A speaker that goes ends its conversation: the queue must not keep it, and the next one gets the turn.
	if (Destroyed && Actor)
		while (std::any_of(Conversations.begin(), Conversations.end(), [Actor](const FAuroConversation& C) { return C.Speaker == Actor; }))
			NotifyAudioEndConversation(Actor);
	// The conversations are settled before this return, so that part runs in the editor too.
	if (GIsEditor || !Actor) return 0;
	UBOOL Snapshot = 0;
	for (size_t i = 0; i < ActiveSounds.size();)
	{
		FAuroSoundRecord* R = ActiveSounds[i];
		if (R->Actor != Actor)
		{
			++i;
			continue;
		}
		if (Destroyed && !(Actor->ActorFlags4 & AF4_NoSoundSnapshot))
		{
			// It plays on from the actor's last place, which the copy keeps.
			R->ActorDeleted = 1;
			// An actor with several sounds comes through here several times but must be listed
			// once.
			if (std::find(DeletedActors.begin(), DeletedActors.end(), Actor) == DeletedActors.end())
			{
				DeletedActors.push_back(Actor);
				ForgetSwitches(Actor);
			}
			Snapshot = 1;
			++i;
			continue;
		}
		if (KeepOwnLoops && (R->Sound == Actor->StartSound || R->Sound == Actor->StopSound))
		{
			++i;
			continue;
		}
		// R is freed by the removal, and the next record moves into slot i, so neither is touched
		// again in this pass.
		StopRecordSound(*R, FadeTime, FadeCurve);
		RemoveRecord(i);
	}
	// This has to follow the loop: RemoveRecord may have added a fade-out for this very actor,
	// which the clearing below takes away again.
	if (Destroyed)
	{
		ForgetAnimLinkedSounds(Actor);
		FlushRequests(Actor);
		// Its masking must not outlive it: the fade-outs read the actor.
		MaskingFadeOuts.erase(std::remove_if(MaskingFadeOuts.begin(), MaskingFadeOuts.end(),
			[Actor](const FAuroMaskingFadeOut& F) { return F.Actor == Actor; }), MaskingFadeOuts.end());
		DistanceEmitters.erase(std::remove(DistanceEmitters.begin(), DistanceEmitters.end(), Actor), DistanceEmitters.end());
		// Occluders are marked and not erased here.
		for (FAuroDynamicOccluder& D : DynamicOccluders)
			if (D.Actor == Actor) D.Removed = 1;
		if (LastAmbientActor == Actor) LastAmbientActor = nullptr;
		// When a sound plays on, its source must stay, because the callbacks still ask for the
		// place.
		if (!Snapshot) Sources.Remove(reinterpret_cast<SndObject>(Actor));
	}
	return 1;
}

void UAuroAudioSubsystem::StopAllSoundsType(BYTE Kind)
{
	for (size_t i = 0; i < ActiveSounds.size();)
	{
		if (ActiveSounds[i]->Kind != Kind)
		{
			++i;
			continue;
		}
		// After a removal the index stays, as the next record has moved into its slot.
		StopRecordSound(*ActiveSounds[i], 0.f, 0);
		RemoveRecord(i);
	}
}

// Deletes the records without stopping any sound and without starting masking fade-outs, so the
// sounds themselves must be stopped beforehand. The count is reset because RemoveRecord is
// bypassed.
void UAuroAudioSubsystem::FreeAllRecords()
{
	for (FAuroSoundRecord* R : ActiveSounds) delete R;
	ActiveSounds.clear();
	for (FAuroDelayedRequest* D : DelayedRequests) delete D;
	DelayedRequests.clear();
	CountedRequests = 0;
}

void UAuroAudioSubsystem::StopAllSounds()
{
	// The lists below are emptied even when the engine is not ready, so no record outlives this
	// call.
	if (GSoundEngineReady)
	{
		for (SNDSourceType* Source : {PropagatedEffectType, PropagatedVoiceType})
			if (Source) APSP_vStopAllOfType(Source, 0.f, 0);
		for (INT Type : {MusicType, DirectEffectType, AmbientType, AttachedType, DirectVoiceType})
			if (Type >= 0) SND_fn_vStopSoundsOfGroup(Type);
	}
	FreeAllRecords();
	Conversations.clear();
	ForgetAnimLinkedSounds(nullptr);
	MaskingFadeOuts.clear();
	FreeVolumetricObjects();
	// Comes last: records of deleted actors refer to them, and these are gone by now.
	ReapDeletedActors();
}

// Gives 0 both for an unknown event and while the engine is not ready, so 0 does not prove that a
// sound is empty.
FLOAT UAuroAudioSubsystem::GetSoundDuration(INT EditorId)
{
	SndEventHandle Event = GSoundEngineReady ? SND_fn_hGetSoundEventHandleFromEditorId(static_cast<uint32_t>(EditorId)) : nullptr;
	return Event ? SND_fn_rGetEventDuration(Event) : 0.f;
}

FLOAT UAuroAudioSubsystem::GetSoundPosition(AActor* Actor, USound* Sound)
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor && R->Sound == Sound)
			return SourceTypeOfKind(R->Kind) ? APSP_rGetEventPlayPosition(R->Handle) : SND_fn_rGetSoundPlayPosition(R->Handle);
	return 0.f;
}

// Works on an actor and a kind, not on one sound. A kind with no route is ignored.
void UAuroAudioSubsystem::ChangeKindVolume(AActor* Actor, BYTE Kind, FLOAT Decibels, FLOAT FadeTime, INT FadeCurve)
{
	if (SNDSourceType* Source = SourceTypeOfKind(Kind))
		APSP_vChangeObjectVolume(reinterpret_cast<intptr_t>(Actor), Source, Decibels, FadeTime, FadeCurve);
	else if (const INT Type = TypeOfKind(Kind); Type >= 0)
		SND_fn_vChangeSoundVolume(reinterpret_cast<SndObject>(Actor), Type, Decibels, FadeTime, FadeCurve);
}

void UAuroAudioSubsystem::SetRequestVolume(AActor* Actor, FLOAT Volume, USound* Sound, UBOOL bFade)
{
	// Zero does not mute: such a request is ignored and the old volume stays.
	if (!Actor || Volume <= 0.f) return;
	// Walks from the back, so the newest of several equal requests decides the kind.
	for (auto It = ActiveSounds.rbegin(); It != ActiveSounds.rend(); ++It)
	{
		const FAuroSoundRecord* R = *It;
		if (R->Actor != Actor || R->Sound != Sound) continue;
		ChangeKindVolume(Actor, R->Kind, PercentToDecibels(Volume), bFade ? REQUEST_VOLUME_FADE : 0.f, 0);
		return;
	}
}

void UAuroAudioSubsystem::SetVolumeLineValue(BYTE Kind, FLOAT Decibels)
{
	// Kind 4 goes to the music line, kinds 0, 1, 2, 6, 8 and 9 to the effects, the others to the
	// ambience. A setting of -40 reaches the line as -10.
	const intptr_t Line = Kind == 4 ? MusicLine : ((Kind <= 2 || Kind == 6 || Kind == 8 || Kind == 9) ? EffectsLine : AmbientLine);
	// The user's scale spans a quarter of the line's range; silence stays silence.
	SND_fn_vSetVolumeLine(Line, Decibels == -96.f ? -96.f : Decibels * 0.25f);
}

FLOAT UAuroAudioSubsystem::GetVolumeLineValue(BYTE Kind)
{
	const intptr_t Line = Kind == 4 ? MusicLine : ((Kind <= 2 || Kind == 6 || Kind == 8 || Kind == 9) ? EffectsLine : AmbientLine);
	// This is the line's own value: the quarter scale applied when setting is not undone.
	return SND_fn_rGetVolumeLine(Line);
}

// Only kinds 2 and 6 count as talk, barks do not. A line still waiting out its delay counts
// already.
UBOOL UAuroAudioSubsystem::IsActorTalking(AActor* Actor) const
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor && (R->Kind == 2 || R->Kind == 6)) return 1;
	for (const FAuroDelayedRequest* D : DelayedRequests)
		if (D->Actor == Actor && (D->Kind == 2 || D->Kind == 6)) return 1;
	return 0;
}

UBOOL UAuroAudioSubsystem::IsOtherActorTalking(AActor* Actor) const
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor != Actor && (R->Kind == 2 || R->Kind == 6)) return 1;
	return 0;
}

UBOOL UAuroAudioSubsystem::IsVoicePlayingOnActor(AActor* Actor) const
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor && IsVoiceKind(R->Kind)) return 1;
	return 0;
}

UBOOL UAuroAudioSubsystem::StopAllVoicesActor(AActor* Actor, UBOOL IncludeBarks)
{
	UBOOL Stopped = 0;
	for (size_t i = 0; i < ActiveSounds.size();)
	{
		const FAuroSoundRecord* R = ActiveSounds[i];
		// Barks are kinds 1 and 9, and they are spared unless asked for.
		const UBOOL Voice = R->Kind == 2 || R->Kind == 6 || (IncludeBarks && (R->Kind == 1 || R->Kind == 9));
		if (R->Actor != Actor || !Voice)
		{
			++i;
			continue;
		}
		StopRecordSound(*R, 0.f, 0);
		RemoveRecord(i);
		Stopped = 1;
	}
	return Stopped;
}

void UAuroAudioSubsystem::ChangeSoundVolume(AActor* Actor, FLOAT Decibels, FLOAT FadeTime, INT FadeCurve)
{
	// The actor's oldest record decides which kind is changed, and the search ends there.
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor == Actor)
		{
			ChangeKindVolume(Actor, R->Kind, Decibels, FadeTime, FadeCurve);
			return;
		}
}

// Only stores the request with its time; nothing is checked or played here. The list owns it, and
// FlushRequests or FreeAllRecords deletes it when it is dropped.
void UAuroAudioSubsystem::AddSoundRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Delay, FLOAT MaskingLevel, INT MaskingPersistent)
{
	FAuroDelayedRequest* D = new FAuroDelayedRequest;
	D->Sound = Sound;
	D->Actor = Actor;
	D->Kind = Kind;
	D->RequestTime = Now();
	D->Delay = Delay;
	D->MaskingLevel = MaskingLevel;
	D->MaskingPersistent = MaskingPersistent;
	DelayedRequests.push_back(D);
}

void UAuroAudioSubsystem::FlushRequests(AActor* Actor)
{
	for (size_t i = 0; i < DelayedRequests.size();)
		if (DelayedRequests[i]->Actor == Actor)
		{
			delete DelayedRequests[i];
			DelayedRequests.erase(DelayedRequests.begin() + static_cast<std::ptrdiff_t>(i));
		}
		else
			++i;
}

void UAuroAudioSubsystem::SetReverbEffect(INT Effect, AActor* Actor)
{
	if (!PlayerController) return;
	// Another player's pawn must not change what this player hears. Requests without an actor
	// pass.
	if (Actor && (Actor->ActorFlags2 & CLASS_BITS_PLAYER) && Actor != PlayerController->Pawn) return;
	// Split screen has one output for its players, so the effect is fixed there whatever was asked
	// for.
	ReverbEffect = bSplitScreen ? 2 : Effect;
	SND_fn_vSetReverbEffect(static_cast<uint32_t>(ReverbEffect));
}

FLOAT UAuroAudioSubsystem::GetNoiseCategoryRadius(BYTE Category)
{
	switch (Category)
	{
	case 1: return 20.f;
	case 2: return 45.f;
	case 3: return 60.f;
	case 4: return 100.f;
	default: return 0.f;
	}
}

void UAuroAudioSubsystem::PausePropagated(UBOOL Pause)
{
	for (SNDSourceType* Source : {PropagatedEffectType, PropagatedVoiceType})
		if (Source && Pause)
			APSP_vPauseAllOfType(Source, 0.f, 0);
		else if (Source)
			APSP_vResumeAllOfType(Source, 0.f, 0);
}

void UAuroAudioSubsystem::PauseAllSounds()
{
	// Pauses are not counted: two calls in a row are undone by one resume.
	if (bAllPaused || !GSoundEngineReady) return;
	PausePropagated(1);
	for (INT Type : {MusicType, DirectEffectType, DirectVoiceType, AmbientType})
		SND_fn_vPauseSoundsOfGroup(Type);
	bAllPaused = 1;
}

void UAuroAudioSubsystem::ResumeAllSounds()
{
	// While the game stays paused, or a long job holds the main thread, the sounds wait for a later update.
	const UGameEngine* Game = Cast<UGameEngine>(GTheEngine);
	// The joinable thread is the sign of the long job. The request is only noted here, and
	// bAllPaused stays as it is.
	if (SoundThread.joinable() || (Game && (Game->GameFlags & GAMEFLAG_Paused)))
	{
		bResumePending = 1;
		return;
	}
	if (!bAllPaused) return;
	PausePropagated(0);
	for (INT Type : {MusicType, DirectEffectType, DirectVoiceType, AmbientType})
		SND_fn_vResumeSoundsOfGroup(Type);
	bAllPaused = 0;
}

// A second pause, with its own flag beside bAllPaused; unlike PauseAllSounds it holds attached
// sounds too.
void UAuroAudioSubsystem::PauseSound()
{
	if (bSoundsPaused || !GSoundEngineReady) return;
	PausePropagated(1);
	for (INT Type : {MusicType, DirectEffectType, DirectVoiceType, AmbientType, AttachedType})
		SND_fn_vPauseSoundsOfGroup(Type);
	bSoundsPaused = 1;
}

void UAuroAudioSubsystem::ResumeSound()
{
	if (!bSoundsPaused) return;
	// If the full pause still holds, just the attached sounds come back, because that pause does
	// not cover them; ResumeAllSounds brings back the others.
	if (!bAllPaused)
	{
		PausePropagated(0);
		for (INT Type : {MusicType, DirectEffectType, DirectVoiceType, AmbientType})
			SND_fn_vResumeSoundsOfGroup(Type);
	}
	SND_fn_vResumeSoundsOfGroup(AttachedType);
	bSoundsPaused = 0;
}

// These single-group calls leave both pause flags alone, so a later general resume also restarts a
// group that was paused here.
void UAuroAudioSubsystem::PauseAmbientSounds() { SND_fn_vPauseSoundsOfGroup(AmbientType); }
void UAuroAudioSubsystem::ResumeAmbientSounds() { SND_fn_vResumeSoundsOfGroup(AmbientType); }
void UAuroAudioSubsystem::PauseAttachedSounds() { SND_fn_vPauseSoundsOfGroup(AttachedType); }
void UAuroAudioSubsystem::ResumeAttachedSounds() { SND_fn_vResumeSoundsOfGroup(AttachedType); }
void UAuroAudioSubsystem::PauseMusic() { SND_fn_vPauseSoundsOfGroup(MusicType); }
void UAuroAudioSubsystem::ResumeMusic() { SND_fn_vResumeSoundsOfGroup(MusicType); }

void UAuroAudioSubsystem::PauseVoices()
{
	// Voices take two routes: kinds 1, 2 and 9 through the propagation module, kind 6 directly.
	// Both have to be held.
	if (PropagatedVoiceType) APSP_vPauseAllOfType(PropagatedVoiceType, 0.f, 0);
	SND_fn_vPauseSoundsOfGroup(DirectVoiceType);
}

void UAuroAudioSubsystem::ResumeVoices()
{
	if (PropagatedVoiceType) APSP_vResumeAllOfType(PropagatedVoiceType, 0.f, 0);
	SND_fn_vResumeSoundsOfGroup(DirectVoiceType);
}

void UAuroAudioSubsystem::StartFadeOut(FLOAT FadeTime)
{
	// A second call during the fade would start it over, so it is ignored until ResetFadeOut.
	if (bFadeOutStarted) return;
	// Nothing more is said: the lines being shown would outlast their voices.
	appPopEveryDialogLine(LevelInfo);
	// From here on PlaySound refuses kind 6, so no new direct voice starts after those playing are
	// stopped below.
	bGameOver = 1;
	bFadeOutStarted = 1;
	StopAllSoundsType(6);
	FreeVolumetricObjects();
	SetTypesVolume(-96.f, FadeTime);
}

void UAuroAudioSubsystem::ResetFadeOut()
{
	bFadeOutStarted = 0;
	bAllPaused = 0;
	// The volume returns at once, with no fade.
	if (GSoundEngineReady) SetTypesVolume(0.f, 0.f);
}
