#include "SoftBodyTestSupport.h"

#include "physics/SoftBody/SoftBodyKindActors.h"
#include "physics/SoftBody/SoftBodyKinds.h"

#include "core/Base/MemoryArchives.h"
#include "core/Math/Matrix.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Scene/DynamicActor.h"
#include "core/Math/Coords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using softbodytest::FSoftBodyWorld;

namespace
{
	FVector Unpack(DWORD W)
	{
		auto C = [](DWORD B) { return (static_cast<FLOAT>(B & 0xFF) - 128.f) / 127.5f; };
		return FVector(C(W >> 16), C(W >> 8), C(W));
	}

	// A rope of Segments links of 20 hanging along -Z from its pinned top, drawn with six sides.
	struct FRopeWorld : FSoftBodyWorld
	{
		UESBRope* Rope;
		AESBRopeActor* Actor;
		explicit FRopeWorld(INT Segments, UClass* Kind = UESBRope::StaticClass(), UClass* OwnerClass = AESBRopeActor::StaticClass())
			: FSoftBodyWorld(FVector(0.f, 0.f, 500.f), Kind, OwnerClass)
		{
			Rope = static_cast<UESBRope*>(Body);
			Actor = static_cast<AESBRopeActor*>(Owner);
			Rope->InitRope(Owner, 6);
			Actor->NumSegments = Segments;
			Actor->Radius = 3.f;
			Actor->TextureLengthV = 40.f;
			BuildHangingRope(Segments, 20.f);
			Rope->UpdateBounds();
		}
	};

	// A patch of Columns x Rows cells of 10 in the XY plane, rows growing along -Y.
	struct FPatchWorld : FSoftBodyWorld
	{
		UESBPatch* Patch;
		AESBPatchActor* Actor;
		FPatchWorld(INT Columns, INT Rows) : FSoftBodyWorld(FVector(0.f, 0.f, 500.f), UESBPatch::StaticClass(), AESBPatchActor::StaticClass())
		{
			Patch = static_cast<UESBPatch*>(Body);
			Actor = static_cast<AESBPatchActor*>(Owner);
			Patch->InitPatch(Owner);
			Actor->NumColumns = Columns;
			Actor->NumRows = Rows;
			for (INT r = 0; r <= Rows; ++r)
				for (INT c = 0; c <= Columns; ++c) Body->AddParticle(0, FVector(10.f * c, -10.f * r, 0.f), 0.f, 0.f, 1);
			Patch->UpdateBounds();
		}
	};

	// A strip door of Strips strips of Segments segments of 10, hanging in the XZ plane, each strip 8 wide.
	struct FStripWorld : FSoftBodyWorld
	{
		UESBStripDoor* Door;
		AESBPatchActor* Actor;
		FStripWorld(INT Strips, INT Segments)
			: FSoftBodyWorld(FVector(0.f, 0.f, 500.f), UESBStripDoor::StaticClass(), AESBStripDoorActor::StaticClass())
		{
			Door = static_cast<UESBStripDoor*>(Body);
			Actor = static_cast<AESBPatchActor*>(Owner);
			Door->InitPatch(Owner);
			Actor->NumColumns = Strips;
			Actor->NumRows = Segments;
			for (INT s = 0; s < Strips; ++s)
			{
				for (INT j = 0; j <= Segments; ++j) Body->AddParticle(0, FVector(10.f * s, 0.f, -10.f * j), 0.f, j / 4.f, 1);
				for (INT j = Segments; j >= 0; --j) Body->AddParticle(0, FVector(10.f * s + 8.f, 0.f, -10.f * j), 0.f, j / 4.f, 1);
			}
			Door->UpdateBounds();
		}
	};

	FCheckResult Trace(UESoftBody* Body, const FVector& Start, const FVector& End, UBOOL& bMissed)
	{
		FCheckResult Hit(1.f);
		Body->RefreshTransforms();
		bMissed = Body->LineCheck(Hit, Body->SoftBodyActor, End, Start, FVector(0, 0, 0), 0);
		return Hit;
	}
}

