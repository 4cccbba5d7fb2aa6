// The scene's drawing of rain volumes: each visible volume's sheets built for
// the node's viewer and drawn in the pass that holds its record.
#include "engine/Scene/DynamicActor.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/RainVolume.h"
#include "engine/Scene/SceneNode.h"

void FActorDrawHooks::RenderRain(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	AERainVolume* Volume = Cast<AERainVolume>(Record.Actor);
	if (!Volume || !Args.Node || !Args.RI) return;
	const UViewport* V = Args.Node->Viewport ? Args.Node->Viewport->Viewport : nullptr;
	const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr;
	// The camera's forward axis is the third row of its camera-to-world matrix.
	const FMatrix& C = Args.Node->CameraToWorld;
	const FVector Forward(C.M[2][0], C.M[2][1], C.M[2][2]);
	Volume->RenderRain(Args.RI, Args.Node->ViewOrigin, Forward, Player ? Player->RenderMode : 5, Args.HitTesting);
}
