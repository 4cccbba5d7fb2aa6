// The actor's animation natives called from script code: starts, tweens and
// queries reach the channels of the actor's skeletal instance; without a
// mesh they answer their neutral values, and HasAnim says so and leaves its
// result alone. The actor's tick advances its channels.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "../Anim/AnimTestSupport.h"
#include "engine/Level/ActorNatives.h"

#include <string>
#include <vector>

using namespace nativetest;

namespace
{
	enum
	{
		NATIVE_PlayAnim = 259,
		NATIVE_LoopAnim = 260,
		NATIVE_HasAnim = 263,
		NATIVE_IsAnimating = 282,
		NATIVE_TweenAnim = 294,
		NATIVE_SetAnimRate = 1160,
		NATIVE_GetAnimDuration = 1507,
		NATIVE_PlayAnimSynced = 1513,
		NATIVE_SwapAnimChannels = 1516,
		NATIVE_SetAnimFrame = 1550,
		NATIVE_GetAnimFrame = 1555,
		NATIVE_SetChannelReverse = 1218,
		NATIVE_IsChannelReversed = 1260,
		NATIVE_IsAnimOnBaseChannel = 1540,
		NATIVE_GetAnimNumFrames = 3456,
	};

	struct FLines : FOutputDevice
	{
		std::vector<std::string> Lines;
		FLines() { GScriptMessageSink = this; }
		~FLines() override { GScriptMessageSink = nullptr; }
		void Serialize(const TCHAR* Text, EName) override { Lines.push_back(enginetest::Narrow(Text)); }
	};

	class ActorAnimNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ANativeTestActor* Actor = nullptr;
		USkeletalMeshInstance* Instance = nullptr;
		INT Walk = 0, Swim = 0;

		// "Walk": 10 frames at 10 a second; "Wave": 5 frames.
		void SetUp() override
		{
			RegisterTestNatives();
			appInstallActorLinks();
			Walk = FName(TEXT("Walk")).GetIndex();
			Swim = FName(TEXT("Swim")).GetIndex();
			Actor = W.Spawn<ANativeTestActor>();
			USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
			UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 1.f, 10, 0);
			Set->Sequences(0).SeqRate = 10.f;
			FMeshAnimSeq& Wave = Set->Sequences(Set->Sequences.AddZeroed());
			new (&Wave) FMeshAnimSeq();
			Wave.SeqName = FName(TEXT("Wave"));
			Wave.Words[1] = 5;
			Mesh->DefaultAnimation = Set;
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
	};
}

TEST_F(ActorAnimNatives, StartsReachTheChannels)
{
	FScriptAssembler Play;
	Play.Native(NATIVE_PlayAnim).NameConst(Walk).FloatConst(2.f).FloatConst(0.f).IntConst(1).EndParms();
	StepOn(Actor, Play, nullptr);
	ASSERT_TRUE(Instance->IsValidChannel(1));
	EXPECT_EQ(Instance->GetChannelSequence(1), FName(TEXT("Walk")));
	EXPECT_FLOAT_EQ(Instance->GetChannelRate(1), 2.f);
	EXPECT_FALSE(Instance->IsLooping(1));

	// Rate, tween time and channel left out: 1.0, no tween, the base channel.
	FScriptAssembler Loop;
	Loop.Native(NATIVE_LoopAnim).NameConst(Walk).EndParms();
	StepOn(Actor, Loop, nullptr);
	EXPECT_TRUE(Instance->IsLooping(0));
	EXPECT_FLOAT_EQ(Instance->GetChannelRate(0), 1.f);

	// A tween hands the instance a rate of 0 with its time: a pose reached in 0.5 s.
	FScriptAssembler Tween;
	Tween.Native(NATIVE_TweenAnim).NameConst(Walk).FloatConst(0.5f).IntConst(2).EndParms();
	StepOn(Actor, Tween, nullptr);
	EXPECT_EQ(Instance->GetChannelRate(2), 0.f);
	EXPECT_FLOAT_EQ(Instance->Channels(2).TweenRate, 0.2f);

	FScriptAssembler Animating;
	Animating.Native(NATIVE_IsAnimating).IntConst(0).EndParms();
	EXPECT_EQ(Call<INT>(Animating), 1);
	FScriptAssembler NotAnimating;
	NotAnimating.Native(NATIVE_IsAnimating).IntConst(9).EndParms();
	EXPECT_EQ(Call<INT>(NotAnimating, 1), 0);
}

