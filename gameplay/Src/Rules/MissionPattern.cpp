/*
 * Runs a mission frame by frame for each player controller in a level, driven by the Tick native
 * of a pattern actor. Every frame reads the pattern's settings anew, offers nearby interactions,
 * acts on a fresh button press, and then checks zones, goals, alarms and time in that order. A
 * player's first frame creates his managers and goals. What must last between frames is kept on
 * the controller and its mission manager, and once MissionResult leaves MR_Running, that player's
 * mission frame stops early. Further natives handle item pick-up, charges going off and leaving a
 * computer.
 */
#include "gameplay/Rules/MissionPattern.h"

#include "../ScriptMembers.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/Localization.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/Model.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/PlaceableCharge.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionZones.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// The menus' event for a mission that ended (their HUD shows its end screen).
	constexpr INT MenuEventMissionEnded = 0;

	// The level's clock: the log of a played demo reads the same on every run.
	DOUBLE LevelTime(AController* C) { return C->Level ? C->Level->TimeSeconds : 0.0; }

	// Treats both actors as upright cylinders whose CollisionHeight reaches that far above and
	// below the centre. After the height test, only the flat distance counts, and touching is
	// enough: radii of 20 and 30 overlap at a distance of 50 but not at 51.
	UBOOL Overlaps(const AActor* A, const AActor* B)
	{
		FVector D = A->Location - B->Location;
		const FLOAT Height = A->CollisionHeight + B->CollisionHeight;
		if (D.Z > Height || D.Z < -Height) return 0;
		D.Z = 0.f;
		return D.Size() <= A->CollisionRadius + B->CollisionRadius;
	}

	UEInteractionManager* EnsureInteractionManager(AController* C)
	{
		if (UEInteractionManager* M = appInteractionManagerOf(C)) return M;
		// The manager is stored in a script member of the controller. A controller class without
		// that member gets none, and the slot is looked up first so that no object is built with
		// nowhere to keep it.
		UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("InteractionManager"), UObjectProperty::StaticClass());
		if (!Slot) return nullptr;
		UEInteractionManager* M = ConstructObject<UEInteractionManager>(UEInteractionManager::StaticClass(), C);
		*Slot = M;
		return M;
	}

	// The goal's line is the map's own text for its key; a map without one shows the key.
	FMissionGoal Goal(const FString& MapName, const TCHAR* Key, INT Points)
	{
		FMissionGoal G;
		G.Key = Key;
		// Without a map name there is no text to look up, and the key itself becomes the line.
		if (MapName.Len()) LocalizeToString(MISSION_GOAL_SECTION, Key, G.Text1, *MapName, nullptr, 1);
		if (G.Text1.IsEmpty()) G.Text1 = Key;
		G.Points = Points;
		return G;
	}

	void StartMission(const FMissionPatternSettings& S, AController* C, UEMissionManager* M)
	{
		const FString MapName = appCurrentMapNameOf(C);
		M->AddGoal(Goal(MapName, MISSION_GOAL_REACH_ZONE, S.GoalPoints));
		M->AddGoal(Goal(MapName, MISSION_GOAL_TAKE_ITEM, S.GoalPoints));
		// Both timers start out equal, because the frame counts down only while they match.
		M->MissionTimer = S.TimeLimit;
		M->MissionTimerLeftByPattern = S.TimeLimit;
		// The player starts with what his pawn's class carries, its weapons
		// loaded as the map's stealth loadout says.
		INT Items = 0;
		// The item count in the log stays 0 unless both the reset and the handing out of the
		// loadout succeed. C->Pawn is not tested here; appMissionPatternFrame lets only
		// controllers with a pawn through.
		UEInventory* Inventory = appEnsureInventory(C->Pawn);
		if (Inventory && M->ResetInventoryToDefaults())
		{
			M->ReadLoadout(MapName, LT_Stealth);
			if (M->GiveLoadoutItems())
				for (INT i = 0; i < Inventory->Slots.Num(); ++i) Items += Inventory->Slots(i).Items.Num();
		}
		GLog->Logf(TEXT("The mission starts for %s at %.2f s: %i goals, %.1f seconds, %i items carried"), C->GetName(), LevelTime(C),
			M->Goals.Num(), S.TimeLimit, Items);
	}

	UBOOL HasTaken(AController* C, AActor* Item)
	{
		// A pattern without a mission item never counts as taken, which is also why CheckGoals may
		// use the item's name once this has answered yes. The item may be in the hand or in the
		// inventory, so both are tried.
		if (!Item) return 0;
		if (appHandItemOf(C->Pawn) == Item) return 1;
		AEPawn* Pawn = Cast<AEPawn>(C->Pawn);
		UEInventory* Inventory = Pawn ? Cast<UEInventory>(Pawn->Inventory) : nullptr;
		return Inventory && Inventory->IsInInventory(Cast<AEInventoryItem>(Item));
	}

	// Brings the list of offers in line with where the pawn stands now. It compares what should be
	// offered with what is listed and changes only the differences, so an object that stays in
	// reach is not added twice.
	void OfferInteractions(AController* C)
	{
		UEInteractionManager* Offers = appInteractionManagerOf(C);
		ULevel* Level = C->Level;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			AEInteractObject* I = Cast<AEInteractObject>(Level->Actors(i));
			if (!I || I->IsPendingDelete()) continue;
			const UBOOL bListed = Offers->Interactions.ContainsItem(I);
			UBOOL bOffer = 0;
			if (Overlaps(I, C->Pawn))
			{
				// IsReachable takes no argument, so the user is set on the object before asking.
				// If the answer is no and the object was not on offer to this player, the earlier
				// user is put back, so merely walking past does not take an object from another
				// controller.
				AController* Previous = I->UserController;
				I->UserController = C;
				bOffer = I->IsReachable();
				if (!bOffer && !bListed) I->UserController = Previous;
			}
			if (bOffer && !bListed) Offers->AddInteraction(I);
			else if (!bOffer && bListed) Offers->RemoveInteraction(I);
		}
	}

	// The button's press starts the selected offer (the first when none is selected).
	void PressInteractionButton(AController* C)
	{
		UEInteractionManager* Offers = appInteractionManagerOf(C);
		// The lines are gathered only for the kind of the first one, which InitInteract receives;
		// an object that offers no lines gets kind 0.
		AEInteractObject* I = Offers->GetSelectedInteraction();
		if (!I) I = Offers->GetInteraction(0);
		if (!I) return;
		TArray<FInteractionText> Lines;
		I->AddInteractItems(Lines, C);
		I->UserController = C;
		GLog->Logf(TEXT("The mission: %s uses %s at %.2f s"), C->GetName(), I->GetName(), LevelTime(C));
		I->InitInteract(C, Lines.Num() ? Lines(0).Kind : 0);
		// The use is played through only if InitInteract really made this the controller's current
		// interaction.
		if (appCurrentInteractionOf(C) == I) appPlayThroughUse(I, C);
	}

	void CheckGoals(const FMissionPatternSettings& S, AActor* Pattern, AController* C, UEMissionManager* M)
	{
		ULevel* Level = C->Level;
		const FMissionGoal* Reach = M->FindGoal(MISSION_GOAL_REACH_ZONE);
		// A completed goal is not tested again, so leaving the zone later does not reopen it. A
		// level without a model cannot tell which zone the pawn is in, so the test is skipped.
		if (Reach && Reach->State != MGS_Completed && Level->Model)
			if (Level->Model->PointRegion(Pattern->LevelInfo, C->Pawn->Location).ZoneNumber == S.GoalZone)
			{
				M->SetGoalState(MISSION_GOAL_REACH_ZONE, MGS_Completed);
				GLog->Logf(TEXT("The mission: %s reached zone %i at %.2f s"), C->GetName(), S.GoalZone, LevelTime(C));
			}
		// Looked up only now, so that the pointer does not have to outlive the SetGoalState call
		// above.
		const FMissionGoal* Take = M->FindGoal(MISSION_GOAL_TAKE_ITEM);
		if (Take && Take->State != MGS_Completed && HasTaken(C, S.MissionItem))
		{
			M->SetGoalState(MISSION_GOAL_TAKE_ITEM, MGS_Completed);
			GLog->Logf(TEXT("The mission: %s took %s at %.2f s"), C->GetName(), S.MissionItem->GetName(), LevelTime(C));
		}
		// Success needs every goal the manager holds, including those added by script, not just
		// the two from StartMission. An empty list counts as complete.
		for (INT i = 0; i < M->Goals.Num(); ++i)
			if (M->Goals(i).State != MGS_Completed) return;
		appEndMission(C, M, MR_Success);
	}

	// Laid over the script function's locals, so the fields must match its parameters in order and
	// type.
	struct FTickParms { FLOAT DeltaTime; };

	void intAGHMissionPatternexecTick(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		// The parameters already lie in Locals, so nothing is read with P_GET. Without locals the
		// frame runs with a step of 0: goals are still checked, but the timer stands still.
		const FTickParms* P = reinterpret_cast<const FTickParms*>(Stack.Locals);
		if (AActor* Pattern = Cast<AActor>(Self)) appMissionPatternFrame(Pattern, P ? P->DeltaTime : 0.f);
	}

	// Also laid over the locals. ReturnValue follows the parameter, and writing it there is how
	// the answer gets back to the script.
	struct FPickupParms { AController* User; INT ReturnValue; };

	// The mission item's answer to its pick-up: it goes into the taker's inventory.
	void intAGHMissionItemexecNotifyPickup(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		FPickupParms* P = reinterpret_cast<FPickupParms*>(Stack.Locals);
		AEInventoryItem* Item = Cast<AEInventoryItem>(Self);
		// A null User is handled by appTakeIntoInventory, which then answers 0.
		if (Item && P) P->ReturnValue = appTakeIntoInventory(Item, P->User);
	}

	// The charge's answer to being set off: it goes.
	void intAGHPlaceableChargeexecDestructed(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		(void)Result;
		AActor* Charge = Cast<AActor>(Self);
		// A charge already on its way out is skipped, so being set off twice destroys it once.
		if (!Charge || !Charge->Level || Charge->IsPendingDelete()) return;
		GLog->Logf(TEXT("The mission: %s went off at %.2f s"), Charge->GetName(), Charge->Level->TimeSeconds);
		Charge->Level->DestroyActor(Charge);
	}

	// The player leaves the computer he sits at: its screen goes down and its use ends.
	void intAGHPlayerControllerexecQuitComputer(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		(void)Result;
		AController* C = Cast<AController>(Self);
		// Ends the use that appPlayThroughUse left open after OpenScreen. A controller whose
		// current interaction is something else is left alone.
		AEComputerInteraction* Use = C ? Cast<AEComputerInteraction>(appCurrentInteractionOf(C)) : nullptr;
		if (!Use) return;
		// With a computer attached, the stop goes through it; otherwise the interaction is ended
		// directly.
		if (Use->ComputerSystem) Use->ComputerSystem->NotifyInteractionStop(C);
		else Use->StopInteract(C);
	}

	// The null pair closes the table, so new entries go above it.
	FNativeSymbol GMissionSymbols[] = {
		{TEXT("intAGHMissionPatternexecTick"), &intAGHMissionPatternexecTick},
		{TEXT("intAGHMissionItemexecNotifyPickup"), &intAGHMissionItemexecNotifyPickup},
		{TEXT("intAGHPlaceableChargeexecDestructed"), &intAGHPlaceableChargeexecDestructed},
		{TEXT("intAGHPlayerControllerexecQuitComputer"), &intAGHPlayerControllerexecQuitComputer},
		{nullptr, nullptr},
	};

	void* FindMissionSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GMissionSymbols, Symbol); }

	// Runs during static initialisation and makes the table above reachable for the lookup of
	// natives by name.
	const UBOOL GMissionSymbolsInstalled = appInstallNativeSymbolLookup(&FindMissionSymbol);
}

