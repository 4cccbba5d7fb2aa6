/*
 * Checks how boxes are recognised from loose corners and how a geometry block is read into mesh,
 * hull, box and capsule shapes, or refused. SceneFitBox is tested directly on points. The other
 * tests write a block with SceneFileWriter, pass its bytes through a memory source and a token
 * stream to SceneGeometry::Read, then look at the shapes, the report lines and where the stream
 * stopped. The blocks start at the geometry's name, because that is where Read begins.
 */
#include "SceneFileWriter.h"

#include "physics/Scene/SceneGeometry.h"
#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
	// The corners of a box with the given half extents, turned about Z by Angle and
	// moved to Centre, in a scrambled order.
	std::vector<KitVector> BoxCorners(KitVector Half, float Angle, KitVector Centre)
	{
		// Each corner number from 0 to 7 appears once, so the fit cannot lean on a regular order.
		// The bits choose the signs: 5 is binary 101, which gives +X, -Y, +Z.
		const int Order[8] = {5, 0, 3, 6, 1, 7, 2, 4};
		const float C = std::cos(Angle), S = std::sin(Angle);
		std::vector<KitVector> Points;
		for (int i : Order)
		{
			const KitVector L((i & 1) ? Half.X : -Half.X, (i & 2) ? Half.Y : -Half.Y, (i & 4) ? Half.Z : -Half.Z);
			// Turns the corner about the origin first and moves it afterwards; the other way
			// round, Centre would be turned too.
			Points.push_back(KitVector(C * L.X - S * L.Y, S * L.X + C * L.Y, L.Z) + Centre);
		}
		return Points;
	}

	// A null Type leaves the TYPE pair out, as in files before 2000. bEnd is false when the caller
	// writes END_GEOMETRY itself. The length of Indices should be a multiple of 3, because the
	// triangle count rounds down while every index is still written.
	void WriteGeometry(SceneFileWriter& W, const std::string& Name, const std::vector<KitVector>& Points,
		const std::vector<int>& Indices, const char* Type, bool bEnd = true)
	{
		W.Str(Name).Int(int(Points.size()));
		for (const KitVector& P : Points) W.Vec(P.X, P.Y, P.Z);
		W.Int(int(Indices.size() / 3));
		for (int I : Indices) W.Int(I);
		if (Type) W.Key("TYPE").Key(Type);
		if (bEnd) W.Key("END_GEOMETRY", true);
	}

	// Drops the kit's messages for as long as it lives, for tests that provoke refusals on
	// purpose. The destructor resets the output, so a failed assertion that leaves the test early
	// does not keep later tests silent.
	struct FQuiet
	{
		FQuiet() { KitSetMessageOutput([](const char*) {}); }
		~FQuiet() { KitSetMessageOutput(nullptr); }
	};
}

TEST(SceneGeometry, BoxRecognition)
{
	struct FCase { const char* Name; std::vector<KitVector> Points; bool bBox; };
	std::vector<KitVector> Sheared = BoxCorners({1.f, 2.f, 3.f}, 0.f, {});
	// Shifts corners at Z = 3 by 0.9 and those at Z = -3 by -0.9. There are still eight corners
	// with flat faces, but the edges no longer meet at right angles.
	for (KitVector& P : Sheared) P.X += 0.3f * P.Z;
	std::vector<KitVector> Off = BoxCorners({1.f, 2.f, 3.f}, 0.f, {});
	// Moves the fourth point, corner 6, from Y = 2 to 2.005, so the fit has to be stricter than
	// 0.005 at this size.
	Off[3].Y += 0.005f;
	const FCase Cases[] = {
		{"axis box", BoxCorners({1.f, 2.f, 3.f}, 0.f, {}), true},
		{"turned and moved", BoxCorners({1.f, 2.f, 3.f}, 0.7f, {10.f, -4.f, 2.f}), true},
		{"sheared", Sheared, false},
		{"one corner off a face", Off, false},
		{"seven corners", std::vector<KitVector>(Off.begin(), Off.begin() + 7), false},
		{"all in one point", std::vector<KitVector>(8, KitVector(1.f, 1.f, 1.f)), false},
	};
	for (const FCase& C : Cases)
	{
		SceneBoxFit Fit;
		ASSERT_EQ(C.bBox, SceneFitBox(C.Points, Fit)) << C.Name;
		if (!C.bBox) continue;
		// Whatever the edge order, the half extents are 1, 2 and 3 and every corner
		// maps back onto one of the box's corners.
		std::vector<float> Half = {Fit.HalfExtents.X, Fit.HalfExtents.Y, Fit.HalfExtents.Z};
		std::sort(Half.begin(), Half.end());
		EXPECT_NEAR(1.f, Half[0], 1e-4f) << C.Name;
		EXPECT_NEAR(2.f, Half[1], 1e-4f) << C.Name;
		EXPECT_NEAR(3.f, Half[2], 1e-4f) << C.Name;
		for (const KitVector& P : C.Points)
		{
			// The transpose undoes the rotation, which takes the corner into the box's own frame.
			// There each coordinate must be plus or minus the half extent of the same axis.
			const KitVector L = Fit.Frame.Rotation.Transposed() * (P - Fit.Frame.Translation);
			for (int k = 0; k < 3; ++k) EXPECT_NEAR(Fit.HalfExtents[k], std::fabs(L[k]), 1e-4f) << C.Name;
		}
	}
}

