// The NPC's threat bias, by the mission's difficulty and its pattern's mood:
// the first row that matches (in a fight, alerted, suspicious by its script,
// driven from elsewhere, anything else) in the difficulty's column, the
// middle one for any difficulty but the easy and the hard.
#include "../Events/AIEventFixture.h"
#include "CoreTestSupport.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

// A pattern whose script answers whether it is suspicious.
class AThreatTestPattern : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(AThreatTestPattern, AActor, 0, AITest)
public:
	DWORD Flags = 0;
	INT Suspicious = 0;
	DWORD GetPatternFlags() const override { return Flags; }
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("IsSuspicious")) && Parms) *static_cast<INT*>(Parms) = Suspicious;
	}
};
IMPLEMENT_CLASS(AThreatTestPattern)

namespace
{
	using aitest::AIWorldTest;

	TEST_F(AIWorldTest, TheThreatBiasIsTheFirstMoodRowInTheDifficultysColumn)
	{
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Info->SetBegunPlay(1);
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		Level->Actors.AddItem(Info);
		AThreatTestPattern* P = ::ConstructObject<AThreatTestPattern>(AThreatTestPattern::StaticClass(), GTransientPackage);
		P->LevelInfo = Info;
		AEAIController* C = AddNpc(0.f, 0);
		C->Level = Level;
		C->Pattern = P;
		struct FCase { const char* What; DWORD Flags; INT Suspicious; BYTE Activity; FLOAT Bias[4]; };
		// Columns: difficulty 1, 2, 3 and 0 (played as 2).
		const FCase Cases[] = {
			{"in a fight, even alerted and suspicious", PMF_Combat | PMF_Alerted, 1, AAF_DrivenElsewhere, {200.f, 400.f, 600.f, 400.f}},
			{"alerted", PMF_Alerted, 1, 0, {0.f, 200.f, 400.f, 200.f}},
			{"suspicious", 0, 1, AAF_DrivenElsewhere, {-50.f, 150.f, 350.f, 150.f}},
			{"seated, not alerted", 0, 0, AAF_DrivenElsewhere, {-200.f, 0.f, 200.f, 0.f}},
			{"calm", 0, 0, 0, {-100.f, 100.f, 300.f, 100.f}},
		};
		const BYTE Difficulties[] = {1, 2, 3, 0};
		for (const FCase& Case : Cases)
			for (INT d = 0; d < 4; ++d)
			{
				Info->MissionDifficulty = Difficulties[d];
				P->Flags = Case.Flags;
				P->Suspicious = Case.Suspicious;
				C->ActivityFlags = Case.Activity;
				EXPECT_EQ(C->GetThreatBias(), Case.Bias[d]) << Case.What << " at difficulty " << INT(Difficulties[d]);
			}
		C->Pattern = nullptr;
		EXPECT_EQ(C->GetThreatBias(), 0.f) << "without a pattern";
		C->Level = nullptr;
		P->Destroy();
		Info->Destroy();
	}
}
