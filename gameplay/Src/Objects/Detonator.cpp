/*
 * Runs a button-matching device that can work in a pair. Tick alternates a lit and a dark phase
 * and draws a new target button as a lit phase begins; PressSelected compares that target with the
 * selected button. A correct press arms this detonator for a grace period, a correct press while
 * the partner is armed starts the countdown on both, and the same pair of presses during the
 * countdown completes both. A wrong press or an expired timer leads to Fail, which spreads to the
 * partner. The world detonator holds the timers and the state, and pushes glow, digits and
 * selection to a close-up copy.
 */
#include "gameplay/Objects/Detonator.h"

#include "../GameplayNatives.h"
#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Audio/Sound.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/BeamSensor.h"

IMPLEMENT_CLASS(AEDetonator)

namespace
{
	const UBOOL GDetonatorInstalled = appInstallStaticClassAccessor(TEXT("AEDetonator"), &AEDetonator::StaticClass);

	// A generator stuck on the locked button must not hang the game: after
	// this many draws the next free button is taken.
	constexpr INT MaxLitDraws = 16;

	// Keeps a digit inside the run of ten digit meshes, so an odd countdown value cannot index
	// past them.
	INT ClampDigit(INT D) { return D < 0 ? 0 : (D > 9 ? 9 : D); }

	// Handed to RaiseEvent by address as an untyped block, so the field order and sizes must match
	// what the event's receiver reads.
	struct FRumbleParms { FLOAT Duration; FLOAT Strength; INT Mode; };
}

