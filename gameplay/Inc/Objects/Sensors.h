// AESensor: an automatic watcher with a movable head (a camera, a turret's gun):
// it keeps the candidates the AI's perception reports, sweeps while nothing is
// seen, follows what it sees and raises the alarm once it has followed it long
// enough. Script owns the states; this half moves the head and keeps the lists.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class UStaticMesh;
class USound;
struct FAIEvent;

// What a sensor does each frame, as script sets it.
enum ESensorState : BYTE
{
	SENSOR_Waiting = 0,
	SENSOR_Sweeping = 1,
	SENSOR_Tracking = 2,
	SENSOR_Still = 3,
	SENSOR_Off = 4,
	SENSOR_Alarmed = 5,
	SENSOR_Wobbling = 6,
};

enum ESensorOptions : DWORD
{
	SENSOROPT_FixedHead = 0x1,
};

enum ESensorDetectOptions : DWORD
{
	SENSORDET_Enabled = 0x1,
};

enum ESensorDetection : BYTE
{
	SENSORDET_Motion = 0,
	SENSORDET_Visibility = 1,
};

// An actor already reported, with the notice priority it had then.
struct FSensorReport
{
	AActor* Actor = nullptr;
	BYTE Notice = 0;
};

class AESensor : public AEGameplayObject
{
	DECLARE_CLASS(AESensor, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	enum { MaxCandidates = 10, AlarmEvent = 7, NoticeKeepsNpcs = 3 };

	INT InitialPitch = 0, InitialYaw = 0, InitialRoll = 0;
	DWORD SensorOptions = 0;
	INT SweepAngle = 0;
	INT SweepPeriod = 0;
	INT TurnRate = 0;
	INT SweepCentreYaw = 0;
	FVector LensOffset = FVector(0, 0, 0);
	FLOAT FieldOfView = 0.f;
	FLOAT SightRange = 0.f;
	BYTE DetectionKind = SENSORDET_Motion;
	FLOAT DetectionThreshold = 0.f;
	BYTE NoticeCategory = 0;
	FLOAT AlarmDelay = 0.f;
	DWORD DetectOptions = 0;
	BYTE SensorState = SENSOR_Waiting;
	FRotator RestRotation;
	FRotator LastHeadRotation;
	INT SweepCentreOffset = 0;
	INT SweepRate = 0;
	INT SweepRange = 0;
	FLOAT CosHalfFov = 1.f;
	AActor* Target = nullptr;
	TArray<AActor*> Candidates;
	FLOAT TrackTimer = 0.f;
	FLOAT WobblePhase = 0.f;
	FName HeadBone, AttachmentBone, BaseBone;
	FRotator HeadRotation;
	TArray<FSensorReport> Reported;
	// An NPC that script links to the sensor, whose signal the armoured vehicle follows.
	AActor* LinkedPawn = nullptr;
	DWORD VehicleFlags = 0;
	USound* TurnLoopSound = nullptr;
	USound* TurnStopSound = nullptr;
	USound* AimSound = nullptr;
	USound* SweepEndSound = nullptr;
	DWORD SoundFlags = 0;

	// --- Actor overrides ------------------------------------------------------
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	// Within the sight range (inclusive) and the view cone (its edge counts as inside).
	INT CanSeePoint(const FVector& Point) override;
	// Nothing in the way, or what is in the way is the target or carries it.
	INT HasLineOfSight(const FVector& Point, AActor* Seen) override;
	void DeliverEvent(FName Event, void* Parms) override;

	// --- The sensor's own virtuals -----------------------------------------------
	// True when Actor falls below the threshold and leaves the candidates.
	virtual UBOOL FilterByMotion(AActor* Actor, FLOAT& Score);
	virtual UBOOL FilterByVisibility(AActor* Actor, FLOAT& Score);
	virtual FVector GetSensorLocation();
	virtual FVector GetSensorDirection();
	virtual void SetHeadRotation(const FRotator& NewRotation);
	virtual UBOOL OnTargetReported();
	virtual void SetSensorState(BYTE NewState);
	virtual AActor* GetForcedTarget() { return nullptr; }
	virtual void ReturnToPatrol();
	virtual UBOOL IsWithinSweepLimits(const FRotator& R) const;
	virtual void SweepStep(FLOAT DeltaSeconds);
	virtual void TurnHeadTo(FLOAT DeltaSeconds, FRotator Wanted, UBOOL bWithSounds);
	virtual void ClampHeadRotation(FRotator& R) { (void)R; }

	// Registers with the level's changed-actor manager under NoticeCategory (a
	// motion sensor needing light to see by); again after the category changed.
	void RegisterWithChanges();
	// What the AI's perception tells the sensor: code 4 an actor noticed, code 5 an actor lost.
	void ReceiveAIEvent(const FAIEvent& Event);
	void AddCandidate(AActor* Actor);
	void RemoveCandidate(AActor* Actor);
	// The score the sensor's detection kind gives Actor (-1 for a kind without a filter).
	FLOAT ScoreOf(AActor* Actor) const;
	UBOOL IsDetectionEnabled() const { return (DetectOptions & SENSORDET_Enabled) != 0; }
	// Degrees as rotation units, the way the stored settings convert them.
	static INT DegreesToUnits(INT Degrees);

	// Events raised on the sensor.
	FLOAT eventGetHeightFactor();

protected:
	// After a candidate leaves: an empty list falls back to the forced target.
	void AfterCandidateLeft();
	UBOOL KeepsTarget();
};

// Whether a sight line that met Hit still sees Seen: Hit is Seen or stands on it, however deep.
UBOOL appSeesThroughBases(AActor* Hit, AActor* Seen);

// The sensor's candidate limit, and whether a report of Actor at Notice was already made.
UBOOL appSensorAlreadyReported(const TArray<FSensorReport>& Reported, const AActor* Actor, BYTE Notice);
