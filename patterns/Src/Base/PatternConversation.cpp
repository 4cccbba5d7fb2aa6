// A scene's spoken side: the conversation's turn in the audio's queue and its
// suspension by a more urgent one, the lines said with the speaker's face and
// shown to every player, the lost member that stops the scene, and the labels
// kept back while a conversation runs.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/LipSyncPlayer.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Audio/ConversationLink.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "game/Rules/TesseraLevelGameplay.h"

namespace
{
	// The script passes the mode as a raw byte, and the same value goes on to the audio's queue
	// and the dialog display, so the numbers are fixed.
	enum EConversationMode : BYTE
	{
		CM_None = 0,
		// Lines are heard through the pawn of slot 0, and SayLine sets CurrentIndex to 0 whoever
		// speaks them.
		CM_Comm = 1,
		CM_Spoken = 2,
		// A speaker held by the player does not stop the scene from SayLine in this mode, and
		// StopCurrentLine cuts the line of any speaker that still exists.
		CM_Uninterrupted = 3,
		// Seen by the audio's queue only: BeginConversation turns it into CM_Spoken before it
		// returns, so the later tests need to know just one spoken mode.
		CM_SpokenQueued = 4,
	};
	// A pawn with this bit of its first game flag word neither speaks a line nor counts against one.
	constexpr DWORD SpeechExemptBit = 0x100;
	// The AI event the other members hear when one of the conversation is lost.
	constexpr BYTE ConversationMemberLostCode = 86;
	// How long the first line's sound request is held back so that the start sound is heard ahead
	// of it.
	constexpr FLOAT CommStartDelay = 0.3f;
	// Minus 12 decibels is about a quarter of the full amplitude: 10^(-12/20) is 0.25.
	constexpr FLOAT LoweredVoiceDecibels = -12.f;
	constexpr INT VoiceVolumeCurve = 7;
	// The audio's play kinds of the lines: an NPC's spoken line, the comm start, a voice that goes on.
	constexpr INT LinePlayMode = 2;
	constexpr BYTE CommStartPlayMode = 3;
	constexpr INT VoicePlayMode = 6;

	// Null when there is no engine or the engine has no audio; callers test for it and then leave
	// out the sound work.
	UAudioSubsystem* ConversationAudio()
	{
		return GTheEngine ? GTheEngine->Audio : nullptr;
	}
	UBOOL IsLockStep()
	{
		return GTheEngine && GTheEngine->IsSyncSessionActive();
	}
	// An exempt pawn is passed over where a dead or held one would stop the scene. A pawn that is
	// not an AEPawn has no such flag word and counts as not exempt. The const_cast serves the Cast
	// only; nothing is written.
	UBOOL IsExempt(const APawn* Pawn)
	{
		const AEPawn* Body = Cast<AEPawn>(const_cast<APawn*>(Pawn));
		return Body && (Body->PawnFlagsA & SpeechExemptBit);
	}
	// The latent number names the poll that runs while the state code waits, and 0 lets the state
	// code go on. A pattern without a state frame has nothing to hold and is left alone.
	void SetStateLatent(AEPattern* P, INT Action)
	{
		if (FStateFrame* Frame = P->GetStateFrame()) Frame->LatentAction = Action;
	}
	// The variable is declared in script, so its slot is looked up by name and kind. A level
	// without such a member, or one holding something other than an actor, gives null.
	AActor* MusicActorOf(ALevelInfo* Info)
	{
		UObject* const* Slot = Info ? appScriptMemberSlot<UObject*>(Info, TEXT("MusicActor"), UObjectProperty::StaticClass()) : nullptr;
		return Slot ? Cast<AActor>(*Slot) : nullptr;
	}
	template <class F> void ForEachPlayer(ALevelInfo* Info, F Visit)
	{
		for (AController* C = Info ? Info->FirstController : nullptr; C; C = C->NextController)
			if (APlayerController* P = Cast<APlayerController>(C)) Visit(P);
	}
	// The controller of the first local player of the machine: the one who may be listening in.
	AEPlayerController* FirstLocalPlayer(ALevelInfo* Info)
	{
		// The search ends at the first controller with a viewport. When that viewport keeps a set
		// of local players, the set's first controller is taken in place of the one found. The
		// result can still be null if it is not an AEPlayerController.
		for (AController* C = Info ? Info->FirstController : nullptr; C; C = C->NextController)
		{
			APlayerController* P = Cast<APlayerController>(C);
			UViewport* Viewport = P ? Cast<UViewport>(P->Player) : nullptr;
			if (!Viewport) continue;
			return Cast<AEPlayerController>(Viewport->LocalPlayers ? Viewport->LocalPlayers->GetFirstController() : P);
		}
		return nullptr;
	}
	void PlayCommStart(AController* Player)
	{
		AEPlayerController* P = Cast<AEPlayerController>(Player);
		if (P && P->CommStartSound) P->PlaySound(P->CommStartSound, CommStartPlayMode, 0, 0, 0, 0);
	}

