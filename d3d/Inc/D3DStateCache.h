// The device's lazy state cache: passes write wanted render, sampler and
// texture-stage states into entries that queue themselves on last-in-first-out
// lists, and the commit before each draw sends only what differs from what the
// device last received. Streams, indices, vertex shader and declaration are
// held back the same way; textures and pixel shaders are compared and sent at once.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

enum
{
	STATECACHE_RenderStates = 28,
	STATECACHE_Samplers = 16,
	STATECACHE_Stages = 4,
	STATECACHE_PerUnit = 8,
	STATECACHE_Streams = 4,
};

// Positions in the cached render-state list.
enum ECachedRenderState
{
	CRS_FillMode, CRS_CullMode, CRS_ColorWriteEnable, CRS_ZEnable, CRS_ZWriteEnable, CRS_ZFunc,
	CRS_BlendOp, CRS_SrcBlend, CRS_DestBlend, CRS_AlphaTestEnable, CRS_AlphaBlendEnable, CRS_AlphaFunc,
	CRS_AlphaRef, CRS_SlopeScaleDepthBias, CRS_DepthBias, CRS_SeparateAlphaBlendEnable, CRS_SrcBlendAlpha,
	CRS_DestBlendAlpha, CRS_TextureFactor, CRS_PointSize, CRS_StencilEnable, CRS_StencilFail, CRS_StencilZFail,
	CRS_StencilPass, CRS_StencilFunc, CRS_StencilRef, CRS_StencilMask, CRS_StencilWriteMask,
};

// Positions in a sampler's cached list.
enum ECachedSamplerState
{
	CSS_AddressU, CSS_AddressV, CSS_AddressW, CSS_BorderColor, CSS_MagFilter, CSS_MinFilter, CSS_MipFilter, CSS_MipLodBias,
};

// Positions in a stage's cached list.
enum ECachedStageState
{
	CTS_BumpEnvMat00, CTS_BumpEnvMat01, CTS_BumpEnvMat10, CTS_BumpEnvMat11, CTS_BumpEnvLScale, CTS_BumpEnvLOffset,
	CTS_TextureTransformFlags,
};

struct FStateCacheEntry
{
	DWORD Value = 0;
	// Null while not queued; the last queued entry points at the end marker.
	FStateCacheEntry* Next = nullptr;
};

// Which device state each cache position stands for, with its default.
struct FStateInfo
{
	d3d9::D3DRENDERSTATETYPE RenderStates[STATECACHE_RenderStates];
	DWORD RenderDefaults[STATECACHE_RenderStates];
	d3d9::D3DSAMPLERSTATETYPE SamplerStates[STATECACHE_PerUnit];
	d3d9::D3DTEXTURESTAGESTATETYPE StageStates[STATECACHE_PerUnit];
	DWORD StageDefaults[STATECACHE_PerUnit];
	// Defaults of sampler s's first six states.
	DWORD SamplerDefault(INT Sampler, INT Index) const;
};
extern const FStateInfo GStateInfo;

struct FStreamBinding
{
	d3d9::IDirect3DVertexBuffer9* Buffer = nullptr;
	DWORD Stride = 0;
};

// The cull index passes ask for (0 none, 1 clockwise, 2 counter-clockwise) as
// a device value; mirrored views swap the two windings.
DWORD appCullModeFor(INT CullIndex, UBOOL Mirrored);
// A float render state's value: its bit pattern.
DWORD appD3DFloatBits(FLOAT F);

class FD3DShaderFamily;

class FD3DStateCache
{
public:
	FD3DStateCache();

	// The device the cache sends to (none between devices).
	void SetDevice(d3d9::IDirect3DDevice9* InDevice) { Device = InDevice; }
	d3d9::IDirect3DDevice9* GetDevice() const { return Device; }
	// How many samplers the device initialises and resets: 4, or 16 from the
	// given shader level on.
	void SetSamplerCounts(INT InitSamplers, INT ResetSamplers) { InitSamplerCount = InitSamplers; ResetSamplerCount = ResetSamplers; }

	// Queued writes; nothing reaches the device before CommitStates.
	void CacheRenderState(INT Index, DWORD Value);
	void CacheRenderStateFloat(INT Index, FLOAT Value);
	void CacheSamplerState(INT Sampler, INT Index, DWORD Value);
	void CacheStageState(INT Stage, INT Index, DWORD Value);
	void CacheCullMode(INT CullIndex, UBOOL Mirrored);
	void SetStreams(const FStreamBinding* Streams, INT Count, d3d9::IDirect3DIndexBuffer9* Indices, INT BaseVertex);
	void SetVertexShader(d3d9::IDirect3DVertexShader9* Shader, d3d9::IDirect3DVertexDeclaration9* Declaration);

