// The model's stored form: a round trip per licensee version through a memory
// archive with each version's defaults, the two mask forms, and a damaged
// model refused at each kind of bad count or index.
#include "engine/World/Model.h"

#include "WorldTestSupport.h"

#include "core/Base/OutputDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
	// The room with one of every further record, every optional field set.
	void FillExtras(UModel& M)
	{
		// The values differ from the defaults expected for old versions, so a field that was not
		// stored can be told from one that was. BuildBoxRoom must have run first, since surface 0,
		// node 0 and zone 1 have to exist.
		FBspSurface& S = M.Surfaces(0);
		// The high bit does not survive the round trip: only 0x4 is expected back.
		S.PolyFlags = 0x10000004;
		S.SurfaceValue = 11;
		S.SurfaceMask = 0xFFF;
		S.SurfaceScalar0 = 2.f;
		S.SurfaceScalar1 = 3.f;
		S.SurfaceScalar2 = 4.f;
		S.SurfaceScalar3 = 5.f;
		for (INT i = 0; i < 6; ++i) S.SurfaceValues[i] = 100 + i;
		// Only the low five bits come back, as 0x1F, and the run-time word set below returns as 0.
		M.Nodes(0).NodeFlags = 0xFF;
		M.Nodes(0).RunTimeWord = 77;
		M.Nodes(0).AuxValue0 = 1;
		M.Nodes(0).AuxValue1 = 2;
		M.Nodes(0).Values[7] = 8;
		// Zone 5 fits the old 64-bit mask and zone 100 does not, so the pair shows which form was
		// used.
		M.Nodes(0).ZoneMask.Add(5);
		M.Nodes(0).ZoneMask.Add(100);
		FZoneProperties& Z = M.Zones(1);
		Z.ZoneValue = 9;
		Z.Connectivity.Add(3);
		Z.Visibility.Add(127);
		Z.ZoneIndices.AddItem(42);
		Z.ActorZoneMask.Add(1);
		Z.ActivationMask.Add(2);
		Z.ZoneMaskD.Add(3);
		Z.ZoneMaskE.Add(4);
		// Add returns the index of the new record. The reference taken from it holds only until
		// that array grows again.
		FBspLightMap& L = M.LightMaps(M.LightMaps.Add(1));
		L.Values[1] = 6;
		L.Frames[1].Vectors[4] = FVector(1, 2, 3);
		L.Bytes[1] = 7;
		L.Indices[3] = -5;
		FBspLightBitmap& B = M.LightBitmaps(M.LightBitmaps.Add(1));
		B.Bits.AddItem(0xAB);
		B.Values[2] = 13;
		M.Bounds.AddItem(FBox(FVector(1, 2, 3), FVector(4, 5, 6)));
		FBspVertexStream& Stream = M.VertexStreams(M.VertexStreams.Add(1));
		FBspStreamVertex V;
		V.Position = FVector(1, 2, 3);
		V.TexCoords[0] = 0.5f;
		V.TexCoords[3] = 0.25f;
		Stream.Vertices.AddItem(V);
		Stream.Value = 21;
		FModelIndexBuffer& Index = M.IndexBuffers(M.IndexBuffers.Add(1));
		Index.Indices.AddItem(3);
		Index.Revision = 4;
		M.SharedSideCount = 12;
		M.IsLinked = 1;
	}

	// The caller owns the result and has to release it with DeleteObject.
	UModel* NewRoom()
	{
		UModel* M = worldtest::NewObject<UModel>();
		worldtest::BuildBoxRoom(*M);
		FillExtras(*M);
		return M;
	}
}

