#include "MapDecal.h"
#include "MapStaticMeshes.h"

#include "core/Object/UnObject.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/VolumeTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
	// The decal draws its surface again as twice the frame times its value: 128 keeps the floor, less
	// darkens it, more brightens it. A dark burn in the middle, a chalk ring round it, neutral outside.
	BYTE StainValue(INT X, INT Y, INT Size)
	{
		const FLOAT Half = 0.5f * static_cast<FLOAT>(Size - 1);
		const FLOAT R = std::sqrt((X - Half) * (X - Half) + (Y - Half) * (Y - Half)) / (0.5f * Size);
		const FLOAT Burn = std::clamp(1.f - R / 0.7f, 0.f, 1.f);
		const FLOAT Ring = std::clamp(1.f - std::fabs(R - 0.8f) / 0.07f, 0.f, 1.f);
		const FLOAT Value = 128.f - 100.f * Burn * Burn + 110.f * Ring;
		return static_cast<BYTE>(std::clamp(Value, 0.f, 255.f) + 0.5f);
	}

	// The volume's slices are alike: the stain reads the same through the mesh's depth.
	constexpr INT VolumeSlices = 2;
	// The decal reads the volume's red channel at its full strength.
	constexpr BYTE RedChannel = 0;
	// How far above the floor the mesh's carrying face lies, and its half thickness.
	constexpr FLOAT AboveFloor = 1.5f, HalfThickness = 0.5f;

	UVolumeTexture* MakeStainVolume(UObject* Package)
	{
		using namespace FirstMap;
		UVolumeTexture* Volume = ConstructObject<UVolumeTexture>(UVolumeTexture::StaticClass(), Package, FName(TEXT("FloorStainVolume")));
		if (!Volume) return nullptr;
		Volume->Format = TEXFMT_RGBA8;
		Volume->Init(DecalVolumeSize, DecalVolumeSize);
		Volume->Depth = VolumeSlices;
		TArray<BYTE>& Bytes = Volume->Mips(0).Data.Bytes;
		Bytes.Empty();
		Bytes.AddZeroed(DecalVolumeSize * DecalVolumeSize * VolumeSlices * 4);
		for (INT z = 0; z < VolumeSlices; ++z)
			for (INT y = 0; y < DecalVolumeSize; ++y)
				for (INT x = 0; x < DecalVolumeSize; ++x)
				{
					BYTE* P = &Bytes(((z * DecalVolumeSize + y) * DecalVolumeSize + x) * 4);
					P[0] = P[1] = P[2] = StainValue(x, y, DecalVolumeSize);
					P[3] = 255;
				}
		return Volume;
	}
}

bool appPlaceFirstMapDecal(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UVolumeTexture* Volume = Level ? MakeStainVolume(Package) : nullptr;
	UGHX_decal_material* Material =
		Volume ? ConstructObject<UGHX_decal_material>(UGHX_decal_material::StaticClass(), Package, FName(TEXT("FloorStainMaterial"))) : nullptr;
	if (!Material)
	{
		Error = TEXT("the floor stain's volume or material could not be made");
		return false;
	}
	Material->decalsTexture[0] = Volume;
	Material->DecalFades[0] = 1.f;
	Material->DecalChannels[0] = RedChannel;

	UStaticMesh* Mesh = appBuildBoxMeshOf(Package, TEXT("FloorStain"), FVector(DecalHalfSize, DecalHalfSize, HalfThickness), Material, Error);
	if (!Mesh) return false;
	const FVector At(DecalAt.X, DecalAt.Y, DecalAt.Z + AboveFloor - HalfThickness);
	AStaticMeshActor* Stain = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	if (!Stain)
	{
		Error = TEXT("the floor stain found no room");
		return false;
	}
	// Drawn, never touched: a pawn walks over it as over the floor beneath.
	Stain->ActorFlags1 |= AF1_Static;
	Stain->SetStaticMesh(Mesh);
	Stain->SetDrawType(DrawAsStaticMesh);
	return true;
}
