// The loadout's pages: the type list in solo play, the host's and the client's
// equipment in co-operative play, each with the main gun's box and the list
// of the other items.
#include "MenuPackageXml.h"

#include <string>

using namespace menuxml;

namespace
{
	const FColour GCountColour{230, 230, 230, 255};

	// The main gun's box: its name, its rounds and its two attachments' counts.
	// Each page has its own, since the texts live in the area an instance shows.
	void RifleArea(FPackageXml& X, const char* AreaName)
	{
		X.Definition("Area", AreaName, [&] {
			X.Image("I_RiflePlate", FRect{0, 400, 0, 56}, FColour{40, 46, 60, 235});
			X.Text("l_ITEM", FRect{8, 392, 4, 26}, 20, "LEFT", "", GCountColour);
			X.Text("l_total2", FRect{8, 120, 30, 52}, 20, "LEFT", "", GCountColour);
			X.Text("l_total1", FRect{140, 260, 30, 52}, 20, "LEFT", "", GCountColour);
			X.Text("l_total", FRect{280, 392, 30, 52}, 20, "LEFT", "", GCountColour);
		});
	}

	void EquipmentPanel(FPackageXml& X, int Top, const char* RifleAreaName)
	{
		X.AreaInstance("B_rifle", RifleAreaName, 200, Top);
		X.Image("I_EquipPanel", FRect{190, 610, Top + 64, Top + 64 + 8 * 24 + 12}, GPanel);
		X.List("Lst_equiped", 200, Top + 70, 8, "A_LoadOutItem");
	}
}

void appWriteLoadOutPages(FPackageXml& X, bool bCoop)
{
	X.RowArea("A_LoadOutItem", 400, {{"l_ITEM", FRect{8, 320, 1, 21}}, {"l_total", FRect{330, 392, 1, 21}}});
	RifleArea(X, "A_LoadOutRifle");
	if (bCoop) RifleArea(X, "A_LoadOutRifleClient");
	X.Definition("Page", "P_LoadOut", [&] {
		X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 220});
		X.Text("L_OnlineOffline", FRect{20, 300, 8, 30}, 20, "LEFT", "");
		X.Text("L_Title", FRect{40, 600, 32, 72}, 40, "CENTER", "LOADOUT");
		X.Text("L_Text", FRect{40, 600, 76, 98}, 20, "CENTER", "");
		X.Text("L_LoadOutType", FRect{200, 600, 104, 126}, 20, "LEFT", "");
		if (!bCoop)
		{
			X.Image("I_Panel", FRect{10, 180, 130, 250}, GPanel);
			X.List("Lst_Menu", 14, 140, 3, "A_LoadOutType");
		}
		EquipmentPanel(X, 132, "A_LoadOutRifle");
		X.Button("B_Continue", 440, 440, "Accept");
		X.Button("B_Back", 40, 440, "Back");
	});
	if (!bCoop) return;
	X.Definition("Page", "P_LoadOut_Selection", [&] {
		X.Image("I_Shade", GFullScreen, FColour{8, 10, 16, 160});
		X.Text("L_Title", FRect{40, 600, 32, 72}, 40, "CENTER", "");
		X.Text("L_LoadOutType", FRect{200, 600, 104, 126}, 20, "LEFT", "");
		// The page's first control, focused when it comes up: a key accepts the loadout
		// rather than landing in the list of what the partner carries.
		X.Button("B_Accept", 440, 440, "Accept");
		EquipmentPanel(X, 132, "A_LoadOutRifleClient");
	});
}

std::string appLoadOutPackageXml()
{
	FPackageXml X("loadout_single_PC");
	return X.Finish([&] {
		X.RowArea();
		X.RowArea("A_LoadOutType", 160);
		appWriteLoadOutPages(X, false);
	});
}
