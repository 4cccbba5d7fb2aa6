/*
 * Turns an actor into a draw record and draws it. The constructor works out the matrix, world
 * bounds, material flags and ambient colour; Render does not compute them again, but combines them
 * with the lights its caller hands in and picks the drawing routine by the actor's DrawType. Mesh,
 * emitter and rain drawing go through hooks behind one global pointer. The constructor asks the
 * same hooks for matrices, bounds and materials, so replacements must be installed before records
 * are built, not just before they are drawn.
 */
#include "engine/Scene/DynamicActor.h"

#include "engine/Scene/HitProxies.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Scene/PawnExtras.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/World/Model.h"
#include "engine/World/Primitive.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
	// The player's show flags that draw the overlay mesh.
	constexpr DWORD OverlayShowFlags = 0x8000002;
	// The pass kind of the depth pre-pass.
	constexpr INT DepthPrePass = 1;

	FActorDrawHooks GDefaultDrawHooks;
	// This pointer is never null, since setting null brings the default hooks back, and callers
	// use it without a test. It does not own its target, so installed hooks must outlive their
	// use.
	FActorDrawHooks* GDrawHooks = &GDefaultDrawHooks;

	FLOAT AxisLength(const FMatrix& M, INT Row)
	{
		return std::sqrt(M.M[Row][0] * M.M[Row][0] + M.M[Row][1] * M.M[Row][1] + M.M[Row][2] * M.M[Row][2]);
	}

	UBOOL IsSimpleBitmap(UMaterial* Material)
	{
		FSimpleBitmapFlags Flags;
		return Material->GetSimpleBitmap(Flags) != nullptr;
	}

	// Zone z's ambient; zones the model has no record or actor for light with
	// the level information's ambient.
	FPlane ZoneAmbient(AActor* Actor, UModel* Model, INT Zone)
	{
		AActor* ZoneActor = nullptr;
		if (Model && Zone >= 0 && Zone < Model->Zones.Num()) ZoneActor = Model->Zones(Zone).ZoneActor;
		if (!ZoneActor) ZoneActor = Actor->LevelInfo;
		const AZoneInfo* Info = Cast<AZoneInfo>(ZoneActor);
		// Level information that is not a zone info adds black instead of failing.
		if (!Info) return FPlane(0.f, 0.f, 0.f, 0.f);
		return appHSVToPlane(Info->AmbientHue, Info->AmbientSaturation, Info->AmbientBrightness);
	}
}

FMatrix FActorDrawHooks::MeshToWorld(AActor* Actor)
{
	return Actor->GetLocalToWorldMatrix();
}

FActorDrawHooks* appActorDrawHooks()
{
	return GDrawHooks;
}

void appSetActorDrawHooks(FActorDrawHooks* Hooks)
{
	GDrawHooks = Hooks ? Hooks : &GDefaultDrawHooks;
}

// A null source list clears its target, so sets reused from an earlier draw keep no stale lights.
void FShadowLightLists::FillLightSets(FPrimitiveLightInfo& Sets) const
{
	const auto Copy = [](std::vector<FSceneLight*>& To, const FSceneLightList* From) {
		if (From)
			To = *From;
		else
			To.clear();
	};
	Copy(Sets.ProjectedLights, SpotNear);
	Copy(Sets.SecondProjectedLights, SpotFar);
	Copy(Sets.ListC, PointNear);
	Copy(Sets.SecondPointLights, PointFar);
}

FSphere appTransformSphere(const FSphere& Sphere, const FMatrix& M)
{
	// The largest axis scale is used so that the sphere still encloses a mesh scaled unevenly:
	// radius 10 under scales 1, 2 and 3 becomes 30.
	const FLOAT Scale = std::max(AxisLength(M, 0), std::max(AxisLength(M, 1), AxisLength(M, 2)));
	return FSphere(M.TransformFVector(Sphere.Center), Sphere.W * Scale);
}

// The actor's own skin wins over the mesh's material. The result can be null, so callers have to
// test it.
UMaterial* FDynamicActor::SectionMaterial(AActor* Actor, UStaticMesh* Mesh, INT Section)
{
	if (UMaterial* Skin = Actor->GetSkin(Section)) return Skin;
	return Mesh->Materials.IsValidIndex(Section) ? Mesh->Materials(Section).Material : nullptr;
}