	// What the audio's queue asks of a speaker: only patterns speak through it.
	const FConversationLink PatternConversationLink = {
		[](UObject* Speaker) -> UBOOL {
			// Returning 0 tells the queue that nothing was suspended, whether the speaker is no
			// pattern or the pattern refused.
			AEPattern* P = Cast<AEPattern>(Speaker);
			return P && P->SuspendConversation();
		},
		[](UObject* Speaker) -> DWORD {
			AEPattern* P = Cast<AEPattern>(Speaker);
			if (!P) return PCF_MayGoOn;
			// The notification comes before the flags are read, so the queue receives them with
			// whatever the notification changed.
			P->NotifyConversationStarted();
			return P->ConversationFlags;
		},
		[](UObject* Speaker, INT Value) {
			AEPattern* P = Cast<AEPattern>(Speaker);
			APawn* Pawn = P ? P->GetCharacterPawn(0) : nullptr;
			struct { INT Value; } Parms{Value};
			if (Pawn) Pawn->RaiseEvent(FName(TEXT("PlayCommBarks")), &Parms);
		},
	};
	// The comma expression runs the installation while the program's statics are set up, and the
	// constant only carries it. The link table is defined above in the same file, so it exists by
	// then, and it lives as long as the program.
	const UBOOL GPatternConversationLinkInstalled = (appInstallConversationLink(&PatternConversationLink), 1);
}

// Stores the whole request in the pattern before BeginConversation runs, because that call may
// suspend the conversation at once and then needs the flags and the resume line already in place.
void AEPattern::StartConversation(const FConversationStart& Start)
{
	ResumeLineText = Start.Resume.Text;
	ResumeLineSound = Start.Resume.Sound;
	ResumeLineSpeaker = Start.Resume.Speaker;
	ResumeLineKind = Start.Resume.Kind;
	ConversationPriority = Start.Priority;
	// Only the lowest bit belongs to the request; the other bits of LaserMicFlags are kept.
	LaserMicFlags = (LaserMicFlags & ~1u) | (Start.bLaserMic ? 1u : 0u);
	for (INT i = 0; i < 3; ++i) ConversationScriptValues[i] = Start.ScriptValues[i];
	ConversationFlags &= ~(PCF_NotSuspendable | PCF_NoCommStart | PCF_Suspended);
	if (Start.bNotSuspendable) ConversationFlags |= PCF_NotSuspendable;
	if (Start.bNoCommStart) ConversationFlags |= PCF_NoCommStart;
	ConversationPawns.Empty();
	// Index 0 marks an unused place, so slot 0 is never among the pawns watched for loss.
	// Participants 2, 0, 3 add the pawns of 2 and 3. A member without a pawn is added as null,
	// which CheckConversationPawns skips.
	for (INT Index : Start.Participants)
		if (Index != 0) ConversationPawns.AddItem(GetCharacterPawn(Index));
	BeginConversation(Start.Mode, Start.Priority);
}

