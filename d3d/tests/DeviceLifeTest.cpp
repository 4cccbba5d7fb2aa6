// The device's life on the recording device: Init's capability and failure
// rules, the game mode change, the frame cycle with its reference counts,
// device loss, the present-skip counter, the latency limiter and gamma.
#include "D3DDeviceFixture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"

#include <map>

using namespace d3d9;
using d3dtest::DeviceTest;
using d3dtest::References;

namespace
{
	// Counts the live objects with "Query" in their kind; each comparison adds 1 or 0.
	INT QueriesAlive(const DeviceObserver& O)
	{
		INT N = 0;
		for (const LiveObject& L : O.LiveObjects()) N += L.Kind.find("Query") != std::string::npos;
		return N;
	}
}

// Init only finds the highest level the adapter allows. ShaderLevel stays at 1 even where the
// maximum is 4, and a failed Init records the name of its failure exit.
TEST_F(DeviceTest, ShaderLevelFromTheAdapterAndFailureExits)
{
	// A mixed adapter: vertex shaders of model 3 beside pixel shaders of model 2 with 96
	// instruction slots. The weaker half decides, so level 2 is expected, as for a plain model 2
	// adapter with 96 slots.
	AdapterProfile Vs3Ps2 = AdapterProfile::ShaderModel3();
	Vs3Ps2.Caps.PixelShaderVersion = 0xFFFF0200;
	Vs3Ps2.Caps.PS20Caps.NumInstructionSlots = 96;
	AdapterProfile NoShaders = AdapterProfile::ShaderModel1();
	NoShaders.Caps.VertexShaderVersion = NoShaders.Caps.PixelShaderVersion = 0xFFFF0100;
	const struct { const char* Name; AdapterProfile Adapter; UBOOL NoDirect3D; INT MaxLevel; const char* Exit; } Cases[] = {
		{ "sm3", AdapterProfile::ShaderModel3(), 0, 4, "" },
		{ "sm2 with 512 slots", AdapterProfile::ShaderModel2(512), 0, 3, "" },
		{ "sm2 with 96 slots", AdapterProfile::ShaderModel2(96), 0, 2, "" },
		{ "vs3 with ps2", Vs3Ps2, 0, 2, "" },
		{ "sm1", AdapterProfile::ShaderModel1(), 0, 1, "" },
		{ "no usable shader model", NoShaders, 0, 0, "DirectXMissingShaderModel" },
		{ "no Direct3D", AdapterProfile::ShaderModel3(), 1, 0, "DirectXInitFailure" },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Adapter;
		d3dtest::FactoryFails() = C.NoDirect3D;
		// The list of exits outlives a device, so it is emptied before each case.
		d3dtest::FailureExits().clear();
		MakeDevice();
		const UBOOL Opened = Device->Init();
		EXPECT_EQ(Opened, C.Exit[0] == 0);
		if (Opened) { EXPECT_EQ(Device->MaxShaderLevel, C.MaxLevel); }
		if (C.Exit[0]) { ASSERT_EQ(d3dtest::FailureExits(), std::vector<std::string>{ C.Exit }); }
		else { EXPECT_TRUE(d3dtest::FailureExits().empty()); }
		EXPECT_EQ(Device->ShaderLevel, 1);
		DropDevice();
	}
}

