// The shader pre-caching screen on the recording device: the level's switch
// masks drawn once each behind a progress bar, in one batch on its own and in
// fifths when a networked partner shares the game.
#include "D3DDeviceFixture.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Session/UnEngine.h"

#include <cmath>

using namespace d3d9;
using d3dtest::DeviceTest;

IMPLEMENT_CLASS(UD3DTestEngine)

class UD3DCachingTestMaster : public UObject, public FEngineInteractionMaster
{
	DECLARE_CLASS(UD3DCachingTestMaster, UObject, 0, D3DTest)
	std::vector<std::string> Messages;
	INT PostRenders = 0;
	UBOOL Key(UViewport*, INT) override { return 0; }
	UBOOL InputEvent(UViewport*, INT, INT, FLOAT) override { return 0; }
	void PostRender(UViewport*) override { ++PostRenders; }
	void Message(UViewport*, const TCHAR* Text, FLOAT) override { Messages.push_back(enginetest::Narrow(Text)); }
	UObject* AddInteraction(const TCHAR*, UViewport*) override { return nullptr; }
	void RemoveInteraction(UObject*) override {}
};
IMPLEMENT_CLASS(UD3DCachingTestMaster)

namespace
{
	struct FPartner : FD3DCoopPreCaching
	{
		UBOOL Caching = 0;
		std::vector<std::pair<UBOOL, UBOOL>> Reports;
		UBOOL IsRemoteCaching() override { return Caching; }
		void SetLocalCaching(UBOOL Local, UBOOL Publish) override { Reports.push_back({ Local, Publish }); }
	};

	class ShaderCachingTest : public DeviceTest
	{
	protected:
		void SetUp() override
		{
			DeviceTest::SetUp();
			Engine = static_cast<UD3DTestEngine*>(UObject::ConstructObject(UD3DTestEngine::StaticClass(), GTransientPackage));
			Master = static_cast<UD3DCachingTestMaster*>(UObject::ConstructObject(UD3DCachingTestMaster::StaticClass(), GTransientPackage));
			Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
			Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			Player->LevelInfo = Info;
			Client->Engine = Engine;
			Client->InteractionMaster = Master;
			Viewport->InteractionMaster = Master;
			Viewport->Actor = Player;
			appSetD3DCoopPreCaching(&Partner);
		}
		void TearDown() override
		{
			appSetD3DCoopPreCaching(nullptr);
			Viewport->Actor = nullptr;
			Viewport->InteractionMaster = nullptr;
			Client->InteractionMaster = nullptr;
			Client->Engine = nullptr;
			Player->LevelInfo = nullptr;
			DeviceTest::TearDown();
			delete Player;
			delete Info;
			delete Master;
			delete Engine;
		}
		// A device at the given shader model (3: level 4) with Count masks in the level, light
		// configurations cycling 1-3 (the vertex formats the device declares) and pixel switch
		// i % 15 on in mask i.
		bool OpenWithMasks(INT ShaderModel, INT Count)
		{
			Client->ShaderModel = ShaderModel;
			const bool Opened = Open(640, 480);
			Client->ShaderModel = 0;
			Device->EndStartupPhase();
			for (INT i = 0; i < Count; ++i) Info->ShaderSwitchMasks.AddItem(static_cast<INT>((1u << (i % 15)) | (static_cast<DWORD>(i % 4) << 24) | (i % 2 ? 0x10000u : 0u)));
			return Opened;
		}
		// One whole frame; answers the presents it made.
		uint32_t Frame()
		{
			const uint32_t Before = Observer().Presents();
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
			return Observer().Presents() - Before;
		}
		UD3DTestEngine* Engine = nullptr;
		UD3DCachingTestMaster* Master = nullptr;
		ALevelInfo* Info = nullptr;
		APlayerController* Player = nullptr;
		FPartner Partner;
	};

	// The bar's filled width in pixels of a 640-pixel screen, from the flat tile's placement row.
	FLOAT BarWidth(const DrawRecord& D) { return D.State.VertexConstants[68][0] * 640.0f / 2.0f; }
	// The flat tile's program, at the bar's place and in its colour.
	bool IsBar(const DrawRecord& D, uint32_t FlatProgram)
	{
		return D.State.PixelShader == FlatProgram && std::fabs((D.State.VertexConstants[67][0] + 1.0f) * 320.0f - 215.25f) < 0.01f
			&& std::fabs(D.State.PixelConstants[0][1] - 226.0f / 255.0f) < 0.001f;
	}
}

