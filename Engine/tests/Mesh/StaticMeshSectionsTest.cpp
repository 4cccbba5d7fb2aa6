// Static meshes: sections turned into strips and back, the second console's
// stripped stored form, the weld of files that kept colours in the vertices,
// edge lists, the collision export, legacy collision records, owner skins,
// rounded sweeps at a corner and the streaming hooks.
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/World/WorldHooks.h"
#include "core/System/PlatformTables.h"
#include "../Render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using rendertest::Make;

// Keeps every state it is handed.
class UStateNoteTestMaterial : public UMaterial
{
	DECLARE_CLASS(UStateNoteTestMaterial, UMaterial, 0, EngineTest)
public:
	// Values stay in call order and repeats are kept, so a test can check both the sequence and
	// how often the material was told.
	std::vector<INT> States;
	void NotifyState(INT Value) override { States.push_back(Value); }
};
IMPLEMENT_CLASS(UStateNoteTestMaterial)

namespace
{
	FRawIndexBuffer BufferOf(std::initializer_list<_WORD> Indices)
	{
		FRawIndexBuffer B;
		for (_WORD I : Indices) B.Indices.AddItem(I);
		return B;
	}
	// The result is a copy, so it can be held as a "before" picture while the buffer itself is
	// rewritten.
	std::vector<_WORD> Vec(const FRawIndexBuffer& B) { return std::vector<_WORD>(B.Indices.GetData(), B.Indices.GetData() + B.Indices.Num()); }
	// For a strip, Primitives counts every window of three indices, so the section covers
	// Primitives + 2 indices; for a list it covers Primitives * 3.
	FStaticMeshSection Section(UBOOL Strip, _WORD Primitives, _WORD First)
	{
		FStaticMeshSection S;
		S.IsStrip = Strip;
		S.NumPrimitives = Primitives;
		S.NumTriangles = Primitives;
		S.FirstIndex = First;
		return S;
	}
	// The pointers lead into the storage of Sections, so the conversion's results can be read from
	// that array afterwards. Growing Sections while they are in use could leave them dangling.
	TArray<FStaticMeshSection*> Pointers(TArray<FStaticMeshSection>& Sections)
	{
		TArray<FStaticMeshSection*> P;
		for (INT i = 0; i < Sections.Num(); ++i) P.AddItem(&Sections(i));
		return P;
	}
	// Triangles as sorted rotations, so that a strip's winding-kept triangles compare with the list's.
	std::vector<std::array<_WORD, 3>> TriangleSet(const _WORD* I, INT Count)
	{
		// Rotation keeps the cyclic order: (2, 1, 3) becomes (1, 3, 2), while the reversed (1, 2,
		// 3) stays different, so a flipped triangle fails the comparison. The vector is sorted but
		// not made unique, so a triangle drawn twice counts twice. One or two indices left over at
		// the end are ignored.
		std::vector<std::array<_WORD, 3>> Out;
		for (INT t = 0; t + 2 < Count; t += 3)
		{
			std::array<_WORD, 3> T = {I[t], I[t + 1], I[t + 2]};
			while (T[0] != std::min({T[0], T[1], T[2]})) std::rotate(T.begin(), T.begin() + 1, T.end());
			Out.push_back(T);
		}
		std::sort(Out.begin(), Out.end());
		return Out;
	}
	// The version goes into the writer before Serialize runs. A file of an older form needs the
	// same number here and in LoadAt, and the same Refs.
	TArray<BYTE> SaveAt(UObject* Object, rendertest::FRefTable& Refs, INT Version)
	{
		TArray<BYTE> Bytes;
		rendertest::FRefWriter Writer(Bytes, Refs);
		Writer.LicenseeVersion = Version;
		Object->Serialize(Writer);
		return Bytes;
	}
	// The mesh is returned even when the read failed, so a caller checks Error before looking at
	// the contents.
	UStaticMesh* LoadAt(const TArray<BYTE>& Bytes, rendertest::FRefTable& Refs, INT Version, UBOOL& Error)
	{
		UStaticMesh* Mesh = Make<UStaticMesh>();
		rendertest::FRefReader Reader(Bytes, Refs);
		Reader.LicenseeVersion = Version;
		Mesh->Serialize(Reader);
		Error = Reader.IsError();
		return Mesh;
	}
	// The default normal is the packed form of (0, 0, 1), one byte per component, which lets a
	// test shift a single component by changing one byte.
	FStaticMeshVertex Vertex(FLOAT X, FLOAT Y, SWORD U, DWORD Normal = 0x008080FF)
	{
		FStaticMeshVertex V;
		V.Position = FVector(X, Y, 0);
		V.U = U;
		V.TangentZ = Normal;
		return V;
	}
	// A mesh of triangles over the given corners, one material, rebuilt.
	UStaticMesh* MeshOf(std::initializer_list<std::array<FVector, 3>> Triangles, UMaterial* Material)
	{
		UStaticMesh* Mesh = Make<UStaticMesh>();
		TArray<FStaticMeshTriangle> Tris;
		for (const auto& C : Triangles)
		{
			FStaticMeshTriangle& T = Tris(Tris.Add());
			for (INT v = 0; v < 3; ++v) T.Vertices[v] = C[v];
			T.Material = Material;
		}
		Mesh->Rebuild(Tris);
		return Mesh;
	}
	// The destructor puts the platform back even when an ASSERT leaves the test early, so later
	// tests do not run under the wrong platform.
	struct FPlatformScope
	{
		// This initialiser runs before the constructor's body, so it reads the platform that was
		// set before the change.
		INT Saved = GPlatform;
		explicit FPlatformScope(INT Platform) { GPlatform = Platform; }
		~FPlatformScope() { GPlatform = Saved; }
	};
}

