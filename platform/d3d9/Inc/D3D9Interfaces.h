// The object interfaces of the Direct3D-shaped layer: reference-counted
// objects, the device and its resources. Each offers the calls the render
// device makes, with the argument orders of the documented interface.
#pragma once

#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/D3D9Structs.h"

#include <cstdint>

namespace d3d9
{
	// Declared ahead because resources name their device in GetDevice, while the device's own
	// definition needs the resource types below.
	class IDirect3DDevice9;

	// Reference counting: creators and getters hand out one reference; the
	// object goes away when the last one is released (sub-objects such as a
	// texture's surfaces share their container's count).
	class IUnknown
	{
	public:
		// There is no QueryInterface here, so the virtual table differs from that of the system's
		// COM interface of the same name. Objects from the platform's own Direct3D library cannot
		// be used through these types.
		virtual uint32_t AddRef() = 0;
		virtual uint32_t Release() = 0;

	protected:
		// Protected, so deleting through an interface pointer does not compile and holders have to
		// use Release. It is virtual so that an implementation is destroyed in full.
		virtual ~IUnknown() = default;
	};

	class IDirect3DResource9 : public IUnknown
	{
	public:
		// The device comes back with a reference added, which the caller has to release.
		// Forgetting it keeps the device alive after its owner lets go.
		virtual HRESULT GetDevice(IDirect3DDevice9** Device) = 0;
		virtual D3DRESOURCETYPE GetType() = 0;
	};

	class IDirect3DSurface9 : public IDirect3DResource9
	{
	public:
		virtual HRESULT GetDesc(D3DSURFACE_DESC* Desc) = 0;
		// A null Rect means the whole surface. Rows have to be stepped by the pitch returned in
		// Locked, not by width times pixel size, since rows may be padded. The pointer is valid
		// until UnlockRect.
		virtual HRESULT LockRect(D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) = 0;
		virtual HRESULT UnlockRect() = 0;
	};

	// Derived straight from IUnknown, so a volume has no GetDevice or GetType and cannot be passed
	// where a resource is expected.
	class IDirect3DVolume9 : public IUnknown
	{
	public:
		virtual HRESULT GetDesc(D3DVOLUME_DESC* Desc) = 0;
		// A locked box has two pitches, one from row to row and one from slice to slice, and both
		// have to be used when walking the data.
		virtual HRESULT LockBox(D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags) = 0;
		virtual HRESULT UnlockBox() = 0;
	};

	// The common base lets SetTexture and GetTexture take the 2D, cube and volume kinds alike.
	// GetType tells them apart before a cast down.
	class IDirect3DBaseTexture9 : public IDirect3DResource9
	{
	public:
		virtual uint32_t GetLevelCount() = 0;
	};

