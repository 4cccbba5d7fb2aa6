// Spot and projected lights in the light estimate: the renderer's projection
// decides whether the point lies in the light's image, the image's texel
// tints the light, and the level's falloff texture fades it along the beam.
#include "LevelRoomFixture.h"
#include "LevelPlacedActor.h"

#include "engine/Level/Light.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"

#include <cstring>
#include <vector>

namespace
{
	using namespace worldtest;
	using roomtest::LevelRoomTest;

	// s = y / 128 + 1/2 and t = z / 128 + 1/2, reached through a W of Scale.
	FMatrix Projector(FLOAT Scale)
	{
		FMatrix M;
		M.M[1][0] = Scale / 128.f;
		M.M[2][1] = Scale / 128.f;
		M.M[3][0] = 0.5f * Scale;
		M.M[3][1] = 0.5f * Scale;
		M.M[3][3] = Scale;
		return M;
	}

	// Stands in for the renderer: completes every record it is asked for
	// (unless told not to) and keeps what the level handed it.
	class FProjectorServices : public FLevelServices
	{
	public:
		UBOOL bProject = 1;
		FMatrix Projection = Projector(1.f);
		FPlane Colour = FPlane(1.f, 0.5f, 0.25f, 1.f);
		std::vector<FDynamicLight> Asked;

		UBOOL SetupLightProjection(FDynamicLight& Light) override
		{
			Asked.push_back(Light);
			if (!bProject) return 0;
			Light.Projection = Projection;
			Light.Colour = Colour;
			return 1;
		}
	};

	// Luminance of the services' colour (1, 0.5, 0.25).
	constexpr FLOAT FullLuminance = 0.299f + 0.5f * 0.587f + 0.25f * 0.114f;

