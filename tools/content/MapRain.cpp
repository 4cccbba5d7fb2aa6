#include "MapRain.h"
#include "MapLighting.h"

#include "core/Math/Color.h"
#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Weather.h"
#include "engine/Level/RainVolume.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/DynamicActor.h"

namespace
{
	// Thin bright streaks of a few lengths on black: added to the frame, black adds nothing.
	FColor StreakTexel(INT X, INT Y, INT Size, INT)
	{
		const INT Column = X % 8;
		const INT Length = 6 + (X * 7) % 11;
		const INT Start = (X * 13) % Size;
		const INT Along = (Y - Start + Size) % Size;
		const bool Lit = Column == 3 && Along < Length;
		const BYTE V = Lit ? static_cast<BYTE>(150 + (Length - Along) * 8) : 0;
		return FColor(V, V, V, 255);
	}

	// The weather's two states: the rain, and the dry spell between showers.
	constexpr INT RainState = 1;
	constexpr INT DryState = 2;

	FWeatherPreset Spell(INT State, FLOAT Hold, FLOAT Fade)
	{
		FWeatherPreset P;
		P.Id = State;
		P.State = static_cast<BYTE>(State);
		P.HoldTime = Hold;
		P.FadeDuration = Fade;
		P.RainDuration = Fade;
		return P;
	}

	// The level's weather: showers of 40 seconds with 20 dry between them, each fading in and out over
	// a few seconds, told to the rain volume whose presets answer both states.
	bool PlaceWeather(UObject* Package, ULevel* Level, AERainVolume* Volume, FString& Error)
	{
		ALevelInfo* Info = Level->GetLevelInfo();
		UWeather* Weather = Info ? ConstructObject<UWeather>(UWeather::StaticClass(), Package, FName(TEXT("RoomBWeather"))) : nullptr;
		if (!Weather)
		{
			Error = TEXT("the level's weather could not be made");
			return false;
		}
		Weather->WeatherFlags = WEATHER_Cycle | WEATHER_UpdateLevels;
		Weather->Presets.AddItem(Spell(RainState, 40.f, 6.f));
		Weather->Presets.AddItem(Spell(DryState, 20.f, 4.f));
		Weather->Affectees.AddItem(Volume);
		Info->Weather = Weather;
		return true;
	}
}

bool appPlaceFirstMapRain(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UTexture* Streaks = Level ? appMakeMapTextureFrom(Package, TEXT("RainStreaks"), RainPictureSize, &StreakTexel, 0) : nullptr;
	UGHX_rain_material* Material = Streaks ? ConstructObject<UGHX_rain_material>(UGHX_rain_material::StaticClass(), Package, FName(TEXT("RainSheets"))) : nullptr;
	UTexTransformBasic* Fall = Material ? ConstructObject<UTexTransformBasic>(UTexTransformBasic::StaticClass(), Package, FName(TEXT("RainFall"))) : nullptr;
	AERainVolume* Volume = Fall ? Cast<AERainVolume>(Level->SpawnActor(AERainVolume::StaticClass(), NAME_None, RainAt, FRotator(0, 0, 0))) : nullptr;
	if (!Volume)
	{
		Error = TEXT("the rain volume or its material could not be made");
		return false;
	}
	// The streaks run down the sheets a little over one texture repeat a second.
	Fall->UScale = Fall->VScale = 1.f;
	Fall->VSpeed = -1.3f;
	Material->Base = Streaks;
	Material->BaseTransform = Fall;
	Material->Opacity = 200;
	Material->Brightness = 230;
	Material->Saturation = 255;
	Material->Brightness2 = 160;
	Material->Hue2 = 150;
	Material->Saturation2 = 200;

	Volume->DrawType = ADT_RainVolume;
	Volume->ExtentX = RainExtentX;
	Volume->ExtentY = RainExtentY;
	Volume->RainHeight = RainHeight;
	Volume->FadeDistance = 2.f * RainExtentX;
	Volume->FadeScale = 1.5f;
	Volume->NearSheetGap = 32.f;
	Volume->ViewRange = 2000.f;
	Volume->RainFlags = RAIN_SheetsAcrossX | RAIN_SheetsAcrossY;
	FRainPreset Preset;
	Preset.StateId = RainState;
	Preset.Spacing = RainSpacing;
	Preset.Material = Material;
	Preset.Scale = RainScale;
	Volume->RainPresets.AddItem(Preset);
	// The dry spell thins the sheets out to nothing.
	FRainPreset Dry = Preset;
	Dry.StateId = DryState;
	Dry.Scale = 0.f;
	Dry.Spacing = static_cast<FLOAT>(RAIN_StoppedSpacing);
	Volume->RainPresets.AddItem(Dry);
	Volume->CurrentRainPreset = 0;
	Volume->SheetSpacing = RainSpacing;
	Volume->SheetTextureScale = RainScale;
	Volume->UpdateBox();
	return PlaceWeather(Package, Level, Volume, Error);
}
