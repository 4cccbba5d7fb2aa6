/*
 * Keeps shadow copies of Direct3D 9 device state, so that setting a value the device already has
 * costs no device call. Render, sampler and stage states are queued on three linked lists, while
 * streams, indices, the vertex shader and its declaration wait as pending values; CommitStates
 * sends whatever differs from the applied copies. Textures and plain pixel shaders go to the
 * device at once, but a shader family waits for ApplyShaderSwitches. A draw therefore needs both
 * calls after its last state change. InitDeviceState writes past the cache and then sends the
 * defaults, which sets device and applied copies to the same values.
 */
#include "d3d/D3DStateCache.h"

#include "d3d/D3DShaderFamily.h"

#include <cstring>

using namespace d3d9;

namespace
{
	DWORD FloatBits(FLOAT F) { return appD3DFloatBits(F); }

	// The shared end marker: an empty list points at it, so a queued entry
	// always has a non-null Next.
	FStateCacheEntry StateListEnd;

	// Every render state the device knows, in enumeration order, with the
	// value the full write after device creation gives it.
	struct FRenderStateValue
	{
		// A plain DWORD, since the list also holds bare state numbers; InitDeviceState casts it to
		// the Direct3D type.
		DWORD State;
		DWORD Value;
	};

	const FRenderStateValue* FullRenderStateList(INT& Count)
	{
		// Filled on the first call, as the float entries go through FloatBits; static storage
		// keeps the returned pointer valid afterwards.
		static const FRenderStateValue List[] = {
			{ D3DRS_ZENABLE, 1 }, { D3DRS_FILLMODE, D3DFILL_SOLID }, { D3DRS_SHADEMODE, D3DSHADE_GOURAUD },
			{ D3DRS_ZWRITEENABLE, 1 }, { D3DRS_ALPHATESTENABLE, 0 }, { D3DRS_LASTPIXEL, 1 },
			{ D3DRS_SRCBLEND, D3DBLEND_ONE }, { D3DRS_DESTBLEND, D3DBLEND_ZERO }, { D3DRS_CULLMODE, D3DCULL_CCW },
			{ D3DRS_ZFUNC, D3DCMP_LESSEQUAL }, { D3DRS_ALPHAREF, 0 }, { D3DRS_ALPHAFUNC, D3DCMP_ALWAYS },
			{ D3DRS_DITHERENABLE, 0 }, { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_FOGENABLE, 0 },
			{ D3DRS_SPECULARENABLE, 1 }, { D3DRS_FOGCOLOR, 0 }, { D3DRS_FOGTABLEMODE, D3DFOG_NONE },
			{ D3DRS_FOGSTART, FloatBits(0.0f) }, { D3DRS_FOGEND, FloatBits(1.0f) }, { D3DRS_FOGDENSITY, FloatBits(1.0f) },
			{ D3DRS_RANGEFOGENABLE, 0 }, { D3DRS_STENCILENABLE, 0 }, { D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP },
			{ D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP }, { D3DRS_STENCILPASS, D3DSTENCILOP_KEEP },
			{ D3DRS_STENCILFUNC, D3DCMP_ALWAYS }, { D3DRS_STENCILREF, 0 }, { D3DRS_STENCILMASK, 0xFFFFFFFFu },
			{ D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu }, { D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu },
			{ 128, 0 }, { 129, 0 }, { 130, 0 }, { 131, 0 }, { 132, 0 }, { 133, 0 }, { 134, 0 }, { 135, 0 },
			{ D3DRS_CLIPPING, 1 }, { D3DRS_LIGHTING, 1 }, { D3DRS_AMBIENT, 0 }, { D3DRS_FOGVERTEXMODE, D3DFOG_NONE },
			{ D3DRS_COLORVERTEX, 1 }, { D3DRS_LOCALVIEWER, 1 }, { D3DRS_NORMALIZENORMALS, 0 },
			{ D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL }, { D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2 },
			{ D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2 }, { D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1 },
			{ D3DRS_VERTEXBLEND, D3DVBF_DISABLE }, { D3DRS_CLIPPLANEENABLE, 0 }, { D3DRS_POINTSIZE, FloatBits(1.0f) },
			{ D3DRS_POINTSIZE_MIN, FloatBits(1.0f) }, { D3DRS_POINTSPRITEENABLE, 0 }, { D3DRS_POINTSCALEENABLE, 0 },
			{ D3DRS_POINTSCALE_A, FloatBits(1.0f) }, { D3DRS_POINTSCALE_B, FloatBits(0.0f) }, { D3DRS_POINTSCALE_C, FloatBits(0.0f) },
			{ D3DRS_MULTISAMPLEANTIALIAS, 1 }, { D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu },
			{ D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE }, { D3DRS_DEBUGMONITORTOKEN, 1 },
			{ D3DRS_POINTSIZE_MAX, FloatBits(64.0f) }, { D3DRS_INDEXEDVERTEXBLENDENABLE, 0 },
			{ D3DRS_COLORWRITEENABLE, 15 }, { D3DRS_TWEENFACTOR, FloatBits(0.0f) }, { D3DRS_BLENDOP, D3DBLENDOP_ADD },
			{ D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC }, { D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR },
			{ D3DRS_SCISSORTESTENABLE, 0 }, { D3DRS_SLOPESCALEDEPTHBIAS, 0 }, { D3DRS_ANTIALIASEDLINEENABLE, 0 },
			{ D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.0f) }, { D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.0f) },
			{ D3DRS_ADAPTIVETESS_X, FloatBits(0.0f) }, { D3DRS_ADAPTIVETESS_Y, FloatBits(0.0f) },
			{ D3DRS_ADAPTIVETESS_Z, FloatBits(1.0f) }, { D3DRS_ADAPTIVETESS_W, FloatBits(0.0f) },
			{ D3DRS_ENABLEADAPTIVETESSELLATION, 0 }, { D3DRS_TWOSIDEDSTENCILMODE, 0 },
			{ D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP }, { D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP },
			{ D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP }, { D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS },
			{ D3DRS_COLORWRITEENABLE1, 15 }, { D3DRS_COLORWRITEENABLE2, 15 }, { D3DRS_COLORWRITEENABLE3, 15 },
			{ D3DRS_BLENDFACTOR, 0xFFFFFFFFu }, { D3DRS_SRGBWRITEENABLE, 0 }, { D3DRS_DEPTHBIAS, 0 },
			{ 198, 0 }, { 199, 0 }, { 200, 0 }, { 201, 0 }, { 202, 0 }, { 203, 0 }, { 204, 0 }, { 205, 0 },
			{ D3DRS_SEPARATEALPHABLENDENABLE, 0 }, { D3DRS_SRCBLENDALPHA, D3DBLEND_ONE },
			{ D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO }, { D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD },
		};
		// Taken from the array itself, so a new row reaches the loop in InitDeviceState without a
		// second edit.
		Count = static_cast<INT>(sizeof(List) / sizeof(List[0]));
		return List;
	}
}

