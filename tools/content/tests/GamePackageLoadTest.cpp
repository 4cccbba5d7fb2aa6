// The game's script package as the game meets it: read from the assembled
// tree by a program that has built none of its classes itself, so every
// class its properties are made of has to come from the loader's lookups.
#include "game/Rules/GameScriptClasses.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/SkeletalMesh.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// The object system with the game's native classes and the script package, read from the tree.
	class GamePackageInTheGameTree : public ::testing::Test
	{
	protected:
		enginetest::FEngineEnvironment Env{ "" };
		const std::string File = std::string(GH_GAME_DIR) + "/System/TesseraGame.u";
		UPackage* Package = nullptr;

		void SetUp() override
		{
			appInstallNativeSymbolLookups();
			ASSERT_GT(appRegisterStaticClasses(), 0);
			Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		}
		UClass* LoadClass(const TCHAR* Name)
		{
			return Cast<UClass>(appLoadObjectByPath(UClass::StaticClass(), Package, Name, enginetest::Wide(File).c_str(), LOAD_None));
		}
	};
}

TEST_F(GamePackageInTheGameTree, RulesClassNamesTheControllerAndPawnClassesOfItsFile)
{
	UClass* Game = LoadClass(TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, Game) << File;
	struct FCase
	{
		const TCHAR* Property;
		const TCHAR* Names;
	};
	const FCase Cases[] = {
		{TEXT("PlayerControllerClass"), TEXT("GHPlayerController")},
		{TEXT("DefaultPawnClass"), TEXT("GHPawn")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Property));
		// Loaded as the kind it was saved as; another kind would be read as the wrong layout.
		UClassProperty* P = Cast<UClassProperty>(Game->FindProperty(C.Property));
		ASSERT_NE(nullptr, P);
		UClass* Named = *reinterpret_cast<UClass**>(Game->GetDefaults() + P->Offset);
		ASSERT_NE(nullptr, Named);
		EXPECT_STREQ(enginetest::Narrow(C.Names).c_str(), enginetest::Narrow(Named->GetName()).c_str());
		EXPECT_EQ(Package, Named->GetOuter());
	}
}

TEST_F(GamePackageInTheGameTree, ThePlayersPawnHasASkinnedBodyThatIdles)
{
	UClass* Pawn = LoadClass(TEXT("GHPawn"));
	ASSERT_NE(nullptr, Pawn) << File;
	UObjectProperty* MeshProperty = Cast<UObjectProperty>(Pawn->FindProperty(TEXT("Mesh")));
	UByteProperty* DrawType = Cast<UByteProperty>(Pawn->FindProperty(TEXT("DrawType")));
	ASSERT_NE(nullptr, MeshProperty);
	ASSERT_NE(nullptr, DrawType);
	EXPECT_EQ(Pawn->GetDefaults()[DrawType->Offset], 2) << "drawn as a mesh";
	USkeletalMesh* Body = Cast<USkeletalMesh>(*reinterpret_cast<UObject**>(Pawn->GetDefaults() + MeshProperty->Offset));
	ASSERT_NE(nullptr, Body);
	EXPECT_GE(Body->Bones.Num(), 10);
	EXPECT_GE(Body->BoneKindIndex[BONE_Pelvis], 0) << "bones carry the character's names";
	ASSERT_GT(Body->Sections.Num(), 0);
	for (const FSkinSection& S : Body->Sections) EXPECT_LE(S.BoneMap.Num(), FSkinSection::MAX_SECTION_BONES);
	EXPECT_GT(Body->SkinStream.Vertices.Num(), 0);
	ASSERT_NE(nullptr, Body->DefaultAnimation);
	FMeshAnimSeq* Idle = Body->DefaultAnimation->FindSequence(FName(TEXT("Idle")));
	ASSERT_NE(nullptr, Idle);
	EXPECT_GT(Idle->Words[1], 1);
	EXPECT_EQ(Body->DefaultAnimation->Motions.Num(), Body->DefaultAnimation->Sequences.Num());
}

// Every animation of the pawn's base set is a cycle of its body, standing and crouched: a
// missing one would leave its posture without motion (and its speed ratio without a length).
TEST_F(GamePackageInTheGameTree, ThePawnsBaseSetNamesCyclesOfItsBody)
{
	UClass* Pawn = LoadClass(TEXT("GHPawn"));
	ASSERT_NE(nullptr, Pawn) << File;
	UObjectProperty* MeshProperty = Cast<UObjectProperty>(Pawn->FindProperty(TEXT("Mesh")));
	ASSERT_NE(nullptr, MeshProperty);
	USkeletalMesh* Body = Cast<USkeletalMesh>(*reinterpret_cast<UObject**>(Pawn->GetDefaults() + MeshProperty->Offset));
	ASSERT_TRUE(Body && Body->DefaultAnimation);
	const struct { const TCHAR* Property; const char* Sequence; } Cases[] = {
		{TEXT("IdleAnim"), "Idle"}, {TEXT("WalkAnim"), "Walk"}, {TEXT("RunAnim"), "Run"},
		{TEXT("CrouchIdleAnim"), "CrouchIdle"}, {TEXT("CrouchWalkAnim"), "CrouchWalk"}, {TEXT("CrouchRunAnim"), "CrouchWalk"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Property));
		UProperty* P = Pawn->FindProperty(C.Property);
		ASSERT_NE(nullptr, P);
		const FName Named = *reinterpret_cast<const FName*>(Pawn->GetDefaults() + P->Offset);
		EXPECT_STREQ(C.Sequence, enginetest::Narrow(*Named).c_str());
		FMeshAnimSeq* Seq = Body->DefaultAnimation->FindSequence(Named);
		ASSERT_NE(nullptr, Seq);
		EXPECT_GT(Seq->Words[1], 1) << "a cycle of several frames";
	}
}
