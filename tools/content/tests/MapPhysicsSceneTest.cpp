// The first map's scene file as the game meets it: written into the game
// tree, loaded into the map's physics world by its bare name from the System
// folder, carried through the map's file, and its weight swinging on its rope.
#include "MapPhysicsScene.h"
#include "MapWriter.h"

#include "physics/Bodies/EHkConstraint.h"
#include "physics/Scene/HkSceneObjectImport.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/UnObjectTable.h"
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

// Imported as gameplay objects, the scene's bodies are drawn with the meshes of the
// package written beside the scene file, each named after its body and as large.
TEST(FirstMapScene, AnImportOfTheSceneDrawsItsBodiesWithTheMeshesNamedAfterThem)
{
	static const INT Classes = appRegisterStaticClasses();
	ASSERT_GT(Classes, 0);
	enginetest::FEngineEnvironment Env{""};
	const FString GameDir(enginetest::Wide(Env.Dir.Path).c_str());
	UObject* Built = UObject::CreatePackage(nullptr, TEXT("SceneMeshesBuilt"));
	FString Error;
	ULevel* Level = appBuildFirstMapLevel(Built, Error);
	ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
	ASSERT_TRUE(appWriteFirstMapScene(GameDir, Error)) << enginetest::Narrow(Error);

	// The package file holds the meshes: read into a package of another name, as a load would.
	const std::u16string Meshes = enginetest::Wide(Env.Dir / ("System/" + enginetest::Narrow(FString(FirstMap::SceneMeshPackage)) + ".u"));
	UObject* Read = UObject::CreatePackage(nullptr, TEXT("SceneMeshesRead"));
	const struct
	{
		const TCHAR* Name;
		FLOAT Radius;
	} Bodies[] = {{TEXT("Hook"), FirstMap::SceneHookRadius}, {TEXT("Weight"), FirstMap::SceneWeightRadius}};
	for (const auto& B : Bodies)
	{
		UStaticMesh* Mesh = Cast<UStaticMesh>(appLoadObjectByPath(UStaticMesh::StaticClass(), Read, B.Name, Meshes.c_str(), LOAD_None));
		ASSERT_NE(nullptr, Mesh) << enginetest::Narrow(FString(B.Name));
		EXPECT_NEAR(B.Radius * 100.f, Mesh->BoundingBox.Max.X, 1e-3f) << "as large as its body";
	}

	const FString Scene = GameDir + TEXT("/PhyskitData/") + FirstMap::SceneFileName;
	AEHkSystem* System = appImportHkSceneObjects(Level, *Scene, 0);
	ASSERT_NE(nullptr, System);
	INT Drawn = 0;
	for (INT i = 0; i < System->Members.Num(); ++i)
	{
		AActor* Member = System->Members(i);
		if (!Member || !Member->PhysicsObject) continue;
		ASSERT_LT(Drawn, 2);
		ASSERT_NE(nullptr, Member->StaticMesh) << "body " << Drawn << " is drawn";
		EXPECT_EQ(0, appStricmp(Bodies[Drawn].Name, Member->StaticMesh->GetName())) << "body " << Drawn;
		++Drawn;
	}
	EXPECT_EQ(2, Drawn);
}
