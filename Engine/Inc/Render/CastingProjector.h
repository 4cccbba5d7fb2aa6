// ACastingProjector: a projector that throws its projection onto the scene.
// Attaching builds (or renews) its render info from what it projects and hands
// it to every shown static mesh its volume reaches, which draws it with itself,
// and to the level's own surfaces that face it, each keeping the part of its
// polygon inside the volume.
#pragma once

#include "engine/Render/Projector.h"

class ACastingProjector : public AProjector
{
	DECLARE_CLASS(ACastingProjector, AProjector, 0, Engine)

	void Attach() override;
	// Also keeps AuxMatrix (and the render info's) as the volume's depth: its first coordinate is 0 on the
	// near face and 1 on the far face, so that a drawing of the projection stops at both.
	void CalcMatrix() override;

	// The render info's kind bits as this projector's settings give them.
	DWORD GetRenderFlags() const;
	// Whether Other takes the projection: a shown static mesh, not a projector, whose box meets the volume.
	UBOOL Receives(AActor* Other);
	// Hands the render info to the nodes of the level's model that face the projection and whose polygons
	// the volume cuts; a renewal first takes back what the surfaces held of it, and what they held of
	// projections that have ended.
	void AttachSurfaces();
};
