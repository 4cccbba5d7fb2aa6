// How much light reaches a point: the ambient light of the zones around it
// plus the lights that see it. Stealth visibility reads this every frame, so
// an actor keeps the answer for the last point it asked about.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"
#include "core/Base/SafeArith.h"

#include <algorithm>

namespace
{
	// Who a light shines on, by its sub-kind: bit 0x1 the level's listed
	// lights, 0x2 characters, 0x4 particles.
	constexpr DWORD AudienceMasks[] = {0xFFFFFFFFu, 0x2u, 0xFFFFFFFDu, 0x4u, 0x2u};
	constexpr DWORD AudienceListed = 0x1;
	constexpr DWORD AudienceCharacters = 0x2;
	constexpr DWORD LightForcedIn = 0x1;
	constexpr DWORD VisibilityTraceFlags = TF_Channel5 | TF_LightVisibility | TF_StopAtFirstHit;

	// A sub-kind outside the table shines on nobody.
	DWORD AudienceOf(const ALight& L)
	{
		return L.LightSubKind < ARRAY_COUNT(AudienceMasks) ? AudienceMasks[L.LightSubKind] : 0;
	}

	// Only actors that are both flagged as lights and of the light class carry light fields.
	ALight* AsLight(AActor* A)
	{
		return A && A->HasFlag1(AF1_IsLight) ? Cast<ALight>(A) : nullptr;
	}

	UBOOL IsInside(const FVector& Point, const FPlane (&Frustum)[6])
	{
		for (const FPlane& P : Frustum)
			if (!(P.PlaneDot(Point) > 0.f)) return 0;
		return 1;
	}

	FLOAT PointLightShare(const ALight& L, FLOAT Distance)
	{
		// A light without a radius reaches nothing (and would divide by zero).
		if (!(L.LightRadius > 0.f)) return 0.f;
		const FLOAT W = 125.f / L.LightRadius;
		const FLOAT Q = -2.f * W - W * W / 2.f;
		const FLOAT X = Distance <= 50.f ? 2.f : std::min(2.f, 100.f / Distance);
		return std::max(0.f, X * X / 2.f + 2.f * X + Q) * L.LightBrightness;
	}

	// The texel of a texture's first level at fractions (U, V) of its size,
	// clamped to the last texel.
	UBOOL TexelAt(UTexture& Texture, FLOAT U, FLOAT V, FColor& Out)
	{
		const INT Width = Texture.USize, Height = Texture.VSize;
		if (Width <= 0 || Height <= 0) return 0;
		const INT X = std::min(Width - 1, std::max(0, appTruncToInt(static_cast<DOUBLE>(U) * Width)));
		const INT Y = std::min(Height - 1, std::max(0, appTruncToInt(static_cast<DOUBLE>(V) * Height)));
		return Texture.GetTexel(X, Y, Out);
	}

	// A spot or projected light's share: its colour where the point falls
	// inside its image (times the image's texel there), faded along the beam
	// by the level's falloff texture. Without a renderer to set up its
	// projection the light stays black and adds nothing.
	FLOAT ProjectedLightShare(ALight& L, const FVector& Point, FLevelServices* Services, const ALevelInfo* Info)
	{
		FDynamicLight Record(&L);
		FPlane Colour(0.f, 0.f, 0.f, 0.f);
		if (Services && Services->SetupLightProjection(Record))
		{
			const FPlane P = Record.Projection.TransformPlane(FPlane(Point.X, Point.Y, Point.Z, 1.f));
			// A point on the projector's own plane has no image position.
			const FLOAT S = P.W != 0.f ? P.X / P.W : -1.f;
			const FLOAT T = P.W != 0.f ? P.Y / P.W : -1.f;
			if (S > 0.f && S < 1.f && T > 0.f && T < 1.f)
			{
				Colour = Record.Colour;
				UTexture* Image = L.LightRenderItem ? Cast<UTexture>(L.LightRenderItem->Image) : nullptr;
				if (Image)
				{
					FColor C;
					if (!TexelAt(*Image, S, T, C)) C = FColor(0, 0, 0, 0);
					Colour = FPlane(Colour.X * C.R / 255.f, Colour.Y * C.G / 255.f, Colour.Z * C.B / 255.f, Colour.W);
				}
			}
		}
		FLOAT A = 0.f;
		// A light without a radius has no beam to fade along.
		const FLOAT H = L.LightRadius > 0.f ? ((Point - Record.Location) | Record.Direction) / L.LightRadius : 0.f;
		if (H > 0.f && H < 1.f && Info && Info->FalloffTexture)
		{
			FColor C;
			if (TexelAt(*Info->FalloffTexture, H, 0.f, C)) A = C.A / 255.f;
		}
		return A * (0.299f * Colour.X + 0.587f * Colour.Y + 0.114f * Colour.Z) * 255.f;
	}
}

