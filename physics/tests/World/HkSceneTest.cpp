/*
 * Fills scene records by hand, without scene files, and checks lookups, bounds, clearing and the
 * stored form of the level's physics data. StoredForm writes that data to bytes and ReadBack reads
 * them into a second object, both at a chosen package version, so the layouts can be compared and
 * the reader's checks tried. Scene numbers count from 1, and 0 in a lookup means every scene in
 * order. Bodies are reference counted: a test gives up its own references and clears the scenes to
 * drop those the records hold.
 */
#include "PhysicsTestLevel.h"

#include "physics/World/HkPhysicsFile.h"

#include "core/Base/MemoryArchives.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The body holds its own reference to the sphere, so the local one is dropped here. The caller
	// owns the one reference to the returned body and must release it.
	KitRigidBody* Ball(const KitVector& At)
	{
		KitShape* S = KitShape::CreateSphere(0.5f);
		KitBodyRecord R;
		R.Shape = S;
		R.Position = At;
		KitRigidBody* B = KitRigidBody::Create(R);
		S->RemoveReference();
		return B;
	}

	// The stored form of the level's physics data at a package version.
	TArray<BYTE> StoredForm(UHkLevelData* Data, INT Version = FArchive::CURRENT_VERSION)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		// The version has to be set before Serialize, which decides by it which fields are
		// written.
		Writer.Version = Version;
		Data->Serialize(Writer);
		return Bytes;
	}

	// A new physics data object read from a stored form; false in Ok when the reader refused it.
	UHkLevelData* ReadBack(FPhysicsLevel& L, const TArray<BYTE>& Bytes, bool& bOk, INT Version = FArchive::CURRENT_VERSION)
	{
		UHkLevelData* Read = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
		FMemoryReader Reader(Bytes);
		// This must be the version the bytes were written at, or the reader would expect fields
		// that are absent or skip ones that are present. The object is returned even when the read
		// failed, so callers look at bOk first.
		Reader.Version = Version;
		Read->Serialize(Reader);
		bOk = !Reader.IsError();
		return Read;
	}
}

TEST(HkScene, LookupsByNameTagAndIndex)
{
	FPhysicsLevel L;
	KitRigidBody* A = Ball({0.f, 0.f, 0.f});
	KitRigidBody* B = Ball({2.f, 0.f, 0.f});
	KitRigidBody* C = Ball({0.f, 4.f, 0.f});
	const INT First = L.Data->AddScene(TEXT("crates.hke"));
	FHkScene::Append(L.Data->Scenes(First - 1).Bodies, A, TEXT("Lid"));
	FHkScene::Append(L.Data->Scenes(First - 1).Bodies, B, TEXT("Box"));
	// A second scene of the same name gets its own record and number; names do not merge scenes.
	const INT Second = L.Data->AddScene(TEXT("crates.hke"));
	FHkScene::Append(L.Data->Scenes(Second - 1).Bodies, C, TEXT("lid"));
	EXPECT_EQ(First, 1);
	EXPECT_EQ(Second, 2);

	EXPECT_EQ(L.Data->FindSceneBody(TEXT("LID"), 0), A) << "all scenes in order, names without case";
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("lid"), 2), C);
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("Box"), 2), nullptr);
	// Scene 3 does not exist, and the lookup answers with null rather than reading past the array.
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("Box"), 3), nullptr);
	L.Data->SetSceneBodyTag(B, 7, 0);
	EXPECT_EQ(L.Data->FindSceneBodyByTag(7, 0), B);
	EXPECT_EQ(L.Data->FindSceneBodyByTag(7, 2), nullptr);

	// Kit units become 100 level units each: the balls at X 0 and 2 with radius 0.5 span -0.5 to
	// 2.5, hence -50 to 250.
	const FBox Bounds = L.Data->GetSceneBounds(1);
	EXPECT_TRUE(Bounds.IsValid);
	EXPECT_FLOAT_EQ(Bounds.Min.X, -50.f);
	EXPECT_FLOAT_EQ(Bounds.Max.X, 250.f);
	EXPECT_FALSE(L.Data->GetSceneBounds(5).IsValid);

	L.Data->ClearScene(1);
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("Lid"), 1), nullptr);
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("lid"), 0), C) << "a cleared record keeps its index";
	EXPECT_EQ(L.Data->Scenes.Num(), 2);
	EXPECT_EQ(A->GetReferenceCount(), 1) << "clearing released the record's reference";
	// A and B lose their last reference here, while C is still held by scene 2 until the line
	// below clears it.
	for (KitRigidBody* K : {A, B, C}) K->RemoveReference();
	L.Data->ClearScene(2);
}