// Averages the ambient of the zones the actor's leaves lie in, then adds the actor's glow. Red
// values of 0.2 and 0.4 average to 0.3, and an AmbientGlow of 51 adds 0.2, giving 0.5. With no
// zone gathered, the glow alone remains.
FColor FDynamicActor::ComputeAmbient(AActor* Actor)
{
	UModel* Model = Actor->Level ? Actor->Level->Model : nullptr;
	// The visibility row names a zone record of the model; one it does not hold limits nothing.
	const FZoneMask* Row = nullptr;
	// A VisibilityRow of 0 also leaves Row null, and then no zone is filtered out.
	if (Actor->VisibilityRow && Model && Actor->VisibilityRow < Model->Zones.Num()) Row = &Model->Zones(Actor->VisibilityRow).Visibility;

	INT Zones[MAX_AMBIENT_ZONES];
	INT Count = 0;
	const TArray<INT>& Leaves = Actor->Leaves;
	// Stopping at MAX_AMBIENT_ZONES keeps the writes inside the fixed array; leaves after that
	// point have no influence.
	for (INT i = 0; i < Leaves.Num() && Count < MAX_AMBIENT_ZONES; ++i)
	{
		const INT Leaf = Leaves(i);
		if (!Model || Leaf < 0 || Leaf >= Model->Leaves.Num()) continue;
		const INT Zone = Model->Leaves(Leaf).Zone;
		// Zones past the 128 of a mask are never in a visibility row.
		if (Row && !Row->Contains(Zone)) continue;
		if (Zone != -1 && std::find(Zones, Zones + Count, Zone) != Zones + Count) continue;
		Zones[Count++] = Zone;
	}

	FPlane Sum(0.f, 0.f, 0.f, 0.f);
	for (INT i = 0; i < Count; ++i)
	{
		const FPlane P = ZoneAmbient(Actor, Model, Zones[i]);
		Sum.X += P.X;
		Sum.Y += P.Y;
		Sum.Z += P.Z;
	}
	if (Count)
	{
		Sum.X /= Count;
		Sum.Y /= Count;
		Sum.Z /= Count;
	}
	const FLOAT Glow = Actor->AmbientGlow * 0.003921569f;
	return FColor::FromPlane(FPlane(Sum.X + Glow, Sum.Y + Glow, Sum.Z + Glow, 0.f));
}

// InActor must not be null, as it is read straight away.
FDynamicActor::FDynamicActor(AActor* InActor)
	: Actor(InActor)
{
	ActorFlags &= ~(DAF_LitByFilterLight | DAF_Queued | DAF_SkipDepthPrePass | DAF_ShadowDepthDrawn);

	const UBOOL IsMeshActor = Actor->DrawType == ADT_Mesh && Actor->Mesh;
	LocalToWorld = IsMeshActor ? GDrawHooks->MeshToWorld(Actor) : Actor->GetLocalToWorldMatrix();
	LocalToWorldDeterminant = LocalToWorld.Determinant();

	FBox EmitterBox;
	// The hook's box is taken as it is, without LocalToWorld, unlike the primitive's bounds below.
	// An emitter for which the hook reports no box falls through to its primitive.
	if (Actor->DrawType == ADT_Emitter && GDrawHooks->EmitterBounds(Actor, EmitterBox))
	{
		BoundingBox = EmitterBox;
		const FVector Corners[2] = {EmitterBox.Min, EmitterBox.Max};
		BoundingSphere = FSphere(Corners, 2);
	}
	else if (UPrimitive* Primitive = Actor->GetPrimitive())
	{
		BoundingBox = Primitive->GetRenderBoundingBox(Actor).TransformBy(LocalToWorld);
		BoundingSphere = appTransformSphere(Primitive->GetRenderBoundingSphere(Actor), LocalToWorld);
	}

	// The flag starts set and one material that is no simple bitmap clears it, so an actor without
	// materials keeps it.
	ActorFlags |= DAF_SimpleBitmaps;
	HasSpecular = 0;
	if (Actor->DrawType == ADT_StaticMesh && Actor->StaticMesh)
	{
		UStaticMesh* Mesh = Actor->StaticMesh;
		// This loop cannot stop at the first complex material, because a later one may still turn
		// HasSpecular on. The mesh loop below looks for one fact and can break.
		for (INT i = 0; i < Mesh->Materials.Num(); ++i)
		{
			UMaterial* Material = SectionMaterial(Actor, Mesh, i);
			if (!Material) continue;
			if (const UShader* Shader = Cast<UShader>(Material); Shader && Shader->Specular) HasSpecular = 1;
			if (!IsSimpleBitmap(Material)) ActorFlags &= ~DAF_SimpleBitmaps;
		}
	}
	else if (IsMeshActor)
	{
		TArray<UMaterial*> Materials;
		GDrawHooks->MeshMaterials(Actor, Materials);
		for (INT i = 0; i < Materials.Num(); ++i)
		{
			if (Materials(i) && !IsSimpleBitmap(Materials(i)))
			{
				ActorFlags &= ~DAF_SimpleBitmaps;
				break;
			}
		}
	}

	AmbientColour = ComputeAmbient(Actor);
}