TEST_F(ShaderCachingTest, OnItsOwnALevelFourAdapterDrawsEveryMaskInOneBatchShowingProgressEveryTenth)
{
	ASSERT_TRUE(OpenWithMasks(3, 25));
	ASSERT_EQ(Device->ShaderLevel, 4);
	EXPECT_TRUE(Device->ShaderCachingRequested);
	EXPECT_FALSE(Device->IsCachingShaders());
	// The message shows, then five frames go by before the work.
	for (INT f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(f);
		const size_t DrawsBefore = Observer().Draws().size();
		EXPECT_EQ(Frame(), 1u);
		EXPECT_EQ(Observer().Draws().size(), DrawsBefore);
		EXPECT_TRUE(Device->IsCachingShaders());
	}
	ASSERT_EQ(Master->Messages.size(), 1u);
	EXPECT_EQ(Device->ShaderCachingStep, 6);

	const size_t DrawsBefore = Observer().Draws().size();
	// Progress before masks 0, 10 and 20, then the frame's own present.
	EXPECT_EQ(Frame(), 4u);
	EXPECT_EQ(Master->PostRenders, 3);
	const std::vector<DrawRecord> Draws(Observer().Draws().begin() + static_cast<std::ptrdiff_t>(DrawsBefore), Observer().Draws().end());
	ASSERT_EQ(Draws.size(), 3u + 2u * 25u);
	const FLOAT Widths[3] = { 0.0f, 211.0f * 10.0f / 24.0f, 211.0f * 20.0f / 24.0f };
	const uint32_t Strides[4] = { 28, 28, 36, 28 };
	const uint32_t Flat = Observer().IdOf(Device->Programs.PixelA(PSA_FlatColour));
	size_t At = 0;
	for (INT Mask = 0; Mask < 25; ++Mask)
	{
		SCOPED_TRACE(Mask);
		if (Mask % 10 == 0)
		{
			ASSERT_TRUE(IsBar(Draws[At], Flat));
			EXPECT_NEAR(BarWidth(Draws[At]), Widths[Mask / 10], 0.01f);
			++At;
		}
		const DWORD Bits = static_cast<DWORD>(Info->ShaderSwitchMasks(Mask));
		const INT Light = static_cast<INT>(Bits >> 24) & 3;
		for (INT Second = 0; Second < 2; ++Second)
		{
			const DrawRecord& D = Draws[At++];
			EXPECT_NE(D.State.PixelShader, Flat);
			EXPECT_EQ(D.State.Streams[0].Stride, Strides[Light]);
			EXPECT_EQ(D.State.Streams[0].Buffer, Observer().IdOf(Device->InstanceBuffers[Light]));
			// Each configuration's programs and declaration exist, level geometry's (0) among them.
			const INT VertexRows[4] = { 1, 13, 5, 17 }, PixelEntries[4] = { 4, 25, 5, 25 };
			EXPECT_NE(D.State.PixelShader, 0u);
			EXPECT_EQ(D.State.PixelShader, Observer().IdOf(Device->Programs.PixelC(PixelEntries[Light])));
			EXPECT_NE(D.State.VertexShader, 0u);
			EXPECT_EQ(D.State.VertexShader, Observer().IdOf(Device->Programs.VertexC(VertexRows[Light], Light)));
			EXPECT_NE(D.State.Declaration, 0u);
			EXPECT_EQ(D.State.Declaration, Observer().IdOf(Device->Programs.Declaration(Light)));
			EXPECT_EQ(D.State.Streams[1].Buffer, Light == 3 ? Observer().IdOf(Device->InstanceBuffer16) : 0u);
			for (INT b = 0; b < 15; ++b) EXPECT_EQ(D.State.PixelBools[b] != 0, ((Bits >> b) & 1) != 0) << b;
			EXPECT_EQ(D.State.PixelBools[15] != 0, Second == 1);
			EXPECT_EQ(D.State.VertexBools[0] != 0, (Bits & 0x10000u) != 0);
			EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
		}
	}
	// Finished in that frame: the message goes and the device is no longer caching.
	EXPECT_FALSE(Device->ShaderCachingRequested);
	EXPECT_FALSE(Device->IsCachingShaders());
	ASSERT_EQ(Master->Messages.size(), 2u);
	EXPECT_EQ(Master->Messages.back(), "");
	EXPECT_EQ(GPresentSkipCount, -1);
	for (INT s = 0; s <= 12; ++s) EXPECT_EQ(Device->StateCache.BoundTexture(s), nullptr) << s;
	const size_t After = Observer().Draws().size();
	EXPECT_EQ(Frame(), 1u);
	EXPECT_EQ(Observer().Draws().size(), After);

	// A new start runs the screen again from its message.
	Device->BeginShaderCaching();
	Frame();
	EXPECT_EQ(Master->Messages.size(), 3u);
	EXPECT_TRUE(Device->IsCachingShaders());
}

