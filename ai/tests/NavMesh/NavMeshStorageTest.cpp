/*
 * Saves a navigation mesh to bytes in memory, loads those bytes into a new mesh and checks that
 * the result matches or is refused. Save and Load make up that trip, and the tests hand both the
 * same FRefTable. The tests differ in where they interfere: nowhere, in the mesh before Save, or
 * in the bytes between Save and Load. A refusal shows as the reader's error flag, and its reason
 * is then taken from the last error recorded. Two smaller tests check the stored triangle record
 * and the table size without a round trip.
 */
#include "NavMeshFixture.h"
#include "ReferenceArchives.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

#include <functional>
#include <limits>
#include <vector>
#include <string>

namespace
{
	using navtest::NavMeshTest;

	std::u16string LastError() { return appGetLastRecordedError(); }

	// A mesh with something in every stored field, so a field read out of
	// place shows up in the round trip.
	void FillEverything(UENavMesh& M)
	{
		M.Triangles(2).Flags = NTF_Slow | NTF_DeepDropAllowed;
		M.Triangles(1).bCrouch = 1;
		M.Triangles(3).bEnabled = 0;
		M.Triangles(0).Zone = 7;
		// The second set is copied after the flags above are set, then made to differ in triangle
		// 1. Were the two sets equal, a reader that filled both from the same stored set would
		// still pass.
		M.AltTriangles = M.Triangles;
		M.AltTriangles(1).bEnabled = 0;
		// The round trip expects 6, 7 and the 9 below to load, although the fixture has six
		// vertices and four triangles. These two lists are thus not held to either range, unlike
		// the edge lists that follow.
		for (INT i : {5, 6, 7}) M.TriangleIndices.AddItem(static_cast<_WORD>(i));
		M.ExtraIndices.AddItem(9);
		for (INT i : {0, 1, 1, 2, 2, 5}) M.BorderEdges.AddItem(i);
		M.BorderEdgesCopy = M.BorderEdges;
		for (INT i : {1, 4, 2}) M.Edges.AddItem(i);
		M.SavedEdges = M.Edges;
		M.AltEdges = M.Edges;
		for (INT i : {1, 4}) M.FlagBoundaryEdges.AddItem(i);
		M.BlockingEdges = M.BorderEdges;
		M.Reserved[0] = 11; M.Reserved[1] = 22; M.Reserved[2] = 33;
		FNavArea Area;
		for (INT t : {0, 1}) Area.Triangles.AddItem(t);
		Area.Extra.AddItem(3);
		M.Areas.AddItem(Area);
		FNavDoorLink Link;
		Link.TriangleA = 0;
		Link.TriangleB = 3;
		M.DoorLinks.AddItem(Link);
		FNavMaskEntry Mask;
		Mask.Key = FName(TEXT("Guard"));
		for (INT a : {0, 1, 0}) Mask.Allowed.AddItem(a);
		M.MaskEntries.AddItem(Mask);
		for (INT t : {2, 3}) M.LinkCuts.AddItem(t);
		M.bNeedsRebuild = 1;
		M.bHasNavTables = 1;
		for (INT n = 0; n < 2; ++n)
		{
			// The bytes tell their table and place: with TableSize 4, table 0 holds 0 to 3, table
			// 1 holds 16 to 19 and the cover table 0xA0 to 0xA3. Swapped or shifted blocks
			// therefore show up after loading.
			BYTE* Block = static_cast<BYTE*>(appMalloc(M.TableSize, TEXT("UENavTable")));
			for (INT i = 0; i < M.TableSize; ++i) Block[i] = static_cast<BYTE>(n * 16 + i);
			M.NavTables.AddItem(Block);
		}
		M.CoverTable = static_cast<BYTE*>(appMalloc(M.TableSize, TEXT("UECoverTable")));
		for (INT i = 0; i < M.TableSize; ++i) M.CoverTable[i] = static_cast<BYTE>(0xA0 + i);
	}

