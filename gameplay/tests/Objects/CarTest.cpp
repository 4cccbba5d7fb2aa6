// The assembled car and the animated object: which part record becomes which
// actor and hangs from what, records without a mesh, the extra records, the
// car's end with its parts; the animated object carrying its actors, starting
// hidden, and seating them again when a record is edited.
#include "GameplayTestSupport.h"

#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/AnimatedObject.h"
#include "gameplay/Objects/Car.h"
#include "gameplay/Objects/Glass.h"

using gameplaytest::GameplayRoomTest;

// Gives each test a fresh car at the origin with nothing assembled. A test fills the part records
// first and then calls SetupObject, which builds actors from them.
class CarTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Car = static_cast<AECar*>(Place(AECar::StaticClass(), FVector(0, 0, 0)));
	}
	// Makes a new mesh on every call, so comparing mesh pointers tells which record an actor came
	// from.
	UStaticMesh* Mesh() { return static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage)); }
	void EveryRecordMeshed()
	{
		for (INT i = 0; i < CAR_PartCount; ++i)
		{
			Car->CarParts[i].Mesh = Mesh();
			// The record's index doubles as its X offset, so an actor built from the wrong record
			// shows up in its relative location.
			Car->CarParts[i].RelativeLocation = FVector(static_cast<FLOAT>(i), 0, 0);
		}
	}
	AECar* Car = nullptr;
};

TEST_F(CarTest, EachRecordBecomesItsKindOfActorOnItsBase)
{
	EveryRecordMeshed();
	Car->SetupObject();
	struct FCase
	{
		// Both ends are inclusive, and the rows together run from 0 to 21 without a gap. Record 9,
		// for example, is a glass pane on the actor of record 4, and record 15 hangs from that
		// same actor but is not glass.
		INT First, Last;
		UBOOL bGlass;
		INT BaseRecord; // −1: the car
	};
	const FCase Cases[] = {
		{0, 8, 0, -1}, {9, 9, 1, 4}, {10, 10, 1, 5}, {11, 11, 1, 6}, {12, 12, 1, 7}, {13, 14, 1, -1}, {15, 15, 0, 4}, {16, 16, 0, 5}, {17, 21, 0, -1},
	};
	for (const FCase& C : Cases)
		for (INT i = C.First; i <= C.Last; ++i)
		{
			SCOPED_TRACE(i);
			AActor* A = Car->CarPartActors[i];
			ASSERT_NE(A, nullptr);
			EXPECT_EQ(A->IsA(AEGlass::StaticClass()), C.bGlass);
			EXPECT_TRUE(A->IsA(AEGameplayObject::StaticClass()));
			// Base records 4 to 7 have lower indexes than whatever hangs from them, so the loop
			// has already found their actors non-null by the time they are compared here.
			EXPECT_EQ(A->Base, C.BaseRecord < 0 ? static_cast<AActor*>(Car) : Car->CarPartActors[C.BaseRecord]);
			EXPECT_EQ(A->StaticMesh, Car->CarParts[i].Mesh);
			EXPECT_EQ(A->RelativeLocation, FVector(static_cast<FLOAT>(i), 0, 0));
		}

	// Set up again (a loaded map), the car keeps its actors.
	AActor* Door = Car->CarPartActors[4];
	Car->SetupObject();
	EXPECT_EQ(Car->CarPartActors[4], Door);
}

TEST_F(CarTest, ARecordWithoutAMeshLeavesItsSlotAndWhatHangsFromItEmpty)
{
	EveryRecordMeshed();
	// Records 10 and 16 hang from this one. They keep their own meshes, so their empty slots can
	// only come from the missing base, while record 9 hangs from 4 and is built as usual.
	Car->CarParts[5].Mesh = nullptr;
	Car->SetupObject();
	EXPECT_EQ(Car->CarPartActors[5], nullptr);
	EXPECT_EQ(Car->CarPartActors[10], nullptr) << "the pane of a door that is not there";
	EXPECT_EQ(Car->CarPartActors[16], nullptr) << "nor its fitting";
	EXPECT_NE(Car->CarPartActors[9], nullptr);
}

TEST_F(CarTest, ExtraRecordsGrowTheirListAndHangFromTheCar)
{
	FDevicePart Meshed;
	Meshed.Mesh = Mesh();
	Car->ExtraPartRecords.AddItem(Meshed);
	Car->ExtraPartRecords.AddItem(FDevicePart());
	Car->ExtraPartRecords.AddItem(Meshed);
	Car->SetupObject();
	// The record without a mesh still takes a place, holding null, so an actor's index stays that
	// of its record.
	ASSERT_EQ(Car->ExtraPartActors.Num(), 3);
	EXPECT_EQ(Car->ExtraPartActors(0)->Base, Car);
	EXPECT_EQ(Car->ExtraPartActors(1), nullptr);
	EXPECT_FALSE(Car->ExtraPartActors(2)->IsA(AEGlass::StaticClass()));
}

