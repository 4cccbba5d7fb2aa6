// The engine's render device on the Direct3D-shaped layer: creates the device
// from the render-device settings, re-creates it on every mode change, runs
// the frame cycle (lock with device-loss recovery, unlock with the frame-
// latency limiter, present with the skip counter), owns the state cache, the
// off-screen targets, the static buffers and the device's own programs, and
// shows loading pictures and screen quads.
#pragma once

#include "d3d/D3DAFRTargets.h"
#include "d3d/D3DRenderInterface.h"
#include "d3d/D3DPrograms.h"
#include "d3d/D3DResourceCache.h"
#include "d3d/D3DStateCache.h"

#include "engine/Client/RenderDevice.h"

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

#include <set>

class UEngine;

// A process-wide count that makes the device skip the next presents (-1 when idle).
extern INT GPresentSkipCount;
// The locked viewport's origin, read by the frame's render interface.
extern INT GViewportOriginX, GViewportOriginY;

// What creates the Direct3D object and what ends the program when Init cannot
// go on; tests replace both.
typedef d3d9::IDirect3D9* (*FDirect3DFactory)();
typedef void (*FD3DFailureExit)(const TCHAR* MessageKey);
void appSetDirect3DFactory(FDirect3DFactory Factory);
void appSetD3DFailureExit(FD3DFailureExit Exit);
// The ones in use, so that a caller that replaces them for a while can put them back.
FDirect3DFactory appDirect3DFactory();
FD3DFailureExit appD3DFailureExit();

// The partner machine's side of the shader pre-caching in a networked co-operative game; the
// session layer installs it (none: the partner is never caching).
class FD3DCoopPreCaching
{
public:
	virtual ~FD3DCoopPreCaching() = default;
	virtual UBOOL IsRemoteCaching() = 0;
	virtual void SetLocalCaching(UBOOL Caching, UBOOL Publish) = 0;
};
void appSetD3DCoopPreCaching(FD3DCoopPreCaching* Link);
// How much of the pre-caching bar mask Index of Total fills.
FLOAT appShaderCachingFraction(INT Index, INT Total);

// The render-target paths that SetRes builds, from the shader level and the
// switches; written with the brackets as they stand.
struct FD3DPathInputs
{
	INT ShaderLevel = 1;
	UBOOL Editor = 0;
	INT MaxShaderLevel = 1;
	UBOOL UseHDR = 0;
	UBOOL UseHQSoftShadows = 0;
	UBOOL SupportsHDR = 0;
	UBOOL SupportsMRTHDR = 0;
	UBOOL SupportsFilterableHDR = 0;
};
UBOOL appD3DHDRPathA(const FD3DPathInputs& In);
UBOOL appD3DHDRPathB(const FD3DPathInputs& In);
UBOOL appD3DSoftShadowPath(const FD3DPathInputs& In);

// A shader-switch mask: pixel switches in bits 0-14 (15 is never kept),
// vertex switches in 16-23, the light configuration in 24-25.
DWORD appShaderSwitchMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration);
// One 32-bit little-endian mask per whole four bytes of Data into Out (emptied first); the bytes
// after the last whole mask are ignored.
void appReadShaderSwitchMasks(const BYTE* Data, INT Count, TArray<INT>& Out);

// The listed 32-bit mode closest to Width x Height (the smallest sum of the two differences, the
// first in list order); a later one as close replaces it when its refresh rate is TargetRefresh,
// or, with a target of 0, when its rate is higher. -1 when none is listed.
INT appD3DClosestDisplayMode(const TArray<d3d9::D3DDISPLAYMODE>& Modes, INT Width, INT Height, DWORD TargetRefresh);

// The first sound track of a video for the game's language (the other three of a four-track file follow it).
INT appD3DVideoFirstTrack(const TCHAR* Language);
// The bars left and right (BarX) or top and bottom (BarY) of a video in a view; a 640 x 480 video fills any view.
void appD3DVideoBars(INT ViewWidth, INT ViewHeight, INT VideoWidth, INT VideoHeight, FLOAT& BarX, FLOAT& BarY);

// The gamma ramp value of entry i.
_WORD appD3DGammaRampValue(INT Index, FLOAT Gamma, FLOAT Brightness, FLOAT Contrast);

// The 8,002 indices of the grid strip over 64 x 64 vertices; Count receives how many were written.
void appBuildGridStrip(_WORD* Indices, INT& Count);

