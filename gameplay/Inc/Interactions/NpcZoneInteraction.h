// AENpcZoneInteraction: the interaction around a non-player character. By its
// mode the player grabs the NPC from behind, talks to it, questions it while
// holding it, or pulls and carries its body, and an NPC revives another
// through it; the interaction follows the NPC through script states it picks.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class APawn;

enum ENpcZoneMode : BYTE
{
	NZM_Grab = 0,
	NZM_Conversation = 1,
	NZM_Talking = 2,
	NZM_Revive = 3,
	NZM_Carry = 4,
};

// In ActorFlags2 while the zone offers the grab.
inline constexpr DWORD NPCZONE_GrabOfferFlag2 = 0x80000;
inline constexpr INT NPCZONE_GrabPriority = 100;
inline constexpr INT NPCZONE_CarryPriority = 1000000;
// The zone reaches this far beyond the NPC, and this high of it.
inline constexpr FLOAT NPCZONE_ExtraRadius = 30.f;
inline constexpr FLOAT NPCZONE_HeightScale = 0.6f;
// A grab from further above or below than this fails.
inline constexpr FLOAT NPCZONE_GrabHeight = 60.f;
// The NPC's pawn flags that forbid a grab.
inline constexpr DWORD NPCZONE_NoGrabPawnFlags = 0x800 | 0x2000;
// While the NPC's pattern carries this flag, it may be grabbed from anywhere.
inline constexpr DWORD NPCZONE_GrabAnywherePatternFlag = 0x400;
// A body lying further above or below the carrier's feet than this is pulled first, once.
inline constexpr FLOAT NPCZONE_PullHeight = 30.f;
// How near a body that asks to be carried from close by must be.
inline constexpr FLOAT NPCZONE_CarryReach = 80.f;
// The trace that finds what a grab reaches through.
inline constexpr INT NPCZONE_GrabTraceType = 3;

class AENpcZoneInteraction : public AEInteractObject
{
	DECLARE_CLASS(AENpcZoneInteraction, AEInteractObject, 0, Tessera)
	void StaticConstructor();

	APawn* Npc = nullptr;
	AController* Grabber = nullptr;
	BYTE ZoneMode = NZM_Grab;
	UObject* Conversation = nullptr;
	// How often the NPC's body has been pulled up or down to its carrier.
	INT PullCount = 0;

	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	// The script state the zone should be in: grabbing, speech, or nothing to offer.
	FName ChooseZoneState(UBOOL bGrabFirst);
	void SetZoneMode(BYTE Mode);
	void PlaceAroundNpc();
	// Whether the NPC's speech has an unused line of Kind (2 matches any).
	UBOOL NpcHasLine(BYTE Kind) const;
	UBOOL HasSpeech() const { return Conversation || NpcHasLine(2); }
	void ResetZone();
	void SwitchToSpeech();
	void EndConversation();
	void RefreshZoneState();

private:
	UBOOL NpcIn(const TCHAR* State) const;
	UBOOL GrabSpotReachable(APawn* UserPawn) const;
	// Whether the NPC's pattern lets anybody grab it, and whether it hides crouched.
	DWORD NpcPatternFlags() const;
	UBOOL NpcHidesCrouched() const;
	// The player takes hold of the NPC, from the rope or through what stands between them.
	void StartGrab(AController* User);
	// The carrier takes the NPC's body: it goes limp in his arms, facing along the body.
	void StartCarry(AController* User);
	// The NPC's speech gives the player a conversation, which the two of them then hold.
	void StartTalk(AController* User);
};
