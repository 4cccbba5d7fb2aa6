// The controller's small services: its tick's own steps (repeat fire, the
// frame's marks), nested input ignoring, the cached sight lines between pawns,
// the speed history of its tick, stopping the rumble, and
// the little natives the script calls (angle distance, camera mirror, no-op,
// always true, the menu-level answer).
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Hashes.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptEvents.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelServices.h"
#include "engine/Session/UnEngine.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Rules/TesseraLevelGameplay.h"

#include <cmath>

namespace
{
	// Trace flags of the pawn-to-pawn sight lines by trace type (the actor trace's own).
	DWORD EyeTraceFlags(INT TraceType) { return 0x17 | (TraceType == 1 ? 0x8000 : 0) | (TraceType == 5 ? 0x400000 : 0); }
	FVector EyePoint(const APawn* Pawn) { return Pawn->Location + FVector(0.f, 0.f, Pawn->IsCrouched() ? 40.f : 70.f); }
	UBOOL IsGone(AActor* Actor) { return !Actor || Actor->IsPendingDelete(); }
}

UBOOL AEPlayerController::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL Ticked = APlayerController::Tick(DeltaSeconds, TickType);
	if (!Pawn) return Ticked;
	CheckRepeatFire(DeltaSeconds);
	if (RVD && RVD->bActive) RVD->Tick(DeltaSeconds);
	CheckSpecialGeometry();
	CheckFeetGeometry();
	// One bone re-measured a frame keeps the light NPC sight reads current.
	if (AEPawn* Own = Cast<AEPawn>(Pawn)) Own->SampleVisibilityLight();
	MoveFlags &= ~static_cast<DWORD>(PMF_FrameMark);
	ControllerFlags &= ~static_cast<DWORD>(PCF_FrameMark);
	// A pawn that leant already this frame (climbing, hanging, carried) keeps that lean.
	if (AEPawn* Own = Cast<AEPawn>(Pawn))
		if (!(Own->PawnFlagsB & PAFB_RotatedByCarrier)) Own->UpdateBodyLean(0);
	UpdateLocomotion(DeltaSeconds);
	// Entries of pawns on their way out go before their pawns are freed; the rest age.
	for (INT i = TimedEntries.Num() - 1; i >= 0; --i)
	{
		FTimedEntry& E = TimedEntries(i);
		E.Age += DeltaSeconds;
		if (IsGone(E.PawnA) || IsGone(E.PawnB) || E.Age >= 10.f * E.Lifetime) TimedEntries.Remove(i);
	}
	// The first speed goes to slot 1.
	SpeedHistoryIndex = SpeedHistoryIndex + 1 >= PLAYER_SPEED_HISTORY ? 0 : SpeedHistoryIndex + 1;
	SpeedHistory[SpeedHistoryIndex] = Pawn->Velocity.Size();
	return Ticked;
}

void AEPlayerController::CheckRepeatFire(FLOAT DeltaSeconds)
{
	if (FireInput > 0.9f && !(MoveFlags & (PMF_NoRepeatFireA | PMF_NoRepeatFireB)) && CurrentWeapon && CurrentWeapon == MainGun
		&& !(ControllerFlags & (PCF_IgnoreInput | PCF_ScriptHold)))
	{
		struct { FLOAT DeltaTime; } Parms{DeltaSeconds};
		RaiseEvent(FName(TEXT("CheckRepeatFire")), &Parms);
	}
	else
		RepeatFireTime = 0.f;
}

UBOOL AEPlayerController::ForwardToInteraction(INT Code, INT Value, const TCHAR* Extra)
{
	UViewport* Viewport = Cast<UViewport>(Player);
	if (!Viewport || !appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction)) return 0;
	SendMenuEvent(Code, Value, Extra ? Extra : TEXT(""));
	return 1;
}

UBOOL AEPlayerController::ReceiveSyncEvent(INT Message, INT Kind, const BYTE* Payload)
{
	UViewport* Viewport = Cast<UViewport>(Player);
	FEngineMenuInteraction* Menus = Viewport ? appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction) : nullptr;
	return Menus && Menus->SendSyncEvent(this, Message, Kind, Payload);
}

static void intAEPlayerControllerexecForwardToInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Code)
	P_GET(INT, Value)
	P_GET(FString, Extra)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->ForwardToInteraction(Code, Value, *Extra);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecForwardToInteraction, 1206)

AActor* AEPlayerController::TracePawnEyes(APawn* PawnA, APawn* PawnB, INT TraceType)
{
	if (!PawnA || !PawnB || !Level) return nullptr;
	FCheckResult Hit = FreshCheckResult();
	if (Level->SingleLineCheck(Hit, this, EyePoint(PawnB), EyePoint(PawnA), EyeTraceFlags(TraceType))) return nullptr;
	return Hit.Actor;
}

AActor* AEPlayerController::GetTimedEntry(APawn* PawnA, APawn* PawnB)
{
	const INT TraceType = (ControllerFlags & PCF_FrameMark) ? 1 : 2;
	for (INT i = 0; i < TimedEntries.Num(); ++i)
	{
		FTimedEntry& E = TimedEntries(i);
		if (E.PawnA != PawnA || E.PawnB != PawnB) continue;
		if (E.Age >= E.Lifetime)
		{
			E.HitActor = TracePawnEyes(PawnA, PawnB, TraceType);
			E.Age = 0.f;
		}
		return E.HitActor;
	}
	FTimedEntry E;
	E.PawnA = PawnA;
	E.PawnB = PawnB;
	E.Lifetime = 0.5f + 0.5f * appFrand();
	E.HitActor = TracePawnEyes(PawnA, PawnB, TraceType);
	TimedEntries.AddItem(E);
	return E.HitActor;
}

void AEPlayerController::PrepareMissionEnd()
{
	if (HudActor && !HudActor->IsPendingDelete()) HudActor->RaiseEvent(FName(TEXT("Reset")));
}

void AEPlayerController::BeginIgnoreInput()
{
	// Someone cleared the flag while the count stood: the count is stale.
	if (IgnoreInputCount != 0 && !(ControllerFlags & PCF_IgnoreInput)) IgnoreInputCount = 0;
	++IgnoreInputCount;
	ControllerFlags |= PCF_IgnoreInput;
}

void AEPlayerController::EndIgnoreInput()
{
	if (IgnoreInputCount <= 0) return;
	if (--IgnoreInputCount == 0) ControllerFlags &= ~PCF_IgnoreInput;
}

void AEPlayerController::eventActorGotoState(AActor* Actor, FName State)
{
	struct
	{
		AActor* Actor;
		FName State;
		FName Label;
		INT Extra;
	} Parms{Actor, State, NAME_None, 0};
	RaiseEvent(FName(TEXT("ActorGotoState")), &Parms);
}

INT AEPlayerController::FindTextInList(const TArray<FString>& List, const FString& Text)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (appStricmp(*List(i), *Text) == 0) return i;
	return -1;
}

UBOOL AEPlayerController::IsNearAndNotBehind(const FVector& Point, const APawn* Pawn, FLOAT Radius, const FVector& Direction)
{
	if (!Pawn) return 0;
	const FLOAT DX = Point.X - Pawn->Location.X, DY = Point.Y - Pawn->Location.Y;
	return DX * DX + DY * DY < Radius * Radius && DX * Direction.X + DY * Direction.Y >= -0.1f * Radius;
}

// The angular distance of two angles in rotation units, in degrees 0..180.
FLOAT appAngleDistanceDegrees(FLOAT A, FLOAT B)
{
	// A whole number of turns at once: stepping by single turns never ends for huge values.
	auto Reduce = [](FLOAT V) -> DOUBLE {
		if (!std::isfinite(V)) return 0.0;
		DOUBLE R = std::fmod(static_cast<DOUBLE>(V), 65536.0);
		if (R < 0.0) R += 65536.0;
		return R;
	};
	const DOUBLE D = std::fabs(Reduce(A) - Reduce(B)) * 360.0 / 65536.0;
	return static_cast<FLOAT>(D <= 180.0 ? D : 360.0 - D);
}

// --- Script natives -----------------------------------------------------------------

