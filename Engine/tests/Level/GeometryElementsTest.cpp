// The level's special geometry: each element's segment tests and direction,
// the tree's box query in element order and its switching by tag, the
// stored form of every kind (and damaged forms refused whole), and the
// level's services over it.
#include "engine/Level/GeometryElements.h"
#include "engine/Level/GeometryTree.h"
#include "engine/Level/Level.h"
#include "ReferenceArchives.h"
#include "../World/WorldTestSupport.h"

#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using coretest::FRefReader;
using coretest::FRefTable;
using coretest::FRefWriter;

namespace
{
	// The element is a bare allocation that the caller must hand on, to a unique_ptr or to a tree
	// through AddElement.
	template <class T> T* Two(const FVector& A, const FVector& B, FName Tag = NAME_None)
	{
		T* E = new T;
		E->PointA = A;
		E->PointB = B;
		E->Tag = Tag;
		return E;
	}
	template <class T> T* Three(const FVector& A, const FVector& B, const FVector& C, FName Tag = NAME_None)
	{
		T* E = Two<T>(A, B, Tag);
		E->PointC = C;
		return E;
	}

	// The licensee version decides the layout: at 61 the tags are left out. Bytes must be read
	// back with the version and the table they were written with.
	TArray<BYTE> Store(FGeometryTree& Tree, FRefTable& Table, INT Licensee = 124)
	{
		TArray<BYTE> Bytes;
		FRefWriter W(Bytes, Table);
		W.LicenseeVersion = Licensee;
		W << Tree;
		return Bytes;
	}

	UBOOL Read(FGeometryTree& Tree, const TArray<BYTE>& Bytes, FRefTable& Table, INT Licensee = 124)
	{
		FRefReader R(Bytes, Table);
		R.LicenseeVersion = Licensee;
		R << Tree;
		return !R.IsError();
	}
}

TEST(GeometryElements, DirectionsFollowTheirKind)
{
	const FVector Near(0.f, 0.f, 0.f);
	struct FCase
	{
		const char* What;
		std::unique_ptr<FCollisionElement> Element;
		UBOOL bHasDirection;
		FVector Direction;
	};
	// Directions have unit length. The first fence's A - B is (10, 0, 5); dropping the height and
	// normalizing leaves (1, 0, 0), and a fence with only height has nothing left to normalize. A
	// sloping zip line runs downhill whichever end is A: from (0, 0, 100) to (100, 0, 0) is (100,
	// 0, -100), or 0.7071 along X and down.
	FCase Cases[] = {
		{"a pole points up", std::unique_ptr<FCollisionElement>(Two<GEPole>(FVector(0, 0, 0), FVector(0, 0, 0))), 1, FVector(0, 0, 1)},
		{"a fence is horizontal A - B", std::unique_ptr<FCollisionElement>(Two<GEFence>(FVector(10, 0, 5), FVector(0, 0, 0))), 1, FVector(1, 0, 0)},
		{"a vertical fence has no direction", std::unique_ptr<FCollisionElement>(Two<GEFence>(FVector(0, 0, 50), FVector(0, 0, 0))), 0, FVector(0, 0, 0)},
		{"a beam is A - B", std::unique_ptr<FCollisionElement>(Two<GEBeam>(FVector(0, 0, 10), FVector(0, 0, 0))), 1, FVector(0, 0, 1)},
		{"a zip line with A above B runs A to B", std::unique_ptr<FCollisionElement>(Two<GEZipLine>(FVector(0, 0, 100), FVector(100, 0, 0))), 1,
			FVector(0.70710677f, 0, -0.70710677f)},
		{"a zip line with A below B runs B to A", std::unique_ptr<FCollisionElement>(Two<GEZipLine>(FVector(0, 0, 0), FVector(100, 0, 100))), 1,
			FVector(-0.70710677f, 0, -0.70710677f)},
		{"a level zip line runs B - A", std::unique_ptr<FCollisionElement>(Two<GEZipLine>(FVector(0, 0, 0), FVector(100, 0, 0))), 1, FVector(1, 0, 0)},
		{"a ladder faces C - A", std::unique_ptr<FCollisionElement>(Three<GENarrowLadder>(FVector(0, 0, 0), FVector(0, 0, 100), FVector(0, -5, 0))), 1,
			FVector(0, -1, 0)},
	};
	for (FCase& C : Cases)
	{
		FVector Closest, Direction(0.f, 0.f, 0.f);
		EXPECT_EQ(C.Element->GetClosestPoint(Near, Closest, Direction), C.bHasDirection) << C.What;
		EXPECT_NEAR(Direction.X, C.Direction.X, 1e-5f) << C.What;
		EXPECT_NEAR(Direction.Y, C.Direction.Y, 1e-5f) << C.What;
		EXPECT_NEAR(Direction.Z, C.Direction.Z, 1e-5f) << C.What;
	}
}

