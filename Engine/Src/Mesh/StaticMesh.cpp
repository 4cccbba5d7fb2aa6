/*
 * Loads, saves, checks and reshapes static mesh geometry. Serialize is the centre: it reads or
 * writes the vertex stream, index buffer, sections, collision data and batches in a fixed order,
 * converts old forms on the way, and empties the mesh if ValidateData refuses it. Sections are
 * ranges of a shared 16-bit index buffer, so the strip, list and optimise operations go through
 * one rebuild step that replaces indices and section ranges together or not at all. Streamed data
 * is only pointed to, in a block supplied from outside.
 */
#include "engine/Mesh/StaticMesh.h"

#include <new>

#include "engine/Mesh/StripifyIndices.h"
#include "engine/Render/Material.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Render/RenderInterface.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/PlatformTables.h"

#include <cstring>
#include <unordered_map>
#include <vector>

IMPLEMENT_CLASS(UStaticMesh)

namespace
{
	// The constant exists for its initialiser, which installs the class accessor during static
	// initialisation.
	const UBOOL InstalledStaticMesh = appInstallStaticClassAccessor(TEXT("UStaticMesh"), &UStaticMesh::StaticClass);

	// Stored-form versions at which fields joined the mesh.
	enum
	{
		VER_SM_VERTEX_DATA = 26,
		VER_SM_BOX_MOVED = 52,
		VER_SM_PACKED_VERTEX = 57,
		VER_SM_COLORS_APART = 73,
		VER_SM_OPTIMISED = 80,
		VER_SM_BATCHES = 121,
	};

	// Reads or writes an array element by element, checking a loaded count against the bytes left.
	template <typename T, typename F> void SerializeEach(FArchive& Ar, TArray<T>& A, INT MinBytes, F Element)
	{
		// MinBytes is the least an element can take in the archive, so an absurd count is turned
		// down before memory is reserved for it. The array is then left empty.
		if (Ar.IsLoading())
		{
			INT Count = 0;
			Ar << AR_INDEX(Count);
			A.Empty();
			if (!Ar.CheckLoadCount(Count, MinBytes, sizeof(T))) return;
			A.Empty(Count);
			// Every element is a real, empty one before it is read: a read that
			// stops early leaves no garbage pointer or array behind.
			A.AddZeroed(Count);
			for (INT i = 0; i < Count; ++i) new (&A(i)) T();
			// Stops at the first error; the elements after it stay in their freshly constructed
			// state.
			for (INT i = 0; i < Count && !Ar.IsError(); ++i) Element(A(i));
			return;
		}
		INT Count = A.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < A.Num(); ++i) Element(A(i));
	}

	void SerializeVertex(FArchive& Ar, FStaticMeshVertex& V, INT Version)
	{
		// Anything but a load uses the packed form whatever the version, so old vertices are
		// converted once, on reading.
		if (Version >= VER_SM_PACKED_VERTEX || !Ar.IsLoading())
		{
			// 28 bytes: 12 for the position, 4 for the two coordinates and 12 for the three packed
			// vectors.
			Ar << V.Position << V.U << V.V << V.TangentX << V.TangentY << V.TangentZ;
			return;
		}
		FVector Normal, TanX, TanY;
		FLOAT U = 0, W = 0;
		// The older form takes 56 bytes: four vectors of 12 and two floats. Its order differs too,
		// with the normal ahead of the coordinates.
		Ar << V.Position << Normal << U << W << TanX << TanY;
		V.TangentZ = appPackUnitVector(Normal);
		V.U = appPackTexCoord(U);
		V.V = appPackTexCoord(W);
		V.TangentX = appPackUnitVector(TanX);
		// The second tangent is stored reversed in the packed form, so it is turned while
		// converting.
		V.TangentY = appPackUnitVector(TanY * -1.0f);
	}

	void SerializeSections(FArchive& Ar, TArray<FStaticMeshSection>& Sections, INT Version)
	{
		SerializeEach(Ar, Sections, 19, [&](FStaticMeshSection& S) {
			// Older files lack this field; a section loaded from them keeps the value it was
			// constructed with.
			if (Version >= VER_SM_BATCHES) Ar << S.Batchable;
			Ar << S.IsStrip << S.FirstIndex << S.MinVertexIndex << S.MaxVertexIndex << S.NumTriangles << S.NumPrimitives << S.SectionFlags;
			Ar << S.Material;
		});
	}

	void SerializeWords(FArchive& Ar, TArray<_WORD>& Words)
	{
		SerializeEach(Ar, Words, 2, [&](_WORD& W) { Ar << W; });
	}

	void SerializeInts(FArchive& Ar, TArray<INT>& Ints)
	{
		SerializeEach(Ar, Ints, 4, [&](INT& I) { Ar << I; });
	}

	// Logs the reason and returns 0, so a check can report and fail in one return statement.
	UBOOL RefuseMesh(const UStaticMesh* Mesh, const TCHAR* What)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Static mesh %s: %s"), Mesh->GetName(), What);
		return 0;
	}
}

