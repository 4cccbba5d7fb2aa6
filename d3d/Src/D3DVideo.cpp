// Videos of the canvas played into the device's 640 x 480 video texture and
// drawn letter-boxed over the view, with the sound tracks of the game's language.
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DScreenQuad.h"

#include "D3DRelease.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Session/UnEngine.h"

#include "platform/video/VideoPlayback.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Localization.h"

#include <algorithm>
#include <cstring>

using namespace d3d9;

namespace
{
	constexpr INT VideoTextureWidth = 640, VideoTextureHeight = 480;
	// A frame far behind its time is caught up by at most this many skipped frames per drawn one.
	constexpr INT MaxSkippedFrames = 16;

	video::HBINK HandleOf(UCanvas* Canvas) { return static_cast<video::HBINK>(Canvas->Video); }
}

// Gives the first of the four consecutive tracks that belong to a language, whatever the case of
// its letters: "esp" is entry 2 and yields 8, so its tracks are 8 to 11. A null or unknown
// language yields 0, the same as "int".
INT appD3DVideoFirstTrack(const TCHAR* Language)
{
	static const TCHAR* const Languages[] = { TEXT("int"), TEXT("fra"), TEXT("esp"), TEXT("ita"), TEXT("deu") };
	for (INT i = 0; i < 5; ++i)
		if (Language && appStricmp(Language, Languages[i]) == 0) return 4 * i;
	return 0;
}

// Compares the shapes of view and video and gives the width of one side bar or the height of one
// top bar; at most one is non-zero. A 512 x 384 video in a 1280 x 720 view is scaled to 960 x 720
// and gets BarX = 160; a 640 x 272 video in 1920 x 1080 gets BarY = 132. Sizes of zero or less
// give no bars.
void appD3DVideoBars(INT ViewWidth, INT ViewHeight, INT VideoWidth, INT VideoHeight, FLOAT& BarX, FLOAT& BarY)
{
	BarX = BarY = 0.0f;
	if (ViewWidth <= 0 || ViewHeight <= 0 || VideoWidth <= 0 || VideoHeight <= 0) return;
	// A video of exactly the texture's size fills the view without bars, so it is stretched when
	// the view is not 4:3.
	if (VideoWidth == VideoTextureWidth && VideoHeight == VideoTextureHeight) return;
	const FLOAT Vw = static_cast<FLOAT>(ViewWidth), Vh = static_cast<FLOAT>(ViewHeight);
	const FLOAT W = static_cast<FLOAT>(VideoWidth), H = static_cast<FLOAT>(VideoHeight);
	if (Vw / Vh > W / H)
		BarX = (Vw - Vh * W / H) / 2.0f;
	else
		BarY = (Vh - Vw * H / W) / 2.0f;
}

UBOOL UD3DRenderDevice::CreateVideoTexture()
{
	if (!Direct3DDevice) return 0;
	if (VideoTexture) return 1;
	// The dynamic texture lives in the default pool, which Direct3D 9 requires to be released
	// before a device reset; the managed fallback survives one. Both formats take four bytes a
	// pixel, which the clearing in OpenVideo counts on.
	if (CheckFormat(D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, DisplayFormat))
		Direct3DDevice->CreateTexture(VideoTextureWidth, VideoTextureHeight, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &VideoTexture, nullptr);
	else
		Direct3DDevice->CreateTexture(VideoTextureWidth, VideoTextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &VideoTexture, nullptr);
	return VideoTexture != nullptr;
}

void UD3DRenderDevice::ReleaseVideoTexture()
{
	if (!VideoTexture) return;
	// The cache must never compare a later texture against this one's address.
	for (INT s = 0; s < STATECACHE_Samplers; ++s)
		if (StateCache.BoundTexture(s) == VideoTexture) StateCache.BindTexture(s, nullptr);
	appD3DRelease(VideoTexture);
}

