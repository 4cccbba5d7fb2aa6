// The device on OpenGL 3.3 under Mesa without a display: a cleared frame, a
// flat screen quad and a mode change read back through ReadPixels.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenQuad.h"
#include "d3d/D3DShaderFamily.h"

#include "platform/d3d9/Direct3D.h"

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// Fixture for the frame tests, which open the device themselves at the size they need before
	// calling Frame.
	class GLFrameTest : public d3dtest::GLDeviceTest
	{
	protected:
		// Clears, optionally draws one orange tile, and returns the frame as 32-bit pixels in rows
		// from the top. The result is empty when Lock fails, so callers check the size before
		// looking at pixels.
		std::vector<DWORD> Frame(FColor Clear, UBOOL Quad)
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return {};
			RI->Clear(1, Clear, 1, 1.0f, 1, 0);
			if (Quad) Device->DrawTile(8, 4, 24, 12, 0, 0, 1, 1, 1.0f, 0.5f, 0.0f);
			Device->Unlock(RI);
			// Sized from the viewport, so it follows a mode change. The filler colour matches no
			// expected pixel, so an untouched buffer fails the comparisons.
			std::vector<DWORD> Pixels(static_cast<size_t>(Viewport->SizeX) * Viewport->SizeY, 0xDEADBEEF);
			// Read before Present, since a presented back buffer need not keep its contents.
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}
	};

	// The pixel at (x, y) as RGB, green rounded down to even so that 127.5 may land either way.
	DWORD At(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y)
	{
		const DWORD P = Pixels[static_cast<size_t>(Y) * Width + X];
		return (P & 0x00FF00FFu) | ((((P >> 8) & 0xFF) & ~1u) << 8);
	}
}

TEST_F(GLFrameTest, ClearedFrameAndScreenQuadReadBack)
{
	ASSERT_TRUE(Open(32, 16));
	Device->EndStartupPhase();
	const std::vector<DWORD> Cleared = Frame(FColor(20, 40, 60), 0);
	// An empty frame would let the loop below pass without checking a pixel.
	ASSERT_EQ(Cleared.size(), 32u * 16u);
	// 20, 40, 60 are 14, 28, 3C in hex; the mask drops alpha.
	for (DWORD P : Cleared) ASSERT_EQ(P & 0x00FFFFFFu, 0x0014283Cu) << std::hex << P;

	const std::vector<DWORD> Quad = Frame(FColor(0, 0, 0), 1);
	// Inside the tile: (255, 128, 0); the tile covers x 8..23 and y 4..11 exactly.
	for (INT y = 0; y < 16; ++y)
		for (INT x = 0; x < 32; ++x)
		{
			// The right and bottom edges are exclusive, so a tile shifted by one pixel fails along
			// its border.
			const bool Inside = x >= 8 && x < 24 && y >= 4 && y < 12;
			const DWORD P = At(Quad, 32, x, y) & 0x00FFFFFFu;
			if (Inside) EXPECT_EQ(P, 0x00FF8000u & 0x00FFFEFFu) << x << "," << y;
			else EXPECT_EQ(P, 0x00000000u) << x << "," << y;
		}
}

TEST_F(GLFrameTest, AModeChangeKeepsEveryResourceUsable)
{
	ASSERT_TRUE(Open(32, 16));
	Device->EndStartupPhase();
	ASSERT_TRUE(Device->SetRes(Viewport, 48, 24, 0));
	const std::vector<DWORD> Quad = Frame(FColor(0, 0, 255), 1);
	ASSERT_EQ(Quad.size(), 48u * 24u);
	EXPECT_EQ(At(Quad, 48, 16, 8) & 0x00FFFFFFu, 0x00FF8000u & 0x00FFFEFFu);
	// This point lies outside the tile and also beyond the old 32 x 16 frame, so it shows that the
	// clear reaches the enlarged area.
	EXPECT_EQ(At(Quad, 48, 40, 20) & 0x00FFFFFFu, 0x000000FFu);
}

