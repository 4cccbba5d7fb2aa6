// The outlines of a soft body's collision primitives: shown only by the show
// flag, their lines and colours, and the records that make each pickable.
#include "SoftBodyTestSupport.h"

#include "physics/SoftBody/SoftBodyHitProxies.h"

#include "core/Math/Color.h"
#include "engine/Canvas/LineBatcher.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using softbodytest::FSoftBodyWorld;

namespace
{
	// Notes the name and index of the record on top of the viewport's hit stack at each draw.
	struct FHitNotingRI : FRecordingRenderInterface
	{
		UViewport* Viewport = nullptr;
		std::vector<std::string> Tops;
		std::vector<INT> Indices;
		void DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount) override
		{
			FRecordingRenderInterface::DrawPrimitive(Type, FirstVertex, PrimitiveCount);
			if (!Viewport || !Viewport->HitSizes.Num())
			{
				Tops.push_back("");
				Indices.push_back(-1);
				return;
			}
			const INT Size = Viewport->HitSizes(Viewport->HitSizes.Num() - 1);
			const HSBPrimitive* Top = reinterpret_cast<const HSBPrimitive*>(&Viewport->HitStack(Viewport->HitStack.Num() - Size));
			std::string Name;
			for (const TCHAR* C = Top->GetName(); *C; ++C) Name += static_cast<char>(*C);
			Tops.push_back(Name);
			Indices.push_back(Top->Index);
		}
	};

	std::vector<FLineVertex> LineVertices(const FRecordingRenderInterface& RI)
	{
		std::vector<FLineVertex> Out;
		for (const FRenderCall* C : RI.CallsOf(FRenderCall::SetDynamicStream))
		{
			const size_t At = Out.size();
			Out.resize(At + C->Data.size() / sizeof(FLineVertex));
			std::memcpy(Out.data() + At, C->Data.data(), C->Data.size() / sizeof(FLineVertex) * sizeof(FLineVertex));
		}
		return Out;
	}

	// Two planes (one facing up, one along X), a box, a sphere, and one marked particle of two.
	struct FOutlinedWorld : FSoftBodyWorld
	{
		FOutlinedWorld()
		{
			FPlane Up(0, 0, 1, 10), Side(1, 0, 0, -5);
			Body->CollisionPlanes.AddItem(Up);
			Body->CollisionPlanes.AddItem(Side);
			Body->CollisionBoxes.AddItem(FBox(FVector(0, 0, 0), FVector(1, 2, 3)));
			Body->CollisionSpheres.AddItem(FSphere(FVector(5, 5, 5), 3.f));
			Body->AddParticle(SBP_Marked, FVector(7, 0, 0), 0.f, 0.f, 1);
			Body->AddParticle(0, FVector(9, 0, 0), 0.f, 0.f, 1);
		}
	};
}

