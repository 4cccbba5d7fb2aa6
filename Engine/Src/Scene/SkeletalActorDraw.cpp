// A mesh actor's record handed to its skeletal instance: the pose of the
// frame is built at the actor's placement, then the instance draws it in the
// viewing player's render mode.
#include "engine/Scene/DynamicActor.h"

#include "engine/Scene/AttachedActors.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/PlayerController.h"
#include "engine/Scene/SceneNode.h"

void FActorDrawHooks::RenderMesh(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	AActor* Actor = Record.Actor;
	if (!Actor || !Actor->Mesh || !Args.Node || !Args.RI) return;
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor));
	if (!Instance) return;
	FLentPlacement Lent(Actor, Instance);
	Instance->GetFrame(Actor, Args.Node);
	const APlayerController* Player =
		Args.Node->Viewport && Args.Node->Viewport->Viewport ? Cast<APlayerController>(Args.Node->Viewport->Viewport->Actor) : nullptr;
	// The record's lights and the ambient of its zones light the character.
	FPrimitiveLightInfo Sets;
	Sets.ListC = Args.PrimitivePointLights();
	const FColor& A = Record.AmbientColour;
	Sets.Ambient = FPlane(A.R / 255.f, A.G / 255.f, A.B / 255.f, A.A / 255.f);
	Instance->Render(Args.Node, Args.RI, Player ? Player->RenderMode : 0, Record.ActorFlags, &Sets, Args.Defer);
}
