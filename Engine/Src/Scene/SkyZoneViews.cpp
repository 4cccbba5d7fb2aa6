/*
 * Keeps one sky scene node per zone, made on first request, and draws them within their parent's
 * frame.
 */
#include "engine/Scene/SkyZoneViews.h"

#include "engine/Render/RenderInterface.h"

// A zone already listed keeps its first parent and scale; the arguments given later are ignored.
FSkySceneNode* FSkyZoneViews::Ensure(FLevelSceneNode* Parent, INT Zone, FLOAT SkyScale)
{
	for (const std::unique_ptr<FSkySceneNode>& N : Nodes)
		if (N->ViewZone == Zone) return N.get();
	if (!Parent) return nullptr;
	Nodes.push_back(std::make_unique<FSkySceneNode>(Parent, Zone, SkyScale));
	return Nodes.back().get();
}

void FSkyZoneViews::Render(FLevelSceneNode* Parent, FRenderInterface* RI, INT Pass, UBOOL HitTesting)
{
	if (Nodes.empty() || !RI || !Parent) return;
	RI->SetStencilMode(1);
	for (const std::unique_ptr<FSkySceneNode>& N : Nodes)
	{
		N->SkyPass = Pass;
		N->Render(RI, 0, HitTesting);
		N->SkyPass = 0;
		// Later drawing needs the parent's matrices, whatever the sky node set.
		RI->SetTransform(TT_Projection, Parent->CameraToScreen, 1.f, 1.f);
		RI->SetTransform(TT_View, Parent->WorldToCamera, 1.f, 1.f);
	}
	RI->SetStencilMode(0);
}