TEST(ModelStore, RoundTripPerLicenseeVersion)
{
	UModel* Source = NewRoom();
	// For every version limit checked below, the list has the first version with the field and the
	// last one without it, for example 121 and 120 or 33 and 32. A new limit needs both of its
	// neighbours here.
	const INT Versions[] = {124, 121, 120, 118, 117, 116, 115, 114, 113, 112, 111, 104, 103, 88, 87, 86, 85, 77, 76, 71, 70, 68, 67, 66, 65, 57, 56, 51, 50, 40, 39, 33, 32};
	for (INT V : Versions)
	{
		SCOPED_TRACE(V);
		// The source is written and read back at the same version, and each pass loads into a new
		// object, so nothing carries over from the version before.
		const TArray<BYTE> Bytes = worldtest::Save(Source, V);
		UModel* M = worldtest::NewObject<UModel>();
		ASSERT_TRUE(worldtest::Load(M, Bytes, V)) << enginetest::Narrow(appGetLastRecordedError());
		M->PostLoad();
		ASSERT_EQ(M->Nodes.Num(), 6);
		ASSERT_EQ(M->Points.Num(), 8);
		ASSERT_EQ(M->HullIndices.Num(), Source->HullIndices.Num());
		EXPECT_EQ(M->Points(7), Source->Points(7));
		EXPECT_EQ(M->Nodes(5).FrontLeaf, 0);
		EXPECT_EQ(M->Nodes(0).NodeFlags, 0x1F);
		EXPECT_EQ(M->Nodes(0).RunTimeWord, 0u);
		EXPECT_EQ(M->Nodes(0).AuxValue0, 1u);
		EXPECT_EQ(M->Nodes(0).AuxValue1, 2u);
		EXPECT_EQ(M->Nodes(0).Values[7], 8u);
		EXPECT_TRUE(M->Nodes(0).ZoneMask.Contains(5));
		// Versions up to 50 store zone masks in 64 bits, which loses zone 100.
		EXPECT_EQ(M->Nodes(0).ZoneMask.Contains(100), V > 50);
		EXPECT_EQ(M->Surfaces(3).NodeList.Num(), 1);
		EXPECT_EQ(M->Surfaces(3).NodeList(0), 3);

		const FBspSurface& S = M->Surfaces(0);
		EXPECT_EQ(S.PolyFlags, 0x4u);
		EXPECT_EQ(S.SurfaceValue, V >= 33 ? 11u : 0u);
		// The mask has three stages: full from 104, cut to its low six bits from 40 to 103, so
		// 0xFFF becomes 0x3F, and 0 before that.
		EXPECT_EQ(S.SurfaceMask, V >= 104 ? 0xFFFu : V >= 40 ? 0x3Fu : 0u);
		// Where a version lacks a scalar, its default appears instead. Version 103, for example,
		// gives 2 and 3 for the first two and 1 for the others.
		EXPECT_EQ(S.SurfaceScalar0, V >= 86 ? 2.f : 0.9f);
		EXPECT_EQ(S.SurfaceScalar1, V >= 86 ? 3.f : 1000.f);
		EXPECT_EQ(S.SurfaceScalar2, V >= 112 ? 4.f : 1.f);
		EXPECT_EQ(S.SurfaceScalar3, V >= 115 ? 5.f : 1.f);
		// The defaults are not uniform: the first value is all ones and the last is zero.
		EXPECT_EQ(S.SurfaceValues[0], V >= 121 ? 100u : 0xFFFFFFFFu);
		EXPECT_EQ(S.SurfaceValues[5], V >= 121 ? 105u : 0u);

		ASSERT_EQ(M->ZoneCount, 2);
		const FZoneProperties& Z = M->Zones(1);
		EXPECT_EQ(Z.ZoneValue, 9u);
		EXPECT_TRUE(Z.Connectivity.Contains(3));
		EXPECT_EQ(Z.Visibility.Contains(127), V > 50);
		EXPECT_EQ(Z.ZoneIndices.Num(), V >= 87 ? 1 : 0);
		EXPECT_EQ(Z.ActorZoneMask.Contains(1), V >= 88);
		EXPECT_EQ(Z.ActivationMask.Contains(2), V >= 114);
		EXPECT_EQ(Z.ZoneMaskD.Contains(3), V >= 116);
		EXPECT_EQ(Z.ZoneMaskE.Contains(4), V >= 118);

		ASSERT_EQ(M->LightMaps.Num(), 1);
		EXPECT_EQ(M->LightMaps(0).Frames[1].Vectors[4], FVector(1, 2, 3));
		EXPECT_EQ(M->LightMaps(0).Bytes[1], 7);
		EXPECT_EQ(M->LightMaps(0).Indices[3], -5);
		ASSERT_EQ(M->LightBitmaps.Num(), 1);
		EXPECT_EQ(M->LightBitmaps(0).Bits(0), 0xAB);
		EXPECT_EQ(M->LightBitmaps(0).Values[2], 13u);
		ASSERT_EQ(M->Bounds.Num(), 1);
		EXPECT_EQ(M->Bounds(0).Max, FVector(4, 5, 6));
		ASSERT_EQ(M->VertexStreams.Num(), 1);
		const FBspStreamVertex& SV = M->VertexStreams(0).Vertices(0);
		EXPECT_EQ(SV.Position, FVector(1, 2, 3));
		// Versions before 57 have no stored texture coordinates, and the defaults are 1024 and 512
		// rather than zero.
		EXPECT_EQ(SV.TexCoords[0], V >= 57 ? 0.5f : 1024.f);
		EXPECT_EQ(SV.TexCoords[3], V >= 57 ? 0.25f : 512.f);
		EXPECT_EQ(M->VertexStreams(0).Value, 21u);
		// Older versions leave the array empty, so its elements must not be touched there.
		EXPECT_EQ(M->IndexBuffers.Num(), V >= 121 ? 1 : 0);
		EXPECT_EQ(M->SharedSideCount, 12);
		EXPECT_EQ(M->RootIsOutside, 0u);
		EXPECT_EQ(M->IsLinked, 1u);
		worldtest::DeleteObject(M);
	}
	worldtest::DeleteObject(Source);
}

