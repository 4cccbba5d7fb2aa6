// The game canvas: how its two wrapped-line operations split a text (each with
// its own way of advancing the pen), the rectangles' colour and pen, and its
// natives as compiled scripts call them, the ones without effect stepping over
// exactly their parameters.
#include "menus/GameCanvas.h"
#include "gameplay/Rules/ETextureManager.h"
#include "engine/Render/Texture.h"
#include "ScriptTestSupport.h"

#include "engine/Render/Font.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace menustest {
namespace {

// Keeps the low byte of each character, which is enough for the plain ASCII texts used here, and
// lets gtest compare and print them as ordinary strings.
std::string Narrow8(const FString& Text)
{
	std::string Out;
	for (const TCHAR* C = *Text; *C; ++C) Out += static_cast<char>(*C);
	return Out;
}

class GameCanvasTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		enginetest::StartObjectSystem();
		Font = static_cast<UFont*>(UObject::ConstructObject(UFont::StaticClass(), GTransientPackage));
		Font->GlyphsPerPage = 256;
		Font->Pages.AddZeroed(1);
		// Every code from 0 to 255, the blank included, gets the same glyph, 10 wide and 12 high.
		// Widths in the tests are therefore just the number of characters times 10.
		for (INT i = 0; i < 256; ++i)
		{
			FGlyph Glyph;
			Glyph.USize = 10;
			Glyph.VSize = 12;
			Font->Pages(0).Glyphs.AddItem(Glyph);
		}
		Canvas = static_cast<UECanvas*>(UObject::ConstructObject(UECanvas::StaticClass(), GTransientPackage));
		Canvas->TextFont = Font;
		// Room for exactly five glyphs at scale 1, which is what the expected line breaks rest on.
		Canvas->ClipWidth = 50.0f;
		Canvas->ClipHeight = 100.0f;
	}
	void TearDown() override
	{
		// The canvas points to the font, so it goes first.
		delete Canvas;
		delete Font;
	}
	// One native call as script makes it: the unread code tells whether it read exactly its parameters.
	INT Call(INT Index, const std::function<void(FScriptAssembler&)>& Args, void* Result = nullptr)
	{
		FScriptAssembler Code;
		Code.Native(Index);
		Args(Code);
		Code.EndParms();
		// The frame runs over the assembled bytes with the canvas as the object, so Code has to
		// outlive it.
		FScriptFrame Frame(nullptr, Canvas, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Canvas, Result);
		EXPECT_FALSE(Frame.Halted) << Index;
		// Counts the bytes left over: 0 when the native has read its parameters and their end
		// mark, more when it has stopped too early. A native out of step would make a script go
		// wrong at the instructions after the call.
		return static_cast<INT>(Frame.CodeEnd - Frame.Code);
	}
	UFont* Font = nullptr;
	UECanvas* Canvas = nullptr;
};

TEST_F(GameCanvasTest, TextsWrapAtTheLastSpaceBeforeTheClipAndBreakAtLineFeedsAndBackslashN)
{
	// "hello" fills the 50 exactly, so the blank after it is where the text wraps, and that blank
	// is dropped. "abcdefgh" has no blank and is cut after five letters. In "ab   cd" the break
	// falls on the third blank, so the two before it stay on the first line. An empty text still
	// counts as one line, and in "hel\\nlo" the text holds a backslash and an n, not a line feed.
	const struct { const char* Text; std::vector<std::string> Lines; } Cases[] = {
	    {"", {""}},
	    {"hello", {"hello"}},
	    {"hello world", {"hello", "world"}},
	    {"hel\\nlo", {"hel", "lo"}},
	    {"abcdefgh", {"abcde", "fgh"}},
	    {"a\n\nb", {"a", "", "b"}},
	    {"ab   cd", {"ab  ", "cd"}},
	};
	for (const auto& C : Cases)
	{
		const FString Text(std::u16string(C.Text, C.Text + std::strlen(C.Text)).c_str());
		// Both operations are held to the same table, since a caller that counts the lines and
		// then takes them one by one needs them to agree.
		EXPECT_EQ(Canvas->CountWrappedLines(Text, 1.0f), static_cast<INT>(C.Lines.size())) << C.Text;
		for (size_t i = 0; i < C.Lines.size(); ++i) EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(Text, static_cast<INT>(i) + 1, 1.0f)), C.Lines[i]) << C.Text << " " << i;
		EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(Text, 0, 1.0f)), "") << "lines start at 1";
		EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(Text, static_cast<INT>(C.Lines.size()) + 1, 1.0f)), "") << "none past the end";
	}
	// A first glyph wider than the region ends the text after one empty line.
	Canvas->ClipWidth = 5.0f;
	EXPECT_EQ(Canvas->CountWrappedLines(TEXT("abc"), 1.0f), 1);
	EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(TEXT("abc"), 1, 1.0f)), "");
	// Counting is left out here; only taking a line is checked for a negative width.
	Canvas->ClipWidth = -1.0f;
	EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(TEXT("abc"), 1, 1.0f)), "") << "no region, no line";
}

