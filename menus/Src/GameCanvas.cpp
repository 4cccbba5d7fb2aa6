/*
 * Adds wrapped, aligned text and solid rectangles to the canvas, and exposes them to script as
 * native functions. Text is split by one shared routine, which the line count and the line lookup
 * both walk from the start; aligned drawing counts the lines first, then fetches, places and draws
 * them one by one. The pen, clip size and origin are state shared by these steps, so their order
 * matters. Rectangles are drawn as stretched tiles of a solid texture supplied by the texture
 * manager. The macros at the end bind the script natives to the exec methods.
 */
#include "menus/GameCanvas.h"

#include "engine/Client/UnViewport.h"
#include "engine/Render/Font.h"
#include "engine/Render/Material.h"
#include "gameplay/Rules/ETextureManager.h"

#include "core/Base/SafeArith.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/System/Localization.h"

IMPLEMENT_CLASS(UECanvas)

namespace
{
	// The variable exists so that its initialiser runs at program start and installs the accessor
	// under this class name.
	const UBOOL GGameCanvasInstalled = appInstallStaticClassAccessor(TEXT("UECanvas"), &UECanvas::StaticClass);

	// The two ways the wrapped-line operations advance the pen, kept apart on purpose.
	enum EAdvance { ADVANCE_ScaleWithSpacing, ADVANCE_SpacingAfterScale };

	// One wrapped line of Text from Start: where it breaks, and where the next one starts.
	struct FWrappedLine
	{
		INT Break = 0;
		INT Next = 0;
	};

	// Matches the two characters backslash and n as typed in a text, not a real line feed. The
	// bound on At + 1 also makes the end of the text a valid argument.
	bool IsForcedBreak(const FString& Text, INT At) { return At + 1 < Text.Len() && Text[At] == '\\' && Text[At + 1] == 'n'; }
}

// On false Out is left as it was, so callers must test the result before using it.
bool appCanvasSolidFillOf(const UETextureManager* TextureManager, FCanvasSolidFill& Out)
{
	const FTextureEntry* Solid = TextureManager ? TextureManager->SolidFill() : nullptr;
	if (!Solid) return false;
	Out.Material = Solid->Texture;
	Out.U = Solid->U;
	Out.V = Solid->V;
	return true;
}

// The width is unscaled. A missing font or glyph counts as 0, so such a character takes no room
// beyond the spacing.
INT UECanvas::GlyphWidth(TCHAR Character) const
{
	const FGlyph* Glyph = TextFont ? TextFont->FindGlyph(static_cast<_WORD>(Character)) : nullptr;
	return Glyph ? Glyph->USize : 0;
}

namespace
{
	// Splits one line off Text at Start (an index inside or at the end of the text).
	template <typename FWidth> FWrappedLine SplitLine(const FString& Text, INT Start, INT StartX, FLOAT ClipWidth, FWidth Advance)
	{
		const INT Len = Text.Len();
		// Until a word end has been seen, Break follows each fitting character; afterwards only
		// word ends move it. With glyphs 10 wide and a clip of 55, "ab cdefgh" first breaks at 2
		// and resumes at 3, giving "ab". The next line has no word end that fits, so "cdefg" is
		// cut at 8 and "h" is left over.
		INT X = StartX, Break = Start;
		bool bBreakSeen = false;
		for (INT i = Start; i < Len; ++i)
		{
			if (Text[i] == '\n' || IsForcedBreak(Text, i)) break;
			X = Advance(X, Text[i]);
			// The character that overflows belongs to the next line.
			if (static_cast<FLOAT>(X) > ClipWidth) break;
			const INT Next = i + 1;
			if (Next >= Len || Text[Next] == ' ' || Text[Next] == '\n' || IsForcedBreak(Text, Next))
			{
				Break = Next;
				bBreakSeen = true;
			}
			else if (!bBreakSeen)
				Break = Next;
		}
		// A line feed at the line's very start is an empty line of its own.
		if (Break == Start && Start < Len && !(Text[Start] == '\n' || IsForcedBreak(Text, Start))) return {Start, Start};
		// One break marker is consumed, a line feed as one character or the typed form as two, and
		// then the spaces after it. Two markers in a row therefore yield an empty line between
		// them.
		INT Next = Break;
		if (Next < Len && Text[Next] == '\n') ++Next;
		else if (IsForcedBreak(Text, Next)) Next += 2;
		while (Next < Len && Text[Next] == ' ') ++Next;
		return {Break, Next};
	}
}

