// Mesh bases: instances handed out per actor, the LOD mesh's stored form and
// material summary, and notify records with their load-time conversion.
#include "engine/Mesh/LodMesh.h"
#include "engine/Mesh/SequenceNotify.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "EngineTestSupport.h"
#include "Mesh/MeshTestArchive.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
	// Stands in for the actor family: a slot and a deleted flag per object.
	std::map<UObject*, UMeshInstance*> GSlots;
	std::set<UObject*> GDeleted;

	// Actors are known to the mesh code through these two callbacks, so any UObject can play an
	// actor here. operator[] adds a null slot for an actor not seen before, and a std::map keeps
	// its elements in place, so the returned address stays good while other actors are added.
	void InstallActorLink()
	{
		FMeshActorLink Link;
		Link.InstanceSlot = [](UObject* Actor) -> UMeshInstance** { return &GSlots[Actor]; };
		Link.IsDeleted = [](UObject* Actor) -> UBOOL { return GDeleted.count(Actor) != 0; };
		appSetMeshActorLink(Link);
	}

	ULodMesh* NewLodMesh()
	{
		enginetest::StartObjectSystem();
		return static_cast<ULodMesh*>(UObject::ConstructObject(ULodMesh::StaticClass(), GTransientPackage));
	}

	// Saving at one fixed version lets two results be compared byte for byte.
	TArray<BYTE> SaveMesh(UObject* O) { return meshtest::Save(O, 124); }
}

TEST(MeshGetInstance, SharedInstanceForNoActor)
{
	InstallActorLink();
	ULodMesh* Mesh = NewLodMesh();
	UMeshInstance* A = Mesh->MeshGetInstance(nullptr);
	ASSERT_NE(A, nullptr);
	EXPECT_EQ(Mesh->MeshGetInstance(nullptr), A);
	EXPECT_EQ(A->GetActor(), nullptr);
	EXPECT_EQ(A->GetMesh(), Mesh);
	EXPECT_TRUE(A->IsA(ULodMeshInstance::StaticClass()));
	EXPECT_EQ(Mesh->DefaultInstance, A);
}

TEST(MeshGetInstance, DeletedActorGetsTheSharedInstance)
{
	InstallActorLink();
	ULodMesh* Mesh = NewLodMesh();
	UObject* Actor = NewLodMesh();
	// The mark goes in before the first request, so the actor has no instance of its own yet.
	GDeleted.insert(Actor);
	UMeshInstance* I = Mesh->MeshGetInstance(Actor);
	EXPECT_EQ(I, Mesh->DefaultInstance);
	EXPECT_EQ(I->GetActor(), nullptr);
	EXPECT_EQ(GSlots[Actor], nullptr);
	// The set outlives this test, and a later object could be given the same address and be taken
	// for deleted.
	GDeleted.erase(Actor);
}

TEST(MeshGetInstance, ActorChangingMeshGetsANewInstance)
{
	InstallActorLink();
	ULodMesh* MeshA = NewLodMesh();
	ULodMesh* MeshB = NewLodMesh();
	UObject* Actor = NewLodMesh();
	UMeshInstance* First = MeshA->MeshGetInstance(Actor);
	EXPECT_EQ(MeshA->MeshGetInstance(Actor), First);
	EXPECT_EQ(First->GetActor(), Actor);
	// The index is read while First is still alive; after the next call the pointer may dangle, so
	// only the number is used from there on.
	const INT FirstIndex = First->GetIndex();
	UMeshInstance* Second = MeshB->MeshGetInstance(Actor);
	// The new instance may reuse the old one's memory, so it is told apart by its mesh.
	EXPECT_EQ(Second->GetMesh(), MeshB);
	EXPECT_EQ(GSlots[Actor], Second);
	// Destroyed at once: its table slot is free (and the newest object takes it first).
	UObject* InSlot = UObject::GetIndexedObject(FirstIndex);
	EXPECT_TRUE(InSlot == nullptr || InSlot == Second) << "the old instance is destroyed at once";

	// Inside its update the old instance is only marked and left alive.
	Second->SetStatus(1);
	// With status 1 on Second, the switch back to MeshA must give a new instance without
	// destroying the old one; the status moving from 1 to 2 is the mark it leaves.
	UMeshInstance* Third = MeshA->MeshGetInstance(Actor);
	EXPECT_NE(Third, Second);
	EXPECT_EQ(Second->GetStatus(), 2);
	EXPECT_EQ(Second->GetMesh(), MeshB);
	// A marked instance is not destroyed by the switch, so the test deletes it. The actor's slot
	// has moved on from it by then.
	delete Second;
}

