/*
 * Turns crane input into visible movement of two parts, a stick and a button. Attach records the
 * user and places both parts from their descriptions; an empty slot makes TiltStick and
 * PressButton return without doing anything. Each of those calls reads the part's present relative
 * rotation, moves it by one time step through Deflect and writes it back, so the angle lives in
 * the part itself and not in a field here.
 */
#include "gameplay/Objects/CraneControllerStick.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Objects/CraneController.h"

IMPLEMENT_CLASS(AECraneControllerStick)

namespace
{
	const UBOOL GCraneStickInstalled = appInstallStaticClassAccessor(TEXT("AECraneControllerStick"), &AECraneControllerStick::StaticClass);

	// How far the stick and the button lean, and how fast they go there and back.
	constexpr FLOAT MaxDeflection = 5000.f;
	constexpr FLOAT StickRate = 4000.f;
	constexpr FLOAT ButtonRate = 2500.f;
	// A stick held less than this far counts as let go.
	constexpr FLOAT StickDeadZone = 0.2f;

	// Steps Angle by Rate toward Direction's side (1, −1), or back to rest (0) without passing it.
	INT Deflect(INT Angle, INT Direction, FLOAT Rate, FLOAT DeltaSeconds)
	{
		// At a rate of 4000 a frame of 0.05 s gives a step of 200, and a return to rest from 150
		// then stops at 0 instead of reaching −50. Negative time counts as zero.
		const FLOAT Step = Rate * Max(DeltaSeconds, 0.f);
		FLOAT A = static_cast<FLOAT>(Angle);
		if (Direction > 0) A += Step;
		else if (Direction < 0) A -= Step;
		else if (A > 0.f) A = Max(A - Step, 0.f);
		else A = Min(A + Step, 0.f);
		// Clamped before it is made whole: a long frame must not overflow the angle.
		return static_cast<INT>(appClamp(A, -MaxDeflection, MaxDeflection));
	}
}

void AECraneControllerStick::StaticConstructor()
{
	UStruct* Part = appDevicePartStruct(GetClass());
	const FNativeMember Members[] = {
		{TEXT("ScriptWord"), CPP_PROPERTY_OFFSET(ScriptWord), NMK_Int},
		{TEXT("StickUser"), CPP_PROPERTY_OFFSET(StickUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("StickPartDesc"), CPP_PROPERTY_OFFSET(StickPartDesc), NMK_Struct, 1, nullptr, Part},
		{TEXT("ButtonPartDesc"), CPP_PROPERTY_OFFSET(ButtonPartDesc), NMK_Struct, 1, nullptr, Part},
		{TEXT("StickPart"), CPP_PROPERTY_OFFSET(StickPart), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("ButtonPart"), CPP_PROPERTY_OFFSET(ButtonPart), NMK_Object, 1, AEGameplayObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT AECraneControllerStick::StepDeflection(INT Angle, FLOAT Input, FLOAT DeltaSeconds)
{
	// Both comparisons are strict, so an input of exactly 0.2 or −0.2 still sends the stick back
	// to rest.
	return Deflect(Angle, Input > StickDeadZone ? 1 : (Input < -StickDeadZone ? -1 : 0), StickRate, DeltaSeconds);
}

void AECraneControllerStick::Attach(AECraneController* Crane, AController* User)
{
	(void)Crane;
	// Must come before the two PlacePart calls, which hand StickUser on to appPlaceShownPart.
	StickUser = User;
	PlacePart(StickPart, StickPartDesc);
	PlacePart(ButtonPart, ButtonPartDesc);
}

void AECraneControllerStick::PlacePart(AEGameplayObject*& Slot, const FDevicePart& Desc)
{
	appPlaceShownPart(this, Slot, Desc.Mesh, Desc.RelativeLocation, Desc.RelativeRotation, StickUser);
}

void AECraneControllerStick::TiltStick(FLOAT RailAxis, FLOAT TrolleyAxis, FLOAT DeltaSeconds)
{
	if (!StickPart) return;
	FRotator R = StickPart->RelativeRotation;
	R.Pitch = StepDeflection(R.Pitch, RailAxis, DeltaSeconds);
	R.Yaw = StepDeflection(R.Yaw, -TrolleyAxis, DeltaSeconds);
	StickPart->SetRelativeRotation(R);
}

void AECraneControllerStick::PressButton(BYTE Raise, BYTE Lower, FLOAT DeltaSeconds)
{
	if (!ButtonPart) return;
	FRotator R = ButtonPart->RelativeRotation;
	// Raise and Lower held together cancel out: as with neither held, the result is 0 and the
	// button returns to rest.
	const INT Direction = Raise && !Lower ? 1 : (Lower && !Raise ? -1 : 0);
	R.Pitch = Deflect(R.Pitch, Direction, ButtonRate, DeltaSeconds);
	ButtonPart->SetRelativeRotation(R);
}

void AECraneControllerStick::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	// Without a co-op session, or when a network session exists, both outputs keep what the caller
	// put in them.
	if (!GTheEngine || !GTheEngine->CoopSession || GTheEngine->NetworkSession) return;
	RelativeLocation = FVector(900.f, -102.f, 50.f);
	RelativeRotation = FRotator(-5000, 30500, 0);
}

UBOOL AECraneControllerStick::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	// The meshes come from the descriptions, so they are listed even before Attach has placed the
	// parts.
	appGatherResource(StickPartDesc.Mesh, List);
	appGatherResource(ButtonPartDesc.Mesh, List);
	return 1;
}
