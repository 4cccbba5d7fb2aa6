// The first map's scene file as the game meets it: written into the game
// tree, loaded into the map's physics world by its bare name from the System
// folder, carried through the map's file, and its weight swinging on its rope.
#include "MapPhysicsScene.h"
#include "MapWriter.h"

#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"
#include "engine/Level/Level.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FirstMapScene, TheHookAndWeightTravelWithTheMapAndSwing)
{
	static const INT Classes = appRegisterStaticClasses();
	ASSERT_GT(Classes, 0);
	enginetest::FEngineEnvironment Env{""};
	const FString GameDir(enginetest::Wide(Env.Dir.Path).c_str());
	UObject* Built = UObject::CreatePackage(nullptr, TEXT("SceneCheckBuilt"));
	FString Error;
	ULevel* Level = appBuildFirstMapLevel(Built, Error);
	ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
	ASSERT_TRUE(appWriteFirstMapScene(GameDir, Error)) << enginetest::Narrow(Error);
	ASSERT_TRUE(appLoadFirstMapScene(Level, GameDir, Error)) << enginetest::Narrow(Error);
	const std::string File = Env.Dir / "SceneCheck.gh3";
	ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);

	const std::u16string Path = enginetest::Wide(File);
	ASSERT_TRUE(LoadPhysicsFile(Path.c_str()));
	UObject* Package = UObject::CreatePackage(nullptr, TEXT("SceneCheckLoaded"));
	ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), Path.c_str(), LOAD_None));
	appReleasePendingPhysics();
	ASSERT_NE(nullptr, Back);
	UHkLevelData* Data = Cast<UHkLevelData>(Back->PhysicsData);
	ASSERT_NE(nullptr, Data);
	ASSERT_EQ(1, Data->Scenes.Num());
	const FHkScene& Scene = Data->Scenes(0);
	EXPECT_EQ(FString(FirstMap::SceneFileName), Scene.Name);
	ASSERT_EQ(2, Scene.Bodies.Num());
	EXPECT_EQ(FString(TEXT("Hook")), Scene.Bodies(0).Name);
	EXPECT_EQ(FString(TEXT("Weight")), Scene.Bodies(1).Name);
	ASSERT_EQ(1, Scene.Constraints.Num());
	EXPECT_EQ(FString(TEXT("Rope")), Scene.Constraints(0).Name);
	const KitRigidBody* Hook = static_cast<const KitRigidBody*>(Scene.Bodies(0).Object);
	const KitRigidBody* Weight = static_cast<const KitRigidBody*>(Scene.Bodies(1).Object);
	ASSERT_TRUE(Hook && Weight) << "the bodies were found in the map's world by their stored names";
	ASSERT_NE(nullptr, Scene.Constraints(0).Object);
	EXPECT_EQ(Data->World, Weight->GetWorld());
	EXPECT_TRUE(Hook->IsFixed());

	// It swings: the weight passes under the hook and stays on its rope.
	bool bPassedUnder = false;
	for (INT i = 0; i < 240; ++i)
	{
		Data->StepPhysicsWorld(1.f / 60.f);
		const KitVector D = Weight->GetPosition() - Hook->GetPosition();
		EXPECT_NEAR(FirstMap::SceneRopeLength, std::sqrt(D.Dot(D)), 0.05f) << "frame " << i;
		bPassedUnder |= D.X < 0.f && D.Z < 0.f;
	}
	EXPECT_TRUE(bPassedUnder);
}