// A texture render target with its level-0 surface.
struct FD3DTarget
{
	d3d9::IDirect3DTexture9* Texture = nullptr;
	d3d9::IDirect3DSurface9* Surface = nullptr;
	void Release();
};

class UD3DRenderDevice : public URenderDevice
{
	DECLARE_BASE_CLASS(UD3DRenderDevice, URenderDevice, CLASS_Transient | CLASS_Config, D3DDrv)

	explicit UD3DRenderDevice(EInternal X);
	~UD3DRenderDevice() override { DestroyOnce(); }

	// Settings of [D3DDrv.D3DRenderDevice].
	UBOOL UsePrecaching = 0, UseMipmapping = 0, UseTrilinear = 1, UseMultitexture = 0, UseVSync = 0;
	UBOOL UseTripleBuffering = 0, UseHWShadowMapping = 0, ReduceMouseLag = 0, OverrideOptimalRefreshRate = 0;
	INT AdapterNumber = 0;
	INT AdapterIndex = 0;

	// Direct3D and its device.
	d3d9::IDirect3D9* Direct3D = nullptr;
	d3d9::IDirect3DDevice9* Direct3DDevice = nullptr;
	d3d9::D3DCAPS9 DeviceCaps{};
	d3d9::D3DADAPTER_IDENTIFIER9 AdapterIdentifier{};
	TArray<d3d9::D3DADAPTER_IDENTIFIER9> Adapters;
	TArray<d3d9::D3DDISPLAYMODE> DisplayModes;

	// Capabilities found by Init.
	UBOOL SupportsCubemaps = 0, SupportsMipCubemaps = 0, SupportsDXT1 = 0, SupportsDXT3 = 0, SupportsDXT5 = 0;
	INT MaxAnisotropy = 1;
	BYTE SupportsAnisotropicMin = 0, SupportsAnisotropicMag = 0;
	BYTE SupportsFP16Targets = 0, SupportsFP16PostBlend = 0, SupportsFP16Blending = 0, SupportsFP16Filtering = 0;
	BYTE SupportsInt16Filtering = 0, SupportsMRTBlending = 0, SupportsSeparateAlphaBlend = 0, SupportsPS2x = 0;
	BYTE OfferShaderModel2 = 0;
	INT MaxShaderLevel = 0;
	INT VendorProfile = 3;
	INT NumGPUs = 1;

	// Current mode.
	INT ShaderLevel = 1;
	UBOOL IsFullscreen = 0;
	INT BackBufferWidth = 0, BackBufferHeight = 0;
	INT FullscreenRefreshRate = 0;
	d3d9::D3DFORMAT DisplayFormat = d3d9::D3DFMT_UNKNOWN, BackBufferFormat = d3d9::D3DFMT_UNKNOWN, DepthStencilFormat = d3d9::D3DFMT_UNKNOWN;
	d3d9::D3DPRESENT_PARAMETERS PresentParameters{};
	UViewport* LockedViewport = nullptr;
	// The viewport whose client's gamma settings UpdateGamma follows.
	UViewport* GammaViewport = nullptr;
	INT LockCount = 0;

	// Quality switches.
	BYTE UseHDR = 0, UseToneMapping = 0, UseExtendedEffects = 0, UseParallaxMapping = 1, UseHiResTextures = 0;
	UBOOL UseHQSoftShadows = 1;
	BYTE TrilinearFiltering = 0;
	INT Anisotropy = 1;
	DWORD TextureMinFilter = d3d9::D3DTEXF_LINEAR, TextureMagFilter = d3d9::D3DTEXF_LINEAR;
	INT ShadowMapWidth = 512, ShadowMapHeight = 512;
	DWORD AntialiasType = 0, AntialiasQuality = 0;
	// The anti-aliasing modes the adapter offers {multisample type, quality}, with their names.
	struct FAntialiasMode
	{
		DWORD Type, Quality;
	};
	TArray<FAntialiasMode> AntialiasModes;
	TArray<FString> AntialiasModeNames;

	// Presentation flags.
	BYTE StartupPhase = 1, ForceVSync = 1, VideoPlaying = 0;

	FLOAT LastGamma = -1.0f, LastBrightness = -1.0f, LastContrast = -1.0f;

	// Frame-latency limiter.
	BYTE DelagEnabled = 1;
	INT DelagBufferCount = 0;
	TArray<d3d9::IDirect3DQuery9*> DelagQueries;
	INT DelagIndex = 0;

