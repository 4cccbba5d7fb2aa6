// The AI manager's answers to the group questions: a pawn's fellow members
// come from the group pattern it belongs to, and what the NPCs as a whole
// know of the players is kept in the sighting records the sharing fills.
#pragma once

#include "ai/Controller/OpenNavWorld.h"
#include "ai/Perception/GroupKnowledge.h"

class AEAIController;
class AEAIManager;
class FAIEventPattern;

class FAIManagerGroups : public FGroupDirectory
{
public:
	explicit FAIManagerGroups(AEAIManager& InManager);

	// The pawn's NPC controller, and that controller's pattern; none for a player's pawn.
	static AEAIController* ControllerOf(APawn* Pawn);
	static FAIEventPattern* PatternOf(APawn* Pawn);
	// The group pattern a pawn belongs to; none when it has no group or the group is no pattern.
	static FAIEventPattern* GroupPatternOf(APawn* Pawn);
	// Mode 0: the members driven by a controller with an able pawn and a pattern,
	// not held by the player (with bGroupWork, only patterns that take part in
	// squad work); mode 1: the members whose group flag is set.
	void GetMembers(APawn* Pawn, TArray<APawn*>& Out, UBOOL bMode1, UBOOL bGroupWork) const;

	// FGroupDirectory
	UObject* GroupOf(APawn* Pawn) const override;
	void GetGroupMembers(APawn* Pawn, TArray<APawn*>& Out) const override { GetMembers(Pawn, Out, 0, 0); }
	FNpcKnowledge* KnowledgeOf(APawn* Pawn) const override;
	BYTE TeamOf(APawn* Pawn) const override;
	UBOOL InCombatMode(APawn* Pawn) const override;
	void GetAllGroupPawns(TArray<APawn*>& Out) const override;
	UBOOL IsEngaged(APawn* Pawn) const override;
	UBOOL AnswersEngagement(APawn* Pawn) const override;
	void RecodePendingEvents(FNpcKnowledge& Member, BYTE From, BYTE To) override;
	void SendAIEvent(FNpcKnowledge& To, const FAIEventNote& Event) override;

	AEAIManager& Manager;

private:
	// The sharing asks its perception host for the time only: the manager's level's.
	class FClock : public FPerceptionHost
	{
	public:
		explicit FClock(const AEAIManager& InManager) : Manager(InManager) {}
		FLOAT GetTime() const override;
		FNavWorld& GetWorld() override { return World; }
		const FPawnSenses& GetSenses() const override { return Senses; }
		const FSightRules& GetRules() const override { return Rules; }
		void SendAIEvent(FNpcKnowledge&, const FAIEventNote&) override {}

	private:
		const AEAIManager& Manager;
		FOpenNavWorld World;
		FPawnSenses Senses;
		FSightRules Rules;
	};
	FClock Clock;

public:
	// The sighting records and the sharing.
	FGroupKnowledge Knowledge;
};

// Pattern flag bits the group work reads.
enum EGroupPatternFlags : DWORD
{
	GPF_TeamAlert = 0x1,
	GPF_TeamCover = 0x2,
	// A team mate may peek-fire beside this one.
	GPF_SharedPeek = 0x4,
	GPF_TimedBehaviour = 0x8,
	GPF_EngagedInCover = 0x100,
	GPF_LeadsJoint = 0x400,
	GPF_GroupWork = 0x800,
};