TEST(LodMesh, StoredFormRoundTripsAndUpgradesVersion2)
{
	ULodMesh* Mesh = NewLodMesh();
	Mesh->LodWord = 7;
	Mesh->LodInts.AddItem(-3);
	// Stored, this is three 2-byte indices and eight 4-byte words, 6 + 32 = 38 bytes, a size the
	// offset sum further down relies on.
	FLodTriangle T{ { 1, 2, 3 }, { 1, 2, 3, 4, 5, 6, 7, 8 } };
	Mesh->SourceTriangles.AddItem(T);
	Mesh->MeshScale = FVector(1, 2, 3);
	Mesh->RotationOrigin = FRotator(0, 16384, 0);
	Mesh->LodLevels.AddItem(9);
	Mesh->Faces.AddItem(FLodFace{ { 0, 1, 2 }, 5 });
	Mesh->Wedges.AddItem(FLodWedge{ 4, 0.5f, 0.25f });
	Mesh->MeshMaterials.AddItem(FLodMaterialSlot{ { 11, 12 } });
	Mesh->LodParam0 = 10; Mesh->LodParam1 = 11; Mesh->LodParam5 = 15;
	const TArray<BYTE> Bytes = SaveMesh(Mesh);

	ULodMesh* Loaded = NewLodMesh();
	meshtest::FReader R(Bytes, 124);
	Loaded->Serialize(R);
	ASSERT_FALSE(R.IsError());
	EXPECT_EQ(Loaded->LodMeshVersion, 3);
	EXPECT_EQ(Loaded->SourceTriangles(0).Words[7], 8u);
	EXPECT_EQ(Loaded->Wedges(0).U, 0.5f);
	EXPECT_EQ(Loaded->LodParam5, 15u);
	EXPECT_EQ(Loaded->RotationOrigin, FRotator(0, 16384, 0));
	// Saving the loaded mesh again also covers stored fields that have no check of their own
	// above.
	EXPECT_EQ(meshtest::Vec(SaveMesh(Loaded)), meshtest::Vec(Bytes));

	// Version 2 has no extra-material list. Its count byte follows the object
	// part, the version (4), LodWord (4), LodInts (1 + 4), SourceTriangles
	// (1 + 38) and Materials (1).
	UObject* Plain = UObject::ConstructObject(UMesh::StaticClass(), GTransientPackage);
	// The base class part is written first, so the size of a bare UMesh's stored form is the
	// offset of the version number.
	const INT Version = SaveMesh(Plain).Num();
	// The sum puts the count 4 + 4 + 5 + 39 + 1 = 53 bytes past the version. It holds only for the
	// one LodInts entry, the one source triangle and the empty Materials list set up above.
	const INT ExtraCount = Version + 4 + 4 + 5 + 39 + 1;
	TArray<BYTE> Old = Bytes;
	// These two asserts prove the offsets before the bytes are patched; a change in the stored
	// layout stops the test here.
	ASSERT_EQ(Old(Version), 3);
	ASSERT_EQ(Old(ExtraCount), 0);
	// The version's low byte comes first, so changing one byte turns 3 into 2. Dropping the zero
	// count byte then removes the whole empty list.
	Old(Version) = 2;
	Old.Remove(ExtraCount);
	ULodMesh* Upgraded = NewLodMesh();
	// An entry is put in beforehand so that the later count of 0 shows loading clears the list,
	// not that it was empty all along.
	Upgraded->ExtraMaterials.AddItem(Plain);
	meshtest::FReader R2(Old, 124);
	Upgraded->Serialize(R2);
	ASSERT_FALSE(R2.IsError());
	EXPECT_EQ(Upgraded->LodMeshVersion, 2);
	EXPECT_EQ(Upgraded->ExtraMaterials.Num(), 0);
	EXPECT_EQ(Upgraded->LodParam0, 10u);
	EXPECT_EQ(meshtest::Vec(SaveMesh(Upgraded)), meshtest::Vec(Bytes)) << "saved back as version 3 with an empty list";
}

