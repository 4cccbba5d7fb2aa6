// The per-frame update: the propagation period, delayed requests, the
// listener and sources handed to the sound engine, distance emitters and the
// reaping of finished sounds.
#include "audio/AuroAudioSubsystem.h"
#include "audio/EMusic.h"

#include "core/Base/CoreGlobals.h"
#include "core/Math/Coords.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Audio/VoiceEndLink.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "sound/SndEvent.h"
#include "sound/SndPlay.h"
#include "sound/SndPropagation.h"
#include "sound/SndSound3D.h"

#include <algorithm>

namespace
{
	constexpr float METRES_PER_UNIT = 0.01f;
	// The view mode in which the player hears from his controller itself.
	constexpr INT VIEWMODE_FROM_CONTROLLER = 2;
	// Frame times the propagation period is chosen by (15 and 20 frames a second).
	constexpr FLOAT SLOW_FRAME = 0.066666f, MEDIUM_FRAME = 0.05f;
	// The engine's frame count from which the whole update runs.
	constexpr QWORD FIRST_UPDATED_FRAME = 5;
	// How long an ended line's record waits for the partner's answer (seconds).
	constexpr DOUBLE PARTNER_ANSWER_WAIT = 10.0;

	void ToMetres(float* Out, const FVector& V)
	{
		Out[0] = V.X * METRES_PER_UNIT, Out[1] = V.Y * METRES_PER_UNIT, Out[2] = V.Z * METRES_PER_UNIT;
	}
	void Flat(float* Out, FVector V)
	{
		V.Z = 0.f;
		const FLOAT Size = V.Size();
		if (Size > 1e-6f) V = V / Size;
		Out[0] = V.X, Out[1] = V.Y, Out[2] = V.Z;
	}
	// A roll-off distance as the sound engine takes it: -1 for none.
	float RollOffDistance(FLOAT Units, FLOAT Scale) { return (Units == -1.f || Units == 0.f) ? -1.f : Units * METRES_PER_UNIT * Scale; }
}

FSoundSourcePlace appSoundSourcePlace(AActor* Actor)
{
	FSoundSourcePlace Place;
	if (!Actor) return Place;
	ToMetres(Place.Position, Actor->Location);
	ToMetres(Place.Velocity, Actor->Velocity);
	if (Actor->SoundInnerRadius != -1.f && Actor->SoundInnerRadius != 0.f)
	{
		const FLOAT Scale = (Actor->ActorFlags1 & AF1_SoundRadiusActivation) ? Actor->SoundScale : 1.f;
		Place.HasRollOff = true;
		Place.RollOff[0] = RollOffDistance(Actor->SoundInnerRadius, Scale);
		Place.RollOff[1] = RollOffDistance(Actor->SoundSecondRadius, Scale);
		Place.RollOff[2] = RollOffDistance(Actor->SoundOuterRadius, Actor->SoundScale);
		Place.RollOff[3] = RollOffDistance(Actor->SoundThirdRadius, Scale);
	}
	return Place;
}

FSoundListenerPlace appSoundListenerPlace(APlayerController* Controller, UBOOL GameOver, UBOOL Cinematic)
{
	FSoundListenerPlace Place;
	if (!Controller) return Place;
	AActor* View = Controller->ViewObject && !Controller->ViewObject->IsPendingDelete() ? Controller->ViewObject : nullptr;
	APawn* Pawn = Controller->Pawn && !Controller->Pawn->IsPendingDelete() ? Controller->Pawn : nullptr;
	FVector At = Controller->Location;
	if (View && (Controller->ViewObjectFlags & 0x1) && !GameOver && !View->Location.IsZero())
		At = View->Location;
	else if (Cinematic && Pawn)
		At = Pawn->Location;
	else if (Controller->ViewMode != VIEWMODE_FROM_CONTROLLER && Pawn)
		At = Controller->Location + (Pawn->Location - Controller->Location) * 0.95f;
	ToMetres(Place.Position, At);
	// A cut-scene's camera goes where it likes: the player hears the way his pawn faces.
	const FRotator Facing = Cinematic && Pawn ? Pawn->Rotation : Controller->Rotation;
	const FCoords Axes = FCoords(FVector(0.f, 0.f, 0.f)) / Facing;
	Flat(Place.Front, Axes.XAxis);
	Flat(Place.Top, Axes.YAxis);
	return Place;
}

