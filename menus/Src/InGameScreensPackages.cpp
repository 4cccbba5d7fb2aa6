// The packages and pages of the in-game screens: the organiser's own package, the
// quick inventory's bar, the chat's lines and entry page and the optic cable's and
// the remote-view device's overlays of the HUD package.
#include "MenuPackageXml.h"

#include <string>

using namespace menuxml;

namespace
{
	const FColour GDevice{20, 30, 34, 255};
	const FColour GScreen{34, 52, 58, 255};
	const FColour GScreenText{170, 230, 210, 255};

	// The items the game's inventory holds, each with its icon in both packages.
	const char* const GItemIcons[] = {"icon_handgun", "icon_maingun", "icon_missionbox", "icon_grenade", "icon_medkit"};

	// An organiser page: the device's frame and screen, its title, and the way back.
	void DevicePage(FPackageXml& X, const char* PageName, const char* Title, bool bBackButtons, const std::function<void()>& Body)
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Device", GFullScreen, GDevice);
			X.Image("I_Screen", FRect{24, 616, 24, 424}, GScreen);
			X.Text("L_Title", FRect{40, 600, 32, 72}, 40, "CENTER", Title, GScreenText);
			Body();
			if (!bBackButtons) return;
			X.Button("B_BackToMain", 40, 436, "Organiser");
			X.Button("B_BackToGame", 360, 436, "Exit");
		});
	}

	// A page shown over another: a framed panel and its close button.
	void OverPage(FPackageXml& X, const char* PageName, const std::function<void()>& Body)
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Frame", FRect{60, 580, 80, 420}, FColour{12, 18, 20, 240});
			X.Image("I_Panel", FRect{68, 572, 88, 412}, GScreen);
			Body();
			X.Button("B_ClosePage", 200, 372, "Close");
		});
	}
}

std::string appOrganiserPackageXml()
{
	FPackageXml X("organiser_PC");
	// The goals' check boxes, and the dark and lit plates of the device.
	X.AddMaterial("checkbox_full", "Textures\\CheckFull.tga");
	X.AddMaterial("checkbox_cancel", "Textures\\CheckCancel.tga");
	X.AddMaterial("checkbox_empty", "Textures\\CheckEmpty.tga");
	for (const char* Material : {"green", "black"}) X.AddMaterial(Material, "Textures\\Panel.tga");
	for (const char* Icon : GItemIcons) X.AddMaterial(Icon, "Textures\\Button.tga");
	return X.Finish([&] {
		X.RowArea();
		X.RowArea("A_WideRow", 520);
		// A goal's row: its text and the check box of its state.
		X.RowArea("A_GoalRow", 520, {{"L_Caption", FRect{12, 480, 5, 27}}}, {{"I_CheckCompleted", FRect{490, 512, 5, 27}, GWhite, "checkbox_empty"}});
		X.RowArea("A_ArrowRow", 120);
		X.RowArea("A_DataRow", 560,
		    {{"L_Type", FRect{8, 120, 5, 27}}, {"L_Location", FRect{128, 280, 5, 27}}, {"L_From", FRect{288, 420, 5, 27}}, {"L_Name", FRect{428, 556, 5, 27}}});
		DevicePage(X, "P_Organiser", "ORGANISER", false, [&] {
			X.Image("I_Panel", FRect{180, 460, 110, 310}, GPanel);
			X.List("Lst_Main_Menu", 200, 120, 5);
			X.Button("B_BackToGame", 200, 436, "Exit");
		});
		DevicePage(X, "P_Goals", "GOALS", true, [&] {
			X.Button("B_ArrowPrev", 60, 84, "Previous", "A_ArrowRow");
			X.Text("L_GoalType", FRect{188, 452, 88, 112}, 20, "CENTER", "", GScreenText);
			X.Button("B_ArrowNext", 460, 84, "Next", "A_ArrowRow");
			X.List("Lst_Goals", 60, 130, 7, "A_GoalRow");
		});
		OverPage(X, "P_Goals_details", [&] { X.Text("L_GoalDetails", FRect{84, 556, 100, 360}, 20, "LEFT", "", GScreenText, X.TEXT_Wrap | X.TEXT_Clip); });
		DevicePage(X, "P_Notes", "NOTES", true, [&] { X.List("Lst_Notes", 60, 90, 8, "A_WideRow"); });
		DevicePage(X, "P_Datas", "DATA", true, [&] {
			X.Text("L_DatasType", FRect{48, 160, 84, 108}, 20, "LEFT", "", GScreenText);
			X.Text("L_DatasLocation", FRect{168, 320, 84, 108}, 20, "LEFT", "", GScreenText);
			X.Text("L_DatasFrom", FRect{328, 460, 84, 108}, 20, "LEFT", "", GScreenText);
			X.Text("L_DatasName", FRect{468, 600, 84, 108}, 20, "LEFT", "", GScreenText);
			X.List("Lst_Datas", 40, 116, 8, "A_DataRow");
		});
		OverPage(X, "P_Email", [&] { X.Text("T_datatext", FRect{84, 556, 100, 360}, 20, "LEFT", "", GScreenText, X.TEXT_Wrap | X.TEXT_Clip); });
		OverPage(X, "P_Image", [&] { X.Image("I_image", FRect{160, 480, 100, 340}, GWhite, "black"); });
		OverPage(X, "P_Sound", [&] { X.Text("L_Playing", FRect{84, 556, 200, 224}, 20, "CENTER", "", GScreenText); });
		DevicePage(X, "P_Map", "MAP", true, [&] {
			X.Text("L_Alarm", FRect{48, 300, 90, 114}, 20, "LEFT", "", GScreenText);
			X.Text("L_Alarm_triggered", FRect{48, 300, 120, 144}, 20, "LEFT", "", GScreenText);
			X.Text("L_Alarm_triggered_nbr", FRect{300, 360, 120, 144}, 20, "RIGHT", "", GScreenText);
			X.CheckBox("B_View1", 380, 90, "1");
			X.CheckBox("B_View2", 380, 130, "2");
			X.CheckBox("B_View3", 380, 170, "3");
		});
		DevicePage(X, "P_Equipment", "EQUIPMENT", true, [&] {
			X.List("Lst_Slots", 40, 84, 9);
			X.Image("I_icon", FRect{300, 364, 88, 152}, GWhite, "black");
			X.Text("L_item", FRect{380, 600, 100, 124}, 20, "LEFT", "", GScreenText);
			X.Text("L_ammo", FRect{380, 600, 128, 152}, 20, "LEFT", "", GScreenText);
			X.Text("L_infos", FRect{300, 600, 168, 412}, 20, "LEFT", "", GScreenText, X.TEXT_Wrap | X.TEXT_Clip);
		});
	});
}

