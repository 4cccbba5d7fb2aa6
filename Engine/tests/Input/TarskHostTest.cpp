// The menus host with a menus manager: the menu cursor follows the mouse into
// the controller's screen and picks the world point under it, the package
// advances in whole milliseconds, engine errors, loading progress and typed
// keys reach the manager, and textures are found by the menus' path rule.
#include "../EngineTestSupport.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Input/UnInput.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"

#include "core/Base/Archive.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using enginetest::Narrow;

namespace
{
	// Takes the place of the player's controller and keeps what the host tells it. Its screen is
	// 1280x960, twice the 640x480 of the fake menus in each direction, so a cursor passed on
	// without scaling would show up at half the expected position.
	class AHostTestController : public AActor, public FEngineController, public FInputController
	{
		DECLARE_CLASS(AHostTestController, AActor, 0, EngineTest)
		DWORD Flags = 0;
		// -1 is no place on the screen and so marks a cursor that was never set.
		FLOAT MenuX = -1.0f, MenuY = -1.0f;
		FVector Picked = FVector(0.f, 0.f, 0.f), PickedFrom = FVector(0.f, 0.f, 0.f);
		UBOOL IsPaused() override { return 0; }
		void SetPaused(UBOOL) override {}
		void SendMenuEvent(INT, INT, const TCHAR*) override {}
		void GetViewSize(FLOAT& X, FLOAT& Y) override { X = 1280.0f; Y = 960.0f; }
		DWORD GetInputFlags() override { return Flags; }
		// This 1 comes back as the second number in the "type 97 1 Type" record.
		INT GetMenuKeys() override { return 1; }
		void SetMenuCursor(FLOAT X, FLOAT Y) override { MenuX = X; MenuY = Y; }
		void SetCursorWorldPoint(const FVector& Point, const FVector& From) override { Picked = Point; PickedFrom = From; }
	};
	IMPLEMENT_CLASS(AHostTestController)

