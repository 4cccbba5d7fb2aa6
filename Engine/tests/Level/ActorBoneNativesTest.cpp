// The actor's bone and limb IK natives called from script code: they reach
// the bones and IK records of the actor's skeletal instance, and without a
// skeletal mesh or for a record the instance lacks they answer nothing.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "../Anim/AnimTestSupport.h"
#include "engine/Level/ActorNatives.h"

#include <vector>

using namespace nativetest;

namespace
{
	enum
	{
		NATIVE_SetIKTargetFlags = 1112,
		NATIVE_SetIKTargetVectors = 1114,
		NATIVE_AddIKTarget = 1123,
		NATIVE_SetIKTargetBone = 1124,
		NATIVE_SetIKTargetPair = 1127,
		NATIVE_SetIKTargetValue = 1128,
		NATIVE_GetIKTargetValue = 1129,
		NATIVE_SetIKTargetParam = 1373,
		NATIVE_FreezeBone = 1705,
		NATIVE_StartIKTargetFadeA = 2512,
		NATIVE_StartIKTargetFadeB = 2513,
	};

	class ActorBoneNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ANativeTestActor* Actor = nullptr;
		USkeletalMeshInstance* Instance = nullptr;

		// A leg: hip, knee 40 below, foot 40 further.
		void SetUp() override
		{
			RegisterTestNatives();
			appInstallActorLinks();
			Actor = W.Spawn<ANativeTestActor>();
			USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Pelvis"), TEXT("Thigh"), TEXT("Knee"), TEXT("Foot") }, 40.f);
			Actor->Mesh = Mesh;
			Actor->DrawType = 2;
			Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
			ASSERT_NE(Instance, nullptr);
		}

		template <class T> T Call(FScriptAssembler& Code, T Preset = T())
		{
			T Result = Preset;
			StepOn(Actor, Code, &Result);
			return Result;
		}
		INT AddTarget()
		{
			FScriptAssembler Add;
			Add.Native(NATIVE_AddIKTarget).EndParms();
			return Call<INT>(Add, -7);
		}
		void Run(FScriptAssembler& Code) { StepOn(Actor, Code, nullptr); }
	};
}

TEST_F(ActorBoneNatives, IkRecordsAreMadeAndSteered)
{
	EXPECT_EQ(AddTarget(), 0);
	EXPECT_EQ(AddTarget(), 1);
	ASSERT_EQ(Instance->IKTargets.Num(), 2);
	FScriptAssembler Bone;
	Bone.Native(NATIVE_SetIKTargetBone).IntConst(1).NameConst(FName(TEXT("Foot")).GetIndex()).EndParms();
	Run(Bone);
	const FIKTarget& T = Instance->IKTargets(1);
	ASSERT_EQ(T.IKChain.Num(), 3);
	EXPECT_EQ(T.IKChain(0).Bone, 1);
	EXPECT_EQ(T.IKChain(2).Bone, 3);
	EXPECT_FLOAT_EQ(T.IKChain(0).Length, 40.f);
	EXPECT_FLOAT_EQ(T.IKChain(1).Length, 40.f);
	FScriptAssembler Flags, Vectors, Param, Pair, Value, Get;
	Flags.Native(NATIVE_SetIKTargetFlags).IntConst(1).IntConst(1).FloatConst(0.5f).EndParms();
	Vectors.Native(NATIVE_SetIKTargetVectors).IntConst(1).VectorConst(1, 2, 3).VectorConst(4, 5, 6).VectorConst(0, 0, 1).EndParms();
	Param.Native(NATIVE_SetIKTargetParam).IntConst(1).FloatConst(2.5f).EndParms();
	Pair.Native(NATIVE_SetIKTargetPair).IntConst(1).IntConst(7).IntConst(8).EndParms();
	Value.Native(NATIVE_SetIKTargetValue).IntConst(1).IntConst(0x40).EndParms();
	for (FScriptAssembler* Code : { &Flags, &Vectors, &Param, &Pair, &Value }) Run(*Code);
	EXPECT_EQ(T.IKFlags, IKF_Enabled | IKF_Changed);
	EXPECT_EQ(T.IKIndex, 1);
	EXPECT_EQ(T.IKSwitchTime, 0.5f);
	EXPECT_EQ(T.IKOffset, FVector(1, 2, 3));
	EXPECT_EQ(T.IKPosition, FVector(4, 5, 6));
	EXPECT_EQ(T.IKSlack, 2.5f);
	EXPECT_EQ(T.IKRefPair[0], 7);
	EXPECT_EQ(T.IKRefPair[1], 8);
	Get.Native(NATIVE_GetIKTargetValue).IntConst(1).EndParms();
	EXPECT_EQ(Call<INT>(Get), 0x40);
	// A fade toward the weight it has does nothing unless forced.
	FScriptAssembler Same, Forced;
	Same.Native(NATIVE_StartIKTargetFadeA).IntConst(1).FloatConst(0.f).FloatConst(2.f).IntConst(0).EndParms();
	Run(Same);
	EXPECT_EQ(T.IKWeight.Duration, 0.f);
	Forced.Native(NATIVE_StartIKTargetFadeA).IntConst(1).FloatConst(0.f).FloatConst(2.f).IntConst(1).EndParms();
	Run(Forced);
	EXPECT_EQ(T.IKWeight.Duration, 2.f);
}

