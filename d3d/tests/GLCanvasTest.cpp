// The canvas on the OpenGL device under Mesa: a tile and a line of text drawn
// through the render interface's canvas pass, compared with a reference picture.
#include "D3DDeviceFixture.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/Font.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	enum { GlyphSize = 8, PageGlyphs = 4 };

	class GLCanvasTest : public d3dtest::GLDeviceTest
	{
	protected:
		// The textures and fonts go with the test, so that no later device in the process precaches them.
		void TearDown() override
		{
			d3dtest::GLDeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		std::vector<UObject*> Made;

		// A 32-bit texture whose texel (x, y) is Texel(x, y) as (R, G, B, A).
		template <typename F> UTexture* MakeTexture(INT W, INT H, F Texel)
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			Made.push_back(T);
			T->Format = TEXFMT_RGBA8;
			T->Init(W, H);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			for (INT y = 0; y < H; ++y)
				for (INT x = 0; x < W; ++x)
				{
					const FColor C = Texel(x, y);
					BYTE* P = &Bytes((y * W + x) * 4);
					P[0] = C.B;
					P[1] = C.G;
					P[2] = C.R;
					P[3] = C.A;
				}
			return T;
		}

		// Glyphs 'A' to 'D' side by side, 8 x 8 each: a box, a bar down, a bar across, a diagonal.
		UFont* MakeFont()
		{
			UTexture* Page = MakeTexture(GlyphSize * PageGlyphs, GlyphSize, [](INT x, INT y)
			{
				const INT G = x / GlyphSize, gx = x % GlyphSize;
				bool On = false;
				switch (G)
				{
				case 0: On = gx == 1 || gx == 6 || y == 1 || y == 6; break;
				case 1: On = gx == 3 || gx == 4; break;
				case 2: On = y == 3 || y == 4; break;
				default: On = gx == y; break;
				}
				return On ? FColor(255, 255, 255, 255) : FColor(0, 0, 0, 0);
			});
			Page->TextureFlags |= TF_AlphaBlended;
			UFont* Font = static_cast<UFont*>(UObject::ConstructObject(UFont::StaticClass(), GTransientPackage));
			Made.push_back(Font);
			Font->GlyphsPerPage = 256;
			Font->bUseCharacterMap = 0;
			FGlyphPage Glyphs;
			Glyphs.Texture = Page;
			for (INT C = 0; C < 256; ++C)
			{
				FGlyph G;
				const INT Index = C >= 'A' && C < 'A' + PageGlyphs ? C - 'A' : 0;
				G.StartU = Index * GlyphSize;
				G.USize = GlyphSize;
				G.VSize = GlyphSize;
				Glyphs.Glyphs.AddItem(G);
			}
			Font->Pages.AddItem(Glyphs);
			return Font;
		}
	};

	DWORD Rgb(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
}