FLOAT ULevel::GetVisibleLightsAtPoint(const FVector& Point, TArray<AActor*>& Lights, const FColor& Ambient, AActor* Actor)
{
	const FLOAT Base = std::max(0.f, (0.3f * Ambient.R + 0.59f * Ambient.G + 0.11f * Ambient.B) * 255.f / 256.f - 10.f);
	if (Actor && Actor->LightCachePoint == Point && Actor->LightCacheValue != -1.f) return Actor->LightCacheValue;
	if (Lights.Num() == 0)
	{
		if (Actor)
		{
			Actor->LightCachePoint = Point;
			Actor->LightCacheValue = Base;
		}
		return Base;
	}

	FLOAT Total = 0.f;
	for (INT i = 0; i < Lights.Num();)
	{
		ALight* L = AsLight(Lights(i));
		if (!L)
		{
			Lights.Remove(i);
			continue;
		}
		++i;
		if (!L->IsLit(Point)) continue;
		FLOAT V = 0.f;
		if (L->LightBrightness != 0.f && L->LightKind >= 2)
		{
			const UBOOL bTrace = L->LightKind == 2 || (L->LightFlags2 & ALight::LF2_TraceVisibility);
			if (bTrace)
			{
				FCheckResult Hit = FreshCheckResult();
				// The light's own body does not hide it.
				if (!SingleLineCheck(Hit, Actor, L->Location, Point, VisibilityTraceFlags) && Hit.Actor != L) continue;
			}
			V = L->LightKind == 2 ? PointLightShare(*L, (L->Location - Point).Size())
				: ProjectedLightShare(*L, Point, Services, GetLevelInfo());
		}
		Total = (Total + V) * L->LightScale;
	}

	if (Actor)
	{
		Actor->LightCachePoint = Point;
		Actor->LightCacheValue = Base + Total;
	}
	return std::max(0.f, Base + Total);
}

FLOAT ULevel::GetLightingAtPoint(const FVector& Point, AActor* Actor, AActor* CacheActor)
{
	TArray<AActor*> Lights;
	FPlane AmbientSum(0, 0, 0, 0);
	INT ZoneCount = 0;
	if (Model)
	{
		TArray<INT> Leaves;
		Model->CollectBoxLeaves(FBox(Point, Point), Leaves);
		TArray<INT> SeenZones;
		for (INT LeafIndex : Leaves)
		{
			if (!Model->Leaves.IsValidIndex(LeafIndex)) continue;
			const FBspLeaf& Leaf = Model->Leaves(LeafIndex);
			// The leaf's lights run from its first index to a null entry (or the table's end).
			for (INT k = Leaf.LeafIndex1; k >= 0 && k < Model->Lights.Num() && Model->Lights(k); ++k)
			{
				AActor* A = Model->Lights(k);
				const ALight* L = AsLight(A);
				if (L && ((L->LightFlags & LightForcedIn) || (A != Actor && (AudienceOf(*L) & AudienceCharacters))))
					Lights.AddItem(A);
			}
			if (!Model->Zones.IsValidIndex(Leaf.Zone) || SeenZones.FindItemIndex(Leaf.Zone) != INDEX_NONE) continue;
			SeenZones.AddItem(Leaf.Zone);
			++ZoneCount;
			const AZoneInfo* Zone = Cast<AZoneInfo>(Model->Zones(Leaf.Zone).ZoneActor);
			if (!Zone) Zone = GetLevelInfo();
			if (Zone)
			{
				const FPlane C = appHSVToPlane(Zone->AmbientHue, Zone->AmbientSaturation, Zone->AmbientBrightness);
				AmbientSum = FPlane(AmbientSum.X + C.X, AmbientSum.Y + C.Y, AmbientSum.Z + C.Z, AmbientSum.W + C.W);
			}
		}
	}
	const FColor Ambient = ZoneCount > 0
		? FColor::FromPlane(FPlane(AmbientSum.X / ZoneCount, AmbientSum.Y / ZoneCount, AmbientSum.Z / ZoneCount, AmbientSum.W / ZoneCount))
		: FColor(0, 0, 0, 0);

	for (const FLevelLightRecord& R : LightList)
	{
		const ALight* L = AsLight(R.Light);
		if (!L || R.Light == Actor) continue;
		if (!(L->LightFlags & LightForcedIn) && !(AudienceOf(*L) & AudienceListed)) continue;
		const FLOAT DistSq = (Point - L->Location).SizeSquared();
		UBOOL bKeep;
		if (L->LightKind < 2) bKeep = DistSq <= R.Radius * R.Radius;
		else if (L->LightKind == 2) bKeep = DistSq <= L->LightRadius * L->LightRadius;
		else bKeep = IsInside(Point, R.Frustum);
		if (bKeep) Lights.AddItem(R.Light);
	}
	return GetVisibleLightsAtPoint(Point, Lights, Ambient, CacheActor);
}
