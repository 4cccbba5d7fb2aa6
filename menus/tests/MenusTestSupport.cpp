/*
 * Builds a throwaway game tree and a front-end manager for each test, then drives the interaction
 * with UI key codes translated into engine keys. SetUp writes the files first, then moves the
 * working folder into the tree and creates the managers; TearDown gives back the flag and the
 * folder saved on the way. The page lookups go through Manager() and answer null or 0 when nothing
 * is there, so a test can compare ids without checking first.
 */
#include "MenusTestSupport.h"

#include "menus/MenuPackageWriter.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/PixmapFontBuilder.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/System/TextFiles.h"
#include "engine/Game/StartMapList.h"
#include "platform/win32/Win32Layer.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Input/InputKeys.h"

#include <fstream>

IMPLEMENT_CLASS(UMenusModesDevice)
TArray<FString> UMenusModesDevice::Modes;

UBOOL UMenusModesDevice::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Ar;
	// Answering 1 claims any command as handled, so the record in Commands is what tells a test
	// which ones were offered.
	Commands.push_back(plat::ToUtf8(Cmd));
	return 1;
}

namespace menustest {

void MenusFixture::SetUp()
{
	BridgeFixture::SetUp();
	const std::filesystem::path Root = std::filesystem::path(env.Dir.Path);
	const std::filesystem::path Data = Root / "Data" / "Tarsk" / "DataPC";
	std::filesystem::create_directories(Root / "System");
	std::filesystem::create_directories(Data / "Fonts");
	std::filesystem::create_directories(Data / "Textures");
	std::filesystem::copy_file(std::string(GH_CONTENT_DIR) + "/Data/Tarsk/DataPC/system_PC.mgm", Data / "system_PC.mgm");
	for (const std::string& Package : appMenuPackageNames()) std::ofstream(Data / (Package + ".mgm"), std::ios::binary) << appMenuPackageXml(Package);
	const tarsk::BuiltFont Font = tarsk::BuildPixmapFont("Halden Regular 20", 2);
	std::ofstream(Data / "Fonts" / "Halden Regular 20.mft", std::ios::binary) << Font.fontFile;
	std::ofstream(Data / "Fonts" / "Halden Regular 20 0.tga", std::ios::binary) << Font.pageFiles[0];
	std::ofstream(Data / "Textures" / "Panel.tga", std::ios::binary) << tarsk::BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFFFFFFFFu);
	std::ofstream(Data / "Textures" / "Button.tga", std::ios::binary) << tarsk::BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFF808080u);
	for (const auto& [File, Bytes] : appMenuCheckBoxTextures()) std::ofstream(Data / File, std::ios::binary) << Bytes;
	for (const char* Text : {"System.int", "Equipments.int", "PreGame_PC.int", "PreGameMenus.int", "InGameMenus.int", "HUD.int", "LoadingScreens.int", "Courtyard.int", "MapRotation.ini", "Glasshollow3DefaultUser.ini"})
		std::filesystem::copy_file(std::string(GH_CONTENT_DIR) + "/System/" + Text, Root / "System" / Text);
	SavedFolder = std::filesystem::current_path();
	SavedStarted = GIsStarted;
	GIsStarted = 1;
	std::filesystem::current_path(Root / "System");
	MakeLocalPlayer(0);
	// With OpenHost false, Host stays null here and the derived fixture makes it after its own
	// preparations, as the online menus' tests do; TearDown releases it either way.
	if (!OpenHost) return;
	Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
	Host->Viewport = viewport;
	ASSERT_TRUE(Host->CreateMenusManagers(engine));
}

void MenusFixture::TearDown()
{
	if (Host)
	{
		Host->DestroyMenusManagers();
		delete Host;
	}
	GIsStarted = SavedStarted;
	// The process must not stand in the temporary tree while the base takes its part down, since
	// some systems refuse to remove a working folder.
	std::filesystem::current_path(SavedFolder);
	BridgeFixture::TearDown();
}

UGHTarskInteractionSPGame* MenusFixture::OpenMission()
{
	// Host itself stays allocated with its managers gone, so TearDown calls DestroyMenusManagers
	// on it a second time.
	if (Host) Host->DestroyMenusManagers();
	auto* Mission = static_cast<UGHTarskInteractionSPGame*>(UObject::ConstructObject(UGHTarskInteractionSPGame::StaticClass(), GTransientPackage));
	Mission->Viewport = viewport;
	EXPECT_TRUE(Mission->CreateMenusManagers(engine));
	return Mission;
}

