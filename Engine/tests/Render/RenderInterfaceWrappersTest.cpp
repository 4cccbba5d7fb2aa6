// The lighting and cube-face wrappers over a recording interface: which
// passes reach the wrapped interface, the mirrored state, the pushed state.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/RenderInterfaceWrappers.h"

#include <gtest/gtest.h>

namespace
{
	// A call through a pointer to a virtual member still picks the override of the object it is
	// called on, so one table taken from FRenderInterface drives both wrappers.
	typedef void (FRenderInterface::*FPass)(UMaterial*, FMaterialPassCallback*);
	struct FPassCase
	{
		const char* Name;
		FPass Pass;
		// The value the recording interface stores as the first argument of a material pass call.
		ERecordedPass Recorded;
		// Whether the cube-face wrapper hands the pass on. The lighting wrapper needs no such
		// column, as it forwards none of these passes.
		bool CubeForwards;
	};
	const FPassCase Passes[] = {
		{ "STMBasic", &FRenderInterface::RenderSTMBasicMaterial, RP_STMBasic, true },
		{ "CHRBasic", &FRenderInterface::RenderCHRBasicMaterial, RP_CHRBasic, true },
		{ "BSPBasic", &FRenderInterface::RenderBSPBasicMaterial, RP_BSPBasic, true },
		{ "AllUnlit", &FRenderInterface::RenderAllUnlitMaterial, RP_AllUnlit, true },
		{ "Water", &FRenderInterface::RenderWaterMaterial, RP_Water, false },
		{ "Volumetric", &FRenderInterface::RenderVolumetricMaterial, RP_Volumetric, true },
		{ "Unlit", &FRenderInterface::RenderUnlitMaterial, RP_Unlit, true },
		{ "ThermalVision", &FRenderInterface::RenderThermalVisionMaterial, RP_ThermalVision, false },
		{ "State", &FRenderInterface::RenderStateMaterial, RP_State, false },
		{ "Skin", &FRenderInterface::RenderSkinMaterial, RP_Skin, true },
		{ "Reflection", &FRenderInterface::RenderReflectionMaterial, RP_Reflection, true },
		{ "Rain", &FRenderInterface::RenderRainMaterial, RP_Rain, false },
		{ "Particle", &FRenderInterface::RenderParticleMaterial, RP_Particle, false },
		{ "Gui", &FRenderInterface::RenderGuiMaterial, RP_Gui, true },
		{ "Glow", &FRenderInterface::RenderGlowMaterial, RP_Glow, true },
		{ "Glass", &FRenderInterface::RenderGlassMaterial, RP_Glass, true },
		{ "Rvd", &FRenderInterface::RenderRvdMaterial, RP_Rvd, true },
		{ "Decal", &FRenderInterface::RenderDecalMaterial, RP_Decal, false },
		{ "Depth", &FRenderInterface::RenderDepthMaterial, RP_Depth, true },
		{ "Combine", &FRenderInterface::RenderCombineMaterial, RP_Combine, true },
		{ "Canvas", &FRenderInterface::RenderCanvasMaterial, RP_Canvas, false },
		{ "Basic", &FRenderInterface::RenderBasicMaterial, RP_Basic, true },
	};

	struct FDrawOnce : FMaterialPassCallback
	{
		FDrawOnce() : FMaterialPassCallback(9) {}
		// Exactly one primitive per call, so the number of recorded primitives tells how often the
		// callback was run against the target.
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, 0, 1); }
	};

	size_t PassesOf(const FRecordingRenderInterface& R, ERecordedPass Which)
	{
		size_t N = 0;
		// The comparison adds 1 for a matching call and 0 for another.
		for (const FRenderCall* C : R.CallsOf(FRenderCall::MaterialPass)) N += C->Args[0] == Which;
		return N;
	}
}

