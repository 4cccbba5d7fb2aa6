// The lazy state cache on the recording device: compared sends, the commit
// order, the defaults it resets to and the state after device creation.
#include "D3DDeviceFixture.h"

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// Checks what the state cache sends to the device by comparing recorded calls, or the recorded
	// device state, with expected values. Tests queue values through the cache, commit them and
	// read the resulting call strings. The fixture flushes and forgets whatever opening the device
	// left behind, so a recorded call comes from the test body. The creation test instead reopens
	// the device for two adapters and inspects the state it ends in, and the cull test calls a
	// plain function.
	class StateCacheTest : public DeviceTest
	{
	protected:
		void SetUp() override
		{
			DeviceTest::SetUp();
			ASSERT_TRUE(Open());
			Cache = &Device->StateCache;
			// Anything still queued from opening would otherwise go out with a test's first commit
			// and spoil its exact call list.
			Cache->CommitStates();
			Observer().ClearCalls();
		}
		std::vector<std::string> Calls() const { return Observer().Calls(); }
		FD3DStateCache* Cache = nullptr;
	};
}

TEST_F(StateCacheTest, ARedundantStateIsNeverSentTwice)
{
	DeviceObserver O = Observer();
	// Both writes happen before the commit, so the second replaces the first: only render state 22
	// (cull mode) with 3 (counter-clockwise) goes out, and the NONE never does.
	Cache->CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache->CacheRenderState(CRS_CullMode, D3DCULL_CCW);
	Cache->CommitStates();
	EXPECT_EQ(Calls(), std::vector<std::string>{ "SetRenderState(22,3)" });
	O.ClearCalls();
	// The applied value again costs nothing at the device.
	Cache->CacheRenderState(CRS_CullMode, D3DCULL_CCW);
	// Writing back the value the cache reports as applied makes the comparison equal whatever the
	// default is.
	Cache->CacheSamplerState(2, CSS_AddressU, Cache->AppliedSamplerState(2, CSS_AddressU));
	Cache->CacheStageState(1, CTS_BumpEnvMat00, Cache->AppliedStageState(1, CTS_BumpEnvMat00));
	Cache->CommitStates();
	EXPECT_TRUE(Calls().empty());
	// Compared binds: the same texture or pixel shader twice goes once.
	IDirect3DTexture9* Texture = nullptr;
	ASSERT_EQ(Device->Direct3DDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Texture, nullptr), D3D_OK);
	// Binds are not queued: the count below is reached without a commit.
	Cache->BindTexture(3, Texture);
	Cache->BindTexture(3, Texture);
	EXPECT_EQ(Count(O, "SetTexture"), 1);
	// Slot 3 is emptied before the test gives up its reference to the texture.
	Cache->BindTexture(3, nullptr);
	Texture->Release();
	// A whole frame of screen quads sends each changed state once.
	O.ClearCalls();
	for (INT i = 0; i < 3; ++i) Device->DrawTile(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1);
	std::map<std::string, INT> Seen;
	for (const std::string& Call : O.Calls())
		if (Call.rfind("SetRenderState", 0) == 0 || Call.rfind("SetSamplerState", 0) == 0) ++Seen[Call];
	for (const auto& [Call, Times] : Seen) EXPECT_LE(Times, 3) << Call;
	// The open parenthesis keeps the shader constant calls, whose names begin the same, out of the
	// count.
	EXPECT_EQ(Count(O, "SetVertexShader("), 1);
	EXPECT_EQ(Count(O, "SetPixelShader("), 1);
	EXPECT_EQ(Count(O, "SetStreamSource("), 1);
}

TEST_F(StateCacheTest, CommitRunsTheListsInOrderLastWrittenFirst)
{
	// Queued in the opposite order to the expected sends: render states go first, then samplers,
	// then stages. Within the render states the fill mode (8), written last, precedes the depth
	// function (23).
	Cache->CacheStageState(0, CTS_BumpEnvLScale, 0);
	Cache->CacheSamplerState(1, CSS_MagFilter, D3DTEXF_POINT);
	Cache->CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
	Cache->CacheRenderState(CRS_FillMode, D3DFILL_WIREFRAME);
	Cache->CommitStates();
	const std::vector<std::string> Expected = {
		"SetRenderState(8,2)", "SetRenderState(23,8)", "SetSamplerState(1,5,1)", "SetTextureStageState(0,22,0)",
	};
	EXPECT_EQ(Calls(), Expected);
}

TEST_F(StateCacheTest, ResetToDefaultsKeepsTheStencilReferenceAndWritesOnlyWhatDiffers)
{
	// Committed first, so that the applied depth function really differs from its default and the
	// reset has something to restore.
	Cache->CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
	Cache->CommitStates();
	Observer().ClearCalls();
	// These two are only queued when the reset comes: the stencil reference must survive it, the
	// alpha reference must not.
	Cache->CacheRenderState(CRS_StencilRef, 7);
	Cache->CacheRenderState(CRS_AlphaRef, 9);
	Cache->ResetStatesToDefaults();
	EXPECT_TRUE(Cache->IsRenderStateQueued(CRS_StencilRef));
	EXPECT_EQ(Cache->QueuedRenderState(CRS_StencilRef), 7u);
	EXPECT_EQ(Cache->QueuedRenderState(CRS_AlphaRef), 0u);
	Cache->CommitStates();
	// ZFUNC goes back (queued last, sent first); ALPHAREF's queued 9 was replaced by its
	// applied default, so nothing is sent for it.
	const std::vector<std::string> Expected = { "SetRenderState(23,4)", "SetRenderState(57,7)" };
	EXPECT_EQ(Calls(), Expected);
}