void appAddQuickInventoryMaterials(FPackageXml& X)
{
	X.AddMaterial("QI_share_icon", "Textures\\Panel.tga");
	for (const char* Icon : GItemIcons) X.AddMaterial(Icon, "Textures\\Button.tga");
}

void appWriteQuickInventoryPage(FPackageXml& X)
{
	// Every slot has its own look, so that each shows its own item.
	const int ItemsLeft = 124, Width = 56, ItemsTop = 292, AmmoTop = 244;
	for (int i = 1; i <= 7 + 5; ++i)
	{
		const std::string Area = "A_QuickSlot" + std::to_string(i);
		X.RowArea(Area.c_str(), Width - 4, {{"L_Caption", FRect{0, 0, 0, 0}}},
		    {{"I_ItemImage", FRect{4, Width - 8, 4, 28}, GWhite, "M_Button"}, {"I_share", FRect{Width - 16, Width - 6, 2, 12}, GWhite, "M_Panel"}});
	}
	X.Definition("Area", "A_RifleMark", [&] { X.Image("I_RifleMark", FRect{ItemsLeft, ItemsLeft + 7 * Width, AmmoTop - 6, AmmoTop - 2}, FColour{250, 210, 90, 255}); });
	X.Definition("Page", "P_QuickInventory_pc", [&] {
		X.Image("I_QuickBack", FRect{ItemsLeft - 8, ItemsLeft + 7 * Width + 4, 196, 332}, FColour{16, 20, 30, 210});
		X.Text("L_SelectedItemName", FRect{ItemsLeft, ItemsLeft + 7 * Width - 80, 204, 228}, 20, "LEFT", "");
		X.Text("L_SelectedItemAmmo", FRect{ItemsLeft + 7 * Width - 80, ItemsLeft + 7 * Width - 4, 204, 228}, 20, "RIGHT", "");
		X.AreaInstance("A_Rifle_Selected", "A_RifleMark", 0, 0);
		// Slot one is on the right: the next slot lies to the left of the one before.
		for (int i = 0; i < 7; ++i)
			X.Button(("B_SlotItem0" + std::to_string(i + 1)).c_str(), ItemsLeft + (6 - i) * Width, ItemsTop, "", ("A_QuickSlot" + std::to_string(i + 1)).c_str());
		for (int j = 0; j < 5; ++j)
			X.Button(("B_SlotAmmo0" + std::to_string(j + 1)).c_str(), ItemsLeft + (6 - j) * Width, AmmoTop, "", ("A_QuickSlot" + std::to_string(8 + j)).c_str());
	});
}