TEST(GeometryElements, SegmentsAreClippedMeasuredAndCompared)
{
	std::unique_ptr<GELedgeGrab> Ledge(Two<GELedgeGrab>(FVector(0, 0, 0), FVector(100, 0, 0)));
	FVector Min, Max;
	// The segment is cut to the box, leaving the single point X = 100, which is then widened by
	// 0.1 on both sides.
	ASSERT_TRUE(Ledge->IntersectBox(Min, Max, FVector(100, -10, -10), FVector(120, 10, 10))) << "a box touching the end still meets it";
	EXPECT_NEAR(Min.X, 99.9f, 1e-4f) << "two-point bounds are 0.1 wider";
	EXPECT_NEAR(Max.X, 100.1f, 1e-4f);
	ASSERT_TRUE(Ledge->IntersectBox(Min, Max, FVector(20, -10, -10), FVector(30, 10, 10)));
	EXPECT_NEAR(Min.X, 19.9f, 1e-4f) << "the piece inside the box";
	EXPECT_NEAR(Max.X, 30.1f, 1e-4f);
	// The box spans the ledge's whole X range but starts at Y = 5, so being apart on one axis is
	// enough to miss, even with the widening.
	EXPECT_FALSE(Ledge->IntersectBox(Min, Max, FVector(-10, 5, -10), FVector(110, 10, 10))) << "beside the segment";
	std::unique_ptr<GEPipe> Pipe(Three<GEPipe>(FVector(0, 0, 0), FVector(0, 0, 100), FVector(5, 0, 0)));
	ASSERT_TRUE(Pipe->IntersectBox(Min, Max, FVector(-10, -10, 40), FVector(10, 10, 60)));
	EXPECT_EQ(Min.Z, 40.f) << "three-point bounds are not widened";
	EXPECT_EQ(Max.Z, 60.f);
	Pipe->GetBounds(Min, Max);
	EXPECT_EQ(Max.X, 0.f) << "the facing point is not in the bounds";

	// The nearest point is (50, 0, 0), leaving 30 and 40 across: a distance of 50. In the next
	// check the nearest point is the end at (0, 0, 0), again with sides 30 and 40.
	EXPECT_FLOAT_EQ(Ledge->DistanceTo(FVector(50, 30, 40)), 50.f);
	EXPECT_FLOAT_EQ(Ledge->DistanceTo(FVector(-30, 40, 0)), 50.f) << "beyond an end, to that end";

	// Each axis is compared on its own: offsets of 1.9 on all three from the end at (100, 0, 0)
	// still count as shared, though the straight distance is about 3.3. The limit itself is
	// outside, so 2.0 on one axis fails.
	std::unique_ptr<GELedgeGrab> Beside(Two<GELedgeGrab>(FVector(101.9f, 1.9f, -1.9f), FVector(300, 0, 0)));
	std::unique_ptr<GELedgeGrab> Apart(Two<GELedgeGrab>(FVector(102.f, 0, 0), FVector(300, 0, 0)));
	EXPECT_TRUE(Ledge->SharesEndPoint(*Beside));
	EXPECT_FALSE(Ledge->SharesEndPoint(*Apart)) << "2.0 apart is not shared";
	EXPECT_FALSE(Pipe->SharesEndPoint(*Pipe)) << "three-point elements share nothing";

	// Equality allows small offsets, here 0.09 at either end point. The fence below matches the
	// ledge's points exactly, so only its kind can make it differ.
	std::unique_ptr<GELedgeGrab> Same(Two<GELedgeGrab>(FVector(0.09f, 0, 0), FVector(100, 0.09f, 0)));
	std::unique_ptr<GEFence> Fence(Two<GEFence>(FVector(0, 0, 0), FVector(100, 0, 0)));
	EXPECT_TRUE(Ledge->Equals(*Same));
	EXPECT_FALSE(Ledge->Equals(*Fence)) << "another kind";
	EXPECT_FALSE(Ledge->Equals(*Apart));
}

