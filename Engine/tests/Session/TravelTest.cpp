// Travel: the branches of Browse - the entry level, map names that must stay
// under the maps folder, hosts and other protocols - and the menu level test.
#include "engine/Session/GameEngine.h"

#include "engine/Client/UnClient.h"
#include "engine/Session/EngineLevel.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "engine/Game/StartMap.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using enginetest::Narrow;
using enginetest::Wide;

// A game engine whose map loading records the maps it was asked for.
class UEngineTestTravelEngine : public UGameEngine
{
	DECLARE_BASE_CLASS(UEngineTestTravelEngine, UGameEngine, 0, EngineTest)
	explicit UEngineTestTravelEngine(EInternal X) : UGameEngine(X) {}
	// DestroyOnce is called here while Level and Loaded still exist; both are gone before the
	// UGameEngine destructor runs.
	~UEngineTestTravelEngine() override { DestroyOnce(); }
	// The level LoadMap hands out. It is a member of the engine and not a separate allocation, so
	// nothing may delete it through GLevel.
	FEngineTestLevel Level;
	std::vector<std::string> Loaded;
	// Reads no file and always succeeds. Loaded therefore shows whether Browse got as far as
	// loading and which map name it passed on, without the URL's options.
	FEngineLevel* LoadMap(const FURL& URL, FString& Error) override
	{
		Error.Empty();
		Loaded.push_back(Narrow(URL.Map));
		GLevel = &Level;
		return &Level;
	}
};
IMPLEMENT_CLASS(UEngineTestTravelEngine)

namespace
{
	const char* const TravelIni =
		"[URL]\r\nProtocol=vortan\r\nMap=Entry.gh3\r\nLocalMap=Entry.gh3\r\nMapExt=gh3\r\nSaveExt=sav\r\nPort=7777\r\n";

	class TravelTest : public ::testing::Test
	{
	protected:
		// Env is a member of the fixture, so its environment with TravelIni is already set up when
		// the URL defaults are initialised here.
		void SetUp() override
		{
			FURL::InitDefaults();
			Engine = static_cast<UEngineTestTravelEngine*>(UObject::ConstructObject(UEngineTestTravelEngine::StaticClass(), GTransientPackage));
		}
		void TearDown() override
		{
			// Both pointers may refer to levels the engine must not touch while it is destroyed:
			// its own Level member, or an Entry that was local to a test body and is already gone.
			Engine->GLevel = nullptr;
			Engine->GEntry = nullptr;
			delete Engine;
		}
		// Parses the text as an absolute URL over a default one and browses to it. Error belongs
		// to the caller and keeps its earlier text unless Browse changes it.
		UBOOL Go(const char* Text, FString& Error)
		{
			const FURL Base;
			return Engine->Browse(FURL(&Base, Wide(Text).c_str(), TRAVEL_Absolute), Error);
		}
		enginetest::FEngineEnvironment Env{TravelIni};
		UEngineTestTravelEngine* Engine = nullptr;
	};
}

TEST_F(TravelTest, LocalMapsLoadAndUnsafeNamesAreRefused)
{
	// A subfolder with options is allowed. Parent steps, rooted paths, drive letters and names
	// with a leading dot must be refused, also when the parent step comes after a harmless folder.
	const struct { const char* Text; bool Loads; } Cases[] = {
		{"Lvl_A.gh3", true},
		{"Sub\\Lvl_B.gh3?Name=Ann", true},
		{"..\\System\\Glasshollow3.ini", false},
		{"/etc/passwd", false},
		{"C:\\Maps\\x.gh3", false},
		{".hidden.gh3", false},
		{"Sub\\..\\..\\x.gh3", false},
	};
	for (const auto& C : Cases)
	{
		Engine->Loaded.clear();
		FString Error;
		EXPECT_EQ(Go(C.Text, Error) != 0, C.Loads) << C.Text;
		EXPECT_EQ(Engine->Loaded.size(), C.Loads ? 1u : 0u) << C.Text;
		// A text the parser reads as a host is a network address (no error on a client); none loads.
		if (C.Loads) { EXPECT_TRUE(Error.IsEmpty()) << C.Text; }
	}
}

TEST_F(TravelTest, OtherProtocolsAndHostsAreNotFollowed)
{
	FString Error;
	EXPECT_FALSE(Go("http://example.net/page", Error));
	EXPECT_FALSE(Error.IsEmpty()) << "another protocol is refused with a clear error";
	EXPECT_TRUE(Engine->Loaded.empty());
	// Filled beforehand, so that finding it empty proves Browse cleared it and did not merely
	// leave it alone.
	Error = TEXT("x");
	EXPECT_FALSE(Go("vortan://host.example.net/Lvl_A", Error));
	EXPECT_TRUE(Error.IsEmpty()) << "a host on a client: no error, the caller falls back";
	EXPECT_TRUE(Engine->Loaded.empty());
}

