// The device's render interface on the recording device: the state stack and
// its surface references, targets and viewports, clears, the stencil table,
// the transforms' constant registers, streams and draws.
#include "D3DDeviceFixture.h"

#include "d3d/D3DPassRules.h"

#include "engine/Render/AuxRenderTarget.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/TexTransforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace d3d9;
using d3dtest::DeviceTest;
using d3dtest::References;

namespace
{

	// Row-vector matrices multiplied and transposed here, apart from the engine's own.
	using FRows = std::array<std::array<float, 4>, 4>;
	FRows Rows(const FMatrix& M)
	{
		FRows R{};
		for (int i = 0; i < 4; ++i)
			for (int j = 0; j < 4; ++j) R[i][j] = M.M[i][j];
		return R;
	}
	// For row vectors the left matrix applies first: Multiply(World, View) moves a point into the
	// world and then into view space.
	FRows Multiply(const FRows& A, const FRows& B)
	{
		FRows R{};
		for (int i = 0; i < 4; ++i)
			for (int j = 0; j < 4; ++j)
				for (int k = 0; k < 4; ++k) R[i][j] += A[i][k] * B[k][j];
		return R;
	}
	// The shader constants hold a matrix by columns. After transposing, the translation from row 3
	// sits in the last component of the first three registers.
	FRows Transposed(const FRows& A)
	{
		FRows R{};
		for (int i = 0; i < 4; ++i)
			for (int j = 0; j < 4; ++j) R[i][j] = A[j][i];
		return R;
	}
	// A uniform scale followed by a translation: Scaled(2, 4, 6, 8) takes p to 2p + (4, 6, 8). Its
	// inverse is easy to write down by hand, which the register tests use.
	FMatrix Scaled(float S, float X, float Y, float Z)
	{
		FMatrix M = FMatrix::Identity;
		M.M[0][0] = M.M[1][1] = M.M[2][2] = S;
		M.M[3][0] = X;
		M.M[3][1] = Y;
		M.M[3][2] = Z;
		return M;
	}
	void ExpectRegisters(const DeviceState& S, int First, const FRows& Expected, const char* What)
	{
		// Row r is compared with register First + r. The tolerance allows for rounding differences
		// between the engine's products and the ones made here.
		for (int r = 0; r < 4; ++r)
			for (int c = 0; c < 4; ++c)
				EXPECT_NEAR(S.VertexConstants[First + r][c], Expected[r][c], 1e-4f) << What << " c" << First + r << "[" << c << "]";
	}

	// Draws a run of the dynamic stream and counts how often it was asked.
	struct FCountingCallback : FMaterialPassCallback
	{
		INT Draws = 0;
		// Passes the same 9 that the fog overlay test gives to VertexA when it looks up the
		// expected program.
		explicit FCountingCallback(INT Cull) : FMaterialPassCallback(9) { CullMode = Cull; }
		void Draw(FRenderInterface* RI) override
		{
			++Draws;
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
		}
	};

	// A vertex stream of Bytes bytes in Stride-byte vertices.
	struct FBytesStream : FDeviceVertexStream
	{
		INT Stride, Bytes;
		// Every stream takes a fresh cache id, so two streams of equal size are still told apart.
		FBytesStream(INT InStride, INT InBytes) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), Stride(InStride), Bytes(InBytes) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return Stride; }
		INT GetSize() override { return Bytes; }
		// Count is in vertices, so the fill covers Count * Stride bytes.
		void CopyData(void* Dest, INT, INT Count) override { std::memset(Dest, 0x5A, static_cast<size_t>(Count) * Stride); }
		// Offers no pointer to its data, which leaves CopyData as the way to get the bytes.
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	// Each test opens a device of its own size and wraps its drawing in Begin and End, which lock
	// the device and then unlock and present it.
	class RenderInterfaceTest : public DeviceTest
	{
	protected:
		FD3DRenderInterface* Begin()
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			// The device hands out its own embedded interface, which is also what makes the cast
			// below correct.
			EXPECT_EQ(RI, &Device->RenderInterface);
			// The canvas programs draw the test's 24-byte vertices.
			Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_Canvas, VTYPE_Canvas), Device->Programs.Declaration(VTYPE_Canvas));
			return static_cast<FD3DRenderInterface*>(RI);
		}
		void End(FD3DRenderInterface* RI)
		{
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
		}
	};
}

TEST_F(RenderInterfaceTest, AFrameThroughARenderTargetGivesEverySurfaceReferenceBack)
{
	ASSERT_TRUE(Open(64, 48));
	Device->EndStartupPhase();
	// Differs from the 64 x 48 window in both dimensions, so GetViewport tells which of the two
	// surfaces is current.
	FAuxRenderTarget Target(appMakeCacheId(7001, CACHE_Texture), 32, 16);
	// Counts are taken before Present, which fetches the back buffer again.
	const auto Frame = [&](INT Depth, bool Compare)
	{
		const auto Before = References(Observer());
		FD3DRenderInterface* RI = Begin();
		ASSERT_NE(RI, nullptr);
		// At depth 2 the same target is bound twice, once per pushed state, so the pops must give
		// back as many references as both levels took.
		for (INT i = 0; i < Depth; ++i)
		{
			RI->PushState();
			RI->SetRenderTarget(&Target);
		}
		INT X, Y, W, H;
		RI->GetViewport(X, Y, W, H);
		EXPECT_EQ(W, 32);
		EXPECT_EQ(H, 16);
		RI->Clear(1, FColor(10, 20, 30), 1, 1.0f, 1, 0);
		FD3DTexture* Texture = Device->Resources.GetTexture(&Target);
		ASSERT_NE(Texture, nullptr);
		EXPECT_EQ(Observer().State().RenderTargets[0], Observer().IdOf(Texture->RenderTargetSurface));
		// One pop per push must bring back the back buffer together with its full viewport.
		for (INT i = 0; i < Depth; ++i) RI->PopState();
		EXPECT_EQ(Observer().State().RenderTargets[0], Observer().IdOf(Device->BackBufferSurface));
		RI->GetViewport(X, Y, W, H);
		EXPECT_EQ(W, 64);
		EXPECT_EQ(H, 48);
		Device->Unlock(RI);
		if (Compare)
		{
			EXPECT_EQ(References(Observer()), Before) << "pushed " << Depth;
		}
		Device->Present(Viewport, 0);
	};
	// The first frame makes the target's texture and surfaces.
	Frame(1, false);
	ASSERT_TRUE(Target.TargetCreated);
	// Taken once the target exists, so the references that come with its creation do not count as
	// a leak.
	const auto Start = References(Observer());
	Frame(1, true);
	Frame(2, true);
	EXPECT_EQ(References(Observer()), Start);
}

