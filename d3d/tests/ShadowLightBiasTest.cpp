// The shadow light's biases on the recording device: the glow sources and the
// shadow-casting glass drawn into a colour-encoded shadow buffer take the depth
// offset, and the depth scale per unit of shadow distance, of the light the
// scene hands the render interface; without one they draw unbiased.
#include "D3DDeviceFixture.h"

#include "d3d/D3DDepthPasses.h"

#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/ShadowSettings.h"

using namespace d3d9;
using d3dtest::DeviceTest;

TEST_F(DeviceTest, TheShadowBufferTakesTheShadowLightsBiases)
{
	ASSERT_TRUE(Open(32, 32));
	d3dtest::FZeroTriangle Stream(24);
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	Device->UseHWShadowMaps = 0;
	RI->SetRenderMode(1);
	RI->SetMaxScaleInverse(0.5f);
	UGHX_glow_material* Glow = static_cast<UGHX_glow_material*>(UObject::ConstructObject(UGHX_glow_material::StaticClass(), GTransientPackage));
	UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
	Glow->GlowMaterialFlags = GLOWMAT_Opaque;
	Glass->GlassFlags = GLASS_CastsShadow;
	FShadowSettings Light;
	Light.DepthOffset = 64.0f;
	Light.DepthScale = 1024.0f;
	Light.ShadowDistance = 512.0f;
	const struct { const char* Name; const FShadowSettings* Light; FLOAT Slope, Offset; } Cases[] = {
		{ "no shadow light", nullptr, 0.0f, 0.0f },
		{ "the shadow light", &Light, 1024.0f / (512.0f + 1.1920929e-7f), 64.0f },
	};
	for (const auto& C : Cases)
		for (UMaterial* Material : { static_cast<UMaterial*>(Glow), static_cast<UMaterial*>(Glass) })
		{
			SCOPED_TRACE(::testing::Message() << C.Name << (Material == Glow ? ", glow" : ", glass"));
			RI->SetShadowSettings(C.Light);
			d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
			ASSERT_TRUE(Material == Glow ? RI->SecondaryPassC(Material, &Callback) : RI->SecondaryPassD(Material, &Callback));
			ASSERT_EQ(Callback.Draws, 1);
			const DeviceState& S = Observer().Draws().back().State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(69)));
			EXPECT_EQ(S.VertexConstants[21][0], 0.5f);
			EXPECT_FLOAT_EQ(S.VertexConstants[21][2], C.Slope / 256.0f);
			EXPECT_FLOAT_EQ(S.VertexConstants[21][3], C.Offset / 256.0f);
		}
	RI->SetShadowSettings(nullptr);
	RI->SetRenderMode(0);
	End(RI);
	delete Glow;
	delete Glass;
}
