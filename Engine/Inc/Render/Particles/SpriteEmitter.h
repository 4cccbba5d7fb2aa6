// USpriteEmitter draws its particles as textured quads facing the camera (or
// their motion, or a fixed normal): four vertices a live particle in one of two
// layouts, two triangles each, handed to the particle material's pass.
#pragma once

#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Particles/ParticleEmitter.h"

class FSceneNode;

// The render device's vertex formats of the two layouts.
enum ESpriteVertexFormat : INT
{
	SPRITEFMT_Tangent = 7,
	SPRITEFMT_Plain = 8,
};

#pragma pack(push, 1)
// 20 bytes: position, colour, texture coordinates at 2048 a repeat.
struct FSpriteVertex
{
	FVector Position;
	FColor Color;
	SWORD U, V;
};
// 32 bytes: the same and three packed unit vectors (right, minus up, their cross product).
struct FSpriteTangentVertex
{
	FVector Position;
	FColor Color;
	SWORD U, V;
	DWORD Tangent, Binormal, Normal;
};
#pragma pack(pop)
static_assert(sizeof(FSpriteVertex) == 20, "the plain sprite layout is 20 bytes");
static_assert(sizeof(FSpriteTangentVertex) == 32, "the tangent sprite layout is 32 bytes");

// The texture grid of a particle material; none: one tile.
struct FParticleTileInfo
{
	FLOAT TilesU = 0.f, TilesV = 0.f;
	FLOAT TileBiasU = 0.f, TileBiasV = 0.f;
	// Bit 1: each particle picks a random tile.
	DWORD Flags = 0;
};

// Texture units of 2048 a repeat, held inside what 16 bits store.
SWORD appParticleTextureUnits(FLOAT Value);
// V turned about the unit Axis by Angle rotation units, through the sine table.
FVector appParticleRotateAbout(const FVector& V, const FVector& Axis, INT Angle);
// A unit vector packed as three biased bytes under a zero top byte.
DWORD appPackSpriteNormal(const FVector& V);

// How a batch of particles reaches the device in the view and pass at hand.
enum EParticleDraw
{
	PDRAW_None,
	// The overdraw view: the plain layout counted, not shaded.
	PDRAW_Overdraw,
	// A material that draws no particles: the plain pass.
	PDRAW_Plain,
	PDRAW_Material,
};
// The view mode of the node's viewport (0 without one), then the pass checks every particle kind shares.
EParticleDraw appChooseParticleDraw(UMaterial* Material, FRenderInterface* RI, const FSceneNode* Node);
void appIssueParticleDraw(EParticleDraw How, UMaterial* Material, FRenderInterface* RI, FMaterialPassCallback* Call);
// The thermal view's stand-in for Material: the particles' shared thermal material, filled with the
// owner's heat and pointed at Material and its picture; release it once drawn.
UMaterial* appPrepareParticleThermal(UMaterial* Material, const AEmitter* Owner, const FRenderInterface* RI);
void appReleaseParticleThermal();
// The world transform of a particle draw: the owner's frame in owner-relative coordinates, else none.
void appSetParticleTransform(const UParticleEmitter& Emitter, FRenderInterface* RI);

class USpriteEmitter : public UParticleEmitter
{
	DECLARE_CLASS(USpriteEmitter, UParticleEmitter, 0, Engine)
	void StaticConstructor();

public:
	// 16-bit indices reach 65,536 vertices: one draw takes at most this many particles.
	enum { MAX_PARTICLES_PER_DRAW = 16384 };

	BYTE FacingMode = 0;
	FVector ProjectionNormal = FVector(0, 0, 1);
	FVector ActiveProjectionNormal = FVector(0, 0, 1);

	void Initialize(INT PoolSize) override;
	void OnPropertyChanged(UObject* Property) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
		const FShadowLightLists* LightLists, FRenderInterface* RI) override;
	UBOOL RendersOpaque() override { return 0; }
	UBOOL RendersTranslucent() override { return 1; }
	UBOOL RendersSpecial() override;

	// The live particles' quads, in slot order, as the view of Node sees them. Tiles may be none.
	void FillVertices(const FSceneNode* Node, const FParticleTileInfo* Tiles, TArray<FSpriteVertex>& Out);
	void FillTangentVertices(const FSceneNode* Node, const FParticleTileInfo* Tiles, TArray<FSpriteTangentVertex>& Out);
	INT CountLive() const;
	// The light colour of the draw: the record's ambient and the lights that reach the owner.
	void ComputeLightColor(const FColor& Ambient, const std::vector<FSceneLight*>* Lights);

private:
	struct FQuad
	{
		FVector Corner[4];
		FLOAT U0, V0, U1, V1;
		FVector Right, Up;
	};
	template <class Fn> void ForEachQuad(const FSceneNode* Node, const FParticleTileInfo* Tiles, Fn&& Emit);
};

// A run of a sprite emitter's quads in the dynamic buffers: one indexed draw.
// Its pass kind is the vertex format of the run, as the device's passes read it.
struct FSpriteDrawCall : FMaterialPassCallback
{
	INT FirstIndex = 0;
	INT ParticleCount = 0;
	// The light record of the draw: whether the particles are lit by the list's lights.
	BYTE LitParticles = 0;

	// Quads face the view whichever way the view's axes turn their corners: none is culled.
	explicit FSpriteDrawCall(INT InFormat) : FMaterialPassCallback(InFormat) { CullMode = 0; }
	void Draw(FRenderInterface* RI) override;
};

// The dynamic streams of one draw: a run of vertices of one layout, and the
// fixed index pattern (4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3) for as many quads.
template <class TVertex> struct TSpriteVertexStream : FDeviceVertexStream
{
	const TVertex* Data = nullptr;
	INT Count = 0;
	TSpriteVertexStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
	INT GetRevision() override { return 1; }
	INT GetStride() override { return static_cast<INT>(sizeof(TVertex)); }
	INT GetSize() override { return Count * static_cast<INT>(sizeof(TVertex)); }
	void CopyData(void* Dest, INT First, INT Num) override;
	void GetDataPointer(void*& Out, INT First) override { Out = First >= 0 && First < Count ? const_cast<TVertex*>(Data + First) : nullptr; }
};

struct FSpriteIndexBuffer : FDeviceIndexBuffer
{
	INT Quads = 0;
	FSpriteIndexBuffer() : FDeviceIndexBuffer(appNextEngineCacheId(CACHE_GeneratedIndexBuffer)) {}
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Quads * 6 * static_cast<INT>(sizeof(_WORD)); }
	INT CopyData(void* Dest) override;
};