TEST_F(ActorBoneNatives, RecordsTheInstanceLacksAndActorsWithoutSkeletonsAnswerNothing)
{
	ASSERT_EQ(AddTarget(), 0);
	struct FCase
	{
		const char* Name;
		INT Index;
	} Cases[] = { { "past the records", 1 }, { "negative", -1 }, { "far past", 100000 } };
	for (const FCase& C : Cases)
	{
		FScriptAssembler Value, Get, Fade, Bone;
		Value.Native(NATIVE_SetIKTargetValue).IntConst(C.Index).IntConst(5).EndParms();
		Get.Native(NATIVE_GetIKTargetValue).IntConst(C.Index).EndParms();
		Fade.Native(NATIVE_StartIKTargetFadeB).IntConst(C.Index).FloatConst(1.f).FloatConst(1.f).IntConst(1).EndParms();
		Bone.Native(NATIVE_SetIKTargetBone).IntConst(C.Index).NameConst(FName(TEXT("Foot")).GetIndex()).EndParms();
		Run(Value);
		Run(Fade);
		Run(Bone);
		EXPECT_EQ(Call<INT>(Get, 9), 0) << C.Name;
		EXPECT_EQ(Instance->IKTargets.Num(), 1) << C.Name;
		EXPECT_EQ(Instance->IKTargets(0).IKValue, 0u) << C.Name;
	}
	// A chain needs a bone with two above it.
	FScriptAssembler Short;
	Short.Native(NATIVE_SetIKTargetBone).IntConst(0).NameConst(FName(TEXT("Thigh")).GetIndex()).EndParms();
	Run(Short);
	EXPECT_EQ(Instance->IKTargets(0).IKChain.Num(), 0);
	Actor->Mesh = nullptr;
	EXPECT_EQ(AddTarget(), -1);
}

TEST_F(ActorBoneNatives, BoneNativesReachTheInstance)
{
	// Found by name, called as a bound function is.
	appResetNativeSymbolLookups();
	appInstallActorNativeLookups();
	const auto CallNamed = [this](const char16_t* Symbol, FScriptAssembler& Parms, void* Result) {
		FScriptFrame Frame(nullptr, Actor, Parms.Data(), Parms.Size(), 0, nullptr);
		FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		ASSERT_NE(Handler, nullptr) << enginetest::Narrow(reinterpret_cast<const TCHAR*>(Symbol));
		(*Handler)(Actor, Frame, Result);
	};
	FScriptAssembler Location;
	Location.NameConst(FName(TEXT("Knee")).GetIndex()).VectorConst(0, 0, 5).FloatConst(2.f).FloatConst(1.f).FloatConst(0.f).EndParms();
	CallNamed(u"intAActorexecSetBoneLocation", Location, nullptr);
	ASSERT_EQ(Instance->BoneControllersB.Num(), 1);
	EXPECT_EQ(Instance->BoneControllersB(0).Location, FVector(0, 0, 5));
	EXPECT_EQ(Instance->BoneControllersB(0).bLocationEnabled, 1);
	FScriptAssembler Scale;
	Scale.IntConst(2).FloatConst(1.5f).NameConst(FName(TEXT("Foot")).GetIndex()).EndParms();
	CallNamed(u"intAActorexecSetBoneScale", Scale, nullptr);
	ASSERT_EQ(Instance->BoneScales.Num(), 3);
	EXPECT_EQ(Instance->BoneScales(2).Bone, 3);
	FScriptAssembler Speeds;
	Speeds.FloatConst(20.f).FloatConst(5.f).EndParms();
	CallNamed(u"intAActorexecSetIKFade", Speeds, nullptr);
	EXPECT_EQ(Instance->LookTurnSpeed, 20.f);
	EXPECT_EQ(Instance->LookReturnSpeed, 5.f);
	// An unknown bone: the unit frame, not a zero one.
	FScriptAssembler Unknown;
	Unknown.NameConst(FName(TEXT("Tail")).GetIndex()).IntConst(1).EndParms();
	FCoords Coords(FVector(9, 9, 9), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0));
	CallNamed(u"intAActorexecGetBoneCoords", Unknown, &Coords);
	EXPECT_EQ(Coords.Origin, FVector(0, 0, 0));
	EXPECT_EQ(Coords.XAxis, FVector(1, 0, 0));
	EXPECT_EQ(Coords.ZAxis, FVector(0, 0, 1));
	FScriptAssembler Known;
	Known.NameConst(FName(TEXT("Foot")).GetIndex()).IntConst(1).EndParms();
	CallNamed(u"intAActorexecGetBoneCoords", Known, &Coords);
	EXPECT_TRUE(animtest::Near(Coords.Origin, Actor->Location + FVector(120, 0, 0)));
	appResetNativeSymbolLookups();
	// A hold of the pose through its index.
	FScriptAssembler Freeze;
	Freeze.Native(NATIVE_FreezeBone).NameConst(FName(TEXT("Knee")).GetIndex()).FloatConst(0.f).IntConst(0).FloatConst(0.f).IntConst(1).EndParms();
	Run(Freeze);
	ASSERT_EQ(Instance->BoneControllersA.Num(), 1);
	EXPECT_EQ(Instance->BoneControllersA(0).ControlFlags, static_cast<DWORD>(BCF_WholeFrame));
	EXPECT_EQ(Instance->BoneControllersA(0).RotationAlpha, 1.f);
}
