// Alternate-frame targets on the recording device: each registered target
// has one copy per GPU, every present shows the next copy, and nothing of a
// released device stays held.
#include "D3DDeviceFixture.h"

#include "engine/Render/AuxRenderTarget.h"

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	class AFRTargetsTest : public DeviceTest
	{
	protected:
		bool OpenWithGPUs(INT Gpus)
		{
			MakeDevice();
			if (!Device->Init()) return false;
			Device->NumGPUs = Gpus;
			return Device->SetRes(Viewport, 32, 32, 0);
		}
	};
}

TEST_F(AFRTargetsTest, EveryPresentShowsTheNextCopyOfEachTarget)
{
	ASSERT_TRUE(OpenWithGPUs(2));
	Device->EndStartupPhase();
	ASSERT_NE(Device->AFRTargets, nullptr);
	FAuxRenderTarget Target(appMakeCacheId(9001, CACHE_Texture), 16, 16);
	FD3DTexture* Texture = Device->Resources.GetTexture(&Target);
	ASSERT_NE(Texture, nullptr);
	ASSERT_NE(Texture->Texture, nullptr);
	std::vector<IDirect3DTexture9*> Seen, SeenTarget;
	for (INT Frame = 0; Frame < 4; ++Frame)
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		Device->Unlock(RI);
		Device->Present(Viewport, 0);
		Seen.push_back(Device->SceneCopy.Texture);
		SeenTarget.push_back(Texture->Texture);
		// The surface field follows its texture.
		IDirect3DSurface9* Level0 = nullptr;
		ASSERT_TRUE(Succeeded(Device->SceneCopy.Texture->GetSurfaceLevel(0, &Level0)));
		EXPECT_EQ(Observer().IdOf(Level0), Observer().IdOf(Device->SceneCopy.Surface));
		Level0->Release();
	}
	EXPECT_NE(Seen[0], Seen[1]);
	EXPECT_EQ(Seen[0], Seen[2]);
	EXPECT_EQ(Seen[1], Seen[3]);
	EXPECT_NE(SeenTarget[0], SeenTarget[1]);
	EXPECT_EQ(SeenTarget[1], SeenTarget[3]);
	// Dropping the target gives its field its own texture back and the set forgets it.
	const INT Registered = Device->AFRTargets->CountEntries();
	Device->Resources.InvalidateResource(Target.CacheId);
	EXPECT_EQ(Device->AFRTargets->CountEntries(), Registered - 1);

	IDirect3DDevice9* Old = Device->Direct3DDevice;
	Old->AddRef();
	const DeviceObserver OldObserver(Old);
	ASSERT_TRUE(Device->SetRes(Viewport, 48, 32, 0));
	EXPECT_TRUE(OldObserver.LiveObjects().empty()) << OldObserver.LiveObjects().front().Kind;
	Old->Release();
}

TEST_F(AFRTargetsTest, OneGPUHasNoAlternateFrames)
{
	ASSERT_TRUE(OpenWithGPUs(1));
	EXPECT_EQ(Device->AFRTargets, nullptr);
	IDirect3DTexture9* Before = Device->SceneCopy.Texture;
	Device->RotateAFRTargets();
	Device->Present(Viewport, 0);
	EXPECT_EQ(Device->SceneCopy.Texture, Before);
}
