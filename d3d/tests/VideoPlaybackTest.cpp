// Canvas videos on the recording device: a video made by the encoder plays
// frame by frame into the video texture at the times of the manual clock, is
// drawn letter-boxed as a screen quad, closes after its last frame (unless it
// loops or is kept open), opens the sound tracks of the game's language, and a
// bad file leaves the canvas without a video.
#include "D3DDeviceFixture.h"

#include "CoreTestSupport.h"
#include "VideoTestSupport.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Session/UnEngine.h"

#include "platform/dsound/DSoundRecording.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"

using namespace d3d9;

// An audio subsystem that shares the recording sound device and counts its stops.
class UD3DVideoTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UD3DVideoTestAudio, UAudioSubsystem, CLASS_Transient, D3DTest)
	dsnd::DirectSound* Sound = nullptr;
	INT Stops = 0;
	dsnd::DirectSound* GetDirectSound() override { return Sound; }
	void StopAllSounds() override { ++Stops; }
};
IMPLEMENT_CLASS(UD3DVideoTestAudio)

namespace
{
	class VideoDeviceTest : public d3dtest::DeviceTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceTest::SetUp();
			Scratch.Begin("gh-d3d-video-");
			Folder = Scratch.Folder;
			Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
			Canvas->Viewport = Viewport;
			OldLog = GLog;
			GLog = &Log;
		}
		void TearDown() override
		{
			GLog = OldLog;
			if (Canvas->Video && Device) Device->CloseVideo(Canvas);
			delete Canvas;
			appSetLanguage(TEXT("int"));
			d3dtest::DeviceTest::TearDown();
			Scratch.End();
		}
		// A test-pattern video of Frames frames at 10 a second, written under Name.
		std::string MakeVideo(const std::string& Name, uint32_t W, uint32_t H, uint32_t Frames, const std::vector<uint32_t>& Tracks = {})
		{
			return Scratch.Write(Name, videotest::Encode(videotest::PatternSource(W, H, Frames, 10, Tracks)));
		}
		video::HBINK Handle() const { return static_cast<video::HBINK>(Canvas->Video); }
		// Row y of the video texture's level 0, W pixels.
		std::vector<uint8_t> TextureRow(INT y, INT W)
		{
			D3DLOCKED_RECT L{};
			EXPECT_EQ(Device->VideoTexture->LockRect(0, &L, nullptr, 0), D3D_OK);
			const BYTE* Row = static_cast<const BYTE*>(L.pBits) + static_cast<size_t>(y) * L.Pitch;
			std::vector<uint8_t> Out(Row, Row + W * 4);
			Device->VideoTexture->UnlockRect(0);
			return Out;
		}
		std::vector<uint8_t> PatternRow(uint32_t W, uint32_t H, uint32_t Frame)
		{
			const std::vector<uint8_t> F = video::TestPatternFrame(W, H, Frame);
			return std::vector<uint8_t>(F.begin(), F.begin() + W * 4);
		}
		// One frame of the game loop while the video plays.
		void VideoFrame()
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			ASSERT_NE(RI, nullptr);
			Device->UpdateVideo(Canvas);
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
		}
		void Advance(uint64_t Microseconds) { videotest::ManualNow() += Microseconds; }

		videotest::FVideoScratch Scratch;
		std::filesystem::path Folder;
		UCanvas* Canvas = nullptr;
		coretest::FCaptureLog Log;
		FOutputDevice* OldLog = nullptr;
	};

	struct FCountedAttachment : FCanvasVideoListener
	{
		explicit FCountedAttachment(INT& InEnded) : Ended(InEnded) {}
		~FCountedAttachment() override { ++Ended; }
		void OnVideoClosed(INT) override {}
		INT& Ended;
	};
}

TEST(VideoLetterBox, BarsFollowTheShapeOfTheViewAndTheVideo)
{
	const struct
	{
		INT Vw, Vh, W, H;
		FLOAT BarX, BarY;
	} Cases[] = {
		{ 1280, 1024, 640, 352, 0.0f, 160.0f },
		{ 1280, 800, 640, 480, 0.0f, 0.0f }, // stretched, not letter-boxed
		{ 1280, 720, 320, 240, 160.0f, 0.0f },
		{ 800, 600, 400, 300, 0.0f, 0.0f },
		{ 0, 600, 400, 300, 0.0f, 0.0f },
		{ 800, 600, 0, 300, 0.0f, 0.0f },
	};
	for (const auto& C : Cases)
	{
		FLOAT X = -1.0f, Y = -1.0f;
		appD3DVideoBars(C.Vw, C.Vh, C.W, C.H, X, Y);
		EXPECT_FLOAT_EQ(X, C.BarX) << C.W << "x" << C.H << " in " << C.Vw << "x" << C.Vh;
		EXPECT_FLOAT_EQ(Y, C.BarY) << C.W << "x" << C.H << " in " << C.Vw << "x" << C.Vh;
	}
}