// --- Packed forms --------------------------------------------------------------------------

DWORD appPackUnitVector(const FVector& V)
{
	// -1 gives 0, 0 gives 128 and 1 gives 255, with X in the highest of the three bytes. Values
	// outside -1..1 wrap through the mask.
	auto Byte = [](FLOAT C) { return static_cast<DWORD>(appTruncToInt(static_cast<DOUBLE>(C) * 127.5 + 128.0) & 0xFF); };
	return (Byte(V.X) << 16) | (Byte(V.Y) << 8) | Byte(V.Z);
}

FVector appUnpackUnitVector(DWORD Packed)
{
	// Undoes the packing only approximately: 128 returns exactly 0, but 255 returns about 0.996
	// and 0 about -1.004, so the result is not quite of unit length.
	auto Comp = [](DWORD B) { return (static_cast<FLOAT>(B & 0xFF) - 128.0f) / 127.5f; };
	return FVector(Comp(Packed >> 16), Comp(Packed >> 8), Comp(Packed));
}

SWORD appPackTexCoord(FLOAT UV)
{
	// Fixed point in steps of 1/2048: 0.25 becomes 512. Coordinates from 16 upwards are held at
	// 32767, since the bare cast would wrap to negative values.
	const INT V = appTruncToInt(static_cast<DOUBLE>(UV) * 2048.0);
	return static_cast<SWORD>(V < -32768 ? -32768 : V > 32767 ? 32767 : V);
}

// --- Vertex stream ---------------------------------------------------------------------------

FStaticMeshVertexStream::FStaticMeshVertexStream() : FDeviceVertexStream(appNextMeshCacheId(CACHE_ColorStream))
{
}

// Keeps the pointer without copying, so the block must outlive its use here. A vertex takes 28
// bytes and a partial one is not counted: 100 bytes make three.
void FStaticMeshVertexStream::SetStreamedData(void* Data, INT Bytes)
{
	StreamedData = Data;
	StreamedBytes = Bytes;
	StreamedCount = Bytes / 28;
}

void FStaticMeshVertexStream::CopyData(void* Dest, INT First, INT Count)
{
	if (First < 0 || Count <= 0 || First >= Vertices.Num()) return;
	// Compared by subtraction, because First + Count could overflow for a large request.
	if (Count > Vertices.Num() - First) Count = Vertices.Num() - First;
	std::memcpy(Dest, &Vertices(First), static_cast<SIZE_T>(Count) * 28);
}

void FStaticMeshVertexStream::GetDataPointer(void*& Out, INT First)
{
	Out = Vertices.IsValidIndex(First) ? &Vertices(First) : nullptr;
}

// --- The mesh -------------------------------------------------------------------------------------

UStaticMesh::UStaticMesh(EInternal X) : UPrimitive(X)
{
	// Must start as null: Serialize creates a stream only when there is none, and the destructor
	// deletes whatever is here.
	ColorStream = nullptr;
	StreamedData = nullptr;
	Resident = 1;
	Streamable = 1;
	ExportWordA = 8426;
	ExportWordB = 3265.25f;
	ExportWordC = 1;
}

UStaticMesh::~UStaticMesh()
{
	// Destroy deletes the colour stream as well. Setting the pointer to null after each delete is
	// what lets both places run.
	DestroyOnce();
	delete ColorStream;
	ColorStream = nullptr;
}

void UStaticMesh::Destroy()
{
	delete ColorStream;
	ColorStream = nullptr;
	UPrimitive::Destroy();
}

void UStaticMesh::PostLoad()
{
	UPrimitive::PostLoad();
	SetFlags(0x20000000);
}

void UStaticMesh::OnPropertiesChanged()
{
	// A property change may swap materials, so the flags drawn from them are worked out again.
	NoteModified();
	ComputeMaterialFlags();
}

void UStaticMesh::ComputeMaterialFlags()
{
	// The flags are gathered from nothing each time, so a pass whose last material has gone is
	// dropped.
	HasOpaqueSections = HasTranslucentSections = HasPass11Sections = 0;
	for (INT i = 0; i < Materials.Num(); ++i)
	{
		UMaterial* M = Materials(i).Material;
		// An empty material slot counts as opaque.
		if (!M)
		{
			HasOpaqueSections = 1;
			continue;
		}
		// Translucent: the second pass; opaque: the first; pass 11: render mode 11.
		if (M->RenderFlag4()) HasTranslucentSections = 1;
		// The tests are independent, so one material can put the mesh in more than one pass.
		if (M->RenderFlag5()) HasOpaqueSections = 1;
		if (M->RenderFlag6()) HasPass11Sections = 1;
	}
}

void UStaticMesh::NotifyMaterials(INT Value)
{
	// A material used by several sections is notified once for each of them.
	for (INT i = 0; i < Materials.Num(); ++i)
		if (UMaterial* M = Materials(i).Material) M->NotifyState(Value);
}

