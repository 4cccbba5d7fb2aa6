// The advanced display and shader options pages over a device whose abilities each
// case sets: the lists offer what the device can do, choices wait until the page is
// applied, the device is reset only for what it takes at a mode change, and the
// dependencies between HDR, antialiasing and shadow mapping hold.
#include "SettingsFixture.h"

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

// The abilities are static, so a case can set them before OpenMenus, without a device instance at
// hand.
IMPLEMENT_CLASS(UMenusAdvancedDevice)
UMenusAdvancedDevice::FAbilities UMenusAdvancedDevice::Can;

namespace menustest {
namespace {

class AdvancedDisplaySettingsTest : public SettingsFixture {};

using Drop = CDisplayAdvancedPage;

// Each case sets the device's abilities and compares whole lists, so a surplus row fails as well
// as a missing one. The filtering rows double up to the device's maximum: 16 gives None and four
// degrees, 4 gives None, 2x and 4x, and 1 leaves None alone. High shadows are missing only in the
// case whose memory figure is -1; a figure of 0 still offers them.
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
		// The abilities have to be set before this call, since the lists are checked as they stand
		// after opening.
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
	// The row number is not the level: with SM 1.1 and SM 3.0 in the list, row 1 has to give level
	// 3, not 2.
	Page().ChooseRow(Drop::DROP_Shader, 1);
	EXPECT_EQ(appAdvancedDisplayPending().ShaderLevel, 3);
	EXPECT_TRUE(Page().ShaderOptionsButton->IsVisible()) << "levels 2 and 3 offer the shader options";
}

// The stored values are all beyond what this device takes. Anisotropy, shader level and shadow
// quality fall back to fixed values rather than to the nearest possible one: 8x on a device
// limited to 4x becomes 1, not 4. Antialiasing is clamped instead. Each result is checked twice,
// on the device and in the client's options, because the corrected value must also replace the
// stored one.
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
	// Stored starts at 1, so a read that left it untouched would fail the next expectation.
	ASSERT_TRUE(GConfig->GetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseVSync"), Stored));
	EXPECT_FALSE(Stored);
	ASSERT_TRUE(GConfig->GetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseHWShadowMapping"), Stored));
	EXPECT_FALSE(Stored);
}

// Runs one change per case through choose, save and check. The client's options are not put back
// between cases, so the choices add up, and the values after the loop are the sum of all of them.
TEST_F(AdvancedDisplaySettingsTest, ChoicesWaitUntilAppliedAndOnlyModeChangeSettingsResetTheDevice)
{
	// Starts at level 1 so that row 1 of the shader list, level 2, is a real change.
	Client->ShaderModel = 1;
	const struct
	{
		const char* What;
		std::function<void(AdvancedDisplaySettingsTest&)> Change;
		// Whether saving this one change must reset the device.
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
		// The last two cases click on the shader options page, yet the display page must report
		// itself modified for them too.
		C.Change(*this);
		EXPECT_TRUE(Page().IsModified()) << C.What;
		EXPECT_EQ(Device->Level, LevelBefore) << C.What << ": nothing reaches the device before the page is applied";
		Manager()->GetSettings()->SaveAll();
		// Comparing with exactly 1 relies on the count starting from zero at each OpenMenus, and
		// it also catches a second reset for a single change.
		EXPECT_EQ(Device->Resets, C.Reset ? 1 : 0) << C.What;
		EXPECT_FALSE(Page().IsModified()) << C.What;
		// -1 stands for no choice waiting; saving has to clear what was pending.
		EXPECT_EQ(appAdvancedDisplayPending().ShaderLevel, -1) << C.What;
	}
	// Left by the cases above: shadow row 2 is quality 2 with a 2048 map, filtering row 2 is 4x,
	// and shader row 1 is level 2.
	EXPECT_EQ(Client->ShadowQuality, 2);
	EXPECT_EQ(Device->ShadowSize, 2048);
	EXPECT_EQ(Client->Anisotropy, 4);
	EXPECT_EQ(Client->ShaderModel, 2);
}

// Follows two dependencies across the two pages. HDR at level 2 disables the antialiasing list and
// sets its choice to 0; soft shadows at a high level disable shadow mapping if the device fails
// the combined test.
TEST_F(AdvancedDisplaySettingsTest, HDRAtAHighLevelTakesAntialiasingAwayAndShadowMappingFollowsTheDevice)
{
	// Level 1 without HDR is the state in which antialiasing can be chosen, so its loss later on
	// is due to the steps of this test.
	Client->ShaderModel = 1;
	Client->AntiAliasing = 1;
	Client->HDR = 0;
	OpenMenus();
	tarsk::Element* AAButton = Page().DropDowns[Drop::DROP_Antialiasing].Button;
	EXPECT_TRUE(Enabled(AAButton));
	EXPECT_EQ(Rows(Drop::DROP_Antialiasing).front(), u"None");
	// Level 2, then HDR on in the shader options, then back to this page.
	ASSERT_TRUE(Page().Show(true));
	// This choice is still pending when the shader options open, so they have to work from the
	// waiting level and not from the client's stored 1.
	Page().ChooseRow(Drop::DROP_Shader, 1);
	Shader().Show(true);
	ASSERT_TRUE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_HDR].Box)) << "level 2 with the device's HDR at level 2";
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	EXPECT_TRUE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box));
	// Accepting goes back to the display page, where the antialiasing list must already reflect
	// the HDR choice, although nothing has been saved.
	Shader().OnActivate(FindChild(Shader().Page, "B_Accept")->AsInteractive());
	ASSERT_EQ(Manager()->GetTopPage(), Page().Page);
	EXPECT_FALSE(Enabled(AAButton));
	EXPECT_EQ(Rows(Drop::DROP_Antialiasing).front(), u"Disabled");
	EXPECT_EQ(appAdvancedDisplayPending().AntiAliasing, 0) << "set back to row 0";

	// Soft shadows at a high level leave shadow mapping to the device's combined test.
	UMenusAdvancedDevice::Can.MappingSoft = false;
	Client->HQSoftShadows = 1;
	tarsk::Element* Mapping = Page().Switches[Drop::SWITCH_ShadowMapping].Box;
	// The box is checked first so that UpdateDependencies has something to take away.
	appSetSettingsBoxChecked(Mapping, true);
	Page().UpdateDependencies();
	EXPECT_FALSE(appIsSettingsBoxChecked(Mapping));
	EXPECT_FALSE(Enabled(Mapping));
	EXPECT_EQ(appAdvancedDisplayPending().ShadowMapping, 0) << "unchecked through its click";
	// MappingSoft is still false and soft shadows are still on here, so the level alone brings the
	// box back.
	Page().ChooseRow(Drop::DROP_Shader, 0);
	EXPECT_TRUE(Enabled(Mapping)) << "level 1 asks only the plain test";
}

