// The editor's mode change on the recording device: the closest listed mode
// and its refresh rate, a back buffer of the desktop's size that can be locked
// and is copied on present, a device kept and reset, made again only when the
// reset fails, and nothing rebuilt when only the window changes.
#include "D3DDeviceFixture.h"

#include "core/Base/CoreGlobals.h"

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// The editor for the time of a test.
	struct FAsTheEditor
	{
		UBOOL Was = GIsEditor;
		FAsTheEditor() { GIsEditor = 1; }
		~FAsTheEditor() { GIsEditor = Was; }
	};

	TArray<D3DDISPLAYMODE> ModeList(std::initializer_list<D3DDISPLAYMODE> Modes)
	{
		TArray<D3DDISPLAYMODE> Out;
		for (const D3DDISPLAYMODE& M : Modes) Out.AddItem(M);
		return Out;
	}
}

TEST(EditorModeChange, TheClosestListedModeAndItsRefreshRate)
{
	const D3DDISPLAYMODE Small{ 800, 600, 60, D3DFMT_X8R8G8B8 }, At60{ 1024, 768, 60, D3DFMT_X8R8G8B8 }, At85{ 1024, 768, 85, D3DFMT_X8R8G8B8 };
	const D3DDISPLAYMODE Sixteen{ 1000, 700, 60, D3DFMT_R5G6B5 };
	const struct
	{
		const char* Name;
		TArray<D3DDISPLAYMODE> Modes;
		INT W, H;
		DWORD Target;
		INT Chosen;
	} Cases[] = {
		// 1024 x 768 scores 24 + 68 = 92, 800 x 600 scores 200 + 100 = 300.
		{ "the nearer size", ModeList({ Small, At60 }), 1000, 700, 60, 1 },
		{ "the desktop's rate among equals", ModeList({ Small, At60, At85 }), 1000, 700, 85, 2 },
		{ "the target rate listed first", ModeList({ Small, At85, At60 }), 1000, 700, 60, 2 },
		{ "no listed rate: the first", ModeList({ At60, At85 }), 1024, 768, 75, 0 },
		{ "no target: the highest rate", ModeList({ At60, At85 }), 1024, 768, 0, 1 },
		{ "16-bit modes are not taken", ModeList({ Sixteen, Small }), 1000, 700, 60, 1 },
		{ "only 16-bit modes", ModeList({ Sixteen }), 1000, 700, 60, -1 },
		{ "no modes", ModeList({}), 640, 480, 60, -1 },
	};
	for (const auto& C : Cases) EXPECT_EQ(appD3DClosestDisplayMode(C.Modes, C.W, C.H, C.Target), C.Chosen) << C.Name;
}

TEST_F(DeviceTest, TheEditorResetsItsDeviceAndMakesItAgainOnlyWhenTheResetFails)
{
	FAsTheEditor Editor;
	d3dtest::Options().Adapter.DesktopMode = { 1280, 1024, 85, D3DFMT_X8R8G8B8 };
	MakeDevice();
	ASSERT_TRUE(Device->Init());
	ASSERT_TRUE(Device->SetRes(Viewport, 320, 200, 0));
	IDirect3DDevice9* First = Device->Direct3DDevice;
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(Device->ScreenWidth, 1280) << "a windowed editor's back buffer has the desktop's size";
	EXPECT_EQ(Device->ScreenHeight, 1024);
	EXPECT_EQ(Viewport->SizeX, 320);
	EXPECT_EQ(Device->PresentParameters.SwapEffect, D3DSWAPEFFECT_COPY);
	EXPECT_EQ(Device->PresentParameters.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
	EXPECT_EQ(Device->PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
	EXPECT_TRUE(Device->DeviceText.Len() == 0);

	DeviceObserver O = Observer();
	O.ClearCalls();
	// Only the window changes: nothing is made or reset.
	ASSERT_TRUE(Device->SetRes(Viewport, 400, 300, 0));
	EXPECT_EQ(Device->Direct3DDevice, First);
	EXPECT_EQ(Count(O, "Reset"), 0);
	EXPECT_EQ(Count(O, "CreateTexture"), 0);
	EXPECT_EQ(Viewport->SizeX, 400);
	FRenderInterface* Windowed = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(Windowed, nullptr);
	Device->Unlock(Windowed);
	EXPECT_TRUE(Device->Present(Viewport, 0));
	EXPECT_EQ(Count(O, "Present(400,300)"), 1) << "the viewport's part of the desktop-sized back buffer";

	// Full screen takes the closest mode at the desktop's rate, resetting the same device.
	Device->AntialiasType = 4;
	ASSERT_TRUE(Device->SetRes(Viewport, 1000, 700, 1));
	EXPECT_EQ(Device->Direct3DDevice, First);
	EXPECT_EQ(Count(O, "Reset"), 1);
	EXPECT_EQ(Device->ScreenWidth, 1024);
	EXPECT_EQ(Viewport->SizeY, 768);
	EXPECT_EQ(Device->PresentParameters.FullScreen_RefreshRateInHz, 85u);
	EXPECT_EQ(Device->PresentParameters.MultiSampleType, D3DMULTISAMPLE_NONE) << "whatever the anti-aliasing mode";
	EXPECT_EQ(Device->PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	Device->Unlock(RI);
	Device->Present(Viewport, 0);

	// A failed reset: the device is released and a new one made at once.
	O.Failures().FailReset = 1;
	ASSERT_TRUE(Device->SetRes(Viewport, 800, 600, 1));
	ASSERT_NE(Device->Direct3DDevice, nullptr);
	EXPECT_EQ(Count(Observer(), "Reset"), 0) << "a device of its own, never reset";
	EXPECT_EQ(Device->ScreenWidth, 800);
	RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	Device->Unlock(RI);
	Device->Present(Viewport, 0);
}
