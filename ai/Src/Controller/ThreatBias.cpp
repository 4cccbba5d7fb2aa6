// The NPC's threat bias: one column per mission difficulty, the first row its
// pattern's mood matches.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

namespace
{
	enum EThreatRow { TR_Combat, TR_Alerted, TR_Suspicious, TR_DrivenElsewhere, TR_Other };
	constexpr FLOAT ThreatBiasTable[5][3] = {
		{200.f, 400.f, 600.f},
		{0.f, 200.f, 400.f},
		{-50.f, 150.f, 350.f},
		{-200.f, 0.f, 200.f},
		{-100.f, 100.f, 300.f},
	};

	// Difficulties other than the easy and the hard one play as the middle one.
	INT DifficultyColumn(BYTE Difficulty) { return Difficulty == 1 ? 0 : Difficulty == 3 ? 2 : 1; }

	UBOOL PatternIsSuspicious(FAIEventPattern& Pattern)
	{
		AActor* Code = dynamic_cast<AActor*>(&Pattern);
		if (!Code) return 0;
		struct { INT ReturnValue; } Parms{0};
		static const FName IsSuspicious(TEXT("IsSuspicious"), NameAddPermanent);
		Code->RaiseEvent(IsSuspicious, &Parms);
		return Parms.ReturnValue != 0;
	}
}

FLOAT AEAIController::GetThreatBias()
{
	if (!Pattern) return 0.f;
	const ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	const INT Column = DifficultyColumn(Info ? Info->MissionDifficulty : 2);
	const DWORD Flags = Pattern->GetPatternFlags();
	EThreatRow Row = TR_Other;
	if (Flags & PMF_Combat) Row = TR_Combat;
	else if (Flags & PMF_Alerted) Row = TR_Alerted;
	else if (PatternIsSuspicious(*Pattern)) Row = TR_Suspicious;
	else if (ActivityFlags & AAF_DrivenElsewhere) Row = TR_DrivenElsewhere;
	return ThreatBiasTable[Row][Column];
}
