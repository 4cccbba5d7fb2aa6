/*
 * Checks the game's script classes in memory: the native classes they extend, the layout and
 * native binding of their events, and the probe masks of the classes that declare them. The event
 * table supplies the expected sizes and offsets, taken from the call structs declared here; its
 * cases are looked up in the class's own field list and compared with the function's properties.
 * The other two tests walk the class registry by index, so a class added there is covered without
 * a change here, while a new event needs its own row in the table.
 */
#include "GameTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Object/UnProperty.h"
#include "core/Script/ScriptFrame.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <cstddef>
#include <string>
#include <vector>

namespace
{
	using coretest::Narrow;

	// The parameter blocks as the engine's callers of the events lay them out.
	struct FPlayerTickCall { FLOAT DeltaTime; };
	struct FCalcViewCall { AActor* ViewActor; FVector CameraLocation; FRotator CameraRotation; };
	// With 8-byte pointers ReturnValue sits at 8 and the struct is padded to 16, so the table
	// takes 8 + 4 = 12 as the block's size instead of sizeof.
	struct FEncroachingCall { AActor* Other; INT ReturnValue; };

	struct FEventCase
	{
		const TCHAR* Class;
		const TCHAR* Event;
		INT ParmsSize;
		INT ReturnOffset; // 0xFFFF: none
		// A return value is a property of the function too, so its offset is listed here as well
		// as in ReturnOffset.
		std::vector<INT> Offsets; // of the parameters in order
	};

	const std::vector<FEventCase>& EventCases()
	{
		static const std::vector<FEventCase> Cases = {
			{TEXT("GHPlayerController"), TEXT("PlayerTick"), sizeof(FPlayerTickCall), 0xFFFF, {0}},
			{TEXT("GHPlayerController"), TEXT("PlayerCalcView"), sizeof(FCalcViewCall), 0xFFFF,
				{offsetof(FCalcViewCall, ViewActor), offsetof(FCalcViewCall, CameraLocation), offsetof(FCalcViewCall, CameraRotation)}},
			{TEXT("GHPlayerController"), TEXT("InitInputSystem"), 0, 0xFFFF, {}},
			{TEXT("GHPlayerController"), TEXT("StepDampingFadeOut"), sizeof(FLOAT), 0, {0}},
			{TEXT("GHMover"), TEXT("GetBasePos"), sizeof(FVector), 0, {0}},
			{TEXT("GHMover"), TEXT("Attach"), sizeof(AActor*), 0xFFFF, {0}},
			{TEXT("GHMover"), TEXT("Detach"), sizeof(AActor*), 0xFFFF, {0}},
			{TEXT("GHMover"), TEXT("EncroachingOn"), offsetof(FEncroachingCall, ReturnValue) + sizeof(INT),
				offsetof(FEncroachingCall, ReturnValue), {offsetof(FEncroachingCall, Other), offsetof(FEncroachingCall, ReturnValue)}},
		};
		return Cases;
	}

	// Looks only at the fields the class declares itself, ignoring case. An event that is merely
	// inherited gives null and fails the test.
	UFunction* OwnFunction(UClass* Class, const TCHAR* Name)
	{
		for (UField* F = Class->Children; F; F = F->Next)
			if (Cast<UFunction>(F) && appStricmp(F->GetName(), Name) == 0) return static_cast<UFunction*>(F);
		return nullptr;
	}
}

