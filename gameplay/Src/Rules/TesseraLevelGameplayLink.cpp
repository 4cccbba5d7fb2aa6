// The answers the game's level information gets from the patterns, the NPCs'
// AI and the missions, installed as the gameplay library starts.
#include "game/Rules/TesseraLevelGameplay.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEvent.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/NpcKnowledge.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "core/Package/UnLinker.h"
#include "gameplay/Objects/EGameplayObject.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Rules/EHollywoodManager.h"
#include "gameplay/Rules/EMissionManager.h"
#include "patterns/Base/EPattern.h"

namespace
{
	// Null for a pawn without a controller and for one that a player controls, so callers need
	// just one check.
	AEAIController* AIControllerOf(APawn* Pawn)
	{
		return Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr;
	}

	// The object holds no state of its own, so a single instance can serve all levels. Its methods
	// cast the engine's general types to the gameplay ones before they use them.
	class FGameplayLevelLink : public FTesseraLevelGameplay
	{
	public:
		UBOOL IsPattern(AActor* Actor) override { return Cast<AEPattern>(Actor) != nullptr; }

		// A pattern its script hid from the level's events is passed over like a finished one.
		UBOOL IsPatternFinished(AActor* Actor) override
		{
			const AEPattern* Pattern = Cast<AEPattern>(Actor);
			return Pattern && (Pattern->LatentFlags & PLT_Hidden);
		}

		UBOOL AreMembersOutOfAction(AActor* Actor) override
		{
			AEPattern* Pattern = Cast<AEPattern>(Actor);
			if (!Pattern) return 0;
			INT Counted = 0;
			// Slot 0 is left out, and members without a pawn are not counted.
			for (INT i = 1; i < PatternMemberSlots; ++i)
			{
				AEAIController* Member = Pattern->Members[i];
				APawn* Pawn = Member ? Member->Pawn : nullptr;
				if (!Pawn) continue;
				++Counted;
				if (Pawn->Health > 0) return 0;
			}
			// Healths of 0 and -5 beside an empty slot answer 1, and a single member with health
			// 10 answers 0. With no pawn at all the answer is 0, so an empty scene does not pass
			// for a beaten one.
			return Counted > 0;
		}

		void GotoPatternLabel(AActor* Actor, FName Label, AController* Instigator) override
		{
			(void)Instigator;
			if (AEPattern* Pattern = Cast<AEPattern>(Actor)) Pattern->GotoLabelOrDefer(Label);
		}

		void SendAIEvent(ATesseraLevelInfo* Info, APawn* Pawn, BYTE Code, AActor* Subject, const FVector& Location) override
		{
			(void)Info;
			AEAIController* C = AIControllerOf(Pawn);
			// The event is sent through the controller's manager, so without one it is dropped.
			if (!C || !C->AIManager) return;
			FAIEvent Event;
			Event.Code = Code;
			Event.Subject = Subject;
			Event.Location = Location;
			C->AIManager->SendAIEvent(C, Event);
		}

		void MakeEnemy(APawn* Pawn, AActor* Target) override
		{
			AEAIController* C = AIControllerOf(Pawn);
			FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
			APawn* Enemy = Cast<APawn>(Target);
			if (!K || !Enemy) return;
			// The target is entered among the known actors first, and only then made the enemy.
			K->AddKnownActor(Enemy);
			K->SetEnemy(Enemy, 0, 1);
		}

		void FlagAIController(AController* Controller, APawn* Pawn) override
		{
			(void)Pawn;
			// This only raises the flag; no planning happens inside the call.
			if (AEAIController* C = Cast<AEAIController>(Controller)) C->StatusFlags |= ACS_Replan;
		}

		void AddStatistic(APlayerController* Player, BYTE Kind, UObject* Object) override
		{
			if (UEMissionManager* M = appMissionManagerOf(Player)) M->AddStat(Kind, Object);
		}

		void AddMissionNote(APlayerController* Player, const FString& File, const FString& Section, const FString& Key) override
		{
			if (UEMissionManager* M = appMissionManagerOf(Player)) M->AddNote(*File, *Section, *Key);
		}

		void ShowDialogLine(APlayerController* Player, AActor* Pattern, BYTE Mode, const FString& Text, USound* Sound, BYTE Kind) override
		{
			UEMissionManager* M = appMissionManagerOf(Player);
			if (!M || M->DialogSuppressed) return;
			// The current line is popped before the new one is added, so the new line replaces it
			// instead of waiting behind it. While dialog is suppressed the new line is dropped and
			// the current one stays.
			if (M->GetCurrentDialogLine()) M->PopDialogLine();
			M->AddDialogLine(Pattern, Mode, Text, Sound, Kind, FString());
		}

		void DropDialogLineOf(APlayerController* Player, AActor* Pattern) override
		{
			UEMissionManager* M = appMissionManagerOf(Player);
			const FDialogLine* Line = M ? M->GetCurrentDialogLine() : nullptr;
			// The speaker is compared because another pattern may have replaced the line since; a
			// pattern can take away only its own.
			if (Line && Line->Speaker == Pattern) M->PopDialogLine();
		}

		UObject* CreateGlobalMissionManager(ATesseraLevelInfo* Info) override
		{
			// The manager is created in the level information's outer, not inside the level
			// information itself.
			return Info ? ConstructObject<UEGlobalMissionManager>(UEGlobalMissionManager::StaticClass(), Info->GetOuter()) : nullptr;
		}

		AActor* InteractionActorOf(AActor* Actor) override
		{
			// Null for an actor that is no gameplay object, as well as for one without an
			// interaction zone, so callers have to check the answer.
			AEGameplayObject* Object = Cast<AEGameplayObject>(Actor);
			return Object ? Object->InteractionZone : nullptr;
		}

		INT StartHacking(APlayerController* Player, UObject* Object, FHackRecord& Record, INT Extra) override
		{
			(void)Object;
			// The game is started from the player, the record and the extra number; the object
			// plays no part.
			return appStartHackingGame(Player, Record, Extra);
		}

		void LoadMiniGameClasses() override
		{
			// A map without these games plays on; their objects then offer nothing.
			appLoadClass(AEGameplayObject::StaticClass(), nullptr, TEXT("Tessera.EHackingGameplay"), nullptr, LOAD_QuietMissing);
			appLoadClass(AEGameplayObject::StaticClass(), nullptr, TEXT("TesseraGameplay.EPickLockSystem"), nullptr, LOAD_QuietMissing);
		}

		UObject* CreateViewScoringManager(ATesseraLevelInfo* Info) override
		{
			if (!Info) return nullptr;
			UEHollywoodManager* M = ConstructObject<UEHollywoodManager>(UEHollywoodManager::StaticClass(), Info->GetOuter());
			// The manager gets its level here, right after it is constructed, so callers receive
			// it already tied to Info.
			if (M) M->Level = Info;
			return M;
		}
	};

	// Statics of one source file are initialised in the order they are written, so this object has
	// to stand above the constant that hands out its address.
	FGameplayLevelLink GGameplayLevelLink;
	// The comma expression runs the installation for its effect and gives the constant the value
	// 1.
	const UBOOL GGameplayLevelLinkInstalled = (appInstallTesseraLevelGameplay(&GGameplayLevelLink), 1);
}