TEST_F(ActorAnimNatives, QueriesAndSettersOfAChannel)
{
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1));
	FScriptAssembler SetFrame;
	SetFrame.Native(NATIVE_SetAnimFrame).IntConst(0).FloatConst(0.4f).EndParms();
	StepOn(Actor, SetFrame, nullptr);
	FScriptAssembler GetFrame;
	GetFrame.Native(NATIVE_GetAnimFrame).IntConst(0).EndParms();
	EXPECT_FLOAT_EQ(Call<FLOAT>(GetFrame), 0.4f);

	FScriptAssembler SetRate;
	SetRate.Native(NATIVE_SetAnimRate).IntConst(0).FloatConst(3.f).EndParms();
	StepOn(Actor, SetRate, nullptr);
	EXPECT_FLOAT_EQ(Instance->GetChannelRate(0), 3.f);

	FScriptAssembler Reverse;
	Reverse.Native(NATIVE_SetChannelReverse).IntConst(0).IntConst(1).EndParms();
	StepOn(Actor, Reverse, nullptr);
	FScriptAssembler Reversed;
	Reversed.Native(NATIVE_IsChannelReversed).IntConst(0).EndParms();
	EXPECT_EQ(Call<INT>(Reversed), 1);

	struct FSequenceQuery
	{
		INT Native;
		const TCHAR* Sequence;
		FLOAT Want;
	} Queries[] = {
		{ NATIVE_GetAnimNumFrames, TEXT("Walk"), 10.f },
		{ NATIVE_GetAnimNumFrames, TEXT("Swim"), 0.f },
		{ NATIVE_GetAnimDuration, TEXT("Walk"), 1.f },
		// Five frames at the default 30 a second.
		{ NATIVE_GetAnimDuration, TEXT("Wave"), 5.f / 30.f },
		{ NATIVE_GetAnimDuration, TEXT("Swim"), 0.f },
	};
	for (const FSequenceQuery& Q : Queries)
	{
		FScriptAssembler Code;
		Code.Native(Q.Native).NameConst(FName(Q.Sequence).GetIndex()).EndParms();
		EXPECT_FLOAT_EQ(Call<FLOAT>(Code, 99.f), Q.Want) << Q.Native << " " << enginetest::Narrow(Q.Sequence);
	}
	FScriptAssembler OnBase;
	OnBase.Native(NATIVE_IsAnimOnBaseChannel).NameConst(FName(TEXT("Wave")).GetIndex()).EndParms();
	EXPECT_EQ(Call<INT>(OnBase), 1);
}

TEST_F(ActorAnimNatives, SwapsAndSyncedStarts)
{
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1));
	ASSERT_TRUE(Actor->PlayAnim(1, FName(TEXT("Walk")), 1.f, 0.f, 1));
	Instance->Channels(1).BlendAlpha = 0.7f;
	// The same sequence on both: nothing happens unless forced.
	FScriptAssembler Swap;
	Swap.Native(NATIVE_SwapAnimChannels).IntConst(0).IntConst(1).FloatConst(0.5f).FloatConst(0.2f).EndParms();
	StepOn(Actor, Swap, nullptr);
	EXPECT_FALSE(Instance->Channels(1).AnimFlags & ANIMF_AlphaTween);
	FScriptAssembler Forced;
	Forced.Native(NATIVE_SwapAnimChannels).IntConst(0).IntConst(1).FloatConst(0.5f).FloatConst(0.2f).IntConst(1).EndParms();
	StepOn(Actor, Forced, nullptr);
	EXPECT_FLOAT_EQ(Instance->GetAlphaTweenTarget(0), 0.5f);
	EXPECT_FLOAT_EQ(Instance->GetAlphaTweenTarget(1), 0.f);
	EXPECT_FLOAT_EQ(Instance->GetAlphaTweenTime(1), 0.2f);
	// The copy of the base channel is at full weight before it fades.
	EXPECT_FLOAT_EQ(Instance->GetBlendAlpha(1), 1.f);

	// A blend alpha of -1 keeps the channel's own.
	Instance->Channels(0).AnimFrame = 0.3f;
	Instance->SetBlendParams(2, 0.35f, 0.f, 0.f, FName(NAME_None));
	FScriptAssembler Synced;
	Synced.Native(NATIVE_PlayAnimSynced).NameConst(FName(TEXT("Wave")).GetIndex()).IntConst(2).IntConst(1).FloatConst(0.f)
		.FloatConst(-1.f).EndParms();
	StepOn(Actor, Synced, nullptr);
	EXPECT_FLOAT_EQ(Instance->GetBlendAlpha(2), 0.35f);
	EXPECT_EQ(Instance->GetChannelSequence(2), FName(TEXT("Wave")));
	EXPECT_TRUE(Instance->IsLooping(2));
}

