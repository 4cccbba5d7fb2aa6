/*
 * Builds the ground for tests of the advanced display and shader pages. SetUp puts a recording
 * device into the viewport and saves the client's display fields and the global options; it does
 * not build the menus, so a case can first adjust the static Can and then call OpenMenus, which
 * loads the pages. The device answers questions about its abilities from Can and keeps what its
 * setters are told. TearDown closes the menus before it puts the saved values back and deletes the
 * objects they used.
 */
#pragma once
// The settings pages' bench: menus made anew for each case over a render device
// whose abilities the case sets, with the client's display options put back after.
#include "MenusTestSupport.h"

#include "menus/DisplayAdvancedPage.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"
#include "menus/SettingsPage.h"
#include "menus/ShaderOptionsPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/EPCGameOptions.h"

#include "core/Base/CoreGlobals.h"

#include <string>
#include <vector>

// A device with the abilities a case gives it, keeping what it was told.
class UMenusAdvancedDevice : public UMenusModesDevice
{
	DECLARE_CLASS(UMenusAdvancedDevice, UMenusModesDevice, 0, MenusTest)
	struct FAbilities
	{
		// A record made with these defaults has each of the yes-or-no abilities, so a case takes
		// away the one it is about.
		bool Level2 = true, Level3 = true, HDR = true, HDRAt2 = true, Soft = true, Mapping = true, MappingSoft = true;
		INT MaxAnisotropy = 16, VideoMemory = 256;
		std::vector<const TCHAR*> Antialiasing = {TEXT("NONE"), TEXT("LOW"), TEXT("HIGH")};
	};
	// Shared by the instances of the class, so SetUp resets it for each test. The static needs one
	// definition in a single source file of the program.
	static FAbilities Can;
	// A starting value of -1 stands for a setter that was not called, which 0 could not tell from
	// a setting switched off.
	INT Level = 0, Mode = -1, Degree = -1, ShadowSize = 0, Resets = 0;
	INT HiRes = -1, HDR = -1, Tone = -1, Parallax = -1, Soft = -1;
	UBOOL Mapping = 0, VSync = 0;
	void SetShaderLevel(INT L) override { Level = L; }
	UBOOL SupportsShaderModel2() const override { return Can.Level2; }
	UBOOL SupportsShaderModel3() const override { return Can.Level3; }
	UBOOL SupportsHDR() const override { return Can.HDR; }
	UBOOL SupportsHDRAtShaderModel2() const override { return Can.HDRAt2; }
	void GetAntialiasingModeNames(TArray<FString>& Names) override
	{
		Names.Empty();
		for (const TCHAR* Name : Can.Antialiasing) Names.AddItem(FString(Name));
	}
	void SetAntialiasingMode(INT M) override { Mode = M; }
	INT GetMaxAnisotropy() const override { return Can.MaxAnisotropy; }
	void SetAnisotropy(INT D) override { Degree = D; }
	INT GetVideoMemory() override { return Can.VideoMemory; }
	// Keeps one number for a square map and -1 for any other shape: 1024 by 1024 gives 1024, 1024
	// by 512 gives -1.
	void SetShadowMapSize(INT W, INT H) override { ShadowSize = W == H ? W : -1; }
	void SetHiResTextures(UBOOL On) override { HiRes = On; }
	void SetHDR(UBOOL On) override { HDR = On; }
	void SetToneMapping(UBOOL On) override { Tone = On; }
	void SetParallaxMapping(UBOOL On) override { Parallax = On; }
	UBOOL SupportsSoftShadows() const override { return Can.Soft; }
	void SetSoftShadows(UBOOL On) override { Soft = On; }
	UBOOL SupportsHWShadowMapping() const override { return Can.Mapping; }
	UBOOL SupportsHWShadowMappingWithSoftShadows() const override { return Can.MappingSoft; }
	void SetHWShadowMapping(UBOOL On) override { Mapping = On; }
	UBOOL GetHWShadowMapping() const override { return Mapping; }
	void SetVSync(UBOOL On) override { VSync = On; }
	UBOOL GetVSync() const override { return VSync; }
	UBOOL SetRes(UViewport* Viewport, INT X, INT Y, UBOOL Fullscreen) override
	{
		(void)Viewport; (void)Fullscreen;
		// Counts the calls with a real size and reports success without switching a screen; 0 by 0
		// adds nothing.
		Resets += X > 0 && Y > 0;
		return 1;
	}
};