	TArray<BYTE> Save(UENavMesh& M, coretest::FRefTable& Refs)
	{
		TArray<BYTE> Bytes;
		coretest::FRefWriter Writer(Bytes, Refs);
		M.Serialize(Writer);
		return Bytes;
	}

	using navtest::NewMesh;

	// Loads Bytes into a new mesh; true when the mesh accepted them.
	bool Load(const TArray<BYTE>& Bytes, coretest::FRefTable& Refs, UENavMesh*& Out)
	{
		// Out is set before anything is read, so the caller has a mesh to inspect, and to delete,
		// even when the answer is false.
		Out = NewMesh();
		coretest::FRefReader Reader(Bytes, Refs);
		Out->Serialize(Reader);
		return !Reader.IsError();
	}

	void ExpectSameTriangles(const TArray<FNavTriangle>& A, const TArray<FNavTriangle>& B)
	{
		// A mismatch here returns from this helper but not from the calling test. It has to come
		// before the loop, which indexes B by A's count.
		ASSERT_EQ(A.Num(), B.Num());
		for (INT t = 0; t < A.Num(); ++t)
		{
			for (INT k = 0; k < 3; ++k)
			{
				EXPECT_EQ(A(t).V[k], B(t).V[k]) << t;
				EXPECT_EQ(A(t).N[k], B(t).N[k]) << t;
			}
			EXPECT_EQ(A(t).Centroid, B(t).Centroid) << t;
			EXPECT_EQ(A(t).bEnabled, B(t).bEnabled) << t;
			EXPECT_EQ(A(t).bCrouch, B(t).bCrouch) << t;
			EXPECT_EQ(A(t).Flags, B(t).Flags) << t;
			EXPECT_EQ(A(t).Zone, B(t).Zone) << t;
			EXPECT_EQ(B(t).Version, NAVMESH_VERSION) << t;
		}
	}

	// Copies into a std::vector, whose == compares sizes and elements, so that one EXPECT_EQ
	// covers a whole array.
	template <typename T> std::vector<T> Items(const TArray<T>& A) { return std::vector<T>(A.GetData(), A.GetData() + A.Num()); }

	TEST_F(NavMeshTest, StoredFormGoesRoundWithEveryField)
	{
		FillEverything(*Mesh);
		coretest::FRefTable Refs;
		const TArray<BYTE> Bytes = Save(*Mesh, Refs);
		UENavMesh* Loaded = nullptr;
		ASSERT_TRUE(Load(Bytes, Refs, Loaded)) << std::string(LastError().begin(), LastError().end());
		EXPECT_EQ(Loaded->Version, NAVMESH_VERSION);
		EXPECT_EQ(Items(Loaded->Vertices), Items(Mesh->Vertices));
		ExpectSameTriangles(Mesh->Triangles, Loaded->Triangles);
		ExpectSameTriangles(Mesh->AltTriangles, Loaded->AltTriangles);
		EXPECT_EQ(Loaded->TableSize, 4);
		EXPECT_EQ(Items(Loaded->TriangleIndices), Items(Mesh->TriangleIndices));
		EXPECT_EQ(Items(Loaded->ExtraIndices), Items(Mesh->ExtraIndices));
		// Pointers to members let one loop compare all lists of the same type. TriangleIndices
		// holds _WORD elements and so cannot join them.
		for (auto Field : {&UENavMesh::BorderEdges, &UENavMesh::BorderEdgesCopy, &UENavMesh::Edges, &UENavMesh::SavedEdges,
				 &UENavMesh::AltEdges, &UENavMesh::FlagBoundaryEdges, &UENavMesh::BlockingEdges, &UENavMesh::LinkCuts})
			EXPECT_EQ(Items(Loaded->*Field), Items(Mesh->*Field));
		EXPECT_EQ(Loaded->Reserved[0], 11);
		EXPECT_EQ(Loaded->Reserved[1], 22);
		EXPECT_EQ(Loaded->Reserved[2], 33);
		ASSERT_EQ(Loaded->Areas.Num(), 1);
		EXPECT_EQ(Items(Loaded->Areas(0).Triangles), (std::vector<INT>{0, 1}));
		EXPECT_EQ(Items(Loaded->Areas(0).Extra), (std::vector<INT>{3}));
		ASSERT_EQ(Loaded->DoorLinks.Num(), 1);
		EXPECT_EQ(Loaded->DoorLinks(0).TriangleA, 0);
		EXPECT_EQ(Loaded->DoorLinks(0).TriangleB, 3);
		ASSERT_EQ(Loaded->MaskEntries.Num(), 1);
		EXPECT_EQ(Loaded->MaskEntries(0).Key, FName(TEXT("Guard")));
		EXPECT_EQ(Items(Loaded->MaskEntries(0).Allowed), (std::vector<INT>{0, 1, 0}));
		EXPECT_EQ(Loaded->bNeedsRebuild, 1);
		ASSERT_EQ(Loaded->NavTables.Num(), 2);
		for (INT i = 0; i < 4; ++i)
		{
			EXPECT_EQ(Loaded->CoverTable[i], 0xA0 + i);
			EXPECT_EQ(Loaded->NavTables(1)[i], 16 + i);
		}
		EXPECT_EQ(Loaded->LegacyNavTable, nullptr) << "a mesh of this version has no legacy table";
		delete Loaded;
	}

