// The sound groups each level leaves out (a group is the editor id's upper 16 bits).
#include "audio/AuroAudioSubsystem.h"

#include "core/Base/CharFunctions.h"

namespace
{
	struct FLevelGroups
	{
		const TCHAR* Level;
		// Ranges {first, last}, ending with {0, 0}.
		INT Unused[20][2];
	};

	// Range ends are inclusive. The slots a row doesn't fill are zeroed by the initialiser, which
	// supplies the {0, 0} end mark.
	const FLevelGroups GLevelGroups[] = {
		{TEXT("01_Marrowpoint"), {{239, 239}, {241, 244}, {246, 247}, {272, 273}, {275, 275}, {280, 280}, {282, 287}}},
		{TEXT("02_Quillfast"), {{241, 242}, {244, 244}, {246, 247}, {272, 273}, {275, 275}, {280, 280}, {282, 285}}},
		{TEXT("03_Vesperhall"), {{241, 244}, {246, 247}, {272, 273}, {275, 275}, {280, 280}, {282, 285}, {287, 287}}},
		{TEXT("04_Ashgrove"), {{238, 239}, {241, 242}, {246, 247}, {273, 275}, {281, 286}}},
		{TEXT("05_Kettlerun01"), {{238, 239}, {241, 242}, {246, 247}, {273, 275}, {281, 286}}},
		{TEXT("06_Drumlin"), {{238, 239}, {241, 242}, {244, 244}, {246, 246}, {272, 272}, {274, 275}, {280, 282}, {284, 286}}},
		{TEXT("07_Saltmarsh"), {{238, 239}, {243, 244}, {246, 247}, {272, 274}, {280, 281}, {283, 284}, {286, 287}}},
		{TEXT("08_CinderOne"), {{238, 239}, {243, 244}, {246, 247}, {272, 274}, {280, 281}, {283, 284}, {286, 287}}},
		{TEXT("09_CinderTwo"), {{238, 239}, {242, 244}, {246, 247}, {272, 274}, {280, 284}, {286, 287}}},
		{TEXT("10_Lanthorn"), {{238, 239}, {241, 242}, {272, 272}, {274, 275}, {281, 282}, {285, 286}}},
		{TEXT("11_Greyfold"), {{238, 239}, {241, 244}, {272, 272}, {274, 275}, {280, 282}, {285, 287}}},
		{TEXT("01_Brackwater"), {{241, 244}, {246, 247}, {272, 273}, {275, 275}, {280, 280}, {282, 285}, {287, 287}}},
		{TEXT("02_cinderthree"), {{238, 239}, {242, 243}, {246, 247}, {272, 274}, {281, 284}, {286, 287}}},
		{TEXT("03_Sumpworks"), {{238, 239}, {244, 244}, {246, 247}, {272, 274}, {280, 281}, {283, 284}, {286, 286}}},
		{TEXT("04_KRV"), {{238, 239}, {242, 244}, {246, 247}, {273, 275}, {280, 284}, {286, 287}}},
		{TEXT("00_Training_COOP"), {{238, 239}, {241, 241}, {243, 244}, {246, 247}, {273, 275}, {280, 281}, {283, 287}}},
		{TEXT("menu"), {{238, 239}, {241, 244}, {246, 247}, {272, 275}, {280, 287}}},
	};
}

// Returns 0 only when the level has a row and the id's group falls in one of its ranges;
// PrepareLevelSounds then leaves that sound without an event handle. For 01_Marrowpoint, id
// 0x00F10005 is group 241, inside {241, 244}, so 0; id 0x00F00005 is group 240, between {239, 239}
// and {241, 244}, so 1.
UBOOL UAuroAudioSubsystem::IsSoundGroupUsed(const TCHAR* LevelName, INT EditorId)
{
	if (!LevelName) return 1;
	// The map name without its extension.
	FString Level(LevelName);
	const INT Dot = Level.InStr(TEXT("."), 1);
	if (Dot >= 0) Level = Level.Left(Dot);
	// Shifting as unsigned keeps an id with its top bit set from giving a negative group: -1
	// becomes 65535, which no range holds.
	const INT Group = static_cast<INT>(static_cast<DWORD>(EditorId) >> 16);
	for (const FLevelGroups& L : GLevelGroups)
	{
		// Case is ignored, so 02_CinderThree finds the 02_cinderthree row.
		if (appStricmp(*Level, L.Level) != 0) continue;
		for (const auto& Range : L.Unused)
		{
			if (Range[0] == 0) break;
			if (Group >= Range[0] && Group <= Range[1]) return 0;
		}
		// The first row with the name decides; later rows aren't tried.
		return 1;
	}
	// A level without a row leaves out no group.
	return 1;
}