TEST(LodMesh, MaterialSummary)
{
	// The markers serve only as distinct addresses and are never read as materials. They are
	// static so that the lambdas can use them without a capture.
	static INT Marker[3];
	UMaterial* const Flag4 = reinterpret_cast<UMaterial*>(&Marker[0]);
	UMaterial* const Flag6 = reinterpret_cast<UMaterial*>(&Marker[1]);
	UMaterial* const Plain = reinterpret_cast<UMaterial*>(&Marker[2]);
	FMeshMaterialQueries Q;
	Q.RenderFlag4 = [](UMaterial* M) -> UBOOL { return M == reinterpret_cast<UMaterial*>(&Marker[0]); };
	Q.RenderFlag6 = [](UMaterial* M) -> UBOOL { return M == reinterpret_cast<UMaterial*>(&Marker[1]); };
	appSetMeshMaterialQueries(Q);
	struct FCase { std::vector<UMaterial*> Materials; BYTE F4, F5, F6; };
	// Flags 4 and 6 are set if any material in the list answers yes, here even behind others. A
	// null entry sets flag 5 instead.
	const FCase Cases[] = {
		{ {}, 0, 0, 0 },
		{ { nullptr }, 0, 1, 0 },
		{ { Plain }, 0, 0, 0 },
		{ { Plain, Flag6, Flag4 }, 1, 0, 1 },
	};
	for (const FCase& C : Cases)
	{
		ULodMesh* Mesh = NewLodMesh();
		// Starting from 1 makes the rows that expect 0 prove the flag is cleared, not merely left
		// unset.
		Mesh->bAnyRenderFlag5 = 1;
		for (UMaterial* M : C.Materials) Mesh->Materials.AddItem(M);
		Mesh->UpdateMaterialSummary();
		EXPECT_EQ(Mesh->bAnyRenderFlag4, C.F4);
		EXPECT_EQ(Mesh->bAnyRenderFlag5, C.F5);
		EXPECT_EQ(Mesh->bAnyRenderFlag6, C.F6);
		// The markers are no objects: a later collection walks the mesh's list.
		Mesh->Materials.Empty();
	}
	// Puts empty queries back, so later tests do not run against the markers.
	appSetMeshMaterialQueries(FMeshMaterialQueries());
}

TEST(SequenceNotify, OldRecordsReadWithoutObjectAndConvert)
{
	enginetest::StartObjectSystem();
	FSequenceNotify N;
	N.NotifyTime = 0.5f;
	N.NotifyFunction = FName(TEXT("PlayStep"));
	N.NotifyTag = FName(TEXT("Foot"));
	// Just a non-null value that is never followed: at version 77 the object is not written,
	// leaving a 4-byte time and two 4-byte name indices, 12 bytes.
	N.NotifyObject = reinterpret_cast<UAnimNotify*>(0x10);
	TArray<BYTE> Bytes;
	meshtest::FWriter W(Bytes, 77);
	W << N;
	EXPECT_EQ(Bytes.Num(), 12) << "time and two names only";
	TArray<FSequenceNotify> List;
	// The second record stays zeroed apart from its tag, to give the conversion one without a
	// function.
	List.AddZeroed(2);
	meshtest::FReader R(Bytes, 77);
	R << List(0);
	EXPECT_EQ(List(0).NotifyObject, nullptr);
	EXPECT_EQ(List(0).NotifyTime, 0.5f);
	List(1).NotifyTag = FName(TEXT("Foot"));
	// The function name moves into a new script notify object and is then cleared from the record.
	ConvertLegacyNotifies(List, GTransientPackage);
	UAnimNotify_Script* Script = Cast<UAnimNotify_Script>(List(0).NotifyObject);
	ASSERT_NE(Script, nullptr);
	EXPECT_EQ(Script->NotifyName, FName(TEXT("PlayStep")));
	EXPECT_EQ(Script->bNotifyController & 1, 1);
	EXPECT_EQ(List(0).NotifyFunction, FName(NAME_None));
	EXPECT_EQ(List(1).NotifyObject, nullptr) << "a record without a function is left alone";

	TArray<BYTE> New;
	meshtest::FWriter W78(New, 78);
	W78 << List(0);
	// Version 78 adds the object's 4-byte table index: 12 + 4 = 16.
	EXPECT_EQ(New.Num(), 16);
}

