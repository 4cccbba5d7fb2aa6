// The OpenGL 3.3 backend. One mapping of the device's conventions holds
// everywhere: targets are stored top row first (the vertex epilogue flips y,
// so memory row 0 is the top, and only a window blit flips back), clip depth
// 0..w becomes -w..w, the half-pixel offset of pixel centres is applied once
// in the vertex epilogue, faces keep their on-screen winding under the flip,
// and constants are uploaded as the device holds them.
#include "Device.h"
#include "FormatLayout.h"
#include "GLContext.h"
#include "GLFormats.h"
#include "RenderBackends.h"
#include "platform/d3d9/WindowFit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <cmath>
#include <cstring>
#include <map>

#if GH_HAVE_SQUISH
#include <squish.h>
#endif

namespace d3d9
{
	class GLBackend;

	namespace
	{
		// The OpenGL texture behind a texture or lone surface, owned through that object's Mirror.
		// Its destructor calls OpenGL, so the context must be current when it dies.
		struct TextureMirror : BackendData
		{
			GLuint Name = 0;
			GLenum Target = GL_TEXTURE_2D;
			// The image revision last uploaded, one entry per level and face at Level * Faces +
			// Face: level 2, face 3 of a cube is entry 15.
			std::vector<uint64_t> Uploaded;
			// Set by Mirrored to call ForgetTexture. It holds a bare pointer to the backend, so
			// the mirror must go before the backend does.
			std::function<void(GLuint)> Dropped;
			~TextureMirror() override
			{
				// Runs before the delete, while the name still belongs to this texture, so the
				// framebuffers and units that refer to it can be found.
				if (Dropped)
					Dropped(Name);
				if (Name)
					glDeleteTextures(1, &Name);
			}
		};

		// The OpenGL buffer behind a vertex or index buffer. BufferFor compares both the revision
		// and the address of the bytes, and uploads again if either has changed.
		struct BufferMirror : BackendData
		{
			GLuint Name = 0;
			uint64_t Uploaded = 0;
			const void* Storage = nullptr;
			~BufferMirror() override
			{
				if (Name)
					glDeleteBuffers(1, &Name);
			}
		};

		// Holds the latest fence of an event query; IssueEvent replaces it and EventDone polls it.
		struct FenceMirror : BackendData
		{
			GLsync Fence = nullptr;
			~FenceMirror() override
			{
				if (Fence)
					glDeleteSync(Fence);
			}
		};

		// Where a surface lives in OpenGL.
		struct Attachment
		{
			// 0 means there is no OpenGL texture, and callers test for that before using the rest.
			GLuint Texture = 0;
			GLenum Target = GL_TEXTURE_2D;
			GLint Level = 0;
			bool Depth = false;
			bool Stencil = false;
			// Orders framebuffer keys. Depth and Stencil are left out because they follow from the
			// format of the texture, so equal names already imply equal flags.
			bool operator<(const Attachment& Other) const
			{
				return std::tie(Texture, Target, Level) < std::tie(Other.Texture, Other.Target, Other.Level);
			}
		};

		// A linked shader pair with its uniform locations and a copy of the values last sent. A
		// location of -1 means the program has no such uniform; OpenGL ignores a set to -1, which
		// lets UploadConstants skip most checks.
		struct Program
		{
			GLuint Name = 0;
			// A failed pair stays in the cache, so it is compiled and reported once and later
			// draws with it return early.
			bool Failed = false;
			GLint VertexConstants = -1, PixelConstants = -1, VertexBools = -1, PixelBools = -1;
			GLint HalfPixel = -1, AlphaFunc = -1, AlphaRef = -1;
			// The registers of each array the program keeps (the compiler drops those past the last it reads);
			// 0 where its elements cannot be set by the location of the first plus their index.
			uint32_t VertexConstantSize = 0, PixelConstantSize = 0;
			// The values the program's uniforms hold (once Uploaded): programs keep their uniforms apart.
			struct Values
			{
				float VertexConstants[VertexConstantCount][4];
				float PixelConstants[PixelConstantCount][4];
				int32_t VertexBools[BoolConstantCount];
				int32_t PixelBools[BoolConstantCount];
				float HalfPixel[2];
				GLint AlphaFunc;
				float AlphaRef;
			};
			// Starts zeroed, but says nothing about the program until Uploaded is true: the first
			// upload ignores it and sends the values whole.
			std::unique_ptr<Values> Had = std::make_unique<Values>();
			bool Uploaded = false;
		};

		// Goes in front of the vertex program's source, since #version has to come first in the
		// text. The attribute locations must agree with LocationOf. gh_Position is an ordinary
		// global that the epilogue turns into gl_Position.
		const char* VertexPrelude =
			"#version 330 core\n"
			"uniform vec4 gh_VC[256];\n"
			"uniform bool gh_VB[16];\n"
			"uniform vec2 gh_HalfPixel;\n"
			"layout(location = 0) in vec4 gh_POSITION;\n"
			"layout(location = 1) in vec4 gh_BLENDWEIGHT;\n"
			"layout(location = 2) in vec4 gh_BLENDINDICES;\n"
			"layout(location = 3) in vec4 gh_NORMAL;\n"
			"layout(location = 4) in vec4 gh_TANGENT;\n"
			"layout(location = 5) in vec4 gh_BINORMAL;\n"
			"layout(location = 6) in vec4 gh_COLOR0;\n"
			"layout(location = 7) in vec4 gh_COLOR1;\n"
			"layout(location = 8) in vec4 gh_TEXCOORD0;\n"
			"layout(location = 9) in vec4 gh_TEXCOORD1;\n"
			"layout(location = 10) in vec4 gh_TEXCOORD2;\n"
			"layout(location = 11) in vec4 gh_TEXCOORD3;\n"
			"layout(location = 12) in vec4 gh_TEXCOORD4;\n"
			"layout(location = 13) in vec4 gh_TEXCOORD5;\n"
			"layout(location = 14) in vec4 gh_TEXCOORD6;\n"
			"layout(location = 15) in vec4 gh_TEXCOORD7;\n"
			"vec4 gh_Position;\n"
			// Passes of one surface through different programs compare their depths as equal.
			"invariant gl_Position;\n";

		// Converts the position after gh_main has run. Depth 0 becomes -w and depth w stays w. The
		// half-pixel offset is multiplied by w so that it is still the same distance after the
		// perspective divide.
		const char* VertexEpilogue =
			"void main()\n"
			"{\n"
			"  gh_Position = vec4(0.0, 0.0, 0.0, 1.0);\n"
			"  gh_main();\n"
			"  vec4 P = gh_Position;\n"
			"  P.y = -P.y;\n"
			"  P.xy += gh_HalfPixel * P.w;\n"
			"  P.z = 2.0 * P.z - P.w;\n"
			"  gl_Position = P;\n"
			"}\n";

		// The output locations 0 to 3 match the colour attachments that FramebufferFor sets up,
		// slot by slot.
		const char* PixelPrelude =
			"#version 330 core\n"
			"uniform vec4 gh_PC[224];\n"
			"uniform bool gh_PB[16];\n"
			"uniform int gh_AlphaFunc;\n"
			"uniform float gh_AlphaRef;\n"
			"layout(location = 0) out vec4 gh_Color0;\n"
			"layout(location = 1) out vec4 gh_Color1;\n"
			"layout(location = 2) out vec4 gh_Color2;\n"
			"layout(location = 3) out vec4 gh_Color3;\n";

		// The alpha test compares in the 0-255 steps of the reference value.
		const char* PixelAlphaTest =
			"bool gh_AlphaPasses(float A)\n"
			"{\n"
			"  float V = floor(clamp(A, 0.0, 1.0) * 255.0 + 0.5);\n"
			"  switch (gh_AlphaFunc) {\n"
			"  case 1: return false;\n"
			"  case 2: return V < gh_AlphaRef;\n"
			"  case 3: return V == gh_AlphaRef;\n"
			"  case 4: return V <= gh_AlphaRef;\n"
			"  case 5: return V > gh_AlphaRef;\n"
			"  case 6: return V != gh_AlphaRef;\n"
			"  case 7: return V >= gh_AlphaRef;\n"
			"  default: return true;\n"
			"  }\n"
			"}\n";
		// Opens main and leaves it open: ProgramFor appends the optional discard and the closing
		// brace. The outputs are zeroed first because an output that the program does not write
		// would be undefined.
		const char* PixelMain =
			"void main()\n"
			"{\n"
			"  gh_Color0 = vec4(0.0); gh_Color1 = vec4(0.0); gh_Color2 = vec4(0.0); gh_Color3 = vec4(0.0);\n"
			"  gh_main();\n";
		// Has to follow gh_main, as it tests the alpha that gh_main wrote to the first target.
		const char* PixelAlphaDiscard = "  if (!gh_AlphaPasses(gh_Color0.a)) discard;\n";

