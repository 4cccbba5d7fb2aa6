// The advanced display and shader options pages over a device whose abilities each
// case sets: the lists offer what the device can do, choices wait until the page is
// applied, the device is reset only for what it takes at a mode change, and the
// dependencies between HDR, antialiasing and shadow mapping hold.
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
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

#include <functional>
#include <string>
#include <vector>

// A device with the abilities a case gives it, keeping what it was told.
class UMenusAdvancedDevice : public UMenusModesDevice
{
	DECLARE_CLASS(UMenusAdvancedDevice, UMenusModesDevice, 0, MenusTest)
	struct FAbilities
	{
		bool Level2 = true, Level3 = true, HDR = true, HDRAt2 = true, Soft = true, Mapping = true, MappingSoft = true;
		INT MaxAnisotropy = 16, VideoMemory = 256;
		std::vector<const TCHAR*> Antialiasing = {TEXT("NONE"), TEXT("LOW"), TEXT("HIGH")};
	};
	static FAbilities Can;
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
		Resets += X > 0 && Y > 0;
		return 1;
	}
};
IMPLEMENT_CLASS(UMenusAdvancedDevice)
UMenusAdvancedDevice::FAbilities UMenusAdvancedDevice::Can;

namespace menustest {
namespace {

class AdvancedDisplaySettingsTest : public MenusFixture {
public:
	void SetUp() override
	{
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
		SavedClient = {Client->Specular, Client->Trilinear, Client->AntiAliasing, Client->Anisotropy, Client->ShaderModel, Client->ShadowQuality,
		    Client->HiResTextures, Client->HDR, Client->HQSoftShadows, Client->ParallaxMapping, Client->ToneMapping};
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
	}
	void TearDown() override
	{
		CloseMenus();
		delete Host;
		Host = nullptr;
		INT* Fields[] = {&Client->Specular, &Client->Trilinear, &Client->AntiAliasing, &Client->Anisotropy, &Client->ShaderModel, &Client->ShadowQuality,
		    &Client->HiResTextures, &Client->HDR, &Client->HQSoftShadows, &Client->ParallaxMapping, &Client->ToneMapping};
		for (size_t i = 0; i < SavedClient.size(); ++i) *Fields[i] = SavedClient[i];
		GGameOptions = SavedOptions;
		delete Options;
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
		appAdvancedDisplayPending().bFirstOpen = FirstOpen;
		appShaderOptionsPending().Clear();
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
		ASSERT_TRUE(Manager()->GetSettings()->bInitialised) << "every settings page finds its controls in the shipped package";
		Manager()->GetSettings()->LoadAll();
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
		appSetSettingsBoxChecked(Box, !appIsSettingsBoxChecked(Box));
		On.OnActivate(Box->AsInteractive());
	}
	static bool Enabled(tarsk::Element* Control) { return Control && Control->AsInteractive() && Control->AsInteractive()->IsEnabled(); }

