// The water pass on the OpenGL device under Mesa: an ocean of four rings of
// patches seen from above, solid with its waves and in the wireframe view
// that shows the rings' strips, each compared with a reference picture; the
// wave and placement constants against their edge cases.
#include "D3DDeviceFixture.h"

#include "d3d/D3DWeatherPasses.h"

#include "engine/Level/OceanInfo.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/Frustum.h"
#include "engine/Scene/OceanPatches.h"

#include "PngImage.h"

using namespace d3d9;

namespace
{
	// Builds a small ocean, renders it through the device and judges the pixels read back. The
	// fixture holds the fixed camera, the ocean with its waves and material, and the frame
	// sequence from lock to present; the tests choose a view mode and check colours, counts and
	// the reference picture. A separate test without a device feeds hand-picked waves and patch
	// indices to the constant functions. The camera matrices, picture size and ocean size belong
	// together, since the pixel checks depend on how much of the frame the water fills.
	class GLWaterPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 128, H = 128;

		// Looking straight down from 8000 units above the water, x to the right and y down the
		// screen, as the level's own frame of reference sees it from above.
		static FMatrix View()
		{
			// Row vectors: a point (x, y, z) becomes (x, -y, 8000 - z), so water at height 0 lies
			// at depth 8000. The elements not set here must start at zero.
			FMatrix M;
			M.M[0][0] = 1.f;
			M.M[1][1] = -1.f;
			M.M[2][2] = -1.f;
			M.M[3][2] = 8000.f;
			M.M[3][3] = 1.f;
			return M;
		}
		static FMatrix Projection()
		{
			// Depth runs from 0 at Near to 1 at Far after the divide by w, which is the view
			// depth.
			const FLOAT Near = 10.f, Far = 30000.f, Q = Far / (Far - Near);
			FMatrix M;
			M.M[0][0] = 1.2f;
			M.M[1][1] = 1.2f;
			M.M[2][2] = Q;
			M.M[2][3] = 1.f;
			M.M[3][2] = -Near * Q;
			return M;
		}

		static AEOceanWaterInfo* Ocean()
		{
			AEOceanWaterInfo* O = static_cast<AEOceanWaterInfo*>(UObject::ConstructObject(AEOceanWaterInfo::StaticClass(), GTransientPackage));
			// At depth 8000 the half size of 5760 projects to 1.2 * 5760 / 8000 = 0.864, leaving a
			// border of about 8 pixels on each side that shows the clear colour.
			O->HalfSizeX = O->HalfSizeY = 2 * 2880.f;
			O->WaveHeight = 120.f;
			O->WaveTimeScale = 1.f;
			const FOceanWave Waves[4] = { { 2.f, 3900.f, 0.f, 0.2f }, { 1.f, 2500.f, 70.f, 0.3f }, { 1.f, 5300.f, 150.f, 0.1f }, { 0.5f, 1700.f, 230.f, 0.4f } };
			for (INT i = 0; i < 4; ++i) O->Waves[i] = Waves[i];
			UGHX_water_material* M = static_cast<UGHX_water_material*>(UObject::ConstructObject(UGHX_water_material::StaticClass(), GTransientPackage));
			M->DeepHue = 150;
			M->DeepSaturation = 0;
			M->DeepBrightness = 110;
			M->ShallowHue = 130;
			M->ShallowSaturation = 90;
			M->ShallowBrightness = 200;
			M->HighlightSaturation = 255;
			M->HighlightBrightness = 255;
			M->ColorMix = 90;
			O->WaterMaterial = M;
			return O;
		}

		std::vector<DWORD> Draw(AEOceanWaterInfo* O, INT ViewMode)
		{
			std::vector<DWORD> Pixels(W * H, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			// A function returning a value can't use ASSERT, so a failed lock is recorded and the
			// zeroed picture returned.
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(30, 30, 30), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			// The eye position passed here has to agree with the 8000 in View().
			O->RenderOceanWater(RI, FVector(0, 0, 8000), View() * Projection(), ViewMode);
			Device->Unlock(RI);
			// Read before Present, after which the back buffer need not still hold this frame.
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }

		static void ExpectReference(const std::vector<DWORD>& Pixels, const char* Name)
		{
			std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
			// Alpha is forced opaque so that only colour decides the comparison.
			for (uint32_t& P : Picture) P |= 0xFF000000u;
			const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, Name, W, H, Picture);
			EXPECT_TRUE(Mismatch.empty()) << Mismatch;
		}
	};
}

TEST_F(GLWaterPassTest, TheOceanMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	AEOceanWaterInfo* O = Ocean();
	const std::vector<DWORD> Pixels = Draw(O, 5);
	ASSERT_TRUE(O->PatchSet);
	EXPECT_EQ(O->PatchSet->PatchesX, 8) << "four rings, one a LOD";
	// 0x1E is the 30 of the clear colour in Draw().
	EXPECT_EQ(Rgb(Pixels, 1, 1), 0x1E1E1Eu) << "outside the water's rectangle";
	const DWORD Centre = Rgb(Pixels, W / 2, H / 2);
	EXPECT_GT(Centre & 0xFF, (Centre >> 16) & 0xFF) << "the water is bluer than it is red: " << std::hex << Centre;
	ExpectReference(Pixels, "ocean-water-from-above");
}

