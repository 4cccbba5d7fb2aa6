// A scene's conversation: its turn in the audio's queue, the lines said on the
// right pawn with the right voice, the lines shown to the players, the
// suspension and the resume line, a lost member that stops the scene, and the
// labels kept back while the conversation runs.
#include "PatternFixture.h"

#include "CoreTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "core/Script/CoreNatives.h"
#include "core/Object/NativeMembers.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/ConversationLink.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "game/Rules/TesseraLevelGameplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Grants or queues as told and remembers what the scene asked of the sound.
class UPatternTestTalkAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UPatternTestTalkAudio, UAudioSubsystem, 0, PatternTest)
public:
	// What QueueConversation answers: nonzero gives the scene its turn at once, 0 leaves it
	// waiting until a test calls StartRequest on the conversation link.
	INT Grant = 1;
	// One entry per request, in call order, so a start that queued itself twice would show up in
	// the size.
	std::vector<INT> Requests;
	struct FPlay
	{
		AActor* Actor;
		USound* Sound;
		INT Kind;
		FLOAT Delay;
	};
	// Immediate and delayed sounds share this list in the order they were asked for; the Delay
	// tells them apart.
	std::vector<FPlay> Plays;
	std::vector<std::pair<AActor*, FLOAT>> Volumes;
	std::vector<AActor*> Silenced;
	std::vector<AActor*> Talking;
	UBOOL OtherTalking = 0;
	UBOOL OtherHeadsQueue = 0;

	INT QueueConversation(UObject* Speaker, INT Kind, INT Priority) override
	{
		(void)Speaker; (void)Priority;
		Requests.push_back(Kind);
		return Grant;
	}
	// Records a delay of 0 and reports success, as if the sound had started.
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		Plays.push_back({Actor, Sound, Kind, 0.f});
		return 1;
	}
	void AddSoundRequest(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Delay, FLOAT, INT) override { Plays.push_back({Actor, Sound, Kind, Delay}); }
	UBOOL StopAllVoicesActor(AActor* Actor, UBOOL) override
	{
		Silenced.push_back(Actor);
		return 1;
	}
	void ChangeSoundVolume(AActor* Actor, FLOAT Decibels, FLOAT, INT) override { Volumes.emplace_back(Actor, Decibels); }
	// Compares by pointer against the actors a test lists in Talking, which is how a test decides
	// how long PollSayLine has to wait.
	UBOOL IsActorTalking(AActor* Actor) const override
	{
		for (AActor* A : Talking)
			if (A == Actor) return 1;
		return 0;
	}
	UBOOL IsOtherActorTalking(AActor*) const override { return OtherTalking; }
	UBOOL IsAConversationPlaying(UObject*) const override { return OtherHeadsQueue; }
};
IMPLEMENT_CLASS(UPatternTestTalkAudio)

class UPatternTestTalkEngine : public UEngine
{
	DECLARE_BASE_CLASS(UPatternTestTalkEngine, UEngine, 0, PatternTest)
	explicit UPatternTestTalkEngine(EInternal X) : UEngine(X) {}
	~UPatternTestTalkEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UPatternTestTalkEngine)

// Hears the script events raised on it.
class APatternTestListener : public AActor
{
	DECLARE_CLASS(APatternTestListener, AActor, 0, PatternTest)
public:
	std::vector<std::string> Events;
	// Keeps the event's name and drops its parameters; the base is not called, so no script runs.
	void DeliverEvent(FName Event, void*) override { Events.push_back(coretest::Narrow(*Event)); }
};
IMPLEMENT_CLASS(APatternTestListener)

// A scene pattern that records its script events and the labels it goes to.
class APatternTestTalker : public AEPattern
{
	DECLARE_CLASS(APatternTestTalker, AEPattern, 0, PatternTest)
public:
	std::vector<std::string> Events;
	std::vector<std::string> Labels;
	void DeliverEvent(FName Event, void*) override { Events.push_back(coretest::Narrow(*Event)); }
	// Reports success for whatever label it is given without moving the state code, so the tests
	// see just the order of the jumps.
	UBOOL GotoLabel(FName Label, UBOOL, UBOOL) override
	{
		Labels.push_back(coretest::Narrow(*Label));
		return 1;
	}
};
IMPLEMENT_CLASS(APatternTestTalker)