static void intAEPlayerControllerexecMirrorCamera(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	if (AEPlayerCam* Cam = C ? C->PlayerCam : nullptr)
	{
		Cam->SmoothOffset.X = -Cam->SmoothOffset.X;
		Cam->LocalTarget.X = -Cam->LocalTarget.X;
		Cam->LocalTarget.Y = -Cam->LocalTarget.Y;
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecMirrorCamera, 1148)

static void intAEPlayerControllerexecNoOp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecNoOp, 1201)
// The item-class listing gives script nothing back: doing nothing serves every caller.
static BYTE intAEPlayerControllerexecListItemClasses_Registered = appRegisterNative(1165, &intAEPlayerControllerexecNoOp);

static void intAEPlayerControllerexecAlwaysTrue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_FINISH
	P_RESULT(UBOOL, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecAlwaysTrue, 1202)

static void intAEPlayerControllerexecAngleDistance(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(FLOAT, A)
	P_GET(FLOAT, B)
	P_FINISH
	P_RESULT(FLOAT, appAngleDistanceDegrees(A, B))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecAngleDistance, 1203)

void AEPlayerController::AddMissionNote(const FString& File, const FString& Section, const FString& Key)
{
	if (MissionManager) appTesseraLevelGameplay().AddMissionNote(this, File, Section, Key);
}

static void intAEPlayerControllerexecAddNote(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, File)
	P_GET(FString, Section)
	P_GET(FString, Key)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->AddMissionNote(File, Section, Key);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecAddNote, 1293)

void AEPlayerController::StopRumble()
{
	if (ForceFeedback) appProcessEvent(ForceFeedback, FName(TEXT("Reset")), nullptr);
	FLevelServices* Services = Level ? Level->Services : nullptr;
	if (!Services) return;
	for (INT i = 0; i < Services->NumViewports(); ++i)
		if (UViewport* Viewport = Services->GetViewport(i)) Services->Rumble(Viewport, 0.f, 0.f);
}

static void intAEPlayerControllerexecStopRumble(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->StopRumble();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecStopRumble, 3503)

static void intAEPlayerControllerexecIsMenuLevel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	UEngine* Engine = C && C->Level ? C->Level->Engine : nullptr;
	P_RESULT(UBOOL, Engine && Engine->IsMenuLevel())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsMenuLevel, 1208)

namespace
{
	// ActionFlags: the pawn is hidden from its own view, unless the second bit says otherwise.
	constexpr DWORD HidePawnBit = 0x1000;
	constexpr DWORD KeepPawnShownBit = 0x400000;
	// The split-screen side of a viewer (word C) and the controller's permission to show a hidden pawn (word A).
	constexpr DWORD ViewSideBit = 0x2;
	constexpr DWORD ShowHiddenPawnBit = 0x20000;
	// Word D of an actor worth looking at.
	constexpr DWORD LookWorthyBit = 0x10000;
}

UBOOL AEPlayerController::ShouldDrawPawn(AActor* Viewer)
{
	if (!(ActionFlags & HidePawnBit) || (ActionFlags & KeepPawnShownBit)) return 1;
	UEngine* Engine = Level ? Level->Engine : nullptr;
	if (Engine && Engine->CoopSession && !Engine->NetworkSession)
		return Viewer && Pawn && ((Viewer->ActorFlags3 ^ Pawn->ActorFlags3) & ViewSideBit) != 0;
	return (ActorFlags1 & ShowHiddenPawnBit) != 0;
}

UBOOL AEPlayerController::IsCameraFollowing() const
{
	return PlayerCam && PlayerCam->IsInState(FName(TEXT("s_Following")));
}

void AEPlayerController::RememberActor(AActor* Other, UBOOL bRemember)
{
	if (bRemember)
	{
		if (!LookTarget && Other && (Other->ActorFlags4 & LookWorthyBit)) LookTarget = Other;
	}
	else if (LookTarget == Other)
		LookTarget = nullptr;
}

static void intAEPlayerControllerexecRememberActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Other)
	P_GET(UBOOL, bRemember)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->RememberActor(Cast<AActor>(Other), bRemember);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecRememberActor, 1207)
