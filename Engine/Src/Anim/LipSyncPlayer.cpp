#include "engine/Anim/LipSyncPlayer.h"

#include "core/Base/OutputDevice.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"
#include "engine/Mesh/SkeletalMesh.h"

INT FLipSyncPlayer::FaceBoneCount() const
{
	const USkeletalMesh* Mesh = Pawn ? Cast<USkeletalMesh>(Pawn->Mesh) : nullptr;
	return Mesh ? Mesh->PoseTable.BoneCount : 0;
}

void FLipSyncPlayer::Init(USound* InSound, AActor* InPawn, BYTE PlayFlag)
{
	*this = FLipSyncPlayer();
	Sound = InSound;
	Pawn = InPawn;
	bPlayFlag = PlayFlag;
	const INT Bones = FaceBoneCount();
	if (Bones > MAX_BONES && GLog)
		GLog->Logf(TEXT("LIPSYNCH WARNING: Your LBP has more bones than the current limit. Increase MAX_BONES in elipsynch. Current bones==%d, MAX_BONES==%d"),
			Bones, static_cast<INT>(MAX_BONES));
}

void FLipSyncPlayer::Start() { bActive = 1; }

void FLipSyncPlayer::Stop()
{
	bActive = bAudioStarted = 0;
	Elapsed = AudioTime = 0.f;
}

void FLipSyncPlayer::PlayLine(UAudioSubsystem* Audio)
{
	if (Audio && Sound && Audio->PlaySound(Pawn, Sound, bPlayFlag)) bAudioStarted = 1;
}

void FLipSyncPlayer::Tick(FLOAT DeltaSeconds, UAudioSubsystem* Audio)
{
	(void)DeltaSeconds;
	if (!bActive) return;
	// The sounds of this game carry no track yet (only the name of its file), so every line is
	// spoken with the face still: the sound plays and the player rests.
	Stop();
	PlayLine(Audio);
}
