// What the AI manager's event delivery asks of a behaviour pattern. The
// pattern classes implement it; each default is the answer a pattern without
// the script event gives (nothing happens, false).
#pragma once

#include "ai/Events/AIEvent.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"

class AActor;
class APawn;

// What the joint actions read of a pattern and bind in it: the partner
// references and flag words point into the pattern's own fields.
struct FJointView
{
	APawn** Partner = nullptr;
	APawn** Leader = nullptr;
	APawn* HandoverLeader = nullptr;
	APawn* HandoverPartner = nullptr;
	// The state in which the pattern waits for a joint action, and the action's key.
	FName CoopStateName;
	INT CoopKey = 0;
	DWORD* CoopFlags = nullptr;
	DWORD* BehaviourFlags = nullptr;
	AActor* Target = nullptr;
	INT RegionIndex = -1;
};

// Bits of FAIEventPattern::GetLatentFlags.
enum EPatternLatentFlags : DWORD
{
	PLF_IgnoreStimuli = 0x08,
	PLF_LatentBusy = 0x40,
	PLF_Busy = 0x80,
};

// Bits of FAIEventPattern::GetBehaviourFlags.
enum EPatternBehaviourFlags : DWORD
{
	// With PLF_LatentBusy: a goal of the chain is reported only when another goal of it follows.
	PBF_ChainHold = 0x2,
};

// Bits of FAIEventPattern::GetPatternFlags.
enum EPatternModeFlags : DWORD
{
	PMF_Alerted = 0x08,
	PMF_Combat = 0x10,
};

class FAIEventPattern
{
public:
	virtual ~FAIEventPattern() = default;
	virtual void EventCallBack(const FAIEvent& Event, AEAIController* Controller) { (void)Event; (void)Controller; }
	// True consumes the event before any queue sees it.
	virtual UBOOL ReflexCallBack(const FAIEvent& Event) { (void)Event; return 0; }
	// True when this pattern already deals with the stimulus, so nobody else gets it.
	virtual UBOOL IsHandlingEvent(const FAIEvent& Event) { (void)Event; return 0; }
	virtual UBOOL InternEventShouldInterrupt(const FAIEvent& Event) { (void)Event; return 0; }
	// Stops the running latent action and clears the latent-busy bit.
	virtual void Interrupt() {}
	virtual DWORD GetLatentFlags() const { return 0; }
	virtual DWORD GetPatternFlags() const { return 0; }
	// How alarmed the behaviour is (0-5); -1 for one without an alert level.
	virtual INT GetAlertLevel() const { return -1; }
	// The behaviour's flag word; bit 1 with the latent-busy bit holds a chain of goals together.
	virtual DWORD GetBehaviourFlags() const { return 0; }
	// A point the behaviour keeps for itself, which other NPCs keep away from; zero none.
	virtual FVector GetReservedPoint() const { return FVector(0.f, 0.f, 0.f); }
	// Whether Controller is one of the group's members (group patterns only).
	virtual UBOOL HasMember(const AEAIController* Controller) const { (void)Controller; return 0; }
	// A group pattern's pawns in the group's order; none for the pattern of one NPC.
	virtual const TArray<APawn*>* GetGroupPawns() const { return nullptr; }
	// The group's active bit: only active groups take part in the manager's group work.
	virtual UBOOL IsActiveGroup() const { return 0; }
	// The engagement test: true for a soldier that is engaging its enemy.
	virtual UBOOL IsEngaged() const { return 0; }
	// The manager's team settings write the pattern's flag word.
	virtual void ChangePatternFlags(DWORD Set, DWORD Clear) { (void)Set; (void)Clear; }
	// The team queries ask which script state the behaviour is in.
	virtual UBOOL IsInPatternState(FName State) const { (void)State; return 0; }
	// The pawns script links the NPC with (Which 0 or 1), the partners of its two-voice barks.
	virtual APawn* GetLinkedPawn(INT Which) const { (void)Which; return nullptr; }
	// The level time of the pattern's last given-up cover search; 0 never.
	virtual FLOAT GetCoverSearchTime() const { return 0.f; }
	// What the NPC's body asks of its pattern: to be alerted, to replay the
	// triggers its pawn keeps, and to hear two values of its own.
	virtual void RaiseAlertLevel() {}
	virtual UBOOL IsAlerted() const { return 0; }
	virtual void ReplayPawnTriggers() {}
	virtual void OnPawnNotify(INT A, INT B) { (void)A; (void)B; }
	// A pattern that takes part in joint actions fills Out; false for one that does not.
	virtual UBOOL GetJointView(FJointView& Out) { (void)Out; return 0; }
	// Takes over the behaviour From plays, going on at Label.
	virtual void TakeOverBehaviour(FAIEventPattern& From, FName Label) { (void)From; (void)Label; }
	// The pattern's pair test: whether its NPC, holding its weapon, may swap places with
	// another the fast way. A pattern without an answer keeps it to the normal way.
	virtual INT ReservedQuery() const { return 0; }
	// Files a behaviour at State's Label behind the running one; false when the pattern files none.
	virtual UBOOL QueueBehaviourAfterCurrent(FName State, FName Label, const FAIEvent& Event) { (void)State; (void)Label; (void)Event; return 0; }
	// Ends the running behaviour, so that those queued behind it run.
	virtual void EndCurrentBehaviour() {}
	// Whether the running behaviour is a door or ladder passage whose later requests concern Subject.
	virtual UBOOL IsPassageHandling(const AActor* Subject) const { (void)Subject; return 0; }
	// The search point the behaviour's search-point test looks at next.
	virtual void SetSearchPoint(AActor* Point) { (void)Point; }
	// How long the pattern's last update took, in milliseconds (for the NPC's time dump).
	virtual FLOAT GetTickMilliseconds() const { return 0.f; }
	// Two NPCs traded bodies: every member slot that named one of them names the other.
	virtual void SwapMembers(AEAIController* A, AEAIController* B) { (void)A; (void)B; }
};
