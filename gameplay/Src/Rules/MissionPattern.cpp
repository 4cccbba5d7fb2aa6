#include "gameplay/Rules/MissionPattern.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/Model.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Rules/EMissionManager.h"

IMPLEMENT_CLASS(AEMissionPattern)

namespace
{
	const UBOOL GMissionPatternInstalled = appInstallStaticClassAccessor(TEXT("AEMissionPattern"), &AEMissionPattern::StaticClass);

	// The menus' event for a mission that ended (their HUD shows its end screen).
	constexpr INT MenuEventMissionEnded = 0;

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
		UObjectProperty* P = Cast<UObjectProperty>(C->GetClass()->FindProperty(TEXT("InteractionManager")));
		if (!P || P->Offset + static_cast<INT>(sizeof(UObject*)) > C->GetClass()->GetInstanceSize()) return nullptr;
		UEInteractionManager* M = ConstructObject<UEInteractionManager>(UEInteractionManager::StaticClass(), C);
		*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(C) + P->Offset) = M;
		return M;
	}

	FMissionGoal Goal(const TCHAR* Key, INT Points)
	{
		FMissionGoal G;
		G.Key = Key;
		G.Text1 = Key;
		G.Points = Points;
		return G;
	}
}

#define PATTERN_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEMissionPattern::StaticConstructor()
{
	const FNativeMember Members[] = {
		{PATTERN_MEMBER(GoalZone), NMK_Byte},
		{PATTERN_MEMBER(MissionItem), NMK_Object, 1, AActor::StaticClass()},
		{PATTERN_MEMBER(GoalPoints), NMK_Int},
		{PATTERN_MEMBER(TimeLimit), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL appInteractionButtonOf(AController* C)
{
	if (!C) return 0;
	UByteProperty* P = Cast<UByteProperty>(C->GetClass()->FindProperty(TEXT("bInteraction")));
	if (!P || P->Offset + 1 > C->GetClass()->GetInstanceSize()) return 0;
	return *(reinterpret_cast<const BYTE*>(C) + P->Offset) != 0;
}

UBOOL AEMissionPattern::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL Result = AActor::Tick(DeltaSeconds, TickType);
	if (!Level || !HasBegunPlay()) return Result;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		if (C && !C->IsPendingDelete() && C->Pawn) PlayerFrame(C, DeltaSeconds);
	}
	return Result;
}

void AEMissionPattern::PlayerFrame(AController* C, FLOAT DeltaSeconds)
{
	if (!EnsureInteractionManager(C)) return;
	UEMissionManager* M = appMissionManagerOf(C);
	if (!M)
	{
		// The global manager comes first: a later one would not know of this player.
		appCreateGlobalMissionManager(C);
		if (!(M = appCreateMissionManager(C))) return;
		StartMission(C, M);
	}
	if (M->MissionResult != MR_Running) return;
	OfferInteractions(C);

	const UBOOL bPressed = appInteractionButtonOf(C);
	const UBOOL bWasPressed = ButtonHeld.ContainsItem(C);
	if (bPressed && !bWasPressed)
	{
		ButtonHeld.AddItem(C);
		UEInteractionManager* Offers = appInteractionManagerOf(C);
		AEInteractObject* I = Offers->GetSelectedInteraction();
		if (!I) I = Offers->GetInteraction(0);
		if (I)
		{
			TArray<FInteractionText> Lines;
			I->AddInteractItems(Lines, C);
			I->UserController = C;
			I->InitInteract(C, Lines.Num() ? Lines(0).Kind : 0);
			if (appCurrentInteractionOf(C) == I) PlayThroughUse(I, C);
			GLog->Logf(TEXT("The mission: player %s used %s"), C->GetName(), I->GetName());
		}
	}
	else if (!bPressed && bWasPressed)
		ButtonHeld.RemoveItem(C);

	CheckGoals(C, M);
	if (M->MissionResult != MR_Running || TimeLimit <= 0.f) return;
	M->MissionTimer -= DeltaSeconds;
	if (M->MissionTimer <= 0.f)
	{
		M->MissionTimer = 0.f;
		EndMission(C, M, MR_Failure);
	}
}

void AEMissionPattern::StartMission(AController* C, UEMissionManager* M)
{
	M->AddGoal(Goal(MISSION_GOAL_REACH_ZONE, GoalPoints));
	M->AddGoal(Goal(MISSION_GOAL_TAKE_ITEM, GoalPoints));
	M->MissionTimer = TimeLimit;
	GLog->Logf(TEXT("The mission starts for %s: %i goals, %.1f seconds"), C->GetName(), M->Goals.Num(), TimeLimit);
}

void AEMissionPattern::OfferInteractions(AController* C)
{
	UEInteractionManager* Offers = appInteractionManagerOf(C);
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AEInteractObject* I = Cast<AEInteractObject>(Level->Actors(i));
		if (!I || I->IsPendingDelete()) continue;
		const UBOOL bListed = Offers->Interactions.ContainsItem(I);
		UBOOL bOffer = 0;
		if (Overlaps(I, C->Pawn))
		{
			AController* Previous = I->UserController;
			I->UserController = C;
			bOffer = I->IsReachable();
			if (!bOffer && !bListed) I->UserController = Previous;
		}
		if (bOffer && !bListed) Offers->AddInteraction(I);
		else if (!bOffer && bListed) Offers->RemoveInteraction(I);
	}
}

void AEMissionPattern::PlayThroughUse(AEInteractObject* I, AController* C)
{
	if (C->Pawn) I->SetPawnPosition(C->Pawn);
	I->Interact(C);
	// The use may have ended itself (and the interaction gone with it).
	if (appCurrentInteractionOf(C) == I) I->StopInteract(C);
}

void AEMissionPattern::CheckGoals(AController* C, UEMissionManager* M)
{
	const FMissionGoal* Reach = M->FindGoal(MISSION_GOAL_REACH_ZONE);
	if (Reach && Reach->State != MGS_Completed && Level->Model && C->Pawn)
		if (Level->Model->PointRegion(LevelInfo, C->Pawn->Location).ZoneNumber == GoalZone)
		{
			M->SetGoalState(MISSION_GOAL_REACH_ZONE, MGS_Completed);
			GLog->Logf(TEXT("The mission: %s reached zone %i"), C->GetName(), GoalZone);
		}
	const FMissionGoal* Take = M->FindGoal(MISSION_GOAL_TAKE_ITEM);
	if (Take && Take->State != MGS_Completed && MissionItem && appHandItemOf(C->Pawn) == MissionItem)
	{
		M->SetGoalState(MISSION_GOAL_TAKE_ITEM, MGS_Completed);
		GLog->Logf(TEXT("The mission: %s took %s"), C->GetName(), MissionItem->GetName());
	}
	for (INT i = 0; i < M->Goals.Num(); ++i)
		if (M->Goals(i).State != MGS_Completed) return;
	EndMission(C, M, MR_Success);
}

void AEMissionPattern::EndMission(AController* C, UEMissionManager* M, BYTE Result)
{
	M->MissionResult = Result;
	INT GoalCount = 0, Completed = 0;
	const INT Score = M->ComputeMissionScore(GoalCount, Completed);
	GLog->Logf(TEXT("The mission ends in %s for %s: %i of %i goals completed, score %i"), Result == MR_Success ? TEXT("success") : TEXT("failure"),
		C->GetName(), Completed, GoalCount, Score);
	if (UGameEngine* Engine = Cast<UGameEngine>(Level->Engine)) Engine->ForwardToAllMenus(MenuEventMissionEnded, 0, 0);
}