		// Whether the alpha test can fail a pixel: without it a program needs no discard, which spares a
		// rasteriser the per-pixel kill (the pixels are the same).
		bool AlphaTests(const uint32_t* RS)
		{
			const uint32_t Func = RS[D3DRS_ALPHATESTENABLE] ? RS[D3DRS_ALPHAFUNC] : uint32_t(D3DCMP_ALWAYS);
			// NEVER to GREATEREQUAL can reject a pixel. ALWAYS and values outside the enum cannot,
			// which agrees with the default case of the shader's switch.
			return Func >= D3DCMP_NEVER && Func < D3DCMP_ALWAYS;
		}

		// A stencil test that passes every pixel and writes no value changes nothing: it is left off.
		bool StencilInert(const uint32_t* RS)
		{
			// The stencil-fail operation is not looked at, because a test with ALWAYS cannot fail.
			// A zero write mask makes the other two operations harmless as well.
			auto Inert = [&](uint32_t Func, uint32_t DepthFail, uint32_t Pass) {
				return Func == D3DCMP_ALWAYS && ((RS[D3DRS_STENCILWRITEMASK] & 0xFF) == 0 || (DepthFail == D3DSTENCILOP_KEEP && Pass == D3DSTENCILOP_KEEP));
			};
			// The CCW states count just in two-sided mode; otherwise both faces use the first set,
			// as ApplyRasterStates sets them up.
			return Inert(RS[D3DRS_STENCILFUNC], RS[D3DRS_STENCILZFAIL], RS[D3DRS_STENCILPASS]) &&
				(!RS[D3DRS_TWOSIDEDSTENCILMODE] || Inert(RS[D3DRS_CCW_STENCILFUNC], RS[D3DRS_CCW_STENCILZFAIL], RS[D3DRS_CCW_STENCILPASS]));
		}

		GLenum CompareOf(uint32_t Func)
		{
			// Indexed by the D3DCMP value, which starts at 1 with NEVER; slot 0 and values past
			// the table fall back to passing.
			static const GLenum Map[] = { GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS };
			return Func < 9 ? Map[Func] : GL_ALWAYS;
		}

		// Alpha asks for the factor of the alpha equation, where colour factors are replaced by
		// their alpha counterparts.
		GLenum BlendOf(uint32_t Blend, bool Alpha)
		{
			switch (Blend)
			{
			case D3DBLEND_ZERO: return GL_ZERO;
			case D3DBLEND_ONE: return GL_ONE;
			case D3DBLEND_SRCCOLOR: return Alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
			case D3DBLEND_INVSRCCOLOR: return Alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
			case D3DBLEND_SRCALPHA: case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
			case D3DBLEND_INVSRCALPHA: case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
			case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
			case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
			case D3DBLEND_DESTCOLOR: return Alpha ? GL_DST_ALPHA : GL_DST_COLOR;
			case D3DBLEND_INVDESTCOLOR: return Alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
			case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
			case D3DBLEND_BLENDFACTOR: return Alpha ? GL_CONSTANT_ALPHA : GL_CONSTANT_COLOR;
			case D3DBLEND_INVBLENDFACTOR: return Alpha ? GL_ONE_MINUS_CONSTANT_ALPHA : GL_ONE_MINUS_CONSTANT_COLOR;
			default: return GL_ONE;
			}
		}

		GLenum BlendDestOf(uint32_t Source, uint32_t Dest, bool Alpha)
		{
			// The "both" source modes also fix the destination factor.
			if (Source == D3DBLEND_BOTHSRCALPHA)
				return GL_ONE_MINUS_SRC_ALPHA;
			// Here BlendOf has already turned the source factor into one minus source alpha, so
			// the pair is completed with source alpha and the Dest state is ignored.
			if (Source == D3DBLEND_BOTHINVSRCALPHA)
				return GL_SRC_ALPHA;
			return BlendOf(Dest, Alpha);
		}

		GLenum BlendOpOf(uint32_t Op)
		{
			switch (Op)
			{
			case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
			case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
			case D3DBLENDOP_MIN: return GL_MIN;
			case D3DBLENDOP_MAX: return GL_MAX;
			default: return GL_FUNC_ADD;
			}
		}

		GLenum StencilOpOf(uint32_t Op)
		{
			// Indexed by the D3DSTENCILOP value, from KEEP at 1. The saturating steps, 4 and 5,
			// become GL_INCR and GL_DECR, which clamp; the plain ones, 7 and 8, become the
			// wrapping forms.
			static const GLenum Map[] = { GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP };
			return Op < 9 ? Map[Op] : GL_KEEP;
		}

		// Wrap and unknown modes both end in the default, GL_REPEAT.
		GLenum AddressOf(uint32_t Mode)
		{
			switch (Mode)
			{
			case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
			case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
			case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
			case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
			default: return GL_REPEAT;
			}
		}

		GLenum PrimitiveOf(D3DPRIMITIVETYPE Type)
		{
			switch (Type)
			{
			case D3DPT_POINTLIST: return GL_POINTS;
			case D3DPT_LINELIST: return GL_LINES;
			case D3DPT_LINESTRIP: return GL_LINE_STRIP;
			case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
			case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
			default: return GL_TRIANGLES;
			}
		}

		// Some Direct3D states carry a float's bits in an integer: 0x3F800000 is 1.0. Copying the
		// bytes reinterprets them without breaking the aliasing rules, where a cast of the value
		// would give a huge number.
		float AsFloat(uint32_t Bits)
		{
			float F;
			std::memcpy(&F, &Bits, 4);
			return F;
		}

		// Attribute location of a declaration element, by its usage.
		int LocationOf(const D3DVERTEXELEMENT9& E)
		{
			// The numbers must match the layout locations in VertexPrelude: TEXCOORD3 is 8 + 3 =
			// 11. An element with -1 has no input there and is skipped by BindVertices.
			switch (E.Usage)
			{
			case D3DDECLUSAGE_POSITION: case D3DDECLUSAGE_POSITIONT: return E.UsageIndex == 0 ? 0 : -1;
			case D3DDECLUSAGE_BLENDWEIGHT: return 1;
			case D3DDECLUSAGE_BLENDINDICES: return 2;
			case D3DDECLUSAGE_NORMAL: return 3;
			case D3DDECLUSAGE_TANGENT: return 4;
			case D3DDECLUSAGE_BINORMAL: return 5;
			case D3DDECLUSAGE_COLOR: return E.UsageIndex < 2 ? 6 + E.UsageIndex : -1;
			case D3DDECLUSAGE_TEXCOORD: return E.UsageIndex < 8 ? 8 + E.UsageIndex : -1;
			default: return -1;
			}
		}