FSoundListenerPlace UAuroAudioSubsystem::MicrophonePlace() const
{
	// In the editor and in split screen the microphone stays at the origin facing +X.
	if (GIsEditor || bSplitScreen || !PlayerController) return FSoundListenerPlace();
	const UBOOL Cinematic = LevelInfo && LevelInfo->CinematicCamera && (LevelInfo->CinematicCameraFlags & 0x1);
	return appSoundListenerPlace(PlayerController, bGameOver, Cinematic);
}

FLOAT UAuroAudioSubsystem::ChooseUpdatePeriod(FLOAT DeltaSeconds, UBOOL SyncSession)
{
	if (DeltaSeconds == SLOW_FRAME) return SyncSession ? 0.99f : 0.5f;
	if (DeltaSeconds >= MEDIUM_FRAME && DeltaSeconds < SLOW_FRAME) return SyncSession ? 0.5f : 0.33333f;
	return SyncSession ? 0.33333f : 0.25f;
}

UBOOL UAuroAudioSubsystem::PropagationHearing(const FSoundListenerPlace& Listener, float* XY, SNDZone** Zone)
{
	XY[0] = Listener.Position[0], XY[1] = Listener.Position[1];
	*Zone = nullptr;
	if (!PlayerController) return 0;
	AActor* Hearer = PlayerController->Pawn ? static_cast<AActor*>(PlayerController->Pawn) : PlayerController;
	// The editor's microphone stays at the origin: paths are heard from its camera.
	UViewport* V = GIsEditor ? GetViewport() : nullptr;
	if (AActor* Camera = V ? Cast<AActor>(V->Actor) : nullptr)
	{
		Hearer = Camera;
		XY[0] = Hearer->Location.X * METRES_PER_UNIT, XY[1] = Hearer->Location.Y * METRES_PER_UNIT;
	}
	*Zone = GetPropagationZone(Hearer->Region.Zone ? Hearer->Region.Zone : static_cast<AActor*>(LevelInfo), Hearer);
	return 1;
}

FSoundSourcePlace UAuroAudioSubsystem::HeardPlace(AActor* Actor, BYTE Kind)
{
	FSoundSourcePlace Place = appSoundSourcePlace(Actor);
	FillSwitches(Actor, Place);
	// A propagated source tells the module its acoustic zone; the module finds its
	// path. Split screen gives the listener no zone, so the sources have none
	// either and are heard straight.
	if (SourceTypeOfKind(Kind) && !ZoneMap.empty() && !bSplitScreen)
		Place.Zone = GetPropagationZone(Actor->Region.Zone ? Actor->Region.Zone : static_cast<AActor*>(LevelInfo), Actor);
	if (bSplitScreen)
	{
		const FVector Mapped = MapToNearestListener(FVector(Place.Position[0], Place.Position[1], Place.Position[2]) * 100.f);
		ToMetres(Place.Position, Mapped);
	}
	return Place;
}

void UAuroAudioSubsystem::RefreshSources()
{
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->Actor && !R->ActorDeleted && !R->Actor->IsPendingDelete())
			Sources.Set(reinterpret_cast<SndObject>(R->Actor), HeardPlace(R->Actor, R->Kind));
		else if (R->Actor && R->ActorDeleted)
			ForgetSwitches(R->Actor);
	RefreshAmbientSwitches();
	RefreshListener();
}

