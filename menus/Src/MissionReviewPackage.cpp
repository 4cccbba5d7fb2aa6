// The review of a won mission: the objectives page, the statistics page and
// the campaign's closing page with every mission's best rating.
#include "MenuPackageXml.h"

#include <string>

using namespace menuxml;

// Writes the pages as package XML. The element names are a contract with CMissionReview, which
// finds pages, lists, captions and buttons by them; a renamed element is no longer found.
std::string appMissionReviewPackageXml(const std::string& Name)
{
	FPackageXml X(Name);
	return X.Finish([&] {
		X.RowArea();
		// The column names inside the row areas are the ones PrepareResultList adds to the lists.
		X.RowArea("A_ResultRow", 560, {{"L_Objectives", FRect{10, 400, 5, 27}}, {"L_Results", FRect{410, 550, 5, 27}}});
		X.RowArea("A_StatRow", 560, {{"L_StatisticName", FRect{10, 300, 5, 27}}, {"L_LastMission", FRect{310, 430, 5, 27}}, {"L_Total", FRect{440, 550, 5, 27}}});
		const FColour Back{8, 10, 16, 230};
		X.Definition("Page", "P_ObjectiveReview", [&] {
			X.Image("I_Shade", GFullScreen, Back);
			X.Text("L_Title", FRect{40, 600, 8, 44}, 32, "CENTER", "OBJECTIVES");
			const struct { const char* Title; const char* List; int Top; int Rows; } Groups[] = {
			    {"L_PrimaryObjectives", "Lst_Primary", 48, 3}, {"L_SecondaryObjectives", "Lst_Secondary", 184, 2},
			    {"L_OpportunityObjectives", "Lst_Opportunity", 284, 1}, {"L_BonusObjectives", "Lst_Bonus", 348, 1}};
			// Each list starts 24 below the top of its heading, which is 22 high: the primary
			// heading covers 48 to 70 and its list begins at 72.
			for (const auto& G : Groups)
			{
				X.Text(G.Title, FRect{40, 600, G.Top, G.Top + 22}, 20, "LEFT", "");
				X.List(G.List, 40, G.Top + 24, G.Rows, "A_ResultRow");
			}
			X.Button("B_Statistics", 380, 440, "Statistics");
		});
		X.Definition("Page", "P_MissionStatistics", [&] {
			X.Image("I_Shade", GFullScreen, Back);
			X.Text("L_Title", FRect{40, 600, 8, 44}, 32, "CENTER", "STATISTICS");
			// The player names stand over their value columns: the list starts at 40 and its
			// columns at 310 and 440, which gives 350 and 480.
			X.Text("L_Player1", FRect{350, 470, 48, 70}, 20, "LEFT", "");
			X.Text("L_Player2", FRect{480, 600, 48, 70}, 20, "LEFT", "");
			X.List("Lst_stats", 40, 72, 8, "A_StatRow");
			X.Text("L_SuccessRate", FRect{50, 340, 366, 390}, 20, "LEFT", "");
			X.Text("L_SuccessRateValue", FRect{350, 470, 366, 390}, 20, "LEFT", "");
			X.Text("L_SuccessRateValue1", FRect{480, 600, 366, 390}, 20, "LEFT", "");
			X.Button("B_Objectives", 20, 440, "Objectives");
			X.Button("B_RetryMission", 200, 400, "Retry");
			// Covers the place of the retry button; FillStatistics shows one of the two, depending
			// on who may retry.
			X.Image("ReplaceButton", FRect{200, 440, 400, 432}, FColour{40, 46, 60, 255});
			X.Button("B_NextMission", 390, 440, "Next mission");
		});
		X.Definition("Page", "P_OverallAchievement", [&] {
			X.Image("I_Shade", GFullScreen, Back);
			X.Text("L_Title", FRect{40, 600, 8, 44}, 32, "CENTER", "CAMPAIGN");
			X.List("Lst_overall", 40, 60, 8, "A_ResultRow");
			X.Text("L_FinalRating", FRect{50, 340, 366, 390}, 20, "LEFT", "");
			X.Text("L_FinalRatingValue", FRect{350, 600, 366, 390}, 20, "LEFT", "");
			X.Button("B_Continue", 390, 440, "Continue");
		});
	});
}
