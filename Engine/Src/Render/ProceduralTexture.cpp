/*
 * A texture whose pixels are drawn at run time by its Shader into a render target that it owns.
 * Tick advances the shader, and Render lets it draw or falls back to a plain clear. Drawing
 * happens inside a pass: BeginRender opens it and redirects the render interface, ClearTarget and
 * DrawTiles do nothing without it, and EndRender closes it. MakeTarget replaces the render target
 * and Destroy deletes it, so a pointer from GetRenderInterface must not be kept across either.
 */
#include "engine/Render/ProceduralTexture.h"

#include "engine/Render/AuxRenderTarget.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/ProceduralShaders.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/ScreenLine.h"

#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

#include <vector>

IMPLEMENT_CLASS(UProceduralTexture)

namespace
{
	const UBOOL InstalledProceduralTexture = appInstallStaticClassAccessor(TEXT("UProceduralTexture"), &UProceduralTexture::StaticClass);

	// The exponent of the power of two equal to Size, searched up to 2048; 12 when there is none.
	BYTE TargetLevelBits(INT Size)
	{
		for (INT E = 0; E <= 11; ++E)
			if (Size == (1 << E)) return static_cast<BYTE>(E);
		return 12;
	}

	// Tiles of more than this many pixels a side are refused: the target is at most 2048 across.
	constexpr INT MAX_TARGET_SIDE = 4096;
}

UProceduralTexture::UProceduralTexture(EInternal X) : UTexture(X)
{
	// Must be null before MakeTarget, which deletes whatever the pointer holds.
	RenderTarget = nullptr;
	MakeTarget();
}

UProceduralTexture::~UProceduralTexture()
{
	DestroyOnce();
	// Destroy deletes the target too, but leaves the pointer null, so this delete then does
	// nothing.
	delete RenderTarget;
	RenderTarget = nullptr;
}

void UProceduralTexture::StaticConstructor()
{
	RENDER_OBJECT(Shader, UProceduralShader);
	RENDER_INT(TargetHeight);
	RENDER_INT(TargetWidth);
	RENDER_COLOR(ClearColor);
}

// Runs at construction and again after loading, replacing the previous target each time. Each side
// is checked on its own: 5000 by 256 becomes 0 by 256.
void UProceduralTexture::MakeTarget()
{
	// A loaded size outside what a device target can be is taken as no size at all.
	const INT Width = TargetWidth > 0 && TargetWidth <= MAX_TARGET_SIDE ? TargetWidth : 0;
	const INT Height = TargetHeight > 0 && TargetHeight <= MAX_TARGET_SIDE ? TargetHeight : 0;
	Format = TEXFMT_RGBA8;
	USize = UClamp = Width;
	VSize = VClamp = Height;
	USizeLog2 = TargetLevelBits(Width);
	VSizeLog2 = TargetLevelBits(Height);
	delete RenderTarget;
	RenderTarget = new FAuxRenderTarget(appNextEngineCacheId(52), USize, VSize, Format);
}

void UProceduralTexture::PostLoad()
{
	// The target built by the constructor predates the loaded sizes, so it is rebuilt here, before
	// the base class does its own work on the texture.
	MakeTarget();
	UTexture::PostLoad();
}

void UProceduralTexture::Destroy()
{
	delete RenderTarget;
	RenderTarget = nullptr;
	UTexture::Destroy();
}

FDeviceBaseTexture* UProceduralTexture::GetRenderInterface()
{
	return RenderTarget;
}

UBitmapMaterial* UProceduralTexture::Get(DOUBLE Time, UViewport* Viewport, INT Extra)
{
	(void)Time;
	(void)Extra;
	appNoteProceduralTextureInUse(Viewport, this);
	return this;
}

void UProceduralTexture::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	UTexture::CollectFlaggedTextures(Textures);
	if (Shader) Shader->CollectFlaggedTextures(Textures);
}

void UProceduralTexture::CollectMaterials(TArray<UMaterial*>& Materials)
{
	UTexture::CollectMaterials(Materials);
	if (Shader) Shader->CollectMaterials(Materials);
}

INT UProceduralTexture::BeginRender(FRenderInterface* RI)
{
	// Passes do not nest. A refused call returns 0 and leaves the open pass and the saved viewport
	// size as they were.
	if (!RI || !RenderTarget || IsPassOpen()) return 0;
	INT X = 0, Y = 0;
	// Read before the target is switched, so the saved size belongs to the viewport that was
	// active until now.
	RI->GetViewport(X, Y, SavedViewportWidth, SavedViewportHeight);
	RI->SetRenderTarget(RenderTarget);
	RenderState |= PROCTEX_PassOpen;
	return 1;
}