// A change is refused when the full-screen size is not listed, when it is listed only in another
// format or when no depth format is left. A refusal leaves no Direct3D device behind.
TEST_F(DeviceTest, ModeChangeRefusesMissingModesAndFormats)
{
	AdapterProfile NoD24S8 = AdapterProfile::ShaderModel3();
	std::erase_if(NoD24S8.Formats, [](const FormatSupport& F) { return F.Format == D3DFMT_D24S8; });
	// Copied from the adapter that already lacks D24S8, so taking away D24X8 as well leaves
	// neither. With only D24S8 gone, D24X8 is the fallback.
	AdapterProfile NoDepth = NoD24S8;
	std::erase_if(NoDepth.Formats, [](const FormatSupport& F) { return F.Format == D3DFMT_D24X8; });
	AdapterProfile OtherFormat = AdapterProfile::ShaderModel3();
	// The size asked for can be there and still be refused, because each mode now has a 16-bit
	// format.
	for (D3DDISPLAYMODE& M : OtherFormat.Modes) M.Format = D3DFMT_R5G6B5;
	const struct { const char* Name; AdapterProfile Adapter; INT W, H; UBOOL Full; UBOOL Answer; D3DFORMAT Depth; } Cases[] = {
		{ "windowed", AdapterProfile::ShaderModel3(), 320, 200, 0, 1, D3DFMT_D24S8 },
		{ "listed full screen", AdapterProfile::ShaderModel3(), 800, 600, 1, 1, D3DFMT_D24S8 },
		{ "unlisted full screen", AdapterProfile::ShaderModel3(), 1000, 700, 1, 0, D3DFMT_UNKNOWN },
		{ "modes of another format", OtherFormat, 1024, 768, 1, 0, D3DFMT_UNKNOWN },
		{ "no D24S8", NoD24S8, 320, 200, 0, 1, D3DFMT_D24X8 },
		{ "no depth format", NoDepth, 320, 200, 0, 0, D3DFMT_UNKNOWN },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Adapter;
		MakeDevice();
		ASSERT_TRUE(Device->Init());
		EXPECT_EQ(Device->SetRes(Viewport, C.W, C.H, C.Full), C.Answer);
		EXPECT_EQ(Device->Direct3DDevice != nullptr, C.Answer != 0);
		if (C.Answer)
		{
			EXPECT_EQ(Device->DepthStencilFormat, C.Depth);
			EXPECT_EQ(Device->ScreenWidth, C.W);
			EXPECT_EQ(Viewport->SizeX, C.W);
		}
		DropDevice();
	}
	// A zero size only flushes.
	MakeDevice();
	ASSERT_TRUE(Device->Init());
	// The call succeeds although one side is 0, and it makes no device.
	EXPECT_TRUE(Device->SetRes(Viewport, 0, 480, 0));
	EXPECT_EQ(Device->Direct3DDevice, nullptr);
}

