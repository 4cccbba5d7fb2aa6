// A character's spoken line with lip-sync data: the pawn keeps one player for
// the line it speaks, replaced by the next line and freed with the pawn.
#include "game/Pawns/EPawn.h"

#include "engine/Anim/LipSyncPlayer.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Mesh/SkeletalMesh.h"

namespace
{
	UAudioSubsystem* FlowAudio()
	{
		FGameFlowEngine* Engine = GEngineGameFlow ? GEngineGameFlow->GetEngine() : nullptr;
		return Engine ? Engine->GetFlowAudio() : nullptr;
	}
}

void AEPawn::StartLipSync(USound* Sound, INT Mode)
{
	if (Sound && Sound->HasLipSync) BeginLipSync(Sound, Mode);
}

void AEPawn::BeginLipSync(USound* Sound, INT Mode)
{
	delete LipSync;
	LipSync = new FLipSyncPlayer;
	LipSync->Init(Sound, this, static_cast<BYTE>(Mode));
	LipSync->Start();
	TickLipSync(0.f);
}

void AEPawn::TickLipSync(FLOAT D)
{
	if (LipSync && Cast<USkeletalMesh>(Mesh)) LipSync->Tick(D, FlowAudio());
}

void AEPawn::Destroy()
{
	delete LipSync;
	LipSync = nullptr;
	APawn::Destroy();
}