		// Describes one attribute of the buffer now bound to GL_ARRAY_BUFFER, so the caller must
		// bind that buffer first.
		void SetAttribute(GLuint Location, uint8_t Type, size_t Stride, size_t Offset)
		{
			// With a buffer bound, OpenGL reads this pointer as a byte offset into it.
			const void* At = reinterpret_cast<const void*>(Offset);
			GLsizei S = GLsizei(Stride);
			switch (Type)
			{
			case D3DDECLTYPE_FLOAT1: glVertexAttribPointer(Location, 1, GL_FLOAT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_FLOAT2: glVertexAttribPointer(Location, 2, GL_FLOAT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_FLOAT3: glVertexAttribPointer(Location, 3, GL_FLOAT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_FLOAT4: glVertexAttribPointer(Location, 4, GL_FLOAT, GL_FALSE, S, At); break;
			// A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA puts red back first
			// for the shader. OpenGL requires the normalized flag with it.
			case D3DDECLTYPE_D3DCOLOR: glVertexAttribPointer(Location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, S, At); break;
			// Not normalized: the shader sees 0.0 to 255.0, unlike UBYTE4N, which gives 0.0 to
			// 1.0.
			case D3DDECLTYPE_UBYTE4: glVertexAttribPointer(Location, 4, GL_UNSIGNED_BYTE, GL_FALSE, S, At); break;
			case D3DDECLTYPE_SHORT2: glVertexAttribPointer(Location, 2, GL_SHORT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_SHORT4: glVertexAttribPointer(Location, 4, GL_SHORT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_UBYTE4N: glVertexAttribPointer(Location, 4, GL_UNSIGNED_BYTE, GL_TRUE, S, At); break;
			case D3DDECLTYPE_SHORT2N: glVertexAttribPointer(Location, 2, GL_SHORT, GL_TRUE, S, At); break;
			case D3DDECLTYPE_SHORT4N: glVertexAttribPointer(Location, 4, GL_SHORT, GL_TRUE, S, At); break;
			case D3DDECLTYPE_USHORT2N: glVertexAttribPointer(Location, 2, GL_UNSIGNED_SHORT, GL_TRUE, S, At); break;
			case D3DDECLTYPE_USHORT4N: glVertexAttribPointer(Location, 4, GL_UNSIGNED_SHORT, GL_TRUE, S, At); break;
			// OpenGL takes the packed 10-bit types with four components, so the top two bits
			// arrive as w.
			case D3DDECLTYPE_UDEC3: glVertexAttribPointer(Location, 4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, S, At); break;
			case D3DDECLTYPE_DEC3N: glVertexAttribPointer(Location, 4, GL_INT_2_10_10_10_REV, GL_TRUE, S, At); break;
			case D3DDECLTYPE_FLOAT16_2: glVertexAttribPointer(Location, 2, GL_HALF_FLOAT, GL_FALSE, S, At); break;
			case D3DDECLTYPE_FLOAT16_4: glVertexAttribPointer(Location, 4, GL_HALF_FLOAT, GL_FALSE, S, At); break;
			// Returns before the enable, so an unknown type leaves the attribute disabled and the
			// shader reads a constant value for it.
			default: return;
			}
			glEnableVertexAttribArray(Location);
		}
	}

	// Draws through OpenGL with state it remembers between calls: the bound draw framebuffer, the
	// texture units, the sampler settings and each program's uniforms. Code that changes one of
	// these directly must also update or reset its record, or a later draw will skip a binding it
	// needs. Create has to succeed before the other calls are used.
	class GLBackend : public RenderBackend
	{
	public:
		explicit GLBackend(void* WindowId) : WindowId(WindowId) {}

		~GLBackend() override
		{
			// The deletes below need this context; the Context member itself is destroyed after
			// this body has run.
			Context.MakeCurrent();
			for (auto& [Key, Fbo] : Framebuffers)
				glDeleteFramebuffers(1, &Fbo);
			for (auto& [Key, P] : Programs)
				if (P.Name)
					glDeleteProgram(P.Name);
			// Still 0 if Create failed before the names were made, so nothing is deleted then.
			if (Samplers[0])
				glDeleteSamplers(GLsizei(MaxSamplers), Samplers);
			if (VertexArray)
				glDeleteVertexArrays(1, &VertexArray);
		}

		bool Create(std::string* Why, std::string* WindowRefused)
		{
			if (!Context.Create(WindowId, Why, WindowRefused))
				return false;
			// One vertex array serves the draws of this backend; the core profile does not draw
			// without one.
			glGenVertexArrays(1, &VertexArray);
			glGenSamplers(GLsizei(MaxSamplers), Samplers);
			GLint Count = 0;
			// The core profile lists its extensions by index rather than as one string.
			glGetIntegerv(GL_NUM_EXTENSIONS, &Count);
			for (GLint I = 0; I < Count; ++I)
			{
				const char* Name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(I)));
				if (Name && std::strcmp(Name, "GL_EXT_texture_compression_s3tc") == 0)
					HaveS3TC = true;
				if (Name && std::strcmp(Name, "GL_EXT_texture_filter_anisotropic") == 0)
					HaveAnisotropy = true;
			}
			// A value such as 1 forces the software decode of DXT textures even where the driver
			// takes them; an empty value or one starting with 0 changes nothing.
			if (const char* Off = std::getenv("GH_D3D9_NO_S3TC"))
				if (*Off && *Off != '0')
					HaveS3TC = false;
			return true;
		}

		void Activate() override { Context.MakeCurrent(); }

		bool Start(Device& Owner) override
		{
			Context.MakeCurrent();
			// Immediate presentation turns the wait for vertical sync off; other intervals wait
			// for one.
			Context.SetSwapInterval(Owner.Parameters.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
			return true;
		}

		bool ShowsWindow() const override { return Context.HasWindow(); }

		void Clear(Device& Owner, uint32_t Count, const D3DRECT* Rects, uint32_t Flags, D3DCOLOR Color, float Z, uint32_t Stencil) override
		{
			Context.MakeCurrent();
			if (!BindTargets(Owner))
				return;
			const D3DVIEWPORT9& V = Owner.State.Viewport;
			// glClear obeys the write masks, and a previous draw may have left them closed.
			// ApplyRasterStates sets the colour and depth masks again for the next draw.
			glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			glDepthMask(GL_TRUE);
			glStencilMask(0xFF);
			GLbitfield Mask = 0;
			if (Flags & D3DCLEAR_TARGET)
			{
				Mask |= GL_COLOR_BUFFER_BIT;
				// D3DCOLOR is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0 and alpha
				// 128 / 255.
				glClearColor(((Color >> 16) & 0xFF) / 255.0f, ((Color >> 8) & 0xFF) / 255.0f, (Color & 0xFF) / 255.0f, (Color >> 24) / 255.0f);
			}
			if (Flags & D3DCLEAR_ZBUFFER)
			{
				Mask |= GL_DEPTH_BUFFER_BIT;
				glClearDepth(std::clamp(Z, 0.0f, 1.0f));
			}
			if (Flags & D3DCLEAR_STENCIL)
			{
				Mask |= GL_STENCIL_BUFFER_BIT;
				glClearStencil(GLint(Stencil & 0xFF));
			}
			// glClear ignores the viewport but obeys the scissor box, so the box is what limits
			// the clear to an area.
			glEnable(GL_SCISSOR_TEST);
			auto ClearArea = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
				// Cuts the rectangle to the viewport: with a viewport from 0 to 640, a rectangle
				// from 600 to 700 clears 600 to 640. What ends up empty or inverted is skipped. No
				// flip is needed, as row 0 is the top.
				X1 = std::max<int32_t>(X1, int32_t(V.X));
				Y1 = std::max<int32_t>(Y1, int32_t(V.Y));
				X2 = std::min<int32_t>(X2, int32_t(V.X + V.Width));
				Y2 = std::min<int32_t>(Y2, int32_t(V.Y + V.Height));
				if (X2 <= X1 || Y2 <= Y1)
					return;
				glScissor(X1, Y1, X2 - X1, Y2 - Y1);
				glClear(Mask);
			};
			// No rectangles means the whole viewport, and the loop below then does nothing.
			if (Count == 0)
				ClearArea(int32_t(V.X), int32_t(V.Y), int32_t(V.X + V.Width), int32_t(V.Y + V.Height));
			for (uint32_t I = 0; I < Count; ++I)
				ClearArea(Rects[I].x1, Rects[I].y1, Rects[I].x2, Rects[I].y2);
			glDisable(GL_SCISSOR_TEST);
			MarkTargetsNewer(Owner, (Flags & D3DCLEAR_TARGET) != 0, (Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
		}

		void Draw(Device& Owner, const DrawCall& Call) override
		{
			Context.MakeCurrent();
			Bindings& B = Owner.Bound;
			DeviceState& S = Owner.State;
			// Both shaders are needed; there is no fixed-function path, so a draw without one of
			// them does nothing.
			if (!B.VertexShader || !B.PixelShader)
				return;
			Program* P = ProgramFor(*B.VertexShader, *B.PixelShader, AlphaTests(S.RenderStates));
			if (!P || P->Failed)
				return;
			// Must come before ApplyRasterStates, which reads the DepthBound and StencilBound
			// flags set here.
			if (!BindTargets(Owner))
				return;
			// UploadConstants sets uniforms of the program in use, so this has to come first.
			glUseProgram(P->Name);
			UploadConstants(*P, S);
			const D3DVIEWPORT9& V = S.Viewport;
			const uint32_t* RS = S.RenderStates;

			glViewport(GLint(V.X), GLint(V.Y), GLsizei(V.Width), GLsizei(V.Height));
			glDepthRange(V.MinZ, V.MaxZ);
			ApplyRasterStates(Owner);
			BindTextures(Owner);
			if (!BindVertices(Owner, Call))
				return;
			GLenum Mode = PrimitiveOf(Call.Type);
			if (Call.Indexed)
			{
				bool Wide = B.Indices->Format == D3DFMT_INDEX32;
				// Start counts indices, while OpenGL wants bytes: 6 becomes 24 for 32-bit indices
				// and 12 for 16-bit ones.
				size_t Offset = size_t(Call.Start) * (Wide ? 4 : 2);
				// BaseVertexIndex is added to each index after it is read, so the index buffer
				// itself needs no change.
				glDrawElementsBaseVertex(Mode, GLsizei(Call.VertexCount), Wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(Offset), Call.BaseVertexIndex);
			}
			else
				glDrawArrays(Mode, GLint(Call.Start), GLsizei(Call.VertexCount));
			// The index buffer binding belongs to the vertex array; unbinding the array keeps
			// later buffer binds from altering it.
			glBindVertexArray(0);
			// Depth counts as changed once depth or stencil is enabled, without looking at whether
			// the draw writes it.
			MarkTargetsNewer(Owner, true, RS[D3DRS_ZENABLE] || RS[D3DRS_STENCILENABLE]);
		}

		bool Blit(Device& Owner, SurfaceObject& Source, const RECT& From, SurfaceObject& Destination, const RECT& To, D3DTEXTUREFILTERTYPE Filter) override
		{
			(void)Owner;
			Context.MakeCurrent();
			bool Depth = LayoutOf(Source.Pixels.Format).Depth;
			// Copies between a depth and a colour surface are refused; false tells the caller that
			// nothing was copied.
			if (Depth != LayoutOf(Destination.Pixels.Format).Depth)
				return false;
			Attachment A = AttachmentOf(Source), Bt = AttachmentOf(Destination);
			if (!A.Texture || !Bt.Texture)
				return false;
			// Both framebuffers are looked up before either is bound, because creating a new one
			// resets the bindings.
			GLuint Read = FramebufferFor({ A }, nullptr), Draw = FramebufferFor({ Bt }, nullptr);
			if (Depth)
			{
				Read = FramebufferFor({}, &A);
				Draw = FramebufferFor({}, &Bt);
			}
			glBindFramebuffer(GL_READ_FRAMEBUFFER, Read);
			glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Draw);
			// A scissor left on by a draw would cut the copy.
			glDisable(GL_SCISSOR_TEST);
			glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			// Stencil is copied when both surfaces have it; otherwise depth goes alone.
			GLbitfield Mask = Depth ? (GL_DEPTH_BUFFER_BIT | (A.Stencil && Bt.Stencil ? GL_STENCIL_BUFFER_BIT : 0)) : GL_COLOR_BUFFER_BIT;
			// OpenGL rejects a linear filter for depth and stencil, so those use nearest whatever
			// Filter says.
			glBlitFramebuffer(From.left, From.top, From.right, From.bottom, To.left, To.top, To.right, To.bottom, Mask,
				!Depth && Filter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			// Keeps the record in step with the bind above, so that the next BindTargets binds its
			// framebuffer again.
			DrawFramebuffer = 0;
			// From now on the texture holds the truth, and Mirrored will not overwrite it with the
			// older bytes in memory.
			Destination.Pixels.BackendNewer = true;
			return true;
		}

		void Fetch(Device& Owner, SurfaceObject& Surface) override
		{
			(void)Owner;
			Context.MakeCurrent();
			GLFormat F = GLFormatOf(Surface.Pixels.Format);
			Attachment A = AttachmentOf(Surface);
			// Depth and compressed surfaces are not read back; their bytes in memory stay as they
			// are.
			if (!F.Known || F.Depth || F.Compressed || !A.Texture)
				return;
			GLuint Fbo = FramebufferFor({ A }, nullptr);
			glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo);
			glReadBuffer(GL_COLOR_ATTACHMENT0);
			uint32_t Texel = LayoutOf(Surface.Pixels.Format).BytesPerBlock;
			glPixelStorei(GL_PACK_ALIGNMENT, 1);
			// The row length is given in texels: a pitch of 1024 bytes with 4-byte texels is 256.
			// OpenGL then steps by the pitch even where the surface is narrower.
			glPixelStorei(GL_PACK_ROW_LENGTH, GLint(Surface.Pixels.Pitch / Texel));
			// Rows arrive in the order the image keeps them, since row 0 of the texture is already
			// the top.
			glReadPixels(0, 0, GLsizei(Surface.Pixels.Width), GLsizei(Surface.Pixels.Height), F.Format, F.Type, Surface.Pixels.Bytes.data());
			glPixelStorei(GL_PACK_ROW_LENGTH, 0);
			glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
			if (F.OpaqueAlpha)
				ForceOpaque(Surface.Pixels);
		}

		void Present(Device& Owner, void* DestWindow) override
		{
			(void)DestWindow;
			if (!Context.MakeCurrent() || !Context.HasWindow())
			{
				// Headless: the frame stays in the back buffer for whoever reads it.
				// It is finished here, as a swap would finish it, so a headless frame's
				// time counts its drawing rather than only its queueing.
				glFinish();
				return;
			}
			int W = 0, H = 0;
			Context.WindowSize(W, H);
			const uint32_t Width = Owner.BackBuffer->Pixels.Width, Height = Owner.BackBuffer->Pixels.Height;
			// A window or picture without area has nothing to show, so the frame is not swapped.
			if (W <= 0 || H <= 0 || !Width || !Height)
				return;
			const PresentRect To = FitPicture(Width, Height, uint32_t(W), uint32_t(H));
			Attachment A = AttachmentOf(*Owner.BackBuffer);
			glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferFor({ A }, nullptr));
			glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
			DrawFramebuffer = 0;
			glDisable(GL_SCISSOR_TEST);
			glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			if (To.Width != uint32_t(W) || To.Height != uint32_t(H))
			{
				// The bars where the window's aspect differs from the picture's.
				glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
				glClear(GL_COLOR_BUFFER_BIT);
			}
			// The only flip: memory row 0 is the top of the picture, the window's row 0 its bottom.
			const GLint Left = GLint(To.X), Bottom = H - GLint(To.Y + To.Height);
			// At equal size each pixel is copied as it is; a scaled picture is filtered.
			const bool Same = To.Width == Width && To.Height == Height;
			// The destination's y runs from high to low, which makes the blit flip. With H 720,
			// To.Y 60 and To.Height 600, Bottom is 60, so picture row 0 lands at y 660 and the
			// last row at 60.
			glBlitFramebuffer(0, 0, GLint(Width), GLint(Height), Left, Bottom + GLint(To.Height), Left + GLint(To.Width), Bottom,
				GL_COLOR_BUFFER_BIT, Same ? GL_NEAREST : GL_LINEAR);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			DrawFramebuffer = 0;
			Context.Swap();
		}

		void IssueEvent(Device& Owner, QueryObject& Query) override
		{
			(void)Owner;
			Context.MakeCurrent();
			auto* Mirror = dynamic_cast<FenceMirror*>(Query.Mirror.get());
			if (!Mirror)
			{
				Query.Mirror = std::make_unique<FenceMirror>();
				Mirror = static_cast<FenceMirror*>(Query.Mirror.get());
			}
			// Issuing again replaces the earlier fence, so the query reports on the latest issue
			// alone.
			if (Mirror->Fence)
				glDeleteSync(Mirror->Fence);
			Mirror->Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
		}

		bool EventDone(Device& Owner, QueryObject& Query, bool Flush) override
		{
			(void)Owner;
			Context.MakeCurrent();
			auto* Mirror = dynamic_cast<FenceMirror*>(Query.Mirror.get());
			// A query that was not issued has nothing to wait for and counts as done.
			if (!Mirror || !Mirror->Fence)
				return true;
			// The timeout of 0 makes this a poll that returns at once. Flush sends the queued
			// commands off; without that, the fence might stay in the queue and repeated polls
			// might not see it pass.
			GLenum State = glClientWaitSync(Mirror->Fence, Flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
			return State == GL_ALREADY_SIGNALED || State == GL_CONDITION_SATISFIED;
		}

	private:
		void* WindowId;
		GLContext Context;
		GLuint VertexArray = 0;
		GLuint Samplers[MaxSamplers] = {};
		bool HaveS3TC = false;
		bool HaveAnisotropy = false;
		// The key holds the colour slots in order and the depth attachment in the last place;
		// empty slots have texture 0.
		std::map<std::array<Attachment, MaxRenderTargets + 1>, GLuint> Framebuffers;
		// By vertex program, pixel program and whether the pixel program carries the alpha test.
		std::map<std::tuple<uint32_t, uint32_t, bool>, Program> Programs;

		// Framebuffers that hold a texture about to go are dropped with it,
		// so a later texture given the same name never meets them.
		void ForgetTexture(GLuint Name)
		{
			// Deleting the texture unbinds it, and its name may come back for another.
			for (UnitBinding& Unit : Units)
				if (Unit.Name == Name)
					Unit.Known = false;
			// Checks colour and depth slots alike, since both are in the key. erase returns the
			// next entry, so the iterator moves on by itself just when nothing was removed.
			for (auto It = Framebuffers.begin(); It != Framebuffers.end();)
			{
				bool Uses = false;
				for (const Attachment& A : It->first)
					Uses |= A.Texture == Name;
				if (Uses)
				{
					// Deleting the bound framebuffer binds the window's.
					if (It->second == DrawFramebuffer)
						DrawFramebuffer = 0;
					glDeleteFramebuffers(1, &It->second);
					It = Framebuffers.erase(It);
				}
				else
					++It;
			}
		}

		static void ForceOpaque(Image& Pixels)
		{
			uint32_t Texel = LayoutOf(Pixels.Format).BytesPerBlock;
			for (uint32_t Y = 0; Y < Pixels.Height; ++Y)
				for (uint32_t X = 0; X < Pixels.Width; ++X)
				{
					// Steps by Pitch between rows, as a row may be longer than its texels.
					uint8_t* At = &Pixels.Bytes[size_t(Y) * Pixels.Pitch + size_t(X) * Texel];
					// The unused bits of the X formats sit at the top of the little-endian texel.
					// For 4 bytes that is the last byte; for X1R5G5B5 it is one bit, and for the
					// remaining 2-byte case four, so 0x0123 becomes 0xF123.
					if (Texel == 4)
						At[3] = 0xFF;
					else if (Texel == 2)
						At[1] |= Pixels.Format == D3DFMT_X1R5G5B5 ? 0x80 : 0xF0;
				}
		}

		// Uploads one image into the bound texture, decoding compressed
		// data when the driver cannot take it.
		void UploadImage(GLenum Target, GLint Level, const Image& Pixels, const GLFormat& F, bool Allocate)
		{
			// Rows in memory may start at an odd address, while OpenGL's default expects multiples
			// of 4.
			glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
			GLsizei W = GLsizei(Pixels.Width), H = GLsizei(Pixels.Height);
			// Depth textures are just given storage; their contents come from clears, draws and
			// blits.
			if (F.Depth)
			{
				glTexImage2D(Target, Level, F.Internal, W, H, 0, F.Format, F.Type, nullptr);
				return;
			}
			if (F.Compressed)
			{
				if (HaveS3TC)
				{
					glCompressedTexImage2D(Target, Level, GLenum(F.Internal), W, H, 0, GLsizei(Pixels.Bytes.size()), Pixels.Bytes.data());
					return;
				}
				// Decoded to 4 bytes per texel. It starts zeroed, so without squish the texture is
				// transparent black.
				std::vector<uint8_t> Rgba(size_t(W) * H * 4, 0);
#if GH_HAVE_SQUISH
				// DXT2 and DXT4 store their blocks as DXT3 and DXT5 do and differ in whether
				// colour is premultiplied, so they share the decoders.
				int Flags = Pixels.Format == D3DFMT_DXT1 ? squish::kDxt1 : (Pixels.Format == D3DFMT_DXT3 || Pixels.Format == D3DFMT_DXT2) ? squish::kDxt3 : squish::kDxt5;
				squish::DecompressImage(Rgba.data(), W, H, Pixels.Bytes.data(), Flags);
#endif
				glTexImage2D(Target, Level, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
				return;
			}
			uint32_t Texel = LayoutOf(Pixels.Format).BytesPerBlock;
			// Given in texels, as in Fetch, and reset below so that it does not skew a later
			// upload of decoded data.
			glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(Pixels.Pitch / Texel));
			// Volumes are allocated anew on each upload. For flat images and cube faces, Allocate
			// is false once storage exists, and just the contents are replaced.
			if (Target == GL_TEXTURE_3D)
				glTexImage3D(Target, Level, F.Internal, W, H, GLsizei(Pixels.Depth), 0, F.Format, F.Type, Pixels.Bytes.data());
			else if (Allocate)
				glTexImage2D(Target, Level, F.Internal, W, H, 0, F.Format, F.Type, Pixels.Bytes.data());
			else
				glTexSubImage2D(Target, Level, 0, 0, W, H, F.Format, F.Type, Pixels.Bytes.data());
			glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
		}

		// Creates and refreshes the OpenGL copy of a texture (or of a lone
		// surface, which is a one-level texture).
		TextureMirror* Mirrored(ObjectCore& Core, TextureBase* Texture, SurfaceObject* Lone)
		{
			auto* Mirror = dynamic_cast<TextureMirror*>(Core.Mirror.get());
			D3DFORMAT Format = Texture ? Texture->Format : Lone->Pixels.Format;
			GLFormat F = GLFormatOf(Format);
			// Callers take null as no texture: the unit is left empty or the attachment gets
			// texture 0.
			if (!F.Known)
				return nullptr;
			uint32_t Levels = Texture ? Texture->Levels : 1;
			uint32_t Faces = Texture ? Texture->Faces : 1;
			bool Fresh = false;
			if (!Mirror)
			{
				auto Made = std::make_unique<TextureMirror>();
				Mirror = Made.get();
				Core.Mirror = std::move(Made);
				Mirror->Target = !Texture ? GL_TEXTURE_2D : Texture->Shape == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : Texture->Shape == TextureKind::Volume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
				glGenTextures(1, &Mirror->Name);
				Mirror->Dropped = [this](GLuint Name) { ForgetTexture(Name); };
				glBindTexture(Mirror->Target, Mirror->Name);
				glTexParameteri(Mirror->Target, GL_TEXTURE_BASE_LEVEL, 0);
				// OpenGL expects a full chain down to 1x1 by default; a texture with fewer levels
				// would be incomplete and could not be sampled.
				glTexParameteri(Mirror->Target, GL_TEXTURE_MAX_LEVEL, GLint(Levels - 1));
				// Data decoded by UploadImage is already in RGBA order, so the format's swizzle is
				// left off for it.
				if (!F.Compressed || HaveS3TC)
					glTexParameteriv(Mirror->Target, GL_TEXTURE_SWIZZLE_RGBA, F.Swizzle);
				Mirror->Uploaded.assign(size_t(Levels) * Faces, 0);
				Fresh = true;
			}
			bool Bound = Fresh;
			for (uint32_t L = 0; L < Levels; ++L)
				for (uint32_t Face = 0; Face < Faces; ++Face)
				{
					Image& Pixels = Texture ? Texture->LevelImage(L, Face) : Lone->Pixels;
					uint64_t& Seen = Mirror->Uploaded[size_t(L) * Faces + Face];
					// An existing image is sent when its bytes have a new revision, unless the
					// OpenGL copy is newer, as uploading then would erase what was drawn. A fresh
					// texture uploads each image, because it needs the storage.
					if (!Fresh && (Seen == Pixels.Revision || Pixels.BackendNewer))
						continue;
					if (!Bound)
						glBindTexture(Mirror->Target, Mirror->Name);
					Bound = true;
					// The six cube targets are consecutive and in Direct3D's face order: face 3 is
					// negative Y in both.
					GLenum Target = Mirror->Target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + Face) : Mirror->Target;
					UploadImage(Target, GLint(L), Pixels, F, Fresh || F.Compressed);
					Seen = Pixels.Revision;
				}
			// An upload binds the texture to the active unit, in place of what the draws left there.
			if (Bound)
				Units[ActiveUnit].Known = false;
			return Mirror;
		}

		// Also brings the texture up to date through Mirrored, so a call may upload and change the
		// active unit's binding.
		Attachment AttachmentOf(SurfaceObject& Surface)
		{
			Attachment A;
			FormatLayout L = LayoutOf(Surface.Pixels.Format);
			A.Depth = L.Depth;
			A.Stencil = L.Stencil && GLFormatOf(Surface.Pixels.Format).Stencil;
			// A surface that is part of a texture shares the whole texture's mirror; a lone one
			// has its own.
			TextureMirror* Mirror = Surface.Parent ? Mirrored(Surface.Parent->Core(), Surface.Parent, nullptr) : Mirrored(Surface, nullptr, &Surface);
			if (!Mirror)
				return A;
			A.Texture = Mirror->Name;
			A.Level = GLint(Surface.Level);
			A.Target = Mirror->Target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + Surface.Face) : GL_TEXTURE_2D;
			return A;
		}

		// Finds or builds the framebuffer for a set of attachments. A hit leaves the bindings
		// alone, but a miss ends with framebuffer 0 bound, so callers bind the result themselves
		// after the lookup.
		GLuint FramebufferFor(std::vector<Attachment> Colours, const Attachment* Depth)
		{
			// Zeroed, so unused slots compare equal and the same targets find the same entry.
			std::array<Attachment, MaxRenderTargets + 1> Key{};
			for (size_t I = 0; I < Colours.size() && I < MaxRenderTargets; ++I)
				Key[I] = Colours[I];
			if (Depth)
				Key[MaxRenderTargets] = *Depth;
			auto Found = Framebuffers.find(Key);
			if (Found != Framebuffers.end())
				return Found->second;
			GLuint Fbo = 0;
			glGenFramebuffers(1, &Fbo);
			glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
			GLenum Buffers[MaxRenderTargets];
			for (size_t I = 0; I < MaxRenderTargets; ++I)
			{
				Buffers[I] = GL_NONE;
				if (Key[I].Texture)
				{
					glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + I), Key[I].Target, Key[I].Texture, Key[I].Level);
					Buffers[I] = GLenum(GL_COLOR_ATTACHMENT0 + I);
				}
			}
			// Empty slots are GL_NONE, so a shader output without a target is dropped and a
			// depth-only framebuffer can be built.
			glDrawBuffers(GLsizei(MaxRenderTargets), Buffers);
			if (Depth && Depth->Texture)
				glFramebufferTexture2D(GL_FRAMEBUFFER, Depth->Stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, Depth->Target, Depth->Texture, Depth->Level);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			DrawFramebuffer = 0;
			Framebuffers[Key] = Fbo;
			return Fbo;
		}

