// A spoken line with lip-sync data: script starts it on the speaker by index,
// the speaker keeps one player for the line it speaks, and the line plays as
// a voice of the speaker (these lines bring no face track, so the face stays still).
#include "PawnAnimFixture.h"
#include "PawnNativeCall.h"

#include "engine/Anim/LipSyncPlayer.h"
#include "engine/Audio/NullAudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"

#include <vector>

namespace
{
	// Remembers what it was asked to play.
	class ULineAudio : public UNullAudioSubsystem
	{
		DECLARE_CLASS(ULineAudio, UNullAudioSubsystem, CLASS_Transient, GameTest)
	public:
		struct FPlayed
		{
			AActor* Actor;
			USound* Sound;
			BYTE Kind;
		};
		std::vector<FPlayed> Played;
		UBOOL bTakes = 1;
		UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
		{
			Played.push_back({Actor, Sound, Kind});
			return bTakes;
		}
	};

	struct FLineEngine : FGameFlowEngine
	{
		UAudioSubsystem* Audio = nullptr;
		UClient* GetFlowClient() override { return nullptr; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
		UAudioSubsystem* GetFlowAudio() override { return Audio; }
	};

	class PawnLipSyncTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Rig.Build(AEPawn::StaticClass());
			Saved = GEngineGameFlow;
			Flow.SetEngine(&Engine);
			GEngineGameFlow = &Flow;
			Audio = ::ConstructObject<ULineAudio>(ULineAudio::StaticClass(), GTransientPackage);
			Engine.Audio = Audio;
		}
		void TearDown() override { GEngineGameFlow = Saved; }
		USound* Line(UBOOL bLipSync)
		{
			USound* S = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
			S->HasLipSync = bLipSync;
			return S;
		}
		void CallStartLipSync(UObject* Sound)
		{
			FScriptAssembler Code;
			pawntest::Obj(Code.Native(1167), Sound).EndParms();
			const pawntest::FCallOutcome R = pawntest::StepOn(Rig.Pawn, Code, nullptr);
			EXPECT_FALSE(R.bHalted);
			EXPECT_EQ(R.Unread, 0);
		}

		pawntest::FPawnRig Rig;
		FGameFlowBase* Saved = nullptr;
		FGameFlow Flow;
		FLineEngine Engine;
		ULineAudio* Audio = nullptr;
	};
}
IMPLEMENT_CLASS(ULineAudio)

TEST_F(PawnLipSyncTest, ScriptStartsTheLineAsAVoiceOfTheSpeakerAndTheNextLineReplacesIt)
{
	USound* First = Line(1);
	CallStartLipSync(First);
	ASSERT_NE(Rig.Pawn->LipSync, nullptr);
	ASSERT_EQ(Audio->Played.size(), 1u) << "the first step plays the line";
	EXPECT_EQ(Audio->Played[0].Actor, Rig.Pawn);
	EXPECT_EQ(Audio->Played[0].Sound, First);
	EXPECT_EQ(Audio->Played[0].Kind, 2);
	EXPECT_TRUE(Rig.Pawn->LipSync->bAudioStarted);
	EXPECT_FALSE(Rig.Pawn->LipSync->bActive) << "without a track the face stays still: the player rests";
	// Later frames do not play it again.
	Rig.Pawn->TickLipSync(0.1f);
	EXPECT_EQ(Audio->Played.size(), 1u);

	// Script's line needs no lip-sync data of its own; the next one replaces the player.
	USound* Second = Line(0);
	CallStartLipSync(Second);
	ASSERT_EQ(Audio->Played.size(), 2u);
	EXPECT_EQ(Rig.Pawn->LipSync->Sound, Second);
	// No sound, or something else: nothing changes.
	CallStartLipSync(nullptr);
	CallStartLipSync(Rig.Pawn);
	EXPECT_EQ(Audio->Played.size(), 2u);
	EXPECT_EQ(Rig.Pawn->LipSync->Sound, Second);
}

TEST_F(PawnLipSyncTest, TheLineStartsOnlyWithLipSyncDataAndPlaysOnlyWithAnAudioSubsystemThatTakesIt)
{
	const struct
	{
		const char* What;
		UBOOL bLipSync;
		UBOOL bAudio;
		UBOOL bTakes;
		UBOOL bSkeletal;
		UBOOL bPlayer;
		size_t Played;
		UBOOL bStarted;
	} Cases[] = {
		{"a line with lip-sync data", 1, 1, 1, 1, 1, 1, 1},
		{"a line without: the talking jaw's", 0, 1, 1, 1, 0, 0, 0},
		{"no audio subsystem", 1, 0, 1, 1, 1, 0, 0},
		{"the audio subsystem refuses it", 1, 1, 0, 1, 1, 1, 0},
		{"a speaker without a skeletal mesh waits", 1, 1, 1, 0, 1, 0, 0},
	};
	for (const auto& Case : Cases)
	{
		delete Rig.Pawn->LipSync;
		Rig.Pawn->LipSync = nullptr;
		Audio->Played.clear();
		Audio->bTakes = Case.bTakes;
		Engine.Audio = Case.bAudio ? Audio : nullptr;
		UMesh* Mesh = Rig.Pawn->Mesh;
		if (!Case.bSkeletal) Rig.Pawn->Mesh = nullptr;
		Rig.Pawn->StartLipSync(Line(Case.bLipSync), 6);
		EXPECT_EQ(Rig.Pawn->LipSync != nullptr, Case.bPlayer != 0) << Case.What;
		EXPECT_EQ(Audio->Played.size(), Case.Played) << Case.What;
		if (Rig.Pawn->LipSync) EXPECT_EQ(Rig.Pawn->LipSync->bAudioStarted != 0, Case.bStarted != 0) << Case.What;
		if (!Audio->Played.empty()) EXPECT_EQ(Audio->Played[0].Kind, 6) << Case.What << ": the mode is the play kind";
		// A speaker that waited speaks once it wears its mesh again, at its post-tick.
		Rig.Pawn->Mesh = Mesh;
		if (!Case.bSkeletal)
		{
			Rig.Pawn->PostTick(0.1f);
			EXPECT_EQ(Audio->Played.size(), 1u) << Case.What;
		}
	}
}