// Each value is looked up by name and property kind. A member that is missing or of another kind
// leaves the default from FMissionPatternSettings in place, so a pattern need not declare them
// all.
FMissionPatternSettings appReadMissionPattern(AActor* Pattern)
{
	FMissionPatternSettings S;
	if (const BYTE* Zone = appScriptMemberSlot<BYTE>(Pattern, TEXT("GoalZone"), UByteProperty::StaticClass())) S.GoalZone = *Zone;
	if (UObject** Item = appScriptMemberSlot<UObject*>(Pattern, TEXT("MissionItem"), UObjectProperty::StaticClass())) S.MissionItem = Cast<AActor>(*Item);
	if (const INT* Points = appScriptMemberSlot<INT>(Pattern, TEXT("GoalPoints"), UIntProperty::StaticClass())) S.GoalPoints = *Points;
	if (const FLOAT* Limit = appScriptMemberSlot<FLOAT>(Pattern, TEXT("TimeLimit"), UFloatProperty::StaticClass())) S.TimeLimit = *Limit;
	if (const INT* Alarms = appScriptMemberSlot<INT>(Pattern, TEXT("AlarmLimit"), UIntProperty::StaticClass())) S.AlarmLimit = *Alarms;
	return S;
}

UBOOL appInteractionButtonOf(AController* C)
{
	// A controller class without this member reads as a button that is not pressed.
	const BYTE* Button = appScriptMemberSlot<BYTE>(C, TEXT("bInteraction"), UByteProperty::StaticClass());
	return Button && *Button != 0;
}