		bool BindTargets(Device& Owner)
		{
			std::vector<Attachment> Colours;
			for (SurfaceObject* Target : Owner.Bound.RenderTargets)
				Colours.push_back(Target ? AttachmentOf(*Target) : Attachment{});
			Attachment Depth;
			SurfaceObject* DepthSurface = Owner.Bound.DepthStencil;
			// A depth surface smaller than the first target in either direction is left off; a
			// larger one is fine. Slot 0 must hold a surface whenever a depth surface is bound, as
			// its size is read here.
			if (DepthSurface && DepthSurface->Pixels.Width >= Owner.Bound.RenderTargets[0]->Pixels.Width &&
				DepthSurface->Pixels.Height >= Owner.Bound.RenderTargets[0]->Pixels.Height)
				Depth = AttachmentOf(*DepthSurface);
			// Without a first colour target nothing can be drawn or cleared, and false stops the
			// caller.
			if (!Colours[0].Texture)
				return false;
			GLuint Fbo = FramebufferFor(Colours, Depth.Texture ? &Depth : nullptr);
			// The draws of a frame go to one target: it stays bound between them, as a rasteriser takes each
			// new binding for new targets.
			if (DrawFramebuffer != Fbo)
			{
				glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Fbo);
				DrawFramebuffer = Fbo;
			}
			// Kept for the rest of the call: ApplyRasterStates turns the tests off without a
			// buffer, and MarkTargetsNewer leaves an unattached depth surface unmarked.
			DepthBound = Depth.Texture != 0;
			StencilBound = Depth.Stencil;
			return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
		}

