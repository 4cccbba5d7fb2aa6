// The sky zone views of a frame: one view per sky zone however many sections
// show it, each drawn with its pass number through stencil mode 1 with the
// parent's view put back after it, and no stencil change without a sky.
#include "ActorDrawTestSupport.h"

#include "engine/Scene/SkyZoneViews.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace
{
	// What each sky view's level drawing saw of its node and of the interface.
	class FSkyTraversal : public FSceneTraversal
	{
	public:
		struct FSeen
		{
			FLevelSceneNode* Node;
			INT Pass;
			INT Stencil;
		};
		// Seen keeps one entry per RenderLevel call, in drawing order, until a test clears it.
		std::vector<FSeen> Seen;
		// Must be set before the first RenderLevel, which reads it without a null check;
		// FSkyZoneScene does so in its constructor.
		const FRecordingRenderInterface* RI = nullptr;
		void RenderLevel(FLevelSceneNode* Node, FRenderInterface* InRI, UBOOL SubRender) override
		{
			(void)InRI;
			(void)SubRender;
			const FSkySceneNode* Sky = dynamic_cast<const FSkySceneNode*>(Node);
			const auto Stencils = RI->CallsOf(FRenderCall::SetStencilMode);
			// The values are copied while the view is being drawn, because Render changes both
			// again afterwards. A pass of -1 means the node was no sky node; a stencil of -1 means
			// no mode was set since the last Reset.
			Seen.push_back({ Node, Sky ? Sky->SkyPass : -1, Stencils.empty() ? -1 : Stencils.back()->Args[0] });
		}
	};

	struct FSkyZoneScene
	{
		FDrawScene Scene;
		FSkyTraversal Traversal;
		// Read before the constructor body installs Traversal, so the destructor can put the
		// earlier traversal back and no pointer to the destroyed member stays behind.
		FSceneTraversal* Saved = appSceneTraversal();
		FSkyZoneScene()
		{
			Scene.AddZone(0, 0, 0);
			Scene.AddZone(0, 0, 0);
			// Two matrices that differ from each other and from identity, so a parent transform
			// that is missing or swapped shows up in the comparison.
			Scene.Node->CameraToScreen = FMatrix::MakeScale(2.f, 2.f, 1.f);
			Scene.Node->WorldToCamera = FMatrix::MakeTranslation(1.f, 2.f, 3.f);
			Traversal.RI = &Scene.RI;
			appSetSceneTraversal(&Traversal);
		}
		~FSkyZoneScene() { appSetSceneTraversal(Saved); }
	};
}

TEST(SkyZoneViews, SectionsOfOneSkyZoneShareOneView)
{
	FSkyZoneScene T;
	FSkyZoneViews Views;
	FSkySceneNode* A = Views.Ensure(T.Scene.Node, 1, 1.f);
	FSkySceneNode* B = Views.Ensure(T.Scene.Node, 1, 1.f);
	FSkySceneNode* C = Views.Ensure(T.Scene.Node, 2, 1.f);
	EXPECT_EQ(A, B);
	EXPECT_NE(A, C);
	EXPECT_EQ(Views.Num(), 2);
	EXPECT_EQ(A->Parent, T.Scene.Node);
	EXPECT_EQ(C->ViewZone, 2);
}

TEST(SkyZoneViews, EachViewDrawsWithItsPassInStencilModeOneAndTheParentsViewComesBack)
{
	FSkyZoneScene T;
	FSkyZoneViews Views;
	// Zone 2 is asked for before zone 1, so the order expected below is that of the Ensure calls,
	// not of the zone numbers.
	FSkySceneNode* A = Views.Ensure(T.Scene.Node, 2, 1.f);
	FSkySceneNode* B = Views.Ensure(T.Scene.Node, 1, 1.f);
	for (INT Pass : { 1, 2 })
	{
		SCOPED_TRACE(::testing::Message() << "pass " << Pass);
		T.Traversal.Seen.clear();
		T.Scene.RI.Reset();
		Views.Render(T.Scene.Node, &T.Scene.RI, Pass, 0);
		ASSERT_EQ(T.Traversal.Seen.size(), 2u);
		EXPECT_EQ(T.Traversal.Seen[0].Node, A);
		EXPECT_EQ(T.Traversal.Seen[1].Node, B);
		for (const auto& S : T.Traversal.Seen)
		{
			EXPECT_EQ(S.Pass, Pass);
			EXPECT_EQ(S.Stencil, 1);
		}
		// The pass number stands on the node only during its drawing: Seen holds 1 or 2, yet the
		// node reads 0 again here.
		EXPECT_EQ(A->SkyPass, 0);
		const auto Stencils = T.Scene.RI.CallsOf(FRenderCall::SetStencilMode);
		// Two calls for two views: mode 1 once before the first view, and mode 0 once after the
		// last, not a pair per view.
		ASSERT_EQ(Stencils.size(), 2u);
		EXPECT_EQ(Stencils.back()->Args[0], 0);
		// After each view the parent's projection, then its view.
		const auto Transforms = T.Scene.RI.CallsOf(FRenderCall::SetTransform);
		// Keeps the unsigned size() - 2 below from wrapping.
		ASSERT_GE(Transforms.size(), 2u);
		EXPECT_EQ(Transforms[Transforms.size() - 2]->Args[0], TT_Projection);
		EXPECT_EQ(Transforms[Transforms.size() - 2]->Matrix, T.Scene.Node->CameraToScreen);
		EXPECT_EQ(Transforms.back()->Args[0], TT_View);
		EXPECT_EQ(Transforms.back()->Matrix, T.Scene.Node->WorldToCamera);
	}
}

TEST(SkyZoneViews, AFrameWithoutSkyDrawsNoViewAndKeepsTheStencilMode)
{
	FSkyZoneScene T;
	FSkyZoneViews Views;
	// The level has zones, but without an Ensure call there is no view to render.
	Views.Render(T.Scene.Node, &T.Scene.RI, 1, 0);
	EXPECT_TRUE(T.Traversal.Seen.empty());
	EXPECT_TRUE(T.Scene.RI.CallsOf(FRenderCall::SetStencilMode).empty());
}

TEST(SkyZoneViews, ASkyViewDrawsOnlyTheActorsOfItsOwnZoneInALevelOfZones)
{
	FSkyZoneScene T;
	T.Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
	AActor* A = T.Scene.AddActor(BoxMesh(8.f, { NewDrawObject<UDrawTestMaterial>() }));
	ASSERT_TRUE(T.Scene.Node->ShouldDrawActor(A)) << "the frame's view draws the actor";
	FSkySceneNode Sky(T.Scene.Node, 2, 1.f);
	const struct { const char* Name; INT Zones; BYTE ActorZone; bool Drawn; } Cases[] = {
		{ "an actor of the sky zone", 3, 2, true },
		{ "an actor of another zone", 3, 1, false },
		{ "a level without zones keeps every actor in zone 0", 1, 0, true },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Three zones make indices 0 to 2 valid. With a single zone the actor's zone 0 differs
		// from the view's zone 2, yet it is drawn, so the zone test must not apply there.
		T.Scene.Model->Zones.Empty();
		T.Scene.Model->Zones.AddZeroed(C.Zones);
		A->Region.ZoneNumber = C.ActorZone;
		EXPECT_EQ(C.Drawn, Sky.ShouldDrawActor(A) != 0);
	}
}
