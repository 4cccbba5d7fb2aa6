/*
 * Draws textured tiles and quads on a 2D canvas by queueing them in a batcher tied to the
 * viewport, and passes video commands on to the render device. A draw first binds the batcher,
 * then loads texture and blend settings into one shared tile material, and then queues the
 * corners. Pen, origin and clip size carry the layout between calls: DrawTileAtPen reads and
 * advances the pen, and SetRegion starts it afresh.
 */
#include "engine/Canvas/UnCanvas.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Canvas/CanvasUtil.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Render/Material.h"
#include "engine/Render/Texture.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptEvents.h"
#include "core/System/PlatformTables.h"

IMPLEMENT_CLASS(UCanvas)

namespace
{
	const UBOOL InstalledCanvas = appInstallStaticClassAccessor(TEXT("UCanvas"), &UCanvas::StaticClass);

	UGHX_canvas_material* GCanvasTileMaterial = nullptr;
	UGHX_canvas_material* GCanvasGlyphMaterial = nullptr;
	UGHX_canvas_material* GCanvasFillMaterial = nullptr;

	UGHX_canvas_material* MakeSharedMaterial(UGHX_canvas_material*& Slot)
	{
		if (!Slot)
		{
			Slot = static_cast<UGHX_canvas_material*>(UObject::ConstructObject(UGHX_canvas_material::StaticClass(), GTransientPackage));
			// The root set keeps the material alive through garbage collection, which does not see
			// the global pointer in Slot. Each slot is filled on first use and then reused.
			Slot->AddToRootSet();
		}
		return Slot;
	}

	FColor ColorOf(const FPlane& P)
	{
		return FColor(P);
	}
}

UGHX_canvas_material* UCanvas::TileMaterial()
{
	return MakeSharedMaterial(GCanvasTileMaterial);
}

UGHX_canvas_material* UCanvas::GlyphMaterial()
{
	UGHX_canvas_material* M = MakeSharedMaterial(GCanvasGlyphMaterial);
	// These settings are written again on every call because the material is shared and may have
	// been changed since the last one.
	M->RenderValueByte = 1;
	M->CanvasFlags &= ~static_cast<DWORD>(CANVASMAT_AlphaTest);
	return M;
}

UGHX_canvas_material* UCanvas::TileMaterialWithoutTexture()
{
	return MakeSharedMaterial(GCanvasFillMaterial);
}

void UCanvas::Init(UViewport* InViewport)
{
	Viewport = InViewport;
	VideoListener = nullptr;
	// An existing batcher is kept when Init runs again with another viewport; BindBatcher points
	// it at the new one before the next tile.
	if (!Batcher) Batcher = new FCanvasUtil(Viewport, Viewport ? Viewport->RenderInterface : nullptr);
}

void UCanvas::Reset()
{
	// The script event runs first, so clip and pixel sizes it sets are overwritten from the
	// viewport. Without a viewport the script's values stand.
	appProcessEvent(this, FName(TEXT("Reset")), nullptr);
	if (!Viewport) return;
	ClipWidth = static_cast<FLOAT>(Viewport->SizeX);
	ClipHeight = static_cast<FLOAT>(Viewport->SizeY);
	PixelWidth = Viewport->SizeX;
	PixelHeight = Viewport->SizeY;
}

void UCanvas::BindBatcher()
{
	// The batcher is made here if Init has not run. The viewport's render interface is passed
	// again on every draw, so the batcher follows a change of interface.
	if (!Batcher) Batcher = new FCanvasUtil(Viewport, Viewport ? Viewport->RenderInterface : nullptr);
	if (Viewport) Batcher->PrepareForTarget(Viewport, Viewport->RenderInterface);
}

void UCanvas::Flush()
{
	if (Batcher) Batcher->Flush();
}

void UCanvas::SetTileTexture(UMaterial* Material)
{
	UGHX_canvas_material* Shared = TileMaterial();
	UTexture* Texture = Cast<UTexture>(Material);
	const DWORD Clamp = (CanvasFlags & CANVAS_ClampTiles) ? static_cast<DWORD>(CANVASMAT_ClampAddress) : 0u;
	// Queued tiles refer to this one shared material, so they must be drawn before its texture or
	// clamping changes, or they would come out with the new texture. A batch that uses another
	// material is left alone.
	if ((Texture != Shared->Base || Clamp != (Shared->CanvasFlags & CANVASMAT_ClampAddress)) && Batcher && Batcher->Material == Shared)
		Batcher->Flush();
	Shared->Base = Texture;
	// Every tile starts from no depth and no alpha test, so a masked tile's
	// depth bits never carry over to the plain tiles after it.
	Shared->AlphaRef = 0;
	Shared->CanvasFlags = Clamp;
	Shared->RenderValueByte = 0;
	// With no texture, or a material that is not a UTexture, the tile keeps the plain state set
	// above and DrawStyle is not consulted.
	if (!Texture) return;
	switch (DrawStyle)
	{
	case 2: Shared->CanvasFlags |= CANVASMAT_AlphaTest; Shared->AlphaRef = 127; break;
	case 3: Shared->RenderValueByte = 2; break;
	case 4: Shared->RenderValueByte = 3; break;
	case 5: Shared->RenderValueByte = 1; break;
	default:
		// Any other style follows the texture's own flags; masked wins when a texture is both
		// masked and blended.
		if (Texture->TextureFlags & TF_AlphaMasked)
		{
			Shared->CanvasFlags |= CANVASMAT_TextureAlphaBits;
			Shared->AlphaRef = 127;
		}
		else if (Texture->TextureFlags & TF_AlphaBlended)
		{
			Shared->RenderValueByte = 1;
			Shared->CanvasFlags |= CANVASMAT_TextureAlphaBits;
		}
		break;
	}
}

