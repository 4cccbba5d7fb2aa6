// UERVD: the state of the remote-view device while the player looks through it.
// Each frame it finds what the device aims at within 3000 units, locks onto
// a target that declares itself scannable after 1.5 seconds of aim (once per
// target for the whole map), runs the target's actions on the use input (a
// hold action after 10 seconds), places the HUD's aim point, and reports the
// first time that point enters the volume script watches.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "core/Object/UnObject.h"

class AActor;
class AController;
class AEPlayerController;
class APawn;

// What a remote-view target answers; an actor without it is no target (caps 0).
class FRemoteViewTarget
{
public:
	virtual ~FRemoteViewTarget() = default;
	// RVDCAP_ bits; 0 is no target.
	virtual BYTE GetRVDCaps() { return 0; }
	virtual void RVDAction(INT Code, AController* User) { (void)Code; (void)User; }
	// The gameplay object's end of any interaction, and the start of the device's hold action.
	virtual void EndInteraction(AController* User) { (void)User; }
	virtual void BeginRVDHold(APawn* User) { (void)User; }
};

// The volume script has the device watch: its flags and its pattern event.
class FRemoteViewWatch
{
public:
	virtual ~FRemoteViewWatch() = default;
	virtual BYTE& RVDWatchFlags() = 0;
	virtual FName RVDWatchPattern() const = 0;
	virtual FName RVDWatchLabel() const = 0;
	// Whether the volume takes in the point (a volume's own test of its brush).
	virtual UBOOL RVDWatchHolds(const FVector& Point) = 0;
};

enum ERemoteViewCaps : BYTE
{
	RVDCAP_Lockable = 0x04,
	RVDCAP_ActionA = 0x08,
	RVDCAP_ActionB = 0x10,
	RVDCAP_Hold = 0x20,
};

enum ERemoteViewState : BYTE
{
	RVDS_None = 0,
	RVDS_Locked = 1,
	RVDS_ActionA = 2,
	RVDS_ActionB = 3,
	RVDS_Hold = 4,
};

enum
{
	RVDF_Locked = 0x1,
	RVDF_UseHeld = 0x1,
	RVDF_InWatch = 0x1,
	RVDWATCH_Reported = 0x1,
	RVDWATCH_Ignored = 0x2,
	RVDREC_Recording = 0x1,
};

inline constexpr FLOAT RVD_Reach = 3000.f;
inline constexpr FLOAT RVD_LockSeconds = 1.5f;
inline constexpr FLOAT RVD_HoldSeconds = 10.f;
// The gameplay event a hold action starts with.
inline constexpr INT RVD_HoldInteraction = 14;

class UERVD : public UObject
{
	DECLARE_CLASS(UERVD, UObject, 0, Tessera)

	AEPlayerController* DeviceOwner = nullptr;
	UBOOL bActive = 0;
	TArray<AActor*> ScannedTargets;
	AActor* DeviceTarget = nullptr;
	DWORD ScanFlags = 0;
	DWORD TargetCaps = 0;
	BYTE DeviceState = RVDS_None;
	FLOAT LockTime = 0.f;
	FLOAT HoldTime = 0.f;
	DWORD InputFlags = 0;
	FVector AimPoint;
	DWORD VolumeFlags = 0;
	AActor* WatchVolume = nullptr;
	// Script's, never the device's own: bit 0 while what it sees is being recorded.
	DWORD RecordFlags = 0;
	INT AimMode = 0;

	void Tick(FLOAT DeltaSeconds);
	// Code 0: the use input released; any other re-sends the current state's action.
	void SendAction(INT Code);
	void eventPlayLockSound();
	// Forgets the actors on their way out, so no target is kept past its destruction.
	void ForgetDestroyed();

private:
	AActor* AimedActor(FVector& HitPoint);
	void ChangeTarget(AActor* Hit);
	void WatchAimPoint();
	static BYTE CapsOf(AActor* A);
};