TEST(SoftBodyRope, FourSegmentsOfSixSidesMakeSeventyVerticesAndAHundredEightyIndices)
{
	FRopeWorld W(4);
	W.Rope->UpdateRenderData();
	EXPECT_EQ(W.Rope->RingStride, 7);
	EXPECT_EQ(W.Rope->AngleStep, static_cast<FLOAT>(6.283185307179586 / 6));
	ASSERT_EQ(W.Rope->Vertices.Vertices.Num(), 70);
	ASSERT_EQ(W.Rope->Indices.Indices.Num(), 180);
	// Start cap: the centre is vertex 56, its first triangle (58, 57, 56); the end cap's last (63 + 6, 63 + 1, 63).
	EXPECT_EQ(W.Rope->Indices.Indices(144), 58);
	EXPECT_EQ(W.Rope->Indices.Indices(145), 57);
	EXPECT_EQ(W.Rope->Indices.Indices(146), 56);
	EXPECT_EQ(W.Rope->Indices.Indices(177), 69);
	EXPECT_EQ(W.Rope->Indices.Indices(178), 64);
	EXPECT_EQ(W.Rope->Indices.Indices(179), 63);
	// Straight down: reference X, Y = (0, 1, 0), Z = (1, 0, 0); every ring starts at +Radius along X.
	for (INT Ring = 0; Ring < 8; ++Ring)
	{
		const FSoftBodyVertex& V = W.Rope->Vertices.Vertices(Ring * 7);
		const FVector P = W.Rope->Particles((Ring + 1) / 2).Position;
		EXPECT_TRUE(V.Position.Equals(P + FVector(3, 0, 0), 1e-4f)) << Ring;
		EXPECT_TRUE(Unpack(V.Normal).Equals(FVector(1, 0, 0), 0.01f)) << Ring;
	}
	// The caps face out of the ends.
	EXPECT_TRUE(Unpack(W.Rope->Vertices.Vertices(56).Normal).Equals(FVector(0, 0, 1), 0.01f));
	EXPECT_TRUE(Unpack(W.Rope->Vertices.Vertices(63).Normal).Equals(FVector(0, 0, -1), 0.01f));
	// The texture runs on along the rope: the end ring of the last segment at 80 / 40.
	EXPECT_EQ(W.Rope->Vertices.Vertices(7 * 7).V, appPackSoftBodyCoord(2.f));
	EXPECT_EQ(W.Rope->Vertices.Vertices(6 * 7).V, appPackSoftBodyCoord(1.5f));
}

TEST(SoftBodyRope, ARopeAlmostAlongXTakesItsRingsFromTheZAxis)
{
	FRopeWorld W(2);
	for (INT i = 0; i < 3; ++i) W.Rope->Particles(i).Position = FVector(20.f * i, 0.f, 0.f);
	W.Rope->UpdateRenderData();
	// Reference Z: Y = Z x X = (0, 1, 0), Z' = X x Y = (0, 0, 1).
	EXPECT_TRUE(Unpack(W.Rope->Vertices.Vertices(0).Normal).Equals(FVector(0, 0, 1), 0.01f));
}

TEST(SoftBodyRope, CountsTheParticlesCannotFillDrawNothing)
{
	struct FCase { const char* Name; INT Segments; INT Sides; } const Cases[] = {
		{"more segments than particles", 9, 6}, {"no segments", 0, 6}, {"no sides", 4, 0}, {"too many rings for 16-bit indices", 4, 64},
	};
	for (const FCase& C : Cases)
	{
		FRopeWorld W(4);
		W.Rope->UpdateRenderData();
		ASSERT_GT(W.Rope->Indices.Indices.Num(), 0);
		W.Actor->NumSegments = C.Segments;
		W.Rope->InitRope(W.Owner, C.Sides);
		if (C.Sides == 64)
			for (INT i = 5; i < 600; ++i) W.Rope->AddParticle(0, FVector(0, 0, -20.f * i), 0.f, 0.f, 1), W.Actor->NumSegments = i;
		W.Rope->UpdateRenderData();
		EXPECT_EQ(W.Rope->Vertices.Vertices.Num(), 0) << C.Name;
		EXPECT_EQ(W.Rope->Indices.Indices.Num(), 0) << C.Name;
	}
}

TEST(SoftBodyRope, ATraceMeetsTheFirstStoredLinkWithinTheOwnersRadius)
{
	FRopeWorld W(4);
	W.Owner->CollisionRadius = 5.f;
	W.Rope->UpdateBounds();
	UBOOL bMissed = 1;
	// Passes 4 from link 3's axis (particles 3 and 4, Z -60 .. -80 below the top at 500): inside the radius, off the tube.
	FCheckResult Hit = Trace(W.Rope, FVector(-100, 4, 430), FVector(100, 4, 430), bMissed);
	ASSERT_FALSE(bMissed);
	EXPECT_TRUE(Hit.Location.Equals(FVector(0, 0, 430), 1e-3f));
	EXPECT_EQ(Hit.Primitive, W.Rope);
	EXPECT_EQ(Hit.Actor, W.Owner);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(-1, 0, 0), 1e-4f));
	EXPECT_EQ(W.Rope->HitParticles[0], 3);
	EXPECT_EQ(W.Rope->HitParticles[1], 4);
	Trace(W.Rope, FVector(-100, 6, 430), FVector(100, 6, 430), bMissed);
	EXPECT_TRUE(bMissed);
	// Crossing links 2 and 0 from below: link 0 is stored first and wins although link 2 is nearer the start.
	Hit = Trace(W.Rope, FVector(0, 0, 400), FVector(0, 0, 499), bMissed);
	ASSERT_FALSE(bMissed);
	EXPECT_EQ(W.Rope->HitParticles[0], 0);
	// A hit pushes both ends of the link, 500 long, once.
	W.Rope->StepTime = 0.02f;
	W.Rope->ApplyHitImpulse(FVector(0, 3, 0));
	EXPECT_TRUE(W.Rope->Particles(1).Force.Equals(FVector(0, 500.f / 0.02f, 0), 0.5f));
	W.Rope->ApplyHitImpulse(FVector(0, 3, 0));
	EXPECT_TRUE(W.Rope->Particles(1).Force.Equals(FVector(0, 500.f / 0.02f, 0), 0.5f));
}

