// The pattern acting on the level's actors found by tag, each native run from
// bytecode as the script calls it.
#include "PatternFixture.h"
#include "ScriptTestSupport.h"

#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <gtest/gtest.h>

#include <vector>

// A pawn that records the damage it is dealt.
class APatternTestTarget : public APawn
{
	DECLARE_CLASS(APatternTestTarget, APawn, 0, PatternTest)
	std::vector<FTakeDamageParms> Damage;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
	}
};
IMPLEMENT_CLASS(APatternTestTarget)

namespace
{
	class PatternLevelTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->AddToRootSet();
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Place(Pattern, NAME_None);
		}
		void TearDown() override
		{
			for (AActor* A : Placed)
				if (A != Pattern) A->Destroy();
			Info->Destroy();
			Level->RemoveFromRootSet();
			patterntest::PatternTest::TearDown();
		}
		void Place(AActor* A, FName Tag)
		{
			A->Tag = Tag;
			A->Level = Level;
			A->LevelInfo = Info;
			Level->Actors.AddItem(A);
			Placed.push_back(A);
		}
		APatternTestTarget* AddTarget(const TCHAR* Tag, INT Health)
		{
			APatternTestTarget* T = ::ConstructObject<APatternTestTarget>(APatternTestTarget::StaticClass(), GTransientPackage);
			T->Health = Health;
			Place(T, FName(Tag));
			return T;
		}
		// Runs one native call of the pattern's script.
		void Run(FScriptAssembler& Code)
		{
			Code.Token(EX_Stop);
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, nullptr);
			appRunScriptStatements(Pattern, Frame, nullptr, 0);
		}
		static void Name(FScriptAssembler& C, const TCHAR* Text) { C.NameConst(Text ? FName(Text).GetIndex() : NAME_None); }

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		AEPattern* Pattern = nullptr;
		std::vector<AActor*> Placed;
	};

	TEST_F(PatternLevelTest, AKillByTagStrikesOnlyTheLivingAndWaitsOnALivingGuard)
	{
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			const TCHAR* Guard; // none: the guard parameter is left out
			INT VictimHealth;
			INT GuardHealth;
			size_t Hits;
		};
		const FCase Cases[] = {
			{"a living target", TEXT("Victim"), nullptr, 50, 100, 1},
			{"a target at 1 is still alive", TEXT("Victim"), nullptr, 1, 100, 1},
			{"the dead are not killed again", TEXT("Victim"), nullptr, 0, 100, 0},
			{"a tag nobody has", TEXT("Nobody"), nullptr, 50, 100, 0},
			{"a living guard lets it happen", TEXT("Victim"), TEXT("Guard"), 50, 100, 1},
			{"a dead guard holds it back", TEXT("Victim"), TEXT("Guard"), 50, 0, 0},
			{"a guard nobody has does not hold it back", TEXT("Victim"), TEXT("Absent"), 50, 0, 1},
		};
		APatternTestTarget* Victim = AddTarget(TEXT("Victim"), 0);
		APatternTestTarget* Guard = AddTarget(TEXT("Guard"), 0);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Victim->Damage.clear();
			Guard->Damage.clear();
			Victim->Health = Case.VictimHealth;
			Guard->Health = Case.GuardHealth;
			FScriptAssembler Code;
			Code.Native(2252);
			Name(Code, Case.Tag);
			if (Case.Guard) Name(Code, Case.Guard);
			Code.EndParms();
			Run(Code);
			ASSERT_EQ(Victim->Damage.size(), Case.Hits);
			EXPECT_TRUE(Guard->Damage.empty());
			if (!Case.Hits) continue;
			const FTakeDamageParms& D = Victim->Damage[0];
			EXPECT_EQ(D.Damage, 2000);
			EXPECT_EQ(D.DamageType, 8);
			EXPECT_EQ(D.Instigator, nullptr);
			EXPECT_TRUE(D.HitLocation.IsZero() && D.HitNormal.IsZero() && D.Momentum.IsZero());
		}
	}
}
