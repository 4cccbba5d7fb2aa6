// Text on the canvas: the line scan and wrapping, glyph drawing with hot-key
// marks and clipping, and the text measures.
#include "engine/Canvas/UnCanvas.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Canvas/CanvasUtil.h"
#include "engine/Render/Font.h"
#include "engine/Render/Texture.h"

#include "core/Base/SafeArith.h"

namespace
{
	// The glyph of an already remapped character, or none.
	const FGlyph* GlyphAt(const UFont* Font, _WORD C, UTexture** Texture = nullptr)
	{
		if (!Font || Font->GlyphsPerPage <= 0) return nullptr;
		const INT Page = C / Font->GlyphsPerPage, Index = C % Font->GlyphsPerPage;
		if (Page >= Font->Pages.Num() || Index >= Font->Pages(Page).Glyphs.Num()) return nullptr;
		if (Texture) *Texture = Font->Pages(Page).Texture;
		return &Font->Pages(Page).Glyphs(Index);
	}

	_WORD Remap(const UFont* Font, TCHAR C)
	{
		return Font->MapCharacter(static_cast<_WORD>(C));
	}

	UBOOL EndsWord(TCHAR C)
	{
		return C == 0 || C == ' ' || C == '\n';
	}
}

FCanvasLineBreak UCanvas::ScanLine(UFont* Font, const TCHAR* Text, INT StartX) const
{
	FCanvasLineBreak Break;
	const INT SpacingHeight = appTruncToInt(SpacingY);
	// A line feed at the start is an empty line of the blank's height (see WrappedPrint).
	if (Text[0] == '\n')
	{
		const FGlyph* Blank = GlyphAt(Font, Remap(Font, ' '));
		Break.Found = 1;
		Break.EndX = StartX;
		Break.Height = (Blank ? Blank->VSize : 0) + SpacingHeight;
		return Break;
	}
	INT X = StartX, Height = 0;
	UBOOL WordBreakSeen = 0;
	for (INT i = 0; Text[i] && Text[i] != '\n'; ++i)
	{
		const FGlyph* Glyph = GlyphAt(Font, Remap(Font, Text[i]));
		const INT GlyphWidth = Glyph ? Glyph->USize : 0, GlyphHeight = Glyph ? Glyph->VSize : 0;
		const INT NextX = X + appTruncToInt(GlyphWidth + SpacingX);
		if (NextX > ClipWidth) break;
		X = NextX;
		if (GlyphHeight + SpacingHeight > Height) Height = GlyphHeight + SpacingHeight;
		// Until a word ends on this line every position may break, so a word longer than the line is cut.
		const UBOOL WordEnds = EndsWord(Text[i + 1]);
		if (WordEnds || !WordBreakSeen)
		{
			WordBreakSeen |= WordEnds;
			Break.Found = 1;
			Break.End = i + 1;
			Break.EndX = X;
			Break.Height = Height;
		}
	}
	return Break;
}

// A line feed ends its line and the text goes on with the next line; a line
// feed right after another gives an empty line. Blanks at the start of a
// continued line are skipped, as after a wrap.
void UCanvas::WrappedPrint(UBOOL Draw, INT& XL, INT& YL, UFont* Font, UBOOL Center, const TCHAR* Text)
{
	XL = YL = 0;
	if (!Font || !Text || ClipWidth < 0.0f || ClipHeight < 0.0f) return;
	if (Draw) BindBatcher();
	const TCHAR* Line = Text;
	while (*Line)
	{
		const FCanvasLineBreak Break = ScanLine(Font, Line, appTruncToInt(PenX));
		if (!Break.Found) return;
		if (Draw && Viewport && OriginY + PenY < Viewport->SizeY && OriginY + PenY + Break.Height > 0.0f)
		{
			const FLOAT X = Center ? PenX + (ClipWidth - Break.EndX) / 2.0f : PenX;
			DrawGlyphs(Font, X, PenY, Line, Break.End, PenColor, 0, 0);
		}
		PenX = 0.0f;
		PenY += Break.Height;
		YL += Break.Height;
		if (Break.EndX > XL) XL = Break.EndX;
		Line += Break.End;
		if (*Line == '\n') ++Line;
		while (*Line == ' ') ++Line;
	}
}