TEST(SoftBodyRope, ATraceJustOutsideTheBoundsStillTestsTheElements)
{
	struct FCase { FBox Box; FVector Start, End; bool bWant; } const Cases[] = {
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {-5, 5, 10.2f}, {5, 5, 10.2f}, false},
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {-5, 5, 5}, {5, 5, 5}, true},
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {-5, 5, 10.05f}, {5, 5, 10.05f}, true},
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {5, 5, 5}, {50, 50, 50}, true},
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {-5, 5, 5}, {-10, 5, 5}, false},
		{FBox(FVector(0, 0, 0), FVector(10, 10, 10)), {-5, 5, 20}, {5, 5, 20}, false},
	};
	for (const FCase& C : Cases) EXPECT_EQ(appSoftBodySegmentMeetsBox(C.Start, C.End, C.Box) != 0, C.bWant) << C.Start.Z;
}

TEST(SoftBodyChain, TheMiddlePassSplitsAFreeLinksCorrectionTwentyToEighty)
{
	struct FCase { INT Iterations; FLOAT WantA, WantB; } const Cases[] = {
		// One iteration: the only pass is the middle one.
		{1, 0.4f, 10.4f},
	};
	for (const FCase& C : Cases)
	{
		FRopeWorld W(1, UESBChain::StaticClass(), AESBChainActor::StaticClass());
		W.Rope->Links.Empty();
		W.Rope->Particles.Empty();
		W.Rope->AddParticle(0, FVector(0, 0, 0), 0.f, 0.f, 1);
		W.Rope->AddParticle(0, FVector(12, 0, 0), 0.f, 0.f, 1);
		W.Rope->AddLink(0, 1, 10.f);
		W.Rope->Iterations = C.Iterations;
		W.Rope->SatisfyLinks();
		EXPECT_NEAR(W.Rope->Particles(0).Position.X, C.WantA, 1e-4f);
		EXPECT_NEAR(W.Rope->Particles(1).Position.X, C.WantB, 1e-4f);
	}
	// Eight iterations: pass 4 is the middle one. One pass over an even split of a link of 12 ends the correction at once.
	FRopeWorld W(1, UESBChain::StaticClass(), AESBChainActor::StaticClass());
	W.Rope->Particles(1).Position = FVector(0, 0, -12);
	W.Rope->Particles(0).Flags = 0;
	W.Rope->Links(0).RestLength = 10.f;
	W.Rope->Iterations = 8;
	W.Rope->SatisfyLinks();
	EXPECT_NEAR(W.Rope->Particles(0).Position.Z, -1.f, 1e-4f);
	EXPECT_NEAR(W.Rope->Particles(1).Position.Z, -11.f, 1e-4f);
}

TEST(SoftBodyChain, AHangingChainDrawsEveryLinkUprightAndWithoutAMeshAsLines)
{
	FRopeWorld W(3, UESBChain::StaticClass(), AESBChainActor::StaticClass());
	for (INT i = 0; i < 3; ++i)
	{
		const FCoords F = static_cast<UESBChain*>(W.Rope)->LinkFrame(i);
		EXPECT_TRUE(F.ZAxis.Equals(FVector(0, 0, 1), 1e-5f)) << i;
		EXPECT_TRUE(F.YAxis.Equals(FVector(0, 1, 0), 1e-5f)) << i;
		EXPECT_TRUE(F.XAxis.Equals(FVector(1, 0, 0), 1e-5f)) << i;
	}
	W.Rope->UpdateRenderData();
	EXPECT_EQ(W.Rope->Vertices.Vertices.Num(), 0);
}

TEST(SoftBodyChain, TheLinkMeshIsDrawnOncePerLinkInTheLinksFrameAndWithoutOneTheLinksAreLines)
{
	FRopeWorld W(2, UESBChain::StaticClass(), AESBChainActor::StaticClass());
	UESBChain* Chain = static_cast<UESBChain*>(W.Rope);
	// A bent chain: the first link hangs down, the second runs along -X.
	Chain->Particles(0).Position = FVector(0, 0, 0);
	Chain->Particles(1).Position = FVector(0, 0, -20);
	Chain->Particles(2).Position = FVector(-20, 0, -20);
	// A quarter turn about Z and a shift, so the order of the product shows.
	Chain->LocalToWorld = FMatrix(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 500, 1);
	UStaticMesh* Mesh = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), W.Level);
	Mesh->MarkResident();

	FRecordingRenderInterface RI;
	FActorDrawArgs Args;
	Args.RI = &RI;
	FDynamicActor Record(W.Actor);
	Chain->RenderLinks(Record, Args, 7);
	// No link mesh: one line per link, through the owner's transform.
	ASSERT_EQ(RI.CallsOf(FRenderCall::DrawPrimitive).size(), 1u);
	EXPECT_EQ(RI.CallsOf(FRenderCall::DrawPrimitive)[0]->Args[0], (INT)PT_LineList);
	EXPECT_EQ(RI.CallsOf(FRenderCall::DrawPrimitive)[0]->Args[2], 2);

	static_cast<AESBChainActor*>(W.Actor)->LinkMesh = Mesh;
	W.Level->TimeSeconds = 3.f;
	RI.Reset();
	Chain->RenderLinks(Record, Args, 8);
	EXPECT_TRUE(RI.CallsOf(FRenderCall::DrawPrimitive).empty());
	const auto Transforms = RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_EQ(Transforms.size(), 2u);
	struct FLinkCase { INT Link; FVector Origin, X, Y, Z; } const Cases[] = {
		{0, FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)},
		{1, FVector(0, 0, -20), FVector(0, 1, 0), FVector(0, 0, 1), FVector(1, 0, 0)},
	};
	for (const FLinkCase& C : Cases)
	{
		const FMatrix& M = Transforms[C.Link]->Matrix;
		EXPECT_EQ(Transforms[C.Link]->Args[0], (INT)TT_World);
		// Points of the link mesh land where the link's axes put them in the owner's space, then in the world.
		const FVector Local[4] = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
		const FVector Owner[4] = {C.Origin, C.Origin + C.X, C.Origin + C.Y, C.Origin + C.Z};
		for (INT k = 0; k < 4; ++k)
			EXPECT_TRUE(M.TransformFVector(Local[k]).Equals(Chain->LocalToWorld.TransformFVector(Owner[k]), 1e-4f)) << C.Link << " " << k;
	}
	// The record keeps the last link's matrix.
	EXPECT_TRUE(Record.LocalToWorld.TransformFVector(FVector(0, 0, 1)).Equals(Chain->LocalToWorld.TransformFVector(FVector(1, 0, -20)), 1e-4f));
	EXPECT_NEAR(Chain->LastRenderTime, 3.f, 1e-6f);
}

