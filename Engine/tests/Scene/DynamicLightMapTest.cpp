// The light-map cache over a small floor: the static part against texels
// worked out here from the falloff curve and the colour ramp, dynamic lights
// merged into the final part with the revision raised as they come and go,
// the shadow filter against the 3 x 3 kernel, the mask merge's alpha rules,
// the device's doubled texels, the cache id's sum and the model's stored
// light-map records read only within what the model holds.
#include "engine/Scene/DynamicLightMap.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
#include "engine/World/Model.h"

#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// A floor at z = 0, Size x Size texels of 16 units from the origin.
	FLightMapRecord LightMapFloor(INT Size = 8)
	{
		FLightMapRecord R;
		R.Frame.Origin = FVector(0.f, 0.f, 0.f);
		// A texel is 16 units along each axis, and the plane's normal is +Z through the origin, so
		// a light's PlaneDot is simply its Z.
		R.Frame.AxisU = FVector(16.f, 0.f, 0.f);
		R.Frame.AxisV = FVector(0.f, 16.f, 0.f);
		R.Frame.Plane = FPlane(0.f, 0.f, 1.f, 0.f);
		R.Frame.Width = R.Frame.Height = Size;
		return R;
	}

	// Leaves the Actor field as constructed. Tests that need a light tied to an actor set it
	// afterwards.
	FLightMapInput LightAt(const FVector& Where, FLOAT Radius, const FPlane& Colour, DWORD Flags = 0)
	{
		FLightMapInput In;
		In.Light.Location = Where;
		In.Light.Radius = Radius;
		In.Light.Colour = Colour;
		In.RecordFlags = Flags;
		return In;
	}

	// One channel's term of a point light at a texel, from the curve itself.
	INT ExpectedTerm(const FLightMapRecord& R, const FLighterLight& L, INT X, INT Y, FLOAT Channel, INT Shadow = 255)
	{
		const FVector Centre = R.Frame.TexelCentre(X, Y);
		const DOUBLE D2 = (Centre - L.Location).SizeSquared();
		// The squared distance becomes a rounded table index. A texel exactly one radius away gets
		// 4093, still under the 4096 cut-off, so the curve ends a hair past the radius.
		const INT Index = static_cast<INT>(std::floor(D2 * 4093.0 / (L.Radius * L.Radius) + 0.5));
		if (Index >= 4096 || Shadow == 0) return 0;
		const DOUBLE A = std::sqrt((Index + 1) / 4096.0);
		const DOUBLE H = R.Frame.Plane.PlaneDot(L.Location);
		// For the baked light of the first test (radius 120, height 48), a point straight below it
		// has D2 = 2304, index 655 and A about 0.4002. The curve gives about 1.6185, times 48/120
		// and 255 that is 165.09, so Byte is 165.
		const DOUBLE Value = Shadow * (2 * A * A * A - 3 * A * A + 1) / A * H / L.Radius;
		const INT Byte = Value >= 255.0 ? 255 : static_cast<INT>(std::floor(Value + 0.5));
		// The channel becomes 16.16 fixed point, with ties going to the even value: 0.5 gives
		// 32767.5, which rounds to 32768. A byte of 165 then yields (165 * 32768) >> 16 = 82.
		const int64_t C = std::llround(std::nearbyint(Channel * 65536.0 - 0.5));
		return static_cast<INT>(std::min<int64_t>(127, (Byte * C) >> 16));
	}

	// Red sits in bits 16 to 23. In the final part it runs from 0 to 127, not to 255.
	INT RedOf(DWORD Texel) { return static_cast<INT>((Texel >> 16) & 0xFF); }
}