	// Shader pre-caching request (raised with every new set of static buffers).
	BYTE ShaderCachingRequested = 0, ShaderCachingActive = 0;
	INT ShaderCachingStep = 0, ShaderCachingIndex = 0;
	// The file (ini key RECORDFILE) that collects every distinct switch mask of the run.
	FString RecordFile;
	std::set<DWORD> RecordedMasks;
	TArray<BYTE> RecordedMaskBytes;

	// Shadow-map depth format.
	d3d9::D3DFORMAT ShadowDepthFormat = d3d9::D3DFMT_UNKNOWN;
	FLOAT ShadowDepthScale = 0.0f;
	UBOOL ShadowDepthIs24Bit = 0, UseHWShadowMaps = 0, ShadowMapIsDF16 = 0;

	// Render targets.
	FD3DTarget SceneCopy, HDRScene, HDRColor, HDRColor2, BloomStrip, AdaptedLuminance, Luminance1x1, SoftShadow;
	FD3DTarget Small, Texture640x480, ShadowDepth, ShadowColor;
	FD3DTarget Glow[5], Blur[4], Luminance[3];
	d3d9::IDirect3DSurface9* HDRDepthSurface = nullptr;
	d3d9::IDirect3DSurface9* SmallDepthSurface = nullptr;
	d3d9::IDirect3DSurface9* ShadowDepthPlainSurface = nullptr;
	d3d9::IDirect3DSurface9* ReadbackSurface = nullptr;
	d3d9::IDirect3DSurface9* BackBufferSurface = nullptr;
	d3d9::IDirect3DSurface9* FrameBackBuffer = nullptr;
	d3d9::IDirect3DSurface9* AutoDepthSurface = nullptr;
	d3d9::IDirect3DSurface9* CurrentDepthSurface = nullptr;
	INT ScreenWidth = 0, ScreenHeight = 0;

	// Static buffers.
	d3d9::IDirect3DVertexBuffer9* QuadVertexBuffer = nullptr;
	d3d9::IDirect3DIndexBuffer9* QuadIndexBuffer = nullptr;
	d3d9::IDirect3DVertexBuffer9* GridVertexBuffers[3] = {};
	d3d9::IDirect3DIndexBuffer9* GridIndexBuffer = nullptr;
	d3d9::IDirect3DVertexBuffer9* InstanceBuffers[4] = {};
	d3d9::IDirect3DVertexBuffer9* InstanceBuffer16 = nullptr;
	UBOOL GridBuffersFilled = 0;

	d3d9::IDirect3DTexture9* VideoTexture = nullptr;
	// Only with more than one GPU.
	FD3DAFRTargetSet* AFRTargets = nullptr;
	void RegisterAFRTarget(d3d9::IDirect3DTexture9** TextureField, d3d9::IDirect3DSurface9** SurfaceField);
	void RotateAFRTargets();

	FD3DStateCache StateCache;
	FD3DResourceCache Resources;
	FD3DPrograms Programs;
	FD3DRenderInterface RenderInterface;

