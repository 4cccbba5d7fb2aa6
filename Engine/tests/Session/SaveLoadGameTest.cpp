// Saving and loading games on a small real level: a round trip compared value
// by value, damaged and foreign files refused with the running level intact,
// and a save that fails at each of its writes leaving the earlier save loadable.
#include "engine/Session/GameEngine.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Session/SaveGameTrailer.h"

#include "engine/Anim/MeshAnimation.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/Interactions.h"
#include "engine/Level/Info.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/TextFiles.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace maptest;

namespace
{
	// A writer that takes Budget bytes and then fails as a full disk would:
	// the bytes beyond are lost and the writer it wraps is put in error.
	class FShortWriter : public FArchive
	{
	public:
		// Takes over InInner, which the destructor deletes. InBudget is the count of bytes let
		// through before the failure; 0 fails on the first byte.
		FShortWriter(FArchive* InInner, INT InBudget) : Inner(InInner), Budget(InBudget)
		{
			// The flags are set on the wrapper itself, since the code that serializes asks the
			// archive it was handed and not the one inside.
			ArIsSaving = 1;
			ArIsPersistent = 1;
		}
		~FShortWriter() override { delete Inner; }
		// Passes bytes on while the budget lasts. With Budget 10 and Written 8, a write of 4 finds
		// Room 2: two bytes go through, Written becomes 10 and both archives are in error. A write
		// that ends exactly on the budget still succeeds; it takes one more byte to fail.
		void Serialize(void* V, INT Length) override
		{
			// After the failure nothing more reaches the inner writer, so the file ends at the cut
			// even if the caller goes on writing.
			if (ArIsError) return;
			const INT Room = Budget - Written;
			if (Length <= Room)
			{
				Inner->Serialize(V, Length);
				Written += Length;
				return;
			}
			// With no room left there is nothing to pass on, as with a budget of 0.
			if (Room > 0) Inner->Serialize(V, Room);
			Written = Budget;
			// Both archives carry the error, so it shows whichever of the two is asked.
			Inner->SetError();
			SetError();
		}
		// Position and size are the inner writer's. Written counts bytes passed on and not a
		// position, so bytes written again after a Seek back use up budget a second time.
		INT Tell() override { return Inner->Tell(); }
		INT TotalSize() override { return Inner->TotalSize(); }
		void Seek(INT InPos) override { Inner->Seek(InPos); }
		void Flush() override { Inner->Flush(); }
		// The inner writer is closed first: with the test of ArIsError in front, && would skip the
		// Close of a writer in error.
		UBOOL Close() override { return Inner->Close() && !ArIsError; }

	private:
		FArchive* Inner;
		INT Budget;
		INT Written = 0;
	};

	// The given CreateFileWriter call (counted from 1; 0 is none) fails: with
	// a negative CutAt it makes no writer, else its writer stops after CutAt bytes.
	class FSaveFailingFiles : public FFileManagerWindows
	{
	public:
		// Compared with Writes, so it names a call counted from the last time a test set Writes
		// back to 0.
		INT FailWrite = 0;
		INT CutAt = -1;
		// Counts every request for a writer, failed ones included. A test sets it to 0 right
		// before the save that is to fail.
		INT Writes = 0;
		FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice* Error) override
		{
			// The count goes up on every call, whether or not one is to fail. With FailWrite 2 the
			// calls compare as 1, 2, 3 and only the second fails; with 0 none does, as the count
			// is at least 1 here.
			const UBOOL Fails = ++Writes == FailWrite;
			// Returns before the real file manager is asked, so this call neither creates nor
			// empties the file of that name.
			if (Fails && CutAt < 0) return nullptr;
			FArchive* Writer = FFileManagerWindows::CreateFileWriter(Filename, WriteFlags, Error);
			// The short writer owns the real one from here. A null from the real file manager is
			// handed on as it is, since there is nothing to wrap.
			return Fails && Writer ? new FShortWriter(Writer, CutAt) : Writer;
		}
	};

	// A loaded map whose file writes all go through Files. Loaded and Level are taken once in
	// SetUp and used again after a LoadGame, which relies on a load filling the same two objects;
	// the first test checks that it does.
	class SaveLoadGameTest : public LoadMapRoundTrip
	{
	protected:
		void SetUp() override
		{
			LoadMapRoundTrip::SetUp();
			SavedFiles = GFileManager;
			// Replaced before the map is loaded, so that the engine meets the same file manager
			// from the first map on.
			GFileManager = &Files;
			Loaded = LoadNewMap(TEXT("SaveMapA"));
			ASSERT_NE(nullptr, Loaded);
			Level = Loaded->GetLevel();
			Save = Wide(Env.Dir / "Slot.sav");
		}
		void TearDown() override
		{
			// Files is a member of the fixture and dies with it, so the global pointer must go
			// back first.
			GFileManager = SavedFiles;
			LoadMapRoundTrip::TearDown();
		}
		// The i-th event actor of the current level.
		AActor* EventActor(INT Which)
		{
			// Which counts down only on actors that match, because && stops before it at empty
			// slots and other classes. With Which 1 the first match lowers it to 0 and the second
			// is returned; with too few matches the result is null.
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (Level->Actors(i) && Level->Actors(i)->IsA(ATestEventActor::StaticClass()) && Which-- == 0) return Level->Actors(i);
			return nullptr;
		}
		FSaveFailingFiles Files;
		FFileManager* SavedFiles = nullptr;
		FLoadedLevel* Loaded = nullptr;
		ULevel* Level = nullptr;
		std::u16string Save;
	};
}