// Counts from the current pen position and leaves PenX at 0, so a caller that needs the pen must
// save it. An empty text counts as one line.
INT UECanvas::CountWrappedLines(const FString& Text, FLOAT Scale)
{
	// Spacing is scaled along with the glyph here: width 8, spacing 1 and scale 2 advance by 18,
	// while GetWrappedLine advances by 17.
	auto Advance = [&](INT X, TCHAR C) { return X + appTruncToInt((static_cast<FLOAT>(GlyphWidth(C)) + SpacingX) * Scale); };
	INT Lines = 0, Start = 0;
	do
	{
		const FWrappedLine Line = SplitLine(Text, Start, appTruncToInt(PenX), ClipWidth, Advance);
		++Lines;
		// Every line after the first starts at the region's left edge.
		PenX = 0.0f;
		// Not even a first glyph fits: the text ends with this line.
		if (Line.Break == Start && Line.Next == Start) break;
		Start = Line.Next;
		// A text that ends in a break still owes an empty last line: "a" followed by a line feed
		// has its Start at 2, the text's length, and goes round once more to count 2.
		if (Start >= Text.Len() && !(Start > 0 && (Text[Start - 1] == '\n' || (Start > 1 && IsForcedBreak(Text, Start - 2))))) break;
	} while (Start <= Text.Len() && Lines < Text.Len() + 1);
	return Lines;
}

// Lines are numbered from 1, and a number past the last line gives an empty string. The text is
// split again from its start on each call, so the cost grows with the line wanted.
FString UECanvas::GetWrappedLine(const FString& Text, INT Wanted, FLOAT Scale) const
{
	if (ClipWidth < 0.0f || ClipHeight < 0.0f || Wanted < 1) return FString();
	auto Advance = [&](INT X, TCHAR C) { return appTruncToInt(static_cast<FLOAT>(X) + static_cast<FLOAT>(GlyphWidth(C)) * Scale + SpacingX); };
	INT Start = 0;
	const INT StartX = appTruncToInt(PenX);
	for (INT Line = 1; Line <= Text.Len() + 1; ++Line)
	{
		const FWrappedLine Split = SplitLine(Text, Start, StartX, ClipWidth, Advance);
		// The break marker and the skipped spaces lie between Break and Next, so they are not part
		// of the returned line.
		if (Line == Wanted) return Text.Mid(Start, Split.Break - Start);
		if (Split.Break == Start && Split.Next == Start) break;
		Start = Split.Next;
		if (Start >= Text.Len() && !(Start > 0 && (Text[Start - 1] == '\n' || (Start > 1 && IsForcedBreak(Text, Start - 2))))) break;
	}
	return FString();
}

// An Alpha of -1 keeps the colour's own alpha; other values are cut to their low byte, so 128
// stays 128 and 256 becomes 0. The pen's colour and position stay changed after the call.
void UECanvas::DrawFilledRect(INT X, INT Y, INT Width, INT Height, FColor Colour, INT Alpha, const FCanvasSolidFill* Fill)
{
	if (!Fill) return;
	PenColor = FColor(Colour.R, Colour.G, Colour.B, Alpha == -1 ? Colour.A : static_cast<BYTE>(Alpha & 0xFF));
	PenX = static_cast<FLOAT>(X);
	PenY = static_cast<FLOAT>(Y);
	if (!Fill->Material) return;
	// A one by one patch of the texture at U, V is stretched over the whole rectangle, which gives
	// an even colour.
	DrawTileAtPen(Fill->Material, static_cast<FLOAT>(Width), static_cast<FLOAT>(Height), Fill->U, Fill->V, 1.0f, 1.0f);
}