TEST(SoftBodyPatch, AOneCellPatchHasFourVerticesAndTwoTriangles)
{
	FPatchWorld W(1, 1);
	W.Patch->UpdateRenderData();
	ASSERT_EQ(W.Patch->Vertices.Vertices.Num(), 4);
	ASSERT_EQ(W.Patch->Indices.Indices.Num(), 6);
	const _WORD Want[6] = {0, 2, 1, 1, 2, 3};
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(W.Patch->Indices.Indices(i), Want[i]);
}

TEST(SoftBodyPatch, AFlatPatchFacesDownWithItsTextureAxesAlongItsRowsAndColumns)
{
	FPatchWorld W(3, 2);
	W.Patch->UpdateRenderData();
	ASSERT_EQ(W.Patch->Vertices.Vertices.Num(), 12);
	for (INT i = 0; i < 12; ++i)
	{
		const FSoftBodyVertex& V = W.Patch->Vertices.Vertices(i);
		EXPECT_TRUE(Unpack(V.Normal).Equals(FVector(0, 0, -1), 0.01f)) << i;
		EXPECT_TRUE(Unpack(V.Tangent).Equals(FVector(1, 0, 0), 0.01f)) << i;
		EXPECT_TRUE(Unpack(V.Binormal).Equals(FVector(0, -1, 0), 0.01f)) << i;
	}
	// A grid the particles cannot fill draws nothing.
	W.Actor->NumRows = 3;
	W.Patch->UpdateRenderData();
	EXPECT_EQ(W.Patch->Vertices.Vertices.Num(), 0);
}

TEST(SoftBodyPatch, ATraceRecordsTheCornersOfTheFirstCellByColumnAndAHitPushesThemOnce)
{
	struct FCase { FLOAT X, Y; INT Want[4]; } const Cases[] = {
		{13, -4, {1, 2, 5, 6}},    // cell (0, 1)
		{4, -13, {4, 5, 8, 9}},    // cell (1, 0)
		{23, -14, {6, 7, 10, 11}}, // cell (1, 2)
	};
	for (const FCase& C : Cases)
	{
		FPatchWorld W(3, 2);
		UBOOL bMissed = 1;
		Trace(W.Patch, W.Owner->Location + FVector(C.X, C.Y, 50), W.Owner->Location + FVector(C.X, C.Y, -50), bMissed);
		ASSERT_FALSE(bMissed) << C.X;
		for (INT k = 0; k < 4; ++k) EXPECT_EQ(W.Patch->HitParticles[k], C.Want[k]) << C.X << " " << k;
	}
	FPatchWorld W(3, 2);
	UBOOL bMissed = 1;
	Trace(W.Patch, W.Owner->Location + FVector(4, -3, 10), W.Owner->Location + FVector(4, -3, -10), bMissed);
	ASSERT_FALSE(bMissed);
	EXPECT_EQ(W.Patch->HitParticles[0], 0);
	W.Patch->StepTime = 0.025f;
	W.Patch->ApplyHitImpulse(FVector(0, 0, -7));
	for (INT I : {0, 1, 4, 5}) EXPECT_TRUE(W.Patch->Particles(I).Force.Equals(FVector(0, 0, -500.f / 0.025f), 0.5f)) << I;
	W.Patch->ApplyHitImpulse(FVector(0, 0, -7));
	EXPECT_TRUE(W.Patch->Particles(0).Force.Equals(FVector(0, 0, -500.f / 0.025f), 0.5f));
	EXPECT_EQ(W.Patch->HitParticles[0], -1);
}