// Sets values, saves, overwrites them and loads. The overwriting matters: without it a load that
// left the level alone would pass as well.
TEST_F(SaveLoadGameTest, ARoundTripRestoresTheLevelAndTheFrameCounter)
{
	// What the level stores natively comes back; the actors' script members come with their classes.
	Level->TravelData.Set(FString(TEXT("Player0")), FString(TEXT("Health=80")));
	Level->LevelIntList.AddItem(41);
	GFrameCounter = 777;
	std::vector<UClass*> Classes;
	// One entry for each slot, null for an empty one, so that the comparison after the load covers
	// the order and the gaps of the actor list too.
	for (INT i = 0; i < Level->Actors.Num(); ++i) Classes.push_back(Level->Actors(i) ? Level->Actors(i)->GetClass() : nullptr);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The save must leave the engine's state and the global flag as in normal play once it is
	// done.
	EXPECT_EQ(ENGINESTATE_Normal, Loaded->GetLevelInfo().EngineState);
	EXPECT_FALSE(GIsSavingOrLoading);
	// A size below 0 means there is no such file: the temporary file beside the save is gone.
	EXPECT_LT(GFileManager->FileSize(*(FString(reinterpret_cast<const TCHAR*>(Save.c_str())) + TEXT(".tmp"))), 0);

	// Changes after the save, and an actor spawned since, are undone by the load.
	Level->TravelData.Set(FString(TEXT("Player0")), FString(TEXT("Health=1")));
	Level->LevelIntList.Empty();
	ASSERT_NE(nullptr, Level->SpawnActor(ATestEventActor::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
	GFrameCounter = 5;
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));

	// The load refills the level already in place, so pointers to the loaded level and to its
	// ULevel stay valid across it.
	EXPECT_EQ(Loaded, Engine->GLevel);
	EXPECT_EQ(Level, Loaded->GetLevel());
	// Must stop the test on a mismatch: the loop below indexes Classes by the level's count and
	// would read past its end if the spawned actor were still there.
	ASSERT_EQ(Classes.size(), static_cast<size_t>(Level->Actors.Num()));
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		EXPECT_EQ(Classes[static_cast<size_t>(i)], Level->Actors(i) ? Level->Actors(i)->GetClass() : nullptr) << i;
		if (Level->Actors(i)) { EXPECT_EQ(Level, Level->Actors(i)->Level) << i; }
	}
	const FString* Travel = Level->TravelData.Find(FString(TEXT("Player0")));
	ASSERT_NE(nullptr, Travel);
	EXPECT_EQ(FString(TEXT("Health=80")), *Travel);
	ASSERT_EQ(1, Level->LevelIntList.Num());
	EXPECT_EQ(41, Level->LevelIntList(0));
	EXPECT_EQ(777u, GFrameCounter);
	// The engine lies outside the saved level, so the level's pointer to it has to be right again
	// after the load.
	EXPECT_EQ(Engine, Level->Engine);
	EXPECT_FALSE(GIsSavingOrLoading);
	EXPECT_EQ(ENGINESTATE_Normal, Loaded->GetLevelInfo().EngineState);
}

namespace
{
	// Finds an actor by its class and place in the list, which is how a test meets the restored
	// counterpart of one it spawned before the save. Actors pending destruction are passed over
	// and do not count; null if there are too few.
	template <class T> T* SaveNthOf(ULevel* Level, INT Which)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (T* A = Cast<T>(Level->Actors(i)); A && !A->IsPendingDestroy() && Which-- == 0) return A;
		return nullptr;
	}

}