void appMissionPatternFrame(AActor* Pattern, FLOAT DeltaSeconds)
{
	ULevel* Level = Pattern ? Pattern->Level : nullptr;
	if (!Level) return;
	// Read once per frame, so all players of that frame are judged by the same settings.
	const FMissionPatternSettings S = appReadMissionPattern(Pattern);
	// Num() is asked again on each pass, so a list that changes length during a player's frame is
	// not read past its end.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		// The helpers use C->Pawn and C->Level without testing them, so this line is their
		// precondition.
		if (C && !C->IsPendingDelete() && C->Pawn && C->Level) appMissionPlayerFrame(Pattern, S, C, DeltaSeconds);
	}
}

void appMissionPlayerFrame(AActor* Pattern, const FMissionPatternSettings& S, AController* C, FLOAT DeltaSeconds)
{
	// OfferInteractions and PressInteractionButton rely on the manager being there, so nothing
	// goes on without one.
	if (!EnsureInteractionManager(C)) return;
	UEMissionManager* M = appMissionManagerOf(C);
	if (!M)
	{
		// The global manager comes first: one made later would not know of this player.
		appCreateGlobalMissionManager(C);
		// If creation fails, the mission has not started and the next frame tries again.
		// StartMission runs only in the frame that made the manager.
		if (!(M = appCreateMissionManager(C))) return;
		StartMission(S, C, M);
	}
	if (M->MissionResult != MR_Running) return;
	OfferInteractions(C);

	// The button's state when the mission last looked, kept on the controller.
	BYTE* Held = appScriptMemberSlot<BYTE>(C, TEXT("bInteractionHeld"), UByteProperty::StaticClass());
	// Only the change from released to pressed counts: button states 0, 1, 1, 0, 1 over five
	// frames give two presses. Without the bInteractionHeld member, no press is acted on, since
	// holding could not be told from pressing.
	const UBOOL bPressed = appInteractionButtonOf(C);
	if (bPressed && Held && !*Held) PressInteractionButton(C);
	if (Held) *Held = bPressed ? 1 : 0;

	appMissionZonesFrame(C->Pawn);
	// Goals come before the limits, so a player who completes the last one in the frame his time
	// would run out still succeeds.
	CheckGoals(S, Pattern, C, M);
	// CheckGoals may just have ended the mission; going on could end it a second time as a
	// failure.
	if (M->MissionResult != MR_Running) return;
	// A limit of 0 or less switches this off. A limit of 3 fails the mission on the third alarm,
	// not the fourth.
	if (S.AlarmLimit > 0 && M->GetStatCount(MISSION_STAT_ALARM) >= S.AlarmLimit)
	{
		GLog->Logf(TEXT("The mission: %s raised %i alarms at %.2f s"), C->GetName(), M->GetStatCount(MISSION_STAT_ALARM), LevelTime(C));
		appEndMission(C, M, MR_Failure);
		return;
	}
	// Zero or less means a mission without a time limit, and the timer is left untouched.
	if (S.TimeLimit <= 0.f) return;
	// One count-down a frame: when the HUD moved the timer since the last
	// frame, it is the one counting.
	if (M->MissionTimer == M->MissionTimerLeftByPattern) M->MissionTimer -= DeltaSeconds;
	// A long frame can carry the timer below zero, for example 0.25 less 0.5, so it is set to
	// exactly 0 before the mission ends.
	if (M->MissionTimer <= 0.f)
	{
		M->MissionTimer = 0.f;
		appEndMission(C, M, MR_Failure);
	}
	// A plain copy, so the equality test next frame is exact. From 60, a step of 0.5 leaves both
	// at 59.5. If the HUD then sets 59.25, they differ, so that frame subtracts nothing and only
	// remembers 59.25.
	M->MissionTimerLeftByPattern = M->MissionTimer;
}