void UStaticMesh::Serialize(FArchive& Ar)
{
	// The order of the steps below is the stored format itself: moving one changes what every
	// later read finds.
	const INT Version = Ar.LicenseeVer();
	// Saving advances the revision, wrapping instead of overflowing, except when a game is being
	// saved.
	if (Ar.IsSaving() && !GIsSaveGame) Revision = appWrapAdd(Revision, 1);
	UPrimitive::Serialize(Ar);

	if (GIsSaveGame) Ar << VertexStream.CacheId;
	if (Ar.IsLoading() && Version < VER_SM_VERTEX_DATA)
	{
		// Such files store only the count.
		INT Count = 0;
		Ar << AR_INDEX(Count);
		VertexStream.Vertices.Empty();
	}
	else
		SerializeEach(Ar, VertexStream.Vertices, Version >= VER_SM_PACKED_VERTEX ? 28 : 56,
			[&](FStaticMeshVertex& V) { SerializeVertex(Ar, V, Version); });
	VertexStream.StreamedCount = VertexStream.Vertices.Num();
	Ar << VertexStream.Revision;

	// The second console draws strips: its meshes are saved stripped and unstripped on load.
	const UBOOL Strips = GPlatform == PLATFORM_ConsoleB && !(GetOuter() && appStricmp(GetOuter()->GetName(), TEXT("NavMesh")) == 0);
	TArray<FStaticMeshSection> Stripped;
	if (Ar.IsSaving() && Strips)
	{
		// Strips are made in a copy, so saving leaves the live mesh with its indices and sections
		// unchanged.
		FRawIndexBuffer Copy;
		Copy.CacheId = IndexBuffer.CacheId;
		Copy.Indices = IndexBuffer.Indices;
		Copy.Revision = IndexBuffer.Revision;
		TArray<FStaticMeshSection*> Pointers;
		for (INT i = 0; i < Materials.Num(); ++i)
		{
			FStaticMeshSection& S = Stripped(Stripped.AddItem(Materials(i)));
			S.Batchable = 0;
		}
		// Pointers are taken in a second loop, once the array has stopped growing; adding an
		// element may move the earlier ones.
		for (INT i = 0; i < Stripped.Num(); ++i) Pointers.AddItem(&Stripped(i));
		StripifySections(Copy, Pointers);
		Ar << Copy;
	}
	else
		Ar << IndexBuffer;
	{
		// Line indices are never kept at run time.
		FRawIndexBuffer Lines;
		// Still read to move past them in the file; a save writes an empty buffer in their place.
		Ar << Lines;
	}
	Ar << ExportWordA;
	Ar << HasVertexColors;
	if (HasVertexColors)
	{
		if (Ar.IsLoading() && !ColorStream) ColorStream = new FRawColorStream;
		if (ColorStream) ColorStream->Serialize(Ar, 0);
	}
	// The sections must match the indices written above: stripped with stripped, otherwise the
	// live ones.
	SerializeSections(Ar, Ar.IsSaving() && Strips ? Stripped : Materials, Version);
	Ar << ExportWordB;
	// This has to wait for the sections, whose ranges tell where each strip lies in the index
	// buffer.
	if (Ar.IsLoading() && Strips && !Ar.IsError())
	{
		TArray<FStaticMeshSection*> Pointers;
		for (INT i = 0; i < Materials.Num(); ++i) Pointers.AddItem(&Materials(i));
		UnstripSections(IndexBuffer, Pointers);
	}
	if (Ar.IsLoading() && Version < VER_SM_BOX_MOVED) Ar << BoundingBox;
	// Needs the sections just serialised, since the materials are held there.
	ComputeMaterialFlags();

	SerializeEach(Ar, LegacyCollisionTriangles, 2, [&](FStaticMeshLegacyCollision& L) {
		// The index count decides what follows: bounds if there are indices, four words if there
		// are none.
		SerializeWords(Ar, L.Indices);
		if (L.Indices.Num()) Ar << L.Bounds;
		else Ar << L.Words[0] << L.Words[1] << L.Words[2] << L.Words[3];
	});
	SerializeEach(Ar, CollisionVertices, 12, [&](FVector& V) { Ar << V; });
	SerializeEach(Ar, CollisionMaterials, 1, [&](UMaterial*& M) { Ar << M; });
	Ar << CollisionTriangleData;
	Ar << CollisionFlags;
	SerializeEach(Ar, CollisionNodes, 2, [&](FStaticMeshCollisionNode& N) {
		SerializeWords(Ar, N.Children);
		Ar << N.Bounds;
	});
	Ar << ExportWordC;

	// The source triangles: a lazy array that this program never keeps.
	if (Ar.IsSaving())
	{
		// The end position is not known yet, so a zero is written, then the empty array, and then
		// the real position goes back over the zero. With the placeholder at 1000 and a one-byte
		// count, 1005 is stored there. The last seek returns to the end so that writing continues
		// after the array.
		const INT Placeholder = Ar.Tell();
		INT EndPos = 0, Count = 0;
		Ar << EndPos << AR_INDEX(Count);
		EndPos = Ar.Tell();
		Ar.Seek(Placeholder);
		Ar << EndPos;
		Ar.Seek(EndPos);
	}
	else if (Ar.IsLoading())
	{
		INT EndPos = 0;
		Ar << EndPos;
		const INT Total = Ar.TotalSize();
		// Skips the triangles by jumping to their end. A position behind the current one would
		// read data twice, and one past the end is an error too; a negative total means the size
		// is unknown and is not tested.
		if (EndPos < Ar.Tell() || (Total >= 0 && EndPos > Total)) Ar.SetError();
		else Ar.Seek(EndPos);
	}
	else
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
	}
	Ar << SourceWord;
	// Keeps the place of a stored value that is not used: loaded and forgotten, saved as zero.
	DWORD Dropped = 0;
	Ar << Dropped;
	if (Ar.IsLoading()) LineCount = LineIndexBuffer.Indices.Num() / 2;
	// Comes after colours, indices and sections are loaded, as the weld changes all of them, and
	// before the validation, which then checks the welded result.
	if (Ar.IsLoading() && Version < VER_SM_COLORS_APART && !Ar.IsError()) WeldVertices();
	if (Version >= VER_SM_OPTIMISED) Ar << SectionsOptimised;
	if (BatchedSections.Num()) BatchedSections(0).Material = nullptr;
	if (Version >= VER_SM_BATCHES)
	{
		Ar << BatchesBuilt;
		SerializeSections(Ar, BatchedSections, Version);
		Ar << BatchedIndexBuffer;
		SerializeInts(Ar, SectionBatchMap);
		SerializeInts(Ar, BatchSourceSections);
	}

	// Checked last, when every array that refers to another is there.
	if (Ar.IsLoading() && (Ar.IsError() || !ValidateData()))
	{
		Ar.SetError();
		// A refused mesh keeps nothing that a draw or a query could follow out of range.
		Materials.Empty();
		BatchedSections.Empty();
		IndexBuffer.Indices.Empty();
		BatchedIndexBuffer.Indices.Empty();
		VertexStream.Vertices.Empty();
		VertexStream.StreamedCount = 0;
		CollisionTriangleData.Empty();
		CollisionNodes.Empty();
		CollisionVertices.Empty();
		CollisionMaterials.Empty();
		SectionBatchMap.Empty();
		BatchSourceSections.Empty();
	}
}