TEST_F(GameCanvasTest, CountingStartsAtThePenThenAtTheLeftEdgeAndTheTwoOperationsAdvanceEachInItsOwnWay)
{
	Canvas->ClipWidth = 150.0f;
	// From 100 to the clip at 150 there is room for "hello" only, so the text needs two lines.
	// Started at the left edge its 11 characters would take 110 and fit on one.
	Canvas->PenX = 100.0f;
	EXPECT_EQ(Canvas->CountWrappedLines(TEXT("hello world"), 1.0f), 2);
	EXPECT_EQ(Canvas->PenX, 0.0f) << "counting leaves the pen at the left edge";
	// Set again because counting has just moved the pen to 0.
	Canvas->PenX = 100.0f;
	EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(TEXT("hello world"), 2, 1.0f)), "world");
	EXPECT_EQ(Canvas->PenX, 100.0f) << "taking a line changes nothing";
	// Counting scales glyph and spacing together, (10 + 1) x 0.5 = 5 a letter; taking a line
	// adds the spacing after scaling, 10 x 0.5 + 1 = 6: six letters fill 30 in one and not the other.
	Canvas->PenX = 0.0f;
	Canvas->ClipWidth = 30.0f;
	Canvas->SpacingX = 1.0f;
	// The 5.5 for a letter counts as 5, so six letters come to exactly 30 and fit; at the full 5.5
	// they would come to 33 and wrap.
	EXPECT_EQ(Canvas->CountWrappedLines(TEXT("abcdef"), 0.5f), 1);
	// At 6 a letter five letters already fill the 30, and the sixth goes to a second line that the
	// count above does not report. A caller can't rely on the two agreeing once there is spacing
	// and a scale.
	EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(TEXT("abcdef"), 1, 0.5f)), "abcde");
	EXPECT_EQ(Narrow8(Canvas->GetWrappedLine(TEXT("abcdef"), 2, 0.5f)), "f");
}

TEST_F(GameCanvasTest, AFilledRectangleTakesItsAlphaAndLeavesThePenPastItself)
{
	FCanvasSolidFill Fill;
	// An alpha of -1 keeps the colour's own 0x80, while 0 is a real value and makes the fill fully
	// transparent. 0x1FF does not fit a byte and comes out as 0xFF.
	const struct { INT Alpha; BYTE Expected; } Cases[] = {{-1, 0x80}, {0, 0}, {0x1FF, 0xFF}, {64, 64}};
	for (const auto& C : Cases)
	{
		Canvas->DrawFilledRect(10, 20, 30, 5, FColor(1, 2, 3, 0x80), C.Alpha, &Fill);
		EXPECT_EQ(Canvas->PenColor.A, C.Expected) << C.Alpha;
		EXPECT_EQ(Canvas->PenColor.R, 1);
		EXPECT_EQ(Canvas->PenX, 10.0f) << "without a material nothing is drawn, the pen stays at the corner";
		EXPECT_EQ(Canvas->PenY, 20.0f);
	}
	// Kept to show that a null fill leaves even the pen's colour as it was, in contrast to a fill
	// without a material, which still sets it.
	const FColor Before = Canvas->PenColor;
	Canvas->DrawFilledRect(0, 0, 5, 5, FColor(9, 9, 9, 9), -1, nullptr);
	EXPECT_EQ(Canvas->PenColor.R, Before.R) << "without a texture manager nothing happens";
}