TEST(SoftBodyStripDoor, ThreeStripsOfFourSegmentsAndTheirTextureSlices)
{
	FStripWorld W(3, 4);
	W.Actor->TextureScaleU = 3.f;
	W.Door->UpdateRenderData();
	ASSERT_EQ(W.Door->Vertices.Vertices.Num(), 30);
	ASSERT_EQ(W.Door->Indices.Indices.Num(), 72);
	// Strip 1 starts at particle 10: its left edge shows U 1, its right edge U 2.
	EXPECT_EQ(W.Door->Vertices.Vertices(10).U, appPackSoftBodyCoord(1.f));
	EXPECT_EQ(W.Door->Vertices.Vertices(19).U, appPackSoftBodyCoord(2.f));
	for (INT i = 0; i < 30; ++i)
	{
		const FSoftBodyVertex& V = W.Door->Vertices.Vertices(i);
		EXPECT_TRUE(Unpack(V.Normal).Equals(FVector(0, 1, 0), 0.01f)) << i;
		EXPECT_TRUE(Unpack(V.Tangent).Equals(FVector(1, 0, 0), 0.01f)) << i;
		EXPECT_TRUE(Unpack(V.Binormal).Equals(FVector(0, 0, -1), 0.01f)) << i;
	}
	// A bent strip: the tangent follows the strip's width exactly.
	W.Door->Particles(9).Position.Y = 4.f;
	W.Door->UpdateRenderData();
	EXPECT_TRUE(Unpack(W.Door->Vertices.Vertices(0).Tangent).Equals(FVector(8, 4, 0).SafeNormal(), 0.01f));
}

TEST(SoftBodyStripDoor, ATraceThroughTheThirdSegmentOfTheFirstStripRecordsItsCorners)
{
	FStripWorld W(3, 4);
	UBOOL bMissed = 1;
	Trace(W.Door, W.Owner->Location + FVector(3, -20, -25), W.Owner->Location + FVector(3, 20, -25), bMissed);
	ASSERT_FALSE(bMissed);
	const INT Want[4] = {2, 3, 6, 7};
	for (INT k = 0; k < 4; ++k) EXPECT_EQ(W.Door->HitParticles[k], Want[k]) << k;
}

TEST(SoftBodyKindActors, OnlyTheRopeChannelMeetsARopeWhileAPatchAnswersOnAllThree)
{
	struct FCase { const char* Name; DWORD Flags; INT Channel; bool bRope, bPatch; } const Cases[] = {
		{"first channel", 0x20000, SB_TraceChannelA, true, true},
		{"second channel", 0x400000, SB_TraceChannelB, false, true},
		{"third channel", 0x80000, SB_TraceChannelC, false, true},
		{"first channel, no response", 0x20000, -1, false, false},
	};
	for (const FCase& C : Cases)
	{
		FRopeWorld R(2);
		FPatchWorld P(1, 1);
		if (C.Channel >= 0) R.Owner->ChannelResponse[C.Channel] = P.Owner->ChannelResponse[C.Channel] = 1;
		UBOOL Flag = 0;
		EXPECT_EQ(R.Owner->GetCollisionPrimitiveFor(nullptr, C.Flags, Flag) != nullptr, C.bRope) << C.Name;
		EXPECT_EQ(P.Owner->GetCollisionPrimitiveFor(nullptr, C.Flags, Flag) != nullptr, C.bPatch) << C.Name;
		R.Owner->SoftBody = nullptr;
		P.Owner->SoftBody = nullptr;
		EXPECT_EQ(R.Owner->GetCollisionPrimitiveFor(nullptr, C.Flags, Flag), nullptr) << C.Name;
		EXPECT_EQ(P.Owner->GetCollisionPrimitiveFor(nullptr, C.Flags, Flag), nullptr) << C.Name;
	}
}

TEST(SoftBodyRope, TheTubeAndItsSidesReadBackAndStoredSidesAreNotBelievedBeyondTheirLimit)
{
	FRopeWorld W(3);
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	W.Rope->Serialize(Writer);
	UESBRope* Read = ConstructObject<UESBRope>(UESBRope::StaticClass(), W.Level);
	FMemoryReader Reader(Bytes);
	Reader.ArIsLoading = 1;
	Read->Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	EXPECT_EQ(Read->Sides, 6);
	EXPECT_EQ(Read->RingStride, 7);
	EXPECT_EQ(Read->Particles.Num(), 4);
	// A stored stride that disagrees with the sides, and sides past the limit.
	W.Rope->RingStride = 1000;
	W.Rope->Sides = 100000;
	TArray<BYTE> Bad;
	FMemoryWriter BadWriter(Bad);
	W.Rope->Serialize(BadWriter);
	FMemoryReader BadReader(Bad);
	BadReader.ArIsLoading = 1;
	UESBRope* R = ConstructObject<UESBRope>(UESBRope::StaticClass(), W.Level);
	R->Serialize(BadReader);
	EXPECT_EQ(R->Sides, (INT)UESBRope::MAX_SIDES);
	EXPECT_EQ(R->RingStride, R->Sides + 1);
}

namespace
{
	// A climbable rope of 20 segments of 64 with a pawn on it.
	struct FClimbWorld : FRopeWorld
	{
		UESBRopeClimb* Climb;
		AESBRopeClimbActor* ClimbActor;
		AActor* Pawn;
		FClimbWorld() : FRopeWorld(20, UESBRopeClimb::StaticClass(), AESBRopeClimbActor::StaticClass())
		{
			Climb = static_cast<UESBRopeClimb*>(Rope);
			ClimbActor = static_cast<AESBRopeClimbActor*>(Owner);
			Climb->InitClimb(Owner, 6);
			ClimbActor->SegmentLength = 64.f;
			Climb->SegmentCount = 20;
			Pawn = Spawn<ATestEventActor>(Owner->Location + FVector(0, 0, -200));
			Pawn->ActorFlags2 |= AF2_CollideSoftBodies;
		}
	};
}

