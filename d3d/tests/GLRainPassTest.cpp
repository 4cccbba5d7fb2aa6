// The rain pass on the OpenGL device under Mesa: a rain volume's sheets,
// slanted by the wind and faded with distance, drawn through its rain
// material and compared with a reference picture; the pass's constants
// against the fog, and a primitive without a vertex format on the default pass.
#include "D3DDeviceFixture.h"

#include "d3d/D3DWeatherPasses.h"

#include "engine/Level/RainVolume.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

using namespace d3d9;

namespace
{
	class GLRainPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		// The 3:2 frame goes with the 1.5 in Projection(); change one and the other must follow.
		static constexpr INT W = 96, H = 64;

		// Looking along +x from x = -200, y to the right and z up.
		static FMatrix View()
		{
			// Vectors are rows here: view x is world y, view y is world z, and view depth is world
			// x + 200. The near face of the rain box, at x = -100, is therefore 100 deep.
			FMatrix M;
			M.M[0][2] = 1.f;
			M.M[1][0] = 1.f;
			M.M[2][1] = 1.f;
			M.M[3][2] = 200.f;
			M.M[3][3] = 1.f;
			return M;
		}
		static FMatrix Projection()
		{
			// Depth z becomes (z * Q - Q) / z, which is 0 at the near plane (z = 1) and 1 at the
			// far plane (z = 1000).
			const FLOAT Near = 1.f, Far = 1000.f, Q = Far / (Far - Near);
			FMatrix M;
			M.M[0][0] = 1.f;
			// The height scale makes up for the frame's shape: at depth 100, ten units cover 4.8
			// pixels both across (0.1 * 48) and up (0.1 * 1.5 * 32).
			M.M[1][1] = 1.5f;
			M.M[2][2] = Q;
			M.M[2][3] = 1.f;
			M.M[3][2] = -Near * Q;
			return M;
		}

		// Vertical white streaks two texels wide on black, 8 x 8.
		static UTexture* StreakTexture()
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			T->Format = TEXFMT_RGBA8;
			T->Init(8, 8);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			for (INT y = 0; y < 8; ++y)
				for (INT x = 0; x < 8; ++x)
				{
					BYTE* P = &Bytes((y * 8 + x) * 4);
					// Columns 0, 1, 4 and 5 are white. The three colour bytes are equal, so their
					// order in the texel does not matter.
					P[0] = P[1] = P[2] = (x % 4) < 2 ? 255 : 0;
					P[3] = 255;
				}
			return T;
		}

		static UGHX_rain_material* RainMaterial()
		{
			UGHX_rain_material* M = static_cast<UGHX_rain_material*>(UObject::ConstructObject(UGHX_rain_material::StaticClass(), GTransientPackage));
			M->Base = StreakTexture();
			M->Opacity = 160;
			M->Brightness = 255;
			M->Saturation = 255;
			M->Brightness2 = 255;
			M->Hue2 = 160;
			M->Saturation2 = 120;
			return M;
		}

		// Sheets every 40 units across a box 200 deep, 120 wide and 80 high, the far ones fading.
		static AERainVolume* Volume(UMaterial* Material)
		{
			AERainVolume* V = static_cast<AERainVolume*>(UObject::ConstructObject(AERainVolume::StaticClass(), GTransientPackage));
			V->Location = FVector(0, 0, -40);
			V->ExtentX = 100.f;
			V->ExtentY = 60.f;
			V->RainHeight = 80.f;
			V->FadeDistance = 400.f;
			V->FadeScale = 1.5f;
			V->NearSheetGap = 0.f;
			V->ViewRange = 1000.f;
			V->SheetSpacing = 40.f;
			V->SheetTextureScale = 30.f;
			V->RainFlags = RAIN_SheetsAcrossX;
			FRainPreset P;
			P.StateId = 1;
			P.Material = Material;
			P.Scale = 30.f;
			P.Spacing = 40.f;
			V->RainPresets.AddItem(P);
			V->CurrentRainPreset = 0;
			// Called once the location, extents and height are set, so that the box is worked out
			// from the final values.
			V->UpdateBox();
			UWindMaker* Wind = static_cast<UWindMaker*>(UObject::ConstructObject(UWindMaker::StaticClass(), GTransientPackage));
			// A slant of 30 units across each sheet.
			Wind->Wind = FVector(0, 3750.f, 0);
			V->WindObject = Wind;
			return V;
		}

		std::vector<DWORD> Draw(AERainVolume* V)
		{
			std::vector<DWORD> Pixels(W * H, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			// A fatal assertion needs a function returning void, so a failed lock is recorded here
			// and the black frame is returned instead.
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(10, 20, 40), 1, 1.0f, 1, 0);
			RI->DrawPass = 2;
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			// The eye and the direction repeat by hand what View() encodes, and the two must be
			// changed together.
			V->RenderRain(RI, FVector(-200, 0, 0), FVector(1, 0, 0), 5, 0);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }
		// Brightness as one number from 0 to 765; the clear colour gives 10 + 20 + 40 = 70.
		static INT Sum(DWORD C) { return static_cast<INT>(((C >> 16) & 255) + ((C >> 8) & 255) + (C & 255)); }
	};
}