TEST_F(ShaderCachingTest, ANetworkedPartnerSpreadsTheMasksOverFiveFramesAndHearsTheEnd)
{
	ASSERT_TRUE(OpenWithMasks(3, 23));
	Engine->CoopSession = 1;
	Engine->NetworkSession = 1;
	EXPECT_EQ(Frame(), 1u);
	EXPECT_EQ(Frame(), 1u);
	// Five batches of ceil(23 / 5) = 5 masks or what is left; each shows progress once and skips the frame's present.
	const INT Batches[5] = { 5, 5, 5, 5, 3 };
	for (INT b = 0; b < 5; ++b)
	{
		SCOPED_TRACE(b);
		const size_t Before = Observer().Draws().size();
		EXPECT_EQ(Frame(), b < 4 ? 1u : 2u);
		EXPECT_EQ(Observer().Draws().size() - Before, 1u + 2u * static_cast<size_t>(Batches[b]));
		EXPECT_EQ(Device->ShaderCachingIndex, b < 4 ? 5 * (b + 1) : 23);
	}
	EXPECT_EQ(GPresentSkipCount, -1);
	EXPECT_FALSE(Device->IsCachingShaders());
	ASSERT_EQ(Partner.Reports.size(), 1u);
	EXPECT_EQ(Partner.Reports[0], std::make_pair(UBOOL(0), UBOOL(1)));
}

TEST_F(ShaderCachingTest, BelowLevelFourOnlyTheWaitForACachingPartnerShows)
{
	ASSERT_TRUE(OpenWithMasks(2, 4));
	ASSERT_EQ(Device->ShaderLevel, 2);
	// Alone, nothing is drawn and nothing is active.
	EXPECT_EQ(Frame(), 1u);
	EXPECT_FALSE(Device->IsCachingShaders());
	EXPECT_TRUE(Master->Messages.empty());

	Engine->CoopSession = 1;
	Engine->NetworkSession = 1;
	// A partner that is not caching: nothing to wait for.
	EXPECT_EQ(Frame(), 1u);
	EXPECT_FALSE(Device->IsCachingShaders());
	EXPECT_EQ(Device->ShaderCachingStep, 0);

	Partner.Caching = 1;
	const size_t Before = Observer().Draws().size();
	for (INT f = 0; f < 9; ++f) Frame();
	// The wait's bar over steps 0-6, its message shown at 0 and cleared at 7.
	EXPECT_EQ(Observer().Draws().size() - Before, 7u);
	ASSERT_EQ(Master->Messages.size(), 2u);
	EXPECT_EQ(Master->Messages[1], "");
	EXPECT_TRUE(Device->IsCachingShaders());
	Partner.Caching = 0;
	Frame();
	EXPECT_FALSE(Device->IsCachingShaders());
	EXPECT_EQ(Device->ShaderCachingStep, 0);
}

// On the GL device under Mesa: the wait's bar in its place, half filled at the fourth step.
TEST_F(ShaderCachingTest, TheWaitsBarShowsOnTheGLDevice)
{
	std::string Why;
	if (!OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
	d3dtest::Options().Use = Backend::OpenGL;
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(96);
	d3dtest::Options().Adapter.Caps.Caps2 = 0;
	ASSERT_TRUE(OpenWithMasks(2, 4));
	Engine->CoopSession = 1;
	Engine->NetworkSession = 1;
	Partner.Caching = 1;
	std::vector<DWORD> Pixels(640 * 480, 0);
	for (INT Step = 0; Step <= 3; ++Step)
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
		Device->Unlock(RI);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
	}
	// x from 215.25 to 215.25 + 3/6 x 211, y from 224.25 to 228.25.
	const auto At = [&](INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * 640 + X] & 0x00FFFFFFu; };
	for (INT Y : { 225, 227 })
	{
		EXPECT_EQ(At(216, Y), 0x00D0E2AFu) << Y;
		EXPECT_EQ(At(319, Y), 0x00D0E2AFu) << Y;
		EXPECT_EQ(At(214, Y), 0u) << Y;
		EXPECT_EQ(At(322, Y), 0u) << Y;
	}
	EXPECT_EQ(At(260, 223), 0u);
	EXPECT_EQ(At(260, 229), 0u);
}

TEST(ShaderCachingFraction, OneMaskFillsTheBarAndNoneDividesByZero)
{
	EXPECT_EQ(appShaderCachingFraction(0, 1), 1.0f);
	EXPECT_EQ(appShaderCachingFraction(0, 0), 1.0f);
	EXPECT_EQ(appShaderCachingFraction(0, 25), 0.0f);
	EXPECT_EQ(appShaderCachingFraction(12, 25), 0.5f);
}