TEST(GameScriptClassesTest, EveryClassExtendsItsNativeClassAndKeepsItsDefaults)
{
	for (INT i = 0; i < appGameScriptClassCount(); ++i)
	{
		const FGameScriptClassName& Name = appGameScriptClassAt(i);
		UClass* C = gametest::ScriptClass(Name.Name);
		ASSERT_NE(C, nullptr) << Narrow(Name.Name);
		UClass* Native = appGetStaticClass(Name.NativeSuper);
		ASSERT_NE(Native, nullptr) << Narrow(Name.NativeSuper);
		EXPECT_EQ(C->GetSuperClass(), Native) << Narrow(Name.Name);
		// A script class may add fields after its native ones but can never be smaller.
		EXPECT_GE(C->GetInstanceSize(), Native->GetInstanceSize()) << Narrow(Name.Name);
		EXPECT_EQ(C->Defaults.Num(), C->GetInstanceSize()) << Narrow(Name.Name);
		EXPECT_FALSE(C->GetFlags() & OF_Native) << Narrow(Name.Name) << " is script-side";
	}
	// The pawn's class carries what a walking player needs.
	AEPawn* Pawn = reinterpret_cast<AEPawn*>(gametest::ScriptClass(TEXT("GHPawn"))->GetDefaults());
	// The defaults are laid out like an instance, so they can be read through the native class's
	// fields without spawning a pawn.
	ASSERT_NE(Pawn, nullptr);
	EXPECT_GT(Pawn->CollisionRadius, 0.f);
	EXPECT_GT(Pawn->CollisionHeight, 0.f);
	EXPECT_GT(Pawn->GroundSpeed, 0.f);
	EXPECT_GT(Pawn->AccelRate, 0.f);
	EXPECT_GT(Pawn->Health, 0);
}

TEST(GameScriptClassesTest, EventsAreBoundToTheGameBodiesWithTheCallersParameterLayout)
{
	for (const FEventCase& Case : EventCases())
	{
		const std::string What = Narrow(Case.Class) + "." + Narrow(Case.Event);
		UClass* C = gametest::ScriptClass(Case.Class);
		ASSERT_NE(C, nullptr) << What;
		UFunction* F = OwnFunction(C, Case.Event);
		ASSERT_NE(F, nullptr) << What;
		EXPECT_TRUE(F->FunctionFlags & FUNC_Native) << What;
		// GHMover and Attach give intAGHMoverexecAttach.
		const std::u16string Symbol = u"intA" + std::u16string(Case.Class) + u"exec" + Case.Event;
		FNativeHandler* Body = static_cast<FNativeHandler*>(appFindGameNativeSymbol(Symbol.c_str()));
		ASSERT_NE(Body, nullptr) << What;
		// The symbol names a variable that holds the handler, not the handler itself, hence the
		// dereference.
		EXPECT_EQ(F->NativeFunc, *Body) << What << " is bound to its body";
		EXPECT_EQ(F->ParmsSize, Case.ParmsSize) << What;
		EXPECT_EQ(F->ReturnValueOffset, Case.ReturnOffset) << What;
		std::vector<INT> Offsets;
		// Fields that are not properties are skipped. The offsets are compared as a sequence, so
		// parameters declared in another order fail even if the block's size is right.
		for (UField* Field = F->Children; Field; Field = Field->Next)
			if (UProperty* P = Cast<UProperty>(Field)) Offsets.push_back(P->Offset);
		EXPECT_EQ(Offsets, Case.Offsets) << What;
	}
}

TEST(GameScriptClassesTest, ProbeMasksCoverTheEventsInTheProbeRange)
{
	INT Probed = 0;
	for (INT i = 0; i < appGameScriptClassCount(); ++i)
	{
		UClass* C = gametest::ScriptClass(appGameScriptClassAt(i).Name);
		ASSERT_NE(C, nullptr);
		for (UField* F = C->Children; F; F = F->Next)
		{
			if (!Cast<UFunction>(F)) continue;
			// An event is probed when its name's index lies in the probe range; the distance from
			// the first index is its bit. An index 3 past the first tests bit 3, mask 8. The 1 is
			// widened before the shift because the distance may exceed 31.
			const INT Index = F->GetFName().GetIndex();
			if (Index < SCRIPT_FIRST_PROBE || Index > SCRIPT_LAST_PROBE) continue;
			++Probed;
			EXPECT_TRUE(C->ProbeMask & (static_cast<QWORD>(1) << (Index - SCRIPT_FIRST_PROBE))) << Narrow(F->GetName());
			EXPECT_TRUE(C->IgnoreMask & (static_cast<QWORD>(1) << (Index - SCRIPT_FIRST_PROBE))) << Narrow(F->GetName());
		}
	}
	// Without this the test would pass even if no event had fallen in the range.
	EXPECT_GE(Probed, 1) << "the player tick is a probed event";
}