TEST(VideoLanguageTracks, EachLanguageHasItsFourTracks)
{
	const struct
	{
		const TCHAR* Language;
		INT First;
	} Cases[] = { { TEXT("int"), 0 }, { TEXT("fra"), 4 }, { TEXT("esp"), 8 }, { TEXT("ita"), 12 }, { TEXT("deu"), 16 }, { TEXT("pol"), 0 }, { nullptr, 0 } };
	for (const auto& C : Cases) EXPECT_EQ(appD3DVideoFirstTrack(C.Language), C.First);
}

TEST_F(VideoDeviceTest, AVideoPlaysFrameByFrameIntoTheTextureAndClosesAtItsEnd)
{
	ASSERT_TRUE(Open(320, 240));
	const std::string Path = MakeVideo("Intro.bik", 64, 32, 3);
	Device->OpenVideo(Canvas, Path.c_str(), 0, 0, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr) << Log.Lines.size();
	ASSERT_FALSE(Log.Lines.empty());
	EXPECT_EQ(Log.Lines.back(), "Playing the video " + Path) << "the log tells which video opened";
	ASSERT_NE(Device->VideoTexture, nullptr);
	EXPECT_EQ(TextureRow(0, 64), std::vector<uint8_t>(64 * 4, 0)) << "a new texture starts black";
	Device->PlayVideo(Canvas, 0, 0, 1);
	EXPECT_TRUE(Canvas->VideoPlaying);
	EXPECT_TRUE(Device->IsVideoPlaying());
	EXPECT_EQ(Canvas->VideoX, 160 - 32);
	EXPECT_EQ(Canvas->VideoY, 120 - 16);

	DeviceObserver O = Observer();
	const uint32_t TextureId = O.IdOf(Device->VideoTexture);
	// A draw shows the current frame, then steps on when the next one is due: frame 1 is drawn until
	// 100 ms, frame 2 at 200 ms, and frame 3, the last, at 300 ms, when the video closes.
	const struct
	{
		uint64_t Step;
		uint32_t Shows;
	} Frames[] = { { 0, 0 }, { 50000, 0 }, { 50000, 0 }, { 100000, 1 }, { 100000, 2 } };
	for (const auto& F : Frames)
	{
		Advance(F.Step);
		O.ClearDraws();
		VideoFrame();
		// The last frame's draw also closes the video, and the texture goes with it.
		if (F.Shows < 2)
		{
			EXPECT_EQ(TextureRow(31, 64), PatternRow(64, 32, F.Shows)) << "frame " << F.Shows + 1;
		}
		ASSERT_EQ(O.Draws().size(), 1u);
		const DeviceState& S = O.Draws()[0].State;
		EXPECT_EQ(S.Textures[0], TextureId);
		EXPECT_EQ(S.PixelShader, O.IdOf(Device->Programs.PixelA(PSA_Textured)));
		// 64 x 32 in 320 x 240 (4:3 against 2:1): bars of (240 - 320 / 2) / 2 = 40 rows above and below.
		EXPECT_FLOAT_EQ(S.VertexConstants[67][1], 1.0f - 2.0f * 40.0f / 240.0f);
		EXPECT_FLOAT_EQ(S.VertexConstants[68][1], -2.0f * 160.0f / 240.0f);
		// The texture rectangle covers the video's part of the 640 x 480 texture.
		EXPECT_FLOAT_EQ(S.VertexConstants[71][0], 64.0f / 640.0f);
		EXPECT_FLOAT_EQ(S.VertexConstants[71][1], 32.0f / 480.0f);
		EXPECT_EQ(S.PixelConstants[0][0], 1.0f);
		EXPECT_EQ(Canvas->Video != nullptr, F.Shows < 2);
	}
	EXPECT_EQ(Canvas->Video, nullptr) << "the last frame closes a video that neither loops nor is kept open";
	EXPECT_EQ(Device->VideoTexture, nullptr);
	EXPECT_FALSE(Canvas->VideoPlaying);
	EXPECT_FALSE(Device->IsVideoPlaying());
	for (INT s = 0; s < 2; ++s) EXPECT_EQ(Device->StateCache.BoundTexture(s), nullptr) << "no sampler keeps the released texture";
}