TEST(GeometryElements, TheTreeAnswersInElementOrderAndSwitchesByTag)
{
	FGeometryTree Tree;
	const FName Vent(TEXT("VentLadders"));
	Tree.AddElement(Two<GEPole>(FVector(0, 0, 0), FVector(0, 0, 200)));
	Tree.AddElement(Three<GENarrowLadder>(FVector(50, 0, 0), FVector(50, 0, 300), FVector(40, 0, 0), Vent));
	Tree.AddElement(Two<GELedgeGrab>(FVector(-500, 0, 100), FVector(-400, 0, 100)));
	Tree.AddElement(Three<GENarrowLadder>(FVector(60, 0, 0), FVector(60, 0, 300), FVector(50, 0, 0), Vent));
	EXPECT_EQ(Tree.Objects(3)->Number, 4);

	TArray<FCollisionElement*> Found;
	EXPECT_FALSE(Tree.QueryElements(FVector(1000, 1000, 1000), FVector(1100, 1100, 1100), Found)) << "outside the tree";
	// The results come in element order whatever order they were in before.
	Found.AddItem(Tree.Objects(3));
	// The query adds to the array without emptying it. The box meets the pole and both ladders but
	// not the ledge at X -500 to -400; with the entry already there, the sorted numbers are 1, 2,
	// 4, 4. Pass an empty array to avoid such repeats.
	ASSERT_TRUE(Tree.QueryElements(FVector(-10, -10, 50), FVector(70, 10, 60), Found));
	ASSERT_EQ(Found.Num(), 4) << "the one listed before is listed again";
	EXPECT_EQ(Found(0), Tree.Objects(0));
	EXPECT_EQ(Found(1), Tree.Objects(1));
	EXPECT_EQ(Found(2)->Number, 4);

	Tree.SetElementState(Vent, 1);
	EXPECT_FALSE(Tree.Objects(0)->IsFlagged40());
	EXPECT_TRUE(Tree.Objects(1)->IsFlagged40());
	EXPECT_TRUE(Tree.Objects(3)->IsFlagged40());
	// The pole and the ledge have NAME_None as their tag, so a plain comparison of tags would
	// switch them; None has to be turned away.
	Tree.SetElementState(NAME_None, 1);
	EXPECT_FALSE(Tree.Objects(0)->IsFlagged40()) << "None names no element";
	Tree.SetElementState(Vent, 0);
	EXPECT_FALSE(Tree.Objects(1)->IsFlagged40());
}

