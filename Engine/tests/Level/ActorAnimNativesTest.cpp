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
	// Indices a script call carries; Native() writes them into the code and the call is dispatched
	// through GNativeFunctions. The table in the index test further down spells the same numbers
	// out again, so a renumbered native has to be changed in both places.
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

	// Captures script messages for as long as it lives. The sink is one global pointer and the
	// destructor sets it to null instead of restoring a former sink, so two of these must not
	// overlap.
	struct FScriptMessageLines : FOutputDevice
	{
		std::vector<std::string> Lines;
		FScriptMessageLines() { GScriptMessageSink = this; }
		~FScriptMessageLines() override { GScriptMessageSink = nullptr; }
		void Serialize(const TCHAR* Text, EName) override { Lines.push_back(enginetest::Narrow(Text)); }
	};

	class ActorAnimNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ANativeTestActor* Actor = nullptr;
		// Read directly by the tests while the natives go through Actor, so a test that moves the
		// actor to another instance has to point this at the new one.
		USkeletalMeshInstance* Instance = nullptr;
		// Name table indices, the form NameConst takes. No sequence is called Swim: it is
		// registered as a name and stands for a sequence the set lacks.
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
			// AddZeroed yields raw zeroed storage, so the constructor is run in place to give the
			// entry its defaults, among them the 30 a second that Wave's duration relies on.
			// Adding may move the array, so no reference to Walk's entry is held across it.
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

		// Runs one native and returns what it wrote. Preset fills the result first: a value other
		// than the expected one tells a written zero from no write at all. T must have the size of
		// the value the native writes, as the result is passed as a bare address.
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
	// The script order is sequence, rate, tween time, channel. Rate 2 and channel 1 both differ
	// from the defaults, so a parameter that is dropped or read out of order shows.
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
	// Walk has ten frames, so one frame is 0.1 of the sequence; crossing it in 0.5 s gives 0.1 /
	// 0.5 = 0.2.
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
	// Positions are fractions of the sequence, not frame numbers: 0.4 is four tenths of the way
	// through Walk.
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

	// Each row is asked with a preset of 99, so the zeros for the missing Swim must be written by
	// the native. Walk lasts 10 frames / 10 a second = 1 s.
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
	// A weight other than 1, so that the full weight expected after the forced swap cannot be the
	// one the channel already had.
	Instance->Channels(1).BlendAlpha = 0.7f;
	// The same sequence on both: nothing happens unless forced.
	FScriptAssembler Swap;
	// The parameters are the two channels, the weight the first one fades to and the fade time.
	// The force flag is left out here, which counts as off.
	Swap.Native(NATIVE_SwapAnimChannels).IntConst(0).IntConst(1).FloatConst(0.5f).FloatConst(0.2f).EndParms();
	StepOn(Actor, Swap, nullptr);
	EXPECT_FALSE(Instance->Channels(1).AnimFlags & ANIMF_AlphaTween);
	FScriptAssembler Forced;
	// Forced, channel 1 takes over what channel 0 played and fades from 1 to 0 in 0.2 s, while
	// channel 0 fades toward 0.5.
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
	// A missing sequence is a real answer, 0 written over the 5; a missing mesh below is no answer
	// at all, and the 7 stays.
	HasNot.Native(NATIVE_HasAnim).NameConst(Swim).EndParms();
	EXPECT_EQ(Call<INT>(HasNot, 5), 0);

	Actor->Mesh = nullptr;
	FScriptMessageLines Lines;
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
	// The lookups are process-wide and may be left from another test; clearing them first makes
	// the finds below rest on appInstallActorNativeLookups alone.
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
		// A lookup yields the address of a handler variable, not the handler itself, hence the
		// dereference. Equal handlers mean that a call by index and one bound by name end in the
		// same function.
		FNativeHandler* Slot = static_cast<FNativeHandler*>(appFindNativeSymbol(Indexed.first));
		ASSERT_NE(Slot, nullptr);
		EXPECT_EQ(*Slot, GNativeFunctions[Indexed.second]);
	}

	// Blend parameters through the name-bound native, called as a bound function is.
	ASSERT_TRUE(Actor->PlayAnim(1, FName(TEXT("Walk")), 1.f, 0.f, 1));
	FScriptAssembler Parms;
	// There is no Native() token: a function bound by name is entered with the frame already at
	// its first parameter. Parms has to outlive Frame, which reads from its buffer.
	Parms.IntConst(1).FloatConst(0.25f).FloatConst(3.f).FloatConst(0.5f).EndParms();
	FScriptFrame Frame(nullptr, Actor, Parms.Data(), Parms.Size(), 0, nullptr);
	FNativeHandler* Blend = static_cast<FNativeHandler*>(appFindNativeSymbol(u"intAActorexecAnimBlendParams"));
	ASSERT_NE(Blend, nullptr);
	(*Blend)(Actor, Frame, nullptr);
	EXPECT_FLOAT_EQ(Instance->GetBlendAlpha(1), 0.25f);
	// Passed as 3 and kept as 1, so this factor is capped at 1, whereas the 0.5 checked below goes
	// through unchanged.
	EXPECT_FLOAT_EQ(Instance->Channels(1).BlendInLength, 1.f);
	EXPECT_FLOAT_EQ(Instance->Channels(1).BlendParamC, 0.5f);
	appResetNativeSymbolLookups();
}