void UAuroAudioSubsystem::RefreshListener()
{
	// In split screen the microphone stays at the origin facing +X; the sources come to it.
	FSoundListenerPlace Listener = MicrophonePlace();
	// Split screen gives the propagation module no listener: it hears at the origin in no zone.
	if (!bSplitScreen) PropagationHearing(Listener, Listener.Floor, &Listener.Zone);
	Sources.SetListener(Listener);
}

void UAuroAudioSubsystem::Update(FLOAT DeltaSeconds)
{
	if (SoundThread.joinable() || !GSoundEngineReady) return;
	Clock += DeltaSeconds;
	// A level's first frames only keep the sound engine going: its actors
	// have not all begun play yet.
	if (!GIsEditor && (GFrameCounter < FIRST_UPDATED_FRAME || IsRenderDeviceHolding()))
	{
		SND_fn_vSynchroSound();
		if (GetViewport()) Recorder.Advance(DeltaSeconds);
		return;
	}
	UGameEngine* Game = Cast<UGameEngine>(GTheEngine);
	bSyncSession = GetViewport() && PlayerController && Game && Game->IsSyncSessionActive();
	UpdatePeriod = ChooseUpdatePeriod(DeltaSeconds, bSyncSession);
	APSP_rSetUpdateRate(1.f / UpdatePeriod);
	// Due delayed requests, freed whatever the answer.
	for (size_t i = 0; i < DelayedRequests.size();)
	{
		FAuroDelayedRequest* D = DelayedRequests[i];
		if (D->Delay < Clock - D->RequestTime)
		{
			DelayedRequests.erase(DelayedRequests.begin() + static_cast<std::ptrdiff_t>(i));
			PlaySound(D->Actor, D->Sound, D->Kind, 0.f, 0, D->MaskingLevel, D->MaskingPersistent);
			delete D;
		}
		else
			++i;
	}
	UpdateDynamicOccluders();
	if (!GIsEditor)
	{
		if (bSplitScreen) ComputeListenerPositions();
		UpdateDistanceEmitters();
		UpdateVolumetricObjects();
		CheckAnimLinkedSounds();
		PruneOcclusionCache();
	}
	if (bIdlePending)
	{
		bIdlePending = 0;
		if (AEMusic* Music = appLevelMusicActor(LevelInfo)) Music->GotoState(FName(TEXT("Idle")));
	}
	if (GetViewport())
	{
		RefreshSources();
		// Propagated plays whose first path came in start now, heard in this frame's synchronisation.
		if (PlayerController && PlayerController->Level) APSP_vUpdate();
		SND_fn_vSynchroSound();
		Recorder.Advance(DeltaSeconds);
	}
	ReapFinishedSounds();
	ReapDeletedActors();
	if (!GIsEditor)
	{
		UpdateMaskingLevels();
		DuckOwnSounds();
	}
	if (bResumePending)
	{
		bResumePending = 0;
		ResumeAllSounds();
	}
}

UBOOL UAuroAudioSubsystem::IsRenderDeviceHolding()
{
	UViewport* V = GetViewport();
	URenderDevice* Device = V && V->RenderDevice ? V->RenderDevice : (GTheEngine ? GTheEngine->RenderDevice : nullptr);
	return Device && Device->FrameHoldCountdown != -1;
}