// Asks the audio for a turn. If the turn is refused, the state code waits in
// PollStartConversation; if granted, a comm call prepares its start sound here. Without audio only
// the mode is set and the music lowered.
void AEPattern::BeginConversation(BYTE Mode, INT Priority)
{
	ConversationMode = Mode;
	AActor* Music = MusicActorOf(LevelInfo);
	if (UAudioSubsystem* Audio = ConversationAudio())
	{
		if (!Audio->QueueConversation(this, Mode, Priority))
		{
			// The bit has to be down before the wait starts. Left over from an earlier
			// conversation, it would let PollStartConversation pass at its first call.
			ConversationFlags &= ~PCF_MayGoOn;
			SetStateLatent(this, PatternConversationTurnLatent);
		}
		else
		{
			if (Mode == CM_Comm && Music)
			{
				// In a fight the player hears a comm bark first and the call waits its turn.
				// The music's other measure of tension is not one the game keeps: outside a
				// fight the call always comes with its start sound.
				if (Music->IsInState(FName(TEXT("s_FightA"))) && !IsLockStep())
				{
					if (!(ConversationFlags & PCF_NoCommStart)) PlayCommStart(PlayerCharacter);
					// A conversation that may not be suspended gets the start sound but no bark,
					// and goes straight on, since SuspendConversation would refuse it anyway.
					if (!(ConversationFlags & PCF_NotSuspendable))
					{
						struct { INT Value; } Parms{4};
						if (APawn* Pawn = GetCharacterPawn(0)) Pawn->RaiseEvent(FName(TEXT("PlayCommBarks")), &Parms);
						SuspendConversation();
					}
				}
				else if (!(ConversationFlags & PCF_NoCommStart))
					ConversationFlags |= PCF_CommStartPending;
			}
			if (LaserMicFlags & 1u) Audio->SetLaserMicSession(1);
		}
	}
	// The music is lowered even when the turn was refused and the conversation still waits.
	if (Music) Music->RaiseEvent(FName(TEXT("LowerVolume")));
	// This comes after QueueConversation, which has to see the queued kind.
	if (ConversationMode == CM_SpokenQueued) ConversationMode = CM_Spoken;
}

// Returns 1 only when the conversation passes from running to suspended. Lock-step sessions, an
// idle pattern, missing audio and a conversation that is protected or already suspended all give 0
// and change nothing.
UBOOL AEPattern::SuspendConversation()
{
	UAudioSubsystem* Audio = ConversationAudio();
	if (IsLockStep() || ConversationMode == CM_None || !Audio) return 0;
	if (ConversationFlags & (PCF_NotSuspendable | PCF_Suspended | PCF_WaitingToResume)) return 0;
	// Voices are stopped for every member slot that has a pawn, not only for the one at
	// CurrentIndex.
	for (INT i = 0; i < PatternMemberSlots; ++i)
		if (APawn* Pawn = GetCharacterPawn(i)) Audio->StopAllVoicesActor(Pawn, 1);
	// The two bits do different work: PCF_WaitingToResume holds PollNextLine back, while
	// PCF_Suspended makes SayLine drop every line but the resume line.
	ConversationFlags |= PCF_Suspended | PCF_WaitingToResume;
	// Without a resume sound there is no line to take up again, so the state code's current wait
	// is left as it is.
	if (ResumeLineSound) SetStateLatent(this, PatternNextLineLatent);
	return 1;
}

