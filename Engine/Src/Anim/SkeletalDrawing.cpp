// The skeletal instance's draw: per section, its bone matrices and then its
// material's passes (or the plain pass) in the lit render modes, the shared
// thermal material wrapping it in the thermal view, and the interface's blend
// in the remote view.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Render/Material.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/BasicMaterialState.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"

#include "core/Base/CoreGlobals.h"

namespace
{
	// Material-list entry flag: the section is drawn from both sides.
	constexpr DWORD MESHMAT_TwoSided = 0x100;
	// The lit draw's record keeps the lights its sections receive.
	constexpr INT SKELETAL_PASS_KIND = 2;

	// Draws one section's primitives out of the mesh's shared stream.
	struct FSkelSectionCallback : FMaterialPassCallback
	{
		const FSkinSection& Section;

		FSkelSectionCallback(const FSkinSection& InSection, const FPrimitiveLightInfo* Lights)
			: FMaterialPassCallback(SKELETAL_PASS_KIND), Section(InSection)
		{
			PassData = Lights;
		}
		void Draw(FRenderInterface* RI) override
		{
			RI->DrawIndexedPrimitive(Section.bStrip ? PT_TriangleStrip : PT_TriangleList, Section.FirstIndex, Section.PrimitiveCount,
				Section.MinWedge, Section.MaxWedge);
		}
	};

	// Whether the material draws in the interface's current pass.
	UBOOL PassesPassTest(FRenderInterface* RI, UMaterial* M)
	{
		UBOOL Passes = RI->PassMode == 11 ? M->RenderFlag6()
			: (M->RenderFlag4() == (RI->StateWord1 == 2)) || (M->RenderFlag5() == (RI->StateWord1 == 1));
		if (Passes && RI->RenderMode != 0) Passes = M->RenderFlag7();
		return Passes;
	}

	// The skinning matrices of one draw; emptied after it, its storage kept.
	TArray<FCoords> GSkinningFrames;

	FMeshOwnerDrawValues OwnerDrawValues(UObject* Owner)
	{
		FMeshOwnerDrawValues Values;
		if (Owner && appGetMeshActorLink().DrawValues) appGetMeshActorLink().DrawValues(Owner, Values);
		return Values;
	}
}

UMaterial* USkeletalMeshInstance::GetMaterial(INT Index, UObject* InActor)
{
	const FMeshActorLink& Link = appGetMeshActorLink();
	if (InActor && Link.Skin)
		if (UMaterial* Skin = Link.Skin(InActor, Index)) return Skin;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	return SkelMesh && Index >= 0 && Index < SkelMesh->Materials.Num() ? SkelMesh->Materials(Index) : nullptr;
}

UMaterial* USkeletalMeshInstance::SectionMaterial(USkeletalMesh* M, const FSkinSection& Section, FMaterialPassCallback& Callback)
{
	const FLodMaterialSlot* Entry = Section.MaterialIndex < M->MeshMaterials.Num() ? &M->MeshMaterials(Section.MaterialIndex) : nullptr;
	if (Entry && (Entry->Words[0] & MESHMAT_TwoSided)) Callback.CullMode = 0;
	return GetMaterial(Entry ? static_cast<INT>(Entry->Words[1]) : Section.MaterialIndex, Actor);
}

