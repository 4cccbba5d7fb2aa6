// The ocean's shared patch geometry and the per-actor patch sets.
#include "engine/Scene/OceanPatches.h"

#include "engine/Scene/Frustum.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/GlobalTempObjects.h"
#include "core/Base/Archive.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include <cmath>

// Builds index strips for square water patches at several levels of detail and lays them out as
// rings that coarsen away from the grid's centre. One shared template holds the vertex streams and
// strips, while a patch set keeps each slot's strip and rotation along with a lasting copy of the
// chosen level and kind. A set must be built before patches are selected, because selection clears
// every slot's strip and restores the visible ones from that copy.
IMPLEMENT_CLASS(PatchTemplate)
IMPLEMENT_CLASS(UOceanPatchSet)

namespace
{
	// Single-precision 1/2880, as the sizes are turned into patch counts.
	constexpr FLOAT InvPatchSize = 0.00034722223f;

	PatchTemplate* GOceanPatchTemplate = nullptr;

	// Patches along a side for a size: always even, at most the cap.
	INT PatchesForSize(FLOAT Size)
	{
		// The half count rounds up, so the grid spans about twice the water and still covers it
		// when its centre follows the viewer to an edge. A size of 5760 gives 8639 / 2880, cut to
		// 2, hence 4 patches.
		const INT Half = appTruncToInt((Size + static_cast<FLOAT>(OCEAN_PatchSize) - 1.f) * InvPatchSize);
		return std::min(2 * Half, static_cast<INT>(OCEAN_MaxPatchesPerSide));
	}
}

void FOceanPatchDrawCallback::Draw(FRenderInterface* RI)
{
	if (RI && PrimitiveCount > 0 && VertexCount > 0) RI->DrawIndexedPrimitive(PT_TriangleStrip, 0, PrimitiveCount, 0, VertexCount - 1);
}

FOceanPatchVertexStream::FOceanPatchVertexStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
{
}

INT FOceanPatchVertexStream::VertexCount() const
{
	if (Lod < 0 || Lod >= OCEAN_Lods) return 0;
	const INT W = appOceanQuads(Lod) + 1;
	return W * W;
}

INT FOceanPatchVertexStream::GetSize()
{
	// Each vertex is two signed 16-bit numbers, the pair that CopyData writes.
	return VertexCount() * 4;
}

// Writes the range to the start of Dest, not at an offset of First. Coordinates run from -N to N
// in steps of 2, which centres the patch on zero in whole numbers even when N is odd: N = 6 gives
// -6, -4, up to 6.
void FOceanPatchVertexStream::CopyData(void* Dest, INT First, INT Count)
{
	const INT Total = VertexCount();
	if (!Dest || Total == 0) return;
	const INT N = appOceanQuads(Lod);
	const INT W = N + 1;
	First = std::max(First, 0);
	const INT End = std::min(Total, First + std::max(Count, 0));
	SWORD* Out = static_cast<SWORD*>(Dest);
	for (INT Index = First; Index < End; ++Index)
	{
		const INT Row = Index / W, Column = Index % W;
		*Out++ = static_cast<SWORD>(2 * Column - N);
		*Out++ = static_cast<SWORD>(2 * Row - N);
	}
	AdvanceRevision(Revision);
}

void FOceanPatchStrip::Begin(INT Kind, INT InLod)
{
	StripKind = Kind;
	Lod = InLod;
	Indices.Indices.Empty();
	Indices.AdvanceRevision(Indices.Revision);
}

void FOceanPatchStrip::Emit(INT Row, INT Column)
{
	// Indices are 16 bits wide and row-major, matching the order CopyData writes, so a level may
	// not exceed 65536 vertices.
	Indices.Indices.AddItem(static_cast<_WORD>(Row * (appOceanQuads(Lod) + 1) + Column));
}

void FOceanPatchStrip::Finish()
{
	// A strip of n indices makes n - 2 triangles, counting the flat ones used for turning.
	PrimitiveCount = Indices.Indices.Num() - 2;
}

// Runs left to right over one row of quads and back over the next. With N = 2 it emits 11 indices
// for 9 triangles, 8 real and one flat.
void FOceanPatchStrip::BuildFull(INT InLod)
{
	Begin(OSK_Full, InLod);
	const INT N = appOceanQuads(InLod);
	Emit(0, 0);
	for (INT B = 0; B < N; B += 2)
	{
		Emit(B + 1, 0);
		for (INT C = 1; C <= N; ++C) Emit(B, C), Emit(B + 1, C);
		if (B + 1 < N)
		{
			// One extra vertex in the same column turns the strip with a flat triangle, so no
			// restart is needed.
			Emit(B + 2, N);
			for (INT C = N - 1; C >= 0; --C) Emit(B + 1, C), Emit(B + 2, C);
		}
	}
	Finish();
}

