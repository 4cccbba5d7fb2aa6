// Fix-ups after a level or a save game was read: the actors' level pointers,
// their render data, the zone lists and masks, and the restore steps of
// actors that keep state outside the stored form.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Streamer.h"
#include "engine/Level/SaveGameMode.h"
#include "core/Object/UnObjectTable.h"

void ULevel::PostLoad()
{
	ULevelBase::PostLoad();
	UObject* Outer = GetOuter();
	for (TObjectIterator<AActor> It; It; ++It)
	{
		AActor* Actor = *It;
		if (Actor->GetOuter() != Outer) continue;
		// A player carried over from the previous level keeps the level it plays in.
		APlayerController* Player = Cast<APlayerController>(Actor);
		if (Player && (Player->ShowFlags & SHOW_KeepLevelOnLoad)) continue;
		Actor->Level = this;
	}
	if (!GSaveGameSerialize)
		for (INT i = 0; i < Actors.Num(); ++i)
			if (AActor* Actor = Actors(i)) Actor->ResetRenderData();
	// Streaming waits until play switches it on again; until then the
	// textures and meshes the package brought are used.
	if (ALevelInfo* Info = GetLevelInfo())
		if (UStreamer* Holder = Cast<UStreamer>(Info->Streamers))
		{
			Holder->AttachLevel(this);
			Holder->Disable();
		}
	CollectTerrains();
	CollectOceans();
	CollectRainVolumes();
	BuildZoneMasks(0, 0, 0);
}

void ULevel::PostLoadGame()
{
	for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
		if (AActor* Actor = Actors(i))
		{
			Actor->PostLoadGame();
			if (AEOceanWaterInfo* Water = Cast<AEOceanWaterInfo>(Actor)) Water->ResetWaterState();
		}
}