void USkeletalMeshInstance::Render(FSceneNode* N, FRenderInterface* RI, INT ViewerMode, DWORD& RecordFlags, const FPrimitiveLightInfo* LightSets, UBOOL bDefer)
{
	USkeletalMesh* M = Cast<USkeletalMesh>(Mesh);
	if (!M || !RI || !N) return;
	// First draw: a record per section.
	if (SectionIndexBuffers.Num() == 0 && M->Sections.Num() > 0)
	{
		SectionIndexBuffers.Add(M->Sections.Num());
		LodState = -1000;
	}
	const UBOOL StandardView = (N->Viewport && N->Viewport->StandardView) || LodWords[0] != 0;
	// In the game the scene's walk of attached actors built the frame already.
	if (GIsEditor) GetFrame(Actor, N, nullptr, 0, LodState);
	if (bDefer) return;

	ComputeSkinningFrames(M, GSkinningFrames);
	RI->SetTransform(TT_World, appFrameMatrix(MeshToWorld), 1.f, 1.f);
	FDeviceVertexStream* Stream = &M->SkinStream;
	RI->SetVertexStreams(&Stream, 1, &M->SkinIndices, 0);
	FPrimitiveLightInfo Lights;

	// Outside the standard views (the editor's special modes) the character
	// draws nothing here, as in mode 1: the standard view is the game's own,
	// in which the viewer's render mode decides.
	const INT RenderMode = StandardView ? ViewerMode : 1;
	const FMeshOwnerDrawValues Owner = OwnerDrawValues(Actor);
	const UBOOL Lit = RenderMode == SKMODE_Lit || RenderMode == SKMODE_LitB || RenderMode == SKMODE_LitC || RenderMode == SKMODE_LitD;
	if (Lit)
	{
		Lights.ShadowInAlpha = (RecordFlags & SKDRAW_ShadowDepthDrawn) != 0;
		if (RI->RenderMode == 0 && RI->PassMode != 1 && RI->PassMode != 11 && LightSets)
		{
			Lights.Gather(*LightSets, appFrameMatrix(MeshToWorld));
			Lights.Ambient = LightSets->Ambient;
			Lights.BeyondFog = LightSets->BeyondFog;
			Lights.Flag52 = LightSets->Flag52;
			Lights.Flag55 = LightSets->Flag55;
			Lights.Fade = LightSets->Fade;
			Lights.Opacity = LightSets->Opacity;
		}
		if (RI->RenderMode == 2) RecordFlags |= SKDRAW_ShadowDepthDrawn;
		RecordFlags |= SKDRAW_SkipDepthPrePass;
		// The projections cast onto the owner fall on what the colour pass draws of each section, skinned
		// by the section's bones as it is; never into depth, shadow or glow passes, and an ended one not at all.
		const UBOOL Projected = Owner.Projectors && Owner.Projectors->Num() > 0 && RI->RenderMode == 0 && RI->PassMode == 0;
		const DOUBLE Now = Projected ? appFrameSeconds() : 0.0;
		auto ThrowProjections = [&](FSkelSectionCallback& Callback)
		{
			if (!Projected) return;
			for (UProjectorRenderInfo* Projector : *Owner.Projectors)
				if (Projector && Projector->IsShownAt(Now)) RI->DrawProjector(Projector, &Callback);
		};
		for (INT s = 0; s < M->Sections.Num(); ++s)
		{
			const FSkinSection& Section = M->Sections(s);
			FSkelSectionCallback Callback(Section, &Lights);
			UMaterial* Material = SectionMaterial(M, Section, Callback);
			if (!Material || !Material->IsRenderable())
			{
				SetSectionBoneMatrices(RI, M, s, GSkinningFrames);
				// A constant colour has no pass of its own but draws lit as the basic material would.
				FBasicMaterialInputs Inputs;
				if (Material && Material->GetBasicMaterialInputs(Inputs))
					RI->RenderBasicMaterial(Material, &Callback);
				else
					RI->RenderBasicMaterialPass(&Callback, nullptr);
				ThrowProjections(Callback);
				continue;
			}
			// The exclusive (shadow-depth) passes and the depth pre-pass draw
			// such sections through the shared depth material wrapping them.
			UMaterial* Draw = Material;
			if ((RI->RenderMode != 0 && Material->RenderFlag7()) || (RI->PassMode == 1 && Material->RenderFlag3()))
			{
				UGHX_depth_material* Depth = appMeshDepthMaterial();
				Depth->OriginalMaterial = Material;
				Draw = Depth;
			}
			if (RI->RenderMode == 1 && Owner.bSkipShadowDepth) continue;
			if (!PassesPassTest(RI, Draw)) continue;
			SetSectionBoneMatrices(RI, M, s, GSkinningFrames);
			Draw->SetOnRenderInterface(RI, &Callback);
			ThrowProjections(Callback);
		}
	}
	else if (RenderMode == SKMODE_Thermal)
	{
		UGHX_thermalvision_material* Thermal = appMeshThermalMaterial();
		const FLOAT Heat = Owner.Heat + Owner.ZoneHeat;
		Thermal->SetThermalValue(Owner.bWarm ? Heat : -Heat);
		Thermal->SetThermalPair(Owner.ThermalPair[0], Owner.ThermalPair[1]);
		for (INT s = 0; s < M->Sections.Num(); ++s)
		{
			const FSkinSection& Section = M->Sections(s);
			FSkelSectionCallback Callback(Section, &Lights);
			UMaterial* Material = SectionMaterial(M, Section, Callback);
			SetSectionBoneMatrices(RI, M, s, GSkinningFrames);
			if (!Material || !Material->IsRenderable())
			{
				RI->RenderBasicMaterialPass(&Callback, nullptr);
				continue;
			}
			if (!PassesPassTest(RI, Material)) continue;
			Thermal->WrappedMaterial = Material;
			Thermal->ColorSource = Material->ColorSource;
			Thermal->SetOnRenderInterface(RI, &Callback);
		}
	}
	else if (RenderMode == SKMODE_RemoteView)
	{
		for (INT s = 0; s < M->Sections.Num(); ++s)
		{
			const FSkinSection& Section = M->Sections(s);
			FSkelSectionCallback Callback(Section, &Lights);
			UMaterial* Material = SectionMaterial(M, Section, Callback);
			if (!Material || !Material->IsRenderable()) continue;
			SetSectionBoneMatrices(RI, M, s, GSkinningFrames);
			// The blend reads texture flags: a material that is no texture gives it none.
			RI->DrawOverrideMaterial(&Callback, Cast<UTexture>(Material), Owner.ViewBlendHolder, Owner.ViewBlendValue, Owner.ViewBlendFlag ? 1 : 0,
				Owner.ViewBlendByte * 0.003921569f);
		}
	}
	GSkinningFrames.Empty(GSkinningFrames.Num());
}