// Row 0 keeps every vertex to meet the finer neighbour, and the rows from 2 on use every second
// one. This needs an even N.
void FOceanPatchStrip::BuildEdgeTransition(INT InLod)
{
	Begin(OSK_EdgeTransition, InLod);
	const INT N = appOceanQuads(InLod);
	for (INT C = 0; C <= N; ++C) Emit(0, C), Emit(1, C);
	// Joins the full row 1 to the halved row 2, so no vertex is left hanging between the two
	// spacings.
	for (INT C = N; C >= 2; C -= 2) Emit(2, C), Emit(1, C - 1), Emit(2, C - 2), Emit(1, C - 2);
	Emit(2, 0);
	for (INT A = 2; A < N; A += 4)
	{
		Emit(A + 2, 0);
		for (INT C = 2; C <= N; C += 2) Emit(A, C), Emit(A + 2, C);
		if (A + 2 < N)
		{
			Emit(A + 4, N);
			for (INT C = N - 2; C >= 0; C -= 2) Emit(A + 2, C), Emit(A + 4, C);
		}
	}
	Finish();
}

void FOceanPatchStrip::BuildCornerTransition(INT InLod)
{
	Begin(OSK_CornerTransition, InLod);
	const INT N = appOceanQuads(InLod);
	// The fan fills the 2 by 2 cell at the fine corner. Both edges leaving that corner then have
	// vertices at 0, 1, 2, 4 and so on, the same spacing as the sides of an edge strip, so
	// neighbours in a ring meet without cracks.
	static const INT Fan[12][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {1, 1}, {2, 2}, {1, 1}, {0, 2}, {0, 1}, {0, 2}};
	for (const auto& V : Fan) Emit(V[0], V[1]);
	for (INT C = 2; C <= N; C += 2) Emit(0, C), Emit(2, C);
	for (INT A = 2; A < N; A += 4)
	{
		Emit(A + 2, N);
		for (INT C = N - 2; C >= 0; C -= 2) Emit(A, C), Emit(A + 2, C);
		if (A + 2 < N)
		{
			Emit(A + 4, 0);
			for (INT C = 2; C <= N; C += 2) Emit(A + 2, C), Emit(A + 4, C);
		}
	}
	Finish();
}

void PatchTemplate::Build()
{
	for (INT L = 0; L < OCEAN_Lods - 1; ++L)
	{
		PatchStreams[L].Lod = L;
		Strips[L][OSK_Full].BuildFull(L);
		Strips[L][OSK_EdgeTransition].BuildEdgeTransition(L);
		Strips[L][OSK_CornerTransition].BuildCornerTransition(L);
	}
	// The coarsest level has nothing coarser to join, so it gets only the full strip, and GetStrip
	// forces that kind for it.
	PatchStreams[OCEAN_Lods - 1].Lod = OCEAN_Lods - 1;
	Strips[OCEAN_Lods - 1][OSK_Full].BuildFull(OCEAN_Lods - 1);
}

FOceanPatchStrip* PatchTemplate::GetStrip(INT Lod, INT Kind)
{
	Lod = appClamp(Lod, 0, OCEAN_Lods - 1);
	Kind = Lod == OCEAN_Lods - 1 ? static_cast<INT>(OSK_Full) : appClamp(Kind, 0, OCEAN_StripKinds - 1);
	return &Strips[Lod][Kind];
}

void PatchTemplate::Destroy()
{
	for (auto& Row : Strips)
		for (FOceanPatchStrip& Strip : Row) Strip.Indices.Indices.Empty();
	UObject::Destroy();
}

PatchTemplate* appOceanPatchTemplate()
{
	if (!GOceanPatchTemplate)
	{
		PatchTemplate* Made = ::ConstructObject<PatchTemplate>(PatchTemplate::StaticClass(), GTransientPackage);
		if (!Made) return nullptr;
		// Registration comes before the build and is what fills the global returned below, so
		// later calls reuse the same template.
		appRegisterTempObject(GOceanPatchTemplate, Made);
		Made->Build();
	}
	return GOceanPatchTemplate;
}

void UOceanPatchSet::Clear()
{
	PatchSlots.Empty();
	PatchLods.Empty();
	PatchesX = PatchesY = 0;
}

UBOOL UOceanPatchSet::Build(PatchTemplate* InTemplate, FLOAT Width, FLOAT Depth, FLOAT Height)
{
	// Size and template are recorded even when the build then fails, so a caller comparing them
	// does not retry the same bad input each frame.
	Size = FVector(Width, Depth, Height);
	Template = InTemplate;
	Clear();
	if (!InTemplate || !std::isfinite(Width) || !std::isfinite(Depth) || !(Width > 0.f) || !(Depth > 0.f)) return 0;
	PatchesX = PatchesForSize(Width);
	PatchesY = PatchesForSize(Depth);
	PatchSlots.AddZeroed(PatchesX * PatchesY);
	PatchLods.AddZeroed(PatchesX * PatchesY);
	INT Inner = 0;
	// Runs to the longer half. On an oblong grid the rings pass the short sides, and AssignPatch
	// drops what falls outside.
	for (INT Ring = 0; Ring < std::max(PatchesX / 2, PatchesY / 2); ++Ring)
	{
		// Ring 0 is full level 0, ring 1 joins level 0 to 1, ring 2 joins 1 to 2, and once the
		// coarsest level is reached the rings stay full.
		const INT Lod = std::max(std::min(Ring, static_cast<INT>(OCEAN_Lods) - 1), Inner);
		AssignRing(Ring, Lod, Inner);
		Inner = Lod;
	}
	for (INT i = 0; i < PatchSlots.Num(); ++i)
	{
		const FOceanPatchStrip* Strip = PatchSlots(i).Strip;
		// SelectVisiblePatches overwrites the slots' strips, so the choice is kept here to restore
		// them.
		if (Strip) PatchLods(i) = {Strip->StripKind, Strip->Lod};
	}
	return 1;
}

