/*
 * Builds a helicopter from separate actors and makes it shake nearby players and sway while
 * hovering. SetupObject spawns a part for each record with a mesh, plus a searchlight, and
 * attaches them to the body so that they move with it. Tick moves the body alone, along a sine
 * around the place where hovering began. The parts turn by PartTurns, which belongs to the
 * helicopter, so OnDestroyActor has to cut those pointers before the parts are let go.
 */
#include "gameplay/Objects/Helicopter.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include <cmath>
#include <cstddef>

IMPLEMENT_CLASS(AEHelicopter)

namespace
{
	const UBOOL GHelicopterInstalled = appInstallStaticClassAccessor(TEXT("AEHelicopter"), &AEHelicopter::StaticClass);

	constexpr DWORD PartNoCollisionBitC = 0x4000000;
	constexpr BYTE RotatingPhysics = 4;
	const FVector SearchlightOffset(220.f, 0.f, -100.f);
	constexpr INT SearchlightPitch = -10000;
	constexpr BYTE SpotLightKind = 3;
	constexpr FLOAT SearchlightRadius = 1000.f;
	// The players within this shake and rumble with the rotors.
	constexpr FLOAT ShakeRadius = 1600.f;
	constexpr FLOAT ShakeVibrate = 0.6f;
	constexpr FLOAT ShakeStrength = 0.35f;
	// How far it sways to each side, and how far it banks with it.
	constexpr FLOAT SwayDistance = 200.f;
	constexpr FLOAT BankRoll = -12000.f;
}

void AEHelicopter::StaticConstructor()
{
	const FNativeMember PartMembers[] = {
		{TEXT("Mesh"), static_cast<INT>(offsetof(FHelicopterPart, Mesh)), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("ScriptWord"), static_cast<INT>(offsetof(FHelicopterPart, ScriptWord)), NMK_Int},
		{TEXT("Offset"), static_cast<INT>(offsetof(FHelicopterPart, Offset)), NMK_Vector},
		{TEXT("RotationRate"), static_cast<INT>(offsetof(FHelicopterPart, RotationRate)), NMK_Rotator},
	};
	// The size is passed along with the offsets because PartRecords is an array: it gives the
	// distance from one record to the next.
	UStruct* Part = appMakeNativeMemberStruct(GetClass(), TEXT("HelicopterPart"), PartMembers, appNativeMemberCount(PartMembers),
		static_cast<INT>(sizeof(FHelicopterPart)));
	const FNativeMember Members[] = {
		{TEXT("PartRecords"), CPP_PROPERTY_OFFSET(PartRecords), NMK_Struct, HELICOPTER_PartCount, nullptr, Part},
		{TEXT("HoverFlags"), CPP_PROPERTY_OFFSET(HoverFlags), NMK_Int},
		{TEXT("Searchlight"), CPP_PROPERTY_OFFSET(Searchlight), NMK_Object, 1, AEDynamicLight::StaticClass()},
		{TEXT("Parts"), CPP_PROPERTY_OFFSET(Parts), NMK_Object, HELICOPTER_PartCount, AEGameplayObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEHelicopter::SetupObject()
{
	AEGameplayObject::SetupObject();
	if (!Level) return;
	for (INT i = 0; i < HELICOPTER_PartCount; ++i)
	{
		const FHelicopterPart& R = PartRecords[i];
		if (!R.Mesh) continue;
		AEGameplayObject*& P = Parts[i];
		// A part that already exists is kept, so running the setup again refreshes it and does not
		// spawn a second one.
		if (!P) P = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1));
		if (!P) continue;
		P->SetCollision(0);
		P->ActorFlags3 &= ~PartNoCollisionBitC;
		P->SetStaticMesh(R.Mesh);
		// Attached before the offset is set, since the offset is relative to the base.
		P->SetBase(this, FVector(0.f, 0.f, 1.f));
		P->SetRelativeLocation(R.Offset);
		P->SetRelativeRotation(FRotator(0, 0, 0));
		P->Physics = RotatingPhysics;
		PartTurns[i].Flags |= FRotationParams::FixedDirection;
		PartTurns[i].RotationRate = R.RotationRate;
		// Points into this object, so the entry must stay in place for as long as the part uses
		// it.
		P->RotationParams = &PartTurns[i];
	}
	if (!Searchlight)
	{
		Searchlight = Cast<AEDynamicLight>(Level->SpawnActor(AEDynamicLight::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1));
		if (Searchlight)
		{
			Searchlight->SetBase(this, FVector(0.f, 0.f, 1.f));
			Searchlight->SetRelativeLocation(SearchlightOffset);
			Searchlight->SetRelativeRotation(FRotator(SearchlightPitch, 0, 0));
			Searchlight->SpotNear = 5.f;
			Searchlight->SpotWidth = 5.f;
			Searchlight->SpotHeight = 10.f;
			Searchlight->LightKind = SpotLightKind;
			Searchlight->LightRadius = SearchlightRadius;
		}
	}
}

UBOOL AEHelicopter::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	// Runs before the hover test, so a helicopter that stands still shakes the players as well.
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo))
		Info->ShakeNearbyPlayers(Location.X, Location.Y, Location.Z, ShakeRadius, ShakeVibrate, ShakeStrength);
	if (!(HoverFlags & HELIF_Hovering) || !Level) return 1;
	// Taken on the first hovering tick, not at setup, so a helicopter moved before then sways
	// around its new place. Nothing here resets it: hovering that stops and resumes goes on from
	// the same origin and time.
	if (!bHoverOriginTaken)
	{
		HoverOrigin = Location;
		bHoverOriginTaken = 1;
	}
	HoverTime += DeltaSeconds;
	const FLOAT S = std::sin(HoverTime);
	// Measured from the fixed origin, not from the last position, so errors do not add up. When
	// the sine is 0.5, the body stands 100 to the side with a roll of -6000; at 1 it is 200 and
	// -12000.
	Level->FarMoveActor(this, HoverOrigin + FVector(0.f, SwayDistance * S, 0.f), 0, 0, 1);
	FCheckResult Hit;
	Level->MoveActor(this, FVector(0.f, 0.f, 0.f), FRotator(0, 0, static_cast<INT>(BankRoll * S)), Hit);
	return 1;
}

// Clears each slot after use, so a second call finds nothing to destroy. Objects already pending
// deletion are not destroyed again.
void AEHelicopter::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	for (AEGameplayObject*& P : Parts)
	{
		if (!P) continue;
		// A part that outlives the helicopter must not point into it.
		for (FRotationParams& Turn : PartTurns)
			if (P->RotationParams == &Turn) P->RotationParams = nullptr;
		if (Level && !P->IsPendingDelete()) Level->DestroyActor(P);
		P = nullptr;
	}
	if (Searchlight && Level && !Searchlight->IsPendingDelete()) Level->DestroyActor(Searchlight);
	Searchlight = nullptr;
}

UBOOL AEHelicopter::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	// Goes by the records, not the spawned parts, so the meshes are listed even before SetupObject
	// has run.
	for (const FHelicopterPart& Part : PartRecords) appGatherResource(Part.Mesh, List);
	return 1;
}