TEST_F(SaveLoadGameTest, ActorValuesAndTheViewportsPlayerSurviveARoundTrip)
{
	// Two player controllers: the second is the viewport's, the first possesses a pawn.
	FTestViewportClient Screen(Engine);
	auto Spawn = [this](UClass* Class) { return Level->SpawnActor(Class, FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)); };
	// The order of the two spawns matters: after the load Possessor is looked up as player
	// controller 0 and Local as 1.
	APlayerController* Possessor = Cast<APlayerController>(Spawn(APlayerController::StaticClass()));
	APlayerController* Local = Cast<APlayerController>(Spawn(APlayerController::StaticClass()));
	APawn* Pawn = Cast<APawn>(Spawn(APawn::StaticClass()));
	ASSERT_TRUE(Possessor && Local && Pawn);
	// Pawn and controller point at each other, and both directions are set here, cut after the
	// save and checked after the load.
	Possessor->Pawn = Pawn;
	Pawn->Controller = Possessor;
	Pawn->Location = FVector(120.5f, -40.f, 64.f);
	Pawn->Health = 37;
	// The viewport is no actor of the level, yet it and the controller refer to each other in
	// three places: the controller's Player, the viewport's Actor and entry 0 of its local
	// players. The load has to join all three to the restored controller.
	Local->Player = Screen.Viewport;
	Screen.Viewport->Actor = Local;
	Screen.Viewport->LocalPlayers->SetController(0, Local);
	ALevelInfo* Info = Level->GetLevelInfo();
	// Set on the level, but expected back in two places: here and as LevelTime of the level
	// information.
	Level->TimeSeconds = 12.5;
	Info->MissionMode = 2;
	Info->MissionDifficulty = 3;
	Info->MissionFlags = LIM_FriendlyFire;
	Info->MapFlags = LIMAP_CoopMap;
	Info->bAllowSecondPlayer = 1;
	Info->SoundMapName = TEXT("Courtyard_Night");
	ASSERT_NE(nullptr, Info->Game);
	Info->Game->GameInfoFlags = GIF_HostsGame;
	ASSERT_NE(nullptr, Info->PlayerStartList);
	// Kept as an index, because the restored list is to be compared by slot and not by a pointer
	// from before the load.
	const INT StartIndex = Level->Actors.FindItemIndex(Info->PlayerStartList);
	// Two animation sets of the map: the save lists each once and the load brings the list back.
	UObject::ConstructObject(UMeshAnimation::StaticClass(), Level->GetOuter(), FName(TEXT("WalkSet")));
	UObject::ConstructObject(UMeshAnimation::StaticClass(), Level->GetOuter(), FName(TEXT("RunSet")));
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The save itself fills SavedAnimations on the running level's information. The names are
	// sorted, so their order is left open, while a set listed twice would show as a third entry.
	std::vector<std::string> SavedSets;
	for (INT i = 0; i < Info->SavedAnimations.Num(); ++i) SavedSets.push_back(Narrow(Info->SavedAnimations(i)->GetName()));
	std::sort(SavedSets.begin(), SavedSets.end());
	EXPECT_EQ((std::vector<std::string>{"RunSet", "WalkSet"}), SavedSets);

	// Everything changes after the save; the load must bring back the saved values, not keep these.
	Pawn->Location = FVector(0, 0, 0);
	Pawn->Health = 100;
	Possessor->Pawn = nullptr;
	Pawn->Controller = nullptr;
	Level->TimeSeconds = 99.0;
	Info->MissionMode = Info->MissionDifficulty = 1;
	Info->MissionFlags = Info->MapFlags = 0;
	Info->bAllowSecondPlayer = 0;
	Info->SoundMapName = TEXT("Other");
	Info->Game->GameInfoFlags = 0;
	// The window changed size meanwhile: the restored player takes the viewport's size of now.
	Screen.Viewport->SizeX = 800;
	Screen.Viewport->SizeY = 600;
	// So did the glow setting: the restored player takes it as it is now.
	Screen.Client->Glow = 1;
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));

	// Everything is looked up afresh from here on; the pointers from before the load are not used
	// for the restored actors.
	APawn* GotPawn = SaveNthOf<APawn>(Level, 0);
	APlayerController* GotPossessor = SaveNthOf<APlayerController>(Level, 0);
	APlayerController* GotLocal = SaveNthOf<APlayerController>(Level, 1);
	ASSERT_TRUE(GotPawn && GotPossessor && GotLocal);
	// A second pawn would mean that the load added the saved one beside the old one.
	EXPECT_EQ(nullptr, SaveNthOf<APawn>(Level, 1));
	EXPECT_EQ(FVector(120.5f, -40.f, 64.f), GotPawn->Location);
	EXPECT_EQ(37, GotPawn->Health);
	EXPECT_EQ(GotPossessor, GotPawn->Controller);
	EXPECT_EQ(GotPawn, GotPossessor->Pawn);
	EXPECT_DOUBLE_EQ(12.5, Level->TimeSeconds);

	// The viewport's player is the restored controller at the same place in the list.
	EXPECT_EQ(GotLocal, Screen.Viewport->Actor);
	EXPECT_EQ(Screen.Viewport, GotLocal->Player);
	EXPECT_EQ(GotLocal, Screen.Viewport->LocalPlayers->GetController(0));
	EXPECT_EQ(1, Screen.Viewport->LocalPlayers->GetEntryId(0));
	// Only the viewport's controller gets a player; the one that possesses the pawn stays without.
	EXPECT_EQ(nullptr, GotPossessor->Player);
	EXPECT_FLOAT_EQ(800.f, GotLocal->ViewSizeX);
	EXPECT_FLOAT_EQ(600.f, GotLocal->ViewSizeY);
	// Only the glow bit is compared, so other options may be set beside it.
	EXPECT_EQ(APlayerController::PGO_Glow, GotLocal->GlowOptions & APlayerController::PGO_Glow);

	ALevelInfo* GotInfo = Level->GetLevelInfo();
	ASSERT_NE(nullptr, GotInfo);
	EXPECT_FLOAT_EQ(12.5f, GotInfo->LevelTime);
	EXPECT_EQ(2, GotInfo->MissionMode);
	EXPECT_EQ(3, GotInfo->MissionDifficulty);
	EXPECT_TRUE(GotInfo->HasFriendlyFire());
	EXPECT_TRUE(GotInfo->IsCoopMap());
	EXPECT_TRUE(GotInfo->bAllowSecondPlayer);
	EXPECT_EQ(FString(TEXT("Courtyard_Night")), GotInfo->SoundMapName);
	ASSERT_NE(nullptr, GotInfo->Game);
	EXPECT_TRUE(GotInfo->Game->HostsGame());
	std::vector<std::string> LoadedSets;
	for (INT i = 0; i < GotInfo->SavedAnimations.Num(); ++i)
		if (GotInfo->SavedAnimations(i)) LoadedSets.push_back(Narrow(GotInfo->SavedAnimations(i)->GetName()));
	std::sort(LoadedSets.begin(), LoadedSets.end());
	EXPECT_EQ(SavedSets, LoadedSets);
	// Guards the index before it is used on the restored list.
	ASSERT_TRUE(Level->Actors.IsValidIndex(StartIndex));
	EXPECT_EQ(Level->Actors(StartIndex), GotInfo->PlayerStartList);
	// The engine's view of the level information follows the restored actor.
	EXPECT_EQ(2, Loaded->GetLevelInfo().MissionMode);
	// The actor's LIMAP_CoopMap arrives as LEVELMAP_CoopMap, the flag of the engine's own copy. As
	// whole words are compared, no other map flag may be set.
	EXPECT_EQ(static_cast<DWORD>(LEVELMAP_CoopMap), Loaded->GetLevelInfo().MapFlags);
	EXPECT_EQ(FString(TEXT("Courtyard_Night")), Loaded->GetLevelInfo().SoundMapName);
}

