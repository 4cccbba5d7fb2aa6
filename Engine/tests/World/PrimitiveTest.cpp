// Primitives: the owner cylinder's point and line checks, the bounds a
// primitive reports with and without an owner, and the convex volume.
#include "engine/World/Primitive.h"
#include "engine/World/ConvexVolume.h"

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// The owner is a cylinder at the origin with radius 10, reaching from Z -20 to 20:
	// CollisionHeight is half the full height.
	class Cylinder : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Primitive = worldtest::NewObject<UPrimitive>();
			Owner.View.Location = FVector(0, 0, 0);
			Owner.View.CollisionRadius = 10.f;
			Owner.View.CollisionHeight = 20.f;
			// Marker lends its address as a recognisable material pointer. It may be compared but
			// never used as a material.
			Owner.View.FirstMaterial = reinterpret_cast<UMaterial*>(&Marker);
		}
		void TearDown() override { worldtest::DeleteObject(Primitive); }
		AActor* Actor() { return worldtest::AsActor(Owner); }

		// As a member, the hooks are in place before SetUp creates the primitive and are removed
		// only after TearDown has deleted it.
		worldtest::FHooksScope Hooks;
		worldtest::FFakeActor Owner;
		int Marker = 0;
		UPrimitive* Primitive = nullptr;
	};

}

TEST_F(Cylinder, PointCheckTouchesOnlyWithStrictOverlap)
{
	struct FCase { const char* Name; FVector Location, Extent; UBOOL Free; FVector Normal, HitLocation; };
	// The box's extent is added to the cylinder: a box of 5 touches the side at 10 + 5 = 15 and
	// the top at 20 + 5 = 25, and at exactly these distances it is still free. A hit's normal
	// points from the owner's centre to the tested point. For a hit at the top the location keeps
	// X and Y and takes Z 25.
	const FCase Cases[] = {
		{"inside", {5, 0, 0}, {1, 1, 1}, 0, {1, 0, 0}, {-1, 0, 0}},
		{"exactly touching the side", {15, 0, 0}, {5, 5, 5}, 1, {}, {}},
		{"exactly touching the top", {0, 0, 25}, {5, 5, 5}, 1, {}, {}},
		{"overlapping the top", {0, 3, 24}, {5, 5, 5}, 0, FVector(0, 3, 24).SafeNormal(), {0, 3, 25}},
		{"apart", {40, 0, 0}, {5, 5, 5}, 1, {}, {}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit;
		// Both checks return 1 for free and 0 for a hit, so the Free column is compared directly.
		ASSERT_EQ(Primitive->PointCheck(Hit, Actor(), C.Location, C.Extent, 0), C.Free);
		if (C.Free) continue;
		EXPECT_TRUE(Hit.Actor == Actor());
		worldtest::ExpectVector(Hit.Normal, C.Normal);
		worldtest::ExpectVector(Hit.Location, C.HitLocation);
	}
	FCheckResult Hit;
	EXPECT_EQ(Primitive->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(1, 1, 1), 0), 1);
}

