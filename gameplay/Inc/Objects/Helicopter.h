// AEHelicopter: a hovering helicopter of the scenery, with up to four
// spinning parts and a downward searchlight. It shakes the players near it
// each frame, and while it hovers it sways sideways and banks.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

#include "engine/Level/PhysicsRotation.h"

class AEDynamicLight;
class UStaticMesh;

enum EHelicopterFlags : DWORD
{
	HELIF_Hovering = 0x1,
};

inline constexpr INT HELICOPTER_PartCount = 4;

// One spinning part: its mesh (none: no part), where it sits and how fast it turns.
struct FHelicopterPart
{
	UStaticMesh* Mesh = nullptr;
	INT ScriptWord = 0;
	FVector Offset{0.f, 0.f, 0.f};
	FRotator RotationRate{0, 0, 0};
};

class AEHelicopter : public AEGameplayObject
{
	DECLARE_CLASS(AEHelicopter, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	FHelicopterPart PartRecords[HELICOPTER_PartCount];
	DWORD HoverFlags = 0;
	AEDynamicLight* Searchlight = nullptr;
	AEGameplayObject* Parts[HELICOPTER_PartCount] = {};
	// The hover's own state: where it sways about (taken at its first hovering tick) and for how long.
	FVector HoverOrigin{0.f, 0.f, 0.f};
	FLOAT HoverTime = 0.f;
	UBOOL bHoverOriginTaken = 0;
	// How each part turns; the part points to its own.
	FRotationParams PartTurns[HELICOPTER_PartCount];

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void OnDestroyActor() override;
	void SetupObject() override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
};
