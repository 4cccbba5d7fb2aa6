// Spawning a copy of a live actor: the copy takes the template's settings but
// not its place among the other actors (touches, attachments, base) nor any
// storage of its own.
#include "LevelRoomFixture.h"
#include "ActorTestFixtures.h"

using namespace worldtest;
using namespace roomtest;

namespace
{
	class ActorSpawnTemplateTest : public LevelRoomTest
	{
	protected:
		// A live actor set apart from its class defaults, touching one actor,
		// carrying another, standing on a third and owned by a fourth.
		AActor* MakeTemplate()
		{
			AActor* T = AddActor(FVector(0, 0, 0), 12.f, 9.f, 0);
			T->DrawScale = 3.f;
			T->DrawScale3D = FVector(1.f, 2.f, 3.f);
			T->LifeSpan = 7.f;
			T->Physics = 2;
			T->SectionMaterials.AddItem(nullptr);
			T->SectionMaterials.AddItem(nullptr);
			T->Leaves.AddItem(4);
			Touched = AddActor(FVector(0, 60, 0), 5.f, 5.f, 0);
			T->Touching.AddItem(Touched);
			Touched->Touching.AddItem(T);
			Rider = AddActor(FVector(0, 0, 30), 5.f, 5.f, 0);
			Rider->Base = T;
			T->Attached.AddItem(Rider);
			Floor = AddActor(FVector(0, 0, -40), 30.f, 5.f, 0);
			T->Base = Floor;
			Floor->Attached.AddItem(T);
			Keeper = NewObject<ATestEventActor>();
			Keeper->Level = Level;
			Keeper->LevelInfo = Info;
			Level->Actors.AddItem(Keeper);
			T->Owner = Keeper;
			return T;
		}
		AActor* Touched = nullptr;
		AActor* Rider = nullptr;
		AActor* Floor = nullptr;
		ATestEventActor* Keeper = nullptr;
	};
}

TEST_F(ActorSpawnTemplateTest, TheCopyTakesTheTemplatesSettingsInStorageOfItsOwn)
{
	AActor* Template = MakeTemplate();
	AActor* Copy = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(40, 0, 0), FRotator(0, 500, 0), Template, 1);
	ASSERT_NE(nullptr, Copy);
	ASSERT_NE(Template, Copy);

	EXPECT_FLOAT_EQ(3.f, Copy->DrawScale);
	EXPECT_EQ(FVector(1.f, 2.f, 3.f), Copy->DrawScale3D);
	EXPECT_FLOAT_EQ(12.f, Copy->CollisionRadius);
	EXPECT_FLOAT_EQ(9.f, Copy->CollisionHeight);
	EXPECT_FLOAT_EQ(7.f, Copy->LifeSpan);
	EXPECT_EQ(2, Copy->Physics);
	// Placed where asked, not where the template stands.
	EXPECT_EQ(FVector(40, 0, 0), Copy->Location);
	EXPECT_EQ(500, Copy->Rotation.Yaw);

	// Lists are copied, never shared: changing one leaves the other alone.
	ASSERT_EQ(2, Copy->SectionMaterials.Num());
	EXPECT_NE(Template->SectionMaterials.GetData(), Copy->SectionMaterials.GetData());
	Copy->SectionMaterials.Empty();
	EXPECT_EQ(2, Template->SectionMaterials.Num());
	// What the template's own render and zone bookkeeping holds is not taken:
	// the copy's leaves are the ones its own place touches.
	TArray<INT> OwnLeaves;
	Level->Model->CollectBoxLeaves(FBox(Copy->Location, Copy->Location).ExpandBy(20.f), OwnLeaves);
	EXPECT_FALSE(Copy->Leaves.ContainsItem(4));
	for (INT Leaf : Copy->Leaves) EXPECT_TRUE(OwnLeaves.ContainsItem(Leaf)) << Leaf;
	ASSERT_EQ(1, Template->Leaves.Num());
	EXPECT_EQ(4, Template->Leaves(0));
}

TEST_F(ActorSpawnTemplateTest, TheCopyIsNotTouchingCarryingOrStandingOnWhatTheTemplateIs)
{
	AActor* Template = MakeTemplate();
	Info->SetBegunPlay(1);
	RecordedEvents().clear();
	AActor* Copy = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(40, 0, 0), FRotator(), Template, 1);
	ASSERT_NE(nullptr, Copy);
	// The template's owner never had the copy, so it is not told it lost it.
	for (const FRecordedEvent& E : RecordedEvents()) EXPECT_NE("LostChild", E.Name);

	// Each of these is two-sided; the other side never heard of the copy.
	EXPECT_EQ(0, Copy->Touching.Num());
	EXPECT_EQ(0, Copy->Attached.Num());
	EXPECT_EQ(nullptr, Copy->Base);
	// Owned only by the owner it was spawned with.
	EXPECT_EQ(nullptr, Copy->Owner);
	AActor* Other = AddActor(FVector(0, 90, 0), 5.f, 5.f, 0);
	AActor* Owned = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(40, 0, 0), FRotator(), Template, 1, 0, Other);
	ASSERT_NE(nullptr, Owned);
	EXPECT_EQ(Other, Owned->Owner);
	// The template keeps all of it.
	ASSERT_EQ(1, Template->Touching.Num());
	EXPECT_EQ(Touched, Template->Touching(0));
	ASSERT_EQ(1, Template->Attached.Num());
	EXPECT_EQ(Rider, Template->Attached(0));
	EXPECT_EQ(Floor, Template->Base);
	EXPECT_EQ(Keeper, Template->Owner);
	EXPECT_EQ(Template, Rider->Base);
	EXPECT_EQ(1, Floor->Attached.Num());

	// Destroying the copy leaves the template's neighbours as they were.
	EXPECT_TRUE(Level->DestroyActor(Copy));
	ASSERT_EQ(1, Touched->Touching.Num());
	EXPECT_EQ(Template, Touched->Touching(0));
	EXPECT_EQ(Template, Rider->Base);
	ASSERT_EQ(1, Floor->Attached.Num());
	EXPECT_EQ(Template, Floor->Attached(0));
}