TEST_F(TravelTest, LinkFilesComeFromTheDataFolderAndLeadOnlyToGameURLs)
{
	// Link files of this test beside the program's data, removed again at the end.
	const FString Data = appGameDataFolder();
	ASSERT_TRUE(GFileManager->MakeDirectory(*Data, 1));
	const struct { const char* File; const char* Server; } Links[] = {
		{"TravelTestGood.vortan", "Lvl_B.gh3?Name=Ann"},
		{"TravelTestWeb.vortan", "http://example.net/page"},
		{"TravelTestEmpty.vortan", ""},
	};
	for (const auto& L : Links)
		ASSERT_TRUE(appSaveStringToFile(FString(Wide(std::string("[Link]\r\nServer=") + L.Server + "\r\n").c_str()), *(Data + Wide(L.File).c_str()), GFileManager));
	// Plain names are tried as typed URLs too; a name with a folder typed as a URL names a host.
	const struct { const char* Text; bool Ok; const char* Loads; bool Plain; } Cases[] = {
		{"TravelTestGood.vortan", true, "Lvl_B.gh3", true},
		{"TravelTestWeb.vortan", false, nullptr, true},
		{"TravelTestEmpty.vortan", false, nullptr, true},
		{"TravelTestMissing.vortan", false, nullptr, true},
		{"Sub\\TravelTestGood.vortan", false, nullptr, false},
		{"..\\Data\\TravelTestGood.vortan", false, nullptr, false},
	};
	// Each case runs with the link made in code, and the four plain names also run as typed URLs,
	// which makes ten runs.
	for (const auto& C : Cases)
		for (const bool Typed : {false, true})
		{
			if (Typed && !C.Plain) continue;
			Engine->Loaded.clear();
			FString Error;
			FURL Link;
			if (Typed)
				Link = FURL(nullptr, Wide(C.Text).c_str(), TRAVEL_Absolute);
			else
				Link.Map = Wide(C.Text).c_str();
			const std::string What = std::string(C.Text) + (Typed ? " typed" : " made in code");
			EXPECT_EQ(C.Ok, Engine->Browse(Link, Error) != 0) << What << ": " << Narrow(Error);
			if (C.Ok)
			{
				// The link's text is itself parsed as a URL: "Lvl_B.gh3?Name=Ann" loads
				// "Lvl_B.gh3", with the option split off.
				EXPECT_EQ(std::vector<std::string>{C.Loads}, Engine->Loaded) << What;
				EXPECT_TRUE(Error.IsEmpty()) << What;
			}
			else
			{
				EXPECT_TRUE(Engine->Loaded.empty()) << What;
				std::string Said = Narrow(Error);
				// The cast to unsigned char is needed because tolower is undefined for negative
				// values other than EOF. Lower case lets the check below accept the word "link" in
				// any spelling of its letters.
				for (char& Ch : Said) Ch = static_cast<char>(std::tolower(static_cast<unsigned char>(Ch)));
				EXPECT_NE(std::string::npos, Said.find("link")) << What << ": the invalid link is named, not " << Narrow(Error);
			}
		}
	for (const auto& L : Links) GFileManager->Delete(*(Data + Wide(L.File).c_str()), 0, 1);
}

TEST_F(TravelTest, EntryAndFailedNeedTheEntryLevel)
{
	FString Error;
	// This has to run before GEntry is set, as it covers the case with no entry level to fall back
	// on.
	EXPECT_FALSE(Go("Lvl_A?failed", Error));
	EXPECT_FALSE(Error.IsEmpty()) << "no entry level: the connection failure is reported";
	EXPECT_EQ(Engine->GLevel, nullptr);
	FEngineTestLevel Entry;
	// Set to a state other than the expected one, so the change to ENGINESTATE_Normal must come
	// from Browse.
	Entry.Info.EngineState = ENGINESTATE_Loading;
	Engine->GEntry = &Entry;
	EXPECT_TRUE(Go("Lvl_A?entry", Error));
	EXPECT_EQ(Engine->GLevel, &Entry);
	EXPECT_EQ(Entry.Info.EngineState, ENGINESTATE_Normal);
	// The entry level is made current directly, without passing through LoadMap.
	EXPECT_TRUE(Engine->Loaded.empty());
}

TEST_F(TravelTest, TheMenuLevelIsNamedMenuWithOrWithoutItsExtension)
{
	// The whole name has to match, in any case: "menus" and "Lvl_menu" contain the word but do not
	// count. "MENU.vtm" has an extension that neither round of the loop below sets as the default.
	const struct { const char* Map; bool Menu; } Cases[] = {
		{"menu", true}, {"MENU.vtm", true}, {"Menu.gh3", true}, {"menus", false}, {"", false}, {"Lvl_menu", false},
	};
	EXPECT_FALSE(Engine->IsMenuLevel()) << "no level";
	Engine->GLevel = &Engine->Level;
	// The ini's map extension does not decide: the front end's map is "menu" under any.
	const FString SavedExtension = FURL::DefaultMapExtension;
	for (const TCHAR* Extension : {TEXT("gh3"), TEXT("unr")})
	{
		FURL::DefaultMapExtension = Extension;
		for (const auto& C : Cases)
		{
			// GLevel already points at this level, so changing its text is enough to give
			// IsMenuLevel a new name to judge.
			Engine->Level.MapText = Wide(C.Map);
			EXPECT_EQ(Engine->IsMenuLevel() != 0, C.Menu) << C.Map << " with the ini naming " << Narrow(Extension);
		}
	}
	FURL::DefaultMapExtension = SavedExtension;
}
