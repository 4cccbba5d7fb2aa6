/*
 * Builds small scenes in memory, imports them and compares what the importer hands out, the lines
 * of its report and the collected errors. The scenes come from callbacks that write tokens through
 * SceneFileWriter, so one description can serve as text or as binary. FImport keeps importer,
 * report and world together, and a new one per case keeps the report and filter of one case out of
 * the next. The last test writes its header by hand instead, so that the file can stop in the
 * middle of a block.
 */
#include "SceneImportFixture.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneImporter.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
	// Writes one complete block of enabled pairs. {3, 5} becomes COLLISIONS_ENABLED GROUP 3 GROUP
	// 5, and the numbers go out unchecked, so callers can pass groups the importer has to refuse.
	void Groups(SceneFileWriter& W, const std::vector<std::pair<int, int>>& Pairs)
	{
		W.Key("BEGIN_ENABLED_COLLISION_GROUPS").Str("groups");
		for (const auto& P : Pairs) W.Key("COLLISIONS_ENABLED").Key("GROUP").Int(P.first).Key("GROUP").Int(P.second);
		W.Key("END_ENABLED_COLLISION_GROUPS");
	}
}

TEST(SceneImporter, GravityAndItsReport)
{
	// A null Line means the report must stay empty for that gravity.
	struct FCase { float Z; const char* Line; };
	const FCase Cases[] = {
		{-2.f, "Gravity strength seems too low - at least for real world"},
		{-25.f, "Gravity strength seems too high -at least for real world"},
		{-9.8f, nullptr},
	};
	for (bool bBinary : {false, true})
		for (const FCase& C : Cases)
		{
			FImport I;
			I.Run(World(bBinary, 2000, [&](SceneFileWriter& W) { Subspace(W, C.Z, [](SceneFileWriter&) {}); }));
			EXPECT_TRUE(I.Importer.HasSubspace());
			EXPECT_EQ("test world", I.Importer.GetName());
			EXPECT_EQ("space", I.Importer.GetSubspaceName());
			EXPECT_FLOAT_EQ(0.1f, I.Importer.GetTolerance());
			// Compared exactly, so a Z such as -9.8f has to survive being written as text and read
			// back without losing a bit.
			EXPECT_EQ(C.Z, I.World->GetSettings().Gravity.Z) << C.Z;
			// One complaint brings two label lines with it, because the report prints the open
			// contexts above the first line added inside them. Without a complaint not even the
			// labels appear.
			if (C.Line)
				EXPECT_EQ((std::vector<std::string>{"WORLD : World_0", "   SUBSPACE : space", std::string("      ") + C.Line}),
					I.Report.GetLines());
			else
				EXPECT_TRUE(I.Report.GetLines().empty()) << C.Z;
			EXPECT_TRUE(Errors().empty()) << C.Z << (Errors().empty() ? "" : Errors()[0]);
		}
}

TEST(SceneImporter, GroupFilterByVersionAndGroups)
{
	struct FCase { const char* Name; int Version; std::vector<std::pair<int, int>> Pairs; bool bFilter; const char* Line; };
	// The version decides first: 1999 gets a filter without naming a pair, while 2000 gets one
	// just when a usable pair was enabled. The pairs with 32, 40 and -1 are reported and leave no
	// filter behind.
	const FCase Cases[] = {
		{"old file", 1999, {}, true, nullptr},
		{"new file without groups", 2000, {}, false, nullptr},
		{"new file with groups", 2000, {{3, 5}}, true, nullptr},
		{"reserved group", 2000, {{3, 32}}, false, "You are enabling collisions for group 32 on import."},
		{"no such group", 2000, {{3, 40}}, false, "Collision groups 3 and 40 are not groups; pair ignored."},
		{"negative group", 2000, {{-1, 4}}, false, "Collision groups -1 and 4 are not groups; pair ignored."},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(World(true, C.Version, [&](SceneFileWriter& W) {
			Subspace(W, -9.8f, [&](SceneFileWriter& S) { if (!C.Pairs.empty()) Groups(S, C.Pairs); });
		}));
		EXPECT_EQ(C.bFilter, I.Importer.GetGroupFilter() != nullptr) << C.Name;
		// Covers both outcomes. If the importer made no filter, the null pointer stays null
		// through the cast, and the world must then have none either.
		EXPECT_EQ(static_cast<KitCollisionFilter*>(I.Importer.GetGroupFilter()), I.World->GetCollisionFilter()) << C.Name;
		if (C.Line)
		{
			EXPECT_TRUE(I.Reported(C.Line)) << C.Name;
			// Group 32 is answered with two report lines, the pairs that are no groups with one.
			if (C.Pairs[0].second == 32) EXPECT_TRUE(I.Reported("This could cause some unexpected behavior.")) << C.Name;
		}
		EXPECT_TRUE(Errors().empty()) << C.Name;
	}
}

