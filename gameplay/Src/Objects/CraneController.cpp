/*
 * Drives a crane made of a bridge (Rail), a trolley (LilRail), a claw and a cable, each hung from
 * the part before it, with the cable on the trolley. SetupObject builds that chain and brings
 * trolley and claw within their limits; PostBeginPlay records the bridge's centre and spawns a
 * cable if none is set. Tick then either steers towards CraneTarget by itself or follows the
 * inputs of the controller using the desk. Both modes report each part's motion through the Play
 * calls and stretch the cable to follow the claw.
 */
#include "gameplay/Objects/CraneController.h"

#include "core/Math/Coords.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/CraneControllerStick.h"

IMPLEMENT_CLASS(AECraneController)

namespace
{
	const UBOOL GCraneControllerInstalled = appInstallStaticClassAccessor(TEXT("AECraneController"), &AECraneController::StaticClass);

	// Where the claw holds what hangs from it, and where the cable leaves the trolley.
	const FVector ClawAttachmentOffset(30.f, 0.f, -128.f);
	const FVector CableOffset(-0.706f, 0.f, -50.75f);
	// The cable reaches this far past the claw's depth.
	constexpr FLOAT CableExtra = 40.f;
	// The automatic mode stops lowering once the target is this close below the claw.
	constexpr FLOAT AutoClawReach = -125.f;
	// An axis is reached within this: float error must not keep the crane edging for ever.
	constexpr FLOAT AutoAxisTolerance = 0.01f;

	// Inputs are script members of the controller, found by name. One that is missing reads as
	// zero, just like a control that is not touched.
	FLOAT ReadAxis(AController* C, const TCHAR* Name)
	{
		const FLOAT* Slot = appScriptMemberSlot<FLOAT>(C, Name, UFloatProperty::StaticClass());
		return Slot ? *Slot : 0.f;
	}
	BYTE ReadByte(AController* C, const TCHAR* Name)
	{
		const BYTE* Slot = appScriptMemberSlot<BYTE>(C, Name, UByteProperty::StaticClass());
		return Slot ? *Slot : 0;
	}

	// A step toward Remaining at Speed that never passes it.
	FLOAT StepToward(FLOAT Remaining, FLOAT Speed, FLOAT DeltaSeconds)
	{
		// With 3 units remaining, speed 100 and a tick of 0.05 seconds, the raw step of 5 is cut
		// to 3; with -10 remaining the step is -5. The limits swap with the sign because the lower
		// one has to come first.
		const FLOAT Step = (Remaining > 0.f ? 1.f : -1.f) * Speed * DeltaSeconds;
		return Remaining > 0.f ? appClamp(Step, 0.f, Remaining) : appClamp(Step, Remaining, 0.f);
	}

	void Reattach(AActor* Part, AActor* Base)
	{
		Part->SetBase(nullptr);
		Part->SetBase(Base, FVector(0.f, 0.f, 1.f));
	}

	AEInteractObject* DeskInteraction(AEGameplayObject* Desk) { return Cast<AEInteractObject>(Desk->InteractionZone); }
}

