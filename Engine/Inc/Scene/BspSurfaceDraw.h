// Draws the level's BSP geometry one batch at a time: a batch is one section
// (surface) of the level's model with the nodes of it that the visit found
// visible in one zone. The batch goes to its material once, by the viewing
// player's view mode: in the normal views the section's texture is lit by the
// basic material pass with the section's light map and the zone's ambient; the
// thermal view draws it through the thermal-vision material and the remote
// view through the override material. Light maps are built on first use for
// each section and zone, from the level's lights and the zone's ambient light,
// and kept until the model changes.
#pragma once

#include "engine/Scene/DynamicLightMap.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/World/BspRecords.h"

#include <map>
#include <memory>
#include <vector>

// The render interface's pass modes that the scene's draws test.
enum EScenePassMode : INT
{
	PASSMODE_DepthPrePass = 1,
	PASSMODE_Thermal = 3,
	PASSMODE_Halo = 4,
	// A mirror's pixels marked in the stencil, then the mirror drawn over its reflection.
	PASSMODE_MirrorMark = 9,
	PASSMODE_MirrorResolve = 10,
	PASSMODE_Glow = 11,
};

class FLevelSceneNode;
class FRenderInterface;
struct FPrimitiveLightInfo;
class ULevel;
class UModel;
class UTexture;
class AActor;
struct FNodeLink;
struct FSceneLight;

// Section (surface) flags the drawing reads beside the visit's.
enum EBspDrawSectionFlags : DWORD
{
	// Drawn by nothing: a portal or the sky.
	BSPDRAW_Hidden = 0x04000080,
	// Takes no light map.
	BSPDRAW_NoLightMap = 0x00400000,
	// Seen from both sides: never culled.
	BSPDRAW_TwoSided = 0x00000100,
};

// Bits of a section's flag byte.
enum EBspDrawSectionByteFlags : DWORD
{
	// Neither takes nor blocks light, and is not drawn.
	BSPDRAW_Passable = 0x08,
	// Takes no light that is bound to zones, lit or shadowed.
	BSPDRAW_NoZoneLights = 0x40,
};


// Where a section's prebuilt triangles lie: a strip of the index buffer over
// one vertex pool of the model.
struct FBspSectionBatch
{
	INT Pool = -1, IndexBuffer = -1;
	INT FirstIndex = 0, Primitives = 0;
	INT MinVertex = 0, MaxVertex = 0;
};

// The draw a section's material issues, of vertex format 0, with the batch's
// light information: the section's prebuilt strip, or else the batch's
// triangles in the dynamic stream.
struct FBspSectionCallback : FMaterialPassCallback
{
	enum { PASS_KIND = 0 };
	INT FirstVertex = 0;
	INT Triangles = 0;
	const FBspSectionBatch* Prebuilt = nullptr;

	explicit FBspSectionCallback(const FPrimitiveLightInfo* Lights) : FMaterialPassCallback(PASS_KIND) { PassData = Lights; }
	void Draw(FRenderInterface* RI) override;
};

class FBspSectionDrawer
{
public:
	enum
	{
		// World units a light-map texel covers at most.
		LIGHTMAP_TexelSize = 16,
		// A side of a surface light map; larger surfaces get coarser texels.
		LIGHTMAP_MaxSide = 256,
	};

	FBspSectionDrawer();
	FBspSectionDrawer(const FBspSectionDrawer&) = delete;
	FBspSectionDrawer& operator=(const FBspSectionDrawer&) = delete;
	~FBspSectionDrawer();

