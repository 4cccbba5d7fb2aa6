// The light estimate at a point: ambient base, point-light shares, the
// scale-factor chain, visibility traces, the per-actor cache and the
// gathering of lights from the leaves and the level's light list.
#include "LevelRoomFixture.h"
#include "LevelPlacedActor.h"

#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/ActorFlags.h"

#include <cmath>

namespace
{
	using namespace worldtest;
	using roomtest::LevelRoomTest;

	// Fixture for the light estimate in an empty room whose walls stand 100 units from the origin.
	// Most tests hand GetVisibleLightsAtPoint an explicit list through Estimate; the later ones
	// call GetLightingAtPoint, which gathers the lights itself from the leaf runs and the level's
	// light list. A light made here is in neither place until a test puts it there, so it counts
	// only where it is named.
	class LevelLightingTest : public LevelRoomTest
	{
	protected:
		// With the defaults, a visible light within 50 units adds (2 + 4 - 0.53125) * 10 = 54.6875
		// and leaves the total unscaled. That number recurs in most tests.
		ALight* AddLight(const FVector& Location, BYTE Kind = 2, FLOAT Radius = 500.f, FLOAT Brightness = 10.f, FLOAT Scale = 1.f)
		{
			ALight* L = roomtest::PlaceActor<ALight>(Level, Info, Location);
			L->ActorFlags1 |= AF1_IsLight;
			L->LightKind = Kind;
			L->LightRadius = Radius;
			L->LightBrightness = Brightness;
			L->LightScale = Scale;
			return L;
		}
		// The level drops unusable entries from the list it is given. Here that happens to a local
		// copy, so a test that wants to see the shortened list must call the level directly.
		FLOAT Estimate(const FVector& Point, std::initializer_list<AActor*> List, FColor Ambient = FColor(0, 0, 0), AActor* Cache = nullptr)
		{
			TArray<AActor*> Lights;
			for (AActor* A : List) Lights.AddItem(A);
			return Level->GetVisibleLightsAtPoint(Point, Lights, Ambient, Cache);
		}
	};

	// A point light's share: x = 2 up to 50 units, 100 / d beyond; q from the radius.
	TEST_F(LevelLightingTest, PointLightShareFollowsDistanceAndRadius)
	{
		// Starting near a corner and going along the diagonal keeps even the farthest light
		// inside: 200 units add about 115.5 per axis, which ends near 25.5. Along one axis it
		// would end at 110, behind the wall.
		const FVector Point(-90, -90, -90);
		const FVector Diagonal = FVector(1, 1, 1) * (1.f / std::sqrt(3.f));
		// The rows fit (0.5 * x * x + 2 * x + q) * Brightness, where q makes the share reach 0 at
		// four fifths of the radius. For radius 250 that is 200 units: x = 0.5 gives 0.125 + 1 =
		// 1.125, so q = -1.125. For radius 500 it is 400 units: x = 0.25 gives 0.53125.
		struct FCase { FLOAT Distance, Radius, Brightness, Expected; };
		const FCase Cases[] = {
			{40.f, 500.f, 10.f, 54.6875f},  // x = 2: (2 + 4 - 0.53125) * 10
			{50.f, 500.f, 10.f, 54.6875f},  // still x = 2 at exactly 50
			{200.f, 500.f, 10.f, 5.9375f},  // x = 0.5: (0.125 + 1 - 0.53125) * 10
			{200.f, 250.f, 10.f, 0.f},      // q = -1.125 cancels the share exactly
			{40.f, 50.f, 10.f, 0.f},        // a small radius drives the share below 0, clamped
			{40.f, 0.f, 10.f, 0.f},         // no radius reaches nothing
		};
		for (const FCase& C : Cases)
		{
			ALight* L = AddLight(Point + Diagonal * C.Distance, 2, C.Radius, C.Brightness);
			EXPECT_NEAR(C.Expected, Estimate(Point, {L}), 1e-3f) << C.Distance << " " << C.Radius;
		}
	}

