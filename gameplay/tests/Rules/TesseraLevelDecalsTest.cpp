// The decal ring: generation-tagged handles, the oldest records written over
// when it wraps, handles that never named a record, the seventeen-second
// life; and a projected decal landing on the static meshes around it.
#include "GameplayTestSupport.h"

#include "engine/Level/CollisionHash.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"

#include <cmath>

namespace
{
	// Whole records only: the division rounds down, and a remainder at the ring's end holds no
	// record.
	constexpr INT RingRecords = FDecalRing::Bytes / FDecalRing::RecordBytes;

	// Head is the newest record of the list being extended, and the result is its new head.
	// DECAL_None starts a list of its own.
	DWORD PushOne(FDecalRing& Ring, DWORD Head, DOUBLE Now = 0.0, BYTE Entry = 0)
	{
		return Ring.Push(Head, Entry, 0, FMatrix(), Now);
	}
}

class TesseraLevelDecalsRoom : public gameplaytest::GameplayRoomTest
{
};

TEST(DecalRing, HandlesCarryTheGenerationAndTheOffsetAndListsRunNewestFirst)
{
	FDecalRing Ring;
	const DWORD A = PushOne(Ring, DECAL_None, 0.0, 1);
	const DWORD B = PushOne(Ring, A, 0.0, 2);
	// Generation 0 at offset 0 gives handle 0, which is a real record. An empty list must
	// therefore be told by DECAL_None, never by zero.
	EXPECT_EQ(A, 0u);
	EXPECT_EQ(B, FDecalRing::RecordBytes);
	ASSERT_NE(Ring.Find(B), nullptr);
	EXPECT_EQ(Ring.Find(B)->EntryIndex, 2);
	EXPECT_EQ(Ring.Find(B)->Next, A);
	EXPECT_EQ(Ring.CountShowing(B, 1.0), 2);
	EXPECT_EQ(Ring.CountShowing(DECAL_None, 1.0), 0);
}

TEST(DecalRing, BadHandlesNameNoRecord)
{
	FDecalRing Ring;
	const DWORD A = PushOne(Ring, DECAL_None);
	// The upper 16 bits of a handle are the generation, the lower 16 the byte offset. One
	// generation back is valid for slots not yet reached, and before generation 0 comes 0xFFFF in
	// 16 bits, so a fresh ring has to refuse that one explicitly.
	const DWORD Cases[] = {
		DECAL_None,
		A + 1,                                    // inside a record
		FDecalRing::RecordBytes,                  // not made yet
		(1u << 16) | A,                           // a generation to come
		(0xFFFFu << 16) | FDecalRing::RecordBytes, // the generation before the first
		static_cast<DWORD>(RingRecords) * FDecalRing::RecordBytes, // past the last record that fits
	};
	for (DWORD H : Cases) EXPECT_EQ(Ring.Find(H), nullptr) << std::hex << H;
	// The one real record is still found, so the refusals above are not just those of an empty
	// ring.
	EXPECT_NE(Ring.Find(A), nullptr);
}

TEST(DecalRing, WrappingWritesOverTheOldestAndEndsTheirLists)
{
	FDecalRing Ring;
	const DWORD First = PushOne(Ring, DECAL_None);
	const DWORD Second = PushOne(Ring, First);
	// Starts at 2 because First and Second already hold two slots. The ring is then exactly full
	// but still in generation 0: the generation moves on with the push that does not fit, not with
	// the one that fills the last slot.
	for (INT i = 2; i < RingRecords; ++i) PushOne(Ring, DECAL_None);
	EXPECT_EQ(Ring.GetGeneration(), 0u);
	// The next record does not fit: a new generation starts at the front.
	const DWORD Wrapped = PushOne(Ring, Second);
	// Generation 1 at offset 0, so 0x10000. Only the first slot has been written over, and Second
	// in the next slot is still readable.
	EXPECT_EQ(Wrapped, 1u << 16);
	EXPECT_EQ(Ring.Find(First), nullptr) << "written over";
	ASSERT_NE(Ring.Find(Second), nullptr) << "the previous generation, not yet reached";
	EXPECT_EQ(Ring.CountShowing(Wrapped, 0.0), 2) << "the list stops where its oldest record was written over";
	// Takes the slot of Second. The wrapped record still stores that handle as its Next, but Find
	// now refuses it, so the count drops from 2 to 1 with no list being repaired.
	PushOne(Ring, DECAL_None);
	EXPECT_EQ(Ring.Find(Second), nullptr);
	EXPECT_EQ(Ring.CountShowing(Wrapped, 0.0), 1);
}

TEST(DecalRing, TheGenerationWrapsInItsSixteenBitsAndStaysConsistent)
{
	FDecalRing Ring;
	DWORD Last = DECAL_None;
	// Runs 65537 full rounds, generations 0 to 0x10000, the last being the first whose number no
	// longer fits in a handle's 16 bits.
	for (INT g = 0; g < 0x10000 + 1; ++g)
		for (INT i = 0; i < RingRecords; ++i) Last = PushOne(Ring, Last);
	EXPECT_EQ(Ring.GetGeneration(), 0x10000u);
	// The ring's own counter keeps the full 0x10000, while the handle carries only its low 16
	// bits, which are 0.
	EXPECT_EQ(Last >> 16, 0u);
	ASSERT_NE(Ring.Find(Last), nullptr);
	// Every record of the newest full generation is reachable, and no more.
	EXPECT_EQ(Ring.CountShowing(Last, 0.0), RingRecords);
}

