// The device: shadow of every state, the objects it holds, the call log and
// draw snapshots, device loss and reset; drawing goes to a backend when one
// is attached (the recording device has none and fills clears itself).
#pragma once

#include "platform/d3d9/DeviceObserver.h"

#include "Backend.h"
#include "Objects.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace d3d9
{
	class Direct3DObject;

	// A null slot means nothing is bound there. The pointers are raw, so overwriting a slot or
	// copying the struct changes no reference count, and the code that does so has to balance the
	// counts itself.
	struct Bindings
	{
		TextureBase* Textures[MaxSamplers] = {};
		VertexBufferObject* Streams[MaxStreams] = {};
		IndexBufferObject* Indices = nullptr;
		VertexShaderObject* VertexShader = nullptr;
		PixelShaderObject* PixelShader = nullptr;
		DeclarationObject* Declaration = nullptr;
		SurfaceObject* RenderTargets[MaxRenderTargets] = {};
		SurfaceObject* DepthStencil = nullptr;
	};

	// D3D9 splits loss in two: at first a reset can't succeed yet, and later the device can be
	// reset but stays unusable until that is done. One lost flag couldn't tell these apart.
	enum class DeviceHealth
	{
		Ready,
		Lost,
		NotReset,
	};

	// The inspector and observer read and change the public internals further down directly and
	// without a lock. A change in what one of those fields means reaches them too, and use from
	// several threads needs ordering from outside.
	class Device : public Object<IDirect3DDevice9>
	{
	public:
		// Surfaces and backend are left to Start, because a constructor has no result with which
		// to report that building them failed. Call Start before drawing.
		Device(Direct3DObject* Parent, const Direct3DOptions& Options, const D3DPRESENT_PARAMETERS& Parameters);
		~Device() override;

		// Builds the back buffer, depth surface and backend; false on failure.
		bool Start(std::string* Why);
		uint32_t Release() override;

		HRESULT TestCooperativeLevel() override;
		HRESULT GetDirect3D(IDirect3D9** Out) override;
		HRESULT GetDeviceCaps(D3DCAPS9* Caps) override;
		uint32_t GetAvailableTextureMem() override;
		HRESULT Reset(D3DPRESENT_PARAMETERS* Parameters) override;
		HRESULT Present(const RECT* SourceRect, const RECT* DestRect, void* DestWindow, const void* DirtyRegion) override;
		HRESULT GetBackBuffer(uint32_t SwapChain, uint32_t Index, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** Surface) override;
		void SetGammaRamp(uint32_t SwapChain, uint32_t Flags, const D3DGAMMARAMP* Ramp) override;
		void GetGammaRamp(uint32_t SwapChain, D3DGAMMARAMP* Ramp) override;

		// In D3D9 a Levels of 0 asks for the full mip chain: 256 by 64 gives 9 levels, halving the
		// larger side from 256 down to 1.
		HRESULT CreateTexture(uint32_t Width, uint32_t Height, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** Texture, void* SharedHandle) override;
		HRESULT CreateVolumeTexture(uint32_t Width, uint32_t Height, uint32_t Depth, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** Texture, void* SharedHandle) override;
		HRESULT CreateCubeTexture(uint32_t EdgeLength, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** Texture, void* SharedHandle) override;
		HRESULT CreateVertexBuffer(uint32_t Length, uint32_t Usage, uint32_t FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** Buffer, void* SharedHandle) override;
		HRESULT CreateIndexBuffer(uint32_t Length, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** Buffer, void* SharedHandle) override;
		HRESULT CreateRenderTarget(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, uint32_t MultisampleQuality, int32_t Lockable, IDirect3DSurface9** Surface, void* SharedHandle) override;
		HRESULT CreateDepthStencilSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, uint32_t MultisampleQuality, int32_t Discard, IDirect3DSurface9** Surface, void* SharedHandle) override;
		HRESULT CreateOffscreenPlainSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** Surface, void* SharedHandle) override;

		HRESULT UpdateSurface(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const int32_t* DestPoint) override;
		HRESULT GetRenderTargetData(IDirect3DSurface9* RenderTarget, IDirect3DSurface9* Destination) override;
		HRESULT StretchRect(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const RECT* DestRect, D3DTEXTUREFILTERTYPE Filter) override;
		HRESULT ColorFill(IDirect3DSurface9* Surface, const RECT* Rect, D3DCOLOR Color) override;

		HRESULT SetRenderTarget(uint32_t Index, IDirect3DSurface9* Surface) override;
		HRESULT GetRenderTarget(uint32_t Index, IDirect3DSurface9** Surface) override;
		HRESULT SetDepthStencilSurface(IDirect3DSurface9* Surface) override;
		HRESULT GetDepthStencilSurface(IDirect3DSurface9** Surface) override;

		HRESULT BeginScene() override;
		HRESULT EndScene() override;
		HRESULT Clear(uint32_t Count, const D3DRECT* Rects, uint32_t Flags, D3DCOLOR Color, float Z, uint32_t Stencil) override;
		HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* Matrix) override;
		HRESULT SetViewport(const D3DVIEWPORT9* Viewport) override;
		HRESULT GetViewport(D3DVIEWPORT9* Viewport) override;
		HRESULT SetMaterial(const D3DMATERIAL9* Material) override;
		HRESULT SetRenderState(D3DRENDERSTATETYPE State, uint32_t Value) override;
		HRESULT GetRenderState(D3DRENDERSTATETYPE State, uint32_t* Value) override;
		HRESULT SetTexture(uint32_t Sampler, IDirect3DBaseTexture9* Texture) override;
		HRESULT GetTexture(uint32_t Sampler, IDirect3DBaseTexture9** Texture) override;
		HRESULT SetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t Value) override;
		HRESULT GetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t* Value) override;
		HRESULT SetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t Value) override;
		HRESULT GetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t* Value) override;
		HRESULT SetScissorRect(const RECT* Rect) override;

		HRESULT DrawPrimitive(D3DPRIMITIVETYPE Type, uint32_t StartVertex, uint32_t PrimitiveCount) override;
		// In D3D9 BaseVertexIndex is added to each index after it is read: index 3 with a base of
		// 100 fetches vertex 103. MinVertexIndex is given before that base is added.
		// PrimitiveCount counts primitives, so 2 triangles of a list read 6 indices.
		HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, int32_t BaseVertexIndex, uint32_t MinVertexIndex, uint32_t NumVertices, uint32_t StartIndex, uint32_t PrimitiveCount) override;

		// No count is passed: the array must end with the D3DDECL_END element, or a reader can't
		// know where to stop.
		HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* Elements, IDirect3DVertexDeclaration9** Declaration) override;
		HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* Declaration) override;
		HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** Declaration) override;
		HRESULT CreateVertexShader(const uint32_t* Function, IDirect3DVertexShader9** Shader) override;
		HRESULT SetVertexShader(IDirect3DVertexShader9* Shader) override;
		HRESULT GetVertexShader(IDirect3DVertexShader9** Shader) override;
		// The count is in registers of four floats, so a Vector4fCount of 3 needs 12 floats at
		// Data.
		HRESULT SetVertexShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Vector4fCount) override;
		HRESULT SetVertexShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t BoolCount) override;
		HRESULT SetStreamSource(uint32_t Stream, IDirect3DVertexBuffer9* Buffer, uint32_t OffsetInBytes, uint32_t Stride) override;
		HRESULT SetIndices(IDirect3DIndexBuffer9* Indices) override;
		HRESULT CreatePixelShader(const uint32_t* Function, IDirect3DPixelShader9** Shader) override;
		HRESULT SetPixelShader(IDirect3DPixelShader9* Shader) override;
		HRESULT GetPixelShader(IDirect3DPixelShader9** Shader) override;
		HRESULT SetPixelShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Vector4fCount) override;
		HRESULT SetPixelShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t BoolCount) override;
		HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** Query) override;

		// Internals shared with the objects, the backend and the observer.
		Direct3DObject* Parent;
		// Held by value, so later changes to the caller's own options have no effect here.
		// SetRecording and Failures give access to this copy while the device runs, so read it at
		// each use and don't cache it.
		Direct3DOptions Options;
		D3DPRESENT_PARAMETERS Parameters;
		DeviceState State;
		Bindings Bound;
		std::vector<std::string> CallLog;
		std::vector<DrawRecord> DrawLog;
		// Maps an id to its object without owning it. An entry must go before its object is
		// destroyed, since LiveObjects and the observer's lookups by id follow the pointer. The
		// map is ordered, so objects are listed by rising id.
		std::map<uint32_t, ObjectCore*> Live;
		uint32_t NextId = 1;
		SurfaceObject* BackBuffer = nullptr;
		SurfaceObject* AutoDepth = nullptr;
		// Members are destroyed in reverse order of declaration, so unless it is reset earlier the
		// backend goes before Live, Bound and State above it.
		std::unique_ptr<RenderBackend> Renderer;
		// The window given at creation, presented to when the parameters name none.
		void* FocusWindow = nullptr;
		// Why the OpenGL backend draws offscreen although a window was named.
		std::string WindowRefused;
		DeviceHealth Health = DeviceHealth::Ready;
		int LostTestsLeft = 0;
		uint32_t PresentCount = 0;
		bool InScene = false;

		void Register(ObjectCore& Object);
		void Forget(ObjectCore& Object);
		uint32_t IdOf(const IUnknown* Object) const;
		bool ConsumeFailure(int& Counter);
		// Brings the bytes up to date before the processor reads or writes them.
		void SyncForCpu(SurfaceObject& Surface);
		void LoseNow();

		// Appends one entry such as SetIndices(#4) or, with no values, EndScene(). The Text
		// overloads choose the form of each value, and a bool is promoted to int32_t. A uint64_t
		// or double won't compile, because its conversions to the three numeric overloads rank
		// equal.
		template <class... Args>
		void Record(const char* Name, const Args&... Values)
		{
			// Tested first, so a device that isn't recording pays nothing for formatting; the
			// caller still evaluates the arguments.
			if (!Options.RecordCalls)
				return;
			std::ostringstream Out;
			Out << Name << '(';
			// The comma fold runs left to right: the first value sees true and prints no
			// separator, then clears the flag so that later ones get a comma, as in Name(7,1).
			bool First = true;
			((Out << (First ? "" : ",") << Text(Values), First = false), ...);
			Out << ')';
			CallLog.push_back(Out.str());
		}

	private:
		std::string Text(uint32_t Value) const { return std::to_string(Value); }
		std::string Text(int32_t Value) const { return std::to_string(Value); }
		std::string Text(float Value) const;
		std::string Text(const char* Value) const { return Value; }
		// Logs the id, since an address could differ from run to run: the object with id 12 prints
		// as #12.
		std::string Text(const IUnknown* Pointer) const { return Pointer ? "#" + std::to_string(IdOf(Pointer)) : "null"; }

		void SetDefaultStates();
		bool BuildImplicitSurfaces(std::string* Why);
		void ReleaseBindings();
		void Bind(ObjectCore* Old, ObjectCore* New);
		HRESULT DrawCommon(const DrawCall& Call, uint32_t PrimitiveCount, uint32_t MinVertexIndex, uint32_t NumVertices);
		bool ValidSize(uint32_t Width, uint32_t Height) const;
	};

	ObjectCore* CoreOf(IUnknown* Interface);
}