TEST_F(RenderInterfaceTest, PopStateRestoresViewportOnlyWhenItChangedAndTheWorldLast)
{
	ASSERT_TRUE(Open(64, 48));
	Device->EndStartupPhase();
	FD3DRenderInterface* RI = Begin();
	const FMatrix View = Scaled(1.0f, 0.0f, 0.0f, 5.0f), Projection = Scaled(0.5f, 0.0f, 0.0f, 0.0f), World = Scaled(2.0f, 1.0f, 2.0f, 3.0f);
	RI->SetTransform(TT_Projection, Projection, 1.0f, 1.0f);
	RI->SetTransform(TT_View, View, 1.0f, 1.0f);
	RI->SetTransform(TT_World, World, 1.0f, 1.0f);
	RI->PushState();
	// Only the view and world change inside: the pop must bring back the world against the old view.
	RI->SetTransform(TT_View, Scaled(3.0f, 9.0f, 9.0f, 9.0f), 1.0f, 1.0f);
	RI->SetTransform(TT_World, Scaled(7.0f, 0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
	// From here on the log holds only what PopState itself sends.
	Observer().ClearCalls();
	RI->PopState();
	// If the world were restored before the view, this product could still contain the inner view
	// with its translation of 9.
	ExpectRegisters(Observer().State(), 8, Transposed(Multiply(Multiply(Rows(World), Rows(View)), Rows(Projection))), "world-view-projection");
	INT SetViewports = 0;
	// rfind with position 0 tests for a prefix, and each match adds 1. The viewport did not change
	// since the push, so no call is expected.
	for (const std::string& Call : Observer().Calls()) SetViewports += Call.rfind("SetViewport", 0) == 0;
	EXPECT_EQ(SetViewports, 0);
	RI->PushState();
	// Now the viewport differs from the pushed one, so the pop has to set it exactly once.
	RI->SetViewport(4, 4, 8, 8);
	Observer().ClearCalls();
	RI->PopState();
	SetViewports = 0;
	for (const std::string& Call : Observer().Calls()) SetViewports += Call.rfind("SetViewport", 0) == 0;
	EXPECT_EQ(SetViewports, 1);
	// Popping more than was pushed is refused, not a crash.
	RI->PopState();
	// Begin leaves one block on the stack, so it takes a second extra pop to be sure of going past
	// the bottom.
	RI->PopState();
	End(RI);
}

TEST_F(RenderInterfaceTest, FogStateStartsAtItsDefaultsAndRidesTheStack)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	UBOOL On;
	// The underscore keeps End_ from hiding the fixture's End, which is called at the end of this
	// test.
	FLOAT Start, End_;
	BYTE A, B;
	FColor C;
	RI->GetFogState(On, Start, End_, A, C, B);
	EXPECT_EQ(On, 0);
	EXPECT_EQ(Start, 0.0f);
	EXPECT_EQ(End_, 0.0f);
	EXPECT_EQ(A, 255);
	EXPECT_EQ(C, FColor(0, 0, 0, 0));
	EXPECT_EQ(B, 255);
	RI->PushState();
	// All six values differ from the defaults checked above, so a pop that restored nothing would
	// be noticed.
	RI->SetFogState(1, 10.0f, 20.0f, 100, FColor(1, 2, 3), 50);
	RI->PopState();
	RI->GetFogState(On, Start, End_, A, C, B);
	EXPECT_EQ(On, 0);
	EXPECT_EQ(A, 255);
	End(RI);
}

TEST_F(RenderInterfaceTest, WorldTransformWritesItsConstantRegisters)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(2);
	FD3DRenderInterface* RI = Begin();
	FVector Camera(10.0f, 20.0f, 30.0f);
	// The interface keeps a pointer to this local, so it is set back to null before the test
	// returns.
	RI->ViewLocation = &Camera;
	const FMatrix View = Scaled(1.0f, 1.0f, -2.0f, 4.0f), Projection = Scaled(0.25f, 0.0f, 0.0f, 0.5f), World = Scaled(2.0f, 4.0f, 6.0f, 8.0f);
	RI->SetTransform(TT_Projection, Projection, 1.0f, 1.0f);
	RI->SetTransform(TT_View, View, 1.0f, 1.0f);
	// A reference to the live state: the checks further down see each later SetTransform without
	// fetching it again.
	const DeviceState& S = Observer().State();
	// Setting the view also writes the camera's world position to c6.
	EXPECT_EQ(S.VertexConstants[6][0], 10.0f);
	EXPECT_EQ(S.VertexConstants[6][2], 30.0f);
	// The third argument ends up in the last component of c7, the fourth in FacingSign.
	RI->SetTransform(TT_World, World, 0.75f, -1.0f);
	EXPECT_EQ(RI->FacingSign, -1.0f);
	ExpectRegisters(S, 8, Transposed(Multiply(Multiply(Rows(World), Rows(View)), Rows(Projection))), "world-view-projection");
	// The camera in object space: (p - translation) / scale.
	EXPECT_NEAR(S.VertexConstants[7][0], (10.0f - 4.0f) / 2.0f, 1e-5f);
	EXPECT_NEAR(S.VertexConstants[7][1], (20.0f - 6.0f) / 2.0f, 1e-5f);
	EXPECT_NEAR(S.VertexConstants[7][2], (30.0f - 8.0f) / 2.0f, 1e-5f);
	EXPECT_EQ(S.VertexConstants[7][3], 0.75f);
	// c96-c98: the world's columns; c99-c101: the inverse's.
	const float WorldColumns[3][4] = { { 2, 0, 0, 4 }, { 0, 2, 0, 6 }, { 0, 0, 2, 8 } };
	// The inverse of 2p + t is 0.5p - t / 2, so a translation of (4, 6, 8) gives (-2, -3, -4).
	const float InverseColumns[3][4] = { { 0.5f, 0, 0, -2 }, { 0, 0.5f, 0, -3 }, { 0, 0, 0.5f, -4 } };
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 4; ++c)
		{
			EXPECT_NEAR(S.VertexConstants[96 + r][c], WorldColumns[r][c], 1e-5f) << r << c;
			EXPECT_NEAR(S.VertexConstants[99 + r][c], InverseColumns[r][c], 1e-5f) << r << c;
		}

	// An exclusive pass leaves the object-space camera alone and sets the scale inverse.
	RI->SetRenderMode(1);
	RI->SetTransform(TT_World, Scaled(4.0f, 0.0f, 0.0f, 0.0f), 0.5f, 1.0f);
	// Still the value from the previous world, although 0.5 was passed with this one.
	EXPECT_EQ(S.VertexConstants[7][3], 0.75f);
	const FRows M = Transposed(Multiply(Multiply(Rows(Scaled(4.0f, 0.0f, 0.0f, 0.0f)), Rows(View)), Rows(Projection)));
	float Largest = 0.0f;
	// The length of each axis without its translation component. Here all three are 4 * 1 * 0.25 =
	// 1, so the expected inverse is 1 as well.
	for (int r = 0; r < 3; ++r) Largest = std::max(Largest, std::sqrt(M[r][0] * M[r][0] + M[r][1] * M[r][1] + M[r][2] * M[r][2]));
	EXPECT_NEAR(RI->MaxScaleInverse, 1.0f / Largest, 1e-5f);
	RI->SetRenderMode(0);

	// The identity constant and another identity give the same registers.
	RI->SetTransform(TT_World, FMatrix::Identity, 0.25f, 1.0f);
	// Row 0 keeps c7 and rows 1 to 6 keep c96 to c101, which are the 24 floats of the second copy.
	float ByConstant[8][4];
	std::memcpy(ByConstant[0], S.VertexConstants[7], sizeof(float) * 4);
	std::memcpy(ByConstant[1], S.VertexConstants[96], sizeof(float) * 24);
	// Another world in between overwrites the registers, so equality afterwards cannot come from
	// values left over from the constant.
	RI->SetTransform(TT_World, Scaled(3.0f, 0.0f, 0.0f, 0.0f), 0.25f, 1.0f);
	const FMatrix OtherIdentity = Scaled(1.0f, 0.0f, 0.0f, 0.0f);
	RI->SetTransform(TT_World, OtherIdentity, 0.25f, 1.0f);
	// Equal values: an inverse may give a zero its sign.
	for (int c = 0; c < 4; ++c) EXPECT_EQ(ByConstant[0][c], S.VertexConstants[7][c]);
	for (int r = 0; r < 6; ++r)
		for (int c = 0; c < 4; ++c) EXPECT_EQ(ByConstant[1 + r][c], S.VertexConstants[96 + r][c]) << r << c;

	// The auxiliary transform fills c20-c23 with its transpose.
	FMatrix Aux;
	// Sixteen different elements, 0 to 15, so a matrix written without the transpose would be
	// caught.
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j) Aux.M[i][j] = static_cast<float>(i * 4 + j);
	RI->SetTransform(TT_Screen, Aux, 1.0f, 1.0f);
	ExpectRegisters(S, 20, Transposed(Rows(Aux)), "auxiliary");
	RI->ViewLocation = nullptr;
	End(RI);
}