	struct FFakeMenus : FTarskMenusLink
	{
		// Each logging call adds one line of text, so a test compares what was called, with which
		// arguments and in which order, in one go.
		std::vector<std::string> Calls;
		// The answers the fake gives, set by a test before it calls the host. Loads and
		// MessageAnswer are what the host is expected to pass back to its own caller.
		UBOOL Package = 1, OnTop = 0, Progress = 1, MaterialThere = 0, Loads = 1, MessageAnswer = 1;
		UBOOL HasPackage() override { return Package; }
		UBOOL HasOpenPage() override { return 1; }
		void SendKeyDown(INT, INT) override {}
		void SendKeyUp(INT, INT) override {}
		void SendButtonDown(INT B, INT, INT) override { Calls.push_back("down " + std::to_string(B)); }
		void SendButtonUp(INT, INT, INT) override {}
		void SendDoubleClick(INT B, INT, INT) override { Calls.push_back("double " + std::to_string(B)); }
		void SendMouseMove(INT X, INT Y) override { Calls.push_back("move " + std::to_string(X) + "," + std::to_string(Y)); }
		void GetScreenSize(INT& W, INT& H) override { W = 640; H = 480; }
		UBOOL InputConsumed() override { return 1; }
		void SendCharacter(INT C) override { Calls.push_back("char " + std::to_string(C)); }
		void SendTypedKey(INT C, INT MenuKeys, const TCHAR* Binding) override
		{
			Calls.push_back("type " + std::to_string(C) + " " + std::to_string(MenuKeys) + " " + Narrow(Binding));
		}
		void Advance(INT Ms, FLOAT) override { Calls.push_back("advance " + std::to_string(Ms)); }
		void ShowMessageBox(const TCHAR* Title, const TCHAR* Text, INT Kind) override
		{
			Calls.push_back("box " + Narrow(Title) + "|" + Narrow(Text) + "|" + std::to_string(Kind));
		}
		UBOOL HasLoadingScreen() override { return 1; }
		UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) override
		{
			Calls.push_back("save " + std::to_string(On) + " " + Narrow(Text) + " " + std::to_string(NetworkCoop));
			return MessageAnswer;
		}
		UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) override
		{
			Calls.push_back("load " + std::to_string(On) + " " + Narrow(Text));
			return MessageAnswer;
		}
		UBOOL IsLoadingScreenOnTop() override { return OnTop; }
		void SetLoadingScreenValue(INT V) override { Calls.push_back("loading " + std::to_string(V)); }
		UBOOL GetProgressRange(FLOAT& Min, FLOAT& Range) override { Min = 10.0f; Range = 50.0f; return Progress; }
		// Rounded to whole hundredths, so float noise cannot change the text: 30.0 is logged as
		// 3000.
		void SetProgressValue(FLOAT V) override { Calls.push_back("progress " + std::to_string(std::lround(V * 100.0f))); }
		UBOOL HasMaterial(FTarskElement*, const TCHAR*) override { return MaterialThere; }
		UBOOL AddTextureMaterial(FTarskElement*, const TCHAR* Name, const TCHAR* Folder, const TCHAR* File) override
		{
			Calls.push_back("texture " + Narrow(Name) + " " + Narrow(Folder) + " " + Narrow(File));
			return Loads;
		}
	};

	class TarskHostTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Viewport->SizeX = 1280;
			Viewport->SizeY = 960;
			Controller = static_cast<AHostTestController*>(UObject::ConstructObject(AHostTestController::StaticClass(), GTransientPackage));
			// Off the origin, because Picked and PickedFrom start there: a host that never
			// reported its starting point would otherwise pass the comparison with Location.
			Controller->Location = FVector(0.f, 0.f, 100.f);
			Viewport->Actor = Controller;
			Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			// The typed-key record ends with this text, for both characters the test types.
			Input->Bindings[0] = TEXT("Type");
			Viewport->Input = Input;
			Host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
			Host->Viewport = Viewport;
			Host->MenusManager = &Menus;
		}
		void TearDown() override
		{
			// Each pointer is cleared while its target still exists, and the host goes before the
			// viewport it points to. Menus is a member of the fixture, so it is detached from the
			// host and not deleted.
			Host->MenusManager = nullptr;
			delete Host;
			Viewport->Input = nullptr;
			Viewport->Actor = nullptr;
			delete Input;
			delete Viewport;
			delete Controller;
		}
		FFakeMenus Menus;
		UViewport* Viewport = nullptr;
		AHostTestController* Controller = nullptr;
		UInput* Input = nullptr;
		UGHTarskInteraction* Host = nullptr;
	};
}

TEST_F(TarskHostTest, TheMenuCursorFollowsTheMouseAndPicksTheWorldPointUnderIt)
{
	BYTE Key = KEY_MouseX, Action = KA_Axis;
	Host->KeyEvent(Key, Action, 320.0f);
	// Just the X axis has moved so far, so Y is still 0.
	EXPECT_EQ(Menus.Calls, (std::vector<std::string>{"move 320,0"}));
	EXPECT_FLOAT_EQ(Controller->MenuX, -1.0f) << "without the controller's flag the menu cursor stays";

	Controller->Flags = ICF_MenuCursor;
	Key = KEY_MouseY;
	Host->KeyEvent(Key, Action, 240.0f);
	// The UI screen is 640x480, the controller's 1280x960: its centre.
	EXPECT_FLOAT_EQ(Controller->MenuX, 640.0f);
	// 480 is 240 * 960 / 480, as the 640 above is 320 * 1280 / 640: X is kept from the first event
	// although this one carried Y alone.
	EXPECT_FLOAT_EQ(Controller->MenuY, 480.0f);
	EXPECT_EQ(Controller->PickedFrom, Controller->Location);
	// The length is divided out so that direction and distance are checked apart; the point itself
	// has to lie more than 10000 units away.
	const FVector Ray = (Controller->Picked - Controller->PickedFrom).SafeNormal();
	EXPECT_NEAR(Ray.X, 1.0f, 1e-2) << "the centre of the screen looks straight ahead";
	EXPECT_GT((Controller->Picked - Controller->PickedFrom).Size(), 10000.0f);
}