// Three sets tell the rule apart: a private set of another package is left out, while a public one
// of that same package and a private one of the level's own package are both listed.
TEST_F(SaveLoadGameTest, AnotherPackagesPrivateAnimationSetNeitherFailsTheSaveNorIsListed)
{
	UPackage* Other = UObject::CreatePackage(nullptr, TEXT("SaveOtherAnims"));
	UObject* Private = UObject::ConstructObject(UMeshAnimation::StaticClass(), Other, FName(TEXT("PrivateSet")));
	UObject* Public = UObject::ConstructObject(UMeshAnimation::StaticClass(), Other, FName(TEXT("PublicSet")));
	UObject* Own = UObject::ConstructObject(UMeshAnimation::StaticClass(), Level->GetOuter(), FName(TEXT("OwnSet")));
	ASSERT_TRUE(Private && Public && Own);
	Public->SetFlags(OF_Public);
	ASSERT_FALSE(Private->GetFlags() & OF_Public);
	ASSERT_FALSE(Own->GetFlags() & OF_Public);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// A reference to the live array that the save filled, so it is read before the list is emptied
	// below.
	const TArray<UMeshAnimation*>& Listed = Level->GetLevelInfo()->SavedAnimations;
	EXPECT_FALSE(Listed.ContainsItem(static_cast<UMeshAnimation*>(Private)));
	EXPECT_TRUE(Listed.ContainsItem(static_cast<UMeshAnimation*>(Public)));
	EXPECT_TRUE(Listed.ContainsItem(static_cast<UMeshAnimation*>(Own)));
	// Emptied before the sets are deleted, or the level information would keep pointers to freed
	// objects.
	Level->GetLevelInfo()->SavedAnimations.Empty();
	delete Private;
	delete Public;
	// The level's package outlives the test; a set left in it is listed by the next save.
	delete Own;
}