TEST(GeometryElements, EveryKindRoundTripsAndOldFilesHaveNoTags)
{
	const FName Tag(TEXT("Roof"));
	FGeometryTree Tree;
	const BYTE TwoPointKinds[] = {GEK_Pole, GEK_Fence, GEK_HandOverHand, GEK_Rapel, GEK_Beam, GEK_LedgeGrab, GEK_ZipLine};
	const BYTE ThreePointKinds[] = {GEK_NarrowGap, GEK_NarrowLadder, GEK_Pipe};
	FLOAT X = 0.f;
	for (BYTE Kind : TwoPointKinds)
	{
		// The cast is unchecked, so the kinds in each list must really be of that class.
		FTwoPointElement* E = static_cast<FTwoPointElement*>(FCollisionElement::Create(Kind));
		ASSERT_NE(E, nullptr) << int(Kind);
		E->PointA = FVector(X, 1, 2);
		E->PointB = FVector(X, 5, 9);
		E->Tag = Tag;
		// 0x45 includes the 0x40 bit that IsFlagged40 reads, which the old-layout checks below
		// rely on.
		E->ElementFlags = 0x45;
		Tree.AddElement(E);
		X += 10.f;
	}
	for (BYTE Kind : ThreePointKinds)
	{
		FThreePointElement* E = static_cast<FThreePointElement*>(FCollisionElement::Create(Kind));
		ASSERT_NE(E, nullptr) << int(Kind);
		E->PointA = FVector(X, 1, 2);
		E->PointB = FVector(X, 5, 9);
		E->PointC = FVector(X, -3, 2);
		Tree.AddElement(E);
		X += 10.f;
	}
	EXPECT_EQ(FCollisionElement::Create(GEK_CollisionActor), nullptr);
	EXPECT_EQ(FCollisionElement::Create(9), nullptr);

	FRefTable Table;
	const TArray<BYTE> Bytes = Store(Tree, Table);
	FGeometryTree Back;
	ASSERT_TRUE(Read(Back, Bytes, Table));
	ASSERT_EQ(Back.Num(), Tree.Num());
	EXPECT_EQ(Back.BoundsMax.X, Tree.BoundsMax.X);
	for (INT i = 0; i < Tree.Num(); ++i)
	{
		EXPECT_EQ(Back.Objects(i)->GetKind(), Tree.Objects(i)->GetKind()) << i;
		EXPECT_TRUE(Back.Objects(i)->Equals(*Tree.Objects(i))) << i;
		EXPECT_EQ(Back.Objects(i)->Tag, Tree.Objects(i)->Tag) << i;
		EXPECT_EQ(Back.Objects(i)->ElementFlags, Tree.Objects(i)->ElementFlags) << i;
		EXPECT_EQ(Back.Objects(i)->Number, i + 1) << "numbered after the load";
	}

	// Written before tags were stored, the elements load untagged and no switch finds them.
	FRefTable OldTable;
	const TArray<BYTE> Old = Store(Tree, OldTable, 61);
	EXPECT_LT(Old.Num(), Bytes.Num());
	FGeometryTree OldBack;
	ASSERT_TRUE(Read(OldBack, Old, OldTable, 61));
	ASSERT_EQ(OldBack.Num(), Tree.Num());
	EXPECT_EQ(OldBack.Objects(0)->Tag, NAME_None);
	EXPECT_TRUE(OldBack.Objects(0)->IsFlagged40());
	// Had the tag survived, this would clear the bit; the bit staying set shows that the element
	// is out of the switch's reach.
	OldBack.SetElementState(Tag, 0);
	EXPECT_TRUE(OldBack.Objects(0)->IsFlagged40());
}

TEST(GeometryElements, DamagedTreesAreRefusedWhole)
{
	FGeometryTree Tree;
	Tree.AddElement(Two<GEPole>(FVector(0, 0, 0), FVector(0, 0, 200)));
	Tree.AddElement(Three<GEPipe>(FVector(10, 0, 0), FVector(10, 0, 200), FVector(20, 0, 0)));
	FRefTable Table;
	const TArray<BYTE> Bytes = Store(Tree, Table);

	// Every cut short of the whole is refused, and leaves the tree empty.
	for (INT Cut = 0; Cut < Bytes.Num(); ++Cut)
	{
		TArray<BYTE> Short = Bytes;
		Short.Remove(Cut, Bytes.Num() - Cut);
		FGeometryTree Back;
		// The tree starts with an element so that a count of 0 shows the failed load emptied it,
		// rather than never touching it.
		Back.AddElement(Two<GEPole>(FVector(0, 0, 0), FVector(0, 0, 1)));
		EXPECT_FALSE(Read(Back, Short, Table)) << Cut;
		EXPECT_EQ(Back.Num(), 0) << Cut;
	}

	// A leaf naming an element the list lacks.
	TArray<BYTE> BadIndex = Bytes;
	// The stored tree ends with a leaf's element index in four bytes, and only 0 and 1 exist here.
	// The bytes are copied in because the position need not be aligned for an INT.
	INT Wrong = 7;
	std::memcpy(BadIndex.GetData() + BadIndex.Num() - 4, &Wrong, 4);
	FGeometryTree Back;
	EXPECT_FALSE(Read(Back, BadIndex, Table));
	EXPECT_EQ(Back.Num(), 0);

	// A count far beyond the bytes there.
	TArray<BYTE> Huge;
	{
		FRefWriter W(Huge, Table);
		FLOAT Bounds[6] = {};
		for (FLOAT& B : Bounds) W << B;
		// The stream ends after this count of 268,435,456, so the reader must fail for want of
		// bytes.
		INT Count = 1 << 28;
		appSerializeCompactIndex(W, Count);
	}
	EXPECT_FALSE(Read(Back, Huge, Table));

	// A kind without a class holds its place as an empty entry.
	TArray<BYTE> Unknown;
	{
		FRefWriter W(Unknown, Table);
		FLOAT Bounds[6] = {};
		for (FLOAT& B : Bounds) W << B;
		INT Count = 1;
		appSerializeCompactIndex(W, Count);
		// The kind byte is all an element without a class takes, and the root's byte follows at
		// once; the count and index after it make a leaf that holds element 0.
		BYTE Kind = 9, Root = 16;
		W << Kind << Root;
		appSerializeCompactIndex(W, Count);
		INT Index = 0;
		W << Index;
	}
	ASSERT_TRUE(Read(Back, Unknown, Table));
	ASSERT_EQ(Back.Num(), 1);
	EXPECT_EQ(Back.Objects(0), nullptr);
	TArray<FCollisionElement*> Found;
	// The box surrounds the zero bounds, so the leaf is in reach and its null entry must be
	// skipped. Code that indexes Objects has to expect null too.
	EXPECT_FALSE(Back.QueryElements(FVector(-1, -1, -1), FVector(1, 1, 1), Found));
}