void AEDetonator::StaticConstructor()
{
	// A row ties a name to the offset and kind of a C++ field. The offset carries no type, so the
	// kind has to match the field's real type.
	const FNativeMember Members[] = {
		{TEXT("OnTime"), CPP_PROPERTY_OFFSET(OnTime), NMK_Float},
		{TEXT("OffTime"), CPP_PROPERTY_OFFSET(OffTime), NMK_Float},
		{TEXT("Countdown"), CPP_PROPERTY_OFFSET(Countdown), NMK_Float},
		{TEXT("GraceTimer"), CPP_PROPERTY_OFFSET(GraceTimer), NMK_Float},
		{TEXT("GraceTime"), CPP_PROPERTY_OFFSET(GraceTime), NMK_Float},
		{TEXT("PhaseTimer"), CPP_PROPERTY_OFFSET(PhaseTimer), NMK_Float},
		{TEXT("Partner"), CPP_PROPERTY_OFFSET(Partner), NMK_Object, 1, AEDetonator::StaticClass()},
		{TEXT("Sensor"), CPP_PROPERTY_OFFSET(Sensor), NMK_Object, 1, AEIRSensor::StaticClass()},
		{TEXT("FailPatternName"), CPP_PROPERTY_OFFSET(FailPatternName), NMK_Name},
		{TEXT("FailPatternLabel"), CPP_PROPERTY_OFFSET(FailPatternLabel), NMK_Name},
		{TEXT("LitButton"), CPP_PROPERTY_OFFSET(LitButton), NMK_Int},
		{TEXT("SelectedButton"), CPP_PROPERTY_OFFSET(SelectedButton), NMK_Int},
		{TEXT("LockedButton"), CPP_PROPERTY_OFFSET(LockedButton), NMK_Int},
		{TEXT("LastShownUnits"), CPP_PROPERTY_OFFSET(LastShownUnits), NMK_Int},
		{TEXT("DetonatorFlags"), CPP_PROPERTY_OFFSET(DetonatorFlags), NMK_Int},
		{TEXT("Phase"), CPP_PROPERTY_OFFSET(Phase), NMK_Byte},
		{TEXT("HighlightMaterial"), CPP_PROPERTY_OFFSET(HighlightMaterial), NMK_Object, 1, UMaterial::StaticClass()},
		{TEXT("User"), CPP_PROPERTY_OFFSET(User), NMK_Object, 1, AController::StaticClass()},
		{TEXT("OkSound"), CPP_PROPERTY_OFFSET(OkSound), NMK_Object, 1, USound::StaticClass()},
		{TEXT("TickSound"), CPP_PROPERTY_OFFSET(TickSound), NMK_Object, 1, USound::StaticClass()},
		{TEXT("LastTickSound"), CPP_PROPERTY_OFFSET(LastTickSound), NMK_Object, 1, USound::StaticClass()},
		{TEXT("CopyFlags"), CPP_PROPERTY_OFFSET(CopyFlags), NMK_Int},
		{TEXT("CloseUpDetonator"), CPP_PROPERTY_OFFSET(CloseUpDetonator), NMK_Object, 1, AEDetonator::StaticClass()},
		{TEXT("WorldDetonator"), CPP_PROPERTY_OFFSET(WorldDetonator), NMK_Object, 1, AEDetonator::StaticClass()},
		{TEXT("DetonatorMeshes"), CPP_PROPERTY_OFFSET(DetonatorMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEDetonator::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bResult = AEGameplayObject::Tick(DeltaSeconds, TickType);
	// The base tick still runs for copies and finished devices, but their timers stand still from
	// here on.
	if (IsCopy() || IsFinished()) return bResult;
	PhaseTimer += DeltaSeconds;
	// The phase length is subtracted instead of zeroing the timer, which keeps the overshoot: with
	// OnTime 1.0 and the timer at 1.03, the dark phase starts at 0.03. At most one switch happens
	// per tick.
	if (Phase == DETPHASE_Lit && PhaseTimer >= OnTime)
	{
		Phase = DETPHASE_Dark;
		PhaseTimer -= OnTime;
	}
	else if (Phase == DETPHASE_Dark && PhaseTimer >= OffTime)
	{
		Phase = DETPHASE_Lit;
		PickLitButton();
		PhaseTimer -= OffTime;
	}
	// Comes after the phase switch so the glow is worked out from the corrected timer;
	// PickLitButton has pushed a glow taken before OffTime was subtracted.
	UpdateButtonGlow();
	// Grace and countdown can run in the same tick, because a press during the countdown also
	// calls SetReady. Fail returns at once so the countdown is not reduced on a finished device.
	if (IsReady())
	{
		GraceTimer -= DeltaSeconds;
		if (GraceTimer <= 0.f)
		{
			Fail();
			return bResult;
		}
	}
	if (IsCountdownRunning())
	{
		Countdown -= DeltaSeconds;
		if (Countdown <= 0.f)
		{
			Fail();
			return bResult;
		}
		UpdateCountdownDisplay();
	}
	return bResult;
}

// Fades in over the first fifth of OnTime and out over the last fifth. With OnTime 1.0 a timer of
// 0.1 gives 0.5, 0.5 gives 1 and 0.9 gives 0.5 again.
FLOAT AEDetonator::LitGlow() const
{
	if (Phase != DETPHASE_Lit) return 0.f;
	const FLOAT Ramp = 0.2f * OnTime;
	// A zero or negative OnTime would make the divisions below meaningless, so the button is then
	// simply fully lit.
	if (!(Ramp > 0.f)) return 1.f;
	if (PhaseTimer <= Ramp) return PhaseTimer / Ramp;
	// The clamp matters when the timer is already past OnTime, as it can be while Tick calls
	// PickLitButton before subtracting OffTime.
	if (PhaseTimer >= OnTime - Ramp) return appClamp(1.f - (PhaseTimer - (OnTime - Ramp)) / Ramp, 0.f, 1.f);
	return 1.f;
}

void AEDetonator::UpdateButtonGlow()
{
	if (!User) return;
	const FLOAT Glow = LitGlow();
	if (CloseUpDetonator)
	{
		for (INT i = 0; i < DETONATOR_ButtonCount; ++i) CloseUpDetonator->ButtonGlow[i] = i == LitButton ? Glow : 0.f;
	}
	// The rumble follows the glow in strength and is raised again on each tick while the lit
	// button is the selected one.
	if (SelectedButton == LitButton && Glow != 0.f)
	{
		FRumbleParms Parms{0.1f, Glow, 0};
		User->RaiseEvent(FName(TEXT("RumbleShake")), &Parms);
	}
}

// Draws a button other than LockedButton, where a negative LockedButton means that none is
// excluded.
void AEDetonator::PickLitButton()
{
	const INT Before = LitButton;
	INT Draws = 0;
	do
	{
		// The generator may answer 1 itself: that is still the last button.
		LitButton = Min(static_cast<INT>(appFrand() * DETONATOR_ButtonCount), DETONATOR_ButtonCount - 1);
		if (LitButton < 0) LitButton = 0;
	} while (LockedButton >= 0 && LitButton == LockedButton && ++Draws < MaxLitDraws);
	// Reached with a match only when the draws ran out. The remainder wraps the last button round
	// to 0.
	if (LockedButton >= 0 && LitButton == LockedButton) LitButton = (LockedButton + 1) % DETONATOR_ButtonCount;
	// A draw that lands on the same button again is no change for the user and raises nothing.
	if (User && LitButton != Before) RaiseAltComCancel(1);
	RefreshButtons();
}

void AEDetonator::SelectNext(UBOOL bForward)
{
	// Stepping back adds the count less one, so going back from button 0 lands on the last button
	// without a negative operand.
	SelectedButton = (SelectedButton + (bForward ? 1 : DETONATOR_ButtonCount - 1)) % DETONATOR_ButtonCount;
	// The C++ remainder keeps the sign of its operand, so a negative starting selection could
	// still come out negative.
	if (SelectedButton < 0) SelectedButton += DETONATOR_ButtonCount;
	RaiseAltComCancel(1);
	RefreshButtons();
}

void AEDetonator::PressSelected()
{
	if (IsFinished()) return;
	// Must precede the mismatch test: pressing the button that is already used up is ignored,
	// where the test below could count it as a failure.
	if (LockedButton >= 0 && LockedButton == SelectedButton) return;
	// Only the index is compared, not the phase, so a press in the dark phase is judged against
	// the button that was last lit.
	if (SelectedButton != LitButton)
	{
		Fail();
		return;
	}
	PlayOnUser(OkSound);
	RaiseAltComCancel(0);
	const UBOOL bPartnerReady = Partner && Partner != this && Partner->IsReady();
	if (IsCountdownRunning())
	{
		if (bPartnerReady)
		{
			Complete();
			Partner->Complete();
			return;
		}
		// A second correct press while still ready means the partner has not answered the first
		// one, and that fails the device.
		if (IsReady())
		{
			Fail();
			return;
		}
		SetReady();
	}
	else
	{
		if (bPartnerReady)
		{
			// StartCountdown clears the ready flag on both sides, so completing takes a fresh
			// correct press on each: the first sets ready, the second completes.
			StartCountdown();
			Partner->StartCountdown();
			if (Sensor && User) Sensor->eventTrigger(this, User->Pawn, FName(TEXT("Deactivate")));
			// This path does not pass through SetReady, so the lock is set by hand; the partner
			// keeps the lock from its own SetReady.
			LockedButton = SelectedButton;
		}
		else if (IsReady())
		{
			Fail();
			return;
		}
		else SetReady();
	}
	if (CloseUpDetonator && SelectedButton >= 0 && SelectedButton < DETONATOR_ButtonCount)
		CloseUpDetonator->ButtonMesh[SelectedButton] = DETMESH_FirstPressed + SelectedButton;
	// Has to follow the lock assignment, so that the new draw excludes the button just pressed.
	PickLitButton();
}

void AEDetonator::SetReady()
{
	DetonatorFlags |= DETF_Ready;
	GraceTimer = GraceTime;
	LockedButton = SelectedButton;
	// Restarts the current phase from its beginning without changing which phase it is.
	PhaseTimer = 0.f;
}

void AEDetonator::StartCountdown()
{
	DetonatorFlags = (DetonatorFlags & ~DETF_Ready) | DETF_CountdownRunning;
	PhaseTimer = 0.f;
	// Two digits show the seconds: a longer countdown is cut to what they can show.
	if (!(Countdown < 100.f)) Countdown = 99.999f;
	// No units digit equals -1, so the first display update plays a tick and stores its digit.
	LastShownUnits = -1;
	if (CloseUpDetonator) CloseUpDetonator->bFrameHidden = 1;
}

void AEDetonator::Complete()
{
	if (IsFinished()) return;
	DetonatorFlags &= ~(DETF_Ready | DETF_CountdownRunning);
	// Set before the calls to other objects, so a call back into Complete or Fail finds the device
	// finished.
	Phase = DETPHASE_Completed;
	PlayOnUser(TickSound);
	eventTrigger(this, User ? User->Pawn : nullptr);
	if (Sensor) Sensor->eventDestructed();
	EndInteraction();
	AddToPriorityList(DETONATOR_CompletedPriority);
}

void AEDetonator::Fail()
{
	if (IsFinished()) return;
	// Set before the partner is told: two partners that name each other would otherwise call Fail
	// back and forth without end.
	Phase = DETPHASE_Failed;
	// With nobody at the device, the pattern label is sent in the name of the Instigator.
	APawn* Who = User ? User->Pawn : Instigator;
	if (FailPatternName != NAME_None && FailPatternLabel != NAME_None && LevelInfo)
		LevelInfo->SendPatternLabel(FailPatternName, FailPatternLabel, Who);
	if (Sensor) Sensor->eventDestructed();
	if (Partner && Partner != this) Partner->Fail();
	EndInteraction();
}

void AEDetonator::EndInteraction()
{
	AEInteractObject* Interaction = Cast<AEInteractObject>(InteractionZone);
	if (!Interaction) return;
	// The interaction is stopped while it still exists, then both detonators drop their pointers,
	// and only then is the actor destroyed. A second call finds no zone and returns.
	if (User) Interaction->StopInteract(User);
	InteractionZone = nullptr;
	if (CloseUpDetonator) CloseUpDetonator->InteractionZone = nullptr;
	if (Level) Level->DestroyActor(Interaction);
}

void AEDetonator::eventDestructed()
{
	// Destroying an unfinished detonator counts as a failure, for its partner as well; a finished
	// one passes through Fail unchanged.
	Fail();
	AEGameplayObject::eventDestructed();
}

void AEDetonator::UpdateCountdownDisplay()
{
	if (!CloseUpDetonator) return;
	// A countdown of 12.5 gives tens 1, units 2 and hundredths 50, shown as 1, 2, separator, 5, 0.
	const INT Seconds = static_cast<INT>(Countdown);
	const INT Units = Seconds % 10, Tens = Seconds / 10;
	if (Units != LastShownUnits)
	{
		// Testing the tens as well keeps the last-tick sound for one second left, not for 11 or
		// 21.
		PlayOnUser(Tens == 0 && Units == 1 ? LastTickSound : TickSound);
		LastShownUnits = Units;
	}
	const INT Hundredths = static_cast<INT>((Countdown - static_cast<FLOAT>(Seconds)) * 100.f);
	INT* Digits = CloseUpDetonator->DigitMesh;
	Digits[0] = DETMESH_FirstDigit + ClampDigit(Tens);
	Digits[1] = DETMESH_FirstDigit + ClampDigit(Units);
	Digits[2] = DETMESH_Separator;
	Digits[3] = DETMESH_FirstDigit + ClampDigit(Hundredths / 10);
	Digits[4] = DETMESH_FirstDigit + ClampDigit(Hundredths % 10);
}

void AEDetonator::MakeCloseUp(AEDetonator* Copy)
{
	if (!Copy || Copy == this) return;
	Copy->CopyFlags |= 1;
	Copy->SetCollision(0);
	Copy->InteractionZone = InteractionZone;
	Copy->User = User;
	if (DetonatorMeshes.Num() > DETMESH_Body) Copy->SetStaticMesh(DetonatorMeshes(DETMESH_Body));
	CloseUpDetonator = Copy;
	Copy->WorldDetonator = this;
	// The two detonators blink in step once both are worked.
	if (Partner && Partner != this && Partner->User) PhaseTimer = Partner->PhaseTimer;
	// Worked out afresh because the close-up may be made in mid-countdown, after StartCountdown
	// ran with no copy to hide the frame on.
	Copy->bFrameHidden = IsCountdownRunning() || Phase == DETPHASE_Completed;
	RefreshButtons();
}

void AEDetonator::RefreshButtons()
{
	if (!CloseUpDetonator) return;
	const FLOAT Glow = User ? LitGlow() : 0.f;
	for (INT i = 0; i < DETONATOR_ButtonCount; ++i) CloseUpDetonator->ButtonGlow[i] = i == LitButton ? Glow : 0.f;
	CloseUpDetonator->SelectedButton = SelectedButton;
	CloseUpDetonator->LitButton = LitButton;
}

void AEDetonator::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	RelativeLocation = FVector(180.f, 22.8f, 0.f);
	RelativeRotation = FRotator(600, 28500, 2000);
}

void AEDetonator::RaiseAltComCancel(UBOOL bCancel)
{
	if (!User) return;
	// RaiseEvent takes the parameter by address, hence the local variable.
	UBOOL Parm = bCancel;
	User->RaiseEvent(FName(TEXT("AltComCancel")), &Parm);
}

void AEDetonator::PlayOnUser(USound* Sound)
{
	if (Sound && User && User->Pawn) appActorPlaySound(User->Pawn, Sound, 0);
}

static void intAEDetonatorexecFail(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEDetonator* D = GameplayNativeSelf<AEDetonator>(Self, Stack)) D->Fail();
}
IMPLEMENT_NATIVE_FUNCTION(intAEDetonatorexecFail, 2800)

UBOOL AEDetonator::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	// The body, digit and pressed-button meshes are picked by index while the device runs, so the
	// whole array is gathered rather than the meshes on show now.
	for (UStaticMesh* Mesh : DetonatorMeshes) appGatherResource(Mesh, List);
	return 1;
}