// The side strips lie between the top and bottom ones, so no corner is drawn twice and a
// translucent frame stays even. For a height of 50 and a thickness of 2 the sides are 46 high.
void UECanvas::DrawFrameRect(INT X, INT Y, INT Width, INT Height, INT Thickness, FColor Colour, INT Alpha, const FCanvasSolidFill* Fill)
{
	DrawFilledRect(X, Y, Width, Thickness, Colour, Alpha, Fill);
	DrawFilledRect(X, Y + Height - Thickness, Width, Thickness, Colour, Alpha, Fill);
	DrawFilledRect(X, Y + Thickness, Thickness, Height - 2 * Thickness, Colour, Alpha, Fill);
	DrawFilledRect(X + Width - Thickness, Y + Thickness, Thickness, Height - 2 * Thickness, Colour, Alpha, Fill);
}

// The pen marks the left edge for alignment 0, the right edge for 1 and the centre for 2; other
// values draw nothing. Clip and origin are restored at the end, the pen and its colour are not.
void UECanvas::DrawTextAligned(const FString& Text, BYTE Alignment, FLOAT Scale, FLOAT LineSpacing)
{
	const FLOAT SavedClipW = ClipWidth, SavedClipH = ClipHeight, SavedOriginX = OriginX, SavedOriginY = OriginY;
	auto DrawLines = [&](auto Place) {
		// The pen goes to the left edge before counting, because the splitting measures the first
		// line from PenX.
		SetPos(0.0f, 0.0f);
		const INT Lines = CountWrappedLines(Text, Scale);
		for (INT i = 0; i < Lines; ++i)
		{
			const FString Line = GetWrappedLine(Text, i + 1, Scale);
			FLOAT W = 0.0f, H = 0.0f;
			TextSize(*Line, W, H);
			Place(i, W, H);
			DrawText(*Line, 1);
		}
	};
	if (Alignment == 0)
	{
		SetOrigin(static_cast<FLOAT>(appTruncToInt(PenX)), static_cast<FLOAT>(appTruncToInt(PenY)));
		FLOAT TW = 0.0f, TH = 0.0f;
		// The height of "T" serves for all rows, so an empty line takes as much room as a full
		// one. With a height of 12 and a spacing of 1.5, row 2 starts at 36.
		TextSize(TEXT("T"), TW, TH);
		DrawLines([&](INT i, FLOAT, FLOAT) { SetPos(0.0f, static_cast<FLOAT>(appTruncToInt(static_cast<FLOAT>(i) * TH * LineSpacing))); });
	}
	else if (Alignment == 1)
	{
		// The text fills the space between the origin and the pen, so there must be some width
		// there.
		if (PenX > OriginX)
		{
			SetClip(PenX - OriginX, ClipHeight);
			SetOrigin(static_cast<FLOAT>(appTruncToInt(OriginX)), static_cast<FLOAT>(appTruncToInt(PenY)));
			DrawLines([&](INT i, FLOAT W, FLOAT H) {
				SetPos(static_cast<FLOAT>(appTruncToInt(ClipWidth - W * Scale)), static_cast<FLOAT>(appTruncToInt(static_cast<FLOAT>(i) * H * LineSpacing)));
			});
		}
	}
	else if (Alignment == 2)
	{
		SetOrigin(PenX - ClipWidth * 0.5f, PenY);
		DrawLines([&](INT i, FLOAT W, FLOAT H) { SetPos(ClipWidth * 0.5f - W * Scale * 0.5f, static_cast<FLOAT>(i) * H * LineSpacing); });
	}
	SetClip(SavedClipW, SavedClipH);
	SetOrigin(SavedOriginX, SavedOriginY);
}