// Calls Refresh and Apply on the shader page directly, with the level set by hand, to check that a
// choice whose control is disabled does not reach the device.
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
	// -1 is a value Apply would not write for a choice of 0 or 1, so finding it unchanged proves
	// that the device was not called.
	Device->HDR = -1;
	Shader().Apply();
	EXPECT_EQ(Device->HDR, -1);
	EXPECT_EQ(Client->HDR, 0);

	// Level 3: HDR checked then unchecked leaves tone mapping disabled, and its choice is skipped.
	Shader().ShaderLevel = 3;
	Shader().Refresh();
	// The order matters: HDR on enables tone mapping, the second click leaves a tone mapping
	// choice waiting, and HDR off disables the box while that choice still exists.
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box);
	Click(Shader(), Shader().Rows[CShaderOptionsPage::ROW_HDR].Box);
	EXPECT_FALSE(Enabled(Shader().Rows[CShaderOptionsPage::ROW_ToneMapping].Box));
	Device->Tone = -1;
	// Cleared by hand so that the flag seen below comes from this Apply alone.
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

// Starts from values that all differ from the defaults, so that each expectation at the end needs
// a real change.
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
	// Focus is set on the button directly, and Enter then takes the same path as a key from the
	// player.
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
	// Shader level, antialiasing and shadow quality each call for a reset, yet one save must do
	// with a single one.
	EXPECT_EQ(Device->Resets, 1);
}

} // namespace
} // namespace menustest