	class IDirect3DTexture9 : public IDirect3DBaseTexture9
	{
	public:
		// Level 0 is the largest and each further one halves both sides, not going below 1: a 256
		// by 64 texture has 9 levels, and level 7 is 2 by 1.
		virtual HRESULT GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc) = 0;
		// The surface shares the texture's count, so a surface that is not released keeps the
		// whole texture alive.
		virtual HRESULT GetSurfaceLevel(uint32_t Level, IDirect3DSurface9** Surface) = 0;
		virtual HRESULT LockRect(uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) = 0;
		virtual HRESULT UnlockRect(uint32_t Level) = 0;
	};

	class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
	{
	public:
		virtual HRESULT GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc) = 0;
		virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES Face, uint32_t Level, IDirect3DSurface9** Surface) = 0;
		// A lock covers one face at one level, so UnlockRect has to name the same pair.
		virtual HRESULT LockRect(D3DCUBEMAP_FACES Face, uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) = 0;
		virtual HRESULT UnlockRect(D3DCUBEMAP_FACES Face, uint32_t Level) = 0;
	};

	class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9
	{
	public:
		// Depth halves along with width and height from level to level, unlike the face count of a
		// cube.
		virtual HRESULT GetLevelDesc(uint32_t Level, D3DVOLUME_DESC* Desc) = 0;
		virtual HRESULT LockBox(uint32_t Level, D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags) = 0;
		virtual HRESULT UnlockBox(uint32_t Level) = 0;
	};

	class IDirect3DVertexBuffer9 : public IDirect3DResource9
	{
	public:
		// Offset and Size are in bytes, and in Direct3D 9 zero for both locks the whole buffer.
		// The flags tell whether old contents may be discarded or are promised not to be
		// overwritten while drawing still reads them.
		virtual HRESULT Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags) = 0;
		virtual HRESULT Unlock() = 0;
		virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* Desc) = 0;
	};

	class IDirect3DIndexBuffer9 : public IDirect3DResource9
	{
	public:
		// Also in bytes, not indices: with 16-bit indices, index 10 starts at byte 20.
		virtual HRESULT Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags) = 0;
		virtual HRESULT Unlock() = 0;
		virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* Desc) = 0;
	};

	// Has no calls of its own and serves as a handle for the device. Being a separate type from
	// the pixel shader, it cannot be bound to the wrong stage without a cast.
	class IDirect3DVertexShader9 : public IUnknown
	{
	};

	class IDirect3DPixelShader9 : public IUnknown
	{
	};

	// Since the count is given even without an array, a caller can ask with null Elements first,
	// make room for that many, and then call again for the copy.
	class IDirect3DVertexDeclaration9 : public IUnknown
	{
	public:
		// Copies the elements (end marker included) when Elements is set;
		// Count always receives their number.
		virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* Elements, uint32_t* Count) = 0;
	};

	// Used in order: issue the query around the drawing to be measured, then poll GetData with a
	// buffer of GetDataSize bytes. S_FALSE counts as success in an HRESULT, so a caller has to
	// compare with S_OK before reading the answer.
	class IDirect3DQuery9 : public IUnknown
	{
	public:
		virtual D3DQUERYTYPE GetType() = 0;
		virtual uint32_t GetDataSize() = 0;
		virtual HRESULT Issue(uint32_t Flags) = 0;
		// S_OK with the answer, S_FALSE while the answer is not ready.
		virtual HRESULT GetData(void* Data, uint32_t Size, uint32_t Flags) = 0;
	};

	class IDirect3D9;

	// Creates the resources, holds the current state and draws with it. Bindings and states stay
	// set from one draw to the next, so code that changes one for its own use has to put it back.
	class IDirect3DDevice9 : public IUnknown
	{
	public:
		virtual HRESULT TestCooperativeLevel() = 0;
		virtual HRESULT GetDirect3D(IDirect3D9** Direct3D) = 0;
		virtual HRESULT GetDeviceCaps(D3DCAPS9* Caps) = 0;
		virtual uint32_t GetAvailableTextureMem() = 0;
		// In Direct3D 9, resources in the default pool have to be released before a reset, or it
		// fails; managed ones survive. The same goes for extra references to the back buffer.
		virtual HRESULT Reset(D3DPRESENT_PARAMETERS* Parameters) = 0;
		virtual HRESULT Present(const RECT* SourceRect, const RECT* DestRect, void* DestWindow, const void* DirtyRegion) = 0;
		virtual HRESULT GetBackBuffer(uint32_t SwapChain, uint32_t Index, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** Surface) = 0;
		virtual void SetGammaRamp(uint32_t SwapChain, uint32_t Flags, const D3DGAMMARAMP* Ramp) = 0;
		virtual void GetGammaRamp(uint32_t SwapChain, D3DGAMMARAMP* Ramp) = 0;

		// Zero Levels asks for the full chain down to 1 by 1, so read the real number back with
		// GetLevelCount rather than assuming the argument.
		virtual HRESULT CreateTexture(uint32_t Width, uint32_t Height, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** Texture, void* SharedHandle) = 0;
		virtual HRESULT CreateVolumeTexture(uint32_t Width, uint32_t Height, uint32_t Depth, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** Texture, void* SharedHandle) = 0;
		virtual HRESULT CreateCubeTexture(uint32_t EdgeLength, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** Texture, void* SharedHandle) = 0;
		virtual HRESULT CreateVertexBuffer(uint32_t Length, uint32_t Usage, uint32_t FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** Buffer, void* SharedHandle) = 0;
		virtual HRESULT CreateIndexBuffer(uint32_t Length, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** Buffer, void* SharedHandle) = 0;
		virtual HRESULT CreateRenderTarget(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, uint32_t MultisampleQuality, int32_t Lockable, IDirect3DSurface9** Surface, void* SharedHandle) = 0;
		// The seventh argument is Discard here but Lockable in CreateRenderTarget. Both are plain
		// integers, so the compiler will not notice a mix-up.
		virtual HRESULT CreateDepthStencilSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, uint32_t MultisampleQuality, int32_t Discard, IDirect3DSurface9** Surface, void* SharedHandle) = 0;
		virtual HRESULT CreateOffscreenPlainSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** Surface, void* SharedHandle) = 0;

		virtual HRESULT UpdateSurface(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const int32_t* DestPoint) = 0;
		// Brings rendered pixels back to memory the processor can read. Direct3D 9 wants a
		// system-memory destination of the same size and format, and the call may wait for drawing
		// to finish.
		virtual HRESULT GetRenderTargetData(IDirect3DSurface9* RenderTarget, IDirect3DSurface9* Destination) = 0;
		virtual HRESULT StretchRect(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const RECT* DestRect, D3DTEXTUREFILTERTYPE Filter) = 0;
		virtual HRESULT ColorFill(IDirect3DSurface9* Surface, const RECT* Rect, D3DCOLOR Color) = 0;

		virtual HRESULT SetRenderTarget(uint32_t Index, IDirect3DSurface9* Surface) = 0;
		// The surface returned carries a new reference. Code that saves a target, draws elsewhere
		// and sets the old one again has to release it afterwards.
		virtual HRESULT GetRenderTarget(uint32_t Index, IDirect3DSurface9** Surface) = 0;
		virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* Surface) = 0;
		virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** Surface) = 0;

		virtual HRESULT BeginScene() = 0;
		virtual HRESULT EndScene() = 0;
		// A zero Count with null Rects clears the whole viewport, not necessarily the whole
		// target, so set the viewport first.
		virtual HRESULT Clear(uint32_t Count, const D3DRECT* Rects, uint32_t Flags, D3DCOLOR Color, float Z, uint32_t Stencil) = 0;
		virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* Matrix) = 0;
		virtual HRESULT SetViewport(const D3DVIEWPORT9* Viewport) = 0;
		virtual HRESULT GetViewport(D3DVIEWPORT9* Viewport) = 0;
		virtual HRESULT SetMaterial(const D3DMATERIAL9* Material) = 0;
		// Values travel as 32-bit words. States that hold a float take its bit pattern, not a
		// converted number: 1.0f is passed as 0x3F800000, while a cast would pass 1.
		virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, uint32_t Value) = 0;
		virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, uint32_t* Value) = 0;
		// Null unbinds the sampler. A texture should be unbound before its surface becomes the
		// render target, as reading and writing it at once is undefined.
		virtual HRESULT SetTexture(uint32_t Sampler, IDirect3DBaseTexture9* Texture) = 0;
		virtual HRESULT GetTexture(uint32_t Sampler, IDirect3DBaseTexture9** Texture) = 0;
		virtual HRESULT SetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t Value) = 0;
		virtual HRESULT GetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t* Value) = 0;
		virtual HRESULT SetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t Value) = 0;
		virtual HRESULT GetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t* Value) = 0;
		virtual HRESULT SetScissorRect(const RECT* Rect) = 0;

		// The indexed form: type, base vertex index, minimum index, vertex
		// count, start index, primitive count.
		virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE Type, uint32_t StartVertex, uint32_t PrimitiveCount) = 0;
		// BaseVertexIndex is added to each index read: with base 100, index 3 fetches vertex 103.
		// MinVertexIndex and NumVertices describe the range before that addition, and
		// PrimitiveCount counts primitives, so 2 listed triangles read 6 indices.
		virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, int32_t BaseVertexIndex, uint32_t MinVertexIndex, uint32_t NumVertices, uint32_t StartIndex, uint32_t PrimitiveCount) = 0;

		virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* Elements, IDirect3DVertexDeclaration9** Declaration) = 0;
		virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* Declaration) = 0;
		virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** Declaration) = 0;
		// No length is passed: the token stream has to finish with its end token, or reading runs
		// on past the array.
		virtual HRESULT CreateVertexShader(const uint32_t* Function, IDirect3DVertexShader9** Shader) = 0;
		virtual HRESULT SetVertexShader(IDirect3DVertexShader9* Shader) = 0;
		virtual HRESULT GetVertexShader(IDirect3DVertexShader9** Shader) = 0;
		// Counts registers of four floats, not floats: start 8 and count 4 read 16 floats into c8
		// to c11. The B form below takes one integer for each flag.
		virtual HRESULT SetVertexShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Vector4fCount) = 0;
		virtual HRESULT SetVertexShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t BoolCount) = 0;
		// Offset and stride are in bytes, so vertex n is read from OffsetInBytes + n * Stride. The
		// stride has to match the layout of the vertex declaration in use.
		virtual HRESULT SetStreamSource(uint32_t Stream, IDirect3DVertexBuffer9* Buffer, uint32_t OffsetInBytes, uint32_t Stride) = 0;
		virtual HRESULT SetIndices(IDirect3DIndexBuffer9* Indices) = 0;
		virtual HRESULT CreatePixelShader(const uint32_t* Function, IDirect3DPixelShader9** Shader) = 0;
		virtual HRESULT SetPixelShader(IDirect3DPixelShader9* Shader) = 0;
		virtual HRESULT GetPixelShader(IDirect3DPixelShader9** Shader) = 0;
		virtual HRESULT SetPixelShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Vector4fCount) = 0;
		virtual HRESULT SetPixelShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t BoolCount) = 0;
		virtual HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** Query) = 0;
	};

	// The starting point: it describes adapters, modes and format support before a device exists,
	// and CreateDevice then makes one.
	class IDirect3D9 : public IUnknown
	{
	public:
		virtual uint32_t GetAdapterCount() = 0;
		virtual HRESULT GetAdapterIdentifier(uint32_t Adapter, uint32_t Flags, D3DADAPTER_IDENTIFIER9* Identifier) = 0;
		virtual uint32_t GetAdapterModeCount(uint32_t Adapter, D3DFORMAT Format) = 0;
		// Mode runs from 0 to one less than GetAdapterModeCount gives for the same adapter and
		// format.
		virtual HRESULT EnumAdapterModes(uint32_t Adapter, D3DFORMAT Format, uint32_t Mode, D3DDISPLAYMODE* DisplayMode) = 0;
		virtual HRESULT GetAdapterDisplayMode(uint32_t Adapter, D3DDISPLAYMODE* DisplayMode) = 0;
		virtual HRESULT CheckDeviceFormat(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, uint32_t Usage, D3DRESOURCETYPE Type, D3DFORMAT CheckFormat) = 0;
		// QualityLevels receives a count, so the usable quality values run from 0 to one below it.
		virtual HRESULT CheckDeviceMultiSampleType(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, int32_t Windowed, D3DMULTISAMPLE_TYPE MultiSampleType, uint32_t* QualityLevels) = 0;
		virtual HRESULT CheckDepthStencilMatch(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) = 0;
		virtual HRESULT GetDeviceCaps(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* Caps) = 0;
		virtual HRESULT CreateDevice(uint32_t Adapter, D3DDEVTYPE DeviceType, void* FocusWindow, uint32_t BehaviorFlags, D3DPRESENT_PARAMETERS* Parameters, IDirect3DDevice9** Device) = 0;
	};
}
