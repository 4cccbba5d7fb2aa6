// The canvas: the 2D drawing surface of a viewport. The HUD, the interactions
// and the menus draw tiles (materials on screen rectangles), text in bitmap
// fonts, a second scene view, a single actor and full-screen videos through
// it. Tiles are placed in a 640 x 480 virtual screen scaled to the current
// player's view; text is placed in pixels.
#pragma once

#include "engine/Client/UnViewport.h"

#include "core/Object/UnClass.h"
#include "core/Math/Color.h"
#include "core/Math/Plane.h"

class UFont;
class UMaterial;
class UGHX_canvas_material;
struct FCanvasUtil;

// Told when the canvas's video closes.
class FCanvasVideoListener
{
public:
	virtual ~FCanvasVideoListener() = default;
	virtual void OnVideoClosed(INT Value) = 0;
};

// CanvasFlags: centred wrapped text; tiles that clamp their texture at its edges, as the user
// interface's pictures that show one copy of their texture ask, so a linear filter neither
// repeats the opposite edge into them nor bleeds past their last texel.
enum { CANVAS_CenterText = 0x1, CANVAS_ClampTiles = 0x2 };

// The text scan's result for one line: where it breaks and how far it reached.
struct FCanvasLineBreak
{
	INT End = 0;       // characters of the line (the break point)
	INT EndX = 0;      // x reached at the break point
	INT Height = 0;    // tallest glyph up to the break point
	UBOOL Found = 0;   // a break point exists
};

class UCanvas : public UObject, public FViewportCanvas
{
	DECLARE_BASE_CLASS(UCanvas, UObject, CLASS_Transient | CLASS_Config, Engine)

	INT DrawEnabled = 1;
	UFont* TextFont = nullptr;
	FLOAT SpacingX = 0.0f, SpacingY = 0.0f;
	FLOAT OriginX = 0.0f, OriginY = 0.0f;
	FLOAT ClipWidth = 0.0f, ClipHeight = 0.0f;
	FLOAT PenX = 0.0f, PenY = 0.0f;
	FLOAT Depth = 0.0f;
	BYTE DrawStyle = 1;
	FLOAT LineHeight = 0.0f;
	FColor PenColor = FColor(255, 255, 255, 255);
	DWORD CanvasFlags = 0;
	INT PixelWidth = 0, PixelHeight = 0;
	UViewport* Viewport = nullptr;
	FCanvasUtil* Batcher = nullptr;
	// The open video of the video library, none when closed.
	void* Video = nullptr;
	INT VideoPlaying = 0;
	INT VideoX = 0, VideoY = 0;
	INT VideoState = 0;
	// A looping video starts again after its last frame; one kept open stays on its last frame.
	UBOOL VideoLooping = 0, VideoKeepOpen = 0;
	FCanvasVideoListener* VideoListener = nullptr;

	explicit UCanvas(EInternal X) : UObject(X) {}
	~UCanvas() override { DestroyOnce(); }

