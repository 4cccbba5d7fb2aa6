// The settings pages' package: the display, advanced display, shader, sound and keyboard pages with their
// common tabs, save and reset buttons, and the prompt shown while a key is bound.
#include "MenuPackageXml.h"

#include "engine/Level/PlayerInput.h"

#include <cstring>
#include <vector>

using namespace menuxml;

namespace
{
	// These names tie the pages to the row areas made in SharedAreas; a button or list gets its
	// size and look by naming one.
	const char* const GTabRow = "A_TabRow";
	const char* const GCellRow = "A_CellRow";
	const char* const GTitleRow = "A_TitleRow";
	const char* const GWideCellRow = "A_WideCellRow";
	const char* const GKnob = "A_SliderKnob";
	const char* const GTrack = "A_SliderTrack";
	const char* const GBox = "A_SettingsBox";

	// The keyboard's way through a settings page: the tabs side by side, below them the page's own
	// rows top to bottom, and under the last row the save, reset and back buttons side by side.
	struct FKeyWay
	{
		// Element names from top to bottom. The pointers are not owned and get copied into the
		// neighbours, so they should be string literals.
		std::vector<const char*> Rows;

		// The neighbours of the element; none for one off the way.
		FNeighbours Of(const char* Element) const
		{
			// Needed before Rows.front() and Rows.back(), which must not be called on an empty
			// vector. The shader page uses this case to leave its boxes without neighbours.
			if (Rows.empty()) return {};
			const char* const Tabs[] = {"B_Display", "B_Sounds", "B_Controls"};
			const char* const Foot[] = {"B_Save", "B_Reset", "B_Back"};
			for (const char* const* Line : {Tabs, Foot})
				for (int i = 0; i < 3; ++i)
					if (std::strcmp(Element, Line[i]) == 0)
						return FNeighbours{Line == Foot ? Rows.back() : nullptr, Line == Tabs ? Rows.front() : nullptr, i > 0 ? Line[i - 1] : nullptr,
						    i < 2 ? Line[i + 1] : nullptr};
			for (size_t i = 0; i < Rows.size(); ++i)
				if (std::strcmp(Element, Rows[i]) == 0) return FNeighbours{i ? Rows[i - 1] : Tabs[0], i + 1 < Rows.size() ? Rows[i + 1] : Foot[0]};
			return {};
		}
	};

	void SharedAreas(FPackageXml& X)
	{
		X.RowArea();
		// The widths fit the columns that use them. Tabs stand 200 apart, so 180 leaves a gap of
		// 20; a title list at 24 ends at 164, just before the name list at 166, and that one, 176
		// wide, ends at 342, before the list at 344.
		X.RowArea(GTabRow, 180);
		X.RowArea(GCellRow, 82);
		X.RowArea(GTitleRow, 140);
		X.RowArea(GWideCellRow, 176);
		X.Definition("Area", GKnob, [&] { X.Image("I_Knob", FRect{0, 12, 0, 24}, FColour{255, 220, 110, 255}, "M_Button"); });
		// The rectangles read left, right, top, bottom: the track is 220 wide and 8 high, set in
		// the middle of the 24 high knob.
		X.Definition("Area", GTrack, [&] { X.Image("I_Track", FRect{0, 220, 8, 16}, FColour{120, 130, 150, 255}); });
		X.CheckBoxArea(GBox, 24);
	}