// Plays a line by one of three routes: through the body when the sound has lip sync, as a delayed
// request after a comm start, or directly. CurrentLineSound is set even for a missing speaker.
void AEPattern::PlayLineSound(APawn* Speaker, USound* Sound, INT PlayMode)
{
	CurrentLineSound = Sound;
	// A character without a pawn has no voice: a request of nobody would play at the origin.
	if (!Speaker) return;
	UAudioSubsystem* Audio = ConversationAudio();
	AEPawn* Body = Cast<AEPawn>(Speaker);
	const UBOOL bLipSync = Body && Sound && Sound->HasLipSync;
	const UBOOL bCommStart = (ConversationFlags & PCF_CommStartPending) != 0;
	if (bCommStart)
	{
		// The pending bit is dropped as soon as the start sound plays, so one conversation's first
		// voiced line has it and later lines do not.
		PlayCommStart(PlayerCharacter);
		ConversationFlags &= ~PCF_CommStartPending;
	}
	// Lip sync is tested first, so a line with a face goes through the body even after a comm
	// start; CommStartDelay applies to the lines without one.
	if (bLipSync)
		Body->StartLipSync(Sound, PlayMode);
	else if (Audio && bCommStart)
		Audio->AddSoundRequest(Speaker, Sound, static_cast<BYTE>(PlayMode), CommStartDelay, 0.f, 0);
	else if (Audio)
		Audio->PlaySound(Speaker, Sound, static_cast<BYTE>(PlayMode), 0.f, 0, 0.f, 0);
}

namespace
{
	// In a spoken conversation an NPC's voice gives way while another actor talks.
	void SetSpeakerVolume(const AEPattern* P, UAudioSubsystem* Audio)
	{
		APawn* Pawn = P->GetCharacterPawn(P->CurrentIndex);
		if (!Pawn) return;
		// In a spoken conversation member 2 drops to -12 dB while another actor talks. Slot 0, or
		// any other mode, stays at 0 dB.
		const UBOOL bLower = P->ConversationMode == CM_Spoken && P->CurrentIndex != 0 && Audio->IsOtherActorTalking(Pawn);
		// The volume is written in both cases, so a lowered voice comes back to full once the
		// other actor falls silent.
		Audio->ChangeSoundVolume(Pawn, bLower ? LoweredVoiceDecibels : 0.f, 0.f, VoiceVolumeCurve);
	}

	void ShowLine(AEPattern* P, UAudioSubsystem* Audio, const FPatternLine& Line)
	{
		// A line without text is voice only and puts nothing on the players' screens.
		if (!Line.Text.Len()) return;
		ForEachPlayer(P->LevelInfo, [&](APlayerController* Player) {
			if (!Audio->IsGameOver())
				appTesseraLevelGameplay().ShowDialogLine(Player, P, P->ConversationMode, Line.Text, Line.Sound, Line.Kind);
		});
	}
}

