// A character talking: the jaw opening and closing at random while its voice
// plays, with small head turns, until the sound ends, three seconds pass in a
// lock-step session, or there is no audio at all.
#include "game/Pawns/EAIPawn.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"

namespace
{
	// Lock-step peers do not share the jaw's random source: their talk ends by time alone.
	constexpr FLOAT LockStepTalkTime = 3.f;

	FGameFlowEngine* FlowEngine() { return GEngineGameFlow ? GEngineGameFlow->GetEngine() : nullptr; }
}

void AEPawn::StartTalking(USound* Sound)
{
	// The player's character talks only where the level asks for it, and no level does yet.
	if (HasPlayerFlag()) return;
	BeginTalking(Sound);
}

void AEPawn::BeginTalking(USound* Sound)
{
	// A voice with lip-sync data moves the mouth by its own track instead.
	if (!Sound || Sound->HasLipSync) return;
	ProceduralFlags |= static_cast<INT>(PPF_Talking);
	TalkSound = Sound;
	MouthTimer = TalkTime = 0.f;
	PawnFlagsB &= ~PAFB_MouthOpen;
}

void AEPawn::StopTalking()
{
	TalkSound = nullptr;
	MouthTimer = TalkTime = 0.f;
	PawnFlagsB &= ~PAFB_MouthOpen;
	ProceduralFlags &= ~static_cast<INT>(PPF_Talking);
}

void AEAIPawn::StartTalking(USound* Sound)
{
	BeginTalking(Sound);
}

UBOOL AEPawn::IsBoneTurnIdle(FName Bone)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	const INT Index = SkelMesh ? SkelMesh->FindBone(Bone) : -1;
	if (!Instance) return 0;
	for (INT i = 0; i < Instance->BoneControllersB.Num(); ++i)
	{
		const FBoneFadeController& C = Instance->BoneControllersB(i);
		if (C.Bone == Index) return !C.bRotationEnabled && C.RotationWeight <= 0.f;
	}
	return 1;
}

void AEPawn::TickTalking(FLOAT D)
{
	TalkTime += D;
	FGameFlowEngine* Engine = FlowEngine();
	const UBOOL bLockStep = Engine && Engine->IsLockStepSessionRunning();
	if (!Engine || !Engine->GetFlowAudio())
		StopTalking();
	else if (bLockStep)
	{
		if (TalkTime > LockStepTalkTime) StopTalking();
	}
	else if (!TalkSound)
		StopTalking();
	else
	{
		// The audio layer tells no more than a voice's length: the talk ends with it once known.
		const FLOAT Length = TalkSound->GetDuration();
		if (Length >= 0.f && TalkTime >= Length) StopTalking();
	}
	if (!(ProceduralFlags & static_cast<INT>(PPF_Talking))) return;
	MouthTimer -= D;
	if (MouthTimer >= 0.f) return;
	PawnFlagsB ^= PAFB_MouthOpen;
	const UBOOL bOpen = (PawnFlagsB & PAFB_MouthOpen) != 0;
	MouthTimer = bOpen ? (appFrandLocal() + 1.f) * 0.15f : appFrandLocal() * 0.15f + 0.05f;
	if (bOpen)
	{
		const FLOAT Open = appFrandLocal();
		const FLOAT Rate = appFrandLocal() * 3.f + 5.f;
		SetBoneRotation(FName(TEXT("BF Jaw")), FRotator(0, 0, appTruncToInt(Open * 500.f - 1000.f)), Rate, Rate, 1.f);
	}
	const FName Head(TEXT("B Head"));
	if (!bLockStep && appFrandLocal() > 0.5f && IsBoneTurnIdle(Head))
	{
		const FLOAT Yaw = appFrandLocal(), Roll = appFrandLocal();
		const FLOAT Rate = (appFrandLocal() + 1.f) * 3.f;
		SetBoneRotation(Head, FRotator(0, appTruncToInt(Yaw * 3000.f - 1500.f), appTruncToInt(Roll * 3000.f - 1500.f)), Rate, Rate, 0.f);
	}
}
