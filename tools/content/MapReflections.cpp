// The cube map is made of the map's own patterns, so the crate mirrors what
// surrounds it: bricks round the sides, tiles below, panels above. The crate
// keeps the layout's size and placement; only its mesh is its own, so the
// other crates keep their paint and the physics world builds it like them.
// The pane hangs clear of the wall by a few units so that its faces never
// share the wall's depth; it blocks nothing, since nobody walks into a wall.
#include "MapReflections.h"
#include "MapLayout.h"
#include "MapLighting.h"
#include "MapStaticMeshes.h"

#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Level/ActorFlags.h"

namespace
{
	// As the map's textures number their patterns.
	enum { FacePatternBricks = 0, FacePatternTiles = 1, FacePatternPanels = 2, FacePatternWhite = 3 };

	UCubemap* MakeRoomCube(UObject* Package)
	{
		UCubemap* Cube = ConstructObject<UCubemap>(UCubemap::StaticClass(), Package, FName(TEXT("RoomReflection")));
		if (!Cube) return nullptr;
		// The device's face order: +X, -X, +Y, -Y, then up (+Z) and down (-Z).
		const INT Patterns[UCubemap::NUM_FACES] = {FacePatternBricks, FacePatternBricks, FacePatternBricks, FacePatternBricks,
			FacePatternPanels, FacePatternTiles};
		for (INT i = 0; i < UCubemap::NUM_FACES; ++i)
		{
			Cube->Faces[i] = appMakeMapTexture(Package, *FString::Printf(TEXT("RoomReflection%i"), i), FirstMap::ReflectionFaceSize, Patterns[i]);
			if (!Cube->Faces[i]) return nullptr;
		}
		return Cube;
	}

	bool PlaceGlass(UObject* Package, ULevel* Level, UCubemap* Cube, FString& Error)
	{
		UTexture* Tint = appMakeMapTexture(Package, TEXT("GlassTint"), 8, FacePatternWhite);
		UGHX_glass_material* Glass = ConstructObject<UGHX_glass_material>(UGHX_glass_material::StaticClass(), Package, FName(TEXT("PaneGlass")));
		if (!Tint || !Glass)
		{
			Error = TEXT("the glass pane's material could not be made");
			return false;
		}
		Glass->Base = Tint;
		Glass->Alpha = FirstMap::GlassAlpha;
		Glass->Environment = Cube;
		Glass->EnvironmentBrightness = FirstMap::ReflectionBrightness;
		// Full saturation is the light's own white, as the lights' colours count it.
		Glass->EnvironmentSaturation = 255;
		Glass->SpecularLevel = 255;
		UStaticMesh* Mesh = appBuildBoxMeshOf(Package, TEXT("GlassPane"), FirstMap::GlassHalfSize, Glass, Error);
		if (!Mesh) return false;
		AStaticMeshActor* Pane = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, FirstMap::GlassAt, FRotator(0, 0, 0)));
		if (!Pane)
		{
			Error = TEXT("the glass pane found no room on room B's far wall");
			return false;
		}
		Pane->ActorFlags1 |= AF1_Static;
		Pane->SetStaticMesh(Mesh);
		Pane->SetDrawType(DrawAsStaticMesh);
		Pane->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		return true;
	}

	AStaticMeshActor* FindCrate(ULevel* Level, const FVector& Centre)
	{
		for (AActor* A : Level->Actors)
			if (AStaticMeshActor* Crate = Cast<AStaticMeshActor>(A); Crate && (Crate->Location - Centre).Size() < 1.f) return Crate;
		return nullptr;
	}
}

bool appMakeFirstMapReflections(UObject* Package, ULevel* Level, FString& Error)
{
	AStaticMeshActor* Crate = FindCrate(Level, FirstMap::Crates()[FirstMap::ReflectingCrate].Centre);
	if (!Crate)
	{
		Error = TEXT("room B's crate is missing for its reflecting case");
		return false;
	}
	UCubemap* Cube = MakeRoomCube(Package);
	UTexture* Panels = appMakeMapTexture(Package, TEXT("CrateCasing"), 64, FacePatternPanels);
	UGHX_basic_material* Casing = ConstructObject<UGHX_basic_material>(UGHX_basic_material::StaticClass(), Package, FName(TEXT("CrateCasingMaterial")));
	if (!Cube || !Panels || !Casing)
	{
		Error = TEXT("room B's crate's reflecting case could not be made");
		return false;
	}
	Casing->Base = Panels;
	Casing->Environment = Cube;
	Casing->EnvironmentBrightness = FirstMap::ReflectionBrightness;
	// The lights' diffuse term at its full scale (16 of 255 is one), and a specular
	// level: a surface without one reflects nothing.
	Casing->DiffuseBrightness = 16;
	Casing->SpecularMaskLevel = 255;
	UStaticMesh* Mesh = appBuildBoxMeshOf(Package, TEXT("ReflectingCrate"),
		FVector(FirstMap::CrateHalfSize, FirstMap::CrateHalfSize, FirstMap::CrateHalfSize), Casing, Error);
	if (!Mesh) return false;
	Crate->SetStaticMesh(Mesh);
	return PlaceGlass(Package, Level, Cube, Error);
}
