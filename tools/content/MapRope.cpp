/*
 * Builds the rope top down: strand picture, material, actor, then the soft body that the actor
 * holds. The actor takes its measures from the same constants that space the particles, so what is
 * drawn and what is simulated agree. Particles go in before the links that name them by index, and
 * the refresh calls come last, over the finished chain.
 */
#include "MapRope.h"
#include "MapLighting.h"

#include "core/Math/Color.h"
#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Texture.h"
#include "physics/SoftBody/SoftBodyKindActors.h"
#include "physics/SoftBody/SoftBodyKinds.h"

namespace
{
	// Twisted strands: light and dark bands running slantwise round the tube.
	FColor StrandTexel(INT X, INT Y, INT Size, INT)
	{
		// The band changes every 8 texels of X + Y at size 32: a sum of 7 gives 0, 8 gives 1, 16
		// gives 0 again. Four bands fill a row, an even number, so the picture repeats without a
		// seam.
		const INT Band = ((X + Y) * 4 / Size) % 2;
		const BYTE Shade = static_cast<BYTE>(Band ? 150 : 95);
		return FColor(Shade, static_cast<BYTE>(Shade * 4 / 5), static_cast<BYTE>(Shade / 2), 255);
	}

	// What a pawn brushing past gives the rope, and how far out of the rope's line it is felt.
	constexpr FLOAT PawnPush = 0.02f;
	constexpr FLOAT RopeReach = 6.f;
}

bool appPlaceFirstMapRope(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	// Each step runs only if the one before it succeeded, so the single test of Rope below also
	// covers a null Level and every earlier failure.
	UTexture* Strands = Level ? appMakeMapTextureFrom(Package, TEXT("RopeStrands"), RopePictureSize, &StrandTexel, 0) : nullptr;
	UGHX_basic_material* Material =
		Strands ? ConstructObject<UGHX_basic_material>(UGHX_basic_material::StaticClass(), Package, FName(TEXT("RopeMaterial"))) : nullptr;
	AESBRopeActor* Actor = Material ? Cast<AESBRopeActor>(Level->SpawnActor(AESBRopeActor::StaticClass(), NAME_None, RopeAnchor, FRotator(0, 0, 0))) : nullptr;
	UESBRope* Rope = Actor ? ConstructObject<UESBRope>(UESBRope::StaticClass(), Level, FName(TEXT("HangingRope"))) : nullptr;
	if (!Rope)
	{
		Error = TEXT("the hanging rope, its body or its material could not be made");
		return false;
	}
	Material->Base = Strands;
	Material->DiffuseBrightness = 64;
	Actor->ActorMaterial = Material;
	Actor->NumSegments = RopeSegments;
	Actor->SegmentLength = RopeSegmentLength;
	Actor->Radius = RopeRadius;
	Actor->TextureScaleU = 1.f;
	Actor->TextureLengthV = 4.f * RopeSegmentLength;
	Actor->CollisionRadius = RopeReach;
	// Half the rope's length: 14 * 20 / 2 = 140.
	Actor->CollisionHeight = RopeSegments * RopeSegmentLength / 2.f;
	Actor->SoftBody = Rope;

	Rope->InitRope(Actor, RopeSides);
	Rope->Gravity = FVector(0.f, 0.f, RopeGravity);
	Rope->bWorldGravity = 1;
	Rope->bCollidePawns = 1;
	Rope->bCollideLinks = 1;
	Rope->PawnPushScale = PawnPush;
	Rope->HitImpulseScale = 1.f;
	// Particle 0 is tied to the ceiling; the rest hang straight down in the actor's frame.
	for (INT i = 0; i <= RopeSegments; ++i)
		Rope->AddParticle(i == 0 ? static_cast<DWORD>(SBP_Fixed) : 0u, FVector(0.f, 0.f, -RopeSegmentLength * i), 0.f, static_cast<FLOAT>(i), 1);
	// 14 links join 15 particles, the last one 13 to 14. The rest length equals the particles'
	// spacing, so the rope starts unstretched.
	for (INT i = 0; i < RopeSegments; ++i) Rope->AddLink(i, i + 1, RopeSegmentLength);
	Rope->RefreshTransforms();
	Rope->UpdateBounds();
	Rope->UpdateRenderData();
	return true;
}

AESBRopeActor* appFindFirstMapRope(ULevel* Level)
{
	if (!Level) return nullptr;
	// The first rope in actor order wins.
	for (AActor* A : Level->Actors)
		if (AESBRopeActor* Rope = Cast<AESBRopeActor>(A)) return Rope;
	return nullptr;
}
