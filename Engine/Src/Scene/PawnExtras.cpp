#include "engine/Scene/PawnExtras.h"

#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Material.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"

namespace
{
	// Texture coordinates at 2048 a repeat, as every particle quad keeps them.
	constexpr FLOAT MarkerTextureUnits = 2048.f;
	constexpr INT MarkerDrawPass = 2;
}

void appDrawPawnMarkers(const TArray<FPawnMarker>& Markers, FLevelSceneNode* Node, FRenderInterface* RI)
{
	if (!RI || !Node) return;
	// The markers stand in view space: the view's inverse as the world matrix brings them back.
	RI->SetTransform(TT_World, Node->CameraToWorld, 1.f, 1.f);
	// They are translucent particles over the pawn just drawn: their material passes take them in the translucent draw.
	const INT SavedDrawPass = RI->DrawPass;
	RI->DrawPass = MarkerDrawPass;
	for (INT i = 0; i < Markers.Num(); ++i)
	{
		const FPawnMarker& M = Markers(i);
		UMaterial* Material = Cast<UMaterial>(M.Material);
		if (!Material) continue;
		EParticleDraw How = appChooseParticleDraw(Material, RI, Node);
		if (How == PDRAW_None) continue;
		// Only the plain layout is filled here: a material asking for tangents draws its plain pass.
		if (How == PDRAW_Material && Material->RenderFlag8()) How = PDRAW_Plain;
		const FVector R(M.Size, 0.f, 0.f), U(0.f, M.Size, 0.f);
		const FVector Corner[4] = {M.Point - U - R, M.Point - U + R, M.Point + U - R, M.Point + U + R};
		const FLOAT UV[4][2] = {{M.U0, M.V1}, {M.U1, M.V1}, {M.U0, M.V0}, {M.U1, M.V0}};
		FSpriteVertex Vertices[4];
		for (INT c = 0; c < 4; ++c)
		{
			Vertices[c].Position = Corner[c];
			Vertices[c].Color = FColor(255, 255, 255, 255);
			Vertices[c].U = appParticleTextureUnits(UV[c][0] * MarkerTextureUnits);
			Vertices[c].V = appParticleTextureUnits(UV[c][1] * MarkerTextureUnits);
		}
		TSpriteVertexStream<FSpriteVertex> Stream;
		Stream.Data = Vertices;
		Stream.Count = 4;
		FSpriteIndexBuffer Indices;
		Indices.Quads = 1;
		FSpriteDrawCall Call(SPRITEFMT_Plain);
		Call.FirstIndex = RI->SetDynamicStream(&Stream, &Indices, 1);
		Call.ParticleCount = 1;
		appIssueParticleDraw(How, Material, RI, &Call);
	}
	RI->DrawPass = SavedDrawPass;
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
}

INT appRenderPawnExtras(FDynamicActor& Record, FLevelSceneNode* Node, FRenderInterface* RI, UBOOL HitTesting)
{
	APawn* Pawn = Cast<APawn>(Record.Actor);
	APlayerController* Player = Pawn ? Cast<APlayerController>(Pawn->Controller) : nullptr;
	if (!Player || !Node || !RI || HitTesting || RI->PassMode != 0) return 0;
	const INT ViewMode = Node->Viewport ? Node->Viewport->ViewMode : 0;
	if (ViewMode == PawnExtrasSkippedModeA || ViewMode == PawnExtrasSkippedModeB) return 0;
	FPawnExtrasContext Context;
	Context.WorldToView = Node->WorldToCamera;
	Player->RenderPawnExtras(Node, Context, 0);
	appDrawPawnMarkers(Context.Markers, Node, RI);
	return Context.Markers.Num();
}
