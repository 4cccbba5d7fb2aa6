/*
 * Builds two effects for room A, drifting dust and a glowing sign, each from a picture computed
 * texel by texel. Both go the same way: the picture feeds a material, the material feeds an
 * emitter or a box mesh, and a spawned actor carries the result. Each step runs only if the one
 * before it succeeded, and a failure returns false with Error set. The two share no state and can
 * be placed in either order.
 */
#include "MapDust.h"
#include "MapLighting.h"
#include "MapStaticMeshes.h"

#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Render/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
	// A soft round mote: bright in the middle, nothing at the rim.
	FColor MoteTexel(INT X, INT Y, INT Size, INT)
	{
		// With Size 16 the centre lies at 7.5, between texels. Texel (7, 7) is 0.088 of the radius
		// away, so Fall is 0.912 and V is 211; corner (0, 0) is at 1.33, which the clamp turns
		// into 0. Squaring Fall makes the brightness drop faster near the middle and thin out
		// softly at the rim.
		const FLOAT Half = 0.5f * static_cast<FLOAT>(Size - 1);
		const FLOAT D = std::sqrt((X - Half) * (X - Half) + (Y - Half) * (Y - Half)) / (0.5f * Size);
		const FLOAT Fall = std::clamp(1.f - D, 0.f, 1.f);
		const BYTE V = static_cast<BYTE>(255.f * Fall * Fall);
		return FColor(V, V, V, V);
	}

	// The sign's letters: three bright bars between dark gaps, framed by a bright rim.
	FColor SignTexel(INT X, INT Y, INT Size, INT)
	{
		// For Size 32 the rim is 2 texels wide. The bars fill rows 11 to 20, and X * 7 / Size cuts
		// the width into seven strips of which the odd ones light up: columns 5 to 9, 14 to 18 and
		// 23 to 27.
		const INT Rim = Size / 16;
		const bool Edge = X < Rim || Y < Rim || X >= Size - Rim || Y >= Size - Rim;
		const bool Bar = Y > Size / 3 && Y < 2 * Size / 3 && (X * 7 / Size) % 2 == 1;
		const BYTE V = Edge || Bar ? 255 : 48;
		return FColor(V, V, V, 255);
	}

	// The shared random source: the motes are the same on every machine of a co-operative game.
	constexpr DWORD SharedMotes = EMITACTORRUN_SharedRandom;
	// The material's depth flags: tested against the walls, not written.
	constexpr DWORD MoteDepthTest = PARTICLEMAT_DepthTest;
	constexpr BYTE AdditiveBlend = 2;
}

bool appPlaceFirstMapDust(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	// A null Level or a failed step passes null down the chain, so the single test of Motes below
	// covers the level, the picture, the material and the emitter.
	UTexture* Mote = Level ? appMakeMapTextureFrom(Package, TEXT("DustMote"), 16, &MoteTexel, 0) : nullptr;
	UGHX_particle_material* Material =
		Mote ? ConstructObject<UGHX_particle_material>(UGHX_particle_material::StaticClass(), Package, FName(TEXT("DustMoteMaterial"))) : nullptr;
	USpriteEmitter* Motes = Material ? ConstructObject<USpriteEmitter>(USpriteEmitter::StaticClass(), Package, FName(TEXT("DustMotes"))) : nullptr;
	if (!Motes)
	{
		Error = TEXT("the dust's picture, material or emitter could not be made");
		return false;
	}
	Material->Base = Mote;
	Material->RenderValueByte = AdditiveBlend;
	Material->ParticleFlags = MoteDepthTest;
	Material->Brightness = 1.f;

	Motes->EmitterName = TEXT("Dust in the moonlight");
	Motes->Material = Material;
	Motes->MaxParticles = DustMotes;
	// Nine motes a second with a mean life of 5 seconds keep about 45 alive, just under the cap of
	// 48. Raising the rate or the lifetime calls for a higher DustMotes too.
	Motes->ParticlesPerSecond = Motes->InitialParticlesPerSecond = 9.f;
	Motes->EmitterFlags = EMITTER_RespawnDead;
	Motes->LifetimeRange = FFloatRange(4.f, 6.f);
	// Warmed up over one mean life, so the beam already holds its dust when the map starts.
	Motes->WarmupTicksPerSecond = 10.f;
	Motes->WarmupRelativeTime = 1.f;
	Motes->SpawnBoxRange = FVectorRange({-40.f, 40.f}, {-70.f, 70.f}, {-50.f, 50.f});
	// The Z speed is above zero throughout its range, so motes rise: from 12 units (3 for 4
	// seconds) to 48 (8 for 6 seconds).
	Motes->StartVelocityRange = FVectorRange({-2.f, 2.f}, {-4.f, 4.f}, {3.f, 8.f});
	Motes->StartSizeRange = FVectorRange::All(3.f, 5.f);
	Motes->ColorMultiplierRange = FVectorRange({0.55f, 0.7f}, {0.55f, 0.7f}, {0.6f, 0.8f});
	Motes->bFadeOut = 1;
	// The fade-in ends at 1 second, which leaves about two seconds at full strength. The shortest
	// life is 4 seconds, so even that mote has a second to fade.
	Motes->FadeOutStartTime = 3.f;
	Motes->FadeOutAmount = FPlane(1.f, 1.f, 1.f, 1.f);
	Motes->FadeInFlags = 1;
	Motes->FadeInEndTime = 1.f;
	Motes->FadeInAmount = FPlane(1.f, 1.f, 1.f, 1.f);
	Motes->RandomFlags = EMITRANDOM_Shared;

	AEmitter* Emitter = Cast<AEmitter>(Level->SpawnActor(AEmitter::StaticClass(), NAME_None, DustAt, FRotator(0, 0, 0)));
	if (!Emitter)
	{
		Error = TEXT("the dust found no room");
		return false;
	}
	Emitter->EmitterActorRunFlags |= SharedMotes;
	Emitter->Emitters.AddItem(Motes);
	return true;
}

bool appPlaceFirstMapGlowSign(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UTexture* Picture = Level ? appMakeMapTextureFrom(Package, TEXT("GlowSignPicture"), 32, &SignTexel, 0) : nullptr;
	UGHX_glow_material* Glow =
		Picture ? ConstructObject<UGHX_glow_material>(UGHX_glow_material::StaticClass(), Package, FName(TEXT("GlowSignMaterial")), OF_Public) : nullptr;
	if (!Glow)
	{
		Error = TEXT("the sign's picture or glow could not be made");
		return false;
	}
	Glow->Base = Picture;
	Glow->GlowMaterialFlags = GLOWMAT_Opaque;
	Glow->GlowHue = GlowSignHue;
	// Saturation counts down: 0 is the pure hue.
	Glow->GlowSaturation = 40;
	Glow->GlowBrightness = 255;
	// The mesh is built with the glow as its material, and the same half size sets the box's
	// proportions: 80 wide, 4 deep and 24 high.
	UStaticMesh* Mesh = appBuildBoxMeshOf(Package, TEXT("GlowSign"), GlowSignHalfSize, Glow, Error);
	if (!Mesh) return false;
	AStaticMeshActor* Sign = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, GlowSignAt, FRotator(0, 0, 0)));
	if (!Sign)
	{
		Error = TEXT("the sign found no room");
		return false;
	}
	Sign->ActorFlags1 |= AF1_Static;
	Sign->SetStaticMesh(Mesh);
	Sign->SetDrawType(DrawAsStaticMesh);
	return true;
}
