// The NPC's time dump: a line for its pawn's name, then the last update's
// times of its pattern, its controller and its pawn, each only when there is one.
#include "../Events/AIEventFixture.h"
#include "../Skills/SkillTestPattern.h"
#include "CoreTestSupport.h"

#include <string>

namespace
{
	using aitest::AIWorldTest;

	TEST_F(AIWorldTest, TheTimeDumpNamesThePawnAndGivesTheTimesOfWhatTheNpcHas)
	{
		AEAIController* Alone = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		Alone->LastTickMs = 1.5f;
		FString Out(TEXT("left over"));
		Alone->DumpTimes(Out);
		EXPECT_EQ(coretest::Narrow(*Out), " ControllerTime = 1.500000\n") << "no pawn, no pattern: only the controller";
		Alone->Destroy();

		AEAIController* C = AddNpc(0.f, 0);
		ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
		P->TickMs = 0.25f;
		C->Pattern = P;
		C->LastTickMs = 3.f;
		C->EPawn->TickMilliseconds = 2.125f;
		C->DumpTimes(Out);
		const std::string Name = coretest::Narrow(C->Pawn->GetName());
		EXPECT_EQ(coretest::Narrow(*Out), Name + "\n PatternTime = 0.250000\n ControllerTime = 3.000000\n PawnTime = 2.125000\n");
		C->Pattern = nullptr;
		P->Destroy();
	}
}