// A texture the resource cache uploaded into the old device draws the same through the new one.
TEST_F(GLFrameTest, ACachedTextureDrawsTheSameAfterAModeChange)
{
	UTexture* Picture = QuadrantTexture();
	ASSERT_TRUE(Open(16, 16));
	Device->EndStartupPhase();
	// The first round puts the texture in the cache; the second changes the size with it already
	// there.
	for (const INT Size : { 16, 32 })
	{
		SCOPED_TRACE(Size);
		ASSERT_TRUE(Device->SetRes(Viewport, Size, Size, 0));
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
		// Looked up again in each round, because a pointer kept from before SetRes could belong to
		// the old device.
		FD3DTexture* Cached = Device->RenderInterface.GetMaterialTexture(Picture);
		ASSERT_NE(Cached, nullptr);
		const FLOAT S = static_cast<FLOAT>(Size);
		Device->DrawTexturedQuad(0, 0, S, S, 0, 0, 1, 1, Cached->GetBaseTexture(), 1.0f, 1.0f, 1.0f);
		Device->Unlock(RI);
		std::vector<DWORD> Pixels(static_cast<size_t>(Size) * Size, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		// A quarter and three quarters of the side fall mid-quadrant, away from the seams: 4 and
		// 12 at size 16, 8 and 24 at size 32.
		const INT Q = Size / 4;
		EXPECT_EQ(Pixels[static_cast<size_t>(Q) * Size + Q] & 0x00FFFFFFu, 0x00C81E1Eu);
		EXPECT_EQ(Pixels[static_cast<size_t>(Q) * Size + 3 * Q] & 0x00FFFFFFu, 0x001E1EC8u);
		EXPECT_EQ(Pixels[static_cast<size_t>(3 * Q) * Size + Q] & 0x00FFFFFFu, 0x001EC81Eu);
		EXPECT_EQ(Pixels[static_cast<size_t>(3 * Q) * Size + 3 * Q] & 0x00FFFFFFu, 0x00F0F0F0u);
	}
	// The device shuts down while the texture still exists; the test then deletes the texture
	// itself.
	Device->Exit();
	delete Picture;
}

TEST_F(GLFrameTest, TheLoadingPictureFillsTheScreenOncePerGPU)
{
	// A 2 x 2 picture of one colour (uncompressed true-colour TGA, 32 bits, BGRA).
	enginetest::TempDir Dir;
	const std::string Path = Dir.Path + "/loading.tga";
	std::string Tga(18, '\0');
	Tga[2] = 2;
	Tga[12] = 2;
	Tga[14] = 2;
	// Eight alpha bits, with rows stored from the top.
	Tga[16] = 32;
	Tga[17] = 0x28;
	// Blue 20, green 90, red C0, which read back as C09020.
	for (INT i = 0; i < 4; ++i) Tga += std::string("\x20\x90\xC0\xFF", 4);
	enginetest::WriteFile(Path, Tga);
	ASSERT_TRUE(Open(24, 12));
	for (INT Gpus : { 1, 2 })
	{
		SCOPED_TRACE(Gpus);
		Device->NumGPUs = Gpus;
		const uint32_t Before = Observer().Presents();
		// The call returns false even when the picture is shown, so the number of presents is what
		// tells success from failure.
		EXPECT_FALSE(Device->DisplayLoadingScreen(enginetest::Wide(Path).c_str()));
		EXPECT_EQ(Observer().Presents() - Before, static_cast<uint32_t>(Gpus));
		std::vector<DWORD> Pixels(24 * 12, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		// A single colour stays the same however the 2 x 2 picture is stretched to 24 x 12.
		for (DWORD P : Pixels) ASSERT_EQ(P & 0x00FFFFFFu, 0x00C09020u) << std::hex << P;
	}
	// A picture that cannot be read shows nothing.
	const uint32_t Before = Observer().Presents();
	EXPECT_FALSE(Device->DisplayLoadingScreen(TEXT("no/such/picture.tga")));
	EXPECT_EQ(Observer().Presents(), Before);
}

TEST_F(GLFrameTest, AFamilyProgramFollowsTheSwitchesInPixels)
{
	// The adapter options are set before Open so that the device starts with them.
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(512);
	d3dtest::Options().Adapter.Caps.Caps2 = 0;
	ASSERT_TRUE(Open(16, 8));
	Device->EndStartupPhase();
	Device->SetShaderLevel(2);
	Device->StateCache.SetShaderLevel(2);
	// The first fragment opens the function and the last closes it; the two between each add one
	// colour channel under their own switch.
	std::vector<FD3DShaderFragment> F(4);
	F[0] = { 0, 0, appMakeShaderFragment("void gh_main() { vec4 Colour = vec4(0.0, 0.0, 0.0, 1.0);\n", 1, 0) };
	F[1] = { 1, 1, appMakeShaderFragment("Colour.r = 1.0;\n", 0, 0) };
	F[2] = { 2, 2, appMakeShaderFragment("Colour.b = 1.0;\n", 0, 0) };
	F[3] = { 0, 0, appMakeShaderFragment("gh_Color0 = Colour; }\n", 0, 1) };
	// Assembled with the ps_2_x token, as on an adapter with 512 instruction slots.
	FD3DShaderFamily Family("TestFamily", 3, F, Device->SupportsPS2x);
	const struct { INT Bools[2]; DWORD Colour; } Cases[] = {
		{ { 1, 0 }, 0x00FF0000u }, { { 0, 1 }, 0x000000FFu }, { { 1, 1 }, 0x00FF00FFu }, { { 0, 0 }, 0x00000000u },
	};
	// The clear is green and no case expects green, so a quad that fails to draw is caught even
	// with both switches off.
	for (const auto& C : Cases)
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		RI->Clear(1, FColor(0, 255, 0), 1, 1.0f, 1, 0);
		FD3DScreenQuad Quad(Device, 0, 0, 16, 8, 0, 0, 1, 1);
		Quad.Place();
		// Permutation 0 is requested in each case, so the colour can change only through the bools
		// set next.
		Device->StateCache.BindPixelShaderFamily(Family.GetPermutation(Device->Direct3DDevice, 0), &Family);
		Device->StateCache.SetPixelShaderBools(0, C.Bools, 2);
		Quad.Finish();
		Device->StateCache.BindPixelShader(nullptr);
		Device->Unlock(RI);
		std::vector<DWORD> Pixels(16 * 8, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		EXPECT_EQ(Pixels[3 * 16 + 5] & 0x00FFFFFFu, C.Colour) << C.Bools[0] << C.Bools[1];
	}
	// The state cache outlives the local family, so it lets go of the shaders before they are
	// released.
	Device->StateCache.UnbindAll();
	Family.Empty();
}