TEST_F(RenderInterfaceTest, BonesStopBeforeTheScreenQuadRegisters)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	const float Sentinel[4] = { 7, 7, 7, 7 };
	// Written straight to the device, so a bone upload that runs one register too far would
	// overwrite the 7.
	Device->Direct3DDevice->SetVertexShaderConstantF(96, Sentinel, 1);
	std::vector<float> Bones(30 * 12, 1.0f);
	// Each bone takes 12 floats, which is three registers. Thirty bones would need 90 registers
	// from c36 on, up to c125; only the 60 registers c36 to c95 may be filled, enough for 20
	// bones.
	RI->SetBoneMatrices(Bones.data(), 30);
	const DeviceState& S = Observer().State();
	EXPECT_EQ(S.VertexConstants[36][0], 1.0f);
	EXPECT_EQ(S.VertexConstants[95][3], 1.0f);
	EXPECT_EQ(S.VertexConstants[96][0], 7.0f);
	End(RI);
}

TEST_F(RenderInterfaceTest, ClearWithoutADepthSurfaceClearsColourOnly)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	// The flags are colour 1, depth 2 and stencil 4. The request is the same both times; without a
	// depth surface 7 must shrink to 1, since Direct3D 9 fails a clear of depth or stencil that
	// has no surface.
	const struct { bool Depth; const char* Expected; } Cases[] = { { true, "Clear(0,7," }, { false, "Clear(0,1," } };
	IDirect3DSurface9* Saved = Device->CurrentDepthSurface;
	for (const auto& C : Cases)
	{
		// Only the field is swapped. No reference is released, so Saved can simply be put back
		// after the loop.
		Device->CurrentDepthSurface = C.Depth ? Saved : nullptr;
		Observer().ClearCalls();
		RI->Clear(1, FColor(1, 2, 3), 1, 1.0f, 1, 0);
		std::string Found;
		for (const std::string& Call : Observer().Calls())
			if (Call.rfind("Clear(", 0) == 0) Found = Call;
		// If no Clear was logged, Found is empty and the prefix test fails as well.
		EXPECT_EQ(Found.rfind(C.Expected, 0), 0u) << Found;
	}
	Device->CurrentDepthSurface = Saved;
	End(RI);
}

