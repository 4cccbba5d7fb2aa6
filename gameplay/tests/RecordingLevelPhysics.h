// Stands in for the physics library, which the gameplay tests do not link:
// installed while it lives, it records what gameplay asks of the physics world.
#pragma once

#include "engine/Level/LevelPhysics.h"
#include "core/Math/Vector.h"

#include <utility>
#include <vector>

class FRecordingLevelPhysics : public FLevelPhysics
{
public:
	std::vector<std::pair<FVector, FVector>> Pushes;
	std::vector<AActor*> Refreshed;

	FRecordingLevelPhysics() : Before(GLevelPhysics) { GLevelPhysics = this; }
	~FRecordingLevelPhysics() override { GLevelPhysics = Before; }
	FRecordingLevelPhysics(const FRecordingLevelPhysics&) = delete;
	FRecordingLevelPhysics& operator=(const FRecordingLevelPhysics&) = delete;

	void StepLevel(ULevel*, FLOAT) override {}
	void InitBody(AActor*) override {}
	void SetBodyTransform(AActor*) override {}
	void TermBody(AActor*) override {}
	void RefreshBody(AActor* Actor) override { Refreshed.push_back(Actor); }
	UBOOL ApplyImpulse(AActor*, const FVector& Impulse, const FVector& Point) override
	{
		Pushes.push_back({Impulse, Point});
		return 1;
	}
	UBOOL ReadWorldFile(const TCHAR*) override { return 0; }
	UBOOL ReadWorldArchive(const BYTE*, INT) override { return 0; }
	void ReleasePendingWorld() override {}
	UBOOL WriteWorldArchive(ULevel*, TArray<BYTE>&) override { return 0; }
	void ReleaseLevelWorld(ULevel*) override {}

private:
	FLevelPhysics* const Before;
};
