// The canvas's script natives at their fixed indices, also bound by name
// ("int" + "UCanvas" + "exec" + the name).
#include "engine/Canvas/UnCanvas.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Render/Material.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Canvas/SceneRenderer.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

#include "core/Base/SafeArith.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// The canvas a native runs on; a call on another object works on the class
	// defaults, which have no viewport and draw nothing.
	UCanvas* CanvasOf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(UCanvas::StaticClass())) return static_cast<UCanvas*>(Self);
		// The call still goes on with the default object, so the native reads its parameters and
		// the script continues behind them.
		Stack.Logf(NAME_ScriptWarning, TEXT("Canvas native called on an object that is no canvas"));
		return static_cast<UCanvas*>(UCanvas::StaticClass()->GetDefaultObject());
	}

	FEngineController* ControllerOf(UCanvas* Canvas)
	{
		// Null when the canvas has no viewport, as with the class defaults; callers test for it.
		return Canvas->Viewport ? Canvas->Viewport->GetController() : nullptr;
	}
}

void UCanvas::execStrLen(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text)
	P_GET_REF(FLOAT, XL)
	P_GET_REF(FLOAT, YL)
	P_FINISH
	const FLOAT SavedX = PenX, SavedY = PenY;
	// The measuring pass starts at the pen and moves it down line by line. From 0 the first line
	// gets the whole clip width, and the saved position is put back afterwards: 10.75 returns as
	// 10.
	PenX = PenY = 0.0f;
	INT W = 0, H = 0;
	MeasureWrapped(TextFont, W, H, *Text);
	// The pen comes back as whole numbers.
	PenX = static_cast<FLOAT>(appTruncToInt(SavedX));
	PenY = static_cast<FLOAT>(appTruncToInt(SavedY));
	XL = static_cast<FLOAT>(W);
	YL = static_cast<FLOAT>(H);
}

void UCanvas::execDrawText(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text)
	P_GET_OPT(UBOOL, NewLine, 1)
	P_FINISH
	DrawText(*Text, NewLine);
}

namespace
{
	// The parameters of both tile natives: material, size and texel rectangle.
	struct FTileParms
	{
		UMaterial* Material;
		FLOAT XL, YL, U, V, UL, VL;
	};

	// Reads all parameters up to the end of the call, so the callers must not read any more. An
	// object that is no material becomes null in the cast, and both callers then warn and draw
	// nothing.
	FTileParms ReadTileParms(FScriptFrame& Stack)
	{
		P_GET(UObject*, MaterialObject)
		P_GET(FLOAT, XL) P_GET(FLOAT, YL) P_GET(FLOAT, U) P_GET(FLOAT, V) P_GET(FLOAT, UL) P_GET(FLOAT, VL)
		P_FINISH
		return {Cast<UMaterial>(MaterialObject), XL, YL, U, V, UL, VL};
	}
}

void UCanvas::execDrawTile(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	FTileParms P = ReadTileParms(Stack);
	if (!P.Material)
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("DrawTile: Missing Material"));
		return;
	}
	DrawTileAtPen(P.Material, P.XL, P.YL, P.U, P.V, P.UL, P.VL);
}

void UCanvas::execDrawTileClipped(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	FTileParms P = ReadTileParms(Stack);
	if (!P.Material)
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("DrawTileClipped: Missing Material"));
		return;
	}
	// The clipping works on the local parameters and comes first, since its result decides whether
	// a tile is drawn at all.
	if (ClipTileToRegion(P.XL, P.YL, P.U, P.V, P.UL, P.VL)) DrawTileAtPen(P.Material, P.XL, P.YL, P.U, P.V, P.UL, P.VL);
}