// The actor's tick plays its channels and reports their ends to the actor.
TEST_F(ActorAnimNatives, TheActorsTickAdvancesItsChannels)
{
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 0));
	// Cleared so that finding it set at the end can be due to the ticks alone.
	Actor->ActorFlags1 &= ~static_cast<DWORD>(AF1_AnimEndReceived);
	Actor->Tick(0.5f, 0);
	// Half a second at rate 1 on a one-second sequence adds 0.5; the tolerance is tight enough to
	// hold the extra 0.001 too. The second half second carries the channel past 1.0, and as it
	// does not loop, it stops there and reports its end.
	EXPECT_NEAR(Instance->GetChannelFrame(0), 0.501f, 1e-5f);
	EXPECT_EQ(Instance->AnimOwner, nullptr) << "the owner lent for the advance is taken back";
	Actor->Tick(0.5f, 0);
	EXPECT_TRUE(Instance->IsAnimAtEnd(0));
	EXPECT_TRUE(Actor->ActorFlags1 & AF1_AnimEndReceived);
}

// Every native of the animation family answers at its fixed index, and those
// without one by name.
TEST_F(ActorAnimNatives, EveryNativeOfTheFamilyIsAtItsIndexOrFoundByName)
{
	appResetNativeSymbolLookups();
	appInstallActorNativeLookups();
	// These numbers are literals, checked apart from the enum at the top; 1109, 1110, 1168 and
	// 1177 have no constant there. A new native with a fixed index belongs in this table, one
	// without in the list after it.
	const std::pair<const char16_t*, INT> Indexed[] = {
		{ u"intAActorexecPlayAnim", 259 }, { u"intAActorexecLoopAnim", 260 }, { u"intAActorexecHasAnim", 263 },
		{ u"intAActorexecIsAnimating", 282 }, { u"intAActorexecTweenAnim", 294 }, { u"intAActorexecSetPoseOverride", 1109 },
		{ u"intAActorexecSetChannelFlag80", 1110 }, { u"intAActorexecSetAnimRate", 1160 },
		{ u"intAActorexecSetAnimFrameValue", 1168 }, { u"intAActorexecGetPoseOverride", 1177 },
		{ u"intAActorexecSetChannelReverse", 1218 }, { u"intAActorexecIsChannelReversed", 1260 },
		{ u"intAActorexecGetAnimDuration", 1507 }, { u"intAActorexecPlayAnimSynced", 1513 },
		{ u"intAActorexecSwapAnimChannels", 1516 }, { u"intAActorexecIsAnimOnBaseChannel", 1540 },
		{ u"intAActorexecSetAnimFrame", 1550 }, { u"intAActorexecGetAnimFrame", 1555 },
		{ u"intAActorexecGetAnimNumFrames", 3456 },
	};
	for (const auto& [Symbol, Index] : Indexed)
	{
		FNativeHandler* Slot = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		ASSERT_NE(Slot, nullptr) << Index;
		EXPECT_EQ(*Slot, GNativeFunctions[Index]) << Index;
	}
	for (const char16_t* Symbol : { u"intAActorexecStopAnimating", u"intAActorexecIsTweening", u"intAActorexecSetMesh",
			 u"intAActorexecLinkSkelAnim", u"intAActorexecLockRootTrack", u"intAActorexecAnimBlendParams",
			 u"intAActorexecAnimBlendToAlpha", u"intAActorexecGetNotifyChannel", u"intAActorexecEnableChannelNotify",
			 u"intAActorexecGetAnimParams", u"intAActorexecAnimIsInGroup" })
		EXPECT_NE(appFindNativeSymbol(Symbol), nullptr) << enginetest::Narrow(reinterpret_cast<const TCHAR*>(Symbol));
	appResetNativeSymbolLookups();
}