	// The title, the tab label, the three tabs, and the save, reset and back buttons every settings page has.
	void SettingsFrame(FPackageXml& X, const char* Title, const char* Tab, const FKeyWay& Way)
	{
		X.Image("I_Backdrop", GFullScreen, GBackdrop);
		X.Text("L_Title", FRect{40, 600, 16, 56}, 40, "CENTER", Title);
		X.Text("A_PressButton", FRect{40, 600, 104, 126}, 20, "CENTER", Tab, FColour{255, 220, 110, 255});
		// The way is the page's own, so the same tab leads down to a different first row on each
		// page.
		X.Button("B_Display", 30, 64, "Display", GTabRow, Way.Of("B_Display"));
		X.Button("B_Sounds", 230, 64, "Sounds", GTabRow, Way.Of("B_Sounds"));
		X.Button("B_Controls", 430, 64, "Controls", GTabRow, Way.Of("B_Controls"));
		X.Image("I_Panel", FRect{20, 620, 130, 420}, GPanel);
		X.Button("B_Save", 30, 436, "Save", GTabRow, Way.Of("B_Save"));
		X.Button("B_Reset", 230, 436, "Reset", GTabRow, Way.Of("B_Reset"));
		X.Button("B_Back", 430, 436, "Back", GTabRow, Way.Of("B_Back"));
	}

	// A row of a name, a slider and its value.
	void SliderRow(FPackageXml& X, const FKeyWay& Way, int Y, const char* Label, const char* Slider, const char* Value, const char* Caption,
	    int Minimum = 0, int Maximum = 100)
	{
		// The columns follow the track: it starts at 290 and ends at 510, and the value begins at
		// 530. A row is 24 high, so Y = 144 reaches to 168.
		X.Text(Label, FRect{40, 280, Y, Y + 24}, 20, "LEFT", Caption);
		X.Slider(Slider, 290, Y, GKnob, GTrack, Minimum, Maximum, Way.Of(Slider));
		X.Text(Value, FRect{530, 600, Y, Y + 24}, 20, "RIGHT", "0");
	}

	// A row of a name, a check box and its value.
	void SwitchRow(FPackageXml& X, const FKeyWay& Way, int Y, const char* Label, const char* Box, const char* Value, const char* Caption)
	{
		X.Text(Label, FRect{40, 280, Y, Y + 24}, 20, "LEFT", Caption);
		X.CheckBox(Box, 290, Y, "", GBox, Way.Of(Box));
		// The value starts out empty here. The box is 24 wide from 290, so the text at 330 stays
		// clear of it.
		X.Text(Value, FRect{330, 600, Y, Y + 24}, 20, "LEFT", "");
	}

	void SoundPage(FPackageXml& X)
	{
		// The order has to match the heights of the rows below, or the up and down keys would jump
		// about the page.
		const FKeyWay Way{{"S_Voice", "S_Music", "S_Ambient", "S_SFX", "B_Voice", "B_OriginalVoices"}};
		X.Definition("Page", "P_SoundSettings", [&] {
			SettingsFrame(X, "SETTINGS", "SOUNDS", Way);
			SliderRow(X, Way, 144, "L_Voice", "S_Voice", "L_VoiceValue", "Voice sensitivity");
			SliderRow(X, Way, 184, "L_Music", "S_Music", "L_MusicValue", "Music");
			SliderRow(X, Way, 224, "L_Ambient", "S_Ambient", "L_AmbientValue", "Ambience");
			SliderRow(X, Way, 264, "L_SFX", "S_SFX", "L_SFXValue", "Effects");
			SwitchRow(X, Way, 314, "L_VoiceChatEnable", "B_Voice", "L_VoiceChatEnableValue", "Voice chat");
			SwitchRow(X, Way, 354, "L_OriginalVoices", "B_OriginalVoices", "L_OriginalVoicesValue", "Original voices");
		});
	}

