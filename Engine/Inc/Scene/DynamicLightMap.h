// A BSP light map as the device draws it: the texels of one light map in one
// zone, kept in two buffers, the static part (the zone's ambient and the
// lights the map lists, shaped by their filtered shadow bits) and the final
// part (the static part with the dynamic lights of the frame merged in). The
// static part is rebuilt only when a listed light changed, the final part only
// while dynamic lights reach the map or did on the last call; each rebuild
// raises the revision, by which the device knows to upload the texels again.
#pragma once

#include "engine/Scene/SurfaceLighter.h"
#include "engine/Render/Texture.h"

#include <memory>
#include <unordered_map>
#include <vector>

class ALight;
class AActor;
struct FSceneLight;

// A light as it reaches the lighter: where, how far, which colour, and the
// record flags of the scene (bit 0 dynamic, bit 1 moving).
struct FLightMapInput
{
	FLighterLight Light;
	// None for a light made by hand (it passes every zone).
	ALight* Actor = nullptr;
	DWORD RecordFlags = 0;
	// The light is forced in: no zone keeps it out.
	UBOOL Forced = 0;
	// Asks to be merged as a mask (kinds 2 and above only).
	UBOOL AsksForMask = 0;
	// Switched on: a light that is off lights nothing.
	UBOOL On = 1;

	static FLightMapInput FromActor(ALight* Actor);
	static FLightMapInput FromScene(const FSceneLight& Light);
};

// One light a light map lists: the light and its one-bit visibility over the
// map, Rows rows of Stride bytes, bit (x & 7) of byte y * Stride + x / 8
// (no bits: seen everywhere).
struct FLightMapLight
{
	FLightMapInput Input;
	const BYTE* Bits = nullptr;
	INT BitCount = 0;
	INT Rows = 0;
	INT Stride = 0;
};

// What a light map is: where its texels lie, the lights baked into it and the
// four lights of its section that light it whatever the zone's flags.
struct FLightMapRecord
{
	FLightMapFrame Frame;
	// The sizes the texture reports (at least the frame's).
	INT StoredWidth = 0, StoredHeight = 0;
	std::vector<FLightMapLight> StaticLights;
	ALight* SpecialLights[4] = {nullptr, nullptr, nullptr, nullptr};
	// The surface's flags and whether its material takes mask lights.
	DWORD SurfaceFlags = 0;
	UBOOL AcceptsMasks = 1;

	const FLightMapLight* FindStatic(const ALight* Light) const;
	// Reads each listed light's actor again; answers a stamp of what they are now.
	DWORD RefreshStaticLights();
};

struct FDynamicLightMap : FDeviceTexture
{
	enum { FORMAT_SevenBitRGBA = 1, ALPHA_NoMaskYet = 0x80 };

	INT Revision = 0;
	INT Width = 0, Height = 0;
	INT StoredWidth = 0, StoredHeight = 0;
	UBOOL HasDynamicLights = 1;
	FLOAT LastLightChange = -1.f;
	// Final texels first, then the static ones.
	std::vector<DWORD> Texels;
	// Whether the static part waits for its next rebuild.
	UBOOL StaticDirty = 1;
	// What the listed lights were when the static part was built.
	DWORD StaticLightsStamp = 0;

	FDynamicLightMap(QWORD InCacheId, const FLightMapRecord& Record);

	DWORD* Final() { return Texels.data(); }
	DWORD* Static() { return Texels.data() + static_cast<size_t>(Width) * Height; }
	const DWORD* Final() const { return Texels.data(); }

	// Merges one light over the rectangle into the static or the final
	// buffer: intensity bytes add the light's colour ramp, mask bytes gather
	// in alpha (either may be none).
	void AddLight(const BYTE* Intensity, const BYTE* Mask, const FPlane& Colour, const FLightRect& Rect, UBOOL ToFinal);

	// Device texture.
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return StoredWidth; }
	INT GetHeight() override { return StoredHeight; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	BYTE GetFormat() override { return FORMAT_SevenBitRGBA; }
	BYTE GetUWrapMode() override { return 0; }
	BYTE GetVWrapMode() override { return 0; }
	void* GetRawMipData(INT Level) override { return Level == 0 ? Final() : nullptr; }
	// Every texel doubled: the 7-bit channels become 8-bit.
	void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels) override;
	UTexture* GetOwner() override { return nullptr; }
};

// The light maps of one model, found by cache id.
class FDynamicLightMapCache
{
public:
	// The light map of the record in the zone, brought up to date with the
	// dynamic lights that reach it this frame (in list order); the static part
	// is built again when a light the record lists has changed since.
	FDynamicLightMap* GetLightMap(QWORD CacheId, FLightMapRecord& Record, const FPlane& ZoneAmbient, const AActor* ZoneActor,
		const std::vector<FLightMapInput>& DynamicLights, FLOAT Now);
	FDynamicLightMap* Find(QWORD CacheId) const;
	void Empty() { Maps.clear(); }
	INT Num() const { return static_cast<INT>(Maps.size()); }

private:
	void BuildStatic(FDynamicLightMap& Map, const FLightMapRecord& Record, const FPlane& ZoneAmbient, const AActor* ZoneActor);
	void BuildFinal(FDynamicLightMap& Map, const FLightMapRecord& Record, const std::vector<FLightMapInput>& DynamicLights);
	// One light's intensity or mask over its rectangle, merged into the map.
	void MergeLight(FDynamicLightMap& Map, const FLightMapRecord& Record, const FLightMapInput& Light, const FLightMapLight* Visibility,
		UBOOL AsMask, UBOOL ToFinal);

	std::unordered_map<QWORD, std::unique_ptr<FDynamicLightMap>> Maps;
	// Work buffers of one light, reused light after light.
	std::vector<BYTE> ShadowScratch, LightScratch;
};

// (model id) x 2^32 + 8 + (light map << 16) + ((zone & 0xFFFFFF) << 8), the last two added.
QWORD appLightMapCacheId(DWORD ModelId, INT LightMapIndex, INT Zone);
