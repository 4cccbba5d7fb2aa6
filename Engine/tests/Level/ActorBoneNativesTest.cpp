// The actor's bone and limb IK natives called from script code: they reach
// the bones and IK records of the actor's skeletal instance, and without a
// skeletal mesh or for a record the instance lacks they answer nothing.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "../Anim/AnimTestSupport.h"
#include "engine/Level/ActorNatives.h"
#include "engine/Mesh/StaticMesh.h"

#include <vector>

using namespace nativetest;

namespace
{
	// Indices for calls made through Native(). The pawn fixture further down uses 1112, 1123 and
	// 1124 as plain numbers, so a change here has to be made there too.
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
			// The chain runs along X, 40 a bone: Pelvis is bone 0 at 0, Thigh 1 at 40, Knee 2 at
			// 80 and Foot 3 at 120. The bone indices and distances expected in these tests follow
			// from this.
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
			// -7 is neither a record index nor the -1 answered without a mesh, so a native that
			// writes nothing is noticed.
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
	// A reference into the array, taken after both records were added; adding another could move
	// the storage under it.
	const FIKTarget& T = Instance->IKTargets(1);
	// The named bone ends the chain and its two parents come before it: Thigh 1, Knee 2, Foot 3.
	// Each length checked is the distance to the next bone, 40.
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
	// Compared whole after all five calls, so none of the other four may add a flag. The flag
	// native marks the record as changed besides enabling it.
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
	// The parameters are record, target weight, duration and force. A new record's weight is 0, so
	// a fade to 0 is dropped and the duration stays 0; with the force flag the 2 seconds are
	// taken.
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
	// With one record in place, 1 is the first index past the end; a check of the upper bound
	// alone would let -1 through.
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
	// ASSERT_NE leaves the lambda, not the test, so a missing symbol fails the test while its
	// later lines still run. The lambda relies on the lookups installed just above and must not be
	// called after they are reset.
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
	// The parameters are slot, factor and bone. Writing slot 2 grows the list to three, so slots 0
	// and 1 come into being as well.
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
	// Filled with an origin of 9 and zero axes, so that both the cleared origin and the unit axes
	// must have been written by the native.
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

namespace
{
	enum
	{
		NATIVE_UpdateFootPlacement = 1122,
		NATIVE_ClearBodyImpulses = 1193,
		NATIVE_TraceFootPlacement = 1369,
		NATIVE_AddMeshDisplacement = 1372,
		NATIVE_SetFeetIKFade = 2511,
		NATIVE_ResetBoneAttachment = 3972,
	};

	// Appends an object parameter. None has a token of its own with no operand after it; a real
	// object is written as its 32-bit handle. The code is returned so that further parameters can
	// be chained on.
	FScriptAssembler& ObjectParm(FScriptAssembler& Code, UObject* Object)
	{
		return Object ? Code.Token(EX_ObjectConst).Int(static_cast<INT>(H(Object))) : Code.Token(EX_NoObject);
	}