TEST(DynamicLightMap, StaticAndDynamicPartsHoldTheTermsOfTheirLightsAndTheRevisionFollowsTheDynamicOnes)
{
	FLightMapRecord R = LightMapFloor();
	FLightMapLight Baked;
	Baked.Input = LightAt(FVector(40.f, 40.f, 48.f), 120.f, FPlane(0.5f, 0.f, 0.f, 1.f));
	R.StaticLights.push_back(Baked);
	const FPlane Ambient(0.2f, 0.2f, 0.2f, 1.f);
	// The ambient byte is halved because the map keeps seven-bit channels, the scale ExpectedTerm
	// caps at as well.
	const INT AmbientRed = FColor::FromPlane(Ambient).R >> 1;
	const FLightMapInput Moving = LightAt(FVector(100.f, 40.f, 32.f), 90.f, FPlane(0.25f, 0.f, 0.f, 1.f), SLF_Dynamic);

	FDynamicLightMapCache Cache;
	const std::vector<FLightMapInput> None, WithDynamic{Moving};
	struct FStep
	{
		const char* Name;
		const std::vector<FLightMapInput>* Lights;
		bool Rebuilt;
		bool DynamicTerm;
	};
	// The steps share one cache and depend on their order. A dynamic light raises the revision on
	// each call while present, and once more when it goes, because its term has to be taken out
	// again.
	const FStep Steps[] = {
		{"the first use builds both parts", &None, true, false},
		{"nothing changed", &None, false, false},
		{"a dynamic light arrives", &WithDynamic, true, true},
		{"it stays", &WithDynamic, true, true},
		{"it goes", &None, true, false},
		{"gone for good", &None, false, false},
	};
	INT Revision = -1;
	FDynamicLightMap* First = nullptr;
	for (const FStep& S : Steps)
	{
		SCOPED_TRACE(S.Name);
		FDynamicLightMap* Map = Cache.GetLightMap(77, R, Ambient, nullptr, *S.Lights, 3.f);
		ASSERT_NE(nullptr, Map);
		if (!First) First = Map;
		EXPECT_EQ(First, Map) << "one map per cache id";
		EXPECT_EQ(Map->GetRevision() != Revision, S.Rebuilt);
		Revision = Map->GetRevision();
		for (INT Y = 0; Y < 8; ++Y)
			for (INT X = 0; X < 8; ++X)
			{
				// The cap is applied after each addition, in the order the map is built: ambient
				// plus the baked light first, then the dynamic light over that sum.
				INT Expected = std::min(127, AmbientRed + ExpectedTerm(R, Baked.Input.Light, X, Y, 0.5f));
				if (S.DynamicTerm) Expected = std::min(127, Expected + ExpectedTerm(R, Moving.Light, X, Y, 0.25f));
				ASSERT_EQ(RedOf(Map->Final()[Y * 8 + X]), Expected) << X << ", " << Y;
				ASSERT_EQ(Map->Final()[Y * 8 + X] >> 24, 0u) << "no mask light: alpha 0, its flag gone";
			}
	}
	EXPECT_FLOAT_EQ(First->LastLightChange, 3.f);
	// All six calls used id 77, so the cache must still hold a single map.
	EXPECT_EQ(1, Cache.Num());
}

TEST(DynamicLightMap, LightsTheSceneDoesNotCountAsChangingLeaveTheMapAsItIs)
{
	ALight* Static = worldtest::NewObject<ALight>();
	Static->ActorFlags1 |= AF1_Static;
	FLightMapRecord R = LightMapFloor(4);
	FDynamicLightMapCache Cache;
	struct FCase
	{
		const char* Name;
		FLightMapInput Light;
	};
	// Its record says dynamic, which would normally get it merged. The AF1_Static flag on the
	// actor set below is what keeps it out.
	FLightMapInput StaticActor = LightAt(FVector(32.f, 32.f, 16.f), 200.f, FPlane(1.f, 1.f, 1.f, 1.f), SLF_Dynamic);
	StaticActor.Actor = Static;
	const FCase Cases[] = {
		{"a light whose record is neither dynamic nor moving", LightAt(FVector(32.f, 32.f, 16.f), 200.f, FPlane(1.f, 1.f, 1.f, 1.f))},
		{"a moving light the map does not list", LightAt(FVector(32.f, 32.f, 16.f), 200.f, FPlane(1.f, 1.f, 1.f, 1.f), SLF_Moving)},
		{"a static light", StaticActor},
	};
	// Builds the map once with no lights, so a higher revision in the loop could come only from
	// the light passed there.
	const INT Revision = Cache.GetLightMap(5, R, FPlane(0.f, 0.f, 0.f, 0.f), nullptr, {}, 0.f)->GetRevision();
	for (const FCase& C : Cases)
	{
		FDynamicLightMap* Map = Cache.GetLightMap(5, R, FPlane(0.f, 0.f, 0.f, 0.f), nullptr, {C.Light}, 1.f);
		EXPECT_EQ(Revision, Map->GetRevision()) << C.Name;
		// Texel 5 is (1, 1) of the 4 x 4 map, well inside the radius of 200. With black ambient
		// the whole word, alpha included, stays zero unless a light was merged.
		EXPECT_EQ(0u, Map->Final()[5]) << C.Name;
	}
	delete Static;
}

