#include "engine/Scene/ReflectionViews.h"

#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/ReflectionGroups.h"
#include "engine/Render/RenderInterface.h"
#include "engine/World/Model.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"

namespace
{
	// A view's groups are its own, so the mirrors a reflection leaves out are told by their section's record.
	const void* SectionKey(const FSceneVisit& Visit, INT Section)
	{
		return Visit.Model && Section >= 0 && Section < Visit.Model->Surfaces.Num() ? &Visit.Model->Surfaces(Section) : nullptr;
	}

	// The player's view mode while the mirrors are marked and finished: the section drawer draws only their material then.
	constexpr INT MirrorPhaseMode = 36;

	APlayerController* MirrorViewPlayer(const FLevelSceneNode* Node)
	{
		const UViewport* V = Node && Node->Viewport ? Node->Viewport->Viewport : nullptr;
		return V ? Cast<APlayerController>(V->Actor) : nullptr;
	}

	UBOOL IsLitGameView(INT Mode) { return Mode == 5 || Mode == 11 || Mode == 12 || Mode == 37; }

	// The mirror's plane, turned to face the eye: the side the mirror shows is the eye's.
	UBOOL MirrorPlane(const FSceneVisit& Visit, const FSectionGroup& Group, FPlane& Out)
	{
		const UModel* Model = Visit.Model;
		if (!Model || Group.Section < 0 || Group.Section >= Model->Surfaces.Num()) return 0;
		FPlane P = Model->Surfaces(Group.Section).Plane;
		if (FVector(P.X, P.Y, P.Z).SizeSquared() < 0.5f)
		{
			const INT N = Group.Nodes ? Group.Nodes->Node : INDEX_NONE;
			if (N < 0 || N >= Model->Nodes.Num()) return 0;
			P = Model->Nodes(N).Plane;
			if (FVector(P.X, P.Y, P.Z).SizeSquared() < 0.5f) return 0;
		}
		if (Visit.Node && P.PlaneDot(Visit.Node->ViewOrigin) < 0.f) P = P.Flip();
		Out = P;
		return 1;
	}
}

UMaterial* appMirrorMaterial(const FSceneVisit& Visit, INT Section)
{
	const UModel* Model = Visit.Model;
	if (!Model || Section < 0 || Section >= Model->Surfaces.Num()) return nullptr;
	UMaterial* M = Model->Surfaces(Section).Material;
	return M && M->IsA(UGHX_reflection_material::StaticClass()) ? M : nullptr;
}

INT appReflectiveSectionRule(FSceneVisit& Visit, FRenderInterface* RI, FSectionGroup& Group)
{
	FReflectionGroups* Mirrors = Visit.Reflections;
	const FLevelSceneNode* Node = Visit.Node;
	if (!Mirrors || !Node || !RI || !appMirrorMaterial(Visit, Group.Section)) return MIRROR_Draw;
	const INT Mode = Visit.LightViewMode();
	if (Node->IsMirrored())
		return Mirrors->IsOfCurrentReflection(1, 1, Mode, RI->RenderMode, SectionKey(Visit, Group.Section)) ? MIRROR_OfCurrentReflection : MIRROR_Draw;
	// Only the frame's own view draws reflections: a mirror registered in a derived view would never be drawn.
	if (Node->Parent || !IsLitGameView(Mode) || RI->RenderMode != 0 || RI->PassMode == PASSMODE_DepthPrePass) return MIRROR_Draw;
	FPlane Plane;
	if (!MirrorPlane(Visit, Group, Plane)) return MIRROR_Draw;
	// A frame with no room for another plane draws the mirror as a plain section.
	return Mirrors->Register(&Group, Plane, Group.Zone) == INDEX_NONE ? MIRROR_Draw : MIRROR_Registered;
}

void appRenderReflections(FSceneVisit& Visit, FScenePasses& Passes, FRenderInterface* RI, UBOOL HitTesting)
{
	FReflectionGroups* Mirrors = Visit.Reflections;
	FLevelSceneNode* Node = Visit.Node;
	if (!Mirrors || !Node || !RI || Mirrors->GroupCount == 0 || Node->IsMirrored()) return;
	// The mirrored view is the camera's: another view's mirrors are marked and resolved over nothing.
	FCameraSceneNode* Camera = dynamic_cast<FCameraSceneNode*>(Node);
	const UBOOL Sampling = Node->ViewActor && Node->ViewActor->IsA(ACubemapSampleInfo::StaticClass());
	auto DrawMirrors = [&](INT Group) {
		for (const FReflectionGroups::FEntry* E : Mirrors->EntriesOf(Group))
			if (!HitTesting) Passes.DrawSectionGroup(*static_cast<const FSectionGroup*>(E->Section));
	};
	// The mirrored views may move the player's location and change its mode; both are the frame's again after.
	APlayerController* Player = MirrorViewPlayer(Node);
	const INT SavedMode = Player ? Player->RenderMode : 0;
	const FVector SavedLocation = Player ? Player->Location : FVector(0.f, 0.f, 0.f);
	auto SetMode = [&](INT Mode) {
		if (Player) Player->RenderMode = Mode;
	};
	for (INT g = 0; g < Mirrors->GroupCount; ++g)
	{
		SetMode(MirrorPhaseMode);
		RI->SetPassMode(PASSMODE_MirrorMark);
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		Mirrors->Done.clear();
		const FSectionGroup* Last = nullptr;
		for (const FReflectionGroups::FEntry* E : Mirrors->EntriesOf(g))
		{
			Last = static_cast<const FSectionGroup*>(E->Section);
			Mirrors->Done.push_back(SectionKey(Visit, Last->Section));
		}
		DrawMirrors(g);
		FPlane Plane;
		if (Last && !Sampling && Camera && MirrorPlane(Visit, *Last, Plane))
		{
			SetMode(SavedMode);
			RI->SetPassMode(0);
			RI->SetCullMirror(1);
			{
				FReflectionSceneNode Mirror(Camera, Plane, Last->Zone);
				Mirror.Render(RI, 0, HitTesting);
			}
			RI->SetCullMirror(0);
			RI->SetTransform(TT_Projection, Node->CameraToScreen, 1.f, 1.f);
			RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
		}
		SetMode(MirrorPhaseMode);
		RI->SetPassMode(PASSMODE_MirrorResolve);
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		DrawMirrors(g);
	}
	Mirrors->Done.clear();
	SetMode(SavedMode);
	RI->SetPassMode(0);
	if (Player) Player->Location = SavedLocation;
	RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
}
