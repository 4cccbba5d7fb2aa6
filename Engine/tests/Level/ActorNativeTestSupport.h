// Support of the actor native tests: an actor class with script variables for
// out parameters, test natives that record what a loop body or state code saw,
// and runners that step bytecode through the native table.
#pragma once

#include "EngineTestSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

class UMaterial;

// An actor with variables that natives write through out parameters.
class ANativeTestActor : public AActor
{
	DECLARE_CLASS(ANativeTestActor, AActor, 0, EngineTest)
	void StaticConstructor();
	AActor* Found = nullptr;
	APawn* FoundPawn = nullptr;
	FVector HitLocation = FVector(7, 7, 7);
	FVector HitNormal = FVector(7, 7, 7);
	FVector BoxMin = FVector(9, 9, 9);
	FVector BoxMax = FVector(9, 9, 9);
	FName HitBone;
	UMaterial* HitMaterial = nullptr;
	INT Number = 0;
};

class ANativeTestPawn : public APawn
{
	DECLARE_CLASS(ANativeTestPawn, APawn, 0, EngineTest)
};

namespace nativetest
{
	// Test-only natives at indices the system leaves free.
	enum
	{
		// Records the running actor's Found variable and runs the visit hook.
		NATIVE_Visit = 4090,
		// Records an int parameter.
		NATIVE_Record = 4091,
		// A latent wait whose poll destroys the waiting actor.
		NATIVE_WaitAndDie = 4092,
		NATIVE_WaitAndDiePoll = 4093,
	};
	void RegisterTestNatives();
	std::vector<AActor*>& Visited();
	std::vector<INT>& Recorded();
	// Runs at every visit with the element the body sees.
	std::function<void(AActor*)>& VisitHook();

	inline DWORD H(UObject* Object) { return appObjectToScriptHandle(Object); }
	// The script variable of the test actor's class of that name.
	UProperty* TestVar(const TCHAR* Name);
	// Writes the instance variable token for the test actor's variable.
	FScriptAssembler& Var(FScriptAssembler& Code, const TCHAR* Name);

	// A foreach loop over the native Index: Parms writes the parameters after
	// the class and out variable (Found); the body records each element. The
	// end of the loop is EndAt; Break makes the body leave at its first element.
	struct FForEach
	{
		FScriptAssembler Code;
		INT EndAt = 0;
		FForEach(INT Index, UClass* Class, const std::function<void(FScriptAssembler&)>& Parms, UBOOL bBreak = 0);
	};
	// Steps the code's first expression on Self; returns the frame's halt state
	// and where the code pointer ended.
	struct FStepOutcome
	{
		UBOOL Halted;
		INT CodeAt;
	};
	FStepOutcome StepOn(UObject* Self, FScriptAssembler& Code, void* Result);
}