// --- Natives -----------------------------------------------------------------------------

// The renderer has no scenes, portals, depth masks or render targets: these take their parameters and change nothing.
void UECanvas::execBeginScene(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The arguments must still be read in order up to P_FINISH, as this is what moves the script
	// past them to its next instruction.
	P_GET(INT, A) P_GET(INT, B) P_GET(INT, C) P_GET(INT, D) P_GET(INT, E) P_GET(INT, F) P_GET(INT, G)
	P_FINISH
	(void)A; (void)B; (void)C; (void)D; (void)E; (void)F; (void)G;
}

void UECanvas::execDrawPlayerPortal(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A) P_GET(INT, B)
	P_FINISH
	(void)A; (void)B;
}

void UECanvas::execDrawCameraPortal(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Where) P_GET(FVector, Facing) P_GET_OPT(FLOAT, Fov, 90.0f) P_GET(INT, A) P_GET(INT, B)
	P_FINISH
	(void)Where; (void)Facing; (void)Fov; (void)A; (void)B;
}

void UECanvas::execDraw3DSegment(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, From) P_GET(FVector, To) P_GET_OPT(FColor, Colour, FColor(255, 255, 255, 255))
	P_FINISH
	(void)From; (void)To; (void)Colour;
}

void UECanvas::execSetRenderState(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A) P_GET(INT, B)
	P_FINISH
	(void)A; (void)B;
}

void UECanvas::execDrawActorPortal(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Actor) P_GET(FVector, Where) P_GET(FVector, Facing) P_GET_OPT(INT, Fov, 90) P_GET(INT, A) P_GET(INT, B)
	P_FINISH
	(void)Actor; (void)Where; (void)Facing; (void)Fov; (void)A; (void)B;
}

void UECanvas::execCreateDepthMask(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A) P_GET(INT, B) P_GET(INT, C) P_GET(INT, D) P_GET(INT, E) P_GET(BYTE, F) P_GET(INT, G)
	P_FINISH
	(void)A; (void)B; (void)C; (void)D; (void)E; (void)F; (void)G;
}

void UECanvas::execSetRenderTarget(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Target)
	P_FINISH
	(void)Target;
}

void UECanvas::execSetSceneParameters(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A) P_GET(INT, B) P_GET(INT, C) P_GET(INT, D) P_GET(INT, E) P_GET(INT, F) P_GET(INT, G)
	P_FINISH
	(void)A; (void)B; (void)C; (void)D; (void)E; (void)F; (void)G;
}

void UECanvas::execDrawScaleText(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text)
	// Neither read nor written: the text is drawn at the font's own size.
	P_GET_REF(FLOAT, ScaleRef)
	P_GET_OPT(UBOOL, NewLine, 1)
	P_FINISH
	(void)ScaleRef;
	// The check comes after P_FINISH, so the script has already passed the arguments when this
	// returns early.
	if (!TextFont)
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("DrawText: No font"));
		return;
	}
	DrawText(*Text, NewLine);
}

void UECanvas::execViewportSizeX(FScriptFrame& Stack, void* Result)
{
	// Even a native without parameters needs this, to step over the end of the argument list.
	// Without a viewport the size is 0.
	P_FINISH
	P_RESULT(INT, Viewport ? Viewport->SizeX : 0)
}

void UECanvas::execViewportSizeY(FScriptFrame& Stack, void* Result)
{
	P_FINISH
	P_RESULT(INT, Viewport ? Viewport->SizeY : 0)
}

namespace
{
	// The cast yields null for an object of another class, which ends as false and leaves the
	// shape undrawn.
	bool SolidFillOf(UObject* TextureManager, FCanvasSolidFill& Out) { return appCanvasSolidFillOf(Cast<UETextureManager>(TextureManager), Out); }
}