// Parallel tables: one cache index picks the Direct3D state in one table and its default in the
// next, so their order must match each other and the index constants. Some defaults differ from
// the full list above: cull mode is CW here and CCW there, stencil enable is 1 here and 0 there.
// The stage defaults open with the float bits of 1, 0, 0, 1, an identity bump matrix.
const FStateInfo GStateInfo = {
	{ D3DRS_FILLMODE, D3DRS_CULLMODE, D3DRS_COLORWRITEENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC,
	  D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHAFUNC,
	  D3DRS_ALPHAREF, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_DEPTHBIAS, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA,
	  D3DRS_DESTBLENDALPHA, D3DRS_TEXTUREFACTOR, D3DRS_POINTSIZE, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL,
	  D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK },
	{ D3DFILL_SOLID, D3DCULL_CW, 15, 1, 1, D3DCMP_LESSEQUAL, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, 0, 0,
	  D3DCMP_ALWAYS, 0, 0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFFFFFFFu, 0x3F800000u /* 1.0 */, 1,
	  D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DCMP_ALWAYS, 1, 1, 1 },
	{ D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,
	  D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS },
	{ D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11, D3DTSS_BUMPENVLSCALE,
	  D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_TEXTURETRANSFORMFLAGS },
	{ 0x3F800000u, 0, 0, 0x3F800000u, 0x3F800000u, 0, D3DTTFF_DISABLE, 0 },
};