TEST(DynamicLightMap, AMovingLightTheMapListsIsMergedThroughItsShadowBits)
{
	ALight* Actor = worldtest::NewObject<ALight>();
	FLightMapRecord R = LightMapFloor(8);
	// Seen on the left half only.
	std::vector<BYTE> Bits(8, 0x0F);
	FLightMapLight Entry;
	Entry.Input = LightAt(FVector(64.f, 64.f, 40.f), 300.f, FPlane(1.f, 1.f, 1.f, 1.f), SLF_Moving);
	Entry.Input.Actor = Actor;
	// The entry borrows the vector's storage, so Bits must stay alive and unresized for as long as
	// the record is used.
	Entry.Bits = Bits.data();
	Entry.BitCount = 8;
	Entry.Rows = 8;
	Entry.Stride = 1;
	R.StaticLights.push_back(Entry);
	FDynamicLightMapCache Cache;
	FDynamicLightMap* Map = Cache.GetLightMap(9, R, FPlane(0.f, 0.f, 0.f, 0.f), nullptr, {}, 0.f);
	EXPECT_EQ(0, RedOf(Map->Final()[3 * 8 + 1])) << "not in this frame's lights: a moving light is not baked";
	// Passing the same input as one of this frame's lights is what merges it. The cache matches it
	// to the listed entry and so finds its shadow bits.
	Map = Cache.GetLightMap(9, R, FPlane(0.f, 0.f, 0.f, 0.f), nullptr, {Entry.Input}, 0.f);
	std::vector<BYTE> Shadow;
	FSurfaceLighter::Get().FilterShadowBits(R.Frame, Bits.data(), 8, 8, 1, Shadow);
	// The columns straddle the edge of the seen half. With identical rows of 0x0F the filter gives
	// 254 at X = 2, 184 at 3, 69 at 4 and 0 at 6.
	for (INT X : {0, 2, 3, 4, 6})
		EXPECT_EQ(RedOf(Map->Final()[3 * 8 + X]), ExpectedTerm(R, Entry.Input.Light, X, 3, 1.f, Shadow[3 * 8 + X])) << X;
	// Checked against a plain zero as well, so this texel does not rely on the filter's output for
	// its expected value.
	EXPECT_EQ(0, RedOf(Map->Final()[3 * 8 + 6])) << "two texels past the seen half";
	delete Actor;
}

TEST(DynamicLightMap, TheShadowFilterIsTheThreeByThreeKernelWithEdgesKept)
{
	// 8 x 4 texels; rows hold the patterns below (bit 0 the left texel).
	const BYTE Rows[4] = {0x01, 0x18, 0xFF, 0x80};
	FLightMapFrame F = LightMapFloor(8).Frame;
	F.Height = 4;
	std::vector<BYTE> Out;
	FSurfaceLighter::Get().FilterShadowBits(F, Rows, 4, 4, 1, Out);
	ASSERT_EQ(Out.size(), 32u);
	// The nine weights add up to 320, the divisor used below.
	const INT Kernel[3][3] = {{24, 40, 24}, {40, 64, 40}, {24, 40, 24}};
	// Clamping X repeats the edge column, so a texel on the border does not darken for want of a
	// neighbour.
	auto Bit = [&](INT X, INT Y) { return (Rows[Y] >> std::clamp(X, 0, 7)) & 1; };
	for (INT Y = 0; Y < 4; ++Y)
		for (INT X = 0; X < 8; ++X)
		{
			// Each input row's part is rounded down on its own; a missing row above or below is the edge row again.
			INT Expected = 0;
			for (INT r = 0; r < 3; ++r)
			{
				const INT Source = std::clamp(Y + 1 - r, 0, 3);
				INT Sum = 0;
				for (INT t = 0; t < 3; ++t) Sum += Bit(X + t - 1, Source) * Kernel[r][t];
				// Rounding each row separately loses a little: a fully seen texel gets 88 * 255 /
				// 320 = 70, then 114, then 70, which makes 254 and not 255.
				Expected += Sum * 255 / 320;
			}
			EXPECT_EQ(Out[static_cast<size_t>(Y * 8 + X)], Expected) << X << ", " << Y;
		}
	// Without bits everything is seen; with too few bytes the rows past them are unseen.
	FSurfaceLighter::Get().FilterShadowBits(F, nullptr, 0, 0, 0, Out);
	// No bits at all gives a true 255, one more than a mask with all its bits set would give.
	for (BYTE B : Out) ASSERT_EQ(B, 255);
	const BYTE Full[1] = {0xFF};
	// One byte is supplied for four rows of one byte each, so rows 1 to 3 lie past the data and
	// must count as unseen without being read.
	FSurfaceLighter::Get().FilterShadowBits(F, Full, 1, 4, 1, Out);
	EXPECT_EQ(Out[0], 114 + 70) << "the one row the data holds, and its own edge half; the row below is unseen";
	EXPECT_EQ(Out[3 * 8], 0) << "row 3 has no data";
}