TEST(SceneGeometry, BoxGeometryBuildsBoxAndCapsule)
{
	for (bool bBinary : {false, true})
	{
		SceneFileWriter W(bBinary);
		WriteGeometry(W, "crate", BoxCorners({1.f, 2.f, 3.f}, 0.f, {0.f, 0.f, 5.f}), {0, 1, 2, 2, 3, 4}, "BOX");
		// A token after the block shows whether Read stops right behind END_GEOMETRY, neither
		// short of it nor beyond.
		W.Key("NEXT");
		SceneMemorySource Source(W.Get());
		SceneTokenStream Stream(Source);
		SceneImportReport Report;
		SceneGeometry Geometry(0);
		ASSERT_TRUE(Geometry.Read(Stream, Report));
		EXPECT_TRUE(Report.GetLines().empty());
		EXPECT_EQ("crate", Geometry.GetName());
		EXPECT_EQ(ESceneShapeKind::Box, Geometry.GetKind());
		ASSERT_NE(nullptr, Geometry.GetMeshShape());
		EXPECT_EQ(8u, Geometry.GetMeshShape()->GetPoints().size());
		EXPECT_EQ(2u, Geometry.GetMeshShape()->GetTriangles().size());
		ASSERT_NE(nullptr, Geometry.GetHullShape());
		EXPECT_EQ(0.f, Geometry.GetHullShape()->GetRadius());
		ASSERT_NE(nullptr, Geometry.GetBoxShape());
		const KitVector Half = Geometry.GetBoxShape()->GetHalfExtents();
		EXPECT_EQ(KitVector(0.f, 0.f, 5.f), Geometry.GetBoxFrame().Translation);
		ASSERT_NE(nullptr, Geometry.GetCapsuleShape());
		// The radius is the middle half extent, 2, and the ends sit 3 - 2 = 1 from the centre, so
		// the rounded tips just reach the box's far faces.
		EXPECT_NEAR(2.f, Geometry.GetCapsuleShape()->GetRadius(), 1e-5f);
		// The capsule's ends lie on the longest axis, one from the centre.
		const std::vector<KitVector>& Ends = Geometry.GetCapsuleShape()->GetPoints();
		ASSERT_EQ(2u, Ends.size());
		for (int k = 0; k < 3; ++k)
		{
			// The fit may put the long edge on any axis, so the test looks it up by its half
			// extent of 3. The ends are relative to the box's centre: the offset of 5 is in the
			// box frame and must not show up here.
			const bool bLongest = std::fabs(Half[k] - 3.f) < 1e-4f;
			EXPECT_NEAR(bLongest ? 1.f : 0.f, std::fabs(Ends[0][k]), 1e-4f) << k;
			EXPECT_NEAR(-Ends[0][k], Ends[1][k], 1e-5f) << k;
		}
		EXPECT_EQ(SceneToken::Keyword("NEXT"), Stream.ReadToken());
	}
}