// Samplers 0 to 2 wrap and the rest clamp, so sampler 2 gives WRAP and sampler 3 gives CLAMP.
// Sampler defaults depend on the unit, which is why they come from a function and not from a table
// like the others.
DWORD FStateInfo::SamplerDefault(INT Sampler, INT Index) const
{
	switch (Index)
	{
	case CSS_AddressU:
	case CSS_AddressV:
	case CSS_AddressW:
		return Sampler < 3 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
	case CSS_MagFilter:
	case CSS_MinFilter:
		return D3DTEXF_LINEAR;
	default:
		return 0;
	}
}

// Direct3D takes float states as the raw bits in a DWORD. A numeric cast would turn 1.0f into 1,
// whereas the copied bits are 0x3F800000; memcpy does this without breaking the aliasing rules.
DWORD appD3DFloatBits(FLOAT F)
{
	DWORD Bits;
	std::memcpy(&Bits, &F, sizeof(Bits));
	return Bits;
}

// Mirroring reverses the winding of a triangle, so CW and CCW trade places while NONE stays. Index
// 1 gives CW, or CCW when mirrored.
DWORD appCullModeFor(INT CullIndex, UBOOL Mirrored)
{
	static const DWORD Normal[3] = { D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW };
	static const DWORD Mirror[3] = { D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW };
	// An index outside 0 to 2 falls back to entry 0, which culls nothing, and keeps the table
	// reads in bounds.
	const INT I = CullIndex < 0 || CullIndex > 2 ? 0 : CullIndex;
	return Mirrored ? Mirror[I] : Normal[I];
}

// Empty lists must point at the end marker and not at null: Queue copies the head into Next, and a
// null there would make a queued entry look unqueued.
FD3DStateCache::FD3DStateCache()
	: PendingRenderStates(&StateListEnd), PendingSamplerStates(&StateListEnd), PendingStageStates(&StateListEnd)
{
}

// Next doubles as the queued flag. Setting a state again before the commit only replaces the
// value, so the last one wins and the entry stays on its list once. Linking it a second time would
// point it back into its own list and CommitStates would lose the entries behind it or loop. New
// entries go in front, so states reach the device in reverse order of first queueing.
void FD3DStateCache::Queue(FStateCacheEntry& Entry, FStateCacheEntry*& Head, DWORD Value)
{
	Entry.Value = Value;
	if (!Entry.Next)
	{
		Entry.Next = Head;
		Head = &Entry;
	}
}

// An index out of range is dropped silently, before it can reach the array. Nothing goes to the
// device until CommitStates.
void FD3DStateCache::CacheRenderState(INT Index, DWORD Value)
{
	if (!(Index >= 0 && Index < STATECACHE_RenderStates)) return;
	Queue(RenderStateCache[Index], PendingRenderStates, Value);
}

void FD3DStateCache::CacheRenderStateFloat(INT Index, FLOAT Value)
{
	CacheRenderState(Index, FloatBits(Value));
}

void FD3DStateCache::CacheSamplerState(INT Sampler, INT Index, DWORD Value)
{
	if (!(Sampler >= 0 && Sampler < STATECACHE_Samplers && Index >= 0 && Index < STATECACHE_PerUnit)) return;
	// The units lie one after another in a flat array; CommitStates divides the entry's position
	// by the same STATECACHE_PerUnit to get unit and index back.
	Queue(SamplerStateCache[Sampler * STATECACHE_PerUnit + Index], PendingSamplerStates, Value);
}