TEST_F(GameCanvasTest, TheRectangleNativesFillWithTheTextureManagersSolidEntry)
{
	auto* Manager = static_cast<UETextureManager*>(UObject::ConstructObject(UETextureManager::StaticClass(), GTransientPackage));
	auto* White = static_cast<UMaterial*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	FTextureEntry Solid;
	Solid.Texture = White;
	Solid.U = 4.0f;
	// The only entry, so index 0 is valid and index 1 is the first one past the end.
	Manager->Entries.AddItem(Solid);
	const struct { const char* What; INT SolidEntry; FLOAT PenX; } Cases[] = {
	    {"the solid entry fills the rectangle, the pen stands right of it", 0, 1.0f + 3.0f},
	    {"no solid entry: nothing happens", -1, 77.0f},
	    {"a solid entry past the list: nothing happens", 1, 77.0f},
	};
	for (const auto& C : Cases)
	{
		Manager->SolidEntry = C.SolidEntry;
		// A value that the rectangle could not leave behind: a pen still at 77 proves that the
		// call did nothing. When it does fill, the rectangle from x 1 with width 3 leaves the pen
		// at 4.
		Canvas->PenX = 77.0f;
		Canvas->SpacingX = 0.0f;
		EXPECT_EQ(Call(ECANVAS_DrawLine, [&](FScriptAssembler& A) {
			// The object constant carries the manager as an integer handle, since script code
			// can't hold a pointer directly. All the parameters must be read even in the cases
			// where nothing is drawn.
			A.IntConst(1).IntConst(2).IntConst(3).IntConst(4).IntConst(-1).IntConst(-1).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Manager)));
		}), 0);
		EXPECT_FLOAT_EQ(Canvas->PenX, C.PenX) << C.What;
	}
}

TEST_F(GameCanvasTest, EveryNativeReadsExactlyItsParametersAndTheTextNativesAnswer)
{
	// Builds a writer of N integer parameters. N is captured by value because the inner lambda is
	// called long after Ints has returned.
	auto Ints = [](INT N) { return [N](FScriptAssembler& A) { for (INT i = 0; i < N; ++i) A.IntConst(i); }; };
	// The parameters are written with their proper kinds, as integers, bytes, floats and vectors
	// take up different amounts of code and a wrong kind would throw the reading off. The two
	// rectangle natives get no object here, so they read everything but have nothing to fill with.
	const struct { INT Index; std::function<void(FScriptAssembler&)> Args; } Calls[] = {
	    {ECANVAS_BeginScene, Ints(7)},
	    {ECANVAS_DrawPlayerPortal, Ints(2)},
	    {ECANVAS_DrawCameraPortal, [](FScriptAssembler& A) { A.VectorConst(1, 2, 3).RotationConst(0, 0, 0).FloatConst(60.0f).IntConst(1).IntConst(2); }},
	    {ECANVAS_Draw3DSegment, [](FScriptAssembler& A) { A.VectorConst(1, 2, 3).VectorConst(4, 5, 6).IntConst(-1); }},
	    {ECANVAS_SetRenderState, Ints(2)},
	    {ECANVAS_DrawActorPortal, [](FScriptAssembler& A) { A.IntConst(0).VectorConst(1, 2, 3).RotationConst(0, 0, 0).IntConst(90).IntConst(1).IntConst(2); }},
	    {ECANVAS_CreateDepthMask, [](FScriptAssembler& A) { A.IntConst(1).IntConst(2).IntConst(3).IntConst(4).IntConst(5).ByteConst(6).IntConst(7); }},
	    {ECANVAS_SetRenderTarget, Ints(1)},
	    {ECANVAS_SetSceneParameters, Ints(7)},
	    {ECANVAS_DrawLine, [](FScriptAssembler& A) { A.IntConst(1).IntConst(2).IntConst(3).IntConst(4).IntConst(-1).IntConst(-1).Token(EX_NoObject); }},
	    {ECANVAS_DrawRectangle, [](FScriptAssembler& A) { A.IntConst(1).IntConst(2).IntConst(3).IntConst(4).IntConst(1).IntConst(-1).IntConst(-1).Token(EX_NoObject); }},
	    {ECANVAS_DrawTextAligned, [](FScriptAssembler& A) { A.StringConst("two words").ByteConst(0).FloatConst(1.0f).FloatConst(1.0f); }},
	};
	for (const auto& C : Calls) EXPECT_EQ(Call(C.Index, C.Args), 0) << C.Index;
	// These natives also answer, so they are called with a place for the result, whose type must
	// match what the native writes: an INT for the count, an FString for the line.
	INT Lines = 0;
	EXPECT_EQ(Call(ECANVAS_GetNbStringLines, [](FScriptAssembler& A) { A.StringConst("hello world").FloatConst(1.0f); }, &Lines), 0);
	EXPECT_EQ(Lines, 2);
	FString Line;
	EXPECT_EQ(Call(ECANVAS_GetStringAtPos, [](FScriptAssembler& A) { A.StringConst("hello world").IntConst(2).FloatConst(1.0f); }, &Line), 0);
	EXPECT_EQ(Narrow8(Line), "world");
	// Starts at -1, so that the 0 must come from the native.
	INT Width = -1;
	EXPECT_EQ(Call(ECANVAS_ViewportSizeX, [](FScriptAssembler&) {}, &Width), 0);
	EXPECT_EQ(Width, 0) << "a canvas without a viewport is of no size";
}