void appWriteOrientationRuler(FPackageXml& X)
{
	// Under the screens' own ruler strips: the heading's name slides along them as the view turns.
	X.Definition("Area", "A_Ruler", [&] {
		X.Image("I_ruler", FRect{220, 420, 61, 63}, FColour{170, 230, 210, 160});
		X.Text("direction", FRect{300, 340, 42, 62}, 16, "CENTER", "", FColour{200, 240, 220, 255});
	});
}

void appWriteGoggles(FPackageXml& X)
{
	// What the frame's timeline shows is the package's; here a tint over the view, and the darker back the organiser asks for.
	X.Definition("Area", "A_GogglesBack", [&] { X.Image("I_GogglesBack", FRect{0, 640, 0, 480}, FColour{0, 0, 0, 150}); });
	X.Definition("Area", "A_Goggles", [&] {
		X.AreaInstance("AInst_GogglesBack", "A_GogglesBack", 0, 0);
		X.Image("I_GogglesTint", FRect{0, 640, 0, 480}, FColour{40, 160, 60, 60});
	});
}

void appWriteChatDisplay(FPackageXml& X) { X.AreaInstance("A_Chat", "A_ChatLines", 0, 0); }

void appWriteChatPage(FPackageXml& X)
{
	const FColour Chat{150, 210, 250, 255};
	// Six lines of the two players' chat above the partner's box.
	X.RowArea("A_ChatEntry", 400, {{"L_Caption", FRect{8, 392, 5, 27}}});
	X.Definition("Area", "A_ChatLines", [&] { X.Text("L_Chat", FRect{20, 400, 236, 380}, 20, "LEFT", "", Chat, X.TEXT_Wrap | X.TEXT_Clip); });
	X.Definition("Page", "P_ChatIngame", [&] {
		X.Image("I_ChatBack", FRect{16, 424, 196, 232}, FColour{16, 20, 30, 220});
		X.Button("L_Chat", 20, 198, "", "A_ChatEntry");
	});
}

std::string appComputerPackageXml(const std::string& Name)
{
	FPackageXml X(Name);
	// The read and unread marks of a file, the mark of a hacked one and the noise over a camera's picture.
	for (const char* Material : {"checkbox_full", "checkbox_empty", "icon_file_hacking", "black"}) X.AddMaterial(Material, "Textures\\Panel.tga");
	return X.Finish([&] {
		X.RowArea();
		X.RowArea("A_FileRow", 520, {{"T_file", FRect{64, 340, 5, 27}}, {"T_type", FRect{348, 512, 5, 27}}},
		    {{"I_icon_read", FRect{6, 26, 6, 26}, GWhite, "checkbox_empty"}, {"I_icon", FRect{34, 54, 6, 26}, GWhite, "icon_file_hacking"}});
		X.Definition("Area", "A_Noise", [&] {
			X.Image("I_noise", FRect{84, 556, 100, 360}, FColour{90, 100, 104, 230}, "black");
			X.Text("L_infos", FRect{84, 556, 216, 244}, 24, "CENTER", "", GScreenText);
		});
		X.Definition("Page", "P_Computer", [&] {
			X.Image("I_Device", GFullScreen, GDevice);
			X.Image("I_Screen", FRect{24, 616, 24, 424}, GScreen);
			X.Text("Files02", FRect{40, 600, 32, 72}, 40, "CENTER", "FILES", GScreenText);
			X.Text("Files_names", FRect{124, 400, 84, 108}, 20, "LEFT", "", GScreenText);
			X.Text("Files_type", FRect{408, 600, 84, 108}, 20, "LEFT", "", GScreenText);
			X.Button("B_securityaccess", 60, 380, "Security access");
			X.List("Lst_files", 60, 116, 8, "A_FileRow");
			X.Button("B_Exit", 360, 436, "Exit");
		});
		OverPage(X, "P_Email", [&] { X.Text("T_datatext", FRect{84, 556, 100, 360}, 20, "LEFT", "", GScreenText, X.TEXT_Wrap | X.TEXT_Clip); });
		OverPage(X, "P_Image", [&] { X.Image("I_image", FRect{160, 480, 100, 340}, GWhite, "black"); });
		OverPage(X, "P_Sound", [&] { X.Text("L_Playing", FRect{84, 556, 200, 224}, 20, "CENTER", "", GScreenText); });
		X.Definition("Page", "P_CamControl", [&] {
			X.Text("L_recording", FRect{40, 200, 24, 48}, 20, "LEFT", "REC", FColour{240, 60, 50, 255});
			X.Image("red", FRect{16, 32, 28, 44}, FColour{240, 60, 50, 255});
			X.AreaInstance("A_noise", "A_Noise", 0, 0);
			X.Button("B_Close", 200, 436, "Close");
		});
	});
}

