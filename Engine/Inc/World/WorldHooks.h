// What the world geometry asks of the layers above it: the actor that owns a
// primitive (its collision cylinder, brush frame and materials) and the
// material size queries. The actor and render layers install one hooks
// object; without it no owner is known and materials have the default size.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/Coords.h"

class AActor;
class UMaterial;
class UModel;
class UObject;
class FArchive;

// The view of an owner actor that collision checks read.
struct FPrimitiveOwner
{
	FVector Location;
	FLOAT CollisionRadius = 0.f;
	FLOAT CollisionHeight = 0.f;
	// Brushes: the pivot that their polygons are stored around.
	FVector PrePivot;
	// Set for brush owners: LocalToWorld turns model space into world space.
	UBOOL HasFrame = 0;
	FCoords LocalToWorld;
	// The first entry of the owner's material list, none when it is empty.
	UMaterial* FirstMaterial = nullptr;
	// The owner's skins (entries may be none), SkinCount of them.
	UMaterial* const* Skins = nullptr;
	INT SkinCount = 0;
};

class FWorldHooks
{
public:
	virtual ~FWorldHooks() = default;
	// Fills Out for a live owner; 0 when the actor cannot be described.
	virtual UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) = 0;
	// Stores Model as the brush's model and sets the brush's position, rotation and scale up.
	virtual void AttachBrushModel(AActor* Brush, UModel* Model) { (void)Brush; (void)Model; }
	// The material's width and height; 0 when it has none to give.
	virtual UBOOL GetMaterialSize(UMaterial* Material, FLOAT& Width, FLOAT& Height)
	{
		(void)Material; (void)Width; (void)Height;
		return 0;
	}
};

// The installed hooks (none until a layer above installs its own).
FWorldHooks* appGetWorldHooks();
void appSetWorldHooks(FWorldHooks* Hooks);
// The owner's view through the installed hooks; 0 without an owner or hooks.
UBOOL appDescribePrimitiveOwner(AActor* Owner, FPrimitiveOwner& Out);

// References to classes of higher layers travel through the archive as plain
// object references. A loaded reference to an object of the wrong class is
// dropped rather than trusted, since a damaged file must not make a sound or a
// package look like a material.
void appSerializeMaterialRef(FArchive& Ar, UMaterial*& Material);
void appSerializeActorRef(FArchive& Ar, AActor*& Actor);
