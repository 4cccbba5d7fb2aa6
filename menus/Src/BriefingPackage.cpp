// The briefing's page: the map picture, the characters' list with the
// portrait of the one speaking, the briefing text and the loadout button.
#include "MenuPackageXml.h"

#include <string>

using namespace menuxml;

std::string appBriefingPackageXml()
{
	FPackageXml X("briefing_PC");
	return X.Finish([&] {
		X.RowArea();
		X.RowArea("A_CharacterRow", 180, {{"L_Name", FRect{10, 170, 5, 27}}});
		X.Definition("Page", "P_Briefing", [&] {
			X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 230});
			X.Text("L_OnlineOffline", FRect{20, 300, 8, 30}, 20, "LEFT", "");
			X.Text("L_Title", FRect{40, 600, 32, 72}, 40, "CENTER", "BRIEFING");
			X.Image("I_Map", FRect{220, 620, 84, 244}, FColour{40, 46, 60, 255});
			X.Image("I_Panel", FRect{10, 200, 84, 310}, GPanel);
			// The page's first control: showing the page focuses it, so the player's first
			// key goes to the loadout, the briefing's way on, not to the characters' list.
			X.Button("B_LoadOut", 440, 440, "Loadout");
			X.List("Lst_Character", 14, 90, 6, "A_CharacterRow");
			X.Image("I_Character", FRect{20, 120, 320, 420}, FColour{40, 46, 60, 255});
			X.Text("T_briefing", FRect{220, 620, 256, 420}, 20, "LEFT", "", GTitleColour, X.TEXT_Wrap | X.TEXT_Clip);
		});
	});
}
