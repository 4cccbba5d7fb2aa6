// Rain volumes: an oriented box in which it rains. It answers the level's
// rain queries, fades its rain between the weather's states and, when drawn,
// fills its primitive with vertical sheets of falling rain around the viewer,
// slanted by the wind.
#pragma once

#include "engine/Level/Actor.h"
#include "engine/Render/ArrayVertexStream.h"
#include "engine/World/Primitive.h"
#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/TimedBlend.h"

class UMaterial;
class FRenderInterface;
class AERainVolume;
struct FWeatherChange;

struct FRainPreset
{
	INT StateId = 0;
	// 0 means 80, and becomes 80 in the record the first time the preset is used.
	FLOAT Spacing = 0.f;
	UObject* Material = nullptr;
	FLOAT Scale = 0.f;
	// 0 or less: the weather state's own duration.
	FLOAT Duration = 0.f;
};

// Texture coordinates are kept multiplied by 2048, as the material passes expect.
struct FRainVertex
{
	FLOAT X = 0.f, Y = 0.f, Z = 0.f;
	FColor Color;
	FLOAT U = 0.f, V = 0.f;
};
static_assert(sizeof(FRainVertex) == 24, "a rain vertex is 24 bytes");

typedef TArrayVertexStream<FRainVertex> FRainVertexStream;

// The presets as a volume stores them: a count, then each preset's state,
// spacing, material, scale and duration. A count the archive cannot hold is
// refused (the archive's error set) and leaves the list empty.
void appSerializeRainPresets(FArchive& Ar, TArray<FRainPreset>& Presets);

enum ERainFlags : DWORD
{
	RAIN_ClipWind = 0x1,
	RAIN_SheetsAcrossX = 0x2,
	RAIN_SheetsAcrossY = 0x4,
	RAIN_DebugOutlines = 0x8,
};

enum
{
	// Sheets never come closer than this, whatever a fade passes through.
	RAIN_MinSpacing = 1,
	// Sheets one volume builds for a view at most.
	RAIN_MaxSheets = 4096,
	RAIN_StoppedSpacing = 5000,
	// The spacing of a preset that names none.
	RAIN_DefaultPresetSpacing = 80,
};

class UERainPrimitive : public UPrimitive
{
	DECLARE_CLASS(UERainPrimitive, UPrimitive, 0, Engine)

	AERainVolume* Owner = nullptr;
	FRainVertexStream Vertices;
	INT ExtraCount = 0;

	// Within 20 units of the owner's local box.
	UBOOL ContainsPoint(const FVector& Point);
	FBox GetRenderBoundingBox(const AActor* Actor) override;
	// The sphere round that box.
	FSphere GetRenderBoundingSphere(const AActor* Actor) override;
	// Vertices are stored by the archive's licensee version; a count that the
	// archive cannot hold is refused and leaves the list empty.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
};

class AERainVolume : public AActor
{
	DECLARE_CLASS(AERainVolume, AActor, 0, Engine)
	void StaticConstructor();

	FLOAT ExtentX = 0.f;
	FLOAT ExtentY = 0.f;
	FLOAT RainHeight = 0.f;
	FLOAT FadeDistance = 0.f;
	FLOAT FadeScale = 0.f;
	FLOAT NearSheetGap = 0.f;
	FLOAT ViewRange = 0.f;
	FLOAT SheetSpacing = 0.f;
	FLOAT SheetTextureScale = 0.f;
	FTimedBlend SpacingFade = {0.f, 0.f, 1e-8f, 0.f};
	FTimedBlend ScaleFade = {0.f, 0.f, 1e-8f, 0.f};
	INT CurrentRainPreset = -1;
	TArray<FRainPreset> RainPresets;
	DWORD RainFlags = 0;
	UERainPrimitive* Primitive = nullptr;
	FBox LocalBox;

	UBOOL IsRainVolume() override { return 1; }
	UBOOL IsRaining() const;
	UBOOL CoversPointWithRain(const FVector& Point) override;
	UBOOL CoversActorWithRain(AActor* Other) override;
	void WeatherChanged(const FWeatherChange* Change) override;
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	UERainPrimitive* GetRainPrimitive();
	void UpdateBox();
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void OnPropertiesChanged() override;
	// The box made again, and the preset the volume was stored with put back in force.
	void PostLoad() override;
	// The actor's properties, then the presets; a reference walk also sees the primitive and the box.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// The preset in force, or none.
	FRainPreset* CurrentPreset();
	// Fills the primitive with the sheets a view from ViewOrigin looking along
	// Forward (both in world space) sees, for render pass PassMode; answers
	// the vertex count.
	INT BuildRainSheets(const FVector& ViewOrigin, const FVector& Forward, INT PassMode);
	// Draws the volume's rain for a view of player view mode ViewMode: the
	// sheets built afresh (unless the view collects hit proxies) and handed
	// to the preset's material in one draw.
	void RenderRain(FRenderInterface* RI, const FVector& ViewOrigin, const FVector& Forward, INT ViewMode, UBOOL HitTesting);
	// The built sheets through the preset's material.
	void DrawRainSheets(FRenderInterface* RI, INT ViewMode);

private:
	void BuildSheets(UBOOL AcrossY, const FBox& B, const FVector& Camera, FLOAT Up, FLOAT Down, FLOAT TextureHeight, FLOAT WindAlong,
		FLOAT WindAcross, INT& Sheets);
};
