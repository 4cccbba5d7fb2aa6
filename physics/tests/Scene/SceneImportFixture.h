// One import of a small scene file into a fresh kit world, with what the kit
// was told, and writers for the world header and the subspace around a test's blocks.
#pragma once

#include "SceneFileWriter.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneImporter.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitWorld.h"

#include <functional>
#include <string>
#include <vector>

namespace SceneImportFixture
{
	// One list shared by every test in the program. The message callback captures nothing and so
	// cannot reach a particular FImport; it needs somewhere global to write.
	inline std::vector<std::string>& Errors()
	{
		static std::vector<std::string> Lines;
		return Lines;
	}

	// One import of a file into a fresh world, with what the kit was told.
	struct FImport
	{
		// Declared before Importer, which binds to *World as the members are initialised in order.
		// The raw pointer holds a reference that the destructor gives up.
		KitWorld* World = new KitWorld(KitWorldSettings());
		SceneImporter Importer{*World};
		SceneImportReport Report;

		// Clears what an earlier import left behind, so Errors() speaks for the latest FImport
		// only. Two alive at once would share the list, and the first to go would switch the
		// output off for both.
		FImport()
		{
			Errors().clear();
			KitSetMessageOutput([](const char* Text) { Errors().push_back(Text); });
		}
		~FImport()
		{
			// Comes before the world is released, so messages from tearing it down do not land in
			// Errors().
			KitSetMessageOutput(nullptr);
			World->RemoveReference();
		}
		// The source and stream end with this call; what the tests look at afterwards lives in
		// Importer, World and Report.
		void Run(const SceneFileWriter& W)
		{
			SceneMemorySource Source(W.Get());
			SceneTokenStream Stream(Source);
			Importer.ImportWorld(Stream, Report);
		}
		bool Reported(const std::string& Line) const
		{
			for (const std::string& L : Report.GetLines())
				if (L.find(Line) != std::string::npos) return true;
			return false;
		}
	};

	// The world header, a body of blocks, END_WORLD.
	inline SceneFileWriter World(bool bBinary, int Version, const std::function<void(SceneFileWriter&)>& Body)
	{
		// Version is only written into the header here. Body has to lay out its blocks for the
		// same version by itself.
		SceneFileWriter W(bBinary);
		W.Key("BEGIN_WORLD").Str("test world").Key("VERSION").Int(Version).Key("WORLD_SCALE").Float(1.f);
		Body(W);
		W.Key("END_WORLD");
		return W;
	}

	// Writes the deactivator fields whatever the version, so it fits files from 1340 on;
	// SubspaceOf serves the older ones too.
	inline void Subspace(SceneFileWriter& W, float GravityZ, const std::function<void(SceneFileWriter&)>& Entries)
	{
		W.Key("BEGIN_SUBSPACE").Str("space").Key("GRAVITY").Vec(0.f, 0.f, GravityZ).Key("TOLERANCE").Float(0.1f);
		W.Key("HAS_DEACTIVATOR").Bool(true).Key("DEACTIVATOR_SHORT_FREQUENCY").Float(5.f).Key("DEACTIVATOR_LONG_FREQUENCY").Float(1.f);
		W.Key("RESOLVER").Key("SIMPLE");
		Entries(W);
		W.Key("END_SUBSPACE");
	}
	// A version-aware subspace: the deactivator fields only where the version has them.
	inline void SubspaceOf(SceneFileWriter& W, int Version, const std::function<void(SceneFileWriter&)>& Entries)
	{
		W.Key("BEGIN_SUBSPACE").Str("space").Key("GRAVITY").Vec(0.f, 0.f, -9.8f).Key("TOLERANCE").Float(0.1f);
		if (Version >= 1340) W.Key("HAS_DEACTIVATOR").Bool(false);
		W.Key("RESOLVER").Key("SIMPLE");
		Entries(W);
		W.Key("END_SUBSPACE");
	}