void appPlayThroughUse(AEInteractObject* I, AController* C)
{
	if (C->Pawn) I->SetPawnPosition(C->Pawn);
	// A charge in the hand is stuck on the wall by the character's placing move,
	// which tells the interaction; the placed charge shows.
	AEChargeInteraction* Charge = Cast<AEChargeInteraction>(I);
	// The charge must still be unplaced and belong to this controller; otherwise it falls through
	// to the plain Interact below.
	if (Charge && Charge->Charge && !Charge->IsPlaced() && Charge->Charge->OwnerController == C)
	{
		AEPlaceableCharge* Placed = Charge->Charge;
		Placed->PlaceOnWall();
		Placed->ActorFlags3 &= ~AF3_Hidden;
		GLog->Logf(TEXT("The mission: %s placed %s at %.2f s"), C->GetName(), Placed->GetName(), LevelTime(C));
		// A remote charge waits on the wall for its second use: the spot stays.
		if (Charge->IsRemote() && Charge->IsPlaced())
		{
			// The controller is freed by clearing its current interaction instead of calling
			// StopInteract, which keeps the spot usable.
			if (appCurrentInteractionOf(C) == I) appSetCurrentInteraction(C, nullptr);
			return;
		}
	}
	else if (AEComputerInteraction* Computer = Cast<AEComputerInteraction>(I); Computer && Computer->ComputerKind == CK_Use)
	{
		// The player sits at the computer until its screen lets him go.
		Computer->OpenScreen(C);
		// Returns without StopInteract, because the use goes on until
		// intAGHPlayerControllerexecQuitComputer ends it.
		return;
	}
	else
		I->Interact(C);
	// The use may have deleted the object or already ended itself, so it is stopped only if it is
	// still alive and current.
	if (!I->IsPendingDelete() && appCurrentInteractionOf(C) == I) I->StopInteract(C);
}

