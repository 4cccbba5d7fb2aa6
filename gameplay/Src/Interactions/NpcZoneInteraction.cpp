/*
 * Keeps a zone around an NPC through which others can grab it, talk to it, carry it or revive it.
 * ChooseZoneState picks the zone's script state from whether the NPC is held and has something to
 * say, and ZoneMode, set through SetZoneMode, then decides who can reach the zone, which text is
 * shown and what InitInteract starts. Npc, Grabber and Conversation are shared by all these steps.
 * The native functions at the end let script drive the same methods.
 */
#include "gameplay/Interactions/NpcZoneInteraction.h"

#include "../GameplayNatives.h"
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/Speech.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Audio/AudioSubsystem.h"
#include "core/Math/Coords.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "patterns/Base/EPattern.h"

#include <cmath>

IMPLEMENT_CLASS(AENpcZoneInteraction)

namespace
{
	const UBOOL GNpcZoneInstalled = appInstallStaticClassAccessor(TEXT("AENpcZoneInteraction"), &AENpcZoneInteraction::StaticClass);

	// Null while there is no engine, so callers test the result before use.
	UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }

	// What a line taken from an NPC's speech asks of the level: its conversation
	// from the level's pattern table, and the other speakers' zones choosing anew.
	class FZoneSpeechWorld : public FSpeechWorld
	{
	public:
		// Holds plain pointers that it doesn't own. StartTalk builds it on the stack for a single
		// TakeLine call.
		explicit FZoneSpeechWorld(ULevel* InLevel, ATesseraLevelInfo* InInfo) : Level(InLevel), Info(InInfo) {}
		UObject* FindConversation(FName Name) override
		{
			if (!Info || Name == NAME_None) return nullptr;
			// The last entry of the name counts.
			for (INT i = Info->PatternList.Num() - 1; i >= 0; --i)
				if (Info->PatternList(i).Name == Name && Info->PatternList(i).Pattern) return Info->PatternList(i).Pattern;
			// Entries without a pattern are passed over in the search, so an earlier filled entry
			// of the same name can still be found before this is reached.
			return nullptr;
		}
		void ResetInteraction(APawn* Pawn) override
		{
			if (!Level || !Pawn) return;
			// Every live zone of this pawn is refreshed, not just the first one found.
			// RefreshZoneState leaves those in carry mode alone.
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AENpcZoneInteraction* Zone = Cast<AENpcZoneInteraction>(Level->Actors(i)); Zone && Zone->Npc == Pawn && !Zone->IsPendingDelete())
					Zone->RefreshZoneState();
		}

	private:
		ULevel* Level;
		ATesseraLevelInfo* Info;
	};

	// The trace type a standing pawn's room is checked with.
	constexpr INT StandTraceType = 1;

	FLOAT CrouchOffset(const APawn* P) { return P->StandHeight - P->CrouchHeight; }

	// A crouched pawn may grab only where it could stand up. It stands up from
	// its feet: the standing box is raised by what standing adds, else it would
	// always reach into the floor it crouches on.
	UBOOL HasRoomToStand(APawn* P)
	{
		if (!P->IsCrouched()) return 1;
		// With no StandHeight given, the current height is used, and the box below is then not
		// raised at all.
		const FLOAT Standing = P->StandHeight > 0.f ? P->StandHeight : P->CollisionHeight;
		// With a current height of 40 and a standing height of 78 the centre rises by 38, so the
		// box's bottom stays at 40 below the pawn's location, level with its feet.
		const FVector Centre = P->Location + FVector(0.f, 0.f, Standing - P->CollisionHeight);
		return P->PointCheck(Centre, FVector(P->CollisionRadius, P->CollisionRadius, Standing), StandTraceType, 0);
	}
}

void AENpcZoneInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Npc"), CPP_PROPERTY_OFFSET(Npc), NMK_Object, 1, APawn::StaticClass()},
		{TEXT("Grabber"), CPP_PROPERTY_OFFSET(Grabber), NMK_Object, 1, AController::StaticClass()},
		{TEXT("ZoneMode"), CPP_PROPERTY_OFFSET(ZoneMode), NMK_Byte},
		{TEXT("Conversation"), CPP_PROPERTY_OFFSET(Conversation), NMK_Object, 1, UObject::StaticClass()},
		{TEXT("PullCount"), CPP_PROPERTY_OFFSET(PullCount), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AENpcZoneInteraction::NpcIn(const TCHAR* State) const
{
	// An NPC without a controller is in no state, so it also counts as not grabbed.
	return Npc && Npc->Controller && Npc->Controller->IsInState(FName(State));
}

UBOOL AENpcZoneInteraction::NpcHasLine(BYTE Kind) const
{
	if (!Npc || !Level) return 0;
	// The lines belong to a dispatcher found among the level's actors; an NPC without one has
	// nothing to say. Callers ask for kind 0 when the NPC is held and kind 1 when it is free, as
	// StartTalk does.
	const AESpeechDispatcher* Speech = AESpeechDispatcher::FindFor(Level->Actors, Npc);
	BYTE Wanted = Kind;
	return Speech && Speech->HasLine(Wanted);
}

FName AENpcZoneInteraction::ChooseZoneState(UBOOL bGrabFirst)
{
	// A free NPC gets the speech state if it has a conversation or a line of kind 1, else the grab
	// state. A held one gets the grab state when bGrabFirst is set; otherwise it gets speech if it
	// has a conversation or a line of kind 0, and is disabled if it has neither.
	const UBOOL bGrabbed = NpcIn(TEXT("s_Grabbed"));
	if (bGrabbed || (!Conversation && !NpcHasLine(1)))
	{
		if (bGrabFirst || !bGrabbed) return FName(TEXT("s_NpcGrabInteraction"));
		if (!Conversation && !NpcHasLine(0)) return FName(TEXT("s_Disabled"));
	}
	return FName(TEXT("s_NpcSpeechInteraction"));
}

void AENpcZoneInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// Must come before the state is chosen, since that choice reads Npc. An Owner that is no pawn
	// leaves it null.
	Npc = Cast<APawn>(Owner);
	GotoState(ChooseZoneState(0));
}

void AENpcZoneInteraction::PlaceAroundNpc()
{
	SetCollision(1);
	if (!Npc) return;
	// The zone is taken off its base while it is moved and resized, then based on the Owner so
	// that it travels with the NPC.
	SetBase(nullptr);
	SetLocation(Npc->Location);
	SetCollisionSize(Npc->CollisionRadius + NPCZONE_ExtraRadius, Npc->CollisionHeight * NPCZONE_HeightScale, 1);
	SetBase(Owner);
}

void AENpcZoneInteraction::SetZoneMode(BYTE Mode)
{
	// Stored before the switch, because the carry case calls StopInteract, which looks at
	// ZoneMode. With the old talking mode still in place it would send the zone to another state.
	ZoneMode = Mode;
	// Each mode other than grab clears the flag, so it can't outlast the grab offer.
	SetBit(ActorFlags2, NPCZONE_GrabOfferFlag2, Mode == NZM_Grab);
	switch (Mode)
	{
	case NZM_Grab:
		PlaceAroundNpc();
		SetPriority(NPCZONE_GrabPriority);
		break;
	case NZM_Conversation:
		PlaceAroundNpc();
		break;
	case NZM_Talking:
		if (AEPattern* Pattern = Cast<AEPattern>(Conversation)) Pattern->RestartDefault();
		break;
	case NZM_Revive:
		SetCollision(0);
		break;
	case NZM_Carry:
		// The conversation is ended while its pointer is still held: first the pattern, then the
		// audio system, and only then is the reference dropped.
		if (Conversation)
		{
			// No longer playing: a conversation mode of none.
			if (AEPattern* Pattern = Cast<AEPattern>(Conversation)) Pattern->ConversationMode = 0;
			if (UAudioSubsystem* A = Audio()) A->NotifyAudioEndConversation(Conversation);
			Conversation = nullptr;
		}
		if (Grabber) StopInteract(Grabber);
		RaiseEvent(FName(TEXT("ResetInert")));
		SetPriority(NPCZONE_CarryPriority);
		break;
	default:
		break;
	}
}

void AENpcZoneInteraction::ResetZone()
{
	SetCollision(1);
	// Passing 1 puts the grab offer first, so a held NPC goes back to it even when it has lines
	// left.
	eventActorGotoState(this, ChooseZoneState(1), NAME_None);
}

void AENpcZoneInteraction::SwitchToSpeech()
{
	// With nothing to say the zone stays in the state it is in.
	if (Conversation || NpcHasLine(0)) eventActorGotoState(this, FName(TEXT("s_NpcSpeechInteraction")), NAME_None);
}

