#pragma once
// The game's canvas, on which the HUD scripts draw in the post-render pass:
// the engine's canvas with filled and hollow rectangles, the HUD's localised
// strings, the viewport's size, aligned and wrapped text and the counting and
// taking of wrapped lines. Its scene, portal and render-target natives take
// their parameters and change nothing: the renderer here has none of them.
#include "engine/Canvas/UnCanvas.h"

class UMaterial;
class UETextureManager;

// Where a texture manager keeps its solid fill: a material and the texel its fill stretches.
struct FCanvasSolidFill
{
	UMaterial* Material = nullptr;
	FLOAT U = 0.0f, V = 0.0f;
};
// The solid fill of a texture manager object; false for none (no manager, no solid entry).
bool appCanvasSolidFillOf(const UETextureManager* TextureManager, FCanvasSolidFill& Out);

class UECanvas : public UCanvas
{
	DECLARE_CLASS(UECanvas, UCanvas, CLASS_Transient | CLASS_Config, Tessera)

	// A rectangle in one colour at (X, Y): the pen moves there and on past the rectangle.
	// Alpha -1 keeps the colour's own alpha, any other value gives its low byte.
	void DrawFilledRect(INT X, INT Y, INT Width, INT Height, FColor Colour, INT Alpha, const FCanvasSolidFill* Fill);
	// Four filled rectangles: top, bottom, left and right, the sides between the two.
	void DrawFrameRect(INT X, INT Y, INT Width, INT Height, INT Thickness, FColor Colour, INT Alpha, const FCanvasSolidFill* Fill);
	// The lines the text wraps to in the clip width (one for an empty text); the pen's X is 0 afterwards.
	INT CountWrappedLines(const FString& Text, FLOAT Scale);
	// Line Line (from 1) of the wrapped text; empty past the end, below 1 or without a clip region.
	FString GetWrappedLine(const FString& Text, INT Line, FLOAT Scale) const;
	// 0 left from the pen, 1 right up to the pen, 2 centred on the pen; clip and origin come back afterwards.
	void DrawTextAligned(const FString& Text, BYTE Alignment, FLOAT Scale, FLOAT LineSpacing);

	void execBeginScene(FScriptFrame& Stack, void* Result);
	void execDrawPlayerPortal(FScriptFrame& Stack, void* Result);
	void execDrawCameraPortal(FScriptFrame& Stack, void* Result);
	void execDrawScaleText(FScriptFrame& Stack, void* Result);
	void execDraw3DSegment(FScriptFrame& Stack, void* Result);
	void execSetRenderState(FScriptFrame& Stack, void* Result);
	void execDrawActorPortal(FScriptFrame& Stack, void* Result);
	void execCreateDepthMask(FScriptFrame& Stack, void* Result);
	void execSetRenderTarget(FScriptFrame& Stack, void* Result);
	void execSetSceneParameters(FScriptFrame& Stack, void* Result);
	void execViewportSizeX(FScriptFrame& Stack, void* Result);
	void execViewportSizeY(FScriptFrame& Stack, void* Result);
	void execDrawLine(FScriptFrame& Stack, void* Result);
	void execDrawRectangle(FScriptFrame& Stack, void* Result);
	void execDrawTextAligned(FScriptFrame& Stack, void* Result);
	void execLocalizeStr(FScriptFrame& Stack, void* Result);
	void execGetNbStringLines(FScriptFrame& Stack, void* Result);
	void execGetStringAtPos(FScriptFrame& Stack, void* Result);

private:
	// The width a character advances the pen by, before scale and spacing: 0 without a glyph.
	INT GlyphWidth(TCHAR Character) const;
};

// The game canvas's natives at the indices compiled scripts call them by.
enum
{
	ECANVAS_GetStringAtPos = 1301,
	ECANVAS_DrawLine = 1304,
	ECANVAS_DrawRectangle = 1311,
	ECANVAS_DrawTextAligned = 1319,
	ECANVAS_LocalizeStr = 1320,
	ECANVAS_Draw3DSegment = 1508,
	ECANVAS_BeginScene = 3000,
	ECANVAS_DrawPlayerPortal = 3001,
	ECANVAS_DrawCameraPortal = 3002,
	ECANVAS_DrawScaleText = 3003,
	ECANVAS_SetRenderState = 3005,
	ECANVAS_DrawActorPortal = 3006,
	ECANVAS_CreateDepthMask = 3007,
	ECANVAS_SetRenderTarget = 3008,
	ECANVAS_SetSceneParameters = 3009,
	ECANVAS_ViewportSizeX = 3011,
	ECANVAS_ViewportSizeY = 3012,
	ECANVAS_GetNbStringLines = 3013,
};