TEST_F(ActorAnimNatives, WithoutAMeshNativesAnswerNothingAndHasAnimSaysWhy)
{
	FScriptAssembler Has;
	Has.Native(NATIVE_HasAnim).NameConst(Walk).EndParms();
	EXPECT_EQ(Call<INT>(Has), 1);
	FScriptAssembler HasNot;
	HasNot.Native(NATIVE_HasAnim).NameConst(Swim).EndParms();
	EXPECT_EQ(Call<INT>(HasNot, 5), 0);

	Actor->Mesh = nullptr;
	FLines Lines;
	EXPECT_EQ(Call<INT>(Has, 7), 7) << "the result stays as the caller set it";
	EXPECT_EQ(Lines.Lines, std::vector<std::string>{ "HasAnim: No mesh" });
	FScriptAssembler Frame;
	Frame.Native(NATIVE_GetAnimFrame).IntConst(0).EndParms();
	EXPECT_EQ(Call<FLOAT>(Frame, 3.f), 0.f);
	FScriptAssembler Animating;
	Animating.Native(NATIVE_IsAnimating).IntConst(0).EndParms();
	EXPECT_EQ(Call<INT>(Animating, 1), 0);
}

TEST_F(ActorAnimNatives, NativesWithoutAnIndexAreFoundByName)
{
	appResetNativeSymbolLookups();
	appInstallActorNativeLookups();
	for (const char16_t* Symbol : { u"intAActorexecStopAnimating", u"intAActorexecIsTweening", u"intAActorexecLinkSkelAnim",
			 u"intAActorexecLockRootTrack", u"intAActorexecAnimBlendParams", u"intAActorexecAnimBlendToAlpha",
			 u"intAActorexecGetNotifyChannel", u"intAActorexecEnableChannelNotify", u"intAActorexecGetAnimParams",
			 u"intAActorexecAnimIsInGroup" })
		EXPECT_NE(appFindNativeSymbol(Symbol), nullptr) << enginetest::Narrow(reinterpret_cast<const TCHAR*>(Symbol));
	for (const std::pair<const char16_t*, INT>& Indexed : std::vector<std::pair<const char16_t*, INT>>{
			 { u"intAActorexecPlayAnim", NATIVE_PlayAnim }, { u"intAActorexecGetAnimNumFrames", NATIVE_GetAnimNumFrames } })
	{
		FNativeHandler* Slot = static_cast<FNativeHandler*>(appFindNativeSymbol(Indexed.first));
		ASSERT_NE(Slot, nullptr);
		EXPECT_EQ(*Slot, GNativeFunctions[Indexed.second]);
	}

	// Blend parameters through the name-bound native, called as a bound function is.
	ASSERT_TRUE(Actor->PlayAnim(1, FName(TEXT("Walk")), 1.f, 0.f, 1));
	FScriptAssembler Parms;
	Parms.IntConst(1).FloatConst(0.25f).FloatConst(3.f).FloatConst(0.5f).EndParms();
	FScriptFrame Frame(nullptr, Actor, Parms.Data(), Parms.Size(), 0, nullptr);
	FNativeHandler* Blend = static_cast<FNativeHandler*>(appFindNativeSymbol(u"intAActorexecAnimBlendParams"));
	ASSERT_NE(Blend, nullptr);
	(*Blend)(Actor, Frame, nullptr);
	EXPECT_FLOAT_EQ(Instance->GetBlendAlpha(1), 0.25f);
	EXPECT_FLOAT_EQ(Instance->Channels(1).BlendInLength, 1.f);
	EXPECT_FLOAT_EQ(Instance->Channels(1).BlendParamC, 0.5f);
	appResetNativeSymbolLookups();
}

// The actor's tick plays its channels and reports their ends to the actor.
TEST_F(ActorAnimNatives, TheActorsTickAdvancesItsChannels)
{
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 0));
	Actor->ActorFlags1 &= ~static_cast<DWORD>(AF1_AnimEndReceived);
	Actor->Tick(0.5f, 0);
	EXPECT_NEAR(Instance->GetChannelFrame(0), 0.501f, 1e-5f);
	EXPECT_EQ(Instance->AnimOwner, nullptr) << "the owner lent for the advance is taken back";
	Actor->Tick(0.5f, 0);
	EXPECT_TRUE(Instance->IsAnimAtEnd(0));
	EXPECT_TRUE(Actor->ActorFlags1 & AF1_AnimEndReceived);
}