TEST(SoftBodyRopeClimb, TheClimbersWeightPullsTheHandsAndFeetByHowFarDownHeHangs)
{
	struct FCase { INT Hand, Foot; FVector WantHand, WantFoot; } const Cases[] = {
		{17, 20, {-593.75f, 0, -5000}, {625, 0, 57.5f}},
		{2, 4, {-500, 0, -5000}, {2500, 0, 170}},
	};
	for (const FCase& C : Cases)
	{
		FClimbWorld W;
		W.Climb->Climber = W.Pawn;
		W.Climb->HandParticle = C.Hand;
		W.Climb->FootParticle = C.Foot;
		W.Climb->SatisfyLinks();
		EXPECT_TRUE(W.Climb->Particles(C.Hand).Force.Equals(C.WantHand, 0.01f)) << C.Hand;
		// Between steps the feet hold the particle two below the hands; mid-step three, at most the last.
		const INT Foot = C.Foot == C.Hand + 2 ? C.Hand + 2 : std::min(20, C.Hand + 3);
		EXPECT_TRUE(W.Climb->Particles(Foot).Force.Equals(C.WantFoot, 0.01f)) << C.Hand;
	}
}

TEST(SoftBodyRopeClimb, RolledUpTheRopeLiesFoldedAtItsAnchorAndItNeverStretchesPastItsLength)
{
	FClimbWorld W;
	W.ClimbActor->ClimbFlags |= SBRC_RolledUp;
	W.Climb->CollisionPlanes.AddItem(FPlane(0, 0, 1, 0));
	W.Climb->SatisfyLinks();
	EXPECT_EQ(W.ClimbActor->SegmentLength, 10.f);
	EXPECT_EQ(W.Climb->Links(3).RestLength, 10.f);
	EXPECT_EQ(W.Climb->CollisionPlanes(0).W, -64.f);
	EXPECT_TRUE(W.ClimbActor->ActorFlags1 & AF1_RopeRolledUp);
	EXPECT_FALSE(W.ClimbActor->ActorFlags1 & AF1_RopeHanging);
	// The relaxation then pulls the zigzag straight, within the stretch limit.
	for (INT k = 0; k < 21; ++k) EXPECT_GE(W.Climb->Particles(k).Position.Z, -(10.f + 0.1f) * k - 1e-3f) << k;
	// Let down, the length eases back toward 64 at 15 a second.
	W.ClimbActor->ClimbFlags &= ~SBRC_RolledUp;
	W.Info->FrameDeltaTime = 0.1f;
	W.Climb->SatisfyLinks();
	EXPECT_FLOAT_EQ(W.ClimbActor->SegmentLength, 11.5f);
	EXPECT_TRUE(W.ClimbActor->ActorFlags1 & AF1_RopeHanging);
	EXPECT_FLOAT_EQ(W.Climb->CollisionPlanes(0).W, -63.5f);
	// Hanging: particle 5 is never lower than 5 segments and a tenth each.
	W.Climb->Particles(5).Position.Z = -1000.f;
	W.Climb->SatisfyLinks();
	EXPECT_GE(W.Climb->Particles(5).Position.Z, -5.f * (W.ClimbActor->SegmentLength + 0.1f) - 1e-3f);
}

TEST(SoftBodyRopeClimb, GrabbingClimbingAndLettingGo)
{
	FClimbWorld W;
	W.ClimbActor->ClimbFlags = SBRC_SteadyTop | SBRC_SteadyBottom;
	W.ClimbActor->SetClimber(W.Pawn, 1, 1);
	EXPECT_EQ(W.ClimbActor->ClimbFlags, 0u);
	EXPECT_EQ(W.Climb->Climber, W.Pawn);
	EXPECT_EQ(W.Climb->HandParticle, 2);
	EXPECT_EQ(W.Climb->FootParticle, 4);
	EXPECT_FALSE(W.Pawn->ActorFlags2 & AF2_CollideSoftBodies);
	// At the top the hands can climb no higher, and the phase is left alone.
	EXPECT_FALSE(W.ClimbActor->ClimbStep(1));
	EXPECT_EQ(W.Climb->ClimbPhase, 0.f);
	EXPECT_TRUE(W.ClimbActor->ClimbStep(0));
	EXPECT_EQ(W.Climb->ClimbPhase, -0.01f);
	// From the bottom: the feet can go no lower.
	W.ClimbActor->SetClimber(W.Pawn, 1, 0);
	EXPECT_EQ(W.Climb->HandParticle, 18);
	EXPECT_EQ(W.Climb->FootParticle, 20);
	EXPECT_FALSE(W.ClimbActor->ClimbStep(0));
	EXPECT_TRUE(W.ClimbActor->ClimbStep(1));
	EXPECT_EQ(W.Climb->ClimbPhase, 0.01f);
	// Letting go gives the flag back to the pawn named in the call, whoever climbed.
	AActor* Other = W.Spawn<ATestEventActor>();
	W.ClimbActor->SetClimber(Other, 0, 0);
	EXPECT_EQ(W.ClimbActor->Climber, nullptr);
	EXPECT_TRUE(Other->ActorFlags2 & AF2_CollideSoftBodies);
	EXPECT_FALSE(W.Pawn->ActorFlags2 & AF2_CollideSoftBodies);
}

