/*
 * Checks the rope from its points to its draw calls. An actor takes world points, keeps them in
 * its own frame and has its rope primitive build a tube of seven-vertex rings, whose packed
 * vertices and 16-bit indices are then drawn by view mode. Most tests start from a small world
 * that spawns the actor, sets its sizes and runs BeginPlayHook before any points are given, since
 * the number of points is settled there. Later point updates change vertices but not indices.
 * Stored ropes, refused counts, the choice of material pass and the properties listed by the
 * actor's class are covered as well.
 */
#include "../Level/ActorTestFixtures.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnProperty.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Level/RopeActor.h"
#include "engine/Level/RopePrimitive.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/SoftBodyVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
	// A world with one rope actor, ready to take Segments + 1 points.
	struct FRopeWorld : FActorWorld
	{
		AERopeActor* Actor;
		explicit FRopeWorld(INT Segments, const FVector& At = FVector(0, 0, 0))
		{
			Actor = Spawn<AERopeActor>(At);
			Actor->NumSegments = Segments;
			Actor->Radius = 2.f;
			Actor->TextureScaleU = 1.f;
			Actor->TextureLengthV = 100.f;
			// Must come after the settings above: the rope is built here from NumSegments, and
			// changing the count later does not resize it.
			Actor->BeginPlayHook();
		}
		UERope* Rope() { return Actor->Rope; }
	};

	// The unpacked axis of a packed word.
	FVector Unpack(DWORD W)
	{
		// Reads a byte back as an axis: 128 is 0, 255 is about 0.996 and 0 is about -1.004. X sits
		// in the third byte, Y in the second and Z in the lowest. Comparisons therefore need a
		// small tolerance.
		auto C = [](DWORD B) { return (static_cast<FLOAT>(B & 0xFF) - 128.f) / 127.5f; };
		return FVector(C(W >> 16), C(W >> 8), C(W));
	}
}

TEST(SoftBodyVertex, CoordinatesAndAxesPackAsTheVertexStoresThem)
{
	// One unit is 2048 steps and the fraction is cut off towards zero: 0.99999 gives 2047.98 and
	// so 2047, and -0.0001 gives 0. 16 would be 32768, one more than a signed 16-bit value holds,
	// so it is limited to 32767. NaN becomes 0.
	struct FCoordCase { FLOAT T; SWORD Want; } const Coords[] = {
		{16.f, 32767}, {-16.f, -32768}, {0.99999f, 2047}, {0.5f, 1024}, {-0.0001f, 0}, {1e30f, 32767}, {NAN, 0},
	};
	for (const FCoordCase& C : Coords) EXPECT_EQ(appPackSoftBodyCoord(C.T), C.Want) << C.T;
	// Each axis becomes value * 127.5 + 128, cut to a byte: 1 gives 255.5 and so 0xFF, -1 gives
	// 0x00 and 0 gives 0x80. Values beyond 1 are limited first, and NaN packs like 0.
	struct FAxisCase { FVector Axis; DWORD Want; } const Axes[] = {
		{{1, 0, 0}, 0xFF8080}, {{-1, 0, 0}, 0x008080}, {{0, 0, 0}, 0x808080}, {{0, 1, -1}, 0x80FF00}, {{3, -3, NAN}, 0xFF0080},
	};
	for (const FAxisCase& C : Axes) EXPECT_EQ(appPackSoftBodyAxis(C.Axis), C.Want) << C.Axis.X << " " << C.Axis.Y << " " << C.Axis.Z;
}