TEST(SceneImporter, NewFiltersJoinTheWorldsOwn)
{
	// A single filter becomes a list with the new one after it; a list gains it at its end.
	for (bool bList : {false, true})
	{
		FImport I;
		KitPairwiseFilter* Own = new KitPairwiseFilter();
		KitCollisionFilter* Installed = Own;
		if (bList)
		{
			Installed = new KitFilterList({Own});
			Own->RemoveReference();
		}
		I.World->SetCollisionFilter(Installed);
		// The test gives up its own reference here, so from now on the world keeps the filter
		// alive. Own is used below just as an address to compare.
		Installed->RemoveReference();
		// Version 1999 makes the importer create a group filter although the scene holds nothing,
		// which is what forces the merge with the installed filter.
		I.Run(World(false, 1999, [](SceneFileWriter&) {}));
		const KitFilterList* List = dynamic_cast<const KitFilterList*>(I.World->GetCollisionFilter());
		ASSERT_NE(nullptr, List) << bList;
		// Fatal on failure, since the next lines index both members.
		ASSERT_EQ(2u, List->GetMembers().size()) << bList;
		EXPECT_EQ(static_cast<KitCollisionFilter*>(Own), List->GetMembers()[0]) << bList;
		EXPECT_EQ(static_cast<KitCollisionFilter*>(I.Importer.GetGroupFilter()), List->GetMembers()[1]) << bList;
	}
}

TEST(SceneImporter, BlocksPassedOverAndTheirReport)
{
	FImport I;
	// Text encoding matters for the numbers below: the search counts passed tokens in text but
	// bytes in binary.
	I.Run(World(false, 2000, [](SceneFileWriter& W) {
		Subspace(W, -9.8f, [](SceneFileWriter& S) {
			S.Key("BEGIN_DEFLECTOR").Int(1).Int(2).Key("END_DEFLECTOR");
			// No jump count is expected for this entry, unlike for the blocks around it, which are
			// searched to their END keyword.
			S.Key("NO_COLLISION").Str("a").Str("b");
			S.Key("BEGIN_COLLECTION").Key("Jelly").Int(3).Key("END_COLLECTION");
		});
		Subspace(W, -9.8f, [](SceneFileWriter&) {});
		W.Key("BEGIN_GEOMETRY").Key("Sphere").Int(1).Key("END_GEOMETRY");
	}));
	// Three spaces stand for one open context, so lines move back from six to three once the first
	// subspace is closed. The jump counts leave out the END keyword: DEFLECTOR holds 1 and 2, so
	// 2. The 15 depends on what Subspace writes and changes with that helper.
	const std::vector<std::string> Expected = {
		"WORLD : World_0",
		"   SUBSPACE : space",
		"      Fast Deformable import not supported and ignored.",
		"      2 lines/bytes jumped",
		"      External pairwise collision disabling ignored on import.",
		"      Entity Collection type: Jelly, unrecognised and ignored on import.",
		"      1 lines/bytes jumped",
		"   Physkit 2 does not support multiple subspaces, extra subspaces ignored.",
		"   15 lines/bytes jumped",
		"   Geometry type: Sphere unknown or unsupported in Physkit 2.",
		"   1 lines/bytes jumped",
	};
	EXPECT_EQ(Expected, I.Report.GetLines());
	EXPECT_TRUE(Errors().empty()) << "the world ended at END_WORLD";
}