		// The draw framebuffer that BindTargets left bound (0: the window's, or none known to be bound).
		GLuint DrawFramebuffer = 0;

		bool DepthBound = false;
		bool StencilBound = false;

		// Flags what a draw or clear has changed, so that Mirrored does not upload older bytes
		// over it. Colour marks each bound target, whether or not its write mask let anything
		// through.
		void MarkTargetsNewer(Device& Owner, bool Colour, bool DepthToo)
		{
			if (Colour)
				for (SurfaceObject* Target : Owner.Bound.RenderTargets)
					if (Target)
						Target->Pixels.BackendNewer = true;
			if (DepthToo && DepthBound && Owner.Bound.DepthStencil)
				Owner.Bound.DepthStencil->Pixels.BackendNewer = true;
		}

		// Returns 0 and fills Log on failure, with the shader object already deleted; on success
		// the caller owns the shader.
		GLuint Compile(GLenum Kind, const std::string& Text, std::string& Log)
		{
			GLuint Shader = glCreateShader(Kind);
			const char* Source = Text.c_str();
			glShaderSource(Shader, 1, &Source, nullptr);
			glCompileShader(Shader);
			GLint Ok = 0;
			glGetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
			if (!Ok)
			{
				char Buffer[2048] = {};
				glGetShaderInfoLog(Shader, sizeof(Buffer) - 1, nullptr, Buffer);
				Log = Buffer;
				glDeleteShader(Shader);
				return 0;
			}
			return Shader;
		}