	// A bound-by-name native called as binding calls it.
	void CallNamed(AActor* Self, const char16_t* Symbol, FScriptAssembler& Parms, void* Result)
	{
		// The lookups are installed for this one call and cleared before the assert, so a missing
		// symbol leaves none behind. Handler is used after the clearing, which needs the slot it
		// points to to outlive the lookup table.
		appResetNativeSymbolLookups();
		appInstallActorNativeLookups();
		FScriptFrame Frame(nullptr, Self, Parms.Data(), Parms.Size(), 0, nullptr);
		FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		appResetNativeSymbolLookups();
		ASSERT_NE(Handler, nullptr);
		(*Handler)(Self, Frame, Result);
	}
}

TEST_F(ActorBoneNatives, ActorsAreSeatedAtBonesByNameOrByIndexAndLetGo)
{
	const INT Knee = Instance->FindBone(FName(TEXT("Knee")));
	// A bLive of 0 passes None in place of the child. SeatedIndex is the index a seated child must
	// hold: INDEX_NONE when it sits by name, the given index when the name was unknown. The
	// skeleton has bones 0 to 3, so 4 is the first index refused.
	struct FCase
	{
		const char* Name;
		const TCHAR* Bone;
		INT BoneIndex;
		UBOOL bLive;
		INT Result;
		INT SeatedIndex;
	} const Cases[] = {
		{ "a bone of the skeleton", TEXT("Knee"), INDEX_NONE, 1, 1, INDEX_NONE },
		{ "a known bone wins over an index", TEXT("Foot"), 1, 1, 1, INDEX_NONE },
		{ "an unknown name seated by index", TEXT("Tail"), 2, 1, 1, 2 },
		{ "an unknown name without an index", TEXT("Tail"), INDEX_NONE, 1, 0, INDEX_NONE },
		{ "an index past the skeleton", TEXT("Tail"), 4, 1, 0, INDEX_NONE },
		{ "a negative index", TEXT("Tail"), -5, 1, 0, INDEX_NONE },
		{ "no attachment", TEXT("Knee"), INDEX_NONE, 0, 0, INDEX_NONE },
	};
	for (const FCase& C : Cases)
	{
		ANativeTestActor* Child = W.Spawn<ANativeTestActor>(FVector(500, 0, 0));
		// Two different origins, so that a copy of the present frame into the previous one can be
		// told from no copy.
		Instance->PrevMeshToWorld = FCoords(FVector(-1, -1, -1));
		Instance->MeshToWorld = FCoords(FVector(3, 4, 5));
		FScriptAssembler Attach;
		// After the child come the bone name, the index, the flag 7 and nine numbers, 1 to 9,
		// given as three floats and two vectors. They end up in AttachBoneOffsets in that order,
		// so element i holds i + 1.
		ObjectParm(Attach, C.bLive ? Child : nullptr)
			.NameConst(FName(C.Bone).GetIndex())
			.IntConst(C.BoneIndex)
			.IntConst(7)
			.FloatConst(1.f)
			.FloatConst(2.f)
			.FloatConst(3.f)
			.VectorConst(4, 5, 6)
			.VectorConst(7, 8, 9)
			.EndParms();
		INT Result = -1;
		CallNamed(Actor, u"intAActorexecAttachToBone", Attach, &Result);
		EXPECT_EQ(Result, C.Result) << C.Name;
		if (!C.Result)
		{
			EXPECT_EQ(Child->Base, nullptr) << C.Name;
			EXPECT_EQ(Child->AttachBoneName, FName(NAME_None)) << C.Name;
			EXPECT_EQ(Child->AttachBoneOffsets[0], 0.f) << C.Name;
			continue;
		}
		// The link is held on both sides, in the child's Base and in the parent's Attached list,
		// and detaching has to undo both.
		EXPECT_EQ(Child->Base, Actor) << C.Name;
		EXPECT_NE(Actor->Attached.FindItemIndex(Child), INDEX_NONE) << C.Name;
		EXPECT_EQ(Child->AttachBoneName, FName(C.Bone)) << C.Name;
		EXPECT_EQ(Child->AttachBoneIndex, C.SeatedIndex) << C.Name;
		// The flag counts for a seat by index; with a known bone name the 7 is dropped and 0
		// stored.
		EXPECT_EQ(Child->AttachBoneFlag, C.SeatedIndex == INDEX_NONE ? 0 : 7) << C.Name;
		for (INT i = 0; i < 9; ++i) EXPECT_EQ(Child->AttachBoneOffsets[i], static_cast<FLOAT>(i + 1)) << C.Name;
		// Only a seat by index keeps the frame the mesh stood in.
		EXPECT_EQ(Instance->PrevMeshToWorld.Origin, C.SeatedIndex == INDEX_NONE ? FVector(-1, -1, -1) : FVector(3, 4, 5)) << C.Name;
		FScriptAssembler Detach;
		ObjectParm(Detach, Child).EndParms();
		Result = -1;
		CallNamed(Actor, u"intAActorexecDetachFromBone", Detach, &Result);
		EXPECT_EQ(Result, 1) << C.Name;
		EXPECT_EQ(Child->Base, nullptr) << C.Name;
		EXPECT_EQ(Actor->Attached.FindItemIndex(Child), INDEX_NONE) << C.Name;
		EXPECT_EQ(Child->AttachBoneName, FName(NAME_None)) << C.Name;
		EXPECT_EQ(Child->AttachBoneIndex, INDEX_NONE) << C.Name;
	}
	(void)Knee;
	// Letting go of a seat by index keeps the name; a reset of None does nothing.
	ANativeTestActor* Other = W.Spawn<ANativeTestActor>();
	Other->AttachBoneName = FName(TEXT("Knee"));
	Other->AttachBoneIndex = 2;
	Other->AttachBoneFlag = 3;
	FScriptAssembler Reset, ResetNone;
	ObjectParm(Reset.Native(NATIVE_ResetBoneAttachment), Other).EndParms();
	ObjectParm(ResetNone.Native(NATIVE_ResetBoneAttachment), nullptr).EndParms();
	Run(ResetNone);
	EXPECT_EQ(Other->AttachBoneIndex, 2);
	Run(Reset);
	EXPECT_EQ(Other->AttachBoneIndex, INDEX_NONE);
	EXPECT_EQ(Other->AttachBoneFlag, 0);
	EXPECT_EQ(Other->AttachBoneName, FName(TEXT("Knee")));
	// Without a skeleton nothing is seated or let go.
	ANativeTestActor* Plain = W.Spawn<ANativeTestActor>();
	EXPECT_FALSE(Plain->AttachToBone(Other, FName(TEXT("Knee")), INDEX_NONE, 0, 0, 0, 0, FVector(0, 0, 0), FVector(0, 0, 0)));
	EXPECT_FALSE(Plain->DetachFromBone(Other));
}

TEST_F(ActorBoneNatives, AnActorOnABoneFollowsTheBoneEachTick)
{
	ANativeTestActor* Child = W.Spawn<ANativeTestActor>(FVector(-300, 0, 0));
	Child->RelativeLocation = FVector(0, 0, 5);
	ASSERT_TRUE(Actor->AttachToBone(Child, FName(TEXT("Knee")), INDEX_NONE, 0, 0, 0, 0, FVector(0, 0, 0), FVector(0, 0, 0)));
	const INT Knee = Instance->FindBone(FName(TEXT("Knee")));
	// 16384 is a quarter of the 65536 units in a full turn, so the knee's 80 along X becomes 80
	// along Y: (100, 50 + 80, 20) = (100, 130, 20).
	struct FStep
	{
		FVector Location;
		INT Yaw;
		FVector KneeAt;
	} const Steps[] = { { FVector(0, 0, 0), 0, FVector(80, 0, 0) }, { FVector(100, 50, 0), 0, FVector(180, 50, 0) },
		{ FVector(100, 50, 20), 16384, FVector(100, 130, 20) } };
	QWORD Frame = 900;
	for (const FStep& S : Steps)
	{
		Actor->Location = S.Location;
		Actor->Rotation = FRotator(0, S.Yaw, 0);
		// A pose is kept for the engine frame it was built in, so the counter has to move on
		// before each tick; otherwise the tick would meet a pose already built.
		appSetEngineFrameCounter(++Frame);
		Actor->TickMeshAnimation(0.1f);
		// The knee where this frame's pose and placement put it; the seat's own offset lies along the knee's axes, up here.
		const FVector KneeAt = Instance->GetBoneLocation(Knee, 0);
		EXPECT_TRUE(animtest::Near(KneeAt, S.KneeAt, 1e-2f)) << S.Yaw;
		// The child's RelativeLocation of 5 up is added to the bone's place; a turn about the
		// vertical axis does not change it.
		EXPECT_TRUE(animtest::Near(Child->Location, S.KneeAt + FVector(0, 0, 5), 1e-2f)) << S.Yaw;
		EXPECT_EQ(Child->Rotation.Yaw & 0xFFFF, S.Yaw);
	}
	// A seat by index of a name the skeleton lacks follows that bone.
	ANativeTestActor* ByIndex = W.Spawn<ANativeTestActor>(FVector(-300, 0, 0));
	ASSERT_TRUE(Actor->AttachToBone(ByIndex, FName(TEXT("Tail")), 3, 0, 0, 0, 0, FVector(0, 0, 0), FVector(0, 0, 0)));
	appSetEngineFrameCounter(++Frame);
	Actor->TickMeshAnimation(0.1f);
	EXPECT_TRUE(animtest::Near(ByIndex->Location, Instance->GetBoneLocation(3, 0), 1e-3f));
	// Once let go it stays where it was left.
	const FVector Left = Child->Location;
	ASSERT_TRUE(Actor->DetachFromBone(Child));
	Actor->Location = FVector(-200, 0, 0);
	appSetEngineFrameCounter(++Frame);
	Actor->TickMeshAnimation(0.1f);
	EXPECT_EQ(Child->Location, Left);
}

// An actor that blends toward a second point by a weight it is handed back.
class ABlendedSeatActor : public ANativeTestActor
{
	DECLARE_CLASS(ABlendedSeatActor, ANativeTestActor, 0, EngineTest)
	FLOAT Weight = 0.25f;
	// Weight per second: with the 0.1 s step set in the test the weight falls by 2 x 0.1 = 0.2,
	// from 0.25 to 0.05.
	FLOAT Rate = 2.f;
	// A return of 1 says that there is a second point. The faded weight comes back through
	// SetSecondaryAttachWeight, which is how the fade goes on from one update to the next.
	UBOOL GetSecondaryAttachment(FName& Point, FLOAT& OutWeight, FLOAT& OutRate) override
	{
		Point = FName(TEXT("Foot"));
		OutWeight = Weight;
		OutRate = Rate;
		return 1;
	}
	void SetSecondaryAttachWeight(FLOAT NewWeight) override { Weight = NewWeight; }
};
IMPLEMENT_CLASS(ABlendedSeatActor)

TEST_F(ActorBoneNatives, ASecondPointPullsTheSeatByItsFadingWeight)
{
	ABlendedSeatActor& Seat = *W.Spawn<ABlendedSeatActor>();
	Seat.AttachBoneName = FName(TEXT("Knee"));
	appSetEngineFrameCounter(950);
	Instance->GetBoneCoords(0, 1);
	// The fade's time step is read from the instance, not passed to UpdateBoneAttachment, so it is
	// set by hand here, where no tick ran.
	Instance->LastDelta = 0.1f;
	const FVector KneeAt = Instance->GetBoneCoords(2, 0).Origin, FootAt = Instance->GetBoneCoords(3, 0).Origin;
	ASSERT_TRUE(Actor->UpdateBoneAttachment(&Seat, FName(TEXT("Knee")), 0));
	// The weight used is the one before fading: a quarter of the 40 units from knee to foot, so 10
	// beyond the knee. The faded 0.05 is stored for the next update.
	EXPECT_TRUE(animtest::Near(Seat.Location, KneeAt + (FootAt - KneeAt) * 0.25f, 1e-3f));
	EXPECT_FLOAT_EQ(Seat.Weight, 0.05f);
	// A point neither a bone nor an alias names: nothing moves, and a built pose says so.
	Seat.Location = FVector(1, 1, 1);
	EXPECT_FALSE(Actor->UpdateBoneAttachment(&Seat, FName(TEXT("Tail")), 0));
	EXPECT_FALSE(Actor->UpdateBoneAttachment(&Seat, FName(NAME_None), 0));
	EXPECT_EQ(Seat.Location, FVector(1, 1, 1));
}

TEST_F(ActorBoneNatives, AFootTraceFromScriptFillsItsOuts)
{
	// TraceFootPlacement(out HitLocation, out HitNormal, Point, out HitActor, out Primitive, CacheSlot).
	FScriptAssembler Code;
	Code.Native(NATIVE_TraceFootPlacement);
	// Out parameters need variables to write to, so they name properties of the test actor, and
	// the checks below read the results from Actor.
	Var(Code, TEXT("HitLocation"));
	Var(Code, TEXT("HitNormal"));
	Code.VectorConst(0, 0, 50);
	Var(Code, TEXT("Found"));
	Var(Code, TEXT("Number"));
	Code.IntConst(0).EndParms();
	Actor->Number = 12345;
	AActor* Hit = Call<AActor*>(Code);
	ASSERT_NE(Hit, nullptr);
	EXPECT_EQ(Actor->Found, Hit);
	EXPECT_TRUE(animtest::Near(Actor->HitLocation, FVector(0, 0, 1), 1e-3f));
	EXPECT_EQ(Actor->HitNormal, FVector(0, 0, 1));
	EXPECT_EQ(Actor->Number, INDEX_NONE) << "no primitive was met";
}

TEST_F(ActorBoneNatives, BodyImpulsesAndMeshDisplacementReachTheInstance)
{
	ASSERT_EQ(AddTarget(), 0);
	Instance->PendingBodyImpulses.AddItem(FBodyImpulse{ 2, FVector(0, 0, 50) });
	Instance->PendingBodyImpulses.AddItem(FBodyImpulse{ 3, FVector(0, 10, 0) });
	FScriptAssembler Clear;
	Clear.Native(NATIVE_ClearBodyImpulses).EndParms();
	Run(Clear);
	EXPECT_EQ(Instance->PendingBodyImpulses.Num(), 0);
	EXPECT_EQ(Instance->IKTargets.Num(), 1) << "the IK records stay";
	// Without the character glue's record the displacement goes nowhere; with it, into both sums.
	FScriptAssembler Move;
	Move.Native(NATIVE_AddMeshDisplacement).VectorConst(1, 2, 3).EndParms();
	Run(Move);
	FIkCharacterInstance Glue;
	// Glue lives on this test's stack, so the pointer is taken back before the test ends. The
	// first Run came before it was set and is lost; the two after it add up: 2 x (1, 2, 3) = (2,
	// 4, 6).
	Instance->IkCharacterState = &Glue;
	Run(Move);
	Run(Move);
	Instance->IkCharacterState = nullptr;
	EXPECT_EQ(Glue.Displacement[0], FVector(2, 4, 6));
	EXPECT_EQ(Glue.Displacement[1], FVector(2, 4, 6));
}

namespace
{
	// A pawn on one leg (animtest::LegMesh) standing on the fixture's floor
	// with its cylinder centred 90 up.
	class PawnFootPlacement : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ANativeTestPawn* Pawn = nullptr;
		USkeletalMeshInstance* Instance = nullptr;
		// The placement lent to the instance while a pose is built or the limbs are ticked. It is
		// a copy of the pawn's data, so a test that moves the pawn must update it as well.
		FAnimOwner Owner;
		QWORD Frame = 1200;
		static constexpr INT Ankle = 3;

