// The shader pre-caching screen: the switch masks the level lists are drawn
// once each, a batch a frame, behind a progress bar, so that the driver has
// built every program before play meets it.
#include "d3d/D3DRenderDevice.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"

using namespace d3d9;

namespace
{
	FD3DCoopPreCaching* GCoopPreCaching = nullptr;

	// The vertex stride of each light configuration's instance buffer.
	const DWORD InstanceStrides[4] = { 28, 28, 36, 28 };
	// Entries in the C program tables, indexed by light configuration like the strides:
	// configuration 2 takes vertex entry 5, pixel entry 5 and stride 36.
	const INT VertexRows[4] = { 1, 13, 5, 17 };
	const INT PixelEntries[4] = { 4, 25, 5, 25 };
	// The second stream of configuration 3: a colour for each of the quad's four corners.
	constexpr DWORD ColourStride = 4;

	// Waiting for the partner counts seven frames of its own bar.
	constexpr INT CoopWaitSteps = 7;

	ALevelInfo* ViewedLevelInfo(UViewport* Viewport)
	{
		const AActor* Viewer = Viewport ? dynamic_cast<const AActor*>(Viewport->Actor) : nullptr;
		return Viewer ? Viewer->LevelInfo : nullptr;
	}
}

void appSetD3DCoopPreCaching(FD3DCoopPreCaching* Link)
{
	GCoopPreCaching = Link;
}

// Only arms the work; CacheShaders does it over later calls. Resetting the index makes a repeated
// request start from the first mask.
void UD3DRenderDevice::BeginShaderCaching()
{
	ShaderCachingRequested = 1;
	ShaderCachingStep = 0;
	ShaderCachingIndex = 0;
}

FLOAT appShaderCachingFraction(INT Index, INT Total)
{
	// One mask alone is already the whole bar.
	if (Total <= 1) return 1.0f;
	// Divided by Total - 1 so that the last mask fills the bar: of 5 masks, index 0 gives 0, 2
	// gives 0.5 and 4 gives 1.
	return static_cast<FLOAT>(Index) / static_cast<FLOAT>(Total - 1);
}

void UD3DRenderDevice::DrawShaderCachingBar(FLOAT Fraction)
{
	// Positions are given for 640 by 480 and scaled: at 1280 by 960 the bar starts at (430.5,
	// 448.5), is 8 high and 422 wide when full.
	const FLOAT W = static_cast<FLOAT>(ScreenWidth), H = static_cast<FLOAT>(ScreenHeight);
	const FLOAT X = W * 215.25f / 640.0f, Y = H * 224.25f / 480.0f;
	DrawTile(X, Y, X + Fraction * W * 211.0f / 640.0f, Y + H * 4.0f / 480.0f, 0, 0, 1, 1, 208.0f / 255.0f, 226.0f / 255.0f, 175.0f / 255.0f);
}

// Interrupts the mask drawing to present a frame: it restores the normal state, draws the bar to
// the back buffer, presents, then sets target or write mask, depth and culling to what the masks
// are drawn with.
void UD3DRenderDevice::ShowShaderCachingProgress(UViewport* Viewport, INT Total)
{
	const UBOOL ToHDRScene = UseHDR && HDRScene.Surface;
	StateCache.CacheRenderState(CRS_ZEnable, 1);
	StateCache.CacheRenderState(CRS_StencilEnable, 1);
	StateCache.CacheCullMode(1, RenderInterface.MirrorFlag);
	if (ToHDRScene)
	{
		Direct3DDevice->SetRenderTarget(0, BackBufferSurface);
		Direct3DDevice->SetDepthStencilSurface(CurrentDepthSurface);
	}
	else
		StateCache.CacheRenderState(CRS_ColorWriteEnable, 15);
	if (UClient* Client = Viewport->GetClient())
		if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(Client->InteractionMaster)) Master->PostRender(Viewport);
	DrawShaderCachingBar(appShaderCachingFraction(ShaderCachingIndex, Total));
	// Direct3D 9 wants Present outside a scene, so the open scene is closed here and a new one
	// begun after the clear.
	Direct3DDevice->EndScene();
	PresentBackBuffer(Viewport);
	RenderInterface.Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
	Direct3DDevice->BeginScene();
	if (ToHDRScene)
	{
		Direct3DDevice->SetRenderTarget(0, HDRScene.Surface);
		Direct3DDevice->SetDepthStencilSurface(HDRDepthSurface);
	}
	else
		StateCache.CacheRenderState(CRS_ColorWriteEnable, 7);
	StateCache.CacheRenderState(CRS_ZEnable, 0);
	StateCache.CacheRenderState(CRS_StencilEnable, 0);
	StateCache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
}