TEST(ModelStore, MaskForms)
{
	// Zone n sits in byte n / 8, bit n % 8: zone 0 gives 0x01 in byte 0, zone 9 gives 0x02 in byte
	// 1, and zone 127 gives 0x80 in byte 15. With four bytes of count in front, these are found at
	// 4, 5 and 19.
	FZoneMask Mask;
	Mask.Add(0);
	Mask.Add(9);
	Mask.Add(127);
	TArray<BYTE> Bytes;
	{
		FMemoryWriter W(Bytes);
		W.ArIsSaving = 1;
		W << Mask;
	}
	ASSERT_EQ(Bytes.Num(), 20);
	EXPECT_EQ(Bytes(0), 16);
	EXPECT_EQ(Bytes(4), 0x01);
	EXPECT_EQ(Bytes(5), 0x02);
	EXPECT_EQ(Bytes(19), 0x80);

	// The old form: one little-endian 64-bit value.
	const BYTE Old[8] = {0x01, 0x02, 0, 0, 0, 0, 0, 0x80};
	FZoneMask Read;
	// Set beforehand to show that loading the short form also clears the upper half of the mask.
	Read.Add(100);
	FMemoryReader R(Old, 8);
	R.ArIsLoading = 1;
	// Version 50 is the last to use the short form, which has no count in front.
	R.LicenseeVersion = 50;
	R << Read;
	EXPECT_TRUE(Read.Contains(0) && Read.Contains(9) && Read.Contains(63));
	EXPECT_FALSE(Read.Contains(100));

	// Bytes beyond the sixteenth are read and dropped; a count past the end is refused.
	TArray<BYTE> Long;
	for (BYTE B : {20, 0, 0, 0}) Long.AddItem(B);
	// Byte 0 holds zone 2. Byte 16 is the first beyond the mask, and its 0xFF must not end up in
	// memory after it.
	for (INT i = 0; i < 20; ++i) Long.AddItem(i == 16 ? 0xFF : (i == 0 ? 0x04 : 0));
	Long.AddItem(0x5A);
	FMemoryReader LR(Long);
	LR.ArIsLoading = 1;
	FZoneMask FromLong;
	LR << FromLong;
	BYTE After = 0;
	// The marker is read correctly only if all 20 bytes of the mask were consumed.
	LR << After;
	EXPECT_FALSE(LR.IsError());
	EXPECT_TRUE(FromLong.Contains(2));
	EXPECT_EQ(After, 0x5A);
	// The count now claims 200 bytes while 21 follow.
	Long(0) = 200;
	FMemoryReader Bad(Long);
	Bad.ArIsLoading = 1;
	Bad << FromLong;
	EXPECT_TRUE(Bad.IsError());
}