TEST_F(RenderInterfaceTest, StencilModesFollowTheirTableAndMirroredViewsKeepThem)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	FD3DStateCache& Cache = Device->StateCache;
	// The test compares Ref & Mask with the stored value & Mask. In the first row that is 4
	// GREATER (stored & 0x0C), which passes only where bits 4 and 8 are both clear, and REPLACE
	// then writes 5 & 1 = 1. With FlagB set, EQUAL asks for bit 4 set and bit 8 clear. Mode 5
	// finds bit 8 set and inverts it, which clears it.
	const struct { INT Mode, FlagB; DWORD Ref, Mask, WriteMask, Pass, Func; INT WriteValue; } Cases[] = {
		{ 0, 0, 5, 0x0C, 1, D3DSTENCILOP_REPLACE, D3DCMP_GREATER, 1 },
		{ 0, 1, 5, 0x0C, 1, D3DSTENCILOP_REPLACE, D3DCMP_EQUAL, 1 },
		{ 1, 1, 4, 5, 1, D3DSTENCILOP_KEEP, D3DCMP_EQUAL, 1 },
		{ 4, 0, 0x0C, 4, 8, D3DSTENCILOP_REPLACE, D3DCMP_NOTEQUAL, 8 },
		{ 5, 0, 8, 8, 8, D3DSTENCILOP_INVERT, D3DCMP_EQUAL, 8 },
		{ 7, 1, 6, 4, 2, D3DSTENCILOP_REPLACE, D3DCMP_EQUAL, 2 },
		{ 9, 0, 1, 4, 3, D3DSTENCILOP_REPLACE, D3DCMP_NOTEQUAL, 0 },
		{ 10, 0, 1, 4, 1, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Mode);
		// Set before the mode, whose compare function depends on it.
		RI->SetCallerFlagB(C.FlagB);
		RI->SetStencilMode(C.Mode);
		// Applied values change only on commit; until then a state is merely queued.
		Cache.CommitStates();
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilRef), C.Ref);
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilMask), C.Mask);
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilWriteMask), C.WriteMask);
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilPass), C.Pass);
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilFunc), C.Func);
		// Equal to the write mask in these rows except for mode 9, where the mask is 3 and the
		// value 0.
		EXPECT_EQ(RI->StencilWriteValue, C.WriteValue);
		EXPECT_EQ(RI->StencilMode, C.Mode);
	}
	// Above the table: stored, nothing set.
	RI->SetStencilMode(11);
	// The loop's last commit emptied the queue, so anything queued now would come from mode 11.
	EXPECT_FALSE(Cache.IsRenderStateQueued(CRS_StencilRef));
	EXPECT_EQ(RI->StencilMode, 11);
	// A mirrored view keeps mode and states.
	RI->SetCullMirror(1);
	Cache.CommitStates();
	EXPECT_EQ(Cache.AppliedRenderState(CRS_CullMode), static_cast<DWORD>(D3DCULL_CW));
	// While the view is mirrored the request is ignored altogether: the stored mode stays 11 and
	// no state is queued.
	RI->SetStencilMode(5);
	EXPECT_EQ(RI->StencilMode, 11);
	EXPECT_FALSE(Cache.IsRenderStateQueued(CRS_StencilPass));
	RI->SetCullMirror(0);
	RI->SetCallerFlagB(0);
	End(RI);
}