UEInventory* appEnsureInventory(APawn* Pawn)
{
	// Only an AEPawn can carry an inventory; any other pawn, or none, gives null. An existing one
	// is returned as it is, so calling this repeatedly is harmless. A new one is linked both ways,
	// through Holder and Body->Inventory.
	AEPawn* Body = Cast<AEPawn>(Pawn);
	if (!Body) return nullptr;
	if (UEInventory* Inventory = Cast<UEInventory>(Body->Inventory)) return Inventory;
	UEInventory* Inventory = ConstructObject<UEInventory>(UEInventory::StaticClass(), Body);
	if (!Inventory) return nullptr;
	Inventory->Holder = Body;
	Body->Inventory = Inventory;
	return Inventory;
}

UBOOL appTakeIntoInventory(AEInventoryItem* Item, AController* Taker)
{
	UEInventory* Inventory = Taker ? appEnsureInventory(Taker->Pawn) : nullptr;
	// All refusals come before the item is touched, so an item that does not fit stays as it was.
	if (!Item || !Inventory || !Inventory->CanAddItem(Item)) return 0;
	Item->HolderController = Taker;
	Item->Owner = Taker;
	Inventory->AddItem(Item);
	// The result is confirmed by looking the item up. One that was not taken in keeps its
	// collision and stays visible in the room.
	if (!Inventory->IsInInventory(Item)) return 0;
	// Carried, it is no longer in the room.
	Item->SetCollision(0);
	Item->ActorFlags3 |= AF3_Hidden;
	return 1;
}

void appEndMission(AController* C, UEMissionManager* M, BYTE Result)
{
	// Set first: this value is what makes later frames return early for this player.
	M->MissionResult = Result;
	INT GoalCount = 0, Completed = 0;
	const INT Score = M->ComputeMissionScore(GoalCount, Completed);
	GLog->Logf(TEXT("The mission ends in %s for %s at %.2f s: %i of %i goals completed, score %i"),
		Result == MR_Success ? TEXT("success") : TEXT("failure"), C->GetName(), LevelTime(C), Completed, GoalCount, Score);
	// The menus are told only that the mission ended, with no result in the arguments, and only
	// when the level runs under a UGameEngine.
	if (UGameEngine* Engine = C->Level ? Cast<UGameEngine>(C->Level->Engine) : nullptr) Engine->ForwardToAllMenus(MenuEventMissionEnded, 0, 0);
}