TEST(DynamicLightMap, MaskValuesGatherInAlphaOnlyWhereAMaskLightReaches)
{
	// (alpha before, mask byte) -> alpha after.
	const struct { DWORD Alpha; BYTE Mask; DWORD Expected; } Cases[] = {
		{0x80, 128, 0x80}, // no mask light yet, outside this one: still none
		{0x80, 40, 40},    // the first to reach the texel
		{40, 128, 40},     // outside a later one
		{40, 100, 127},    // the sum saturates
		{40, 30, 70},
	};
	for (const auto& C : Cases)
	{
		// An alpha of 0x80 marks a texel no mask light has reached, and a mask byte of 128 marks
		// one outside the light. Real mask values stay at 127 or below, so the marker cannot be
		// mistaken for a sum.
		DWORD Texel = (C.Alpha << 24) | 0x00102030u;
		const FLightRect Rect{0, 0, 1, 1};
		// The light is white so that any leak of the mask into the colour bits would show in the
		// second check.
		FSurfaceLighter::AddLight(&Texel, 1, Rect, nullptr, &C.Mask, FPlane(1.f, 1.f, 1.f, 1.f));
		EXPECT_EQ(Texel >> 24, C.Expected) << C.Alpha << " + " << static_cast<INT>(C.Mask);
		EXPECT_EQ(Texel & 0x00FFFFFFu, 0x00102030u) << "a mask leaves the colour";
	}
}

TEST(DynamicLightMap, TheDeviceReadsDoubledTexelsAndTheCacheIdAddsItsTerms)
{
	FLightMapRecord R = LightMapFloor(2);
	R.StoredWidth = 4;
	FDynamicLightMapCache Cache;
	FLightMapLight Bright;
	// Full ambient already brings each channel to 127. This over-bright light then checks that a
	// further addition saturates and does not carry into the next channel.
	Bright.Input = LightAt(FVector(16.f, 16.f, 4.f), 400.f, FPlane(8.f, 8.f, 8.f, 1.f));
	R.StaticLights.push_back(Bright);
	FDynamicLightMap* Map = Cache.GetLightMap(1, R, FPlane(1.f, 1.f, 1.f, 1.f), nullptr, {}, 0.f);
	EXPECT_EQ(4, Map->GetWidth()) << "the stored width";
	EXPECT_EQ(2, Map->GetHeight());
	EXPECT_EQ(FDynamicLightMap::FORMAT_SevenBitRGBA, Map->GetFormat());
	DWORD Dest[2][4] = {};
	// The pitch is in bytes: four DWORDs a row make 16. Two texels of each row are real and two
	// are padding.
	Map->GetTextureData(0, Dest, 16, TEXFMT_RGBA8, 0);
	// The stored 127 doubles to 254, or 0xFE, and alpha is 0 as no mask light touched the map.
	EXPECT_EQ(Dest[0][0], 0x00FEFEFEu) << "full brightness is 254";
	EXPECT_EQ(Dest[1][1], 0x00FEFEFEu);
	EXPECT_EQ(Dest[0][2], 0u) << "the padding stays untouched";

	EXPECT_EQ(appLightMapCacheId(3, 0x100, 1), (QWORD(3) << 32) + 8 + 0x1000000 + 0x100);
	// The middle term weighs 0x10000 and the last 0x100, so 0x100 of the last equals one of the
	// middle: both sides add 0x20000.
	EXPECT_EQ(appLightMapCacheId(3, 1, 0x100), appLightMapCacheId(3, 2, 0)) << "the two terms overlap and add";
	// A map made again under the same id (its cache emptied, a level changed) never repeats a revision the device holds.
	const INT Before = Map->GetRevision();
	Cache.Empty();
	FDynamicLightMapCache Other;
	// A separate cache object with the same id must still give a new revision, so revisions cannot
	// be counted per cache.
	EXPECT_NE(Before, Other.GetLightMap(1, R, FPlane(1.f, 1.f, 1.f, 1.f), nullptr, {}, 0.f)->GetRevision());
	FLightMapRecord Empty = LightMapFloor(0);
	// Callers have to be ready for a null map when the frame has no texels.
	EXPECT_EQ(nullptr, Cache.GetLightMap(2, Empty, FPlane(0.f, 0.f, 0.f, 0.f), nullptr, {}, 0.f)) << "a frame with no texels";
}