TEST(StaticMeshSections, UnstripTurnsStripsIntoLists)
{
	struct FCase
	{
		const char* What;
		std::vector<_WORD> Indices;
		std::vector<FStaticMeshSection> Sections;
		std::vector<_WORD> Expected;
		std::vector<INT> Primitives, Firsts;
	};
	// In the first case the strip 0 1 2 3 gives (0, 1, 2), then (1, 2, 3) with its first two
	// swapped to (2, 1, 3), because every second strip triangle is wound the other way. In the
	// third, the strip's 4 indices grow to 6, so the following list moves from index 4 to 6. In
	// the last, 5 primitives would need 7 indices; the 3 present make one triangle.
	const FCase Cases[] = {
		{"odd triangles keep their winding", {0, 1, 2, 3}, {Section(1, 2, 0)}, {0, 1, 2, 2, 1, 3}, {2}, {0}},
		{"degenerate triangles are dropped", {0, 1, 1, 2}, {Section(1, 2, 0)}, {}, {0}, {0}},
		{"a list after a strip keeps its own triangles", {0, 1, 2, 3, 7, 8, 9}, {Section(1, 2, 0), Section(0, 1, 4)},
			{0, 1, 2, 2, 1, 3, 7, 8, 9}, {2, 1}, {0, 6}},
		{"a strip past the buffer reads what is there", {0, 1, 2}, {Section(1, 5, 0)}, {0, 1, 2}, {1}, {0}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FRawIndexBuffer B;
		for (_WORD I : C.Indices) B.Indices.AddItem(I);
		TArray<FStaticMeshSection> Sections;
		for (const FStaticMeshSection& S : C.Sections) Sections.AddItem(S);
		// Taken before the conversion because unstripping must rewrite the indices without
		// changing the buffer's revision.
		const INT Revision = B.Revision;
		UStaticMesh::UnstripSections(B, Pointers(Sections));
		EXPECT_EQ(Vec(B), C.Expected);
		EXPECT_EQ(B.Revision, Revision);
		// Every section ends as a list, even one whose triangles were all degenerate; that one
		// keeps a valid start with a count of 0.
		for (INT i = 0; i < Sections.Num(); ++i)
		{
			EXPECT_FALSE(Sections(i).IsStrip);
			EXPECT_EQ(Sections(i).NumPrimitives, C.Primitives[i]);
			EXPECT_EQ(Sections(i).FirstIndex, C.Firsts[i]);
		}
	}
}

// A section copied unchanged (a list when unstripping, a strip when
// stripifying) whose stored range runs past the buffer keeps the whole
// primitives the buffer holds, and counts those.
TEST(StaticMeshSections, CopiedSectionsPastTheBufferCountWhatWasCopied)
{
	struct FCase
	{
		const char* What;
		UBOOL bStripify;
		std::vector<_WORD> Indices;
		FStaticMeshSection Stored;
		std::vector<_WORD> Expected;
		INT Primitives;
	};
	// The first list asks for 15 indices and finds 8, so 8 / 3 = 2 whole triangles, 6 indices, are
	// copied and the last two dropped. The strip of 9 primitives asks for 11 and finds 4, which
	// draw 4 - 2 = 2. Two strip indices draw nothing, so none are copied. A start past the end
	// must give an empty section, not a negative count.
	const FCase Cases[] = {
		{"a list holding two of five triangles", 0, {0, 1, 2, 3, 4, 5, 6, 7}, Section(0, 5, 0), {0, 1, 2, 3, 4, 5}, 2},
		{"a list holding no whole triangle", 0, {0, 1, 2, 3}, Section(0, 2, 2), {}, 0},
		{"a list starting past the buffer", 0, {0, 1, 2}, Section(0, 1, 9), {}, 0},
		{"a strip holding four of eleven indices", 1, {1, 2, 3, 4}, Section(1, 9, 0), {1, 2, 3, 4}, 2},
		{"a strip holding two indices", 1, {1, 2}, Section(1, 3, 0), {}, 0},
		{"a list within the buffer", 0, {0, 1, 2, 3, 4, 5}, Section(0, 2, 0), {0, 1, 2, 3, 4, 5}, 2},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FRawIndexBuffer B;
		for (_WORD I : C.Indices) B.Indices.AddItem(I);
		TArray<FStaticMeshSection> Sections;
		Sections.AddItem(C.Stored);
		// Each direction copies the kind it does not convert, which is why IsStrip has to come out
		// as it went in.
		if (C.bStripify) UStaticMesh::StripifySections(B, Pointers(Sections));
		else UStaticMesh::UnstripSections(B, Pointers(Sections));
		EXPECT_EQ(Vec(B), C.Expected);
		EXPECT_EQ(Sections(0).IsStrip, C.Stored.IsStrip);
		EXPECT_EQ(Sections(0).NumPrimitives, C.Primitives);
		// Zero needs its own branch: the strip formula would give 0 + 2 = 2 indices for a section
		// that copied none.
		const INT Drawn = C.Primitives == 0 ? 0 : (C.Stored.IsStrip ? C.Primitives + 2 : C.Primitives * 3);
		EXPECT_EQ(Drawn, static_cast<INT>(C.Expected.size())) << "the count names exactly the copied indices";
	}
}

TEST(StaticMeshSections, StripifyRepacksStripsAndStripsLists)
{
	// Strips only move together.
	FRawIndexBuffer B = BufferOf({9, 9, 4, 5, 6, 7, 1, 2, 3});
	// The sections are listed in the opposite order to their data: the first owns 1 2 3 at index
	// 6, the second 4 5 6 7 at index 2. Repacking follows the section order, so they swap places,
	// and the two leading 9s, which no section names, disappear.
	TArray<FStaticMeshSection> Sections;
	Sections.AddItem(Section(1, 1, 6));
	Sections.AddItem(Section(1, 2, 2));
	UStaticMesh::StripifySections(B, Pointers(Sections));
	EXPECT_EQ(Vec(B), (std::vector<_WORD>{1, 2, 3, 4, 5, 6, 7}));
	EXPECT_EQ(Sections(0).FirstIndex, 0);
	EXPECT_EQ(Sections(1).FirstIndex, 3);

	// A list of a grid's triangles becomes one strip that unstrips to the same triangles.
	const std::vector<_WORD> Grid = {0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6};
	// The grid is a row of three quads over vertices 0 to 3 and 4 to 7, so neighbouring triangles
	// share edges and can be chained.
	FRawIndexBuffer L;
	for (_WORD I : Grid) L.Indices.AddItem(I);
	TArray<FStaticMeshSection> List;
	List.AddItem(Section(0, 6, 0));
	UStaticMesh::StripifySections(L, Pointers(List));
	EXPECT_TRUE(List(0).IsStrip);
	// The strip's count includes any degenerate triangles used as joins, so it is tied to the
	// index count here and not to 6. Unstripping drops the joins, and only then must the count be
	// exactly 6.
	EXPECT_EQ(List(0).NumPrimitives + 2, L.Indices.Num());
	UStaticMesh::UnstripSections(L, Pointers(List));
	EXPECT_EQ(List(0).NumPrimitives, 6);
	// Stripping may change the order of the triangles and the corner each one starts on, so only
	// the sorted, rotated forms can be compared.
	EXPECT_EQ(TriangleSet(L.Indices.GetData(), L.Indices.Num()), TriangleSet(Grid.data(), static_cast<INT>(Grid.size())));
}

TEST(StaticMeshSections, SecondConsoleSavesStripsAndLoadsLists)
{
	UConstantColor* Mat = Make<UConstantColor>();
	// Outer decides which package the mesh lives in, and the save under the console platform
	// depends on it, as the "NavMesh" part below shows.
	auto Build = [&](UObject* Outer) {
		UStaticMesh* Mesh = Make<UStaticMesh>(nullptr, Outer);
		TArray<FStaticMeshTriangle> Tris;
		for (INT x = 0; x < 3; ++x)
			for (INT Half = 0; Half < 2; ++Half)
			{
				// Each quad is split along A-C into (A, B, C) and (A, C, D), both wound the same
				// way. Three quads in a row make the 6 triangles expected after loading.
				FStaticMeshTriangle& T = Tris(Tris.Add());
				const FVector A(x * 10.f, 0, 0), B((x + 1) * 10.f, 0, 0), C((x + 1) * 10.f, 10, 0), D(x * 10.f, 10, 0);
				T.Vertices[0] = A;
				T.Vertices[1] = Half ? C : B;
				T.Vertices[2] = Half ? D : C;
				T.Material = Mat;
			}
		Mesh->Rebuild(Tris);
		return Mesh;
	};
	UStaticMesh* Mesh = Build(nullptr);
	// Both pictures are taken before saving, because the save produces strips and must hand the
	// mesh back with its own lists, index for index.
	const std::vector<_WORD> Before = Vec(Mesh->IndexBuffer);
	const auto Triangles = TriangleSet(Mesh->IndexBuffer.Indices.GetData(), Mesh->IndexBuffer.Indices.Num());
	rendertest::FRefTable Refs;
	TArray<BYTE> Bytes;
	{
		// The scope closes right after the save, so the first load below runs under the former
		// platform and shows the stored strips unconverted.
		FPlatformScope Console(PLATFORM_ConsoleB);
		Bytes = rendertest::Save(Mesh, Refs);
	}
	// The mesh keeps its lists; the stored form holds strips.
	EXPECT_EQ(Vec(Mesh->IndexBuffer), Before);
	EXPECT_FALSE(Mesh->Materials(0).IsStrip);
	UBOOL Error = 1;
	UStaticMesh* AsStored = rendertest::Load<UStaticMesh>(Bytes, Refs, Error);
	ASSERT_FALSE(Error);
	EXPECT_TRUE(AsStored->Materials(0).IsStrip);
	// The stored strip section also has its Batchable mark cleared.
	EXPECT_FALSE(AsStored->Materials(0).Batchable);
	EXPECT_EQ(AsStored->Materials(0).NumPrimitives + 2, AsStored->IndexBuffer.Indices.Num());
	{
		// The same bytes are read once more, now under the console platform, where loading turns
		// the strips back into lists.
		FPlatformScope Console(PLATFORM_ConsoleB);
		UStaticMesh* Loaded = rendertest::Load<UStaticMesh>(Bytes, Refs, Error);
		ASSERT_FALSE(Error);
		EXPECT_FALSE(Loaded->Materials(0).IsStrip);
		EXPECT_EQ(Loaded->Materials(0).NumPrimitives, 6);
		EXPECT_EQ(TriangleSet(Loaded->IndexBuffer.Indices.GetData(), Loaded->IndexBuffer.Indices.Num()), Triangles);

		// A mesh in "NavMesh" is stored as it is.
		UPackage* Nav = UObject::CreatePackage(nullptr, TEXT("NavMesh"));
		// This is the same geometry as before; only the package differs, so a difference in the
		// result comes from the package.
		UStaticMesh* NavMesh = Build(Nav);
		UStaticMesh* NavLoaded = rendertest::Load<UStaticMesh>(rendertest::Save(NavMesh, Refs), Refs, Error);
		EXPECT_FALSE(NavLoaded->Materials(0).IsStrip);
		// The list flag alone would not tell, since a strip made by the save would be unstripped
		// by the load. The unchanged index order shows that neither conversion took place.
		EXPECT_EQ(Vec(NavLoaded->IndexBuffer), Vec(NavMesh->IndexBuffer));
	}
}

TEST(StaticMeshWeld, OldFilesWeldVerticesThatDifferBelowFour)
{
	UStaticMesh* Mesh = Make<UStaticMesh>();
	TArray<FStaticMeshVertex>& V = Mesh->VertexStream.Vertices;
	V.AddItem(Vertex(0, 0, 0));
	V.AddItem(Vertex(10, 0, 0));
	V.AddItem(Vertex(0, 10, 100));
	V.AddItem(Vertex(0, 0, 3));                // matches 0: U differs by 3
	V.AddItem(Vertex(0, 10, 104));             // stays: U differs by 4
	V.AddItem(Vertex(10, 0, 0, 0x008083FF));   // matches 1: one normal byte differs by 3
	V.AddItem(Vertex(10, 0, 0, 0x008084FF));   // stays: a normal byte differs by 4
	// Vertices 3 and 5 weld into 0 and 1, and the survivors 0, 1, 2, 4, 6 are renumbered 0 to 4.
	// The triangle 3 5 4 therefore reads 0 1 3 afterwards, and 3 6 2 reads 0 4 2.
	for (_WORD I : {0, 1, 2, 3, 5, 4, 3, 6, 2}) Mesh->IndexBuffer.Indices.AddItem(I);
	// The first section draws the first two triangles, the second the third one from index 6, so
	// their vertex ranges differ after the weld.
	FStaticMeshSection S = Section(0, 2, 0);
	Mesh->Materials.AddItem(S);
	Mesh->Materials.AddItem(Section(0, 1, 6));

	rendertest::FRefTable Refs;
	UBOOL Error = 1;
	// Written and read as version 72, the last one that still welds on loading.
	const TArray<BYTE> Bytes = SaveAt(Mesh, Refs, 72);
	UStaticMesh* Loaded = LoadAt(Bytes, Refs, 72, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(Loaded->VertexStream.Vertices.Num(), 5);
	// The streamed count has to follow the weld; left at 7 it would run past the 5 vertices that
	// remain.
	EXPECT_EQ(Loaded->VertexStream.StreamedCount, 5);
	EXPECT_EQ(Vec(Loaded->IndexBuffer), (std::vector<_WORD>{0, 1, 2, 0, 1, 3, 0, 4, 2}));
	// The ranges are in the welded numbering: section 0 uses 0 1 2 0 1 3, so 0 to 3, and section 1
	// uses 0 4 2, so 0 to 4.
	EXPECT_EQ(Loaded->Materials(0).MinVertexIndex, 0);
	EXPECT_EQ(Loaded->Materials(0).MaxVertexIndex, 3);
	EXPECT_EQ(Loaded->Materials(1).MinVertexIndex, 0);
	EXPECT_EQ(Loaded->Materials(1).MaxVertexIndex, 4);

	// From version 73 the vertices stay as stored.
	UStaticMesh* Current = LoadAt(SaveAt(Mesh, Refs, 73), Refs, 73, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(Current->VertexStream.Vertices.Num(), 7);

	// With colours, equal vertices of different colours stay apart.
	Mesh->HasVertexColors = 1;
	// The colours run parallel to the seven vertices, so the weld must drop the same entries from
	// both arrays.
	Mesh->ColorStream = new FRawColorStream;
	for (INT i = 0; i < 7; ++i) Mesh->ColorStream->Colors.AddItem(FColor(1, 2, 3, 255));
	// Vertex 3 would weld into 0 but now has its own colour and stays. Vertex 5 still welds into
	// 1, so 7 - 1 = 6 remain, and vertex 3 keeps its number because nothing before it was removed.
	Mesh->ColorStream->Colors(3) = FColor(9, 9, 9, 255);
	UStaticMesh* Coloured = LoadAt(SaveAt(Mesh, Refs, 72), Refs, 72, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(Coloured->VertexStream.Vertices.Num(), 6);
	ASSERT_EQ(Coloured->ColorStream->Colors.Num(), 6);
	EXPECT_EQ(Coloured->ColorStream->Colors(3), FColor(9, 9, 9, 255));
}

TEST(StaticMeshEdges, SharedEdgesNameBothTriangles)
{
	const _WORD Indices[] = {0, 1, 2, 2, 1, 3};
	// The second argument counts indices, not triangles. Two triangles have 6 sides; the side 1-2
	// is met again as 2-1 and fills the second face of the existing edge, which leaves 5.
	const TArray<FStaticMeshEdge> Edges = UStaticMesh::BuildEdgeList(Indices, 6);
	ASSERT_EQ(Edges.Num(), 5);
	struct FExpect { INT A, B, F0, F1; };
	// An edge keeps the direction and place of its first use, and -1 marks a side without a second
	// triangle.
	const FExpect Expected[] = {{0, 1, 0, -1}, {1, 2, 0, 1}, {2, 0, 0, -1}, {1, 3, 1, -1}, {3, 2, 1, -1}};
	for (INT i = 0; i < 5; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(Edges(i).Vertices[0], Expected[i].A);
		EXPECT_EQ(Edges(i).Vertices[1], Expected[i].B);
		EXPECT_EQ(Edges(i).Faces[0], Expected[i].F0);
		EXPECT_EQ(Edges(i).Faces[1], Expected[i].F1);
	}
}

TEST(StaticMeshCollisionData, ExportAndLegacyConversion)
{
	UStaticMesh* Mesh = MeshOf({{FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0)}, {FVector(0, 0, 0), FVector(10, 10, 0), FVector(0, 0, 10)}}, nullptr);
	TArray<FVector> Vertices, Normals;
	TArray<INT> VI, NI;
	// The array starts with a vertex that the mesh also has. The export must append to what is
	// there and reuse equal positions: (10, 0, 0) stays 0, and the mesh's first corner (0, 0, 0)
	// becomes 1.
	Vertices.AddItem(FVector(10, 0, 0));
	Mesh->ExportCollisionTriangles(Vertices, Normals, VI, NI);
	ASSERT_EQ(Vertices.Num(), 4);
	EXPECT_EQ(Vertices(0), FVector(10, 0, 0));
	ASSERT_EQ(VI.Num(), 6);
	EXPECT_EQ(std::vector<INT>(VI.GetData(), VI.GetData() + 6), (std::vector<INT>{1, 0, 2, 1, 2, 3}));
	ASSERT_EQ(Normals.Num(), 2);
	// The normal is the unit cross product of the sides from the first corner: (10, 0, 0) x (10,
	// 10, 0) = (0, 0, 100), so (0, 0, 1). Each triangle adds one normal, and its three corners all
	// name it.
	EXPECT_EQ(Normals(0), FVector(0, 0, 1));
	EXPECT_EQ(std::vector<INT>(NI.GetData(), NI.GetData() + 6), (std::vector<INT>{0, 0, 0, 1, 1, 1}));

	// Legacy records: a root over a node and a triangle, the node over one triangle.
	auto Legacy = [](std::initializer_list<_WORD> Children, std::array<_WORD, 4> Words) {
		FStaticMeshLegacyCollision R;
		for (_WORD C : Children) R.Indices.AddItem(C);
		R.Bounds = FBox(FVector(0, 0, 0), FVector(10, 10, 10));
		for (INT i = 0; i < 4; ++i) R.Words[i] = Words[i];
		return R;
	};
	Mesh->LegacyCollisionTriangles.Empty();
	// Nodes and triangles are numbered separately in record order: records 0 and 2 become nodes 0
	// and 1, records 1 and 3 become triangles 0 and 1. The root's children 2 and 1 thus turn into
	// 0x8001, the high bit marking a node, and plain 0 for the triangle.
	Mesh->LegacyCollisionTriangles.AddItem(Legacy({2, 1}, {0, 0, 0, 0}));
	Mesh->LegacyCollisionTriangles.AddItem(Legacy({}, {0, 1, 2, 0}));
	Mesh->LegacyCollisionTriangles.AddItem(Legacy({3}, {0, 0, 0, 0}));
	Mesh->LegacyCollisionTriangles.AddItem(Legacy({}, {1, 2, 3, 0}));
	ASSERT_TRUE(Mesh->ConvertLegacyCollision());
	EXPECT_EQ(Mesh->LegacyCollisionTriangles.Num(), 0);
	ASSERT_EQ(Mesh->CollisionNodes.Num(), 2);
	EXPECT_EQ(std::vector<_WORD>(Mesh->CollisionNodes(0).Children.GetData(), Mesh->CollisionNodes(0).Children.GetData() + 2), (std::vector<_WORD>{0x8001, 0}));
	EXPECT_EQ(Mesh->CollisionNodes(1).Children(0), 1);
	// With this bit set each triangle takes four single bytes, which is why two triangles fill the
	// 8 bytes compared next.
	EXPECT_EQ(Mesh->CollisionFlags & 1, 1u);
	EXPECT_EQ(std::vector<BYTE>(Mesh->CollisionTriangleData.GetData(), Mesh->CollisionTriangleData.GetData() + 8), (std::vector<BYTE>{0, 1, 2, 0, 1, 2, 3, 0}));
	EXPECT_TRUE(Mesh->ValidateData());

	struct FBad { const char* What; std::vector<FStaticMeshLegacyCollision> Records; };
	// Each list breaks one rule: children must exist, a node must not lead back to itself or a
	// walk down the tree would not end, and corners must name one of the mesh's vertices.
	const FBad Bad[] = {
		{"a child past the list", {Legacy({5}, {0, 0, 0, 0}), Legacy({}, {0, 1, 2, 0})}},
		{"a node naming itself", {Legacy({0, 1}, {0, 0, 0, 0}), Legacy({}, {0, 1, 2, 0})}},
		{"a missing vertex", {Legacy({1}, {0, 0, 0, 0}), Legacy({}, {0, 1, 9, 0})}},
	};
	for (const FBad& B : Bad)
	{
		SCOPED_TRACE(B.What);
		// A refused conversion leaves its records in place, so they are cleared before the next
		// case.
		Mesh->LegacyCollisionTriangles.Empty();
		for (const auto& R : B.Records) Mesh->LegacyCollisionTriangles.AddItem(R);
		EXPECT_FALSE(Mesh->ConvertLegacyCollision());
		EXPECT_EQ(Mesh->LegacyCollisionTriangles.Num(), static_cast<INT>(B.Records.size()));
		// The two nodes are those of the successful conversion above; a refusal must not replace
		// or empty them.
		EXPECT_EQ(Mesh->CollisionNodes.Num(), 2);
	}
}

namespace
{
	struct FSkinnedOwner : FWorldHooks
	{
		std::vector<UMaterial*> Skins;
		// The answer is the same whichever actor is asked about. Out.Skins points into the Skins
		// vector, so it holds only until that vector is next assigned.
		UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) override
		{
			(void)Owner;
			Out = FPrimitiveOwner();
			Out.Skins = Skins.data();
			Out.SkinCount = static_cast<INT>(Skins.size());
			return 1;
		}
	};
}

TEST(StaticMeshCollisionData, HitMaterialsFollowTheOwnersSkins)
{
	UConstantColor* A = Make<UConstantColor>();
	UConstantColor* B = Make<UConstantColor>();
	UConstantColor* C = Make<UConstantColor>();
	UConstantColor* Skin = Make<UConstantColor>();
	// Three floors side by side, one material each: the hit one is section 2's.
	UStaticMesh* Mesh = Make<UStaticMesh>();
	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Mats[3] = {A, B, C};
	for (INT m = 0; m < 3; ++m)
	{
		FStaticMeshTriangle& T = Tris(Tris.Add());
		T.Vertices[0] = FVector(m * 100.f, 0, 0);
		T.Vertices[1] = FVector(m * 100.f + 100, 0, 0);
		T.Vertices[2] = FVector(m * 100.f, 100, 0);
		T.Material = Mats[m];
	}
	Mesh->Rebuild(Tris);
	// A skin is matched by section number, so the cases below rest on C being the material of
	// section 2.
	ASSERT_EQ(Mesh->Materials(2).Material, C);

	FSkinnedOwner Hooks;
	FWorldHooks* Saved = appGetWorldHooks();
	appSetWorldHooks(&Hooks);
	AActor* Owner = reinterpret_cast<AActor*>(&Hooks);
	struct FCase { const char* What; std::vector<UMaterial*> Skins; UMaterial* Expected; };
	// Skin 2 stands in for section 2's material only when the list reaches that far and the entry
	// is not null; otherwise the section's own C is reported. In the last case only slot 2 is
	// filled, so using another slot would show.
	const FCase Cases[] = {
		{"two skins", {Skin, Skin}, C},
		{"three skins, the third empty", {Skin, Skin, nullptr}, C},
		{"three skins", {nullptr, nullptr, Skin}, Skin},
	};
	for (const FCase& K : Cases)
	{
		SCOPED_TRACE(K.What);
		Hooks.Skins = K.Skins;
		FCheckResult Hit;
		// The end comes before the start, and 0 means a hit. The line falls from z = 5 to -5 at
		// (210, 10), inside the third floor, which begins at x = 200.
		ASSERT_EQ(Mesh->LineCheck(Hit, Owner, FVector(210, 10, -5), FVector(210, 10, 5), FVector(0, 0, 0), 0), 0);
		EXPECT_EQ(Hit.Material, K.Expected);
		FCheckResult Push;
		// The centre is 2 above the floor with a half height of 5, so the volumes overlap and the
		// point check must pick the same material as the line.
		ASSERT_EQ(Mesh->PointCheck(Push, Owner, FVector(210, 10, 2), FVector(5, 5, 5), 0), 0);
		EXPECT_EQ(Push.Material, K.Expected);
	}
	appSetWorldHooks(Saved);
}

TEST(StaticMeshCollisionData, SweepsMeetACornerRounded)
{
	// A right triangle with its square corner at (100, 0).
	UStaticMesh* Mesh = MeshOf({{FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 0)}}, nullptr);
	// Head-on at the corner: the cylinder of radius 10 touches it 10 units before, not at the box's square corner.
	FCheckResult Hit;
	// The sweep runs from (150, -50) to (50, 50) and reaches the corner exactly half way, at t =
	// 0.5.
	ASSERT_EQ(Mesh->LineCheck(Hit, nullptr, FVector(50, 50, 0), FVector(150, -50, 0), FVector(10, 10, 10), 0), 0);
	const FLOAT Length = std::sqrt(2.0f) * 100.0f;
	// With a length of 141.42 the time is 0.5 - 0.0707 - 0.0014 = 0.4279: the radius and then the
	// 0.2 pull-back, both as fractions of the path. A square corner would touch earlier, 14.1
	// units before.
	EXPECT_NEAR(Hit.Time, 0.5f - 10.0f / Length - 0.2f / Length, 1e-5f);
	EXPECT_NEAR(Hit.Normal.X, 0.70710678f, 1e-5f);
	EXPECT_NEAR(Hit.Normal.Y, -0.70710678f, 1e-5f);
	// Passing 11.3 from the corner, inside the square but outside the round, misses.
	FCheckResult Miss;
	// The path follows y = x - 116, which passes (100, 0) at 16 / sqrt(2) = 11.3. The square
	// reaches 14.1 along that diagonal, so a box test would report a hit here.
	EXPECT_EQ(Mesh->LineCheck(Miss, nullptr, FVector(88, -28, 0), FVector(128, 12, 0), FVector(10, 10, 10), 0), 1);
	// The same pass 5.7 from the corner hits.
	EXPECT_EQ(Mesh->LineCheck(Miss, nullptr, FVector(84, -24, 0), FVector(124, 16, 0), FVector(10, 10, 10), 0), 0);
}

TEST(StaticMeshStreaming, BlocksThatFitFeedTheStreams)
{
	UStaticMesh* Mesh = Make<UStaticMesh>();
	Mesh->ColorStream = new FRawColorStream;
	// A block holds two DWORD byte counts, then the vertices, then the colours: 8 + 56 + 8 bytes,
	// enough for two vertices of 28 bytes and two colours of 4.
	std::vector<BYTE> Block(8 + 56 + 8);
	const DWORD Counts[2] = {56, 8};
	std::memcpy(Block.data(), Counts, 8);
	Mesh->SetStreamedData(Block.data(), static_cast<INT>(Block.size()));
	EXPECT_EQ(Mesh->StreamedData, Block.data());
	// The streams point into the block itself and nothing is copied, so the block has to outlive
	// their use of it.
	EXPECT_EQ(Mesh->VertexStream.StreamedData, Block.data() + 8);
	EXPECT_EQ(Mesh->VertexStream.StreamedCount, 2);
	EXPECT_EQ(Mesh->VertexStream.GetSize(), 56);
	EXPECT_EQ(Mesh->ColorStream->ExternalData, Block.data() + 64);
	EXPECT_EQ(Mesh->ColorStream->GetSize(), 8);

	struct FCase { const char* What; DWORD A, B; INT Bytes; };
	// The first needs 8 + 56 + 9 = 73 of 72 bytes. In the second, 8 + 0xFFFFFFF0 + 8 wraps to 0 in
	// 32 bits, so a plain sum would let it through. The third block is shorter than its own two
	// counts.
	const FCase Bad[] = {
		{"colours past the block", 56, 9, 72},
		{"vertices past the block", 0xFFFFFFF0u, 8, 72},
		{"no room for the counts", 0, 0, 4},
	};
	for (const FCase& C : Bad)
	{
		SCOPED_TRACE(C.What);
		const DWORD W[2] = {C.A, C.B};
		std::memcpy(Block.data(), W, 8);
		Mesh->SetStreamedData(Block.data(), C.Bytes);
		// The block accepted earlier must be let go as well: after a refusal nothing may still
		// point at the old data, and both streams report no bytes.
		EXPECT_EQ(Mesh->StreamedData, nullptr);
		EXPECT_EQ(Mesh->VertexStream.GetSize(), 0);
		EXPECT_EQ(Mesh->ColorStream->GetSize(), 0);
	}
	Mesh->ReleaseStreamedData(nullptr);
	EXPECT_FALSE(Mesh->Resident);
	Mesh->MarkResident();
	EXPECT_TRUE(Mesh->Resident);
}

TEST(StaticMeshSections, StatesReachEverySectionsMaterialAndSkipEmptySections)
{
	UStateNoteTestMaterial* A = Make<UStateNoteTestMaterial>();
	UStateNoteTestMaterial* B = Make<UStateNoteTestMaterial>();
	UStaticMesh* Mesh = Make<UStaticMesh>();
	// There are no sections yet, so this call reaches nobody; a 5 in either list below would be
	// wrong.
	Mesh->NotifyMaterials(5);
	// The second section has no material and must be passed over without stopping the walk to B
	// and the second A.
	for (UMaterial* M : {static_cast<UMaterial*>(A), static_cast<UMaterial*>(nullptr), static_cast<UMaterial*>(B), static_cast<UMaterial*>(A)})
		Mesh->Materials(Mesh->Materials.Add()).Material = M;
	Mesh->NotifyMaterials(2);
	Mesh->NotifyMaterials(-1);
	// A section is one entry: a material drawn by two sections hears each state twice.
	EXPECT_EQ((std::vector<INT>{2, 2, -1, -1}), A->States);
	EXPECT_EQ((std::vector<INT>{2, -1}), B->States);
}
