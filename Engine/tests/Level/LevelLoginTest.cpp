// Players logging in, view actors for viewports and a world made from nothing.
#include "LevelPlayerFixture.h"

#include "engine/Level/Brush.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/World/Model.h"

using namespace playertest;

namespace
{
	// The level information class a new world loads.
	class ATesseraLevelInfo : public ALevelInfo
	{
		DECLARE_CLASS(ATesseraLevelInfo, ALevelInfo, 0, Tessera)
	};
	IMPLEMENT_CLASS(ATesseraLevelInfo)

	FLevelURL UrlWith(std::initializer_list<const TCHAR*> Options, const TCHAR* Portal)
	{
		// Options are given without a leading question mark. BuildLoginOptions puts one before
		// each, so Name=Ash reaches the game as ?Name=Ash.
		FLevelURL U;
		for (const TCHAR* O : Options) U.Op.AddItem(FString(O));
		U.Portal = Portal;
		return U;
	}

	using LevelLoginTest = LevelPlayerTest;
}

TEST_F(LevelLoginTest, LoginBindsTheControllerToItsViewportInOrder)
{
	ATestPlayer* Answer = AddPlayer(0);
	// Without the link the login would fail even though the game answers with a controller, as the
	// Unlinked case of the next test shows.
	Answer->LoginLink = 1;
	Game->Answer = Answer;
	// Makes the login add USECAMPOS=True after the URL's own options.
	Services.bUseCamPos = 1;
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, NAME_None));
	Owned.push_back(Viewport);
	Viewport->LocalPlayers = new FActorInputSelector(Viewport, -1);
	// Two entries make index 1 valid and index 9 invalid, and leave entry 0 as a witness that only
	// the asked index is filled.
	Viewport->LocalPlayers->AddEntry();
	Viewport->LocalPlayers->AddEntry();

	// A successful login has to clear old text, so the string starts out non-empty.
	FString Error(TEXT("stale"));
	// The 1 picks the entry in the viewport's table; the 7 is the id stored in that entry.
	APlayerController* PC = Level->SpawnPlayActor(Viewport, UrlWith({TEXT("Name=Ash"), TEXT("Team=1")}, TEXT("East")), Error, 1, 7);
	ASSERT_EQ(Answer, PC);
	EXPECT_EQ("", enginetest::Narrow(Error));
	EXPECT_EQ("East", enginetest::Narrow(Game->SeenPortal));
	EXPECT_EQ("?Name=Ash?Team=1?USECAMPOS=True", enginetest::Narrow(Game->SeenOptions));
	EXPECT_EQ(Viewport, PC->Player);
	EXPECT_EQ(0x3046680Cu, PC->ShowFlags);
	EXPECT_EQ(5, PC->RenderMode);
	EXPECT_EQ(PC, Viewport->LocalPlayers->GetController(1));
	EXPECT_EQ(7, Viewport->LocalPlayers->GetEntryId(1));
	EXPECT_EQ(nullptr, Viewport->LocalPlayers->GetController(0));
	// The whole log is compared, so a missing, extra or swapped call fails the test.
	const std::vector<std::string> Expected = {"Login", "InitInputSystem", "AISetPlayerAsEnemy", "PlayerGiven"};
	EXPECT_EQ(Expected, Log());

	// An index outside the viewport's table binds nothing there and still logs in.
	Log().clear();
	EXPECT_EQ(Answer, Level->SpawnPlayActor(Viewport, FLevelURL(), Error, 9, 1));
	EXPECT_EQ(2, Viewport->LocalPlayers->Num());
}

TEST_F(LevelLoginTest, RefusedLoginsAnswerNoneWithTheGamesMessage)
{
	ATestPlayer* Unlinked = AddPlayer(0);
	// The three rows fail at different points: the game refuses with its own text, the game
	// answers with a controller that has no link and leaves the message empty, or there is no game
	// and the level supplies the message. In the last row Login is never reached, so the log stays
	// empty.
	struct FCase { ATestPlayer* Answer; const TCHAR* Refusal; UBOOL bGame; const char* Error; };
	const FCase Cases[] = {
		{nullptr, TEXT("Wrong password"), 1, "Wrong password"},
		{Unlinked, TEXT(""), 1, ""},
		{nullptr, TEXT(""), 0, "The level has no game to log in to"},
	};
	for (const FCase& C : Cases)
	{
		Log().clear();
		Game->Answer = C.Answer;
		Game->Refusal = C.Refusal;
		Info->Game = C.bGame ? Game : nullptr;
		// Made anew for each row, so a message cannot carry over from the row before.
		FString Error;
		EXPECT_EQ(nullptr, Level->SpawnPlayActor(nullptr, FLevelURL(), Error, 0, 0)) << C.Error;
		EXPECT_EQ(C.Error, enginetest::Narrow(Error));
		// Nothing after the refusal: no input system, no player given.
		EXPECT_EQ(C.bGame ? std::vector<std::string>{"Login"} : std::vector<std::string>{}, Log());
	}
}