void FD3DStateCache::CacheStageState(INT Stage, INT Index, DWORD Value)
{
	if (!(Stage >= 0 && Stage < STATECACHE_Stages && Index >= 0 && Index < STATECACHE_PerUnit)) return;
	Queue(StageStateCache[Stage * STATECACHE_PerUnit + Index], PendingStageStates, Value);
}

void FD3DStateCache::CacheCullMode(INT CullIndex, UBOOL Mirrored)
{
	CacheRenderState(CRS_CullMode, appCullModeFor(CullIndex, Mirrored));
}

// Replaces the whole pending geometry set. A count out of range rejects the call, indices and base
// vertex included, so the former set stays pending.
void FD3DStateCache::SetStreams(const FStreamBinding* Streams, INT Count, IDirect3DIndexBuffer9* Indices, INT BaseVertex)
{
	if (!(Count >= 0 && Count <= STATECACHE_Streams)) return;
	for (INT i = 0; i < Count; ++i) PendingStreams[i] = Streams[i];
	PendingStreamCount = Count;
	PendingIndices = Indices;
	BaseVertexIndex = BaseVertex;
}

// Both parts are stored together but compared separately at commit, so one shader can be paired
// with another declaration without being set again.
void FD3DStateCache::SetVertexShader(IDirect3DVertexShader9* Shader, IDirect3DVertexDeclaration9* Declaration)
{
	PendingVertexShader = Shader;
	PendingDeclaration = Declaration;
}

// Takes effect at once, unlike the queued sampler states, so its order relative to CommitStates
// doesn't matter. Textures must change through here, or the comparison with BoundTextures would
// skip a bind that is needed.
void FD3DStateCache::BindTexture(INT Sampler, IDirect3DBaseTexture9* Texture)
{
	if (!(Sampler >= 0 && Sampler < STATECACHE_Samplers)) return;
	if (BoundTextures[Sampler] == Texture) return;
	BoundTextures[Sampler] = Texture;
	Device->SetTexture(Sampler, Texture);
}

// Returns 1 when the device got a new shader and 0 when the call was redundant.
UBOOL FD3DStateCache::BindPixelShader(IDirect3DPixelShader9* Shader)
{
	// The entries a family stands for are empty: an empty shader after a family is still a change.
	if (CurrentPixelShader == Shader && !ActiveShaderFamily) return 0;
	CurrentPixelShader = Shader;
	ActiveShaderFamily = nullptr;
	Device->SetPixelShader(Shader);
	return 1;
}

// With a family, the device keeps its former pixel shader until ApplyShaderSwitches picks a
// permutation. With a null family it acts as a plain bind.
void FD3DStateCache::BindPixelShaderFamily(IDirect3DPixelShader9* Shader, FD3DShaderFamily* Family)
{
	// Families sit on empty table entries, so the shader alone cannot tell two of them apart.
	if (CurrentPixelShader == Shader && ActiveShaderFamily == Family) return;
	CurrentPixelShader = Shader;
	ActiveShaderFamily = Family;
	if (!Family) Device->SetPixelShader(Shader);
	// Forces a permutation lookup for the new family even if no switch has changed since the last
	// one.
	PixelShaderBoolsDirty = 1;
}

// On shader levels 2 and 3 the switches are kept here and select a permutation; on other levels
// they go to the device as boolean constants. Returns 0 for a bad range or a null array with a
// nonzero count.
UBOOL FD3DStateCache::SetPixelShaderBools(INT Start, const INT* Values, INT Count)
{
	// There are 16 switches: start 14 with count 2 ends at 16 and is accepted, count 3 would end
	// at 17 and is refused.
	if (Start < 0 || Count < 0 || Start + Count > 16 || (Count && !Values)) return 0;
	if (ShaderLevel == 2 || ShaderLevel == 3)
	{
		for (INT i = 0; i < Count; ++i) PixelShaderBools[Start + i] = Values[i];
		PixelShaderBoolsDirty = 1;
	}
	else
		Device->SetPixelShaderConstantB(Start, Values, Count);
	return 1;
}