TEST(SoftBodyRopeClimb, AClimbedRopeHoldsItsClimberBehindItAndStepsDeterministically)
{
	auto Run = []()
	{
		FClimbWorld W;
		W.Climb->Gravity = FVector(0, 0, -980);
		W.ClimbActor->SetClimber(W.Pawn, 1, 1);
		W.RunFrames(60);
		std::vector<FVector> Out = softbodytest::Positions(W.Climb);
		Out.push_back(W.Pawn->Location);
		return Out;
	};
	const std::vector<FVector> A = Run(), B = Run();
	ASSERT_EQ(A.size(), B.size());
	EXPECT_EQ(std::memcmp(A.data(), B.data(), A.size() * sizeof(FVector)), 0);
	// The pawn went toward its hold: below the hands, behind the rope.
	const FVector Pawn = A.back();
	EXPECT_LT(Pawn.Z, 500.f);
	EXPECT_GT(Pawn.Z, 500.f - 64.f * 20.f);
}

namespace
{
	// A custom mesh of two triangles over a square of four particles in the XY plane, texture U along X and V along Y.
	struct FCustomWorld : FSoftBodyWorld
	{
		UESBCustom* Mesh;
		FCustomWorld() : FSoftBodyWorld(FVector(0.f, 0.f, 500.f), UESBCustom::StaticClass(), AESBCustomActor::StaticClass())
		{
			Mesh = static_cast<UESBCustom*>(Body);
			Mesh->InitCustom(Owner);
			const FVector Corners[4] = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 10, 0), FVector(10, 10, 0)};
			for (INT i = 0; i < 4; ++i)
			{
				Mesh->AddParticle(0, Corners[i], Corners[i].X / 10.f, Corners[i].Y / 10.f, 1);
				FSBCustomVertex V;
				V.Particle = i;
				Mesh->RenderVertices.AddItem(V);
				Mesh->ParticleToVertex.AddItem(i);
			}
			const INT Tris[2][3] = {{0, 1, 2}, {1, 3, 2}};
			const INT TriEdges[2][3] = {{0, 1, 2}, {3, 4, 1}};
			const INT EdgeEnds[5][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}};
			for (INT t = 0; t < 2; ++t)
			{
				FSBCustomTriangle T;
				for (INT k = 0; k < 3; ++k) T.VertexIndex[k] = Tris[t][k], T.EdgeIndex[k] = TriEdges[t][k];
				Mesh->Triangles.AddItem(T);
			}
			for (const auto& E : EdgeEnds)
			{
				FSBCustomEdge Ed;
				Ed.VertexA = E[0];
				Ed.VertexB = E[1];
				Mesh->Edges.AddItem(Ed);
			}
			Mesh->VertexTriangles.AddZeroed(4);
			for (INT t = 0; t < 2; ++t)
				for (INT k = 0; k < 3; ++k) Mesh->VertexTriangles(Tris[t][k]).AddItem(t);
			Mesh->UpdateBounds();
		}
	};
}

TEST(SoftBodyCustom, TheTextureAxesFollowTheCoordinatesAndRepeatedOnesAreNudgedApart)
{
	FVector U, V;
	appSoftBodyTextureAxes(FVector(0, 0, 0), 0.f, 0.f, FVector(10, 0, 0), 1.f, 0.5f, FVector(0, 10, 0), 0.25f, 1.f, U, V);
	// U grows by 1 along the first edge and 0.25 along the second; V by 0.5 and 1.
	EXPECT_NEAR(U | FVector(10, 0, 0), 1.f, 1e-5f);
	EXPECT_NEAR(U | FVector(0, 10, 0), 0.25f, 1e-5f);
	EXPECT_NEAR(V | FVector(10, 0, 0), 0.5f, 1e-5f);
	EXPECT_NEAR(U.Z, 0.f, 1e-6f);
	// All three corners at one U: the nudge keeps the answer finite and in the plane.
	appSoftBodyTextureAxes(FVector(0, 0, 0), 0.5f, 0.f, FVector(10, 0, 0), 0.5f, 0.f, FVector(0, 10, 0), 0.5f, 1.f, U, V);
	EXPECT_TRUE(std::isfinite(U.X) && std::isfinite(U.Y) && std::isfinite(U.Z));
	EXPECT_GT(U.SizeSquared(), 0.f);
	EXPECT_NEAR(U.Z, 0.f, 1e-6f);
}