TEST_F(SaveLoadGameTest, DamagedOrForeignSavesAreRefusedAndTheLevelStays)
{
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	TArray<BYTE> Good;
	ASSERT_TRUE(appLoadFileToArray(Good, reinterpret_cast<const TCHAR*>(Save.c_str())));
	// Copies the first Keep bytes of the good save; a Keep of Good.Num() gives the whole file.
	auto Bytes = [&Good](INT Keep) { return std::string(reinterpret_cast<const char*>(Good.GetData()), static_cast<size_t>(Keep)); };
	// The two trailer cases put 12 bytes behind a whole save: a length, a flag word and the end
	// mark, each four bytes with the lowest first. ff ff ff 7f reads as a length of 2147483647.
	// The count of 12 is given because a plain C string would end at the first zero byte.
	const struct { const char* What; std::string Content; } Cases[] = {
		{"truncated to its first half", Bytes(Good.Num() / 2)},
		{"truncated to its header", Bytes(16)},
		{"cut inside its summary", Bytes(40)},
		{"not a package", std::string("a text file, not a save game\n")},
		{"a trailer whose length runs past the file", Bytes(Good.Num()) + std::string("\xff\xff\xff\x7f\x01\x00\x00\x00\x0f\xf0\xad\xde", 12)},
		{"a trailer whose flag word is zero", Bytes(Good.Num()) + std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x0f\xf0\xad\xde", 12)},
		{"empty", std::string()},
	};
	AActor* A = EventActor(0);
	// Added after the save, so no file in the table holds the 6. A load that stopped partway
	// through replacing the level would show by its absence.
	Level->LevelIntList.AddItem(6);
	const INT Count = Level->Actors.Num();
	// A refused save is no critical error: the game plays on.
	coretest::FScopedUnwindingError Error;
	for (const auto& C : Cases)
	{
		const std::string Path = Env.Dir / "Bad.sav";
		// The stream is a temporary that closes at the end of this statement, so the content is in
		// the file before LoadGame reads it.
		std::ofstream(Path, std::ios::binary) << C.Content;
		// Starts as 1, so that a load which throws before returning also fails the check for a
		// refusal.
		UBOOL Read = 1;
		EXPECT_NO_THROW(Read = Engine->LoadGame(Wide(Path).c_str())) << C.What << ": " << Error.Text;
		EXPECT_FALSE(Read) << C.What;
		EXPECT_EQ(Loaded, Engine->GLevel) << C.What;
		EXPECT_EQ(Count, Level->Actors.Num()) << C.What;
		// The same pointer is expected, not just an equal actor: a refused load must not have
		// rebuilt the list.
		EXPECT_EQ(A, EventActor(0)) << C.What;
		ASSERT_EQ(1, Level->LevelIntList.Num()) << C.What;
		EXPECT_EQ(6, Level->LevelIntList(0)) << C.What;
		EXPECT_FALSE(GIsSavingOrLoading) << C.What;
	}
}

// Each round tries to save a 2 over a save that holds a 1, makes one write fail, and expects the
// file to be the same byte for byte and to load as 1.
TEST_F(SaveLoadGameTest, ASaveFailingAtEachWriteKeepsTheEarlierSave)
{
	Level->LevelIntList.AddItem(1);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	TArray<BYTE> Before;
	ASSERT_TRUE(appLoadFileToArray(Before, reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The first write is the package into the temporary file, the second the save itself;
	// each fails when its file cannot be made, before its first byte, halfway and at its last byte.
	const INT Half = Before.Num() / 2;
	// A budget one byte short of the finished save lets everything but its last byte through, so
	// the failure comes at the very end of the write.
	const INT Last = Before.Num() - 1;
	const struct { const char* What; INT Write; INT CutAt; } Cases[] = {
		{"no temporary file", 1, -1}, {"no save file", 2, -1},
		{"temporary file full at once", 1, 0}, {"temporary file full halfway", 1, Half}, {"temporary file short of its last byte", 1, Last},
		{"save file full at once", 2, 0}, {"save file full halfway", 2, Half}, {"save file short of its last byte", 2, Last},
	};
	for (const auto& C : Cases)
	{
		// The load at the end of each round brings the 1 back, so the 2 is set anew each time.
		Level->LevelIntList(0) = 2;
		// From 0 again, so that the save's first writer is number 1 in each round.
		Files.Writes = 0;
		Files.FailWrite = C.Write;
		Files.CutAt = C.CutAt;
		EXPECT_FALSE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str()))) << C.What;
		Files.FailWrite = 0;
		// Shows that the save got as far as the write meant to fail; a save refused earlier for
		// some other reason would not count.
		EXPECT_GE(Files.Writes, C.Write) << C.What;
		TArray<BYTE> After;
		ASSERT_TRUE(appLoadFileToArray(After, reinterpret_cast<const TCHAR*>(Save.c_str()))) << C.What;
		// The sizes are compared first, which keeps memcmp from reading past the end of a shorter
		// file.
		EXPECT_TRUE(Before.Num() == After.Num() && memcmp(Before.GetData(), After.GetData(), static_cast<size_t>(Before.Num())) == 0) << C.What;
		EXPECT_LT(GFileManager->FileSize(*(FString(reinterpret_cast<const TCHAR*>(Save.c_str())) + TEXT(".tmp"))), 0) << C.What;
		ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str()))) << C.What;
		ASSERT_EQ(1, Level->LevelIntList.Num()) << C.What;
		EXPECT_EQ(1, Level->LevelIntList(0)) << C.What;
	}
	// With nothing failing the same save goes through.
	Level->LevelIntList(0) = 2;
	EXPECT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
}

TEST_F(SaveLoadGameTest, ALoadPurgesWhatNothingHoldsButKeepsEveryClass)
{
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// Nothing refers to either object; the class is kept all the same.
	UPackage* Scratch = UObject::CreatePackage(nullptr, TEXT("LoadPurgeScratch"));
	UObject* Class = UObject::ConstructObject(UClass::StaticClass(), Scratch, FName(TEXT("LooseClass")));
	UObject* Thing = UObject::CreatePackage(Scratch, TEXT("LooseThing"));
	ASSERT_TRUE(Class && Thing);
	// The class must not be native, or its survival could be owed to that flag.
	ASSERT_FALSE(Class->GetFlags() & OF_Native);
	// Lets the load's collection purge objects. The 1 is put back before the first ASSERT after
	// the load, which could otherwise leave the test with the collection still enabled.
	GNoGC = 0;
	// This result hides the fixture's member of the same name, which is why the level is reached
	// through Engine->GLevel below.
	const UBOOL Loaded = Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str()));
	GNoGC = 1;
	ASSERT_TRUE(Loaded);
	EXPECT_EQ(Class, UObject::FindObject(UClass::StaticClass(), Scratch, TEXT("LooseClass"), 1));
	// The loose package is the counterpart to the class: unless it is gone, nothing was purged and
	// the class's survival proves nothing.
	EXPECT_EQ(nullptr, UObject::FindObject(UPackage::StaticClass(), Scratch, TEXT("LooseThing"), 1)) << "the collection ran";
	EXPECT_EQ(Level, Loaded ? static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel() : nullptr);
	EXPECT_NE(nullptr, EventActor(0));
}