TEST(SoftBodyOutlines, OnlyTheShowFlagOutlinesThePrimitivesEachInItsColourThePickedOneRed)
{
	FOutlinedWorld W;
	FRecordingRenderInterface Hidden;
	W.Body->DrawOutlines(&Hidden, ~static_cast<DWORD>(SBSHOW_Outlines), nullptr);
	EXPECT_TRUE(Hidden.Calls.empty());

	W.Body->SelectProxy(0, 2);
	FRecordingRenderInterface RI;
	W.Body->DrawOutlines(&RI, SBSHOW_Outlines, nullptr);
	// Without a hit-testing viewport everything goes in one batch: 5 lines a plane, 12 a box,
	// three circles of 8 a sphere and three a marker.
	ASSERT_EQ(RI.CallsOf(FRenderCall::DrawPrimitive).size(), 1u);
	EXPECT_EQ(RI.CallsOf(FRenderCall::DrawPrimitive)[0]->Args[2], 2 * 5 + 12 + 24 + 3);
	const std::vector<FLineVertex> V = LineVertices(RI);
	ASSERT_EQ(V.size(), 2u * (2 * 5 + 12 + 24 + 3));

	struct FColourCase { FColor Colour; size_t Vertices; } const Colours[] = {
		{FColor(255, 100, 76, 255), 20}, {FColor(255, 0, 0, 255), 24}, {FColor(200, 255, 76, 255), 0},
		{FColor(200, 76, 255, 255), 48}, {FColor(255, 128, 64, 255), 6},
	};
	for (const FColourCase& C : Colours)
	{
		size_t Count = 0;
		for (const FLineVertex& X : V) Count += X.Color == C.Colour;
		EXPECT_EQ(Count, C.Vertices) << (INT)C.Colour.R << " " << (INT)C.Colour.G << " " << (INT)C.Colour.B;
	}

	// Each plane: its normal from the centre, then the first corner of its square.
	struct FPlaneCase { INT First; FVector Centre, NormalEnd, Corner; } const Planes[] = {
		{0, FVector(0, 0, 10), FVector(0, 0, 26), FVector(64, 64, 10)},
		{10, FVector(-5, 0, 0), FVector(11, 0, 0), FVector(-5, -64, 64)},
	};
	for (const FPlaneCase& P : Planes)
	{
		EXPECT_TRUE(V[P.First].Position.Equals(P.Centre, 1e-4f)) << P.First;
		EXPECT_TRUE(V[P.First + 1].Position.Equals(P.NormalEnd, 1e-4f)) << P.First;
		EXPECT_TRUE(V[P.First + 2].Position.Equals(P.Corner, 1e-4f)) << P.First;
	}
	// Every point of the sphere's circles lies on the sphere.
	for (size_t i = 44; i < 44 + 48; ++i) EXPECT_NEAR((V[i].Position - FVector(5, 5, 5)).Size(), 3.f, 1e-4f) << i;
}

TEST(SoftBodyOutlines, OnAHitTestingViewportEachPrimitiveDrawsUnderItsOwnRecord)
{
	FOutlinedWorld W;
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), W.Level));
	struct FCase { INT HitTesting; std::vector<std::string> Tops; std::vector<INT> Indices; } const Cases[] = {
		{0, {""}, {-1}},
		{1, {"HSBPlane", "HSBPlane", "HSBBox", "HSBSphere", ""}, {0, 1, 0, 0, -1}},
	};
	for (const FCase& C : Cases)
	{
		Viewport->HitTesting = C.HitTesting;
		FHitNotingRI RI;
		RI.Viewport = Viewport;
		W.Body->DrawOutlines(&RI, SBSHOW_Outlines, Viewport);
		EXPECT_EQ(RI.Tops, C.Tops) << C.HitTesting;
		EXPECT_EQ(RI.Indices, C.Indices) << C.HitTesting;
		EXPECT_EQ(Viewport->HitStack.Num(), 0) << C.HitTesting;
	}
}

TEST(SoftBodyOutlines, TheRecordsNameTheirKindAndAnswerForItAndForTheBase)
{
	FSoftBodyWorld W;
	const HSBPlane Plane(W.Body, 3);
	const HSBBox Box(W.Body, 1);
	const HSBSphere Sphere(W.Body, 0);
	struct FCase { const HSBPrimitive* Proxy; const TCHAR* Name; const TCHAR* Other; } const Cases[] = {
		{&Plane, TEXT("hsbplane"), TEXT("HSBBox")}, {&Box, TEXT("HSBBOX"), TEXT("HSBSphere")}, {&Sphere, TEXT("HSBSphere"), TEXT("HSBPlane")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(C.Proxy->IsA(C.Name));
		EXPECT_TRUE(C.Proxy->IsA(TEXT("hhitproxy")));
		EXPECT_FALSE(C.Proxy->IsA(C.Other));
		EXPECT_FALSE(C.Proxy->IsA(nullptr));
		EXPECT_EQ(C.Proxy->Body, W.Body);
		EXPECT_EQ(C.Proxy->GetActor(), nullptr);
	}
	EXPECT_EQ(Plane.Index, 3);
}
