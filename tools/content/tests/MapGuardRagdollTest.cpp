// The first map's NPC falling as a ragdoll: the map read with its physics
// world as the game loads it, the NPC wearing the pawn's body with its ragdoll
// tables, killed into ragdoll physics, its limbs stepped in fixed frames until
// they lie still on room B's floor, and then handed back to his animation and
// stood up.
#include "MapNpcs.h"
#include "MapWriter.h"
#include "PawnBody.h"

#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
	constexpr FLOAT RagdollFrame = 1.f / 60.f;

	class FirstMapRagdollTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Built = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			ULevel* Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			File = Env.Dir / "RagdollCheck.gh3";
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);

			// The map as the game loads it: the physics world first, then the package.
			const std::u16string Path = enginetest::Wide(File);
			ASSERT_TRUE(LoadPhysicsFile(Path.c_str()));
			UObject* Package = UObject::CreatePackage(nullptr, TEXT("RagdollCheckLoaded"));
			Map = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), Path.c_str(), LOAD_None));
			appReleasePendingPhysics();
			ASSERT_NE(nullptr, Map);
			Data = Cast<UHkLevelData>(Map->PhysicsData);
			ASSERT_TRUE(Data && Data->World);
			for (AActor* A : Map->Actors)
				if (!Npc) Npc = Cast<AEAIPawn>(A);
			ASSERT_NE(nullptr, Npc);
			Map->SetActorCollision(1);
			ALevelInfo* Info = Map->GetLevelInfo();
			Npc->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Npc->Region = Map->Model->PointRegion(Info, Npc->Location);

			// As the game's start-up does: meshes find their actors' places and instances.
			appInstallActorLinks();
			// The NPC wears the player's body when the game's package is there; here it is made for him.
			if (!Npc->Mesh) Npc->Mesh = appBuildPawnBody(GTransientPackage, Error);
			ASSERT_NE(nullptr, Npc->Mesh) << enginetest::Narrow(Error);
			Npc->MeshInstance = Npc->Mesh->MeshGetInstance(Npc);
			Instance = Cast<USkeletalMeshInstance>(Npc->MeshInstance);
			ASSERT_NE(nullptr, Instance);
			// Outside the engine's start-up the mesh keeps no instance per actor: this one is the NPC's own.
			Instance->SetActor(Npc);
			// His start of play gives him the ragdoll he falls as and his first pose.
			Npc->PostBeginPlay();
			System = Cast<UEHkSkeletalSystem>(Npc->PhysicsObject);
			ASSERT_NE(nullptr, System);
			Npc->SetPhysics(PM_Walking);
			// He is killed in a later frame than he began play in.
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		}

		void Step(INT Frames)
		{
			for (INT i = 0; i < Frames; ++i)
			{
				Map->GetLevelInfo()->FrameDeltaTime = RagdollFrame;
				Instance->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
				Data->StepPhysicsWorld(RagdollFrame);
			}
		}

		enginetest::FEngineEnvironment Env{""};
		std::string File;
		ULevel* Map = nullptr;
		UHkLevelData* Data = nullptr;
		AEAIPawn* Npc = nullptr;
		USkeletalMeshInstance* Instance = nullptr;
		UEHkSkeletalSystem* System = nullptr;
	};
}