	class LevelSpotLightTest : public LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			Level->Services = &Services;
			// Alpha 51, 102, 153, 255 over the four quarters of the beam.
			Info->FalloffTexture = MakeTexture(TEXFMT_A8, 4, 1, {51, 102, 153, 255});
			Spot = roomtest::PlaceActor<ALight>(Level, Info, FVector(-50, 0, 0));
			Spot->ActorFlags1 |= AF1_IsLight;
			Spot->LightKind = 3;
			Spot->LightRadius = 100.f;
			Spot->LightBrightness = 10.f;
			Spot->LightRenderItem = &Item;
		}
		void TearDown() override
		{
			Level->Services = nullptr;
			for (UObject* O : Owned) DeleteObject(O);
			LevelRoomTest::TearDown();
		}
		UTexture* MakeTexture(BYTE Format, INT Width, INT Height, std::vector<BYTE> Bytes)
		{
			UTexture* T = NewObject<UTexture>();
			Owned.push_back(T);
			T->Format = Format;
			T->Init(Width, Height);
			if (T->Mips.Num())
			{
				TArray<BYTE>& Data = T->Mips(0).Data.Bytes;
				Data.Empty();
				for (BYTE B : Bytes) Data.AddItem(B);
			}
			return T;
		}
		UTexture* MakeImage(std::initializer_list<FColor> Texels, INT Width, INT Height)
		{
			std::vector<BYTE> Bytes;
			for (const FColor& C : Texels)
			{
				BYTE Raw[4];
				std::memcpy(Raw, &C, 4);
				Bytes.insert(Bytes.end(), Raw, Raw + 4);
			}
			return MakeTexture(TEXFMT_RGBA8, Width, Height, Bytes);
		}
		FLOAT Estimate(const FVector& Point, std::initializer_list<AActor*> List)
		{
			TArray<AActor*> Lights;
			for (AActor* A : List) Lights.AddItem(A);
			return Level->GetVisibleLightsAtPoint(Point, Lights, FColor(0, 0, 0), nullptr);
		}
		FLOAT Estimate(const FVector& Point) { return Estimate(Point, {Spot}); }

		FProjectorServices Services;
		FLightRenderItem Item;
		ALight* Spot = nullptr;
		std::vector<UObject*> Owned;
	};

	// At x = -20 the point is 0.3 of the way along the beam: alpha 102.
	constexpr FLOAT SecondQuarter = 102.f / 255.f;

	TEST_F(LevelSpotLightTest, PointIsLitOnlyStrictlyInsideTheProjectedImage)
	{
		struct FCase { const char* Name; FVector Point; FLOAT W; UBOOL bLit; };
		const FCase Cases[] = {
			{"centre", FVector(-20, 0, 0), 1.f, 1},
			{"near the right edge", FVector(-20, 63, 0), 1.f, 1},
			{"on the right edge", FVector(-20, 64, 0), 1.f, 0},
			{"on the left edge", FVector(-20, -64, 0), 1.f, 0},
			{"past the right edge", FVector(-20, 90, 0), 1.f, 0},
			{"near the bottom edge", FVector(-20, 0, -63), 1.f, 1},
			{"on the top edge", FVector(-20, 0, 64), 1.f, 0},
			{"divided by a W of 2", FVector(-20, 0, 0), 2.f, 1},
			{"divided by a W of -1", FVector(-20, 0, 0), -1.f, 1},
			{"a W of 0 has no image point", FVector(-20, 0, 0), 0.f, 0},
		};
		for (const FCase& C : Cases)
		{
			Services.Projection = Projector(C.W);
			const FLOAT Expected = C.bLit ? SecondQuarter * FullLuminance * 255.f : 0.f;
			EXPECT_NEAR(Expected, Estimate(C.Point), 1e-3f) << C.Name;
		}
	}

	TEST_F(LevelSpotLightTest, FalloffTextureFadesTheLightAlongItsBeam)
	{
		Spot->LightRenderItem = nullptr;
		struct FCase { FLOAT X; FLOAT Alpha; };
		const FCase Cases[] = {
			{-60.f, 0.f},    // behind the light
			{-50.f, 0.f},    // at the light: not strictly inside the beam
			{-45.f, 51.f},   // 0.05 along: first texel
			{-20.f, 102.f},  // 0.3
			{0.f, 153.f},    // 0.5 lands on the third texel
			{40.f, 255.f},   // 0.9: last texel
			{50.f, 0.f},     // the end of the radius
			{70.f, 0.f},     // beyond it
		};
		for (const FCase& C : Cases)
			EXPECT_NEAR(C.Alpha / 255.f * FullLuminance * 255.f, Estimate(FVector(C.X, 0, 0)), 1e-3f) << C.X;

		// A light turned round has the point behind it.
		Spot->Rotation = FRotator(0, 32768, 0);
		EXPECT_EQ(0.f, Estimate(FVector(-20, 0, 0)));
	}

	TEST_F(LevelSpotLightTest, BeamWithoutAFalloffToReadAddsNothing)
	{
		struct FCase { const char* Name; UTexture* Falloff; FLOAT Radius; };
		const FCase Cases[] = {
			{"no falloff texture", nullptr, 100.f},
			{"a falloff texture of width 0", MakeTexture(TEXFMT_A8, 0, 1, {}), 100.f},
			{"a falloff texture whose texels are missing", MakeTexture(TEXFMT_A8, 4, 1, {51}), 100.f},
			{"a falloff texture of a packed format", MakeTexture(TEXFMT_DXT1, 4, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 100.f},
			{"a light of radius 0", Info->FalloffTexture, 0.f},
			{"a light of negative radius", Info->FalloffTexture, -100.f},
		};
		for (const FCase& C : Cases)
		{
			Info->FalloffTexture = C.Falloff;
			Spot->LightRadius = C.Radius;
			EXPECT_EQ(0.f, Estimate(FVector(20, 0, 0))) << C.Name;
		}
	}

	TEST_F(LevelSpotLightTest, FalloffReadsTheAlphaOfEachTexelFormat)
	{
		UPalette* Palette = NewObject<UPalette>();
		Owned.push_back(Palette);
		Palette->Colors.AddItem(FColor(9, 9, 9, 77));
		Palette->Colors.AddItem(FColor(9, 9, 9, 99));
		struct FCase { const char* Name; BYTE Format; std::vector<BYTE> Bytes; UBOOL bMasked; FLOAT Alpha; };
		const FCase Cases[] = {
			{"alpha only", TEXFMT_A8, {200}, 0, 200.f},
			{"colour with alpha", TEXFMT_RGBA8, {1, 2, 3, 180}, 0, 180.f},
			{"palette entry", TEXFMT_P8, {1}, 0, 99.f},
			{"palette entry 0 of a masked texture", TEXFMT_P8, {0}, 1, 0.f},
			{"index past the palette", TEXFMT_P8, {7}, 0, 0.f},
			{"grey levels are opaque", TEXFMT_G16, {0, 40}, 0, 255.f},
		};
		for (const FCase& C : Cases)
		{
			UTexture* T = MakeTexture(C.Format, 1, 1, C.Bytes);
			T->Palette = Palette;
			if (C.bMasked) T->TextureFlags |= TF_AlphaMasked;
			Info->FalloffTexture = T;
			EXPECT_NEAR(C.Alpha / 255.f * FullLuminance * 255.f, Estimate(FVector(0, 0, 0)), 1e-3f) << C.Name;
		}
	}

	// The light's image tints its colour by the texel the point falls on.
	TEST_F(LevelSpotLightTest, ImageTexelMultipliesTheLightColour)
	{
		// Row 0: white, red; row 1: green, dark blue.
		UTexture* Image = MakeImage({FColor(255, 255, 255), FColor(255, 0, 0), FColor(0, 255, 0), FColor(0, 0, 128)}, 2, 2);
		UTexCoordMaterial* NotATexture = NewObject<UTexCoordMaterial>();
		Owned.push_back(NotATexture);
		struct FCase { const char* Name; UMaterial* Image; FLOAT Y, Z; FLOAT Luminance; };
		const FCase Cases[] = {
			{"white texel", Image, -32.f, -32.f, FullLuminance},
			{"red texel", Image, 32.f, -32.f, 0.299f},
			{"green texel", Image, -32.f, 32.f, 0.5f * 0.587f},
			{"dark blue texel", Image, 32.f, 32.f, 0.25f * 0.114f * 128.f / 255.f},
			{"a material that is no texture leaves the colour", NotATexture, 32.f, 32.f, FullLuminance},
			{"an image of width 0 throws nothing", MakeTexture(TEXFMT_RGBA8, 0, 2, {}), 0.f, 0.f, 0.f},
			{"an image whose texels are missing throws nothing", MakeTexture(TEXFMT_RGBA8, 2, 2, {255, 255, 255, 255}), 32.f, 32.f, 0.f},
		};
		for (const FCase& C : Cases)
		{
			Item.Image = C.Image;
			EXPECT_NEAR(SecondQuarter * C.Luminance * 255.f, Estimate(FVector(-20, C.Y, C.Z)), 1e-3f) << C.Name;
		}
	}

	// Without a renderer to set its projection up the light adds nothing, but
	// like every lit light it still scales the running total.
	TEST_F(LevelSpotLightTest, LightWithoutAProjectionOnlyScalesTheTotal)
	{
		ALight* Point = roomtest::PlaceActor<ALight>(Level, Info, FVector(40, 0, 0));
		Point->ActorFlags1 |= AF1_IsLight;
		Point->LightKind = 2;
		Point->LightRadius = 500.f;
		Point->LightBrightness = 10.f;  // adds 54.6875 at the origin
		Spot->LightScale = 2.f;
		Spot->Rotation = FRotator(0, 16384, 0);

		Services.bProject = 0;
		EXPECT_NEAR(54.6875f * 2.f, Estimate(FVector(0, 0, 0), {Point, Spot}), 1e-3f);
		ASSERT_EQ(1u, Services.Asked.size());
		const FDynamicLight& Record = Services.Asked[0];
		EXPECT_EQ(Spot, Record.Actor);
		EXPECT_EQ(Spot->Location, Record.Location);
		ExpectVector(Record.Direction, FVector(0, 1, 0));
		EXPECT_EQ(100.f, Record.Radius);

		Level->Services = nullptr;
		EXPECT_NEAR(54.6875f * 2.f, Estimate(FVector(0, 0, 0), {Point, Spot}), 1e-3f) << "no engine services at all";
	}
}
