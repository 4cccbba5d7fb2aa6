// What a shadow light's buffer is drawn with: how far its shadow has faded
// for the viewer, how much of the shadow map it takes, the three matrices the
// render interface reads its map through, and when the light's cached view of
// the level no longer holds.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

// The fade of a light's shadow at Distance from its influence: 0 before Start, 1 from End on.
// A light without a fade end keeps Current; an end not past the start fades it wholly.
FLOAT appShadowFade(FLOAT Start, FLOAT End, FLOAT Distance, FLOAT Current);

// The share of the shadow map a light takes: (its reach over its distance)^k, k = Exponent x 4 / 255,
// when scaling is on and the light has an exponent and is not wholly faded; otherwise 1.
FLOAT appShadowMapScale(UBOOL Scaling, BYTE Exponent, UBOOL HasFadeEnd, FLOAT Fade, FLOAT Reach, FLOAT Distance);

// The spot's depth projection: near distance N, width W and height H there, reach R.
// False, with Out untouched, when any of them is not above 0 (the light casts no shadow).
UBOOL appShadowDepthProjection(FLOAT N, FLOAT W, FLOAT H, FLOAT R, FMatrix& Out);
// The hardware map's lookup: the light's view and projection into the Scale share of a
// MapWidth x MapHeight map, half a texel in. The sizes are taken as at least 1.
FMatrix appShadowMapLookup(const FMatrix& LightToClip, FLOAT Scale, INT MapWidth, INT MapHeight);
// The colour buffer's lookup: columns 0 and 1 moved by column 3 and scaled to the share.
FMatrix appShadowTextureLookup(const FMatrix& LightToClip, FLOAT Scale);

// What a light's shadow view was cached for: the level it saw and where the light stood.
struct FShadowCacheKey
{
	const void* Level = nullptr;
	INT LevelIndex = -1;
	FVector Location = FVector(0.f, 0.f, 0.f);
	FRotator Rotation = FRotator(0, 0, 0);
	FLOAT Reach = 0.f;

	// The cache of a light keyed so stays good for Other only when the level is the same one
	// and the light has not moved, turned or changed its reach.
	UBOOL Holds(const FShadowCacheKey& Other) const;
};