	TEST_F(LevelLightingTest, AmbientBaseIsLuminanceLessTenClampedAtZero)
	{
		struct FCase { FColor Ambient; FLOAT Expected; };
		// Red weighs 0.3 and blue 0.11, and the sum is scaled by 255 / 256 before 10 is taken off.
		// Grey 10 gives 9.96 - 10, just below 0, which is the clamped case; blue 200 gives 21.91 -
		// 10 = 11.91.
		const FCase Cases[] = {
			{FColor(0, 0, 0), 0.f},
			{FColor(10, 10, 10), 0.f},
			{FColor(100, 100, 100), 100.f * 255.f / 256.f - 10.f},
			{FColor(200, 0, 0), 60.f * 255.f / 256.f - 10.f},
			{FColor(0, 0, 200), 22.f * 255.f / 256.f - 10.f},
		};
		for (const FCase& C : Cases)
			EXPECT_NEAR(C.Expected, Estimate(FVector(0, 0, 0), {}, C.Ambient), 1e-3f) << int(C.Ambient.R) << " " << int(C.Ambient.B);
	}

	// Every lit light that is not hidden scales the running total, also one
	// that adds nothing; unlit and hidden lights leave it alone.
	TEST_F(LevelLightingTest, ScaleFactorsChainInListOrder)
	{
		const FVector Point(0, 0, 0);
		ALight* A = AddLight(FVector(40, 0, 0), 2, 500.f, 10.f, 0.5f);      // v = 54.6875
		ALight* Plain = AddLight(FVector(0, 40, 0), 0, 500.f, 10.f, 3.f);   // kind 0 adds 0, still scales
		ALight* Off = AddLight(FVector(0, 0, 40), 2, 500.f, 10.f, 0.f);
		Off->bLightOn = 0;
		// Its radius of 1000 reaches the point easily, so only the wall keeps it out. Like Off it
		// has scale 0: if either were applied, everything summed before it would vanish and only
		// B's 218.75 would remain.
		ALight* Hidden = AddLight(FVector(150, 0, 0), 2, 1000.f, 10.f, 0.f); // behind the wall at 100
		ALight* B = AddLight(FVector(-40, 0, 0), 2, 500.f, 20.f, 2.f);      // v = 109.375
		// Each light adds its share first and then scales the whole total so far: 27.34375, then
		// 82.03125, then (82.03125 + 109.375) * 2 = 382.8125. Another order would give another
		// result.
		const FLOAT Expected = ((54.6875f * 0.5f) * 3.f + 109.375f) * 2.f;
		EXPECT_NEAR(Expected, Estimate(Point, {A, Plain, Off, Hidden, B}), 1e-3f);
	}

	TEST_F(LevelLightingTest, SwitchedOffLightCountsWhileWarm)
	{
		ALight* L = AddLight(FVector(40, 0, 0));
		L->bLightOn = 0;
		EXPECT_EQ(0.f, Estimate(FVector(0, 0, 0), {L}));
		// The lamp stays switched off; at heat 1 it adds its full share again.
		L->ThermalHeat = 1.f;
		EXPECT_NEAR(54.6875f, Estimate(FVector(0, 0, 0), {L}), 1e-3f);
	}

	// A spot light is traced only when asked to; a failed trace skips its scale.
	TEST_F(LevelLightingTest, SpotLightVisibilityTraceOnRequest)
	{
		ALight* Base = AddLight(FVector(40, 0, 0));
		// Scale 0 makes the spot's effect visible: if it counts, it wipes out Base's share, so
		// Base has to come first in the list.
		ALight* Spot = AddLight(FVector(150, 0, 0), 3, 500.f, 10.f, 0.f);
		EXPECT_EQ(0.f, Estimate(FVector(0, 0, 0), {Base, Spot})) << "untraced: it scales the total to 0";
		Spot->LightFlags2 |= ALight::LF2_TraceVisibility;
		EXPECT_NEAR(54.6875f, Estimate(FVector(0, 0, 0), {Base, Spot}), 1e-3f) << "the wall hides it";
	}

	TEST_F(LevelLightingTest, NullAndNonLightEntriesAreDroppedFromTheList)
	{
		ALight* L = AddLight(FVector(40, 0, 0));
		AActor* NotLight = AddActor(FVector(0, 0, 0), 1.f, 1.f, 0);
		// An ALight by class and close enough to add a second 54.6875; only the missing flag
		// excludes it.
		ALight* Unflagged = AddLight(FVector(0, 40, 0));
		Unflagged->ActorFlags1 &= ~AF1_IsLight;
		TArray<AActor*> Lights;
		for (AActor* A : {static_cast<AActor*>(nullptr), static_cast<AActor*>(L), NotLight, static_cast<AActor*>(nullptr), static_cast<AActor*>(Unflagged)})
			Lights.AddItem(A);
		EXPECT_NEAR(54.6875f, Level->GetVisibleLightsAtPoint(FVector(0, 0, 0), Lights, FColor(0, 0, 0), nullptr), 1e-3f);
		ASSERT_EQ(1, Lights.Num());
		EXPECT_EQ(L, Lights(0));
	}