		void SetUp() override
		{
			RegisterTestNatives();
			appInstallActorLinks();
			// A centre 90 up with a half height of 90 puts the cylinder's bottom on the floor at
			// 0, and the PrePivot of -90 places the mesh from there, so the animated ankle rests
			// at the origin.
			Pawn = W.Spawn<ANativeTestPawn>(FVector(0, 0, 90));
			Pawn->CollisionRadius = 34.f;
			Pawn->CollisionHeight = 90.f;
			Pawn->PrePivot = FVector(0, 0, -90);
			USkeletalMesh* Mesh = animtest::LegMesh();
			Pawn->Mesh = Mesh;
			Pawn->DrawType = 2;
			Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Pawn));
			ASSERT_NE(Instance, nullptr);
			Owner.Location = Pawn->Location;
			Owner.PrePivot = Pawn->PrePivot;
			Owner.bPawn = 1;
			Owner.CharacterFlags = 0x1;
		}
		// Owner goes away with the fixture; an instance still pointing at it would be left with a
		// dangling pointer.
		void TearDown() override { Instance->AnimOwner = nullptr; }

		void Run(FScriptAssembler& Code) { StepOn(Pawn, Code, nullptr); }
		// The pose of a new engine frame, built as the pawn's animation lends it.
		void BuildPose()
		{
			Owner.IKFootTargetA = Pawn->IKFootTargetA;
			Owner.IKFootTargetB = Pawn->IKFootTargetB;
			Instance->AnimOwner = &Owner;
			// Two frame counters move together: the engine's, so that the pose is built anew, and
			// the level's, so that a foot trace kept from the last frame is not used again.
			appSetEngineFrameCounter(++Frame);
			++W.Level->FakeServices.Frame;
			Instance->GetFrame(Pawn, nullptr);
			Instance->AnimOwner = nullptr;
		}
		// A foot record made, chained and switched on by script, as the pawn's first foot.
		INT MakeFootRecord()
		{
			FScriptAssembler Add, Bone, Flags;
			Add.Native(1123).EndParms();
			INT Index = -1;
			StepOn(Pawn, Add, &Index);
			Bone.Native(1124).IntConst(Index).NameConst(FName(TEXT("Ankle")).GetIndex()).EndParms();
			Flags.Native(1112).IntConst(Index).IntConst(1).FloatConst(0.f).EndParms();
			Run(Bone);
			Run(Flags);
			Pawn->IKFootTargetA = Index;
			Owner.IKFootTargetA = Index;
			Instance->AnimOwner = &Owner;
			// The flag native leaves the record enabled and changed; a step of zero length carries
			// the change through to IKF_Active, without which UpdateFootPlacement passes the
			// record by.
			Instance->TickLimbIk(0.f);
			Instance->AnimOwner = nullptr;
			return Index;
		}
	};
}

