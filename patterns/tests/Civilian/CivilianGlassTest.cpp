// The glass in a civilian's way, asked from bytecode: only an electro-chromatic
// pane turned opaque counts, and its switch is named instead when the switch is
// off and nearer than the pane.
#include "CivilianWalledFixture.h"

#include "ScriptTestSupport.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnNativeRegistration.h"

using namespace patterntest;

// A pane as the gameplay objects make it: known by its name and state, with a reference to its switch.
class ACivilianTestPane : public AActor
{
	DECLARE_CLASS(ACivilianTestPane, AActor, 0, PatternTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {
			{TEXT("ChromaTrigger"), CPP_PROPERTY_OFFSET(ChromaTrigger), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}

public:
	AActor* ChromaTrigger = nullptr;
};
IMPLEMENT_CLASS(ACivilianTestPane)

namespace
{
	class CivilianGlassTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			scripttest::RegisterTestTokens();
			Stand(FVector(0, 0, 0));
			Switch = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		}
		static void PutIn(AActor* A, const TCHAR* State)
		{
			A->CreateStateFrame();
			A->GetStateFrame()->StateNode = State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State))) : nullptr;
		}
		// The civilian asks about the way to Target; the actor named, or none.
		AActor* Ask2325(const FVector& Target, UBOOL& bFound)
		{
			alignas(16) BYTE Locals[16] = {};
			FScriptAssembler Code;
			Code.Native(2325).VectorConst(Target.X, Target.Y, Target.Z).Token(scripttest::Local).Byte(0).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			EXPECT_FALSE(Frame.Halted);
			bFound = Answer;
			return *reinterpret_cast<AActor**>(Locals);
		}
		AEAIPawn* Switch = nullptr;
	};

	TEST_F(CivilianGlassTest, OnlyOpaqueChromaticGlassBlocksAndItsSwitchIsNamedWhenOffAndNearer)
	{
		enum EExpect { None, ThePane, TheSwitch };
		struct FCase
		{
			const char* Name;
			const TCHAR* PaneName;
			const TCHAR* PaneState;
			UBOOL bWall;
			UBOOL bHasSwitch;
			FVector SwitchAt;
			const TCHAR* SwitchState;
			EExpect Expect;
		} const Cases[] = {
			{"nothing in the way", TEXT("ElectroChromaticGlass0"), TEXT("s_Opaque"), 0, 0, FVector(0, 0, 0), nullptr, None},
			{"an opaque pane without a switch", TEXT("ElectroChromaticGlass1"), TEXT("s_Opaque"), 1, 0, FVector(0, 0, 0), nullptr, ThePane},
			{"a clear pane", TEXT("ElectroChromaticGlass2"), TEXT("s_Clear"), 1, 0, FVector(0, 0, 0), nullptr, None},
			{"a pane in no state", TEXT("ElectroChromaticGlass3"), nullptr, 1, 0, FVector(0, 0, 0), nullptr, None},
			{"opaque, but not chromatic glass", TEXT("WindowPane0"), TEXT("s_Opaque"), 1, 0, FVector(0, 0, 0), nullptr, None},
			{"the switch is off and nearer", TEXT("ElectroChromaticGlass4"), TEXT("s_Opaque"), 1, 1, FVector(0, 100, 0), TEXT("s_Off"), TheSwitch},
			{"the switch is off but farther", TEXT("ElectroChromaticGlass5"), TEXT("s_Opaque"), 1, 1, FVector(0, 900, 0), TEXT("s_Off"), ThePane},
			{"the switch is already on", TEXT("ElectroChromaticGlass6"), TEXT("s_Opaque"), 1, 1, FVector(0, 100, 0), TEXT("s_On"), ThePane},
			{"the switch stands where the pawn does", TEXT("ElectroChromaticGlass7"), TEXT("s_Opaque"), 1, 1, FVector(0, 0, 0), nullptr, ThePane},
		};
		for (const FCase& C : Cases)
		{
			ACivilianTestPane* Pane = ::ConstructObject<ACivilianTestPane>(ACivilianTestPane::StaticClass(), GTransientPackage, FName(C.PaneName));
			Pane->Location = FVector(300, 0, 0);
			PutIn(Pane, C.PaneState);
			Pane->ChromaTrigger = C.bHasSwitch ? Switch : nullptr;
			Switch->Location = C.SwitchAt;
			PutIn(Switch, C.SwitchState);
			Walls->WallActor = Pane;
			Walls->Walls.clear();
			if (C.bWall) Walls->Walls.push_back({300, -100, 300, 100});
			UBOOL bFound = 0;
			AActor* Named = Ask2325(FVector(600, 0, 0), bFound);
			EXPECT_EQ(C.Expect != None, bFound) << C.Name;
			AActor* const Expected = C.Expect == ThePane ? static_cast<AActor*>(Pane) : C.Expect == TheSwitch ? static_cast<AActor*>(Switch) : nullptr;
			EXPECT_EQ(Expected, Named) << C.Name;
		}
	}
}
