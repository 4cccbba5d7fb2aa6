// The game's shader materials as section materials of a static mesh drawn on
// the recording interface: each kind draws through its own pass in the blend
// pass its answers choose, and the depth pre-pass wraps the ones that take part.
#include "ActorDrawTestSupport.h"

#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace
{
	// Class must derive from UMaterial, since the cast is not checked. The object system is
	// started on each call, ahead of the construction that needs it.
	UMaterial* NewShaderMaterial(UClass* Class)
	{
		enginetest::StartObjectSystem();
		return static_cast<UMaterial*>(UObject::ConstructObject(Class, GTransientPackage));
	}

	struct FDrawnPasses
	{
		// Each list holds the first argument of the recorded MaterialPass calls, in call order; an
		// empty list means the material drew nothing there.
		std::vector<INT> Opaque, Translucent, DepthPrePass;
	};

	// The material passes one section of Material records in each blend pass and in the depth pre-pass.
	FDrawnPasses DrawSectionOf(UMaterial* Material)
	{
		// The scene is built anew for each material, so no other material's actor can add to the
		// counts.
		FDrawScene Scene;
		UStaticMesh* Mesh = BoxMesh(10.f, {Material});
		AActor* Actor = Scene.AddActor(Mesh);
		FDrawnPasses Out;
		// DrawPass tells opaque (1) from translucent (2), and PassMode 1 turns the opaque pass
		// into the depth pre-pass. The pre-pass comes last, which the composite test relies on
		// when it looks at the depth material afterwards.
		const struct
		{
			INT DrawPass, PassMode;
			std::vector<INT>* Into;
		} Passes[] = {{1, 0, &Out.Opaque}, {2, 0, &Out.Translucent}, {1, 1, &Out.DepthPrePass}};
		for (const auto& P : Passes)
		{
			// One recorder serves all the passes, so the calls of the pass before are dropped
			// first; otherwise the opaque calls would be counted again as translucent ones.
			Scene.RI.Reset();
			Scene.RI.DrawPass = P.DrawPass;
			Scene.RI.PassMode = P.PassMode;
			FDynamicActor Record(Actor);
			Scene.Draw(Record);
			for (const FRenderCall* C : Scene.RI.CallsOf(FRenderCall::MaterialPass)) P.Into->push_back(C->Args[0]);
		}
		return Out;
	}
}

TEST(ShaderMaterialDraw, EachKindDrawsThroughItsPassInTheBlendPassItAnswersFor)
{
	// Most opaque kinds show RP_Depth in the pre-pass, while the STM basic and water kinds keep
	// their own pass there. The decal is listed in both blend passes, and the purely translucent
	// kinds leave the pre-pass empty.
	const struct
	{
		UClass* Class;
		std::vector<INT> Opaque, Translucent, DepthPrePass;
	} Rows[] = {
		{UGHX_basic_material::StaticClass(), {RP_Basic}, {}, {RP_Depth}},
		{UGHX_STM_basic_material::StaticClass(), {RP_STMBasic}, {}, {RP_STMBasic}},
		{UGHX_unlit_material::StaticClass(), {RP_Unlit}, {}, {RP_Depth}},
		{UGHX_glass_material::StaticClass(), {}, {RP_Glass}, {}},
		{UGHX_water_material::StaticClass(), {RP_Water}, {}, {RP_Water}},
		{UGHX_reflection_material::StaticClass(), {RP_Reflection}, {}, {RP_Depth}},
		{UGHX_rain_material::StaticClass(), {}, {RP_Rain}, {}},
		{UGHX_particle_material::StaticClass(), {}, {RP_Particle}, {}},
		{UGHX_gui_material::StaticClass(), {}, {RP_Gui}, {}},
		{UGHX_skin_material::StaticClass(), {RP_Skin}, {}, {RP_Depth}},
		{UGHX_decal_material::StaticClass(), {RP_Decal}, {RP_Decal}, {RP_Depth}},
		{UGHX_volumetric_material::StaticClass(), {}, {RP_Volumetric}, {}},
	};
	for (size_t Row = 0; Row < sizeof(Rows) / sizeof(Rows[0]); ++Row)
	{
		const auto& R = Rows[Row];
		SCOPED_TRACE(testing::Message() << "row " << Row);
		UMaterial* M = NewShaderMaterial(R.Class);
		const FDrawnPasses Got = DrawSectionOf(M);
		EXPECT_EQ(Got.Opaque, R.Opaque) << "opaque pass";
		EXPECT_EQ(Got.Translucent, R.Translucent) << "translucent pass";
		EXPECT_EQ(Got.DepthPrePass, R.DepthPrePass) << "depth pre-pass";
	}
}

TEST(ShaderMaterialDraw, CompositesDrawWhereAnyOfTheirMaterialsDoes)
{
	UGHX_combine_material* Combine = static_cast<UGHX_combine_material*>(NewShaderMaterial(UGHX_combine_material::StaticClass()));
	// Slots 0 and 2 are filled and slot 1 is left alone, so the search for a material that draws
	// has to get past a gap. The basic material answers for the opaque pass and the glass one for
	// the translucent pass.
	Combine->Materials[0] = NewShaderMaterial(UGHX_basic_material::StaticClass());
	Combine->Materials[2] = NewShaderMaterial(UGHX_glass_material::StaticClass());
	const FDrawnPasses Got = DrawSectionOf(Combine);
	EXPECT_EQ(Got.Opaque, std::vector<INT>{RP_Combine});
	EXPECT_EQ(Got.Translucent, std::vector<INT>{RP_Combine});
	EXPECT_EQ(Got.DepthPrePass, std::vector<INT>{RP_Depth}) << "the basic material takes part in depth";
	// The pre-pass was the last one drawn, so the shared depth material still points at what it
	// wrapped: the composite itself, not the basic material inside it.
	EXPECT_EQ(appMeshDepthMaterial()->OriginalMaterial, Combine);
}