void AENpcZoneInteraction::RefreshZoneState()
{
	// A speech reset must not take away the offer to carry the body, so a zone in carry mode keeps
	// its state.
	if (ZoneMode != NZM_Carry) GotoState(ChooseZoneState(0));
}

void AENpcZoneInteraction::EndConversation()
{
	// Dropped before the new choice, since a conversation still set here would lead straight back
	// to the speech state.
	Conversation = nullptr;
	RefreshZoneState();
}

DWORD AENpcZoneInteraction::NpcPatternFlags() const
{
	AEAIController* Mind = Npc ? Cast<AEAIController>(Npc->Controller) : nullptr;
	return Mind && Mind->Pattern ? Mind->GetPatternFlags() : 0;
}

UBOOL AENpcZoneInteraction::NpcHidesCrouched() const
{
	AEAIController* Mind = Npc ? Cast<AEAIController>(Npc->Controller) : nullptr;
	// The pattern is asked for its state only if it is also an actor; otherwise the answer is no.
	// Npc must be set on entry, which GrabSpotReachable checks first.
	const AActor* Pattern = Mind ? dynamic_cast<const AActor*>(Mind->Pattern) : nullptr;
	return Npc->IsCrouched() && Pattern && Pattern->IsInState(FName(TEXT("Hide")));
}

UBOOL AENpcZoneInteraction::GrabSpotReachable(APawn* UserPawn) const
{
	if (!Npc) return 0;
	// The spot lies one radius behind the NPC, at the height the user's centre would have with his
	// feet level with the NPC's. An NPC at Z 100 with height 80 and a user of height 78 give 98.
	const FVector Spot = Npc->LocalToWorld(FVector(-Npc->CollisionRadius, 0.f, 0.f)) +
		FVector(0.f, 0.f, UserPawn->CollisionHeight - Npc->CollisionHeight);
	// The height limit also holds for an NPC hiding crouched; only the distance in the plane is
	// waived for it below.
	if (std::fabs(Spot.Z - UserPawn->Location.Z) > NPCZONE_GrabHeight) return 0;
	if (NpcHidesCrouched()) return 1;
	const FLOAT DX = Spot.X - UserPawn->Location.X, DY = Spot.Y - UserPawn->Location.Y;
	// Squares are compared, which spares the root. A user exactly at the limit is still out of
	// reach.
	const FLOAT Reach = UserPawn->CollisionRadius + NPCZONE_ExtraRadius;
	return DX * DX + DY * DY < Reach * Reach;
}

UBOOL AENpcZoneInteraction::IsReachable()
{
	AController* User = UserController;
	if (!User) return 0;
	if (LevelInfo && LevelInfo->IsCoopMap())
		if (AController* Partner = appOtherPlayer(User))
		{
			// One player at a time: the partner uses this zone, or has the NPC in his hold.
			if (appCurrentInteractionOf(Partner) == this) return 0;
			if (Npc && appGrabbedNpcOf(Partner) == Npc) return 0;
		}
	switch (ZoneMode)
	{
	case NZM_Grab:
	{
		if (!AEInteractObject::IsReachable() || !Npc) return 0;
		if (Npc->PawnFlags & NPCZONE_NoGrabPawnFlags) return 0;
		if (NpcIn(TEXT("s_RetinalScanner"))) return 0;
		APawn* P = User->Pawn;
		if (!P || !HasRoomToStand(P)) return 0;
		// From either of these two states the grab is allowed without checking where the user
		// stands relative to the NPC.
		if (User->IsInState(FName(TEXT("s_HandOverHandFeetUp"))) || User->IsInState(FName(TEXT("s_CoopHackRopePrimary")))) return 1;
		if (NpcPatternFlags() & NPCZONE_GrabAnywherePatternFlag) return 1;
		return GrabSpotReachable(P);
	}
	case NZM_Carry:
		// While the NPC's controller has CarryRange set, plain distance in the ground plane
		// replaces the base class's test, and height plays no part.
		if (Npc && appCarryRangeOf(Npc->Controller))
		{
			const APawn* P = User->Pawn;
			if (!P) return 0;
			const FLOAT DX = Npc->Location.X - P->Location.X, DY = Npc->Location.Y - P->Location.Y;
			return DX * DX + DY * DY <= NPCZONE_CarryReach * NPCZONE_CarryReach;
		}
		return AEInteractObject::IsReachable();
	case NZM_Conversation:
		return AEInteractObject::IsReachable();
	case NZM_Talking:
	case NZM_Revive:
		// No distance is tested in these two modes, but the co-op refusals above still apply.
		return 1;
	default:
		return 0;
	}
}

void AENpcZoneInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	const TCHAR* Key = nullptr;
	switch (ZoneMode)
	{
	case NZM_Grab: Key = TEXT("NpcZone1"); break;
	case NZM_Conversation: Key = NpcIn(TEXT("s_Grabbed")) ? TEXT("NpcZone2") : TEXT("NpcZone3"); break;
	case NZM_Talking: Key = TEXT("NpcZone5"); break;
	case NZM_Carry: Key = TEXT("NpcZone6"); break;
	// The revive mode and unknown modes add no text, though a zone in revive mode is reachable.
	default: return;
	}
	AddInteractText(Out, Localize(TEXT("Interaction"), Key, TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AENpcZoneInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (!User) return;
	const UBOOL bPlayer = User->IsA(APlayerController::StaticClass());
	switch (ZoneMode)
	{
	case NZM_Grab:
		if (bPlayer) StartGrab(User);
		// Collision goes off for any user, although only a player starts a grab.
		SetCollision(0);
		break;
	case NZM_Conversation:
		StartTalk(User);
		break;
	case NZM_Talking:
		// A user who holds the NPC stays in his grab state and only shakes it. Sending him to
		// s_Conversation would replace the state that keeps the hold.
		if (User->IsInState(FName(TEXT("s_Grab"))))
		{
			if (Grabber) Grabber->RaiseEvent(FName(TEXT("ShakeNpc")));
		}
		else if (!User->IsInState(FName(TEXT("s_Conversation"))))
			eventActorGotoState(User, FName(TEXT("s_Conversation")), NAME_None);
		// The player hurries the talk on: the line being said stops and the
		// conversation goes on with its next one.
		if (AEPattern* Pattern = Cast<AEPattern>(Conversation)) Pattern->StopCurrentLine();
		break;
	case NZM_Carry:
		if (!bPlayer)
		{
			eventActorGotoState(User, FName(TEXT("s_ReviveAnotherNPC")), NAME_None);
			SetCollision(0);
			break;
		}
		Grabber = User;
		appSetGrabbedNpc(User, Npc);
		// Only a use that finds PullCount below 1 can become a pull. The next one finds it raised
		// and goes straight to carrying, whatever the height.
		if (Npc && User->Pawn && PullCount < 1)
		{
			// Feet are compared because a lying body is much lower than a standing one. A user at
			// Z 180 with height 80 has his feet at 100, and an NPC at 130 with height 20 at 110:
			// 10 apart, though their centres are 50 apart.
			const FLOAT UserFeet = User->Pawn->Location.Z - User->Pawn->CollisionHeight;
			const FLOAT NpcFeet = Npc->Location.Z - Npc->CollisionHeight;
			if (std::fabs(UserFeet - NpcFeet) > NPCZONE_PullHeight)
			{
				++PullCount;
				eventActorGotoState(User, FName(TEXT("s_PullNPC")), FName(UserFeet > NpcFeet ? TEXT("Higher") : TEXT("Lower")));
				break;
			}
		}
		StartCarry(User);
		break;
	default:
		break;
	}
}

void AENpcZoneInteraction::StartGrab(AController* User)
{
	Grabber = User;
	static const FName RopeState(TEXT("s_CoopHackRopePrimary"));
	DWORD Flags = appRopeGrabFlagsOf(User);
	// On a co-op map the rope bit counts only while the user is in the rope state. Elsewhere it is
	// stripped, and the ordinary grab below writes the reduced flags back.
	if (LevelInfo && LevelInfo->IsCoopMap() && !User->IsInState(RopeState)) Flags &= ~static_cast<DWORD>(RGF_RopeGrab);
	if (Flags & RGF_RopeGrab)
	{
		appSetRopeGrabFlags(User, Flags | RGF_Grabbing);
		// The user re-enters the state he is already in, at its Grab label. GrabbedNpc and the two
		// grab-through slots aren't touched on this path.
		eventActorGotoState(User, appGetStateName(User), FName(TEXT("Grab")));
		return;
	}
	appSetRopeGrabFlags(User, Flags);
	appSetGrabbedNpc(User, Npc);
	// What stands between the player and the NPC and lets a grab through (a
	// curtain, a bead string) is held aside: the first such thing, and one behind it.
	AActor* Through[2] = {};
	AActor* From = User->Pawn;
	FVector Start = From ? From->Location : FVector(0.f, 0.f, 0.f);
	for (INT i = 0; i < 2 && From && Npc; ++i)
	{
		FVector HitLocation, HitNormal;
		AActor* Hit = From->Trace(HitLocation, HitNormal, Npc->Location, Start, FVector(0.f, 0.f, 0.f), nullptr, NPCZONE_GrabTraceType, 0);
		if (!Hit || Hit == Npc || !Hit->HasFlag3(AF3_IgnoreSelectiveTracers)) break;
		// The nearer one is held aside by hand: its body goes where it now hangs.
		if (i == 0) Hit->HkRefreshBody();
		Through[i] = Hit;
		// The next trace is made by the thing just hit and starts at the hit point, so it looks
		// for what hangs behind it.
		From = Hit;
		Start = HitLocation;
	}
	// Written even when nothing was found, so the slots don't keep things from an earlier grab.
	appSetGrabThrough(User, Through[0], Through[1]);
	eventActorGotoState(User, FName(TEXT("s_Grab")), NAME_None);
}

void AENpcZoneInteraction::StartTalk(AController* User)
{
	// A conversation already set is used again; a new line is taken from the dispatcher only when
	// there is none.
	if (!Conversation && Npc && Level)
		if (AESpeechDispatcher* Speech = AESpeechDispatcher::FindFor(Level->Actors, Npc))
		{
			BYTE Kind = NpcIn(TEXT("s_Grabbed")) ? 0 : 1;
			FZoneSpeechWorld World(Level, Cast<ATesseraLevelInfo>(LevelInfo));
			Speech->TakeLine(World, Npc, Kind, Conversation);
		}
	UAudioSubsystem* A = Audio();
	// A conversation already playing is not started a second time.
	if (Conversation && A && A->IsAConversationPlaying(Conversation)) return;
	// Null when the user isn't a player. The talk still starts then, with no player as its second
	// character and no change of the user's state.
	Grabber = Cast<APlayerController>(User);
	if (AEPattern* Pattern = Cast<AEPattern>(Conversation))
	{
		Pattern->SetOwner(this);
		Pattern->SetCharacters(Npc ? Npc->Controller : nullptr, Grabber);
	}
	if (Grabber)
	{
		if (Grabber->IsInState(FName(TEXT("s_Grab"))))
			Grabber->RaiseEvent(FName(TEXT("ShakeNpc")));
		else
		{
			appSetCurrentInteraction(Grabber, this);
			eventActorGotoState(Grabber, FName(TEXT("s_Conversation")), NAME_None);
		}
	}
	// The zone's own state changes last, after Grabber and the pattern's characters are set.
	eventActorGotoState(this, FName(TEXT("s_NpcTalking")), NAME_None);
}

void AENpcZoneInteraction::StartCarry(AController* User)
{
	APawn* Carrier = User->Pawn;
	if (Npc && Carrier)
	{
		// The body lies along pelvis to neck; a mesh without those bones lies along the NPC's facing.
		FVector Along = Npc->Rotation.Vector();
		UBOOL bFaceUp = 0;
		if (USkeletalMeshInstance* Body = Cast<USkeletalMeshInstance>(Npc->MeshInstance))
		{
			const INT Pelvis = Body->FindBone(FName(TEXT("B Pelvis")));
			const INT Neck = Body->FindBone(FName(TEXT("B Neck")));
			// Both bones are needed for the direction, so with either one missing the facing is
			// kept and bFaceUp stays 0.
			if (Pelvis >= 0 && Neck >= 0)
			{
				const FCoords PelvisFrame = Body->GetBoneCoords(Pelvis, 0);
				Along = Body->GetBoneCoords(Neck, 0).Origin - PelvisFrame.Origin;
				// The pelvis Y axis pointing upwards is read as the body lying on its back.
				bFaceUp = PelvisFrame.YAxis.Z > 0.f;
			}
		}
		// Only the yaw of the body's direction is kept, so a body lying on a slope doesn't tilt
		// the carrier.
		const FRotator Facing(0, Along.Rotation().Yaw, 0);
		FPawnPlacement Placement;
		Placement.StartLocation = Carrier->Location;
		Placement.StartRotation = Carrier->Rotation;
		Placement.TargetLocation = Npc->Location;
		Placement.TargetRotation = Facing;
		appSetPawnPlacement(Carrier, Placement);
		// The ragdoll takes the pose as it stands; a channel still playing would pull the limbs back.
		if (Npc->MeshInstance) Npc->MeshInstance->StopAllChannels();
		// The old physics body is ended before the ragdoll is started in its place.
		Npc->HkTermBody();
		FVector Held = Npc->Location;
		// The body is held at the carrier's centre, raised for a crouched carrier to where that
		// centre would be when standing. With heights of 78 and 48 and a carrier at Z 100, that is
		// 130.
		Held.Z = Carrier->Location.Z + (Carrier->IsCrouched() ? CrouchOffset(Carrier) : 0.f);
		Npc->HkStartRagdoll(1, Held, Facing);
		struct { UBOOL bFaceUp; } Parms{bFaceUp};
		Npc->RaiseEvent(FName(TEXT("PreCarrySetup")), &Parms);
	}
	// An old return label is cleared before the carry state begins.
	appSetReturnLabel(User, NAME_None);
	eventActorGotoState(User, FName(TEXT("s_Carry")), NAME_None);
}

void AENpcZoneInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	// Only a user who isn't a player completes a revive here.
	if (ZoneMode != NZM_Revive || !User || User->IsA(APlayerController::StaticClass())) return;
	if (Npc && Npc->Controller)
	{
		// The pawn passed along is the one doing the reviving, not the NPC, which receives the
		// event through its own controller.
		struct { APawn* Pawn; } P{User->Pawn};
		Npc->Controller->RaiseEvent(FName(TEXT("Revive")), &P);
	}
}

void AENpcZoneInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	// Conversation is kept, so if one is set the zone goes back to the speech state and StartTalk
	// can take it up again.
	if (ZoneMode == NZM_Talking) GotoState(ChooseZoneState(0));
}

void AENpcZoneInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Npc) return;
	// A full turn is 65536 units, so 16000 turns the user by about 88 degrees from the NPC's
	// facing. He is placed at the NPC's own location.
	appPlaceInteractionUser(this, UserPawn, Npc->Location, FRotator(0, Npc->Rotation.Yaw + 16000, 0));
}

static void intAENpcZoneInteractionexecHasSpeech(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Ends the reading of arguments before Self is looked at, so the script position is past the
	// call even when Self is no zone.
	P_FINISH
	AENpcZoneInteraction* Z = GameplayNativeSelf<AENpcZoneInteraction>(Self, Stack);
	// Result may be null, in which case there is nowhere to write the answer. A Self of another
	// kind answers no.
	if (Result) *static_cast<UBOOL*>(Result) = Z && Z->HasSpeech();
}
// The number ties the function to the script declaration of the same native index, so the two must
// change together.
IMPLEMENT_NATIVE_FUNCTION(intAENpcZoneInteractionexecHasSpeech, 2211)

static void intAENpcZoneInteractionexecSetZoneMode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are read in the order script passes them, and before P_FINISH closes the list.
	P_GET(BYTE, Mode)
	P_FINISH
	if (AENpcZoneInteraction* Z = GameplayNativeSelf<AENpcZoneInteraction>(Self, Stack)) Z->SetZoneMode(Mode);
}
IMPLEMENT_NATIVE_FUNCTION(intAENpcZoneInteractionexecSetZoneMode, 2212)

static void intAENpcZoneInteractionexecResetZone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AENpcZoneInteraction* Z = GameplayNativeSelf<AENpcZoneInteraction>(Self, Stack)) Z->ResetZone();
}
IMPLEMENT_NATIVE_FUNCTION(intAENpcZoneInteractionexecResetZone, 2213)

static void intAENpcZoneInteractionexecSwitchToSpeech(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AENpcZoneInteraction* Z = GameplayNativeSelf<AENpcZoneInteraction>(Self, Stack)) Z->SwitchToSpeech();
}
IMPLEMENT_NATIVE_FUNCTION(intAENpcZoneInteractionexecSwitchToSpeech, 2214)

static void intAENpcZoneInteractionexecEndConversation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AENpcZoneInteraction* Z = GameplayNativeSelf<AENpcZoneInteraction>(Self, Stack)) Z->EndConversation();
}
IMPLEMENT_NATIVE_FUNCTION(intAENpcZoneInteractionexecEndConversation, 2215)