	TEST(NavTriangleStore, RecordOfTheCurrentVersionIsFiftyThreeBytes)
	{
		FNavTriangle T;
		FBufferArchive Writer;
		Writer.ArIsSaving = 1;
		Writer << T;
		EXPECT_EQ(Writer.Buffer.Num(), 53);
		// Without a zone an older record reads back as zone 255.
		FNavTriangle Old;
		Old.Version = 15;
		TArray<BYTE> Bytes = Writer.Buffer;
		// The record's first byte is its version. With 15 there the reader takes the older form,
		// which has no zone byte: it stops after 52 of the 53 bytes and Zone keeps the 255 set
		// beforehand.
		Bytes(0) = 15;
		FMemoryReader Reader(Bytes);
		Reader.ArIsLoading = 1;
		Old.Zone = 255;
		T.Zone = 0;
		Reader << Old;
		EXPECT_EQ(Old.Zone, 255);
		EXPECT_EQ(Reader.Tell(), 52);
	}

	// Each case damages a good mesh before it is saved (the saver trusts its
	// mesh); the reader must refuse what comes out, saying why.
	struct FBadCase
	{
		const char* Name;
		std::function<void(UENavMesh&)> Damage;
		// Only a part of the recorded message: the test searches for it, so the text around it may
		// change freely.
		const char16_t* Reason;
	};