void UCanvas::execDrawTextClipped(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text)
	P_GET_OPT(UBOOL, HotKeys, 0)
	P_FINISH
	if (!TextFont)
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("DrawTextClipped: No font"));
		return;
	}
	// One run of glyphs without wrapping, cut at the clip region. The pen is rounded toward zero
	// for the drawing only and does not move. With HotKeys, "&File" draws an underscore below the
	// F and "&&" draws a single "&".
	DrawGlyphs(TextFont, static_cast<FLOAT>(appTruncToInt(PenX)), static_cast<FLOAT>(appTruncToInt(PenY)), *Text, Text.Len(), PenColor, 1, HotKeys);
}

// Adds up the bare glyph widths and takes the tallest glyph, without wrapping or letter spacing,
// so the result can differ from StrLen's. Without a font XL and YL keep what the script had in
// them.
void UCanvas::execTextSize(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Text)
	P_GET_REF(FLOAT, XL)
	P_GET_REF(FLOAT, YL)
	P_FINISH
	TextSize(*Text, XL, YL);
}

void UCanvas::execDrawActor(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_GET_OPT(UBOOL, Wireframe, 0)
	P_GET_OPT(UBOOL, ClearDepth, 0)
	FEngineController* Controller = ControllerOf(this);
	// The default comes from the controller, which is why the controller is looked up between two
	// parameter reads. Without one it is 90, though nothing is drawn then.
	P_GET_OPT(FLOAT, FOV, Controller ? Controller->GetFOV() : 90.0f)
	P_FINISH
	if (!Actor || !Controller || !Viewport || !Viewport->RenderInterface) return;
	UObject* ViewActor = Viewport->Actor;
	FVector Location(0.0f, 0.0f, 0.0f);
	FRotator Rotation(0, 0, 0);
	Controller->PlayerCalcView(ViewActor, Location, Rotation);
	// Every local player gets back the mode the current player had.
	const INT SavedMode = Controller->GetViewMode();
	// The view mode belongs to the controllers, not to this draw call, so wireframe has to be
	// switched on before the scene and taken back after it.
	FActorInputSelector* Players = Viewport->LocalPlayers;
	if (Wireframe && Players)
		for (BYTE i = 0; i < Players->Num(); ++i)
			if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetViewMode(1);
	// Queued tiles go out first; left in the batch, they would be drawn after the actor and cover
	// it.
	Flush();
	if (ClearDepth) Viewport->RenderInterface->Clear(0, FColor(0, 0, 0, 0), 1, 1.0f, 0, 0);
	if (FEngineSceneRenderer* Scene = appSceneRenderer()) Scene->RenderActorScene(Viewport, Viewport->RenderInterface, Actor, Location, Rotation, FOV);
	// This also runs without Wireframe: with players in modes 5 and 3 and the first one current,
	// both end in mode 5.
	if (Players)
		for (BYTE i = 0; i < Players->Num(); ++i)
			if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetViewMode(SavedMode);
}

void UCanvas::execDrawPortal(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, X) P_GET(INT, Y) P_GET(INT, Width) P_GET(INT, Height)
	P_GET(UObject*, CameraActor)
	P_GET(FVector, CameraLocation)
	P_GET(FRotator, CameraRotation)
	P_GET_OPT(INT, FOV, 90)
	P_GET_OPT(UBOOL, ClearDepth, 1)
	P_FINISH
	(void)ClearDepth;
	FRenderInterface* RI = Viewport ? Viewport->RenderInterface : nullptr;
	if (!RI) return;
	// Tiles queued so far belong to the full canvas and must be drawn before the viewport shrinks
	// to the portal.
	Flush();
	RI->PushState();
	FEngineController* Controller = ControllerOf(this);
	const FLOAT SavedFOV = Controller ? Controller->GetFOV() : 90.0f;
	{
		// A black backdrop in full canvas coordinates: X 10 with Width 100 covers 10 to 110. It
		// has a batch of its own, which must be drawn before SetViewport below, or the rectangle
		// would be placed relative to the portal.
		FCanvasUtil Fill(Viewport, RI);
		Fill.DrawTile(static_cast<FLOAT>(X), static_cast<FLOAT>(Y), static_cast<FLOAT>(X + Width), static_cast<FLOAT>(Y + Height),
			0.0f, 0.0f, 0.0f, 0.0f, 1.0f, TileMaterialWithoutTexture(), FColor(0, 0, 0, 255));
		Fill.Flush();
	}
	RI->SetViewport(X, Y, Width, Height);
	// The controller carries the portal's field of view only while the scene renders; the saved
	// value goes back right after, so the player's own view keeps its angle.
	if (Controller) Controller->SetFOV(static_cast<FLOAT>(FOV));
	if (FEngineSceneRenderer* Scene = appSceneRenderer()) Scene->RenderCameraScene(Viewport, RI, CameraActor, CameraLocation, CameraRotation, static_cast<FLOAT>(FOV), 0);
	if (Controller) Controller->SetFOV(SavedFOV);
	RI->PopState();
}