INT UStaticMesh::GetCollisionTriangleCount() const
{
	// A triangle takes 4 bytes when bit 0 of the flags is set and 8 otherwise: 40 bytes hold ten
	// or five. The division drops a partial triangle, which is why ValidateData tests the
	// remainder itself.
	return CollisionTriangleData.Num() / ((CollisionFlags & 1) ? 4 : 8);
}

FStaticMeshCollisionTriangle UStaticMesh::GetCollisionTriangle(INT i) const
{
	// i must lie in 0 to GetCollisionTriangleCount() - 1; it is not checked here. Both forms hold
	// three vertex numbers and a material, in bytes or in words.
	FStaticMeshCollisionTriangle T;
	if (CollisionFlags & 1)
	{
		const BYTE* B = &CollisionTriangleData(i * 4);
		T = { {B[0], B[1], B[2]}, B[3] };
	}
	else
	{
		_WORD W[4];
		// Copied instead of cast, because the byte array need not be aligned for words.
		std::memcpy(W, &CollisionTriangleData(i * 8), 8);
		T = { {W[0], W[1], W[2]}, W[3] };
	}
	return T;
}

UBOOL UStaticMesh::ValidateData() const
{
	const INT VertexCount = VertexStream.Vertices.Num();
	for (INT i = 0; i < IndexBuffer.Indices.Num(); ++i)
		if (IndexBuffer.Indices(i) >= VertexCount) return RefuseMesh(this, TEXT("an index names a vertex it does not have"));
	for (const TArray<FStaticMeshSection>* List : {&Materials, &BatchedSections})
	{
		// Each list of sections has its own index buffer, while both buffers name vertices of the
		// one stream.
		const FRawIndexBuffer& Buffer = List == &Materials ? IndexBuffer : BatchedIndexBuffer;
		for (INT i = 0; i < List->Num(); ++i)
		{
			const FStaticMeshSection& S = (*List)(i);
			if (S.FirstIndex + S.IndexCount() > Buffer.Indices.Num()) return RefuseMesh(this, TEXT("a section runs past its indices"));
		}
	}
	for (INT i = 0; i < BatchedIndexBuffer.Indices.Num(); ++i)
		if (BatchedIndexBuffer.Indices(i) >= VertexCount) return RefuseMesh(this, TEXT("a batched index names a vertex it does not have"));
	for (INT i = 0; i < SectionBatchMap.Num(); ++i)
		if (!Materials.IsValidIndex(SectionBatchMap(i))) return RefuseMesh(this, TEXT("the batch map names a missing section"));
	// -1 is allowed here and means no source section, unlike in the map above.
	for (INT i = 0; i < BatchSourceSections.Num(); ++i)
		if (BatchSourceSections(i) != -1 && !Materials.IsValidIndex(BatchSourceSections(i)))
			return RefuseMesh(this, TEXT("a batched section names a missing section"));

	// Must come before the count is taken, since GetCollisionTriangle relies on whole triangles.
	if (CollisionTriangleData.Num() % ((CollisionFlags & 1) ? 4 : 8)) return RefuseMesh(this, TEXT("collision triangles cut short"));
	const INT Triangles = GetCollisionTriangleCount();
	for (INT i = 0; i < Triangles; ++i)
	{
		const FStaticMeshCollisionTriangle T = GetCollisionTriangle(i);
		for (INT v = 0; v < 3; ++v)
			if (T.Vertex[v] >= CollisionVertices.Num()) return RefuseMesh(this, TEXT("a collision triangle names a missing vertex"));
		// A mesh without collision materials may carry any material number; once there are some,
		// the number must name one.
		if (T.Material >= CollisionMaterials.Num() && CollisionMaterials.Num()) return RefuseMesh(this, TEXT("a collision triangle names a missing material"));
	}
	for (INT n = 0; n < CollisionNodes.Num(); ++n)
		for (INT c = 0; c < CollisionNodes(n).Children.Num(); ++c)
		{
			// The high bit marks a node and the low 15 bits are its number; otherwise the value is
			// a triangle. 0x8003 is node 3, accepted only from nodes 0 to 2, while 0x0003 is
			// triangle 3.
			const _WORD Child = CollisionNodes(n).Children(c);
			// A child node must come after its parent, so the tree cannot loop.
			if ((Child & 0x8000) ? ((Child & 0x7FFF) >= CollisionNodes.Num() || (Child & 0x7FFF) <= n) : Child >= Triangles)
				return RefuseMesh(this, TEXT("a collision node names a missing child"));
		}
	return 1;
}