TEST_F(VideoDeviceTest, ALoopingVideoStartsAgainAndOneKeptOpenStaysOnItsLastFrame)
{
	ASSERT_TRUE(Open(64, 48));
	for (const UBOOL Looping : { 1, 0 })
	{
		SCOPED_TRACE(Looping ? "looping" : "kept open");
		Device->OpenVideo(Canvas, MakeVideo("loop.bik", 16, 8, 2).c_str(), 0, 0, 0, 0);
		ASSERT_NE(Canvas->Video, nullptr);
		Canvas->VideoLooping = Looping;
		Canvas->VideoKeepOpen = !Looping;
		Device->PlayVideo(Canvas, 0, 0, 0);
		for (INT i = 0; i < 3; ++i)
		{
			Advance(100000);
			VideoFrame();
		}
		ASSERT_NE(Canvas->Video, nullptr);
		// Looping: frames 1, 2, 1 drawn, standing on 2; kept open: frames 1, 2, 2.
		EXPECT_EQ(Handle()->FrameNum, 2u);
		EXPECT_EQ(TextureRow(0, 16), PatternRow(16, 8, Looping ? 0 : 1)) << "the third frame drawn";
		Device->CloseVideo(Canvas);
	}
}

TEST_F(VideoDeviceTest, AFarLateVideoSkipsABoundedNumberOfFramesInOneDraw)
{
	ASSERT_TRUE(Open(64, 48));
	Device->OpenVideo(Canvas, MakeVideo("long.bik", 8, 4, 100).c_str(), 0, 0, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	Device->PlayVideo(Canvas, 0, 0, 0);
	// Five seconds late: frame 51 is due, but one draw skips at most 16 frames.
	Advance(5000000);
	VideoFrame();
	EXPECT_EQ(TextureRow(0, 8), PatternRow(8, 4, 16)) << "frame 17 was drawn";
	EXPECT_EQ(Handle()->FrameNum, 18u);
}

TEST_F(VideoDeviceTest, AVideoLargerThanTheTextureIsCutToIt)
{
	ASSERT_TRUE(Open(64, 48));
	Device->OpenVideo(Canvas, MakeVideo("big.bik", 700, 500, 1).c_str(), 0, 0, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	Device->PlayVideo(Canvas, 0, 0, 0);
	Canvas->VideoKeepOpen = 1;
	DeviceObserver O = Observer();
	O.ClearDraws();
	VideoFrame();
	// The last row of the texture holds row 479 of the picture, its first 640 pixels.
	const std::vector<uint8_t> Picture = video::TestPatternFrame(700, 500, 0);
	const size_t Row479 = size_t(479) * 700 * 4;
	EXPECT_EQ(TextureRow(479, 640), std::vector<uint8_t>(Picture.begin() + Row479, Picture.begin() + Row479 + 640 * 4));
	ASSERT_EQ(O.Draws().size(), 1u);
	EXPECT_FLOAT_EQ(O.Draws()[0].State.VertexConstants[71][0], 1.0f);
	EXPECT_FLOAT_EQ(O.Draws()[0].State.VertexConstants[71][1], 1.0f);
}

TEST_F(VideoDeviceTest, TheSoundTracksOfTheGamesLanguageAreOpened)
{
	ASSERT_TRUE(Open(64, 48));
	appSetLanguage(TEXT("ita"));
	const std::vector<uint32_t> AllTracks = { 0, 1, 2, 3, 12, 13, 14, 15 };
	const struct
	{
		const char* Name;
		INT FourTracks;
		std::vector<uint32_t> Opened;
		int32_t Volume;
	} Cases[] = {
		{ "Intro.bik", 1, { 12, 13, 14, 15 }, video::UnityVolume },
		{ "Intro.bik", 0, { 12 }, 0x4000 },
		{ "Credits.bik", 0, { 0 }, video::UnityVolume },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::string(C.Name) + (C.FourTracks ? " with four tracks" : " with one track"));
		Device->OpenVideo(Canvas, MakeVideo(C.Name, 8, 4, 1, AllTracks).c_str(), 0, 0, C.FourTracks, 0);
		ASSERT_NE(Canvas->Video, nullptr);
		ASSERT_EQ(Handle()->TrackCount, C.Opened.size());
		for (size_t i = 0; i < C.Opened.size(); ++i) EXPECT_EQ(Handle()->TrackIds[i], C.Opened[i]);
		EXPECT_EQ(Handle()->TrackVolumes[0], C.Volume);
		Device->CloseVideo(Canvas);
	}
}

TEST_F(VideoDeviceTest, ABadFileLeavesTheCanvasWithoutAVideo)
{
	ASSERT_TRUE(Open(64, 48));
	const std::filesystem::path Bad = Folder / "bad.bik";
	std::ofstream(Bad, std::ios::binary) << "not a video at all, only text";
	for (const std::string& Path : { Bad.string(), (Folder / "missing.bik").string() })
	{
		Device->OpenVideo(Canvas, Path.c_str(), 0, 0, 0, 0);
		EXPECT_EQ(Canvas->Video, nullptr) << Path;
		ASSERT_FALSE(Log.Lines.empty());
		EXPECT_NE(Log.Lines.back().find("Cannot open the video"), std::string::npos) << Log.Lines.back();
		Device->PlayVideo(Canvas, 3, 4, 0);
		EXPECT_FALSE(Canvas->VideoPlaying);
		EXPECT_TRUE(Device->IsVideoPlaying()) << "the device's flag is set in any case";
		VideoFrame();
		Device->CloseVideo(Canvas);
	}
	// Without the texture a frame only says so.
	Log.Lines.clear();
	Device->UpdateVideo(Canvas);
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0], "ERROR: Video texture not available.");
}

