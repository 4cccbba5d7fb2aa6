// A video frame on the OpenGL device under Mesa: the encoder's colour bars
// played into the video texture and drawn letter-boxed over the view,
// compared with a reference picture.
#include "D3DDeviceFixture.h"

#include "PngImage.h"
#include "VideoTestSupport.h"

#include "engine/Canvas/UnCanvas.h"

using namespace d3d9;

namespace
{
	class GLVideoTest : public d3dtest::GLDeviceTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::GLDeviceTest::SetUp();
			if (IsSkipped()) return;
			Scratch.Begin("gh-gl-video-");
			Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
			Canvas->Viewport = Viewport;
		}
		void TearDown() override
		{
			if (Canvas)
			{
				if (Canvas->Video && Device) Device->CloseVideo(Canvas);
				delete Canvas;
				Scratch.End();
			}
			d3dtest::GLDeviceTest::TearDown();
		}
		videotest::FVideoScratch Scratch;
		UCanvas* Canvas = nullptr;
	};

	DWORD PixelAt(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
}

TEST_F(GLVideoTest, AVideoFrameDrawnLetterBoxedMatchesItsReferencePicture)
{
	// 32 x 16 colour bars, 4 pixels each, in an 80 x 60 view: 2.5 times as large, with bars of
	// (60 - 80 x 16 / 32) / 2 = 10 rows above and below.
	constexpr INT W = 80, H = 60;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	const std::string Path = Scratch.Write("bars.bik", videotest::Encode(videotest::PatternSource(32, 16, 2, 10)));
	Device->OpenVideo(Canvas, Path.c_str(), 0, 0, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	Device->PlayVideo(Canvas, 0, 0, 0);

	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(200, 0, 200), 1, 1.0f, 1, 0);
	Device->UpdateVideo(Canvas);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	// Probes worked out apart from the picture: the bars are black, each colour bar is 10 pixels wide.
	EXPECT_EQ(PixelAt(Pixels, W, 40, 2), 0x000000u) << "the bar above";
	EXPECT_EQ(PixelAt(Pixels, W, 40, 57), 0x000000u) << "the bar below";
	const struct
	{
		INT X;
		DWORD Rgb;
	} Bars[] = { { 5, 0xFFFFFFu }, { 15, 0x00FFFFu }, { 25, 0xFFFF00u }, { 35, 0x00FF00u }, { 45, 0xFF00FFu }, { 55, 0x0000FFu },
		{ 65, 0xFF0000u }, { 75, 0x000000u } };
	for (const auto& B : Bars)
		EXPECT_TRUE(test::Near(PixelAt(Pixels, W, B.X, 30), B.Rgb, 2)) << "bar at x " << B.X << ": " << std::hex << PixelAt(Pixels, W, B.X, 30);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "video-frame-letterboxed", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