// --- Streaming -------------------------------------------------------------------------------------

void UStaticMesh::SetStreamedData(void* Block, INT BlockBytes)
{
	// The block starts with two 4-byte sizes, followed by the vertex bytes and then the colour
	// bytes. Sizes 280 and 40 need a block of 328 bytes, with ten vertices at offset 8 and the
	// colours at 288.
	DWORD Counts[2] = {0, 0};
	if (Block && BlockBytes >= 8) std::memcpy(Counts, Block, 8);
	// The counts come from the stream file: a block they do not fit is taken as none.
	const UBOOL Fits = Block && BlockBytes >= 8 && static_cast<QWORD>(Counts[0]) + Counts[1] <= static_cast<QWORD>(BlockBytes - 8)
		&& Counts[0] <= 0x7FFFFFFFu && Counts[1] <= 0x7FFFFFFFu;
	StreamedData = Fits ? Block : nullptr;
	BYTE* Bytes = static_cast<BYTE*>(StreamedData);
	// An empty part gets a null pointer and size zero, not an address at the end of the block.
	VertexStream.SetStreamedData(Fits && Counts[0] ? Bytes + 8 : nullptr, Fits ? static_cast<INT>(Counts[0]) : 0);
	if (ColorStream)
	{
		ColorStream->ExternalData = Fits && Counts[1] ? Bytes + 8 + Counts[0] : nullptr;
		ColorStream->ExternalSize = Fits ? Counts[1] : 0;
	}
}

void UStaticMesh::ReleaseStreamedData(FRenderInterface* RI)
{
	// The render interface may be absent: the mesh is then only marked as not resident.
	if (RI)
	{
		RI->InvalidateCachedResource(VertexStream.CacheId);
		if (ColorStream) RI->InvalidateCachedResource(ColorStream->CacheId);
	}
	Resident = 0;
}

// --- Sections as strips and lists -----------------------------------------------------------------

namespace
{
	// The strip's triangles (odd ones turned to keep their winding), degenerate ones dropped.
	INT AppendStripTriangles(TArray<_WORD>& Out, const _WORD* Strip, INT Length)
	{
		INT Triangles = 0;
		for (INT k = 0; k + 2 < Length; ++k)
		{
			// Every second triangle of a strip runs the other way, so its first two indices are
			// swapped. The strip 5, 6, 7, 8 gives (5, 6, 7) and (7, 6, 8).
			const _WORD A = (k & 1) ? Strip[k + 1] : Strip[k], B = (k & 1) ? Strip[k] : Strip[k + 1], C = Strip[k + 2];
			// Triangles with a repeated index cover no area, and leaving them out makes the
			// returned count smaller than Length - 2.
			if (A == B || B == C || A == C) continue;
			Out.AddItem(A);
			Out.AddItem(B);
			Out.AddItem(C);
			++Triangles;
		}
		return Triangles;
	}

	// The part of [First, First + Count) that the buffer holds.
	INT HeldCount(const FRawIndexBuffer& Buffer, INT First, INT Count)
	{
		// With 10 indices held, a range of 6 from 8 counts as 2; a start past the end counts as 0.
		const INT Left = Buffer.Indices.Num() - First;
		return Left <= 0 || Count <= 0 ? 0 : Count < Left ? Count : Left;
	}