		Program* ProgramFor(VertexShaderObject& Vertex, PixelShaderObject& Pixel, bool AlphaTested)
		{
			// Entries stay until the backend goes, so an Id must keep meaning the same shader for
			// that long.
			auto Key = std::make_tuple(Vertex.Id, Pixel.Id, AlphaTested);
			auto Found = Programs.find(Key);
			if (Found != Programs.end())
				return &Found->second;
			// References into a std::map survive later inserts, so the pointer handed out stays
			// valid.
			Program& P = Programs[Key];
			std::string Log;
			GLuint Vs = Compile(GL_VERTEX_SHADER, std::string(VertexPrelude) + Vertex.Program.Source + VertexEpilogue, Log);
			// The test function must stand before main, and the discard goes inside it after
			// gh_main; the last piece closes the brace PixelMain left open.
			const std::string PixelText = std::string(PixelPrelude) + Pixel.Program.Source + (AlphaTested ? PixelAlphaTest : "") + PixelMain +
				(AlphaTested ? PixelAlphaDiscard : "") + "}\n";
			GLuint Ps = Compile(GL_FRAGMENT_SHADER, PixelText, Log);
			if (!Vs || !Ps)
			{
				std::fprintf(stderr, "d3d9: program %u/%u does not compile: %s\n", Vertex.Id, Pixel.Id, Log.c_str());
				if (Vs)
					glDeleteShader(Vs);
				if (Ps)
					glDeleteShader(Ps);
				P.Failed = true;
				return &P;
			}
			P.Name = glCreateProgram();
			glAttachShader(P.Name, Vs);
			glAttachShader(P.Name, Ps);
			glLinkProgram(P.Name);
			// Attached shaders are just marked here and live on until the program is deleted.
			glDeleteShader(Vs);
			glDeleteShader(Ps);
			GLint Ok = 0;
			glGetProgramiv(P.Name, GL_LINK_STATUS, &Ok);
			if (!Ok)
			{
				char Buffer[2048] = {};
				glGetProgramInfoLog(P.Name, sizeof(Buffer) - 1, nullptr, Buffer);
				std::fprintf(stderr, "d3d9: program %u/%u does not link: %s\n", Vertex.Id, Pixel.Id, Buffer);
				P.Failed = true;
				return &P;
			}
			// The sampler uniforms below are set on the program in use.
			glUseProgram(P.Name);
			P.VertexConstants = glGetUniformLocation(P.Name, "gh_VC");
			P.PixelConstants = glGetUniformLocation(P.Name, "gh_PC");
			P.VertexConstantSize = ArrayLength(P.Name, "gh_VC", P.VertexConstants, VertexConstantCount);
			P.PixelConstantSize = ArrayLength(P.Name, "gh_PC", P.PixelConstants, PixelConstantCount);
			P.VertexBools = glGetUniformLocation(P.Name, "gh_VB");
			P.PixelBools = glGetUniformLocation(P.Name, "gh_PB");
			P.HalfPixel = glGetUniformLocation(P.Name, "gh_HalfPixel");
			P.AlphaFunc = glGetUniformLocation(P.Name, "gh_AlphaFunc");
			P.AlphaRef = glGetUniformLocation(P.Name, "gh_AlphaRef");
			for (uint32_t S = 0; S < MaxSamplers; ++S)
			{
				// gh_S3 reads unit 3, and BindTextures keeps sampler S on unit S, so this is set
				// once per program and not per draw.
				std::string Name = "gh_S" + std::to_string(S);
				GLint Location = glGetUniformLocation(P.Name, Name.c_str());
				if (Location >= 0)
					glUniform1i(Location, GLint(S));
			}
			return &P;
		}

		// Hands the program the registers that differ from what it last had: a rasteriser copies the whole
		// constant buffer of a program each time any of it is set, so unchanged registers are not set again,
		// and a changed run is set from its first to its last changed register.
		void UploadConstants(Program& P, const DeviceState& S)
		{
			auto Span = [](const float (*Now)[4], float (*Had)[4], uint32_t Count, uint32_t Declared, GLint Location, bool Known) {
				// Elements that cannot be set one by one are set as an array, every time.
				if (Count == 0)
				{
					glUniform4fv(Location, GLsizei(Declared), &Now[0][0]);
					return;
				}
				// If registers 10 and 20 differ, First stops at 10 and Last at 21, and the 11
				// registers from 10 to 20 are sent in one call. On the first upload the whole
				// range goes.
				uint32_t First = 0, Last = Count;
				if (Known)
				{
					while (First < Count && std::memcmp(Now[First], Had[First], sizeof(Now[First])) == 0)
						++First;
					if (First == Count)
						return;
					while (Last > First && std::memcmp(Now[Last - 1], Had[Last - 1], sizeof(Now[Last - 1])) == 0)
						--Last;
				}
				// Adding First to the location works because ArrayLength returned a nonzero count
				// just after checking that the locations are consecutive.
				glUniform4fv(Location + GLint(First), GLsizei(Last - First), &Now[First][0]);
				std::memcpy(Had[First], Now[First], sizeof(Now[0]) * (Last - First));
			};
			if (P.VertexConstants >= 0)
				Span(S.VertexConstants, P.Had->VertexConstants, P.VertexConstantSize, VertexConstantCount, P.VertexConstants, P.Uploaded);
			if (P.PixelConstants >= 0)
				Span(S.PixelConstants, P.Had->PixelConstants, P.PixelConstantSize, PixelConstantCount, P.PixelConstants, P.Uploaded);
			// No check for a missing uniform is needed, as a set to -1 has no effect.
			if (!P.Uploaded || std::memcmp(S.VertexBools, P.Had->VertexBools, sizeof(S.VertexBools)) != 0)
			{
				glUniform1iv(P.VertexBools, GLsizei(BoolConstantCount), S.VertexBools);
				std::memcpy(P.Had->VertexBools, S.VertexBools, sizeof(S.VertexBools));
			}
			if (!P.Uploaded || std::memcmp(S.PixelBools, P.Had->PixelBools, sizeof(S.PixelBools)) != 0)
			{
				glUniform1iv(P.PixelBools, GLsizei(BoolConstantCount), S.PixelBools);
				std::memcpy(P.Had->PixelBools, S.PixelBools, sizeof(S.PixelBools));
			}
			const D3DVIEWPORT9& V = S.Viewport;
			// Clip space is 2 wide, so a pixel takes 2 / Width and half of one takes 1 / Width: 1
			// / 800 for a viewport of 800.
			const float Half[2] = { 1.0f / float(V.Width), 1.0f / float(V.Height) };
			const uint32_t* RS = S.RenderStates;
			const GLint Func = RS[D3DRS_ALPHATESTENABLE] ? GLint(RS[D3DRS_ALPHAFUNC]) : GLint(D3DCMP_ALWAYS);
			// The shader rounds alpha to the same steps: 0.5 becomes floor(127.5 + 0.5) = 128, so
			// with a reference of 128 GREATEREQUAL passes and GREATER fails.
			const float Ref = float(RS[D3DRS_ALPHAREF] & 0xFF);
			if (!P.Uploaded || Half[0] != P.Had->HalfPixel[0] || Half[1] != P.Had->HalfPixel[1])
				glUniform2f(P.HalfPixel, Half[0], Half[1]);
			if (!P.Uploaded || Func != P.Had->AlphaFunc)
				glUniform1i(P.AlphaFunc, Func);
			if (!P.Uploaded || Ref != P.Had->AlphaRef)
				glUniform1f(P.AlphaRef, Ref);
			P.Had->HalfPixel[0] = Half[0];
			P.Had->HalfPixel[1] = Half[1];
			P.Had->AlphaFunc = Func;
			P.Had->AlphaRef = Ref;
			// Set after the values have been recorded, so from the next draw on the comparisons
			// above can be relied on.
			P.Uploaded = true;
		}