TEST_F(PawnFootPlacement, FeetStandOnTheFloorAndOnATenUnitStep)
{
	struct FCase
	{
		const char* Name;
		FLOAT Step;
	} const Cases[] = { { "flat floor", 0.f }, { "ten-unit step", 10.f } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The record and the step box of an earlier case are dropped: the new record gets index 0
		// again, and one box, the floor, remains.
		Instance->IKTargets.Empty();
		W.Level->Boxes.resize(1);
		if (C.Step > 0.f) W.Level->AddBox(FVector(-30, -30, -100), FVector(30, 30, C.Step));
		BuildPose();
		ASSERT_TRUE(animtest::Near(Instance->GetBoneLocation(Ankle, 0), FVector(0, 0, 0), 1e-3f)) << "the animated ankle on the floor";
		const INT Record = MakeFootRecord();
		ASSERT_EQ(Record, 0);
		BuildPose();
		FScriptAssembler Place;
		Place.Native(NATIVE_UpdateFootPlacement).IntConst(FOOTPLACE_FootA).FloatConst(1.f).IntConst(0).EndParms();
		Run(Place);
		// The floor is met by a box one unit high, so the foot's target stands one above the surface.
		const FLOAT Floor = C.Step + 1.f;
		const FIKTarget& T = Instance->IKTargets(Record);
		// The animated ankle is at height 0, so the offset equals the full height of the target: 1
		// on the floor, 11 on the step.
		EXPECT_FLOAT_EQ(T.IKOffset.Z, Floor);
		EXPECT_TRUE(animtest::Near(T.IKPosition, FVector(0, 0, Floor), 1e-3f));
		EXPECT_EQ(T.IKNormal, FVector(0, 0, 1));
		// The target just set takes effect in the next pose built, hence another frame before the
		// ankle is read.
		BuildPose();
		EXPECT_TRUE(animtest::Near(Instance->GetBoneLocation(Ankle, 0), FVector(0, 0, Floor), 1e-3f)) << "the solved ankle";
		// The solver may turn the bone from 1 to 2 but not stretch it: its length stays that of
		// (5, 0, -45), about 45.28.
		EXPECT_NEAR((Instance->GetBoneLocation(2, 0) - Instance->GetBoneLocation(1, 0)).Size(), FVector(5, 0, -45).Size(), 1e-3f);
	}
}