// Says one line for a member. An accepted line puts the state code into the wait that PollSayLine
// ends; a refused line starts no such wait. Some refusals drop only the line, while a dead, held
// or culled speaker stops the whole scene.
void AEPattern::SayLine(const FPatternLine& Line)
{
	UAudioSubsystem* Audio = ConversationAudio();
	if (!Audio || ConversationMode == CM_None) return;
	// The resume line is recognised by its sound object, so of the lines sent during a suspension
	// it alone passes.
	if ((ConversationFlags & PCF_Suspended) && Line.Sound != ResumeLineSound) return;
	CurrentLineSound = Line.Sound;
	AController* Speaker = GetCharacter(Line.Speaker);
	// When a member is lost, CheckConversationPawns has already stopped the pattern and told the
	// others, so there is nothing more to do here.
	if (!Speaker || CheckConversationPawns()) return;
	static const FName HandCuffed(TEXT("s_HandCuffed"), NameAddPermanent);

	if (Cast<APlayerController>(Speaker))
	{
		// This return comes before the wait is set, so a hand-cuffed player's line is skipped
		// without holding the scene.
		if (Speaker->IsInState(HandCuffed)) return;
		CurrentIndex = Line.Speaker;
		SetStateLatent(this, PatternSayLineLatent);
		LineWeight = Line.Weight;
		PlayLineSound(Speaker->Pawn, Line.Sound, IsLockStep() ? LinePlayMode : VoicePlayMode);
		if (AEPawn* Body = Cast<AEPawn>(Speaker->Pawn)) Body->StartTalking(Line.Sound);
		ShowLine(this, Audio, Line);
		return;
	}

	APawn* Pawn = Speaker->Pawn;
	AEAIController* Npc = Cast<AEAIController>(Speaker);
	// An exempt pawn does not stop the scene here, even when dead or culled; its line is dropped
	// further down instead.
	if (Pawn && !IsExempt(Pawn) &&
		(Pawn->Health <= 0 || (Npc && Npc->IsHeldByPlayer() && ConversationMode != CM_Uninterrupted) || IsCharacterCulled(Speaker)))
	{
		eventStopPattern();
		return;
	}
	// One member in timed behaviour or combat is enough to drop the line, though the scene goes
	// on. The test is left out for lines that ask for it, for a grabbed speaker and for comm
	// calls. Slot 0 is not looked at.
	if (!Line.bIgnoreAlert && !(Pawn && Pawn->IsInState(FName(TEXT("s_Grabbed")))) && ConversationMode != CM_Comm)
		for (INT i = 1; i < PatternMemberSlots; ++i)
		{
			AEAIController* Member = GetNpcCharacter(i);
			if (Member && Member->Pattern && (Member->Pattern->GetPatternFlags() & (PTF_TimedBehaviour | PTF_Combat)) && Member->Pawn &&
				!IsExempt(Member->Pawn))
				return;
		}
	if (!Pawn || Pawn->Health <= 0 || IsExempt(Pawn)) return;
	SetStateLatent(this, PatternSayLineLatent);
	LineWeight = Line.Weight;
	INT PlayMode = VoicePlayMode;
	if (ConversationMode == CM_Comm)
	{
		// A comm line is heard through the player's own pawn.
		CurrentIndex = 0;
		if (PlayerCharacter && PlayerCharacter->IsInState(HandCuffed))
		{
			// Takes back the wait set a few lines above: no sound starts, so there would be no
			// line to wait for.
			SetStateLatent(this, 0);
			return;
		}
	}
	else
	{
		CurrentIndex = Line.Speaker;
		PlayMode = ConversationMode == CM_Uninterrupted ? VoicePlayMode : LinePlayMode;
	}
	// The volume follows CurrentIndex, so it is set only after the mode has decided whose voice is
	// used.
	SetSpeakerVolume(this, Audio);
	// In a comm call this is the pawn of slot 0, not that of the member who was checked above.
	APawn* Voice = GetCharacterPawn(CurrentIndex);
	PlayLineSound(Voice, Line.Sound, PlayMode);
	if (Voice && Voice->HasFlag2(AF2_IsAIPawn))
		if (AEPawn* Body = Cast<AEPawn>(Voice)) Body->StartTalking(Line.Sound);
	// In spoken mode the text is held back while the audio reports a conversation playing; the
	// voice has already started by then.
	if (!(ConversationMode == CM_Spoken && Audio->IsAConversationPlaying(this))) ShowLine(this, Audio, Line);
}