namespace
{
	// Answers every collision and bounds question with its own marks.
	class UMeshTestAnswering : public UMesh
	{
		DECLARE_BASE_CLASS(UMeshTestAnswering, UMesh, 0, EngineTest)
	public:
		explicit UMeshTestAnswering(EInternal X) : UMesh(X) {}
		~UMeshTestAnswering() override { DestroyOnce(); }
		// Both checks return 0, which could also come from elsewhere, so this count is what proves
		// the mesh was asked.
		INT Asked = 0;
		UBOOL PointCheck(FCheckResult&, AActor*, const FVector&, const FVector&, DWORD) override { ++Asked; return 0; }
		UBOOL LineCheck(FCheckResult&, AActor*, const FVector&, const FVector&, const FVector&, DWORD) override { ++Asked; return 0; }
		FBox GetRenderBoundingBox(const AActor*) override { return FBox(FVector(1, 2, 3), FVector(4, 5, 6)); }
		FSphere GetRenderBoundingSphere(const AActor*) override { return FSphere(FVector(1, 1, 1), 9.f); }
		FBox GetCollisionBoundingBox(const AActor*) const override { return FBox(FVector(-7, -7, -7), FVector(7, 7, 7)); }
	};
	IMPLEMENT_CLASS(UMeshTestAnswering)
}

// An instance asks its mesh; one without a mesh answers as any primitive does.
TEST(MeshInstance, CollisionAndBoundsQuestionsGoToTheMesh)
{
	enginetest::StartObjectSystem();
	UMeshTestAnswering* Mesh = static_cast<UMeshTestAnswering*>(UObject::ConstructObject(UMeshTestAnswering::StaticClass(), GTransientPackage));
	ULodMeshInstance* I = static_cast<ULodMeshInstance*>(UObject::ConstructObject(ULodMeshInstance::StaticClass(), GTransientPackage));
	I->SetMesh(Mesh);
	FCheckResult Hit;
	EXPECT_EQ(I->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(0, 0, 0), 0), 0u);
	EXPECT_EQ(I->LineCheck(Hit, nullptr, FVector(1, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 0), 0u);
	EXPECT_EQ(Mesh->Asked, 2);
	EXPECT_EQ(I->GetRenderBoundingBox(nullptr).Max, FVector(4, 5, 6));
	EXPECT_EQ(I->GetRenderBoundingSphere(nullptr).W, 9.f);
	EXPECT_EQ(I->GetCollisionBoundingBox(nullptr).Min, FVector(-7, -7, -7));

	UMeshInstance* Plain = static_cast<UMeshInstance*>(UObject::ConstructObject(UMeshInstance::StaticClass(), GTransientPackage));
	UPrimitive* AsPrimitive = static_cast<UPrimitive*>(UObject::ConstructObject(UPrimitive::StaticClass(), GTransientPackage));
	// Compared with a real primitive's answer, so the test holds whatever value that base answer
	// has.
	EXPECT_EQ(Plain->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(0, 0, 0), 0),
		AsPrimitive->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(0, 0, 0), 0));
	// Still 2: the instance without a mesh did not reach the other one's mesh.
	EXPECT_EQ(Mesh->Asked, 2);
}