TEST_F(PawnFootPlacement, AFootWithNoFloorUnderItAndInactiveRecordsAreHandledApart)
{
	const INT Record = MakeFootRecord();
	BuildPose();
	// The floor gone: all three vectors become zero.
	Instance->IKTargets(Record).SetVectors(FVector(1, 1, 1), FVector(2, 2, 2), FVector(3, 3, 3));
	W.Level->Boxes.clear();
	Pawn->UpdateFootPlacement(FOOTPLACE_FootA);
	EXPECT_EQ(Instance->IKTargets(Record).IKOffset, FVector(0, 0, 0));
	EXPECT_EQ(Instance->IKTargets(Record).IKPosition, FVector(0, 0, 0));
	EXPECT_EQ(Instance->IKTargets(Record).IKNormal, FVector(0, 0, 0));
	// An inactive record, or the other foot's flag, leaves the record as it is.
	W.Level->AddFloor(0.f);
	Instance->IKTargets(Record).SetVectors(FVector(1, 1, 1), FVector(2, 2, 2), FVector(3, 3, 3));
	// The record is foot A's, so a call for foot B must pass it by; the ones, which a hit or a
	// miss would both have replaced, stay.
	Pawn->UpdateFootPlacement(FOOTPLACE_FootB);
	EXPECT_EQ(Instance->IKTargets(Record).IKOffset, FVector(1, 1, 1));
	Instance->IKTargets(Record).IKFlags &= ~IKF_Active;
	Pawn->UpdateFootPlacement(FOOTPLACE_FootA);
	EXPECT_EQ(Instance->IKTargets(Record).IKOffset, FVector(1, 1, 1));
	// A hand record aimed at its position: the offset in the mesh's frame from the hand's bone.
	Instance->IKTargets(Record).IKFlags |= IKF_Active;
	USkeletalMesh* Mesh = Instance->GetSkeletalMesh();
	// Makes bone 3 the hand's bone. It stands at the origin, so the offset to (10, 0, 20) equals
	// the position itself.
	for (INT i = 0; i < 3; ++i) Mesh->HandChain[i] = i + 1;
	Pawn->IKHandTarget = Record;
	Instance->IKTargets(Record).IKPosition = FVector(10, 0, 20);
	Pawn->UpdateFootPlacement(FOOTPLACE_Hand | FOOTPLACE_AtPosition);
	EXPECT_TRUE(animtest::Near(Instance->IKTargets(Record).IKOffset, FVector(10, 0, 20) - FVector(0, 0, 0), 1e-3f));
	Pawn->UpdateFootPlacement(FOOTPLACE_Hand);
	EXPECT_EQ(Instance->IKTargets(Record).IKOffset, FVector(0, 0, 0));
	EXPECT_EQ(Instance->IKTargets(Record).IKPosition, FVector(10, 0, 20));
}