void AECraneController::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Rail"), CPP_PROPERTY_OFFSET(Rail), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("LilRail"), CPP_PROPERTY_OFFSET(LilRail), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("Claw"), CPP_PROPERTY_OFFSET(Claw), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("Cable"), CPP_PROPERTY_OFFSET(Cable), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("ClawAttachment"), CPP_PROPERTY_OFFSET(ClawAttachment), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("CraneTarget"), CPP_PROPERTY_OFFSET(CraneTarget), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("RailRange"), CPP_PROPERTY_OFFSET(RailRange), NMK_Float},
		{TEXT("LilRailRange"), CPP_PROPERTY_OFFSET(LilRailRange), NMK_Float},
		{TEXT("ClawTop"), CPP_PROPERTY_OFFSET(ClawTop), NMK_Float},
		{TEXT("ClawBottom"), CPP_PROPERTY_OFFSET(ClawBottom), NMK_Float},
		{TEXT("RailSpeed"), CPP_PROPERTY_OFFSET(RailSpeed), NMK_Float},
		{TEXT("LilRailSpeed"), CPP_PROPERTY_OFFSET(LilRailSpeed), NMK_Float},
		{TEXT("ClawSpeed"), CPP_PROPERTY_OFFSET(ClawSpeed), NMK_Float},
		{TEXT("User"), CPP_PROPERTY_OFFSET(User), NMK_Object, 1, AController::StaticClass()},
		{TEXT("Stick"), CPP_PROPERTY_OFFSET(Stick), NMK_Object, 1, AECraneControllerStick::StaticClass()},
		{TEXT("InUse"), CPP_PROPERTY_OFFSET(InUse), NMK_Byte},
		{TEXT("RailCentre"), CPP_PROPERTY_OFFSET(RailCentre), NMK_Vector},
		{TEXT("CraneFlags"), CPP_PROPERTY_OFFSET(CraneFlags), NMK_Int},
		{TEXT("CableMesh"), CPP_PROPERTY_OFFSET(CableMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("InputFlags"), CPP_PROPERTY_OFFSET(InputFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

FCraneInputs AECraneController::ReadInputs(AController* C)
{
	FCraneInputs In;
	In.RailAxis = ReadAxis(C, TEXT("aBaseY"));
	In.TrolleyAxis = ReadAxis(C, TEXT("aStrafe"));
	In.Raise = ReadByte(C, TEXT("bRaiseClaw"));
	In.Lower = ReadByte(C, TEXT("bLowerClaw"));
	In.AltRaise = ReadByte(C, TEXT("AltRaiseClaw"));
	In.AltLower = ReadByte(C, TEXT("AltLowerClaw"));
	In.Leave = ReadByte(C, TEXT("bLeaveInteraction"));
	return In;
}

void AECraneController::ClearLeave(AController* C)
{
	if (BYTE* Slot = appScriptMemberSlot<BYTE>(C, TEXT("bLeaveInteraction"), UByteProperty::StaticClass())) *Slot = 0;
}

// Only the Y offset along the track survives; X, Z and rotation are reset, so a part placed
// crookedly is straightened here. Min must not exceed Max.
void AECraneController::PlaceOnTrack(AActor* Part, FLOAT Y, FLOAT Min, FLOAT Max)
{
	if (!Part) return;
	Part->SetRelativeLocation(FVector(0.f, appClamp(Y, Min, Max), 0.f));
	Part->SetRelativeRotation(FRotator(0, 0, 0));
}

void AECraneController::RaisePartEvent(const TCHAR* Event, UBOOL bMoved)
{
	// The value is brought to exactly 0 or 1, and its address serves as the event's whole
	// parameter block.
	UBOOL Parms = bMoved ? 1 : 0;
	RaiseEvent(FName(Event), &Parms);
}

void AECraneController::ScaleCable(FLOAT Z)
{
	if (Cable) Cable->SetDrawScale3D(FVector(1.f, 1.f, Z + CableExtra));
}

// The chain is built from the top down, and each part is attached before its relative place is
// set, since that place is measured from its base. A missing part skips just the links that need
// it.
void AECraneController::SetupObject()
{
	AEGameplayObject::SetupObject();
	if (LilRail && Rail)
	{
		Reattach(LilRail, Rail);
		PlaceOnTrack(LilRail, LilRail->RelativeLocation.Y, -LilRailRange, LilRailRange);
	}
	if (Claw && LilRail)
	{
		Reattach(Claw, LilRail);
		// Depths are stored as positive numbers but lie below the trolley, hence the swapped
		// signs. With ClawTop 50 and ClawBottom 400, a claw at -20 moves to -50 and one at -500 to
		// -400.
		Claw->SetRelativeLocation(FVector(0.f, 0.f, appClamp(Claw->RelativeLocation.Z, -ClawBottom, -ClawTop)));
		Claw->SetRelativeRotation(FRotator(0, 0, 0));
	}
	if (ClawAttachment && Claw)
	{
		Reattach(ClawAttachment, Claw);
		ClawAttachment->SetRelativeLocation(ClawAttachmentOffset);
		ClawAttachment->SetRelativeRotation(FRotator(0, 0, 0));
	}
}

void AECraneController::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// The starting place of the bridge is the centre from which TickControlled measures RailRange,
	// so it must be taken before the bridge moves.
	if (Rail) RailCentre = Rail->Location;
	// A cable that is already set is kept as it is, without the setup below; without a trolley
	// there is nothing to hang a new one from.
	if (Cable || !Level || !LilRail) return;
	Cable = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, LilRail));
	if (!Cable) return;
	Cable->SetBase(LilRail, FVector(0.f, 0.f, 1.f));
	Cable->SetRelativeLocation(CableOffset);
	Cable->SetRelativeRotation(FRotator(0, 0, 0));
	Cable->SetStaticMesh(CableMesh);
	// The spawned cable is a plain gameplay object, so the flag that lets it be destroyed is taken
	// off.
	Cable->DamageFlags &= ~GDF_Destructible;
	ScaleCable(Claw ? Claw->RelativeLocation.Z : 0.f);
}

