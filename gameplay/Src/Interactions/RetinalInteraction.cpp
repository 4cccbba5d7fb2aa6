#include "gameplay/Interactions/RetinalInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Objects/RetinalScanner.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AERetinalScannerInteraction)

namespace
{
	const UBOOL GRetinalInstalled =
		appInstallStaticClassAccessor(TEXT("AERetinalScannerInteraction"), &AERetinalScannerInteraction::StaticClass);

	const FName& GrabState()
	{
		static const FName Name(TEXT("s_Grab"));
		return Name;
	}

	// Beyond the pawn's radius the scanner keeps this much room, more with an NPC held before it.
	constexpr FLOAT ScanStandOff = 15.f;
	constexpr FLOAT GrabRadiusScale = 1.7f;
}

void AERetinalScannerInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("RetinalScanner"), CPP_PROPERTY_OFFSET(RetinalScanner), NMK_Object, 1, AERetinalScanner::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AERetinalScanner* AERetinalScannerInteraction::BoundScanner()
{
	if (!RetinalScanner) RetinalScanner = Cast<AERetinalScanner>(Owner);
	return RetinalScanner;
}

void AERetinalScannerInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	BoundScanner();
}

UBOOL AERetinalScannerInteraction::IsReachable()
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!Scanner || !UserController) return 0;
	if (LevelInfo && LevelInfo->IsCoopMap())
		if (AController* Partner = appOtherPlayer(UserController))
			if (AERetinalScannerInteraction* Theirs = Cast<AERetinalScannerInteraction>(appCurrentInteractionOf(Partner)))
				if (Theirs != this && Theirs->BoundScanner() == Scanner) return 0;
	if (!UserController->IsInState(GrabState()) && !Scanner->HackLevel) return 0;
	return AEInteractObject::IsReachable();
}

void AERetinalScannerInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AERetinalScanner* Scanner = BoundScanner();
	if (UserController && UserController->IsInState(GrabState()))
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScan"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
	else if (Scanner && Scanner->HackLevel)
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("RetScanHack"), TEXT("HUD")), RETINAL_HackKind);
}

void AERetinalScannerInteraction::InitInteract(AController* User, BYTE Kind)
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!User || !Scanner) return;
	if (Kind == RETINAL_HackKind)
		if (APlayerController* Player = Cast<APlayerController>(User))
		{
			if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->StartHacking(Player, Scanner, 0);
			return;
		}
	AEInteractObject::InitInteract(User, Kind);
	eventActorGotoState(Scanner, FName(TEXT("s_Use")), NAME_None);
	appSetCurrentInteraction(User, this);
	if (User->IsInState(GrabState()))
		eventActorGotoState(User, GrabState(), FName(TEXT("RetinalScan")));
	else
		eventActorGotoState(User, FName(TEXT("s_RetinalScanner")), NAME_None);
}

void AERetinalScannerInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	AERetinalScanner* Scanner = BoundScanner();
	if (!User || !Scanner) return;
	APawn* Pawn = User->Pawn;
	if (!User->IsA(APlayerController::StaticClass()) && User->IsInState(FName(TEXT("s_Grabbed")))) Scanner->eventTrigger(this, Pawn);
	struct { APawn* Pawn; } P{Pawn};
	Scanner->RaiseEvent(FName(TEXT("ValidateUser")), &P);
}

void AERetinalScannerInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (!User) return;
	appSetCurrentInteraction(User, nullptr);
	const FStateFrame* Frame = User->GetStateFrame();
	const FName Current = Frame && Frame->StateNode ? Frame->StateNode->GetFName() : NAME_None;
	eventActorGotoState(User, Current, FName(TEXT("RetinalEnd")));
}

void AERetinalScannerInteraction::SetPawnPosition(APawn* UserPawn)
{
	AERetinalScanner* Scanner = BoundScanner();
	if (!UserPawn || !Scanner) return;
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * Scanner->Rotation);
	const UBOOL bGrabbing = UserPawn->Controller && UserPawn->Controller->IsInState(GrabState());
	const FLOAT E = UserPawn->CollisionRadius * (bGrabbing ? GrabRadiusScale : 1.f);
	FVector Target = Scanner->Location + X * (ScanStandOff + E);
	if (AEWeapon::IsNpcPawn(UserPawn)) Target.Z = UserPawn->Location.Z;
	appPlaceInteractionUser(this, UserPawn, Target, (-X).Rotation());
}