		// The active length of a uniform array, if its elements sit at consecutive locations from its first.
		static uint32_t ArrayLength(GLuint Name, const char* Array, GLint First, uint32_t Declared)
		{
			// 0 makes UploadConstants send the array whole; for a missing array it does not get
			// that far.
			if (First < 0)
				return 0;
			GLuint Index = GL_INVALID_INDEX;
			glGetUniformIndices(Name, 1, &Array, &Index);
			GLint Size = 0;
			if (Index != GL_INVALID_INDEX)
				glGetActiveUniformsiv(Name, 1, &Index, GL_UNIFORM_SIZE, &Size);
			if (Size <= 0)
				return 0;
			if (Size > 1)
			{
				const std::string Last = std::string(Array) + "[" + std::to_string(Size - 1) + "]";
				// With 10 elements starting at location 4, the last must be at 13. Otherwise,
				// adding an index to the first location could reach another uniform.
				if (glGetUniformLocation(Name, Last.c_str()) != First + Size - 1)
					return 0;
			}
			return std::min<uint32_t>(uint32_t(Size), Declared);
		}

		void ApplyRasterStates(Device& Owner)
		{
			const uint32_t* RS = Owner.State.RenderStates;
			// On-screen clockwise is counter-clockwise for OpenGL here.
			glFrontFace(GL_CCW);
			// Clockwise faces are the front ones under the setting above, so D3DCULL_CW culls the
			// front and D3DCULL_CCW the back.
			switch (RS[D3DRS_CULLMODE])
			{
			case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
			case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
			default: glDisable(GL_CULL_FACE); break;
			}
			glPolygonMode(GL_FRONT_AND_BACK, RS[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT : RS[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);

			if (RS[D3DRS_ZENABLE] && DepthBound)
			{
				glEnable(GL_DEPTH_TEST);
				glDepthFunc(CompareOf(RS[D3DRS_ZFUNC]));
			}
			else
				glDisable(GL_DEPTH_TEST);
			// Closed when no depth buffer is attached or the state forbids writes.
			glDepthMask(RS[D3DRS_ZWRITEENABLE] && DepthBound ? GL_TRUE : GL_FALSE);

			float Bias = AsFloat(RS[D3DRS_DEPTHBIAS]), Slope = AsFloat(RS[D3DRS_SLOPESCALEDEPTHBIAS]);
			if (Bias != 0.0f || Slope != 0.0f)
			{
				// The bias is in depth units; OpenGL counts steps of the depth
				// format's resolution.
				glEnable(GL_POLYGON_OFFSET_FILL);
				glEnable(GL_POLYGON_OFFSET_LINE);
				// A bias of 0.001 is about 65.5 steps for a 2-byte format and about 16777 for the
				// others, which are counted as 24-bit.
				float Steps = LayoutOf(Owner.Bound.DepthStencil ? Owner.Bound.DepthStencil->Pixels.Format : D3DFMT_D24S8).BytesPerBlock == 2 ? 65535.0f : 16777215.0f;
				glPolygonOffset(Slope, Bias * Steps);
			}
			else
			{
				glDisable(GL_POLYGON_OFFSET_FILL);
				glDisable(GL_POLYGON_OFFSET_LINE);
			}

			if (RS[D3DRS_STENCILENABLE] && StencilBound && !StencilInert(RS))
			{
				glEnable(GL_STENCIL_TEST);
				GLint Ref = GLint(RS[D3DRS_STENCILREF] & 0xFF);
				GLuint Mask = RS[D3DRS_STENCILMASK] & 0xFF;
				glStencilFuncSeparate(GL_FRONT, CompareOf(RS[D3DRS_STENCILFUNC]), Ref, Mask);
				glStencilOpSeparate(GL_FRONT, StencilOpOf(RS[D3DRS_STENCILFAIL]), StencilOpOf(RS[D3DRS_STENCILZFAIL]), StencilOpOf(RS[D3DRS_STENCILPASS]));
				if (RS[D3DRS_TWOSIDEDSTENCILMODE])
				{
					glStencilFuncSeparate(GL_BACK, CompareOf(RS[D3DRS_CCW_STENCILFUNC]), Ref, Mask);
					glStencilOpSeparate(GL_BACK, StencilOpOf(RS[D3DRS_CCW_STENCILFAIL]), StencilOpOf(RS[D3DRS_CCW_STENCILZFAIL]), StencilOpOf(RS[D3DRS_CCW_STENCILPASS]));
				}
				else
				{
					// OpenGL keeps separate state for back faces, so one-sided mode must copy the
					// front settings over what an earlier two-sided draw left there.
					glStencilFuncSeparate(GL_BACK, CompareOf(RS[D3DRS_STENCILFUNC]), Ref, Mask);
					glStencilOpSeparate(GL_BACK, StencilOpOf(RS[D3DRS_STENCILFAIL]), StencilOpOf(RS[D3DRS_STENCILZFAIL]), StencilOpOf(RS[D3DRS_STENCILPASS]));
				}
				glStencilMask(RS[D3DRS_STENCILWRITEMASK] & 0xFF);
			}
			else
				glDisable(GL_STENCIL_TEST);

			if (RS[D3DRS_ALPHABLENDENABLE])
			{
				glEnable(GL_BLEND);
				uint32_t Src = RS[D3DRS_SRCBLEND], Dst = RS[D3DRS_DESTBLEND];
				uint32_t SrcA = Src, DstA = Dst, Op = RS[D3DRS_BLENDOP], OpA = Op;
				// Without separate alpha blending, the alpha equation takes the colour states,
				// translated to their alpha form by BlendOf.
				if (RS[D3DRS_SEPARATEALPHABLENDENABLE])
				{
					SrcA = RS[D3DRS_SRCBLENDALPHA];
					DstA = RS[D3DRS_DESTBLENDALPHA];
					OpA = RS[D3DRS_BLENDOPALPHA];
				}
				// The destination factor also depends on the source state, because of the combined
				// source modes that BlendDestOf handles.
				glBlendFuncSeparate(BlendOf(Src, false), BlendDestOf(Src, Dst, false), BlendOf(SrcA, true), BlendDestOf(SrcA, DstA, true));
				glBlendEquationSeparate(BlendOpOf(Op), BlendOpOf(OpA));
				D3DCOLOR F = RS[D3DRS_BLENDFACTOR];
				glBlendColor(((F >> 16) & 0xFF) / 255.0f, ((F >> 8) & 0xFF) / 255.0f, (F & 0xFF) / 255.0f, (F >> 24) / 255.0f);
			}
			else
				glDisable(GL_BLEND);

			const uint32_t Masks[MaxRenderTargets] = { RS[D3DRS_COLORWRITEENABLE], RS[D3DRS_COLORWRITEENABLE1], RS[D3DRS_COLORWRITEENABLE2], RS[D3DRS_COLORWRITEENABLE3] };
			// Bits 0 to 3 stand for red, green, blue and alpha: a mask of 7 writes colour and
			// keeps alpha. Each target has its own mask.
			for (uint32_t I = 0; I < MaxRenderTargets; ++I)
				glColorMaski(I, Masks[I] & 1, (Masks[I] >> 1) & 1, (Masks[I] >> 2) & 1, (Masks[I] >> 3) & 1);

			if (RS[D3DRS_SCISSORTESTENABLE])
			{
				const RECT& R = Owner.State.Scissor;
				glEnable(GL_SCISSOR_TEST);
				// A negative size is an OpenGL error, so an inverted rectangle becomes an empty
				// one, which lets no pixel through.
				glScissor(R.left, R.top, std::max(0, R.right - R.left), std::max(0, R.bottom - R.top));
			}
			else
				glDisable(GL_SCISSOR_TEST);
			// OpenGL rejects a size of 0 or less, so the smallest point is one pixel.
			glPointSize(std::max(1.0f, AsFloat(RS[D3DRS_POINTSIZE])));
		}

		// Binds each unit's texture and sets its sampler. A rasteriser revalidates its texture state for every
		// binding or sampler parameter it is handed, changed or not, so a unit is only touched where the
		// draw differs from what the unit holds.
		void BindTextures(Device& Owner)
		{
			for (uint32_t S = 0; S < MaxSamplers; ++S)
			{
				TextureBase* Texture = Owner.Bound.Textures[S];
				// Selected before Mirrored runs, so that an upload binds to this very unit. It
				// then marks the unit unknown, and the texture is bound again below.
				if (Texture)
					UseUnit(S);
				TextureMirror* Mirror = Texture ? Mirrored(Texture->Core(), Texture, nullptr) : nullptr;
				UnitBinding& Unit = Units[S];
				const uint32_t* SS = Owner.State.SamplerStates[S];
				if (!Mirror)
				{
					// The unit is already known to be empty, which spares unused units their
					// calls.
					if (Unit.Known && Unit.Name == 0)
						continue;
					UseUnit(S);
					// A unit has a separate binding for each target, so the three targets used
					// here are cleared.
					glBindTexture(GL_TEXTURE_2D, 0);
					glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
					glBindTexture(GL_TEXTURE_3D, 0);
					glBindSampler(S, 0);
					Unit.Known = true;
					Unit.Name = 0;
					continue;
				}
				const bool SameTexture = Unit.Known && Unit.Name == Mirror->Name && Unit.Target == Mirror->Target;
				// SamplerSet is needed because SamplerStates starts as zeros, which real states
				// could match before the sampler object was ever set.
				const bool SameSampler = SamplerSet[S] && std::equal(SS, SS + D3DSAMP_COUNT, SamplerStates[S]);
				if (SameTexture && SameSampler)
					continue;
				if (!SameTexture)
				{
					UseUnit(S);
					glBindTexture(Mirror->Target, Mirror->Name);
					// A unit left with no texture had its sampler taken off too.
					glBindSampler(S, Samplers[S]);
					Unit.Known = true;
					Unit.Name = Mirror->Name;
					Unit.Target = Mirror->Target;
				}
				if (!SameSampler)
				{
					SetSampler(Samplers[S], SS);
					std::copy(SS, SS + D3DSAMP_COUNT, SamplerStates[S]);
					SamplerSet[S] = true;
				}
			}
		}

		// ActiveUnit starts at 0, as a new context does, so the first use of unit 0 needs no call.
		void UseUnit(uint32_t S)
		{
			if (ActiveUnit == S)
				return;
			glActiveTexture(GL_TEXTURE0 + S);
			ActiveUnit = S;
		}

		void SetSampler(GLuint Sampler, const uint32_t* SS)
		{
			glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_S, GLint(AddressOf(SS[D3DSAMP_ADDRESSU])));
			glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_T, GLint(AddressOf(SS[D3DSAMP_ADDRESSV])));
			glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_R, GLint(AddressOf(SS[D3DSAMP_ADDRESSW])));
			D3DCOLOR B = SS[D3DSAMP_BORDERCOLOR];
			float Border[4] = { ((B >> 16) & 0xFF) / 255.0f, ((B >> 8) & 0xFF) / 255.0f, (B & 0xFF) / 255.0f, (B >> 24) / 255.0f };
			glSamplerParameterfv(Sampler, GL_TEXTURE_BORDER_COLOR, Border);
			bool MagLinear = SS[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
			// Anisotropic ranks above linear in Direct3D's filter values, so it counts as linear
			// here too.
			bool MinLinear = SS[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
			GLint Min;
			// OpenGL has one setting for the minifying and mip filters together, so the two states
			// are combined; with no mip filter the base level alone is sampled.
			switch (SS[D3DSAMP_MIPFILTER])
			{
			case D3DTEXF_POINT: Min = MinLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
			case D3DTEXF_LINEAR: case D3DTEXF_ANISOTROPIC: Min = MinLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
			default: Min = MinLinear ? GL_LINEAR : GL_NEAREST; break;
			}
			glSamplerParameteri(Sampler, GL_TEXTURE_MIN_FILTER, Min);
			glSamplerParameteri(Sampler, GL_TEXTURE_MAG_FILTER, MagLinear ? GL_LINEAR : GL_NEAREST);
			glSamplerParameterf(Sampler, GL_TEXTURE_LOD_BIAS, AsFloat(SS[D3DSAMP_MIPMAPLODBIAS]));
			// MAXMIPLEVEL is the index of the largest level allowed: at 2, levels 0 and 1 are not
			// sampled.
			glSamplerParameterf(Sampler, GL_TEXTURE_MIN_LOD, float(SS[D3DSAMP_MAXMIPLEVEL]));
			if (HaveAnisotropy)
			{
				bool Anisotropic = SS[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || SS[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
				// Set back to 1.0 for other filters, so a degree from earlier states does not
				// linger; a state of 0 is raised to 1.
				glSamplerParameterf(Sampler, 0x84FE, Anisotropic ? float(std::max<uint32_t>(1, SS[D3DSAMP_MAXANISOTROPY])) : 1.0f);
			}
		}

		// What each texture unit holds as the draws left it (Name 0: nothing, no sampler).
		struct UnitBinding
		{
			// False after an upload or a texture's deletion may have changed the unit; the next
			// BindTextures then binds again whatever Name says.
			bool Known = false;
			GLenum Target = GL_TEXTURE_2D;
			GLuint Name = 0;
		};
		UnitBinding Units[MaxSamplers];
		uint32_t ActiveUnit = 0;
		// The device's sampler states each sampler object was last set from.
		uint32_t SamplerStates[MaxSamplers][D3DSAMP_COUNT] = {};
		bool SamplerSet[MaxSamplers] = {};

		// Returns with the buffer bound to Target, which SetAttribute and indexed draws rely on.
		GLuint BufferFor(ObjectCore& Core, BufferStorage& Storage, GLenum Target)
		{
			auto* Mirror = dynamic_cast<BufferMirror*>(Core.Mirror.get());
			if (!Mirror)
			{
				auto Made = std::make_unique<BufferMirror>();
				Mirror = Made.get();
				Core.Mirror = std::move(Made);
				glGenBuffers(1, &Mirror->Name);
			}
			glBindBuffer(Target, Mirror->Name);
			// A change anywhere in the buffer sends all of it again.
			if (Mirror->Uploaded != Storage.Revision || Mirror->Storage != Storage.Bytes.get())
			{
				glBufferData(Target, GLsizeiptr(Storage.Length), Storage.Bytes->data(), (Storage.Usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
				Mirror->Uploaded = Storage.Revision;
				Mirror->Storage = Storage.Bytes.get();
				// The whole buffer has just gone up, so no changed range is left to send.
				Storage.DirtyBegin = Storage.DirtyEnd = 0;
				Storage.Replaced = false;
			}
			return Mirror->Name;
		}

		bool BindVertices(Device& Owner, const DrawCall& Call)
		{
			glBindVertexArray(VertexArray);
			// Attributes enabled for the previous draw stay on in the shared vertex array and
			// would read buffers that this declaration does not use.
			for (GLuint L = 0; L < 16; ++L)
				glDisableVertexAttribArray(L);
			for (const D3DVERTEXELEMENT9& E : Owner.Bound.Declaration->Elements)
			{
				int Location = LocationOf(E);
				VertexBufferObject* Buffer = Owner.Bound.Streams[E.Stream];
				// An input that is skipped here stays disabled, so the shader reads a constant for
				// it.
				if (Location < 0 || !Buffer)
					continue;
				BufferFor(*Buffer, Buffer->Storage, GL_ARRAY_BUFFER);
				const StreamBinding& S = Owner.State.Streams[E.Stream];
				// The stream's offset and the element's add up: 64 and 12 start the attribute at
				// byte 76 of the buffer.
				SetAttribute(GLuint(Location), E.Type, S.Stride, size_t(S.Offset) + E.Offset);
			}
			// The attributes have already recorded their buffers, so this does not detach them.
			glBindBuffer(GL_ARRAY_BUFFER, 0);
			// Bound while the vertex array is, because that array records the index buffer for the
			// draw. An indexed call needs Owner.Bound.Indices to be set.
			if (Call.Indexed)
				BufferFor(*Owner.Bound.Indices, Owner.Bound.Indices->Storage, GL_ELEMENT_ARRAY_BUFFER);
			return true;
		}
	};

	std::unique_ptr<RenderBackend> MakeOpenGLBackend(void* WindowId, std::string* Why, std::string* WindowRefused)
	{
		auto Made = std::make_unique<GLBackend>(WindowId);
		// On failure the half-made backend is destroyed here and the caller gets null, with Why
		// passed down for the reason.
		if (!Made->Create(Why, WindowRefused))
			return nullptr;
		return Made;
	}

	bool OpenGLAvailable(std::string* Why)
	{
		// A throwaway context without a window, destroyed on return; a backend made later creates
		// its own.
		GLContext Probe;
		return Probe.Create(nullptr, Why, nullptr);
	}
}
