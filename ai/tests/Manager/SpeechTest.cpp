// A group's conversation lines: which wishes a line serves, lines used up,
// empty lines never offered, and the other speakers falling silent.
#include "ObjectSystemFixture.h"

#include "AiTestPawns.h"
#include "ai/Manager/Speech.h"
#include "core/Object/CoreClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Stands in for the game around the dispatcher: conversations come from a list the test fills,
	// and pawns told to fall silent are recorded in order.
	class FFakeSpeech : public FSpeechWorld
	{
	public:
		std::vector<std::pair<FName, UObject*>> Conversations;
		std::vector<APawn*> Reset;
		UObject* FindConversation(FName Name) override
		{
			for (const auto& C : Conversations)
				if (C.first == Name)
					return C.second;
			// An unknown name gives null, the case in which TakeLine leaves its output as it was.
			return nullptr;
		}
		void ResetInteraction(APawn* Pawn) override { Reset.push_back(Pawn); }
	};

	class SpeechTest : public coretest::ObjectSystemTest
	{
	public:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			D = static_cast<AESpeechDispatcher*>(UObject::ConstructObject(AESpeechDispatcher::StaticClass(), GTransientPackage));
			D->DispatcherFlags = 1;
			A = aitest::NewPawn(FVector(0.f, 0.f, 0.f), false);
			B = aitest::NewPawn(FVector(0.f, 0.f, 0.f), false);
			D->Speakers.AddItem(A);
			D->Speakers.AddItem(B);
			// A bare object is enough, since the tests only compare which object comes back.
			Talk = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);
			World.Conversations.push_back({FName(TEXT("Chat")), Talk});
		}
		// A null name makes an empty line, the sort that must never be offered whatever its kind.
		void AddLine(const TCHAR* Name, BYTE Kind)
		{
			FSpeechLine L;
			L.LineName = Name ? FName(Name) : FName(NAME_None);
			L.LineKind = Kind;
			D->Lines.AddItem(L);
		}
		AESpeechDispatcher* D = nullptr;
		APawn* A = nullptr;
		APawn* B = nullptr;
		UObject* Talk = nullptr;
		FFakeSpeech World;
	};

	TEST_F(SpeechTest, WhichWishesALineServes)
	{
		// The line's kind, the wish, and whether it is offered and taken.
		const struct { BYTE Line; BYTE Wish; bool bOffered; bool bTaken; } Cases[] = {
			{0, 0, true, true}, {0, 1, false, false}, {0, 2, true, false}, {2, 0, true, true}, {2, 2, true, true}, {1, 1, true, true},
		};
		for (const auto& C : Cases)
		{
			// A taken line is used up, so every case starts with a single fresh one.
			D->Lines.Empty();
			AddLine(TEXT("Chat"), C.Line);
			BYTE Wish = C.Wish;
			// Asked before taking, since taking removes the line. The two do not always agree: a
			// line of kind 0 is offered for wish 2 but not handed out for it, while a line of kind
			// 2 serves wish 0 both ways.
			EXPECT_EQ(D->HasLine(Wish), C.bOffered) << int(C.Line) << "/" << int(C.Wish);
			UObject* Out = nullptr;
			EXPECT_EQ(D->TakeLine(World, A, Wish, Out), C.bTaken) << int(C.Line) << "/" << int(C.Wish);
			EXPECT_EQ(Out, C.bTaken ? Talk : nullptr);
		}
	}

	TEST_F(SpeechTest, LinesAreUsedUpAndEmptyOnesNeverOffered)
	{
		// The empty line comes first and would suit by kind, so the search has to pass it to reach
		// the named one.
		AddLine(nullptr, SPEECHKIND_Any);
		AddLine(TEXT("Chat"), SPEECHKIND_First);
		BYTE Wish = SPEECHKIND_First;
		UObject* Out = nullptr;
		ASSERT_TRUE(D->HasLine(Wish));
		EXPECT_TRUE(D->TakeLine(World, A, Wish, Out));
		EXPECT_EQ(Out, Talk);
		EXPECT_FALSE(D->HasLine(Wish));
		// The successful take silenced B already; clearing the record leaves only what the failed
		// take does.
		World.Reset.clear();
		Out = nullptr;
		EXPECT_FALSE(D->TakeLine(World, A, Wish, Out));
		EXPECT_EQ(Out, nullptr);
		// Still, the others fall silent; the one who asked does not.
		EXPECT_EQ(World.Reset, (std::vector<APawn*>{B}));
	}

	TEST_F(SpeechTest, AnInactiveDispatcherHasNothingToSay)
	{
		// A named line of this kind leaves the dispatcher's flag as the only reason to refuse.
		AddLine(TEXT("Chat"), SPEECHKIND_Any);
		D->DispatcherFlags = 0;
		for (BYTE Wish : {BYTE(0), BYTE(1), BYTE(2)})
			EXPECT_FALSE(D->HasLine(Wish)) << int(Wish);
	}

	TEST_F(SpeechTest, AnUnlistedConversationLeavesTheOutputAndUsesTheLine)
	{
		AddLine(TEXT("Nobody"), SPEECHKIND_First);
		BYTE Wish = SPEECHKIND_First;
		// Holds a known object beforehand to show that a failed lookup does not overwrite it,
		// though the call succeeds and the line is spent.
		UObject* Out = Talk;
		EXPECT_TRUE(D->TakeLine(World, nullptr, Wish, Out));
		EXPECT_EQ(Out, Talk);
		EXPECT_FALSE(D->HasLine(Wish));
		// Nobody is named as asking, so no speaker is spared and both are reset.
		EXPECT_EQ(World.Reset.size(), 2u);
	}

	TEST_F(SpeechTest, ReplacingASpeakerAndFindingTheDispatcher)
	{
		APawn* C = aitest::NewPawn(FVector(0.f, 0.f, 0.f), false);
		EXPECT_EQ(D->ReplaceActorReference(A, C), 2);
		TArray<AActor*> Actors;
		// The pawn ahead of the dispatcher makes the search step over actors of other classes.
		// After the replacement C is found as a speaker and A no longer is.
		Actors.AddItem(A);
		Actors.AddItem(D);
		EXPECT_EQ(AESpeechDispatcher::FindFor(Actors, C), D);
		EXPECT_EQ(AESpeechDispatcher::FindFor(Actors, A), nullptr);
		EXPECT_EQ(AESpeechDispatcher::FindFor(Actors, nullptr), nullptr);
	}
}
