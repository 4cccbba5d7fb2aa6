/*
 * Traces from the owning controller's view each tick, keeps the actor it hits as the target and
 * steps a small state machine by lock time and the use input. Tick drops gone actors first, then
 * traces, changes target, updates the aim point and watch volume, and only then handles lock, hold
 * and release, which reach the target through SendAction. A target already in ScannedTargets is
 * locked as soon as it is aimed at again.
 */
#include "game/Pawns/RemoteViewDevice.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"

IMPLEMENT_CLASS(UERVD)

namespace
{
	const UBOOL GUERVDInstalled = appInstallStaticClassAccessor(TEXT("UERVD"), &UERVD::StaticClass);
}

namespace
{
	// Flag word A: the device's owner rides a base that holds the view; word B: props and NPCs.
	constexpr DWORD RVDFrozenOnBase = 0x8000000;
	constexpr DWORD RVDPropBit = 0x8000;
	constexpr DWORD RVDNpcBit = 0x40;
	constexpr BYTE DrawStaticMesh = 8;
	constexpr INT RVDTraceType = 5;

	UBOOL IsGameplayObject(const AActor* A) { return A && (A->ActorFlags2 & RVDPropBit); }
	FRemoteViewTarget* TargetOf(AActor* A) { return appInterfaceOf<FRemoteViewTarget>(A); }
	UBOOL IsGone(const AActor* A) { return A && (A->ActorFlags1 & 0x4); }
}

// Zero means the actor cannot be a target, either for want of the interface or because it is gone;
// Tick drops the target on it.
BYTE UERVD::CapsOf(AActor* A)
{
	FRemoteViewTarget* T = TargetOf(A);
	return T && !IsGone(A) ? T->GetRVDCaps() : 0;
}

void UERVD::eventPlayLockSound()
{
	if (UFunction* F = FindFunction(FName(TEXT("PlayLockSound")))) CallScriptEvent(F, nullptr);
}

AActor* UERVD::AimedActor(FVector& HitPoint)
{
	AEPlayerController* C = DeviceOwner;
	const FVector Start = C->Location;
	const FVector End = Start + C->Rotation.Vector() * RVD_Reach;
	FVector HitNormal;
	HitPoint = FVector(0, 0, 0);
	AActor* Tracer = C->Pawn ? static_cast<AActor*>(C->Pawn) : static_cast<AActor*>(C);
	AActor* H = Tracer->Trace(HitPoint, HitNormal, End, Start, FVector(0, 0, 0), nullptr, RVDTraceType, 0);
	// A mesh-less part of a prop or an NPC stands for what it is mounted on.
	if (H && H->DrawType == DrawStaticMesh && !H->StaticMesh && (H->ActorFlags1 & RVDFrozenOnBase) && H->Base &&
		(H->Base->ActorFlags2 & (RVDPropBit | RVDNpcBit)))
		H = H->Base;
	if (!H || HitPoint.IsZero()) HitPoint = End;
	return H;
}

void UERVD::ChangeTarget(AActor* Hit)
{
	AEPlayerController* C = DeviceOwner;
	// The old target's interaction has to end before DeviceTarget is cleared below, while it can
	// still be reached.
	if (DeviceTarget && DeviceState > RVDS_Locked && IsGameplayObject(DeviceTarget))
		if (FRemoteViewTarget* T = TargetOf(DeviceTarget)) T->EndInteraction(C);
	DeviceTarget = nullptr;
	TargetCaps = 0;
	DeviceState = RVDS_None;
	APawn* Own = C->Pawn;
	// The reach is measured from the pawn, though the trace began at the controller; a hit too far
	// from the pawn leaves no target.
	if (!Hit || !Own || (Hit->Location - Own->Location).SizeSquared() >= RVD_Reach * RVD_Reach) return;
	DeviceTarget = Hit;
	LockTime = HoldTime = 0.f;
	ScanFlags &= ~static_cast<DWORD>(RVDF_Locked);
	TargetCaps = CapsOf(Hit);
	if (TargetCaps && ScannedTargets.FindItemIndex(Hit) != INDEX_NONE) ScanFlags |= RVDF_Locked;
}

void UERVD::WatchAimPoint()
{
	FRemoteViewWatch* W = appInterfaceOf<FRemoteViewWatch>(WatchVolume);
	if (!W || IsGone(WatchVolume) || (W->RVDWatchFlags() & RVDWATCH_Ignored) || !W->RVDWatchHolds(AimPoint))
	{
		VolumeFlags &= ~static_cast<DWORD>(RVDF_InWatch);
		return;
	}
	VolumeFlags |= RVDF_InWatch;
	// The mark is kept on the watch itself, so its label is not sent again while the mark stands.
	if (W->RVDWatchFlags() & RVDWATCH_Reported) return;
	W->RVDWatchFlags() |= RVDWATCH_Reported;
	ALevelInfo* Info = DeviceOwner->Level ? DeviceOwner->Level->GetLevelInfo() : nullptr;
	if (Info) Info->SendPatternLabel(W->RVDWatchPattern(), W->RVDWatchLabel(), nullptr);
}