// The sound side of saves and loads, each call with whether a save or load was running.
class USaveRecordingAudio : public UAudioSubsystem
{
	DECLARE_CLASS(USaveRecordingAudio, UAudioSubsystem, 0, EngineTest)
	std::vector<std::string> Calls;
	// Adds " during" while GIsSavingOrLoading is set, so one comparison of the list checks both
	// the order of the calls and their place inside or outside the save or load.
	void Note(const char* Call) { Calls.push_back(std::string(Call) + (GIsSavingOrLoading ? " during" : "")); }
	void StartSoundThread() override { Note("StartSoundThread"); }
	void StopSoundThread() override { Note("StopSoundThread"); }
	void PrepareForSave() override { Note("PrepareForSave"); }
	void RestoreAfterLoad() override { Note("RestoreAfterLoad"); }
	void StopAllSounds() override { Note("StopAllSounds"); }
};
IMPLEMENT_CLASS(USaveRecordingAudio)

TEST_F(SaveLoadGameTest, TheSoundKeepsPlayingThroughASaveAndTakesItsStateBackAfterALoad)
{
	// The test owns this object: it takes it from the engine and deletes it at the end.
	USaveRecordingAudio* Audio = static_cast<USaveRecordingAudio*>(UObject::ConstructObject(USaveRecordingAudio::StaticClass(), GTransientPackage));
	Engine->Audio = Audio;
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The two sound thread calls enclose the save and come with the flag off; only the preparation
	// falls inside it.
	EXPECT_EQ((std::vector<std::string>{"StartSoundThread", "PrepareForSave during", "StopSoundThread"}), Audio->Calls);
	Audio->Calls.clear();
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The sounds stop before the flag goes up, and the sound's state comes back while it is still
	// set.
	EXPECT_EQ((std::vector<std::string>{"StopAllSounds", "RestoreAfterLoad during"}), Audio->Calls);
	// A file that is no save never starts a load: the sound is left alone.
	Audio->Calls.clear();
	const std::string Bad = Env.Dir / "NoSave.sav";
	std::ofstream(Bad, std::ios::binary) << "not a save";
	EXPECT_FALSE(Engine->LoadGame(Wide(Bad).c_str()));
	EXPECT_TRUE(Audio->Calls.empty());
	// The engine must let go of the device before it is deleted.
	Engine->Audio = nullptr;
	delete Audio;
}

TEST_F(SaveLoadGameTest, AReadOnlySaveOfTheSameNameIsStillReplaced)
{
	Level->LevelIntList.AddItem(1);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	const std::string Native = Env.Dir / "Slot.sav";
	// Takes away the write permission of owner, group and others and leaves the remaining
	// permissions as they are.
	std::filesystem::permissions(Native, std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
		std::filesystem::perm_options::remove);
	Level->LevelIntList(0) = 2;
	EXPECT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// Three values keep the outcomes apart: 1 is the first save, 2 the second and 3 the running
	// level, so a load that did nothing shows too.
	Level->LevelIntList(0) = 3;
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	ASSERT_EQ(1, Level->LevelIntList.Num());
	EXPECT_EQ(2, Level->LevelIntList(0)) << "the second save's value";
}

// A link planted at the save's name or at its temporary's name is replaced or
// removed, never written through: the read-only file it names keeps its bytes and its mode.
TEST_F(SaveLoadGameTest, ASaveNeverWritesOrChangesAFileThroughALinkAtItsNames)
{
	namespace fs = std::filesystem;
	const std::string Native = Env.Dir / "Slot.sav", Victim = Env.Dir / "Victim.txt";
	// One round for each planted name: first the temporary's, then the save's own.
	for (const std::string& Planted : {Native + ".tmp", Native})
	{
		std::error_code E;
		fs::remove(Native, E);
		fs::remove(Native + ".tmp", E);
		// In the first round there is no victim yet, and the error code takes that up where the
		// other overload would throw. In the second round the file is still read-only and has to
		// be writable to be filled again.
		fs::permissions(Victim, fs::perms::owner_all, E);
		{
			std::ofstream(Victim, std::ios::binary) << "not to be touched";
		}
		fs::permissions(Victim, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
		fs::create_symlink(Victim, Planted);
		Level->LevelIntList.Empty();
		Level->LevelIntList.AddItem(7);
		EXPECT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str()))) << Planted;
		std::ifstream In(Victim, std::ios::binary);
		EXPECT_EQ(std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()), "not to be touched") << Planted;
		// The mode is checked beside the content, because a save that lifted the write protection
		// through the link would change the victim without writing a byte to it.
		EXPECT_EQ(fs::status(Victim).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read) << Planted;
		EXPECT_FALSE(fs::is_symlink(Native)) << Planted;
		// symlink_status looks at the link itself; a plain exists would follow it and miss one
		// that leads nowhere.
		EXPECT_FALSE(fs::exists(fs::symlink_status(Native + ".tmp"))) << Planted;
		// Differs from the saved 7, so the value found after the load must come from the file.
		Level->LevelIntList(0) = 8;
		ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str()))) << Planted;
		ASSERT_EQ(1, Level->LevelIntList.Num()) << Planted;
		EXPECT_EQ(7, Level->LevelIntList(0)) << Planted;
	}
}