BYTE MenusFixture::EngineKeyFor(INT Code)
{
	// An INT counter is needed, as a BYTE could never reach 256. The lowest matching key wins;
	// without a match the test is marked failed but runs on with key 0.
	for (INT Key = 0; Key < 256; ++Key)
		if (appTarskKeyCode(Key) == Code) return static_cast<BYTE>(Key);
	ADD_FAILURE() << "no engine key gives " << Code;
	return 0;
}

void MenusFixture::KeyDown(INT UICode)
{
	BYTE Key = EngineKeyFor(UICode), Action = KA_Press;
	Host->KeyEvent(Key, Action, 0.0f);
}

void MenusFixture::KeyUp(INT UICode)
{
	BYTE Key = EngineKeyFor(UICode), Action = KA_Release;
	Host->KeyEvent(Key, Action, 0.0f);
}

std::string MenusFixture::DefaultBinding(const char* KeyName)
{
	std::ifstream In(std::string(GH_CONTENT_DIR) + "/System/Glasshollow3DefaultUser.ini");
	// The equals sign belongs to the prefix, so asking for "F1" cannot match a line for "F10".
	// Sections are ignored and the first matching line wins.
	const std::string Prefix = std::string(KeyName) + "=";
	std::string Line;
	while (std::getline(In, Line))
	{
		// A file with CRLF line ends would otherwise yield "ShowMenu\r", and ViewportKey's
		// comparison would miss the pause binding.
		if (!Line.empty() && Line.back() == '\r') Line.pop_back();
		if (Line.rfind(Prefix, 0) == 0) return Line.substr(Prefix.size());
	}
	return "<none>";
}

UBOOL MenusFixture::ViewportKey(UGHTarskInteraction* Menus, INT EngineKey, BYTE Action)
{
	BYTE Key = static_cast<BYTE>(EngineKey), Act = Action;
	if (Menus->KeyEvent(Key, Act, 0.0f)) return 1;
	// Only a press reaches the binding, so the release sends no second event, and the answer stays
	// 0 because the menus themselves left the key.
	if (Action == KA_Press && EngineKey == KEY_Escape && DefaultBinding("Escape") == "ShowMenu")
		Menus->SendMenuEvent(viewport->Actor, MENUEVENT_PauseKey, 0, TEXT(""));
	return 0;
}

void MenusFixture::Press(INT UICode)
{
	KeyDown(UICode);
	KeyUp(UICode);
}

tarsk::Page* MenusFixture::PageNamed(const char* Package, const char* Name) const
{
	tarsk::PackageVortan* Found = Manager() ? Manager()->FindPackage(Package) : nullptr;
	// The dynamic_cast also turns a definition that is no page into null.
	return Found ? dynamic_cast<tarsk::Page*>(Found->FindDefinitionById(tarsk::NameCrc(Name))) : nullptr;
}

uint32_t MenusFixture::TopPageId() const
{
	tarsk::Page* Top = Manager() ? Manager()->GetTopPage() : nullptr;
	return Top ? Top->nameId : 0;
}

uint32_t MenusFixture::FocusedId() const
{
	tarsk::Page* Top = Manager() ? Manager()->GetTopPage() : nullptr;
	return Top && Top->GetFocused() ? Top->GetFocused()->nameId : 0;
}

void MenusFixture::LoadCatalogue()
{
	const std::filesystem::path Root = std::filesystem::path(env.Dir.Path);
	std::filesystem::create_directories(Root / "Data" / "Maps");
	TCHAR Common[1024] = {};
	ASSERT_TRUE(appGetCommonDataFolder(Common, 1024));
	ASSERT_TRUE(appSaveStringToFile(FString(TEXT("[General]\r\n")), *(FString(Common) + TEXT("/glasshollow3.ini")), GFileManager));
	// The list outlives a single test, so entries left by an earlier one are dropped before
	// loading.
	appStartMapList().Empty();
	ASSERT_TRUE(appStartMapList().Load(TEXT("gh3"), *(FString(plat::FromUtf8((Root / "System").string().c_str()).c_str()) + TEXT("/"))));
}

} // namespace menustest