TEST(RopePrimitive, OneSegmentBuildsTwoRingsOfSevenAndThirtySixIndices)
{
	FRopeWorld W(1);
	const FVector Points[2] = {FVector(0, 0, 0), FVector(100, 0, 0)};
	ASSERT_TRUE(W.Actor->SetRopePoints(Points, 2));
	UERope* R = W.Rope();
	ASSERT_EQ(R->Vertices.Vertices.Num(), 14);
	// Six sides of two triangles each need 6 * 2 * 3 = 36 indices. The first side joins vertices 0
	// and 1 to 7 and 8, the same places on the next ring.
	ASSERT_EQ(R->Indices.Indices.Num(), 36);
	const _WORD First[6] = {0, 1, 7, 7, 1, 8};
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(R->Indices.Indices(i), First[i]) << i;
	EXPECT_EQ(R->Indices.Indices(35), 13);
	for (INT Ring = 0; Ring < 2; ++Ring)
		for (INT k = 0; k < 7; ++k)
		{
			const FSoftBodyVertex& V = R->Vertices.Vertices(Ring * 7 + k);
			// Both rings take the one segment's direction: their vertices lie across X at the radius.
			EXPECT_NEAR(V.Position.X, Ring * 100.f, 1e-3f);
			EXPECT_NEAR(FVector(0, V.Position.Y, V.Position.Z).Size(), 2.f, 1e-3f);
			// The seam vertex has U 1, packed as 2048, where the ring's first vertex has 0. That
			// is why it exists at all: one vertex could not carry both ends of the texture.
			EXPECT_EQ(V.U, k == 6 ? 2048 : appPackSoftBodyCoord(k * 0.1666667f)) << k;
			// The segment is 100 long and TextureLengthV is 100, so the second ring is at V 1.
			EXPECT_EQ(V.V, Ring == 0 ? 0 : 2048);
		}
	// The seam repeats the ring's first vertex.
	EXPECT_EQ(R->Vertices.Vertices(6).Position, R->Vertices.Vertices(0).Position);
	EXPECT_EQ(R->Vertices.Vertices(6).Normal, R->Vertices.Vertices(0).Normal);
	// A revision counts the rewrites of its buffer. The indices depend only on the segment count,
	// so theirs stands still when points move.
	EXPECT_EQ(R->Vertices.Revision, 1);
	EXPECT_EQ(R->Indices.Revision, 1);
	// New points rewrite the vertices only.
	ASSERT_TRUE(W.Actor->SetRopePoints(Points, 2));
	EXPECT_EQ(R->Vertices.Revision, 2);
	EXPECT_EQ(R->Indices.Revision, 1);
}

TEST(RopePrimitive, AVerticalRopeTakesItsRingsFromTheXAxis)
{
	FRopeWorld W(2);
	// The rope runs along Z, the case in which an up vector along Z could not give the ring a
	// sideways direction.
	const FVector Points[3] = {FVector(0, 0, 0), FVector(0, 0, -50), FVector(0, 0, -100)};
	ASSERT_TRUE(W.Actor->SetRopePoints(Points, 3));
	const FSoftBodyVertex& V0 = W.Rope()->Vertices.Vertices(0);
	// Up (1,0,0) x X (0,0,-1) gives Y (0,1,0); Z = X x Y = (1,0,0).
	EXPECT_TRUE(V0.Position.Equals(FVector(2, 0, 0), 1e-3f));
	EXPECT_TRUE(Unpack(V0.Normal).Equals(FVector(1, 0, 0), 0.01f));
	// V runs with the length along the rope.
	EXPECT_EQ(W.Rope()->Vertices.Vertices(7).V, appPackSoftBodyCoord(0.5f));
	EXPECT_EQ(W.Rope()->Vertices.Vertices(14).V, appPackSoftBodyCoord(1.f));
}

