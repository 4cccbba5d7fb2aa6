// Screen-space tiles on the OpenGL device under Mesa: a four-coloured
// picture laid over the left half of the frame and added over a corner of the
// right, against a reference picture, with probes that fix the tiles'
// placement and orientation.
#include "D3DDeviceFixture.h"

#include "engine/Render/ScreenLine.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

using namespace d3d9;

namespace
{
	class GLOverlayPassesTest : public d3dtest::GLDeviceTest
	{
	};

	DWORD TileRgb(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
}

TEST_F(GLOverlayPassesTest, ScreenTilesMatchTheirReferencePicture)
{
	constexpr INT W = 64, H = 32;
	ASSERT_TRUE(OpenToDraw(W, H));
	UTexture* Picture = QuadrantTexture();
	const FScreenLine Left[1] = { { { 0.f, 0.f, 0.f, 0.f }, { 0.5f, 1.f, 1.f, 1.f } } };
	// Only the picture's bottom-right quarter (white), added over the right half's top.
	const FScreenLine Right[1] = { { { 0.5f, 0.f, 0.5f, 0.5f }, { 1.f, 0.5f, 1.f, 1.f } } };

	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
	RI->DrawScreenLines(Left, 1, Picture, 0);
	RI->DrawScreenLines(Right, 1, Picture, 2);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	EXPECT_TRUE(test::Near(TileRgb(Pixels, W, 4, 4), 0xC81E1Eu, 1)) << "top left red " << std::hex << TileRgb(Pixels, W, 4, 4);
	EXPECT_TRUE(test::Near(TileRgb(Pixels, W, 27, 4), 0x1E1EC8u, 1)) << "top right blue " << std::hex << TileRgb(Pixels, W, 27, 4);
	EXPECT_TRUE(test::Near(TileRgb(Pixels, W, 4, 27), 0x1EC81Eu, 1)) << "bottom left green " << std::hex << TileRgb(Pixels, W, 4, 27);
	EXPECT_TRUE(test::Near(TileRgb(Pixels, W, 48, 8), 0xF0F0FFu, 1)) << "white added " << std::hex << TileRgb(Pixels, W, 48, 8);
	EXPECT_EQ(TileRgb(Pixels, W, 48, 24), 0x000040u) << "the frame below the added tile";

	std::vector<uint32_t> Out(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Out) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "overlay-screen-tiles", W, H, Out);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
