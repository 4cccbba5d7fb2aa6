// A material pass run once on the recording device: the draws it made, and
// the state of a plain draw after them, which shows what it put back.
#pragma once

#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <functional>
#include <vector>

namespace d3dtest
{
	class MaterialPassRunTest : public DeviceLevelTest
	{
	protected:
		// Engine textures 1-4, 7 and 17 as pictures of the test's own.
		void SetUp() override
		{
			DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			std::vector<std::pair<INT, UTexture*>> Placed;
			for (INT Index : { 1, 2, 3, 4, 7, 17 }) Placed.push_back({ Index, Shared[Index] = MakeTexture() });
			PlaceSharedTextures(Placed);
		}
		// Prepare sets the interface up, Pass draws through the callback (of vertex format Format, with
		// the light information and flag given).
		std::vector<d3d9::DrawRecord> Run(INT Format, const std::function<void(FD3DRenderInterface*)>& Prepare,
			const std::function<void(FD3DRenderInterface*, FMaterialPassCallback*)>& Pass, d3d9::DeviceState* After = nullptr,
			const FPrimitiveLightInfo* Lights = nullptr, BYTE FlagA = 0)
		{
			FD3DRenderInterface* RI = BeginWithStream(StreamOf(Format));
			if (Prepare) Prepare(RI);
			// A declaration for the plain draw after a pass that draws nothing.
			Device->StateCache.SetVertexShader(nullptr, Device->Programs.Declaration(Format));
			FTriangleCallback Callback(Format, Lights, FlagA);
			const size_t Before = Observer().Draws().size();
			Pass(RI, &Callback);
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			RI->SetRenderMode(0);
			End(RI);
			const auto& Draws = Observer().Draws();
			std::vector<d3d9::DrawRecord> Out(Draws.begin() + static_cast<std::ptrdiff_t>(Before), Draws.end());
			if (CountCallbackDraws) EXPECT_EQ(static_cast<size_t>(Callback.Draws) + 1, Out.size());
			if (After && !Out.empty()) *After = Out.back().State;
			if (!Out.empty()) Out.pop_back();
			return Out;
		}
		uint32_t PixelA(INT Index) { return Observer().IdOf(Device->Programs.PixelA(Index)); }
		uint32_t VertexA(INT Row, INT Format) { return Observer().IdOf(Device->Programs.VertexA(Row, Format)); }
		uint32_t IdOfTexture(FD3DRenderInterface* RI, UTexture* T)
		{
			FD3DTexture* D = RI->GetMaterialTexture(T);
			return D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		}
		static FRow Row(const float (&R)[4]) { return RowOf(R); }

		UTexture* Shared[18] = {};
		// Every draw of a pass is the callback's (false for passes that draw by themselves).
		bool CountCallbackDraws = true;

	private:
		// Zero triangles of each format's stride.
		FDeviceVertexStream& StreamOf(INT Format)
		{
			switch (Format)
			{
			case VTYPE_Skin: return SkinStream;
			case VTYPE_Sprite: return SpriteStream;
			case VTYPE_SpriteTangent: return TangentStream;
			default: return MeshStream;
			}
		}
		FZeroTriangle MeshStream{28};
		FZeroTriangle SkinStream{36};
		FZeroTriangle SpriteStream{20};
		FZeroTriangle TangentStream{32};
	};
}
