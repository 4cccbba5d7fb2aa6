// AESoftBodyActor: the base of the actors that carry a soft body into the
// level. It ticks the body, answers the renderer's questions about it, keeps
// the editable originals of its collision primitives and attachments, and
// serves the script's hit, burst, tear, detach and climbing calls.
// UERumble: the force-feedback object a player controller holds.
#pragma once

#include "core/Math/Plane.h"
#include "engine/Level/Actor.h"
#include "physics/SoftBody/SoftBody.h"

enum ESoftBodyActorFlags : DWORD
{
	SBAF_ActorFlagQuery = 0x40, // what the actor's extra flag query answers
	SBAF_FullyTorn = 0x100,     // set by the tear call once no pair is left
};

// The system's class flags of the soft-body actors, less the core's no-defaults
// bit that shares their value: a placed actor's properties (its body among
// them) are stored with the map, which takes the class's defaults and fields.
enum : DWORD { SBAF_ClassFlags = 0x4084004u & ~static_cast<DWORD>(CLASS_NoDefaults) };

// Collision channels the soft-body actors read: the physics channel, whose
// neighbours the tear clears, and the three trace channels a soft body answers.
enum : INT { SB_PhysicsChannel = 1, SB_TraceChannelA = 3, SB_TraceChannelB = 7, SB_TraceChannelC = 6 };

// An editable box as the actor keeps it: min X, max X, min Y, max Y, min Z, max Z.
struct FSBBoxOriginal
{
	FLOAT Values[6] = {};
};

class AESoftBodyActor : public AActor
{
	DECLARE_CLASS(AESoftBodyActor, AActor, SBAF_ClassFlags, Engine)

public:
	UESoftBody* SoftBody = nullptr;
	// Not none: the level's navigation door entry applied once the body is torn.
	FName TearNavDoorKey;
	TArray<AActor*> BlockingActors;
	TArray<FSBAttachment> AttachmentOriginals;
	TArray<FPlane> PlaneOriginals;
	TArray<FSBBoxOriginal> BoxOriginals;
	TArray<FSphere> SphereOriginals;
	DWORD SoftBodyFlags = 0;
	// How near a tear point a weld or seam pair's first particle must lie to open.
	FLOAT TearRadius = 64.f;
	INT ThermalParams[4] = {0, 0, 0, 0};
	DWORD ThermalFlags = 0;
	BYTE LightFactorA = 255;
	BYTE LightFactorB = 64;

	void StaticConstructor();
	void PostLoad() override;
	void OnPropertiesChanged() override {}
	INT GetActorCategory() override { return 2; }
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostEditMove() override;
	const INT* GetStateIds(UBOOL bAlways) override;
	FLOAT GetScaleA() override { return LightFactorA / 255.f; }
	FLOAT GetScaleB() override { return LightFactorB / 64.f; }
	UBOOL IsMoverFlagged() override { return (ThermalFlags & 1) != 0; }
	UBOOL HasLinkedObject() override { return (SoftBodyFlags & SBAF_ActorFlagQuery) != 0; }
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag) override;
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;

	// The concrete actors' hooks: the editing tools make the body; only the
	// climbable rope has a climber.
	virtual void CreateSoftBody() {}
	virtual void ApplyAttachedHit(AActor* Actor, const FVector& Impulse);
	virtual void SetClimber(AActor* Pawn, UBOOL bAttach, UBOOL bFirstEnd) { (void)Pawn; (void)bAttach; (void)bFirstEnd; }
	virtual UBOOL ClimbStep(UBOOL bTowardFirstEnd) { (void)bTowardFirstEnd; return 0; }

	// What the script's calls do.
	void SoftBodyHit(const FVector& Impulse);
	void SoftBodyBurst(const FVector& WorldPoint, const FVector& Second);
	void SoftBodyTear(const FVector& WorldPoint);
	void SoftBodyDetach(AActor* Actor);

protected:
	// The body when a trace with these flags asks for the first soft-body
	// channel (or, with bAnyChannel, any of the three) and the actor answers on it.
	UPrimitive* SoftBodyForTrace(DWORD QueryFlags, UBOOL bAnyChannel) const;
	UPrimitive* DefaultPrimitive() const;
};

class UERumble : public UObject
{
	DECLARE_CLASS(UERumble, UObject, 0x4084004, Engine)
public:
	// The script's fields; the controller writes -1 into the third and sixth once its pawn has no health.
	FLOAT Values[8] = {};
};
