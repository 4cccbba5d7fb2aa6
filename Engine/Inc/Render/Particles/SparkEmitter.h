// USparkEmitter draws each particle as a trail of line segments along the
// ballistic path it has flown since it was spawned.
#pragma once

#include "engine/Render/Particles/SpriteEmitter.h"

struct FSparkState
{
	FLOAT Extra = 0.f;
	FLOAT SegmentTime = 0.f;
	FVector StartLocation;
	FVector StartVelocity;
};

class USparkEmitter : public UParticleEmitter
{
	DECLARE_CLASS(USparkEmitter, UParticleEmitter, 0, Engine)
	void StaticConstructor();

public:
	// Segments a stored spark may ask for; fewer than the minimum would leave no trail.
	enum { MIN_SEGMENTS = 2, MAX_SEGMENTS = 256 };

	FFloatRange SparkSegmentRange;
	FFloatRange SparkExtraRange;
	FFloatRange SegmentTimeRange;
	TArray<FSparkState> SparkStates;
	INT SegmentsPerSpark = MIN_SEGMENTS;
	INT VerticesPerSpark = 2 * MIN_SEGMENTS;
	INT LinesPerSpark = MIN_SEGMENTS;

	void Initialize(INT PoolSize) override;
	void CleanUp() override;
	void OnPropertyChanged(UObject* Property) override;
	void SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
		const FShadowLightLists* LightLists, FRenderInterface* RI) override;
	UBOOL RendersTranslucent() override { return 1; }

	// Two ends a segment, every segment of every live spark in slot order.
	void FillVertices(TArray<FSpriteVertex>& Out) const;
};