TEST_F(RenderInterfaceTest, DynamicStreamsAlignToTheStrideAndUnknownPrimitivesDrawNothing)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	FBytesStream A(24, 100), B(24, 100);
	EXPECT_EQ(RI->SetDynamicStream(&A, nullptr, 0), 0);
	// A ends at byte 100, and the next multiple of 24 is 120, so B starts at vertex 120 / 24 = 5.
	EXPECT_EQ(RI->SetDynamicStream(&B, nullptr, 0), 5);
	EXPECT_EQ(Device->StateCache.GetBaseVertexIndex(), 5);
	const size_t Before = Observer().Draws().size();
	Observer().ClearCalls();
	RI->DrawPrimitive(5, 0, 1);
	EXPECT_EQ(Observer().Draws().size(), Before);
	// The unknown type is turned away before anything reaches the device, so not even pending
	// states are sent.
	EXPECT_TRUE(Observer().Calls().empty());
	RI->DrawPrimitive(PT_TriangleStrip, 0, 2);
	ASSERT_EQ(Observer().Draws().size(), Before + 1);
	EXPECT_EQ(Observer().Draws().back().Type, D3DPT_TRIANGLESTRIP);
	// A stream larger than the shared buffer makes a buffer of its own size.
	FBytesStream Large(32, 65536 + 320);
	// 65536 + 320 = 65856 bytes hold 2058 vertices of 32 bytes. They start a new buffer, hence
	// index 0.
	EXPECT_EQ(RI->SetDynamicStream(&Large, nullptr, 0), 0);
	EXPECT_EQ(Device->Resources.DynamicVertices.BufferSize, 65536 + 320);
	// More streams than the device keeps are cut to four.
	FBytesStream S1(16, 64), S2(16, 64), S3(16, 64), S4(16, 64), S5(16, 64), S6(16, 64);
	FDeviceVertexStream* Six[6] = { &S1, &S2, &S3, &S4, &S5, &S6 };
	RI->SetVertexStreams(Six, 6, nullptr, 0);
	RI->DrawPrimitive(PT_TriangleList, 0, 1);
	// Stream 3 is the last one bound and stream 4 stays empty, so the fifth and sixth entries were
	// dropped.
	EXPECT_NE(Observer().State().Streams[3].Buffer, 0u);
	EXPECT_EQ(Observer().State().Streams[4].Buffer, 0u);
	End(RI);
}

TEST_F(RenderInterfaceTest, TwoSidedCallbacksDrawOncePerSide)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	FBytesStream Quad(24, 72);
	RI->SetDynamicStream(&Quad, nullptr, 0);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.0f, 1.0f);
	// Cull 0 draws both sides at ValueA 0.5 but only once at -1. One-sided callbacks draw once,
	// with sign -1 for cull 2 and 1 for cull 1. A two-sided draw ends on sign 1.
	const struct { INT Cull; FLOAT ValueA; INT Draws; FLOAT LastSign; } Cases[] = {
		{ 0, 0.5f, 2, 1.0f }, { 0, -1.0f, 1, 1.0f }, { 2, 0.5f, 1, -1.0f }, { 1, 0.25f, 1, 1.0f },
	};
	for (const auto& C : Cases)
	{
		FCountingCallback Callback(C.Cull);
		RI->DrawCallbackFacing(&Callback, C.ValueA, 2.0f);
		EXPECT_EQ(Callback.Draws, C.Draws) << C.Cull << " " << C.ValueA;
		// Looks at the last draw only, so for the two-sided case it is the sign of the second
		// side.
		EXPECT_EQ(Observer().Draws().back().State.VertexConstants[5][0], C.LastSign) << C.Cull;
	}
	End(RI);
}

TEST(PassRules, FogConstantsAndNoise)
{
	FD3DRenderState S;
	// A fog range of zero length would mean dividing by zero; the plane becomes a constant 1 for
	// every point instead.
	S.FogStart = S.FogEnd = 100.0f;
	FLOAT Plane[4];
	d3dpass::FogPlane(S, Plane);
	EXPECT_EQ(Plane[0], 0.0f);
	EXPECT_EQ(Plane[1], 0.0f);
	EXPECT_EQ(Plane[2], 0.0f);
	EXPECT_EQ(Plane[3], 1.0f);
	// A camera 10 units along depth with fog from 10 to 30: the plane meets 0 at the start and 1 at the end.
	S.FogStart = 10.0f;
	S.FogEnd = 30.0f;
	S.WorldToCamera = FMatrix::Identity;
	// The local matrix adds 5 to the depth, so local z 5 lies at depth 10 and local z 25 at depth
	// 30. With (depth - 10) / 20 they give 0 and 1.
	S.LocalToWorld = Scaled(1.0f, 0.0f, 0.0f, 5.0f);
	d3dpass::FogPlane(S, Plane);
	EXPECT_NEAR(Plane[2] * 5.0f + Plane[3], (10.0f - 10.0f) / 20.0f, 1e-6f);
	EXPECT_NEAR(Plane[2] * 25.0f + Plane[3], 1.0f, 1e-6f);
	// Fog is still switched off in S, so the alpha is 0 whatever the amount. Once on, 51 / 255 =
	// 0.2.
	EXPECT_EQ(d3dpass::FogAlpha(S), 0.0f);
	S.FogEnabled = 1;
	S.FogAmount = 51;
	EXPECT_NEAR(d3dpass::FogAlpha(S), 0.2f, 1e-6f);
	// The noise must repeat for the same generation and stay at or above 0 and below 1; the check
	// after the loop makes sure that it does vary.
	for (INT G : { 0, 1, 12345 })
	{
		const FLOAT R = d3dpass::FogNoise(G);
		EXPECT_EQ(R, d3dpass::FogNoise(G));
		EXPECT_GE(R, 0.0f);
		EXPECT_LT(R, 1.0f);
	}
	EXPECT_NE(d3dpass::FogNoise(1), d3dpass::FogNoise(2));
}