void AECraneController::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	// The cable and what hangs from the claw stay where they are.
	for (AEGameplayObject* Part : {Rail, LilRail, Claw})
		if (Part && Level && !Part->IsPendingDelete()) Level->DestroyActor(Part);
	// The pointers are cleared so that later calls do not reach the destroyed parts.
	Rail = LilRail = Claw = nullptr;
}

UBOOL AECraneController::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	// The automatic flag wins over a user at the desk, so the inputs are not read while it is set.
	if (CraneFlags & CRANEF_Automatic) TickAutomatic(DeltaSeconds);
	else if (InUse == 1) TickControlled(DeltaSeconds);
	return 1;
}

// Works on one axis at a time: the bridge must be in line before the trolley moves, and the
// trolley before the claw is lowered. If the target moves off line, the earlier axis takes over
// again on the next tick.
void AECraneController::TickAutomatic(FLOAT DeltaSeconds)
{
	// The automatic mode takes the desk away for good: a use in progress ends
	// and the desk's interaction goes, with or without a user.
	if (AEInteractObject* Use = DeskInteraction(this))
	{
		// The user is released while the interaction still exists; only then is the zone unlinked
		// and destroyed. On later ticks there is none left and the block is skipped.
		if (User) Use->StopInteract(User);
		InteractionZone = nullptr;
		if (Level && !Use->IsPendingDelete()) Level->DestroyActor(Use);
	}
	if (!CraneTarget || !Rail || !LilRail || !Claw) return;
	const FVector Target = CraneTarget->Location;
	// Measured in the bridge's own frame, so a crane that stands turned in the level still moves
	// along its rails.
	const FLOAT Dx = Rail->WorldToLocal(Target).X;
	if (Abs(Dx) >= AutoAxisTolerance)
	{
		Rail->SetLocation(Rail->Location + Rail->GetWorldToLocalCoords().XAxis * StepToward(Dx, RailSpeed, DeltaSeconds));
		PlayRail(1);
		return;
	}
	// Reaching the axis reports the bridge as still before the trolley begins, and this is
	// repeated on each later tick.
	PlayRail(0);
	const FLOAT Dy = LilRail->WorldToLocal(Target).Y;
	if (Abs(Dy) >= AutoAxisTolerance)
	{
		LilRail->SetLocation(LilRail->Location + Rail->GetWorldToLocalCoords().YAxis * StepToward(Dy, LilRailSpeed, DeltaSeconds));
		PlayLilRail(1);
		return;
	}
	PlayLilRail(0);
	const FLOAT Dz = Claw->WorldToLocal(Target).Z;
	if (Dz < AutoClawReach)
	{
		// Both values are negative, so Max picks the shorter way down: speed 100 over 0.1 seconds
		// gives -10, and with the target 300 below, the claw sinks by 10.
		const FLOAT Step = Max(-ClawSpeed * DeltaSeconds, Dz);
		Claw->SetLocation(Claw->Location + FVector(0.f, 0.f, Step));
		PlayClaw(1);
		// The claw was moved in world space, so its depth below the trolley is worked out from the
		// two heights.
		ScaleCable(Claw->Location.Z - LilRail->Location.Z);
	}
	else
		PlayClaw(0);
}

