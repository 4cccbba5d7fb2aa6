// The canvas through the null device's recording interface and the
// batcher's tile log: tiles in the 640 x 480 virtual screen, clipped tiles,
// text wrapping, hot-key marks, the natives run from bytecode, and batching.
#include "engine/Canvas/UnCanvas.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Render/Font.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptFrame.h"
#include "../EngineTestSupport.h"
#include "ScriptAssembler.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

// A material that is never drawn.
class UEngineTestHiddenMaterial : public UMaterial
{
	DECLARE_CLASS(UEngineTestHiddenMaterial, UMaterial, 0, EngineTest)
};
IMPLEMENT_CLASS(UEngineTestHiddenMaterial)

namespace
{
	// The underscore is narrower than the letters, so a tile's width shows whether it is a hot-key
	// mark.
	constexpr INT GLYPH_W = 10, GLYPH_H = 12, UNDERSCORE_W = 8;

	class CanvasTest : public ::testing::Test
	{
	protected:
		// The order matters: the viewport needs its device and size before BeginFrame, and the
		// canvas is taken from the viewport only after that call.
		void SetUp() override
		{
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Viewport = Client->NewViewport(TEXT("CanvasViewport"), 0);
			Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
			Viewport->RenderDevice = Device;
			// The size is exactly twice the 640 x 480 virtual screen, so virtual coordinates
			// double when they become pixels.
			Viewport->SizeX = 1280;
			Viewport->SizeY = 960;
			ASSERT_TRUE(Viewport->BeginFrame(nullptr, nullptr));
			Canvas = Cast<UCanvas>(Viewport->Canvas);
			ASSERT_NE(Canvas, nullptr);
			Canvas->Reset();
			Texture = MakeTexture(256, 128);
			Font = static_cast<UFont*>(UObject::ConstructObject(UFont::StaticClass(), GTransientPackage));
			// With 256 glyphs on a page and no character map, a character's code is directly its
			// glyph's index on the first page.
			Font->GlyphsPerPage = 256;
			Font->bUseCharacterMap = 0;
			FGlyphPage Page;
			// The page is 256 glyphs of 10 texels wide, so a glyph's left edge names its
			// character: 'a' is 97 and starts at 970. The tests read letters back from the tile
			// log this way.
			Page.Texture = MakeTexture(2560, 16);
			for (INT C = 0; C < 256; ++C)
			{
				FGlyph G;
				G.StartU = C * GLYPH_W;
				G.USize = C == '_' ? UNDERSCORE_W : GLYPH_W;
				G.VSize = GLYPH_H;
				Page.Glyphs.AddItem(G);
			}
			Font->Pages.AddItem(Page);
			Canvas->TextFont = Font;
		}
		// Each viewport takes itself out of the client's list when deleted; the loop relies on
		// that to end.
		void TearDown() override
		{
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			delete Client;
		}
		// Only the size is set. The tests need it for texture coordinates and never look at
		// texels.
		UTexture* MakeTexture(INT U, INT V)
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			T->USize = U;
			T->VSize = V;
			return T;
		}
		// Recording is off until this is called, so a test that reads TileLog must fetch the
		// batcher here before it draws.
		FCanvasUtil& Batcher()
		{
			Canvas->Batcher->RecordTiles = 1;
			return *Canvas->Batcher;
		}
		// Runs one native call of the canvas from bytecode.
		void Run(FScriptAssembler& Code)
		{
			// The frame has no function, only the canvas as its object and the assembled bytes as
			// code. Each call starts at the first byte, so the same assembled call can be run
			// again.
			FScriptFrame Frame(nullptr, Canvas, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Canvas, nullptr);
		}
		// Bytecode holds 32-bit handles rather than pointers, so an object has to be turned into
		// one before it is written into the code.
		static DWORD H(UObject* Object) { return appObjectToScriptHandle(Object); }

		// As a member it is built before SetUp and destroyed after TearDown, so it outlives the
		// objects made in between. The setting names the canvas class.
		enginetest::FEngineEnvironment Env{"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n"};
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UNullRenderDevice* Device = nullptr;
		UCanvas* Canvas = nullptr;
		UTexture* Texture = nullptr;
		UFont* Font = nullptr;
	};
}

