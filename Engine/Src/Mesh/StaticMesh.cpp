#include "engine/Mesh/StaticMesh.h"

#include <new>

#include "engine/Render/Material.h"
#include "engine/Render/RenderGlobals.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstring>

IMPLEMENT_CLASS(UStaticMesh)

namespace
{
	const UBOOL InstalledStaticMesh = appInstallStaticClassAccessor(TEXT("UStaticMesh"), &UStaticMesh::StaticClass);

	// Stored-form versions at which fields joined the mesh.
	enum
	{
		VER_SM_VERTEX_DATA = 26,
		VER_SM_BOX_MOVED = 52,
		VER_SM_PACKED_VERTEX = 57,
		VER_SM_OPTIMISED = 80,
		VER_SM_BATCHES = 121,
	};

	// Reads or writes an array element by element, checking a loaded count against the bytes left.
	template <typename T, typename F> void SerializeEach(FArchive& Ar, TArray<T>& A, INT MinBytes, F Element)
	{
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
			for (INT i = 0; i < Count && !Ar.IsError(); ++i) Element(A(i));
			return;
		}
		INT Count = A.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < A.Num(); ++i) Element(A(i));
	}

	void SerializeVertex(FArchive& Ar, FStaticMeshVertex& V, INT Version)
	{
		if (Version >= VER_SM_PACKED_VERTEX || !Ar.IsLoading())
		{
			Ar << V.Position << V.U << V.V << V.TangentX << V.TangentY << V.TangentZ;
			return;
		}
		FVector Normal, TanX, TanY;
		FLOAT U = 0, W = 0;
		Ar << V.Position << Normal << U << W << TanX << TanY;
		V.TangentZ = appPackUnitVector(Normal);
		V.U = appPackTexCoord(U);
		V.V = appPackTexCoord(W);
		V.TangentX = appPackUnitVector(TanX);
		V.TangentY = appPackUnitVector(TanY * -1.0f);
	}

	void SerializeSections(FArchive& Ar, TArray<FStaticMeshSection>& Sections, INT Version)
	{
		SerializeEach(Ar, Sections, 19, [&](FStaticMeshSection& S) {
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

	UBOOL RefuseMesh(const UStaticMesh* Mesh, const TCHAR* What)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Static mesh %s: %s"), Mesh->GetName(), What);
		return 0;
	}
}

// --- Packed forms --------------------------------------------------------------------------

DWORD appPackUnitVector(const FVector& V)
{
	auto Byte = [](FLOAT C) { return static_cast<DWORD>(appTruncToInt(static_cast<DOUBLE>(C) * 127.5 + 128.0) & 0xFF); };
	return (Byte(V.X) << 16) | (Byte(V.Y) << 8) | Byte(V.Z);
}

FVector appUnpackUnitVector(DWORD Packed)
{
	auto Comp = [](DWORD B) { return (static_cast<FLOAT>(B & 0xFF) - 128.0f) / 127.5f; };
	return FVector(Comp(Packed >> 16), Comp(Packed >> 8), Comp(Packed));
}

SWORD appPackTexCoord(FLOAT UV)
{
	const INT V = appTruncToInt(static_cast<DOUBLE>(UV) * 2048.0);
	return static_cast<SWORD>(V < -32768 ? -32768 : V > 32767 ? 32767 : V);
}

// --- Vertex stream ---------------------------------------------------------------------------

FStaticMeshVertexStream::FStaticMeshVertexStream() : FDeviceVertexStream(appNextMeshCacheId(CACHE_ColorStream))
{
}

void FStaticMeshVertexStream::SetStreamedData(void* Data, INT Bytes)
{
	StreamedData = Data;
	StreamedBytes = Bytes;
	StreamedCount = Bytes / 28;
}

void FStaticMeshVertexStream::CopyData(void* Dest, INT First, INT Count)
{
	if (First < 0 || Count <= 0 || First >= Vertices.Num()) return;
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
	NoteModified();
	ComputeMaterialFlags();
}

void UStaticMesh::ComputeMaterialFlags()
{
	HasOpaqueSections = HasTranslucentSections = HasPass11Sections = 0;
	for (INT i = 0; i < Materials.Num(); ++i)
	{
		UMaterial* M = Materials(i).Material;
		if (!M)
		{
			HasOpaqueSections = 1;
			continue;
		}
		// Translucent: the second pass; opaque: the first; pass 11: render mode 11.
		if (M->RenderFlag4()) HasTranslucentSections = 1;
		if (M->RenderFlag5()) HasOpaqueSections = 1;
		if (M->RenderFlag6()) HasPass11Sections = 1;
	}
}

void UStaticMesh::Serialize(FArchive& Ar)
{
	const INT Version = Ar.LicenseeVer();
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

	Ar << IndexBuffer;
	{
		// Line indices are never kept at run time.
		FRawIndexBuffer Lines;
		Ar << Lines;
	}
	Ar << ExportWordA;
	Ar << HasVertexColors;
	if (HasVertexColors)
	{
		if (Ar.IsLoading() && !ColorStream) ColorStream = new FRawColorStream;
		if (ColorStream) ColorStream->Serialize(Ar, 0);
	}
	SerializeSections(Ar, Materials, Version);
	Ar << ExportWordB;
	if (Ar.IsLoading() && Version < VER_SM_BOX_MOVED) Ar << BoundingBox;
	ComputeMaterialFlags();

	SerializeEach(Ar, LegacyCollisionTriangles, 2, [&](FStaticMeshLegacyCollision& L) {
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
		if (EndPos < Ar.Tell() || (Total >= 0 && EndPos > Total)) Ar.SetError();
		else Ar.Seek(EndPos);
	}
	else
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
	}
	Ar << SourceWord;
	DWORD Dropped = 0;
	Ar << Dropped;
	if (Ar.IsLoading()) LineCount = 0;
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
	return CollisionTriangleData.Num() / ((CollisionFlags & 1) ? 4 : 8);
}

FStaticMeshCollisionTriangle UStaticMesh::GetCollisionTriangle(INT i) const
{
	FStaticMeshCollisionTriangle T;
	if (CollisionFlags & 1)
	{
		const BYTE* B = &CollisionTriangleData(i * 4);
		T = { {B[0], B[1], B[2]}, B[3] };
	}
	else
	{
		_WORD W[4];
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
	for (INT i = 0; i < BatchSourceSections.Num(); ++i)
		if (BatchSourceSections(i) != -1 && !Materials.IsValidIndex(BatchSourceSections(i)))
			return RefuseMesh(this, TEXT("a batched section names a missing section"));

	if (CollisionTriangleData.Num() % ((CollisionFlags & 1) ? 4 : 8)) return RefuseMesh(this, TEXT("collision triangles cut short"));
	const INT Triangles = GetCollisionTriangleCount();
	for (INT i = 0; i < Triangles; ++i)
	{
		const FStaticMeshCollisionTriangle T = GetCollisionTriangle(i);
		for (INT v = 0; v < 3; ++v)
			if (T.Vertex[v] >= CollisionVertices.Num()) return RefuseMesh(this, TEXT("a collision triangle names a missing vertex"));
		if (T.Material >= CollisionMaterials.Num() && CollisionMaterials.Num()) return RefuseMesh(this, TEXT("a collision triangle names a missing material"));
	}
	for (INT n = 0; n < CollisionNodes.Num(); ++n)
		for (INT c = 0; c < CollisionNodes(n).Children.Num(); ++c)
		{
			const _WORD Child = CollisionNodes(n).Children(c);
			// A child node must come after its parent, so the tree cannot loop.
			if ((Child & 0x8000) ? ((Child & 0x7FFF) >= CollisionNodes.Num() || (Child & 0x7FFF) <= n) : Child >= Triangles)
				return RefuseMesh(this, TEXT("a collision node names a missing child"));
		}
	return 1;
}