void UCanvas::DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
	FLOAT Z, const FPlane& Color, const FPlane& Fog)
{
	(void)Fog;
	if (!DrawEnabled) return;
	BindBatcher();
	SetTileTexture(Material);
	FLOAT X1 = X, X2 = X + XL, Y1 = Y, Y2 = Y + YL;
	if (!GIsEditor && Viewport)
	{
		// The 640 x 480 virtual screen, scaled to the current player's view.
		const FLOAT SX = static_cast<FLOAT>(Viewport->SizeX), SY = static_cast<FLOAT>(Viewport->SizeY);
		// On a 1280 x 960 viewport, X = 100 and XL = 50 become 200 and 300. Both edges are scaled
		// from the virtual position, so tiles that touch on the virtual screen share the same
		// edge.
		X1 = X * SX / 640.0f;
		X2 = (X + XL) * SX / 640.0f;
		Y1 = Y * SY / 480.0f;
		Y2 = (Y + YL) * SY / 480.0f;
	}
	// The batcher takes end coordinates, not extents, hence U + UL and V + VL.
	Batcher->DrawTile(X1, Y1, X2, Y2, U, V, U + UL, V + VL, Z, TileMaterial(), ColorOf(Color));
}

void UCanvas::DrawQuad(UMaterial* Material, const FLOAT (&X)[4], const FLOAT (&Y)[4], FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
	FLOAT Z, const FPlane& Color)
{
	if (!DrawEnabled) return;
	BindBatcher();
	SetTileTexture(Material);
	FLOAT SX[4], SY[4];
	// The same 640 x 480 scaling as in DrawTile, applied to each corner; in the editor, or without
	// a viewport, the corners pass through unchanged.
	const FLOAT ScaleX = (!GIsEditor && Viewport) ? static_cast<FLOAT>(Viewport->SizeX) / 640.0f : 1.0f;
	const FLOAT ScaleY = (!GIsEditor && Viewport) ? static_cast<FLOAT>(Viewport->SizeY) / 480.0f : 1.0f;
	for (INT i = 0; i < 4; ++i)
	{
		SX[i] = X[i] * ScaleX;
		SY[i] = Y[i] * ScaleY;
	}
	Batcher->DrawQuad(SX, SY, U, V, U + UL, V + VL, Z, TileMaterial(), ColorOf(Color));
}

void UCanvas::DrawStretchedTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Z, const FPlane& Color, const FPlane& Fog)
{
	// The extent is read from the material, so null has to stop here, although DrawTile itself can
	// draw without a texture.
	if (!Material) return;
	DrawTile(Material, X, Y, XL, YL, 0.0f, 0.0f, static_cast<FLOAT>(Material->MaterialUSize()), static_cast<FLOAT>(Material->MaterialVSize()),
		Z, Color, Fog);
}

void UCanvas::DrawPatternTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Scale, FLOAT PatternX, FLOAT PatternY,
	FLOAT Z, const FPlane& Color, const FPlane& Fog)
{
	if (!Material) return;
	const FLOAT W = static_cast<FLOAT>(Material->MaterialUSize()), H = static_cast<FLOAT>(Material->MaterialVSize());
	// Texture coordinates come from the distance to the pattern origin, so neighbouring tiles
	// continue one pattern. Adding W and H shifts by one whole repeat: X = 10, PatternX = 30,
	// Scale = 1 and a width of 64 give U = 44 instead of -20.
	DrawTile(Material, X, Y, XL, YL, (X - PatternX) * Scale + W, (Y - PatternY) * Scale + H, XL * Scale, YL * Scale, Z, Color, Fog);
}

void UCanvas::DrawTileAtPen(UMaterial* Material, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL)
{
	if (DrawStyle != 0)
		DrawTile(Material, OriginX + PenX, OriginY + PenY, XL, YL, U, V, UL, VL, Depth, PenColor.Plane(), FPlane(0, 0, 0, 0));
	// The pen moves on whether or not the style draws.
	PenX += SpacingX + XL;
	// The line grows to its tallest tile and never shrinks here.
	if (YL > LineHeight) LineHeight = YL;
}

