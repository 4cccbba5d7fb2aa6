// The loading picture the content tool writes: a TGA the render device reads,
// shown full screen on the OpenGL device under Mesa as the game shows it while
// it starts, compared with a reference picture.
#include "MapLoadingScreen.h"

#include "D3DDeviceFixture.h"

#include "PngImage.h"

#include <string>

using namespace d3d9;

namespace
{
	class LoadingScreenGLTest : public d3dtest::GLDeviceTest
	{
	};
}

TEST(LoadingScreen, TheFileIsATrueColourPictureOfTheScreensSize)
{
	const TArray<BYTE> Bytes = appBuildLoadingScreen();
	ASSERT_EQ(Bytes.Num(), 18 + LoadingScreen::Width * LoadingScreen::Height * 4);
	EXPECT_EQ(Bytes(2), 2) << "uncompressed true colour";
	EXPECT_EQ(Bytes(12) | (Bytes(13) << 8), LoadingScreen::Width);
	EXPECT_EQ(Bytes(14) | (Bytes(15) << 8), LoadingScreen::Height);
	EXPECT_EQ(Bytes(16), 32);
	EXPECT_EQ(Bytes(17), 0x28) << "top row first, 8 bits of alpha";
}

TEST_F(LoadingScreenGLTest, TheLoadingPictureFillsTheScreenAndMatchesItsReferencePicture)
{
	constexpr INT W = 64, H = 48;
	enginetest::TempDir Dir;
	const std::string Path = Dir.Path + "/" + enginetest::Narrow(LoadingScreen::FileName);
	const TArray<BYTE> Bytes = appBuildLoadingScreen();
	enginetest::WriteFile(Path, std::string(reinterpret_cast<const char*>(Bytes.GetData()), static_cast<size_t>(Bytes.Num())));
	ASSERT_TRUE(Open(W, H));
	const uint32_t Before = Observer().Presents();
	Device->DisplayLoadingScreen(enginetest::Wide(Path).c_str());
	ASSERT_EQ(Observer().Presents(), Before + 1);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	auto Rgb = [&](INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; };
	// Probes worked out apart from the picture: the mark's core in the middle, the screen going
	// from slate blue at the top to near black at the bottom.
	EXPECT_TRUE(test::Near(Rgb(W / 2, 20), 0x5A7896u, 2)) << std::hex << Rgb(W / 2, 20);
	EXPECT_TRUE(test::Near(Rgb(4, 2), 0x1C2230u, 4)) << std::hex << Rgb(4, 2);
	EXPECT_TRUE(test::Near(Rgb(4, H - 2), 0x080A0Eu, 4)) << std::hex << Rgb(4, H - 2);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "loading-screen", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