TEST_F(GLRainPassTest, RainSheetsMatchTheirReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	AERainVolume* V = Volume(RainMaterial());
	const std::vector<DWORD> Pixels = Draw(V);
	// Nine vertices a sheet are two triangles for its rectangle and one for the slant, 63 in all.
	// The box is 200 deep, and steps of 40 from face to face give the six forward sheets.
	ASSERT_EQ(V->Primitive->Vertices.Vertices.Num(), 7 * 9) << "six sheets forward and the backward one at the near face, each with its slant triangle";

	EXPECT_EQ(Rgb(Pixels, 2, 2), 0x0A1428u) << "the clear colour above the rain";
	// Streaks add to the background: somewhere along the middle row is brighter, and dark gaps stay.
	INT Brightest = 0, Darkest = 1 << 20;
	// The near face, 60 units to each side at depth 100, spans about columns 19 to 77, so these
	// columns lie well inside the rain. Darkest starts far above the largest possible sum, so the
	// first pixel replaces it.
	for (INT X = 30; X < 66; ++X)
	{
		Brightest = std::max(Brightest, Sum(Rgb(Pixels, X, H / 2)));
		Darkest = std::min(Darkest, Sum(Rgb(Pixels, X, H / 2)));
	}
	EXPECT_GT(Brightest, Sum(0x0A1428u) + 150) << "the streaks are added";
	EXPECT_LT(Darkest, Brightest - 100) << "and the gaps between them stay dark";

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "rain-sheets-in-wind", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLRainPassTest, RainWithoutAPresetMaterialDrawsNothing)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	// The preset itself is still there and selected; only its material is null.
	AERainVolume* V = Volume(nullptr);
	const std::vector<DWORD> Pixels = Draw(V);
	// Steps of 7 and 5 probe 200 pixels spread over the whole frame.
	for (INT Y = 0; Y < H; Y += 7)
		for (INT X = 0; X < W; X += 5) ASSERT_EQ(Rgb(Pixels, X, Y), 0x0A1428u) << X << "," << Y;
}

TEST(RainPassConstants, FogShapesTheRampAndAnEmptyRampKeepsAllTheRain)
{
	// There is no device fixture here to lean on, so the test starts the object system before
	// constructing the material.
	enginetest::StartObjectSystem();
	UGHX_rain_material* M = static_cast<UGHX_rain_material*>(UObject::ConstructObject(UGHX_rain_material::StaticClass(), GTransientPackage));
	// 51 / 255 is the 0.2 expected in the first row's last column.
	M->Opacity = 51;
	M->Brightness = 255;
	FD3DRenderState State;
	// A depth factor of 2 cannot be mistaken for an identity's 1 when it turns up in row 7.
	State.WorldToCamera.M[0][2] = 2.f;
	FRainPassConstants C;
	appD3DRainPassConstants(*M, State, C);
	EXPECT_FLOAT_EQ(C.Rows[0][3], 0.2f);
	EXPECT_FLOAT_EQ(C.Rows[0][0], 0.25f) << "a quarter of the tint";
	EXPECT_EQ(C.Rows[2][0], 1.f);
	EXPECT_EQ(C.Rows[2][1], -1.f);
	EXPECT_EQ(C.Rows[6][0], 0.f) << "no fog: keep everything";
	EXPECT_EQ(C.Rows[6][1], 1.f);
	EXPECT_EQ(C.Rows[7][0], 0.f);

	State.FogEnabled = 1;
	// Start and end meet, so the ramp's length, the divisor, is zero; the expected scale and
	// offset are then the same 0 and 1 as without fog.
	State.FogStart = State.FogEnd = 500.f;
	FRainPassConstants Empty;
	appD3DRainPassConstants(*M, State, Empty);
	EXPECT_EQ(Empty.Rows[6][0], 0.f) << "an empty ramp divides by nothing";
	EXPECT_EQ(Empty.Rows[6][1], 1.f);
	EXPECT_EQ(Empty.Rows[7][0], 2.f) << "the depth row is still there";

	State.FogStart = 100.f;
	FRainPassConstants Ramp;
	appD3DRainPassConstants(*M, State, Ramp);
	// FogEnd is still 500, so the share of rain kept is 1.25 - depth / 400: all of it at 100, half
	// at 300 and none at 500.
	EXPECT_FLOAT_EQ(Ramp.Rows[6][0], -1.f / 400.f);
	EXPECT_FLOAT_EQ(Ramp.Rows[6][1], 500.f / 400.f);
}