TEST(DynamicLightMap, RowsOfForwardDifferencesMatchTheTexelByTexelDistance)
{
	// A wide map under a large light: a row of 256 texels stepped by differences only.
	FLightMapRecord R = LightMapFloor(256);
	R.Frame.AxisU = FVector(3.f, 0.f, 0.f);
	R.Frame.AxisV = FVector(0.f, 3.f, 0.f);
	FLighterLight L;
	L.Location = FVector(300.f, 400.f, 90.f);
	L.Radius = 700.f;
	const FLightRect Rect = FSurfaceLighter::LightRect(R.Frame, L);
	// The light reaches about 694 units across the floor, past both ends of the 768-unit rows, so
	// the rectangle must span the full width for the differences to run their longest.
	ASSERT_EQ(Rect.Right - Rect.Left, 256);
	std::vector<BYTE> Out;
	FSurfaceLighter::Get().ApplyLight(R.Frame, L, Rect, nullptr, Out);
	// The exact intensity: the curve at the rounded index, times the height over the radius.
	auto Exact = [&](INT X, INT Y) {
		const DOUBLE I = std::floor((R.Frame.TexelCentre(X, Y) - L.Location).SizeSquared() * 4093.0 / (700.0 * 700.0) + 0.5);
		if (I >= 4096) return 0;
		const DOUBLE A = std::sqrt((I + 1) / 4096.0);
		return static_cast<INT>(std::floor(255.0 * (2 * A * A * A - 3 * A * A + 1) / A * 90.0 / 700.0 + 0.5));
	};
	INT Off = 0, Lit = 0;
	// Out is packed to the rectangle with no gaps, so one running index follows both loops.
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			// One step of tolerance allows for rounding gathered along a row of stepped
			// differences, where the reference works out each distance afresh.
			Off += std::abs(Out[At] - Exact(X, Y)) > 1;
			Lit += Out[At] > 0;
		}
	EXPECT_GT(Lit, 20000);
	EXPECT_EQ(0, Off) << "texels more than one step from the exact value";
}