TEST(SoftBodyCustom, TheMeshShadesFlatAndSplitsFourWaysWithoutBendingAFlatSheet)
{
	FCustomWorld W;
	W.Mesh->UpdateRenderData();
	ASSERT_EQ(W.Mesh->Indices.Indices.Num(), 6);
	ASSERT_EQ(W.Mesh->Vertices.Vertices.Num(), 4);
	// (P2 - P0) x (P1 - P0) for the first triangle: (0,10,0) x (10,0,0) = (0,0,-100).
	for (INT i = 0; i < 4; ++i) EXPECT_TRUE(W.Mesh->RenderVertices(i).Normal.Equals(FVector(0, 0, -1), 1e-5f)) << i;
	// Every corner here repeats a coordinate of another, so the nudge tilts the axis a little.
	EXPECT_TRUE(W.Mesh->RenderVertices(0).Tangent.Equals(FVector(1, 0, 0), 0.01f));
	W.Mesh->SetSubdivide(1);
	W.Mesh->UpdateRenderData();
	ASSERT_EQ(W.Mesh->Indices.Indices.Num(), 24);
	ASSERT_EQ(W.Mesh->Vertices.Vertices.Num(), 9);
	// Edge 3 joins particles 1 and 3: its midpoint stays on the flat sheet.
	EXPECT_TRUE(W.Mesh->Vertices.Vertices(4 + 3).Position.Equals(FVector(10, 5, 0), 1e-4f));
	// A vertex without triangles shades with (0, 0, 1).
	W.Mesh->VertexTriangles(3).Empty();
	W.Mesh->UpdateRenderData();
	EXPECT_EQ(W.Mesh->RenderVertices(3).Normal, FVector(0, 0, 1));
	EXPECT_EQ(W.Mesh->RenderVertices(3).Binormal, FVector(0, 0, 1));
}

TEST(SoftBodyCustom, ATraceMeetsTheFirstTriangleAndTheHitPushesItsThreeParticles)
{
	FCustomWorld W;
	UBOOL bMissed = 1;
	Trace(W.Mesh, W.Owner->Location + FVector(7, 7, 10), W.Owner->Location + FVector(7, 7, -10), bMissed);
	ASSERT_FALSE(bMissed);
	EXPECT_EQ(W.Mesh->LastHitTriangle, 1);
	W.Mesh->StepTime = 0.02f;
	W.Mesh->ApplyHitImpulse(FVector(0, 0, -1));
	for (INT I : {1, 2, 3}) EXPECT_TRUE(W.Mesh->Particles(I).Force.Equals(FVector(0, 0, -500.f / 0.02f), 0.5f)) << I;
	EXPECT_EQ(W.Mesh->Particles(0).Force, FVector(0, 0, 0));
	// A miss leaves the last hit where it was.
	Trace(W.Mesh, W.Owner->Location + FVector(70, 7, 10), W.Owner->Location + FVector(70, 7, -10), bMissed);
	EXPECT_TRUE(bMissed);
	EXPECT_EQ(W.Mesh->LastHitTriangle, 1);
}

TEST(SoftBodyCustom, AStoredTopologyNamingWhatItDoesNotHoldDrawsNothing)
{
	struct FCase { const char* Name; void (*Spoil)(UESBCustom*); bool bKept; } const Cases[] = {
		{"intact", [](UESBCustom*) {}, true},
		{"a corner beyond the vertices", [](UESBCustom* M) { M->Triangles(1).VertexIndex[2] = 4; }, false},
		{"a vertex's particle beyond the particles", [](UESBCustom* M) { M->RenderVertices(2).Particle = 9; }, false},
		{"an adjacency list naming a missing triangle", [](UESBCustom* M) { M->VertexTriangles(0).AddItem(2); }, false},
		{"an edge end beyond the vertices", [](UESBCustom* M) { M->Edges(4).VertexB = -1; }, false},
		{"a particle mapped beyond the vertices", [](UESBCustom* M) { M->ParticleToVertex(3) = 7; }, false},
		{"a split naming a missing edge", [](UESBCustom* M) { M->Subdivide = 1; M->Triangles(0).EdgeIndex[1] = 5; }, false},
	};
	for (const FCase& C : Cases)
	{
		FCustomWorld W;
		C.Spoil(W.Mesh);
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		W.Mesh->Serialize(Writer);
		UESBCustom* R = ConstructObject<UESBCustom>(UESBCustom::StaticClass(), W.Level);
		FMemoryReader Reader(Bytes);
		Reader.ArIsLoading = 1;
		R->Serialize(Reader);
		ASSERT_FALSE(Reader.IsError()) << C.Name;
		EXPECT_EQ(R->Triangles.Num() == 2, C.bKept) << C.Name;
		EXPECT_EQ(R->Particles.Num(), 4) << C.Name;
		R->SoftBodyActor = W.Owner;
		R->UpdateRenderData();
		EXPECT_EQ(R->Vertices.Vertices.Num() > 0, C.bKept) << C.Name;
	}
	// A package of licensee version 29 carries no edges, particle map or split flag.
	FCustomWorld W;
	W.Mesh->Subdivide = 1;
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer.LicenseeVersion = 29;
	W.Mesh->Serialize(Writer);
	UESBCustom* R = ConstructObject<UESBCustom>(UESBCustom::StaticClass(), W.Level);
	FMemoryReader Reader(Bytes);
	Reader.ArIsLoading = 1;
	Reader.LicenseeVersion = 29;
	R->Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	EXPECT_EQ(R->Triangles.Num(), 2);
	EXPECT_EQ(R->Edges.Num(), 0);
	EXPECT_EQ(R->ParticleToVertex.Num(), 0);
	EXPECT_EQ(R->Subdivide, 0u);
}
