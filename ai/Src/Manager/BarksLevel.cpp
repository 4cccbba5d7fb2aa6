// The bark manager's answers for a real level: the level's clock, the pawns'
// health and controllers, and their voices through the audio subsystem.
#include "ai/Manager/AISubManagers.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/ReferenceWalk.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Kind of a sound the audio subsystem plays as a direct voice.
	constexpr BYTE VoiceSoundKind = 6;

	// Holds no actor state, only a reference back to its manager and a random seed, so each answer
	// is read fresh from the pawn or the level.
	class FLevelBarkWorld : public FBarkWorld
	{
	public:
		explicit FLevelBarkWorld(UEBarkManager& InOwner) : Owner(InOwner) {}

		UBOOL HasAudio() override { return Audio() != nullptr; }
		FLOAT LevelTime() override { return Owner.Level ? static_cast<FLOAT>(Owner.Level->TimeSeconds) : 0.f; }
		// The pawn needs health above zero, neither of the two states, and a controller. A
		// controller that is no AEAIController passes; an AEAIController passes only while the
		// player does not hold it.
		UBOOL CanSpeak(APawn* Pawn) override
		{
			static const FName Unconscious(TEXT("s_Unconscious"), NameAddPermanent);
			static const FName Dying(TEXT("s_Dying"), NameAddPermanent);
			if (!Pawn || Pawn->IsPendingDestroy() || Pawn->Health <= 0 || Pawn->IsInState(Unconscious) || Pawn->IsInState(Dying))
				return false;
			const AEAIController* C = Cast<AEAIController>(Pawn->Controller);
			return Pawn->Controller && !(C && C->IsHeldByPlayer());
		}
		void GroupMembers(APawn* Pawn, TArray<APawn*>& Out) override
		{
			// Emptied before the checks, so a pawn without a controller or manager gives an empty
			// list and not the caller's old one.
			Out.Empty();
			AEAIController* C = Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr;
			if (C && C->AIManager) C->AIManager->GetGroupMembers(Pawn, Out, 0, 0);
		}
		UBOOL IsSilenced(APawn* Pawn) override
		{
			const AEPawn* P = Cast<AEPawn>(Pawn);
			return P && (P->PawnFlagsB & PAFB_NoBarks);
		}
		APawn* LinkedPartner(APawn* Speaker) override
		{
			const AEAIController* C = Speaker ? Cast<AEAIController>(Speaker->Controller) : nullptr;
			if (!C || !C->Pattern) return nullptr;
			// Slot 1 is asked only when slot 0 is empty. If slot 0 names a pawn that the player
			// holds, the answer is null and slot 1 is not tried.
			APawn* Linked = C->Pattern->GetLinkedPawn(0);
			if (!Linked) Linked = C->Pattern->GetLinkedPawn(1);
			// A partner talks only with a mind of its own: a controller the player does not hold.
			const AEAIController* Theirs = Linked ? Cast<AEAIController>(Linked->Controller) : nullptr;
			if (!Linked || !Linked->Controller || (Theirs && Theirs->IsHeldByPlayer())) return nullptr;
			return Linked;
		}
		INT VoiceIndexOf(APawn* Pawn) override
		{
			const AEPawn* P = Cast<AEPawn>(Pawn);
			return P ? P->VoiceIndex : 0;
		}
		UBOOL HasHigherVoice(APawn* Pawn) override
		{
			const AEPawn* P = Cast<AEPawn>(Pawn);
			return P && (P->PawnStatus & PST_HigherVoice);
		}
		UBOOL CanAnswerGroupBark(APawn* Pawn) override
		{
			// A member answers while its pattern does group work and is in its combat mode.
			constexpr DWORD Answering = GPF_GroupWork | 0x10;
			const AEAIController* C = Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr;
			// Both bits must be set, hence the comparison with the whole mask; a plain non-zero
			// test would let either one through.
			return C && C->Pattern && (C->Pattern->GetPatternFlags() & Answering) == Answering;
		}
		FLOAT Random() override
		{
			// Barks need only a fair coin, but one the same on every run.
			Seed = Seed * 1664525u + 1013904223u;
			// The shift leaves 24 bits, at most 16777215, so the result stays below 1 and fits a
			// float exactly. The first call turns the seed 0x5eed into 2808820584, which gives
			// about 0.654.
			return static_cast<FLOAT>(Seed >> 8) / 16777216.f;
		}
		FLOAT PlayVoice(APawn* Pawn, USound* Line, INT Channel, INT& Handle) override
		{
			(void)Channel;
			// Handle stays -1 even when the line plays: the voice is found again by its pawn and
			// sound, as IsVoicePlaying does.
			Handle = -1;
			if (!Pawn || !Line) return 0.f;
			appActorPlaySound(Pawn, Line, VoiceSoundKind);
			if (AEPawn* P = Cast<AEPawn>(Pawn)) P->StartTalking(Line);
			const FLOAT Length = Line->GetDuration();
			// A sound with no positive duration counts as zero seconds, so the caller never gets a
			// negative length.
			return Length > 0.f ? Length : 0.f;
		}
		UBOOL IsVoicePlaying(APawn* Pawn, USound* Line) override
		{
			UAudioSubsystem* A = Audio();
			return A && Pawn && Line && A->IsPlaying(Pawn, Line);
		}
		void StopVoice(APawn* Pawn) override
		{
			AEPawn* P = Cast<AEPawn>(Pawn);
			UAudioSubsystem* A = Audio();
			if (!P) return;
			// The sound is looked up through TalkSound, so it is stopped before StopTalking runs.
			// Without an audio subsystem the pawn still stops talking.
			if (A && P->TalkSound) A->StopSound(P, P->TalkSound, 0.f, 0);
			P->StopTalking();
		}
		void StopTalking(APawn* Pawn) override
		{
			if (AEPawn* P = Cast<AEPawn>(Pawn)) P->StopTalking();
		}

	private:
		static UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }
		UEBarkManager& Owner;
		DWORD Seed = 0x5eed;
	};
}

