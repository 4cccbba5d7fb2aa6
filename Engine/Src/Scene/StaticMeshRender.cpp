// The static mesh's draw for one actor in one scene pass: streams, section
// set (plain or batched), then the lit, thermal or remote-view way by the
// viewing player's render mode.
#include "engine/Mesh/StaticMesh.h"

#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Scene/StaticMeshDrawCallback.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/DrawLightFacts.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/BasicMaterialState.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"

#include <cmath>

namespace
{
	enum
	{
		// The section flag of sections never batched and drawn with fill mode 0.
		SECTION_Unbatched = 0x100,
		// Pass kinds the draw tells apart.
		PASS_DepthPrePass = 1,
		PASS_Thermal = 5,
		PASS_Glow = 11,
		// Render modes.
		MODE_Plain = 1,
		// The static lighting's light views.
		MODE_Lighting = 6,
		MODE_Thermal = 10,
		MODE_RemoteView = 42,
	};

	UBOOL IsLitMode(INT Mode)
	{
		return Mode == 5 || Mode == 9 || Mode == 37 || Mode == 38;
	}

	UBOOL InDepthPass(const FRenderInterface* RI)
	{
		return RI->RenderMode != 0;
	}

	// A section's material against the interface's pass.
	UBOOL PassesFilter(UMaterial* M, FRenderInterface* RI)
	{
		const UBOOL DepthOk = M->RenderFlag7() || !InDepthPass(RI);
		if (RI->PassMode != PASS_Glow)
		{
			if ((M->RenderFlag4() == (RI->DrawPass == 2) || M->RenderFlag5() == (RI->DrawPass == 1)) && DepthOk) return 1;
		}
		return M->RenderFlag6() && DepthOk;
	}

	// The refusal asks the material with a render interface present.
	UBOOL PassesBatchTest(const FStaticMeshSection& Section, UMaterial* M, FRenderInterface* RI)
	{
		return M && M->IsRenderable() && !(Section.SectionFlags & SECTION_Unbatched) && M->RenderFlag7() && M->RenderFlag3()
			&& !M->QueryTargetFlag(RI);
	}

}

void FStaticMeshSectionCallback::Draw(FRenderInterface* RI)
{
	RI->DrawIndexedPrimitive(Section->IsStrip ? PT_TriangleStrip : PT_TriangleList, Section->FirstIndex, Section->NumPrimitives,
		Section->MinVertexIndex, Section->MaxVertexIndex);
}