void UD3DRenderDevice::OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT OptionA, INT StopSounds, INT FourTracks, INT OptionB)
{
	if (!Canvas || !Path) return;
	UEngine* Engine = nullptr;
	if (Canvas->Viewport)
		if (FClientEngine* Client = Canvas->Viewport->GetClientEngine()) Engine = Client->GetEngineObject();
	if (Engine && Engine->Audio && StopSounds) Engine->Audio->StopAllSounds();
	// Without a sound device the video is silent: an output chosen for an earlier video may be gone.
	video::BinkSetSoundSystem(&video::BinkOpenDirectSound, Engine && Engine->Audio ? Engine->Audio->GetDirectSound() : nullptr);

	Canvas->VideoClose();

	const uint32_t Flags = video::OpenTrackList | (OptionA ? video::OpenOptionA : 0) | (OptionB ? video::OpenOptionB : 0);
	const INT First = appD3DVideoFirstTrack(appGetLanguage());
	video::HBINK Handle = nullptr;
	if (FourTracks)
	{
		// The track choice has to precede BinkOpen, which takes it over for the new handle. For
		// "deu" these are 16 to 19.
		const uint32_t Tracks[4] = { uint32_t(First), uint32_t(First + 1), uint32_t(First + 2), uint32_t(First + 3) };
		video::BinkSetSoundTrack(4, Tracks);
		Handle = video::BinkOpen(Path, Flags);
	}
	else
	{
		// Credits use track 0 in every language; other videos use the language's first track, 4
		// for "fra".
		const UBOOL Credits = appStristrAnsi(Path, "credits.bik") != nullptr;
		const uint32_t Track = Credits ? 0u : uint32_t(First);
		video::BinkSetSoundTrack(1, &Track);
		Handle = video::BinkOpen(Path, Flags);
		if (Handle && !Credits) video::BinkSetVolume(Handle, Track, 0x4000);
	}
	if (!Handle && GLog) GLog->Logf(TEXT("Cannot open the video %hs: %hs"), Path, video::BinkGetError());
	else if (GLog) GLog->Logf(TEXT("Playing the video %hs"), Path);
	// A failed open stores null here, which the other video methods test before they use the
	// handle.
	Canvas->Video = Handle;

	if (!VideoTexture && CreateVideoTexture())
	{
		D3DLOCKED_RECT Locked{};
		if (Succeeded(VideoTexture->LockRect(0, &Locked, nullptr, 0)) && Locked.pBits)
		{
			// Cleared row by row because Pitch may exceed the 2560 bytes of a row. The fresh
			// texture is black until the first frame is copied into it.
			for (INT y = 0; y < VideoTextureHeight; ++y)
				std::memset(static_cast<BYTE*>(Locked.pBits) + static_cast<size_t>(y) * Locked.Pitch, 0, VideoTextureWidth * 4);
			VideoTexture->UnlockRect(0);
		}
	}
}

void UD3DRenderDevice::CloseVideo(UCanvas* Canvas)
{
	ReleaseVideoTexture();
	VideoPlaying = 0;
	if (!Canvas) return;
	Canvas->VideoPlaying = 0;
	if (video::HBINK Handle = HandleOf(Canvas))
	{
		video::BinkClose(Handle);
		Canvas->Video = nullptr;
		// The attached object lives in its owner's storage: it is ended here, never freed, and never ended twice.
		if (FCanvasVideoListener* Attached = Canvas->VideoListener)
		{
			Canvas->VideoListener = nullptr;
			Attached->~FCanvasVideoListener();
		}
	}
}

void UD3DRenderDevice::GotoVideoFrame(UCanvas* Canvas, INT Frame)
{
	if (Canvas && Canvas->Video) video::BinkGoto(HandleOf(Canvas), static_cast<uint32_t>(Frame < 0 ? 0 : Frame), 0);
}