	// Draws one batch in the render interface's current pass; Lights are the
	// dynamic lights that reach the section this frame (may be none), LitLights
	// the light sets its lit pass gathers (none: it has none).
	void DrawSection(FLevelSceneNode* Node, INT Section, INT Zone, const FNodeLink* Nodes, FRenderInterface* RI,
		const std::vector<FSceneLight*>* Lights = nullptr, const FPrimitiveLightInfo* LitLights = nullptr);
	// The section's light map in the zone, up to date with the dynamic lights;
	// none for a section the drawing skips, without a light-map record, or
	// whose record gives no frame.
	FDynamicLightMap* GetLightMap(ULevel* Level, UModel* Model, INT Section, INT Zone, FLightMapFrame* OutFrame = nullptr,
		const std::vector<FSceneLight*>* Lights = nullptr);
	// Lets the light maps go (the level changed).
	void Flush();

	// The frame covering every node of the section, in its texture axes.
	static UBOOL SectionFrame(const UModel& Model, INT Section, FLightMapFrame& Out);
	// The level's lights that reach anywhere, on or off, as the lighter takes them.
	static std::vector<FLightMapInput> LevelLights(ULevel* Level);
	// The zone's actor (its own, else the level information) and its ambient colour.
	static AActor* ZoneActorOf(ULevel* Level, UModel* Model, INT Zone);
	static FPlane ZoneAmbient(ULevel* Level, UModel* Model, INT Zone);
	// The section's vertex at P: texture coordinates in repeats of its
	// texture, light-map coordinates over the stored size of its light map (none: 0).
	static FBspStreamVertex SectionVertex(const UModel& Model, INT Section, const FVector& P, const FLightMapFrame* Frame, INT StoredWidth,
		INT StoredHeight);
	// The section's prebuilt strip when its pool, index buffer and range lie within what the model holds.
	static UBOOL PrebuiltBatch(const UModel& Model, INT Section, FBspSectionBatch& Out);
	// The model's stored light-map record Index of the section as the lighter
	// reads it; false when its sizes or light list do not fit what the model holds.
	static UBOOL StoredRecord(const UModel& Model, INT Section, INT Index, FLightMapRecord& Out);

	INT LightMapCount() const { return LightMaps.Num(); }

private:
	// The section itself in the interface's pass; false when nothing of it is drawn in this view.
	UBOOL DrawSurface(FLevelSceneNode* Node, INT Section, INT Zone, const FNodeLink* Nodes, FRenderInterface* RI,
		const std::vector<FSceneLight*>* Lights, const FPrimitiveLightInfo* LitLights);
	// The projections its nodes hold, laid over what the colour pass drew of it.
	void DrawProjections(FLevelSceneNode* Node, INT Section, const FNodeLink* Nodes, FRenderInterface* RI);
	// Starts over when the level or its model is not the one the caches were made for.
	void TrackModel(ULevel* Level, UModel* Model);
	// The device's view of the model's vertex pools and index buffers.
	struct FPoolStream;
	void BindPrebuilt(const UModel& Model, const FBspSectionBatch& Batch, FRenderInterface* RI);

	// The section's record and the light-map index of its cache id; none when it has no light map.
	FLightMapRecord* SectionRecord(UModel* Model, INT Section, INT& OutIndex);

	// The model the light maps were built for.
	struct FModelStamp
	{
		const UModel* Model = nullptr;
		const ULevel* Level = nullptr;
		INT Index = -1, Nodes = 0, Surfaces = 0, Pools = 0, IndexBuffers = 0;
		bool operator==(const FModelStamp& O) const
		{
			return Model == O.Model && Level == O.Level && Index == O.Index && Nodes == O.Nodes && Surfaces == O.Surfaces && Pools == O.Pools
				&& IndexBuffers == O.IndexBuffers;
		}
	};
	struct FSectionRecord
	{
		UBOOL Valid = 0;
		INT Index = -1;
		FLightMapRecord Record;
	};
	FDynamicLightMapCache LightMaps;
	std::map<INT, FSectionRecord> Records;
	FModelStamp LightMapModel;
	std::vector<FLightMapInput> Lights;
	std::vector<FLightMapInput> FrameLights;
	std::map<INT, std::unique_ptr<FPoolStream>> PoolStreams;
	std::map<INT, std::unique_ptr<FRawIndexBuffer>> PoolIndices;
};