TEST(SaveTrailer, TheTrailerIsFoundFromTheEndAndItsNumbersAreChecked)
{
	TArray<BYTE> File;
	for (BYTE b : {1, 2, 3}) File.AddItem(b);
	TArray<BYTE> Archive;
	for (BYTE b : {9, 8}) Archive.AddItem(b);
	appAppendSaveTrailer(File, Archive);
	// Appends the archive's bytes and then 12 bytes of trailer: 3 + 2 + 12 = 17 in all. The length
	// 2 stands at index 5, the flag word 1 at index 9 and the end mark at 13 to 16, each with its
	// lowest byte first.
	const BYTE Expected[] = {1, 2, 3, 9, 8, 2, 0, 0, 0, 1, 0, 0, 0, 0x0F, 0xF0, 0xAD, 0xDE};
	ASSERT_EQ(static_cast<INT>(sizeof(Expected)), File.Num());
	EXPECT_EQ(0, memcmp(Expected, File.GetData(), sizeof(Expected)));

	// Offset and Size say where the archive lies. For the good file that is 17 - 12 - 2 = 3, with
	// 2 bytes.
	struct FCase { const char* What; std::vector<BYTE> Bytes; ESaveTrailer Want; INT Offset, Size; };
	const std::vector<BYTE> Good(Expected, Expected + sizeof(Expected));
	std::vector<BYTE> ZeroFlag = Good; ZeroFlag[9] = 0;
	std::vector<BYTE> TooLong = Good; TooLong[5] = 6; // only 5 bytes lie before the trailer
	// Spoils one byte of the end mark. A file without the mark counts as having no trailer,
	// whereas a wrong flag or length behind an intact mark counts as damage.
	std::vector<BYTE> NoMagic = Good; NoMagic[16] = 0;
	// The case made of the last 11 bytes still ends in the mark but is one byte short of a
	// trailer, so none is found. Twelve bytes alone are a valid trailer with an empty archive at
	// offset 0.
	const FCase Cases[] = {
		{"good", Good, SAVETRAILER_Found, 3, 2},
		{"zero flag", ZeroFlag, SAVETRAILER_Damaged, 0, 0},
		{"length past the file", TooLong, SAVETRAILER_Damaged, 0, 0},
		{"no magic", NoMagic, SAVETRAILER_None, 0, 0},
		{"shorter than a trailer", std::vector<BYTE>(Good.end() - 11, Good.end()), SAVETRAILER_None, 0, 0},
		{"only the trailer", std::vector<BYTE>{0, 0, 0, 0, 1, 0, 0, 0, 0x0F, 0xF0, 0xAD, 0xDE}, SAVETRAILER_Found, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		FSaveTrailerView View;
		// Both numbers are expected to be 0 whenever no usable trailer is found, so a caller sees
		// no leftover place or length.
		EXPECT_EQ(C.Want, appFindSaveTrailer(C.Bytes.data(), static_cast<INT>(C.Bytes.size()), View)) << C.What;
		EXPECT_EQ(C.Offset, View.Offset) << C.What;
		EXPECT_EQ(C.Size, View.Size) << C.What;
	}
}

TEST_F(SaveLoadGameTest, ThePlayersInteractionsOutliveMapChangesAndALoadAndTheGameQuitsCleanly)
{
	FTestViewportClient Screen(Engine);
	UViewport* Viewport = Screen.Viewport;
	UObject* Master = UObject::ConstructObject(appGetStaticClass(TEXT("UInteractionMaster")), GTransientPackage, FName(TEXT("QuitTestMaster")));
	ASSERT_NE(Master, nullptr);
	// Client and viewport both refer to the same master, and the master is told its client, before
	// any map change takes place.
	Screen.Client->InteractionMaster = Master;
	appInterfaceOf<FEngineInteractionMaster>(Master)->SetClient(Screen.Client);
	Viewport->InteractionMaster = Master;
	Viewport->Console = UObject::ConstructObject(UInteraction::StaticClass(), GTransientPackage, FName(TEXT("QuitTestConsole")));
	Viewport->LocalInteractions.AddItem(UObject::ConstructObject(UInteraction::StaticClass(), GTransientPackage, FName(TEXT("QuitTestLocal"))));

	// Travel twice and load a game, each with its collection. A map load makes
	// the menus afresh; the menus of the map are there for the game's load.
	GNoGC = 0;
	ASSERT_NE(LoadNewMap(TEXT("QuitMapB")), nullptr);
	ASSERT_NE(LoadNewMap(TEXT("QuitMapC")), nullptr);
	ASSERT_EQ(Viewport->MenuInteraction, nullptr) << "no menu classes in this ini";
	Viewport->MenuInteraction = UObject::ConstructObject(appGetStaticClass(TEXT("UGHTarskInteraction")), GTransientPackage, FName(TEXT("QuitTestMenus")));
	ASSERT_NE(Viewport->MenuInteraction, nullptr);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	GNoGC = 1;
	// Looked up by name and not through the pointers held above, which would say nothing about
	// whether a collected object still exists.
	for (const TCHAR* Name : {TEXT("QuitTestMaster"), TEXT("QuitTestConsole"), TEXT("QuitTestLocal"), TEXT("QuitTestMenus")})
		ASSERT_NE(UObject::FindObject(UObject::StaticClass(), GTransientPackage, Name), nullptr) << Narrow(Name);
	EXPECT_EQ(Screen.Client->InteractionMaster, Master);

	// Quitting unloads every viewport's menus through the master.
	EXPECT_TRUE(Viewport->UnloadMenus());
	EXPECT_EQ(Viewport->MenuInteraction, nullptr);
	// The viewport and the client let go of the interactions here, before Screen is destroyed at
	// the end of the test.
	Viewport->LocalInteractions.Empty();
	Viewport->Console = nullptr;
	Viewport->InteractionMaster = nullptr;
	Screen.Client->InteractionMaster = nullptr;
}

TEST_F(SaveLoadGameTest, ARefusedSaveSaysWhyInTheLogAndKeepsOnlyAnEarlierSaveThereIs)
{
	UPackage* Other = UObject::CreatePackage(nullptr, TEXT("SaveOtherPrivates"));
	UObject* Private = UObject::ConstructObject(UMeshAnimation::StaticClass(), Other, FName(TEXT("PrivateRefused")));
	ASSERT_NE(Private, nullptr);
	ASSERT_FALSE(Private->GetFlags() & OF_Public);
	// A plain file stands where the path needs a folder, so opening anything below it fails with
	// the system's "Not a directory".
	const std::string NotAFolder = Env.Dir / "NotAFolder";
	std::ofstream(NotAFolder) << "a file where the save folder should be\n";
	const std::u16string Earlier = Wide(Env.Dir / "Earlier.sav");
	// Made while no write is set to fail; the third case then tries to save over it.
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Earlier.c_str())));
	struct FCase
	{
		const char* What;
		std::u16string File;
		bool RefersToPrivate;
		INT FailWrite;
		const char* Why;
		bool Kept;
	};
	const FCase Cases[] = {
		{"a private object of another package", Wide(Env.Dir / "Private.sav"), true, 0, "PrivateRefused", false},
		{"a folder that cannot be written", Wide(NotAFolder + "/Slot.sav"), false, 0, "Not a directory", false},
		{"a disk that fills over an earlier save", Earlier, false, 2, "Earlier.sav could not be written", true},
	};
	for (const FCase& C : Cases)
	{
		// A reference from the level to another package's private object is what the save has to
		// refuse; the other cases run with the slot empty.
		Level->AuxObjects[0] = C.RefersToPrivate ? Private : nullptr;
		Files.Writes = 0;
		Files.FailWrite = C.FailWrite;
		// Has an effect only in the case with a FailWrite: there the second writer, the save
		// itself, stops after 10 bytes.
		Files.CutAt = 10;
		coretest::FCaptureLog Log;
		FOutputDevice* SavedLog = GLog;
		// The log is redirected for the save alone and put back before any check, since Log is
		// gone at the end of the round.
		GLog = &Log;
		const UBOOL Saved = Engine->SaveGame(reinterpret_cast<const TCHAR*>(C.File.c_str()));
		GLog = SavedLog;
		Files.FailWrite = 0;
		EXPECT_FALSE(Saved) << C.What;
		std::string All;
		for (const std::string& L : Log.Lines) All += L + "\n";
		EXPECT_NE(All.find(C.Why), std::string::npos) << C.What << ":\n" << All;
		EXPECT_NE(All.find("The game could not be saved to"), std::string::npos) << C.What << ":\n" << All;
		// Compared both ways: the line must appear where an earlier save exists and must be absent
		// where there is none to keep.
		EXPECT_EQ(All.find("the earlier save there is kept") != std::string::npos, C.Kept) << C.What << ":\n" << All;
		EXPECT_LT(GFileManager->FileSize(*(FString(reinterpret_cast<const TCHAR*>(C.File.c_str())) + TEXT(".tmp"))), 0) << C.What;
	}
	// The level drops its reference before the object is deleted, so no dangling pointer stays
	// behind for the teardown.
	Level->AuxObjects[0] = nullptr;
	delete Private;
}