TEST(HkScene, RecordsRoundTripThroughTheLevelDataAndRefuseBadCounts)
{
	FPhysicsLevel L;
	L.Data->NextSystemGroup = 12;
	L.Data->SimulatedTime = 3.5f;
	const INT Index = L.Data->AddScene(TEXT("ragdoll"));
	KitRigidBody* A = Ball({0.f, 0.f, 0.f});
	FHkScene::Append(L.Data->Scenes(Index - 1).Bodies, A, TEXT("Pelvis"));
	L.Data->Scenes(Index - 1).Bodies(0).Tag = 4;
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	L.Data->Serialize(Writer);

	UHkLevelData* Read = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	FMemoryReader Reader(Bytes);
	Read->Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	EXPECT_EQ(Read->NextSystemGroup, 12);
	EXPECT_EQ(Read->SimulatedTime, 3.5f);
	ASSERT_EQ(Read->Scenes.Num(), 1);
	EXPECT_EQ(Read->Scenes(0).Name, FString(TEXT("ragdoll")));
	ASSERT_EQ(Read->Scenes(0).Bodies.Num(), 1);
	EXPECT_EQ(Read->Scenes(0).Bodies(0).Tag, 4);
	EXPECT_EQ(Read->Scenes(0).Bodies(0).Object, nullptr) << "no world was read, so the name finds nothing";

	// A record count beyond the bytes there is refused, not allocated.
	TArray<BYTE> Bad = Bytes;
	Bad.Empty();
	FMemoryWriter BadWriter(Bad);
	UHkLevelData* Empty = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	Empty->Serialize(BadWriter);
	// An empty list's count takes one byte, and the time and the accumulator take four each, so
	// the count lies nine bytes before the end. A new field stored after the scenes would move it
	// and this sum would have to follow.
	const INT CountAt = Bad.Num() - 4 - 4 - 1; // the scene count just before the time and the accumulator
	Bad(CountAt) = 0x7F;
	FMemoryReader BadReader(Bad);
	UHkLevelData* Refused = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	Refused->Serialize(BadReader);
	EXPECT_TRUE(BadReader.IsError());
	EXPECT_EQ(Refused->Scenes.Num(), 0);
	A->RemoveReference();
	L.Data->ClearScene(1);
	// The record read back holds a null body, so clearing it must cope with having nothing to
	// release.
	Read->ClearScene(1);
}

TEST(HkScene, TheHandPlacedListAndTheAccumulatorAreStoredFromPackageVersion70)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	L.Data->KeyframedActors.AddItem(Crate);
	L.Data->StepAccumulator = 0.01f;
	L.Data->SimulatedTime = 2.f;
	struct FCase
	{
		INT Version;
		INT Size; // bytes beyond those of version 69: the list's count (a memory archive writes no object) and the accumulator
		INT Keyframed;
		FLOAT Accumulator;
	} Cases[] = {{69, 0, 0, 0.f}, {70, 1 + 4, 1, 0.01f}};
	// Version 69 is the baseline: version 70 should add one byte for the list's count and four for
	// the accumulator, 5 in all.
	const INT OldSize = StoredForm(L.Data, 69).Num();
	for (const FCase& C : Cases)
	{
		// Every file this program writes has licensee version 124: the package version decides.
		const TArray<BYTE> Bytes = StoredForm(L.Data, C.Version);
		EXPECT_EQ(Bytes.Num() - OldSize, C.Size) << C.Version;
		bool bOk = false;
		UHkLevelData* Read = ReadBack(L, Bytes, bOk, C.Version);
		ASSERT_TRUE(bOk) << C.Version;
		EXPECT_EQ(Read->KeyframedActors.Num(), C.Keyframed) << C.Version;
		EXPECT_EQ(Read->StepAccumulator, C.Accumulator) << C.Version;
		EXPECT_EQ(Read->SimulatedTime, 2.f) << C.Version;
	}
}

TEST(HkScene, AStoredAccumulatorOfMoreThanAStepOrNoNumberReadsAsZero)
{
	FPhysicsLevel L;
	const struct
	{
		// The limit is exclusive: 0.016 survives but HK_STEP_SECONDS itself reads as 0, as a whole
		// step left over would already have been taken. NaN compares false with everything, so a
		// plain test for too large or negative values would let it through.
		FLOAT Stored, Read;
	} Cases[] = {{0.01f, 0.01f}, {0.016f, 0.016f}, {0.f, 0.f}, {-1.f, 0.f}, {1.0e9f, 0.f}, {HK_STEP_SECONDS, 0.f}, {std::nanf(""), 0.f}};
	for (const auto& C : Cases)
	{
		L.Data->StepAccumulator = C.Stored;
		bool bOk = false;
		EXPECT_EQ(ReadBack(L, StoredForm(L.Data), bOk)->StepAccumulator, C.Read) << C.Stored;
	}
}