TEST_F(TarskHostTest, TicksTypedKeysErrorsAndLoadingScreens)
{
	struct FTick { FLOAT Seconds; const char* Expected; };
	// 15.9 ms is cut to 15, not rounded to 16. A negative time and one whose milliseconds no INT
	// can hold both become 0; converting so large a float straight to an integer is undefined in
	// C++.
	for (const FTick& T : {FTick{0.0159f, "advance 15"}, FTick{-1.0f, "advance 0"}, FTick{1e30f, "advance 0"}})
	{
		Menus.Calls.clear();
		Host->Tick(T.Seconds);
		EXPECT_EQ(Menus.Calls, std::vector<std::string>{T.Expected}) << T.Seconds;
	}
	Menus.Calls.clear();
	BYTE Char = 'a';
	EXPECT_TRUE(Host->KeyType(Char));
	// A Latin-1 letter above 127 keeps its code on the way.
	BYTE Accented = 0xE9;
	// 0xE9 is 233; taken as a signed char it would turn up as -23.
	EXPECT_TRUE(Host->KeyType(Accented));
	Host->ShowEngineError(TEXT("No render device"));
	// The loading screen is not on top yet, so this value goes nowhere; the 4 sent after OnTop is
	// set is the one in the list below.
	Host->SetLoadingValue(3);
	Menus.OnTop = 1;
	Host->SetLoadingValue(4);
	// With the fake's minimum of 10 and range of 50, a progress of 40 reaches the manager as 30,
	// logged as 3000.
	Host->SetLoadingProgress(40.0f);
	// The message screens answer for themselves: the host passes their answers on.
	EXPECT_TRUE(Host->ShowSaveMessage(1, TEXT("Saving"), 1));
	// The null text ends as an empty last part of the record, "load 0 ".
	EXPECT_TRUE(Host->ShowLoadMessage(0, nullptr));
	EXPECT_EQ(Menus.Calls, (std::vector<std::string>{"char 97", "type 97 1 Type", "char 233", "type 233 1 Type", "box Engine Error|No render device|2", "loading 4", "progress 3000", "save 1 Saving 1", "load 0 "}));

	// Without the UI package (or without a manager) nothing is shown and nothing breaks.
	Menus.Calls.clear();
	// First the manager stays attached and just its package is gone; the second half takes the
	// manager itself away.
	Menus.Package = 0;
	Host->Tick(0.5f);
	Host->ShowEngineError(TEXT("x"));
	Host->SetLoadingProgress(10.0f);
	EXPECT_FALSE(Host->KeyType(Char));
	EXPECT_TRUE(Menus.Calls.empty());
	Host->MenusManager = nullptr;
	Host->ShowEngineError(TEXT("x"));
	// False although MessageAnswer is 1: with no manager to ask, the host gives its own answer.
	EXPECT_FALSE(Host->ShowSaveMessage(1, TEXT("x"), 1));
	EXPECT_FALSE(Host->ShowLoadMessage(1, TEXT("x")));
	EXPECT_TRUE(Host->NotifyMenusManager());
}