	// An inline geometry block of the eight corners of an axis box about the origin.
	inline void BoxGeometry(SceneFileWriter& W, int Version, const std::string& Name, KitVector Half)
	{
		W.Key("BEGIN_GEOMETRY").Key("Inline").Str(Name).Int(8);
		// The bits of i choose the signs: corner 5 is +X, -Y, +Z. The faces below rely on this
		// numbering.
		for (int i = 0; i < 8; ++i) W.Vec((i & 1) ? Half.X : -Half.X, (i & 2) ? Half.Y : -Half.Y, (i & 4) ? Half.Z : -Half.Z);
		// Two triangles for each of the six sides, such as {0, 1, 3} and {0, 3, 2} for the one at
		// -Z.
		const int Faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4},
			{1, 5, 7}, {1, 7, 3}};
		W.Int(12);
		for (const auto& F : Faces) W.Int(F[0]).Int(F[1]).Int(F[2]);
		if (Version >= 2000) W.Key("TYPE").Key("BOX");
		W.Key("END_GEOMETRY", true);
	}

	// Type decides which fields reach the file: Radius for spheres, Geometry and bConvex for
	// geometric primitives. Mask is dropped below version 1350.
	struct FPrimitiveSpec
	{
		const char* Type = "SphericalPrimitive";
		float Mass = 1.f;
		KitVector Translation;
		float Radius = 0.5f;      // spheres
		std::string Geometry;     // geometric primitives
		bool bConvex = true;
		int Mask = 0;
	};

	struct FBodySpec
	{
		std::string Name;
		KitVector Translation;
		KitVector Displacement;
		KitVector LinearVelocity;
		bool bActive = true;
		bool bKeyframed = false;
		bool bCollisionsDisabled = false;
		int FilterInfo = 0;
		std::vector<FPrimitiveSpec> Primitives;
	};

	// Fields come in a fixed order, with the primitives nested before the end of the body.
	// FilterInfo and bKeyframed are written only from version 2000 on, so setting them for an
	// older file has no effect.
	inline void Body(SceneFileWriter& W, int Version, const FBodySpec& B)
	{
		W.Key("BEGIN_RIGID_BODY").Str(B.Name).Key("ELLASTICITY").Float(0.2f).Key("STATIC_FRICTION").Float(0.7f);
		W.Key("DYNAMIC_FRICTION").Float(0.5f).Key("ROTATION").Float(0.f).Vec(0.f, 0.f, 1.f);
		W.Key("TRANSLATION").Vec(B.Translation.X, B.Translation.Y, B.Translation.Z);
		W.Key("LINEAR_VELOCITY").Vec(B.LinearVelocity.X, B.LinearVelocity.Y, B.LinearVelocity.Z).Key("ANGULAR_VELOCITY").Vec(0.f, 0.f, 0.f);
		W.Key("COLLISIONS_DISABLED").Bool(B.bCollisionsDisabled).Key("ACTIVE").Bool(B.bActive);
		W.Key("DISPLACEMENT").Vec(B.Displacement.X, B.Displacement.Y, B.Displacement.Z);
		if (Version >= 2000) W.Key("COLLISION_FILTER_INFO").Int(B.FilterInfo).Key("KEYFRAMED").Bool(B.bKeyframed);
		for (const FPrimitiveSpec& P : B.Primitives)
		{
			W.Key("BEGIN_PRIMITIVE").Key(P.Type).Str("part").Key("MASS").Float(P.Mass).Key("ROTATION").Float(0.f).Vec(0.f, 0.f, 1.f);
			W.Key("TRANSLATION").Vec(P.Translation.X, P.Translation.Y, P.Translation.Z);
			if (Version >= 1350) W.Key("COLLISION_MASK").Int(P.Mask);
			if (std::string(P.Type) == "SphericalPrimitive") W.Key("RADIUS").Float(P.Radius);
			else if (std::string(P.Type) == "GeometricPrimitive")
			{
				W.Key("GEOMETRY").Str(P.Geometry);
				if (Version >= 140) W.Key("CONVEX").Bool(P.bConvex);
			}
			W.Key("COLLISIONS_DISABLED").Bool(false).Key("END_PRIMITIVE", true);
		}
		W.Key("END_RIGID_BODY", true);
	}

	// The pairs in NoCollision follow all the bodies, so both names have already appeared in the
	// file by then.
	inline void Collection(SceneFileWriter& W, int Version, const std::vector<FBodySpec>& Bodies,
		const std::vector<std::pair<std::string, std::string>>& NoCollision = {})
	{
		W.Key("BEGIN_COLLECTION").Key("RBCollection").Str("bodies").Key("ODE_SOLVER").Key("EULER").Key("REFRESH_RATE").Float(60.f);
		for (const FBodySpec& B : Bodies) Body(W, Version, B);
		for (const auto& P : NoCollision) W.Key("NO_COLLISION").Str(P.first).Str(P.second);
		W.Key("END_COLLECTION", true);
	}
}
using namespace SceneImportFixture;