UBOOL UAuroAudioSubsystem::IsAudibleToPlayers(AActor* Actor)
{
	if (!Actor || !PlayerController) return 1;
	// With two players either may hear it; otherwise the bound player alone.
	std::vector<APawn*> Pawns;
	if (bSplitScreen || bSyncSession)
	{
		for (APlayerController* C : LevelPlayers())
			if (C->Pawn) Pawns.push_back(C->Pawn);
	}
	else if (PlayerController->Pawn)
		Pawns.push_back(PlayerController->Pawn);
	if (Actor->SoundOuterRadius > 0.f && !Pawns.empty())
	{
		const FLOAT Reach = 1.1f * Actor->SoundScale * Actor->SoundOuterRadius;
		if (std::none_of(Pawns.begin(), Pawns.end(), [&](APawn* P) { return (Actor->Location - P->Location).SizeSquared() <= Reach * Reach; }))
			return 0;
	}
	if ((Actor->ActorFlags4 & AF4_SoundZoneBound) && !Pawns.empty())
	{
		const size_t First = std::min<size_t>(Pawns.size(), 2);
		if (std::none_of(Pawns.begin(), Pawns.begin() + static_cast<std::ptrdiff_t>(First),
				[&](APawn* P) { return Actor->Region.ZoneNumber == P->Region.ZoneNumber; }))
			return 0;
	}
	return 1;
}

void UAuroAudioSubsystem::UpdateDynamicOccluders()
{
	for (FAuroDynamicOccluder& D : DynamicOccluders)
	{
		if (!D.ZoneResolved && !D.Removed)
		{
			D.Zone = GetPropagationZone(D.Actor->Region.Zone ? D.Actor->Region.Zone : static_cast<AActor*>(LevelInfo), D.Actor);
			D.ZoneResolved = 1;
		}
		if (D.Zone) APSP_vSetDynamicOpeningState(D.Zone, D.OccluderId, D.Removed ? 0.f : D.Actor->GetOpenness());
	}
}

void UAuroAudioSubsystem::UpdateDistanceEmitters()
{
	// While the player's game is paused the emitters keep what they play.
	if (!PlayerController || (PlayerController->StateFlags & PSF_Paused)) return;
	// The first player's listening point, and the second player's pawn (the first again when alone).
	const FSoundListenerPlace Listener = appSoundListenerPlace(PlayerController);
	const FVector First(Listener.Position[0] * 100.f, Listener.Position[1] * 100.f, Listener.Position[2] * 100.f);
	FVector Second = First;
	if (bSplitScreen || bSyncSession)
	{
		const std::vector<APlayerController*> Players = LevelPlayers();
		if (Players.size() > 1 && Players[1]->Pawn) Second = Players[1]->Pawn->Location;
	}
	for (size_t i = 0; i < DistanceEmitters.size(); ++i)
	{
		AActor* A = DistanceEmitters[i];
		if (!A || A->IsPendingDelete()) continue;
		const FLOAT Scale = (A->ActorFlags4 & AF4_SoundScaledRadii) ? A->SoundScale : 1.f;
		const FLOAT Activation = A->SoundActivationRadius * Scale, Deactivation = A->SoundDeactivationRadius * Scale;
		const FLOAT Nearest = std::min((A->Location - First).SizeSquared(), (A->Location - Second).SizeSquared());
		const UBOOL SwitchedOff = (A->ActorFlags2 & AF2_SoundDevice) && A->IsDeviceSwitchedOff();
		if (A->ActorFlags1 & AF1_SoundRadiusActivation)
		{
			if (A->ActorFlags1 & AF1_SoundRadiusActive)
			{
				if (!IsAudibleToPlayers(A) || (Deactivation > 0.f && Nearest > Deactivation * Deactivation)) A->ActorFlags1 &= ~AF1_SoundRadiusActive;
			}
			else if (IsAudibleToPlayers(A) && (Activation <= 0.f || Nearest <= Activation * Activation) && !SwitchedOff)
				A->ActorFlags1 |= AF1_SoundRadiusActive;
		}
		const UBOOL Within = Activation <= 0.f || Nearest <= Activation * Activation;
		if (Within || (A->ActorFlags4 & AF4_SoundZoneBound))
		{
			if (!(A->ActorFlags1 & AF1_SoundPlaying) && !SwitchedOff)
			{
				const UBOOL Scaled = (A->ActorFlags4 & AF4_SoundScaledRadii) != 0;
				if (PlaySound(A, A->StartSound, 0, 0.f, 0, Scaled ? GetNoiseCategoryRadius(A->NoiseCategory) : 0.f, Scaled))
					A->ActorFlags1 |= AF1_SoundPlaying;
			}
			continue;
		}
		if (Deactivation > 0.f && Nearest <= Deactivation * Deactivation) continue;
		if (A->ActorFlags1 & AF1_SoundPlaying)
		{
			StopSound(A, A->StartSound, 0.f, 0);
			PlaySound(A, A->StopSound, 0, 0.f, 0, 0.f, 0);
			A->ActorFlags1 &= ~AF1_SoundPlaying;
		}
	}
}

