/*
 * Collects canvas tiles as triangles and draws them in one batch per run of equal material and
 * primitive type. A change of either, an explicit Flush or the destructor sends the batch out. The
 * object is itself the vertex stream handed to the render interface, so its vertices must stay
 * until the draw call is done.
 */
#include "engine/Canvas/CanvasUtil.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Client/UnViewport.h"
#include "engine/Render/Material.h"
#include "engine/Render/RenderInterface.h"

#include "core/Base/Malloc.h"

#include <cstring>

void* FCanvasUtil::operator new(SIZE_T Size)
{
	return appMalloc(Size, TEXT("FCanvasUtil"));
}

void FCanvasUtil::operator delete(void* Memory)
{
	appFree(Memory);
}

FCanvasUtil::FCanvasUtil(UViewport* Viewport, FRenderInterface* RI)
	: FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), PrimitiveType(4), Material(nullptr), PrimitiveCount(0),
	  SizeWord(1), ViewportSizeX(-1), ViewportSizeY(-1), RenderInterface(RI)
{
	// The sizes start at -1, so a real size counts as changed and the matrices get built.
	PrepareForTarget(Viewport, RI);
	if (Viewport)
	{
		// PrepareForSize returns early without a render interface; the sizes are recorded here all
		// the same.
		ViewportSizeX = Viewport->SizeX;
		ViewportSizeY = Viewport->SizeY;
	}
}

FCanvasUtil::FCanvasUtil(INT SizeX, INT SizeY, INT Word, FRenderInterface* RI)
	: FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), PrimitiveType(4), Material(nullptr), PrimitiveCount(0),
	  SizeWord(Word), ViewportSizeX(-1), ViewportSizeY(-1), RenderInterface(RI)
{
	PrepareForSize(SizeX, SizeY, RI);
	ViewportSizeX = SizeX;
	ViewportSizeY = SizeY;
}

FCanvasUtil::~FCanvasUtil()
{
	// The last batch is drawn here, so the render interface must outlive this object.
	Flush();
	Vertices.Empty();
}

void FCanvasUtil::CopyData(void* Dest, INT First, INT Count)
{
	if (First < 0 || Count <= 0 || First + Count > Vertices.Num()) return;
	std::memcpy(Dest, &Vertices(First), static_cast<size_t>(Count) * sizeof(FCanvasVertex));
}

void FCanvasUtil::GetDataPointer(void*& Out, INT First)
{
	Out = First >= 0 && First < Vertices.Num() ? &Vertices(First) : nullptr;
}

void FCanvasUtil::PrepareForTarget(UViewport* Viewport, FRenderInterface* RI)
{
	if (Viewport) PrepareForSize(Viewport->SizeX, Viewport->SizeY, RI);
}

void FCanvasUtil::PrepareForSize(INT SizeX, INT SizeY, FRenderInterface* RI)
{
	if (!RI || (SizeX == ViewportSizeX && SizeY == ViewportSizeY && RI == RenderInterface)) return;
	ViewportSizeX = SizeX;
	ViewportSizeY = SizeY;
	RenderInterface = RI;
	// A size of 0 or less becomes 1, which keeps the scale finite and the matrix invertible.
	const FLOAT X = static_cast<FLOAT>(SizeX > 0 ? SizeX : 1), Y = static_cast<FLOAT>(SizeY > 0 ? SizeY : 1);
	// Maps pixels to the range -1 to 1 with Y turned upward and a half-pixel shift. At width 640,
	// x 0.5 gives (0.5 - 320 - 0.5) * 2 / 640 = -1 and x 640.5 gives 1.
	ScreenToCanvas = FMatrix::MakeTranslation(-X * 0.5f - 0.5f, -Y * 0.5f - 0.5f, 0.0f) * FMatrix::MakeScale(2.0f / X, -2.0f / Y, 1.0f);
	CanvasToScreen = ScreenToCanvas.Inverse();
}

void FCanvasUtil::SetPrimitive(INT Type, UMaterial* InMaterial)
{
	if (Type == PrimitiveType && InMaterial == Material) return;
	Flush();
	PrimitiveType = Type;
	Material = InMaterial;
}

void FCanvasUtil::DrawTile(FLOAT StartX, FLOAT StartY, FLOAT EndX, FLOAT EndY, FLOAT StartU, FLOAT StartV, FLOAT EndU, FLOAT EndV,
	FLOAT Z, UMaterial* InMaterial, FColor Color)
{
	if (RecordTiles) TileLog.push_back({StartX, StartY, EndX, EndY, StartU, StartV, EndU, EndV, Z, InMaterial, Color});
	// The corners run round the tile from its start corner; DrawQuad relies on this order for its
	// triangles and texture corners.
	const FLOAT X[4] = {StartX, EndX, EndX, StartX}, Y[4] = {StartY, StartY, EndY, EndY};
	DrawQuad(X, Y, StartU, StartV, EndU, EndV, Z, InMaterial, Color);
}

void FCanvasUtil::DrawQuad(const FLOAT (&X)[4], const FLOAT (&Y)[4], FLOAT StartU, FLOAT StartV, FLOAT EndU, FLOAT EndV,
	FLOAT Z, UMaterial* InMaterial, FColor Color)
{
	if (PrimitiveType != 0 || InMaterial != Material)
	{
		// Flush draws with the current type and material, so it must come before they are
		// replaced.
		Flush();
		PrimitiveType = 0;
		Material = InMaterial;
	}
	// A material that reports no size would give texture coordinates that are not numbers: 1 stands in.
	INT W = InMaterial ? InMaterial->MaterialUSize() : 1, H = InMaterial ? InMaterial->MaterialVSize() : 1;
	if (W <= 0) W = 1;
	if (H <= 0) H = 1;
	// Callers give texels, the vertices need fractions: texel 32 of a 128 wide material becomes
	// 0.25.
	const FLOAT U1 = StartU / W, V1 = StartV / H, U2 = EndU / W, V2 = EndV / H;
	// Two triangles, corners 0-1-2 and 0-2-3, share a diagonal. Each quad therefore adds six
	// vertices but two primitives.
	const FCanvasVertex Quad[6] = {
		{X[0], Y[0], Z, Color, U1, V1}, {X[1], Y[1], Z, Color, U2, V1}, {X[2], Y[2], Z, Color, U2, V2},
		{X[0], Y[0], Z, Color, U1, V1}, {X[2], Y[2], Z, Color, U2, V2}, {X[3], Y[3], Z, Color, U1, V2},
	};
	for (const FCanvasVertex& V : Quad) Vertices.AddItem(V);
	PrimitiveCount += 2;
}

void FCanvasUtil::Flush()
{
	if (PrimitiveCount == 0) return;
	if (RenderInterface)
	{
		// The pushed state keeps the canvas transform and the material's settings from reaching
		// later drawing.
		RenderInterface->PushState();
		RenderInterface->SetTransform(TT_Screen, ScreenToCanvas, 1.0f, 1.0f);
		const INT First = RenderInterface->SetDynamicStream(this, nullptr, 0);
		FDrawPrimitiveCallback Callback(PrimitiveType, First, PrimitiveCount);
		if (Material && Material->IsRenderable())
		{
			Material->SetOnRenderInterface(RenderInterface, &Callback);
			++BatchesDrawn;
		}
		else
			++BatchesDropped;
		RenderInterface->PopState();
	}
	else
		++BatchesDropped;
	// The batch is emptied whether it was drawn or dropped, so tiles that could not be drawn do
	// not turn up in the next one.
	Vertices.Empty();
	PrimitiveCount = 0;
}