FBarkWorld* UEBarkManager::GetWorld()
{
	// Refreshed on every call, even when a preset World is returned below, so the barks follow the
	// level info's current table.
	if (LevelInfo) Barks.Table = LevelInfo->GetBarkTable();
	if (World) return World;
	if (!Level) return nullptr;
	// Built on the first call that has a level, then reused, which also keeps its random sequence
	// running. The manager owns it; callers must not keep the pointer longer than the manager
	// lives.
	if (!LevelWorld) LevelWorld = std::make_unique<FLevelBarkWorld>(*this);
	return LevelWorld.get();
}

void UEBarkManager::Update(FLOAT DeltaSeconds)
{
	UEAISubManager::Update(DeltaSeconds);
	if (FBarkWorld* W = GetWorld()) Barks.Update(*W, DeltaSeconds);
}

void UEBarkManager::Serialize(FArchive& Ar)
{
	UEAISubManager::Serialize(Ar);
	appWalkReference(Ar, Level);
	appWalkReference(Ar, LevelInfo);
	Barks.WalkReferences(Ar);
}

static void intUEBarkManagerexecRequestBark(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are taken off the script stack in declaration order, so these lines must keep the
	// order of the script function's parameters.
	P_GET(UObject*, Speaker)
	P_GET(BYTE, Code)
	P_GET(UBOOL, bFlag)
	P_GET(UObject*, Partner)
	P_GET(BYTE, Mode)
	P_GET(INT, AlertType)
	P_FINISH
	UEBarkManager* M = Cast<UEBarkManager>(Self ? Self : Stack.Object);
	// Checked only after P_FINISH, so a call without a manager or world still consumes its
	// parameters and leaves the script stack in step.
	if (FBarkWorld* W = M ? M->GetWorld() : nullptr)
		M->Barks.RequestBark(*W, Cast<APawn>(Speaker), Code, bFlag, Cast<APawn>(Partner), Mode, AlertType);
}
IMPLEMENT_NATIVE_FUNCTION(intUEBarkManagerexecRequestBark, 1575)

static void intUEBarkManagerexecClearBarks(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Clearing needs no world, so unlike a request it also works before a level is set.
	P_FINISH
	if (UEBarkManager* M = Cast<UEBarkManager>(Self ? Self : Stack.Object)) M->Barks.ClearBarks();
}
IMPLEMENT_NATIVE_FUNCTION(intUEBarkManagerexecClearBarks, 3505)