TEST_F(CanvasTest, TilesArePlacedInTheVirtualScreen)
{
	FCanvasUtil& B = Batcher();
	// The pen values double: 320, 240 becomes 640, 480, and the far corner at 640, 480 becomes
	// 1280, 960.
	Canvas->DrawTile(Texture, 320.0f, 240.0f, 320.0f, 240.0f, 0.0f, 0.0f, 256.0f, 128.0f, 0.5f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	ASSERT_EQ(B.TileLog.size(), 1u);
	const FCanvasTileRecord& T = B.TileLog[0];
	EXPECT_EQ(T.X1, 640.0f);
	EXPECT_EQ(T.Y1, 480.0f);
	EXPECT_EQ(T.X2, 1280.0f);
	EXPECT_EQ(T.Y2, 960.0f);
	EXPECT_EQ(T.Material, UCanvas::TileMaterial());
	// The tile material is shared and takes its texture from the tile drawn last, so it must be
	// looked at before another tile is drawn.
	EXPECT_EQ(UCanvas::TileMaterial()->Base, Texture);
	// Texel coordinates become 0..1 over the texture's size, and one flush draws the batch.
	Canvas->Flush();
	const auto Streams = Device->Recorder.CallsOf(FRenderCall::SetDynamicStream);
	ASSERT_EQ(Streams.size(), 1u);
	// One tile is two triangles without shared vertices, which makes six.
	ASSERT_EQ(Streams[0]->Data.size(), 6 * sizeof(FCanvasVertex));
	const FCanvasVertex* V = reinterpret_cast<const FCanvasVertex*>(Streams[0]->Data.data());
	// The third vertex is the far corner: 256 texels over a width of 256 and 128 over a height of
	// 128 both give 1.
	EXPECT_EQ(V[2].U, 1.0f);
	EXPECT_EQ(V[2].V, 1.0f);
	const auto Draws = Device->Recorder.CallsOf(FRenderCall::DrawPrimitive);
	ASSERT_EQ(Draws.size(), 1u);
	// This argument is the number of triangles, not of vertices.
	EXPECT_EQ(Draws[0]->Args[2], 2);
}

TEST_F(CanvasTest, DrawStyleChoosesTheBlending)
{
	// A masked tile first: its depth and alpha bits must not carry over to the tiles after it.
	const struct { BYTE Style; DWORD TextureFlags; INT Blend; BYTE Ref; DWORD CanvasFlags; } Cases[] = {
		{1, TF_AlphaMasked, 0, 127, CANVASMAT_TextureAlphaBits},
		{2, 0, 0, 127, CANVASMAT_AlphaTest}, {3, 0, 2, 0, 0}, {4, 0, 3, 0, 0}, {5, 0, 1, 0, 0},
		{1, TF_AlphaBlended, 1, 0, CANVASMAT_TextureAlphaBits},
		{1, 0, 0, 0, 0},
	};
	// Style 1 lets the texture's flags decide: a masked texture keeps blend 0 with a reference of
	// 127, a blended one gets blend 1. The last row has neither flag and must bring every field
	// back to 0 on the shared material.
	for (const auto& C : Cases)
	{
		Canvas->DrawStyle = C.Style;
		Texture->TextureFlags = C.TextureFlags;
		Canvas->DrawTile(Texture, 0, 0, 10, 10, 0, 0, 1, 1, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		UGHX_canvas_material* M = UCanvas::TileMaterial();
		EXPECT_EQ(M->RenderValueByte, C.Blend) << INT(C.Style);
		EXPECT_EQ(M->RenderValue1(), C.Blend) << INT(C.Style);
		EXPECT_EQ(M->AlphaRef, C.Ref) << INT(C.Style);
		EXPECT_EQ(M->CanvasFlags, C.CanvasFlags) << INT(C.Style);
	}
}

TEST_F(CanvasTest, ClippedTilesAreCutToTheRegion)
{
	// The tiles have 80 texels over 40 units, so each unit cut takes 2 texels. Starting at -10
	// loses 10 units on the left: U becomes 20, the width 30 and UL 60. Starting at 620 runs 20
	// past the edge at 640: the width becomes 20, UL becomes 40 and U stays 0.
	const struct { FLOAT PenX, PenY, XL, UL, ClipW; FLOAT WantX, WantXL, WantU, WantUL; } Cases[] = {
		{-10.0f, 0.0f, 40.0f, 80.0f, 640.0f, 0.0f, 30.0f, 20.0f, 60.0f},
		{620.0f, 0.0f, 40.0f, 80.0f, 640.0f, 620.0f, 20.0f, 0.0f, 40.0f},
		{10.0f, 0.0f, 40.0f, 80.0f, 640.0f, 10.0f, 40.0f, 0.0f, 80.0f},
	};
	for (const auto& C : Cases)
	{
		Canvas->SetPos(C.PenX, C.PenY);
		Canvas->ClipWidth = C.ClipW;
		FLOAT XL = C.XL, YL = 10.0f, U = 0.0f, V = 0.0f, UL = C.UL, VL = 10.0f;
		// ClipTileToRegion hands back sizes and texels but no position, so the start is worked out
		// here: a pen left of the region starts at 0.
		const FLOAT StartX = Canvas->PenX < 0 ? 0.0f : Canvas->PenX;
		ASSERT_TRUE(Canvas->ClipTileToRegion(XL, YL, U, V, UL, VL));
		EXPECT_EQ(StartX, C.WantX);
		EXPECT_EQ(XL, C.WantXL);
		EXPECT_EQ(U, C.WantU);
		EXPECT_EQ(UL, C.WantUL);
	}
	FLOAT Zero = 0.0f, YL = 5.0f, U = 0, V = 0, UL = 1, VL = 1;
	// A tile without width has nothing to draw, which the function reports by answering false.
	EXPECT_FALSE(Canvas->ClipTileToRegion(Zero, YL, U, V, UL, VL));
}

TEST_F(CanvasTest, WrappingBreaksAtBlanksCutsLongWordsAndFollowsLineFeeds)
{
	// A width of 35 holds three glyphs of 10. "ab cdefgh" breaks at the blank and then cuts the
	// long word, giving "ab", "cde" and "fgh": three lines, 30 wide and 8 glyphs, as the blank is
	// not drawn. An empty line still counts its height. At a width of 5 not even one glyph fits,
	// and the result is empty instead of an endless loop.
	const struct { const char* Text; FLOAT ClipWidth; INT XL; INT YL; INT Glyphs; } Cases[] = {
		{"ab cd", 35.0f, 20, 2 * GLYPH_H, 4},
		{"abcdef", 35.0f, 30, 2 * GLYPH_H, 6},
		{"ab cdefgh", 35.0f, 30, 3 * GLYPH_H, 8},
		{"ab\ncd", 100.0f, 20, 2 * GLYPH_H, 4},
		{"ab\n\ncd", 100.0f, 20, 3 * GLYPH_H, 4},
		{"ab", 5.0f, 0, 0, 0},
		{"", 100.0f, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Text);
		FCanvasUtil& B = Batcher();
		B.TileLog.clear();
		Canvas->SetPos(0, 0);
		Canvas->ClipWidth = C.ClipWidth;
		INT XL = -1, YL = -1;
		Canvas->MeasureWrapped(Font, XL, YL, enginetest::Wide(C.Text).c_str());
		EXPECT_EQ(XL, C.XL);
		EXPECT_EQ(YL, C.YL);
		// Measuring must leave no tiles behind; it shares the batcher with printing.
		EXPECT_TRUE(B.TileLog.empty());
		// Printing has to start from the same place as measuring did, wherever that left the pen.
		Canvas->SetPos(0, 0);
		Canvas->PrintWrapped(Font, 0, enginetest::Wide(C.Text).c_str());
		EXPECT_EQ(static_cast<INT>(B.TileLog.size()), C.Glyphs);
	}
	// A cut word goes on at the start of the next line.
	FCanvasUtil& B = Batcher();
	B.TileLog.clear();
	Canvas->SetPos(0, 0);
	Canvas->ClipWidth = 35.0f;
	Canvas->PrintWrapped(Font, 0, TEXT("abcdef"));
	ASSERT_EQ(B.TileLog.size(), 6u);
	EXPECT_EQ(B.TileLog[3].X1, 0.0f);
	// The second line lies 12 below the first and not 24, so text is not doubled the way
	// DrawTile's coordinates are.
	EXPECT_EQ(B.TileLog[3].Y1, static_cast<FLOAT>(GLYPH_H));
	EXPECT_EQ(B.TileLog[3].U1, static_cast<FLOAT>('d' * GLYPH_W));
}

TEST_F(CanvasTest, HotKeyMarksUnderlineTheLetterAndAdvanceOnce)
{
	FCanvasUtil& B = Batcher();
	Canvas->ClipWidth = 640.0f;
	Canvas->ClipHeight = 480.0f;
	// The last two arguments switch drawing and hot-key marks on. The "&" is neither drawn nor
	// counted, so the advance is 2 * 10 = 20, while the log gets three tiles: the O, its
	// underscore and the k.
	const INT Advance = Canvas->DrawGlyphs(Font, 0.0f, 0.0f, TEXT("&Ok"), 3, FColor(255, 255, 255), 1, 1);
	EXPECT_EQ(Advance, 2 * GLYPH_W);
	ASSERT_EQ(B.TileLog.size(), 3u);
	EXPECT_EQ(B.TileLog[0].U1, static_cast<FLOAT>('O' * GLYPH_W));
	// The underscore sits under the letter, no wider than it.
	EXPECT_EQ(B.TileLog[1].U1, static_cast<FLOAT>('_' * GLYPH_W));
	EXPECT_EQ(B.TileLog[1].X1, 0.0f);
	EXPECT_EQ(B.TileLog[1].X2 - B.TileLog[1].X1, static_cast<FLOAT>(UNDERSCORE_W));
	// The k starts at 10, right after the O, so the underscore did not move the position on.
	EXPECT_EQ(B.TileLog[2].X1, static_cast<FLOAT>(GLYPH_W));
	// Without marks "&&" is two ampersands; with marks it is one; a lone "&" at the end ends the text.
	EXPECT_EQ(Canvas->DrawGlyphs(Font, 0, 0, TEXT("a&&"), 3, FColor(), 0, 1), 2 * GLYPH_W);
	EXPECT_EQ(Canvas->DrawGlyphs(Font, 0, 0, TEXT("a&"), 2, FColor(), 0, 1), GLYPH_W);
	EXPECT_EQ(Canvas->DrawGlyphs(Font, 0, 0, TEXT("a&&"), 3, FColor(), 0, 0), 3 * GLYPH_W);
	// Glyphs left of the region are cut by moving the texture rectangle.
	B.TileLog.clear();
	Canvas->DrawGlyphs(Font, -4.0f, 0.0f, TEXT("a"), 1, FColor(), 1, 0);
	ASSERT_EQ(B.TileLog.size(), 1u);
	EXPECT_EQ(B.TileLog[0].X1, 0.0f);
	// The letter starts 4 units outside, so it is drawn from 0 and its texture rectangle from 970
	// + 4 = 974.
	EXPECT_EQ(B.TileLog[0].U1, static_cast<FLOAT>('a' * GLYPH_W + 4));
}

TEST_F(CanvasTest, NativesRunFromBytecode)
{
	// It has to exist before the natives run, so that the messages checked further down are
	// caught.
	scripttest::FMessageRecorder Messages;
	FCanvasUtil& B = Batcher();
	// SetDrawColor with alpha 0 stores 255; the optional alpha defaults to 255.
	FScriptAssembler SetColor;
	SetColor.Native(CANVAS_SetDrawColor).ByteConst(10).ByteConst(20).ByteConst(30).ByteConst(0).EndParms();
	Run(SetColor);
	EXPECT_EQ(Canvas->PenColor, FColor(10, 20, 30, 255));
	// SetPos, then a tile at the pen: drawn in the virtual screen, the pen moves on.
	FScriptAssembler SetPos;
	SetPos.Native(CANVAS_SetPos).FloatConst(16.0f).FloatConst(8.0f).EndParms();
	Run(SetPos);
	FScriptAssembler Tile;
	// After the texture come the width and height on the screen, then U, V, UL and VL in texels.
	Tile.Native(CANVAS_DrawTile).Token(EX_ObjectConst).Int(H(Texture)).FloatConst(32).FloatConst(16)
		.FloatConst(0).FloatConst(0).FloatConst(64).FloatConst(32).EndParms();
	Run(Tile);
	ASSERT_EQ(B.TileLog.size(), 1u);
	EXPECT_EQ(B.TileLog[0].X1, 32.0f);
	EXPECT_EQ(B.TileLog[0].Y1, 16.0f);
	// The pen stays in virtual units although the tile was logged in pixels: 16 + 32 = 48, while
	// the tile's left edge is 16 * 2 = 32.
	EXPECT_EQ(Canvas->PenX, 48.0f);
	// Style 0 draws nothing, but the pen still advances.
	Canvas->DrawStyle = 0;
	Run(Tile);
	EXPECT_EQ(B.TileLog.size(), 1u);
	// The same call advances the pen by its width of 32 again, from 48 to 80.
	EXPECT_EQ(Canvas->PenX, 80.0f);
	// A missing material is reported to the script.
	FScriptAssembler NoMaterial;
	// Handle 0 stands for None.
	NoMaterial.Native(CANVAS_DrawTile).Token(EX_ObjectConst).Int(0).FloatConst(32).FloatConst(16)
		.FloatConst(0).FloatConst(0).FloatConst(64).FloatConst(32).EndParms();
	Run(NoMaterial);
	EXPECT_TRUE(Messages.Has("DrawTile: Missing Material"));
	// StrLen measures from 0,0 and gives the pen back as whole numbers.
	Canvas->SetPos(12.75f, 3.5f);
	Canvas->ClipWidth = 640.0f;
	FScriptAssembler StrLen;
	StrLen.Native(CANVAS_StrLen).StringConst("abc").FloatConst(0).FloatConst(0).EndParms();
	Run(StrLen);
	// The fractions are cut off, not rounded: 12.75 comes back as 12 and 3.5 as 3.
	EXPECT_EQ(Canvas->PenX, 12.0f);
	EXPECT_EQ(Canvas->PenY, 3.0f);
	// DrawTextClipped without a font says so.
	Canvas->TextFont = nullptr;
	FScriptAssembler Clipped;
	Clipped.Native(CANVAS_DrawTextClipped).StringConst("x").EndParms();
	Run(Clipped);
	EXPECT_TRUE(Messages.Has("DrawTextClipped: No font"));
}

TEST_F(CanvasTest, TheBatcherKeepsOneBatchPerMaterial)
{
	// This batcher is separate from the canvas's own and writes straight to the device's recorder,
	// so the test decides when it flushes.
	FCanvasUtil Util(640, 480, 1, &Device->Recorder);
	UGHX_canvas_material* Shown = UCanvas::TileMaterialWithoutTexture();
	// Calls recorded up to here are dropped, so the counts below belong to this test's tiles
	// alone.
	Device->Recorder.Reset();
	Util.DrawTile(0, 0, 10, 10, 0, 0, 1, 1, 0, Shown, FColor());
	Util.DrawTile(10, 0, 20, 10, 0, 0, 1, 1, 0, Shown, FColor());
	EXPECT_TRUE(Device->Recorder.CallsOf(FRenderCall::DrawPrimitive).empty());
	UEngineTestHiddenMaterial* Hidden = static_cast<UEngineTestHiddenMaterial*>(
		UObject::ConstructObject(UEngineTestHiddenMaterial::StaticClass(), GTransientPackage));
	// A change of material is what sends the waiting batch out, without a call to Flush. The two
	// earlier tiles go in one draw of 2 * 2 = 4 triangles.
	Util.DrawTile(0, 0, 10, 10, 0, 0, 1, 1, 0, Hidden, FColor());
	auto Draws = Device->Recorder.CallsOf(FRenderCall::DrawPrimitive);
	ASSERT_EQ(Draws.size(), 1u);
	EXPECT_EQ(Draws[0]->Args[2], 4);
	// A material that is not renderable has its batch dropped.
	Util.Flush();
	// The count stays at 1, as the hidden material's tile never reaches the device.
	EXPECT_EQ(Device->Recorder.CallsOf(FRenderCall::DrawPrimitive).size(), 1u);
	EXPECT_EQ(Util.BatchesDropped, 1);
	// State that was pushed must be popped again, for a dropped batch as well as for a drawn one.
	EXPECT_EQ(Device->Recorder.StateDepth, 0);
	// The screen matrix maps pixel centres to the corners.
	const FVector TopLeft = Util.ScreenToCanvas.TransformFVector(FVector(0.5f, 0.5f, 0.0f));
	// With the half-pixel shift the far corner is 640.5, 480.5, which lands on 1, -1. Y changes
	// sign because it runs down on the screen and up in the target space.
	const FVector BottomRight = Util.ScreenToCanvas.TransformFVector(FVector(640.5f, 480.5f, 0.0f));
	EXPECT_NEAR(TopLeft.X, -1.0f, 1e-5f);
	EXPECT_NEAR(TopLeft.Y, 1.0f, 1e-5f);
	EXPECT_NEAR(BottomRight.X, 1.0f, 1e-5f);
	EXPECT_NEAR(BottomRight.Y, -1.0f, 1e-5f);
}