TEST_F(RenderInterfaceTest, FillDepthDrawsTheQuadAtItsDepthAndRestoresTheStates)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	// The frame's one push leaves room for three blocks (1 + 0 + 2).
	EXPECT_EQ(RI->StateStack.Num(), 1);
	EXPECT_EQ(RI->StateStack.Max(), 3);
	FD3DStateCache& Cache = Device->StateCache;
	// KeepStencil decides whether the stencil test stays on during the fill. After the call it
	// must be on in both cases.
	for (const UBOOL KeepStencil : { 0, 1 })
	{
		SCOPED_TRACE(KeepStencil);
		const size_t Before = Observer().Draws().size();
		RI->FillDepth(0.25f, KeepStencil);
		ASSERT_EQ(Observer().Draws().size(), Before + 1);
		const DrawRecord& Draw = Observer().Draws().back();
		EXPECT_TRUE(Draw.Indexed);
		EXPECT_EQ(Draw.PrimitiveCount, 2u);
		// The requested depth travels in the third component of c95.
		EXPECT_EQ(Draw.State.VertexConstants[95][2], 0.25f);
		EXPECT_EQ(Draw.State.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
		// ALWAYS lets the quad overwrite nearer depths too, and with no colour writes the picture
		// is kept.
		EXPECT_EQ(Draw.State.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
		EXPECT_EQ(Draw.State.RenderStates[D3DRS_STENCILENABLE], KeepStencil ? 1u : 0u);
		// The restored states wait in the cache, so they are committed before they are read back.
		Cache.CommitStates();
		EXPECT_EQ(Cache.AppliedRenderState(CRS_ColorWriteEnable), 0x0Fu);
		EXPECT_EQ(Cache.AppliedRenderState(CRS_ZFunc), static_cast<DWORD>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(Cache.AppliedRenderState(CRS_CullMode), static_cast<DWORD>(D3DCULL_CW));
		EXPECT_EQ(Cache.AppliedRenderState(CRS_StencilEnable), 1u);
	}
	End(RI);
}

namespace
{
	// A lockable 16 x 16 colour target made current for picking, and its pixels.
	struct FPickTarget
	{
		// Borrowed from the test without a reference of its own; Surface is owned and released by
		// the destructor.
		IDirect3DDevice9* D;
		IDirect3DSurface9* Surface = nullptr;
		explicit FPickTarget(IDirect3DDevice9* InD) : D(InD)
		{
			// The 1 asks for a lockable target, which Pixel and Paint need to reach its memory.
			D->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &Surface, nullptr);
			D->SetRenderTarget(0, Surface);
		}
		~FPickTarget() { if (Surface) Surface->Release(); }
		DWORD Pixel(INT X, INT Y) const
		{
			D3DLOCKED_RECT L{};
			Surface->LockRect(&L, nullptr, D3DLOCK_READONLY);
			// Rows are Pitch bytes apart, which may be more than 16 * 4, so the offset must use
			// the pitch the lock returns.
			const DWORD P = *reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(L.pBits) + Y * L.Pitch + X * 4);
			Surface->UnlockRect();
			return P;
		}
		// Stands in for drawing: it changes a pixel while a scope is open.
		void Paint(INT X, INT Y, DWORD Value) const
		{
			D3DLOCKED_RECT L{};
			Surface->LockRect(&L, nullptr, 0);
			*reinterpret_cast<DWORD*>(static_cast<BYTE*>(L.pBits) + Y * L.Pitch + X * 4) = Value;
			Surface->UnlockRect();
		}
	};
}

TEST_F(RenderInterfaceTest, HitScopesRecordTheColourDrawnInTheirRectangleAndRestoreIt)
{
	ASSERT_TRUE(Open(32, 32));
	BYTE Output[64] = {};
	// Lock gets a pointer to this. It gives the room in Output, and after Unlock it holds the
	// number of bytes written.
	INT Capacity = sizeof(Output);
	FRenderInterface* Locked = Device->Lock(Viewport, Output, &Capacity);
	ASSERT_NE(Locked, nullptr);
	FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Locked);
	// Made after Lock, so that this target and not the back buffer is current when the scopes mark
	// and read pixels.
	FPickTarget Target(Device->Direct3DDevice);
	ASSERT_NE(Target.Surface, nullptr);
	Target.Paint(3, 3, 0xFF112233u);
	// Twelve rows asked: a scope keeps eight.
	RI->HitX = 2;
	RI->HitY = 2;
	RI->HitWidth = 4;
	RI->HitHeight = 12;
	// The last four bytes leave room for the colour, which is stored as blue, green, red and alpha
	// at bytes 8 to 11.
	const BYTE Record[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0 };

	// Nothing drawn, not forced: nothing recorded, and the marked pixels come back.
	ASSERT_EQ(RI->PushHit(Record, 12), 0);
	EXPECT_EQ(Target.Pixel(3, 3) & 0xFFFFu, static_cast<DWORD>(HIT_Marker));
	EXPECT_EQ(Target.Pixel(3, 11), 0u) << "row 9 of the rectangle is not marked";
	// With the second argument 0, a scope in which nothing was drawn leaves no record.
	RI->PopHit(12, 0, 0);
	EXPECT_EQ(RI->HitBytesWritten, 0);
	EXPECT_EQ(Target.Pixel(3, 3), 0xFF112233u);
	EXPECT_EQ(RI->HitStack.Num(), 0);

	// Forced: black, opaque, at byte 8 of the record.
	RI->PushHit(Record, 12);
	RI->PopHit(12, 1, 0);
	ASSERT_EQ(RI->HitBytesWritten, 12);
	EXPECT_EQ(Output[0], 1);
	EXPECT_EQ(FColor(Output[10], Output[9], Output[8], Output[11]), FColor(0, 0, 0, 255));

	// Drawn inside an inner scope: the inner record gets the colour, and both pops bring back the first pixels.
	RI->PushHit(Record, 12);
	// The inner scope saves pixels that already carry the outer one's marks, so the two must be
	// undone from the inside out to get the first pixels back.
	RI->PushHit(Record, 12);
	// 0x0A, 0x14 and 0x1E are 10, 20 and 30, the colour expected in the record, which starts at
	// byte 12 behind the forced one.
	Target.Paint(4, 5, 0xFF0A141Eu);
	RI->PopHit(12, 0, 0);
	ASSERT_EQ(RI->HitBytesWritten, 24);
	EXPECT_EQ(FColor(Output[12 + 10], Output[12 + 9], Output[12 + 8], Output[12 + 11]), FColor(10, 20, 30, 255));
	RI->PopHit(12, 0, 0);
	EXPECT_EQ(Target.Pixel(3, 3), 0xFF112233u);
	EXPECT_EQ(Target.Pixel(4, 5), 0u);

	// Records beyond the caller's room: nothing written, the scope still unwinds.
	Capacity = 8;
	RI->PushHit(Record, 12);
	RI->PopHit(12, 1, 0);
	// A record of 12 bytes does not fit into 8. The count, 24 after the inner pop above, is back
	// at 0.
	EXPECT_EQ(RI->HitBytesWritten, 0);
	EXPECT_EQ(RI->HitStack.Num(), 0);
	// A pop larger than the open scopes is cut to them.
	RI->PushHit(Record, 12);
	RI->PopHit(100, 0, 1);
	EXPECT_EQ(RI->HitStack.Num(), 0);

	// Takes the pick target off the device before Unlock and before the target's destructor
	// releases its surface.
	Device->Direct3DDevice->SetRenderTarget(0, Device->BackBufferSurface);
	Device->Unlock(RI);
	EXPECT_EQ(Capacity, 0);
}