// Runs only while InUse is 1, and reads all inputs once at the start so that every part acts on
// the same values.
void AECraneController::TickControlled(FLOAT DeltaSeconds)
{
	const FCraneInputs In = ReadInputs(User);
	UBOOL bRailMoved = 0;
	if (Rail && In.RailAxis != 0.f)
	{
		// The new place is tested before the move. A step that would leave the circle is dropped
		// whole, not shortened, so the bridge can stop a little short of RailRange.
		const FVector P = Rail->Location + Rail->GetWorldToLocalCoords().XAxis * (In.RailAxis * RailSpeed * DeltaSeconds);
		// The bridge keeps within its circle about where it began.
		if ((P - RailCentre).Size() < RailRange) bRailMoved = Rail->SetLocation(P);
	}
	PlayRail(bRailMoved);

	if (LilRail && In.TrolleyAxis != 0.f)
		PlaceOnTrack(LilRail, LilRail->RelativeLocation.Y - In.TrolleyAxis * LilRailSpeed * DeltaSeconds, -LilRailRange, LilRailRange);
	// The trolley is reported as moving whenever its axis is pushed, even against the end of the
	// track, whereas the bridge reports whether it really moved.
	PlayLilRail(In.TrolleyAxis != 0.f);

	// The flag chooses which pair of claw inputs counts; the other pair is ignored.
	const UBOOL bAlternate = (InputFlags & CRANEIF_AlternateClaw) != 0;
	const BYTE U = bAlternate ? In.AltRaise : In.Raise;
	const BYTE D = bAlternate ? In.AltLower : In.Lower;
	if (U == 0 && D == 0)
		PlayClaw(0);
	else
	{
		const FLOAT Up = bAlternate ? U : U * ClawSpeed * DeltaSeconds;
		const FLOAT Down = bAlternate ? D : D * ClawSpeed * DeltaSeconds;
		if (Claw)
		{
			const FVector Rel = Claw->RelativeLocation;
			// Raising and lowering together cancel out when equal. The clamp uses the limits set
			// up in SetupObject, and the cable takes the clamped depth, not the one asked for.
			const FLOAT Z = appClamp(Rel.Z + Up - Down, -ClawBottom, -ClawTop);
			Claw->SetRelativeLocation(FVector(Rel.X, Rel.Y, Z));
			ScaleCable(Z);
		}
		PlayClaw(1);
	}

	if (Stick)
	{
		// The stick gets the raw inputs, so it tilts and its button goes down even when the crane
		// has reached a limit.
		Stick->TiltStick(In.RailAxis, In.TrolleyAxis, DeltaSeconds);
		Stick->PressButton(U, D, DeltaSeconds);
	}
	// Leaving comes last, so the crane still handles this tick's inputs. The request is cleared
	// before the interaction stops, so that it is not read again at the next use.
	if (In.Leave)
		if (AEInteractObject* Use = DeskInteraction(this))
		{
			ClearLeave(User);
			Use->StopInteract(User);
		}
}

UBOOL AECraneController::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	// The cable is spawned during play, so its mesh is added here through the crane that holds it.
	// A zero from the base class ends the gathering before that.
	appGatherResource(CableMesh, List);
	return 1;
}
