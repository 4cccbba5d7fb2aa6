// A soft-body actor in the engine tests' fake level with a body of its own,
// frames of a fixed length, and a seeded generator in place of the process's.
#pragma once

#include "ActorTestFixtures.h"

#include "physics/SoftBody/SoftBody.h"
#include "physics/SoftBody/SoftBodyActor.h"

#include "core/Base/Hashes.h"

#include <vector>

namespace softbodytest
{
	// The generator every random draw of a test comes from, reset per fixture.
	struct FSeededDraws
	{
		FSeededDraws();
		~FSeededDraws();
	};

	struct FSoftBodyWorld : FActorWorld
	{
		FSeededDraws Draws;
		AESoftBodyActor* Owner = nullptr;
		UESoftBody* Body = nullptr;

		// The owner at Location with a plain body of the given class.
		explicit FSoftBodyWorld(const FVector& Location = FVector(0.f, 0.f, 500.f), UClass* BodyClass = nullptr, UClass* OwnerClass = nullptr);
		// Runs Count frames of Seconds each, the body drawn every frame, advancing the level's clock.
		void RunFrames(INT Count, FLOAT Seconds = 1.f / 60.f);
		// A rope of Segments links of Length hanging from a pinned particle 0 along -Z.
		void BuildHangingRope(INT Segments, FLOAT Length);
		// A grid of Columns x Rows cells of Cell size, rows growing along -Z, the top row pinned.
		void BuildCloth(INT Columns, INT Rows, FLOAT Cell);
	};

	// Positions of every particle, for bit-wise comparison of two runs.
	std::vector<FVector> Positions(const UESoftBody* Body);
}
