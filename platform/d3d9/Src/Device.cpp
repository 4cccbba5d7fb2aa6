/*
 * Keeps the state of a Direct3D 9 device, checks calls against it and hands draws, clears, blits
 * and presents to an optional backend; without one, the device records calls and works on
 * processor copies. Binding an object changes two things together: a Bound slot with a counted
 * pointer, and the object's Id in State. New objects pass through Adopt, which enters them in Live
 * and counts a hold on the device. Start must succeed before the device is used, and Reset runs it
 * again after dropping the bindings. Health decides whether presents, clears and draws have an
 * effect.
 */
#include "Device.h"

#include "ColorPacking.h"
#include "Direct3DObject.h"
#include "FormatLayout.h"
#include "RenderBackends.h"
#include "ShaderBlobReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9
{
	namespace
	{
		// Render states are 32-bit integers, so a float state is kept by its bit pattern: 1.0f is
		// stored as 0x3F800000. The memcpy avoids reading a float through an integer pointer,
		// which the language does not allow.
		uint32_t FloatBits(float Value)
		{
			uint32_t Bits;
			std::memcpy(&Bits, &Value, 4);
			return Bits;
		}

		// Takes in a newly made object: Register gives it an Id and a place in Live, and
		// AddInternal counts one hold on the device for it. Creators call this only after their
		// checks have passed, so a refused call leaves no trace in Live.
		template <class T>
		T* Adopt(Device& Dev, T* Object)
		{
			Dev.Register(*Object);
			Dev.AddInternal();
			return Object;
		}

		// Counts vertices, or indices for an indexed draw. Ten triangles take 30 as a list but 12
		// as a strip or fan, where neighbours share vertices. Zero primitives give 0 for strips as
		// well, not 1 or 2, and an unknown type also gives 0; DrawCommon refuses a count of 0.
		uint32_t VerticesFor(D3DPRIMITIVETYPE Type, uint32_t Primitives)
		{
			switch (Type)
			{
			case D3DPT_POINTLIST: return Primitives;
			case D3DPT_LINELIST: return Primitives * 2;
			case D3DPT_LINESTRIP: return Primitives ? Primitives + 1 : 0;
			case D3DPT_TRIANGLELIST: return Primitives * 3;
			case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return Primitives ? Primitives + 2 : 0;
			default: return 0;
			}
		}

		// Bytes that one vertex element reads, looked up by its declaration type: type 2 gives 12.
		// A type past the end of the table gives 0 instead of reading beyond it.
		uint32_t DeclTypeSize(uint8_t Type)
		{
			static const uint8_t Sizes[] = { 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8 };
			return Type < sizeof(Sizes) ? Sizes[Type] : 0;
		}

		bool IsRenderTarget(const SurfaceObject& Surface)
		{
			return (Surface.Usage & D3DUSAGE_RENDERTARGET) != 0;
		}

		// Refuses empty and reversed rectangles as well as those that stick out. The signed tests
		// come first: with left >= 0 and left < right, right must be positive, so the unsigned
		// casts cannot turn a negative edge into a huge one. Right and bottom are exclusive, so {
		// 0, 0, 640, 480 } fits a surface of 640 by 480.
		bool InsideRect(const RECT& Rect, uint32_t Width, uint32_t Height)
		{
			return Rect.left >= 0 && Rect.top >= 0 && Rect.left < Rect.right && Rect.top < Rect.bottom &&
				uint32_t(Rect.right) <= Width && uint32_t(Rect.bottom) <= Height;
		}

		RECT WholeOf(const Image& Pixels)
		{
			return { 0, 0, int32_t(Pixels.Width), int32_t(Pixels.Height) };
		}

		// Nearest-texel copy between two rectangles of one format.
		void CopyRect(const Image& From, const RECT& FromRect, Image& To, const RECT& ToRect)
		{
			// Both images must have the same texel size, and block-compressed formats must not
			// come here, since offsets are counted per pixel. The callers check both, and also
			// that the rectangles lie inside their images.
			FormatLayout L = LayoutOf(From.Format);
			uint32_t Texel = L.BytesPerBlock;
			int32_t FromW = FromRect.right - FromRect.left, FromH = FromRect.bottom - FromRect.top;
			int32_t ToW = ToRect.right - ToRect.left, ToH = ToRect.bottom - ToRect.top;
			for (int32_t Y = 0; Y < ToH; ++Y)
			{
				// Integer scaling that rounds down: stretching 2 rows to 4 reads rows 0, 0, 1, 1,
				// and shrinking 4 rows to 2 reads rows 0 and 2. Equal sizes copy one to one. The
				// product is taken in 64 bits so that it cannot overflow before the division.
				int32_t SourceY = FromRect.top + int32_t((int64_t(Y) * FromH) / ToH);
				for (int32_t X = 0; X < ToW; ++X)
				{
					int32_t SourceX = FromRect.left + int32_t((int64_t(X) * FromW) / ToW);
					std::memcpy(&To.Bytes[size_t(ToRect.top + Y) * To.Pitch + size_t(ToRect.left + X) * Texel],
						&From.Bytes[size_t(SourceY) * From.Pitch + size_t(SourceX) * Texel], Texel);
				}
			}
		}

		// The two 8888 formats differ only in whether the fourth byte counts as alpha, so their
		// texels can be copied byte for byte. StretchRect sets that byte afterwards when the
		// target format has no alpha.
		bool SameLayoutFormats(D3DFORMAT A, D3DFORMAT B)
		{
			if (A == B)
				return true;
			auto Is8888 = [](D3DFORMAT F) { return F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8; };
			return Is8888(A) && Is8888(B);
		}
	}

	// Casts across from a public interface to the counted base class. The result is null for a
	// null pointer and also for an interface that some other implementation provides, so callers
	// must test it.
	ObjectCore* CoreOf(IUnknown* Interface)
	{
		return Interface ? dynamic_cast<ObjectCore*>(Interface) : nullptr;
	}

	// Takes a reference on Parent that the destructor gives back. No surface or backend is made
	// yet; that is left to Start, which can report failure.
	Device::Device(Direct3DObject* Parent, const Direct3DOptions& Options, const D3DPRESENT_PARAMETERS& Parameters)
		: Object(nullptr, "Device", D3DPOOL_MANAGED), Parent(Parent), Options(Options), Parameters(Parameters)
	{
		// The device is an Object like those it creates, but a hold on itself would keep its count
		// from ever reaching zero.
		HoldsDevice = false;
		Parent->AddRef();
		for (int I = 0; I < 256; ++I)
		{
			// Multiplying by 257 spreads 0 to 255 over the whole 16-bit range: 0 stays 0, 128
			// becomes 32896 and 255 becomes 65535. This is the identity ramp. It is set here and
			// not in SetDefaultStates, so a ramp set by the caller outlives a Reset.
			uint16_t V = uint16_t(I * 257);
			State.Gamma.red[I] = State.Gamma.green[I] = State.Gamma.blue[I] = V;
		}
	}

	// The order matters: bindings and implicit surfaces go while Renderer still exists, because
	// Forget has to activate it before an object's mirror is destroyed. The reference on Parent is
	// given back last.
	Device::~Device()
	{
		ReleaseBindings();
		if (BackBuffer)
			BackBuffer->ReleaseInternal();
		if (AutoDepth)
			AutoDepth->ReleaseInternal();
		Renderer.reset();
		Parent->Release();
	}

	// With other caller references left, this is a plain release. The last one also unbinds
	// everything, because a bound object and the device can hold each other, and counting alone
	// would not end that ring.
	uint32_t Device::Release()
	{
		if (PublicRefs != 1)
			return ReleasePublic();
		// The last caller reference: drop what the device has bound, so that
		// objects the caller released go away and stop holding the device.
		AddInternal();
		ReleaseBindings();
		PublicRefs = 0;
		// This may delete the device, so no member is touched afterwards and the result is a
		// constant. Objects the caller still holds can keep the device alive past this point
		// through their own holds on it.
		ReleaseInternal();
		return 0;
	}

	// Works in a fixed order: the implicit surfaces, then the backend, then the default states.
	// The backend is handed a device that already has its back buffer, and SetDefaultStates binds
	// that buffer. Reset calls this again with new Parameters, so it must not assume a fresh
	// device.
	bool Device::Start(std::string* Why)
	{
		if (Parameters.BackBufferWidth == 0 || Parameters.BackBufferHeight == 0)
		{
			// A windowed device takes its window's size; without one, the
			// desktop's.
			Parameters.BackBufferWidth = Options.Adapter.DesktopMode.Width;
			// Both sizes are replaced when either one is zero: a request for 0 by 600 on a desktop
			// of 1920 by 1080 gives 1920 by 1080.
			Parameters.BackBufferHeight = Options.Adapter.DesktopMode.Height;
		}
		if (Parameters.BackBufferFormat == D3DFMT_UNKNOWN)
			Parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
		if (!BuildImplicitSurfaces(Why))
			return false;
		if (Options.Use == Backend::OpenGL)
		{
			// A backend that already exists is kept over a Reset and only started again. A new one
			// gets the device window when one is named, otherwise the focus window.
			if (!Renderer)
				Renderer = MakeOpenGLBackend(Parameters.hDeviceWindow ? Parameters.hDeviceWindow : FocusWindow, Why, &WindowRefused);
			if (!Renderer || !Renderer->Start(*this))
				return false;
		}
		SetDefaultStates();
		return true;
	}

	// Makes the back buffer and, if asked for, the depth surface. The caller has no pointer to
	// them yet, so their public count is set to 0 and a single internal reference stands for the
	// device's ownership. Why may be null, as it is when Reset is the caller.
	bool Device::BuildImplicitSurfaces(std::string* Why)
	{
		if (!ValidSize(Parameters.BackBufferWidth, Parameters.BackBufferHeight))
		{
			if (Why)
				*Why = "back buffer size out of range";
			return false;
		}
		BackBuffer = new SurfaceObject(this, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, Parameters.BackBufferFormat, Parameters.BackBufferWidth, Parameters.BackBufferHeight);
		BackBuffer->PublicRefs = 0;
		// The device owns this surface. If the surface held the device in turn, neither count
		// could reach zero. For the same reason it goes through Register alone and not through
		// Adopt.
		BackBuffer->HoldsDevice = false;
		BackBuffer->Lockable = (Parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
		BackBuffer->Kind = "BackBuffer";
		Register(*BackBuffer);
		BackBuffer->AddInternal();
		if (Parameters.EnableAutoDepthStencil)
		{
			// D24S8 stands in when the caller asks for a depth surface without naming a format.
			D3DFORMAT Format = Parameters.AutoDepthStencilFormat != D3DFMT_UNKNOWN ? Parameters.AutoDepthStencilFormat : D3DFMT_D24S8;
			AutoDepth = new SurfaceObject(this, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, Format, Parameters.BackBufferWidth, Parameters.BackBufferHeight);
			AutoDepth->PublicRefs = 0;
			AutoDepth->HoldsDevice = false;
			AutoDepth->Lockable = false;
			AutoDepth->Kind = "AutoDepthStencil";
			Register(*AutoDepth);
			AutoDepth->AddInternal();
		}
		return true;
	}

	// The limit is the adapter's texture width but at least 8192: a cap of 4096 still allows 8192,
	// and a cap of 16384 allows 16384. Zero in either direction is refused, so surfaces and
	// textures that pass have at least one texel.
	bool Device::ValidSize(uint32_t Width, uint32_t Height) const
	{
		uint32_t Largest = std::max<uint32_t>(Options.Adapter.Caps.MaxTextureWidth, 8192);
		return Width >= 1 && Height >= 1 && Width <= Largest && Height <= Largest;
	}

	// Puts State back to its defaults and binds the implicit surfaces. BackBuffer must exist,
	// since its size sets the viewport and the scissor. Textures, streams, shaders and further
	// targets are not unbound here, which is why Reset calls ReleaseBindings first.
	void Device::SetDefaultStates()
	{
		uint32_t* RS = State.RenderStates;
		// Everything is zeroed first, so a state that is not listed below starts at 0.
		std::fill(RS, RS + D3DRS_COUNT, 0u);
		// Depth testing starts enabled only when the device makes its own depth surface, since
		// otherwise none is bound.
		RS[D3DRS_ZENABLE] = Parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
		RS[D3DRS_FILLMODE] = D3DFILL_SOLID;
		RS[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
		RS[D3DRS_ZWRITEENABLE] = 1;
		RS[D3DRS_LASTPIXEL] = 1;
		RS[D3DRS_SRCBLEND] = D3DBLEND_ONE;
		RS[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
		RS[D3DRS_CULLMODE] = D3DCULL_CCW;
		RS[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
		RS[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
		// Float-valued states go through FloatBits. A plain 1 here would be read back as a tiny
		// fraction and not as 1.0.
		RS[D3DRS_FOGEND] = FloatBits(1.0f);
		RS[D3DRS_FOGDENSITY] = FloatBits(1.0f);
		RS[D3DRS_STENCILFAIL] = RS[D3DRS_STENCILZFAIL] = RS[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
		RS[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
		RS[D3DRS_STENCILMASK] = RS[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
		RS[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
		RS[D3DRS_CLIPPING] = 1;
		RS[D3DRS_LIGHTING] = 1;
		RS[D3DRS_COLORVERTEX] = 1;
		RS[D3DRS_LOCALVIEWER] = 1;
		RS[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
		RS[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
		RS[D3DRS_POINTSIZE] = FloatBits(1.0f);
		RS[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
		RS[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
		RS[D3DRS_MULTISAMPLEANTIALIAS] = 1;
		RS[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
		RS[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
		RS[D3DRS_COLORWRITEENABLE] = RS[D3DRS_COLORWRITEENABLE1] = RS[D3DRS_COLORWRITEENABLE2] = RS[D3DRS_COLORWRITEENABLE3] = 0xF;
		RS[D3DRS_BLENDOP] = RS[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
		RS[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
		RS[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
		RS[D3DRS_MINTESSELLATIONLEVEL] = RS[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
		RS[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
		RS[D3DRS_CCW_STENCILFAIL] = RS[D3DRS_CCW_STENCILZFAIL] = RS[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
		RS[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
		RS[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
		RS[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
		RS[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;

		for (uint32_t S = 0; S < MaxSamplers; ++S)
		{
			uint32_t* SS = State.SamplerStates[S];
			std::fill(SS, SS + D3DSAMP_COUNT, 0u);
			SS[D3DSAMP_ADDRESSU] = SS[D3DSAMP_ADDRESSV] = SS[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
			SS[D3DSAMP_MAGFILTER] = SS[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
			SS[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
			SS[D3DSAMP_MAXANISOTROPY] = 1;
		}
		for (uint32_t T = 0; T < MaxStages; ++T)
		{
			uint32_t* TS = State.StageStates[T];
			std::fill(TS, TS + D3DTSS_COUNT, 0u);
			// Only stage 0 starts active: it multiplies the texture with the current colour and
			// takes alpha from the texture. The later stages start disabled.
			TS[D3DTSS_COLOROP] = T == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
			TS[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
			TS[D3DTSS_COLORARG2] = D3DTA_CURRENT;
			TS[D3DTSS_ALPHAOP] = T == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
			TS[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
			TS[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
			// Each stage begins with the coordinate set of its own number, so stage 3 uses set 3.
			TS[D3DTSS_TEXCOORDINDEX] = T;
			TS[D3DTSS_RESULTARG] = D3DTA_CURRENT;
		}
		std::memset(State.VertexConstants, 0, sizeof(State.VertexConstants));
		std::memset(State.PixelConstants, 0, sizeof(State.PixelConstants));
		std::memset(State.VertexBools, 0, sizeof(State.VertexBools));
		std::memset(State.PixelBools, 0, sizeof(State.PixelBools));

		// Bind needs the old pointer to release it, so it has to run before the slot is
		// overwritten. AutoDepth may be null; the depth slot is then empty and its Id is 0.
		Bind(Bound.RenderTargets[0], BackBuffer);
		Bound.RenderTargets[0] = BackBuffer;
		Bind(Bound.DepthStencil, AutoDepth);
		Bound.DepthStencil = AutoDepth;
		State.RenderTargets[0] = BackBuffer->Id;
		State.DepthStencil = AutoDepth ? AutoDepth->Id : 0;
		State.Viewport = { 0, 0, BackBuffer->Pixels.Width, BackBuffer->Pixels.Height, 0.0f, 1.0f };
		State.Scissor = WholeOf(BackBuffer->Pixels);
	}

	// Moves one internal reference from Old to New but does not write the slot; the caller does
	// that next and updates the Id in State. New is counted before Old is let go, in case Old was
	// what kept New alive. Either may be null, and binding the same object again changes nothing.
	void Device::Bind(ObjectCore* Old, ObjectCore* New)
	{
		if (Old == New)
			return;
		if (New)
			New->AddInternal();
		if (Old)
			Old->ReleaseInternal();
	}

	// Empties every slot in Bound and the matching Ids in State. It can run more than once, as it
	// does when Release is followed by the destructor: the second pass finds null slots and
	// releases nothing.
	void Device::ReleaseBindings()
	{
		auto Drop = [&](auto*& Slot, uint32_t& Id) {
			if (Slot)
			{
				ObjectCore* Core = dynamic_cast<ObjectCore*>(Slot);
				// The slot is cleared before the release, because the release may destroy the
				// object and its pointer must not be found in the slot while that happens.
				Slot = nullptr;
				Core->ReleaseInternal();
			}
			Id = 0;
		};
		for (uint32_t S = 0; S < MaxSamplers; ++S)
		{
			if (Bound.Textures[S])
			{
				// Textures are bound as TextureBase, so their counted part is reached through
				// Core() and not through the cast in Drop. The slot is again cleared before the
				// release.
				ObjectCore& Core = Bound.Textures[S]->Core();
				Bound.Textures[S] = nullptr;
				Core.ReleaseInternal();
			}
			State.Textures[S] = 0;
		}
		for (uint32_t S = 0; S < MaxStreams; ++S)
		{
			Drop(Bound.Streams[S], State.Streams[S].Buffer);
			// Drop zeroes only the buffer Id; this also clears the offset and stride left from the
			// last SetStreamSource.
			State.Streams[S] = StreamBinding{};
		}
		Drop(Bound.Indices, State.Indices);
		Drop(Bound.VertexShader, State.VertexShader);
		Drop(Bound.PixelShader, State.PixelShader);
		Drop(Bound.Declaration, State.Declaration);
		for (uint32_t R = 0; R < MaxRenderTargets; ++R)
			Drop(Bound.RenderTargets[R], State.RenderTargets[R]);
		Drop(Bound.DepthStencil, State.DepthStencil);
	}

	// Gives the object the next Id and lists it in Live, then does the same for the levels, faces
	// or volumes inside a texture. A texture that gets Id 10 and has three levels gives them 11,
	// 12 and 13, so the number of objects made before decides which Ids appear in the log.
	void Device::Register(ObjectCore& Object)
	{
		Object.Id = NextId++;
		Live[Object.Id] = &Object;
		if (auto* Texture = dynamic_cast<TextureObject*>(&Object))
			for (auto& Level : Texture->Surfaces)
				Register(*Level);
		if (auto* Cube = dynamic_cast<CubeTextureObject*>(&Object))
			for (auto& Face : Cube->Surfaces)
				Register(*Face);
		if (auto* Volume = dynamic_cast<VolumeTextureObject*>(&Object))
			for (auto& Level : Volume->Volumes)
				Register(*Level);
	}

	// The counterpart of Register for an object that is going away. The mirror belongs to the
	// backend, so the backend is made active before the mirror is destroyed; without a mirror that
	// step is skipped. Removing the entry from Live matters because Reset follows each pointer in
	// it.
	void Device::Forget(ObjectCore& Object)
	{
		if (Object.Mirror && Renderer)
			Renderer->Activate();
		Object.Mirror.reset();
		Live.erase(Object.Id);
	}

	// Gives 0 for null and for objects of another implementation. State uses the same 0 for an
	// empty slot.
	uint32_t Device::IdOf(const IUnknown* Object) const
	{
		const ObjectCore* Core = Object ? dynamic_cast<const ObjectCore*>(Object) : nullptr;
		return Core ? Core->Id : 0;
	}

	// Uses the stream's default format of up to six significant digits, so 1.0f becomes 1 and 0.5f
	// becomes 0.5.
	std::string Device::Text(float Value) const
	{
		std::ostringstream Out;
		Out << Value;
		return Out.str();
	}

	// Counts down a planned failure and tells the caller to fail this time. A counter of 2 makes
	// the next two calls fail and lets later ones through; zero or a negative value never fails.
	bool Device::ConsumeFailure(int& Counter)
	{
		if (Counter <= 0)
			return false;
		--Counter;
		return true;
	}

	// Must run before the processor copy is read or partly overwritten, as the backend may hold
	// later pixels. The flag is cleared afterwards, so a second call fetches nothing until the
	// backend changes the surface again.
	void Device::SyncForCpu(SurfaceObject& Surface)
	{
		if (Surface.Pixels.BackendNewer && Renderer)
			Renderer->Fetch(*this, Surface);
		Surface.Pixels.BackendNewer = false;
	}

	// Starts the lost phase and loads the number of polls that TestCooperativeLevel will answer
	// with D3DERR_DEVICELOST. A negative setting counts as 0.
	void Device::LoseNow()
	{
		Health = DeviceHealth::Lost;
		LostTestsLeft = std::max(Options.Failures.LostTests, 0);
	}

	// Life of the device -----------------------------------------------------

	HRESULT Device::TestCooperativeLevel()
	{
		Record("TestCooperativeLevel");
		// With LostTests at 2, the first two polls return D3DERR_DEVICELOST and the third returns
		// D3DERR_DEVICENOTRESET, as do later ones until a Reset succeeds. Only this method moves
		// the device from Lost to NotReset, so a caller that does not poll cannot reset it.
		if (Health == DeviceHealth::Lost)
		{
			if (LostTestsLeft > 0)
			{
				--LostTestsLeft;
				return D3DERR_DEVICELOST;
			}
			Health = DeviceHealth::NotReset;
		}
		return Health == DeviceHealth::NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
	}

	HRESULT Device::GetDirect3D(IDirect3D9** Out)
	{
		if (!Out)
			return D3DERR_INVALIDCALL;
		// The caller gets its own reference and has to release it.
		Parent->AddRef();
		*Out = Parent;
		return D3D_OK;
	}

	HRESULT Device::GetDeviceCaps(D3DCAPS9* Caps)
	{
		if (!Caps)
			return D3DERR_INVALIDCALL;
		*Caps = Options.Adapter.Caps;
		return D3D_OK;
	}

	uint32_t Device::GetAvailableTextureMem()
	{
		return Options.Adapter.VideoMemoryBytes;
	}

	// Checks everything that can refuse the call before it tears anything down, so an early
	// refusal leaves bindings and surfaces as they were. After the teardown, Start rebuilds the
	// surfaces and puts the states back to their defaults.
	HRESULT Device::Reset(D3DPRESENT_PARAMETERS* NewParameters)
	{
		Record("Reset");
		if (!NewParameters)
			return D3DERR_INVALIDCALL;
		if (Health == DeviceHealth::Lost)
			return D3DERR_DEVICELOST;
		// Every default-pool object the caller still holds (the back buffer
		// and depth surface included) must be gone first.
		for (auto& [Id, Object] : Live)
		{
			// Levels and faces inside a texture are skipped, since the texture that contains them
			// has its own entry in Live.
			if (Object->Container || Object == this)
				continue;
			// Only public references count. A default-pool object that is merely bound does not
			// block the call, as ReleaseBindings lets it go below.
			if (Object->Pool == D3DPOOL_DEFAULT && Object->PublicRefs > 0)
				return D3DERR_INVALIDCALL;
		}
		if (ConsumeFailure(Options.Failures.FailReset))
		{
			// A planned failure leaves the device in NotReset and not in Lost, so the caller may
			// try Reset again without polling first. Nothing has been released at this point.
			Health = DeviceHealth::NotReset;
			return D3DERR_DEVICELOST;
		}
		ReleaseBindings();
		if (BackBuffer)
			BackBuffer->ReleaseInternal();
		if (AutoDepth)
			AutoDepth->ReleaseInternal();
		// Both pointers are cleared because Start may fail before it makes new surfaces, and the
		// destructor releases whatever they point to.
		BackBuffer = AutoDepth = nullptr;
		Parameters = *NewParameters;
		if (!Start(nullptr))
		{
			Health = DeviceHealth::NotReset;
			return D3DERR_INVALIDCALL;
		}
		Health = DeviceHealth::Ready;
		// A scene left open before the Reset does not carry over; drawing needs a new BeginScene.
		InScene = false;
		return D3D_OK;
	}

	HRESULT Device::Present(const RECT* SourceRect, const RECT* DestRect, void* DestWindow, const void* DirtyRegion)
	{
		(void)DestRect, (void)DirtyRegion;
		// A source rectangle shows in the log by its size.
		if (SourceRect)
			Record("Present", static_cast<int32_t>(SourceRect->right - SourceRect->left), static_cast<int32_t>(SourceRect->bottom - SourceRect->top));
		else
			Record("Present");
		// Each call is counted, including those that fail. With LoseAtPresent at 3, the third call
		// loses the device and itself returns D3DERR_DEVICELOST. The test is for equality, so the
		// loss happens once and does not repeat after a Reset.
		++PresentCount;
		if (Options.Failures.LoseAtPresent > 0 && PresentCount == uint32_t(Options.Failures.LoseAtPresent))
			LoseNow();
		if (Health != DeviceHealth::Ready)
			return D3DERR_DEVICELOST;
		// Presenting between BeginScene and EndScene is refused. A lost device is reported first,
		// so the caller sees the loss even with a scene open.
		if (InScene)
			return D3DERR_INVALIDCALL;
		// A window named in the call wins over the one from the present parameters. Without a
		// backend the call is only logged and counted.
		if (Renderer)
			Renderer->Present(*this, DestWindow ? DestWindow : Parameters.hDeviceWindow);
		return D3D_OK;
	}

	HRESULT Device::GetBackBuffer(uint32_t SwapChain, uint32_t Index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** Surface)
	{
		// There is one swap chain with one back buffer, so other indexes are refused.
		if (SwapChain != 0 || Index != 0 || !Surface)
			return D3DERR_INVALIDCALL;
		// The surface starts with a public count of 0, so this reference is the caller's own.
		// While it is held, Reset refuses to run.
		BackBuffer->AddPublic();
		*Surface = BackBuffer;
		return D3D_OK;
	}

	void Device::SetGammaRamp(uint32_t SwapChain, uint32_t Flags, const D3DGAMMARAMP* Ramp)
	{
		Record("SetGammaRamp", SwapChain, Flags);
		// A null ramp or another swap chain is ignored, as the method has no result with which to
		// report it.
		if (SwapChain == 0 && Ramp)
			State.Gamma = *Ramp;
	}

	void Device::GetGammaRamp(uint32_t SwapChain, D3DGAMMARAMP* Ramp)
	{
		if (SwapChain == 0 && Ramp)
			*Ramp = State.Gamma;
	}

	// Creators ---------------------------------------------------------------

	HRESULT Device::CreateTexture(uint32_t Width, uint32_t Height, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** Texture, void*)
	{
		if (!Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		// A level count of 0 is allowed and goes on to TextureObject. The null already stored in
		// *Texture is what the caller sees after any refusal from here on.
		if (!ValidSize(Width, Height) || !LayoutOf(Format).Known || Levels > 16)
			return D3DERR_INVALIDCALL;
		// Render targets and depth surfaces must live in the default pool, which is also the pool
		// whose caller-held objects block a Reset.
		if ((Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && Pool != D3DPOOL_DEFAULT)
			return D3DERR_INVALIDCALL;
		// A planned failure is used up only by a call that is otherwise valid, so bad arguments do
		// not spend it. The other resource creators draw on the same counter.
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Texture = Adopt(*this, new TextureObject(this, Width, Height, Levels, Usage, Format, Pool));
		// Logged after Adopt, because Adopt is what gives the object its Id.
		Record("CreateTexture", Width, Height, Levels, Usage, uint32_t(Format), uint32_t(Pool), static_cast<IUnknown*>(*Texture));
		return D3D_OK;
	}

	HRESULT Device::CreateVolumeTexture(uint32_t Width, uint32_t Height, uint32_t Depth, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** Texture, void*)
	{
		if (!Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		// Volumes are stricter than flat textures: at most 2048 slices, no block-compressed
		// formats, and no use as render target or depth surface in any pool.
		if (!ValidSize(Width, Height) || Depth == 0 || Depth > 2048 || !LayoutOf(Format).Known || LayoutOf(Format).BlockSize > 1 || Levels > 16 || (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Texture = Adopt(*this, new VolumeTextureObject(this, Width, Height, Depth, Levels, Usage, Format, Pool));
		Record("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, uint32_t(Format), uint32_t(Pool), static_cast<IUnknown*>(*Texture));
		return D3D_OK;
	}

	HRESULT Device::CreateCubeTexture(uint32_t EdgeLength, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** Texture, void*)
	{
		if (!Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		// The edge length is checked as both width and height, since the faces are square.
		if (!ValidSize(EdgeLength, EdgeLength) || !LayoutOf(Format).Known || Levels > 16)
			return D3DERR_INVALIDCALL;
		if ((Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && Pool != D3DPOOL_DEFAULT)
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Texture = Adopt(*this, new CubeTextureObject(this, EdgeLength, Levels, Usage, Format, Pool));
		Record("CreateCubeTexture", EdgeLength, Levels, Usage, uint32_t(Format), uint32_t(Pool), static_cast<IUnknown*>(*Texture));
		return D3D_OK;
	}

	HRESULT Device::CreateVertexBuffer(uint32_t Length, uint32_t Usage, uint32_t FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** Buffer, void*)
	{
		if (!Buffer)
			return D3DERR_INVALIDCALL;
		*Buffer = nullptr;
		// The size must lie between 1 byte and 256 MiB, which is 268435456 bytes.
		if (Length == 0 || Length > (256u << 20))
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Buffer = Adopt(*this, new VertexBufferObject(this, Length, Usage, FVF, Pool));
		Record("CreateVertexBuffer", Length, Usage, FVF, uint32_t(Pool), static_cast<IUnknown*>(*Buffer));
		return D3D_OK;
	}

	HRESULT Device::CreateIndexBuffer(uint32_t Length, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** Buffer, void*)
	{
		if (!Buffer)
			return D3DERR_INVALIDCALL;
		*Buffer = nullptr;
		// The format has to be one of the two index sizes, because DrawIndexedPrimitive treats
		// whatever is not INDEX32 as two bytes wide.
		if (Length == 0 || Length > (256u << 20) || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Buffer = Adopt(*this, new IndexBufferObject(this, Length, Usage, Format, Pool));
		Record("CreateIndexBuffer", Length, Usage, uint32_t(Format), uint32_t(Pool), static_cast<IUnknown*>(*Buffer));
		return D3D_OK;
	}

	HRESULT Device::CreateRenderTarget(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE, uint32_t, int32_t Lockable, IDirect3DSurface9** Surface, void*)
	{
		if (!Surface)
			return D3DERR_INVALIDCALL;
		*Surface = nullptr;
		// Depth and block-compressed formats are refused. The multisample arguments have no name
		// and no effect, so a request for multisampling still gives a plain surface.
		if (!ValidSize(Width, Height) || !LayoutOf(Format).Known || LayoutOf(Format).Depth || LayoutOf(Format).BlockSize > 1)
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		auto* Created = Adopt(*this, new SurfaceObject(this, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, Format, Width, Height));
		// Set after construction, as Lockable is not among the constructor's arguments. Created
		// keeps the concrete type for this, since the public interface has no such field.
		Created->Lockable = Lockable != 0;
		*Surface = Created;
		Record("CreateRenderTarget", Width, Height, uint32_t(Format), static_cast<IUnknown*>(Created));
		return D3D_OK;
	}

	HRESULT Device::CreateDepthStencilSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE, uint32_t, int32_t Discard, IDirect3DSurface9** Surface, void*)
	{
		if (!Surface)
			return D3DERR_INVALIDCALL;
		*Surface = nullptr;
		// The format must be a depth format. Discard appears in the log only and changes nothing
		// about the surface.
		if (!ValidSize(Width, Height) || !LayoutOf(Format).Depth)
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		auto* Created = Adopt(*this, new SurfaceObject(this, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, Format, Width, Height));
		Created->Lockable = false;
		*Surface = Created;
		Record("CreateDepthStencilSurface", Width, Height, uint32_t(Format), Discard, static_cast<IUnknown*>(Created));
		return D3D_OK;
	}

	HRESULT Device::CreateOffscreenPlainSurface(uint32_t Width, uint32_t Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** Surface, void*)
	{
		if (!Surface)
			return D3DERR_INVALIDCALL;
		*Surface = nullptr;
		// The managed pool is refused here. The surface is made with usage 0, so SetRenderTarget
		// will not take it and StretchRect cannot write to it, while ColorFill can when it is in
		// the default pool.
		if (!ValidSize(Width, Height) || !LayoutOf(Format).Known || LayoutOf(Format).Depth || Pool == D3DPOOL_MANAGED)
			return D3DERR_INVALIDCALL;
		if (ConsumeFailure(Options.Failures.FailCreateResource))
			return D3DERR_OUTOFVIDEOMEMORY;
		*Surface = Adopt(*this, new SurfaceObject(this, Pool, 0, Format, Width, Height));
		Record("CreateOffscreenPlainSurface", Width, Height, uint32_t(Format), uint32_t(Pool), static_cast<IUnknown*>(*Surface));
		return D3D_OK;
	}

	HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* Elements, IDirect3DVertexDeclaration9** Declaration)
	{
		if (!Elements || !Declaration)
			return D3DERR_INVALIDCALL;
		*Declaration = nullptr;
		std::vector<D3DVERTEXELEMENT9> List;
		// The list ends at the element whose stream is D3DDECL_END_STREAM, and the caller must
		// supply that end mark. The mark itself is not stored.
		for (size_t I = 0; Elements[I].Stream != D3DDECL_END_STREAM; ++I)
		{
			const D3DVERTEXELEMENT9& E = Elements[I];
			// Up to 64 elements are accepted; a 65th before the end mark is refused. The stream
			// check is what lets DrawCommon index Bound.Streams by E.Stream without a test of its
			// own.
			if (I >= 64 || E.Stream >= MaxStreams || E.Type >= D3DDECLTYPE_UNUSED || E.Usage > D3DDECLUSAGE_SAMPLE)
				return D3DERR_INVALIDCALL;
			List.push_back(E);
		}
		*Declaration = Adopt(*this, new DeclarationObject(this, std::move(List)));
		Record("CreateVertexDeclaration", static_cast<IUnknown*>(*Declaration));
		return D3D_OK;
	}

	HRESULT Device::CreateVertexShader(const uint32_t* Function, IDirect3DVertexShader9** Shader)
	{
		if (!Function || !Shader)
			return D3DERR_INVALIDCALL;
		*Shader = nullptr;
		ProgramText Text;
		// No length comes with the code, so the reader has to find the end from the words
		// themselves. The flag asks for a vertex program; CreatePixelShader passes false. Code
		// that cannot be read creates no object.
		if (!ReadShaderBlobUnbounded(Function, true, Text))
			return D3DERR_INVALIDCALL;
		*Shader = Adopt(*this, new VertexShaderObject(this, std::move(Text)));
		Record("CreateVertexShader", static_cast<IUnknown*>(*Shader));
		return D3D_OK;
	}

	HRESULT Device::CreatePixelShader(const uint32_t* Function, IDirect3DPixelShader9** Shader)
	{
		if (!Function || !Shader)
			return D3DERR_INVALIDCALL;
		*Shader = nullptr;
		ProgramText Text;
		// The program is parsed before Adopt, so a failed read uses up no Id.
		if (!ReadShaderBlobUnbounded(Function, false, Text))
			return D3DERR_INVALIDCALL;
		*Shader = Adopt(*this, new PixelShaderObject(this, std::move(Text)));
		Record("CreatePixelShader", static_cast<IUnknown*>(*Shader));
		return D3D_OK;
	}

	HRESULT Device::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** Query)
	{
		// Event queries are the only type supported.
		if (Type != D3DQUERYTYPE_EVENT)
			return D3DERR_NOTAVAILABLE;
		// This comes before the null test on Query, so a planned failure can also answer a caller
		// that only asks for support. Such a question is not logged, as Record runs only once an
		// object exists.
		if (ConsumeFailure(Options.Failures.FailCreateQuery))
			return D3DERR_NOTAVAILABLE;
		// A null out-pointer only asks whether the type is supported.
		if (!Query)
			return D3D_OK;
		*Query = Adopt(*this, new QueryObject(this, Type));
		Record("CreateQuery", uint32_t(Type), static_cast<IUnknown*>(*Query));
		return D3D_OK;
	}

	// Copies -----------------------------------------------------------------

	HRESULT Device::UpdateSurface(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const int32_t* DestPoint)
	{
		Record("UpdateSurface", static_cast<IUnknown*>(Source), static_cast<IUnknown*>(Destination));
		auto* From = static_cast<SurfaceObject*>(Source);
		auto* To = static_cast<SurfaceObject*>(Destination);
		// Copies go one way, from system memory to the default pool, and never convert: both
		// formats must be equal.
		if (!From || !To || From->Pool != D3DPOOL_SYSTEMMEM || To->Pool != D3DPOOL_DEFAULT || From->Pixels.Format != To->Pixels.Format)
			return D3DERR_INVALIDCALL;
		RECT FromRect = SourceRect ? *SourceRect : WholeOf(From->Pixels);
		int32_t X = DestPoint ? DestPoint[0] : 0, Y = DestPoint ? DestPoint[1] : 0;
		// The target rectangle takes its size from the source, so this copy never scales. A source
		// 64 wide placed at X = 32 covers 32 to 96.
		RECT ToRect = { X, Y, X + (FromRect.right - FromRect.left), Y + (FromRect.bottom - FromRect.top) };
		if (!InsideRect(FromRect, From->Pixels.Width, From->Pixels.Height) || !InsideRect(ToRect, To->Pixels.Width, To->Pixels.Height))
			return D3DERR_INVALIDCALL;
		if (LayoutOf(From->Pixels.Format).BlockSize > 1)
		{
			// The OR joins the low bits of all four values, so a single test shows whether each is
			// a multiple of 4: 8, 4, 0 and 2 give 14, which leaves 2 and is refused. Blocks are 4
			// by 4 pixels and cannot be split.
			if ((FromRect.left | FromRect.top | X | Y) % 4)
				return D3DERR_INVALIDCALL;
			// Whole blocks: copy block rows.
			uint32_t Bytes = RowPitch(From->Pixels.Format, uint32_t(FromRect.right - FromRect.left));
			// Positions are divided by 4 to count blocks: Y = 8 starts at block row 2, and each
			// pass copies one row of whole blocks.
			for (uint32_t Row = 0; Row < RowCount(From->Pixels.Format, uint32_t(FromRect.bottom - FromRect.top)); ++Row)
				std::memcpy(&To->Pixels.Bytes[size_t(Y / 4 + Row) * To->Pixels.Pitch + size_t(X / 4) * LayoutOf(To->Pixels.Format).BytesPerBlock],
					&From->Pixels.Bytes[size_t(FromRect.top / 4 + Row) * From->Pixels.Pitch + size_t(FromRect.left / 4) * LayoutOf(From->Pixels.Format).BytesPerBlock], Bytes);
		}
		else
		{
			// The target is brought up to date first, or the texels outside the rectangle would be
			// older than the backend's.
			SyncForCpu(*To);
			CopyRect(From->Pixels, FromRect, To->Pixels, ToRect);
		}
		// Revision goes up with each write to the processor copy, so a change of the number shows
		// that the pixels changed.
		++To->Pixels.Revision;
		return D3D_OK;
	}

	HRESULT Device::GetRenderTargetData(IDirect3DSurface9* RenderTarget, IDirect3DSurface9* Destination)
	{
		Record("GetRenderTargetData", static_cast<IUnknown*>(RenderTarget), static_cast<IUnknown*>(Destination));
		auto* From = static_cast<SurfaceObject*>(RenderTarget);
		auto* To = static_cast<SurfaceObject*>(Destination);
		if (!From || !To || !IsRenderTarget(*From) || To->Pool != D3DPOOL_SYSTEMMEM || From->Pixels.Format != To->Pixels.Format ||
			From->Pixels.Width != To->Pixels.Width || From->Pixels.Height != To->Pixels.Height)
			return D3DERR_INVALIDCALL;
		// Wrong arguments are reported even on a lost device; only a valid call gets as far as
		// this answer.
		if (Health != DeviceHealth::Ready)
			return D3DERR_DEVICELOST;
		// The backend's pixels must be fetched before the copy. Size and format were found equal
		// above, so the whole byte array can then be assigned at once without going row by row.
		SyncForCpu(*From);
		To->Pixels.Bytes = From->Pixels.Bytes;
		++To->Pixels.Revision;
		return D3D_OK;
	}

	HRESULT Device::StretchRect(IDirect3DSurface9* Source, const RECT* SourceRect, IDirect3DSurface9* Destination, const RECT* DestRect, D3DTEXTUREFILTERTYPE Filter)
	{
		Record("StretchRect", static_cast<IUnknown*>(Source), static_cast<IUnknown*>(Destination), uint32_t(Filter));
		auto* From = static_cast<SurfaceObject*>(Source);
		auto* To = static_cast<SurfaceObject*>(Destination);
		// The target has to be a render target, while the source need only be in the default pool.
		// A surface cannot be copied onto itself.
		if (!From || !To || From == To || From->Pool != D3DPOOL_DEFAULT || To->Pool != D3DPOOL_DEFAULT || !IsRenderTarget(*To))
			return D3DERR_INVALIDCALL;
		RECT FromRect = SourceRect ? *SourceRect : WholeOf(From->Pixels);
		RECT ToRect = DestRect ? *DestRect : WholeOf(To->Pixels);
		if (!InsideRect(FromRect, From->Pixels.Width, From->Pixels.Height) || !InsideRect(ToRect, To->Pixels.Width, To->Pixels.Height))
			return D3DERR_INVALIDCALL;
		// The backend is asked first when the source is a render target too. If it declines by
		// returning false, the copy is done below on the processor copies.
		if (Renderer && IsRenderTarget(*From) && Renderer->Blit(*this, *From, FromRect, *To, ToRect, Filter))
			return D3D_OK;
		// The processor path cannot convert or decompress. It also picks the nearest texel
		// whatever Filter says.
		if (!SameLayoutFormats(From->Pixels.Format, To->Pixels.Format) || LayoutOf(From->Pixels.Format).BlockSize > 1)
			return D3DERR_INVALIDCALL;
		// Both surfaces are fetched: the source because it is read, the target because a partial
		// rectangle must leave the rest intact.
		SyncForCpu(*From);
		SyncForCpu(*To);
		CopyRect(From->Pixels, FromRect, To->Pixels, ToRect);
		// The source's alpha was copied into a byte that X8R8G8B8 does not use. It is set to 0xFF
		// so that the target counts as opaque.
		if (To->Pixels.Format == D3DFMT_X8R8G8B8 && From->Pixels.Format == D3DFMT_A8R8G8B8)
		{
			for (int32_t Y = ToRect.top; Y < ToRect.bottom; ++Y)
				for (int32_t X = ToRect.left; X < ToRect.right; ++X)
					To->Pixels.Bytes[size_t(Y) * To->Pixels.Pitch + size_t(X) * 4 + 3] = 0xFF;
		}
		++To->Pixels.Revision;
		return D3D_OK;
	}

	HRESULT Device::ColorFill(IDirect3DSurface9* Surface, const RECT* Rect, D3DCOLOR Color)
	{
		Record("ColorFill", static_cast<IUnknown*>(Surface), Color);
		auto* Target = static_cast<SurfaceObject*>(Surface);
		if (!Target || Target->Pool != D3DPOOL_DEFAULT)
			return D3DERR_INVALIDCALL;
		RECT Area = Rect ? *Rect : WholeOf(Target->Pixels);
		uint8_t Texel[16];
		// The colour is packed once and the same bytes are copied to each texel. Size is 0 for a
		// format that cannot be filled, and such a call is refused before any pixel is touched.
		uint32_t Size = PackColor(Target->Pixels.Format, Color, Texel);
		if (!Size || !InsideRect(Area, Target->Pixels.Width, Target->Pixels.Height))
			return D3DERR_INVALIDCALL;
		// Needed because Rect may cover only part of the surface.
		SyncForCpu(*Target);
		for (int32_t Y = Area.top; Y < Area.bottom; ++Y)
			for (int32_t X = Area.left; X < Area.right; ++X)
				std::memcpy(&Target->Pixels.Bytes[size_t(Y) * Target->Pixels.Pitch + size_t(X) * Size], Texel, Size);
		++Target->Pixels.Revision;
		return D3D_OK;
	}

	// Targets ----------------------------------------------------------------

	HRESULT Device::SetRenderTarget(uint32_t Index, IDirect3DSurface9* Surface)
	{
		Record("SetRenderTarget", Index, static_cast<IUnknown*>(Surface));
		auto* Target = static_cast<SurfaceObject*>(Surface);
		// Slot 0 can be replaced but not emptied, since the viewport and scissor take their size
		// from it. Null in a higher slot unbinds that target.
		if (Index >= MaxRenderTargets || (Index == 0 && !Target) || (Target && !IsRenderTarget(*Target)))
			return D3DERR_INVALIDCALL;
		// Counts are moved while the slot still names the old target; afterwards the slot and the
		// Id in State follow together.
		Bind(Bound.RenderTargets[Index], Target);
		Bound.RenderTargets[Index] = Target;
		State.RenderTargets[Index] = Target ? Target->Id : 0;
		if (Index == 0)
		{
			// A new first target resets the viewport and scissor to all of it.
			State.Viewport = { 0, 0, Target->Pixels.Width, Target->Pixels.Height, 0.0f, 1.0f };
			State.Scissor = WholeOf(Target->Pixels);
		}
		return D3D_OK;
	}

	HRESULT Device::GetRenderTarget(uint32_t Index, IDirect3DSurface9** Surface)
	{
		if (Index >= MaxRenderTargets || !Surface)
			return D3DERR_INVALIDCALL;
		*Surface = Bound.RenderTargets[Index];
		// An empty slot is reported as D3DERR_NOTFOUND, with null already written to the caller's
		// pointer. GetTexture differs and returns D3D_OK for an empty sampler.
		if (!*Surface)
			return D3DERR_NOTFOUND;
		Bound.RenderTargets[Index]->AddPublic();
		return D3D_OK;
	}

	HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* Surface)
	{
		Record("SetDepthStencilSurface", static_cast<IUnknown*>(Surface));
		auto* Target = static_cast<SurfaceObject*>(Surface);
		// Null is allowed and leaves the device without a depth surface. Clear then refuses the
		// depth and stencil flags.
		if (Target && !LayoutOf(Target->Pixels.Format).Depth)
			return D3DERR_INVALIDCALL;
		Bind(Bound.DepthStencil, Target);
		Bound.DepthStencil = Target;
		State.DepthStencil = Target ? Target->Id : 0;
		return D3D_OK;
	}

	HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** Surface)
	{
		if (!Surface)
			return D3DERR_INVALIDCALL;
		*Surface = Bound.DepthStencil;
		if (!*Surface)
			return D3DERR_NOTFOUND;
		Bound.DepthStencil->AddPublic();
		return D3D_OK;
	}

	// Frame ------------------------------------------------------------------

	HRESULT Device::BeginScene()
	{
		Record("BeginScene");
		// Scenes do not nest: a second BeginScene fails and leaves the first one open. DrawCommon
		// refuses draws while InScene is false.
		if (InScene)
			return D3DERR_INVALIDCALL;
		InScene = true;
		return D3D_OK;
	}

	HRESULT Device::EndScene()
	{
		Record("EndScene");
		if (!InScene)
			return D3DERR_INVALIDCALL;
		InScene = false;
		return D3D_OK;
	}

	HRESULT Device::Clear(uint32_t Count, const D3DRECT* Rects, uint32_t Flags, D3DCOLOR Color, float Z, uint32_t Stencil)
	{
		Record("Clear", Count, Flags, Color, Z, Stencil);
		if ((Count && !Rects) || !Flags)
			return D3DERR_INVALIDCALL;
		// Asking for depth or stencil with no depth surface refuses the whole call, so the colour
		// is not cleared either. It also allows the use of Bound.DepthStencil below without a
		// test.
		if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !Bound.DepthStencil)
			return D3DERR_INVALIDCALL;
		// A lost device accepts the clear and does nothing, so only Present and the
		// cooperative-level test make a frame loop notice the loss.
		if (Health != DeviceHealth::Ready)
			return D3D_OK;
		if (Renderer)
		{
			Renderer->Clear(*this, Count, Rects, Flags, Color, Z, Stencil);
			return D3D_OK;
		}
		// The recording device clears its processor copies: the viewport,
		// cut by each rectangle when rectangles are given.
		const D3DVIEWPORT9& V = State.Viewport;
		std::vector<RECT> Areas;
		RECT Whole = { int32_t(V.X), int32_t(V.Y), int32_t(V.X + V.Width), int32_t(V.Y + V.Height) };
		if (Count == 0)
			Areas.push_back(Whole);
		// Each rectangle is cut to the viewport: with a viewport of 640 by 480, a rectangle from x
		// 600 to 700 becomes 600 to 640. One that misses the viewport ends up with right below
		// left, and the loops in Fill then do not run.
		for (uint32_t I = 0; I < Count; ++I)
			Areas.push_back({ std::max(Whole.left, Rects[I].x1), std::max(Whole.top, Rects[I].y1), std::min(Whole.right, Rects[I].x2), std::min(Whole.bottom, Rects[I].y2) });
		auto Fill = [&](SurfaceObject& Target, auto&& Write) {
			for (const RECT& A : Areas)
			{
				// Cut once more to the target, because the viewport is checked against target 0
				// only and another bound surface may be smaller.
				int32_t Right = std::min<int32_t>(A.right, int32_t(Target.Pixels.Width));
				int32_t Bottom = std::min<int32_t>(A.bottom, int32_t(Target.Pixels.Height));
				for (int32_t Y = std::max(A.top, 0); Y < Bottom; ++Y)
					for (int32_t X = std::max(A.left, 0); X < Right; ++X)
						Write(&Target.Pixels.Bytes[size_t(Y) * Target.Pixels.Pitch + size_t(X) * LayoutOf(Target.Pixels.Format).BytesPerBlock]);
			}
			++Target.Pixels.Revision;
		};
		if (Flags & D3DCLEAR_TARGET)
		{
			for (SurfaceObject* Target : Bound.RenderTargets)
			{
				uint8_t Texel[16];
				// An empty slot and a format that cannot be filled both give size 0 and are passed
				// over without failing the call.
				uint32_t Size = Target ? PackColor(Target->Pixels.Format, Color, Texel) : 0;
				if (Size)
					Fill(*Target, [&](uint8_t* At) { std::memcpy(At, Texel, Size); });
			}
		}
		if (Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
		{
			D3DFORMAT Format = Bound.DepthStencil->Pixels.Format;
			// The existing texel is handed over, not just a packed value, so that clearing only
			// depth leaves the stencil bits in place and the other way round.
			Fill(*Bound.DepthStencil, [&](uint8_t* At) {
				PackDepthStencil(Format, Z, Stencil, (Flags & D3DCLEAR_ZBUFFER) != 0, (Flags & D3DCLEAR_STENCIL) != 0, At);
			});
		}
		return D3D_OK;
	}

	HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE Type, const D3DMATRIX* Matrix)
	{
		// Only shader programs draw here; the fixed-function transforms are
		// accepted and kept nowhere.
		Record("SetTransform", uint32_t(Type));
		return Matrix ? D3D_OK : D3DERR_INVALIDCALL;
	}

	HRESULT Device::SetViewport(const D3DVIEWPORT9* Viewport)
	{
		if (!Viewport)
			return D3DERR_INVALIDCALL;
		// Recorded only after the null test, since the log line reads the fields.
		Record("SetViewport", Viewport->X, Viewport->Y, Viewport->Width, Viewport->Height, Viewport->MinZ, Viewport->MaxZ);
		SurfaceObject* Target = Bound.RenderTargets[0];
		// The sums are taken in 64 bits so that a huge X plus a width cannot wrap round and seem
		// to fit. The depth test is written as a negated condition so that a NaN fails it too.
		if (Viewport->Width == 0 || Viewport->Height == 0 || uint64_t(Viewport->X) + Viewport->Width > Target->Pixels.Width ||
			uint64_t(Viewport->Y) + Viewport->Height > Target->Pixels.Height || !(Viewport->MinZ >= 0.0f && Viewport->MaxZ <= 1.0f))
			return D3DERR_INVALIDCALL;
		State.Viewport = *Viewport;
		return D3D_OK;
	}

	HRESULT Device::GetViewport(D3DVIEWPORT9* Viewport)
	{
		if (!Viewport)
			return D3DERR_INVALIDCALL;
		*Viewport = State.Viewport;
		return D3D_OK;
	}

	HRESULT Device::SetMaterial(const D3DMATERIAL9* Material)
	{
		// Like the transforms, a material is logged and tested for null but stored nowhere.
		Record("SetMaterial");
		return Material ? D3D_OK : D3DERR_INVALIDCALL;
	}

	HRESULT Device::SetRenderState(D3DRENDERSTATETYPE Type, uint32_t Value)
	{
		Record("SetRenderState", uint32_t(Type), Value);
		// The cast to unsigned lets one comparison catch negative values as well as those too
		// large for the array.
		if (uint32_t(Type) >= D3DRS_COUNT)
			return D3DERR_INVALIDCALL;
		State.RenderStates[Type] = Value;
		return D3D_OK;
	}

	HRESULT Device::GetRenderState(D3DRENDERSTATETYPE Type, uint32_t* Value)
	{
		if (uint32_t(Type) >= D3DRS_COUNT || !Value)
			return D3DERR_INVALIDCALL;
		*Value = State.RenderStates[Type];
		return D3D_OK;
	}

	HRESULT Device::SetTexture(uint32_t Sampler, IDirect3DBaseTexture9* Texture)
	{
		Record("SetTexture", Sampler, static_cast<IUnknown*>(Texture));
		if (Sampler >= MaxSamplers)
			return D3DERR_INVALIDCALL;
		// An interface that is not one of this implementation's textures casts to null and is
		// refused on the next test, while a null Texture is the normal way to empty the sampler.
		TextureBase* New = Texture ? dynamic_cast<TextureBase*>(Texture) : nullptr;
		if (Texture && !New)
			return D3DERR_INVALIDCALL;
		TextureBase* Old = Bound.Textures[Sampler];
		if (Old != New)
		{
			// The same order as in Bind: count the new texture, change the slot, then release the
			// old one, which may be destroyed by that. Bind is not used because the slot holds a
			// TextureBase and not an ObjectCore.
			if (New)
				New->Core().AddInternal();
			Bound.Textures[Sampler] = New;
			if (Old)
				Old->Core().ReleaseInternal();
		}
		State.Textures[Sampler] = New ? New->Core().Id : 0;
		return D3D_OK;
	}

	HRESULT Device::GetTexture(uint32_t Sampler, IDirect3DBaseTexture9** Texture)
	{
		if (Sampler >= MaxSamplers || !Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		if (TextureBase* Bound1 = Bound.Textures[Sampler])
		{
			// The caller gets a public reference of its own. TextureBase does not lead to the
			// interface directly, so the cast goes through the core object.
			Bound1->Core().AddPublic();
			*Texture = dynamic_cast<IDirect3DBaseTexture9*>(&Bound1->Core());
		}
		return D3D_OK;
	}

	HRESULT Device::SetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t Value)
	{
		Record("SetTextureStageState", Stage, uint32_t(Type), Value);
		// Stage and type are both array indexes, so both are checked before the store. The value
		// is kept as given.
		if (Stage >= MaxStages || uint32_t(Type) >= D3DTSS_COUNT)
			return D3DERR_INVALIDCALL;
		State.StageStates[Stage][Type] = Value;
		return D3D_OK;
	}

	HRESULT Device::GetTextureStageState(uint32_t Stage, D3DTEXTURESTAGESTATETYPE Type, uint32_t* Value)
	{
		if (Stage >= MaxStages || uint32_t(Type) >= D3DTSS_COUNT || !Value)
			return D3DERR_INVALIDCALL;
		*Value = State.StageStates[Stage][Type];
		return D3D_OK;
	}

	HRESULT Device::SetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t Value)
	{
		Record("SetSamplerState", Sampler, uint32_t(Type), Value);
		if (Sampler >= MaxSamplers || uint32_t(Type) >= D3DSAMP_COUNT)
			return D3DERR_INVALIDCALL;
		State.SamplerStates[Sampler][Type] = Value;
		return D3D_OK;
	}

	HRESULT Device::GetSamplerState(uint32_t Sampler, D3DSAMPLERSTATETYPE Type, uint32_t* Value)
	{
		if (Sampler >= MaxSamplers || uint32_t(Type) >= D3DSAMP_COUNT || !Value)
			return D3DERR_INVALIDCALL;
		*Value = State.SamplerStates[Sampler][Type];
		return D3D_OK;
	}

	HRESULT Device::SetScissorRect(const RECT* Rect)
	{
		if (!Rect)
			return D3DERR_INVALIDCALL;
		Record("SetScissorRect", Rect->left, Rect->top, Rect->right, Rect->bottom);
		State.Scissor = *Rect;
		return D3D_OK;
	}

	// Shaders, constants, streams --------------------------------------------

	HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* Declaration)
	{
		Record("SetVertexDeclaration", static_cast<IUnknown*>(Declaration));
		// A static cast, so the declaration has to come from this implementation; unlike
		// SetTexture there is no test. Null stays null and unbinds the slot. The shader, stream
		// and index setters work the same way.
		auto* New = static_cast<DeclarationObject*>(Declaration);
		Bind(Bound.Declaration, New);
		Bound.Declaration = New;
		State.Declaration = New ? New->Id : 0;
		return D3D_OK;
	}

	HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** Declaration)
	{
		if (!Declaration)
			return D3DERR_INVALIDCALL;
		*Declaration = Bound.Declaration;
		// With nothing bound the caller gets null and D3D_OK, and no reference is added. The two
		// shader getters behave alike.
		if (Bound.Declaration)
			Bound.Declaration->AddPublic();
		return D3D_OK;
	}

	HRESULT Device::SetVertexShader(IDirect3DVertexShader9* Shader)
	{
		Record("SetVertexShader", static_cast<IUnknown*>(Shader));
		auto* New = static_cast<VertexShaderObject*>(Shader);
		Bind(Bound.VertexShader, New);
		Bound.VertexShader = New;
		State.VertexShader = New ? New->Id : 0;
		return D3D_OK;
	}

	HRESULT Device::GetVertexShader(IDirect3DVertexShader9** Shader)
	{
		if (!Shader)
			return D3DERR_INVALIDCALL;
		*Shader = Bound.VertexShader;
		if (Bound.VertexShader)
			Bound.VertexShader->AddPublic();
		return D3D_OK;
	}

	HRESULT Device::SetPixelShader(IDirect3DPixelShader9* Shader)
	{
		Record("SetPixelShader", static_cast<IUnknown*>(Shader));
		auto* New = static_cast<PixelShaderObject*>(Shader);
		Bind(Bound.PixelShader, New);
		Bound.PixelShader = New;
		State.PixelShader = New ? New->Id : 0;
		return D3D_OK;
	}

	HRESULT Device::GetPixelShader(IDirect3DPixelShader9** Shader)
	{
		if (!Shader)
			return D3DERR_INVALIDCALL;
		*Shader = Bound.PixelShader;
		if (Bound.PixelShader)
			Bound.PixelShader->AddPublic();
		return D3D_OK;
	}

	HRESULT Device::SetVertexShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Count)
	{
		Record("SetVertexShaderConstantF", StartRegister, Count);
		// Written as a subtraction because StartRegister + Count could wrap past 32 bits and pass.
		// The test on StartRegister comes first so that the subtraction cannot go below zero. A
		// start equal to the register count is accepted only with Count 0.
		if (!Data || StartRegister > VertexConstantCount || Count > VertexConstantCount - StartRegister)
			return D3DERR_INVALIDCALL;
		// One register is four floats, or 16 bytes, so Count is in registers: a 4 by 4 matrix is
		// sent with Count 4 and copies 64 bytes.
		std::memcpy(State.VertexConstants[StartRegister], Data, size_t(Count) * 16);
		return D3D_OK;
	}

	HRESULT Device::SetVertexShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t Count)
	{
		Record("SetVertexShaderConstantB", StartRegister, Count);
		if (!Data || StartRegister > BoolConstantCount || Count > BoolConstantCount - StartRegister)
			return D3DERR_INVALIDCALL;
		// Each bool register takes one 32-bit integer, and any value but zero counts as true.
		for (uint32_t I = 0; I < Count; ++I)
			State.VertexBools[StartRegister + I] = Data[I] != 0;
		return D3D_OK;
	}

	HRESULT Device::SetPixelShaderConstantF(uint32_t StartRegister, const float* Data, uint32_t Count)
	{
		Record("SetPixelShaderConstantF", StartRegister, Count);
		if (!Data || StartRegister > PixelConstantCount || Count > PixelConstantCount - StartRegister)
			return D3DERR_INVALIDCALL;
		std::memcpy(State.PixelConstants[StartRegister], Data, size_t(Count) * 16);
		return D3D_OK;
	}

	HRESULT Device::SetPixelShaderConstantB(uint32_t StartRegister, const int32_t* Data, uint32_t Count)
	{
		Record("SetPixelShaderConstantB", StartRegister, Count);
		if (!Data || StartRegister > BoolConstantCount || Count > BoolConstantCount - StartRegister)
			return D3DERR_INVALIDCALL;
		for (uint32_t I = 0; I < Count; ++I)
			State.PixelBools[StartRegister + I] = Data[I] != 0;
		return D3D_OK;
	}

	HRESULT Device::SetStreamSource(uint32_t Stream, IDirect3DVertexBuffer9* Buffer, uint32_t Offset, uint32_t Stride)
	{
		Record("SetStreamSource", Stream, static_cast<IUnknown*>(Buffer), Offset, Stride);
		if (Stream >= MaxStreams)
			return D3DERR_INVALIDCALL;
		auto* New = static_cast<VertexBufferObject*>(Buffer);
		Bind(Bound.Streams[Stream], New);
		Bound.Streams[Stream] = New;
		// Offset and stride are stored next to the Id, and DrawCommon reads them from here for its
		// range check. They are stored for a null buffer too.
		State.Streams[Stream] = { New ? New->Id : 0, Offset, Stride };
		return D3D_OK;
	}

	HRESULT Device::SetIndices(IDirect3DIndexBuffer9* Indices)
	{
		Record("SetIndices", static_cast<IUnknown*>(Indices));
		auto* New = static_cast<IndexBufferObject*>(Indices);
		Bind(Bound.Indices, New);
		Bound.Indices = New;
		State.Indices = New ? New->Id : 0;
		return D3D_OK;
	}

	// Draws ------------------------------------------------------------------

	HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE Type, uint32_t StartVertex, uint32_t PrimitiveCount)
	{
		Record("DrawPrimitive", uint32_t(Type), StartVertex, PrimitiveCount);
		DrawCall Call;
		Call.Type = Type;
		Call.Start = StartVertex;
		// Worked out here so that DrawCommon deals in vertices for both kinds of draw. The two
		// zeros below stand for the index range, which a plain draw does not have.
		Call.VertexCount = VerticesFor(Type, PrimitiveCount);
		return DrawCommon(Call, PrimitiveCount, 0, 0);
	}

	HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, int32_t BaseVertexIndex, uint32_t MinVertexIndex, uint32_t NumVertices, uint32_t StartIndex, uint32_t PrimitiveCount)
	{
		Record("DrawIndexedPrimitive", uint32_t(Type), BaseVertexIndex, MinVertexIndex, NumVertices, StartIndex, PrimitiveCount);
		if (!Bound.Indices)
			return D3DERR_INVALIDCALL;
		DrawCall Call;
		Call.Indexed = true;
		Call.Type = Type;
		Call.BaseVertexIndex = BaseVertexIndex;
		Call.Start = StartIndex;
		Call.VertexCount = VerticesFor(Type, PrimitiveCount);
		uint32_t IndexSize = Bound.Indices->Format == D3DFMT_INDEX32 ? 4 : 2;
		// The indexes read must lie inside the index buffer: two triangles as a list from
		// StartIndex 6 need (6 + 6) * 2 = 24 bytes with 16-bit indexes. The sum is made in 64 bits
		// so that it cannot wrap.
		if (uint64_t(StartIndex + uint64_t(Call.VertexCount)) * IndexSize > Bound.Indices->Storage.Length)
			return D3DERR_INVALIDCALL;
		return DrawCommon(Call, PrimitiveCount, MinVertexIndex, NumVertices);
	}

	// The shared end of both draw calls. It first checks that the draw is allowed and stays inside
	// its buffers, then logs a snapshot if that is switched on, and last hands the call to the
	// backend if there is one.
	HRESULT Device::DrawCommon(const DrawCall& Call, uint32_t PrimitiveCount, uint32_t MinVertexIndex, uint32_t NumVertices)
	{
		// A vertex count of 0 covers both an empty draw and an unknown primitive type.
		if (!InScene || Call.VertexCount == 0 || PrimitiveCount > Options.Adapter.Caps.MaxPrimitiveCount)
			return D3DERR_INVALIDCALL;
		if (!Bound.Declaration)
			return D3DERR_INVALIDCALL;
		// Every element must read inside its stream's buffer for the
		// vertices the draw can reach.
		uint64_t FirstVertex, LastVertex;
		if (Call.Indexed)
		{
			FirstVertex = uint64_t(int64_t(Call.BaseVertexIndex) + MinVertexIndex);
			// The highest vertex comes from the range the caller states: base 100, MinVertexIndex
			// 0 and NumVertices 4 give 103. A negative base is fine as long as base plus minimum
			// is not below zero, which the next test ensures.
			LastVertex = FirstVertex + (NumVertices ? NumVertices - 1 : 0);
			if (int64_t(Call.BaseVertexIndex) + int64_t(MinVertexIndex) < 0)
				return D3DERR_INVALIDCALL;
		}
		else
		{
			FirstVertex = Call.Start;
			LastVertex = uint64_t(Call.Start) + Call.VertexCount - 1;
		}
		for (const D3DVERTEXELEMENT9& E : Bound.Declaration->Elements)
		{
			VertexBufferObject* Buffer = Bound.Streams[E.Stream];
			if (!Buffer)
				return D3DERR_INVALIDCALL;
			const StreamBinding& S = State.Streams[E.Stream];
			// One past the last byte this element reads. With offset 0, last vertex 3, stride 20
			// and an 8-byte element at 12, that is 60 + 12 + 8 = 80, so a buffer of 80 bytes is
			// just large enough.
			uint64_t End = uint64_t(S.Offset) + LastVertex * S.Stride + E.Offset + DeclTypeSize(E.Type);
			if (End > Buffer->Storage.Length)
				return D3DERR_INVALIDCALL;
		}
		(void)FirstVertex;
		// Placed after the checks, so a wrong draw still fails on a lost device, while a correct
		// one returns D3D_OK without being logged or drawn.
		if (Health != DeviceHealth::Ready)
			return D3D_OK;
		if (Options.RecordDraws)
		{
			// Gathers the whole state with the contents of the bound buffers, so that a record can
			// be studied without the live objects. Streams with nothing bound are left out, and
			// index bytes are taken only for an indexed draw.
			DrawRecord Snapshot;
			Snapshot.Indexed = Call.Indexed;
			Snapshot.Type = Call.Type;
			Snapshot.BaseVertexIndex = Call.BaseVertexIndex;
			Snapshot.MinVertexIndex = MinVertexIndex;
			Snapshot.NumVertices = NumVertices;
			Snapshot.Start = Call.Start;
			Snapshot.PrimitiveCount = PrimitiveCount;
			Snapshot.State = State;
			for (uint32_t S = 0; S < MaxStreams; ++S)
				if (Bound.Streams[S])
					Snapshot.StreamBytes[S] = Bound.Streams[S]->Storage.Bytes;
			if (Call.Indexed)
				Snapshot.IndexBytes = Bound.Indices->Storage.Bytes;
			Snapshot.Elements = Bound.Declaration->Elements;
			// The snapshot is moved into the log because it can carry whole buffers.
			DrawLog.push_back(std::move(Snapshot));
		}
		if (Renderer)
			Renderer->Draw(*this, Call);
		return D3D_OK;
	}

	// Tells whether the device shows its frames in a window. WhyNot may be null, and it is written
	// only when there is a backend that shows no window; in the other cases the caller's text
	// stays as it was.
	bool PresentsToWindow(IDirect3DDevice9* Target, std::string* WhyNot)
	{
		// A device from another implementation casts to null and gives false with no reason.
		auto* Own = dynamic_cast<Device*>(Target);
		if (!Own)
			return false;
		if (Own->Renderer && Own->Renderer->ShowsWindow())
			return true;
		// The recording device draws nowhere by design: no reason to give.
		if (WhyNot && Own->Renderer)
			*WhyNot = !Own->WindowRefused.empty() ? Own->WindowRefused : "no window was named";
		return false;
	}
}
