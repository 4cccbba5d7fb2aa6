// The soft-shadow filter on the OpenGL device under Mesa: a frame whose alpha
// (the shadow term) is a hard edge, dark left of the middle and lit right of it,
// is softened by each variant: far from the edge the term stays what it was,
// across it the term climbs through values in between, never falling back.
#include "D3DDeviceFixture.h"

#include "d3d/D3DSoftShadowFilter.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"

#include <string>
#include <vector>

using namespace d3d9;

namespace glsoftshadow
{
	constexpr INT FrameW = 64, FrameH = 64;

	class GLSoftShadowFilterTest : public d3dtest::GLDeviceTest
	{
	protected:
		bool OpenWithTargets()
		{
			if (!OpenAtShaderLevel(FrameW, FrameH, 3, 4)) return false;
			Device->UseHQSoftShadows = 1;
			if (!Device->SetRes(Viewport, FrameW, FrameH, 0)) return false;
			Info = Make<ALevelInfo>();
			// A radius of 64 256ths: the outer taps reach about 12 pixels of the view.
			const FLOAT Values[7] = { 1.0f, 64.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
			for (INT i = 0; i < 7; ++i) Info->PostSoftShadow[i] = Values[i];
			APlayerController* Player = Make<APlayerController>();
			Player->LevelInfo = Info;
			Viewport->Actor = Player;
			return Device->SceneCopy.Texture != nullptr;
		}
		// The frame's alpha along the middle row after Filter ran over the hard edge.
		template <class F> std::vector<INT> FilteredRow(F Filter)
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			EXPECT_NE(RI, nullptr);
			if (!RI) return {};
			RI->SetSceneViewport(FrameW, FrameH);
			RI->Clear(1, FColor(40, 80, 120, 255), 1, 1.0f, 1, 0);
			RI->SetViewport(0, 0, FrameW / 2, FrameH);
			RI->Clear(1, FColor(40, 80, 120, 0), 0, 1.0f, 0, 0);
			RI->SetSceneViewport(FrameW, FrameH);
			Filter(RI);
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(FrameW * FrameH, 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			std::vector<INT> Row(FrameW);
			for (INT X = 0; X < FrameW; ++X) Row[X] = static_cast<INT>(Pixels[static_cast<size_t>(FrameH / 2) * FrameW + X] >> 24);
			return Row;
		}
		static void ExpectSoftened(const std::vector<INT>& Row, INT Reach)
		{
			ASSERT_EQ(Row.size(), static_cast<size_t>(FrameW));
			EXPECT_LE(Row[1], 8) << "the dark side far from the edge";
			EXPECT_GE(Row[FrameW - 2], 247) << "the lit side far from the edge";
			INT Between = 0;
			for (INT X = FrameW / 2 - Reach; X < FrameW / 2 + Reach; ++X) Between += Row[X] > 24 && Row[X] < 231;
			std::string Seen;
			for (INT V : Row) Seen += std::to_string(V) + " ";
			EXPECT_GE(Between, 4) << "the edge spread over several pixels: " << Seen;
			for (INT X = 1; X < FrameW; ++X) EXPECT_GE(Row[X] + 3, Row[X - 1]) << "no step back at " << X;
		}
		ALevelInfo* Info = nullptr;
	};
}

using glsoftshadow::GLSoftShadowFilterTest;
using glsoftshadow::FrameW;
using glsoftshadow::FrameH;

TEST_F(GLSoftShadowFilterTest, WithoutAFilterTheEdgeStaysHard)
{
	ASSERT_TRUE(OpenWithTargets());
	const std::vector<INT> Row = FilteredRow([](FD3DRenderInterface*) {});
	ASSERT_EQ(Row.size(), static_cast<size_t>(FrameW));
	// The frame as drawn: the comparison the softened rows are read against.
	EXPECT_LE(Row[FrameW / 2 - 1], 8);
	EXPECT_GE(Row[FrameW / 2], 247);
}

TEST_F(GLSoftShadowFilterTest, TheEightTapFilterSoftensTheEdge)
{
	ASSERT_TRUE(OpenWithTargets());
	if (!Device->SoftShadow.Texture) GTEST_SKIP() << "the adapter filters neither 16-bit format";
	for (const BYTE Extended : { 0, 1 })
	{
		SCOPED_TRACE(Extended ? "extended" : "basic");
		Device->UseExtendedEffects = Extended;
		ExpectSoftened(FilteredRow([](FD3DRenderInterface* RI) { RI->FilterSoftShadows(); }), 14);
	}
}

TEST_F(GLSoftShadowFilterTest, TheTwoRegionFilterSoftensTheEdge)
{
	ASSERT_TRUE(OpenWithTargets());
	if (!Device->SoftShadow.Texture) GTEST_SKIP() << "the adapter filters neither 16-bit format";
	Device->ShaderLevel = 2;
	ExpectSoftened(FilteredRow([](FD3DRenderInterface* RI) { RI->FilterSoftShadows(); }), 14);
}

TEST_F(GLSoftShadowFilterTest, TheFallbackSoftensTheEdge)
{
	ASSERT_TRUE(OpenWithTargets());
	ExpectSoftened(FilteredRow([](FD3DRenderInterface* RI) { RI->BlurShadowsFallback(); }), 20);
}