INT UCanvas::DrawGlyphs(UFont* Font, FLOAT X, FLOAT Y, const TCHAR* Text, INT Count, FColor Color, UBOOL Clip, UBOOL HotKeys)
{
	if (!DrawEnabled || !Font || !Text) return 0;
	BindBatcher();
	UGHX_canvas_material* Shared = GlyphMaterial();
	INT Advance = 0;
	FLOAT PenAt = X;
	for (INT i = 0; i < Count && Text[i]; ++i)
	{
		TCHAR C = Text[i];
		UBOOL Marked = 0;
		if (HotKeys && C == '&')
		{
			if (i + 1 >= Count || !Text[i + 1]) break;
			C = Text[++i];
			Marked = C != '&';
		}
		UTexture* Texture = nullptr;
		const FGlyph* Glyph = GlyphAt(Font, Remap(Font, C), &Texture);
		const INT Width = Glyph ? Glyph->USize : 0;
		// The letter, then under a marked letter the underscore, no wider than the letter.
		for (INT Pass = 0; Pass < (Marked ? 2 : 1); ++Pass)
		{
			UTexture* PassTexture = Texture;
			const FGlyph* G = Pass == 0 ? Glyph : GlyphAt(Font, Remap(Font, '_'), &PassTexture);
			if (!G || !PassTexture) continue;
			FLOAT GX = PenAt, GY = Y;
			FLOAT GW = static_cast<FLOAT>(Pass == 0 ? G->USize : (G->USize < Width ? G->USize : Width));
			FLOAT GH = static_cast<FLOAT>(G->VSize);
			FLOAT U = static_cast<FLOAT>(G->StartU), V = static_cast<FLOAT>(G->StartV);
			if (Clip)
			{
				if (GX + GW <= 0.0f || GX >= ClipWidth || GY + GH <= 0.0f || GY >= ClipHeight) continue;
				if (GX < 0.0f) { U -= GX; GW += GX; GX = 0.0f; }
				if (GY < 0.0f) { V -= GY; GH += GY; GY = 0.0f; }
				if (GX + GW > ClipWidth) GW = ClipWidth - GX;
				if (GY + GH > ClipHeight) GH = ClipHeight - GY;
			}
			if (Shared->Base != PassTexture)
			{
				if (Batcher->Material == Shared) Batcher->Flush();
				Shared->Base = PassTexture;
			}
			Batcher->DrawTile(OriginX + GX, OriginY + GY, OriginX + GX + GW, OriginY + GY + GH, U, V, U + GW, V + GH, 0.0f, Shared, Color);
		}
		const INT Step = appTruncToInt(Width + SpacingX);
		PenAt += Step;
		Advance += Step;
	}
	return Advance;
}

void UCanvas::MeasureWrapped(UFont* Font, INT& XL, INT& YL, const TCHAR* Text)
{
	WrappedPrint(0, XL, YL, Font, 0, Text);
}

void UCanvas::PrintWrapped(UFont* Font, UBOOL Center, const TCHAR* Text)
{
	INT XL = 0, YL = 0;
	WrappedPrint(1, XL, YL, Font, Center, Text);
}

// The wrapping moves the pen down its lines; DrawText then places the pen from
// where it started, so a line of text advances the pen once, not twice.
void UCanvas::DrawText(const TCHAR* Text, UBOOL NewLine)
{
	if (!TextFont) return;
	INT XL = 0, YL = 0;
	const FLOAT StartX = PenX, StartY = PenY;
	if (DrawStyle != 0)
	{
		WrappedPrint(1, XL, YL, TextFont, (CanvasFlags & CANVAS_CenterText) != 0, Text);
		PenX = StartX;
		PenY = StartY;
	}
	PenX += XL;
	if (YL > LineHeight) LineHeight = static_cast<FLOAT>(YL);
	if (NewLine)
	{
		PenY += LineHeight;
		PenX = 0.0f;
		LineHeight = 0.0f;
	}
}

void UCanvas::TextSize(const TCHAR* Text, FLOAT& XL, FLOAT& YL)
{
	if (!TextFont || !Text) return;
	INT Width = 0, Height = 0;
	for (const TCHAR* C = Text; *C; ++C)
		if (const FGlyph* Glyph = GlyphAt(TextFont, Remap(TextFont, *C)))
		{
			Width += Glyph->USize;
			if (Glyph->VSize > Height) Height = Glyph->VSize;
		}
	XL = static_cast<FLOAT>(Width);
	YL = static_cast<FLOAT>(Height);
}