	// The good mesh has vertices 0 to 5 and triangles 0 to 3, and a neighbour of -1 means none, so
	// 6, 4 and -2 are the nearest values out of range. Cases about an entry's value add whole
	// records, or the count check would refuse them first: the outline gets 0 and 9, a full pair,
	// and the message names entry 1. The cases about counts do the opposite and leave a record
	// incomplete.
	const FBadCase BadCases[] = {
		{"VertexIndexOutOfRange", [](UENavMesh& M) { M.Triangles(1).V[2] = 6; }, u"triangle 1 names vertex 6"},
		{"NegativeVertexIndex", [](UENavMesh& M) { M.Triangles(0).V[0] = -1; }, u"triangle 0 names vertex -1"},
		{"NeighbourOutOfRange", [](UENavMesh& M) { M.Triangles(3).N[1] = 4; }, u"triangle 3 names neighbour 4"},
		{"NeighbourBelowNone", [](UENavMesh& M) { M.Triangles(2).N[0] = -2; }, u"triangle 2 names neighbour -2"},
		{"SecondSetVertex", [](UENavMesh& M) { M.AltTriangles = M.Triangles; M.AltTriangles(0).V[1] = 100; }, u"second-set triangle 0 names vertex 100"},
		{"SecondSetOfOtherSize", [](UENavMesh& M) { M.AltTriangles = M.Triangles; M.AltTriangles.Remove(3); }, u"3 second-set triangles for 4 triangles"},
		{"TableSizeForOtherCount", [](UENavMesh& M) { M.TableSize = 3; }, u"table size 3 does not fit 4 triangles"},
		{"OddOutline", [](UENavMesh& M) { M.BorderEdges.AddItem(0); }, u"the outline holds 1 entries, not whole records of 2"},
		{"OutlineVertex", [](UENavMesh& M) { M.BorderEdges.AddItem(0); M.BorderEdges.AddItem(9); }, u"the outline entry 1 names vertex 9"},
		{"EdgeRecordCut", [](UENavMesh& M) { M.Edges.AddItem(0); M.Edges.AddItem(1); }, u"the edges holds 2 entries, not whole records of 3"},
		{"SavedEdgeVertex", [](UENavMesh& M) { for (INT i : {0, 7, 0}) M.SavedEdges.AddItem(i); }, u"the saved edges entry 1 names vertex 7"},
		{"BlockingEdgeVertex", [](UENavMesh& M) { M.BlockingEdges.AddItem(-3); M.BlockingEdges.AddItem(0); }, u"the blocking edges entry 0 names vertex -3"},
		{"LinkCutTriangle", [](UENavMesh& M) { M.LinkCuts.AddItem(0); M.LinkCuts.AddItem(4); }, u"the link cuts entry 1 names triangle 4"},
		{"OddLinkCuts", [](UENavMesh& M) { M.LinkCuts.AddItem(0); }, u"the link cuts hold 1 entries, not whole pairs"},
		{"AreaTriangle", [](UENavMesh& M) { FNavArea A; A.Triangles.AddItem(5); M.Areas.AddItem(A); }, u"an area entry 0 names triangle 5"},
		{"AreaDoorTriangle", [](UENavMesh& M) { FNavArea A; A.Extra.AddItem(-1); M.Areas.AddItem(A); }, u"an area's door list entry 0 names triangle -1"},
		{"DoorLinkTriangle", [](UENavMesh& M) { FNavDoorLink L; L.TriangleB = 4; M.DoorLinks.AddItem(L); }, u"door link 0 names triangle 4"},
		{"VertexNotFinite", [](UENavMesh& M) { M.Vertices(4).Z = std::numeric_limits<FLOAT>::infinity(); }, u"vertex 4 is not a finite point"},
	};

	class NavMeshBadForm : public NavMeshTest, public ::testing::WithParamInterface<FBadCase> {};

	TEST_P(NavMeshBadForm, IsRefusedWithItsReasonAndLeavesTheMeshEmpty)
	{
		GetParam().Damage(*Mesh);
		coretest::FRefTable Refs;
		const TArray<BYTE> Bytes = Save(*Mesh, Refs);
		UENavMesh* Loaded = nullptr;
		EXPECT_FALSE(Load(Bytes, Refs, Loaded));
		const std::u16string Error = LastError();
		EXPECT_NE(Error.find(GetParam().Reason), std::u16string::npos) << std::string(Error.begin(), Error.end());
		// A refused load must not leave a half-filled mesh behind. That holds too where the fault
		// lies in a later check, such as a link cut, and the vertices and triangles themselves
		// were good.
		EXPECT_EQ(Loaded->Triangles.Num(), 0);
		EXPECT_EQ(Loaded->Vertices.Num(), 0);
		EXPECT_EQ(Loaded->CoverTable, nullptr);
		delete Loaded;
	}