// Runs while a line's wait is on. It returns 0 to keep waiting, and 1 after clearing the latent
// action, which lets the state code reach its next statement.
UBOOL AEPattern::PollSayLine(FLOAT DeltaSeconds)
{
	UAudioSubsystem* Audio = ConversationAudio();
	auto End = [this]() {
		SetStateLatent(this, 0);
		return UBOOL(1);
	};
	// Without audio or a speaker nothing could ever report the end of the line, so the wait ends
	// here rather than lasting forever.
	if (!Audio || !GetCharacter(CurrentIndex)) return End();
	if (ConversationMode == CM_Spoken && CurrentIndex != 0) SetSpeakerVolume(this, Audio);
	if ((LaserMicFlags & 1u) && LineWeight > 0.f)
	{
		AEPlayerController* Listener = FirstLocalPlayer(LevelInfo);
		// A line of no known length records nothing rather than dividing by it.
		const FLOAT Length = CurrentLineSound ? CurrentLineSound->GetDuration() : 0.f;
		// Each tick adds its share of the line times the weight. For a 4 second line of weight
		// 0.5, a tick of 0.1 seconds adds 0.1 / 4 * 0.5 = 0.0125, and the whole line comes to
		// about 0.5.
		if (Listener && Listener->RVD && Listener->RVD->bActive && Length > 0.f) LaserMicProgress += DeltaSeconds / Length * LineWeight;
	}
	if (CheckConversationPawns()) return End();
	APawn* Pawn = GetCharacterPawn(CurrentIndex);
	AEPawn* Body = Cast<AEPawn>(Pawn);
	// A running face counts as speech too, so the line does not end while the lips still move even
	// if the audio no longer reports a voice.
	const UBOOL bFaceRuns = CurrentLineSound && CurrentLineSound->HasLipSync && Body && Body->LipSync && Body->LipSync->bActive;
	if (bFaceRuns || (Pawn && Audio->IsActorTalking(Pawn))) return 0;
	return End();
}

// Cuts the line being said and takes its text off the players' screens. The flag at the end is set
// whether or not anything was cut.
void AEPattern::StopCurrentLine()
{
	UAudioSubsystem* Audio = ConversationAudio();
	if (ConversationMode != CM_None && Audio)
	{
		AController* Speaker = GetCharacter(CurrentIndex);
		// Outside the uninterrupted mode an NPC's line is cut, but slot 0's only in a spoken
		// conversation while the player is in its conversation state. A comm line has CurrentIndex
		// 0 and so runs to its end.
		UBOOL bStop;
		if (ConversationMode == CM_Uninterrupted)
			bStop = CurrentIndex >= 0 && Speaker;
		else
			bStop = (CurrentIndex > 0 && Speaker) ||
				(ConversationMode == CM_Spoken && CurrentIndex == 0 && Speaker && Speaker->IsInState(FName(TEXT("s_Conversation"))));
		if (bStop)
		{
			Audio->StopSound(Speaker->Pawn, CurrentLineSound, 0.f, 0);
			ForEachPlayer(LevelInfo, [this](APlayerController* Player) { appTesseraLevelGameplay().DropDialogLineOf(Player, this); });
		}
	}
	// This is the bit PollStartConversation waits for.
	ConversationFlags |= PCF_MayGoOn;
}

// Returns 1 when a watched pawn is lost, after telling the remaining members and stopping the
// pattern. A lost pawn is one that is dead, has no NPC controller, or is held by the player other
// than at a key pad.
UBOOL AEPattern::CheckConversationPawns()
{
	static const FName KeyPad(TEXT("s_KeyPadInteract"), NameAddPermanent);
	TArray<AEAIController*> Others;
	APawn* Lost = nullptr;
	for (APawn* Pawn : ConversationPawns)
	{
		// An empty place names nobody: nobody is lost there.
		if (!Pawn) continue;
		AEAIController* C = Cast<AEAIController>(Pawn->Controller);
		// If several pawns are lost, the last one in the list is the one reported. With A and C
		// lost out of A, B and C, only B is told, and about C.
		if (!C || (C->IsHeldByPlayer() && !C->IsInState(KeyPad)) || Pawn->Health < 1)
			Lost = Pawn;
		else
			Others.AddItem(C);
	}
	if (!Lost) return 0;
	// The survivors were collected first, so whatever an event sets off cannot disturb the walk
	// over ConversationPawns. They are told before the pattern is stopped.
	for (AEAIController* C : Others)
	{
		C->EventRecord.Code = ConversationMemberLostCode;
		C->EventRecord.Subject = Lost;
		C->EventRecord.Location = Lost->Location;
		if (C->AIManager) C->AIManager->SendAIEvent(C, C->EventRecord);
	}
	eventStopPattern();
	return 1;
}