TEST_F(FirstMapRagdollTest, AKilledNpcFallsAsARagdollOfHisBonesAndComesToRestOnTheFloor)
{
	const USkeletalMesh* Mesh = Cast<USkeletalMesh>(Npc->Mesh);
	ASSERT_NE(nullptr, Mesh);
	ASSERT_EQ(15, Mesh->RagdollBodies.Num()) << "a body per limb of the pawn's body";
	EXPECT_EQ(14, Mesh->RagdollJointsA.Num());
	const FLOAT Floor = FirstMap::RoomBFloor;
	const FLOAT Standing = Npc->Location.Z;
	const size_t WorldBodies = Data->World->GetBodies().size();
	const size_t WorldJoints = Data->World->GetConstraints().size();

	Npc->Health = 0;
	Npc->SetPhysics(PM_Ragdoll);
	ASSERT_NE(0, System->SceneIndex) << "the ragdoll was built";
	ASSERT_EQ(15, Instance->RagdollBodyList.Num());
	EXPECT_EQ(WorldBodies + 15, Data->World->GetBodies().size());
	EXPECT_EQ(WorldJoints + 14, Data->World->GetConstraints().size());
	EXPECT_EQ(14, Instance->RagdollConstraints.Num());
	EXPECT_EQ(0, System->FirstBone) << "the pelvis is his first bone with a body";
	EXPECT_EQ(15, System->LastBone) << "the right forearm his last";
	EXPECT_EQ(1, Data->RagdollActors.Num());
	EXPECT_FALSE(Npc->HasFlag3(AF3_CollideWorld)) << "his limbs collide with the world, his cylinder no longer";

	// He drops from standing to the floor, and lies still on it within ten seconds.
	FLOAT Lowest = Standing;
	for (INT Second = 0; Second < 10; ++Second)
	{
		Step(60);
		for (INT b = 0; b < Instance->RagdollBodyList.Num(); ++b)
			Lowest = std::min(Lowest, Instance->RagdollBodyList(b).Body->GetPosition().Z * 100.f);
	}
	EXPECT_GT(Lowest, Floor - 4.f) << "no limb goes through the floor";
	for (INT b = 0; b < Instance->RagdollBodyList.Num(); ++b)
	{
		const KitRigidBody* Body = Instance->RagdollBodyList(b).Body;
		EXPECT_FALSE(Body->IsActive()) << "limb " << b << " has come to rest";
		// No limb stands higher than a lying man's chest is thick.
		EXPECT_LT(Body->GetPosition().Z * 100.f, Floor + 40.f) << "limb " << b << " lies on the floor";
	}
	EXPECT_LT(Npc->Location.Z, Floor + 40.f) << "his pelvis, and with it he, lies on the floor";
	EXPECT_LT(Npc->Location.Z, Standing - 40.f);
	const FVector Rested = Npc->Location;
	Step(30);
	EXPECT_EQ(Rested, Npc->Location) << "a ragdoll at rest no longer moves its actor";
	// His bones are posed from the bodies, each where its body lies.
	EXPECT_EQ(15, Instance->BoneControllersA.Num());
	for (INT b = 0; b < Mesh->Bones.Num(); ++b) EXPECT_TRUE(Instance->BoneFlags(b) & 4) << "bone " << b << " follows the physics";
}

TEST_F(FirstMapRagdollTest, ARagdollHandedBackStandsTheNpcUpOnHisAnimation)
{
	Npc->SetPhysics(PM_Ragdoll);
	ASSERT_NE(0, System->SceneIndex);
	const size_t WorldBodies = Data->World->GetBodies().size();
	Step(180);
	const FVector Lying = Npc->Location;

	appHkEndRagdoll(Npc, 0, Lying, FRotator(0, 0, 0));
	Npc->SetPhysics(PM_Walking);
	EXPECT_EQ(0, System->SceneIndex);
	EXPECT_EQ(0, Instance->RagdollBodyList.Num());
	EXPECT_EQ(0, Instance->RagdollConstraints.Num());
	EXPECT_EQ(WorldBodies - 15, Data->World->GetBodies().size()) << "his bodies left the world";
	EXPECT_EQ(0, Data->RagdollActors.Num());
	EXPECT_EQ(0, Instance->BoneControllersA.Num()) << "no bone is posed from a body any more";
	for (INT b = 0; b < Instance->BoneFlags.Num(); ++b) EXPECT_FALSE(Instance->BoneFlags(b) & 4) << "bone " << b << " is animated again";
	EXPECT_TRUE(Npc->HasFlag3(AF3_CollideWorld));
	// He stands on the floor where he lay, his cylinder its full height again.
	const AActor* Defaults = static_cast<const AActor*>(Npc->GetClass()->GetDefaultObject());
	EXPECT_FLOAT_EQ(Defaults->CollisionHeight, Npc->CollisionHeight);
	EXPECT_NEAR(FirstMap::RoomBFloor + Npc->CollisionHeight, Npc->Location.Z, 3.f);
	EXPECT_NEAR(Lying.X, Npc->Location.X, 1.f);
	EXPECT_NEAR(Lying.Y, Npc->Location.Y, 1.f);
}
