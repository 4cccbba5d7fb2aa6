// A scene's wait for an NPC's bark: it lasts while the owner's bark of the
// kind is queued or playing, and ends at once without an owner controller.
#include "PatternFixture.h"

#include "ai/Manager/AISubManagers.h"
#include "core/Object/NativeRegistry.h"

namespace
{
	class PatternBarkWaitTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Pattern->CreateStateFrame();
			Manager->EnsureSubManagers();
		}
		void TearDown() override
		{
			Pattern->FreeStateFrame();
			PatternTest::TearDown();
		}
		INT Latent() const { return Pattern->GetStateFrame()->LatentAction; }
		void Queue(BYTE Code, TArray<FBarkRecord>& List)
		{
			FBarkRecord R;
			R.Speaker = Pattern->Controller->Pawn;
			R.Code = Code;
			List.AddItem(R);
		}
		AEPattern* Pattern = nullptr;
	};

	TEST_F(PatternBarkWaitTest, TheWaitLastsWhileTheOwnersBarkOfTheKindIsQueuedOrPlaying)
	{
		FBarks& Barks = Manager->BarkManager->Barks;
		Queue(7, Barks.PendingBarks);
		Queue(3, Barks.ActiveBarks);
		struct
		{
			BYTE Kind;
			UBOOL Ends;
		} Cases[] = {{7, 0}, {3, 0}, {4, 1}};
		for (const auto& C : Cases)
		{
			Pattern->BeginBarkWait(C.Kind);
			EXPECT_EQ(Latent(), 2234) << int(C.Kind);
			EXPECT_EQ(Pattern->PollBarkWait(), C.Ends) << int(C.Kind);
			EXPECT_EQ(Latent(), C.Ends ? 0 : 2234) << int(C.Kind);
		}
		Pattern->BeginBarkWait(7);
		Barks.PendingBarks.Empty();
		EXPECT_TRUE(Pattern->PollBarkWait());
		EXPECT_EQ(Latent(), 0);

		// Without an owner controller nothing can be awaited.
		Pattern->BeginBarkWait(3);
		Pattern->Controller = nullptr;
		EXPECT_TRUE(Pattern->PollBarkWait());
		EXPECT_EQ(Latent(), 0);
	}
}
