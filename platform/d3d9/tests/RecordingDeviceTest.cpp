// The recording device: call log and ids, draw snapshots and their bytes,
// reference counts and reset, device loss, injected failures, lock forms.
#include "DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace d3d9::test
{
	namespace
	{
		// Joins the device set-up with GoogleTest's fixture. Each test calls Start itself, since
		// some need special options, and TearDown closes the device even when an ASSERT has ended
		// the test early.
		class Recording : public testing::Test, public DeviceFixture
		{
		protected:
			void Start(Direct3DOptions Options = {})
			{
				ASSERT_TRUE(Open(Backend::Recording, 64, 32, Options)) << Skipped;
				// The observer is tied to this device, so it can be made only once Open has
				// succeeded.
				Observe = std::make_unique<DeviceObserver>(Device);
			}
			void TearDown() override { Close(); }
			std::unique_ptr<DeviceObserver> Observe;

			// Parameters for a Reset or a second device, the size being the part that varies.
			// Fields not set here stay zero.
			D3DPRESENT_PARAMETERS Parameters(uint32_t Width, uint32_t Height)
			{
				D3DPRESENT_PARAMETERS P{};
				P.BackBufferWidth = Width;
				P.BackBufferHeight = Height;
				P.BackBufferFormat = D3DFMT_A8R8G8B8;
				P.Windowed = 1;
				P.EnableAutoDepthStencil = 1;
				P.AutoDepthStencilFormat = D3DFMT_D24S8;
				return P;
			}
		};
	}

	TEST_F(Recording, DiscardLockKeepsAnEarlierDrawsBytes)
	{
		Start();
		IDirect3DVertexBuffer9* Buffer = nullptr;
		ASSERT_EQ(Device->CreateVertexBuffer(3 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &Buffer, nullptr), D3D_OK);
		// An ASSERT inside the lambda leaves only the lambda, not the test.
		auto Fill = [&](uint32_t Flags, D3DCOLOR Color) {
			void* Data = nullptr;
			ASSERT_EQ(Buffer->Lock(0, 0, &Data, Flags), D3D_OK);
			Vertex* V = static_cast<Vertex*>(Data);
			for (int I = 0; I < 3; ++I)
				V[I] = { float(I), 0, 0, Color, 0, 0, 0 };
			Buffer->Unlock();
		};
		UseProgram(RoleVertexColour);
		Device->SetStreamSource(0, Buffer, 0, sizeof(Vertex));
		Device->BeginScene();
		Fill(D3DLOCK_DISCARD, 0xFF111111);
		ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
		// DISCARD gives the buffer new storage. The first draw keeps the old storage, so its bytes
		// stay 0xFF111111.
		Fill(D3DLOCK_DISCARD, 0xFF222222);
		ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
		// Without DISCARD the caller promises to leave drawn bytes alone, and
		// the storage is the same: the second draw sees this write.
		Fill(D3DLOCK_NOOVERWRITE, 0xFF333333);
		Device->EndScene();
		const auto& Draws = Observe->Draws();
		ASSERT_EQ(Draws.size(), 2u);
		auto ColourOf = [](const DrawRecord& D) {
			Vertex V;
			// A draw record refers to the buffer's storage as it was bound and does not copy it at
			// the draw. That is why the second draw shows a write made after it.
			std::memcpy(&V, D.StreamBytes[0]->data(), sizeof(V));
			return V.Color;
		};
		EXPECT_EQ(ColourOf(Draws[0]), 0xFF111111u);
		EXPECT_EQ(ColourOf(Draws[1]), 0xFF333333u);
		Device->SetStreamSource(0, nullptr, 0, 0);
		Buffer->Release();
	}

	// A device made without history starts keeping draws when asked and stops again; each kept draw
	// names the elements it read through and its vertex program's text.
	TEST_F(Recording, DrawSnapshotsCanBeSwitchedOnForAWhile)
	{
		Direct3DOptions Options;
		Options.RecordCalls = false;
		Options.RecordDraws = false;
		Start(Options);
		const Vertex Corner{ 0, 0, 0, 0, 0, 0, 0 };
		Device->BeginScene();
		UseProgram(RoleVertexColour);
		DrawTriangles({ Corner, Corner, Corner });
		EXPECT_TRUE(Observe->Draws().empty());
		// The first flag is for the call log, the second for draws. The log stays off, so Calls is
		// still empty at the end.
		Observe->SetRecording(false, true);
		// Another program than in the unrecorded draw, so the kept record shows which of the draws
		// it came from.
		UseProgram(RoleTextured);
		DrawTriangles({ Corner, Corner, Corner });
		Observe->SetRecording(false, false);
		DrawTriangles({ Corner, Corner, Corner });
		Device->EndScene();
		EXPECT_TRUE(Observe->Calls().empty());
		const auto& Draws = Observe->Draws();
		// Three draws were made, and only the one between the two switches is kept.
		ASSERT_EQ(Draws.size(), 1u);
		// The three real elements; the end marker of the declaration is not counted.
		ASSERT_EQ(Draws[0].Elements.size(), 3u);
		EXPECT_EQ(Draws[0].Elements[0].Usage, D3DDECLUSAGE_POSITION);
		EXPECT_EQ(Draws[0].Elements[2].Offset, 16u);
		EXPECT_EQ(Draws[0].State.VertexShader, Observe->IdOf(VertexShaders[RoleTextured]));
		EXPECT_FALSE(Observe->VertexProgramSource(Draws[0].State.VertexShader).empty());
		EXPECT_NE(Observe->VertexProgramSource(Draws[0].State.VertexShader), Observe->VertexProgramSource(Observe->IdOf(VertexShaders[RoleVertexColour])));
		// Another kind of object, or none, has no program text.
		EXPECT_TRUE(Observe->VertexProgramSource(Observe->IdOf(PixelShaders[RoleTextured])).empty());
		EXPECT_TRUE(Observe->VertexProgramSource(0).empty());
	}

	TEST_F(Recording, CallLogNamesObjectsByStableIds)
	{
		Start();
		IDirect3DTexture9* Texture = nullptr;
		ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Texture, nullptr), D3D_OK);
		uint32_t Id = Observe->IdOf(Texture);
		// Zero stands for no object, so a live one must have another id.
		ASSERT_NE(Id, 0u);
		// Drops the entries for the set-up and the texture's creation, so the log can be compared
		// as a whole.
		Observe->ClearCalls();
		Device->SetTexture(3, Texture);
		Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
		Device->SetTexture(3, nullptr);
		// States and values are logged as numbers: D3DRS_CULLMODE is 22 and D3DCULL_CW is 2. A
		// texture is logged by its id and an unbound slot as null.
		std::vector<std::string> Expected = { "SetTexture(3,#" + std::to_string(Id) + ")", "SetRenderState(22,2)", "SetTexture(3,null)" };
		EXPECT_EQ(Observe->Calls(), Expected);
		EXPECT_EQ(Observe->State().RenderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_CW));
		Texture->Release();
	}

	TEST_F(Recording, ReferenceCountsAcrossAReset)
	{
		Start();
		// The state block of the render interface holds what these getters
		// hand out, one reference each.
		IDirect3DSurface9* Target = nullptr;
		IDirect3DSurface9* Depth = nullptr;
		ASSERT_EQ(Device->GetRenderTarget(0, &Target), D3D_OK);
		ASSERT_EQ(Device->GetDepthStencilSurface(&Depth), D3D_OK);
		// One reference from the getter and one from this AddRef. The device's own hold on its
		// back buffer does not show in the count.
		EXPECT_EQ(Target->AddRef(), 2u);
		EXPECT_EQ(Target->Release(), 1u);

		IDirect3DTexture9* Managed = nullptr;
		IDirect3DTexture9* Dynamic = nullptr;
		ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Managed, nullptr), D3D_OK);
		ASSERT_EQ(Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &Dynamic, nullptr), D3D_OK);
		Device->SetTexture(0, Managed);
		D3DPRESENT_PARAMETERS P = Parameters(32, 16);
		// Anything of the default pool still held stops a reset.
		EXPECT_EQ(Device->Reset(&P), D3DERR_INVALIDCALL);
		// A count of zero does not end the back buffer, which the device still uses.
		EXPECT_EQ(Target->Release(), 0u);
		EXPECT_EQ(Depth->Release(), 0u);
		// Target and depth are released by now, so the default-pool texture alone stops this
		// reset.
		EXPECT_EQ(Device->Reset(&P), D3DERR_INVALIDCALL);
		EXPECT_EQ(Dynamic->Release(), 0u);
		ASSERT_EQ(Device->Reset(&P), D3D_OK);

		// A reset unbinds: the managed texture is the caller's alone again.
		EXPECT_EQ(Observe->State().Textures[0], 0u);
		// Two is the creator's reference plus this AddRef. A texture still bound to stage 0 would
		// make it three.
		EXPECT_EQ(Managed->AddRef(), 2u);
		EXPECT_EQ(Managed->Release(), 1u);
		// The reset made a new back buffer, so the surface is fetched again to see the new size.
		ASSERT_EQ(Device->GetRenderTarget(0, &Target), D3D_OK);
		D3DSURFACE_DESC Desc;
		Target->GetDesc(&Desc);
		EXPECT_EQ(Desc.Width, 32u);
		EXPECT_EQ(Desc.Height, 16u);
		EXPECT_EQ(Target->Release(), 0u);
		// A texture's surface counts on its texture.
		IDirect3DSurface9* Level = nullptr;
		ASSERT_EQ(Managed->GetSurfaceLevel(0, &Level), D3D_OK);
		// The creator's reference, the one the level surface stands for and this one.
		EXPECT_EQ(Managed->AddRef(), 3u);
		Managed->Release();
		// Releasing the surface returns the texture's count, here the creator's one reference.
		EXPECT_EQ(Level->Release(), 1u);
		EXPECT_EQ(Managed->Release(), 0u);
		// Only the objects the fixture made remain.
		for (const LiveObject& O : Observe->LiveObjects())
			EXPECT_TRUE(O.Kind == "VertexShader" || O.Kind == "PixelShader" || O.Kind == "VertexDeclaration") << O.Kind;
	}

	TEST_F(Recording, LeakedObjectsAreListedWithTheirCounts)
	{
		Start();
		IDirect3DIndexBuffer9* Leaked = nullptr;
		ASSERT_EQ(Device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &Leaked, nullptr), D3D_OK);
		// A second reference, so the listed count must come from the object and not merely be the
		// 1 of creation.
		Leaked->AddRef();
		auto Live = Observe->LiveObjects();
		auto It = std::find_if(Live.begin(), Live.end(), [&](const LiveObject& O) { return O.Id == Observe->IdOf(Leaked); });
		// The iterator must be checked before it is read, so this is an ASSERT.
		ASSERT_NE(It, Live.end());
		EXPECT_EQ(It->Kind, "IndexBuffer");
		EXPECT_EQ(It->References, 2u);
		// One release for the creation and one for the AddRef.
		Leaked->Release();
		Leaked->Release();
	}

	TEST_F(Recording, LostDeviceIsInjectedAndRecovered)
	{
		Direct3DOptions Options;
		// Counts presents from one, so the first succeeds and the second reports the loss.
		Options.Failures.LoseAtPresent = 2;
		// The number of TestCooperativeLevel calls that still answer DEVICELOST before the device
		// may be reset.
		Options.Failures.LostTests = 2;
		Start(Options);
		EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
		EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);
		EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
		D3DPRESENT_PARAMETERS P = Parameters(64, 32);
		// A reset is refused until the device has reported DEVICENOTRESET.
		EXPECT_EQ(Device->Reset(&P), D3DERR_DEVICELOST);
		// While lost, draws are accepted and dropped.
		Device->BeginScene();
		UseProgram(RoleVertexColour);
		// DrawTriangles checks its own results, so creating, locking and drawing must all succeed
		// on a lost device.
		DrawTriangles({ { 0, 0, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0, 0, 0 } });
		Device->EndScene();
		EXPECT_TRUE(Observe->Draws().empty());
		EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
		EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
		EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
		// Asked again, the answer stays the same: a reset brings the device back, not further
		// polling.
		EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
		ASSERT_EQ(Device->Reset(&P), D3D_OK);
		EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);
		// The third present works, so the loss is injected once and not at every second present.
		EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
	}

	TEST_F(Recording, InjectedFailures)
	{
		Direct3DOptions Options;
		// Each of these counts is used up by the calls it affects: the first lock and the first
		// query creation fail, the second ones succeed.
		Options.Failures.FailLocks = 1;
		Options.Failures.FailCreateQuery = 1;
		Options.Failures.QueryNotReadyPolls = 2;
		Start(Options);
		IDirect3DVertexBuffer9* Buffer = nullptr;
		ASSERT_EQ(Device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &Buffer, nullptr), D3D_OK);
		void* Data = nullptr;
		EXPECT_EQ(Buffer->Lock(0, 0, &Data, 0), D3DERR_INVALIDCALL);
		EXPECT_EQ(Buffer->Lock(0, 0, &Data, 0), D3D_OK);
		Buffer->Unlock();
		Buffer->Release();

		IDirect3DQuery9* Query = nullptr;
		EXPECT_EQ(Device->CreateQuery(D3DQUERYTYPE_EVENT, &Query), D3DERR_NOTAVAILABLE);
		ASSERT_EQ(Device->CreateQuery(D3DQUERYTYPE_EVENT, &Query), D3D_OK);
		// A null pointer only asks whether the query type is supported. The injected failure is
		// already spent, so this is the device's own answer for occlusion queries.
		EXPECT_EQ(Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3DERR_NOTAVAILABLE);
		Query->Issue(D3DISSUE_END);
		// Two polls are answered as not ready, as set above, and the third finds the query
		// finished.
		EXPECT_EQ(Query->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
		EXPECT_EQ(Query->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
		EXPECT_EQ(Query->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_OK);
		Query->Release();

		// Failing device creation needs a Direct3D object of its own, because the fixture's device
		// already exists.
		Direct3DOptions NoDevice;
		NoDevice.Failures.FailCreateDevice = 1;
		IDirect3D9* D3D = CreateDirect3D(NoDevice);
		D3DPRESENT_PARAMETERS P = Parameters(8, 8);
		IDirect3DDevice9* Made = nullptr;
		EXPECT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &P, &Made), D3DERR_NOTAVAILABLE);
		EXPECT_EQ(Made, nullptr);
		// The second attempt, with software vertex processing as a caller's fallback might use,
		// finds the failure spent.
		ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &P, &Made), D3D_OK);
		Made->Release();
		// The device was released first, so nothing holds the Direct3D object any more.
		EXPECT_EQ(D3D->Release(), 0u);
	}

	TEST_F(Recording, BlockFormatPitchIsOneRowOfBlocks)
	{
		Start();
		struct Case
		{
			D3DFORMAT Format;
			uint32_t Pitch;
			// Distance from the start of the level to texel (4, 4). For block formats that is one
			// row of blocks plus one block; for A8R8G8B8 it is 4 rows of 64 bytes plus 4 texels of
			// 4, 272 in all.
			size_t OffsetOfBlock11;
		};
		// A 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT3 and DXT5. A width of 16 is four
		// blocks, hence pitches of 32 and 64.
		for (Case C : { Case{ D3DFMT_DXT1, 32, 32 + 8 }, Case{ D3DFMT_DXT3, 64, 64 + 16 }, Case{ D3DFMT_DXT5, 64, 64 + 16 }, Case{ D3DFMT_A8R8G8B8, 64, 4 * 64 + 16 } })
		{
			IDirect3DTexture9* Texture = nullptr;
			ASSERT_EQ(Device->CreateTexture(16, 8, 1, 0, C.Format, D3DPOOL_MANAGED, &Texture, nullptr), D3D_OK);
			D3DLOCKED_RECT Whole, Part;
			ASSERT_EQ(Texture->LockRect(0, &Whole, nullptr, D3DLOCK_READONLY), D3D_OK);
			Texture->UnlockRect(0);
			RECT Corner = { 4, 4, 8, 8 };
			ASSERT_EQ(Texture->LockRect(0, &Part, &Corner, 0), D3D_OK);
			Texture->UnlockRect(0);
			EXPECT_EQ(uint32_t(Whole.Pitch), C.Pitch) << C.Format;
			// The two locks follow each other, so the difference has a meaning only because both
			// give the same storage.
			EXPECT_EQ(size_t(static_cast<uint8_t*>(Part.pBits) - static_cast<uint8_t*>(Whole.pBits)), C.OffsetOfBlock11) << C.Format;
			RECT Unaligned = { 2, 0, 6, 4 };
			// The left edge at 2 cuts through a block. A8R8G8B8 has no blocks, so the rule is not
			// checked for it.
			if (C.Format != D3DFMT_A8R8G8B8)
			{
				EXPECT_EQ(Texture->LockRect(0, &Part, &Unaligned, 0), D3DERR_INVALIDCALL);
			}
			Texture->Release();
		}
	}

	TEST_F(Recording, DrawsOutsideTheirBuffersAreRefused)
	{
		Start();
		IDirect3DVertexBuffer9* Buffer = nullptr;
		IDirect3DIndexBuffer9* Indices = nullptr;
		ASSERT_EQ(Device->CreateVertexBuffer(4 * sizeof(Vertex), 0, 0, D3DPOOL_MANAGED, &Buffer, nullptr), D3D_OK);
		// Twelve bytes are six 16-bit indices, just enough for two listed triangles.
		ASSERT_EQ(Device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &Indices, nullptr), D3D_OK);
		UseProgram(RoleVertexColour);
		Device->SetStreamSource(0, Buffer, 0, sizeof(Vertex));
		Device->SetIndices(Indices);
		EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
		Device->BeginScene();
		// Two triangles in a strip take four vertices, the whole buffer. Starting at vertex 1, as
		// in the next draw, would need a fifth.
		EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
		EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
		// Starting at index 1, six indices would end one past the buffer.
		EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
		// The base is added to the declared vertex range: 0 to 3 becomes 1 to 4 here and -1 to 2
		// in the next call, and both leave the buffer.
		EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
		EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
		Device->EndScene();
		// Both accepted draws kept their argument order.
		ASSERT_EQ(Observe->Draws().size(), 2u);
		EXPECT_FALSE(Observe->Draws()[0].Indexed);
		EXPECT_TRUE(Observe->Draws()[1].Indexed);
		EXPECT_EQ(Observe->Draws()[1].NumVertices, 4u);
		EXPECT_EQ(Observe->Draws()[1].PrimitiveCount, 2u);
		// Streams and indices are unbound first, so the releases below drop the last references.
		Device->SetStreamSource(0, nullptr, 0, 0);
		Device->SetIndices(nullptr);
		Buffer->Release();
		Indices->Release();
	}

	TEST_F(Recording, CopiesBetweenSurfacesAreByteExact)
	{
		Start();
		IDirect3DSurface9* Staging = nullptr;
		IDirect3DSurface9* Target = nullptr;
		IDirect3DSurface9* Back = nullptr;
		ASSERT_EQ(Device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &Staging, nullptr), D3D_OK);
		ASSERT_EQ(Device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &Target, nullptr), D3D_OK);
		D3DLOCKED_RECT Locked;
		ASSERT_EQ(Staging->LockRect(&Locked, nullptr, 0), D3D_OK);
		// Each texel holds its own number, 0 to 15, so a misplaced one can be recognised. Rows are
		// stepped by the pitch the lock returned.
		for (uint32_t I = 0; I < 16; ++I)
			std::memcpy(static_cast<uint8_t*>(Locked.pBits) + (I / 4) * Locked.Pitch + (I % 4) * 4, &I, 4);
		Staging->UnlockRect();
		// The 4 x 4 picture lands on texels 2 to 5 of the target in both directions, which is the
		// area the stretch reads.
		const int32_t At[2] = { 2, 2 };
		ASSERT_EQ(Device->UpdateSurface(Staging, nullptr, Target, At), D3D_OK);
		// A doubling stretch into the back buffer by nearest texel.
		RECT From = { 2, 2, 6, 6 }, To = { 0, 0, 8, 8 };
		ASSERT_EQ(Device->GetRenderTarget(0, &Back), D3D_OK);
		ASSERT_EQ(Device->StretchRect(Target, &From, Back, &To, D3DTEXF_POINT), D3D_OK);
		std::vector<uint32_t> Pixels = ReadBackBuffer();
		// Each source texel becomes a 2 x 2 square, so pixels 0 and 1 both show texel 0 and pixel
		// 2 shows texel 1.
		EXPECT_EQ(Pixels[0], 0u);
		EXPECT_EQ(Pixels[1], 0u);
		EXPECT_EQ(Pixels[2], 1u);
		// The back buffer is 64 pixels wide, so this is pixel (7, 7), the corner of the square
		// made from the last texel.
		EXPECT_EQ(Pixels[64 * 7 + 7], 15u);
		// One texel beyond the 8 x 8 target in each direction.
		RECT Outside = { 0, 0, 9, 9 };
		EXPECT_EQ(Device->StretchRect(Target, &Outside, Back, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
		// The target is 8 x 8 and the staging surface 4 x 4; this copy does not scale.
		EXPECT_EQ(Device->GetRenderTargetData(Target, Staging), D3DERR_INVALIDCALL) << "sizes differ";
		Back->Release();
		Target->Release();
		Staging->Release();
	}

	TEST(Direct3DCreation, AnswersFromTheAdapterProfile)
	{
		// A wrong SDK version number gives no object at all.
		EXPECT_EQ(Direct3DCreate9(30), nullptr);
		Direct3DOptions Options;
		Options.Adapter = AdapterProfile::ShaderModel2(96);
		IDirect3D9* D3D = CreateDirect3D(Options);
		D3DCAPS9 Caps;
		ASSERT_EQ(D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &Caps), D3D_OK);
		// The low word holds major and minor version, 2.0 here. The high word marks the shader
		// stage and is masked off.
		EXPECT_EQ(Caps.PixelShaderVersion & 0xFFFF, 0x200u);
		EXPECT_EQ(Caps.PS20Caps.NumInstructionSlots, 96);
		EXPECT_EQ(D3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F), D3D_OK);
		EXPECT_EQ(D3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_DF16), D3DERR_NOTAVAILABLE);
		uint32_t Modes = D3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
		EXPECT_GT(Modes, 0u);
		D3DDISPLAYMODE Mode;
		// Modes are numbered from 0, so the count itself is the first index out of range.
		EXPECT_EQ(D3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, Modes, &Mode), D3DERR_INVALIDCALL);
		EXPECT_EQ(D3D->Release(), 0u);

		Direct3DOptions OldAdapter;
		OldAdapter.Adapter = AdapterProfile::ShaderModel1();
		IDirect3D9* Old = CreateDirect3D(OldAdapter);
		Old->GetDeviceCaps(0, D3DDEVTYPE_HAL, &Caps);
		// Version 1.1, major in the high byte and minor in the low.
		EXPECT_EQ(Caps.VertexShaderVersion & 0xFFFF, 0x101u);
		// The same float format that the other profile accepts as a render target, so the answer
		// depends on the adapter chosen.
		EXPECT_EQ(Old->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F), D3DERR_NOTAVAILABLE);
		Old->Release();
	}

	TEST(Direct3DCreation, BackendFromTheEnvironmentBeforeTheIni)
	{
		// A value set outside the test run would decide the first three answers.
		unsetenv("GH_RENDER_BACKEND");
		// An empty or unknown name falls back to the second argument.
		EXPECT_EQ(ChooseBackend("", Backend::Recording), Backend::Recording);
		EXPECT_EQ(ChooseBackend("OpenGL", Backend::Recording), Backend::OpenGL);
		EXPECT_EQ(ChooseBackend("nonsense", Backend::OpenGL), Backend::OpenGL);
		setenv("GH_RENDER_BACKEND", "recording", 1);
		// The variable overrules both the name and the fallback, which agree on OpenGL here.
		EXPECT_EQ(ChooseBackend("opengl", Backend::OpenGL), Backend::Recording);
		// The environment is shared by the whole process, so the variable must not stay set for
		// later tests.
		unsetenv("GH_RENDER_BACKEND");
	}
}
