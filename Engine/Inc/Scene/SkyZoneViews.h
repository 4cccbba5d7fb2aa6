// The sky zone views of a frame: sky sections are not drawn as geometry, each
// sky zone they show gets one view of its own for the frame, drawn in two
// passes through stencil mode 1 (its opaque geometry, then its glow actors).
#pragma once

#include "engine/Scene/DerivedSceneNodes.h"

#include <memory>
#include <vector>

class FRenderInterface;

class FSkyZoneViews
{
public:
	// The view of sky zone Zone from Parent, made the first time a frame asks for it.
	FSkySceneNode* Ensure(FLevelSceneNode* Parent, INT Zone, FLOAT SkyScale);
	// Every view in the order they were asked for, each with the pass number set while it draws, then
	// Parent's projection and view back; nothing at all (the stencil mode kept) without views.
	void Render(FLevelSceneNode* Parent, FRenderInterface* RI, INT Pass, UBOOL HitTesting);
	INT Num() const { return static_cast<INT>(Nodes.size()); }
	// Whether the first view's last pass found glow actors in its zone.
	UBOOL FirstHadGlowActors() const { return !Nodes.empty() && Nodes.front()->HadGlowActors; }
	void Empty() { Nodes.clear(); }

private:
	std::vector<std::unique_ptr<FSkySceneNode>> Nodes;
};