std::string appTrainingPackageXml()
{
	FPackageXml X("training_PC");
	return X.Finish([&] {
		X.RowArea("A_TrainingRow", 480, {{"L_MSG", FRect{8, 472, 4, 124}}});
		X.Definition("Page", "P_MsgBox_Training", [&] {
			X.Image("I_Frame", FRect{72, 568, 120, 360}, FColour{12, 18, 20, 230});
			X.Text("L_Title", FRect{80, 560, 128, 152}, 24, "CENTER", "TRAINING", GScreenText);
			X.List("Lst_text", 80, 160, 1, "A_TrainingRow");
			X.Image("I_Button", FRect{200, 220, 330, 350}, GScreenText);
			X.Text("L_Continue", FRect{228, 560, 328, 352}, 20, "LEFT", "", GScreenText);
			X.Text("L_Waiting", FRect{80, 560, 328, 352}, 20, "CENTER", "", GScreenText);
		});
	});
}

void appWriteOpticCablePage(FPackageXml& X)
{
	X.Definition("Page", "P_opticcable", [&] {
		// The cable's round view, darkened at its edge.
		X.Image("I_CableEdge", FRect{0, 640, 0, 40}, FColour{0, 0, 0, 200});
		X.Image("I_CableEdgeLow", FRect{0, 640, 440, 480}, FColour{0, 0, 0, 200});
		X.Image("ruler", FRect{220, 420, 48, 60}, FColour{170, 230, 210, 120});
		X.AreaInstance("A_noise", "A_Noise", 0, 0);
		X.AreaInstance("panel", "A_KeyHintsLeft", 16, 300);
		X.AreaInstance("panel_right", "A_KeyHintsRight", 400, 300);
	});
}

void appWriteCameraPage(FPackageXml& X)
{
	const FColour Help{200, 230, 220, 255};
	X.Definition("Area", "A_CameraFrame", [&] { X.Text("distance", FRect{520, 620, 40, 60}, 20, "RIGHT", "", FColour{150, 240, 170, 255}); });
	// The camera's help: what each of its keys does.
	X.Definition("Area", "A_CameraInfos", [&] {
		for (int i = 1; i <= 4; ++i)
		{
			const int Top = 340 + (i - 1) * 24;
			X.Text(("L_Actions0" + std::to_string(i)).c_str(), FRect{24, 200, Top, Top + 20}, 20, "LEFT", "", Help);
			X.Text(("L_Values0" + std::to_string(i)).c_str(), FRect{204, 320, Top, Top + 20}, 20, "LEFT", "", Help);
		}
	});
	X.Definition("Page", "P_Camera", [&] {
		// The camera's lens darkens the view's corners.
		X.Image("I_CameraEdge", FRect{0, 640, 0, 32}, FColour{0, 0, 0, 180});
		X.Image("I_CameraEdgeLow", FRect{0, 640, 448, 480}, FColour{0, 0, 0, 180});
		X.AreaInstance("frame", "A_CameraFrame", 0, 0);
		X.Image("ruler", FRect{220, 420, 48, 60}, FColour{170, 230, 210, 120});
		// Its help is its own: the shared key-hint panels would show another screen's keys.
		X.AreaInstance("A_Infos", "A_CameraInfos", 0, 0);
		X.AreaInstance("A_noise", "A_Noise", 0, 0);
	});
}

void appAddRVDMaterials(FPackageXml& X)
{
	for (const char* Icon : {"LW_icon_designation", "LW_icon_explosion", "LW_icon_electrostatic", "LW_icon_remoteaccess", "LW_icon_hacking"})
		X.AddMaterial(Icon, "Textures\\Button.tga");
	// The buttons of the device's key hints beyond those the HUD pictures anyway.
	for (const char* Button : {"Button_AL_clic", "Button_AR_clic", "Button_DL", "Button_DR", "Button_DU"}) X.AddMaterial(Button, "Textures\\Button.tga");
}

