/*
 * Computes shadow fading, shadow map scale and the matrices that draw and look up a shadow.
 * Degenerate input falls back to a fade or scale of 1, or to no projection at all. The key at the
 * end tells whether a cached shadow still fits.
 */
#include "engine/Render/ShadowBuffers.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT SmallNumber = 1.1920929e-7f;

	UBOOL Positive(FLOAT V) { return std::isfinite(V) && V > 0.f; }
}

FLOAT appShadowFade(FLOAT Start, FLOAT End, FLOAT Distance, FLOAT Current)
{
	// Without an end distance there is no fading range, so the caller's value stands.
	if (!(End > 0.f)) return Current;
	const FLOAT Span = End - Start;
	if (!(Span > 0.f)) return 1.f;
	// A range from 100 to 300 gives 0.25 at distance 150.
	const FLOAT Fade = (Distance - Start) / Span;
	return std::isfinite(Fade) ? std::clamp(Fade, 0.f, 1.f) : 1.f;
}

FLOAT appShadowMapScale(UBOOL Scaling, BYTE Exponent, UBOOL HasFadeEnd, FLOAT Fade, FLOAT Reach, FLOAT Distance)
{
	// Maps the byte to a power from 0 to 4. With 255, a reach of 50 at distance 100 gives 0.5 to
	// the power 4, or 0.0625.
	const FLOAT K = Exponent * 4.f / 255.f;
	if (!Scaling || K == 0.f || (HasFadeEnd && !(Fade < 1.f))) return 1.f;
	const FLOAT Ratio = Reach / std::max(Distance, SmallNumber);
	const FLOAT Share = std::pow(std::isfinite(Ratio) ? std::clamp(Ratio, 0.f, 1.f) : 1.f, K);
	return std::isfinite(Share) ? Share : 1.f;
}

UBOOL appShadowDepthProjection(FLOAT N, FLOAT W, FLOAT H, FLOAT R, FMatrix& Out)
{
	// Each divides the projection: a light without a size or reach has no shadow view.
	if (!Positive(N) || !Positive(W) || !Positive(H) || !Positive(R)) return 0;
	Out = FMatrix(2.f * N / W, 0.f, 0.f, 0.f, 0.f, 2.f * N / H, 0.f, 0.f, 0.f, 0.f, 1.f / R, 1.f, 0.f, 0.f, 0.f, 0.f);
	return 1;
}

FMatrix appShadowMapLookup(const FMatrix& LightToClip, FLOAT Scale, INT MapWidth, INT MapHeight)
{
	const FLOAT S = Scale / 2.f;
	const FLOAT W = static_cast<FLOAT>(std::max(1, MapWidth)), H = static_cast<FLOAT>(std::max(1, MapHeight));
	// Takes clip -1..1 to 0..Scale and adds half a texel. The offsets sit in the last row so that
	// they are multiplied by clip w and survive the divide.
	const FMatrix T(S, 0.f, 0.f, 0.f, 0.f, S, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.5f / W + S, 0.5f / H + S, 0.f, 1.f);
	return LightToClip * T;
}

FMatrix appShadowTextureLookup(const FMatrix& LightToClip, FLOAT Scale)
{
	FMatrix M = LightToClip;
	const FLOAT S = Scale / 2.f;
	for (INT Row = 0; Row < 4; ++Row)
	{
		// Adding the w column first gives (x + w) * S, which is (x / w + 1) * S after the divide.
		M.M[Row][0] = (M.M[Row][0] + M.M[Row][3]) * S;
		M.M[Row][1] = (M.M[Row][1] + M.M[Row][3]) * S;
	}
	return M;
}

UBOOL FShadowCacheKey::Holds(const FShadowCacheKey& Other) const
{
	// An empty key, one with no level, matches nothing, not even another empty key.
	return Level && Level == Other.Level && LevelIndex == Other.LevelIndex && Location == Other.Location && Rotation == Other.Rotation
		&& Reach == Other.Reach;
}
