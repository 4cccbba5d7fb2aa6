#include "MapShadowLight.h"
#include "MapLayout.h"
#include "MapLighting.h"
#include "MapStaticMeshes.h"

#include "core/Object/UnObject.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "core/Math/Color.h"

#include <cmath>

namespace
{
	// A basic material over Base at Diffuse, as the plain texture or the paint it stands in for is lit:
	// the surface looks as it did.
	UGHX_basic_material* MakeBasic(UObject* Package, const TCHAR* Name, UTexture* Base, BYTE Diffuse)
	{
		UGHX_basic_material* M = Base ? ConstructObject<UGHX_basic_material>(UGHX_basic_material::StaticClass(), Package, FName(Name)) : nullptr;
		if (M)
		{
			M->Base = Base;
			M->DiffuseBrightness = Diffuse;
		}
		return M;
	}

	// The crates' paint (a plain texture's unit diffuse is 64, a paint's 90).
	enum { TextureDiffuse = 64, PaintDiffuse = 90 };
	FColor CratePaint(INT, INT, INT, INT) { return FColor(140, 100, 60, 255); }

	bool ReceiveOnRoomAFloor(UObject* Package, ULevel* Level, FString& Error)
	{
		UTexture* Tiles = FindObject<UTexture>(Package, TEXT("FloorTiles"));
		UGHX_basic_material* Floor = MakeBasic(Package, TEXT("RoomAFloorMaterial"), Tiles, TextureDiffuse);
		if (!Floor || !Level->Model)
		{
			Error = TEXT("room A's floor material could not be made");
			return false;
		}
		INT Changed = 0;
		for (FBspSurface& Surface : Level->Model->Surfaces)
			if (Surface.Material == Tiles && Surface.Plane.Z > 0.5f && std::fabs(Surface.Plane.W - FirstMap::RoomAFloor * Surface.Plane.Z) < 1.f)
			{
				Surface.Material = Floor;
				++Changed;
			}
		if (!Changed) Error = TEXT("room A has no floor to take the shadow");
		return Changed != 0;
	}

	bool CastFromTheCrate(UObject* Package, ULevel* Level, FString& Error)
	{
		const FVector Centre = FirstMap::Crates()[FirstMap::ShadowCrateIndex].Centre;
		AStaticMeshActor* Crate = nullptr;
		for (AActor* A : Level->Actors)
			if (AStaticMeshActor* S = Cast<AStaticMeshActor>(A); S && (S->Location - Centre).SizeSquared() < 1.f) Crate = S;
		UTexture* Paint = appMakeMapTextureFrom(Package, TEXT("ShadowCratePaint"), 8, &CratePaint, 0);
		UGHX_basic_material* Casing = MakeBasic(Package, TEXT("ShadowCrateMaterial"), Paint, PaintDiffuse);
		if (!Crate || !Casing)
		{
			Error = TEXT("the crate that casts the lamp's shadow could not be made");
			return false;
		}
		UStaticMesh* Mesh = appBuildBoxMeshOf(Package, TEXT("ShadowCrate"),
			FVector(FirstMap::CrateHalfSize, FirstMap::CrateHalfSize, FirstMap::CrateHalfSize), Casing, Error);
		if (!Mesh) return false;
		Crate->SetStaticMesh(Mesh);
		Crate->ActorFlags4 |= AF4_DrawInShadowPass;
		return true;
	}
}

bool appPlaceFirstMapShadowLamp(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	if (!Level || !ReceiveOnRoomAFloor(Package, Level, Error) || !CastFromTheCrate(Package, Level, Error)) return false;
	ALight* Light = Cast<ALight>(Level->SpawnActor(ALight::StaticClass(), NAME_None, ShadowLampAt, (ShadowLampAim - ShadowLampAt).Rotation()));
	if (!Light)
	{
		Error = TEXT("the shadow lamp found no room");
		return false;
	}
	// Not static: it lights as it draws, so that its light is what the crate's shadow takes away.
	Light->ActorFlags1 |= AF1_IsLight;
	Light->LightKind = 3;
	Light->LightRadius = ShadowLampRadius;
	Light->NearRadius = Light->FarRadius = ShadowLampRadius;
	// A square of 16 units 32 ahead: about 200 units across on the floor, the crate and its shadow inside.
	Light->SpotNear = 32.f;
	Light->SpotWidth = Light->SpotHeight = 16.f;
	Light->LightBrightness = 255.f;
	Light->DiffuseBrightness = ShadowLampDiffuseBrightness;
	Light->bLightOn = 1;
	Light->bCastsShadows = 1;
	return true;
}

ALight* appFindFirstMapShadowLamp(ULevel* Level)
{
	if (!Level) return nullptr;
	for (AActor* A : Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && L->bCastsShadows) return L;
	return nullptr;
}
