// A civilian NPC for the tests of its script natives: its controller knows
// what others it has seen, and one call of a native runs from bytecode.
#pragma once

#include "PatternFixture.h"

#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"

#include <gtest/gtest.h>

namespace civtest
{
	class CivilianNativesTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			appRegisterNativePlaceholders();
			Civilian = AddPatternNpc<ABaseCivilian>(0.f);
			Npcs[0]->Host = new FEAIControllerHost(*Npcs[0], nullptr);
			Npcs[0]->Pawn->Location = FVector(0.f, 0.f, 0.f);
		}
		// One call of the native the code starts with; the result's first four bytes.
		INT Ask(FScriptAssembler& Code, void* Out = nullptr)
		{
			Code.EndParms();
			INT Word = -7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Civilian, Out ? Out : &Word);
			EXPECT_FALSE(Frame.Halted);
			return Word;
		}
		static FScriptAssembler& Object(FScriptAssembler& C, UObject* O)
		{
			return C.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(O)));
		}
		FKnownActor& Know(APawn* Who, const FVector& Where, DWORD Flags = 0)
		{
			FNpcKnowledge& K = *Npcs[0]->Knowledge();
			const INT i = K.KnownActors.AddZeroed();
			K.KnownActors(i).Actor = Who;
			K.KnownActors(i).LastKnownLocation = Where;
			K.KnownActors(i).KnownFlags = Flags;
			return K.KnownActors(i);
		}
		ABaseCivilian* Civilian = nullptr;
	};
}