TEST(RopePrimitive, TheRopeActorHandsOnlyItsOwnCountAndKeepsThePointsInItsFrame)
{
	FRopeWorld W(4, FVector(100, 0, 0));
	// 16384 is a quarter turn. It is set after the rope was built, so SetRopePoints has to use the
	// rotation valid when it is called.
	W.Actor->Rotation = FRotator(0, 16384, 0);
	const FVector Five[5] = {FVector(100, 10, 0), FVector(100, 20, 0), FVector(100, 30, 0), FVector(100, 40, 0), FVector(100, 50, 0)};
	ASSERT_TRUE(W.Actor->SetRopePoints(Five, 5));
	EXPECT_EQ(W.Actor->GetPrimitive(), W.Rope());
	EXPECT_EQ(W.Rope()->Points.Num(), 5);
	FVector Out;
	// Point 4 must come back to world space where it was given, undoing the change into the
	// actor's frame.
	ASSERT_TRUE(W.Actor->GetWorldRopePoint(4, Out));
	EXPECT_NEAR((Out - Five[4]).Size(), 0.f, 1e-3f);
	// A count changed after the rope was built names points the rope does not hold.
	W.Actor->NumSegments = 5;
	const FVector Six[6] = {};
	// Six points fit the new NumSegments but not the five the rope holds, so the call is refused.
	EXPECT_FALSE(W.Actor->SetRopePoints(Six, 6));
	// The refused call left the old points alone. World point (100, 20, 0) is (0, 20, 0) from the
	// actor, and undoing the quarter turn makes it (20, 0, 0).
	EXPECT_NEAR((W.Actor->GetRopePoints()(1) - FVector(20, 0, 0)).Size(), 0.f, 1e-3f);
}

TEST(RopePrimitive, ARopeIsCollapsedWhenAllNeighboursLieWithinTwoOnEveryAxis)
{
	// Each axis is tested by itself and must stay strictly below 2. The first case is about 3.3
	// long in a straight line and still counts as collapsed.
	struct FCase { const char* Name; FVector Spread; bool bWant; } const Cases[] = {
		{"within a 1.9 cube", {1.9f, -1.9f, 1.9f}, true},
		{"exactly 2 along X", {2.f, 0.f, 0.f}, false},
		{"exactly 2 along Z", {0.f, 0.f, -2.f}, false},
	};
	for (const FCase& C : Cases)
	{
		FRopeWorld W(3);
		const FVector P[4] = {FVector(0, 0, 0), C.Spread, FVector(0, 0, 0), C.Spread * 0.5f};
		ASSERT_TRUE(W.Actor->SetRopePoints(P, 4));
		EXPECT_EQ(W.Actor->IsRopeCollapsed() != 0, C.bWant) << C.Name;
	}
	FRopeWorld None(3);
	// Without a rope the answer is no, and nothing may be read through the null pointer.
	None.Actor->Rope = nullptr;
	EXPECT_FALSE(None.Actor->IsRopeCollapsed());
	// Placeholders are registered first, so the checks show that entry 2903 has a function of its
	// own and was not filled by one of them.
	appRegisterNativePlaceholders();
	EXPECT_NE(GNativeFunctions[2903], &execBadToken);
	EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[2903]), -1);
}

TEST(RopePrimitive, TheStoredPointsReadBackAndACountTheIndicesCannotReachIsRefused)
{
	FRopeWorld W(2);
	const FVector P[3] = {FVector(1, 2, 3), FVector(4, 5, 6), FVector(7, 8, 9)};
	ASSERT_TRUE(W.Actor->SetRopePoints(P, 3));
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	W.Rope()->Serialize(Writer);
	// A new rope that has been given no points, so all it holds after loading comes from the
	// bytes.
	UERope* Read = ConstructObject<UERope>(UERope::StaticClass(), W.Level);
	FMemoryReader Reader(Bytes);
	Reader.ArIsLoading = 1;
	Read->Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	// NumPoints holds the number of segments: three points give 2.
	ASSERT_EQ(Read->NumPoints, 2);
	EXPECT_EQ(Read->Points(2), W.Rope()->Points(2));
	EXPECT_EQ(Read->BoundingBox.Max, W.Rope()->BoundingBox.Max);
	// Counts past the 16-bit indices, negative, or beyond the bytes.
	for (INT Count : {(INT)UERope::MAX_SEGMENTS + 1, -1, 5000})
	{
		TArray<BYTE> Bad;
		FMemoryWriter BadWriter(Bad);
		// The base class part is written properly, so that the reader reaches the count in step
		// and fails on the count itself.
		W.Rope()->UPrimitive::Serialize(BadWriter);
		BadWriter << Count;
		FMemoryReader BadReader(Bad);
		BadReader.ArIsLoading = 1;
		UERope* R = ConstructObject<UERope>(UERope::StaticClass(), W.Level);
		R->Serialize(BadReader);
		EXPECT_TRUE(BadReader.IsError()) << Count;
		EXPECT_EQ(R->Points.Num(), 0) << Count;
		// Building a mesh after a refused load must be harmless and produce no vertices.
		R->BuildMesh(W.Actor);
		EXPECT_EQ(R->Vertices.Vertices.Num(), 0) << Count;
	}
}