	// Compared writes that go to the device at once.
	void BindTexture(INT Sampler, d3d9::IDirect3DBaseTexture9* Texture);
	// True when the shader changed (and was sent); any family is cleared.
	UBOOL BindPixelShader(d3d9::IDirect3DPixelShader9* Shader);
	// A table-B entry: with a family, nothing reaches the device until the
	// draw picks the family's program for the switches then set.
	void BindPixelShaderFamily(d3d9::IDirect3DPixelShader9* Shader, FD3DShaderFamily* Family);
	// The pixel switches: kept for the family on shader levels 2 and 3, sent
	// as boolean constants on levels 1 and 4; false (nothing changed) when
	// they would run past the sixteenth.
	UBOOL SetPixelShaderBools(INT Start, const INT* Values, INT Count);
	void SetShaderLevel(INT Level) { ShaderLevel = Level; }
	// After the commit of each draw: the family's program for the current switches.
	void ApplyShaderSwitches();
	FD3DShaderFamily* GetActiveShaderFamily() const { return ActiveShaderFamily; }

	void CommitStates();
	// Queues the defaults of the states that differ from them (the stencil
	// states from STENCILPASS on keep their values).
	void ResetStatesToDefaults();
	// The full write after a device is created: every render state, stage and
	// sampler state to a known value, then the cached ones to their defaults,
	// and nothing bound.
	void InitDeviceState();
	// Unbinds shaders, declaration, streams, indices and every texture; the
	// device's references to them go.
	void UnbindAll();

	// What the device last received (tests and the passes' restores).
	DWORD AppliedRenderState(INT Index) const { return AppliedRenderStates[Index]; }
	DWORD AppliedSamplerState(INT Sampler, INT Index) const { return AppliedSamplerStates[Sampler][Index]; }
	DWORD AppliedStageState(INT Stage, INT Index) const { return AppliedStageStates[Stage][Index]; }
	UBOOL IsRenderStateQueued(INT Index) const { return RenderStateCache[Index].Next != nullptr; }
	DWORD QueuedRenderState(INT Index) const { return RenderStateCache[Index].Value; }
	d3d9::IDirect3DBaseTexture9* BoundTexture(INT Sampler) const { return BoundTextures[Sampler]; }
	d3d9::IDirect3DPixelShader9* GetPixelShader() const { return CurrentPixelShader; }
	INT GetBaseVertexIndex() const { return BaseVertexIndex; }

private:
	d3d9::IDirect3DDevice9* Device = nullptr;
	INT InitSamplerCount = 4, ResetSamplerCount = 4;

	FStateCacheEntry RenderStateCache[STATECACHE_RenderStates];
	FStateCacheEntry SamplerStateCache[STATECACHE_Samplers * STATECACHE_PerUnit];
	FStateCacheEntry StageStateCache[STATECACHE_Stages * STATECACHE_PerUnit];
	FStateCacheEntry* PendingRenderStates;
	FStateCacheEntry* PendingSamplerStates;
	FStateCacheEntry* PendingStageStates;
	DWORD AppliedRenderStates[STATECACHE_RenderStates] = {};
	DWORD AppliedSamplerStates[STATECACHE_Samplers][STATECACHE_PerUnit] = {};
	DWORD AppliedStageStates[STATECACHE_Stages][STATECACHE_PerUnit] = {};

	FStreamBinding PendingStreams[STATECACHE_Streams], AppliedStreams[STATECACHE_Streams];
	INT PendingStreamCount = 0, AppliedStreamCount = 0;
	d3d9::IDirect3DIndexBuffer9* PendingIndices = nullptr;
	d3d9::IDirect3DIndexBuffer9* AppliedIndices = nullptr;
	INT BaseVertexIndex = 0, AppliedBaseVertexIndex = 0;
	d3d9::IDirect3DVertexShader9* PendingVertexShader = nullptr;
	d3d9::IDirect3DVertexShader9* AppliedVertexShader = nullptr;
	d3d9::IDirect3DVertexDeclaration9* PendingDeclaration = nullptr;
	d3d9::IDirect3DVertexDeclaration9* AppliedDeclaration = nullptr;
	d3d9::IDirect3DBaseTexture9* BoundTextures[STATECACHE_Samplers] = {};
	d3d9::IDirect3DPixelShader9* CurrentPixelShader = nullptr;
	INT ShaderLevel = 1;
	INT PixelShaderBools[16] = {};
	FD3DShaderFamily* ActiveShaderFamily = nullptr;
	UBOOL PixelShaderBoolsDirty = 0;

	static void Queue(FStateCacheEntry& Entry, FStateCacheEntry*& Head, DWORD Value);
	DWORD EffectiveValue(const FStateCacheEntry& Entry, DWORD Applied) const;
	void SendCachedDefaults();
};
