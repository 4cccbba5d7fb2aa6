// Shared test set-up: a device of either backend with a small render target,
// the built-in programs, vertex layouts and read-back of target pixels.
#pragma once

#include "platform/d3d9/BuiltinPrograms.h"
#include "platform/d3d9/DeviceObserver.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace d3d9::test
{
	// Position (x, y, z in clip space), colour, texture coordinate.
	struct Vertex
	{
		// The member order must match the element offsets in Open: position at 0, colour at 12,
		// texture coordinate at 16, 28 bytes in all.
		float X, Y, Z;
		D3DCOLOR Color;
		float U, V, W;
	};

	// Open fills the pointers and Close releases them; there is no destructor to do it, so a test
	// calls Close itself.
	class DeviceFixture
	{
	public:
		IDirect3D9* Direct3D = nullptr;
		IDirect3DDevice9* Device = nullptr;
		IDirect3DVertexDeclaration9* Declaration = nullptr;
		// Indexed by the ProgramRole value. Open loads four roles into five slots, so a slot can
		// stay null.
		IDirect3DVertexShader9* VertexShaders[5] = {};
		IDirect3DPixelShader9* PixelShaders[5] = {};
		std::string Skipped;

		// False (with Skipped set) when the backend cannot run here. Window: the
		// SDL window the device presents to, or none.
		bool Open(Backend Which, uint32_t Width, uint32_t Height, Direct3DOptions Options = {}, void* Window = nullptr)
		{
			if (Which == Backend::OpenGL && !OpenGLAvailable(&Skipped))
			{
				Skipped = "OpenGL 3.3 through EGL is not available: " + Skipped;
				return false;
			}
			// Options is the caller's copy, so its own choice of backend is overridden here
			// without touching the original.
			Options.Use = Which;
			Direct3D = CreateDirect3D(Options);
			D3DPRESENT_PARAMETERS P{};
			P.BackBufferWidth = Width;
			P.BackBufferHeight = Height;
			P.BackBufferFormat = D3DFMT_A8R8G8B8;
			P.BackBufferCount = 1;
			P.SwapEffect = D3DSWAPEFFECT_DISCARD;
			P.Windowed = 1;
			P.EnableAutoDepthStencil = 1;
			P.AutoDepthStencilFormat = D3DFMT_D24S8;
			P.hDeviceWindow = Window;
			P.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
			if (Failed(Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &P, &Device)))
			{
				Skipped = "device creation failed";
				return false;
			}
			const D3DVERTEXELEMENT9 Elements[] = {
				{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
				{ 0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
				{ 0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0 },
				D3DDECL_END(),
			};
			// EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
			// compile in a function returning bool.
			EXPECT_EQ(Device->CreateVertexDeclaration(Elements, &Declaration), D3D_OK);
			for (ProgramRole Role : { RoleFlatColour, RoleTextured, RoleVertexColour, RoleCubeLookup })
			{
				EXPECT_EQ(Device->CreateVertexShader(BuiltinVertexProgram(Role).data(), &VertexShaders[Role]), D3D_OK);
				EXPECT_EQ(Device->CreatePixelShader(BuiltinPixelProgram(Role).data(), &PixelShaders[Role]), D3D_OK);
			}
			const float Identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
			// The last argument counts registers of four floats, so the matrix takes vertex
			// constants 8 to 11.
			Device->SetVertexShaderConstantF(8, Identity, 4);
			const float White[4] = { 1, 1, 1, 1 };
			Device->SetPixelShaderConstantF(0, White, 1);
			// With culling and depth testing off, neither winding nor depth can drop a test's
			// triangles.
			Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
			Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
			return true;
		}

		// Releases what the device made before the device, and the device before Direct3D. Each
		// pointer is nulled, so a second Close does nothing, and a Close after a failed Open
		// handles whatever was made.
		void Close()
		{
			for (auto*& S : VertexShaders)
				if (S)
					S->Release(), S = nullptr;
			for (auto*& S : PixelShaders)
				if (S)
					S->Release(), S = nullptr;
			if (Declaration)
				Declaration->Release(), Declaration = nullptr;
			if (Device)
				Device->Release(), Device = nullptr;
			if (Direct3D)
				Direct3D->Release(), Direct3D = nullptr;
		}

		void UseProgram(ProgramRole Role)
		{
			Device->SetVertexDeclaration(Declaration);
			Device->SetVertexShader(VertexShaders[Role]);
			Device->SetPixelShader(PixelShaders[Role]);
		}

		// Replaces the white that Open put into pixel constant 0; it stays until the next call.
		void SetColour(float R, float G, float B, float A)
		{
			const float C[4] = { R, G, B, A };
			Device->SetPixelShaderConstantF(0, C, 1);
		}

		// Draws a triangle list from a fresh vertex buffer.
		void DrawTriangles(const std::vector<Vertex>& Vertices)
		{
			IDirect3DVertexBuffer9* Buffer = nullptr;
			// A failing ASSERT leaves only this helper. The calling test runs on with the failure
			// noted.
			ASSERT_EQ(Device->CreateVertexBuffer(uint32_t(Vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &Buffer, nullptr), D3D_OK);
			void* Data = nullptr;
			ASSERT_EQ(Buffer->Lock(0, 0, &Data, 0), D3D_OK);
			std::memcpy(Data, Vertices.data(), Vertices.size() * sizeof(Vertex));
			Buffer->Unlock();
			Device->SetStreamSource(0, Buffer, 0, sizeof(Vertex));
			// Three vertices make a triangle; one or two left over at the end are not drawn.
			EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, uint32_t(Vertices.size() / 3)), D3D_OK);
			// The stream is unbound first, so the device no longer refers to the buffer when the
			// local reference goes.
			Device->SetStreamSource(0, nullptr, 0, 0);
			Buffer->Release();
		}

		// A screen-filling quad drawn beyond the edges so that no pixel
		// centre lies on one; texture coordinates follow the position
		// linearly, with the given offset.
		void DrawFullQuad(D3DCOLOR Color, float OffsetU, float OffsetV, float W = 0.0f)
		{
			// Maps clip space to texture space with V growing downwards: without offsets (-1, 1)
			// gives (0, 0) and (1, -1) gives (1, 1). The corners at 3 and -3 therefore carry
			// coordinates from -1 to 2.
			auto At = [&](float X, float Y) {
				return Vertex{ X, Y, 0.5f, Color, (X + 1) / 2 + OffsetU, (1 - Y) / 2 + OffsetV, W };
			};
			DrawTriangles({ At(-3, 3), At(3, 3), At(-3, -3), At(3, 3), At(3, -3), At(-3, -3) });
		}

		// The bytes of a render target, through a system-memory copy.
		std::vector<uint8_t> ReadTarget(IDirect3DSurface9* Target)
		{
			D3DSURFACE_DESC Desc;
			Target->GetDesc(&Desc);
			IDirect3DSurface9* Copy = nullptr;
			EXPECT_EQ(Device->CreateOffscreenPlainSurface(Desc.Width, Desc.Height, Desc.Format, D3DPOOL_SYSTEMMEM, &Copy, nullptr), D3D_OK);
			EXPECT_EQ(Device->GetRenderTargetData(Target, Copy), D3D_OK);
			D3DLOCKED_RECT Locked;
			EXPECT_EQ(Copy->LockRect(&Locked, nullptr, D3DLOCK_READONLY), D3D_OK);
			// Rows are copied with their full pitch, so any padding at the end of a row is part of
			// the result.
			std::vector<uint8_t> Bytes(size_t(Locked.Pitch) * Desc.Height);
			std::memcpy(Bytes.data(), Locked.pBits, Bytes.size());
			Copy->UnlockRect();
			Copy->Release();
			return Bytes;
		}

		// Gives one 32-bit value per four bytes. A pixel is found at Y times the pitch in pixels
		// plus X, which is Y * Width + X when rows have no padding.
		std::vector<uint32_t> ReadBackBuffer()
		{
			IDirect3DSurface9* Target = nullptr;
			Device->GetRenderTarget(0, &Target);
			std::vector<uint8_t> Bytes = ReadTarget(Target);
			// GetRenderTarget handed out a reference; kept, it would stop a later Reset of the
			// device.
			Target->Release();
			std::vector<uint32_t> Pixels(Bytes.size() / 4);
			std::memcpy(Pixels.data(), Bytes.data(), Bytes.size());
			return Pixels;
		}
	};

	// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the labels
	// are single plain words.
	inline const char* BackendLabel(const testing::TestParamInfo<Backend>& Info)
	{
		return Info.param == Backend::OpenGL ? "OpenGL" : "Recording";
	}
}