TEST(RopePrimitive, TheTubeDrawsThroughItsMaterialInTheLitViewsAndNotAtAllWithout)
{
	FRopeWorld W(2);
	const FVector P[3] = {FVector(0, 0, 0), FVector(0, 0, -50), FVector(0, 0, -100)};
	ASSERT_TRUE(W.Actor->SetRopePoints(P, 3));
	struct FCase { INT Mode; bool bHitTest; bool bMaterial; } const Cases[] = {
		{5, false, false}, {5, true, false}, {7, false, false},
	};
	for (const FCase& C : Cases)
	{
		FRecordingRenderInterface RI;
		W.Rope()->Render(W.Actor, &RI, C.Mode, C.bHitTest);
		// Without a material a rope draws nothing, whatever the view.
		EXPECT_TRUE(RI.CallsOf(FRenderCall::DrawIndexedPrimitive).empty()) << C.Mode;
	}
	// The plain fallback of the soft bodies: one triangle list of the whole mesh.
	FRecordingRenderInterface RI;
	appDrawSoftBodyMesh(&RI, 5, FMatrix::Identity, W.Rope()->Vertices, W.Rope()->Indices, nullptr, nullptr, 1, 0);
	const auto Draws = RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
	ASSERT_EQ(Draws.size(), 1u);
	EXPECT_EQ(Draws[0]->Args[0], (INT)PT_TriangleList);
	// Two segments make 2 * 12 = 24 triangles. Three rings of 7 are 21 vertices, so the highest
	// index is 20.
	EXPECT_EQ(Draws[0]->Args[2], 24);
	EXPECT_EQ(Draws[0]->Args[4], 20);
	EXPECT_EQ(RI.CallsOf(FRenderCall::DrawPlainMaterial).size(), 1u);
	for (INT Mode : {0, 7, 41})
	{
		// Without a material the third argument decides between the plain fallback and no draw, in
		// any of these modes.
		EXPECT_EQ(appChooseSoftBodyMeshDraw(Mode, nullptr, 1, 0), SBDRAW_Plain) << Mode;
		EXPECT_EQ(appChooseSoftBodyMeshDraw(Mode, nullptr, 0, 0), SBDRAW_None) << Mode;
	}
	// Setting the last argument rules out the plain draw even though the fallback is allowed.
	EXPECT_EQ(appChooseSoftBodyMeshDraw(5, nullptr, 1, 1), SBDRAW_None);
}

namespace
{
	// Keeps what the special mesh pass's override draw was handed.
	struct FOverrideNotingRI : FRecordingRenderInterface
	{
		INT Overrides = 0;
		UObject* Holder = nullptr;
		FLOAT Value = 0.f;
		// Only notes the call. The callback is not run and the base class is not called, so an
		// override draw is seen through Overrides alone.
		void DrawOverrideMaterial(FMaterialPassCallback* Callback, UTexture* Texture, UObject* InHolder, FLOAT InValue, UBOOL Blend, FLOAT Ratio) override
		{
			(void)Callback; (void)Texture; (void)Blend; (void)Ratio;
			++Overrides;
			Holder = InHolder;
			Value = InValue;
		}
	};
}