TEST_F(RenderInterfaceTest, TheFogOverlayDrawsOnlyWhileFogIsOnWithItsPlaneNoiseAndColour)
{
	ASSERT_TRUE(Open(128, 64));
	FD3DRenderInterface* RI = Begin();
	FBytesStream Quad(24, 72);
	RI->SetDynamicStream(&Quad, nullptr, 0);
	FCountingCallback Callback(1);
	d3dpass::DrawFogOverlayPass(RI, &Callback);
	// Fog is off at the start of a frame, so the pass must not even call the callback.
	EXPECT_EQ(Callback.Draws, 0);

	RI->SetFogState(1, 10.0f, 30.0f, 51, FColor(255, 0, 102), 204);
	RI->CurrentState.LocalToWorld = Scaled(1.0f, 0.0f, 0.0f, 5.0f);
	d3dpass::DrawFogOverlayPass(RI, &Callback);
	ASSERT_EQ(Callback.Draws, 1);
	const DeviceState& S = Observer().Draws().back().State;
	// Its own programs, row 39 and pixel entry 26.
	EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_FogOverlay, 9)));
	EXPECT_NE(S.VertexShader, 0u);
	EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_FogOverlay)));
	EXPECT_NE(S.PixelShader, 0u);
	FLOAT Plane[4];
	d3dpass::FogPlane(RI->CurrentState, Plane);
	// Compared with the shared rule itself; the PassRules test checks that rule against worked
	// numbers.
	for (int i = 0; i < 4; ++i) EXPECT_EQ(S.VertexConstants[20][i], Plane[i]);
	// The 128 x 64 window gives 2 and 1, the same proportion of width to height.
	EXPECT_EQ(S.VertexConstants[21][0], 2.0f);
	EXPECT_EQ(S.VertexConstants[21][1], 1.0f);
	// Derived from the resources' generation, so the expected value can be computed here and
	// matched exactly.
	const FLOAT Noise = d3dpass::FogNoise(Device->Resources.GetGeneration());
	EXPECT_EQ(S.VertexConstants[21][2], Noise);
	EXPECT_EQ(S.VertexConstants[21][3], Noise);
	// Colour and amounts are bytes over 255: 255 gives 1, 102 gives 0.4, 51 gives 0.2 and 204
	// gives 0.8.
	EXPECT_NEAR(S.PixelConstants[0][0], 1.0f, 1e-6f);
	EXPECT_NEAR(S.PixelConstants[0][2], 0.4f, 1e-6f);
	EXPECT_NEAR(S.PixelConstants[0][3], 0.2f, 1e-6f);
	EXPECT_NEAR(S.PixelConstants[1][3], 0.8f, 1e-6f);
	EXPECT_EQ(S.StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], D3DTTFF_PROJECTED);
	EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
	Device->StateCache.CommitStates();
	EXPECT_EQ(Device->StateCache.AppliedStageState(0, CTS_TextureTransformFlags), D3DTTFF_DISABLE);
	End(RI);
}

TEST_F(RenderInterfaceTest, TheSecondColourTargetFollowsTheHDRColourSurface)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	IDirect3DDevice9* D = Device->Direct3DDevice;
	IDirect3DSurface9 *First = nullptr, *Second = nullptr;
	ASSERT_TRUE(Succeeded(D->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &First, nullptr)));
	ASSERT_TRUE(Succeeded(D->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &Second, nullptr)));
	// The device releases its targets with its resources.
	std::swap(Device->HDRColor.Surface, First);
	std::swap(Device->HDRColor2.Surface, Second);
	RI->SecondTargetEnabled = 1;
	// The second target is bound only when the switch is on and the first target is the HDR colour
	// surface; the next two bindings each break one of these conditions.
	RI->BindSurfaces(Device->HDRColor.Surface, Device->CurrentDepthSurface);
	EXPECT_EQ(Observer().State().RenderTargets[1], Observer().IdOf(Device->HDRColor2.Surface));
	RI->BindSurfaces(Device->BackBufferSurface, Device->CurrentDepthSurface);
	EXPECT_EQ(Observer().State().RenderTargets[1], 0u);
	RI->SecondTargetEnabled = 0;
	RI->BindSurfaces(Device->HDRColor.Surface, Device->CurrentDepthSurface);
	EXPECT_EQ(Observer().State().RenderTargets[1], 0u);
	RI->BindSurfaces(Device->BackBufferSurface, Device->CurrentDepthSurface);
	if (First) First->Release();
	if (Second) Second->Release();
	End(RI);
}