	void ReplaceIndices(FRawIndexBuffer& Buffer, const TArray<_WORD>& Indices)
	{
		Buffer.Indices.Empty(Indices.Num());
		Buffer.Indices = Indices;
	}
}

namespace
{
	// Builds the new index list section by section (each section's first
	// index becomes its place in it), then replaces the buffer's indices.
	// A section that would start past the 16-bit first index cannot be
	// described: then the buffer and every section stay as they were.
	template <typename F> UBOOL RebuildSections(FRawIndexBuffer& Buffer, const TArray<FStaticMeshSection*>& Sections, F Section)
	{
		// The callback changes the sections as it goes, so undoing needs copies of them all.
		TArray<FStaticMeshSection> Before;
		for (INT i = 0; i < Sections.Num(); ++i) Before.AddItem(*Sections(i));
		TArray<_WORD> Out;
		for (INT i = 0; i < Sections.Num(); ++i)
		{
			FStaticMeshSection& S = *Sections(i);
			const INT Begin = Out.Num();
			// Runs before FirstIndex is set, because the callback still finds the section's old
			// indices through it.
			Section(S, Out);
			// A start of 65535 still fits; 65536 does not, and all sections are put back.
			if (Begin > 0xFFFF)
			{
				for (INT k = 0; k < Sections.Num(); ++k) *Sections(k) = Before(k);
				return 0;
			}
			S.FirstIndex = static_cast<_WORD>(Begin);
		}
		// Replaced only after the loop: every callback reads from the old indices.
		ReplaceIndices(Buffer, Out);
		return 1;
	}

	// The optimiser's strip of a list of Triangles triangles from First (none for no triangle).
	INT StripOf(const FRawIndexBuffer& Buffer, INT First, INT Triangles, _WORD*& Strip)
	{
		INT Length = 0;
		Strip = nullptr;
		// Rounded down to whole triangles: if 3 are asked for and 7 indices are held, 2 are used.
		// The caller frees the returned strip with appFree.
		const INT Held = HeldCount(Buffer, First, Triangles * 3) / 3;
		if (Held > 0) StripifyIndices(Held, &Buffer.Indices(First), &Length, &Strip, 0);
		return Strip ? Length : 0;
	}

	// Copies the whole primitives of the section that the buffer holds; a stored
	// range that runs past the buffer leaves the section counting only those.
	void CopySection(const FRawIndexBuffer& Buffer, FStaticMeshSection& S, TArray<_WORD>& Out)
	{
		// A strip of n primitives has n + 2 indices, a list 3n. A strip of 10 with 7 indices held
		// is cut to 5 primitives, and a list of 10 with 8 held to 2.
		const INT Held = HeldCount(Buffer, S.FirstIndex, S.IsStrip ? S.NumPrimitives + 2 : S.NumPrimitives * 3);
		const INT Primitives = S.IsStrip ? (Held >= 3 ? Held - 2 : 0) : Held / 3;
		const INT Count = Primitives == 0 ? 0 : (S.IsStrip ? Primitives + 2 : Primitives * 3);
		for (INT k = 0; k < Count; ++k) Out.AddItem(Buffer.Indices(S.FirstIndex + k));
		S.NumPrimitives = static_cast<_WORD>(Primitives);
	}
}

void UStaticMesh::StripifySections(FRawIndexBuffer& Buffer, const TArray<FStaticMeshSection*>& Sections)
{
	// Sections that are strips already are copied as they stand. The buffer's revision is not
	// advanced here.
	RebuildSections(Buffer, Sections, [&](FStaticMeshSection& S, TArray<_WORD>& Out) {
		if (S.IsStrip)
		{
			CopySection(Buffer, S, Out);
			return;
		}
		// A section with no whole triangle in the buffer becomes an empty strip.
		const INT Triangles = HeldCount(Buffer, S.FirstIndex, S.NumPrimitives * 3) / 3;
		INT Length = 0;
		_WORD* Strip = nullptr;
		if (Triangles > 0) StripifyIndices(Triangles, &Buffer.Indices(S.FirstIndex), &Length, &Strip, 0);
		for (INT k = 0; k < Length; ++k) Out.AddItem(Strip[k]);
		if (Strip) appFree(Strip);
		S.IsStrip = 1;
		// Counts every step of the strip, including those with repeated indices that
		// UnstripSections would drop.
		S.NumPrimitives = static_cast<_WORD>(Length >= 2 ? Length - 2 : 0);
	});
}

void UStaticMesh::UnstripSections(FRawIndexBuffer& Buffer, const TArray<FStaticMeshSection*>& Sections)
{
	RebuildSections(Buffer, Sections, [&](FStaticMeshSection& S, TArray<_WORD>& Out) {
		if (!S.IsStrip)
		{
			CopySection(Buffer, S, Out);
			return;
		}
		// Taken before the two fields below are overwritten, since it depends on the strip's
		// primitive count.
		const INT Count = HeldCount(Buffer, S.FirstIndex, S.NumPrimitives + 2);
		S.IsStrip = 0;
		S.NumPrimitives = static_cast<_WORD>(Count ? AppendStripTriangles(Out, &Buffer.Indices(S.FirstIndex), Count) : 0);
	});
}

