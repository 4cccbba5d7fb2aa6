// AEAIPawn: the body of every non-player character. It keeps the character
// pawn's machinery and adds the NPC side: its eyes cached per frame, its view
// cone and sight test, the move speed of each locomotion type, the head look
// toward a point, the hit reaction chosen by direction and the bumps it notices.
#pragma once

#include "game/Pawns/EPawn.h"
#include "game/Pawns/NpcControllerLink.h"

#include "core/Math/Color.h"
#include "core/Math/Coords.h"

class UMesh;

// Bits of AEAIPawn::AIPawnFlags.
enum EAIPawnFlags : DWORD
{
	AIPF_NearTarget = 0x1,
	AIPF_SkipCrowd = 0x2,
	AIPF_NoCheck3 = 0x4,
	AIPF_WeaponAttached = 0x8,
	AIPF_EyeCacheValid = 0x10,
};

// A record the level's AI volumes keep on an NPC under a 64-bit key (two words);
// a volume that lets go of the key clears the record's second word.
struct FKeyedVolumeRecord
{
	DWORD KeyLow = 0;
	DWORD KeyHigh = 0;
};

// One line of the NPC's debug view. The engine has no line batcher yet: the
// view hands its lines to whoever draws them.
struct FNpcDebugLine
{
	FVector Start;
	FVector End;
	FColor Color;
};

// A goal record of the NPC's set-up: what its default goal becomes.
struct FNpcGoalRecord
{
	BYTE Type = 0;
	FName Tag;
	AActor* Target = nullptr;
	BYTE Wait = 0;
	AActor* Focus = nullptr;
	FName Anim;
};

// A reaction the NPC's set-up starts: its pattern plays the event behaviour about Actor.
// Reaction is the record the level designer made; without it, inactive or disabled
// (bit 0 of Flags) the entry starts nothing.
struct FNpcReactionEntry
{
	UObject* Reaction = nullptr;
	UBOOL bActive = 0;
	DWORD Flags = 0;
	AActor* Actor = nullptr;
	UBOOL Starts() const { return Reaction && bActive && !(Flags & 0x1); }
};

struct FEyeCache
{
	FVector Location;
	FVector Direction;
	FCoords Frame;
};

class AEAIPawn : public AEPawn
{
	DECLARE_CLASS(AEAIPawn, AEPawn, 0, Tessera)
	void StaticConstructor();

	DWORD AIPawnFlags = 0;
	AController* AIController = nullptr;
	FRotator HandAimRotation;
	AEAIPawn* PairPartner = nullptr;
	FLOAT PairTimer = 0.f;
	AActor* HatActor = nullptr;
	UObject* HatMesh = nullptr;
	FName HatBone;
	FEyeCache EyeCache;
	FLOAT NPCSightHalfAngleV = 0.f, NPCSightHalfAngleH = 0.f, NPCSightRadius = 0.f;
	FName HitReactionAnim;
	FName HitReactionAnims[5];
	FLOAT LookLimit = 0.f, WideLookYawLimit = 0.f;
	// The behaviour pattern class the NPC's controller makes, and a flag word kept for the controller.
	UClass* PatternClass = nullptr;
	DWORD AIFlagWord = 0;
	// The initial goal record: what the NPC does when nothing else is asked
	// (type 0 waits where it stands). For a patrol, the tag names the path.
	BYTE InitialGoalType = 0;
	FName InitialGoalTag;
	AActor* InitialGoalTarget = nullptr;
	BYTE InitialGoalWait = 0;
	AActor* InitialGoalFocus = nullptr;
	FName InitialGoalAnim;
	// The goal record a restart of the NPC's behaviour hands its default goal; type 0 none.
	BYTE RestartGoalType = 0;
	FName RestartGoalTag;
	AActor* RestartGoalTarget = nullptr;
	BYTE RestartGoalWait = 0;
	AActor* RestartGoalFocus = nullptr;
	FName RestartGoalAnim;
	// The reactions a restart starts, and those the first start of the NPC's reactions starts.
	TArray<FNpcReactionEntry> RestartReactions;
	TArray<FNpcReactionEntry> StartReactions;
	// The group pattern the NPC joins when its behaviour starts or restarts, and its team there.
	UObject* StartGroup = nullptr;
	BYTE StartTeam = 0;
	// What the body asks of its controller; set with AIController when the controller takes the pawn.
	FNpcControllerLink* ControllerLink = nullptr;
	// The group pattern the NPC belongs to, and its team within that group.
	UObject* GroupObject = nullptr;
	BYTE TeamByte = 0;
	// Above 0 while the NPC can be joined by a friend of its group: an NPC is
	// joinable from the start, until script takes it out of play.
	INT ActiveCount = 1;
	// Bit 0: the NPC never runs for an alarm panel.
	DWORD AlarmSearchFlags = 0;
	// What an alerted soldier plays as it takes up its weapon: standing,
	// crouched, and a second animation with its frame.
	FName TransitionAnim, CrouchTransitionAnim, TransitionAnimB;
	INT TransitionParam = 0;
	// What a reaction without an animation of its own plays, chosen by the event's side (the
	// first of each pair for an event on the side the NPC's yaw grows towards): the small
	// turns (the second pair for an NPC whose reactions look up and down), the large turn, the
	// alarmed NPC's turn round and its alerts to either side, the alert it falls back on when
	// its own would carry it off its mesh, and putting away what it holds and taking up its
	// weapon. A name the body's mesh lacks plays nothing.
	FName ReactTurnAnims[2];
	FName ReactLookTurnAnims[2];
	FName ReactLargeTurnAnim;
	FName ReactTurnAroundAnim;
	FName ReactAlertAnims[2];
	FName ReactAlertFallbackAnim;
	FName ReactWeaponAnims[2];
	// The item the NPC fights with when it has one; none for the unarmed.
	AActor* ArmedItem = nullptr;
	// The pawn's search record: the actors its soldier pattern may search by once it has lost its enemy.
	TArray<AActor*> SearchActors;
	// Who hurt the NPC last; never saved.
	AActor* LastAttacker = nullptr;
	// Raised while the NPC aims (shooting or looking round at a target).
	UBOOL bAiming = 0;
	// Script's: the NPC stands in light, or in the open, where a player sees it however dim he is to it.
	UBOOL bLit = 0;
	UBOOL bExposed = 0;
	// The look-around of a search: a glance to the first side plain and in the weapon
	// stance, then the second side the same; the search animation, played when its
	// switch is on; the hand signal to a partner.
	FName LookAnims[4];
	FName SearchAnim;
	UBOOL bSearchAnim = 0;
	FName HandSignalAnim;
	FKeyedVolumeRecord VolumeRecords[3];