	TEST_F(LevelLightingTest, ActorCacheAnswersRepeatedPoint)
	{
		AActor* Viewer = AddActor(FVector(0, 0, 0), 1.f, 1.f, 0);
		ALight* L = AddLight(FVector(40, 0, 0));
		const FVector Point(0, 0, 0);
		EXPECT_NEAR(54.6875f, Estimate(Point, {L}, FColor(0, 0, 0), Viewer), 1e-3f);
		EXPECT_EQ(Point, Viewer->LightCachePoint);
		EXPECT_NEAR(54.6875f, Viewer->LightCacheValue, 1e-3f);

		// The cache is keyed by the point alone, so a change to the light goes unnoticed until the
		// point moves or the value is made invalid.
		L->LightBrightness = 20.f;
		EXPECT_NEAR(54.6875f, Estimate(Point, {L}, FColor(0, 0, 0), Viewer), 1e-3f) << "same point: cached";
		EXPECT_NEAR(109.375f, Estimate(FVector(0, 0, 1), {L}, FColor(0, 0, 0), Viewer), 1e-2f) << "moved: computed again";
		// The stored point still matches the next call, so it is the negative value that forces
		// the new computation.
		Viewer->LightCacheValue = -1.f;
		EXPECT_NEAR(109.375f, Estimate(FVector(0, 0, 1), {L}, FColor(0, 0, 0), Viewer), 1e-2f) << "invalid cache: computed";

		// An empty list caches the ambient base.
		EXPECT_NEAR(100.f * 255.f / 256.f - 10.f, Estimate(FVector(5, 5, 5), {}, FColor(100, 100, 100), Viewer), 1e-3f);
		EXPECT_NEAR(100.f * 255.f / 256.f - 10.f, Viewer->LightCacheValue, 1e-3f);
	}

	// Gathered lights are seen through their scale factors: a first light adds
	// 54.6875 and every gathered light after it multiplies by its own prime.
	TEST_F(LevelLightingTest, GathersLeafLightsAndListedLightsByAudienceAndReach)
	{
		const FVector Point(0, 0, 0);  // leaf 0, zone 1 of the room
		ALight* Self = AddLight(FVector(0, 0, 30), 0, 100.f, 10.f, 37.f);
		ALight* First = AddLight(FVector(40, 0, 0));
		ALight* Particles = AddLight(FVector(0, 0, 20), 0, 100.f, 10.f, 29.f);
		Particles->LightSubKind = 3;
		ALight* Forced = AddLight(FVector(0, 0, 20), 0, 100.f, 10.f, 41.f);
		Forced->LightSubKind = 3;
		Forced->LightFlags = 0x1;
		ALight* AfterEnd = AddLight(FVector(0, 0, 20), 0, 100.f, 10.f, 31.f);
		for (AActor* A : {static_cast<AActor*>(AfterEnd), static_cast<AActor*>(First), static_cast<AActor*>(Particles),
			static_cast<AActor*>(Self), static_cast<AActor*>(Forced), static_cast<AActor*>(nullptr), static_cast<AActor*>(AfterEnd)})
			Level->Model->Lights.AddItem(A);
		// The run starts at index 1 and stops at the null at index 5. AfterEnd stands at 0 and 6,
		// outside both ends, so a factor of 31 would show a wrong start or a missed end.
		Level->Model->Leaves(0).LeafIndex1 = 1;

		auto Listed = [&](ALight* L, FLOAT RecordRadius = 0.f, UBOOL bFrustumHolds = 1)
		{
			FLevelLightRecord R;
			R.Light = L;
			R.Radius = RecordRadius;
			// The point lies 1000 units off each of these planes, so the frustum holds it with
			// room to spare.
			for (FPlane& P : R.Frustum) P = FPlane(1, 0, 0, -1000);
			if (!bFrustumHolds) R.Frustum[4] = FPlane(1, 0, 0, 0);  // the point lies on it: not strictly inside
			Level->LightList.AddItem(R);
		};
		// Kind 0 is judged by the record's radius: at 50 units, 100 reaches and 10 does not,
		// though the light's own radius is 0. The kind 2 pair below goes by the light's own
		// radius, 60 against 40. The kind 3 pair differs only in its frustum.
		Listed(AddLight(FVector(50, 0, 0), 0, 0.f, 10.f, 2.f), 100.f);
		Listed(AddLight(FVector(50, 0, 0), 0, 0.f, 10.f, 3.f), 10.f);
		Listed(AddLight(FVector(0, 50, 0), 2, 60.f, 0.f, 5.f));
		Listed(AddLight(FVector(0, 50, 0), 2, 40.f, 0.f, 7.f));
		Listed(AddLight(FVector(0, 0, 0), 3, 60.f, 0.f, 11.f));
		Listed(AddLight(FVector(0, 0, 0), 3, 60.f, 0.f, 13.f), 0.f, 0);
		ALight* Characters = AddLight(FVector(10, 0, 0), 0, 0.f, 10.f, 17.f);
		Characters->LightSubKind = 1;
		Listed(Characters, 100.f);
		// Same sub-kind as the light before it, which is left out; bit 0x1 of LightFlags brings
		// this one in, as it does for Forced in the leaf run.
		ALight* ForcedListed = AddLight(FVector(10, 0, 0), 0, 0.f, 10.f, 19.f);
		ForcedListed->LightSubKind = 1;
		ForcedListed->LightFlags = 0x1;
		Listed(ForcedListed, 100.f);
		Listed(nullptr, 100.f);
		Listed(Self, 100.f);

		// Self (37) is missing although both sources list it, because it is passed in as the actor
		// being lit. The product is about 4.7 million, where neighbouring floats are 0.5 apart, so
		// the tolerance is relative.
		const FLOAT Expected = 54.6875f * 41.f * 2.f * 5.f * 11.f * 19.f;
		EXPECT_NEAR(Expected, Level->GetLightingAtPoint(Point, Self, nullptr), Expected * 1e-5f);
	}