TEST(DynamicLightMap, StoredRecordsAreReadOnlyWithinWhatTheModelHolds)
{
	UModel* Model = worldtest::NewObject<UModel>();
	ALight* Light = worldtest::NewObject<ALight>();
	Model->Surfaces.AddZeroed(1);
	Model->Surfaces(0).Plane = FPlane(0.f, 0.f, 1.f, 0.f);
	Model->Surfaces(0).LightMap = 0;
	FBspLightBitmap& Bitmap = Model->LightBitmaps(Model->LightBitmaps.Add(1));
	Bitmap.Light = Light;
	Bitmap.Bits.AddZeroed(8);
	Bitmap.Values[0] = 8;
	Bitmap.Values[1] = 8;
	Bitmap.Values[2] = 1;
	auto Good = [](FBspLightMap& L) {
		L = FBspLightMap();
		// Values[0] is the first bit record and Values[1] the number of them. The model holds one
		// record, so 0 and 1 is the largest range that fits.
		L.Values[0] = 0;
		L.Values[1] = 1;
		L.Vectors[1] = FVector(16.f, 0.f, 0.f);
		L.Vectors[2] = FVector(0.f, 16.f, 0.f);
		L.Indices[0] = L.Indices[1] = 8;
		L.Indices[2] = L.Indices[3] = 8;
	};
	Model->LightMaps.AddZeroed(1);
	const struct { const char* Name; void (*Damage)(FBspLightMap&); bool Read; } Cases[] = {
		{"a whole record", [](FBspLightMap&) {}, true},
		{"a light list past the bit records", [](FBspLightMap& L) { L.Values[0] = 1; }, false},
		{"a count that wraps", [](FBspLightMap& L) { L.Values[1] = 0xFFFFFFFFu; }, false},
		{"no width", [](FBspLightMap& L) { L.Indices[0] = 0; }, false},
		{"wider than any light map", [](FBspLightMap& L) { L.Indices[0] = FLightMapFrame::MAX_SIZE + 1; }, false},
		{"a padded size below the size", [](FBspLightMap& L) { L.Indices[2] = 2; }, true},
	};
	for (const auto& C : Cases)
	{
		// Restores the whole record before each damage, so a case shows the effect of its own
		// change alone.
		Good(Model->LightMaps(0));
		C.Damage(Model->LightMaps(0));
		FLightMapRecord R;
		EXPECT_EQ(static_cast<bool>(FBspSectionDrawer::StoredRecord(*Model, 0, 0, R)), C.Read) << C.Name;
		if (!C.Read) continue;
		EXPECT_EQ(8, R.Frame.Width) << C.Name;
		// This covers the padded-size case too: a stored width of 2 under a width of 8 is raised
		// to 8, and the record is still accepted.
		EXPECT_EQ(8, R.StoredWidth) << C.Name;
		ASSERT_EQ(1u, R.StaticLights.size()) << C.Name;
		EXPECT_EQ(Light, R.StaticLights[0].Input.Actor);
		EXPECT_EQ(8, R.StaticLights[0].BitCount);
	}
	// The temporary record lives until the end of the full expression, long enough to serve as a
	// throwaway output.
	EXPECT_FALSE(FBspSectionDrawer::StoredRecord(*Model, 0, 1, *std::make_unique<FLightMapRecord>())) << "no such record";
	EXPECT_FALSE(FBspSectionDrawer::StoredRecord(*Model, 0, -1, *std::make_unique<FLightMapRecord>())) << "a section without one";
	delete Light;
	delete Model;
}

TEST(DynamicLightMap, AListedLightThatIsSwitchedOrMovedBuildsTheStaticPartAgain)
{
	ALight* Lamp = worldtest::NewObject<ALight>();
	Lamp->ActorFlags1 |= AF1_Static;
	Lamp->Location = FVector(64.f, 64.f, 40.f);
	Lamp->LightRadius = 200.f;
	Lamp->LightBrightness = 255.f;
	Lamp->bLightOn = 1;
	FLightMapRecord R = LightMapFloor(8);
	FLightMapLight Entry;
	// The record is not touched after this and no frame lights are passed, so a rebuild in the
	// steps can come only from the cache looking at the lamp itself again.
	Entry.Input = FLightMapInput::FromActor(Lamp);
	R.StaticLights.push_back(Entry);
	FDynamicLightMapCache Cache;
	const FPlane Ambient(0.f, 0.f, 0.f, 0.f);
	const struct { const char* Name; void (*Change)(ALight&); bool Rebuilt; bool Lit; } Steps[] = {
		{"first use", [](ALight&) {}, true, true},
		{"nothing changed", [](ALight&) {}, false, true},
		{"switched off", [](ALight& L) { L.bLightOn = 0; }, true, false},
		{"still off", [](ALight&) {}, false, false},
		{"switched on", [](ALight& L) { L.bLightOn = 1; }, true, true},
		{"moved", [](ALight& L) { L.Location.X += 8.f; }, true, true},
	};
	INT Revision = -1;
	for (const auto& S : Steps)
	{
		SCOPED_TRACE(S.Name);
		S.Change(*Lamp);
		// Plants a stamp the device might have left. On the first step Find returns null, and the
		// -1 expected then comes from the newly made map.
		if (FDynamicLightMap* Before = Cache.Find(appLightMapCacheId(0, 3, 0))) Before->CacheStamp = 5;
		FDynamicLightMap* Map = Cache.GetLightMap(appLightMapCacheId(0, 3, 0), R, Ambient, nullptr, {}, 0.f);
		ASSERT_NE(nullptr, Map);
		EXPECT_EQ(Map->GetRevision() != Revision, S.Rebuilt);
		EXPECT_EQ(Map->CacheStamp, S.Rebuilt ? -1 : 5) << "the device is sent to look at a map built again";
		Revision = Map->GetRevision();
		// Texel (4, 4) lies close to the lamp and stays lit after the 8-unit move, so for that
		// step the revision and the stamp are what show the rebuild.
		EXPECT_EQ(RedOf(Map->Final()[4 * 8 + 4]) > 0, S.Lit);
	}
	delete Lamp;
}