TEST_F(GameCanvasTest, AlignedTextRightOfNothingDrawsNothingButRestoresTheRegion)
{
	Canvas->OriginX = 40.0f;
	Canvas->OriginY = 8.0f;
	Canvas->PenX = 20.0f;
	Canvas->PenY = 30.0f;
	// The pen at 20 lies left of the origin at 40, so the call gives up early and does not even
	// move the pen.
	Canvas->DrawTextAligned(TEXT("some text"), 1, 1.0f, 1.0f);
	EXPECT_EQ(Canvas->PenX, 20.0f) << "the pen is left of the origin";
	EXPECT_EQ(Canvas->OriginX, 40.0f);
	EXPECT_EQ(Canvas->ClipWidth, 50.0f);
	// Now the pen lies right of the origin and the text is laid out. The region is narrowed for
	// that, so the checks below make sure it is put back for whatever is drawn next.
	Canvas->PenX = 100.0f;
	Canvas->DrawTextAligned(TEXT("some text"), 0, 1.0f, 1.0f);
	EXPECT_EQ(Canvas->OriginX, 40.0f) << "origin and clip come back";
	EXPECT_EQ(Canvas->OriginY, 8.0f);
	EXPECT_EQ(Canvas->ClipWidth, 50.0f);
	EXPECT_EQ(Canvas->PenX, 0.0f) << "the pen stays where the last line's carriage return left it";
}

TEST(GameCanvasNatives, EveryIndexOfTheGameCanvasIsServedByItsOwnHandler)
{
	// Also lists LocalizeStr, DrawScaleText and ViewportSizeY, which the parameter test above does
	// not call, so this is where their registration is checked.
	const INT Served[] = {ECANVAS_GetStringAtPos, ECANVAS_DrawLine, ECANVAS_DrawRectangle, ECANVAS_DrawTextAligned, ECANVAS_LocalizeStr,
	    ECANVAS_Draw3DSegment, ECANVAS_BeginScene, ECANVAS_DrawPlayerPortal, ECANVAS_DrawCameraPortal, ECANVAS_DrawScaleText,
	    ECANVAS_SetRenderState, ECANVAS_DrawActorPortal, ECANVAS_CreateDepthMask, ECANVAS_SetRenderTarget, ECANVAS_SetSceneParameters,
	    ECANVAS_ViewportSizeX, ECANVAS_ViewportSizeY, ECANVAS_GetNbStringLines};
	for (INT Index : Served)
	{
		// An index nobody has registered would lead to execBadToken, and one with only a
		// placeholder would have a row in the placeholder table; -1 means it has none.
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
		// The row is used through its pointer below, so the test stops here if the index has no
		// registration.
		ASSERT_NE(Row, nullptr) << Index;
		EXPECT_STREQ(Row->ClassName, "UECanvas") << Index;
		EXPECT_NE(Row->NativeName, nullptr) << Index;
		ASSERT_NE(Row->Module, nullptr) << Index;
		EXPECT_STREQ(Row->Module, "menus") << Index;
	}
}

} // namespace
} // namespace menustest