TEST_F(RenderInterfaceTest, SceneTextureAndShadowBufferFollowLevelAndSwitches)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	// The scene texture is expected at levels 3 and 4 with HDR on, in the fourth row with MRT
	// blending in place of FP16 blending. The shadow buffer does not need HDR: the second row has
	// it with HDR off, and the first lacks it with FP16 filtering off.
	const struct { INT Level; BYTE HDR; BYTE FP16Blend, FP16Filter, MRT, Separate; UBOOL Scene, Shadow; } Cases[] = {
		{ 4, 1, 1, 0, 0, 1, 1, 0 },
		{ 4, 0, 1, 1, 0, 1, 0, 1 },
		{ 2, 1, 1, 1, 0, 1, 0, 1 },
		{ 3, 1, 0, 1, 1, 1, 1, 1 },
		{ 1, 1, 1, 1, 1, 1, 0, 0 },
		{ 2, 1, 0, 1, 1, 0, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "level " << C.Level << " hdr " << int(C.HDR));
		Device->ShaderLevel = C.Level;
		Device->UseHDR = C.HDR;
		Device->SupportsFP16Blending = C.FP16Blend;
		Device->SupportsFP16Filtering = C.FP16Filter;
		// Held at 0 so that the shadow column rests on the FP16 filtering flag.
		Device->SupportsInt16Filtering = 0;
		Device->SupportsMRTBlending = C.MRT;
		Device->SupportsSeparateAlphaBlend = C.Separate;
		Device->UseHQSoftShadows = 1;
		EXPECT_EQ(RI->CanUseSceneTexture(), C.Scene);
		EXPECT_EQ(RI->CanUseShadowBuffer(), C.Shadow);
	}
	End(RI);
}

TEST_F(RenderInterfaceTest, ATextureTransformIsLoadedAtTheViewportsTimeAndTheRowsAtRestComeBackOnce)
{
	ASSERT_TRUE(Open(64, 32));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	// Each slot has two registers starting at c12, so slot 1 is c14 and c15 and slot 3 ends at
	// c19.
	const float Rest[2][4] = { { 1.f / 2048.f, 0.f, 0.f, 0.f }, { 0.f, 1.f / 2048.f, 0.f, 0.f } };
	auto Rows = [&](int First) {
		std::array<float, 8> R{};
		for (int r = 0; r < 2; ++r)
			for (int c = 0; c < 4; ++c) R[r * 4 + c] = O.State().VertexConstants[First + r][c];
		return R;
	};
	for (int Slot = 0; Slot < 4; ++Slot)
		for (int r = 0; r < 2; ++r)
			for (int c = 0; c < 4; ++c) EXPECT_EQ(O.State().VertexConstants[12 + 2 * Slot + r][c], Rest[r][c]) << "slot " << Slot;

	// A null transform is reported as not loaded.
	EXPECT_FALSE(d3dpass::LoadTextureTransform(RI, nullptr, 0));
	UTexTransformBasic* Scroll = static_cast<UTexTransformBasic*>(UObject::ConstructObject(UTexTransformBasic::StaticClass(), GTransientPackage));
	Scroll->UScale = Scroll->VScale = 1.f;
	Scroll->USpeed = 0.25f;
	// The offset is speed times time: 0.25 * 2 = 0.5 here, and 0.25 * 3 = 0.75 for the second
	// load.
	Viewport->CurrentTime = 2.0;
	O.ClearCalls();
	ASSERT_TRUE(d3dpass::LoadTextureTransform(RI, Scroll, 1));
	EXPECT_EQ(Count(O, "SetVertexShaderConstantF(14,2)"), 1);
	EXPECT_FLOAT_EQ(Rows(14)[3], 0.5f) << "a quarter repeat a second, two seconds in";
	EXPECT_FLOAT_EQ(Rows(14)[0], 1.f / 2048.f);
	EXPECT_EQ(Rows(12)[3], 0.f) << "the other slots keep their rows";

	// The same transform a moment later: its rows changed in place and are loaded again.
	Viewport->CurrentTime = 3.0;
	ASSERT_TRUE(d3dpass::LoadTextureTransform(RI, Scroll, 1));
	EXPECT_EQ(Count(O, "SetVertexShaderConstantF(14,2)"), 2);
	EXPECT_FLOAT_EQ(Rows(14)[3], 0.75f);

	// Two loads and one restore make three uploads of c14. The second restore finds the slot at
	// rest and sends nothing.
	d3dpass::RestoreTextureRows(RI, 1);
	d3dpass::RestoreTextureRows(RI, 1);
	d3dpass::RestoreTextureRows(RI, 0);
	EXPECT_EQ(Count(O, "SetVertexShaderConstantF(14,2)"), 3) << "the rows at rest come back once";
	EXPECT_EQ(Count(O, "SetVertexShaderConstantF(12,2)"), 0) << "a slot at rest is left alone";
	for (int i = 0; i < 8; ++i) EXPECT_EQ(Rows(14)[i], Rest[i / 4][i % 4]);
	Viewport->CurrentTime = 0.0;
	End(RI);
	// The test constructed this object itself and deletes it once the frame that used it has
	// ended.
	delete Scroll;
}