UBOOL UCanvas::ClipTileToRegion(FLOAT& XL, FLOAT& YL, FLOAT& U, FLOAT& V, FLOAT& UL, FLOAT& VL)
{
	// Empty tiles are turned away before XL and YL are used as divisors below.
	if (XL <= 0.0f || YL <= 0.0f) return 0;
	if (PenX < 0.0f)
	{
		// The part left of the region is cut from size and texture in proportion. PenX = -10, XL =
		// 40 and UL = 64 give D = -16, so U moves on by 16, UL becomes 48, XL becomes 30 and the
		// pen goes to 0.
		const FLOAT D = PenX / XL * UL;
		U -= D;
		UL += D;
		XL += PenX;
		PenX = 0.0f;
	}
	if (PenY < 0.0f)
	{
		// D needs the full YL, so it is worked out before YL is reduced.
		const FLOAT D = PenY * VL / YL;
		V -= D;
		VL += D;
		YL += PenY;
		PenY = 0.0f;
	}
	if (XL > ClipWidth - PenX)
	{
		// UL is scaled while XL still holds the old width. With ClipWidth 640, PenX 620 and XL 40,
		// half the tile fits: UL is halved and XL becomes 20.
		UL *= (ClipWidth - PenX) / XL;
		XL = ClipWidth - PenX;
	}
	if (YL > ClipHeight - PenY)
	{
		VL *= (ClipHeight - PenY) / YL;
		YL = ClipHeight - PenY;
	}
	return 1;
}

void UCanvas::SetRegion(INT X, INT Y, INT Width, INT Height)
{
	// The pen is relative to the origin, so a new region starts at its own top left corner.
	PenX = PenY = 0.0f;
	OriginX = static_cast<FLOAT>(X);
	OriginY = static_cast<FLOAT>(Y);
	ClipWidth = static_cast<FLOAT>(Width);
	ClipHeight = static_cast<FLOAT>(Height);
}

void UCanvas::SetDrawColor(BYTE R, BYTE G, BYTE B, BYTE A)
{
	// Alpha 0 counts as "not given" and becomes 255, so a fully transparent pen cannot be set this
	// way.
	PenColor = FColor(R, G, B, A == 0 ? 255 : A);
}

void UCanvas::VideoOpen(const TCHAR* Name, INT A, INT B, INT C, INT D)
{
	if (!Viewport || !Viewport->RenderDevice || !Name) return;
	FString Path;
	// A name with a slash, backslash or colon is used as a path as it stands; a bare name is
	// looked up in the platform's videos folder.
	if (appStrchr(Name, '\\') || appStrchr(Name, '/') || appStrchr(Name, ':'))
		Path = Name;
	else
		Path = FString::Printf(TEXT("..\\%svideos\\%s"), appGetPlatformDataFolder(), Name);
	ANSICHAR Narrow[1024];
	appNarrowInto(Narrow, 1024, *Path);
	// The old video is closed first, so a device that reports closings to the listener does so
	// before the new one opens.
	Viewport->RenderDevice->CloseVideo(this);
	Viewport->RenderDevice->OpenVideo(this, Narrow, A, B, C, D);
}

void UCanvas::VideoClose()
{
	// The state is cleared even when there is no device to close anything.
	VideoState = 0;
	if (Viewport && Viewport->RenderDevice) Viewport->RenderDevice->CloseVideo(this);
}

void UCanvas::VideoGotoFrame(INT Frame)
{
	if (Viewport && Viewport->RenderDevice) Viewport->RenderDevice->GotoVideoFrame(this, Frame);
}

void UCanvas::VideoPlay(INT X, INT Y, UBOOL Centred)
{
	if (!Viewport) return;
	if (FEngineController* C = Viewport->GetController()) C->SetVideoShown(1);
	if (Viewport->RenderDevice) Viewport->RenderDevice->PlayVideo(this, X, Y, Centred);
}

void UCanvas::VideoStop(INT Flag)
{
	if (!Viewport) return;
	// The reverse order of VideoPlay: playback stops first, then the controller is told that no
	// video is shown.
	if (Viewport->RenderDevice) Viewport->RenderDevice->StopVideo(this, Flag);
	if (FEngineController* C = Viewport->GetController()) C->SetVideoShown(0);
}

void UCanvas::Destroy()
{
	delete Batcher;
	// If the canvas is drawn on again after this, the null pointer makes BindBatcher build a new
	// batcher.
	Batcher = nullptr;
	UObject::Destroy();
}

void UCanvas::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	UObject* Font = reinterpret_cast<UObject*>(TextFont);
	Ar << Font;
}
