// ACastingProjector: a projector that throws its projection onto the scene.
// Attaching builds (or renews) its render info from what it projects and hands
// it to every shown static mesh its volume reaches, which draws it with itself.
#pragma once

#include "engine/Render/Projector.h"

class ACastingProjector : public AProjector
{
	DECLARE_CLASS(ACastingProjector, AProjector, 0, Engine)

	void Attach() override;

	// The render info's kind bits as this projector's settings give them.
	DWORD GetRenderFlags() const;
	// Whether Other takes the projection: a shown static mesh, not a projector, whose box meets the volume.
	UBOOL Receives(AActor* Other);
};