UBOOL AEPattern::PollStartConversation()
{
	if (!(ConversationFlags & PCF_MayGoOn)) return 0;
	SetStateLatent(this, 0);
	// A conversation that was refused its turn skipped the comm branch of BeginConversation, so
	// its start sound is arranged here, once the turn has come.
	if (ConversationMode == CM_Comm && !(ConversationFlags & PCF_NoCommStart)) ConversationFlags |= PCF_CommStartPending;
	return 1;
}

// Says the resume line once the suspension is lifted. SayLine then replaces this wait with its own
// if it accepts the line.
void AEPattern::PollNextLine()
{
	if (ConversationFlags & PCF_WaitingToResume) return;
	// Weight and bIgnoreAlert are not stored with the resume line, so they keep the defaults of
	// FPatternLine.
	FPatternLine Line;
	Line.Text = ResumeLineText;
	Line.Sound = ResumeLineSound;
	Line.Speaker = ResumeLineSpeaker;
	Line.Kind = ResumeLineKind;
	SayLine(Line);
}

// Jumps at once when no conversation runs; otherwise the label is kept for PopDeferredLabel.
void AEPattern::GotoLabelOrDefer(FName Label)
{
	if (ConversationMode != CM_None)
	{
		// A label is kept once however often it is asked for, at the place of its first request.
		if (!DeferredLabels.ContainsItem(Label)) DeferredLabels.AddItem(Label);
		return;
	}
	// If the jump is refused, the current behaviour step must not be ended, so the state code
	// stays where it was.
	if (!JumpToLabel(Label, 0)) return;
	EndBehaviourStep();
	RunStateCodeNow();
}

// Replays the oldest kept label and returns 1, or returns 0 when there is none to replay. The
// script's native ends the state code on 0.
UBOOL AEPattern::PopDeferredLabel()
{
	if (DeferredLabels.Num() && ConversationMode == CM_None)
	{
		const FName Label = DeferredLabels(0);
		// The label leaves the list before the jump, because the jump runs state code, which may
		// come back to this method and would otherwise find the same label again.
		DeferredLabels.Remove(0);
		GotoLabelOrDefer(Label);
		return 1;
	}
	// Also reached with labels still waiting if a conversation is running; those are dropped here.
	DeferredLabels.Empty();
	if (ConversationFlags & PCF_CloseOnDrop)
	{
		struct { INT Value; } Parms{0};
		RaiseEvent(FName(TEXT("Close")), &Parms);
	}
	return 0;
}

namespace
{
	AEPattern* SelfPattern(UObject* Self, FScriptFrame& Stack)
	{
		return Cast<AEPattern>(Self ? Self : Stack.Object);
	}
}

static void intAEPatternexecStartConversation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	FConversationStart S;
	// The script hands over a plain object reference. It is narrowed to a sound after P_FINISH,
	// and an object of another class becomes null.
	UObject* Sound = nullptr;
	UBOOL bLaserMic = 0, bNotSuspendable = 0, bNoCommStart = 0;
	appStepOperand(Stack, Stack.Object, S.Mode);
	appStepOperand(Stack, Stack.Object, S.Priority);
	appStepOperand(Stack, Stack.Object, S.Resume.Text);
	appStepOperand(Stack, Stack.Object, Sound);
	appStepOperand(Stack, Stack.Object, S.Resume.Speaker);
	appStepOperand(Stack, Stack.Object, S.Resume.Kind);
	appStepOperand(Stack, Stack.Object, bLaserMic);
	// These two loops take one operand per array element, so the array sizes in FConversationStart
	// are part of the script function's signature.
	for (INT& V : S.ScriptValues) appStepOperand(Stack, Stack.Object, V);
	for (INT& Index : S.Participants) appStepOperand(Stack, Stack.Object, Index);
	appStepOperand(Stack, Stack.Object, bNotSuspendable);
	appStepOperand(Stack, Stack.Object, bNoCommStart);
	P_FINISH
	S.Resume.Sound = Cast<USound>(Sound);
	S.bLaserMic = bLaserMic;
	S.bNotSuspendable = bNotSuspendable;
	S.bNoCommStart = bNoCommStart;
	if (AEPattern* P = SelfPattern(Self, Stack)) P->StartConversation(S);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStartConversation, 1686)

static void intAEPatternexecStartConversationPoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A poll is run by the waiting state and not called from script code, so it has no operands to
	// read and no P_FINISH.
	if (AEPattern* P = SelfPattern(Self, Stack)) P->PollStartConversation();
}
IMPLEMENT_LATENT_POLL(intAEPatternexecStartConversationPoll, 1689)

static void intAEPatternexecSayLineText(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	FPatternLine Line;
	UObject* Sound = nullptr;
	BYTE Ignored = 0;
	appStepOperand(Stack, Stack.Object, Line.Text);
	appStepOperand(Stack, Stack.Object, Sound);
	appStepOperand(Stack, Stack.Object, Line.Speaker);
	appStepOperand(Stack, Stack.Object, Line.Kind);
	// The value is not used, but it has to be taken from the script's code so that Weight and
	// bIgnoreAlert are read from their own places.
	appStepOperand(Stack, Stack.Object, Ignored);
	appStepOperand(Stack, Stack.Object, Line.Weight);
	appStepOperand(Stack, Stack.Object, Line.bIgnoreAlert);
	P_FINISH
	Line.Sound = Cast<USound>(Sound);
	if (AEPattern* P = SelfPattern(Self, Stack)) P->SayLine(Line);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSayLineText, 1407)

static void intAEPatternexecSayLine(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	FPatternLine Line;
	// This form carries no text, so nothing is shown on screen. The two unused integers are read
	// only to keep the operands after them in step.
	P_GET(UObject*, Sound)
	P_GET(INT, Speaker)
	P_GET(INT, Unused)
	P_GET_OPT(INT, UnusedToo, 1)
	P_GET(FLOAT, Weight)
	P_GET(UBOOL, bIgnoreAlert)
	P_FINISH
	(void)Unused;
	(void)UnusedToo;
	Line.Sound = Cast<USound>(Sound);
	Line.Speaker = Speaker;
	Line.Weight = Weight;
	Line.bIgnoreAlert = bIgnoreAlert;
	if (AEPattern* P = SelfPattern(Self, Stack)) P->SayLine(Line);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSayLine, 1408)

static void intAEPatternexecSayLinePoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// For this poll Result brings a value in: it points to the tick's length. Without it the time
	// is 0, which adds nothing to the microphone's progress.
	const FLOAT DeltaSeconds = Result ? *static_cast<const FLOAT*>(Result) : 0.f;
	if (AEPattern* P = SelfPattern(Self, Stack)) P->PollSayLine(DeltaSeconds);
}
IMPLEMENT_LATENT_POLL(intAEPatternexecSayLinePoll, 1612)

static void intAEPatternexecNextLinePoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	if (AEPattern* P = SelfPattern(Self, Stack)) P->PollNextLine();
}
IMPLEMENT_LATENT_POLL(intAEPatternexecNextLinePoll, 1696)

static void intAEPatternexecStopConversation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = SelfPattern(Self, Stack)) P->StopCurrentLine();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStopConversation, 1425)

static void intAEPatternexecPopDeferredLabel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AEPattern* P = SelfPattern(Self, Stack);
	// Nothing left to replay: the state code ends here, as its stop statement would end it.
	if (P && !P->PopDeferredLabel()) Stack.Stop();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPopDeferredLabel, 1433)