// Must run after the last change of family or switches and before the draw. Without a family it
// returns with the dirty flag still set.
void FD3DStateCache::ApplyShaderSwitches()
{
	if (!ActiveShaderFamily || !PixelShaderBoolsDirty) return;
	// CurrentPixelShader keeps the table entry and not this permutation, so binding the same
	// family again still counts as redundant.
	Device->SetPixelShader(ActiveShaderFamily->GetPermutation(Device, appPackBools(PixelShaderBools, 16)));
	PixelShaderBoolsDirty = 0;
}

// Drains the three lists, then compares the pending geometry and vertex shader with what was last
// applied. A state that was changed and changed back before the commit costs nothing: with 1
// applied, queueing 0 and then 1 leaves one entry holding 1, which is skipped.
void FD3DStateCache::CommitStates()
{
	while (PendingRenderStates != &StateListEnd)
	{
		FStateCacheEntry* Entry = PendingRenderStates;
		// The entry's place in the array is its state index, so entries need no index of their
		// own.
		const INT i = static_cast<INT>(Entry - RenderStateCache);
		if (Entry->Value != AppliedRenderStates[i])
		{
			Device->SetRenderState(GStateInfo.RenderStates[i], Entry->Value);
			AppliedRenderStates[i] = Entry->Value;
		}
		// Step on before clearing Next, or the rest of the list is lost. Clearing it marks the
		// entry as free to be queued again.
		PendingRenderStates = Entry->Next;
		Entry->Next = nullptr;
	}
	while (PendingSamplerStates != &StateListEnd)
	{
		FStateCacheEntry* Entry = PendingSamplerStates;
		const INT d = static_cast<INT>(Entry - SamplerStateCache);
		// With 8 states per unit, for example, position 21 would be sampler 2, index 5.
		const INT Sampler = d / STATECACHE_PerUnit, Index = d % STATECACHE_PerUnit;
		if (Entry->Value != AppliedSamplerStates[Sampler][Index])
		{
			Device->SetSamplerState(Sampler, GStateInfo.SamplerStates[Index], Entry->Value);
			AppliedSamplerStates[Sampler][Index] = Entry->Value;
		}
		PendingSamplerStates = Entry->Next;
		Entry->Next = nullptr;
	}
	while (PendingStageStates != &StateListEnd)
	{
		FStateCacheEntry* Entry = PendingStageStates;
		const INT d = static_cast<INT>(Entry - StageStateCache);
		const INT Stage = d / STATECACHE_PerUnit, Index = d % STATECACHE_PerUnit;
		if (Entry->Value != AppliedStageStates[Stage][Index])
		{
			Device->SetTextureStageState(Stage, GStateInfo.StageStates[Index], Entry->Value);
			AppliedStageStates[Stage][Index] = Entry->Value;
		}
		PendingStageStates = Entry->Next;
		Entry->Next = nullptr;
	}
	for (INT i = 0; i < PendingStreamCount; ++i)
	{
		if (PendingStreams[i].Buffer != AppliedStreams[i].Buffer || PendingStreams[i].Stride != AppliedStreams[i].Stride)
		{
			AppliedStreams[i] = PendingStreams[i];
			Device->SetStreamSource(i, PendingStreams[i].Buffer, 0, PendingStreams[i].Stride);
		}
	}
	// Unbinds streams the last draw used and this one doesn't: going from three streams to one
	// clears streams 1 and 2.
	for (INT i = PendingStreamCount; i < AppliedStreamCount; ++i)
	{
		AppliedStreams[i] = FStreamBinding();
		Device->SetStreamSource(i, nullptr, 0, 0);
	}
	AppliedStreamCount = PendingStreamCount;
	// A null pending buffer leaves the device's index buffer in place, unlike streams, which are
	// unbound.
	if (PendingIndices && PendingIndices != AppliedIndices)
	{
		AppliedBaseVertexIndex = BaseVertexIndex;
		AppliedIndices = PendingIndices;
		Device->SetIndices(PendingIndices);
	}
	if (PendingVertexShader != AppliedVertexShader)
	{
		AppliedVertexShader = PendingVertexShader;
		Device->SetVertexShader(PendingVertexShader);
	}
	if (PendingDeclaration != AppliedDeclaration)
	{
		AppliedDeclaration = PendingDeclaration;
		Device->SetVertexDeclaration(PendingDeclaration);
	}
}