TEST_F(ActorAnimNatives, PoseOverrideAndTheStopFlagReachTheInstance)
{
	enum { NATIVE_SetPoseOverride = 1109, NATIVE_SetChannelFlag80 = 1110, NATIVE_GetPoseOverride = 1177 };
	FScriptAssembler Get;
	Get.Native(NATIVE_GetPoseOverride).EndParms();
	EXPECT_EQ(Call<INT>(Get, 9), 0);
	// Any stamp other than -1 will do: the native resets it to -1 when the mode changes and leaves
	// it alone otherwise.
	Instance->LastFrameStamp = 5;
	FScriptAssembler Set;
	Set.Native(NATIVE_SetPoseOverride).IntConst(3).IntConst(1).EndParms();
	StepOn(Actor, Set, nullptr);
	EXPECT_EQ(Call<INT>(Get), 3);
	EXPECT_EQ(Instance->PoseOverrideFlag, 1);
	EXPECT_EQ(Instance->LastFrameStamp, -1) << "a new mode makes the next draw build the pose again";
	Instance->LastFrameStamp = 5;
	StepOn(Actor, Set, nullptr);
	EXPECT_EQ(Instance->LastFrameStamp, 5) << "the same mode keeps the pose built";

	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1));
	FScriptAssembler Stop;
	Stop.Native(NATIVE_SetChannelFlag80).IntConst(0).IntConst(1).EndParms();
	StepOn(Actor, Stop, nullptr);
	const FLOAT Frame = Instance->GetChannelFrame(0);
	Actor->Tick(0.25f, 0);
	EXPECT_EQ(Instance->GetChannelFrame(0), Frame) << "a stopped channel does not advance";
	FScriptAssembler Go;
	Go.Native(NATIVE_SetChannelFlag80).IntConst(0).IntConst(0).EndParms();
	StepOn(Actor, Go, nullptr);
	Actor->Tick(0.25f, 0);
	EXPECT_GT(Instance->GetChannelFrame(0), Frame);

	Actor->Mesh = nullptr;
	// Without a mesh the getter writes 0 over the 9; the two setters after it have no result to
	// check and need only return.
	EXPECT_EQ(Call<INT>(Get, 9), 0);
	StepOn(Actor, Set, nullptr);
	StepOn(Actor, Stop, nullptr);
}

// SetMesh keeps the playing channels only when asked to and when the new mesh is skeletal.
TEST_F(ActorAnimNatives, SetMeshKeepsTheAnimationOnlyWhenAsked)
{
	appResetNativeSymbolLookups();
	appInstallActorNativeLookups();
	FNativeHandler* SetMesh = static_cast<FNativeHandler*>(appFindNativeSymbol(u"intAActorexecSetMesh"));
	ASSERT_NE(SetMesh, nullptr);
	auto CallSetMesh = [&](UMesh* NewMesh, INT bKeep)
	{
		FScriptAssembler Parms;
		// An object constant is carried as the 32-bit handle that H() gives, so the pointer itself
		// is not put into the code.
		Parms.Token(EX_ObjectConst).Int(static_cast<INT>(H(NewMesh))).IntConst(bKeep).EndParms();
		FScriptFrame Frame(nullptr, Actor, Parms.Data(), Parms.Size(), 0, nullptr);
		(*SetMesh)(Actor, Frame, nullptr);
	};
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1));
	Instance->Channels(0).AnimFrame = 0.4f;
	USkeletalMesh* Other = animtest::ChainMesh({ TEXT("Root"), TEXT("Spine") });
	// The new mesh shares the animation set, so the kept channel's Walk exists on it too.
	Other->DefaultAnimation = Cast<USkeletalMesh>(Actor->Mesh)->DefaultAnimation;

	// Keeping is off, yet nothing is dropped: naming the mesh the actor already has is settled
	// before the question of keeping arises.
	CallSetMesh(Actor->Mesh, 0);
	EXPECT_EQ(Actor->Mesh->MeshGetInstance(Actor), Instance) << "the current mesh again changes nothing";

	CallSetMesh(Other, 1);
	EXPECT_EQ(Actor->Mesh, Other);
	UMeshInstance* Kept = Other->MeshGetInstance(Actor);
	EXPECT_EQ(Kept, Instance) << "the instance went over to the new mesh";
	EXPECT_FLOAT_EQ(Instance->GetChannelFrame(0), 0.4f);
	EXPECT_EQ(Instance->GetMesh(), Other);

	USkeletalMesh* Third = animtest::ChainMesh({ TEXT("Root") });
	CallSetMesh(Third, 0);
	USkeletalMeshInstance* Fresh = Cast<USkeletalMeshInstance>(Third->MeshGetInstance(Actor));
	ASSERT_NE(Fresh, nullptr);
	EXPECT_NE(Fresh, Instance) << "without keeping, the actor gets a new instance";
	EXPECT_EQ(Fresh->Channels.Num(), 0);
	// The fixture's pointer follows the actor to the instance it now has.
	Instance = Fresh;
	appResetNativeSymbolLookups();
}