	void SetAIController(AController* InController, FNpcControllerLink* InLink);
	// A loaded NPC drops the entries of its list whose objects went away.
	void PostLoad() override;
	// In the editor an NPC placed without a mesh shows the stock one; outside it nothing is loaded.
	UMesh* EnsureEditorMesh();
	void ClearKeyedReference(QWORD Key);
	// The objects the script keeps with the NPC. Indices from script are
	// checked: a swap or removal outside the list does nothing.
	void SwapListedActors(INT I, INT J);
	INT AddListedActor(UObject* Object);
	void RemoveListedActorAt(INT Index);
	TArray<UObject*> GetListedActors() const { return ListedActors; }
	// Never while its root motion or its controller's mode holds it; else when
	// unseen for a second, or seen but with no mesh to walk on.
	UBOOL AgreesToCull() override;
	// A quiet alert leaves an NPC that is culled unseen alone.
	void AlertPattern(UBOOL bQuiet);
	void OnPatternNotify() override;
	void ForwardToPattern(INT A, INT B);
	// The controller's navigation mesh: every edge, then the disabled and the crouch-only triangles over it.
	void DrawDebug(TArray<FNpcDebugLine>& Out);
	// The left hand lets go of its flashlight aim a tenth a call.
	void RelaxFlashlightHand();
	// The left hand points the flashlight socket at Point; smoothed while the light is settling.
	void AimFlashlightHand(const FVector& Point);
	UClass* GetPatternClass() override { return PatternClass; }
	void SetPatternClass(UClass* Class) override { PatternClass = Class; }
	DWORD GetAIFlagWord() const { return AIFlagWord; }
	FNpcGoalRecord InitialGoal() const { return {InitialGoalType, InitialGoalTag, InitialGoalTarget, InitialGoalWait, InitialGoalFocus, InitialGoalAnim}; }
	FNpcGoalRecord RestartGoal() const { return {RestartGoalType, RestartGoalTag, RestartGoalTarget, RestartGoalWait, RestartGoalFocus, RestartGoalAnim}; }
	// The controller's per-frame update forgets the eyes of the last frame.
	void ForgetEyes() { AIPawnFlags &= ~AIPF_EyeCacheValid; }

	void GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame) override;
	INT IsPointInViewCone(const FVector& Point) override;
	INT CheckSight(const FVector& Point, INT KnownIndex) override;
	void GetVisibilityTestPoints(TArray<FVector>& Out) override;
	FLOAT GetMoveSpeedForType(INT Type) override;
	void LookAtPoint(const FVector& Point) override;
	UBOOL HasFlashLightOn() override;
	FNpcControllerLink* GetNpcLink() override { return AIController ? ControllerLink : nullptr; }
	// The controller's transition steps end first: they would play on a mesh that is gone.
	void ReleaseMesh() override;
	UBOOL GetControllerPatternFlags(DWORD& OutFlags) override;
	UBOOL MeasuresFeetLight() override;
	void PlayHitReaction(INT Type, const FVector& Direction, BYTE Flags) override;
	// The breathing sway the shown animation asks for: its sequences' bit 0x200 the standing
	// sway, else 0x400 the other; neither turns both off.
	void SyncAnimationFlags();
	// Two alerted NPCs whose patterns allow pairing, neither seeing all, marked or groggy, may pair up for a move.
	UBOOL CanPairWith(AEAIPawn* Other);
	// An actor worth reporting (word B's bit 0x40000) goes to the NPC's group as event 104.
	void ReportActorToAI(AActor* Actor);
	// Dormant, the controller lets go of the body; awake again, a recycled body takes its mesh back.
	void SetDormant(UBOOL bOn) override;
	// The mesh back, then the script sets the body up, arms it once and it stands in its idle.
	void RestoreMesh() override;
	// After the pawn's own bump rule: a bump by the player that the NPC notices goes to its controller.
	void ProcessBump(AActor* Other) override;
	// An NPC talks wherever it is.
	void StartTalking(USound* Sound) override;
	// Puts the NPC's hat on its hat bone; nothing without a hat mesh, a skeletal mesh or that bone.
	void AttachHat();
	// A living NPC with its hat loses it: the hat falls free and the NPC stays hatless.
	void KnockOffHat();
};