TEST(SceneGeometry, CountsAndIndicesFromTheFileAreChecked)
{
	const std::vector<KitVector> Tri = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}};
	struct FCase { const char* Name; bool bBinary; std::function<void(SceneFileWriter&)> Body; const char* Why; };
	// Several bodies stop at the value that should be refused, so reading on would run into
	// END_GEOMETRY. The huge count, 1 << 30, is chosen with its indices in mind: three for each
	// triangle is 3221225472, more than a signed 32-bit int holds.
	const FCase Cases[] = {
		{"negative vertex count", false, [](SceneFileWriter& W) { W.Str("g").Int(-1).Int(0); }, "-1 vertices"},
		{"no vertices", true, [](SceneFileWriter& W) { W.Str("g").Int(0).Int(0); }, "0 vertices"},
		{"too many vertices", true, [](SceneFileWriter& W) { W.Str("g").Int(SceneMaxGeometryVertices + 1); }, "65537 vertices"},
		{"index past the vertices", false, [&](SceneFileWriter& W) { WriteGeometry(W, "g", Tri, {0, 1, 3}, "MESH", false); },
			"triangle 0 names vertex 3 of 3"},
		{"negative index", true, [&](SceneFileWriter& W) { WriteGeometry(W, "g", Tri, {0, 1, 2, 2, -1, 0}, "MESH", false); },
			"triangle 1 names vertex -1 of 3"},
		{"huge triangle count", true, [&](SceneFileWriter& W) { W.Str("g").Int(1).Vec(0.f, 0.f, 0.f).Int(1 << 30); },
			"1073741824 triangles"},
		{"not a number", true, [&](SceneFileWriter& W) { W.Str("g").Int(1).Vec(0.f, std::nanf(""), 0.f).Int(0); },
			"vertex 0 is not a number"},
	};
	for (const FCase& C : Cases)
	{
		FQuiet Quiet;
		SceneFileWriter W(C.bBinary);
		C.Body(W);
		W.Key("END_GEOMETRY", true).Key("NEXT");
		SceneMemorySource Source(W.Get());
		SceneTokenStream Stream(Source);
		SceneImportReport Report;
		SceneGeometry Geometry(4);
		EXPECT_FALSE(Geometry.Read(Stream, Report)) << C.Name;
		// A refusal must leave nothing half built: no shapes, and none of the vertices read before
		// the bad value.
		EXPECT_EQ(nullptr, Geometry.GetMeshShape()) << C.Name;
		EXPECT_EQ(nullptr, Geometry.GetHullShape()) << C.Name;
		EXPECT_TRUE(Geometry.GetVertices().empty()) << C.Name;
		ASSERT_LE(2u, Report.GetLines().size()) << C.Name;
		EXPECT_EQ("   Geometry g refused: " + std::string(C.Why), Report.GetLines()[1]) << C.Name;
		EXPECT_EQ(SceneToken::Keyword("NEXT"), Stream.ReadToken()) << C.Name << ": the block is passed over";
	}
}

TEST(SceneGeometry, AFileEndingInsideTheVerticesIsRefused)
{
	FQuiet Quiet;
	SceneFileWriter W(true);
	// Promises 1000 vertices and supplies two, with no END_GEOMETRY, so the search for the end of
	// the block fails as well and adds the third report line.
	W.Str("g").Int(1000).Vec(0.f, 0.f, 0.f).Vec(1.f, 0.f, 0.f);
	SceneMemorySource Source(W.Get());
	SceneTokenStream Stream(Source);
	SceneImportReport Report;
	SceneGeometry Geometry(0);
	EXPECT_FALSE(Geometry.Read(Stream, Report));
	EXPECT_EQ(nullptr, Geometry.GetHullShape());
	ASSERT_EQ(3u, Report.GetLines().size());
	EXPECT_EQ("   Geometry g refused: the file ends in its vertices", Report.GetLines()[1]);
	EXPECT_EQ("   Couldn't recover from error: END_GEOMETRY was not found", Report.GetLines()[2]);
}

TEST(SceneGeometry, TypeWordByVersion)
{
	const std::vector<KitVector> Tri = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}};
	struct FCase { int Version; const char* Type; ESceneShapeKind Kind; float HullRadius; bool bReported; };
	// An unknown type word falls back to a hull and is reported. A 1999 file has no type word and
	// gives a hull without a report, but with a radius of 0.01 where the 2000 files have 0.
	const FCase Cases[] = {
		{2000, "MESH", ESceneShapeKind::Mesh, 0.f, false},
		{2000, "CAPSULE", ESceneShapeKind::Capsule, 0.f, false},
		{2000, "HULL", ESceneShapeKind::Hull, 0.f, false},
		{2000, "SPHERE", ESceneShapeKind::Hull, 0.f, true},
		{1999, nullptr, ESceneShapeKind::Hull, 0.01f, false},
	};
	for (const FCase& C : Cases)
	{
		SceneFileWriter W(false);
		WriteGeometry(W, "tri angle", Tri, {0, 1, 2}, C.Type);
		SceneMemorySource Source(W.Get());
		SceneTokenStream Stream(Source);
		// Must come before Read, which goes by the stream's version to decide whether to expect a
		// TYPE word.
		Stream.SetVersion(C.Version);
		SceneImportReport Report;
		SceneGeometry Geometry(0);
		ASSERT_TRUE(Geometry.Read(Stream, Report)) << C.Version;
		EXPECT_EQ("tri angle", Geometry.GetName());
		EXPECT_EQ(C.Kind, Geometry.GetKind()) << C.Version;
		EXPECT_EQ(C.HullRadius, Geometry.GetHullShape()->GetRadius()) << C.Version;
		EXPECT_EQ(nullptr, Geometry.GetBoxShape()) << "three vertices are no box";
		EXPECT_EQ(C.bReported ? (std::vector<std::string>{"GEOMETRY : tri angle", "   Unkown Geometry Type importing geometry"})
							  : std::vector<std::string>{},
			Report.GetLines());
		EXPECT_TRUE(Stream.AtEnd()) << "END_GEOMETRY was read";
	}
}