void UECanvas::execDrawLine(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, X) P_GET(INT, Y) P_GET(INT, Width) P_GET(INT, Height) P_GET(FColor, Colour) P_GET(INT, Alpha) P_GET(UObject*, TextureManager)
	P_FINISH
	FCanvasSolidFill Fill;
	if (SolidFillOf(TextureManager, Fill)) DrawFilledRect(X, Y, Width, Height, Colour, Alpha, &Fill);
}

void UECanvas::execDrawRectangle(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, X) P_GET(INT, Y) P_GET(INT, Width) P_GET(INT, Height) P_GET(INT, Thickness) P_GET(FColor, Colour) P_GET(INT, Alpha)
	P_GET(UObject*, TextureManager)
	P_FINISH
	FCanvasSolidFill Fill;
	if (SolidFillOf(TextureManager, Fill)) DrawFrameRect(X, Y, Width, Height, Thickness, Colour, Alpha, &Fill);
}

void UECanvas::execDrawTextAligned(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text) P_GET(BYTE, Alignment) P_GET_OPT(FLOAT, Scale, 1.0f) P_GET_OPT(FLOAT, LineSpacing, 1.0f)
	P_FINISH
	// The lines need the font's glyphs to be measured.
	if (TextFont) DrawTextAligned(Text, Alignment, Scale, LineSpacing);
}

void UECanvas::execLocalizeStr(FScriptFrame& Stack, void* Result)
{
	P_GET(FString, Key)
	P_FINISH
	P_RESULT(FString, FString(Localize(TEXT("HUD"), *Key, TEXT("HUD"))))
}

void UECanvas::execGetNbStringLines(FScriptFrame& Stack, void* Result)
{
	// Without a font nothing can be measured, so the result is 0 lines, whereas an empty text with
	// a font gives 1.
	P_GET(FString, Text) P_GET_OPT(FLOAT, Scale, 1.0f)
	P_FINISH
	P_RESULT(INT, TextFont ? CountWrappedLines(Text, Scale) : 0)
}

void UECanvas::execGetStringAtPos(FScriptFrame& Stack, void* Result)
{
	P_GET(FString, Text) P_GET(INT, Line) P_GET_OPT(FLOAT, Scale, 1.0f)
	P_FINISH
	P_RESULT(FString, TextFont ? GetWrappedLine(Text, Line, Scale) : FString())
}

namespace
{
	// A native run on something that is no game canvas works on the class defaults, which draw nothing.
	UECanvas* GameCanvasOf(UObject* Self, FScriptFrame& Stack)
	{
		// The check guards the static cast, since a script can run the native on an object of
		// another class. The defaults keep the arguments being read after the warning.
		if (Self && Self->IsA(UECanvas::StaticClass())) return static_cast<UECanvas*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("Game canvas native called on an object that is no game canvas"));
		return static_cast<UECanvas*>(UECanvas::StaticClass()->GetDefaultObject());
	}
}

// The one list of natives. A new one needs its name here, an exec method and an ECANVAS_ constant
// of the same name.
#define ECANVAS_NATIVES(X) \
	X(BeginScene) X(DrawPlayerPortal) X(DrawCameraPortal) X(DrawScaleText) X(Draw3DSegment) X(SetRenderState) X(DrawActorPortal) \
	X(CreateDepthMask) X(SetRenderTarget) X(SetSceneParameters) X(ViewportSizeX) X(ViewportSizeY) X(DrawLine) X(DrawRectangle) \
	X(DrawTextAligned) X(LocalizeStr) X(GetNbStringLines) X(GetStringAtPos)

// Makes a plain function that finds the canvas and forwards to its exec method, then registers it
// under the ECANVAS_ number.
#define ECANVAS_HANDLER(Name) \
	static void intUECanvasexec##Name(UObject* Self, FScriptFrame& Stack, void* Result) { GameCanvasOf(Self, Stack)->exec##Name(Stack, Result); } \
	IMPLEMENT_NATIVE_FUNCTION(intUECanvasexec##Name, ECANVAS_##Name)
ECANVAS_NATIVES(ECANVAS_HANDLER)