TEST_F(TarskHostTest, TexturesLoadByThePathRuleOrFromTheGivenPath)
{
	// An opaque pointer that merely has to differ from null: the fake menus ignore the element
	// they are given.
	FTarskElement* Element = reinterpret_cast<FTarskElement*>(this);
	struct FCase
	{
		// There and Loads are set as the fake's answers, Answer is what LoadTexture has to return,
		// and Call is the first line logged, empty when the manager must not be asked to load.
		const char* Name;
		FTarskElement* Element;
		const TCHAR* Texture;
		const TCHAR* File;
		const TCHAR* Path;
		UBOOL There, Loads, Answer;
		const char* Call;
	};
	// By the rule the file name is put in capitals and gets .DDS unless it already ends in that,
	// whatever its case: menu_bg gives MENU_BG.DDS, logo.Dds gives LOGO.DDS. A given path is
	// passed unchanged in place of the folder, with no file name. A material already there counts
	// as success without a load.
	const FCase Cases[] = {
		{"the path rule", Element, TEXT("bg"), TEXT("menu_bg"), nullptr, 0, 1, 1, "texture bg ..\\Data\\Tarsk\\DataPC\\Textures MENU_BG.DDS"},
		{"an extension in any case", Element, TEXT("bg"), TEXT("logo.Dds"), nullptr, 0, 1, 1, "texture bg ..\\Data\\Tarsk\\DataPC\\Textures LOGO.DDS"},
		{"a given path", Element, TEXT("bg"), TEXT("x"), TEXT("Maps\\Shots\\a.dds"), 0, 1, 1, "texture bg Maps\\Shots\\a.dds "},
		{"a texture that does not load", Element, TEXT("bg"), TEXT("gone"), nullptr, 0, 0, 0, "texture bg ..\\Data\\Tarsk\\DataPC\\Textures GONE.DDS"},
		{"a material the element has", Element, TEXT("bg"), TEXT("menu_bg"), nullptr, 1, 1, 1, ""},
		{"no element", nullptr, TEXT("bg"), TEXT("menu_bg"), nullptr, 0, 1, 0, ""},
		{"an empty name", Element, TEXT(""), TEXT("menu_bg"), nullptr, 0, 1, 0, ""},
		{"no file", Element, TEXT("bg"), nullptr, nullptr, 0, 1, 0, ""},
	};
	for (const FCase& Case : Cases)
	{
		Menus.Calls.clear();
		Menus.MaterialThere = Case.There;
		Menus.Loads = Case.Loads;
		EXPECT_EQ(Host->LoadTexture(Case.Element, Case.Texture, Case.File, Case.Path), Case.Answer) << Case.Name;
		EXPECT_EQ(Menus.Calls.empty() ? std::string() : Menus.Calls[0], Case.Call) << Case.Name;
	}
}

TEST_F(TarskHostTest, ClicksAreTimedByTheClockOfTheViewportsFrame)
{
	// Clicks at these engine times: a second click within 0.3 s is a double
	// click that keeps the first click's time, a later one starts afresh.
	struct FClick { DOUBLE Time; const char* Expected; };
	// 10.29 comes 0.29 s after 10.00 and is a double click. 10.31 is 0.02 s after that one but
	// 0.31 s after the first, whose time was kept, so it is single again. 11.31 misses 11.00 by
	// the same 0.31 s, and 11.40 is a double click with 11.31.
	const FClick Clicks[] = {
		{10.00, "down 1"}, {10.29, "double 1"}, {10.31, "down 1"}, {11.00, "down 1"}, {11.31, "down 1"}, {11.40, "double 1"},
	};
	for (const FClick& C : Clicks)
	{
		Menus.Calls.clear();
		// The host's clock for clicks is this field, so the test sets the times and never has to
		// wait.
		Viewport->CurrentTime = C.Time;
		BYTE Key = 1, Action = KA_Press;
		Host->KeyEvent(Key, Action, 1.0f);
		EXPECT_EQ(Menus.Calls, std::vector<std::string>{C.Expected}) << C.Time;
	}
}

namespace
{
	// What the garbage collector's walk of one object reaches.
	struct FReachedObjects : FArchive
	{
		std::vector<UObject*> Reached;
		// Null references are skipped, so an empty sound slot adds nothing to the list.
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (Object) Reached.push_back(Object);
			return *this;
		}
	};
}

TEST(TarskHostSounds, TheCollectorReachesEachInterfaceSoundThroughItsHost)
{
	enginetest::StartObjectSystem();
	auto* Host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
	auto* Sound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	// The sound sits in one slot at a time. With it in all four at once, a count could not tell
	// which slot the walk had missed.
	for (USound** Slot : {&Host->FocusSound, &Host->ActivateSound, &Host->BackSound, &Host->ScrollSound})
	{
		*Slot = Sound;
		FReachedObjects Walk;
		Host->Serialize(Walk);
		// 0 would mean the slot is not walked, and the collector could free a sound still in use;
		// 2 would mean it is walked twice.
		EXPECT_EQ(std::count(Walk.Reached.begin(), Walk.Reached.end(), Sound), 1);
		*Slot = nullptr;
	}
	delete Sound;
	delete Host;
}