TEST_F(Cylinder, LineCheckCapsSidesAndStarts)
{
	struct FCase { const char* Name; FVector Start, End, Extent; UBOOL Free; FLOAT Time; FVector Normal; };
	// A zero extent makes the check a plain line; the box row instead meets the side at 10 + 5
	// from the axis, after 15 of 60 units.
	const FVector Zero(0, 0, 0);
	const FCase Cases[] = {
		// Contact at 30/100 of the way, reported 0.001 before.
		{"down onto the top cap", {0, 0, 50}, {0, 0, -50}, Zero, 0, 0.299f, {0, 0, 1}},
		{"up into the bottom cap", {0, 0, -50}, {0, 0, 50}, Zero, 0, 0.299f, {0, 0, -1}},
		{"down onto the cap touching at once", {0, 0, 20.0001f}, {0, 0, -50}, Zero, 0, 0.f, {0, 0, 1}},
		{"into the side", {-30, 0, 0}, {30, 0, 0}, Zero, 0, 20.f / 60.f - 0.001f, {-1, 0, 0}},
		{"box into the side", {-30, 0, 0}, {30, 0, 0}, FVector(5, 5, 5), 0, 15.f / 60.f - 0.001f, {-1, 0, 0}},
		{"passing beside", {-30, 20, 0}, {30, 20, 0}, Zero, 1, 0, {}},
		{"passing above", {-30, 0, 30}, {30, 0, 30}, Zero, 1, 0, {}},
		{"starting inside, moving out", {0, 0, 0}, {30, 0, 0}, Zero, 1, 0, {}},
		{"starting inside, moving vertically", {1, 0, 0}, {1, 0, 10}, Zero, 1, 0, {}},
		{"starting inside, moving in", {5, 0, 0}, {-5, 0, 0}, Zero, 0, 0.f, {1, 0, 0}},
		{"vertical motion outside the circle", {15, 0, 50}, {15, 0, -50}, Zero, 1, 0, {}},
		{"almost no horizontal motion outside", {10.5f, 0, 50}, {10.50001f, 0, -50}, Zero, 1, 0, {}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit(1.f);
		// The end is passed before the start.
		ASSERT_EQ(Primitive->LineCheck(Hit, Actor(), C.End, C.Start, C.Extent, 0), C.Free);
		if (C.Free) continue;
		EXPECT_NEAR(Hit.Time, C.Time, 1e-5f);
		worldtest::ExpectVector(Hit.Normal, C.Normal);
		// The location follows from the reported time and not from the exact contact: at 0.299 the
		// first row stops at Z 20.1, just above the cap. Where the 0.001 would make the time
		// negative, as with a start 0.0001 above the cap, it is held at 0.
		worldtest::ExpectVector(Hit.Location, C.Start + (C.End - C.Start) * Hit.Time);
		EXPECT_TRUE(Hit.Actor == Actor());
		EXPECT_TRUE(Hit.Primitive == nullptr);
	}
	FCheckResult Inward;
	// A line that starts inside is blocked only when it heads further in, which lets overlapping
	// actors move apart. This hit also carries the owner's material.
	ASSERT_EQ(Primitive->LineCheck(Inward, Actor(), FVector(-5, 0, 0), FVector(5, 0, 0), FVector(0, 0, 0), 0), 0);
	EXPECT_TRUE(Inward.Material == Owner.View.FirstMaterial);
	FCheckResult Hit;
	EXPECT_EQ(Primitive->LineCheck(Hit, nullptr, FVector(0, 0, -50), FVector(0, 0, 50), FVector(0, 0, 0), 0), 1);
}

TEST_F(Cylinder, BoundsWithAndWithoutOwner)
{
	Owner.View.Location = FVector(100, 0, 0);
	// The stored bounds differ from the cylinder's, so each answer shows where it came from. They
	// are used only when there is no owner.
	Primitive->BoundingBox = FBox(FVector(1, 2, 3), FVector(4, 5, 6));
	Primitive->BoundingSphere = FSphere(FVector(1, 1, 1), 7.f);
	// The render box is the cylinder grown by 1 on each side and left around the origin, without
	// the owner's location.
	const FBox Render = Primitive->GetRenderBoundingBox(Actor());
	worldtest::ExpectVector(Render.Min, FVector(-11, -11, -21));
	worldtest::ExpectVector(Render.Max, FVector(11, 11, 21));
	const FBox Collision = Primitive->GetCollisionBoundingBox(Actor());
	// The collision box is the same box moved to the owner: 100 - 11 = 89.
	worldtest::ExpectVector(Collision.Min, FVector(89, -11, -21));
	EXPECT_TRUE(Collision.IsValid);
	// The sphere reaches the cylinder's rim, the root of 10 * 10 + 20 * 20, without the extra 1.
	EXPECT_NEAR(Primitive->GetRenderBoundingSphere(Actor()).W, std::sqrt(500.f), 1e-4f);
	worldtest::ExpectVector(Primitive->GetEncroachExtent(Actor()), FVector(10, 10, 20));
	worldtest::ExpectVector(Primitive->GetEncroachCenter(Actor()), FVector(100, 0, 0));
	EXPECT_EQ(Primitive->GetRenderBoundingBox(nullptr).Max, FVector(4, 5, 6));
	EXPECT_TRUE(Primitive->GetCollisionBoundingBox(nullptr).IsValid);
	EXPECT_EQ(Primitive->GetRenderBoundingSphere(nullptr).W, 7.f);
}

TEST(ConvexVolume, RenderBoxIsItsOwnAndItRoundTrips)
{
	worldtest::FHooksScope Hooks;
	worldtest::FFakeActor Owner;
	// With a radius of 50, a box taken from the owner's cylinder would be far larger than the
	// volume's own and show up at once.
	Owner.View.CollisionRadius = 50.f;
	UConvexVolume* Volume = worldtest::NewObject<UConvexVolume>();
	Volume->VolumeBox = FBox(FVector(-1, -2, -3), FVector(1, 2, 3));
	Volume->Planes.AddItem(FPlane(0, 0, 1, 3));
	// Face refers into the array, so Faces must not grow while it is in use.
	FConvexVolumeFace& Face = Volume->Faces(Volume->Faces.Add(1));
	Face.Plane = FPlane(1, 0, 0, 1);
	Face.Polygon.AddItem(FVector(1, 0, 0));
	Face.Polygon.AddItem(FVector(1, 1, 0));
	EXPECT_EQ(Volume->GetRenderBoundingBox(worldtest::AsActor(Owner)).Max, FVector(1, 2, 3));

	const TArray<BYTE> Bytes = worldtest::Save(Volume);
	UConvexVolume* Loaded = worldtest::NewObject<UConvexVolume>();
	ASSERT_TRUE(worldtest::Load(Loaded, Bytes));
	ASSERT_EQ(Loaded->Faces.Num(), 1);
	EXPECT_EQ(Loaded->Faces(0).Polygon(1), FVector(1, 1, 0));
	EXPECT_EQ(Loaded->Planes(0).W, 3.f);
	EXPECT_TRUE(Loaded->VolumeBox.IsValid);
	worldtest::ExpectEveryCutRefused<UConvexVolume>(Bytes, 0, [](UConvexVolume&) {});
	worldtest::DeleteObject(Loaded);
	worldtest::DeleteObject(Volume);
}
