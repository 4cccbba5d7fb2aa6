#include "MapProjector.h"
#include "MapLighting.h"

#include "core/Object/UnObject.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "core/Math/Color.h"
#include "engine/Render/Texture.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"

#include <cmath>
#include <cstdlib>

namespace
{
	// Four panes in a frame: the bars are an eighth of the side, the frame a sixteenth.
	FColor WindowTexel(INT X, INT Y, INT Size)
	{
		const INT Frame = Size / 16, Bar = Size / 16;
		const INT Middle = Size / 2;
		const bool Dark = X < Frame || Y < Frame || X >= Size - Frame || Y >= Size - Frame || std::abs(X - Middle) < Bar || std::abs(Y - Middle) < Bar;
		// The panes carry a faint cool tint, as moonlight has.
		return Dark ? FColor(0, 0, 0, 255) : FColor(225, 235, 255, 255);
	}

	FColor MarkTexel(INT X, INT Y, INT Size)
	{
		const FLOAT Middle = 0.5f * static_cast<FLOAT>(Size);
		const FLOAT Dx = static_cast<FLOAT>(X) + 0.5f - Middle, Dy = static_cast<FLOAT>(Y) + 0.5f - Middle;
		const FLOAT Distance = std::sqrt(Dx * Dx + Dy * Dy);
		const bool Ring = Distance > 0.7f * Middle && Distance < 0.9f * Middle;
		const bool Cross = (std::abs(Dx) < 0.1f * Middle || std::abs(Dy) < 0.1f * Middle) && Distance < 0.55f * Middle;
		return Ring || Cross ? FColor(60, 200, 230, 255) : FColor(0, 0, 0, 255);
	}

	UTexture* MakeWindowPicture(UObject* Package)
	{
		return appMakeMapTextureFrom(Package, TEXT("WindowPicture"), FirstMap::WindowPictureSize,
			[](INT X, INT Y, INT Size, INT) { return WindowTexel(X, Y, Size); }, 0);
	}
}

bool appPlaceFirstMapProjector(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UTexture* Picture = Level ? MakeWindowPicture(Package) : nullptr;
	if (!Picture)
	{
		Error = TEXT("the projector's picture could not be made");
		return false;
	}
	// Turned toward the back wall and down onto the picture's middle.
	const FVector Way = ProjectedPictureAt - ProjectorAt;
	const FRotator Facing(static_cast<INT>(std::atan2(Way.Z, std::sqrt(Way.X * Way.X + Way.Y * Way.Y)) * 32768.0 / 3.14159265358979),
		static_cast<INT>(std::atan2(Way.Y, Way.X) * 32768.0 / 3.14159265358979), 0);
	ALight* Light = Cast<ALight>(Level->SpawnActor(ALight::StaticClass(), NAME_None, ProjectorAt, Facing));
	if (!Light)
	{
		Error = TEXT("the projector found no room");
		return false;
	}
	Light->ActorFlags1 |= AF1_IsLight;
	// A spot: its picture widens from the projector's own square of a side of 24 units a near distance of 32
	// ahead, so that it covers about 260 units of the wall.
	Light->LightKind = 3;
	Light->LightRadius = ProjectorRadius;
	Light->NearRadius = Light->FarRadius = ProjectorRadius;
	Light->SpotNear = 32.f;
	Light->SpotWidth = Light->SpotHeight = 24.f;
	Light->LightBrightness = 255.f;
	// Twice the default: the panes stand out on the lamp-lit wall.
	Light->DiffuseBrightness = FirstMap::ProjectorDiffuseBrightness;
	Light->bLightOn = 1;
	Light->ProjectedTexture = Picture;
	return true;
}

bool appPlaceCoopMapProjector(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UTexture* Mark = Level ? appMakeMapTextureFrom(Package, TEXT("PartnersMark"), MarkPictureSize,
		[](INT X, INT Y, INT Size, INT) { return MarkTexel(X, Y, Size); }, 0) : nullptr;
	if (!Mark)
	{
		Error = TEXT("the partners' mark could not be made");
		return false;
	}
	// Looking along +X at the crate's near face.
	ACastingProjector* Projector = Cast<ACastingProjector>(Level->SpawnActor(ACastingProjector::StaticClass(), NAME_None, MarkProjectorAt, FRotator(0, 0, 0)));
	if (!Projector)
	{
		Error = TEXT("the co-operative map's projector found no room");
		return false;
	}
	// Nothing of the projector itself is seen or met: only its projection is.
	Projector->SetCollision(0);
	Projector->ActorFlags3 &= ~AF3_CollideWorld;
	Projector->ActorFlags3 |= AF3_Hidden;
	Projector->DrawScale = MarkScale;
	Projector->ProjectedMaterial = Mark;
	Projector->TraceDistance = MarkReach;
	Projector->FrameBlendMode = PFB_Add;
	return true;
}