// A level information whose script declares the level's music actor.
class APatternTestTalkInfo : public ALevelInfo
{
	DECLARE_CLASS(APatternTestTalkInfo, ALevelInfo, 0, PatternTest)
	void StaticConstructor()
	{
		// The name, offset and kind registered here tie the C++ field to the script's variable.
		// The text has to match the name the engine code asks for, or the music actor would not be
		// found.
		const FNativeMember Members[] = {{TEXT("MusicActor"), CPP_PROPERTY_OFFSET(MusicActor), NMK_Object}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	UObject* MusicActor = nullptr;
};
IMPLEMENT_CLASS(APatternTestTalkInfo)

namespace patternconversation
{
	// What the players' dialogue queues were handed: "show:<text>" and "drop".
	struct FRecordingDialogue : FTesseraLevelGameplay
	{
		// Shows and drops go into one list, so their order can be checked too. GoogleTest builds a
		// new fixture for each test, so the list starts empty there, but rows within one test
		// share it unless they clear it.
		std::vector<std::string> Calls;
		void ShowDialogLine(APlayerController*, AActor*, BYTE, const FString& Text, USound*, BYTE) override
		{
			Calls.push_back("show:" + coretest::Narrow(*Text));
		}
		void DropDialogLineOf(APlayerController*, AActor*) override { Calls.push_back("drop"); }
	};

	class PatternConversationTest : public patterntest::PatternTest
	{
	protected:
		// The base comes first because AddPatternNpc and AddNpc rely on its setup. Engine and
		// audio are in place before the pattern exists, and the dialogue recorder goes in last.
		// The player gets no pawn here; tests that need one to be heard through add it themselves.
		void SetUp() override
		{
			PatternTest::SetUp();
			// GTheEngine is global and outlives the test, so the earlier value is kept for
			// TearDown to put back.
			Saved = GTheEngine;
			Engine = static_cast<UEngine*>(UObject::ConstructObject(UPatternTestTalkEngine::StaticClass(), GTransientPackage));
			Audio = static_cast<UPatternTestTalkAudio*>(UObject::ConstructObject(UPatternTestTalkAudio::StaticClass(), GTransientPackage));
			Engine->Audio = Audio;
			GTheEngine = Engine;
			Info = ::ConstructObject<APatternTestTalkInfo>(APatternTestTalkInfo::StaticClass(), GTransientPackage);
			Music = ::ConstructObject<APatternTestListener>(APatternTestListener::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Music->LevelInfo = Info;
			Info->MusicActor = Music;
			Pattern = AddPatternNpc<APatternTestTalker>(0.f);
			Pattern->LevelInfo = Info;
			// Latent() and the tests read the state frame without a null check, so it must exist
			// before the first conversation starts. TearDown frees it.
			Pattern->CreateStateFrame();
			// The pattern's own controller is character 1 and a second NPC is character 2. Index 0
			// stands for the player, so speaker numbers in these tests start at 1 for the NPCs.
			Pattern->Members[1] = Pattern->Controller;
			Pattern->Members[2] = AddNpc(50.f);
			Player = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
			Pattern->PlayerCharacter = Player;
			Info->FirstController = Player;
			Line = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
			Resume = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
			// Hands out the address of a fixture member, so it has to be taken back before the
			// fixture is destroyed.
			appInstallTesseraLevelGameplay(&Dialogue);
		}
		// Global pointers are cleared or restored before the objects behind them go. The engine
		// lets go of the audio before the audio is deleted, so the engine's own destruction does
		// not meet a dangling pointer.
		void TearDown() override
		{
			appInstallTesseraLevelGameplay(nullptr);
			Info->FirstController = nullptr;
			Pattern->FreeStateFrame();
			GTheEngine = Saved;
			Engine->Audio = nullptr;
			delete Audio;
			delete Engine;
			PatternTest::TearDown();
		}
		// The code of the wait the script is in. 0 means the script goes on; a queued start, for
		// example, leaves PatternConversationTurnLatent here until PollStartConversation returns
		// true and resets it to 0.
		INT Latent() const { return Pattern->GetStateFrame()->LatentAction; }
		// Dereferences the member unchecked, so it is meant for the indices SetUp fills, 1 and 2.
		APawn* NpcPawn(INT i) const { return Pattern->Members[i]->Pawn; }
		// Starts a conversation between characters 1 and 2 at priority 5, with a resume line that
		// has a sound and a speaker but no text. Of ExtraFlags just PCF_NoCommStart is looked at;
		// other bits have no effect.
		void Start(BYTE Mode, DWORD ExtraFlags = 0)
		{
			FConversationStart S;
			S.Mode = Mode;
			S.Priority = 5;
			S.Resume.Sound = Resume;
			S.Resume.Speaker = 1;
			S.Participants[0] = 1;
			S.Participants[1] = 2;
			S.bNoCommStart = (ExtraFlags & PCF_NoCommStart) != 0;
			Pattern->StartConversation(S);
		}
		// A null Sound falls back to Line, so a line built here carries a sound even when a case
		// table says nullptr.
		FPatternLine Say(INT Speaker, const char* Text = "", USound* Sound = nullptr)
		{
			FPatternLine L;
			L.Text = FString(coretest::Wide(Text).c_str());
			L.Sound = Sound ? Sound : Line;
			L.Speaker = Speaker;
			return L;
		}

		UEngine* Saved = nullptr;
		UEngine* Engine = nullptr;
		UPatternTestTalkAudio* Audio = nullptr;
		APatternTestTalkInfo* Info = nullptr;
		APatternTestListener* Music = nullptr;
		APatternTestTalker* Pattern = nullptr;
		AEPlayerController* Player = nullptr;
		USound* Line = nullptr;
		USound* Resume = nullptr;
		FRecordingDialogue Dialogue;
	};

	// Runs each start through to its turn. Granted rows are finished after the first checks;
	// waiting rows go on to poll once without the turn and once with it.
	TEST_F(PatternConversationTest, TheTurnIsGrantedOrAwaitedAndTheMusicMakesRoomEitherWay)
	{
		struct FCase
		{
			const char* What;
			BYTE Mode;
			INT Grant;
			DWORD Extra;
			// The mode the pattern keeps. Mode 4 is stored as 2 whether or not it had to wait;
			// modes 1 and 2 stay as they are.
			BYTE ModeAfter;
			INT LatentAfter;
			// Once the turn comes: whether the comm start sound is due with the first line.
			UBOOL bCommStartDue;
		} const Cases[] = {
			{"spoken, granted", 2, 1, 0, 2, 0, 0},
			{"spoken in the queue, granted, reads as spoken", 4, 1, 0, 2, 0, 0},
			{"spoken in the queue, waiting", 4, 0, 0, 2, PatternConversationTurnLatent, 0},
			{"comm, waiting: the start sound comes with the turn", 1, 0, 0, 1, PatternConversationTurnLatent, 1},
			{"comm without start sound, waiting", 1, 0, PCF_NoCommStart, 1, PatternConversationTurnLatent, 0},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Pattern->GetStateFrame()->LatentAction = 0;
			// Set beforehand so that the check below proves something: a granted start leaves the
			// flag alone, while a queued one has to clear it.
			Pattern->ConversationFlags = PCF_MayGoOn;
			Music->Events.clear();
			Audio->Requests.clear();
			Audio->Grant = C.Grant;
			Start(C.Mode, C.Extra);
			EXPECT_EQ(Pattern->ConversationMode, C.ModeAfter);
			EXPECT_EQ(Latent(), C.LatentAfter);
			ASSERT_EQ(Audio->Requests.size(), 1u);
			// The audio is asked with the mode the script gave, so the fourth mode arrives as 4
			// even though the pattern already stores 2.
			EXPECT_EQ(Audio->Requests[0], C.Mode);
			// The music is lowered once and right at the start, even for a scene that is still
			// waiting for its turn.
			EXPECT_EQ(Music->Events, std::vector<std::string>{"LowerVolume"});
			EXPECT_EQ((Pattern->ConversationFlags & PCF_MayGoOn) != 0, C.Grant != 0);
			// Two entries for two participants: the slots Start leaves at their defaults add
			// nothing.
			ASSERT_EQ(Pattern->ConversationPawns.Num(), 2);
			EXPECT_EQ(Pattern->ConversationPawns(1), NpcPawn(2));
			if (C.Grant) continue;
			// Polling without the turn must change nothing, or the script would run on and speak
			// over the conversation ahead of it.
			EXPECT_FALSE(Pattern->PollStartConversation());
			EXPECT_EQ(Latent(), PatternConversationTurnLatent);
			// Stands in for the audio giving the turn. The request itself does not end the wait;
			// the next poll notices it, returns true and clears the latent action.
			appConversationLink()->StartRequest(Pattern);
			EXPECT_TRUE(Pattern->PollStartConversation());
			EXPECT_EQ(Latent(), 0);
			// Of the waiting rows, mode 1 without PCF_NoCommStart owes the start sound. With that
			// flag, or with mode 4, nothing is left pending.
			EXPECT_EQ((Pattern->ConversationFlags & PCF_CommStartPending) != 0, C.bCommStartDue);
		}
	}

	// Mode, speaker and other voices decide the pawn, the sound kind and the volume. Speaker 2 in
	// mode 2 is heard on his own pawn as kind 2, but in mode 1 on the player's pawn as kind 6.
	TEST_F(PatternConversationTest, ALineIsPlayedOnTheRightPawnWithTheRightVoice)
	{
		Player->Pawn = AddNpc(200.f, 0)->Pawn;
		struct FCase
		{
			const char* What;
			BYTE Mode;
			INT Speaker;
			UBOOL bOtherTalking;
			// Where it plays: 0 the player's pawn, else that NPC's.
			INT Heard;
			INT Kind;
			// Decibels. The voice drops to -12 when another actor talks in mode 2; mode 3 has
			// another talker as well and stays at 0.
			FLOAT Volume;
		} const Cases[] = {
			{"spoken", 2, 2, 0, 2, 2, 0.f},
			{"spoken while another actor talks: the voice gives way", 2, 2, 1, 2, 2, -12.f},
			{"uninterrupted", 3, 1, 1, 1, 6, 0.f},
			{"comm: heard through the player's pawn", 1, 2, 0, 0, 6, 0.f},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Audio->Grant = 1;
			// Without PCF_NoCommStart the comm row could owe a start sound, which would delay the
			// line and blur what is measured here.
			Start(C.Mode, PCF_NoCommStart);
			// Cleared after the start, so that what is counted below comes from SayLine alone.
			Audio->Plays.clear();
			Audio->Volumes.clear();
			Audio->OtherTalking = C.bOtherTalking;
			Pattern->GetStateFrame()->LatentAction = 0;
			Pattern->SayLine(Say(C.Speaker));
			APawn* Heard = C.Heard ? NpcPawn(C.Heard) : Player->Pawn;
			EXPECT_EQ(Latent(), PatternSayLineLatent);
			// The index follows the pawn that is heard, not the speaker: in the comm row Speaker
			// is 2 and CurrentIndex becomes 0.
			EXPECT_EQ(Pattern->CurrentIndex, C.Heard);
			ASSERT_EQ(Audio->Plays.size(), 1u);
			EXPECT_EQ(Audio->Plays[0].Actor, Heard);
			EXPECT_EQ(Audio->Plays[0].Kind, C.Kind);
			// A volume is sent with each line, even when it is 0 dB.
			ASSERT_EQ(Audio->Volumes.size(), 1u);
			EXPECT_EQ(Audio->Volumes[0].first, Heard);
			EXPECT_EQ(Audio->Volumes[0].second, C.Volume);
		}
	}

	// Each row gives SayLine a different reason to refuse. A refusal plays nothing, shows nothing
	// and leaves the script's wait untouched; a dead speaker also raises StopPattern.
	TEST_F(PatternConversationTest, ALineThatMayNotBeSaidLeavesTheScriptGoingOn)
	{
		struct FCase
		{
			const char* What;
			BYTE Mode;
			DWORD Flags;
			USound* Sound;
			INT SpeakerHealth;
			DWORD MemberPatternFlags;
			UBOOL bStopsPattern;
		};
		const FCase Cases[] = {
			{"no conversation", 0, 0, nullptr, 100, 0, 0},
			{"suspended: only the resume line", 2, PCF_Suspended, nullptr, 100, 0, 0},
			{"a dead speaker stops the scene", 2, 0, nullptr, 0, 0, 1},
			{"another member's pattern is alerted", 2, 0, nullptr, 100, PTF_Combat, 0},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Pattern->ConversationMode = C.Mode;
			Pattern->ConversationFlags = C.Flags;
			// With no participants listed, a StopPattern below has to come from the speaker's own
			// state and not from a lost entry in this list.
			Pattern->ConversationPawns.Empty();
			NpcPawn(1)->Health = C.SpeakerHealth;
			PatternOf(Pattern->Members[2]).Mode = C.MemberPatternFlags;
			Pattern->Events.clear();
			Audio->Plays.clear();
			// Put there in advance so that a change would be noticed: a refused line must neither
			// begin its own wait nor end the one in progress.
			Pattern->GetStateFrame()->LatentAction = 384;
			Pattern->SayLine(Say(1, "Hello", C.Sound));
			EXPECT_TRUE(Audio->Plays.empty());
			// Calls is not cleared between the rows, so this covers the earlier ones as well.
			EXPECT_TRUE(Dialogue.Calls.empty());
			EXPECT_EQ(Latent(), 384);
			EXPECT_EQ(Pattern->Events, C.bStopsPattern ? std::vector<std::string>{"StopPattern"} : std::vector<std::string>{});
		}
		// The resume line is the one a suspended conversation may say.
		NpcPawn(1)->Health = 100;
		// Undoes the last row's alerted member, which would otherwise still hold the line back.
		PatternOf(Pattern->Members[2]).Mode = 0;
		Pattern->ConversationMode = 2;
		Pattern->ConversationFlags = PCF_Suspended;
		// The flags are those of the suspended row, where Line was refused. This time the line
		// carries the sound stored as the resume line, and that lets it through.
		Pattern->ResumeLineSound = Resume;
		Pattern->SayLine(Say(1, "", Resume));
		ASSERT_EQ(Audio->Plays.size(), 1u);
		EXPECT_EQ(Audio->Plays[0].Sound, Resume);
	}

	// Showing a line is decided apart from playing it: all three rows play the sound, but the text
	// reaches the players just when there is some and no other scene heads the queue.
	TEST_F(PatternConversationTest, ALineWithTextReplacesThePlayersLineUnlessAnotherSceneHasTheTurn)
	{
		Audio->Grant = 1;
		Start(2);
		struct FCase
		{
			const char* What;
			const char* Text;
			UBOOL bOtherHeads;
			std::vector<std::string> Calls;
		} const Cases[] = {
			{"a line with text", "Halt!", 0, {"show:Halt!"}},
			{"a line without text plays but shows nothing", "", 0, {}},
			{"another scene heads the queue", "Halt!", 1, {}},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Dialogue.Calls.clear();
			Audio->Plays.clear();
			Audio->OtherHeadsQueue = C.bOtherHeads;
			Pattern->SayLine(Say(1, C.Text));
			EXPECT_EQ(Audio->Plays.size(), 1u);
			// A new line arrives as a single show with no drop before it, so replacing the old
			// line is left to the dialogue queue.
			EXPECT_EQ(Dialogue.Calls, C.Calls);
		}
		// Stopping the line takes the scene's line off the players' queues and lets the script go on.
		Dialogue.Calls.clear();
		// Cleared first, so that finding it set afterwards proves StopCurrentLine did it.
		Pattern->ConversationFlags &= ~PCF_MayGoOn;
		Pattern->StopCurrentLine();
		EXPECT_EQ(Dialogue.Calls, std::vector<std::string>{"drop"});
		EXPECT_TRUE(Pattern->ConversationFlags & PCF_MayGoOn);
	}

	// The first line after a queued comm start is asked for with a delay of 0.3 and uses up
	// PCF_CommStartPending; the second finds the flag gone and plays with a delay of 0.
	TEST_F(PatternConversationTest, TheCommStartSoundComesBeforeTheFirstLineWhichWaitsForIt)
	{
		// Makes the start wait, so that the pending flag is set on the path where the turn arrives
		// through a poll.
		Audio->Grant = 0;
		Start(1);
		appConversationLink()->StartRequest(Pattern);
		ASSERT_TRUE(Pattern->PollStartConversation());
		// The pawn can come this late because it is SayLine that needs it, as the place where a
		// comm line is heard.
		Player->Pawn = AddNpc(200.f, 0)->Pawn;
		Pattern->SayLine(Say(1));
		ASSERT_EQ(Audio->Plays.size(), 1u);
		EXPECT_EQ(Audio->Plays[0].Actor, Player->Pawn);
		EXPECT_FLOAT_EQ(Audio->Plays[0].Delay, 0.3f);
		EXPECT_FALSE(Pattern->ConversationFlags & PCF_CommStartPending);
		Pattern->SayLine(Say(1));
		ASSERT_EQ(Audio->Plays.size(), 2u);
		EXPECT_EQ(Audio->Plays[1].Delay, 0.f);
	}

	// First the conditions under which a conversation can be suspended, then the full way back:
	// suspend, wait, get the turn again, say the resume line.
	TEST_F(PatternConversationTest, ASuspendedConversationSaysItsResumeLineWhenItsTurnComesBack)
	{
		struct FCase
		{
			const char* What;
			BYTE Mode;
			DWORD Flags;
			UBOOL bSuspends;
		} const Cases[] = {
			{"no conversation", 0, 0, 0},
			{"cannot be suspended", 2, PCF_NotSuspendable, 0},
			{"suspended already", 2, PCF_Suspended, 0},
			{"waiting to resume", 2, PCF_WaitingToResume, 0},
			{"running", 3, 0, 1},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Pattern->ConversationMode = C.Mode;
			Pattern->ConversationFlags = C.Flags;
			Audio->Silenced.clear();
			// The answer tells the caller whether the conversation gave way. When it did not, no
			// voice may be cut off.
			EXPECT_EQ(appConversationLink()->Interrupt(Pattern), C.bSuspends);
			// The player's slot holds no pawn: the two NPCs fall silent.
			EXPECT_EQ(Audio->Silenced.size(), C.bSuspends ? 2u : 0u);
		}
		Engine->CoopSession = Engine->NetworkSession = 1;
		// Mode 3 with no flags is what the last row could suspend, so the session flags alone
		// cause the refusal that follows.
		Pattern->ConversationFlags = 0;
		EXPECT_FALSE(Pattern->SuspendConversation()) << "a lock-step game keeps its conversations in step";
		Engine->CoopSession = Engine->NetworkSession = 0;

		Audio->Grant = 1;
		Start(2);
		// Set after Start, whose resume line has no text of its own.
		Pattern->ResumeLineText = FString(TEXT("As I said"));
		ASSERT_TRUE(Pattern->SuspendConversation());
		EXPECT_EQ(Latent(), PatternNextLineLatent);
		Audio->Plays.clear();
		// The same poll is made before and after StartRequest. The first must stay silent; the
		// second says the resume line and moves the script into the ordinary wait for a line.
		Pattern->PollNextLine();
		EXPECT_TRUE(Audio->Plays.empty()) << "its turn has not come back";
		appConversationLink()->StartRequest(Pattern);
		Pattern->PollNextLine();
		ASSERT_EQ(Audio->Plays.size(), 1u);
		EXPECT_EQ(Audio->Plays[0].Sound, Resume);
		EXPECT_EQ(Audio->Plays[0].Actor, NpcPawn(1));
		EXPECT_EQ(Latent(), PatternSayLineLatent);
		// The list was not cleared in this test, so the resume text is the one thing the players'
		// queues were handed throughout, suspension included.
		EXPECT_EQ(Dialogue.Calls, std::vector<std::string>{"show:As I said"});
	}

	// PollSayLine asks the audio whether the pawn is still talking. While it is, the poll returns
	// false and keeps the latent action; once the voice is gone, it returns true and sets it to 0.
	TEST_F(PatternConversationTest, TheWaitForALineLastsWhileTheSpeakerTalks)
	{
		Audio->Grant = 1;
		Start(2);
		Pattern->SayLine(Say(1));
		Audio->Talking = {NpcPawn(1)};
		EXPECT_FALSE(Pattern->PollSayLine(patterntest::Dt));
		EXPECT_EQ(Latent(), PatternSayLineLatent);
		Audio->Talking.clear();
		EXPECT_TRUE(Pattern->PollSayLine(patterntest::Dt));
		EXPECT_EQ(Latent(), 0);
	}

	TEST_F(PatternConversationTest, ALaserMicrophoneRecordsTheLinesShareWhileThePlayerListensIn)
	{
		UViewport* Viewport = ::ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
		Player->Player = Viewport;
		Player->RVD = ::ConstructObject<UERVD>(UERVD::StaticClass(), GTransientPackage);
		struct FCase
		{
			const char* What;
			UBOOL bListening;
			FLOAT Weight;
			FLOAT Length;
			// Weight times the polled time divided by the line's length: 0.5 * 0.4 / 2 = 0.1 for
			// one poll of 0.4.
			FLOAT Progress;
		} const Cases[] = {
			{"listening in", 1, 0.5f, 2.f, 0.1f},
			{"the device is off", 0, 0.5f, 2.f, 0.f},
			{"a line of no weight", 1, 0.f, 2.f, 0.f},
			{"a line of no known length records nothing", 1, 0.5f, 0.f, 0.f},
		};
		Audio->Grant = 1;
		Start(2);
		// Set after Start, since starting a conversation brings its own value for these flags.
		Pattern->LaserMicFlags = 1;
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Player->RVD->bActive = C.bListening;
			// A length of 0 must record nothing, because the share is found by dividing by it.
			Line->Duration = C.Length;
			// Reset for each row, so that the value below is the share of a single poll.
			Pattern->LaserMicProgress = 0.f;
			FPatternLine L = Say(1);
			L.Weight = C.Weight;
			Pattern->SayLine(L);
			Audio->Talking = {NpcPawn(1)};
			EXPECT_FALSE(Pattern->PollSayLine(0.4f));
			EXPECT_FLOAT_EQ(Pattern->LaserMicProgress, C.Progress);
		}
		// Unlinks the viewport made for this test before the fixture is torn down.
		Player->Player = nullptr;
	}

	// The list holds character 1, an empty entry, character 2 and a third NPC. With all alive
	// nothing is lost; when the first and third die, one check reports both losses with a single
	// StopPattern.
	TEST_F(PatternConversationTest, ALostMemberIsNamedToTheOthersAndStopsTheScene)
	{
		AEAIController* Third = AddNpc(80.f);
		Pattern->ConversationPawns.Empty();
		Pattern->ConversationPawns.AddItem(NpcPawn(1));
		// An entry that was empty from the start names nobody and must not count as a loss.
		Pattern->ConversationPawns.AddItem(nullptr);
		Pattern->ConversationPawns.AddItem(NpcPawn(2));
		Pattern->ConversationPawns.AddItem(Third->Pawn);
		EXPECT_FALSE(Pattern->CheckConversationPawns());
		EXPECT_TRUE(Pattern->Events.empty());

		NpcPawn(1)->Health = 0;
		Third->Pawn->Health = 0;
		EXPECT_TRUE(Pattern->CheckConversationPawns());
		EXPECT_EQ(Pattern->Events, std::vector<std::string>{"StopPattern"});
		// Only the last lost one is named, and only to those still there.
		AEAIController* Survivor = Pattern->Members[2];
		// Character 2 is the one left alive, and its record names the third NPC, who comes later
		// in the list than the other dead one. The dead members get no such record themselves.
		EXPECT_EQ(Survivor->EventRecord.Code, 86);
		EXPECT_EQ(Survivor->EventRecord.Subject, Third->Pawn);
		EXPECT_EQ(Survivor->EventRecord.Location, Third->Pawn->Location);
		EXPECT_NE(Pattern->Members[1]->EventRecord.Code, 86);
		EXPECT_NE(Third->EventRecord.Code, 86);
	}

	// While a conversation runs, GotoLabelOrDefer stores labels instead of jumping.
	// PopDeferredLabel then either throws them all away, if the talk still runs, or replays them
	// one per call.
	TEST_F(PatternConversationTest, LabelsAskedForDuringAConversationWaitToBeReplayedOrDropped)
	{
		Pattern->ConversationMode = 2;
		// "Flee" is asked for twice but stored once, which leaves two labels.
		for (const char* L : {"Flee", "Hide", "Flee"}) Pattern->GotoLabelOrDefer(FName(coretest::Wide(L).c_str()));
		ASSERT_EQ(Pattern->DeferredLabels.Num(), 2);
		EXPECT_TRUE(Pattern->Labels.empty());

		// Still talking: the labels go, and the script hears "Close" when it asked to.
		Pattern->ConversationFlags = PCF_CloseOnDrop;
		// Returns false because no label was gone to, and empties the whole list in one call.
		EXPECT_FALSE(Pattern->PopDeferredLabel());
		EXPECT_EQ(Pattern->DeferredLabels.Num(), 0);
		EXPECT_EQ(Pattern->Events, std::vector<std::string>{"Close"});

		// The mode is still 2 here, so both labels are stored again; ending the conversation on
		// the next line is what lets them be replayed.
		for (const char* L : {"Flee", "Hide"}) Pattern->GotoLabelOrDefer(FName(coretest::Wide(L).c_str()));
		Pattern->ConversationMode = 0;
		// Labels come back in the order they were asked for, "Flee" before "Hide", and a third
		// call finds the list empty and returns false.
		EXPECT_TRUE(Pattern->PopDeferredLabel());
		EXPECT_EQ(Pattern->Labels, std::vector<std::string>{"Flee"});
		EXPECT_TRUE(Pattern->PopDeferredLabel());
		EXPECT_FALSE(Pattern->PopDeferredLabel());
		EXPECT_EQ(Pattern->Labels, (std::vector<std::string>{"Flee", "Hide"}));
	}

	// Assembles a script call by hand and runs it. The values differ as far as possible, so that
	// two read in the wrong order would land in the wrong fields and be noticed.
	TEST_F(PatternConversationTest, TheStartNativeReadsItsSeventeenValuesInOrder)
	{
		Audio->Grant = 1;
		FScriptAssembler Code;
		// The first seven values: mode 3, priority 7, then the resume line's text, its sound
		// (none), speaker 2 and kind 4, and last the laser microphone flag.
		Code.Native(1686).ByteConst(3).IntConst(7).StringConst("Where was I").Token(EX_NoObject).IntConst(2).ByteConst(4).Token(EX_True);
		// Three values kept for the script as they are; the last of them, 13, is checked at index
		// 2.
		Code.IntConst(11).IntConst(12).IntConst(13);
		// The participants. 0 adds no entry, while 99 and -3 each add an empty one, so five values
		// give four entries: character 2, character 1 and two nulls.
		Code.IntConst(2).IntConst(0).IntConst(1).IntConst(99).IntConst(-3);
		// The last two switches: the first makes the conversation not suspendable, the second
		// leaves the comm start sound allowed. The flag check below expects exactly that pair.
		Code.Token(EX_True).Token(EX_False).EndParms();
		Code.Token(EX_Stop);
		FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, nullptr);
		appRunScriptStatements(Pattern, Frame, nullptr, 0);
		EXPECT_EQ(Pattern->ConversationMode, 3);
		EXPECT_EQ(Pattern->ConversationPriority, 7);
		EXPECT_EQ(coretest::Narrow(*Pattern->ResumeLineText), "Where was I");
		EXPECT_EQ(Pattern->ResumeLineSpeaker, 2);
		EXPECT_EQ(Pattern->ResumeLineKind, 4);
		EXPECT_EQ(Pattern->LaserMicFlags, 1u);
		EXPECT_EQ(Pattern->ConversationScriptValues[2], 13);
		// Indices outside the ten characters name nobody, and nobody is lost there.
		ASSERT_EQ(Pattern->ConversationPawns.Num(), 4);
		EXPECT_EQ(Pattern->ConversationPawns(0), NpcPawn(2));
		EXPECT_EQ(Pattern->ConversationPawns(1), NpcPawn(1));
		EXPECT_EQ(Pattern->ConversationPawns(2), nullptr);
		EXPECT_EQ(Pattern->ConversationPawns(3), nullptr);
		// The two null entries came from bad indices, not from a death, so the scene goes on.
		EXPECT_FALSE(Pattern->CheckConversationPawns());
		EXPECT_EQ(Pattern->ConversationFlags & (PCF_NotSuspendable | PCF_NoCommStart), DWORD(PCF_NotSuspendable));
		// Nor does the player without a pawn to speak with.
		for (INT Speaker : {10, -1, 1000, 0})
		{
			// The conversation is running and has its turn, so the speaker alone is the reason for
			// silence: 10, -1 and 1000 lie outside 0 to 9, and 0 is the player, who has no pawn in
			// this test.
			Pattern->SayLine(Say(Speaker, "Who?"));
			EXPECT_TRUE(Audio->Plays.empty()) << Speaker;
		}
	}
}