TEST(RenderInterfaceWrappers, WhichMaterialPassesReachTheWrappedInterface)
{
	for (const FPassCase& P : Passes)
	{
		SCOPED_TRACE(P.Name);
		// A new recorder for each pass keeps the counts of one case out of the next.
		FRecordingRenderInterface Inner;
		FDrawOnce Callback;
		{
			FLightingRenderInterface Lighting(&Inner);
			(Lighting.*P.Pass)(nullptr, &Callback);
		}
		// Checked before the cube wrapper is made. Both wrappers share Inner, so the counts
		// further down belong to the cube wrapper alone only because these are zero.
		EXPECT_EQ(PassesOf(Inner, P.Recorded), 0u);
		EXPECT_TRUE(Inner.CallsOf(FRenderCall::DrawPrimitive).empty());
		{
			FCubeFaceRenderInterface Cube(&Inner);
			(Cube.*P.Pass)(nullptr, &Callback);
		}
		EXPECT_EQ(PassesOf(Inner, P.Recorded), P.CubeForwards ? 1u : 0u);
		// A forwarded pass runs the callback once; a pass held back must not draw either.
		EXPECT_EQ(Inner.CallsOf(FRenderCall::DrawPrimitive).size(), P.CubeForwards ? 1u : 0u);
	}
}

TEST(RenderInterfaceWrappers, LightingDrawsPlainMaterialsTwoSidedAndAnswersNoSecondaryPass)
{
	FRecordingRenderInterface Inner;
	FLightingRenderInterface Lighting(&Inner);
	FDrawOnce Callback;
	// Starts at a value other than 0, so that the 0 found below shows the wrapper changed it. The
	// change is made in the caller's callback and is still there after the call.
	Callback.CullMode = 2;
	EXPECT_FALSE(Lighting.SecondaryPassA(nullptr, &Callback));
	EXPECT_FALSE(Lighting.SecondaryPassB(nullptr, &Callback));
	EXPECT_FALSE(Lighting.SecondaryPassC(nullptr, &Callback));
	EXPECT_FALSE(Lighting.SecondaryPassD(nullptr, &Callback));
	EXPECT_FALSE(Lighting.RenderVisionOverlayPass(nullptr, &Callback));
	EXPECT_TRUE(Inner.CallsOf(FRenderCall::MaterialPass).empty());
	Lighting.RenderBasicMaterialPass(&Callback, nullptr);
	EXPECT_EQ(Callback.CullMode, 0);
	EXPECT_EQ(Inner.CallsOf(FRenderCall::DrawPlainMaterial).size(), 1u);
	// Geometry drawn through the core operations reaches the target.
	Lighting.DrawPrimitive(PT_TriangleStrip, 3, 2);
	// One primitive comes from the callback run by the plain material draw, the other from the
	// direct call above.
	EXPECT_EQ(Inner.CallsOf(FRenderCall::DrawPrimitive).size(), 2u);
}

TEST(RenderInterfaceWrappers, StateIsCopiedMirroredAndPushedForTheWrapperLifetime)
{
	FRecordingRenderInterface Inner;
	// Set before the wrapper exists: the wrapper takes its copy of the state when it is
	// constructed.
	Inner.SetRenderMode(2);
	{
		FCubeFaceRenderInterface Cube(&Inner);
		EXPECT_EQ(Cube.RenderMode, 2);
		// Constructing the wrapper pushes the state of the wrapped interface, and destroying it
		// pops it.
		EXPECT_EQ(Inner.StateDepth, 1);
		Cube.SetPassMode(9);
		EXPECT_EQ(Cube.PassMode, 9);
		// The setter updates the wrapper's copy and the wrapped interface together, so the two
		// stay equal.
		EXPECT_EQ(Inner.PassMode, 9);
		// The scale inverse stays with the wrapper.
		Cube.SetMaxScaleInverse(0.5f);
		EXPECT_EQ(Cube.MaxScaleInverse, 0.5f);
		EXPECT_EQ(Inner.MaxScaleInverse, 0.0f);
		{
			// A wrapper can wrap another. The push of the outer one passes through Cube to Inner,
			// taking the depth from 1 to 2.
			FLightingRenderInterface Lighting(&Cube);
			EXPECT_EQ(Inner.StateDepth, 2);
		}
		EXPECT_EQ(Inner.StateDepth, 1);
	}
	EXPECT_EQ(Inner.StateDepth, 0);
	// Two wrappers lived, so there are two pushes and two pops, and the depth went 1, 2, 1, 0.
	EXPECT_EQ(Inner.CallsOf(FRenderCall::PushState).size(), 2u);
	EXPECT_EQ(Inner.CallsOf(FRenderCall::PopState).size(), 2u);
}
