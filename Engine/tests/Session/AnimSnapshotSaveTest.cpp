// A character saved in mid-animation comes back from the saved game playing
// where it was: its channels travel in the snapshot the save gives it, and
// the loaded actor's first instance takes them and lets the snapshot go.
#include "engine/Anim/AnimInfo.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

using namespace maptest;

class AnimSnapshotSaveTest : public LoadMapRoundTrip
{
protected:
	// Returns the first actor with a mesh, passing over empty slots in the list. The map written
	// below adds a single such actor, so the first is the right one both before and after the
	// load.
	AActor* MeshActor(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i))
				if (A->Mesh) return A;
		return nullptr;
	}
};

TEST_F(AnimSnapshotSaveTest, AChannelInMidPlayComesBackFromASave)
{
	// The actor keeps its instance, as in the game.
	appInstallActorLinks();
	const std::string File = WriteMap(TEXT("AnimSave"), 0, [](FTestMap& Map) {
		AActor* A = Map.Add<ATestEventActor>();
		USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), Map.Package, FName(TEXT("Body"))));
		FSkelBone Root;
		Root.Name = FName(TEXT("Root"));
		Mesh->Bones.AddItem(Root);
		A->Mesh = Mesh;
		A->DrawType = 2;
	});
	FURL URL;
	URL.Map = Wide(File).c_str();
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << enginetest::Narrow(Error);
	AActor* A = MeshActor(Loaded->GetLevel());
	ASSERT_NE(nullptr, A);
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(A->Mesh->MeshGetInstance(A));
	ASSERT_NE(nullptr, Inst);
	// Must come before any use of Channels(1). Channels 0 and 1 then exist, which is why two are
	// expected after the load.
	ASSERT_TRUE(Inst->EnsureChannel(1));
	Inst->Channels(1).AnimSequence = FName(TEXT("Walk"));
	// 0.375 is 3/8 and exact in binary, so the loaded value can be compared without a tolerance.
	Inst->Channels(1).AnimFrame = 0.375f;
	Inst->Channels(1).AnimRate = 2.f;
	Inst->Channels(1).AnimFlags = ANIMF_Looping | ANIMF_HasNotifies;
	Inst->NotifyChannel = 1;

	const std::u16string Save = Wide(Env.Dir / "Walking.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	EXPECT_EQ(nullptr, A->AnimSnapshot) << "the snapshot lives only for the save";
	// The live instance is moved away from what was saved. Finding 0.375 and channel 1 again after
	// the load then shows that they came from the file and not from state left in memory.
	Inst->Channels(1).AnimFrame = 0.9f;
	Inst->NotifyChannel = 0;
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));

	// The actor is looked up afresh, because the pointer from before the load may no longer name
	// an actor of this level.
	AActor* Back = MeshActor(Loaded->GetLevel());
	ASSERT_NE(nullptr, Back);
	// This check has to precede MeshGetInstance: that call makes the instance, which takes the
	// channels and clears the snapshot.
	ASSERT_NE(nullptr, Cast<UAnimInfo>(Back->AnimSnapshot)) << "the loaded actor holds its snapshot";
	USkeletalMeshInstance* Next = Cast<USkeletalMeshInstance>(Back->Mesh->MeshGetInstance(Back));
	ASSERT_NE(nullptr, Next);
	EXPECT_EQ(nullptr, Back->AnimSnapshot);
	ASSERT_EQ(2, Next->Channels.Num());
	EXPECT_EQ(FName(TEXT("Walk")), Next->Channels(1).AnimSequence);
	EXPECT_EQ(0.375f, Next->Channels(1).AnimFrame);
	EXPECT_EQ(2.f, Next->Channels(1).AnimRate);
	EXPECT_EQ(static_cast<DWORD>(ANIMF_Looping | ANIMF_HasNotifies), Next->Channels(1).AnimFlags);
	EXPECT_EQ(1, Next->NotifyChannel);
}