// The value the device will have after the next commit. Entry.Value counts only while queued,
// because SendCachedDefaults changes the applied copy without touching the entry.
DWORD FD3DStateCache::EffectiveValue(const FStateCacheEntry& Entry, DWORD Applied) const
{
	return Entry.Next ? Entry.Value : Applied;
}

// Queues defaults for states that would otherwise differ after the next commit; the device is not
// called here. A pending change is overridden too: with 0 applied, 1 queued and a default of 0,
// the entry is set back to 0 and the commit skips it.
void FD3DStateCache::ResetStatesToDefaults()
{
	// Stops at CRS_StencilZFail, so the states after it in GStateInfo, from stencil pass to the
	// stencil write mask, keep their values.
	for (INT i = 0; i <= CRS_StencilZFail; ++i)
		if (EffectiveValue(RenderStateCache[i], AppliedRenderStates[i]) != GStateInfo.RenderDefaults[i])
			CacheRenderState(i, GStateInfo.RenderDefaults[i]);
	// The mip filter and the LOD bias come after CSS_MinFilter and are not reset.
	for (INT s = 0; s < ResetSamplerCount; ++s)
		for (INT i = 0; i <= CSS_MinFilter; ++i)
		{
			const DWORD Default = GStateInfo.SamplerDefault(s, i);
			if (EffectiveValue(SamplerStateCache[s * STATECACHE_PerUnit + i], AppliedSamplerStates[s][i]) != Default)
				CacheSamplerState(s, i, Default);
		}
	for (INT t = 0; t < STATECACHE_Stages; ++t)
		for (INT i = 0; i <= CTS_TextureTransformFlags; ++i)
			if (EffectiveValue(StageStateCache[t * STATECACHE_PerUnit + i], AppliedStageStates[t][i]) != GStateInfo.StageDefaults[i])
				CacheStageState(t, i, GStateInfo.StageDefaults[i]);
}

// Sends without comparing, since the applied copies may not match the device at this point, and
// records each value as applied. It doesn't look at the queues, so an entry still pending would be
// sent over the default later.
void FD3DStateCache::SendCachedDefaults()
{
	for (INT i = 0; i < STATECACHE_RenderStates; ++i)
	{
		AppliedRenderStates[i] = GStateInfo.RenderDefaults[i];
		Device->SetRenderState(GStateInfo.RenderStates[i], AppliedRenderStates[i]);
	}
	for (INT s = 0; s < InitSamplerCount; ++s)
		for (INT i = 0; i <= CSS_MinFilter; ++i)
		{
			AppliedSamplerStates[s][i] = GStateInfo.SamplerDefault(s, i);
			Device->SetSamplerState(s, GStateInfo.SamplerStates[i], AppliedSamplerStates[s][i]);
		}
	for (INT t = 0; t < STATECACHE_Stages; ++t)
		for (INT i = 0; i <= CTS_TextureTransformFlags; ++i)
		{
			AppliedStageStates[t][i] = GStateInfo.StageDefaults[i];
			Device->SetTextureStageState(t, GStateInfo.StageStates[i], AppliedStageStates[t][i]);
		}
}