void FDynamicActor::Render(FLevelSceneNode* Node, const FSceneLightList* VertexLights, const FShadowLightLists& ShadowLights,
	const FSceneLightList* HaloLights, FRenderInterface* RI, INT Flag, FDynamicActorList* TranslucentActors, UBOOL HitTesting,
	UBOOL Defer)
{
	if (!Actor || !Node || !RI) return;
	if (!appPassesHiddenRule(Actor, *Node)) return;

	UBOOL FadeSet = 0;
	if (Actor->FadeDistance > 0.f)
	{
		FActorFade Fade = RI->ActorFade;
		// The distance runs from the eye to the sphere's surface and is negative inside it. With
		// FadeDistance 1000, an eye 1200 from the centre of a sphere of radius 100 is 1100 away,
		// so both fade values become -1. At 900 from the centre the limit is 1000, and a
		// FadeFactor of 0.5 gives a scaled value of 500.
		const FLOAT Distance = (Node->ViewOrigin - BoundingSphere.Center).Size() - BoundingSphere.W;
		Fade.FadeScaled = Actor->FadeFactor * Actor->FadeDistance;
		if (Actor->FadeDistance < Distance)
		{
			Fade.FadeScaled = -1.f;
			Fade.FadeLimit = -1.f;
		}
		else
		{
			Fade.FadeLimit = Actor->FadeDistance;
		}
		// The fade belongs to the render interface, not to the actor, so it must be put back after
		// drawing or the next actor would inherit it.
		RI->SavedActorFade = RI->ActorFade;
		RI->ActorFade = Fade;
		FadeSet = 1;
	}

	{
		// The hit scope pops itself when the drawing is done.
		std::optional<FActorHitScope> Hit;
		if (HitTesting && Node->Viewport) Hit.emplace(Node->Viewport->Viewport, Actor);
		// The time is stamped in every pass that gets this far, the depth pre-pass included.
		if (Actor->LevelInfo) Actor->LastRenderTime = Actor->LevelInfo->LevelTime;

		FActorDrawArgs Args;
		Args.Node = Node;
		Args.VertexLights = VertexLights;
		Args.ShadowLights = ShadowLights;
		Args.HaloLights = HaloLights;
		Args.RI = RI;
		Args.Flag = Flag;
		Args.TranslucentActors = TranslucentActors;
		Args.HitTesting = HitTesting;
		Args.Defer = Defer;

		switch (Actor->DrawType)
		{
		case ADT_RainVolume:
			if (Actor->IsRainVolume()) GDrawHooks->RenderRain(*this, Args);
			break;
		case ADT_StaticMesh:
			if (Actor->StaticMesh) Actor->StaticMesh->Render(this, Args, 0, Defer);
			break;
		case ADT_Mesh:
			if (Actor->Mesh)
			{
				GDrawHooks->RenderMesh(*this, Args);
				appRenderPawnExtras(*this, Node, RI, HitTesting);
			}
			break;
		case ADT_Emitter:
			GDrawHooks->RenderEmitter(*this, Args);
			break;
		case ADT_Brush:
			// Brushes draw with the level.
			break;
		default:
			// Ropes and soft bodies build and draw their own meshes.
			if (UPrimitive* Primitive = Actor->GetPrimitive()) Primitive->RenderForActor(*this, Args);
			break;
		}

		// The overlay is a second mesh drawn with the same arguments, and it leaves no trace in
		// the depth pre-pass.
		if (Actor->DrawType == ADT_StaticMesh && Actor->OverlayStaticMesh && RI->PassMode != DepthPrePass)
		{
			const APlayerController* Player = appSceneViewingPlayer(Node);
			if (Player && (Player->ShowFlags & OverlayShowFlags)) Actor->OverlayStaticMesh->Render(this, Args, 1, Defer);
		}
	}

	if (FadeSet) RI->ActorFade = RI->SavedActorFade;
}

// Returns null when the node has no viewport or its actor is not a player controller, so callers
// must test the result.
APlayerController* appSceneViewingPlayer(const FLevelSceneNode* Node)
{
	if (!Node || !Node->Viewport || !Node->Viewport->Viewport) return nullptr;
	return Cast<APlayerController>(Node->Viewport->Viewport->Actor);
}

INT appSceneViewMode(const FLevelSceneNode* Node)
{
	const APlayerController* Player = appSceneViewingPlayer(Node);
	return Player ? Player->RenderMode : 0;
}

void appSelfDrawnMeshLights(const FDynamicActor& Record, const FActorDrawArgs& Args, FPrimitiveLightInfo& Out)
{
	Args.ShadowLights.FillLightSets(Out);
	if (Args.VertexLights) Out.ListC = *Args.VertexLights;
	const FColor& A = Record.AmbientColour;
	// Colour bytes become fractions: 51 turns into 0.2 and 255 into 1.
	Out.Ambient = FPlane(A.R / 255.f, A.G / 255.f, A.B / 255.f, A.A / 255.f);
}