TEST_F(PawnFootPlacement, AFootPointOutsideTheCylinderIsTracedFromInsideIt)
{
	// The radius is 34 and each start is held within 24 of the axis, 10 inside the wall. So 40 and
	// 30 are both drawn in to 24, though 30 is inside the cylinder, while 20 stays. The direction
	// from the axis is kept, as for -40 on Y.
	struct FCase
	{
		FVector Point;
		FVector Start;
	} const Cases[] = {
		{ FVector(40, 0, 0), FVector(24, 0, 0) },
		{ FVector(0, -40, 0), FVector(0, -24, 0) },
		{ FVector(30, 0, 0), FVector(24, 0, 0) },
		{ FVector(20, 0, 0), FVector(20, 0, 0) },
		{ FVector(0, 0, 0), FVector(0, 0, 0) },
	};
	for (const FCase& C : Cases)
	{
		// Steps the frame, as each call uses trace slot 1 and a result kept from the same frame
		// could be answered again.
		++W.Level->FakeServices.Frame;
		FVector HitLocation, HitNormal;
		// Traced from the point's height straight down, with a box one unit high.
		EXPECT_NE(Pawn->TraceFootPlacement(HitLocation, HitNormal, C.Point + FVector(0, 0, 65), nullptr, 1), nullptr);
		EXPECT_TRUE(animtest::Near(HitLocation, C.Start + FVector(0, 0, 1), 1e-3f)) << C.Point.X << " " << C.Point.Y;
	}
	// Nothing within 100 below: no hit.
	++W.Level->FakeServices.Frame;
	FVector HitLocation, HitNormal;
	// From 120 up the trace ends at 20, still above the floor; from 65 up it could reach it.
	EXPECT_EQ(Pawn->TraceFootPlacement(HitLocation, HitNormal, FVector(0, 0, 120), nullptr, 1), nullptr);
}