	// --- Operations ------------------------------------------------------------
	void Init(UViewport* InViewport) override;
	virtual void Reset();
	virtual void DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
		FLOAT Z, const FPlane& Color, const FPlane& Fog);
	// DrawTile with four corners of its own in the virtual screen (clockwise from the
	// one at the texture's start), for tiles that are turned or sheared.
	virtual void DrawQuad(UMaterial* Material, const FLOAT (&X)[4], const FLOAT (&Y)[4], FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
		FLOAT Z, const FPlane& Color);
	virtual void DrawStretchedTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Z, const FPlane& Color, const FPlane& Fog);
	virtual void DrawPatternTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Scale, FLOAT PatternX, FLOAT PatternY,
		FLOAT Z, const FPlane& Color, const FPlane& Fog);
	virtual void MeasureWrapped(UFont* Font, INT& XL, INT& YL, const TCHAR* Text);
	virtual void PrintWrapped(UFont* Font, UBOOL Center, const TCHAR* Text);
	virtual void SetClip(FLOAT Width, FLOAT Height) { ClipWidth = Width; ClipHeight = Height; }
	virtual void SetRegion(INT X, INT Y, INT Width, INT Height);
	// The three values and the fourth (0 unless a caller has one) go to the device as they are.
	virtual void VideoOpen(const TCHAR* Name, INT A, INT B, INT C, INT D = 0);
	// The video's mode: who hears it close; none hears nothing.
	virtual void SetVideoMode(FCanvasVideoListener* Listener) { VideoListener = Listener; }
	virtual void VideoClose();
	virtual void VideoGotoFrame(INT Frame);
	virtual void VideoPlay(INT X, INT Y, UBOOL Centred);
	virtual void VideoStop(INT Flag);
	virtual void SetPos(FLOAT X, FLOAT Y) { PenX = X; PenY = Y; }
	virtual void SetOrigin(FLOAT X, FLOAT Y) { OriginX = X; OriginY = Y; }
	virtual void SetDrawColor(BYTE R, BYTE G, BYTE B, BYTE A);
	virtual void DrawText(const TCHAR* Text, UBOOL NewLine);
	virtual void TextSize(const TCHAR* Text, FLOAT& XL, FLOAT& YL);

	// The wrapping algorithm: measures (and with Draw, draws) Text from the pen position.
	void WrappedPrint(UBOOL Draw, INT& XL, INT& YL, UFont* Font, UBOOL Center, const TCHAR* Text);
	// The scan of one line from Text, starting at x = StartX.
	FCanvasLineBreak ScanLine(UFont* Font, const TCHAR* Text, INT StartX) const;
	// Draws glyphs at (X, Y) relative to the origin; the advance.
	INT DrawGlyphs(UFont* Font, FLOAT X, FLOAT Y, const TCHAR* Text, INT Count, FColor Color, UBOOL Clip, UBOOL HotKeys);
	// The tile natives' common tail: draws at the pen and advances it.
	void DrawTileAtPen(UMaterial* Material, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL);
	// DrawTileClipped's cut to the region; false when nothing is left to draw.
	UBOOL ClipTileToRegion(FLOAT& XL, FLOAT& YL, FLOAT& U, FLOAT& V, FLOAT& UL, FLOAT& VL);
	// Draws the batch so far.
	void Flush();
	// The shared tile and glyph materials, made on first use.
	static UGHX_canvas_material* TileMaterial();
	static UGHX_canvas_material* GlyphMaterial();
	// A third shared material that never carries a texture (the portal's black fill).
	static UGHX_canvas_material* TileMaterialWithoutTexture();

	// --- Natives ----------------------------------------------------------------
	void execStrLen(FScriptFrame& Stack, void* Result);
	void execDrawText(FScriptFrame& Stack, void* Result);
	void execDrawTile(FScriptFrame& Stack, void* Result);
	void execDrawActor(FScriptFrame& Stack, void* Result);
	void execDrawTileClipped(FScriptFrame& Stack, void* Result);
	void execDrawTextClipped(FScriptFrame& Stack, void* Result);
	void execTextSize(FScriptFrame& Stack, void* Result);
	void execDrawPortal(FScriptFrame& Stack, void* Result);
	void execVideoOpen(FScriptFrame& Stack, void* Result);
	void execVideoClose(FScriptFrame& Stack, void* Result);
	void execVideoPlay(FScriptFrame& Stack, void* Result);
	void execVideoStop(FScriptFrame& Stack, void* Result);
	void execVideoGotoFrame(FScriptFrame& Stack, void* Result);
	void execSetPos(FScriptFrame& Stack, void* Result);
	void execSetOrigin(FScriptFrame& Stack, void* Result);
	void execSetClip(FScriptFrame& Stack, void* Result);
	void execSetDrawColor(FScriptFrame& Stack, void* Result);

	void Destroy() override;
	void Serialize(FArchive& Ar) override;

private:
	void BindBatcher();
	// Gives the shared material the texture (flushing a batch of the old one) with the blending of the style.
	void SetTileTexture(UMaterial* Material);
};

// The canvas natives bound by name, for the native symbol look-up.
void* appFindCanvasNativeSymbol(const TCHAR* Symbol);

// The native indices of the canvas.
enum
{
	CANVAS_StrLen = 464, CANVAS_DrawText = 465, CANVAS_DrawTile = 466, CANVAS_DrawActor = 467,
	CANVAS_DrawTileClipped = 468, CANVAS_DrawTextClipped = 469, CANVAS_TextSize = 470,
	CANVAS_DrawPortal = 480, CANVAS_VideoOpen = 481, CANVAS_VideoClose = 482, CANVAS_VideoPlay = 483,
	CANVAS_VideoStop = 484, CANVAS_VideoGotoFrame = 485,
	CANVAS_SetPos = 1312, CANVAS_SetOrigin = 1313, CANVAS_SetClip = 1314, CANVAS_SetDrawColor = 1315,
};