void UProceduralTexture::EndRender(FRenderInterface* RI)
{
	(void)RI;
	// An EndRender without an open pass must not touch the counter below.
	if (!IsPassOpen()) return;
	--AnimReserved1;
	RenderState &= ~static_cast<DWORD>(PROCTEX_PassOpen);
}

void UProceduralTexture::ClearTarget(FRenderInterface* RI)
{
	if (!RI || !IsPassOpen()) return;
	RI->Clear(1, ClearColor, 0, 1.0f, 0, 0);
	// From here WantsClear returns 0, which lets a shader that adds to the picture keep what is
	// already drawn.
	RenderTarget->NeedsClear = 0;
}

INT UProceduralTexture::Tick(FLOAT Time, UObject* Context)
{
	if (Shader) Shader->Tick(Context, Time);
	return 1;
}

INT UProceduralTexture::Render(FRenderInterface* RI)
{
	// Without a shader, or when it returns 0, the target is still cleared so that it does not show
	// stale content. The result tells whether the shader handled the call.
	if (Shader && Shader->Render(RI, this)) return 1;
	BeginRender(RI);
	ClearTarget(RI);
	EndRender(RI);
	return 0;
}

UBOOL UProceduralTexture::WantsClear()
{
	return RenderTarget ? RenderTarget->NeedsClear : 0;
}

// Writes the tile and, when wrapping, a copy one whole target away for each edge it crosses. A
// tile at X -0.1 to 0.1 also appears at 0.9 to 1.1. Out needs nine entries, because a tile
// crossing all four edges yields itself, four side copies and four corner copies.
INT UProceduralTexture::WrapTile(const FScreenLine& Tile, UBOOL Wrap, FScreenLine Out[9])
{
	INT Count = 0;
	Out[Count++] = Tile;
	if (!Wrap) return 1;
	const FLOAT X0 = Tile.A[0], Y0 = Tile.A[1], X1 = Tile.B[0], Y1 = Tile.B[1];
	// The comparisons are strict, so a tile that only touches an edge or lies wholly outside gets
	// no copy.
	const UBOOL Left = X0 < 0.0f && 0.0f < X1, Right = X0 < 1.0f && 1.0f < X1;
	const UBOOL Top = Y0 < 0.0f && 0.0f < Y1, Bottom = Y0 < 1.0f && 1.0f < Y1;
	auto Shifted = [&](FLOAT DX, FLOAT DY) {
		FScreenLine C = Tile;
		C.A[0] += DX;
		C.B[0] += DX;
		C.A[1] += DY;
		C.B[1] += DY;
		Out[Count++] = C;
	};
	if (Left) Shifted(1.0f, 0.0f);
	if (Right) Shifted(-1.0f, 0.0f);
	if (Top) Shifted(0.0f, 1.0f);
	if (Bottom) Shifted(0.0f, -1.0f);
	// A tile over a corner also needs a diagonal copy, as the two side copies leave the opposite
	// corner empty. It comes to four tiles in all.
	if (Left && Top) Shifted(1.0f, 1.0f);
	if (Left && Bottom) Shifted(1.0f, -1.0f);
	if (Right && Top) Shifted(-1.0f, 1.0f);
	if (Right && Bottom) Shifted(-1.0f, -1.0f);
	return Count;
}

void UProceduralTexture::DrawTiles(FRenderInterface* RI, const FScreenLine* Tiles, INT Count, UMaterial* Source, INT BlendMode, UBOOL Wrap)
{
	if (!RI || !IsPassOpen() || !Tiles || Count < 1) return;
	std::vector<FScreenLine> Output;
	// Room for three per tile is only an estimate when wrapping; the vector grows if more copies
	// are made.
	Output.reserve(static_cast<size_t>(Count) * (Wrap ? 3 : 1));
	FScreenLine Copies[9];
	for (INT i = 0; i < Count; ++i)
	{
		const INT N = WrapTile(Tiles[i], Wrap, Copies);
		Output.insert(Output.end(), Copies, Copies + N);
	}
	// All tiles and their copies go out in one call, using the bitmap found beneath the source
	// material's modifiers.
	RI->DrawScreenLines(Output.data(), static_cast<INT>(Output.size()), Cast<UTexture>(FindBitmapUnderModifiers(Source)), BlendMode);
}
