// The noise an actor makes for the AI pawns to hear: who judges it, who may
// hear it, and how far it carries through the audio's attenuation.
#include "engine/Level/Actor.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"

namespace
{
	// The noise types whose loudness the level's noise setting moves.
	UBOOL IsAdjustedNoise(BYTE Type) { return Type == 59 || Type == 87 || Type == 91 || Type == 108; }
	constexpr BYTE NoiseJudgedByMaker = 118;
	constexpr BYTE NoiseUnattenuated = 77;
	constexpr FLOAT NoiseAdjustStep = 200.f;

	UAudioSubsystem* CurrentAudio() { return GTheEngine ? GTheEngine->Audio : nullptr; }
	UBOOL SyncSessionActive() { return GTheEngine && GTheEngine->IsSyncSessionActive(); }
	AController* ControllerOf(AActor* A)
	{
		APawn* Pawn = A && A->IsPawnActor() ? static_cast<APawn*>(A) : nullptr;
		return Pawn ? Pawn->Controller : nullptr;
	}
}

void AActor::MakeNoise(FLOAT Loudness, BYTE NoiseType, const FVector& NoiseLocation, AActor* NoiseMaker, const FVector& Extra,
	INT Extra2, UBOOL bFromScript)
{
	UAudioSubsystem* Audio = CurrentAudio();
	if (bFromScript && SyncSessionActive() && Audio && IsPawnActor())
	{
		Audio->QueueNoise(this, Loudness, NoiseType, NoiseLocation, NoiseMaker, Extra, Extra2);
		return;
	}
	if (Loudness == 0.f) return;
	if (!NoiseMaker) NoiseMaker = this;
	if (IsAdjustedNoise(NoiseType) && LevelInfo)
	{
		if (LevelInfo->NoiseAdjust == 1) Loudness += NoiseAdjustStep;
		else if (LevelInfo->NoiseAdjust == 3) Loudness -= NoiseAdjustStep;
	}
	// A player's noise is his only while he keeps under his noise limit.
	AActor* Judged = NoiseType == NoiseJudgedByMaker ? this : (NoiseMaker->IsPlayerPawn() ? NoiseMaker : nullptr);
	AController* JudgedController = ControllerOf(Judged);
	if (Judged && (!JudgedController || JudgedController->NoiseLevel > JudgedController->NoiseLimit)) return;
	if (!Level) return;
	const UBOOL bAudibilityGate = NoiseMaker->IsPlayerPawn() || NoiseType == NoiseJudgedByMaker;
	// The level's controllers in the order of its actor list.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* C = Cast<AController>(Level->Actors(i));
		APawn* P = C ? C->Pawn : nullptr;
		if (!P || !P->HasFlag2(AF2_IsAIPawn) || P == NoiseMaker || P->IsDeaf()) continue;
		if (bAudibilityGate && Audio && JudgedController && Audio->GetNoiseAudibility(P) > JudgedController->NoiseLimit
			&& !SyncSessionActive())
			continue;
		FLOAT Distance = (P->Location - NoiseLocation).Size();
		const FLOAT Radius = C->GetHearingRadius();
		if (!(Radius + Loudness > Distance)) continue;
		const FLOAT Factor = NoiseType == NoiseUnattenuated || !Audio ? 1.f : Audio->GetNoiseAttenuation(NoiseLocation, P, Distance);
		if (Factor * Loudness + Radius > Distance) C->HearNoise(NoiseMaker, NoiseType, NoiseLocation, Extra, Extra2, Factor);
	}
}