TEST(RopePrimitive, AMaterialDrawsByTheViewersModeWhateverPassTheInterfaceIsIn)
{
	FRopeWorld W(2);
	const FVector P[3] = {FVector(0, 0, 0), FVector(0, 0, -50), FVector(0, 0, -100)};
	ASSERT_TRUE(W.Actor->SetRopePoints(P, 3));
	W.Actor->ActorMaterial = static_cast<UMaterial*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), W.Level));
	// Two different numbers, so that the thermal wrapper and the override draw can each be shown
	// to take the right one.
	W.Actor->ThermalHeat = 30.f;
	W.Actor->HeatIntensity = 0.25f;
	// The pass each view draws: none, the material's own, the depth material's, the thermal wrapper's,
	// or (-2) the interface's override draw.
	struct FCase { INT ViewMode; INT InterfaceMode; INT PassMode; INT Pass; } const Cases[] = {
		{5, 0, 0, RP_Basic}, {9, 0, 0, RP_Basic}, {38, 0, 0, RP_Basic}, {5, 2, 0, RP_Depth}, {37, 0, 1, RP_Depth},
		{10, 0, 0, RP_ThermalVision}, {42, 0, 0, -2}, {0, 0, 0, -1}, {0, 5, 0, -1}, {7, 0, 0, -1},
	};
	for (const FCase& C : Cases)
	{
		FOverrideNotingRI RI;
		// The interface's own modes are set to disagree with the view. View 0 draws nothing even
		// with interface mode 5, while interface mode 2 or pass mode 1 turns a material view into
		// the depth pass.
		RI.RenderMode = C.InterfaceMode;
		RI.PassMode = C.PassMode;
		W.Rope()->Render(W.Actor, &RI, C.ViewMode, 0);
		const auto Passes = RI.CallsOf(FRenderCall::MaterialPass);
		// Turns what was recorded into the table's code. The override is looked at first, then a
		// missing pass, and only then is the first pass read.
		const INT Got = RI.Overrides ? -2 : Passes.empty() ? -1 : Passes[0]->Args[0];
		EXPECT_EQ(Got, C.Pass) << C.ViewMode << " " << C.InterfaceMode << " " << C.PassMode;
		if (C.Pass == -2)
		{
			EXPECT_EQ(RI.Holder, W.Actor->LevelInfo);
			EXPECT_FLOAT_EQ(RI.Value, 0.25f);
		}
	}
	// The thermal wrapper carries the owner's heat, negative unless the owner is marked warm.
	FRecordingRenderInterface RI;
	W.Rope()->Render(W.Actor, &RI, 10, 0);
	// The wrapper is one shared material that each thermal draw fills in again, so it is read
	// straight after the draw.
	EXPECT_FLOAT_EQ(appMeshThermalMaterial()->ThermalValue, -30.f);
	EXPECT_EQ(appMeshThermalMaterial()->WrappedMaterial, W.Actor->ActorMaterial);
}

// A placed rope's own properties are stored with the map: its class lists them (a class without its
// defaults would list none and store none) and its defaults hold the rope's starting segment count.
TEST(RopePrimitive, TheRopeActorsClassListsThePropertiesAMapStores)
{
	FRopeWorld W(2);
	std::vector<std::string> Names;
	for (TFieldIterator<UProperty> It(AERopeActor::StaticClass()); It; ++It)
	{
		// The iterator also visits inherited properties; only those declared by the rope actor's
		// class itself are wanted.
		if (It->GetOuter() != AERopeActor::StaticClass()) continue;
		std::string Name;
		for (const TCHAR* C = It->GetName(); *C; ++C) Name += static_cast<char>(*C);
		Names.push_back(Name);
	}
	// Comparing whole vectors checks the order of the properties as well as their names.
	EXPECT_EQ(Names, (std::vector<std::string>{"Rope", "Radius", "TextureScaleU", "TextureLengthV", "NumSegments"}));
	const AERopeActor* Defaults = static_cast<const AERopeActor*>(AERopeActor::StaticClass()->GetDefaultObject());
	ASSERT_NE(Defaults, nullptr);
	EXPECT_EQ(Defaults->NumSegments, 4);
}