TEST(GeometryElements, TheLevelFindsLaddersAndSwitchesItsElements)
{
	ULevel* Level = worldtest::NewObject<ULevel>();
	const FName Gate(TEXT("GateLedges"));
	Level->GeometryTree.AddElement(Three<GENarrowLadder>(FVector(100, 0, 0), FVector(100, 0, 300), FVector(90, 0, 0)));
	Level->GeometryTree.AddElement(Three<GENarrowLadder>(FVector(30, 0, 0), FVector(30, 0, 300), FVector(20, 0, 0), Gate));
	Level->GeometryTree.AddElement(Two<GELedgeGrab>(FVector(0, -50, 100), FVector(0, 50, 100), Gate));

	// The result is twelve words, with the element's number first and the facing point as three
	// floats in words 9 to 11. -99 marks words not written.
	INT Words[12];
	for (INT& W : Words) W = -99;
	EXPECT_FALSE(Level->FindNearestNarrowLadder(Words, FVector(500, 0, 50), 40.f));
	EXPECT_EQ(Words[0], -99) << "nothing near leaves the words alone";
	// The ladders stand 30 and 100 away, both within 200. The nearer is at index 1, so its number
	// is 2.
	ASSERT_TRUE(Level->FindNearestNarrowLadder(Words, FVector(0, 0, 50), 200.f)) << "the ledge is nearer but no ladder";
	EXPECT_EQ(Words[0], 2) << "the nearer ladder, by its number";
	FLOAT C[3];
	std::memcpy(C, Words + 9, sizeof(C));
	EXPECT_EQ(C[0], 20.f) << "its facing point last";

	Level->SwitchGeometry(Gate, 1);
	EXPECT_TRUE(Level->GeometryTree.Objects(1)->IsFlagged40());
	EXPECT_TRUE(Level->GeometryTree.Objects(2)->IsFlagged40());
	EXPECT_FALSE(Level->GeometryTree.Objects(0)->IsFlagged40());
	Level->SetGeometryElementState(Gate, 0);
	EXPECT_FALSE(Level->GeometryTree.Objects(2)->IsFlagged40());
	// Only the ledge at X = 0 passes through this box; the ladders stand at X = 30 and 100.
	EXPECT_EQ(Level->QueryGeometryTree(FVector(-5, -5, 95), FVector(5, 5, 105)).Num(), 1);

	// The elements go with the level and come back with their switched-off bits.
	Level->SwitchGeometry(Gate, 1);
	TArray<BYTE> Bytes;
	FRefTable Table;
	{
		FRefWriter W(Bytes, Table);
		Level->Serialize(W);
		ASSERT_FALSE(W.IsError());
	}
	ULevel* Back = worldtest::NewObject<ULevel>();
	{
		FRefReader R(Bytes, Table);
		Back->Serialize(R);
		ASSERT_FALSE(R.IsError());
	}
	ASSERT_EQ(Back->GeometryTree.Num(), 3);
	EXPECT_EQ(Back->GeometryTree.Objects(2)->GetKind(), GEK_LedgeGrab);
	// The bit was set again just before storing, since a lost flag would look the same as a
	// cleared one.
	EXPECT_TRUE(Back->GeometryTree.Objects(2)->IsFlagged40());
	EXPECT_FALSE(Back->GeometryTree.Objects(0)->IsFlagged40());
	worldtest::DeleteObject(Back);
	worldtest::DeleteObject(Level);
}