TEST(DecalRing, ADecalShowsForSeventeenSecondsAndFadesFromFifteen)
{
	FDecalRing Ring;
	const DWORD Old = PushOne(Ring, DECAL_None, 10.0);
	const DWORD New = PushOne(Ring, Old, 20.0);
	ASSERT_NE(Ring.Find(Old), nullptr);
	// Pushed at 10, it fades from 10 + 15 = 25 and ends at 10 + 17 = 27. The newer one, pushed at
	// 20, ends at 37.
	EXPECT_DOUBLE_EQ(Ring.Find(Old)->FadeStartTime, 25.0);
	EXPECT_DOUBLE_EQ(Ring.Find(Old)->EndTime, 27.0);
	EXPECT_EQ(Ring.CountShowing(New, 26.9), 2);
	// The end time itself no longer shows: 26.9 counts the older decal, 27.0 does not.
	EXPECT_EQ(Ring.CountShowing(New, 27.0), 1) << "the older one ended without any wrap";
	EXPECT_EQ(Ring.CountShowing(New, 37.0), 0);
}

TEST(DecalFrame, TheClassFollowsHowSteeplyTheDecalIsThrownAndTheCentreMapsToTheMiddle)
{
	struct FCase { const char* What; FRotator Along; BYTE Class; };
	// A full turn is 65536 units, so a pitch of -16384 is 90 degrees down, -12000 about 66 and
	// -8192 is 45. The wall case has no pitch, only a quarter turn of yaw.
	const FCase Cases[] = {
		{"straight down", FRotator(-16384, 0, 0), 0},
		{"steeply down", FRotator(-12000, 0, 0), 0},
		{"at a slant", FRotator(-8192, 0, 0), 1},
		{"at a wall", FRotator(0, 16384, 0), 2},
	};
	for (const FCase& C : Cases)
	{
		const FVector At(100, 200, 50);
		const FDecalFrame F = appMakeDecalFrame(At, C.Along, 8.f, 4.f);
		EXPECT_EQ(F.ClassByte, C.Class) << C.What;
		const FVector Centre = F.Matrix.TransformFVector(At);
		EXPECT_NEAR(Centre.X, 0.5f, 1e-4f) << C.What;
		EXPECT_NEAR(Centre.Y, 0.5f, 1e-4f) << C.What;
		EXPECT_NEAR(Centre.Z, 0.5f, 1e-4f) << C.What;
		EXPECT_TRUE(F.Bounds.IsValid);
		EXPECT_TRUE(F.Bounds.Min.X <= At.X && At.X <= F.Bounds.Max.X) << C.What;
	}
	// On a wall the decal stays upright: its v axis runs along the world's up.
	const FDecalFrame Wall = appMakeDecalFrame(FVector(0, 0, 0), FRotator(0, 0, 0), 8.f, 4.f);
	// Subtracting the two mapped points cancels the translation and leaves the direction. Four
	// units up move v by 0.5, so v spans eight units here; the sign is left open.
	const FVector Up = Wall.Matrix.TransformFVector(FVector(0, 0, 4)) - Wall.Matrix.TransformFVector(FVector(0, 0, 0));
	EXPECT_NEAR(std::fabs(Up.Y), 0.5f, 1e-4f);
	EXPECT_NEAR(Up.X, 0.f, 1e-4f);
}

TEST_F(TesseraLevelDecalsRoom, AProjectedDecalLandsOnTheStaticMeshesAroundItWithItsEntryWrapped)
{
	UMaterial* Paint = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	FDecalEntry Entry;
	Entry.Material = Paint;
	Entry.Width = 16.f;
	Entry.Height = 16.f;
	// Empty list: nothing to project.
	Patterns->ProjectDecal(FVector(0, 0, 0), FRotator(0, 0, 0), 1.f, 3);
	// A filler at index 0, so that the wrapped index 1 can be told from a plain fallback to the
	// first entry.
	Patterns->DecalEntries.AddItem(FDecalEntry());
	Patterns->DecalEntries.AddItem(Entry);
	EXPECT_EQ(Patterns->FindDecalEntry(Paint), 1);
	EXPECT_EQ(Patterns->FindDecalEntry(nullptr), -1);
	AActor* Near = Place(AActor::StaticClass(), FVector(10, 0, 0));
	AActor* Far = Place(AActor::StaticClass(), FVector(2000, 0, 0));
	AActor* Plain = Place(AActor::StaticClass(), FVector(5, 0, 0));
	UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	Mesh->BoundingBox = FBox(FVector(-20, -20, -20), FVector(20, 20, 20));
	// Near and Far share one mesh, so only distance separates them. Plain lies closest of all but
	// gets no static mesh.
	for (AActor* A : {Near, Far})
	{
		A->DrawType = ADT_StaticMesh;
		A->StaticMesh = Mesh;
	}
	// All three collide alike, so Plain is not left out merely for want of collision.
	for (AActor* A : {Near, Far, Plain})
	{
		A->SetCollisionSize(20.f, 20.f, 1);
		A->SetCollision(1);
	}
	Patterns->ProjectDecal(FVector(0, 0, 0), FRotator(0, 0, 0), 1.f, 3);
	const DWORD Head = Patterns->DecalHeadOf(Near);
	const FDecalRecord* R = Patterns->Decals().Find(Head);
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(R->EntryIndex, 1) << "3 wraps to the second of two entries";
	EXPECT_EQ(Patterns->DecalHeadOf(Far), DECAL_None);
	EXPECT_EQ(Patterns->DecalHeadOf(Plain), DECAL_None) << "not drawn as a static mesh";
	Patterns->ProjectDecal(FVector(0, 0, 0), FRotator(0, 0, 0), 1.f, 1);
	// The second decal becomes the actor's new head and links to the first, so earlier decals stay
	// on the list.
	EXPECT_EQ(Patterns->Decals().Find(Patterns->DecalHeadOf(Near))->Next, Head);
}