void UERVD::Tick(FLOAT DeltaSeconds)
{
	AEPlayerController* C = DeviceOwner;
	if (!C || !C->Level) return;
	// Riding such a base the device holds its whole state.
	if (C->Base && (C->ActorFlags1 & RVDFrozenOnBase)) return;
	ForgetDestroyed();
	FVector HitPoint;
	AActor* H = AimedActor(HitPoint);
	C->RVDAimActor = H;
	// A null hit goes through here even when the target is already null, which keeps state and
	// capabilities reset while nothing is aimed at.
	if (!H || H != DeviceTarget) ChangeTarget(H);
	// For a hit 200 units away, mode 0 puts the aim point at 100, mode 1 at 200 and any other mode
	// at the controller itself.
	const FLOAT Share = AimMode == 0 ? 0.5f : (AimMode == 1 ? 1.f : 0.f);
	AimPoint = C->Location + (HitPoint - C->Location) * Share;
	WatchAimPoint();
	if (!DeviceTarget) return;
	TargetCaps = CapsOf(DeviceTarget);
	if (!TargetCaps)
	{
		DeviceTarget = nullptr;
		return;
	}
	const UBOOL bHeld = C->RVDUseInput != 0;
	LockTime += DeltaSeconds;
	if (DeviceState == RVDS_None) DeviceState = RVDS_Locked;
	if (!(ScanFlags & RVDF_Locked))
	{
		// ChangeTarget zeroes LockTime, so the aim must rest on one target for the whole time;
		// looking away starts the count again.
		if (LockTime >= RVD_LockSeconds)
		{
			ScannedTargets.AddUniqueItem(DeviceTarget);
			SendAction(1);
			eventPlayLockSound();
			ScanFlags |= RVDF_Locked;
		}
		if (!(ScanFlags & RVDF_Locked))
		{
			// The input is tracked before the lock as well, so a press begun early and let go
			// after the lock still counts as a release.
			InputFlags = bHeld ? (InputFlags | RVDF_UseHeld) : (InputFlags & ~static_cast<DWORD>(RVDF_UseHeld));
			return;
		}
	}
	if (TargetCaps & RVDCAP_Hold)
	{
		if (bHeld)
		{
			if (DeviceState == RVDS_Locked && IsGameplayObject(DeviceTarget))
				if (FRemoteViewTarget* T = TargetOf(DeviceTarget)) T->BeginRVDHold(C->Pawn);
			DeviceState = RVDS_Hold;
			HoldTime += DeltaSeconds;
			// Once the time is reached this repeats every tick until the input is let go.
			if (HoldTime >= RVD_HoldSeconds) SendAction(RVDS_Hold);
		}
		else HoldTime = 0.f;
	}
	if ((InputFlags & RVDF_UseHeld) && !bHeld) SendAction(0);
	InputFlags = bHeld ? (InputFlags | RVDF_UseHeld) : (InputFlags & ~static_cast<DWORD>(RVDF_UseHeld));
}

// Code 0 is a release: above the locked state it only ends a hold and returns to locked, otherwise
// it picks action A before action B and reports it. Any other code leaves the state alone, and
// what the target receives is DeviceState, not the code.
void UERVD::SendAction(INT Code)
{
	if (!DeviceOwner) return;
	FRemoteViewTarget* T = TargetOf(DeviceTarget);
	if (Code == 0)
	{
		if (DeviceState > RVDS_Locked)
		{
			if (DeviceState == RVDS_Hold && IsGameplayObject(DeviceTarget) && T) T->EndInteraction(DeviceOwner);
			DeviceState = RVDS_Locked;
			return;
		}
		if (TargetCaps & RVDCAP_ActionA) DeviceState = RVDS_ActionA;
		else if (TargetCaps & RVDCAP_ActionB) DeviceState = RVDS_ActionB;
	}
	if (DeviceState >= RVDS_Locked && DeviceState <= RVDS_Hold && T) T->RVDAction(DeviceState, DeviceOwner);
}

void UERVD::ForgetDestroyed()
{
	// Backwards, because a removal moves the later entries down one place.
	for (INT i = ScannedTargets.Num() - 1; i >= 0; --i)
		if (!ScannedTargets(i) || IsGone(ScannedTargets(i))) ScannedTargets.Remove(i);
	if (IsGone(DeviceTarget))
	{
		DeviceTarget = nullptr;
		TargetCaps = 0;
		DeviceState = RVDS_None;
	}
	if (IsGone(WatchVolume)) WatchVolume = nullptr;
}