namespace menustest {

class SettingsFixture : public MenusFixture {
public:
	void SetUp() override
	{
		// Has to be set before the base SetUp runs: this fixture makes its own host further down,
		// once device and options are in place.
		OpenHost = false;
		MenusFixture::SetUp();
		UMenusModesDevice::Modes.Empty();
		UMenusModesDevice::Modes.AddItem(FString(TEXT("640x480@60")));
		UMenusAdvancedDevice::Can = {};
		Device = static_cast<UMenusAdvancedDevice*>(UObject::ConstructObject(UMenusAdvancedDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = Device;
		SavedOptions = GGameOptions;
		Options = static_cast<UEPCGameOptions*>(UObject::ConstructObject(UEPCGameOptions::StaticClass(), GTransientPackage));
		GGameOptions = Options;
		Client = viewport->GetClient();
		ASSERT_NE(Client, nullptr);
		// The order must match Fields in TearDown, where the values are put back by position.
		SavedClient = {Client->Specular, Client->Trilinear, Client->AntiAliasing, Client->Anisotropy, Client->ShaderModel, Client->ShadowQuality,
		    Client->HiResTextures, Client->HDR, Client->HQSoftShadows, Client->ParallaxMapping, Client->ToneMapping};
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
	}
	void TearDown() override
	{
		// The menus go first, while the device, the options and the client they work on still
		// exist.
		CloseMenus();
		delete Host;
		Host = nullptr;
		INT* Fields[] = {&Client->Specular, &Client->Trilinear, &Client->AntiAliasing, &Client->Anisotropy, &Client->ShaderModel, &Client->ShadowQuality,
		    &Client->HiResTextures, &Client->HDR, &Client->HQSoftShadows, &Client->ParallaxMapping, &Client->ToneMapping};
		for (size_t i = 0; i < SavedClient.size(); ++i) *Fields[i] = SavedClient[i];
		GGameOptions = SavedOptions;
		delete Options;
		// Taken out of the viewport before the delete, so the viewport keeps no pointer to a
		// deleted device.
		viewport->RenderDevice = nullptr;
		delete Device;
		appAdvancedDisplayPending() = {};
		appShaderOptionsPending().Clear();
		MenusFixture::TearDown();
	}
	// Menus made anew, as a fresh program run makes them: the pending choices start empty.
	void OpenMenus(bool FirstOpen = false)
	{
		CloseMenus();
		appAdvancedDisplayPending() = {};
		// Follows the reset, which would clear it.
		appAdvancedDisplayPending().bFirstOpen = FirstOpen;
		appShaderOptionsPending().Clear();
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
		ASSERT_TRUE(Manager()->GetSettings()->bInitialised) << "every settings page finds its controls in the shipped package";
		Manager()->GetSettings()->LoadAll();
		// Mode switches made while loading do not count; a case sees its own from 0 on.
		Device->Resets = 0;
	}
	void CloseMenus()
	{
		if (Host && Host->Manager) Host->DestroyMenusManagers();
	}
	CDisplayAdvancedPage& Page() { return *Manager()->GetSettings()->AdvancedPage; }
	CShaderOptionsPage& Shader() { return *Page().ShaderPage; }
	std::vector<std::u16string> Rows(CDisplayAdvancedPage::EDropDown Which)
	{
		std::vector<std::u16string> Texts;
		tarsk::ListInstance* List = Page().DropDowns[Which].List;
		for (int16_t R = 0; R < List->GetRowCount(); ++R) Texts.push_back(List->GetRow(R)->text);
		return Texts;
	}
	// A box as the player's click leaves it: toggled, then its activation.
	static void Click(CMenuPage& On, tarsk::Element* Box)
	{
		// The box changes before the handler runs, because OnActivate is called directly and no
		// click has toggled it.
		appSetSettingsBoxChecked(Box, !appIsSettingsBoxChecked(Box));
		On.OnActivate(Box->AsInteractive());
	}
	// A missing control and one that takes no input both read as disabled.
	static bool Enabled(tarsk::Element* Control) { return Control && Control->AsInteractive() && Control->AsInteractive()->IsEnabled(); }

	UMenusAdvancedDevice* Device = nullptr;
	UClient* Client = nullptr;
	std::vector<INT> SavedClient;
	UEPCGameOptions* Options = nullptr;
	UObject* SavedOptions = nullptr;
};

} // namespace menustest
