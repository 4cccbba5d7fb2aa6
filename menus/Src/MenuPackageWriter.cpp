#include "menus/MenuPackageWriter.h"

#include "MenuPackageXml.h"

#include "ui/Names.h"
#include "ui/PixmapFontBuilder.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace menuxml;

namespace
{
	// A page with the menus' backdrop, its title and one list of rows.
	void MenuPage(FPackageXml& X, const char* PageName, const char* ListName, int Rows, const char* Title, const std::function<void()>& More = {})
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", Title);
			X.Image("I_Panel", FRect{180, 460, 120, 120 + Rows * 36 + 20}, GPanel);
			X.List(ListName, 200, 130, Rows);
			if (More) More();
			X.AreaInstance("A_OverArea", "A_HelpLine", 0, 0);
		});
	}

	// The help line over a page's back and exit buttons, drawn from its top-left corner up.
	void HelpLineArea(FPackageXml& X)
	{
		X.Definition("Area", "A_HelpLine", [&] {
			X.Image("I_HelpPlate", FRect{0, 220, -28, 0}, FColour{30, 36, 52, 235});
			X.Text("L_OverText", FRect{8, 212, -26, -2}, 20, "LEFT", "");
		});
	}

	std::string MainPackage()
	{
		FPackageXml X("main_PC");
		return X.Finish([&] {
			X.RowArea();
			HelpLineArea(X);
			MenuPage(X, "P_MenuGameType", "Lst_menu", 5, "GLASSHOLLOW", [&] {
				X.Text("L_Version", FRect{520, 630, 450, 474}, 20, "RIGHT", "");
				X.Button("B_Back", 40, 420, "Back");
			});
			MenuPage(X, "P_MenuSolo", "Lst_menu", 7, "SINGLE PLAYER", [&] {
				X.Text("L_ProfileName", FRect{40, 300, 400, 424}, 20, "LEFT", "Profile:");
				X.Text("L_ProfileValue", FRect{300, 600, 400, 424}, 20, "LEFT", "");
				X.Button("B_Back", 40, 440, "Back");
			});
			MenuPage(X, "P_Profiles", "Lst_Profiles", 6, "PROFILES", [&] {
				X.Button("B_Select", 40, 360, "Select");
				X.Button("B_Create", 360, 360, "Create");
				X.Button("B_Delete", 40, 400, "Delete");
				X.Button("B_Rename", 360, 400, "Rename");
				X.Button("B_Back", 40, 440, "Back");
			});
			X.Definition("Page", "P_CreateProfile", [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "NEW PROFILE");
				X.Text("L_Instruction", FRect{40, 600, 130, 154}, 20, "CENTER", "");
				X.Button("E_Input", 200, 180, "");
				X.Button("B_Create", 200, 240, "Create");
				X.Button("B_Back", 40, 440, "Back");
			});
			MenuPage(X, "P_Extras", "Lst_Menu", 3, "EXTRAS", [&] { X.Button("B_Back", 40, 440, "Back"); });
			X.RowArea("A_SongRow", 520, {{"L_MapName", FRect{10, 250, 5, 27}}, {"L_SongName", FRect{260, 510, 5, 27}}});
			X.Definition("Page", "P_MusicsList", [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "");
				X.Text("L_UnlockedTitle", FRect{60, 580, 100, 124}, 20, "LEFT", "");
				X.List("Lst_Songs", 60, 130, 8, "A_SongRow");
				X.Button("B_Play", 360, 440, "Play");
				X.Button("B_Back", 40, 440, "Back");
			});
			X.Definition("Page", "P_MusicsBio", [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "");
				X.Text("L_Infos", FRect{60, 580, 110, 420}, 16, "LEFT", "", GTitleColour, X.TEXT_Wrap | X.TEXT_Clip);
				X.Button("B_Back", 40, 440, "Back");
			});
			X.Definition("Page", "P_Movies", [&] {
				X.Image("I_Backdrop", GFullScreen, FColour{0, 0, 0, 255});
				X.Text("L_Title", FRect{40, 600, 16, 56}, 40, "CENTER", "");
				X.Button("B_Back", 40, 440, "Back");
				X.Button("B_Exit", 360, 440, "Exit");
			});
		});
	}

	// The save and load pages' common parts: the map picture's frame and the selected save's details.
	void SaveLoadAreas(FPackageXml& X)
	{
		X.RowArea("A_SaveRow", 380, {{"L_Text", FRect{12, 220, 5, 27}}, {"L_Date", FRect{226, 372, 5, 27}}});
		X.Definition("Area", "A_map_frame", [&] { X.Image("I_Maps", FRect{420, 600, 110, 230}, FColour{70, 84, 110, 255}); });
		const FRect Label{420, 600, 0, 24};
		X.Definition("Area", "A_SaveInfo_single", [&] {
			X.Text("L_Map", FRect{Label.Left, Label.Right, 244, 268}, 20, "LEFT", "Mission");
			X.Text("L_MapValue", FRect{Label.Left, Label.Right, 270, 294}, 20, "LEFT", "");
			X.Text("L_Difficulty", FRect{Label.Left, Label.Right, 304, 328}, 20, "LEFT", "Difficulty");
			X.Text("L_DifficultyValue", FRect{Label.Left, Label.Right, 330, 354}, 20, "LEFT", "");
		});
		X.Definition("Area", "A_SaveInfo_level", [&] {
			X.Text("L_Rating", FRect{Label.Left, Label.Right, 244, 268}, 20, "LEFT", "Rating");
			X.Text("L_RatingValue", FRect{Label.Left, Label.Right, 270, 294}, 20, "LEFT", "");
			X.Text("L_TimePlayedValue", FRect{Label.Left, Label.Right, 304, 328}, 20, "LEFT", "");
		});
	}

	// A save or load page: the title, the saves with their dates, the picture and details, and its buttons.
	void SaveLoadPage(FPackageXml& X, const char* PageName, bool Saving)
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", Saving ? "SAVE GAME" : "LOAD GAME");
			if (Saving)
			{
				X.Text("L_Name", FRect{40, 380, 76, 100}, 20, "LEFT", "Name");
				X.Button("E_SaveName", 40, 102, "");
			}
			X.Text("L_Date_time", FRect{266, 420, 142, 166}, 20, "LEFT", "Date");
			X.Image("I_Panel", FRect{30, 410, 166, 390}, GPanel);
			X.List("Lst_Saves", 30, 172, 6, "A_SaveRow");
			X.AreaInstance("A_map", "A_map_frame", 0, 0);
			X.AreaInstance("AInst_SaveInfo", "A_SaveInfo_single", 0, 0);
			if (!Saving) X.Button("B_Load", 380, 400, "Load");
			if (!Saving) X.Button("B_LoadMission", 380, 440, "Missions");
			X.Button("B_Create", 40, 400, "Create");
			X.Button("B_Delete", 40, 440, "Delete");
			X.Button("B_Back", Saving ? 380 : 210, Saving ? 440 : 440, "Back");
		});
	}

	std::string SaveLoadPackage()
	{
		FPackageXml X("Save_Load_PC");
		return X.Finish([&] {
			X.RowArea();
			HelpLineArea(X);
			SaveLoadAreas(X);
			MenuPage(X, "P_Difficulty", "Lst_Difficulty", 3, "NEW GAME", [&] {
				X.Button("B_Select", 200, 300, "Select");
				X.Button("B_Back", 40, 440, "Back");
			});
			MenuPage(X, "P_TrainingVideoMain", "Lst_Video", 6, "TRAINING VIDEOS", [&] {
				X.Text("L_Infos", FRect{40, 600, 380, 424}, 20, "CENTER", "", GTitleColour, X.TEXT_Wrap);
				X.Button("B_Back", 40, 440, "Back");
			});
			X.Definition("Page", "P_TrainingVideo", [&] {
				X.Image("I_Backdrop", GFullScreen, FColour{0, 0, 0, 255});
				X.Text("L_Title", FRect{40, 600, 16, 56}, 40, "CENTER", "");
				X.Button("B_Back", 40, 440, "Back");
			});
			SaveLoadPage(X, "P_MenuSaveGame", true);
			SaveLoadPage(X, "P_MenuLoadGame", false);
			X.Definition("Page", "P_MenuLoadLevel", [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "LOAD GAME");
				X.Text("L_Level", FRect{40, 380, 142, 166}, 20, "LEFT", "Missions");
				X.Image("I_Panel", FRect{30, 290, 166, 390}, GPanel);
				X.List("Lst_Maps", 40, 172, 6);
				X.AreaInstance("A_map", "A_map_frame", 0, 0);
				X.AreaInstance("AInst_SaveInfo", "A_SaveInfo_level", 0, 0);
				X.Button("B_Load", 380, 400, "Load");
				X.Button("B_Back", 380, 440, "Back");
			});
		});
	}

	// The line a chat text is typed into and the knob and track of the chat's scroll bar, once in each package with a chat.
	void ChatAreas(FPackageXml& X)
	{
		X.RowArea("A_ChatLine", 300, {{"L_Caption", FRect{8, 292, 5, 27}}});
		X.Definition("Area", "A_ChatKnob", [&] { X.Image("I_Knob", FRect{0, 8, 0, 16}, FColour{255, 220, 110, 255}, "M_Button"); });
		X.Definition("Area", "A_ChatTrack", [&] { X.Image("I_Track", FRect{2, 6, 0, 112}, FColour{120, 130, 150, 255}); });
	}

	// The two players' chat: the kept lines with their scroll bar down their right, the line typed, and its send button.
	void ChatPanel(FPackageXml& X, const FRect& Box, const FNeighbours& LineKeys = {}, const FNeighbours& SendKeys = {})
	{
		X.Text("L_ChatBox", Box, 16, "LEFT", "", GTitleColour, X.TEXT_Wrap | X.TEXT_Clip);
		X.Slider("Slider_chat", Box.Right + 4, Box.Top, "A_ChatKnob", "A_ChatTrack", 0, 100, {}, true);
		X.Button("L_Chat", Box.Left, Box.Bottom + 6, "", "A_ChatLine", LineKeys);
		X.Button("B_Send", Box.Left + 320, Box.Bottom + 6, "Send", GRowArea, SendKeys);
	}

	// A page of a session's options as rows of a name and a value, with the button that applies them.
	void SessionOptionsPage(FPackageXml& X, const char* PageName, const char* Title, const char* Button, const char* Label)
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", Title);
			X.Image("I_Panel", FRect{110, 530, 110, 300}, GPanel);
			// Tab goes round the rows, the page's button and Back; the arrows step between them.
			X.List("Lst_RoomOptions", 120, 120, 4, "A_OptionRow", {.Right = Button});
			X.Button(Button, 240, 380, Label, GRowArea, {.Up = "Lst_RoomOptions", .Down = "B_Back", .Left = "Lst_RoomOptions", .Right = "B_Back"});
			X.Button("B_Back", 40, 440, "Back", GRowArea, {.Up = Button, .Right = "Lst_RoomOptions"});
		});
	}

	// The lobby both players of a session meet in: the local network's, and the online room.
	void SessionLobbyPage(FPackageXml& X, const char* PageName)
	{
		X.Definition("Page", PageName, [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "LOBBY");
			X.Image("I_Panel", FRect{30, 350, 90, 190}, GPanel);
			// Tab goes round the players, ready or launch, the host's change of the session, the chat and Back; the arrows step between them.
			X.List("Lst_Players", 40, 100, 2, "A_PlayerRow", {.Left = "B_Back", .Right = "B_ReadyLaunch"});
			X.Text("L_SessionName_Val", FRect{370, 620, 100, 124}, 20, "LEFT", "");
			X.Text("L_SessionMap_Val", FRect{370, 620, 130, 154}, 20, "LEFT", "");
			X.Text("L_SessionDifficulty_Val", FRect{370, 620, 160, 184}, 20, "LEFT", "");
			ChatPanel(X, FRect{40, 600, 200, 334}, {.Left = "B_Manage", .Right = "B_Send"}, {.Left = "L_Chat", .Right = "B_Back"});
			X.Button("B_ReadyLaunch", 440, 380, "Ready", GRowArea, {.Left = "Lst_Players", .Right = "B_Manage"});
			X.Button("B_Manage", 240, 380, "Modify", GRowArea, {.Left = "B_ReadyLaunch", .Right = "L_Chat"});
			X.Button("B_Back", 40, 440, "Back", GRowArea, {.Left = "B_Send", .Right = "Lst_Players"});
			if (std::string(PageName) == "P_RoomOnline") X.Button("B_Kick", 40, 380, "Kick");
		});
	}

	// The online service's pages: the log-in, the lobby list, the online
	// menu, the lobby's matches, the match creation, the room and the
	// password of a protected match.
	void OnlinePages(FPackageXml& X)
	{
		// The three account pages are tabs of one screen: a row of fields, each under its caption.
		// The log-in and creation tabs have the two boxes of the remembered accounts under their fields.
		auto AccountPage = [&](const char* PageName, const char* Title, const std::vector<std::pair<const char*, const char*>>& Fields,
		                       const char* Button, const char* Label, bool bBoxes = false, const std::function<void()>& More = {}) {
			X.Definition("Page", PageName, [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", Title);
				X.Button("B_LoginTab", 40, 80, "Log in");
				X.Button("B_CreateAccountTab", 240, 80, "Create account");
				X.Button("B_ManageAccountTab", 440, 80, "Manage account");
				int Top = 140;
				for (const auto& [Caption, Field] : Fields)
				{
					X.Text(Caption, FRect{60, 230, Top, Top + 24}, 20, "LEFT", "");
					X.Button(Field, 240, Top, "");
					Top += 44;
				}
				for (const char* Box : {"Check01", "Check02"})
				{
					if (!bBoxes) break;
					X.CheckBox(Box, 240, Top, "");
					Top += 40;
				}
				X.Button(Button, 240, Top + 10, Label);
				X.Button("B_Back", 40, 440, "Back");
				if (More) More();
			});
		};
		AccountPage("P_Login", "LOG IN", {{"L_Login", "L_LoginEnter"}, {"L_Password", "L_PasswordEnter"}}, "B_Login", "Log in", true, [&] {
			X.Image("I_PanelLastLogin", FRect{480, 630, 134, 318}, GPanel);
			X.List("Lst_LastLogin", 485, 140, 4, "A_AccountRow");
			X.Button("B_Remove", 485, 330, "Remove", "A_AccountRow");
		});
		AccountPage("P_CreateAccount", "CREATE AN ACCOUNT",
		    {{"L_Login", "L_LoginEnter"}, {"L_Password", "L_PasswordEnter"}, {"L_PasswordConfirm", "L_PasswordConfirmEnter"}}, "B_Create", "Create", true);
		AccountPage("P_ManageAccount", "MANAGE YOUR ACCOUNT",
		    {{"L_Login", "L_UserNameEnter"}, {"L_Password", "L_CurrentPasswordEnter"}, {"L_NewPassword", "L_NewPasswordEnter"},
		        {"L_NewPasswordConfirm", "L_ConfirmPasswordEnter"}},
		    "B_Modify", "Change");
		X.Definition("Page", "P_OnlineTermsOfUse", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "TERMS OF USE");
			X.Text("L_Terms_Of_Use", FRect{40, 600, 80, 400}, 16, "LEFT", "");
			X.Button("B_Accept", 240, 410, "Accept");
			X.Button("B_Cancel", 440, 410, "Cancel");
		});
		X.Definition("Page", "P_MenuLobbyList", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "LOBBIES");
			X.Image("I_Panel", FRect{110, 530, 80, 270}, GPanel);
			X.List("Lst_Lobby", 120, 90, 5, "A_OptionRow");
			X.Text("L_MOTD", FRect{60, 580, 280, 370}, 16, "LEFT", "");
			X.Button("B_Join", 440, 380, "Join");
			X.Button("B_Back", 40, 440, "Back");
		});
		MenuPage(X, "P_MenuOnline", "Lst_menu", 4, "ONLINE", [&] { X.Button("B_Back", 40, 440, "Back"); });
		X.Definition("Page", "P_FriendsManagement", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "FRIENDS");
			const struct { const char* Header; const char* List; int Left; } Columns[] = {
			    {"L_Players", "Lst_ListPlayers", 10}, {"L_Friends", "Lst_ListFriends", 220}, {"L_Black", "Lst_ListBlack", 430}};
			for (const auto& C : Columns)
			{
				X.Text(C.Header, FRect{C.Left, C.Left + 200, 80, 104}, 20, "LEFT", "");
				X.Image((std::string("I_Panel") + C.List).c_str(), FRect{C.Left, C.Left + 200, 110, 330}, GPanel);
				X.List(C.List, C.Left, 120, 5, "A_PlayerRow");
			}
			X.Button("B_MoveToFriends", 10, 340, "Add friend");
			X.Button("B_MoveToBlack", 10, 380, "Ignore");
			X.Button("B_RemoveFromFriends", 220, 340, "Remove");
			X.Button("B_RemoveFromBlack", 430, 340, "Remove");
			X.Button("B_Back", 40, 440, "Back");
		});
		X.Definition("Page", "P_LobbyOnline", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "MATCHES");
			X.Image("I_Panel", FRect{180, 460, 80, 330}, GPanel);
			X.List("Lst_Server", 190, 90, 6, "A_ServerRow");
			X.Text("L_PageIndex", FRect{40, 600, 340, 364}, 20, "CENTER", "1 / 1");
			X.Button("B_Backward", 40, 340, "Previous");
			X.Button("B_Foward", 440, 340, "Next");
			X.Button("B_Join", 40, 380, "Join");
			X.Button("B_Refresh", 240, 380, "Refresh");
			X.Button("B_Create", 440, 380, "Create");
			X.Button("B_Back", 40, 440, "Back");
			// The lobby's players or the player's friends, chosen by the drop-down over them.
			X.Image("I_PanelPersons", FRect{470, 630, 110, 330}, GPanel);
			X.List("Lst_ListItem", 480, 120, 6, "A_AccountRow");
			X.Button("B_Player", 480, 80, "Players", "A_AccountRow");
			X.Button("B_EmptyCatchAllButton", 0, 0, "", "A_CatchAll");
			X.List("Lst_players", 480, 110, 2, "A_AccountRow");
			// A quick match's search, while it runs.
			X.Text("A_Searching", FRect{40, 600, 56, 78}, 16, "CENTER", "");
			X.Button("B_CancelSearch", 40, 290, "Cancel");
			// The lobby channel's chat.
			X.AreaInstance("A_ChatDisplay", "A_LobbyChatLines", 0, 0);
			X.Button("L_Chat", 10, 200, "", "A_LobbyChatLine");
			X.Button("B_Send", 10, 234, "Send", "A_LobbyChatLine");
			X.Slider("Slider_chat", 174, 84, "A_ChatKnob", "A_ChatTrack", 0, 100, {}, true);
		});
		SessionOptionsPage(X, "P_OnlineCreate", "CREATE", "B_LoadGame", "Create");
		SessionOptionsPage(X, "P_OnlineQuickMatchFilter", "QUICK MATCH", "B_Search", "Search");
		SessionLobbyPage(X, "P_RoomOnline");
		X.Definition("Page", "P_PrivateMessage", [&] {
			X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 200});
			X.Image("I_Panel", FRect{100, 540, 120, 360}, GPanel);
			X.Text("L_Title", FRect{120, 520, 130, 170}, 20, "CENTER", "");
			X.Text("L_Msg", FRect{120, 520, 180, 290}, 16, "LEFT", "");
			X.Button("L_MsgEntry", 120, 180, "");
			X.Button("B_Reply", 120, 310, "Reply");
			X.Button("B_AddFriend", 240, 310, "Add friend");
			X.Button("B_Ignore", 360, 310, "Ignore");
			X.Button("B_Return", 480, 310, "Return");
		});
		X.Definition("Page", "P_EnterServerPassword", [&] {
			X.Image("I_Backdrop", GFullScreen, GBackdrop);
			X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "PASSWORD");
			X.Text("L_Instruction", FRect{40, 600, 130, 154}, 20, "CENTER", "");
			X.Button("E_Input", 200, 180, "");
			X.Button("B_Join", 200, 240, "Join");
			X.Button("B_Cancel", 200, 280, "Cancel");
		});
	}

	// The co-operative menus: the co-operative main menu, the local-network
	// menu, its room list and creation page, and the lobby both players meet in.
	std::string OnlinePackage()
	{
		FPackageXml X("online_PC");
		// A match's lock and the three marks of how far its host is.
		for (const char* Icon : {"icon_key", "ping_good", "ping_medium", "ping_bad"}) X.AddMaterial(Icon, "Textures\\Button.tga");
		return X.Finish([&] {
			X.RowArea();
			X.RowArea("A_ServerRow", 260, {{"L_Name", FRect{24, 110, 5, 27}}, {"L_GameMode", FRect{112, 170, 5, 27}}, {"L_Map", FRect{172, 236, 5, 27}}},
			    {{"I_Key", FRect{4, 20, 8, 24}, GWhite, "icon_key"}, {"I_ping", FRect{240, 256, 8, 24}, GWhite, "ping_good"}});
			HelpLineArea(X);
			X.RowArea("A_OptionRow", 400, {{"L_OptionName", FRect{12, 200, 5, 27}}, {"L_OptionValue", FRect{206, 392, 5, 27}}});
			X.RowArea("A_PlayerRow", 300, {{"L_PlayerName", FRect{12, 292, 5, 27}}});
			X.RowArea("A_AccountRow", 140);
			X.RowArea("A_LobbyChatLine", 162, {{"L_Caption", FRect{6, 156, 3, 21}}});
			X.Definition("Area", "A_LobbyChatLines", [&] { X.Text("L_Chat", FRect{10, 172, 84, 196}, 14, "LEFT", "", GTitleColour, X.TEXT_Wrap | X.TEXT_Clip); });
			X.Definition("Area", "A_CatchAll", [&] {});
			ChatAreas(X);
			MenuPage(X, "P_OfflineOnline", "Lst_menu", 4, "CO-OPERATIVE", [&] {
				X.Text("L_ProfileName", FRect{40, 300, 400, 424}, 20, "LEFT", "Profile:");
				X.Text("L_ProfileValue", FRect{300, 600, 400, 424}, 20, "LEFT", "");
				X.Button("B_Back", 40, 440, "Back");
			});
			MenuPage(X, "P_MenuCoop", "Lst_menu", 2, "LOCAL NETWORK", [&] { X.Button("B_Back", 40, 440, "Back"); });
			X.Definition("Page", "P_MenuRoomListLan", [&] {
				X.Image("I_Backdrop", GFullScreen, GBackdrop);
				X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "SESSIONS");
				X.Image("I_Panel", FRect{180, 460, 110, 330}, GPanel);
				X.List("Lst_Server", 200, 120, 5);
				X.Text("L_Status", FRect{40, 600, 340, 364}, 20, "CENTER", "");
				X.Button("B_Join", 40, 380, "Join");
				X.Button("B_Refresh", 240, 380, "Refresh");
				X.Button("B_Create", 440, 380, "Create");
				X.Button("B_Back", 40, 440, "Back");
			});
			SessionOptionsPage(X, "P_MenuRoomCreateLan", "CREATE", "B_LoadGame", "Create");
			SessionLobbyPage(X, "P_LobbyLan");
			SessionOptionsPage(X, "P_ManageGame", "MANAGE", "B_Accept", "Accept");
			OnlinePages(X);
			appWriteLoadOutPages(X, true);
		});
	}

	std::string PausePackage()
	{
		FPackageXml X("pause_PC");
		return X.Finish([&] {
			X.RowArea();
			// The pause rows are wider than the front end's: "Quit to the main menu" fits.
			X.RowArea("A_PauseRow", 320);
			X.Definition("Page", "P_Pause", [&] {
				X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 200});
				X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "PAUSE");
				X.Image("I_Panel", FRect{150, 490, 120, 370}, GPanel);
				X.List("Lst_menu", 160, 130, 6, "A_PauseRow");
				X.Button("B_Back", 40, 440, "Back");
			});
			ChatAreas(X);
			// The co-operative pages: the rows on the left, the players' ready flags and their chat on the right.
			X.Definition("Page", "P_PauseOnline", [&] {
				X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 200});
				X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "PAUSE");
				X.Text("L_Infos", FRect{40, 600, 70, 94}, 20, "CENTER", "");
				X.Image("I_Panel", FRect{20, 300, 100, 290}, GPanel);
				X.List("Lst_menu", 30, 110, 5, "A_PauseRow");
				X.CheckBox("B_LocalReady", 330, 110, "");
				X.CheckBox("B_RemoteReady", 330, 150, "");
				X.Button("B_ResumeGame", 330, 200, "Resume");
				ChatPanel(X, FRect{30, 610, 300, 410});
			});
			X.Definition("Page", "P_GameOverOnline", [&] {
				X.Image("I_Shade", GFullScreen, FColour{16, 6, 6, 210});
				X.Text("L_Title", FRect{40, 600, 24, 68}, 40, "CENTER", "GAME OVER");
				X.Image("I_Panel", FRect{150, 490, 100, 230}, GPanel);
				X.List("Lst_menu", 160, 110, 3, "A_PauseRow");
				ChatPanel(X, FRect{30, 610, 300, 410});
			});
			X.Definition("Page", "P_MenuGameOver", [&] {
				X.Image("I_Shade", GFullScreen, FColour{16, 6, 6, 210});
				X.Text("L_Title", FRect{40, 600, 40, 84}, 40, "CENTER", "GAME OVER");
				X.Image("I_Panel", FRect{150, 490, 120, 300}, GPanel);
				X.List("Lst_menu", 160, 130, 4, "A_PauseRow");
			});
		});
	}

	// A reticle: the centre mark, four borders at rest and the help line beneath.
	struct FMark { const char* Name; FRect Rect; };
	void ReticleArea(FPackageXml& X, const char* AreaName, const std::vector<FMark>& Marks)
	{
		const FColour Mark{240, 240, 240, 255};
		X.Definition("Area", AreaName, [&] {
			for (const FMark& M : Marks) X.Image(M.Name, M.Rect, Mark);
			X.Text("L_Help", FRect{220, 420, 290, 312}, 20, "CENTER", "");
		});
	}

	// The mission's HUD over the whole screen, or over one half of a split window.
	std::string HudPackage(const std::string& Name = "hud_PC", int HalfOrigin = -1)
	{
		FPackageXml X = HalfOrigin < 0 ? FPackageXml(Name) : FPackageXml(Name, HalfOrigin);
		// Lit bars are solid, dark ones only framed.
		X.AddMaterial("green", "Textures\\Panel.tga");
		X.AddMaterial("green_alpha", "Textures\\Panel.tga");
		X.AddMaterial("black_alpha", "Textures\\Button.tga");
		X.AddMaterial("hud_select_interact", "Textures\\Panel.tga");
		// The controller's buttons the key hints picture.
		for (const char* Button : {"Button_A", "Button_B", "Button_X", "Button_AL", "Button_LT", "Button_RT"}) X.AddMaterial(Button, "Textures\\Button.tga");
		// The co-operative action icon's four pictures.
		for (const char* Icon : {"A_coopaction_actif", "A_coopaction_stop", "A_coopinteraction_actif", "A_coopinteraction_stop"}) X.AddMaterial(Icon, "Textures\\Button.tga");
		appAddQuickInventoryMaterials(X);
		appAddRVDMaterials(X);
		return X.Finish([&] {
			// The key hints: a button's picture and its text, a row a pair; the first pair comes again last.
			for (const char* Side : {"A_KeyHintsLeft", "A_KeyHintsRight"})
				X.Definition("Area", Side, [&] {
					for (int n = 0; n < 6; ++n)
					{
						const int Top = n * 22;
						X.Image((std::to_string(n) + "_Image").c_str(), FRect{0, 18, Top + 1, Top + 19}, GWhite, "Button_A");
						X.Text((std::to_string(n) + "_Text").c_str(), FRect{24, 224, Top, Top + 20}, 20, "LEFT", "");
					}
				});
			// The weapon box above the sound meter: the names, the clip and reserve,
			// above them the second counts, beside them the hand gun's charge bar.
			X.Definition("Area", "A_WeaponName", [&] {
				X.Text("T_primaryfire", FRect{436, 620, 360, 380}, 20, "RIGHT", "");
				X.Text("T_secondaryfire", FRect{436, 620, 382, 402}, 20, "RIGHT", "");
			});
			X.Definition("Area", "A_1stWeaponAmmo", [&] { X.Text("T_primaryfire_ammo", FRect{530, 620, 408, 430}, 20, "RIGHT", ""); });
			X.Definition("Area", "A_2ndWeaponAmmo", [&] {
				X.Text("T_secondaryfire_ammo", FRect{436, 620, 384, 406}, 20, "LEFT", "");
				X.Image("I_bar_fond", FRect{436, 536, 416, 422}, FColour{40, 48, 64, 255});
				X.Image("I_bar", FRect{436, 536, 416, 422}, FColour{120, 190, 240, 255});
			});
			// The frame: the map's name, the stealth bar with its indicator, the alarms, the weapon box.
			X.Definition("Area", "A_HUD_Frame", [&] {
				X.Text("L_Map", FRect{16, 320, 8, 32}, 20, "LEFT", "");
				X.Image("stealthbar", FRect{20, 220, 456, 464}, FColour{40, 48, 64, 255});
				X.Image("indicator_stealth", FRect{20, 24, 450, 470}, FColour{250, 250, 250, 255});
				X.Text("L_Alarms", FRect{520, 630, 8, 32}, 20, "RIGHT", "");
				X.AreaInstance("AInst_WeaponName", "A_WeaponName", 0, 0);
				X.AreaInstance("AInst_1stWeaponAmmo", "A_1stWeaponAmmo", 0, 0);
				X.AreaInstance("AInst_2ndWeaponAmmo", "A_2ndWeaponAmmo", 0, 0);
			});
			// The radio: the line being spoken, typed out under the map's name.
			X.Definition("Area", "A_Radio", [&] { X.Text("L_Text", FRect{16, 624, 40, 88}, 20, "LEFT", "", FColour{170, 220, 250, 255}, X.TEXT_Wrap | X.TEXT_Clip); });
			X.Definition("Area", "A_Timer_Frame", [&] { X.Text("L_Timer", FRect{280, 360, 8, 32}, 20, "CENTER", ""); });
			X.Definition("Area", "A_Life", [&] {
				X.Image("fond_life", FRect{20, 220, 432, 444}, FColour{60, 20, 20, 255});
				X.Image("meter_life", FRect{20, 220, 432, 444}, FColour{200, 40, 40, 255});
			});
			X.Definition("Area", "A_SoundMeter", [&] {
				for (int i = 1; i <= 23; ++i)
				{
					const std::string Bar = "meter_sound_backequaliser_" + std::to_string(i);
					X.Image(Bar.c_str(), FRect{436 + (i - 1) * 8, 442 + (i - 1) * 8, 440, 468}, FColour{90, 220, 90, 255}, "black_alpha");
				}
			});
			// The reticle slot shows nothing until a reticle puts its area there.
			X.Definition("Area", "A_reticule_none", [&] {});
			ReticleArea(X, "A_reticule_gh-2k", {{"reticule_mire", {318, 322, 238, 242}}, {"reticule_border01", {300, 306, 220, 226}},
				{"reticule_border02", {334, 340, 220, 226}}, {"reticule_border03", {334, 340, 254, 260}}, {"reticule_border04", {300, 306, 254, 260}}});
			ReticleArea(X, "A_reticule_hg", {{"reticule_mire", {318, 322, 238, 242}}, {"reticule_border01", {298, 304, 237, 243}},
				{"reticule_border02", {336, 342, 237, 243}}, {"reticule_border03", {317, 323, 256, 262}}, {"reticule_border04", {317, 323, 218, 224}}});
			ReticleArea(X, "A_reticule_grenades", {{"reticule_mire", {314, 326, 238, 242}}});
			// The throw move's marks: two brackets about the partner's place.
			ReticleArea(X, "A_reticule_Tomoenage", {{"reticule_mire", {318, 322, 238, 242}}, {"reticule_tomoe_left", {296, 300, 226, 254}},
				{"reticule_tomoe_right", {340, 344, 226, 254}}});
			X.RowArea();
			// The interactions offered where the player stands: a plate behind the list, a row an action.
			// A co-operative action's row has a background of its own; the brackets frame a row that may be taken.
			X.RowArea("A_InteractRow", 220, {{"T_interact", FRect{10, 210, 5, 27}}},
			    {{"BGblack", FRect{0, 220, 0, 32}, FColour{0, 0, 0, 90}, "black_alpha"}, {"coop_back", FRect{2, 218, 2, 30}, FColour{80, 150, 230, 200}, "green_alpha"},
			        {"Bracket1", FRect{0, 4, 0, 32}, GWhite, "hud_select_interact"}, {"Bracket2", FRect{216, 220, 0, 32}, GWhite, "hud_select_interact"}});
			// The marks of a goal or a note just added, under the alarms.
			X.Definition("Area", "A_GoalsIcon", [&] {
				X.Image("I_GoalsMark", FRect{520, 528, 48, 56}, FColour{250, 210, 90, 255});
				X.Text("L_GoalsMark", FRect{534, 630, 40, 64}, 20, "LEFT", "GOAL", FColour{250, 210, 90, 255});
			});
			X.Definition("Area", "A_NotesIcon", [&] {
				X.Image("I_NotesMark", FRect{520, 528, 76, 84}, FColour{150, 210, 250, 255});
				X.Text("L_NotesMark", FRect{534, 630, 68, 92}, 20, "LEFT", "NOTE", FColour{150, 210, 250, 255});
			});
			// The partner's box above the player's own life bar: his name and his life.
			X.Definition("Area", "A_Teammate", [&] {
				X.Text("L_Name", FRect{20, 220, 384, 404}, 20, "LEFT", "", FColour{150, 210, 250, 255});
				X.Image("fond_life", FRect{20, 220, 408, 416}, FColour{20, 40, 60, 255});
				X.Image("meter_life", FRect{20, 220, 408, 416}, FColour{80, 150, 230, 255});
			});
			// The two players' paths part: a warning over the game.
			X.Definition("Area", "A_Divergence", [&] { X.Text("L_Divergence", FRect{120, 520, 200, 224}, 20, "CENTER", "", FColour{240, 110, 100, 255}); });
			// The black the game fades to, over everything but the HUD's own marks.
			X.Definition("Area", "A_FadeBlack", [&] { X.Image("I_Black", GFullScreen, FColour{0, 0, 0, 255}); });
			// The mission's messages, in boxes of two, four and six lines under the radio.
			for (int Lines = 2; Lines <= 6; Lines += 2)
			{
				const std::string Name = "A_MissionMessage" + std::to_string(Lines);
				X.Definition("Area", Name.c_str(), [&] {
					X.Image("I_MsgBack", FRect{110, 530, 100, 108 + Lines * 22}, FColour{16, 20, 30, 200});
					X.Text("L_Msg", FRect{120, 520, 104, 104 + Lines * 22}, 20, "CENTER", "", FColour{250, 230, 170, 255}, X.TEXT_Wrap);
				});
			}
			X.Definition("Area", "A_InteractFrame", [&] { X.Image("I_InteractBack", FRect{392, 628, 150, 330}, FColour{16, 20, 30, 200}); });
			// The end screen's mark while the game still streams in: a light and a line beside it.
			X.Definition("Area", "A_Noise", [&] {
				X.Image("I_Streaming", FRect{560, 572, 444, 456}, FColour{250, 210, 90, 255});
				X.Text("L_infos", FRect{420, 552, 440, 460}, 20, "RIGHT", "", FColour{250, 210, 90, 255});
			});
			X.Definition("Page", "P_endmission", [&] {
				X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 170});
				X.Text("L_missionsuccess", FRect{40, 600, 180, 220}, 40, "CENTER", "", FColour{140, 230, 140, 255});
				X.Text("L_missionfailed", FRect{40, 600, 180, 220}, 40, "CENTER", "", FColour{240, 110, 100, 255});
				// The mission's goals, each with whether it was done.
				X.Text("L_EndObjectives", FRect{60, 580, 236, 380}, 20, "LEFT", "", GWhite, X.TEXT_Wrap | X.TEXT_Clip);
				X.Button("L_Continue", 200, 400, "Continue");
				X.AreaInstance("A_noise", "A_Noise", 0, 0);
			});
			X.Definition("Page", "P_Panel", [&] {
				X.AreaInstance("panel", "A_KeyHintsLeft", 16, 300);
				X.AreaInstance("panel_right", "A_KeyHintsRight", 400, 300);
			});
			appWriteQuickInventoryPage(X);
			appWriteChatPage(X);
			appWriteOpticCablePage(X);
			appWriteCameraPage(X);
			appWriteRVDPage(X);
			appWriteSniperPage(X);
			appWriteOrientationRuler(X);
			appWriteGoggles(X);
			// The key pad: its display above three columns of four keys.
			X.Definition("Page", "P_KeyPad", [&] {
				X.Image("I_KeyPadBack", FRect{240, 400, 110, 370}, FColour{40, 44, 52, 240});
				X.Image("I_Display", FRect{252, 388, 122, 160}, FColour{20, 40, 24, 255});
				X.Text("L_Display", FRect{256, 384, 128, 156}, 20, "RIGHT", "", FColour{120, 240, 140, 255});
				static const char* const Keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "OK"};
				for (int k = 0; k < 12; ++k)
				{
					const int Left = 252 + (k % 3) * 46, Top = 172 + (k / 3) * 48;
					const std::string Key = std::string("I_Key") + std::to_string(k);
					const std::string Label = std::string("L_Key") + std::to_string(k);
					X.Image(Key.c_str(), FRect{Left, Left + 40, Top, Top + 42}, FColour{96, 104, 120, 255});
					X.Text(Label.c_str(), FRect{Left, Left + 40, Top + 10, Top + 32}, 20, "CENTER", Keys[k]);
				}
			});
			// The HUD of a solo game, or of a half of a split window, and, with the partner's box,
			// the voice mark and the co-operative action icon, of a co-operative game over the network.
			for (const bool bCoop : {false, true})
				X.Definition("Page", bCoop ? "P_hudCoop" : "P_hud", [&] {
					X.AreaInstance("A_FadeToBlack", "A_FadeBlack", 0, 0);
					X.AreaInstance("A_HUD", "A_HUD_Frame", 0, 0);
					X.AreaInstance("A_Life", "A_Life", 0, 0);
					X.AreaInstance("Slider_soundmeter", "A_SoundMeter", 0, 0);
					X.AreaInstance("A_reticules", "A_reticule_none", 0, 0);
					X.AreaInstance("A_timer", "A_Timer_Frame", 0, 0);
					X.AreaInstance("A_Communications", "A_Radio", 0, 0, "No time change");
					X.AreaInstance("A_Goals", "A_GoalsIcon", 0, 0);
					X.AreaInstance("A_Notes", "A_NotesIcon", 0, 0);
					for (int Lines = 2; Lines <= 6; Lines += 2)
						X.AreaInstance(("a_MissionMessage_" + std::to_string(Lines) + "lines").c_str(), ("A_MissionMessage" + std::to_string(Lines)).c_str(), 0, 0);
					X.AreaInstance("A_Interact", "A_InteractFrame", 0, 0);
					X.Button("B_interact", 400, 156, "Interact");
					X.List("List_interaction", 400, 196, 4, "A_InteractRow");
					X.Text("TEMP_WorkInProgress", FRect{220, 420, 456, 476}, 20, "CENTER", "", FColour{250, 120, 60, 255});
					// The mission's goals, above the life bar and clear of the interaction list.
					X.Text("L_Objectives", FRect{16, 388, 300, 378}, 20, "LEFT", "", FColour{230, 230, 210, 255}, X.TEXT_Wrap | X.TEXT_Clip);
					// Both kinds of co-operative game show the icon of the action the two players have at hand.
					if (bCoop || HalfOrigin >= 0) X.Image("A_icon_coopaction", FRect{304, 336, 276, 308}, GWhite, "A_coopaction_actif");
					X.AreaInstance("A_Goggles", "A_Goggles", 0, 0);
					X.AreaInstance("A_Ruler", "A_Ruler", 0, 0);
					if (!bCoop) return;
					appWriteChatDisplay(X);
					X.AreaInstance("A_Info_teamate", "A_Teammate", 0, 0);
					X.Image("I_Talking", FRect{226, 236, 388, 402}, FColour{150, 210, 250, 255});
					X.AreaInstance("A_CoopDivergence", "A_Divergence", 0, 0);
				});
		});
	}
}