INT FRawIndexBuffer::Stripify()
{
	_WORD* Strip = nullptr;
	// The strip is memory of its own, so the indices can be emptied before it is copied back. Up
	// to two indices that complete no triangle are ignored.
	const INT Length = StripOf(*this, 0, Indices.Num() / 3, Strip);
	// A buffer without a whole triangle becomes an empty strip.
	Indices.Empty();
	for (INT k = 0; k < Length; ++k) Indices.AddItem(Strip[k]);
	if (Strip) appFree(Strip);
	AdvanceRevision(Revision);
	return Length >= 2 ? Length - 2 : 0;
}

UBOOL FRawIndexBuffer::OptimizeSections(UStaticMesh* Mesh)
{
	if (!Mesh) return 0;
	TArray<FStaticMeshSection*> Sections;
	for (INT i = 0; i < Mesh->Materials.Num(); ++i) Sections.AddItem(&Mesh->Materials(i));
	// A mode of -1 keeps the optimised strips. Any other value turns them back into lists, which
	// then follow the strips' triangle order.
	const UBOOL Strips = Mesh->StripMode == -1;
	const UBOOL Done = RebuildSections(*this, Sections, [&](FStaticMeshSection& S, TArray<_WORD>& Out) {
		_WORD* Strip = nullptr;
		INT Length = 0;
		if (S.IsStrip)
		{
			// A strip section is optimised from its own triangles, not read as a list.
			FRawIndexBuffer Triangles;
			const INT Held = HeldCount(*this, S.FirstIndex, S.NumPrimitives + 2);
			// The optimiser takes triangle lists, so a strip is first expanded into a buffer of
			// its own.
			const INT Count = Held ? AppendStripTriangles(Triangles.Indices, &Indices(S.FirstIndex), Held) : 0;
			Length = StripOf(Triangles, 0, Count, Strip);
		}
		else
			Length = StripOf(*this, S.FirstIndex, S.NumPrimitives, Strip);
		if (Strips)
		{
			S.IsStrip = 1;
			for (INT k = 0; k < Length; ++k) Out.AddItem(Strip[k]);
			S.NumPrimitives = static_cast<_WORD>(Length >= 2 ? Length - 2 : 0);
		}
		else
		{
			S.IsStrip = 0;
			S.NumPrimitives = static_cast<_WORD>(Length ? AppendStripTriangles(Out, Strip, Length) : 0);
		}
		if (Strip) appFree(Strip);
	});
	// A rebuild that was given up changed nothing, so the revision stays too.
	if (Done) AdvanceRevision(Revision);
	return Done;
}

TArray<FStaticMeshEdge> UStaticMesh::BuildEdgeList(const _WORD* Indices, INT Count)
{
	// Triangles (0, 1, 2) and (2, 1, 3) give five edges. The second runs from 2 to 1, the reverse
	// of the first's edge 1 to 2, and so becomes that edge's second face; the other four keep -1
	// there.
	TArray<FStaticMeshEdge> Edges;
	std::unordered_map<DWORD, INT> ByVertices;
	for (INT t = 0; t + 2 < Count; t += 3)
		for (INT e = 0; e < 3; ++e)
		{
			const INT A = Indices[t + e], B = Indices[t + (e + 1) % 3];
			// Neighbours with matching winding run along a shared edge in opposite directions,
			// hence the lookup with the vertices exchanged.
			const auto Reverse = ByVertices.find((static_cast<DWORD>(B) << 16) | static_cast<DWORD>(A));
			if (Reverse != ByVertices.end())
			{
				Edges(Reverse->second).Faces[1] = t / 3;
				continue;
			}
			const INT Index = Edges.AddItem(FStaticMeshEdge{{A, B}, {t / 3, -1}});
			// An edge met again in the same direction gets its own entry in the list, but emplace
			// keeps the first one as the match for reversed edges.
			ByVertices.emplace((static_cast<DWORD>(A) << 16) | static_cast<DWORD>(B), Index);
		}
	return Edges;
}

// --- Weld of old files -----------------------------------------------------------------------------