void appWriteRVDPage(FPackageXml& X)
{
	const FColour Sight{120, 240, 160, 230};
	// The sight: four marks about the centre of the view.
	X.Definition("Area", "A_RVDSight", [&] {
		X.Image("I_MireLeft", FRect{290, 310, 239, 241}, Sight);
		X.Image("I_MireRight", FRect{330, 350, 239, 241}, Sight);
		X.Image("I_MireTop", FRect{319, 321, 210, 230}, Sight);
		X.Image("I_MireBottom", FRect{319, 321, 250, 270}, Sight);
	});
	X.Definition("Area", "A_designation_meter", [&] {
		X.Image("fond_meter", FRect{220, 420, 194, 202}, FColour{30, 50, 40, 220});
		X.Image("meter", FRect{220, 420, 194, 202}, FColour{240, 190, 70, 255});
	});
	X.Definition("Page", "P_RVD", [&] {
		// The device's screen darkens the view at its top and bottom.
		X.Image("I_RVDEdge", FRect{0, 640, 0, 36}, FColour{0, 16, 8, 210});
		X.Image("I_RVDEdgeLow", FRect{0, 640, 444, 480}, FColour{0, 16, 8, 210});
		X.AreaInstance("A_Mire", "A_RVDSight", 0, 0);
		X.AreaInstance("A_Meter", "A_designation_meter", 0, 0);
		X.Text("L_Scan", FRect{220, 420, 166, 186}, 20, "CENTER", "", Sight);
		X.Image("ruler", FRect{220, 420, 48, 60}, FColour{170, 230, 210, 120});
		X.Image("I_Icon_1", FRect{560, 584, 120, 144}, FColour{250, 210, 90, 255});
		X.Image("I_Icon_2", FRect{560, 584, 152, 176}, FColour{250, 210, 90, 255});
		X.Image("I_Icon_3", FRect{560, 584, 184, 208}, FColour{250, 210, 90, 255});
		X.AreaInstance("panel", "A_KeyHintsLeft", 16, 300);
		X.AreaInstance("panel_right", "A_KeyHintsRight", 400, 300);
	});
}

void appWriteSniperPage(FPackageXml& X)
{
	const FColour Scope{150, 240, 170, 255};
	// The sniper sight: long hairs with a gap about the centre of the view.
	X.Definition("Area", "A_SniperSight", [&] {
		X.Image("I_HairLeft", FRect{160, 300, 239, 241}, Scope);
		X.Image("I_HairRight", FRect{340, 480, 239, 241}, Scope);
		X.Image("I_HairTop", FRect{319, 321, 100, 220}, Scope);
		X.Image("I_HairBottom", FRect{319, 321, 260, 380}, Scope);
	});
	X.Definition("Area", "A_SniperCenter", [&] {
		X.AreaInstance("target", "A_SniperSight", 0, 0);
		X.AreaInstance("A_reticules", "A_reticule_none", 0, 0);
		X.Text("zoom", FRect{360, 460, 196, 216}, 20, "LEFT", "", Scope);
		X.Text("distance", FRect{360, 440, 264, 284}, 20, "LEFT", "", Scope);
		X.Text("L_M", FRect{442, 480, 264, 284}, 20, "LEFT", "", Scope);
	});
	// The breath meter: ten bars from the bottom up.
	X.Definition("Area", "A_BreathMeter", [&] {
		for (int i = 0; i < 10; ++i)
		{
			const int Bottom = 400 - i * 14;
			X.Image(("I_breathmeter_bar" + std::to_string(i)).c_str(), FRect{100, 124, Bottom - 10, Bottom}, Scope);
		}
	});
	X.Definition("Page", "P_Sniper", [&] {
		// The scope's tube hides all but its round view.
		X.Image("I_ScopeTop", FRect{0, 640, 0, 60}, FColour{0, 0, 0, 255});
		X.Image("I_ScopeBottom", FRect{0, 640, 420, 480}, FColour{0, 0, 0, 255});
		X.Image("I_ScopeLeft", FRect{0, 140, 60, 420}, FColour{0, 0, 0, 235});
		X.Image("I_ScopeRight", FRect{500, 640, 60, 420}, FColour{0, 0, 0, 235});
		X.AreaInstance("A_center", "A_SniperCenter", 0, 0);
		X.AreaInstance("breathmeter", "A_BreathMeter", 0, 0);
		X.Image("ruler", FRect{220, 420, 40, 52}, FColour{170, 230, 210, 120});
	});
}
