// A pattern's conversation ends when one of its characters goes to sleep
// unseen: the audio hears it once, so the next conversation in its queue gets
// the turn, and the pattern runs on while another character is awake.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

// Remembers the speakers whose conversations it was told had ended.
class UPatternTestConversationAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UPatternTestConversationAudio, UAudioSubsystem, 0, PatternTest)
public:
	std::vector<UObject*> Ended;
	void NotifyAudioEndConversation(UObject* Speaker) override { Ended.push_back(Speaker); }
};
IMPLEMENT_CLASS(UPatternTestConversationAudio)

class UPatternTestConversationEngine : public UEngine
{
	DECLARE_BASE_CLASS(UPatternTestConversationEngine, UEngine, 0, PatternTest)
	explicit UPatternTestConversationEngine(EInternal X) : UEngine(X) {}
	~UPatternTestConversationEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UPatternTestConversationEngine)

namespace patternconversationend
{
	class PatternConversationEndTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Saved = GTheEngine;
			Engine = static_cast<UEngine*>(UObject::ConstructObject(UPatternTestConversationEngine::StaticClass(), GTransientPackage));
			Audio = static_cast<UPatternTestConversationAudio*>(UObject::ConstructObject(UPatternTestConversationAudio::StaticClass(), GTransientPackage));
			Engine->Audio = Audio;
			GTheEngine = Engine;
		}
		void TearDown() override
		{
			GTheEngine = Saved;
			Engine->Audio = nullptr;
			delete Audio;
			delete Engine;
			patterntest::PatternTest::TearDown();
		}

		UEngine* Saved = nullptr;
		UEngine* Engine = nullptr;
		UPatternTestConversationAudio* Audio = nullptr;
	};

	struct FEndCase
	{
		const char* What;
		BYTE Mode;
		// Culled: the first and the second character; the second counts as present while culled.
		UBOOL bFirstCulled;
		UBOOL bSecondCulled;
		UBOOL bSecondCounted;
		BYTE IgnoreCulling;
		UBOOL bEnds;
		// The pattern's timers run: its frame went on.
		UBOOL bRuns;
	};

	TEST_F(PatternConversationEndTest, ACulledCharacterEndsTheConversationOnce)
	{
		const FEndCase Cases[] = {
			{"one character of two culled: the talk ends, the pattern runs on", 2, 1, 0, 0, 0, 1, 1},
			{"every character culled: the talk ends and the pattern stops", 3, 1, 1, 0, 0, 1, 0},
			{"nobody culled", 1, 0, 0, 0, 0, 0, 1},
			{"a culled character that counts as present", 4, 0, 1, 1, 0, 0, 1},
			{"a pattern that ignores culling", 2, 1, 1, 0, 1, 0, 1},
			{"no conversation to end", 0, 1, 0, 0, 0, 0, 1},
		};
		for (const FEndCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEPattern* P = AddPatternNpc<AEPattern>(0.f);
			AEAIController* First = AddNpc(100.f, 0);
			AEAIController* Second = AddNpc(200.f, 0);
			P->Members[1] = First;
			P->Members[2] = Second;
			P->ConversationMode = C.Mode;
			P->IgnoreCulling = C.IgnoreCulling;
			P->TimerRate = 1000.f;
			auto Cull = [](AEAIController* M, DWORD Extra) { Cast<AEAIPawn>(M->Pawn)->CullFlags |= PCF_CullWhenUnseen | Extra; };
			if (C.bFirstCulled) Cull(First, 0);
			if (C.bSecondCulled) Cull(Second, C.bSecondCounted ? PCF_NotCountedCulled : 0u);
			Audio->Ended.clear();
			for (INT Frame = 0; Frame < 3; ++Frame) P->Tick(patterntest::Dt, 0);
			EXPECT_EQ(Audio->Ended, C.bEnds ? std::vector<UObject*>{P} : std::vector<UObject*>{}) << "once, for this pattern";
			EXPECT_EQ(P->ConversationMode, C.bEnds ? 0 : C.Mode);
			EXPECT_EQ(P->TimerCounter > 0.f, C.bRuns != 0);
		}
	}

	// Without the audio there is no queue to tell, and the pattern still lets go of its conversation.
	TEST_F(PatternConversationEndTest, WithoutTheAudioTheConversationStillEnds)
	{
		Engine->Audio = nullptr;
		AEPattern* P = AddPatternNpc<AEPattern>(0.f);
		AEAIController* First = AddNpc(100.f, 0);
		P->Members[1] = First;
		P->ConversationMode = 1;
		Cast<AEAIPawn>(First->Pawn)->CullFlags |= PCF_CullWhenUnseen;
		P->Tick(patterntest::Dt, 0);
		EXPECT_EQ(P->ConversationMode, 0);
		Engine->Audio = Audio;
	}
}