TEST_F(LevelLoginTest, OptionsThatWouldOverflowTheBufferAreLeftOutWhole)
{
	FLevelURL U;
	// Padded to 1000 characters, 1001 with its question mark. Next would add 36 and reach 1037,
	// past the limit of 1024, so it is dropped. Ok=1 adds only 5, giving 1006, and is still taken:
	// one option that does not fit does not end the list.
	FString Big(TEXT("Big="));
	while (Big.Len() < 1000) Big += TEXT("y");
	U.Op.AddItem(Big);
	U.Op.AddItem(FString(TEXT("Next=123456789012345678901234567890")));
	U.Op.AddItem(FString(TEXT("Ok=1")));
	const FString Options = Level->BuildLoginOptions(U);
	EXPECT_LT(Options.Len(), 1024);
	EXPECT_EQ(std::string("?") + enginetest::Narrow(Big) + "?Ok=1", enginetest::Narrow(Options));
}

TEST_F(LevelLoginTest, ViewActorIsFoundByTagOrSpawnedForTheViewport)
{
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, FName(TEXT("ViewA"))));
	Owned.push_back(Viewport);
	// A running level has its default physics volume; the camera taking its zone must not be what makes it.
	ASSERT_NE(nullptr, Info->GetDefaultPhysicsVolume());
	Level->SpawnViewActor(Viewport);
	ACamera* Camera = Cast<ACamera>(Viewport->Actor);
	ASSERT_NE(nullptr, Camera);
	// The last slot shows that the call itself added the camera and nothing after it.
	EXPECT_EQ(Camera, Level->Actors(Level->Actors.Num() - 1));
	EXPECT_EQ(FVector(-500, -300, 300), Camera->Location);
	EXPECT_EQ(FName(TEXT("ViewA")), Camera->Tag);
	EXPECT_EQ(Camera, Camera->ViewTarget);
	EXPECT_EQ(Viewport, Camera->Player);
	EXPECT_EQ(0x3063444Du, Camera->ShowFlags);
	EXPECT_EQ(5, Camera->RenderMode);
	// The mask includes the lowest bit to prove it clear here; a new world's brush has it set.
	EXPECT_EQ(0x300000u, Camera->GetFlags() & 0x300001u);

	// A free camera carrying the viewport's name is taken instead of a new one.
	UViewport* Second = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, FName(TEXT("ViewB"))));
	Owned.push_back(Second);
	ATestCamera* Waiting = Add<ATestCamera>();
	Waiting->Tag = FName(TEXT("ViewB"));
	// Counted after the waiting camera is added, so an equal count later means nothing was
	// spawned.
	const INT Count = Level->Actors.Num();
	Level->SpawnViewActor(Second);
	EXPECT_EQ(Waiting, Second->Actor);
	EXPECT_EQ(Count, Level->Actors.Num());
	EXPECT_EQ(Second, Waiting->Player);
	// A camera that is found keeps its place; only a spawned one is put at (-500, -300, 300).
	EXPECT_EQ(FVector(0, 0, 0), Waiting->Location);
}

// Runs without the fixture, so it starts the object system and frees the level, its actors and
// both models itself.
TEST(LevelNewWorld, InfoFirstThenTheBrushAndTheDefaultVolume)
{
	enginetest::StartObjectSystem();
	ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage, NAME_None));
	// Native classes come into being on first use; the game's module has used it by now.
	ASSERT_NE(nullptr, ATesseraLevelInfo::StaticClass());
	FLevelURL U;
	U.Map = TEXT("Entry");
	Level->InitNewWorld(nullptr, U, 1);
	ASSERT_NE(nullptr, Level->Model);
	EXPECT_TRUE(Level->Model->RootIsOutside);
	EXPECT_EQ("Entry", enginetest::Narrow(Level->URL.Map));
	// Only slots 0 and 1 have a fixed owner. The default volume is reached through the level
	// information, not by index.
	ASSERT_GE(Level->Actors.Num(), 3);
	ALevelInfo* Info = Cast<ALevelInfo>(Level->Actors(0));
	ASSERT_NE(nullptr, Info);
	EXPECT_TRUE(Info->IsA(ATesseraLevelInfo::StaticClass()));
	ABrush* Brush = Cast<ABrush>(Level->Actors(1));
	ASSERT_NE(nullptr, Brush);
	ASSERT_NE(nullptr, Brush->Brush);
	EXPECT_EQ(FName(TEXT("Brush")), Brush->Brush->GetFName());
	EXPECT_EQ(0x300001u, Brush->GetFlags() & 0x300001u);
	EXPECT_EQ(0x300001u, Brush->Brush->GetFlags() & 0x300001u);
	APhysicsVolume* Volume = Info->PhysicsVolume;
	ASSERT_NE(nullptr, Volume);
	EXPECT_TRUE(Volume->IsA(ADefaultPhysicsVolume::StaticClass()));
	EXPECT_EQ(-1000000, Volume->VolumePriority);
	// Asking again must return the existing volume, not make a second one.
	EXPECT_EQ(Volume, Info->GetDefaultPhysicsVolume());
	// The default volume cannot be destroyed while the level lives.
	EXPECT_FALSE(Level->DestroyActor(Volume));
	EXPECT_EQ(Info, Brush->LevelInfo);

	// Taken before the actors are deleted, because the brush that holds this pointer is one of
	// them.
	UModel* BrushModel = Brush->Brush;
	// Deleted directly, since DestroyActor refuses the default volume.
	for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
	// Emptied before the level goes, so that its list holds no pointers to deleted actors.
	Level->Actors.Empty();
	delete BrushModel;
	delete Level->Model;
	delete Level;
}
