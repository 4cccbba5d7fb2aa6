// A static mesh actor's per-placement colours travel with the map and come
// back from a saved game as they were when it was saved.
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace
{
	class StaticMeshInstanceSaveTest : public LoadMapRoundTrip
	{
	protected:
		// Returns null when the map has no mesh actor, so callers must check. A second one is
		// reported as a failure, but the search goes on and the last one found is returned.
		AStaticMeshActor* OnlyMeshActor(ULevel* Level)
		{
			AStaticMeshActor* Found = nullptr;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AStaticMeshActor* A = Cast<AStaticMeshActor>(Level->Actors(i)))
				{
					EXPECT_EQ(nullptr, Found) << "one mesh actor in the map";
					Found = A;
				}
			return Found;
		}
	};
}

TEST_F(StaticMeshInstanceSaveTest, ColoursAreStoredWithTheMapAndComeBackFromASave)
{
	// The callback runs before WriteMap saves the package. WriteMap then deletes the actors in
	// memory, so the colours checked below must have come from the file.
	const std::string File = WriteMap(TEXT("MeshColours"), 0, [](FTestMap& Map) {
		AStaticMeshActor* A = Map.Add<AStaticMeshActor>(StaticBit);
		// Created inside the map's package, the one WriteMap saves.
		UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), Map.Package, FName(TEXT("Box"))));
		A->SetStaticMesh(Mesh);
		A->DrawType = 8;
		A->BrightnessByte = 200;
		UStaticMeshInstance* I = A->GetStaticMeshInstance();
		I->ColorStream.Colors.AddItem(FColor(1, 2, 3, 4));
		I->ColorStream.Colors.AddItem(FColor(5, 6, 7, 8));
		I->ColorStream.SavedColorCount = 2;
	});
	FURL URL;
	URL.Map = Wide(File).c_str();
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << enginetest::Narrow(Error);
	ULevel* Level = Loaded->GetLevel();

	AStaticMeshActor* A = OnlyMeshActor(Level);
	ASSERT_NE(nullptr, A);
	EXPECT_EQ(200, A->BrightnessByte);
	UStaticMeshInstance* I = A->GetStaticMeshInstance();
	ASSERT_NE(nullptr, I) << "the instance is stored with the map";
	ASSERT_EQ(2, I->ColorStream.Colors.Num());
	// Checking the second colour also shows that the elements are read in order and at the right
	// size.
	EXPECT_EQ(FColor(5, 6, 7, 8), I->ColorStream.Colors(1));
	EXPECT_EQ(2, I->ColorStream.SavedColorCount);

	// The colours as saved come back after they changed, and so does the word only a saved game carries.
	I->ColorStream.Colors(1) = FColor(90, 91, 92, 93);
	I->SaveGameWord = 0x5A17u;
	const std::u16string Save = Wide(Env.Dir / "Colours.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// One colour is changed and a third added, so loading has to restore the value and also shrink
	// the list from 3 back to 2.
	I->ColorStream.Colors(1) = FColor(0, 0, 0, 0);
	I->ColorStream.Colors.AddItem(FColor(9, 9, 9, 9));
	I->SaveGameWord = 0;
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));

	// Actor and instance are looked up again instead of reusing A and I, so the test does not rely
	// on the load keeping the same objects.
	AStaticMeshActor* Back = OnlyMeshActor(Loaded->GetLevel());
	ASSERT_NE(nullptr, Back);
	UStaticMeshInstance* J = Back->GetStaticMeshInstance();
	ASSERT_NE(nullptr, J);
	ASSERT_EQ(2, J->ColorStream.Colors.Num());
	EXPECT_EQ(FColor(90, 91, 92, 93), J->ColorStream.Colors(1));
	EXPECT_EQ(0x5A17u, J->SaveGameWord);
}
