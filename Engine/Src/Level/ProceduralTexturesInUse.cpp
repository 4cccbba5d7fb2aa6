/*
 * Records a procedural texture in the level information of the viewport's actor, once however
 * often it is noted, and does nothing when a link is missing.
 */
#include "engine/Render/ProceduralTexture.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

void appNoteProceduralTextureInUse(UViewport* Viewport, UProceduralTexture* Texture)
{
	if (!Viewport || !Texture) return;
	AActor* Actor = Cast<AActor>(Viewport->Actor);
	ALevelInfo* Info = Actor && Actor->Level ? Actor->Level->GetLevelInfo() : nullptr;
	if (Info) Info->ProceduralTextures.AddUniqueItem(Texture);
}