std::vector<std::pair<std::string, std::string>> appMenuCheckBoxTextures()
{
	// Completed fills the box, failed fills it red, open leaves it a frame.
	return {{"Textures/CheckFull.tga", tarsk::BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFFFFFFFFu)},
		{"Textures/CheckCancel.tga", tarsk::BuildFramedTga(8, 8, 0xFFE05040u, 0xFFFFFFFFu)},
		{"Textures/CheckEmpty.tga", tarsk::BuildFramedTga(8, 8, 0x00000000u, 0xFFFFFFFFu)}};
}

const std::vector<std::string>& appMenuPackageNames()
{
	static const std::vector<std::string> Names = {"main_PC", "Save_Load_PC", "pause_PC", "hud_PC", "hud_split", "hud_split2", "organiser_PC", "online_PC", "loadout_single_PC", "briefing_PC", "computer_PC", "computer_split", "computer_split2", "training_PC", "mission_review_PC", "mission_review_split", "options_PC"};
	return Names;
}

std::string appMenuPackageXml(const std::string& Name)
{
	if (Name == "main_PC") return MainPackage();
	if (Name == "Save_Load_PC") return SaveLoadPackage();
	if (Name == "pause_PC") return PausePackage();
	if (Name == "online_PC") return OnlinePackage();
	if (Name == "hud_PC") return HudPackage();
	// Two players on one machine: the first player's HUD on the left half, the second's on the right.
	if (Name == "hud_split") return HudPackage(Name, 0);
	if (Name == "hud_split2") return HudPackage(Name, 320);
	if (Name == "organiser_PC") return appOrganiserPackageXml();
	if (Name == "loadout_single_PC") return appLoadOutPackageXml();
	if (Name == "briefing_PC") return appBriefingPackageXml();
	if (Name == "computer_PC" || Name == "computer_split" || Name == "computer_split2") return appComputerPackageXml(Name);
	if (Name == "training_PC") return appTrainingPackageXml();
	if (Name == "mission_review_PC" || Name == "mission_review_split") return appMissionReviewPackageXml(Name);
	if (Name == "options_PC") return appOptionsPackageXml();
	return std::string();
}