	UMenusAdvancedDevice* Device = nullptr;
	UClient* Client = nullptr;
	std::vector<INT> SavedClient;
	UEPCGameOptions* Options = nullptr;
	UObject* SavedOptions = nullptr;
};

using Drop = CDisplayAdvancedPage;

TEST_F(AdvancedDisplaySettingsTest, TheListsOfferWhatTheDeviceCanDo)
{
	const struct
	{
		const char* What;
		bool Level2, Level3;
		INT MaxAnisotropy, VideoMemory;
		std::vector<std::u16string> Shader, Filtering, Shadow;
	} Cases[] = {
	    {"everything", true, true, 16, 256, {u"SM 1.1", u"SM 2.0", u"SM 3.0"}, {u"None", u"2x anisotropic", u"4x anisotropic", u"8x anisotropic", u"16x anisotropic"},
	        {u"Low", u"Medium", u"High"}},
	    {"level 3 without level 2", false, true, 4, 0, {u"SM 1.1", u"SM 3.0"}, {u"None", u"2x anisotropic", u"4x anisotropic"}, {u"Low", u"Medium", u"High"}},
	    {"level 1 only, no video memory figure", false, false, 1, -1, {u"SM 1.1"}, {u"None"}, {u"Low", u"Medium"}},
	};
	for (const auto& C : Cases)
	{
		UMenusAdvancedDevice::Can.Level2 = C.Level2;
		UMenusAdvancedDevice::Can.Level3 = C.Level3;
		UMenusAdvancedDevice::Can.MaxAnisotropy = C.MaxAnisotropy;
		UMenusAdvancedDevice::Can.VideoMemory = C.VideoMemory;
		OpenMenus();
		EXPECT_EQ(Rows(Drop::DROP_Shader), C.Shader) << C.What;
		EXPECT_EQ(Rows(Drop::DROP_Filtering), C.Filtering) << C.What;
		EXPECT_EQ(Rows(Drop::DROP_Shadow), C.Shadow) << C.What;
		EXPECT_EQ(Enabled(Page().DropDowns[Drop::DROP_Shader].Button), C.Shader.size() > 1) << C.What << ": one row opens nothing";
	}
	// Without level 2, the second row chooses level 3.
	UMenusAdvancedDevice::Can = {};
	UMenusAdvancedDevice::Can.Level2 = false;
	OpenMenus();
	Page().ChooseRow(Drop::DROP_Shader, 1);
	EXPECT_EQ(appAdvancedDisplayPending().ShaderLevel, 3);
	EXPECT_TRUE(Page().ShaderOptionsButton->IsVisible()) << "levels 2 and 3 offer the shader options";
}

TEST_F(AdvancedDisplaySettingsTest, StoredOptionsTheDeviceCannotTakeFallBackAndAreWrittenBack)
{
	UMenusAdvancedDevice::Can.MaxAnisotropy = 4;
	UMenusAdvancedDevice::Can.Level3 = false;
	UMenusAdvancedDevice::Can.VideoMemory = -1;
	Client->Anisotropy = 8;
	Client->ShaderModel = 3;
	Client->ShadowQuality = 2;
	Client->AntiAliasing = 9;
	OpenMenus(true);
	EXPECT_EQ(Device->Degree, 1);
	EXPECT_EQ(Client->Anisotropy, 1);
	EXPECT_EQ(Device->Level, 1);
	EXPECT_EQ(Client->ShaderModel, 1);
	EXPECT_EQ(Device->ShadowSize, 1024);
	EXPECT_EQ(Client->ShadowQuality, 1);
	EXPECT_EQ(Device->Mode, 2) << "clamped to the last of three modes";
	EXPECT_EQ(Client->AntiAliasing, 2);
	EXPECT_FALSE(appAdvancedDisplayPending().bFirstOpen);
	// The device's own two switches are kept in its section for the next run.
	UBOOL Stored = 1;
	ASSERT_TRUE(GConfig->GetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseVSync"), Stored));
	EXPECT_FALSE(Stored);
	ASSERT_TRUE(GConfig->GetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseHWShadowMapping"), Stored));
	EXPECT_FALSE(Stored);
}

TEST_F(AdvancedDisplaySettingsTest, ChoicesWaitUntilAppliedAndOnlyModeChangeSettingsResetTheDevice)
{
	Client->ShaderModel = 1;
	const struct
	{
		const char* What;
		std::function<void(AdvancedDisplaySettingsTest&)> Change;
		bool Reset;
	} Cases[] = {
	    {"trilinear", [](auto& T) { Click(T.Page(), T.Page().Switches[Drop::SWITCH_Trilinear].Box); }, false},
	    {"specular", [](auto& T) { Click(T.Page(), T.Page().Switches[Drop::SWITCH_Specular].Box); }, false},
	    {"texture filtering", [](auto& T) { T.Page().ChooseRow(Drop::DROP_Filtering, 2); }, false},
	    {"shader level", [](auto& T) { T.Page().ChooseRow(Drop::DROP_Shader, 1); }, true},
	    {"antialiasing", [](auto& T) { T.Page().ChooseRow(Drop::DROP_Antialiasing, 1); }, true},
	    {"shadow quality", [](auto& T) { T.Page().ChooseRow(Drop::DROP_Shadow, 2); }, true},
	    {"high-resolution textures", [](auto& T) { Click(T.Page(), T.Page().Switches[Drop::SWITCH_HiRes].Box); }, true},
	    {"shadow mapping", [](auto& T) { Click(T.Page(), T.Page().Switches[Drop::SWITCH_ShadowMapping].Box); }, true},
	    {"vertical sync", [](auto& T) { Click(T.Page(), T.Page().Switches[Drop::SWITCH_VSync].Box); }, true},
	    {"parallax mapping", [](auto& T) { Click(T.Shader(), T.Shader().Rows[CShaderOptionsPage::ROW_Parallax].Box); }, false},
	    {"soft shadows", [](auto& T) { Click(T.Shader(), T.Shader().Rows[CShaderOptionsPage::ROW_SoftShadows].Box); }, true},
	};
	for (const auto& C : Cases)
	{
		OpenMenus();
		const INT LevelBefore = Device->Level;
		C.Change(*this);
		EXPECT_TRUE(Page().IsModified()) << C.What;
		EXPECT_EQ(Device->Level, LevelBefore) << C.What << ": nothing reaches the device before the page is applied";
		Manager()->GetSettings()->SaveAll();
		EXPECT_EQ(Device->Resets, C.Reset ? 1 : 0) << C.What;
		EXPECT_FALSE(Page().IsModified()) << C.What;
		EXPECT_EQ(appAdvancedDisplayPending().ShaderLevel, -1) << C.What;
	}
	EXPECT_EQ(Client->ShadowQuality, 2);
	EXPECT_EQ(Device->ShadowSize, 2048);
	EXPECT_EQ(Client->Anisotropy, 4);
	EXPECT_EQ(Client->ShaderModel, 2);
}

TEST_F(AdvancedDisplaySettingsTest, HDRAtAHighLevelTakesAntialiasingAwayAndShadowMappingFollowsTheDevice)
{
	Client->ShaderModel = 1;
	Client->AntiAliasing = 1;
	Client->HDR = 0;
	OpenMenus();
	tarsk::Element* AAButton = Page().DropDowns[Drop::DROP_Antialiasing].Button;
	EXPECT_TRUE(Enabled(AAButton));
	EXPECT_EQ(Rows(Drop::DROP_Antialiasing).front(), u"None");
	// Level 2, then HDR on in the shader options, then back to this page.
	ASSERT_TRUE(Page().Show(true));
	Page().ChooseRow(Drop::DROP_Shader, 1);
	Shader().Show(true);
	ASSERT_TRUE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_HDR].Box)) << "level 2 with the device's HDR at level 2";
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	EXPECT_TRUE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box));
	Shader().OnActivate(FindChild(Shader().Page, "B_Accept")->AsInteractive());
	ASSERT_EQ(Manager()->GetTopPage(), Page().Page);
	EXPECT_FALSE(Enabled(AAButton));
	EXPECT_EQ(Rows(Drop::DROP_Antialiasing).front(), u"Disabled");
	EXPECT_EQ(appAdvancedDisplayPending().AntiAliasing, 0) << "set back to row 0";

	// Soft shadows at a high level leave shadow mapping to the device's combined test.
	UMenusAdvancedDevice::Can.MappingSoft = false;
	Client->HQSoftShadows = 1;
	tarsk::Element* Mapping = Page().Switches[Drop::SWITCH_ShadowMapping].Box;
	appSetSettingsBoxChecked(Mapping, true);
	Page().UpdateDependencies();
	EXPECT_FALSE(appIsSettingsBoxChecked(Mapping));
	EXPECT_FALSE(Enabled(Mapping));
	EXPECT_EQ(appAdvancedDisplayPending().ShadowMapping, 0) << "unchecked through its click";
	Page().ChooseRow(Drop::DROP_Shader, 0);
	EXPECT_TRUE(Enabled(Mapping)) << "level 1 asks only the plain test";
}