namespace
{
	UBOOL Near(DWORD A, DWORD B, DWORD Mask)
	{
		// Differences up to 3 match, in either direction and across the wrap: bytes 254 and 1 are
		// 3 apart.
		return ((A - B) & Mask) < 4 || ((B - A) & Mask) < 4;
	}
	UBOOL NearPacked(DWORD A, DWORD B)
	{
		// Compared byte by byte, so a carry from one component cannot hide or fake a difference in
		// the next.
		for (INT Shift = 0; Shift < 32; Shift += 8)
			if (!Near(A >> Shift, B >> Shift, 0xFF)) return 0;
		return 1;
	}
	UBOOL WeldMatch(const FStaticMeshVertex& A, const FStaticMeshVertex& B)
	{
		// Positions must be equal, not merely near; only the packed fields have a tolerance.
		return A.Position == B.Position && Near(static_cast<_WORD>(A.U), static_cast<_WORD>(B.U), 0xFFFF)
			&& Near(static_cast<_WORD>(A.V), static_cast<_WORD>(B.V), 0xFFFF) && NearPacked(A.TangentX, B.TangentX)
			&& NearPacked(A.TangentY, B.TangentY) && NearPacked(A.TangentZ, B.TangentZ);
	}
	// Equal positions share a bucket (both zeros alike), so a match is looked for only among them.
	struct FPositionKey
	{
		size_t operator()(const FVector& V) const
		{
			DWORD Bits[3];
			// -0 and 0 compare equal but differ in their bits, so both are hashed as 0; equal keys
			// must have equal hashes.
			const FLOAT C[3] = {V.X == 0.0f ? 0.0f : V.X, V.Y == 0.0f ? 0.0f : V.Y, V.Z == 0.0f ? 0.0f : V.Z};
			std::memcpy(Bits, C, 12);
			return (static_cast<size_t>(Bits[0]) * 73856093u) ^ (static_cast<size_t>(Bits[1]) * 19349663u) ^ (static_cast<size_t>(Bits[2]) * 83492791u);
		}
	};
	struct FPositionEqual
	{
		bool operator()(const FVector& A, const FVector& B) const { return A == B; }
	};
}

void UStaticMesh::WeldVertices()
{
	TArray<FStaticMeshVertex>& Old = VertexStream.Vertices;
	for (INT i = 0; i < IndexBuffer.Indices.Num(); ++i)
		if (IndexBuffer.Indices(i) >= Old.Num()) return; // refused by the load's checks
	const UBOOL Colors = ColorStream != nullptr;
	// A vertex without a stored colour takes all zeros, so the colour array may be shorter than
	// the vertices.
	auto ColorOf = [&](INT i) { return Colors && ColorStream->Colors.IsValidIndex(i) ? ColorStream->Colors(i) : FColor(0, 0, 0, 0); };

	TArray<FStaticMeshVertex> Welded;
	TArray<FColor> WeldedColors;
	TArray<_WORD> Indices;
	std::unordered_map<FVector, std::vector<INT>, FPositionKey, FPositionEqual> Buckets;
	for (INT i = 0; i < IndexBuffer.Indices.Num(); ++i)
	{
		const INT OldIndex = IndexBuffer.Indices(i);
		const FStaticMeshVertex& V = Old(OldIndex);
		const FColor C = ColorOf(OldIndex);
		// Holds numbers into Welded, not into the old vertices.
		std::vector<INT>& Same = Buckets[V.Position];
		INT Found = INDEX_NONE;
		// The first match wins, and vertices are compared with the kept one only. Three whose U is
		// 0, 3 and 6 therefore become two: the second joins the first, the third stays apart.
		for (INT Candidate : Same)
			if (WeldMatch(Welded(Candidate), V) && (!Colors || WeldedColors(Candidate) == C))
			{
				Found = Candidate;
				break;
			}
		if (Found == INDEX_NONE)
		{
			Found = Welded.AddItem(V);
			WeldedColors.AddItem(C);
			Same.push_back(Found);
		}
		Indices.AddItem(static_cast<_WORD>(Found));
	}
	// Nothing was saved, so vertices, indices and section ranges all stay as they are.
	if (Welded.Num() >= Old.Num()) return;

	// Lines take the first welded vertex like theirs, colours aside.
	for (INT i = 0; i < LineIndexBuffer.Indices.Num(); ++i)
	{
		const INT OldIndex = LineIndexBuffer.Indices(i);
		if (OldIndex >= Old.Num()) continue;
		const auto Same = Buckets.find(Old(OldIndex).Position);
		if (Same == Buckets.end()) continue;
		for (INT Candidate : Same->second)
			if (WeldMatch(Welded(Candidate), Old(OldIndex)))
			{
				LineIndexBuffer.Indices(i) = static_cast<_WORD>(Candidate);
				break;
			}
	}
	// The lines had to be remapped before this point, as they look up their vertices in Old, which
	// the next statement overwrites.
	IndexBuffer.Indices = Indices;
	Old = Welded;
	VertexStream.StreamedCount = Old.Num();
	if (Colors) ColorStream->Colors = WeldedColors;
	for (INT s = 0; s < Materials.Num(); ++s)
	{
		FStaticMeshSection& S = Materials(s);
		// The vertices have new numbers, so the ranges are found afresh. For a section without
		// indices Lo stays 0x10000, which the cast turns into 0, giving the range 0 to 0.
		INT Lo = 0x10000, Hi = 0;
		const INT Count = HeldCount(IndexBuffer, S.FirstIndex, S.NumPrimitives * 3);
		for (INT k = 0; k < Count; ++k)
		{
			const INT I = IndexBuffer.Indices(S.FirstIndex + k);
			Lo = I < Lo ? I : Lo;
			Hi = I > Hi ? I : Hi;
		}
		S.MinVertexIndex = static_cast<_WORD>(Lo);
		S.MaxVertexIndex = static_cast<_WORD>(Hi);
	}
}
