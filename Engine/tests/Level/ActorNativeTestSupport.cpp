/*
 * Gives the actor native tests their script-visible variables, four test natives and small
 * bytecode programs to run. A loop built here has its iterator write each element into Found
 * through an out parameter, and the visit native in the body copies Found into a list that the
 * test reads afterwards. The lists and the visit hook are statics that outlive a test, so
 * RegisterTestNatives has to run before a test builds or steps code that uses them.
 */
#include "ActorNativeTestSupport.h"
#include "engine/Level/Level.h"
#include "engine/Render/Material.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"

IMPLEMENT_CLASS(ANativeTestActor)
IMPLEMENT_CLASS(ANativeTestPawn)

void ANativeTestActor::StaticConstructor()
{
	UClass* C = GetClass();
	// The owner prepends every property, so they go in back to front.
	appRegisterNativeProperty<UIntProperty>(C, TEXT("Number"), CPP_PROPERTY_OFFSET(Number), TEXT("Test"), 0);
	appRegisterNativeProperty<UObjectProperty>(C, TEXT("HitMaterial"), CPP_PROPERTY_OFFSET(HitMaterial), TEXT("Test"), 0)->ObjectClass =
		UMaterial::StaticClass();
	appRegisterNativeProperty<UNameProperty>(C, TEXT("HitBone"), CPP_PROPERTY_OFFSET(HitBone), TEXT("Test"), 0);
	appRegisterStructProperty(C, TEXT("BoxMax"), CPP_PROPERTY_OFFSET(BoxMax), appNativeStruct(NAME_Vector), TEXT("Test"), 0);
	appRegisterStructProperty(C, TEXT("BoxMin"), CPP_PROPERTY_OFFSET(BoxMin), appNativeStruct(NAME_Vector), TEXT("Test"), 0);
	appRegisterStructProperty(C, TEXT("HitNormal"), CPP_PROPERTY_OFFSET(HitNormal), appNativeStruct(NAME_Vector), TEXT("Test"), 0);
	appRegisterStructProperty(C, TEXT("HitLocation"), CPP_PROPERTY_OFFSET(HitLocation), appNativeStruct(NAME_Vector), TEXT("Test"), 0);
	appRegisterNativeProperty<UObjectProperty>(C, TEXT("FoundPawn"), CPP_PROPERTY_OFFSET(FoundPawn), TEXT("Test"), 0)->ObjectClass =
		APawn::StaticClass();
	appRegisterNativeProperty<UObjectProperty>(C, TEXT("Found"), CPP_PROPERTY_OFFSET(Found), TEXT("Test"), 0)->ObjectClass =
		AActor::StaticClass();
}

namespace nativetest
{
	std::vector<AActor*>& Visited()
	{
		static std::vector<AActor*> List;
		return List;
	}
	std::vector<INT>& Recorded()
	{
		static std::vector<INT> List;
		return List;
	}
	std::function<void(AActor*)>& VisitHook()
	{
		static std::function<void(AActor*)> Hook;
		return Hook;
	}

	namespace
	{
		// Takes the element from the actor's own variable, not from a parameter. A Self of another
		// class still counts as a visit and records null. The element is stored before the hook
		// runs, so whatever the hook changes cannot alter the entry.
		void execVisit(UObject* Self, FScriptFrame& Stack, void*)
		{
			Stack.FinishParms();
			ANativeTestActor* Actor = Cast<ANativeTestActor>(Self);
			AActor* Element = Actor ? Actor->Found : nullptr;
			Visited().push_back(Element);
			if (VisitHook()) VisitHook()(Element);
		}
		void execRecord(UObject*, FScriptFrame& Stack, void*)
		{
			INT Value = 0;
			// The operand has to be stepped before FinishParms closes the parameter list.
			appStepOperand(Stack, Stack.Object, Value);
			Stack.FinishParms();
			Recorded().push_back(Value);
		}
		void execWaitAndDie(UObject* Self, FScriptFrame& Stack, void*)
		{
			Stack.FinishParms();
			// The wait is only a poll index stored in the state frame; an object that runs no
			// state has no frame, and the call then does nothing.
			if (Self->GetStateFrame()) Self->GetStateFrame()->LatentAction = NATIVE_WaitAndDiePoll;
		}
		void execWaitAndDiePoll(UObject* Self, FScriptFrame&, void*)
		{
			AActor* Actor = static_cast<AActor*>(Self);
			Actor->Level->DestroyActor(Actor);
			Self->GetStateFrame()->LatentAction = 0;
		}
	}

	void RegisterTestNatives()
	{
		appRegisterNative(NATIVE_Visit, &execVisit);
		appRegisterNative(NATIVE_Record, &execRecord);
		appRegisterNative(NATIVE_WaitAndDie, &execWaitAndDie);
		appRegisterLatentPoll(NATIVE_WaitAndDiePoll, &execWaitAndDiePoll);
		Visited().clear();
		Recorded().clear();
		VisitHook() = nullptr;
	}

	UProperty* TestVar(const TCHAR* Name)
	{
		return ANativeTestActor::StaticClass()->FindProperty(Name);
	}

	FScriptAssembler& Var(FScriptAssembler& Code, const TCHAR* Name)
	{
		// A misspelt name records a test failure but does not stop the assembly.
		UProperty* P = TestVar(Name);
		EXPECT_NE(P, nullptr) << enginetest::Narrow(FString(Name));
		return Code.Token(EX_InstanceVariable).Int(H(P));
	}

	FForEach::FForEach(INT Index, UClass* Class, const std::function<void(FScriptAssembler&)>& Parms, UBOOL bBreak)
	{
		Code.Native(Index);
		if (Class) Code.Token(EX_ObjectConst).Int(H(Class));
		else Code.Token(EX_Nothing);
		Var(Code, TEXT("Found"));
		if (Parms) Parms(Code);
		Code.EndParms();
		// The loop's end is unknown until the body is written, so a word is kept free here and
		// patched with EndAt below.
		const INT EndSlot = Code.WordSlot();
		Code.Native(NATIVE_Visit).EndParms();
		// This pop stands ahead of the next token, so the body meets it in its first pass.
		if (bBreak) Code.Token(EX_IteratorPop);
		Code.Token(EX_IteratorNext);
		// EndAt is the offset of the closing pop itself, not of the token after it.
		EndAt = Code.Here();
		Code.Token(EX_IteratorPop);
		Code.Patch(EndSlot, EndAt);
		// Something after the loop, so that running off its end would show.
		Code.Token(EX_Nothing);
	}

	FStepOutcome StepOn(UObject* Self, FScriptAssembler& Code, void* Result)
	{
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, Result);
		// An offset from the start of the code, so it compares directly with EndAt of a loop.
		return {Frame.Halted, static_cast<INT>(Frame.Code - Frame.CodeStart)};
	}
}
