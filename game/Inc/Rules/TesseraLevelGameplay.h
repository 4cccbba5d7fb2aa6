// What the game's level information and the player's controller ask of the
// gameplay classes: the behaviour patterns, the NPCs' AI, the mission
// managers, the doors and the hacking game. Their library installs its
// answers at start-up; without it each question has the answer of a level
// that has none of them.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;
class AController;
class APawn;
class APlayerController;
class ALevelInfo;
class ATesseraLevelInfo;
class FString;
class UObject;
class USound;
struct FHackRecord;

class FTesseraLevelGameplay
{
public:
	virtual ~FTesseraLevelGameplay() = default;

	// --- Behaviour patterns ----------------------------------------------------------
	virtual UBOOL IsPattern(AActor* Actor) { (void)Actor; return 0; }
	virtual UBOOL IsPatternFinished(AActor* Pattern) { (void)Pattern; return 0; }
	// At least one member has a pawn, and every member with a pawn is out of action.
	virtual UBOOL AreMembersOutOfAction(AActor* Pattern) { (void)Pattern; return 0; }
	virtual void SetPatternIgnoresMembers(AActor* Pattern, UBOOL bIgnore) { (void)Pattern; (void)bIgnore; }
	virtual void GotoPatternLabel(AActor* Pattern, FName Label, AController* Instigator)
	{
		(void)Pattern; (void)Label; (void)Instigator;
	}

	// --- The NPCs' AI ------------------------------------------------------------------
	// The AI event Code about Subject at Location, to the AI controller of Pawn.
	virtual void SendAIEvent(ATesseraLevelInfo* Info, APawn* Pawn, BYTE Code, AActor* Subject, const FVector& Location)
	{
		(void)Info; (void)Pawn; (void)Code; (void)Subject; (void)Location;
	}
	// The AI controller of Pawn knows Target and takes it as its enemy.
	virtual void MakeEnemy(APawn* Pawn, AActor* Target) { (void)Pawn; (void)Target; }
	// An AI controller (not a player's) whose pawn is Pawn plans again.
	virtual void FlagAIController(AController* Controller, APawn* Pawn) { (void)Controller; (void)Pawn; }
	virtual void NotifyActorChanged(ATesseraLevelInfo* Info, AActor* Actor) { (void)Info; (void)Actor; }

	// --- Missions ------------------------------------------------------------------------
	virtual void AddStatistic(APlayerController* Player, BYTE Kind, UObject* Object) { (void)Player; (void)Kind; (void)Object; }
	virtual UObject* CreateGlobalMissionManager(ATesseraLevelInfo* Info) { (void)Info; return nullptr; }
	// A note of a file, section and key for the player's mission manager, when he has one.
	virtual void AddMissionNote(APlayerController* Player, const FString& File, const FString& Section, const FString& Key)
	{
		(void)Player; (void)File; (void)Section; (void)Key;
	}

	// A scene's line for the player's dialogue queue, in place of the line it shows now;
	// nothing while his mission manager holds dialogue back.
	virtual void ShowDialogLine(APlayerController* Player, AActor* Pattern, BYTE Mode, const FString& Text, USound* Sound, BYTE Kind)
	{
		(void)Player; (void)Pattern; (void)Mode; (void)Text; (void)Sound; (void)Kind;
	}
	// The player's first queued line goes when the pattern said it.
	virtual void DropDialogLineOf(APlayerController* Player, AActor* Pattern) { (void)Player; (void)Pattern; }

	// --- Doors and objects -------------------------------------------------------------------
	// The linked object of a door; none for an actor that is no door or a door without one.
	virtual AActor* DoorLinkedObject(AActor* Door) { (void)Door; return nullptr; }
	virtual UBOOL IsDoorClosed(AActor* Door) { (void)Door; return 1; }
	// Bit 1 of the object's flag word: the AI may use it (while its door is closed).
	virtual void SetDoorLinkFlag(AActor* Object, UBOOL bOn) { (void)Object; (void)bOn; }
	virtual INT StartHacking(APlayerController* Player, UObject* Object, FHackRecord& Record, INT Extra)
	{
		(void)Player; (void)Object; (void)Record; (void)Extra;
		return 0;
	}
	virtual void RevealOnMap(AActor* MapSystem, INT Key) { (void)MapSystem; (void)Key; }
	// The interaction actor an object offers (its interaction zone); none for other actors.
	virtual AActor* InteractionActorOf(AActor* Actor) { (void)Actor; return nullptr; }

	// --- Begin play ----------------------------------------------------------------------
	// The hacking and lock-picking games' classes, loaded so their objects find them.
	virtual void LoadMiniGameClasses() {}
	// The level's view-scoring manager, made when the level has none.
	virtual UObject* CreateViewScoringManager(ATesseraLevelInfo* Info) { (void)Info; return nullptr; }

	// --- Ropes ---------------------------------------------------------------------------
	// The level's rope flag: a rope let go of is drawn in to its top and kept there.
	virtual UBOOL LevelKeepsRope(ALevelInfo* Info) { (void)Info; return 0; }
};

// The installed answers (the defaults until a library installs its own).
FTesseraLevelGameplay& appTesseraLevelGameplay();
// A second install replaces the first; none brings back the defaults.
void appInstallTesseraLevelGameplay(FTesseraLevelGameplay* Gameplay);
