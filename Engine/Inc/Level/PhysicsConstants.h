// The numbers of the movement physics (world units and seconds) and the small
// vector rules that walking, falling and stepping share.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/CheckResult.h"
#include "engine/World/TraceFlags.h"
#include "engine/Level/Actor.h"

// The movement mode of an actor (its Physics byte).
enum EPhysicsMode : BYTE
{
	PM_None = 0,
	PM_Walking = 1,
	PM_Falling = 2,
	PM_Flying = 3,
	PM_Mode4 = 4,
	PM_Interpolating = 5,
	PM_FollowOwner = 6,
	PM_RootMotion = 7,
	PM_DirectMove = 8,
	PM_SurfaceCrawl = 9,
	PM_RigidBody = 10,
	PM_Ragdoll = 11,
};

namespace Physics
{
	// One frame is cut into sub-steps of at most this long, at most MaxIterations in all
	// (shared by every mode the frame hands over to).
	constexpr FLOAT MaxSubStep = 0.05f;
	constexpr INT MaxIterations = 8;
	// A remaining frame time below this is dropped instead of run.
	constexpr FLOAT MinTickTime = 0.0003f;

	// Floors with a normal Z at least this are stood on (and landed on).
	constexpr FLOAT WalkableFloorZ = 0.707f;
	// Height of a step-up; falling and walking probes are measured from it.
	constexpr FLOAT StepHeight = 35.f;
	// Length of the walking floor check (longer than a step).
	constexpr FLOAT FloorProbeDepth = 37.f;
	// The band kept between the cylinder bottom and the floor, and the gap restored below it.
	constexpr FLOAT FloorGapMin = 1.9f;
	constexpr FLOAT FloorGapMax = 2.4f;
	constexpr FLOAT FloorGapTarget = 2.15f;
	// Floors whose normal Z times the ground friction is below this make a pawn slide down.
	constexpr FLOAT SlopeFrictionLimit = 3.3f;
	constexpr FLOAT MinSlideFriction = 0.5f;
	// Braking runs in slices of this length; a speed below MinWalkSpeed stops dead.
	constexpr FLOAT BrakingSlice = 0.03f;
	constexpr FLOAT MinWalkSpeedSquared = 100.f;
	// Sub-stepping a non-player pawn starts when a frame's reach squared exceeds this (or the radius squared).
	constexpr FLOAT SubStepReachSquared = 1156.f;
	// Zone velocity that drifts a non-player pawn (squared size), and its gain.
	constexpr FLOAT ZoneVelocityThresholdSquared = 90000.f;
	constexpr FLOAT ZoneVelocityGain = 25.f;
	// The ledge push: probe reach and box as fractions of the radius, push speed.
	constexpr FLOAT LedgeProbeReach = 0.7f;
	constexpr FLOAT LedgeProbeBox = 0.3f;
	constexpr FLOAT LedgePushSpeed = 60.f;
	// Faces with a normal Z below this size are vertical for a step-up.
	constexpr FLOAT VerticalFaceZ = 0.08f;
	// A blocked step is retried when hit time times the step's squared length exceeds this.
	constexpr FLOAT StepRetryArea = 144.f;
	// A static-mesh wall met while embedded is reported at least this upright.
	constexpr FLOAT EmbeddedWallNormalZ = 0.71f;
	// Below this horizontal speed air control gets a boost.
	constexpr FLOAT MinAirSpeed = 10.f;
	constexpr FLOAT MinAirControl = 0.05f;
	// Only the first this many bounces of a falling step give back their unused time.
	constexpr INT RefundedBounces = 2;
	// Landing velocity is recomputed from the displacement only past these.
	constexpr FLOAT LandingRecomputeTime = 0.1f;
	constexpr FLOAT LandingRecomputeSpan = 0.003f;
	// A wall slide of a falling pawn keeps this far off the wall.
	constexpr FLOAT WallSlideOffset = 0.1f;
	// Floors with a normal Z at least this line nothing up: an actor stays upright on them.
	constexpr FLOAT SlopeRotationFlatZ = 0.95f;
	// Smoothing of the pawn's frame time.
	constexpr FLOAT SmoothedDeltaKeep = 0.8f;
	constexpr FLOAT SmoothedDeltaGain = 0.2f;

