// The throw-ready pose the player's character takes while it holds a thing it
// may throw: one looping pose per size of the thing, on the right arm only.
#include "game/Pawns/EPlayerController.h"

#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Level/ActorFlags.h"
#include "game/Pawns/EPawn.h"

namespace
{
	constexpr INT ThrowPoseChannel = 15;
	constexpr FLOAT ThrowPoseFadeSeconds = 0.2f;

	// The size class an item's script-side class declares ("SizeClass": 1 tiny
	// .. 5 wide); 0 for a thing without one, which its collision radius sizes.
	BYTE SizeClassOf(AActor* Thing)
	{
		UProperty* P = Thing->GetClass()->FindProperty(TEXT("SizeClass"));
		if (!P || !P->IsA(UByteProperty::StaticClass()) || P->Offset >= Thing->GetClass()->GetInstanceSize()) return 0;
		return reinterpret_cast<const BYTE*>(Thing)[P->Offset];
	}

	const TCHAR* ThrowPoseName(AActor* Thing)
	{
		switch (SizeClassOf(Thing))
		{
		case 1: return TEXT("ThroStNmTi0");
		case 2: return TEXT("ThroStNmSm0");
		case 3: return TEXT("ThroStNmMd0");
		case 4: return TEXT("ThroStNmLg0");
		// A wide thing is held as a small one.
		case 5: return TEXT("ThroStNmSm0");
		default: break;
		}
		const INT R = static_cast<INT>(Thing->CollisionRadius);
		return R <= 2 ? TEXT("ThroStNmTi0") : R <= 4 ? TEXT("ThroStNmSm0") : R <= 6 ? TEXT("ThroStNmMd0") : TEXT("ThroStNmLg0");
	}

	const TCHAR* PickUpTagName(AActor* Thing)
	{
		switch (SizeClassOf(Thing))
		{
		case 1: return TEXT("tagPickUpTiny");
		case 2: return TEXT("tagPickUpSmall");
		case 3: return TEXT("tagPickUpMedium");
		case 4: return TEXT("tagPickUpLarge");
		case 5: return TEXT("tagPickUpWide");
		default: break;
		}
		// The hands' tags cut tiny below 3 where the pose keeps up to 2.
		const INT R = static_cast<INT>(Thing->CollisionRadius);
		return R < 3 ? TEXT("tagPickUpTiny") : R <= 4 ? TEXT("tagPickUpSmall") : R <= 6 ? TEXT("tagPickUpMedium") : TEXT("tagPickUpLarge");
	}

	UBOOL ThrowPoseLockStep()
	{
		FGameFlowEngine* Engine = GEngineGameFlow ? GEngineGameFlow->GetEngine() : nullptr;
		return Engine && Engine->IsLockStepSessionRunning();
	}
}

FName AEPlayerController::ThrowPoseFor(AActor* Thing)
{
	return Thing ? FName(ThrowPoseName(Thing)) : FName(NAME_None);
}

FName AEPlayerController::PickUpTagFor(AActor* Thing)
{
	return Thing ? FName(PickUpTagName(Thing)) : FName(NAME_None);
}

void AEPlayerController::UpdateThrowPose()
{
	// Lock-step peers would pose the arm apart from each other: the pose stays as it is.
	if (ThrowPoseLockStep()) return;
	AEPawn* Body = PlayerPawn ? PlayerPawn : Cast<AEPawn>(Pawn);
	if (!Body) return;
	AActor* Thing = Body->HandItem;
	// Guns are aimed, not thrown.
	const UBOOL bGun = Thing && (Thing == MainGun || Thing == SecondaryWeapon || Thing == NoThrowPoseItem);
	if (!Thing || bGun || Thing->HasFlag3(AF3_Hidden) || Thing->IsPendingDestroy())
	{
		Body->AnimBlendToAlpha(ThrowPoseChannel, 0.f, ThrowPoseFadeSeconds);
		return;
	}
	Body->PlayAnim(ThrowPoseChannel, ThrowPoseFor(Thing), 1.f, 0.f, 1);
	if (USkeletalMeshInstance* Instance = Body->GetSkelInstance())
		Instance->SetBlendParams(ThrowPoseChannel, 1.f, 0.f, 0.f, FName(TEXT("B R Hand")));
}
