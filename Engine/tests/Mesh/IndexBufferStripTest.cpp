// Index buffer rebuilds: the whole buffer as one strip, every section of a
// mesh optimised into strips or re-ordered lists, and the refusal of a
// rebuild whose sections would start past the 16-bit first index.
#include "engine/Mesh/StaticMesh.h"
#include "../Render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <vector>

using rendertest::Make;

namespace
{
	using FTriangles = std::vector<std::array<_WORD, 3>>;

	// Triangles in a canonical rotation, sorted, so strips and lists compare by what they draw.
	void AddCanonical(FTriangles& Out, _WORD A, _WORD B, _WORD C)
	{
		std::array<_WORD, 3> T = {A, B, C};
		while (T[0] != std::min({T[0], T[1], T[2]})) std::rotate(T.begin(), T.begin() + 1, T.end());
		Out.push_back(T);
	}

	FTriangles DrawnBy(const FRawIndexBuffer& B, const FStaticMeshSection& S)
	{
		FTriangles Out;
		const _WORD* I = B.Indices.GetData() + S.FirstIndex;
		if (S.IsStrip)
		{
			for (INT k = 0; k + 2 < S.NumPrimitives + 2; ++k)
			{
				const _WORD A = (k & 1) ? I[k + 1] : I[k], Bv = (k & 1) ? I[k] : I[k + 1], C = I[k + 2];
				if (A != Bv && Bv != C && A != C) AddCanonical(Out, A, Bv, C);
			}
		}
		else
			for (INT t = 0; t < S.NumPrimitives; ++t) AddCanonical(Out, I[t * 3], I[t * 3 + 1], I[t * 3 + 2]);
		std::sort(Out.begin(), Out.end());
		return Out;
	}

	// A strip of a grid row: Columns quads, 2 x Columns triangles, as a list starting at Base.
	void AddGridRow(TArray<_WORD>& Out, _WORD Base, INT Columns)
	{
		for (INT c = 0; c < Columns; ++c)
		{
			const _WORD A = static_cast<_WORD>(Base + c), B = static_cast<_WORD>(A + 1), C = static_cast<_WORD>(A + Columns + 1), D = static_cast<_WORD>(C + 1);
			for (_WORD V : {A, C, B, B, C, D}) Out.AddItem(V);
		}
	}

	FStaticMeshSection ListSection(_WORD First, _WORD Triangles)
	{
		FStaticMeshSection S;
		S.IsStrip = 0;
		S.FirstIndex = First;
		S.NumPrimitives = Triangles;
		return S;
	}
}

TEST(IndexBufferStrips, TheWholeBufferBecomesOneStrip)
{
	FRawIndexBuffer B;
	AddGridRow(B.Indices, 0, 4);
	const FStaticMeshSection Before = ListSection(0, 8);
	const FTriangles Want = DrawnBy(B, Before);
	B.Revision = 3;
	const INT Primitives = B.Stripify();
	EXPECT_EQ(B.Revision, 4);
	EXPECT_EQ(Primitives, B.Indices.Num() - 2);
	FStaticMeshSection After;
	After.IsStrip = 1;
	After.NumPrimitives = static_cast<_WORD>(Primitives);
	EXPECT_EQ(DrawnBy(B, After), Want);

	FRawIndexBuffer Empty;
	Empty.Indices.AddItem(0);
	EXPECT_EQ(Empty.Stripify(), 0) << "no whole triangle is an empty strip";
	EXPECT_EQ(Empty.Indices.Num(), 0);
}

TEST(IndexBufferStrips, OptimisedSectionsDrawTheirOwnTrianglesInEitherMode)
{
	for (INT Mode : {-1, 0})
	{
		UStaticMesh* Mesh = Make<UStaticMesh>();
		Mesh->StripMode = Mode;
		AddGridRow(Mesh->IndexBuffer.Indices, 0, 3);
		AddGridRow(Mesh->IndexBuffer.Indices, 20, 5);
		// A third section given as a strip of its own.
		const INT StripStart = Mesh->IndexBuffer.Indices.Num();
		for (_WORD V : {40, 41, 42, 43, 44}) Mesh->IndexBuffer.Indices.AddItem(V);
		Mesh->Materials.AddItem(ListSection(0, 6));
		Mesh->Materials.AddItem(ListSection(18, 10));
		FStaticMeshSection Strip;
		Strip.IsStrip = 1;
		Strip.FirstIndex = static_cast<_WORD>(StripStart);
		Strip.NumPrimitives = 3;
		Mesh->Materials.AddItem(Strip);
		std::vector<FTriangles> Want;
		for (INT i = 0; i < Mesh->Materials.Num(); ++i) Want.push_back(DrawnBy(Mesh->IndexBuffer, Mesh->Materials(i)));

		const INT Revision = Mesh->IndexBuffer.Revision;
		ASSERT_TRUE(Mesh->IndexBuffer.OptimizeSections(Mesh));
		EXPECT_EQ(Mesh->IndexBuffer.Revision, Revision + 1);
		INT Next = 0;
		for (INT i = 0; i < Mesh->Materials.Num(); ++i)
		{
			const FStaticMeshSection& S = Mesh->Materials(i);
			SCOPED_TRACE(testing::Message() << "mode " << Mode << " section " << i);
			EXPECT_EQ(S.IsStrip, Mode == -1 ? 1 : 0);
			EXPECT_EQ(S.FirstIndex, Next) << "sections lie back to back in order";
			EXPECT_EQ(DrawnBy(Mesh->IndexBuffer, S), Want[i]);
			Next += S.IndexCount();
		}
		EXPECT_EQ(Next, Mesh->IndexBuffer.Indices.Num());
	}
}

TEST(IndexBufferStrips, ARebuildPastTheSixteenBitFirstIndexIsRefused)
{
	// A strip of 30000 triangles unstrips to 90000 indices: the next section cannot start there.
	FRawIndexBuffer B;
	for (INT k = 0; k < 30002; ++k) B.Indices.AddItem(static_cast<_WORD>(k));
	for (_WORD V : {0, 1, 2}) B.Indices.AddItem(V);
	TArray<FStaticMeshSection> Sections;
	FStaticMeshSection Long;
	Long.IsStrip = 1;
	Long.NumPrimitives = 30000;
	Sections.AddItem(Long);
	Sections.AddItem(ListSection(30002, 1));
	TArray<FStaticMeshSection*> Pointers;
	for (INT i = 0; i < Sections.Num(); ++i) Pointers.AddItem(&Sections(i));
	const INT Count = B.Indices.Num();
	UStaticMesh::UnstripSections(B, Pointers);
	EXPECT_EQ(B.Indices.Num(), Count) << "the buffer is kept";
	EXPECT_EQ(Sections(0).IsStrip, 1) << "and every section as it was";
	EXPECT_EQ(Sections(0).NumPrimitives, 30000);
	EXPECT_EQ(Sections(1).FirstIndex, 30002);
}