	// Banking: below this squared speed a walking pawn, below this squared
	// acceleration any pawn, levels out at this rate per second.
	constexpr FLOAT BankMinSpeedSquared = 40000.f;
	constexpr FLOAT BankMinAccelSquared = 10000.f;
	constexpr FLOAT BankLevelRate = 8.f;
	constexpr FLOAT BankBlendRate = 5.f;
	constexpr FLOAT BankMaxRollWalking = 4096.f;
	constexpr FLOAT BankMaxRollAir = 28000.f;
	// Step damping starts when the floor turns by this much or the height over it changes by this much.
	constexpr FLOAT StepDampingFloorTurn = 0.05f;
	constexpr FLOAT StepDampingHeight = 2.f;
	// First flag word: in PM_FollowOwner a pawn also takes its base's rotation.
	constexpr DWORD FollowRotationFlag1 = 0x00001000;
	// First flag word: a sprite in PM_FollowOwner sits at its owner's location plus its pivot.
	constexpr DWORD FollowWithPivotFlag1 = 0x00002000;

	// Trace flag words the physics hands to the level's checks.
	constexpr DWORD BaseTrace = TF_Pawns | TF_Movers | TF_Level | TF_UseResponses;               // 0x17
	constexpr DWORD FloorTrace = BaseTrace | TF_Volumes;                                           // 0x1F
	constexpr DWORD LedgeProbeTrace = FloorTrace | TF_StopAtFirstHit;                              // 0x3F
	constexpr DWORD AirControlTrace = TF_Movers | TF_Level | TF_StopAtFirstHit;                    // 0x26
	constexpr DWORD LandingRoomTrace = TF_Pawns | TF_Movers | TF_Level | TF_StopAtFirstHit;        // 0x27
	constexpr DWORD PenetrateTrace = BaseTrace | TF_Channel3;                                      // trace kind 3

	// Every component below 0.0001 in size.
	inline bool IsNearlyZero(const FVector& V)
	{
		return V.X < 0.0001f && V.X > -0.0001f && V.Y < 0.0001f && V.Y > -0.0001f && V.Z < 0.0001f && V.Z > -0.0001f;
	}
	// The part of Delta along a surface with normal N, scaled by the unused time.
	inline FVector SlideDelta(const FVector& Delta, const FVector& N, FLOAT Time)
	{
		return (Delta - N * (Delta | N)) * (1.f - Time);
	}
	// A normal with its Z dropped, renormalised (zero when it was vertical).
	inline FVector Flattened(FVector N)
	{
		N.Z = 0.f;
		return N.SafeNormal();
	}
	// Bits of the pawn's ledge word.
	enum ELedgeFlags : DWORD
	{
		LEDGE_PushOffLedges = 0x1,   // walking pushes the pawn off ledge edges
		LEDGE_PushedOffLedge = 0x2,  // pushed: the next walking step drops the acceleration
	};

	// A hit record before any query: nothing hit, every field defined (the
	// physics keeps positions bit-identical between runs, so no field may be left undefined).
	inline FCheckResult NewHit()
	{
		FCheckResult R{};
		R.Time = 1.f;
		R.Item = -1;
		R.Location = FVector(0.f, 0.f, 0.f);
		R.Normal = FVector(0.f, 0.f, 0.f);
		return R;
	}

	// A move that hit nothing leaves a zero normal and no actor, whatever the
	// record held before (walking reads the normal of the last move).
	inline void KeepFreeMoveClean(FCheckResult& Hit)
	{
		if (Hit.Time < 1.f) return;
		Hit.Actor = nullptr;
		Hit.Primitive = nullptr;
		Hit.Location = FVector(0.f, 0.f, 0.f);
		Hit.Normal = FVector(0.f, 0.f, 0.f);
	}

	// The actor's collision cylinder as a box extent.
	inline FVector CylinderExtent(const AActor* Actor)
	{
		return FVector(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
	}

	// A sub-step: at most MaxSubStep and at most half of what remains, once more than MaxSubStep remains.
	inline FLOAT SubStep(FLOAT Remaining)
	{
		if (Remaining <= MaxSubStep) return Remaining;
		const FLOAT Half = Remaining * 0.5f;
		return Half < MaxSubStep ? Half : MaxSubStep;
	}
}