TEST_F(CarTest, TheCarsPartsAreItsRelatedActorsAndGoWithIt)
{
	EveryRecordMeshed();
	FDevicePart Extra;
	Extra.Mesh = Mesh();
	Car->ExtraPartRecords.AddItem(Extra);
	Car->SetupObject();
	TArray<AActor*> Related;
	// One part is in the list beforehand, to show that collecting does not add it a second time.
	// The expected total is all the car's part slots plus the one extra.
	Related.AddItem(Car->CarPartActors[0]);
	Car->CollectRelatedActors(Related, 0);
	EXPECT_EQ(Related.Num(), CAR_PartCount + 1) << "each part once";

	// The pointers are copied first because the car empties its slots and its extra list as it
	// goes. The actors themselves are only marked for deletion, so they can still be asked
	// afterwards.
	std::vector<AActor*> Parts(Car->CarPartActors, Car->CarPartActors + CAR_PartCount);
	Parts.push_back(Car->ExtraPartActors(0));
	Car->OnDestroyActor();
	for (AActor* P : Parts) EXPECT_TRUE(P->IsPendingDelete());
	EXPECT_EQ(Car->ExtraPartActors.Num(), 0);
	for (AActor* P : Car->CarPartActors) EXPECT_EQ(P, nullptr);
}

class AnimatedObjectTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Object = static_cast<AEAnimatedObject*>(Place(AEAnimatedObject::StaticClass(), FVector(0, 0, 0)));
		for (INT i = 0; i < 3; ++i) Carried[i] = Place(AActor::StaticClass(), FVector(500, 0, 0));
	}
	// Only adds the record. Nothing is attached until begin-play or a property edit reads the
	// list.
	void Record(AActor* A, const FVector& At)
	{
		FAnimatedAttachment R;
		R.AttachedActor = A;
		R.RelativeLocation = At;
		R.RelativeRotation = FRotator(0, 100, 0);
		Object->Attachments.AddItem(R);
	}
	AEAnimatedObject* Object = nullptr;
	AActor* Carried[3] = {};
};

TEST_F(AnimatedObjectTest, BeginPlayCarriesEveryRecordedActor)
{
	Record(Carried[0], FVector(1, 0, 0));
	Record(nullptr, FVector(0, 0, 0));
	Record(Carried[1], FVector(2, 0, 0));
	// A record that names the object itself, which must be passed over: an actor based on itself
	// would make a loop in the chain of bases.
	Record(Object, FVector(3, 0, 0));
	Object->PostBeginPlay();
	EXPECT_EQ(Carried[0]->Base, Object);
	EXPECT_EQ(Carried[0]->RelativeLocation, FVector(1, 0, 0));
	EXPECT_EQ(Carried[0]->RelativeRotation, FRotator(0, 100, 0));
	EXPECT_EQ(Carried[1]->Base, Object) << "an empty record is skipped";
	EXPECT_EQ(Object->Base, nullptr) << "the object never carries itself";
	EXPECT_FALSE(Object->HasFlag3(AF3_Hidden));
}

TEST_F(AnimatedObjectTest, TheHiddenFlagHidesItAtBeginPlay)
{
	Object->AnimFlags = ANIMF_StartHidden;
	Object->PostBeginPlay();
	EXPECT_TRUE(Object->HasFlag3(AF3_Hidden));
	EXPECT_TRUE(Object->Tick(0.1f, 0)) << "a tick without a skeleton asks nothing of one";
}

TEST_F(AnimatedObjectTest, EditingARecordSeatsOnlyTheRecordsBeforeTheFirstEmptyOne)
{
	Record(Carried[0], FVector(1, 0, 0));
	Record(nullptr, FVector(0, 0, 0));
	Record(Carried[1], FVector(2, 0, 0));
	// The two properties differ only in name, which is how the object tells an edit of the
	// attached actor from any other edit.
	UObject* AttachedActor = UObject::ConstructObject(UObjectProperty::StaticClass(), GTransientPackage, FName(TEXT("AttachedActor")));
	UObject* Other = UObject::ConstructObject(UObjectProperty::StaticClass(), GTransientPackage, FName(TEXT("SomethingElse")));
	ASSERT_NE(AttachedActor, nullptr);
	Object->OnPropertyChanged(Other);
	EXPECT_EQ(Carried[0]->Base, nullptr) << "other edits seat nothing";
	Object->OnPropertyChanged(AttachedActor);
	EXPECT_EQ(Carried[0]->Base, Object);
	// Unlike begin-play, which skips an empty record and goes on, an edit stops at it, so the
	// actor in the third record stays unattached.
	EXPECT_EQ(Carried[1]->Base, nullptr);
}