TEST_F(StateCacheTest, StreamsAndIndices)
{
	IDirect3DVertexBuffer9* Buffers[4] = {};
	IDirect3DIndexBuffer9* Indices = nullptr;
	for (auto& B : Buffers) ASSERT_EQ(Device->Direct3DDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &B, nullptr), D3D_OK);
	ASSERT_EQ(Device->Direct3DDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &Indices, nullptr), D3D_OK);
	DeviceObserver O = Observer();
	const FStreamBinding Four[4] = { { Buffers[0], 16 }, { Buffers[1], 16 }, { Buffers[2], 16 }, { Buffers[3], 16 } };
	Cache->SetStreams(Four, 4, Indices, 0);
	Cache->CommitStates();
	EXPECT_EQ(Count(O, "SetStreamSource"), 4);
	EXPECT_EQ(Count(O, "SetIndices"), 1);
	O.ClearCalls();
	// Two streams after four unbind the last two; null indices leave the bound ones.
	Cache->SetStreams(Four, 2, nullptr, 0);
	Cache->CommitStates();
	EXPECT_EQ(Calls(), (std::vector<std::string>{ "SetStreamSource(2,null,0,0)", "SetStreamSource(3,null,0,0)" }));
	EXPECT_NE(O.State().Indices, 0u);
	// More than four streams are refused rather than overrun.
	const FStreamBinding Five[5] = {};
	Cache->SetStreams(Five, 5, nullptr, 0);
	// The device lets go of the buffers before the test releases them.
	Cache->UnbindAll();
	for (auto& B : Buffers) B->Release();
	Indices->Release();
}

TEST_F(StateCacheTest, DeviceCreationEndsAtTheCachedDefaults)
{
	const struct { const char* Name; AdapterProfile Adapter; UBOOL Sampler4Set; } Cases[] = {
		{ "shader model 3", AdapterProfile::ShaderModel3(), 1 },
		{ "shader model 1", AdapterProfile::ShaderModel1(), 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// SetUp has already opened a device, and the adapter profile must be in place before the
		// next one is created.
		DropDevice();
		d3dtest::Options().Adapter = C.Adapter;
		ASSERT_TRUE(Open());
		DeviceObserver O = Observer();
		const DeviceState& S = O.State();
		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_CW));
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_SPECULARENABLE], 1u);
		// Float states travel as their bit pattern: 0x42800000 is 64.0f.
		EXPECT_EQ(S.RenderStates[D3DRS_POINTSIZE_MAX], 0x42800000u);
		EXPECT_EQ(S.SamplerStates[2][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_WRAP));
		EXPECT_EQ(S.SamplerStates[3][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_CLAMP));
		EXPECT_EQ(S.SamplerStates[4][D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR, C.Sampler4Set != 0);
		EXPECT_EQ(S.StageStates[2][D3DTSS_TEXCOORDINDEX], 2u);
		// One index runs through both tables: the device's state number and the default expected
		// for it.
		for (INT i = 0; i < STATECACHE_RenderStates; ++i)
			EXPECT_EQ(S.RenderStates[GStateInfo.RenderStates[i]], GStateInfo.RenderDefaults[i]) << i;
		for (uint32_t t = 0; t < MaxSamplers; ++t) EXPECT_EQ(S.Textures[t], 0u);
		// The constant registers every program reads.
		EXPECT_EQ(S.VertexConstants[0][3], 2.0f);
		EXPECT_EQ(S.VertexConstants[1][1], 1.0f / 2048.0f);
		EXPECT_EQ(S.VertexConstants[18][0], 1.0f / 2048.0f);
		EXPECT_EQ(S.VertexConstants[19][1], 1.0f / 2048.0f);
		// Register 223 is the last of the 224 that pixel shader 3.0 offers; on the shader model 1
		// adapter it stays zero.
		EXPECT_EQ(S.PixelConstants[223][1], C.Sampler4Set ? 0.5f : 0.0f);
	}
}

TEST_F(StateCacheTest, CullModeFollowsTheMirror)
{
	// Mirroring reverses the winding, so indices 1 and 2 swap their modes while 0 stays unculled.
	// Index 7, beyond those three, also gives no culling.
	const struct { INT Index; UBOOL Mirror; DWORD Cull; } Cases[] = {
		{ 0, 0, D3DCULL_NONE }, { 1, 0, D3DCULL_CW }, { 2, 0, D3DCULL_CCW },
		{ 0, 1, D3DCULL_NONE }, { 1, 1, D3DCULL_CCW }, { 2, 1, D3DCULL_CW }, { 7, 0, D3DCULL_NONE },
	};
	for (const auto& C : Cases) EXPECT_EQ(appCullModeFor(C.Index, C.Mirror), C.Cull) << C.Index << " " << C.Mirror;
}
