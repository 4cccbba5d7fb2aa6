// Draws the level's BSP geometry one batch at a time: a batch is one section
// (surface) of the level's model with the nodes of it that the visit found
// visible in one zone. Each batch goes to the device twice through the canvas
// material: the surface's texture first, then its light map multiplied in at
// twice its colour, so that 7-bit light-map texels (127 full) can brighten a
// surface up to twice its texture. Light maps are built on first use for each
// section and zone, from the level's lights and the zone's ambient light, and
// kept until the model changes.
#pragma once

#include "engine/Scene/SurfaceLighter.h"

#include <map>
#include <vector>

class FLevelSceneNode;
class FRenderInterface;
class UGHX_canvas_material;
class ULevel;
class UModel;
class UTexture;
struct FNodeLink;

// Section (surface) flags the drawing reads beside the visit's.
enum EBspDrawSectionFlags : DWORD
{
	// Drawn by nothing: a portal or the sky.
	BSPDRAW_Hidden = 0x04000080,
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

	FBspSectionDrawer() = default;
	FBspSectionDrawer(const FBspSectionDrawer&) = delete;
	FBspSectionDrawer& operator=(const FBspSectionDrawer&) = delete;
	~FBspSectionDrawer();

	// Draws one batch with the node's world-to-screen matrix already on the render interface's screen rows.
	void DrawSection(FLevelSceneNode* Node, INT Section, INT Zone, const FNodeLink* Nodes, FRenderInterface* RI);
	// The section's light map in the zone, built on first use; none for a
	// section the drawing skips or whose nodes give no frame.
	UTexture* GetLightMap(ULevel* Level, UModel* Model, INT Section, INT Zone, FLightMapFrame* OutFrame = nullptr);
	// Lets the light maps go (the level changed).
	void Flush();

	// The frame covering every node of the section, in its texture axes.
	static UBOOL SectionFrame(const UModel& Model, INT Section, FLightMapFrame& Out);
	// The level's switched-on lights as the lighter takes them.
	static std::vector<FLighterLight> LevelLights(ULevel* Level);
	// The zone's ambient colour (its zone actor's, else the level information's).
	static FPlane ZoneAmbient(ULevel* Level, UModel* Model, INT Zone);

	INT LightMapCount() const { return static_cast<INT>(LightMaps.size()); }

private:
	struct FLightMapEntry
	{
		UTexture* Texture = nullptr;
		FLightMapFrame Frame;
	};
	// The model the light maps were built for.
	struct FModelStamp
	{
		const UModel* Model = nullptr;
		const ULevel* Level = nullptr;
		INT Index = -1, Nodes = 0, Surfaces = 0;
		bool operator==(const FModelStamp& O) const
		{
			return Model == O.Model && Level == O.Level && Index == O.Index && Nodes == O.Nodes && Surfaces == O.Surfaces;
		}
	};
	std::map<QWORD, FLightMapEntry> LightMaps;
	FModelStamp LightMapModel;
	std::vector<FLighterLight> Lights;
	UGHX_canvas_material* BaseMaterial = nullptr;
	UGHX_canvas_material* LightMaterial = nullptr;

	void MakeMaterials();
};