	// URenderDevice.
	UBOOL Init() override;
	UBOOL SetRes(UViewport* Viewport, INT SizeX, INT SizeY, UBOOL Fullscreen) override;
	void Exit() override;
	void Flush(UViewport* Viewport) override;
	void FlushResources(UViewport* Viewport) override;
	void SetGamma(UViewport* Viewport) override;
	void ResetGamma() override;
	void UpdateGamma() override;
	FRenderInterface* Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize) override;
	void Unlock(FRenderInterface* RI) override;
	UBOOL Present(UViewport* Viewport, UBOOL Force) override;
	void SetTrilinear(BYTE Value) override;
	void SetAnisotropy(INT Level) override;
	void GetDisplayModes(TArray<FString>& Modes) override;
	void Destroy() override;

	// Canvas videos, played into VideoTexture.
	void OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT OptionA, INT StopSounds, INT FourTracks, INT OptionB) override;
	void CloseVideo(UCanvas* Canvas) override;
	void GotoVideoFrame(UCanvas* Canvas, INT Frame) override;
	// One frame of the playing video over the view; after the last frame the video closes unless it loops or is kept open.
	void UpdateVideo(UCanvas* Canvas) override;
	void PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred) override;
	void StopVideo(UCanvas* Canvas, INT Flag) override;
	UBOOL IsVideoPlaying() const { return VideoPlaying; }
	// The 640 x 480 video texture, dynamic where the adapter allows; false when it cannot be made.
	UBOOL CreateVideoTexture();
	void ReleaseVideoTexture();

	void EndStartupPhase() { StartupPhase = 0; }
	// Takes effect at the next mode change; an index outside the list is ignored.
	void SetAntialiasingMode(INT Index) override;
	void BuildAntialiasModes();
	void SetShaderLevel(INT Model) override;
	// The client's shader model was applied by the first SetRes after Init.
	UBOOL ClientShaderModelApplied = 0;
	void CycleShaderLevel();
	// The options' HDR and tone-mapping switches: HDR takes effect at the next
	// mode change, which makes or releases the HDR targets; the first SetRes after Init takes
	// the client's stored settings, as the options page's Init hands them over.
	void SetHDR(UBOOL Value) override { UseHDR = Value != 0; }
	void SetToneMapping(UBOOL Value) override { UseToneMapping = Value != 0; }
	void ToggleHDR() { UseHDR = !UseHDR; }
	void ToggleToneMapping() { UseToneMapping = !UseToneMapping; }
	UBOOL IsHDREnabled() const { return UseHDR != 0; }
	UBOOL SupportsMRTHDR() const { return (SupportsFP16Filtering || SupportsInt16Filtering) && SupportsMRTBlending && SupportsSeparateAlphaBlend; }
	UBOOL SupportsHDR() const override { return SupportsFP16Blending && SupportsSeparateAlphaBlend; }
	UBOOL SupportsFilterableHDR() const { return (SupportsFP16Filtering || SupportsInt16Filtering) && SupportsSeparateAlphaBlend; }
	UBOOL SupportsHWShadowMaps() const { return ShadowDepthFormat != d3d9::D3DFMT_UNKNOWN; }
	INT GetVideoMemory() override;
	// The advanced display settings' view of the adapter; level 3 is the device's level 4.
	UBOOL SupportsShaderModel2() const override { return MaxShaderLevel >= 2; }
	UBOOL SupportsShaderModel3() const override { return MaxShaderLevel >= 4; }
	UBOOL SupportsHDRAtShaderModel2() const override { return SupportsMRTHDR(); }
	void GetAntialiasingModeNames(TArray<FString>& Names) override { Names = AntialiasModeNames; }
	INT GetMaxAnisotropy() const override { return MaxAnisotropy; }
	void SetShadowMapSize(INT Width, INT Height) override { ShadowMapWidth = Width; ShadowMapHeight = Height; }
	void SetHiResTextures(UBOOL On) override { UseHiResTextures = On != 0; }
	void SetParallaxMapping(UBOOL On) override { UseParallaxMapping = On != 0; }
	// The soft filter blurs into a filterable high-range target.
	UBOOL SupportsSoftShadows() const override { return MaxShaderLevel >= 2 && SupportsFilterableHDR(); }
	void SetSoftShadows(UBOOL On) override { UseHQSoftShadows = On != 0; }
	UBOOL SupportsHWShadowMapping() const override { return SupportsHWShadowMaps(); }
	UBOOL SupportsHWShadowMappingWithSoftShadows() const override { return SupportsHWShadowMaps() && SupportsSoftShadows(); }
	// Both take effect at the next mode change.
	void SetHWShadowMapping(UBOOL On) override { UseHWShadowMapping = On != 0; }
	UBOOL GetHWShadowMapping() const override { return UseHWShadowMapping; }
	void SetVSync(UBOOL On) override { UseVSync = On != 0; }
	UBOOL GetVSync() const override { return UseVSync; }
	// Adds a switch mask to the record file the first time it is seen.
	void RecordShaderMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration);
	// Replaces the masks of the viewed level's information with those of the IMPORTFILE; the problems
	// go to the log, and the level keeps its masks when the file cannot be read.
	void ImportShaderBools();
	// Runs the pre-caching screen again from its first step.
	void BeginShaderCaching();
	UBOOL IsShaderCachingActive() const { return ShaderCachingActive; }
	UBOOL IsCachingShaders() override { return ShaderCachingActive; }
	// One step of the pre-caching screen; called once a frame while the frame is open.
	void CacheShaders();
	// Copies the back buffer into SizeX x SizeY 32-bit pixels.
	void ReadPixels(UViewport* Viewport, DWORD* Pixels) override;
	// Shows a picture file over the whole screen once per GPU; always false.
	UBOOL DisplayLoadingScreen(const TCHAR* PictureFile);
	// An untextured screen rectangle in a flat colour.
	// The frame's own back buffer and depth back after a scene capture; the capture's reference goes.
	void EndSceneCapture();
	UBOOL IsSceneCaptured() const;
	void DrawTile(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2, FLOAT R, FLOAT G, FLOAT B);
	void DrawTexturedQuad(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2, d3d9::IDirect3DBaseTexture9* Texture, FLOAT R, FLOAT G, FLOAT B);

	// The locked viewport's rectangle of the frame drawn through Texture, blended by its alpha; without
	// one, the level's shared textures 0 and 1 are blended in. P and Q reach the pixel program.
	void DrawTexturedViewport(d3d9::IDirect3DBaseTexture9* Texture, FLOAT P, FLOAT Q);

	// The editor's mode change: the closest full-screen mode, a lockable copied back buffer, and an
	// existing device reset rather than made again (made again only when the reset fails).
	UBOOL SetResEditor(UViewport* Viewport, INT NewWidth, INT NewHeight, UBOOL Fullscreen);
	// Raised by Lock before it asks for a mode change, so that the editor rebuilds the device.
	UBOOL ResetRequested = 0;

	// The pieces of a mode change.
	UBOOL ChooseSurfaceFormats(d3d9::D3DPRESENT_PARAMETERS& Parameters);
	void RunPostCreation();
	void CreateVideoTextureIfPlaying();
	UBOOL CreateD3DDevice(d3d9::D3DPRESENT_PARAMETERS& Parameters, void* Window);
	// Says once, in the log, when the device was made for a window its presents cannot reach.
	void NoteWindowPresentation(UViewport* Viewport);
	UBOOL WindowPresentationNoted = 0;
	void ReleaseDeviceResources();
	void CreateStaticBuffers();
	void CreateRenderTargets(INT Width, INT Height);
	FD3DPathInputs PathInputs() const;
	// Every loaded texture, cube map and mesh stream gets its device copy now rather than at its first draw.
	void PrecacheResources();
	// The constant registers every program reads.
	void LoadConstantRegisters();
	// The texture-coordinate rows at c12, c14, c16 and c18 (slots 0-3): what each last received,
	// by address, so that the rows at rest are loaded again only after a pass replaced them.
	const FLOAT* MatrixConstantCache[4] = {};
	static const FLOAT DefaultTextureRows[2][4];
	// Rows (two of four values) into a slot; unless Always, only when the slot holds other rows.
	void LoadTextureRows(INT Slot, const FLOAT* Rows, UBOOL Always);
	// The adapter's X8R8G8B8 modes.
	void RefreshDisplayModes();
	// The window flags a mode change hands the viewport's ChangeSize.
	static DWORD ModeBlitFlags(UViewport* Viewport, UBOOL Fullscreen);
	// The engine the viewport's client belongs to, or none.
	static UEngine* EngineOf(UViewport* Viewport);
	// Lays the interactions of the client's first two viewports and the frame statistics over the
	// whole window, for two players on one machine; set while it runs.
	void ComposeSplitScreenOverlay(UViewport* Viewport);
	UBOOL ComposingOverlay = 0;

	// The grid meshes from the level's grid pictures, once until the static buffers are made again;
	// a grid whose picture is not 64 x 64 texels of 4 bytes stays unfilled.
	void FillGridBuffers();
	// One grid (0-2) as a strip.
	void DrawGrid(INT Grid);

	// Quad buffers as the only stream (stride 4).
	void UseQuadBuffers();
	// Commit, then the draw.
	void DrawPrimitive(d3d9::D3DPRIMITIVETYPE Type, DWORD StartVertex, DWORD PrimitiveCount);
	void DrawIndexedPrimitive(d3d9::D3DPRIMITIVETYPE Type, DWORD MinIndex, DWORD NumVertices, DWORD StartIndex, DWORD PrimitiveCount);

private:
	void ReadConfig();
	void ChooseShadowDepthFormat();
	void CreateLatencyQueries();
	void ReleaseRenderTargets();
	void ReleaseStaticBuffers();
	void ReleaseAll();
	void RefetchBackBuffer();
	// Shows the back buffer (whatever the skip counter says), then takes the new one; a split
	// window shows the client's whole window.
	void PresentBackBuffer(UViewport* Viewport, UBOOL SplitWindow = 0);
	void DrawShaderCachingBar(FLOAT Fraction);
	void ShowShaderCachingProgress(UViewport* Viewport, INT Total);
	void DrawCachedMask(DWORD Mask);
	UBOOL CheckFormat(DWORD Usage, d3d9::D3DRESOURCETYPE Type, d3d9::D3DFORMAT Format, d3d9::D3DFORMAT AdapterFormat = d3d9::D3DFMT_X8R8G8B8);
};