// Unpacks the layout that appShaderSwitchMask builds: bits 0-15 are pixel switches, 16-23 vertex
// switches, 24-25 the light configuration. 0x02010003 means pixel switches 0 and 1, vertex switch
// 0 and configuration 2.
void UD3DRenderDevice::DrawCachedMask(DWORD Mask)
{
	INT PixelBools[16], VertexBools[8];
	for (INT i = 0; i < 16; ++i) PixelBools[i] = (Mask >> i) & 1;
	for (INT i = 0; i < 8; ++i) VertexBools[i] = (Mask >> (16 + i)) & 1;
	const INT Light = static_cast<INT>((Mask >> 24) & 3);
	FStreamBinding Streams[2] = { { InstanceBuffers[Light], InstanceStrides[Light] }, { InstanceBuffer16, ColourStride } };
	StateCache.SetStreams(Streams, Light == 3 ? 2 : 1, QuadIndexBuffer, 0);
	StateCache.SetVertexShader(Programs.VertexC(VertexRows[Light], Light), Programs.Declaration(Light));
	StateCache.BindPixelShader(Programs.PixelC(PixelEntries[Light]));
	Direct3DDevice->SetVertexShaderConstantB(0, VertexBools, 8);
	StateCache.SetPixelShaderBools(0, PixelBools, 16);
	DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	// appShaderSwitchMask clears bit 15, so its masks say nothing of pixel switch 15; the second
	// draw turns it on to cover both states.
	const INT On = 1;
	StateCache.SetPixelShaderBools(15, &On, 1);
	DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

// Moves on a little with each call: message, short delay, then batches of masks until the index
// reaches the end. Step and index live in the members, so the next call resumes where this one
// returned.
void UD3DRenderDevice::CacheShaders()
{
	if (GIsEditor || !ShaderCachingRequested || !Direct3DDevice) return;
	UViewport* Viewport = LockedViewport;
	ALevelInfo* Info = ViewedLevelInfo(Viewport);
	const INT Total = Info ? Info->ShaderSwitchMasks.Num() : 0;
	if (Total == 0)
	{
		ShaderCachingRequested = 0;
		ShaderCachingActive = 0;
		return;
	}
	const UEngine* Engine = EngineOf(Viewport);
	const UBOOL Coop = Engine && Engine->CoopSession;
	const UBOOL NetworkCoop = Coop && Engine->NetworkSession;

	if (ShaderLevel < 4)
	{
		if (!NetworkCoop)
		{
			ShaderCachingActive = 0;
			return;
		}
		// The partner's slower adapter may still be drawing its masks: the wait shows a bar of its own.
		const UBOOL PartnerCaching = GCoopPreCaching && GCoopPreCaching->IsRemoteCaching();
		// Once begun, the wait runs through its steps even if the partner finishes sooner. It ends
		// only past step 7, and lasts longer while the partner is still caching.
		if (!PartnerCaching && (ShaderCachingStep == 0 || ShaderCachingStep > CoopWaitSteps))
		{
			ShaderCachingStep = 0;
			ShaderCachingActive = 0;
			return;
		}
		ShaderCachingActive = 1;
		if (ShaderCachingStep == 0) Viewport->Message(Localize(TEXT("PAUSEMENU"), TEXT("GameOverWaitingTeammate"), TEXT("Localization\\InGameMenus")), 0);
		if (ShaderCachingStep == CoopWaitSteps) Viewport->Message(TEXT(""), 0);
		// Steps 0 to 6 draw the bar from 0 / 6 to 6 / 6; step 7 draws none and clears the message.
		if (ShaderCachingStep < CoopWaitSteps) DrawShaderCachingBar(static_cast<FLOAT>(ShaderCachingStep) / 6.0f);
		++ShaderCachingStep;
		return;
	}

	ShaderCachingActive = 1;
	if (ShaderCachingStep == 0)
	{
		Viewport->Message(Localize(TEXT("SAVELOAD"), TEXT("CachingShaders"), TEXT("Localization\\System")), 0);
		ShaderCachingStep = 1;
		ShaderCachingIndex = 0;
		return;
	}
	// A few frames show the message before the work stalls them.
	if (ShaderCachingStep <= (NetworkCoop ? 1 : 5))
	{
		// After a request the first call sets step 1, the next five raise it to 6 and the seventh
		// draws; in a network co-op session the third call already draws.
		++ShaderCachingStep;
		return;
	}

	RenderInterface.PushState();
	RenderInterface.SetViewport(0, 0, ScreenWidth, ScreenHeight);
	const FLOAT Identity[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
	Direct3DDevice->SetVertexShaderConstantF(8, &Identity[0][0], 4);
	FLOAT PixelConstants[19][4];
	for (auto& Row : PixelConstants)
	{
		Row[0] = 0.123f;
		Row[1] = 0.321f;
		Row[2] = 0.345f;
		Row[3] = 0.145f;
	}
	Direct3DDevice->SetPixelShaderConstantF(1, &PixelConstants[0][0], 19);
	UTexture* DefaultTexture = RenderInterface.GetEngineTexture(1);
	FD3DTexture* Default = DefaultTexture ? RenderInterface.GetMaterialTexture(DefaultTexture) : nullptr;
	IDirect3DBaseTexture9* Plain = Default ? Default->GetBaseTexture() : nullptr;
	// The engine has no default cube map: sampler 3 stays empty.
	for (INT s = 0; s <= 12; ++s) StateCache.BindTexture(s, s == 3 ? nullptr : Plain);

	// The index may be past a list that an import has shortened since.
	const INT Remaining = ShaderCachingIndex < Total ? Total - ShaderCachingIndex : 0;
	// A network co-op session draws a fifth of the list per call, rounded up: 12 masks give (12 +
	// 4) / 5 = 3, so four calls. Otherwise the whole rest goes in one call.
	const INT Batch = NetworkCoop ? (Remaining < (Total + 4) / 5 ? Remaining : (Total + 4) / 5) : Remaining;
	for (INT i = 0; i < Batch; ++i)
	{
		// The call at i = 0 does more than show the bar: it also sets the state the masks are
		// drawn with. Outside co-op, 25 masks present at 0, 10 and 20.
		if (i == 0 || (!Coop && i % 10 == 0)) ShowShaderCachingProgress(Viewport, Total);
		DrawCachedMask(static_cast<DWORD>(Info->ShaderSwitchMasks(ShaderCachingIndex)));
		++ShaderCachingIndex;
	}

	for (INT s = 0; s <= 12; ++s) StateCache.BindTexture(s, nullptr);
	// Undoes the drawing state that ShowShaderCachingProgress leaves behind, including the HDR
	// scene as target.
	StateCache.CacheRenderState(CRS_ZEnable, 1);
	StateCache.CacheRenderState(CRS_StencilEnable, 1);
	StateCache.CacheCullMode(1, RenderInterface.MirrorFlag);
	if (UseHDR && HDRScene.Surface)
	{
		Direct3DDevice->SetRenderTarget(0, BackBufferSurface);
		Direct3DDevice->SetDepthStencilSurface(CurrentDepthSurface);
	}
	else
		StateCache.CacheRenderState(CRS_ColorWriteEnable, 15);
	RenderInterface.PopState();

	if (ShaderCachingIndex < Total)
	{
		GPresentSkipCount = 0;
		return;
	}
	if (NetworkCoop && GCoopPreCaching) GCoopPreCaching->SetLocalCaching(0, 1);
	Viewport->Message(TEXT(""), 0);
	ShaderCachingRequested = 0;
	ShaderCachingStep = 0;
	// Finished caching is no longer caching: time demos measure the frames from here on.
	ShaderCachingActive = 0;
}