void UCanvas::execVideoOpen(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Name) P_GET(INT, A) P_GET(INT, B) P_GET(INT, C)
	P_FINISH
	VideoClose();
	// VideoClose has already run, so a script can open one video after another without closing the
	// first itself.
	VideoOpen(*Name, A, B, C);
}

void UCanvas::execVideoClose(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	VideoClose();
}

void UCanvas::execVideoPlay(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, X) P_GET(INT, Y) P_GET(UBOOL, Centred)
	P_FINISH
	VideoPlay(X, Y, Centred);
}

void UCanvas::execVideoStop(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	VideoStop(0);
}

void UCanvas::execVideoGotoFrame(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Frame)
	P_FINISH
	VideoGotoFrame(Frame);
}

void UCanvas::execSetPos(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, X) P_GET(FLOAT, Y)
	P_FINISH
	SetPos(X, Y);
}

void UCanvas::execSetOrigin(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, X) P_GET(FLOAT, Y)
	P_FINISH
	SetOrigin(X, Y);
}

void UCanvas::execSetClip(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, X) P_GET(FLOAT, Y)
	P_FINISH
	SetClip(X, Y);
}

void UCanvas::execSetDrawColor(FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Alpha may be left out by the script and is then 255.
	P_GET(BYTE, R) P_GET(BYTE, G) P_GET(BYTE, B)
	P_GET_OPT(BYTE, A, 255)
	P_FINISH
	SetDrawColor(R, G, B, A);
}

// The single list behind both the handlers and the symbol table. A new entry needs an exec method
// and a CANVAS_ index of the same name; the two expansions below then pick it up together.
#define CANVAS_NATIVES(X) \
	X(StrLen) X(DrawText) X(DrawTile) X(DrawActor) X(DrawTileClipped) X(DrawTextClipped) X(TextSize) X(DrawPortal) \
	X(VideoOpen) X(VideoClose) X(VideoPlay) X(VideoStop) X(VideoGotoFrame) X(SetPos) X(SetOrigin) X(SetClip) X(SetDrawColor)

// For StrLen this makes intUCanvasexecStrLen, which finds the canvas, calls execStrLen on it and
// is registered under CANVAS_StrLen.
#define CANVAS_HANDLER(Name) \
	static void intUCanvasexec##Name(UObject* Self, FScriptFrame& Stack, void* Result) \
	{ \
		CanvasOf(Self, Stack)->exec##Name(Stack, Result); \
	} \
	IMPLEMENT_NATIVE_FUNCTION(intUCanvasexec##Name, CANVAS_##Name)
CANVAS_NATIVES(CANVAS_HANDLER)

namespace
{
#define CANVAS_SYMBOL(Name) {TEXT("intUCanvasexec") TEXT(#Name), &intUCanvasexec##Name},
	// Each entry pairs the handler's name as text with its address, such as
	// "intUCanvasexecStrLen"; the null pair closes the table.
	FNativeSymbol GCanvasNativeSymbols[] = {CANVAS_NATIVES(CANVAS_SYMBOL){nullptr, nullptr}};
#undef CANVAS_SYMBOL
}

void* appFindCanvasNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GCanvasNativeSymbols, Symbol);
}