// The order matters. The commit empties the queues so that no old entry lands on top later, the
// full write covers states the cache doesn't track, SendCachedDefaults then overrides the tracked
// ones, and UnbindAll drops what the commit may have bound.
void FD3DStateCache::InitDeviceState()
{
	CommitStates();
	INT Count = 0;
	const FRenderStateValue* List = FullRenderStateList(Count);
	for (INT i = 0; i < Count; ++i)
		Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(List[i].State), List[i].Value);
	for (DWORD t = 0; t < STATECACHE_Stages; ++t)
	{
		// Stage 0 does the texturing; a disabled colour operation on stage 1 ends the
		// fixed-function chain there.
		Device->SetTextureStageState(t, D3DTSS_COLOROP, t == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
		Device->SetTextureStageState(t, D3DTSS_COLORARG1, D3DTA_TEXTURE);
		Device->SetTextureStageState(t, D3DTSS_COLORARG2, D3DTA_CURRENT);
		Device->SetTextureStageState(t, D3DTSS_ALPHAOP, t == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
		Device->SetTextureStageState(t, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
		Device->SetTextureStageState(t, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
		for (D3DTEXTURESTAGESTATETYPE Bump : { D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11 })
			Device->SetTextureStageState(t, Bump, 0);
		Device->SetTextureStageState(t, D3DTSS_TEXCOORDINDEX, t);
		Device->SetTextureStageState(t, D3DTSS_BUMPENVLSCALE, 0);
		Device->SetTextureStageState(t, D3DTSS_BUMPENVLOFFSET, 0);
		Device->SetTextureStageState(t, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
		Device->SetTextureStageState(t, D3DTSS_COLORARG0, 0);
		Device->SetTextureStageState(t, D3DTSS_ALPHAARG0, 0);
		Device->SetTextureStageState(t, D3DTSS_RESULTARG, D3DTA_CURRENT);
		Device->SetTextureStageState(t, D3DTSS_CONSTANT, 0);
	}
	for (INT s = 0; s < InitSamplerCount; ++s)
	{
		// Wrap is provisional for samplers from 3 on: SendCachedDefaults changes them to clamp.
		// The mip filter and LOD bias below are outside its loop and stay as written here.
		Device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
		Device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
		Device->SetSamplerState(s, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
		Device->SetSamplerState(s, D3DSAMP_BORDERCOLOR, 0);
		Device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
		Device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
		Device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
		Device->SetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, FloatBits(-0.5f));
		Device->SetSamplerState(s, D3DSAMP_MAXMIPLEVEL, 0);
		Device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, 1);
		Device->SetSamplerState(s, D3DSAMP_SRGBTEXTURE, 0);
		Device->SetSamplerState(s, D3DSAMP_ELEMENTINDEX, 0);
		Device->SetSamplerState(s, D3DSAMP_DMAPOFFSET, 0);
	}
	SendCachedDefaults();
	UnbindAll();
}

// Clears the device and both the pending and applied copies, so the next commit has no geometry to
// bring back. Direct3D holds references to bound objects, and this lets them go. Queued render,
// sampler and stage states are left alone.
void FD3DStateCache::UnbindAll()
{
	PendingStreamCount = AppliedStreamCount = 0;
	for (INT i = 0; i < STATECACHE_Streams; ++i)
	{
		PendingStreams[i] = AppliedStreams[i] = FStreamBinding();
		Device->SetStreamSource(i, nullptr, 0, 0);
	}
	PendingIndices = AppliedIndices = nullptr;
	BaseVertexIndex = AppliedBaseVertexIndex = 0;
	Device->SetIndices(nullptr);
	for (INT s = 0; s < STATECACHE_Samplers; ++s)
	{
		// Samplers beyond InitSamplerCount are touched only if a texture was bound there through
		// the cache.
		if (s < InitSamplerCount || BoundTextures[s]) Device->SetTexture(s, nullptr);
		BoundTextures[s] = nullptr;
	}
	Device->SetVertexShader(nullptr);
	Device->SetVertexDeclaration(nullptr);
	Device->SetPixelShader(nullptr);
	PendingVertexShader = AppliedVertexShader = nullptr;
	PendingDeclaration = AppliedDeclaration = nullptr;
	CurrentPixelShader = nullptr;
	ActiveShaderFamily = nullptr;
	PixelShaderBoolsDirty = 0;
}
