// The records a gameplay object's tables hold: its damage stages and effects
// and the pattern events it sends when an interaction or script reports a code.
#pragma once

#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class UClass;
class UStaticMesh;
class AActor;

// A mesh the object takes from a damage percentage on.
struct FDamageMesh
{
	UStaticMesh* Mesh = nullptr;
	AActor* CollisionActor = nullptr; // the stage's own collision geometry
	FLOAT Percent = 0.f;
};

enum EDamageEffectFlags : DWORD
{
	DEF_KeepAfterFiring = 0x1,
};

enum EDamageEffectSpawnFlags : BYTE
{
	// At the hit location, turned by the hit direction, instead of at the object.
	DESF_AtHitLocation = 0x1,
};

// An effect spawned (or an actor triggered) from a damage percentage on.
struct FDamageEffect
{
	DWORD Flags = 0;
	UClass* EffectClass = nullptr;
	BYTE SpawnFlags = 0;
	FVector Offset;
	FLOAT Percent = 0.f;
	AActor* TriggerActor = nullptr;
	INT EmitterIndex = 0; // 0 triggers TriggerActor; n > 0 restarts sub-emitter n
};

// Who may set off an object event.
enum EObjectEventCondition : BYTE
{
	OEC_Always = 0,
	OEC_PlayerPawn = 1,
	OEC_NpcPawn = 2,
	OEC_AnyPawn = 3,
};

enum EObjectEventFlags : BYTE
{
	OEF_FireOnce = 0x1,
};

// A pattern event the object sends when its code is reported.
struct FObjectEvent
{
	BYTE EventCode = 0;
	FName PatternName;
	FName PatternLabel;
	BYTE Condition = OEC_Always;
	BYTE EventFlags = 0;
};