// Full screen waits for the vertical sync during start-up and presents at once after it, provided
// ForceVSync is off. A window gets the default interval.
TEST_F(DeviceTest, FullScreenPresentsWithVSyncOnlyDuringStartUp)
{
	ASSERT_TRUE(Open());
	EXPECT_TRUE(Device->SetRes(Viewport, 800, 600, 1));
	EXPECT_EQ(Device->PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
	Device->EndStartupPhase();
	Device->ForceVSync = 0;
	EXPECT_TRUE(Device->SetRes(Viewport, 800, 600, 1));
	EXPECT_EQ(Device->PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
	EXPECT_TRUE(Device->SetRes(Viewport, 320, 200, 0));
	EXPECT_EQ(Device->PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
	EXPECT_EQ(Device->PresentParameters.BackBufferCount, 1u);
}

TEST_F(DeviceTest, TheFirstFrameShownEndsTheStartUp)
{
	ASSERT_TRUE(Open());
	Device->ForceVSync = 0;
	// Each call sets the full-screen mode again, because the present interval is chosen in the
	// mode change and would not follow StartupPhase by itself.
	const auto FullScreenInterval = [this] {
		EXPECT_TRUE(Device->SetRes(Viewport, 800, 600, 1));
		return Device->PresentParameters.PresentationInterval;
	};
	EXPECT_EQ(FullScreenInterval(), D3DPRESENT_INTERVAL_ONE);
	// A skipped present shows nothing: still starting up.
	GPresentSkipCount = 0;
	// The counter of 0 costs exactly one present: this frame is skipped and the next one is shown.
	Device->Unlock(Device->Lock(Viewport, nullptr, nullptr));
	EXPECT_FALSE(Device->Present(Viewport, 0));
	EXPECT_TRUE(Device->StartupPhase);
	EXPECT_EQ(FullScreenInterval(), D3DPRESENT_INTERVAL_ONE);
	Device->Unlock(Device->Lock(Viewport, nullptr, nullptr));
	EXPECT_TRUE(Device->Present(Viewport, 0));
	EXPECT_FALSE(Device->StartupPhase);
	EXPECT_EQ(FullScreenInterval(), D3DPRESENT_INTERVAL_IMMEDIATE);
}

// The reference counts are taken anew before each frame and compared after its Present, so a
// single reference kept by Lock, Clear, DrawTile or Unlock shows in the frame that leaked it.
TEST_F(DeviceTest, EveryFrameReturnsTheDeviceReferencesItTook)
{
	ASSERT_TRUE(Open());
	Device->EndStartupPhase();
	DeviceObserver O = Observer();
	for (INT Frame = 0; Frame < 3; ++Frame)
	{
		SCOPED_TRACE(Frame);
		const auto Before = References(O);
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		RI->Clear(1, FColor(10, 20, 30), 1, 1.0f, 1, 0);
		Device->DrawTile(4, 4, 20, 20, 0, 0, 1, 1, 1.0f, 0.0f, 0.0f);
		Device->Unlock(RI);
		Device->Present(Viewport, 0);
		EXPECT_EQ(References(O), Before);
	}
	// The mode change releases everything it made: only the device's own objects are left.
	Device->Exit();
	EXPECT_EQ(Device->Direct3DDevice, nullptr);
}

// The new device's c5 is the front-facing row, and the interface's cache of it says so: a
// back-facing draw after the change loads its row again.
TEST_F(DeviceTest, AfterAModeChangeTheFacingRegisterIsWhatItsCacheBelieves)
{
	// Cull mode 2 makes the callback back-facing. It draws nothing, since only the register loaded
	// before the draw matters here.
	struct FBackFacing : FMaterialPassCallback
	{
		FBackFacing() : FMaterialPassCallback(1, 0) { CullMode = 2; }
		void Draw(FRenderInterface*) override {}
	} Back;
	ASSERT_TRUE(Open());
	Device->EndStartupPhase();
	// The second width is the real check. The first turn leaves the cache on the back-facing row,
	// while the new device starts with 1 in c5; a cache carried over would skip the load and c5
	// would stay at 1 instead of -1.
	for (const INT Width : { 64, 100 })
	{
		SCOPED_TRACE(Width);
		ASSERT_TRUE(Device->SetRes(Viewport, Width, 48, 0));
		EXPECT_EQ(Observer().State().VertexConstants[5][0], 1.0f);
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		Device->RenderInterface.DrawCallbackFacing(&Back, 0.0f, 0.0f);
		EXPECT_EQ(Observer().State().VertexConstants[5][0], -1.0f);
		Device->Unlock(RI);
		Device->Present(Viewport, 0);
	}
}

TEST_F(DeviceTest, ModeChangeReleasesTheOldDeviceCompletely)
{
	ASSERT_TRUE(Open());
	IDirect3DDevice9* Old = Device->Direct3DDevice;
	// The extra reference keeps the old device alive through the mode change, so that its
	// remaining objects can still be listed. It is released at the end.
	Old->AddRef();
	const DeviceObserver OldObserver(Old);
	ASSERT_TRUE(Device->SetRes(Viewport, 100, 80, 0));
	EXPECT_NE(Device->Direct3DDevice, Old);
	// Nothing of the old device is still held by the render device.
	EXPECT_TRUE(OldObserver.LiveObjects().empty()) << OldObserver.LiveObjects().front().Kind;
	Old->Release();
}

// Starting at 2, the counter skips the presents at 2, 1 and 0 and stands at -1 when the fourth
// goes through. Only a forced present in full screen passes at once, and it leaves the counter at
// 2; in a window forcing changes nothing.
TEST_F(DeviceTest, PresentSkipCounter)
{
	ASSERT_TRUE(Open());
	DeviceObserver O = Observer();
	const struct { const char* Name; UBOOL Full; UBOOL Force; INT SkippedBeforePresent; INT CounterAfter; } Cases[] = {
		{ "windowed", 0, 0, 3, -1 },
		{ "windowed, forced", 0, 1, 3, -1 },
		{ "full screen", 1, 0, 3, -1 },
		{ "full screen, forced", 1, 1, 0, 2 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Device->SetRes(Viewport, C.Full ? 800 : 320, C.Full ? 600 : 200, C.Full));
		// SetRes may have replaced the device, so the presents are counted on a fresh observer.
		DeviceObserver Now = Observer();
		GPresentSkipCount = 2;
		const uint32_t Start = Now.Presents();
		INT Skipped = 0;
		// The limit of 10 ends the loop if no present ever goes through, and the count of skips
		// then fails the check.
		while (Now.Presents() == Start && Skipped < 10)
		{
			if (!Device->Present(Viewport, C.Force)) ++Skipped;
		}
		EXPECT_EQ(Skipped, C.SkippedBeforePresent);
		EXPECT_EQ(GPresentSkipCount, C.CounterAfter);
	}
	(void)O;
}

TEST_F(DeviceTest, LockOnALostDeviceAnswersNullUntilItCanBeReset)
{
	ASSERT_TRUE(Open());
	Device->EndStartupPhase();
	DeviceObserver O = Observer();
	// Lock's own test and the one after its first wait both find the device lost.
	O.Failures().LostTests = 2;
	O.LoseDevice();
	// Lock has to answer null here, and the caller must then leave out the frame, with no Unlock.
	EXPECT_EQ(Device->Lock(Viewport, nullptr, nullptr), nullptr);
	// Next time the device may be reset: the mode change makes a new one and the frame goes on.
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	Device->Unlock(RI);
	EXPECT_EQ(Observer().Presents(), 0u);
}

TEST_F(DeviceTest, ALostFullScreenDeviceComesBackFullScreen)
{
	ASSERT_TRUE(Open());
	Device->EndStartupPhase();
	ASSERT_TRUE(Device->SetRes(Viewport, 800, 600, 1));
	// No further lost answers are arranged, so the very next Lock can bring the device back. It
	// has to keep full screen and the width of 800 from before the loss.
	Observer().LoseDevice();
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	Device->Unlock(RI);
	EXPECT_TRUE(Device->IsFullscreen);
	EXPECT_FALSE(Device->PresentParameters.Windowed);
	EXPECT_EQ(Device->BackBufferWidth, 800);
}

TEST_F(DeviceTest, DestroyingTheDeviceGivesTheScreenItsOwnRampBack)
{
	ASSERT_TRUE(Open());
	Client->Gamma = 2.0f;
	Device->SetGamma(Viewport);
	// The extra reference lets the ramp be read after the render device is gone.
	IDirect3DDevice9* Kept = Device->Direct3DDevice;
	Kept->AddRef();
	// Shows that the gamma of 2 really reached the device; otherwise the checks after the drop
	// would pass without anything being put back.
	ASSERT_NE(DeviceObserver(Kept).State().Gamma.red[128], 128 * 256);
	DropDevice();
	// The plain ramp is the index times 256: 32768 at 128 and 65280 at 255. It is not the ramp of
	// a neutral gamma setting, which has 32896 at 128.
	EXPECT_EQ(DeviceObserver(Kept).State().Gamma.red[128], 128 * 256);
	EXPECT_EQ(DeviceObserver(Kept).State().Gamma.blue[255], 255 * 256);
	Kept->Release();
}

// The number of queries comes from the command line or is twice the GPU count, with 16 as the most
// and 0 turning the limiter off. The command line is set before Open, and the device is dropped
// after each case so that the next is made under its own.
TEST_F(DeviceTest, LatencyLimiterQueries)
{
	const struct { const char* Name; const char* CommandLine; INT Queries; } Cases[] = {
		{ "twice the GPU count", "", 2 },
		{ "DELAGBUFFERS=3", "-DELAGBUFFERS=3", 3 },
		{ "DELAGBUFFERS=0 turns it off", "-DELAGBUFFERS=0", 0 },
		{ "a huge count is capped", "-DELAGBUFFERS=100000", 16 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Env.SetCommandLine(C.CommandLine);
		ASSERT_TRUE(Open());
		EXPECT_EQ(Device->DelagEnabled != 0, C.Queries > 0);
		if (Device->DelagEnabled) { EXPECT_EQ(QueriesAlive(Observer()), C.Queries); }
		// A query that answers "not yet" a few times holds the frame until it answers.
		Observer().Failures().QueryNotReadyPolls = 3;
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		Device->Unlock(RI);
		// One frame moves the index on by one, wrapping at the number of queries: 1 for 2, 3 or 16
		// of them. With the limiter off it stays at 0.
		EXPECT_EQ(Device->DelagIndex, C.Queries ? 1 % C.Queries : 0);
		DropDevice();
	}
	Env.SetCommandLine("");
}

// A query that never answers may delay a frame but not stop it: each Lock still gives an
// interface, Unlock clears the locked viewport and Present goes through.
TEST_F(DeviceTest, AQueryThatNeverAnswersHoldsTheFrameOnlyForABoundedWait)
{
	ASSERT_TRUE(Open());
	ASSERT_EQ(QueriesAlive(Observer()), 2);
	// Every query issued from now on answers "not yet" for longer than the limiter waits.
	Observer().Failures().QueryNotReadyPolls = 1 << 30;
	// Two queries serve three frames, so the third comes back to the query of the first, which is
	// still waiting. The index goes 0, 1, 0 and ends at 1.
	for (INT Frame = 0; Frame < 3; ++Frame)
	{
		SCOPED_TRACE(Frame);
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		Device->Unlock(RI);
		EXPECT_EQ(Device->LockedViewport, nullptr);
		EXPECT_TRUE(Device->Present(Viewport, 0));
	}
	EXPECT_EQ(Device->DelagIndex, 1);
}

TEST_F(DeviceTest, GammaRamp)
{
	// With brightness and contrast at 0.5 the value is 65535 times (index / 255) to the power 1 /
	// gamma. Index 128 at gamma 1 gives 32896, index 64 at gamma 2 gives 65535 x 0.501 = 32832.
	// Brightness 1 at the top and 0 at the bottom are held at 65535 and 0.
	const struct { FLOAT G, B, C; INT Index; _WORD Value; } Cases[] = {
		{ 1.0f, 0.5f, 0.5f, 0, 0 },
		{ 1.0f, 0.5f, 0.5f, 128, 32896 },
		{ 1.0f, 0.5f, 0.5f, 255, 65535 },
		{ 1.0f, 1.0f, 0.5f, 255, 65535 },
		{ 1.0f, 0.0f, 0.5f, 0, 0 },
		{ 2.0f, 0.5f, 0.5f, 64, 32832 },
		// A gamma of 0 is taken as 0.01 instead of dividing by zero.
		{ 0.0f, 0.5f, 0.5f, 254, 44241 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Index);
		EXPECT_EQ(appD3DGammaRampValue(C.Index, C.G, C.B, C.C), C.Value);
	}
	// With full-screen gamma the ramp reaches the device once per change of the settings.
	d3dtest::Options().Adapter.Caps.Caps2 |= D3DCAPS2_FULLSCREENGAMMA;
	ASSERT_TRUE(Open());
	DeviceObserver O = Observer();
	EXPECT_EQ(O.State().Gamma.red[128], 32896);
	// Opening the device has already sent a ramp. The recorded calls are cleared so that only
	// those of UpdateGamma are counted.
	O.ClearCalls();
	Device->UpdateGamma();
	EXPECT_EQ(Count(O, "SetGammaRamp"), 0);
	// Two updates follow a single change of the setting, and only the first may send a ramp.
	Client->Gamma = 1.5f;
	Device->UpdateGamma();
	Device->UpdateGamma();
	EXPECT_EQ(Count(O, "SetGammaRamp"), 1);
	// Without it, nothing is sent.
	d3dtest::Options().Adapter.Caps.Caps2 &= ~D3DCAPS2_FULLSCREENGAMMA;
	ASSERT_TRUE(Open());
	Client->Gamma = 2.0f;
	Device->UpdateGamma();
	EXPECT_EQ(Count(Observer(), "SetGammaRamp"), 0);
}

// No draw or commit comes between a setter and its check, so the values must reach the device
// directly. Stages 15, 0 and 3 are looked at to see that the setting is not kept to one stage.
TEST_F(DeviceTest, AnisotropyAndTrilinearGoStraightToTheDevice)
{
	ASSERT_TRUE(Open());
	DeviceObserver O = Observer();
	Device->MaxAnisotropy = 8;
	// A request for 16 is held at the maximum of 8.
	Device->SetAnisotropy(16);
	EXPECT_EQ(Device->Anisotropy, 8);
	EXPECT_EQ(O.State().SamplerStates[15][D3DSAMP_MAXANISOTROPY], 8u);
	EXPECT_EQ(O.State().SamplerStates[15][D3DSAMP_MIPMAPLODBIAS], 0u);
	Device->SetAnisotropy(1);
	// The bits of -0.5f: without anisotropic filtering the mip choice leans half a level towards
	// the sharper mip. With it the bias above is 0.
	EXPECT_EQ(O.State().SamplerStates[0][D3DSAMP_MIPMAPLODBIAS], 0xBF000000u);
	Device->SetTrilinear(1);
	EXPECT_EQ(O.State().SamplerStates[3][D3DSAMP_MIPFILTER], uint32_t(D3DTEXF_LINEAR));
	Device->SetTrilinear(0);
	EXPECT_EQ(O.State().SamplerStates[3][D3DSAMP_MIPFILTER], uint32_t(D3DTEXF_POINT));
}

TEST_F(DeviceTest, TargetPathsAsWritten)
{
	// Level, editor, max level, HDR, soft shadows, supports HDR, MRT HDR, filterable HDR -> A, B, soft.
	const struct { INT L; UBOOL Ed; INT Max; UBOOL Hdr, Soft, SHdr, SMrt, SFilt; UBOOL A, B, S; } Rows[] = {
		{ 4, 0, 4, 1, 1, 1, 1, 1, 1, 0, 1 },
		{ 4, 0, 4, 0, 0, 1, 1, 1, 0, 0, 0 },
		{ 4, 0, 4, 1, 1, 0, 1, 0, 0, 0, 0 },
		{ 2, 0, 2, 1, 1, 1, 1, 1, 0, 1, 1 },
		{ 3, 0, 3, 1, 0, 1, 0, 1, 0, 0, 0 },
		{ 2, 0, 2, 0, 1, 0, 1, 1, 0, 0, 1 },
		{ 1, 0, 2, 1, 1, 1, 1, 1, 0, 0, 0 },
		// The editor with a level-4 adapter takes every path its support allows, at any level.
		{ 1, 1, 4, 0, 0, 1, 1, 1, 1, 1, 1 },
		{ 1, 1, 4, 0, 0, 1, 0, 0, 1, 0, 0 },
		{ 2, 1, 4, 0, 0, 0, 1, 1, 0, 1, 1 },
		// The editor on a weaker adapter counts as the game.
		{ 1, 1, 3, 1, 1, 1, 1, 1, 0, 0, 0 },
		{ 2, 1, 3, 1, 0, 1, 1, 0, 0, 1, 0 },
	};
	for (const auto& R : Rows)
	{
		// The three rules read only this structure, so no device is opened. With the same switches
		// and support, level 4 takes path A and level 2 path B. In the editor rows with a level-4
		// adapter HDR and soft shadows are switched off, and the supported paths are taken all the
		// same.
		FD3DPathInputs In;
		In.ShaderLevel = R.L;
		In.Editor = R.Ed;
		In.MaxShaderLevel = R.Max;
		In.UseHDR = R.Hdr;
		In.UseHQSoftShadows = R.Soft;
		In.SupportsHDR = R.SHdr;
		In.SupportsMRTHDR = R.SMrt;
		In.SupportsFilterableHDR = R.SFilt;
		SCOPED_TRACE(testing::Message() << "L" << R.L << " editor " << R.Ed << " max " << R.Max);
		EXPECT_EQ(appD3DHDRPathA(In), R.A);
		EXPECT_EQ(appD3DHDRPathB(In), R.B);
		EXPECT_EQ(appD3DSoftShadowPath(In), R.S);
	}
}

// The strip covers a grid of 64 x 64 vertices in one piece. The first of its 63 rows takes 128
// indices and each of the other 62 shares its first with the row before and adds 127: 128 + 62 x
// 127 = 8002.
TEST_F(DeviceTest, StaticBuffers)
{
	_WORD Strip[8002];
	INT Count = 0;
	appBuildGridStrip(Strip, Count);
	ASSERT_EQ(Count, 8002);
	const _WORD Start[] = { 0, 64, 1, 65, 2, 66 };
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(Strip[i], Start[i]);
	// The end of row 0's forward run turns at 191 and runs back over rows 1 and 2.
	EXPECT_EQ(Strip[127], 127);
	// Row 0 ends on vertex 127, the last of the second line. 191 lies right below it, so the strip
	// goes on backwards from there without repeating an index.
	EXPECT_EQ(Strip[128], 191);
	EXPECT_EQ(Strip[129], 126);
	EXPECT_EQ(Strip[130], 190);
	// 64 x 64 = 4096, so no index may point past the grid.
	for (INT i = 0; i < Count; ++i) ASSERT_LT(Strip[i], 4096);

	ASSERT_TRUE(Open());
	EXPECT_TRUE(Device->ShaderCachingRequested);
	void* Bytes = nullptr;
	// Write-only buffers of the recording device still keep their bytes for checks.
	DeviceObserver O = Observer();
	(void)O;
	ASSERT_NE(Device->QuadVertexBuffer, nullptr);
	ASSERT_NE(Device->QuadIndexBuffer, nullptr);
	// 512 bytes are 128 codes of four bytes, which makes Codes[127] the last one inside the locked
	// range.
	ASSERT_EQ(Device->QuadVertexBuffer->Lock(0, 512, &Bytes, D3DLOCK_READONLY), D3D_OK);
	const DWORD* Codes = static_cast<const DWORD*>(Bytes);
	EXPECT_EQ(Codes[0], 0x00000000u);
	EXPECT_EQ(Codes[1], 0x0000FF00u);
	EXPECT_EQ(Codes[127], 0x1FFFFF00u);
	Device->QuadVertexBuffer->Unlock();
}

TEST_F(DeviceTest, TheClassTableBuildsThisDevice)
{
	// Start-up makes every class of the table through the table's accessor, which is this device's own.
	UClass* Made = appGetStaticClass(TEXT("UD3DRenderDevice"));
	ASSERT_NE(Made, nullptr);
	// The size matches only if the table's entry was built from this device's own class.
	EXPECT_EQ(Made->PropertiesSize, static_cast<INT>(sizeof(UD3DRenderDevice)));
	// Loading by package and class name must find the same class object and not make a second one.
	EXPECT_EQ(appLoadClass(URenderDevice::StaticClass(), nullptr, TEXT("D3DDrv.D3DRenderDevice"), nullptr, LOAD_QuietMissing), Made);
	EXPECT_EQ(Made, UD3DRenderDevice::StaticClass());
}

// Counted sample types win over quality levels: the first case has three levels and still lists 2X
// and 4X. Without counted types the levels get names, and six levels end at the four names there
// are.
TEST_F(DeviceTest, AntialiasingModes)
{
	const struct { const char* Name; std::vector<D3DMULTISAMPLE_TYPE> Types; uint32_t NonMaskable; std::vector<std::string> Names; } Cases[] = {
		{ "counted samples", { D3DMULTISAMPLE_2_SAMPLES, static_cast<D3DMULTISAMPLE_TYPE>(4) }, 3, { "NONE", "AA 2X", "AA 4X" } },
		{ "one quality level", {}, 1, { "NONE", "ENABLED" } },
		{ "two quality levels", {}, 2, { "NONE", "LOW", "HIGH" } },
		{ "three quality levels", {}, 3, { "NONE", "LOW", "MEDIUM", "HIGH" } },
		{ "six quality levels are four", {}, 6, { "NONE", "LOW", "MEDIUM", "HIGH", "VERY HIGH" } },
		{ "none at all", {}, 0, { "NONE" } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter.MultiSampleTypes = C.Types;
		d3dtest::Options().Adapter.NonMaskableQualityLevels = C.NonMaskable;
		MakeDevice();
		ASSERT_TRUE(Device->Init());
		std::vector<std::string> Names;
		for (INT i = 0; i < Device->AntialiasModeNames.Num(); ++i) Names.push_back(enginetest::Narrow(Device->AntialiasModeNames(i)));
		EXPECT_EQ(Names, C.Names);
		// The last valid index is chosen, and then 99 and -1, which lie outside the list, must
		// leave the chosen type alone.
		Device->SetAntialiasingMode(static_cast<INT>(C.Names.size()) - 1);
		const DWORD LastType = Device->AntialiasType;
		Device->SetAntialiasingMode(99);
		Device->SetAntialiasingMode(-1);
		EXPECT_EQ(Device->AntialiasType, LastType);
	}
}

// A client setting of 3 opens at level 4. The settings 0 and 7 open at level 1, so a number
// outside the known models falls back to the lowest level.
TEST_F(DeviceTest, TheFirstViewportsClientPicksTheShaderLevelItsAdapterOffers)
{
	const struct { INT Model; INT Level; } Cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 7, 1 } };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "shader model " << C.Model);
		Client->ShaderModel = C.Model;
		ASSERT_TRUE(Open(32, 32));
		EXPECT_EQ(Device->ShaderLevel, C.Level);
		// Later mode changes keep the level a caller chose since.
		Device->SetShaderLevel(1);
		// A second SetRes on the same device must not read the client's setting again; for models
		// 2 and 3 that would bring the level back up from 1.
		ASSERT_TRUE(Device->SetRes(Viewport, 48, 32, 0));
		EXPECT_EQ(Device->ShaderLevel, 1);
	}
	Client->ShaderModel = 0;
}

// Lock sets the device's viewport and the two origin globals from the viewport object. A negative
// origin becomes 0 on its axis while the size stays whole: -5 with a width of 128 still gives 128
// pixels from 0.
TEST_F(DeviceTest, LockStartsTheFrameAtTheViewportsOrigin)
{
	ASSERT_TRUE(Open(128, 64));
	Device->EndStartupPhase();
	const struct { const char* Name; INT X, Y, W, H, WantX, WantY; } Cases[] = {
		{ "the whole window", 0, 0, 128, 64, 0, 0 },
		{ "the second player's half", 64, 0, 64, 64, 64, 0 },
		{ "a lower band", 0, 32, 128, 32, 0, 32 },
		{ "a negative origin is the corner", -5, -7, 128, 64, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Viewport->OriginX = C.X;
		Viewport->OriginY = C.Y;
		Viewport->SizeX = C.W;
		Viewport->SizeY = C.H;
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		D3DVIEWPORT9 View{};
		// The viewport is read back from the device while the frame is still locked, so it is the
		// one the frame's draws would use.
		ASSERT_TRUE(Succeeded(Device->Direct3DDevice->GetViewport(&View)));
		EXPECT_EQ(View.X, static_cast<uint32_t>(C.WantX));
		EXPECT_EQ(View.Y, static_cast<uint32_t>(C.WantY));
		EXPECT_EQ(View.Width, static_cast<uint32_t>(C.W));
		EXPECT_EQ(View.Height, static_cast<uint32_t>(C.H));
		EXPECT_EQ(GViewportOriginX, C.WantX);
		EXPECT_EQ(GViewportOriginY, C.WantY);
		Device->Unlock(RI);
		Device->Present(Viewport, 0);
	}
	Viewport->OriginX = Viewport->OriginY = 0;
}