	// The case names become test names, so they have to be unique and made of letters, digits and
	// underscores only.
	INSTANTIATE_TEST_SUITE_P(Cases, NavMeshBadForm, ::testing::ValuesIn(BadCases),
		[](const ::testing::TestParamInfo<FBadCase>& Info) { return std::string(Info.param.Name); });

	// Damage to the bytes themselves: a version from the future, a cut-short
	// stream, and counts larger than the data.
	TEST_F(NavMeshTest, DamagedBytesAreRefused)
	{
		FillEverything(*Mesh);
		coretest::FRefTable Refs;
		const TArray<BYTE> Good = Save(*Mesh, Refs);
		// Where the mesh's own fields start: the base object's form comes first.
		UENavMesh* Empty = NewMesh();
		// An empty mesh is searched because it has little data in which the four version bytes
		// could turn up by chance. The offset found is then used on Good, which holds as long as
		// both meshes write a base form of the same length.
		TArray<BYTE> EmptyBytes = Save(*Empty, Refs);
		delete Empty;
		INT Start = -1;
		for (INT i = 0; i + 3 < EmptyBytes.Num(); ++i)
			if (EmptyBytes(i) == NAVMESH_VERSION && EmptyBytes(i + 1) == 0 && EmptyBytes(i + 2) == 0 && EmptyBytes(i + 3) == 0) { Start = i; break; }
		// Stops here when the version was not found, since the cases below would index the bytes
		// from -1.
		ASSERT_GE(Start, 0);

		struct FByteCase { const char* Name; std::function<void(TArray<BYTE>&)> Damage; const char16_t* Reason; };
		// The version is stored low byte first, as 16, 0, 0, 0. Raising the first byte gives 17;
		// setting the top bit of the fourth makes the number negative. The count starts right
		// behind it, and its four bytes carry 6 + 7 + 7 + 7 set bits, or 134217727 vertices.
		const FByteCase Cases[] = {
			{"future version", [&](TArray<BYTE>& B) { B(Start) = NAVMESH_VERSION + 1; }, u"version 17 is not one this build reads"},
			{"negative version", [&](TArray<BYTE>& B) { B(Start + 3) = 0x80; }, u"is not one this build reads"},
			{"cut short", [&](TArray<BYTE>& B) { B.Remove(B.Num() - 6, 6); }, u"damaged or cut short"},
			// The vertex count's compact index: 0x7F in the first byte reads as a huge count.
			{"vertex count beyond the data", [&](TArray<BYTE>& B) { B(Start + 4) = 0x7F; B(Start + 5) = 0xFF; B(Start + 6) = 0xFF; B(Start + 7) = 0x7F; }, u"damaged or cut short"},
		};
		for (const FByteCase& Case : Cases)
		{
			// Each case damages its own copy, so that no case sees the damage of the one before.
			TArray<BYTE> Bytes = Good;
			Case.Damage(Bytes);
			UENavMesh* Loaded = nullptr;
			EXPECT_FALSE(Load(Bytes, Refs, Loaded)) << Case.Name;
			const std::u16string Error = LastError();
			EXPECT_NE(Error.find(Case.Reason), std::u16string::npos) << Case.Name << ": " << std::string(Error.begin(), Error.end());
			EXPECT_EQ(Loaded->Triangles.Num(), 0) << Case.Name;
			delete Loaded;
		}
	}

	TEST_F(NavMeshTest, TableSizeFollowsTheTriangleCount)
	{
		// The size is the square of the count divided by four, rounded up, which is two bits for
		// every ordered pair of triangles. For 5 that is 25 / 4, so 7 bytes. The last row guards
		// against overflow: 65535 squared is 4294836225, too large for a signed 32-bit product,
		// while the result still fits an INT.
		const INT Expected[][2] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 7}, {65535, 1073709057}};
		for (const auto& Row : Expected) EXPECT_EQ(UENavMesh::TableBytesFor(Row[0]), Row[1]) << Row[0];
	}
}