TEST(SceneImporter, DisplayWorldMarkersAndGeometries)
{
	FImport I;
	I.Run(World(true, 2000, [](SceneFileWriter& W) {
		W.Key("BEGIN_DISPLAY_WORLD").Int(9).Key("END_DISPLAY_WORLD").Key("FAST_SUBSPACE").Bool(true);
		W.Key("BEGIN_MARKER_LIST").Str("spots");
		W.Key("BEGIN_MARKER").Str("door").Key("TRANSLATION").Vec(1.f, 2.f, 3.f).Key("ROTATION").Float(0.f).Vec(0.f, 0.f, 1.f).Key("END_MARKER");
		W.Key("END_MARKER_LIST");
		// An inline mesh: a name, 3 and three vertices, then 1 and the three vertex indices of its
		// triangle.
		W.Key("BEGIN_GEOMETRY").Key("Inline").Str("tri").Int(3).Vec(0.f, 0.f, 0.f).Vec(1.f, 0.f, 0.f).Vec(0.f, 1.f, 0.f);
		// The true argument writes the closing keyword in its marked form, which in binary puts
		// the marker id before the keyword id.
		W.Int(1).Int(0).Int(1).Int(2).Key("TYPE").Key("MESH").Key("END_GEOMETRY", true);
	}));
	EXPECT_EQ((std::vector<std::string>{"WORLD : World_0", "   Physkit 2 hke import does not support display worlds. Display world ignored."}),
		I.Report.GetLines());
	ASSERT_EQ(1u, I.Importer.GetMarkerLists().size());
	ASSERT_EQ(1u, I.Importer.GetMarkerLists()[0].Markers.size());
	EXPECT_EQ("door", I.Importer.GetMarkerLists()[0].Markers[0].Name);
	EXPECT_EQ(KitVector(1.f, 2.f, 3.f), I.Importer.GetMarkerLists()[0].Markers[0].Translation);
	ASSERT_EQ(1u, I.Importer.GetGeometries().size());
	EXPECT_EQ(ESceneShapeKind::Mesh, I.Importer.GetGeometries()[0]->GetKind());
	EXPECT_TRUE(Errors().empty());
}

TEST(SceneImporter, CutFilesEndTheImport)
{
	struct FCase { const char* Name; std::string Tail; const char* Line; const char* Error; };
	// Line is null where just the error is checked. The unknown block does reach END_WORLD, yet it
	// still ends the import: a BEGIN keyword the importer does not know is not skipped like the
	// unsupported ones.
	const FCase Cases[] = {
		{"inside a subspace", " BEGIN_SUBSPACE s GRAVITY 0 0 -9.8 TOLERANCE 0 HAS_DEACTIVATOR FALSE RESOLVER X NO_COLLISION a b",
			"The file ends inside the subspace", "Unexpected token importing world"},
		{"inside a display world", " BEGIN_DISPLAY_WORLD 1 2 3", nullptr, "Unexpected token importing world"},
		{"an unknown block", " BEGIN_JELLY 4 END_WORLD", nullptr, "Unexpected token importing world"},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		SceneFileWriter W(false);
		// Nothing is written after Tail, so the stream runs out exactly where the case stops.
		W.Key("BEGIN_WORLD").Str("w").Key("VERSION").Int(2000).Key("WORLD_SCALE").Float(2.f).Raw(C.Tail);
		I.Run(W);
		// What was read before the cut is kept, here the scale of 2.
		EXPECT_EQ(2.f, I.Importer.GetWorldScale()) << C.Name;
		if (C.Line) EXPECT_TRUE(I.Reported(C.Line)) << C.Name;
		// Searched for rather than compared as a list, so other messages beside it do not fail the
		// case.
		EXPECT_NE(Errors().end(), std::find(Errors().begin(), Errors().end(), C.Error)) << C.Name;
		EXPECT_EQ(-1, I.Report.GetDepth()) << C.Name << ": contexts are popped";
	}
}
