/*
 * Passes a switch's state on to a list of actors, and builds a motion sensor on top of that. A
 * switch turns its power and SwitchState into an event name and triggers each listed actor with
 * it. The sensor sends from Tick instead: it looks through its touching actors, takes the first
 * that passes Detects, and raises MF_Sending around the send, without which its SendSwitchEvent
 * stays silent.
 */
#include "gameplay/Objects/Switches.h"

#include "../GameplayNatives.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

#include <cmath>

IMPLEMENT_CLASS(AESwitchObject)
IMPLEMENT_CLASS(AEMotionSensor)

namespace
{
	const UBOOL GSwitchesInstalled = appInstallStaticClassAccessor(TEXT("AESwitchObject"), &AESwitchObject::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEMotionSensor"), &AEMotionSensor::StaticClass);

	// The preset of motion type 1: a half-turn cone, a short reach, any motion at all.
	constexpr INT PresetFieldOfView = 180;
	constexpr FLOAT PresetRadius = 175.f;
	constexpr FLOAT PresetMinSpeed = 0.1f;
}

#define SWITCH_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AESwitchObject::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SWITCH_MEMBER(TriggeredObjects), NMK_ObjectArray, 1, AActor::StaticClass()},
		{SWITCH_MEMBER(SwitchState), NMK_Byte},
		{SWITCH_MEMBER(EventInstigator), NMK_Object, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AESwitchObject::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// Empty entries go first, because the loop below uses each one without a test.
	TriggeredObjects.RemoveItem(nullptr);
	for (INT i = 0; i < TriggeredObjects.Num(); ++i) TriggeredObjects(i)->SetOwner(this);
}

// Power outranks the state: without it even a destroyed switch reports SwitchOff. An unlisted
// state gives NAME_None.
FName AESwitchObject::SwitchEventName()
{
	if (!IsPowered()) return FName(TEXT("SwitchOff"));
	switch (SwitchState)
	{
	case SWITCH_On: return FName(TEXT("SwitchOn"));
	case SWITCH_Off:
	case SWITCH_OffToo: return FName(TEXT("SwitchOff"));
	case SWITCH_Destroyed: return FName(TEXT("SwitchDestructed"));
	default: return NAME_None;
	}
}

void AESwitchObject::SendSwitchEvent()
{
	// The name is fixed before the loop, so all actors hear the same event even if a reaction
	// changes this switch.
	const FName Name = SwitchEventName();
	// A triggered actor's reaction may edit the list: each step reads its bounds again.
	for (INT i = 0; i < TriggeredObjects.Num(); ++i)
		if (AActor* A = TriggeredObjects(i)) A->eventTrigger(this, Cast<APawn>(EventInstigator), Name);
}

void AESwitchObject::SendMalfunctionEvents()
{
	const FName Event(IsEnabled() ? TEXT("SendInMalfunction") : TEXT("ReturnFromMalfunctionning"));
	for (INT i = 0; i < TriggeredObjects.Num(); ++i)
		if (AEGameplayObject* O = Cast<AEGameplayObject>(TriggeredObjects(i))) O->RaiseEvent(Event);
}

void AESwitchObject::SetDisabled(UBOOL bDisable)
{
	// The base class goes first, because the events choose their name from IsEnabled() and must
	// see the new setting.
	AEGameplayObject::SetDisabled(bDisable);
	SendMalfunctionEvents();
}

void AESwitchObject::eventSetPower(UBOOL bOn, INT Param)
{
	// Power is changed before sending, since SwitchEventName reads it: switching it off sends
	// SwitchOff whatever the switch was set to.
	AEGameplayObject::eventSetPower(bOn, Param);
	SendSwitchEvent();
}

void AEMotionSensor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SWITCH_MEMBER(FieldOfView), NMK_Int},
		{SWITCH_MEMBER(DetectRadius), NMK_Float},
		{SWITCH_MEMBER(MinSpeed), NMK_Float},
		{SWITCH_MEMBER(MotionType), NMK_Byte},
		{SWITCH_MEMBER(DetectFilter), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Motion type 1 overwrites the three settings, while other types keep their own. The collision
// size follows the detection radius, because Tick considers touching actors alone.
void AEMotionSensor::ApplyMotionType()
{
	if (MotionType == 1)
	{
		FieldOfView = PresetFieldOfView;
		DetectRadius = PresetRadius;
		MinSpeed = PresetMinSpeed;
	}
	SetCollisionSize(DetectRadius, DetectRadius);
}

void AEMotionSensor::PostBeginPlay()
{
	AESwitchObject::PostBeginPlay();
	// Stored once so that Detects can compare a dot product without an angle. A field of 180 gives
	// the cosine of 90 degrees, about 0, which is everything in front; 90 gives about 0.71.
	// FieldOfView must have its final value by now.
	CosHalfFov = std::cos(appDegToRad(static_cast<FLOAT>(FieldOfView) * 0.5f));
}

void AEMotionSensor::SendSwitchEvent()
{
	if (MotionFlags & MF_Sending) AESwitchObject::SendSwitchEvent();
}

// The cheap tests come first and the line through the level last. An actor must pass the filter,
// move at MinSpeed or faster, lie inside the cone and have no level geometry in between.
UBOOL AEMotionSensor::Detects(AActor* A)
{
	if (!A || A->HasFlag3(AF3_Hidden)) return 0;
	switch (DetectFilter)
	{
	case MOTION_AnyButControlled:
		// Keeps the sensor from being set off by the things it moves itself, such as a door in its
		// own list.
		if (TriggeredObjects.FindItemIndex(A) != INDEX_NONE) return 0;
		break;
	case MOTION_NpcsOnly:
		if (!A->HasFlag2(AF2_IsAIPawn)) return 0;
		break;
	case MOTION_PlayersOnly:
		if (!A->HasFlag2(AF2_IsPlayerPawn)) return 0;
		break;
	default:
		break;
	}
	if (A->Velocity.Size() < MinSpeed) return 0;
	FVector To = A->Location - Location;
	// An actor exactly at the sensor has no direction to compare and is not detected.
	if (!To.Normalize()) return 0;
	if ((To | Rotation.Vector()) < CosHalfFov) return 0;
	// With no level or model there is nothing to block the view, so the actor counts as detected.
	return !Level || !Level->Model || Level->Model->FastLineCheck(A->Location, Location);
}

UBOOL AEMotionSensor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AESwitchObject::Tick(DeltaSeconds, TickType)) return 0;
	// A sensor that is not on still ticks normally but detects nothing.
	if (SwitchState != SWITCH_On) return 1;
	for (INT i = 0; i < Touching.Num(); ++i)
	{
		AActor* A = Touching(i);
		if (!Detects(A)) continue;
		NotifyObjectEvent(DetectedEvent, nullptr);
		MotionFlags |= MF_Sending;
		// Set before the send, which passes it on as the instigator. An object that is not a pawn
		// leaves it null, so an earlier pawn is not blamed.
		EventInstigator = A->HasFlag2(AF2_IsPawn) ? A : nullptr;
		SendSwitchEvent();
		MotionFlags &= ~MF_Sending;
		RaiseEvent(FName(TEXT("Detection")));
		APawn* P = Cast<APawn>(A);
		if (P)
			if (AEAIZone* Zone = Cast<AEAIZone>(InteractionZone)) Zone->Activate(0, 0, Location, 0, P);
		// One detection per tick is enough, and leaving here also avoids walking Touching after
		// the events may have changed it.
		break;
	}
	return 1;
}

static void intAESwitchObjectexecSendSwitchEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AESwitchObject* S = GameplayNativeSelf<AESwitchObject>(Self, Stack)) S->SendSwitchEvent();
}
IMPLEMENT_NATIVE_FUNCTION(intAESwitchObjectexecSendSwitchEvent, 1045)

static void intAESwitchObjectexecSendMalfunctionEvents(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AESwitchObject* S = GameplayNativeSelf<AESwitchObject>(Self, Stack)) S->SendMalfunctionEvents();
}
IMPLEMENT_NATIVE_FUNCTION(intAESwitchObjectexecSendMalfunctionEvents, 1046)