TEST_F(PawnFootPlacement, TheFeetFadeInAndOutThroughTheirSecondFade)
{
	const INT Record = MakeFootRecord();
	FScriptAssembler On, Off;
	On.Native(NATIVE_SetFeetIKFade).Token(EX_True).EndParms();
	Off.Native(NATIVE_SetFeetIKFade).Token(EX_False).EndParms();
	Run(On);
	const FIKTarget& T = Instance->IKTargets(Record);
	EXPECT_EQ(T.IKFadeB.Target, 1.f);
	EXPECT_FLOAT_EQ(T.IKFadeB.Duration, 0.1f);
	// A fade that runs is not restarted.
	Run(Off);
	EXPECT_EQ(T.IKFadeB.Target, 1.f);
	// 0.2 s is more than the 0.1 s of the fade in, so that fade is finished and the next Off is
	// accepted: from 1 to 0 over 0.2 s, twice as long as fading in.
	Instance->IKTargets(Record).StepFades(0.2f);
	Run(Off);
	EXPECT_EQ(T.IKFadeB.Target, 0.f);
	EXPECT_FLOAT_EQ(T.IKFadeB.Duration, 0.2f);
	EXPECT_EQ(T.IKFadeB.Start, 1.f);
}

TEST_F(ActorBoneNatives, TheRenderBoundsHoldStaticMeshesCarriedAtTheBones)
{
	USkeletalMesh* Mesh = Cast<USkeletalMesh>(Actor->Mesh);
	Mesh->BoundingBox = FBox(FVector(-20, -20, -50), FVector(20, 20, 50));
	Mesh->BoundingSphere = FSphere(FVector(0, 0, 0), 30.f);
	const FBox Bare = Mesh->GetRenderBoundingBox(Actor);
	EXPECT_EQ(Bare.Max, Mesh->BoundingBox.Max) << "the mesh's own box, not the collision cylinder";
	UStaticMesh* Weapon = animtest::New<UStaticMesh>();
	Weapon->BoundingBox = FBox(FVector(-5, -5, -5), FVector(5, 5, 5));
	Weapon->BoundingSphere = FSphere(FVector(0, 0, 0), 5.f);
	// The first row's sphere spans the mesh's -30 to 30 and the weapon's 115 to 125: from -30 to
	// 125 is 155, so the radius is 77.5 and the centre 47.5. At X 10 the weapon's 5 to 15 lies
	// inside, and the mesh's own sphere stays.
	struct FCase
	{
		const char* Name;
		FLOAT X;
		BYTE DrawType;
		UBOOL bOnBone, bHidden;
		UBOOL bCounts;
		// The sphere that holds the mesh's and the weapon's.
		FLOAT SphereX, SphereW;
	} const Cases[] = {
		{ "a static mesh at the foot", 120.f, 8, 1, 0, 1, 47.5f, 77.5f },
		{ "inside the mesh's sphere", 10.f, 8, 1, 0, 1, 0.f, 30.f },
		{ "hidden", 120.f, 8, 1, 1, 0, 0.f, 30.f },
		{ "based but on no bone", 120.f, 8, 0, 0, 0, 0.f, 30.f },
		{ "drawn as a sprite", 120.f, 1, 1, 0, 0, 0.f, 30.f },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ANativeTestActor* Child = W.Spawn<ANativeTestActor>(FVector(C.X, 0, 0));
		Child->StaticMesh = Weapon;
		Child->DrawType = C.DrawType;
		if (C.bHidden) Child->ActorFlags3 |= AF3_Hidden;
		if (C.bOnBone)
			ASSERT_TRUE(Actor->AttachToBone(Child, FName(TEXT("Foot")), INDEX_NONE, 0, 0, 0, 0, FVector(0, 0, 0), FVector(0, 0, 0)));
		else
			Child->SetBase(Actor);
		// Placed again after seating, so that the bounds are asked with the child at the table's
		// X, whatever seating did to its location.
		Child->Location = FVector(C.X, 0, 0);
		const FBox Box = Mesh->GetRenderBoundingBox(Actor);
		ASSERT_TRUE(Box.IsValid);
		if (C.bCounts)
		{
			// At 120 the weapon reaches to 125; at 10 it reaches to 15 and the mesh's own 20 wins.
			// Its 5 units on the other sides stay within the mesh's box, so those do not move.
			EXPECT_NEAR(Box.Max.X, std::max(C.X + 5.f, 20.f), 1e-3f);
			EXPECT_NEAR(Box.Min.X, Bare.Min.X, 1e-3f);
			EXPECT_NEAR(Box.Max.Z, Bare.Max.Z, 1e-3f);
		}
		else
			EXPECT_EQ(Box.Max, Bare.Max);
		const FSphere Sphere = Mesh->GetRenderBoundingSphere(Actor);
		EXPECT_NEAR(C.SphereX, Sphere.Center.X, 1e-3f);
		EXPECT_NEAR(0.f, Sphere.Center.Y, 1e-3f);
		EXPECT_NEAR(C.SphereW, Sphere.W, 1e-3f);
		// Takes the child off the actor, so that the next case starts with nothing attached.
		Child->SetBase(nullptr);
	}
}

