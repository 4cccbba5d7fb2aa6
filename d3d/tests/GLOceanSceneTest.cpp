// A small map with ocean water drawn by the level render on the OpenGL device
// under Mesa: the scene walk finds the water in the zone it visits and draws it
// through the water pass, seen from above its near shore at an angle, compared with
// a reference picture; with the viewport's ocean switch off only the clear stays.
#include "D3DDeviceFixture.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/World/Model.h"

#include "PngImage.h"

using namespace d3d9;

namespace
{
	template <class T> T* NewSceneObject() { return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage)); }

	class GLOceanSceneTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 128, H = 96;

		// One zone holding a lake of 4000 x 3000 units at height 0 with its waves, seen by a player in the lit view.
		void MakeMap()
		{
			Level = NewSceneObject<ULevel>();
			Info = NewSceneObject<ALevelInfo>();
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			UModel* Model = NewSceneObject<UModel>();
			Level->Model = Model;
			Model->Zones.AddZeroed();
			Water = NewSceneObject<AEOceanWaterInfo>();
			Water->Level = Level;
			Water->LevelInfo = Info;
			Water->Location = FVector(2500.f, 0.f, 0.f);
			Water->HalfSizeX = 2000.f;
			Water->HalfSizeY = 1500.f;
			Water->WaveHeight = 60.f;
			Water->WaveTimeScale = 1.f;
			const FOceanWave Waves[4] = { { 2.f, 900.f, 0.f, 0.2f }, { 1.f, 600.f, 70.f, 0.3f }, { 1.f, 1300.f, 150.f, 0.1f }, { 0.5f, 400.f, 230.f, 0.4f } };
			for (INT i = 0; i < 4; ++i) Water->Waves[i] = Waves[i];
			UGHX_water_material* M = NewSceneObject<UGHX_water_material>();
			M->DeepHue = 150;
			M->DeepBrightness = 110;
			M->ShallowHue = 130;
			M->ShallowSaturation = 90;
			M->ShallowBrightness = 200;
			M->HighlightSaturation = 255;
			M->HighlightBrightness = 255;
			M->ColorMix = 90;
			Water->WaterMaterial = M;
			Level->Actors.AddItem(Water);
			Model->Zones(0).ZoneActors.AddItem(Water);
			Player = NewSceneObject<APlayerController>();
			Player->RenderMode = 5;
			Player->PostOptions |= APlayerController::PPO_NoSceneTexture;
			Player->LevelInfo = Info;
			Viewport->Actor = Player;
		}

		std::vector<DWORD> DrawScene()
		{
			std::vector<DWORD> Pixels(W * H, 0);
			FSceneViewport View;
			View.Viewport = Viewport;
			View.Level = Level;
			View.SizeX = W;
			View.SizeY = H;
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(30, 30, 30), 1, 1.0f, 1, 0);
			{
				// From 600 units up at the near shore, looking along +x and down an eighth of a turn.
				FCameraSceneNode Camera(&View, nullptr, FVector(0.f, 0.f, 600.f), FRotator(-4096, 0, 0), 90.f);
				FLevelSceneRender Render;
				Render.RenderLevel(&Camera, RI, 0);
			}
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		AEOceanWaterInfo* Water = nullptr;
		APlayerController* Player = nullptr;
	};
}

TEST_F(GLOceanSceneTest, TheLevelRenderDrawsTheLakeItSeesAndMatchesTheReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeMap();
	const std::vector<DWORD> Pixels = DrawScene();
	// The lake lies between its shores: clear above the far one, below the near one and beside it.
	EXPECT_EQ(Rgb(Pixels, W / 2, 2), 0x1E1E1Eu) << "above the far shore";
	EXPECT_EQ(Rgb(Pixels, W / 2, H - 4), 0x1E1E1Eu) << "before the near shore, below the eye";
	EXPECT_EQ(Rgb(Pixels, 2, H / 2 - 6), 0x1E1E1Eu) << "beside the lake's far half";
	const DWORD Middle = Rgb(Pixels, W / 2, H / 2);
	EXPECT_GT(Middle & 0xFF, ((Middle >> 16) & 0xFF) + 40) << "the water ahead is blue: " << std::hex << Middle;

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "ocean-lake-in-the-level-render", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	// The viewport's ocean switch off: the same walk leaves only the clear colour.
	Viewport->ShowOcean = 0;
	const std::vector<DWORD> Dry = DrawScene();
	EXPECT_EQ(Rgb(Dry, W / 2, H / 2), 0x1E1E1Eu);
	Viewport->ShowOcean = 1;
	Viewport->Actor = nullptr;
}
