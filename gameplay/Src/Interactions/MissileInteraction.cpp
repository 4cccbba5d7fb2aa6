/*
 * Lets a player work one head panel of a cruise missile from one of its sides. InitInteract
 * fetches the player's panel, ties it to the missile and passes it to the base class as PopObject;
 * InteractInput then turns presses into a new choice or a confirmation that also weighs the other
 * head. The panel's HeadUser tells whether the use is still running, and StopInteract clears it
 * after taking the panel off the missile.
 */
#include "gameplay/Interactions/MissileInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CoopDeviceConfirm.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CruiseMissileHead.h"

IMPLEMENT_CLASS(AEMissileInteraction)

namespace
{
	const UBOOL GMissileInteractionInstalled = appInstallStaticClassAccessor(TEXT("AEMissileInteraction"), &AEMissileInteraction::StaticClass);

	// The head panel's slot among the player's interaction GUIs.
	constexpr INT MISSILE_HEAD_GUI_TYPE = 7;
	// How far before its side the user stands, in his collision radii.
	constexpr FLOAT MISSILE_STAND_OFF = 1.3f;
	// The side is offered to a pawn no further round from its front than this.
	constexpr FLOAT MISSILE_FACING = 0.7f;
	// The mirrored side's head turns to face its user.
	constexpr INT MISSILE_MIRRORED_YAW = 3000;

	void MissileUseCancel(AController* C, INT bCancel)
	{
		// The address of the int serves as the whole parameter block, so the event must take a
		// single int-sized parameter.
		if (C) C->RaiseEvent(FName(TEXT("AltComCancel")), &bCancel);
	}
	UBOOL MissileUseActionIs(const FString& Action, const TCHAR* A, const TCHAR* B) { return Action == FString(A) || Action == FString(B); }
	FVector MissileAxis(const FRotator& R, const FVector& Axis) { return Axis.TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }
}

void AEMissileInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Missile"), CPP_PROPERTY_OFFSET(Missile), NMK_Object, 1, AECruiseMissile::StaticClass()},
		{TEXT("MissileHead"), CPP_PROPERTY_OFFSET(MissileHead), NMK_Object, 1, AECruiseMissileHead::StaticClass()},
		{TEXT("MissileFlags"), CPP_PROPERTY_OFFSET(MissileFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEMissileInteraction::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Pawn) return 0;
	FVector ToPawn = Pawn->Location - Location;
	// Height is dropped so that only the bearing counts. A pawn exactly above or below then has no
	// direction left and is refused by the next test.
	ToPawn.Z = 0.f;
	if (ToPawn.SizeSquared() <= 0.f) return 0;
	// The dot product of two unit vectors is the cosine of the angle between them, so 0.7 admits
	// about 45 degrees to either side of the axis.
	return (ToPawn.SafeNormal() | MissileAxis(Rotation, FVector(1.f, 0.f, 0.f))) >= MISSILE_FACING;
}

void AEMissileInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Missile"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AEMissileInteraction::InitInteract(AController* User, BYTE Kind)
{
	// Cleared first, so that a user who gets no panel doesn't inherit the one from an earlier use.
	MissileHead = nullptr;
	if (AEPlayerController* Player = Cast<AEPlayerController>(User))
		MissileHead = Cast<AECruiseMissileHead>(Player->GetInteractionGUI(MISSILE_HEAD_GUI_TYPE, AECruiseMissileHead::StaticClass()));
	if (MissileHead)
	{
		// The panel is set up and stored as PopObject before the base class starts the use, so it
		// is in place by then.
		MissileHead->InitHead(Missile, this, User);
		PopObject = MissileHead;
	}
	MissileUseCancel(User, 0);
	AEPopObjectInteraction::InitInteract(User, Kind);
	// Done after the base call, so it works on the offsets that hold at that point. A Y of 10
	// becomes -10 and the pitch changes sign, while the yaw is replaced by the fixed value.
	if (MissileHead && (MissileFlags & MIF_MirroredSide))
	{
		const FVector L = MissileHead->RelativeLocation;
		const FRotator R = MissileHead->RelativeRotation;
		MissileHead->SetRelativeLocation(FVector(L.X, -L.Y, L.Z));
		MissileHead->SetRelativeRotation(FRotator(-R.Pitch, MISSILE_MIRRORED_YAW, R.Roll));
	}
	eventActorGotoState(User, FName(TEXT("s_InteractWithObject")), NAME_None);
}

void AEMissileInteraction::StopInteract(AController* User)
{
	AEPopObjectInteraction::StopInteract(User);
	AECruiseMissileHead* Head = MissileHead;
	if (!Head) return;
	if (AECruiseMissile* M = Missile)
	{
		// Only a slot that holds this very panel is emptied, so the other player's head stays
		// attached.
		if (M->Head1 == Head) M->Head1 = nullptr;
		if (M->Head2 == Head) M->Head2 = nullptr;
		// The cancel goes to the panel's own user, so it must be sent before HeadUser is cleared
		// below. A finished missile sends none.
		if (!M->IsDone()) MissileUseCancel(Head->HeadUser, 1);
	}
	// From here on InteractInput ignores presses for this panel, even though MissileHead still
	// points to it.
	Head->HeadUser = nullptr;
}

void AEMissileInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn) return;
	const FVector Y = MissileAxis(Rotation, FVector(0.f, 1.f, 0.f));
	// For a collision radius of 20 the pawn stands 26 units out along Y and looks back at the
	// side.
	appPlaceInteractionUser(this, UserPawn, Location + Y * (MISSILE_STAND_OFF * UserPawn->CollisionRadius), (-Y).Rotation());
}

INT AEMissileInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	// The base class sees each input first, and its result is returned whatever the panel does
	// with the press.
	const INT Result = AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
	// The use may have ended above: the head is read only while it is this player's.
	AECruiseMissileHead* Head = MissileHead;
	AECruiseMissile* M = Missile;
	if (InputEvent != PIN_Press || !Head || !Head->HeadUser || !M) return Result;
	if (MissileUseActionIs(Action, TEXT("AnalogUp"), TEXT("MoveForward"))) Head->Select(0);
	else if (MissileUseActionIs(Action, TEXT("AnalogDown"), TEXT("MoveBackward"))) Head->Select(1);
	else if (Action == FString(TEXT("Interaction")))
	{
		// If this panel isn't Head1, Head1 is taken as the other one. It may be null, which the
		// tests below allow for.
		AECruiseMissileHead* Other = M->Head1 == Head ? M->Head2 : M->Head1;
		// A head is valid when the choice shown on it equals the one the missile holds for that
		// head.
		const UBOOL bValid = Head->CurrentChoice == M->GetHeadChoice(Head);
		const UBOOL bOtherValid = Other && Other != Head && Other->CurrentChoice == M->GetHeadChoice(Other);
		// The first callback confirms this head alone, the second both heads. They copy plain
		// pointers, so they must not run after the missile or a panel is gone.
		appConfirmCoopDevice(Head->HeadUser, bValid, bOtherValid, [M, Head] { M->ConfirmHead(Head); },
			[M, Head, Other]
			{
				M->ConfirmHead(Head);
				if (Other && Other != Head) M->ConfirmHead(Other);
			});
	}
	return Result;
}