TEST(ModelStore, NodeRecordLayout)
{
	FBspNode Node;
	Node.Plane = FPlane(0, 0, 1, 2);
	Node.NodeFlags = 0x21;
	Node.VertexCount = 4;
	Node.AuxValue0 = 1;
	Node.AuxValue1 = 2;
	TArray<BYTE> Bytes;
	FMemoryWriter W(Bytes);
	W.ArIsSaving = 1;
	W << Node;
	// Plane, mask (count and 16 bytes), flags, seven compact indices, values, three bytes, two leaves, two aux values.
	ASSERT_EQ(Bytes.Num(), 16 + 20 + 1 + 7 + 32 + 3 + 8 + 8);
	// The parts start at 0 for the plane, 16 for the mask, 36 for the flags, 37 for the compact
	// indices, 44 for the values, 76 for the three bytes, 79 for the leaves and 87 for the aux
	// values. The flags are written in full; they are masked on loading, where 0x21 becomes 0x01.
	EXPECT_EQ(Bytes(36), 0x21);
	// A compact index keeps its sign in the top bit, so -1 is 0x80 plus 1.
	EXPECT_EQ(Bytes(39), 0x81); // back child -1
	EXPECT_EQ(Bytes(78), 4);    // vertex count
	EXPECT_EQ(Bytes(87), 2);    // AuxValue1 comes first
	EXPECT_EQ(Bytes(91), 1);
	FMemoryReader R(Bytes);
	R.ArIsLoading = 1;
	FBspNode Loaded;
	// Set beforehand to show that loading resets the word, which has no place in the record.
	Loaded.RunTimeWord = 5;
	R << Loaded;
	EXPECT_EQ(Loaded.NodeFlags, 0x01);
	EXPECT_EQ(Loaded.RunTimeWord, 0u);
	EXPECT_EQ(Loaded.AuxValue1, 2u);
}

