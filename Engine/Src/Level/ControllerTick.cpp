// The controllers' ticks: the AI controller's script and sight counter, and
// the player controller's input, "PlayerTick", force feedback and physics.
#include "engine/Level/Controller.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Client/UnViewport.h"
#include "core/Script/ScriptEvents.h"
#include "core/Script/ScriptFrame.h"

IMPLEMENT_CLASS(UForceFeedback)

INT GMovieState = -1;

namespace
{
	// Dormant, resting and unseen for more than 5 seconds: the tick is skipped.
	UBOOL SleepsThisFrame(const AActor* Actor, DOUBLE Now)
	{
		return Actor->HasFlag1(AF1_DormantWhenUnseen) && (Actor->Physics == 0 || Actor->Physics == 4)
			&& Now - Actor->LastRenderTime > 5.0;
	}

	void MarkControllerTicked(AActor* Actor)
	{
		// Takes over the level's current parity to mark the actor as handled in this pass; without
		// a level the bit is cleared.
		AActor::SetBit(Actor->ActorFlags1, AF1_TickParity, Actor->Level && Actor->Level->TickParity);
	}

	FLevelServices* ServicesOf(const AActor* Actor) { return Actor->Level ? Actor->Level->Services : nullptr; }

}

UBOOL AController::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const DOUBLE Now = Level ? Level->TimeSeconds : 0.0;
	// The controller's own dormant flag is enough to skip its tick, while a pawn with that flag
	// must also pass the physics and render time tests.
	if (HasFlag1(AF1_DormantWhenUnseen) || (Pawn && SleepsThisFrame(Pawn, Now)))
	{
		// A skipped controller is marked too, or it would look as if its tick were still due.
		MarkControllerTicked(this);
		return 1;
	}
	MarkControllerTicked(this);
	TickScriptAndPhysics(DeltaSeconds);
	if (TickType == 2)
	{
		// A counter below zero is topped up before the frame is subtracted: from -0.01 with 0.2
		// added and a frame of 0.02 it becomes 0.17. Probing EnemyNotVisible halves the interval.
		if (SightCounter < 0.f) SightCounter += IsProbing(FName(NAME_EnemyNotVisible)) ? 0.1f : 0.2f;
		SightCounter -= DeltaSeconds;
	}
	// Copied after script and physics have run, so SeeTarget tests against the pawn's latest
	// facing.
	if (Pawn) Rotation = Pawn->Rotation;
	return 1;
}

UBOOL APlayerController::Tick(FLOAT DeltaSeconds, INT TickType)
{
	MarkControllerTicked(this);
	if (!ViewTarget) ViewTarget = Pawn ? Pawn : static_cast<AActor*>(this);
	if (IsA(ACamera::StaticClass()) && !(ShowFlags & SHOW_CameraTicks)) return 1;

	if (Player && !PlayerInput) eventInitInputSystem();
	// PlayerInput is tested again because the event above may not have created it.
	if (Player && PlayerInput)
	{
		FLevelServices* Services = ServicesOf(this);
		UViewport* Viewport = Cast<UViewport>(Player);
		// The reset clears the input words; what the frame gathered so far must survive it.
		const INT SavedA = InputAxisA, SavedB = InputAxisB;
		if (Services && Viewport) Services->ReadViewportInput(Viewport, -1.f);
		InputAxisA = SavedA;
		InputAxisB = SavedB;
		if (Services && Viewport) Services->ReadViewportInput(Viewport, DeltaSeconds);
		eventPlayerTick(DeltaSeconds);
		// The axes are cleared only after PlayerTick has had them, so the next frame gathers from
		// zero.
		InputAxisA = 0;
		InputAxisB = 0;
		UpdateForceFeedback(DeltaSeconds);
	}

	appRunStateCode(this, DeltaSeconds);
	UpdateTimers(DeltaSeconds);
	// State code or a timer may have destroyed the controller, which must not go on to physics.
	if (IsPendingDestroy()) return 1;
	if (Physics != 0) PerformPhysics(DeltaSeconds);
	if (TickType == 2)
	{
		if (SightCounter < 0.f) SightCounter += 0.2f;
		SightCounter -= DeltaSeconds;
	}
	return 1;
}

void APlayerController::UpdateForceFeedback(FLOAT DeltaSeconds)
{
	// The Update event reads DeltaTime and writes its strengths into A and B; without a feedback
	// object both stay 0.
	struct { FLOAT DeltaTime; FLOAT A; FLOAT B; } Parms{DeltaSeconds, 0.f, 0.f};
	const UBOOL bFeedback = ForceFeedback && ForceFeedbackAllowed();
	if (bFeedback) appProcessEvent(ForceFeedback, FName(TEXT("Update")), &Parms);
	// Tested after the event, so the feedback object still advances while the output is held back.
	if (HasFlag1(AF1_NoForceFeedback)) return;

	FLevelServices* Services = ServicesOf(this);
	UViewport* Viewport = Cast<UViewport>(Player);
	auto Rumble = [&](FLOAT A, FLOAT B) {
		if (Services && Viewport) Services->Rumble(Viewport, A, B);
	};
	const UBOOL bPaused = LevelInfo && LevelInfo->Pauser != 0;
	if ((bPaused && !(StateFlags & PSF_RumbleWhilePaused)) || GMovieState != -1)
	{
		// Zeros are sent rather than nothing, so a rumble already running is stopped.
		Rumble(0.f, 0.f);
		return;
	}
	// A controller without a pawn rumbles like one whose pawn is alive.
	if (!Pawn || Pawn->Health >= 1)
	{
		Rumble(Parms.A, Parms.B);
		return;
	}
	// A dead pawn's rumble runs out on the values the object gave this frame.
	if (bFeedback)
	{
		ForceFeedback->IntensityA = -1.f;
		ForceFeedback->IntensityB = -1.f;
		Rumble(Parms.A, Parms.B);
	}
	else
		Rumble(0.f, 0.f);
}