	void DisplayPage(FPackageXml& X)
	{
		// B_Advanced comes first although it is defined last: at height 100 it lies between the
		// tabs and the panel, so the keys meet it before the sliders.
		const FKeyWay Way{{"B_Advanced", "S_brightness", "S_contrast", "B_Resolution"}};
		X.Definition("Page", "P_DisplaySettings", [&] {
			SettingsFrame(X, "SETTINGS", "DISPLAY", Way);
			SliderRow(X, Way, 144, "L_Brightness", "S_brightness", "L_BrightValue", "Brightness");
			SliderRow(X, Way, 184, "L_Contrast", "S_contrast", "L_ContrastValue", "Contrast");
			X.Text("L_Resolution", FRect{40, 280, 234, 258}, 20, "LEFT", "Resolution");
			X.Button("B_Resolution", 290, 230, "", GWideCellRow, Way.Of("B_Resolution"));
			// The drop-down over the page: a press outside its rows closes it.
			X.Button("B_EmptyCatchAllButton", 0, 0, "", "A_CatchAll");
			// The list names this slider as its scroll bar. List, slider and catch-all button get
			// no neighbours, so the arrow keys do not reach them from the rows. The list starts at
			// 290 and is 176 wide, which leaves the slider at 480 clear of it.
			X.Slider("Slider_resolution", 480, 270, GKnob, GTrack, 0, 10);
			X.List("Lst_Resolutions", 290, 268, 4, GWideCellRow, "Slider_resolution");
			X.Button("B_Advanced", 430, 100, "Advanced", GTabRow, Way.Of("B_Advanced"));
		});
	}

	// A row of a name and the button that opens its drop-down.
	void DropDownRow(FPackageXml& X, const FKeyWay& Way, int Y, const char* Label, const char* Button, const char* Caption)
	{
		// The caption sits 4 below the button's top edge, the same offset the resolution row has
		// with 234 and 230.
		X.Text(Label, FRect{40, 280, Y + 4, Y + 28}, 20, "LEFT", Caption);
		X.Button(Button, 290, Y, "", GWideCellRow, Way.Of(Button));
	}