TEST(ModelStore, DamagedModelsAreRefused)
{
	struct FCase { const char* Name; std::function<void(UModel&)> Damage; };
	// Each case spoils one thing in a valid room, mostly by the smallest step past a limit: there
	// are 8 points, 6 nodes and 24 vertices, so index 8, index 6 or a run of 21 + 4 is already too
	// much. The zone case raises the table and the count together to 129, so that only the limit
	// is broken. Removing 3 hull entries cuts into the last box, and removing 7 takes the
	// terminator too.
	const FCase Cases[] = {
		{"vertex names a missing point", [](UModel& M) { M.Vertices(3).Point = 8; }},
		{"negative point index", [](UModel& M) { M.Vertices(0).Point = -1; }},
		{"surface base point", [](UModel& M) { M.Surfaces(2).Base = 50; }},
		{"surface normal vector", [](UModel& M) { M.Surfaces(2).Normal = 12; }},
		{"surface light map", [](UModel& M) { M.Surfaces(2).LightMap = 4; }},
		{"node vertices run past the pool", [](UModel& M) { M.Nodes(5).FirstVertex = 21; }},
		{"node vertex count past the pool", [](UModel& M) { M.Nodes(5).VertexCount = 5; }},
		{"node surface", [](UModel& M) { M.Nodes(1).Surface = 6; }},
		{"child index", [](UModel& M) { M.Nodes(1).Back = 6; }},
		{"child loop", [](UModel& M) { M.Nodes(5).Front = 2; }},
		{"child names the root", [](UModel& M) { M.Nodes(4).Back = 0; }},
		{"coplanar loop off the tree", [](UModel& M) { M.Nodes(5).Front = INDEX_NONE; M.Nodes(5).FrontLeaf = 0; M.Nodes(4).Front = INDEX_NONE; M.Nodes(5).Coplanar = 5; }},
		{"leaf index", [](UModel& M) { M.Nodes(2).BackLeaf = 7; }},
		{"zone byte", [](UModel& M) { M.Nodes(2).FrontZone = 2; }},
		{"leaf zone", [](UModel& M) { M.Leaves(3).Zone = 2; }},
		{"leaf light run past the table", [](UModel& M) { M.Leaves(3).LeafIndex1 = M.Lights.Num(); }},
		{"negative leaf light run", [](UModel& M) { M.Leaves(3).LeafIndex1 = -2; }},
		{"zone count over the limit", [](UModel& M) { M.Zones.Add(127); M.ZoneCount = 129; }},
		{"hull start past the list", [](UModel& M) { M.Nodes(2).AuxIndex0 = M.HullIndices.Num(); }},
		{"hull names a missing node", [](UModel& M) { M.HullIndices(M.Nodes(3).AuxIndex0) = 6; }},
		{"hull without its box", [](UModel& M) { M.HullIndices.Remove(M.HullIndices.Num() - 3, 3); }},
		{"hull without terminator", [](UModel& M) { M.HullIndices.Remove(M.HullIndices.Num() - 7, 7); }},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UModel* Source = NewRoom();
		C.Damage(*Source);
		const TArray<BYTE> Bytes = worldtest::Save(Source);
		UModel* M = worldtest::NewObject<UModel>();
		EXPECT_FALSE(worldtest::Load(M, Bytes));
		// The recorded text shows that the load failed by refusal and not for some other reason.
		EXPECT_NE(std::u16string(appGetLastRecordedError()).find(u"refused"), std::u16string::npos);
		// A refused model is left empty, without the parts read before the fault was found.
		EXPECT_EQ(M->Nodes.Num(), 0);
		EXPECT_EQ(M->Zones.Num(), 0);
		EXPECT_EQ(M->ZoneCount, 0);
		worldtest::DeleteObject(M);
		worldtest::DeleteObject(Source);
	}
}

TEST(ModelStore, EveryCutOfTheStoredFormIsRefused)
{
	UModel* Source = NewRoom();
	const TArray<BYTE> Bytes = worldtest::Save(Source);
	worldtest::ExpectEveryCutRefused<UModel>(Bytes, 0, [](UModel& M) { EXPECT_EQ(M.Nodes.Num(), 0); });
	// A huge vector count right after the primitive part is refused before anything is allocated.
	UPrimitive* Primitive = worldtest::NewObject<UPrimitive>();
	// The model's stored form begins with its primitive part, so the size of a bare primitive is
	// the position of the vector count. The check below confirms this and relies on the count
	// fitting one byte.
	const INT VectorsAt = worldtest::Save(Primitive).Num();
	worldtest::DeleteObject(Primitive);
	ASSERT_EQ(Bytes(VectorsAt), Source->Vectors.Num());
	TArray<BYTE> Huge = Bytes;
	// These bytes spell a compact index of 2147483647: the first gives six bits and announces
	// more, the next three give seven bits each, and the last gives four, 31 in all.
	Huge(VectorsAt) = 0x7F;
	// Makes room for the four further bytes of the number, so the data after it is moved and not
	// overwritten.
	Huge.Insert(VectorsAt + 1, 4);
	for (INT i = 1; i <= 3; ++i) Huge(VectorsAt + i) = 0xFF;
	Huge(VectorsAt + 4) = 0x0F;
	UModel* M = worldtest::NewObject<UModel>();
	EXPECT_FALSE(worldtest::Load(M, Huge));
	EXPECT_EQ(M->Vectors.Num(), 0);
	worldtest::DeleteObject(M);
	worldtest::DeleteObject(Source);
}