TEST_F(GLCanvasTest, ATileAndALineOfTextMatchTheirReferencePicture)
{
	constexpr INT W = 64, H = 32;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	// Left half red, right half blue: the tile's texture runs the right way round.
	UTexture* Tile = MakeTexture(8, 8, [](INT x, INT) { return x < 4 ? FColor(220, 40, 20) : FColor(20, 40, 220); });
	UFont* Font = MakeFont();

	ASSERT_TRUE(Viewport->BeginFrame(nullptr, nullptr));
	UCanvas* Canvas = Cast<UCanvas>(Viewport->Canvas);
	ASSERT_NE(Canvas, nullptr);
	Canvas->Reset();
	Viewport->RenderInterface->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
	// The right half of the upper half of the virtual screen: x 32-47, y 0-15 here.
	Canvas->DrawTile(Tile, 320.0f, 0.0f, 160.0f, 240.0f, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	Canvas->TextFont = Font;
	Canvas->SetDrawColor(255, 255, 0, 255);
	Canvas->SetPos(2.0f, 20.0f);
	Canvas->DrawText(TEXT("ABCD"), 0);
	Canvas->Flush();
	Viewport->EndFrame();
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	// Probes worked out apart from the picture.
	EXPECT_EQ(Rgb(Pixels, W, 10, 4), 0x000040u) << "clear colour";
	// The canvas colour of full white comes through as 254 or 255.
	EXPECT_TRUE(test::Near(Rgb(Pixels, W, 34, 8), 0xDC2814u, 1)) << "tile, red half " << std::hex << Rgb(Pixels, W, 34, 8);
	EXPECT_TRUE(test::Near(Rgb(Pixels, W, 45, 8), 0x1428DCu, 1)) << "tile, blue half " << std::hex << Rgb(Pixels, W, 45, 8);
	// 'B' is a bar in columns 3 and 4 of its cell at x 10-17: yellow over the clear colour, and clear beside it.
	EXPECT_EQ(Rgb(Pixels, W, 10 + 3, 20 + 2), 0xFFFF00u) << "glyph bar";
	EXPECT_EQ(Rgb(Pixels, W, 10 + 1, 20 + 2), 0x000040u) << "beside the glyph bar";

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "canvas-tile-and-text", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLCanvasTest, ASecondDeviceDrawsATextureTheFirstDeviceHadUploaded)
{
	constexpr INT W = 32, H = 16;
	UTexture* Tile = MakeTexture(4, 4, [](INT, INT) { return FColor(200, 120, 30); });
	// The texture keeps the device copy it was last given; the second device must
	// not take the first device's freed copy for its own.
	for (INT Round = 0; Round < 2; ++Round)
	{
		SCOPED_TRACE(Round);
		ASSERT_TRUE(Open(W, H));
		Device->EndStartupPhase();
		ASSERT_TRUE(Viewport->BeginFrame(nullptr, nullptr));
		UCanvas* Canvas = Cast<UCanvas>(Viewport->Canvas);
		ASSERT_NE(Canvas, nullptr);
		Canvas->Reset();
		Viewport->RenderInterface->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
		Canvas->DrawTile(Tile, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		Canvas->Flush();
		Viewport->EndFrame();
		std::vector<DWORD> Pixels(W * H, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		EXPECT_TRUE(test::Near(Rgb(Pixels, W, W / 2, H / 2), 0xC8781Eu, 1)) << std::hex << Rgb(Pixels, W, W / 2, H / 2);
		DropDevice();
	}
}

// A tile of a two-texel texture (red, then blue) stretched over 32 pixels: repeated, the linear filter
// blends the far texel into each edge; with the canvas's clamp bit the edges keep their own colour, and
// the addressing repeats again for the tiles after it.
TEST_F(GLCanvasTest, AClampedTileKeepsItsEdgeColoursWhereARepeatedOneBlendsTheOtherEdgeIn)
{
	constexpr INT W = 64, H = 32;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	UTexture* Tile = MakeTexture(2, 2, [](INT x, INT) { return x == 0 ? FColor(220, 40, 20) : FColor(20, 40, 220); });
	const struct { const char* Name; UBOOL Clamp; UBOOL PureEdges; } Cases[] = {
		{ "clamped", 1, 1 },
		{ "repeated", 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Viewport->BeginFrame(nullptr, nullptr));
		UCanvas* Canvas = Cast<UCanvas>(Viewport->Canvas);
		ASSERT_NE(Canvas, nullptr);
		Canvas->Reset();
		Viewport->RenderInterface->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
		Canvas->CanvasFlags = C.Clamp ? CANVAS_ClampTiles : 0;
		// x 16-47 and y 0-15 here.
		Canvas->DrawTile(Tile, 160.0f, 0.0f, 320.0f, 240.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		Canvas->Flush();
		Canvas->CanvasFlags = 0;
		Viewport->EndFrame();
		std::vector<DWORD> Pixels(W * H, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		const DWORD Left = Rgb(Pixels, W, 16, 8), Right = Rgb(Pixels, W, 47, 8);
		EXPECT_EQ(test::Near(Left, 0xDC2814u, 2), C.PureEdges != 0) << "left edge " << std::hex << Left;
		EXPECT_EQ(test::Near(Right, 0x1428DCu, 2), C.PureEdges != 0) << "right edge " << std::hex << Right;
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedSamplerState(0, CSS_AddressU), static_cast<DWORD>(D3DTADDRESS_WRAP)) << "repeating again after the tile";
	}
}