TEST_F(ActorBoneNatives, ACharactersBoundsAreItsPosesOwnAndTheCollisionBoxStandsWhereTheActorStands)
{
	USkeletalMesh* Mesh = Cast<USkeletalMesh>(Actor->Mesh);
	Mesh->BoundingBox = FBox(FVector(-20, -20, -50), FVector(20, 20, 50));
	Mesh->BoundingSphere = FSphere(FVector(0, 0, 0), 30.f);
	Actor->Location = FVector(300, 40, 0);
	// Set larger than the mesh's bounds, so that the result tells which of the two was used.
	Instance->BoundingBox = FBox(FVector(-60, -60, -90), FVector(60, 60, 90));
	Instance->BoundingSphere = FSphere(FVector(0, 0, 5), 70.f);
	const struct
	{
		const char* Name;
		DWORD Word2;
		FVector Max;
		FLOAT SphereW;
	} Cases[] = {
		{ "no character: the mesh's", 0, FVector(20, 20, 50), 30.f },
		{ "a character: its pose's", AF2_IsPawn, FVector(60, 60, 90), 70.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Actor->ActorFlags2 = (Actor->ActorFlags2 & ~AF2_IsPawn) | C.Word2;
		EXPECT_TRUE(animtest::Near(C.Max, Mesh->GetRenderBoundingBox(Actor).Max));
		EXPECT_NEAR(C.SphereW, Mesh->GetRenderBoundingSphere(Actor).W, 1e-3f);
		// Asked between ticks, the box is carried to the actor's place, not the world's origin.
		const FBox World = Mesh->GetCollisionBoundingBox(Actor);
		// The render box is in the mesh's space, this one in the world: 300 + 20 = 320 on X for
		// the mesh's box. Both boxes are symmetric, so minus Max is their Min.
		EXPECT_TRUE(animtest::Near(Actor->Location + C.Max, World.Max));
		EXPECT_TRUE(animtest::Near(Actor->Location - C.Max, World.Min));
		EXPECT_EQ(nullptr, Instance->AnimOwner) << "the placement is lent only for the question";
	}
}

TEST_F(ActorBoneNatives, BoneCoordsAskedBetweenTicksStandWhereTheActorStands)
{
	Actor->Location = FVector(300, 40, 10);
	FScriptAssembler Known;
	Known.NameConst(FName(TEXT("Foot")).GetIndex()).IntConst(1).EndParms();
	FCoords Coords;
	CallNamed(Actor, u"intAActorexecGetBoneCoords", Known, &Coords);
	EXPECT_TRUE(animtest::Near(Coords.Origin, Actor->Location + FVector(120, 0, 0)));
	// And once more after the actor moved, with the pose of the same frame.
	Actor->Location = FVector(-50, 0, 0);
	// The frame counter was not stepped, so the placement has to be read anew without a new pose:
	// -50 + 120 = 70.
	EXPECT_TRUE(animtest::Near(Instance->GetBoneCoords(3, 0).Origin, FVector(70, 0, 0)));
}

TEST_F(ActorBoneNatives, AnActorAdvancingTheMeshsSharedInstanceLeavesItNoOwnerFromItsStack)
{
	// Without per-actor slots the actor advances the mesh's one shared instance.
	const FMeshActorLink Saved = appGetMeshActorLink();
	FMeshActorLink Shared = Saved;
	Shared.InstanceSlot = nullptr;
	appSetMeshActorLink(Shared);
	USkeletalMesh* Mesh = Cast<USkeletalMesh>(Actor->Mesh);
	// With its own instance cleared and no slot to keep one in, the actor is answered with the
	// mesh's common instance.
	Actor->MeshInstance = nullptr;
	USkeletalMeshInstance* Common = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
	ASSERT_NE(Common, nullptr);
	Actor->TickMeshAnimation(0.1f);
	EXPECT_EQ(Common->AnimOwner, nullptr) << "the owner lent for the advance lived on the advance's stack";
	appSetMeshActorLink(Saved);
	Actor->MeshInstance = Instance;
}