// The sound engine has no looping voice yet and plays a looping sample once:
// until it has one, a loop that ended is asked for again here, which leaves
// a gap of at most one frame at each turn.
static UBOOL IsEndlessLoop(const USound* Sound)
{
	const SndEvent* Event = Sound ? static_cast<const SndEvent*>(Sound->EventHandle) : nullptr;
	return Event && Event->Resource && SND_fn_lGetResLoopMode(Event->Resource) == SND_C_LOOP_ENDLESS;
}

static UBOOL IsTheme(const USound* Sound)
{
	const SndEvent* Event = Sound ? static_cast<const SndEvent*>(Sound->EventHandle) : nullptr;
	return Event && Event->Resource && Event->Resource->Type == TYPE_THEME;
}

// The themes an actor asks for in one kind share one theme channel, where the
// later one takes over at a part's end: the earlier one ended by giving way,
// and asking for it again would take the channel back.
static UBOOL GaveWayToLaterTheme(const std::vector<FAuroSoundRecord*>& Records, size_t Index)
{
	const FAuroSoundRecord* R = Records[Index];
	if (!IsTheme(R->Sound)) return 0;
	for (size_t j = Index + 1; j < Records.size(); ++j)
		if (Records[j]->Actor == R->Actor && Records[j]->Kind == R->Kind && IsTheme(Records[j]->Sound)) return 1;
	return 0;
}

void UAuroAudioSubsystem::ReapFinishedSounds()
{
	for (size_t i = 0; i < ActiveSounds.size();)
	{
		FAuroSoundRecord* R = ActiveSounds[i];
		ApplyLaserMic(*R);
		if (IsRecordPlaying(*R))
		{
			++i;
			continue;
		}
		if (!R->Pending && IsEndlessLoop(R->Sound) && !GaveWayToLaterTheme(ActiveSounds, i))
		{
			R->Handle = SendRequest(R->Actor, R->Sound, R->Kind, 0.f, 0);
			if (R->Handle != -1)
			{
				++i;
				continue;
			}
		}
		if (bSyncSession && (R->Kind == 2 || R->Kind == 6 || R->Kind == 9))
		{
			// The partner numbers its lines as this machine does: the record
			// stands until its answer, or until it is clearly not coming.
			if (R->EndTime < 0.0) R->EndTime = Now();
			if (!R->Reported)
			{
				const FVoiceEndLink* Link = appVoiceEndLink();
				R->Reported = !Link || !Link->ReportVoiceEnded || Link->ReportVoiceEnded(R->Sequence);
			}
			if (Now() - R->EndTime < PARTNER_ANSWER_WAIT)
			{
				++i;
				continue;
			}
		}
		RemoveRecord(i);
	}
}

void UAuroAudioSubsystem::ReapDeletedActors()
{
	for (size_t i = 0; i < DeletedActors.size();)
	{
		AActor* A = DeletedActors[i];
		const bool StillHeard = std::any_of(ActiveSounds.begin(), ActiveSounds.end(),
			[A](const FAuroSoundRecord* R) { return R->Actor == A && R->ActorDeleted; });
		if (StillHeard)
		{
			++i;
			continue;
		}
		Sources.Remove(reinterpret_cast<SndObject>(A));
		DeletedActors.erase(DeletedActors.begin() + static_cast<std::ptrdiff_t>(i));
	}
}