void UOceanPatchSet::AssignRing(INT Ring, INT Lod, INT InnerLod)
{
	const INT HX = PatchesX / 2, HY = PatchesY / 2;
	// With HX = 2, ring 1 has Left 0 and Right 3, and its sides run over 1 and 2. Ring 0 has no
	// sides, only its four corner patches.
	const INT Left = HX - Ring - 1, Right = HX + Ring, Bottom = HY - Ring - 1, Top = HY + Ring;
	for (INT X = HX - Ring; X < HX + Ring; ++X)
	{
		AssignPatch(X, Bottom, 1, Lod, InnerLod);
		AssignPatch(X, Top, 1, Lod, InnerLod);
	}
	for (INT Y = HY - Ring; Y < HY + Ring; ++Y)
	{
		AssignPatch(Left, Y, 0, Lod, InnerLod);
		AssignPatch(Right, Y, 0, Lod, InnerLod);
	}
	AssignPatch(Left, Bottom, 2, Lod, InnerLod);
	AssignPatch(Right, Bottom, 2, Lod, InnerLod);
	AssignPatch(Left, Top, 2, Lod, InnerLod);
	AssignPatch(Right, Top, 2, Lod, InnerLod);
}

void UOceanPatchSet::AssignPatch(INT X, INT Y, INT RingPosition, INT Lod, INT InnerLod)
{
	if (X < 0 || X >= PatchesX || Y < 0 || Y >= PatchesY) return;
	FOceanPatchSlot& S = Slot(X, Y);
	const INT DX = X - PatchesX / 2, DY = Y - PatchesY / 2;
	if (Lod == InnerLod)
	{
		S.Strip = Template->GetStrip(Lod, OSK_Full);
		S.Rotation = 0;
		return;
	}
	// The transition strip of the finer LOD turns its fine edge (row 0, or
	// the (0, 0) corner) towards the centre of the rings.
	switch (RingPosition)
	{
	case 1:
		S.Strip = Template->GetStrip(InnerLod, OSK_EdgeTransition);
		S.Rotation = DY >= 0 ? 0 : 2;
		break;
	case 0:
		S.Strip = Template->GetStrip(InnerLod, OSK_EdgeTransition);
		S.Rotation = DX < 0 ? 1 : 3;
		break;
	default:
		S.Strip = Template->GetStrip(InnerLod, OSK_CornerTransition);
		S.Rotation = DX >= 0 ? (DY >= 0 ? 0 : 3) : (DY >= 0 ? 1 : 2);
		break;
	}
}

// X0 and Y0 are inclusive, X1 and Y1 exclusive. A null strip marks a patch as not drawn; rotations
// stay as Build set them.
void UOceanPatchSet::SelectVisiblePatches(INT X0, INT Y0, INT X1, INT Y1, FLOAT OriginX, FLOAT OriginY, FLOAT OriginZ, const FFrustum& Frustum)
{
	for (INT Y = 0; Y < PatchesY; ++Y)
		for (INT X = 0; X < PatchesX; ++X)
		{
			FOceanPatchSlot& S = Slot(X, Y);
			S.Strip = nullptr;
			if (!Template || X < X0 || X >= X1 || Y < Y0 || Y >= Y1) continue;
			const FVector Min(static_cast<FLOAT>((X - PatchesX / 2) * OCEAN_PatchSize) + OriginX,
				static_cast<FLOAT>((Y - PatchesY / 2) * OCEAN_PatchSize) + OriginY, OriginZ);
			const FVector Max = Min + FVector(OCEAN_PatchSize, OCEAN_PatchSize, Size.Z);
			if (!Frustum.IntersectsBox(Min, Max)) continue;
			const FOceanPatchLod& L = PatchLods(Y * PatchesX + X);
			S.Strip = Template->GetStrip(L.Lod, L.StripKind);
		}
}

void UOceanPatchSet::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// A zero size never matches a real water's, so the owner rebuilds the set after loading.
	if (Ar.IsLoading()) Size = FVector(0, 0, 0);
}

void UOceanPatchSet::Destroy()
{
	Clear();
	UObject::Destroy();
}