void UStaticMesh::Render(FDynamicActor* Record, const FActorDrawArgs& Args, UBOOL ForcePlain, UBOOL Skip)
{
	if (Skip || !Resident || !Record || !Record->Actor || !Args.RI) return;
	AActor* Actor = Record->Actor;
	FRenderInterface* RI = Args.RI;
	Actor->PreRender();

	const FVector Scale = Actor->DrawScale3D * Actor->DrawScale;
	const UBOOL Mirrored = Scale.X * Scale.Y * Scale.Z < 0.f;
	RI->SetTransform(TT_World, Record->LocalToWorld, std::fabs(Scale.X), Mirrored ? -1.f : 1.f);

	FStaticMeshLightInfo LightInfo;
	FDeviceVertexStream* Streams[2] = {&VertexStream, nullptr};
	INT StreamCount = 1;
	UBOOL InstanceColors = 0;
	FRawIndexBuffer* Indices = &IndexBuffer;
	TArray<FStaticMeshSection>* Sections = &Materials;
	// A map is used only when it names every section and each of its entries is one.
	const TArray<INT>* Map = nullptr;
	if (BatchesBuilt && SectionBatchMap.Num() == Materials.Num())
	{
		Map = &SectionBatchMap;
		for (INT i = 0; i < SectionBatchMap.Num(); ++i)
			if (!Materials.IsValidIndex(SectionBatchMap(i))) Map = nullptr;
	}
	UBOOL Batched = 0;

	if (!InDepthPass(RI) && RI->PassMode != PASS_DepthPrePass)
	{
		if (HasVertexColors && ColorStream && ColorStream->GetSize() > 0)
		{
			Streams[StreamCount++] = ColorStream;
		}
		else if (UStaticMeshInstance* Instance = Actor->GetStaticMeshInstance())
		{
			const INT VertexCount = VertexStream.Vertices.Num() ? VertexStream.Vertices.Num() : VertexStream.StreamedCount;
			if (Instance->ColorStream.ColorCount() == VertexCount && VertexCount > 0)
			{
				Streams[StreamCount++] = &Instance->ColorStream;
				InstanceColors = 1;
			}
		}
	}
	else if (BatchesBuilt && BatchedSections.Num())
	{
		UBOOL AllPass = 1;
		for (INT i = 0; i < Materials.Num() && AllPass; ++i)
			if (Materials(i).Batchable && !PassesBatchTest(Materials(i), FDynamicActor::SectionMaterial(Actor, this, i), RI)) AllPass = 0;
		if (AllPass)
		{
			BatchedSections(0).Material = appMeshBatchMaterial();
			Sections = &BatchedSections;
			Indices = &BatchedIndexBuffer;
			Map = nullptr;
			Batched = 1;
		}
	}
	RI->SetVertexStreams(Streams, StreamCount, Indices, 0);

	APlayerController* Player = appSceneViewingPlayer(Args.Node);
	INT Mode = Player ? Player->RenderMode : 0;
	// A light view no player looks through (the content tool's) keeps its mode on the node's viewport.
	if (!Player && FSceneVisit::ViewModeOf(Args.Node) == MODE_Lighting) Mode = MODE_Lighting;
	if (ForcePlain || Actor->HasFlag2(AF2_AlwaysPlainRender)) Mode = MODE_Plain;
	const INT FillMode = Actor->HasFlag4(AF4_AltFillMode) ? 2 : 1;

	// The material of the section drawn at i, and the section itself.
	auto SectionAt = [&](INT i, FStaticMeshSection*& Section) -> UMaterial*
	{
		const INT k = Map ? (*Map)(i) : i;
		Section = &(*Sections)(k);
		INT SkinIndex = k;
		if (Batched) SkinIndex = BatchSourceSections.Num() == BatchedSections.Num() ? BatchSourceSections(k) : -1;
		UMaterial* Skin = SkinIndex >= 0 ? Actor->GetSkin(SkinIndex) : nullptr;
		return Skin ? Skin : Section->Material;
	};
	auto MakeCallback = [&](FStaticMeshSection* Section)
	{
		FStaticMeshSectionCallback Callback(StreamCount, &LightInfo, Section, InstanceColors);
		Callback.FillMode = (Section->SectionFlags & SECTION_Unbatched) ? 0 : FillMode;
		Callback.RenderGroup = Actor->RenderGroup;
		return Callback;
	};

	// The projections cast onto the actor fall on what the colour pass draws of it, never into depth,
	// shadow or glow passes, and an expired one no longer shows.
	const UBOOL Projected = Actor->Projectors.Num() > 0 && !InDepthPass(RI) && RI->PassMode == 0;
	const DOUBLE Now = Projected ? appFrameSeconds() : 0.0;
	auto ThrowProjections = [&](FStaticMeshSectionCallback& Callback)
	{
		if (!Projected) return;
		for (UProjectorRenderInfo* Projector : Actor->Projectors)
			if (Projector && Projector->IsShownAt(Now)) RI->DrawProjector(Projector, &Callback);
	};

	if (IsLitMode(Mode))
	{
		if (!InDepthPass(RI) && RI->PassMode != PASS_DepthPrePass)
		{
			LightInfo.ShadowInAlpha = (Record->ActorFlags & DAF_ShadowDepthDrawn) != 0;
			if (Args.ShadowLights.HasLightSets())
			{
				FPrimitiveLightInfo Sets;
				Args.ShadowLights.FillLightSets(Sets);
				LightInfo.Gather(Sets, Record->LocalToWorld);
			}
			LightInfo.BeyondFog = appIsBeyondFog(RI, Args.Node, Player, Record->BoundingSphere);
			LightInfo.ReceiveShadows = !Actor->HasFlag3(AF3_NoShadowReceive);
			LightInfo.CastShadows = !Actor->HasFlag3(AF3_NoShadowCast);
			if (!(Record->ActorFlags & DAF_Queued))
				if (const AZoneInfo* Zone = appActorZone(Actor))
					LightInfo.Ambient = appHSVToPlane(Zone->AmbientHue, Zone->AmbientSaturation, Zone->AmbientBrightness);
			if (Actor->HasLightingOverride()) LightInfo.LightingOverride = Actor->GetLightingOverride();
			LightInfo.BrightnessScale = Actor->GetBrightnessScale();
			LightInfo.AmbientScale = Actor->GetAmbientScale();
		}
		if (RI->RenderMode == 2) Record->ActorFlags |= DAF_ShadowDepthDrawn;
		Record->ActorFlags |= DAF_SkipDepthPrePass;

		for (INT i = 0; i < Sections->Num(); ++i)
		{
			FStaticMeshSection* Section = nullptr;
			UMaterial* Material = SectionAt(i, Section);
			FStaticMeshSectionCallback Callback = MakeCallback(Section);
			if (!Material || !Material->IsRenderable())
			{
				// A constant colour has no pass of its own but draws lit as the basic material would.
				FBasicMaterialInputs Inputs;
				if (Material && !InDepthPass(RI) && RI->PassMode != PASS_DepthPrePass && Material->GetBasicMaterialInputs(Inputs))
					RI->RenderBasicMaterial(Material, &Callback);
				else
					RI->RenderBasicMaterialPass(&Callback, Material);
				ThrowProjections(Callback);
				continue;
			}
			if ((InDepthPass(RI) && Material->RenderFlag7()) || (RI->PassMode == PASS_DepthPrePass && Material->RenderFlag3()))
			{
				UGHX_depth_material* Depth = appMeshDepthMaterial();
				Depth->OriginalMaterial = Material;
				Material = Depth;
			}
			if (!PassesFilter(Material, RI)) continue;
			if (RI->RenderMode == 1 && !Actor->HasFlag4(AF4_DrawInShadowPass)) continue;
			Material->SetOnRenderInterface(RI, &Callback);
			ThrowProjections(Callback);
		}
	}
	else if (Mode == MODE_Lighting)
	{
		// Only coverage counts: the plain pass, the one drawing the lighting interface keeps.
		for (INT i = 0; i < Sections->Num(); ++i)
		{
			FStaticMeshSection* Section = nullptr;
			SectionAt(i, Section);
			FStaticMeshSectionCallback Callback = MakeCallback(Section);
			RI->RenderBasicMaterialPass(&Callback, nullptr);
		}
	}
	else if (Mode == MODE_Thermal)
	{
		UGHX_thermalvision_material* Thermal = appMeshThermalMaterial();
		const FLOAT H = Actor->ThermalHeat;
		Thermal->SetThermalValue(Actor->HasFlag4(AF4_ThermalWarm) ? H : -H);
		Thermal->SetThermalPair(0, 0);
		if (RI->PassMode == PASS_Thermal) Thermal->SetThermalValue2(Actor->HeatIntensity);
		for (INT i = 0; i < Sections->Num(); ++i)
		{
			FStaticMeshSection* Section = nullptr;
			UMaterial* Material = SectionAt(i, Section);
			FStaticMeshSectionCallback Callback = MakeCallback(Section);
			Thermal->WrappedMaterial = Material;
			// The thermal pass colours by what the section's material names as its colour source.
			Thermal->ColorSource = Material ? Material->ColorSource : nullptr;
			Thermal->SetOnRenderInterface(RI, &Callback);
		}
	}
	else if (Mode == MODE_RemoteView)
	{
		for (INT i = 0; i < Sections->Num(); ++i)
		{
			FStaticMeshSection* Section = nullptr;
			UMaterial* Material = SectionAt(i, Section);
			if (!Material || !Material->IsRenderable()) continue;
			FStaticMeshSectionCallback Callback = MakeCallback(Section);
			RI->DrawOverrideMaterial(&Callback, Cast<UTexture>(Material), Actor->LevelInfo, Actor->HeatIntensity, Actor->GetMode42Flag() ? 1 : 0,
				Actor->GetMode42Byte() / 255.f);
		}
	}

	Actor->PostRender();
}