	void AdvancedDisplayPage(FPackageXml& X)
	{
		// One entry describes both halves of a drop-down: the row with its button, and the list
		// with its slider. The two loops below read the same table, so a changed Y moves both
		// together.
		struct FDrop
		{
			const char* Label;
			const char* Button;
			const char* List;
			const char* Slider;
			const char* Caption;
			int Y;
		};
		const FDrop Drops[] = {{"L_Shader", "B_Shader", "Lst_Shader", "Slider_shader", "Shader", 136},
		    {"L_Antialiasing", "B_Antialiasing", "Lst_Antialiasing", "Slider_antialiasing", "Antialiasing", 164},
		    {"L_TextureFiltering", "B_TextureFiltering", "Lst_Filtering", "Slider_filtering", "Texture filtering", 192},
		    {"L_ShadowQuality", "B_ShadowResolution", "Lst_Shadow", "Slider_shadow", "Shadow quality", 220}};
		// Lists the shader options button first, then the four drop-downs and the five switches in
		// the order of their heights. A row added to the page needs its place here too.
		const FKeyWay Way{{"B_option_shader", "B_Shader", "B_Antialiasing", "B_TextureFiltering", "B_ShadowResolution", "B_Specular", "B_Trilinear",
		    "B_TextureHighRes", "B_ShadowMapping", "B_Vertical_sync"}};
		X.Definition("Page", "P_DisplayAdvanced", [&] {
			SettingsFrame(X, "SETTINGS", "ADVANCED", Way);
			// The rows are 28 apart, closer than on the other pages: four drop-downs and five
			// switches have to end above the panel's lower edge at 420. The last switch, at 366,
			// ends at 390.
			for (const FDrop& D : Drops) DropDownRow(X, Way, D.Y, D.Label, D.Button, D.Caption);
			SwitchRow(X, Way, 254, "L_Specular", "B_Specular", "L_SpecularValue", "Specular lighting");
			SwitchRow(X, Way, 282, "L_Trilinear", "B_Trilinear", "L_TrilinearValue", "Trilinear filtering");
			SwitchRow(X, Way, 310, "L_TexturesHighRes", "B_TextureHighRes", "L_TextureHighResValue", "High-resolution textures");
			SwitchRow(X, Way, 338, "L_ShadowMapping", "B_ShadowMapping", "L_ShadowMappingValue", "Shadow mapping");
			SwitchRow(X, Way, 366, "L_Vertical_sync", "B_Vertical_sync", "L_Vertical_sync_Value1", "Vertical sync");
			X.Button("B_option_shader", 430, 100, "Shader options", GTabRow, Way.Of("B_option_shader"));
			// The open drop-down lies over the rows below it; a press outside its rows closes it.
			X.Button("B_EmptyCatchAllButton", 0, 0, "", "A_CatchAll");
			for (const FDrop& D : Drops)
			{
				X.Slider(D.Slider, 470, D.Y + 28, GKnob, GTrack, 0, 10);
				// The list opens right under its own button. The shader button at 136 has its list
				// at 164, the height of the antialiasing button, so an open list covers the rows
				// that follow.
				X.List(D.List, 290, D.Y + 28, 5, GWideCellRow, D.Slider);
			}
		});
		// Does not use SettingsFrame: this page has no tabs and no save, reset or back button,
		// only Accept in the middle place of the foot row.
		X.Definition("Page", "P_ShaderAdvanced", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 16, 56}, 40, "CENTER", "SHADER OPTIONS");
			X.Image("I_Panel", FRect{20, 620, 130, 420}, GPanel);
			SwitchRow(X, FKeyWay{}, 150, "L_HDR_Rendering", "B_HDR_Rendering", "L_HDR_Rendering_Value", "HDR rendering");
			SwitchRow(X, FKeyWay{}, 190, "L_High_Q_Shadows", "B_High_Q_Shadows", "L_High_Q_Shadows_Value", "Soft shadows");
			SwitchRow(X, FKeyWay{}, 230, "L_Parallax_Mapping", "B_Parallax_Mapping", "L_Parallax_Mapping_Value", "Parallax mapping");
			SwitchRow(X, FKeyWay{}, 270, "L_Tone_Mapping", "B_Tone_Mapping", "L_Tone_Mapping_Value", "Tone mapping");
			SwitchRow(X, FKeyWay{}, 310, "L_High_Q_Skin", "B_High_Q_Skin", "L_High_Q_Skin_Value", "High-quality skin");
			X.Button("B_Accept", 230, 436, "Accept", GTabRow);
		});
	}

	void JoystickPage(FPackageXml& X)
	{
		const FKeyWay Way{{"B_UseJoystick", "B_CurrentJoystick"}};
		X.Definition("Page", "P_Controls_joystick", [&] {
			SettingsFrame(X, "SETTINGS", "JOYSTICK", Way);
			SwitchRow(X, Way, 140, "T_UseJoystick", "B_UseJoystick", "L_UseJoystickValue", "Use a joystick");
			X.Text("T_CurrentJoyTitle", FRect{40, 280, 176, 200}, 20, "LEFT", "Joystick");
			X.Button("B_CurrentJoystick", 290, 172, "", GWideCellRow, Way.Of("B_CurrentJoystick"));
			X.Slider("Slider_control", 600, 206, GKnob, GTrack, 0, 100);
			// The three lists name the same slider, start at the same height and show six rows
			// each, so one line across them reads as title, action and binding.
			X.List("Lst_ControlTitles", 24, 202, 6, GTitleRow, "Slider_control");
			X.List("Lst_JoyActionNames", 166, 202, 6, GWideCellRow, "Slider_control");
			X.List("Lst_JoystickBindings", 344, 202, 6, GWideCellRow, "Slider_control");
			// Over the controls while joysticks are off.
			X.Image("I_Black_disable", FRect{20, 620, 166, 420}, FColour{8, 10, 16, 170});
			X.Button("B_EmptyCatchAllButton", 0, 0, "", "A_CatchAll");
			// Has no slider of its own, unlike the lists above. It comes after the shade and the
			// catch-all button, so it lies over both.
			X.List("Lst_joysticks", 290, 200, 4, GWideCellRow);
		});
		// The prompt is a page of its own with no control on it: it only shows the text, and the
		// key press has to be handled by the code that opens it.
		X.Definition("Page", "P_Controls_Popup_Joy_Selection", [&] {
			X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 160});
			X.Image("I_Prompt", FRect{160, 480, 190, 290}, GPanel);
			X.Text("T_PressAKey", FRect{170, 470, 206, 230}, 20, "CENTER", "Press a button");
			X.Text("T_EscCancel", FRect{170, 470, 250, 274}, 20, "CENTER", "Escape cancels");
		});
	}

	void KeyboardPage(FPackageXml& X)
	{
		// The key cells lie between the joystick tab and the mouse rows; the keys up and down go through
		// a column's rows before they leave it, and every column leaves by the same ways.
		const FKeyWay Way{{"B_Joystick", "Lst_ControlItemA", "S_Sensitivity", "B_InvertMouse"}};
		X.Definition("Page", "P_Controls_keyboard", [&] {
			SettingsFrame(X, "SETTINGS", "CONTROLS", Way);
			// Six rows of keys leave the panel's foot to the mouse settings.
			X.Slider("Slider_control", 600, 140, GKnob, GTrack, 0, 100);
			// Six rows from 136 have to end before the sensitivity row at 352, which leaves 36 for
			// each row.
			X.List("Lst_ControlTitles", 24, 136, 6, GTitleRow, "Slider_control");
			X.List("Lst_ControlNames", 166, 136, 6, GWideCellRow, "Slider_control");
			X.List("Lst_ControlItemA", 344, 136, 6, GCellRow, Way.Of("Lst_ControlItemA"), "Slider_control");
			// Asks for the neighbours of Lst_ControlItemA on purpose. This column's own name is
			// not in the way, so asking with it would give none, and the keys could not leave the
			// column up to B_Joystick or down to S_Sensitivity.
			X.List("Lst_ControlItemB", 428, 136, 6, GCellRow, Way.Of("Lst_ControlItemA"), "Slider_control");
			X.List("Lst_ControlItemC", 512, 136, 6, GCellRow, Way.Of("Lst_ControlItemA"), "Slider_control");
			X.Button("B_Joystick", 430, 100, "Joystick", GTabRow, Way.Of("B_Joystick"));
			// Takes its range from the mouse limits instead of the usual 0 to 100, so the slider's
			// ends are the lowest and highest sensitivity.
			SliderRow(X, Way, 352, "L_SensitivityMouse", "S_Sensitivity", "L_SensitivityValue", "Mouse sensitivity", MOUSE_MinSensitivity,
			    MOUSE_MaxSensitivity);
			SwitchRow(X, Way, 388, "L_InvertMouse", "B_InvertMouse", "L_InvertMouseValue", "Invert mouse");
		});
		// Built like the joystick prompt, but under its own page name, so each settings page can
		// open the one with the right wording.
		X.Definition("Page", "P_Controls_Popup_Selection", [&] {
			X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 160});
			X.Image("I_Prompt", FRect{160, 480, 190, 290}, GPanel);
			X.Text("T_PressAKey", FRect{170, 470, 206, 230}, 20, "CENTER", "Press a key");
			X.Text("T_EscCancel", FRect{170, 470, 250, 274}, 20, "CENTER", "Escape cancels");
		});
	}
}

std::string appOptionsPackageXml()
{
	// COptionsManager::Init finds the package by this name, so the two have to change together.
	FPackageXml X("options_PC");
	return X.Finish([&] {
		// The shared areas and the catch-all area are written ahead of the pages that name them.
		SharedAreas(X);
		// Empty on purpose: the button made from it shows nothing and only takes the press outside
		// an open drop-down.
		X.Definition("Area", "A_CatchAll", [&] {});
		DisplayPage(X);
		SoundPage(X);
		KeyboardPage(X);
		AdvancedDisplayPage(X);
		JoystickPage(X);
	});
}
