// Small engine objects the game's scripts and AI build on: a singly linked
// list of 32-bit values, the patrol paths of a patrol, and the data of a
// cinematic camera path whose behaviour the game's cinematic class gives.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Math/BSplineCurve.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AActor;
class FArchive;

// One node of a list; deleted as soon as it leaves its list.
class UEListNode : public UObject
{
	DECLARE_CLASS(UEListNode, UObject, 0, Engine)
	// An object handle or an integer, compared by identity.
	DWORD Value = 0;
	UEListNode* Next = nullptr;
};

// A list that owns its nodes; nodes are made in the list's outer.
class UESList : public UObject
{
	DECLARE_CLASS(UESList, UObject, 0, Engine)
	UEListNode* Head = nullptr;

	// A list that goes takes its nodes with it.
	void Destroy() override;
	void Append(DWORD Value);
	// The new node goes before the first node holding Key; without one it goes nowhere.
	void InsertBefore(DWORD Value, DWORD Key);
	void RemoveFirst();
	// Only the first node holding Value leaves.
	void Remove(DWORD Value);
	void Clear();
	INT Count() const;

private:
	UEListNode* NewNode(DWORD Value);
	static void DeleteNode(UEListNode* Node);
};

// One patrol path: four values (the second its length, worked out in the
// editor; the third and fourth its spline's parameters), the spline's
// control points and a second point list.
struct FPatrolSlot
{
	INT Values[4] = {0, 0, 0, 0};
	TArray<FVector> ControlPoints;
	TArray<FVector> Points;
};

class UEPatrolInfo : public UObject
{
	DECLARE_CLASS(UEPatrolInfo, UObject, 0, Engine)
	FPatrolSlot PatrolSlots[3];
};

// One keyframe of a cinematic path: from its sample on, the driven actor
// blends towards the next keyframe's speed, view value and rotation over the
// next keyframe's blend distance.
struct FCinKeyframe
{
	INT SampleIndex = 0;
	FLOAT ViewValue = 0.f;
	FLOAT WaitTime = 0.f;
	FLOAT Speed = 0.f;
	FRotator Rotation = FRotator(0, 0, 0);
	FLOAT BlendDistance = 0.f;
};

FArchive& operator<<(FArchive& Ar, FCinKeyframe& Key);

// Bits of UECinInfo::PathFlags.
enum ECinPathFlags : DWORD
{
	CINPATH_FaceAlongPath = 0x1,
};

// Bits of UECinInfo::RunFlags.
enum ECinRunFlags : DWORD
{
	CINRUN_Running = 0x1,
	CINRUN_WaitDone = 0x2,
};

// The data of a cinematic camera path; the game's cinematic class moves the camera.
class UECinInfo : public UObject
{
	DECLARE_CLASS(UECinInfo, UObject, 0, Engine)
	void StaticConstructor();

	TArray<FCinKeyframe> CinKeys;
	FBSplineCurve CinSpline;
	INT SplineOrder = 0;
	INT SplineParam = 0;
	INT SampleCount = 0;
	// The spline's control points, and the path's points by sample index.
	TArray<FVector> CinPointsA;
	TArray<FVector> CinPointsB;
	AActor* EndActor = nullptr;
	AActor* LookAtTarget = nullptr;
	DWORD PathFlags = 0;
	FName StartEventName;
	FName StartEventLabel;
	// Where the driven actor is along the path.
	DWORD RunFlags = 0;
	INT SegmentIndex = 0;
	FCinKeyframe CurrentKey;
	FCinKeyframe NextKey;
	INT SampleIndex = 0;
	INT PrevSampleIndex = 0;
	FVector SegmentStart = FVector(0, 0, 0);
	FVector SegmentEnd = FVector(0, 0, 0);
	FVector SegmentDelta = FVector(0, 0, 0);
	FLOAT SegmentLength = 0.f;
	FLOAT SegmentDistance = 0.f;
	FLOAT KeyDistance = 0.f;
	FLOAT WaitTimer = 0.f;

	// The stored form: the reflected fields, then the keyframes and both point lists.
	void Serialize(FArchive& Ar) override;
	// The keyframes and point lists alone; a damaged path is dropped whole.
	void SerializePath(FArchive& Ar);
	// Moves the actor Client holds one frame along the path; true once the path has ended.
	virtual INT UpdateCinematic(UObject* Client, FLOAT DeltaSeconds) { (void)Client; (void)DeltaSeconds; return 0; }
};

// The cheat object a player controller makes from script: a script class
// whose native side is its class alone.
class UCheatManager : public UObject
{
	DECLARE_CLASS(UCheatManager, UObject, 0, Engine)
};
