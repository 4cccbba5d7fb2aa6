// UBeamEmitter draws each particle as a jagged beam from its location to an
// end point (along its motion, toward a tagged actor, to a traced or fixed
// point): a coarse noisy line refined into a finer one, drawn as camera-facing
// ribbons, with optional branches spawned into another emitter along it.
#pragma once

#include "core/Base/Names.h"
#include "engine/Render/Particles/SpriteEmitter.h"

struct FBeamTarget
{
	FName ActorTag;
	FVectorRange OffsetRange;
	FLOAT Weight = 0.f;
};

struct FBeamNoisePoint
{
	FVector Scale = FVector(1, 1, 1);
	FLOAT RelativeLength = 0.f;
};

struct FBeamPoint
{
	FVector Location;
	// 0 at the beam's start, 1 at its end.
	FLOAT Along = 0.f;
};

// Bits of UBeamEmitter::BeamFlags.
enum EBeamFlags : DWORD
{
	BEAM_FineNoiseCurve = 0x1,
	BEAM_CoarseNoiseCurve = 0x2,
	BEAM_DoNotPin = 0x4,
	BEAM_Branch = 0x8,
};

// The ways a beam finds its end.
enum EBeamEndMode : BYTE
{
	BEAMEND_Velocity = 0,
	BEAMEND_Length = 1,
	BEAMEND_Offset = 2,
	BEAMEND_Actor = 3,
	BEAMEND_TracedOffset = 4,
	BEAMEND_Absolute = 5,
};

class UBeamEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UBeamEmitter, UParticleEmitter, 0, Engine)
	void StaticConstructor();

public:
	// Point counts and ribbons a stored beam may ask for: a beam's vertices stay within one 16-bit draw.
	enum { MIN_POINTS = 2, MAX_POINTS = 1024, MAX_STRIPS = 16 };

	FFloatRange BeamLengthRange;
	TArray<FBeamTarget> BeamTargets;
	BYTE BeamEndMode = BEAMEND_Velocity;
	FLOAT BeamTextureUScale = 1.f;
	FLOAT BeamTextureV = 1.f;
	INT BeamStripCount = 1;
	FVectorRange CoarseNoiseRange;
	INT CoarsePointCount = 2;
	FVectorRange FineNoiseRange;
	INT FinePointCount = 2;
	TArray<FBeamNoisePoint> CoarseNoiseCurve;
	TArray<FBeamNoisePoint> FineNoiseCurve;
	FLOAT CoarseNoiseCurveRepeats = 0.f;
	FLOAT FineNoiseCurveRepeats = 0.f;
	DWORD BeamFlags = 0;
	FFloatRange BranchChanceRange;
	INT BranchEmitter = -1;
	FFloatRange BranchCountRange;
	INT bBranchInheritsLife = 0;

	INT StripCount = 1;
	INT VerticesPerBeam = 0;
	INT IndicesPerBeam = 0;
	INT TrianglesPerBeam = 0;
	FLOAT TotalTargetWeight = 0.f;
	TArray<FBeamPoint> FinePoints;
	TArray<FVector> CoarsePoints;
	TArray<AActor*> TargetActors;

	// The point counts in use: what the configuration asks, held to MIN_POINTS..MAX_POINTS.
	INT Fine() const;
	INT Coarse() const;

	void Initialize(INT PoolSize) override;
	void CleanUp() override;
	void Scale(FLOAT Factor) override;
	void OnPropertyChanged(UObject* Property) override;
	void SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
		const FShadowLightLists* LightLists, FRenderInterface* RI) override;
	UBOOL RendersTranslucent() override { return 1; }
	virtual void FindTargetActors();

	// The ribbons of the live beams, in slot order, as seen from Camera.
	void FillVertices(const FVector& Camera, TArray<FSpriteVertex>& Out) const;

private:
	FVector CurveScale(const TArray<FBeamNoisePoint>& Curve, FLOAT C) const;
};

// The ribbons' index pattern for a run of beams: two triangles a segment of each ribbon.
struct FBeamIndexBuffer : FDeviceIndexBuffer
{
	INT Beams = 0, Strips = 1, Points = 2;
	FBeamIndexBuffer() : FDeviceIndexBuffer(appNextEngineCacheId(CACHE_GeneratedIndexBuffer)) {}
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Beams * Strips * (Points - 1) * 6 * static_cast<INT>(sizeof(_WORD)); }
	INT CopyData(void* Dest) override;
};
