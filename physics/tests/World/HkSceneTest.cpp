#include "PhysicsTestLevel.h"

#include "physics/World/HkPhysicsFile.h"

#include "core/Base/MemoryArchives.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

#include <gtest/gtest.h>

namespace
{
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
	const INT Second = L.Data->AddScene(TEXT("crates.hke"));
	FHkScene::Append(L.Data->Scenes(Second - 1).Bodies, C, TEXT("lid"));
	EXPECT_EQ(First, 1);
	EXPECT_EQ(Second, 2);

	EXPECT_EQ(L.Data->FindSceneBody(TEXT("LID"), 0), A) << "all scenes in order, names without case";
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("lid"), 2), C);
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("Box"), 2), nullptr);
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("Box"), 3), nullptr);
	L.Data->SetSceneBodyTag(B, 7, 0);
	EXPECT_EQ(L.Data->FindSceneBodyByTag(7, 0), B);
	EXPECT_EQ(L.Data->FindSceneBodyByTag(7, 2), nullptr);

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
	const INT CountAt = Bad.Num() - 4 - 4 - 1; // the scene count just before the time and the accumulator
	Bad(CountAt) = 0x7F;
	FMemoryReader BadReader(Bad);
	UHkLevelData* Refused = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	Refused->Serialize(BadReader);
	EXPECT_TRUE(BadReader.IsError());
	EXPECT_EQ(Refused->Scenes.Num(), 0);
	A->RemoveReference();
	L.Data->ClearScene(1);
	Read->ClearScene(1);
}
