// Fuzz entry of the rain volume's stored forms, of the level's weather and of
// the terrain placeholders: the first byte picks the licensee version the rain
// primitive's vertices are read with (and the weather's time step), the rest
// is read as the vertices, as a volume's presets, as a weather and as terrain,
// which reads nothing. What loads must hold what its count says, a loaded
// preset list must build sheets, and a loaded weather must play its presets.
#include "engine/Level/RainVolume.h"
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/Weather.h"
#include "FuzzAnimSet.h"
#include "FuzzNullRefReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 0x7FFFFF) return 0;
	appFuzzStartObjects();
	const INT Version = Data[0];
	const INT Length = static_cast<INT>(Size) - 1;

	UERainPrimitive* Primitive = static_cast<UERainPrimitive*>(UObject::ConstructObject(UERainPrimitive::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data + 1, Length);
		Reader.LicenseeVersion = Version;
		Primitive->UERainPrimitive::Serialize(Reader);
		const INT Each = Version >= 57 ? 24 : 60;
		if (Version >= 26 && Primitive->Vertices.Vertices.Num() * static_cast<SQWORD>(Each) > Length) __builtin_trap();
		if (Version < 26 && Primitive->Vertices.Vertices.Num() != 0) __builtin_trap();
	}

	AERainVolume* Volume = static_cast<AERainVolume*>(UObject::ConstructObject(AERainVolume::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data + 1, Length);
		appSerializeRainPresets(Reader, Volume->RainPresets);
		if (Volume->RainPresets.Num() * static_cast<SQWORD>(16) > Length) __builtin_trap();
		Volume->ExtentX = Volume->ExtentY = 200.f;
		Volume->RainHeight = 300.f;
		Volume->ViewRange = 1000.f;
		Volume->FadeDistance = 500.f;
		Volume->FadeScale = 1.f;
		Volume->RainFlags = RAIN_SheetsAcrossX | RAIN_SheetsAcrossY;
		Volume->UpdateBox();
		for (INT i = 0; i < Volume->RainPresets.Num() && i < 4; ++i)
		{
			Volume->RainPresets(i).Material = Primitive;
			Volume->CurrentRainPreset = i;
			Volume->SheetSpacing = Volume->RainPresets(i).Spacing;
			Volume->SheetTextureScale = Volume->RainPresets(i).Scale;
			if (Volume->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0) > RAIN_MaxSheets * 9) __builtin_trap();
		}
	}

	UWeather* Weather = static_cast<UWeather*>(UObject::ConstructObject(UWeather::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data + 1, Length);
		Weather->Serialize(Reader);
		const SQWORD Listed = static_cast<SQWORD>(Weather->Affectees.Num()) + Weather->StaticAffectees.Num() + Weather->AllowedObjects.Num();
		if (Listed > Length || Weather->Presets.Num() * static_cast<SQWORD>(sizeof(FWeatherPreset)) > Length) __builtin_trap();
		if (Reader.IsError() && Weather->Presets.Num() != 0) __builtin_trap();
		// Whatever the stored flags, times and fades, the presets cycle within the list.
		for (INT Step = 0; Step < 16; ++Step)
		{
			Weather->Tick(0.01f + Version * 0.25f, 1);
			if (Weather->CurrentPreset < -1 || Weather->CurrentPreset >= Weather->Presets.Num()) __builtin_trap();
		}
	}

	ATerrainInfo* Terrain = static_cast<ATerrainInfo*>(UObject::ConstructObject(ATerrainInfo::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data + 1, Length);
		Terrain->Serialize(Reader);
		if (Reader.Tell() != 0) __builtin_trap();
	}
	delete Terrain;
	delete Weather;
	// The sheets were built into the volume's own primitive, which goes with it: no collector runs here.
	delete Volume->Primitive;
	delete Volume;
	delete Primitive;
	return 0;
}