void UD3DRenderDevice::PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred)
{
	if (Canvas && Canvas->Video)
	{
		const video::HBINK Handle = HandleOf(Canvas);
		if (Centred && Canvas->Viewport)
		{
			// The cast keeps the subtraction signed: an 800 wide video in a 640 wide view gives X
			// = -80.
			X = Canvas->Viewport->SizeX / 2 - static_cast<INT>(Handle->Width / 2);
			Y = Canvas->Viewport->SizeY / 2 - static_cast<INT>(Handle->Height / 2);
		}
		Canvas->VideoX = X;
		Canvas->VideoY = Y;
		Canvas->VideoPlaying = 1;
	}
	VideoPlaying = 1;
}

void UD3DRenderDevice::StopVideo(UCanvas* Canvas, INT Flag)
{
	(void)Flag;
	// Only the flags change: the handle, its frame position and the texture stay, so PlayVideo can
	// take up again.
	if (Canvas) Canvas->VideoPlaying = 0;
	VideoPlaying = 0;
}

void UD3DRenderDevice::UpdateVideo(UCanvas* Canvas)
{
	if (!VideoTexture)
	{
		if (GLog) GLog->Log(TEXT("ERROR: Video texture not available."));
		return;
	}
	if (!Canvas || !Canvas->Video || !Direct3DDevice) return;
	const video::HBINK Handle = HandleOf(Canvas);
	// A picture larger than the texture is cut to it rather than written past it.
	const INT Width = std::min<INT>(static_cast<INT>(Handle->Width), VideoTextureWidth);
	const INT Height = std::min<INT>(static_cast<INT>(Handle->Height), VideoTextureHeight);

	video::BinkDoFrame(Handle);
	D3DLOCKED_RECT Locked{};
	if (Succeeded(VideoTexture->LockRect(0, &Locked, nullptr, 0)) && Locked.pBits)
	{
		IDirect3DSurface9* Surface = nullptr;
		VideoTexture->GetSurfaceLevel(0, &Surface);
		const uint32_t Flags = video::BinkDX9SurfaceType(Surface) | video::CopyAll;
		appD3DRelease(Surface);
		INT Skipped = 0;
		// A non-zero result means the frame was skipped for being late, so the next one is decoded
		// and tried. After 16 advances the 17th copy ends the loop whatever it returns.
		while (video::BinkCopyToBuffer(Handle, Locked.pBits, Locked.Pitch, static_cast<uint32_t>(Height), 0, 0, Flags) && Skipped < MaxSkippedFrames)
		{
			video::BinkNextFrame(Handle);
			video::BinkDoFrame(Handle);
			++Skipped;
		}
		VideoTexture->UnlockRect(0);
	}
	StateCache.BindTexture(0, VideoTexture);

	INT ViewWidth = RenderInterface.CurrentState.ViewportWidth, ViewHeight = RenderInterface.CurrentState.ViewportHeight;
	if (ViewWidth <= 0 || ViewHeight <= 0)
	{
		ViewWidth = ScreenWidth;
		ViewHeight = ScreenHeight;
	}
	FLOAT BarX = 0.0f, BarY = 0.0f;
	appD3DVideoBars(ViewWidth, ViewHeight, static_cast<INT>(Handle->Width), static_cast<INT>(Handle->Height), BarX, BarY);
	Direct3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
	// The texture coordinates end where the picture ends: 512 x 384 in the 640 x 480 texture stops
	// at 0.8, 0.8.
	FD3DScreenQuad(this, BarX, BarY, ViewWidth - BarX, ViewHeight - BarY, 0.0f, 0.0f,
		static_cast<FLOAT>(Width) / VideoTextureWidth, static_cast<FLOAT>(Height) / VideoTextureHeight)
		.Draw(PSA_Textured, 1.0f, 1.0f, 1.0f, 1.0f);

	// BinkWait is non-zero until the next frame is due, and the same picture is drawn again
	// meanwhile. On the last frame without looping nothing advances, and VideoKeepOpen leaves the
	// video open on that frame.
	if (Handle->FrameNum != Handle->Frames || Canvas->VideoLooping)
	{
		if (!video::BinkWait(Handle)) video::BinkNextFrame(Handle);
	}
	else if (!Canvas->VideoKeepOpen)
		Canvas->VideoClose();
	StateCache.ResetStatesToDefaults();
}