TEST_F(AdvancedDisplaySettingsTest, TheShaderOptionsApplyOnlyWhatTheLevelAndHDRAllow)
{
	Client->HDR = 0;
	Client->ToneMapping = 0;
	OpenMenus();
	// Level 1: neither HDR nor tone mapping can be used, and a waiting HDR choice is dropped.
	Shader().ShaderLevel = 1;
	Shader().Refresh();
	EXPECT_FALSE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_HDR].Box));
	EXPECT_FALSE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box));
	appShaderOptionsPending().HDR = 1;
	Device->HDR = -1;
	Shader().Apply();
	EXPECT_EQ(Device->HDR, -1);
	EXPECT_EQ(Client->HDR, 0);

	// Level 3: HDR checked then unchecked leaves tone mapping disabled, and its choice is skipped.
	Shader().ShaderLevel = 3;
	Shader().Refresh();
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box);
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	EXPECT_FALSE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box));
	Device->Tone = -1;
	Shader().bDeviceReset = false;
	Shader().Apply();
	EXPECT_EQ(Device->Tone, -1) << "tone mapping waits on a checked HDR";
	EXPECT_EQ(Device->HDR, 0);
	EXPECT_TRUE(Shader().bDeviceReset) << "HDR reaches the device at a reset";
	// Parallax alone asks for no reset.
	Shader().bDeviceReset = false;
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_Parallax].Box);
	Shader().Apply();
	EXPECT_FALSE(Shader().bDeviceReset);
}

TEST_F(AdvancedDisplaySettingsTest, ResetThenSaveGivesLevelOneNoAntialiasingNoAnisotropyAndMediumShadows)
{
	Client->ShaderModel = 3;
	Client->AntiAliasing = 2;
	Client->Anisotropy = 8;
	Client->ShadowQuality = 2;
	OpenMenus();
	// From the display page's button, with the keys, as a player reaches it.
	Manager()->ShowSettings(true);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_DisplaySettings"));
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Advanced")->AsInteractive());
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_DisplayAdvanced"));
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Reset")->AsInteractive());
	Press(13);
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Save")->AsInteractive());
	Press(13);
	EXPECT_EQ(Client->ShaderModel, 1);
	EXPECT_EQ(Client->AntiAliasing, 0);
	EXPECT_EQ(Client->Anisotropy, 1);
	EXPECT_EQ(Client->ShadowQuality, 1);
	EXPECT_EQ(Device->Level, 1);
	EXPECT_EQ(Device->ShadowSize, 1024);
	EXPECT_EQ(Device->Resets, 1);
}

} // namespace
} // namespace menustest
