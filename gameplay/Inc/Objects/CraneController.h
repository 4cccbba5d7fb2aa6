// AECraneController: the desk of an overhead crane. It owns the crane's rail
// (the bridge), the trolley running along it and the claw its cable lowers;
// while a player works the desk, his axes and claw buttons move the three
// within their limits, and in its automatic mode it drives the crane to a
// target by itself, axis by axis.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

#include "core/Math/Vector.h"

class AController;
class AECraneControllerStick;
class UStaticMesh;

enum ECraneFlags : DWORD
{
	// The desk drives the crane to CraneTarget; no player can work it any more.
	CRANEF_Automatic = 0x1,
};

enum ECraneInputFlags : DWORD
{
	// The claw follows the controller's alternate claw inputs, taken as distances.
	CRANEIF_AlternateClaw = 0x1,
};

// What the desk reads of the player working it, from his script's input members.
struct FCraneInputs
{
	FLOAT RailAxis = 0.f;
	FLOAT TrolleyAxis = 0.f;
	BYTE Raise = 0;
	BYTE Lower = 0;
	BYTE AltRaise = 0;
	BYTE AltLower = 0;
	BYTE Leave = 0;
};

class AECraneController : public AEGameplayObject
{
	DECLARE_CLASS(AECraneController, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	AEGameplayObject* Rail = nullptr;
	AEGameplayObject* LilRail = nullptr;
	AEGameplayObject* Claw = nullptr;
	AEGameplayObject* Cable = nullptr;
	AActor* ClawAttachment = nullptr;
	AActor* CraneTarget = nullptr;
	FLOAT RailRange = 0.f;
	FLOAT LilRailRange = 0.f;
	FLOAT ClawTop = 0.f;
	FLOAT ClawBottom = 0.f;
	FLOAT RailSpeed = 0.f;
	FLOAT LilRailSpeed = 0.f;
	FLOAT ClawSpeed = 0.f;
	AController* User = nullptr;
	AECraneControllerStick* Stick = nullptr;
	BYTE InUse = 0;
	FVector RailCentre{0.f, 0.f, 0.f};
	DWORD CraneFlags = 0;
	UStaticMesh* CableMesh = nullptr;
	DWORD InputFlags = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void OnDestroyActor() override;
	void PostBeginPlay() override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void SetupObject() override;

	// The three sound events, each told whether its part moved this tick.
	void PlayRail(UBOOL bMoved) { RaisePartEvent(TEXT("PlayRail"), bMoved); }
	void PlayLilRail(UBOOL bMoved) { RaisePartEvent(TEXT("PlayLilRail"), bMoved); }
	void PlayClaw(UBOOL bMoved) { RaisePartEvent(TEXT("PlayClaw"), bMoved); }

	// The inputs of C's script ("aBaseY", "aStrafe", "bRaiseClaw", "bLowerClaw",
	// "AltRaiseClaw", "AltLowerClaw", "bLeaveInteraction"); a class without one reads 0.
	static FCraneInputs ReadInputs(AController* C);
	static void ClearLeave(AController* C);

	// Puts Part on its track at (0, clamp(Y), 0), unturned.
	static void PlaceOnTrack(AActor* Part, FLOAT Y, FLOAT Min, FLOAT Max);

private:
	void RaisePartEvent(const TCHAR* Event, UBOOL bMoved);
	void TickAutomatic(FLOAT DeltaSeconds);
	void TickControlled(FLOAT DeltaSeconds);
	void ScaleCable(FLOAT Z);
};
