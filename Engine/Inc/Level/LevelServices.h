// FLevelServices: what a level asks of the engine that made it: the client's
// viewports, the audio subsystem, the default primitive, the interaction
// master and the lock-step link. The session layer gives the real one; a
// level without services (tests, tools) skips the steps that need them.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class UViewport;
class UPrimitive;
struct FDynamicLight;

class UAudioSubsystem;

class FLevelServices
{
public:
	virtual ~FLevelServices() = default;
	virtual UBOOL IsEditor() { return 0; }
	virtual INT NumViewports() { return 0; }
	virtual UViewport* GetViewport(INT Index) { (void)Index; return nullptr; }
	// The viewport reads its input for DeltaSeconds (-1 resets it).
	virtual void ReadViewportInput(UViewport* Viewport, FLOAT DeltaSeconds) { (void)Viewport; (void)DeltaSeconds; }
	virtual void Rumble(UViewport* Viewport, FLOAT A, FLOAT B) { (void)Viewport; (void)A; (void)B; }
	virtual UPrimitive* GetDefaultPrimitive() { return nullptr; }
	virtual void StopActorSounds(AActor* Actor) { (void)Actor; }
	virtual UAudioSubsystem* GetAudio() { return nullptr; }
	virtual void TickInteractionMaster(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	// Lock-step play: the link is present, active and the network layer up.
	virtual UBOOL InLockStepGame() { return 0; }
	virtual UBOOL LockStepRunning() { return 0; }
	// Posts the lock-step synchronisation event of the given number.
	virtual void PostSyncEvent(INT Event) { (void)Event; }
	// The engine's frame counter.
	virtual QWORD FrameCounter() { return 0; }
	// The command line carries the switch.
	virtual UBOOL HasSwitch(const TCHAR* Switch) { (void)Switch; return 0; }
	// The renderer completes a spot or projected light's record (its colour
	// and projection) before the lighting estimate projects a point through
	// it. Without a renderer nothing is set up and the light adds no light.
	virtual UBOOL SetupLightProjection(FDynamicLight& Light) { (void)Light; return 0; }
	// Two players share this machine's screen: a co-operative session whose
	// partner is not remote.
	virtual UBOOL IsSplitScreen() { return 0; }
};
