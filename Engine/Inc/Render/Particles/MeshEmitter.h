// UMeshEmitter draws each particle as a static mesh placed, scaled and spun by
// the particle, fading through the render interface's vision values.
#pragma once

#include "engine/Render/Particles/ParticleEmitter.h"

class UStaticMesh;

// Bits of UMeshEmitter::MeshFlags.
enum EMeshEmitterFlags : DWORD
{
	MESHEMIT_FadeThroughVision = 0x8,
};

class UMeshEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UMeshEmitter, UParticleEmitter, 0, Engine)
	void StaticConstructor();

public:
	UStaticMesh* StaticMesh = nullptr;
	DWORD MeshFlags = 0;
	FLOAT MeshOpacity = 1.f;
	FVector MeshExtent = FVector(0, 0, 0);

	void Initialize(INT PoolSize) override;
	void OnPropertyChanged(UObject* Property) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
		const FShadowLightLists* LightLists, FRenderInterface* RI) override;
	UBOOL RendersOpaque() override;
	UBOOL RendersTranslucent() override;
	UBOOL RendersSpecial() override;
	void PreRender(FRenderInterface* RI) override;
	void PostRender(FRenderInterface* RI) override;

	// The placement of one particle's mesh in the world.
	FMatrix ParticleMatrix(const FParticleState& P) const;

private:
	// The render interface values a faded draw borrows, and the interface it borrowed them from.
	FRenderInterface* Faded = nullptr;
	INT SavedChannelA = 0, SavedChannelB = 0;
	FLOAT SavedBlend = 0.f, SavedRampStart = 0.f, SavedRampEnd = 0.f;
};