namespace
{
	// Records the start lists a sequence hands over when it starts.
	class AStartListActor : public AActor
	{
		DECLARE_CLASS(AStartListActor, AActor, 0, EngineTest)
	public:
		std::vector<std::string> Heard;
		// Reads entry 0, so it counts on being called with a list that is not empty.
		void NotifySequenceEvents(const TArray<FSequenceStartEntry>& Events) override
		{
			Heard.push_back("events " + std::to_string(Events.Num()) + " kind " + std::to_string(Events(0).Kind));
		}
		void NotifySequenceSounds(const TArray<FSequenceStartEntry>& Sounds, FName Sequence) override
		{
			Heard.push_back("sounds " + std::to_string(Sounds.Num()) + " " + enginetest::Narrow(*Sequence) + " weight " +
				std::to_string(static_cast<INT>(Sounds(0).Weight() * 100.f)));
		}
	};
	IMPLEMENT_CLASS(AStartListActor)
}

// A start hands over the sequence's start events, or else its start sounds;
// a pose hands over neither.
TEST_F(ActorAnimNatives, AStartHandsTheOwnerItsEventsOrElseItsSounds)
{
	AStartListActor* Owner = W.Spawn<AStartListActor>();
	Owner->Mesh = Actor->Mesh;
	Owner->DrawType = 2;
	UMeshAnimation* Set = Cast<USkeletalMesh>(Actor->Mesh)->DefaultAnimation;
	FSequenceStartEntry Event, Sound;
	Event.Kind = 3;
	Sound.SetWeight(0.75f);
	// Hides the fixture's name index of the same name. Both references stay good as long as
	// nothing is added to Sequences.
	FMeshAnimSeq& Walk = Set->Sequences(0);
	FMeshAnimSeq& Wave = Set->Sequences(1);
	// Walk gets both lists and Wave sounds alone, so Walk's single "events" line shows that its
	// sounds are passed over when events exist.
	Walk.StartEvents.AddItem(Event);
	Walk.StartSounds.AddItem(Sound);
	Wave.StartSounds.AddItem(Sound);
	Wave.StartSounds.AddItem(Sound);

	// The rows run in order on channel 0 and build on each other: the third finds Wave already
	// looping from the second. A null Heard means that nothing may be reported, as for the rate of
	// 0, which makes a pose.
	struct FStart
	{
		const TCHAR* Sequence;
		FLOAT Rate;
		UBOOL bLoop;
		const char* Heard;
	} Starts[] = {
		{ TEXT("Walk"), 1.f, 0, "events 1 kind 3" },
		{ TEXT("Wave"), 1.f, 1, "sounds 2 Wave weight 75" },
		// The running loop goes on and still reports its start.
		{ TEXT("Wave"), 2.f, 1, "sounds 2 Wave weight 75" },
		{ TEXT("Walk"), 0.f, 0, nullptr },
	};
	for (const FStart& S : Starts)
	{
		Owner->Heard.clear();
		ASSERT_TRUE(Owner->PlayAnim(0, FName(S.Sequence), S.Rate, 0.f, S.bLoop)) << enginetest::Narrow(S.Sequence);
		const std::vector<std::string> Want = S.Heard ? std::vector<std::string>{ S.Heard } : std::vector<std::string>{};
		EXPECT_EQ(Owner->Heard, Want) << enginetest::Narrow(S.Sequence) << " rate " << S.Rate;
	}
	Walk.StartEvents.Empty();
	Walk.StartSounds.Empty();
	Wave.StartSounds.Empty();
}