	TEST_F(LevelLightingTest, AmbientComesFromTheZoneActorOrTheLevelInfo)
	{
		AZoneInfo* Zone = NewObject<AZoneInfo>();
		Level->Actors.AddItem(Zone);
		Zone->AmbientHue = 40;
		Zone->AmbientSaturation = 200;
		Zone->AmbientBrightness = 180;
		Info->AmbientSaturation = 255;
		Info->AmbientBrightness = 90;
		auto Expected = [&](const AZoneInfo* Z)
		{
			return Estimate(FVector(0, 0, 0), {}, FColor::FromPlane(appHSVToPlane(Z->AmbientHue, Z->AmbientSaturation, Z->AmbientBrightness)));
		};
		// Without these two guards the checks below could pass with the wrong source, or with both
		// estimates clamped to 0.
		ASSERT_GT(Expected(Zone), 0.f);
		ASSERT_NE(Expected(Zone), Expected(Info));

		EXPECT_FLOAT_EQ(Expected(Info), Level->GetLightingAtPoint(FVector(0, 0, 0), nullptr, nullptr)) << "zone without an actor";
		// Being in the actor list was not enough: the zone's colour counts once the model's zone
		// 1, where the point lies, names it.
		Level->Model->Zones(1).ZoneActor = Zone;
		EXPECT_FLOAT_EQ(Expected(Zone), Level->GetLightingAtPoint(FVector(0, 0, 0), nullptr, nullptr));
	}

	TEST_F(LevelLightingTest, BadLeafLightIndexReadsNothing)
	{
		ALight* L = AddLight(FVector(40, 0, 0));
		Level->Model->Lights.AddItem(L);
		// The array holds one light, so 0 is the only valid start: -5 lies before it, 1 just past
		// the end and 1 << 30 far beyond.
		for (INT Index : {-5, 1, 1 << 30})
		{
			Level->Model->Leaves(0).LeafIndex1 = Index;
			EXPECT_EQ(0.f, Level->GetLightingAtPoint(FVector(0, 0, 0), nullptr, nullptr)) << Index;
		}
		// No null follows the light here, so the run also has to stop at the end of the array.
		Level->Model->Leaves(0).LeafIndex1 = 0;
		EXPECT_NEAR(54.6875f, Level->GetLightingAtPoint(FVector(0, 0, 0), nullptr, nullptr), 1e-3f);
	}
}