TEST_F(VideoDeviceTest, ClosingEndsTheAttachedObjectOnceAndAJumpLandsOnItsFrame)
{
	ASSERT_TRUE(Open(64, 48));
	Device->OpenVideo(Canvas, MakeVideo("jump.bik", 8, 4, 6).c_str(), 0, 0, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	Device->GotoVideoFrame(Canvas, 5);
	EXPECT_EQ(Handle()->FrameNum, 5u);
	Device->PlayVideo(Canvas, 0, 0, 0);
	VideoFrame();
	EXPECT_EQ(TextureRow(0, 8), PatternRow(8, 4, 4));

	INT Ended = 0;
	alignas(FCountedAttachment) unsigned char Storage[sizeof(FCountedAttachment)];
	Canvas->VideoListener = new (Storage) FCountedAttachment(Ended);
	Device->CloseVideo(Canvas);
	Device->CloseVideo(Canvas);
	EXPECT_EQ(Ended, 1);
	EXPECT_EQ(Canvas->VideoListener, nullptr);
}

TEST_F(VideoDeviceTest, AModeChangeWhilePlayingMakesTheTextureAgain)
{
	ASSERT_TRUE(Open(64, 48));
	Device->OpenVideo(Canvas, MakeVideo("mode.bik", 8, 4, 4).c_str(), 0, 0, 0, 0);
	Device->PlayVideo(Canvas, 0, 0, 0);
	ASSERT_NE(Device->VideoTexture, nullptr);
	ASSERT_TRUE(Device->SetRes(Viewport, 96, 64, 0));
	ASSERT_NE(Device->VideoTexture, nullptr);
	VideoFrame();
	EXPECT_EQ(TextureRow(0, 8), PatternRow(8, 4, 0)) << "the new texture receives the current frame";
}

TEST_F(VideoDeviceTest, TheLanguagesTrackIsHeardOnTheAudioSubsystemsDevice)
{
	dsnd::RecordingBackend Rec;
	dsnd::Backend* Before = dsnd::SetBackend(&Rec);
	dsnd::DirectSound* Sound = nullptr;
	ASSERT_EQ(dsnd::DirectSoundCreate8(nullptr, &Sound, nullptr), dsnd::DS_OK);
	auto* Engine = static_cast<UD3DTestEngine*>(UObject::ConstructObject(UD3DTestEngine::StaticClass(), GTransientPackage));
	auto* Audio = static_cast<UD3DVideoTestAudio*>(UObject::ConstructObject(UD3DVideoTestAudio::StaticClass(), GTransientPackage));
	Audio->Sound = Sound;
	Engine->Audio = Audio;
	Client->Engine = Engine;
	ASSERT_TRUE(Open(64, 48));
	appSetLanguage(TEXT("fra"));
	// The French track (4) of a file with the English and French ones, at half its level.
	const std::string Path = MakeVideo("intro.bik", 8, 4, 3, { 0, 4 });
	Device->OpenVideo(Canvas, Path.c_str(), 0, 1, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	EXPECT_EQ(Audio->Stops, 1);
	ASSERT_EQ(Rec.Buffers.size(), 1u);
	const std::vector<uint8_t> French = [] {
		std::vector<uint8_t> Bytes;
		for (INT i = 0; i < 64; ++i) { const int16_t S = 4; Bytes.push_back(static_cast<uint8_t>(S & 0xFF)); Bytes.push_back(0); }
		return Bytes;
	}();
	EXPECT_EQ(Rec.Buffers[0].Bytes, French);
	EXPECT_TRUE(Rec.Buffers[0].Playing);
	EXPECT_EQ(Rec.Buffers[0].Volume, -602);
	Device->CloseVideo(Canvas);
	EXPECT_TRUE(Rec.Buffers[0].Released);

	// Without the audio subsystem the next video is silent: the earlier device is not used again.
	Engine->Audio = nullptr;
	Device->OpenVideo(Canvas, Path.c_str(), 0, 1, 0, 0);
	ASSERT_NE(Canvas->Video, nullptr);
	EXPECT_EQ(Rec.Buffers.size(), 1u);
	Device->CloseVideo(Canvas);

	Client->Engine = nullptr;
	delete Audio;
	delete Engine;
	Sound->Release();
	dsnd::SetBackend(Before);
}
