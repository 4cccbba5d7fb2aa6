// The world's view of level actors: cylinders for actors, frames for brushes.
#include "LevelPlayerFixture.h"

#include "engine/Level/Brush.h"
#include "engine/World/Model.h"
#include "engine/World/WorldHooks.h"

using namespace playertest;

namespace
{
	class LevelWorldHooksTest : public LevelPlayerTest
	{
	protected:
		void SetUp() override
		{
			LevelPlayerTest::SetUp();
			Saved = appGetWorldHooks();
			appSetWorldHooks(nullptr);
			appInstallLevelWorldHooks();
		}
		void TearDown() override
		{
			appSetWorldHooks(Saved);
			LevelPlayerTest::TearDown();
		}
		FWorldHooks* Saved = nullptr;
	};
}

TEST_F(LevelWorldHooksTest, ActorsAreTheirCylindersAndBrushesCarryTheirFrame)
{
	ASSERT_NE(nullptr, appGetWorldHooks());
	AActor* Actor = Add<AActor>();
	Actor->Location = FVector(10, 20, 30);
	Actor->CollisionRadius = 5.f;
	Actor->CollisionHeight = 7.f;
	FPrimitiveOwner Out;
	ASSERT_TRUE(appDescribePrimitiveOwner(Actor, Out));
	EXPECT_EQ(FVector(10, 20, 30), Out.Location);
	EXPECT_FLOAT_EQ(5.f, Out.CollisionRadius);
	EXPECT_FLOAT_EQ(7.f, Out.CollisionHeight);
	EXPECT_FALSE(Out.HasFrame);
	EXPECT_EQ(0, Out.SkinCount);
	EXPECT_TRUE(Out.FirstMaterial == nullptr);

	ABrush* Brush = Add<ABrush>();
	Brush->Location = FVector(50, 0, 0);
	Brush->PrePivot = FVector(4, 5, 6);
	UModel* Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage, NAME_None));
	Owned.push_back(Model);
	Model->InitForBrush(Brush, 1);
	EXPECT_EQ(Model, Brush->Brush);
	// A brush given a new model starts from the unit pose.
	EXPECT_EQ(FVector(0, 0, 0), Brush->Location);
	EXPECT_EQ(FVector(0, 0, 0), Brush->PrePivot);
	Brush->Location = FVector(100, 0, 0);
	Brush->PrePivot = FVector(1, 2, 3);
	FPrimitiveOwner BrushOut;
	ASSERT_TRUE(appDescribePrimitiveOwner(Brush, BrushOut));
	EXPECT_TRUE(BrushOut.HasFrame);
	EXPECT_EQ(FVector(1, 2, 3), BrushOut.PrePivot);
	// The frame takes the pivot off before it adds the place.
	EXPECT_EQ(FVector(99, -2, -3), BrushOut.LocalToWorld.Origin);

	// A destroyed actor is no longer described.
	ASSERT_TRUE(Level->DestroyActor(Actor));
	FPrimitiveOwner Gone;
	EXPECT_FALSE(appDescribePrimitiveOwner(Actor, Gone));
	Brush->Brush = nullptr;
}