TEST_F(GLWaterPassTest, TheWireframeViewDrawsThePatchesInWhiteAndFillsAgainAfterwards)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	AEOceanWaterInfo* O = Ocean();
	const std::vector<DWORD> Solid = Draw(O, 5);
	const std::vector<DWORD> Wire = Draw(O, 1);
	EXPECT_TRUE(static_cast<UGHX_water_material*>(O->WaterMaterial)->PassFlags & WATER_ShadowMode);
	// White lines over the grey clear: every channel alike, unlike the blue water.
	INT Grey = 0, Blue = 0;
	for (INT i = 0; i < W * H; ++i)
	{
		const DWORD P = Wire[i] & 0x00FFFFFFu, S = Solid[i] & 0x00FFFFFFu;
		const INT R = (P >> 16) & 255, B = P & 255;
		// Both the clear colour and white have B - R = 0, so lines and background count alike.
		Grey += B - R < 40 ? 1 : 0;
		Blue += ((S & 255) - ((S >> 16) & 255)) >= 40 ? 1 : 0;
	}
	EXPECT_GT(Grey, W * H * 9 / 10) << "the wireframe is drawn white";
	EXPECT_GT(Blue, W * H / 2) << "the solid water is blue";
	ExpectReference(Wire, "ocean-patches-wireframe");
	// The fill mode comes back to solid: the next frame is the solid picture again.
	EXPECT_EQ(Draw(O, 5), Solid);
}

TEST(WaterPassConstants, WavesPatchesAndTheirEdgeCases)
{
	// There is no fixture here, so the object system has to be running before ConstructObject.
	enginetest::StartObjectSystem();
	AEOceanWaterInfo* O = static_cast<AEOceanWaterInfo*>(UObject::ConstructObject(AEOceanWaterInfo::StaticClass(), GTransientPackage));
	O->WaveHeight = 30.f;
	O->WaveTimeScale = 2.f;
	O->Waves[0] = { 0.0005f, 100.f, 0.f, 3.f };
	O->Waves[1] = { 0.0005f, 0.f, 90.f, 1.f };
	FWaterWaveConstants C;
	appD3DWaterWaveConstants(*O, 5.f, C);
	EXPECT_EQ(C.Rows[3][0], 0.f) << "amplitudes summing to 0.001 or less: flat";
	EXPECT_EQ(C.Rows[8][1], 0.f);
	// Speed 3 * time scale 2 * time 5 = 30.
	EXPECT_FLOAT_EQ(C.Rows[0][0], 30.f) << "the phases still move";
	EXPECT_FLOAT_EQ(C.Rows[1][0], 0.01f);
	EXPECT_EQ(C.Rows[1][1], 0.f) << "no wavelength: no direction terms";
	EXPECT_EQ(C.Rows[2][1], 0.f);

	O->Waves[0].Amplitude = 3.f;
	O->Waves[1].Amplitude = 1.f;
	appD3DWaterWaveConstants(*O, 5.f, C);
	// Amplitudes are shares of the wave height: 30 * 3 / 4 = 22.5 here and 30 * 1 / 4 = 7.5 for
	// the second wave.
	EXPECT_FLOAT_EQ(C.Rows[3][0], 22.5f * 10.392304f);
	EXPECT_FLOAT_EQ(C.Rows[6][1], 7.5f * 4.f);

	FLOAT C20[4], C21[4];
	const INT Centres[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	// Two patches 2880 wide straddle the origin, so index 0 is centred at (0.5 - 1) * 2880 = -1440
	// and index 1 at 1440.
	const FLOAT Expected[4][2] = { { -1440.f, -1440.f }, { 1440.f, -1440.f }, { -1440.f, 1440.f }, { 1440.f, 1440.f } };
	for (INT i = 0; i < 4; ++i)
	{
		appD3DWaterPatchPlacement(Centres[i][0], Centres[i][1], 2, 2, 0, 0, C20, C21);
		EXPECT_EQ(C20[2], Expected[i][0]);
		EXPECT_EQ(C21[2], Expected[i][1]);
	}
	appD3DWaterPatchPlacement(0, 0, 2, 2, 1, 1, C20, C21);
	// A quarter turn scaled by 60. The zeros are compared exactly, so a cosine of a rounded right
	// angle, off by a tiny fraction, would fail.
	EXPECT_EQ(C20[0], 0.f);
	EXPECT_EQ(C20[1], -60.f);
	EXPECT_EQ(C21[0], 60.f);
	EXPECT_EQ(C21[1], 0.f);
}
