// The script notify: the owner's or its controller's function of the
// notify's name, the base-channel rule for names that start something, and
// notifies whose function is missing.
#include "AnimTestSupport.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "core/Object/UnFunction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
	// Both test classes append to this one log, so it shows who was called and in what order. It
	// lives as long as the process, so a test has to clear it before it fires a notify, or calls
	// from an earlier case would be compared too.
	std::vector<std::string>& Heard()
	{
		static std::vector<std::string> H;
		return H;
	}

	// The script functions the test classes have; anything else is missing.
	UFunction* KnownFunction(FName Name)
	{
		// Kept across calls so that a name gives the same function object each time, whether the
		// pawn or the controller asks.
		static std::map<std::string, UFunction*> Functions;
		const std::string Text = enginetest::Narrow(*Name);
		// The comparison is case-sensitive. A null return is how both classes report a function
		// they lack.
		if (Text != "PlayStep" && Text != "Footfall" && Text != "Replay") return nullptr;
		// The first lookup of a name inserts a null entry; holding it by reference lets the
		// construction below fill the map itself.
		UFunction*& F = Functions[Text];
		// Functions live in a class.
		if (!F) F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), APawn::StaticClass(), Name));
		return F;
	}

	// Stands in for an owner with script: lookup goes to the fixed table above, and a call is
	// written to the log instead of being run.
	class ANotifyTestPawn : public APawn
	{
		DECLARE_CLASS(ANotifyTestPawn, APawn, 0, EngineTest)
		UFunction* FindFunction(FName Name, UBOOL Global) override
		{
			(void)Global;
			return KnownFunction(Name);
		}
		void CallScriptEvent(UFunction* Function, void* Parms) override
		{
			// The notify has to call the function without parameters.
			EXPECT_EQ(Parms, nullptr);
			Heard().push_back("pawn " + enginetest::Narrow(*Function->GetFName()));
		}
	};
	IMPLEMENT_CLASS(ANotifyTestPawn)

	class ANotifyTestController : public AController
	{
		DECLARE_CLASS(ANotifyTestController, AController, 0, EngineTest)
		UFunction* FindFunction(FName Name, UBOOL Global) override
		{
			(void)Global;
			return KnownFunction(Name);
		}
		void CallScriptEvent(UFunction* Function, void* Parms) override
		{
			(void)Parms;
			// The prefix is what tells a call on the controller from the same function called on
			// the pawn.
			Heard().push_back("controller " + enginetest::Narrow(*Function->GetFName()));
		}
	};
	IMPLEMENT_CLASS(ANotifyTestController)

	struct FScriptNotifyCase
	{
		const char* Name;
		// Null stands for a notify without a name and becomes NAME_None below.
		const TCHAR* Function;
		UBOOL bNotifyController;
		UBOOL bHasController;
		INT Channel;
		// The whole log expected, in order; an empty list means that nothing may be called.
		std::vector<std::string> Want;
	};
}

TEST(ScriptNotify, CallsTheOwnersOrItsControllersFunction)
{
	enginetest::StartObjectSystem();
	// The channel matters only for a start that ends up on the pawn by default: PlayStep on
	// channel 2 is dropped, yet with bNotifyController set it is heard there, by the controller
	// or, when there is none, by the pawn.
	const FScriptNotifyCase Cases[] = {
		{ "a start on the base channel", TEXT("PlayStep"), 0, 1, 0, { "pawn PlayStep" } },
		{ "a start on another channel", TEXT("PlayStep"), 0, 1, 2, {} },
		{ "a start for the controller on another channel", TEXT("PlayStep"), 1, 1, 2, { "controller PlayStep" } },
		{ "for the controller without one", TEXT("PlayStep"), 1, 0, 2, { "pawn PlayStep" } },
		{ "any other name on another channel", TEXT("Footfall"), 0, 0, 2, { "pawn Footfall" } },
		{ "the rule reads the exact case: \"play\" is no start", TEXT("Replay"), 0, 0, 2, { "pawn Replay" } },
		{ "a function the owner lacks", TEXT("Missing"), 0, 1, 0, {} },
		{ "no name", nullptr, 0, 1, 0, {} },
	};
	for (const FScriptNotifyCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Heard().clear();
		ANotifyTestPawn* Pawn = animtest::New<ANotifyTestPawn>();
		Pawn->Controller = C.bHasController ? animtest::New<ANotifyTestController>() : nullptr;
		USkeletalMeshInstance* Inst = animtest::New<USkeletalMeshInstance>();
		// Notify is called directly here, with no channel advance, so the channel is set by hand.
		Inst->NotifyChannel = C.Channel;
		UAnimNotify_Script* N = animtest::New<UAnimNotify_Script>();
		N->NotifyName = C.Function ? FName(C.Function) : FName(NAME_None);
		N->bNotifyController = C.bNotifyController;
		N->Notify(Inst, Pawn);
		EXPECT_EQ(Heard(), C.Want);
	}
}

// Fired by the channel advance, the notify reaches the owner the instance plays for.
TEST(ScriptNotify, TheAdvanceFiresItForTheInstancesOwner)
{
	enginetest::StartObjectSystem();
	Heard().clear();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
	Set->Sequences(0).SeqRate = 10.f;
	UAnimNotify_Script* N = animtest::New<UAnimNotify_Script>();
	N->NotifyName = FName(TEXT("PlayStep"));
	FSequenceNotify& E = Set->Sequences(0).Notifys(Set->Sequences(0).Notifys.AddZeroed());
	// AddZeroed only supplies zeroed memory, so the entry is constructed in place before its
	// fields are set.
	new (&E) FSequenceNotify();
	E.NotifyTime = 0.5f;
	E.NotifyObject = N;
	Mesh->DefaultAnimation = Set;
	ANotifyTestPawn* Pawn = animtest::New<ANotifyTestPawn>();
	USkeletalMeshInstance* Inst = animtest::New<USkeletalMeshInstance>();
	Inst->SetMesh(Mesh);
	// The pawn set here is the owner that the notify has to reach.
	Inst->SetActor(Pawn);
	ASSERT_TRUE(Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0));
	ASSERT_TRUE(Inst->PlayAnim(1, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0));
	Inst->Channels(1).BlendAlpha = 1.f;
	// The step of 0.6 carries both channels from the start beyond the notify at 0.5.
	Inst->UpdateAnimation(0.6f);
	// Both channels pass 0.5; only the base channel's start is heard.
	EXPECT_EQ(Heard(), std::vector<std::string>{ "pawn PlayStep" });
}
