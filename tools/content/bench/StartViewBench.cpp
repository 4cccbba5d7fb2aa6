// The first map's start view: the level scene render on the GL device (visit,
// BSP walk, every section with its texture and light map, the actors'
// drawing), beside a minimal GL program that draws the same triangles, as many
// times, from one buffer with one shader into a target of the same size. One
// frame of the device is captured draw by draw (every kind of draw it makes,
// the level's prebuilt pools too), and each triangle it hands the device is
// placed where the device places it; the minimal program draws them all,
// unculled, in one draw call. Both clear, draw and read the frame back, so both
// wait for the rasteriser. The two frames run in turn, round by round, in the
// thread's CPU time: the software rasteriser is asked to draw on the calling
// thread, so that the time holds the whole frame. The minimal program drawing
// fewer triangles than the device fails the benchmark.
//
// A second pair holds the same frame against a plain GL program that does the
// device's pixel work too: the same triangles, each draw's base texture and
// light map sampled as the device's samplers say and lit by the same sum, one
// draw per section as a program without the engine would make them. Its
// picture must be the device's; a draw it cannot shade so, or a picture that
// differs, fails that benchmark.
#include "MapWriter.h"
#include "MapLayout.h"

#include "BenchPairs.h"
#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DPrograms.h"
#include "d3d/D3DReflectionPrograms.h"
#include "d3d/D3DRenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Scene/SceneNode.h"
#include "platform/d3d9/DeviceObserver.h"
#include "platform/d3d9/Direct3D.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace
{
	constexpr INT Width = 320, Height = 240;
	const FRotator StartRotation(0, 6000, 0);
	// Frames of each side, taken in turn.
	constexpr int Rounds = 300;

	// The software rasteriser draws on the thread that asks for the frame, so
	// that the thread's CPU time holds the rasterising too; set before the first display starts.
	const bool GRasteriseOnCaller = setenv("LP_NUM_THREADS", "0", 0) == 0;

	d3d9::Direct3DOptions& Options()
	{
		static d3d9::Direct3DOptions Value;
		return Value;
	}
	d3d9::IDirect3D9* MakeDirect3D() { return d3d9::CreateDirect3D(Options()); }

	// A self-check that failed: the run says so, and the program ends with a failure once its tables are printed.
	void FailSelfCheck(benchmark::State& State, const std::string& Why)
	{
		State.SkipWithError(Why.c_str());
		std::fprintf(stderr, "self-check failed: %s\n", Why.c_str());
		static const bool Registered = std::atexit([] {
			std::fflush(nullptr);
			std::_Exit(1);
		}) == 0;
		(void)Registered;
	}

	// How a draw of the frame is shaded: a light-mapped level surface (its base texture at stage 0, its
	// light map at stage 3), or a mirror's layers over its reflection (stages 0-3: the tinted base through
	// the base transform, the clean mask and the dirt, lit by the light map).
	enum class EShading
	{
		LightMapped,
		MirrorLayers,
	};
	constexpr int ShadedStages = 4;

	// One draw of the frame as the shaded program draws it: each corner's position and its two pairs of
	// texture coordinates, the textures of the stages the shading reads with their samplers, the
	// registers it reads, the base transform's rows (a mirror's) and the faces culled.
	struct FShadedDraw
	{
		EShading Shading = EShading::LightMapped;
		std::vector<FLOAT> Corners;
		uint32_t Textures[ShadedStages] = {};
		uint32_t Samplers[ShadedStages][d3d9::D3DSAMP_COUNT] = {};
		FLOAT Registers[3][4] = {};
		FLOAT BaseRows[2][4] = {};
		uint32_t Cull = 0;
	};

	// The stages a shading reads.
	std::vector<uint32_t> StagesOf(EShading Shading)
	{
		if (Shading == EShading::MirrorLayers) return {0, 1, 2, 3};
		return {0, 3};
	}

	// The triangles of one device frame, placed in the camera's world space.
	struct FCapturedFrame
	{
		std::vector<FLOAT> Positions;
		std::vector<FShadedDraw> Shaded;
		struct FTexels
		{
			uint32_t Width = 0, Height = 0;
			bool Opaque = false;
			std::vector<uint8_t> Bytes;
		};
		std::map<uint32_t, FTexels> Texels;
		// Why the shaded program cannot draw the frame as the device does (empty when it can).
		std::string ShadedWhy;
		INT DeviceTriangles = 0;
		INT DeviceDraws = 0;
		// The device's triangles the capture could not place (another kind of vertex program).
		INT Unplaced = 0;
		std::string UnplacedWhy;
	};

	// The vertex programs that place a vertex by its position through the rows c8-c11.
	bool PlacesByWorldRows(const std::string& Source)
	{
		return Source.find("vec4 P = vec4(gh_POSITION.xyz, 1.0);") != std::string::npos &&
			Source.find("gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));") != std::string::npos;
	}

	INT TrianglesOf(const d3d9::DrawRecord& Draw)
	{
		const bool Triangles = Draw.Type == d3d9::D3DPT_TRIANGLELIST || Draw.Type == d3d9::D3DPT_TRIANGLESTRIP || Draw.Type == d3d9::D3DPT_TRIANGLEFAN;
		return Triangles ? static_cast<INT>(Draw.PrimitiveCount) : 0;
	}

	// The element of a usage, or none.
	const d3d9::D3DVERTEXELEMENT9* ElementOf(const d3d9::DrawRecord& Draw, uint8_t Usage, uint8_t Index)
	{
		for (const d3d9::D3DVERTEXELEMENT9& E : Draw.Elements)
			if (E.Usage == Usage && E.UsageIndex == Index) return &E;
		return nullptr;
	}

	// Floats of one element of the draw's k-th vertex (by its index where the draw is indexed); false where
	// the element or the index lies outside what the draw read.
	bool ReadElement(const d3d9::DrawRecord& Draw, const d3d9::D3DVERTEXELEMENT9& E, uint32_t k, FLOAT* Out, uint32_t Floats)
	{
		if (E.Stream >= d3d9::MaxStreams || !Draw.StreamBytes[E.Stream] || (Draw.Indexed && !Draw.IndexBytes)) return false;
		uint64_t Index = uint64_t(Draw.Start) + k;
		if (Draw.Indexed)
		{
			const uint64_t At = (uint64_t(Draw.Start) + k) * 2;
			if (At + 2 > Draw.IndexBytes->size()) return false;
			_WORD Value;
			std::memcpy(&Value, Draw.IndexBytes->data() + At, sizeof(Value));
			Index = uint64_t(int64_t(Draw.BaseVertexIndex) + Value);
		}
		const std::vector<uint8_t>& Bytes = *Draw.StreamBytes[E.Stream];
		const d3d9::StreamBinding& Stream = Draw.State.Streams[E.Stream];
		const uint64_t At = uint64_t(Stream.Offset) + Index * Stream.Stride + E.Offset;
		if (At + Floats * sizeof(FLOAT) > Bytes.size()) return false;
		std::memcpy(Out, Bytes.data() + At, Floats * sizeof(FLOAT));
		return true;
	}

	// The corners of the draw's t-th triangle, as a list, fan or strip names them.
	void TriangleCorners(const d3d9::DrawRecord& Draw, INT t, uint32_t (&Corners)[3])
	{
		if (Draw.Type == d3d9::D3DPT_TRIANGLELIST) Corners[0] = 3 * t, Corners[1] = 3 * t + 1, Corners[2] = 3 * t + 2;
		else if (Draw.Type == d3d9::D3DPT_TRIANGLEFAN) Corners[0] = 0, Corners[1] = t + 1, Corners[2] = t + 2;
		// A strip turns every other triangle round to keep one winding.
		else if (t % 2 == 0) Corners[0] = t, Corners[1] = t + 1, Corners[2] = t + 2;
		else Corners[0] = t + 1, Corners[1] = t, Corners[2] = t + 2;
	}

	// The draw's triangles as world positions of the camera whose world-to-screen matrix is View: each vertex
	// goes where the draw's own rows put it. False when a vertex cannot be read.
	bool PlaceDraw(const d3d9::DrawRecord& Draw, const FMatrix& View, const FMatrix& ViewInverse, std::vector<FLOAT>& Out)
	{
		const d3d9::D3DVERTEXELEMENT9* Position = ElementOf(Draw, d3d9::D3DDECLUSAGE_POSITION, 0);
		if (!Position || (Position->Type != d3d9::D3DDECLTYPE_FLOAT3 && Position->Type != d3d9::D3DDECLTYPE_FLOAT4)) return false;
		// Row r of the draw's matrix is the register's column r.
		FMatrix Rows;
		for (int r = 0; r < 4; ++r)
			for (int c = 0; c < 4; ++c) Rows.M[r][c] = Draw.State.VertexConstants[8 + c][r];
		const bool SameView = Rows == View;
		const FMatrix ToView = Rows * ViewInverse;
		const INT Count = TrianglesOf(Draw);
		for (INT t = 0; t < Count; ++t)
		{
			uint32_t Corners[3];
			TriangleCorners(Draw, t, Corners);
			for (uint32_t Corner : Corners)
			{
				FVector P;
				if (!ReadElement(Draw, *Position, Corner, &P.X, 3)) return false;
				if (!SameView) P = ToView.TransformFVector(P);
				Out.insert(Out.end(), {P.X, P.Y, P.Z});
			}
		}
		return true;
	}

	// Whether the device's program text holds the text of one of the device's own programs.
	bool Holds(const std::string& Source, const char* Program) { return Program && Source.find(Program) != std::string::npos; }

	// Whether the pixel program is the mirror's layers written into one target: one of the reflecting
	// surface's programs, found in the draw's text, that shades so.
	bool IsMirrorLayers(const std::string& PixelSource)
	{
		const std::string OneTarget = "void gh_main() { gh_Color0 = gh_MirrorLayers(); }\n";
		for (INT i = 0; i < 256; ++i)
		{
			const char* Program = appD3DReflectionProgramSource(PROGRAMS_PixelA, i);
			if (!Holds(PixelSource, Program)) continue;
			const std::string Text = Program;
			if (Text.size() >= OneTarget.size() && Text.compare(Text.size() - OneTarget.size(), OneTarget.size(), OneTarget) == 0) return true;
		}
		return false;
	}

	// The draw as the shaded program draws it, from the positions PlaceDraw placed (Placed: their first
	// float); false, with the reason, where the device shades it otherwise than the program can.
	bool ShadeDraw(const d3d9::DrawRecord& Draw, const std::string& VertexSource, const std::string& PixelSource, const FLOAT* Placed,
		FShadedDraw& Out, std::string& Why)
	{
		if (Holds(PixelSource, appD3DLevelGeometryProgram(PROGRAMS_PixelA, PSA_LevelGeometryLightMappedBase)))
			Out.Shading = EShading::LightMapped;
		else if (IsMirrorLayers(PixelSource))
		{
			// The base layer's coordinates are the first pair, 2048 a repeat, through the rows c14-c15.
			if (!Holds(VertexSource, "vec4 T = vec4(gh_TEXCOORD0.xy * 2048.0, 0.0, 1.0);") ||
				!Holds(VertexSource, "v_Base = vec2(dot(T, gh_VC[14]), dot(T, gh_VC[15]));"))
			{
				Why = "vertex program " + std::to_string(Draw.State.VertexShader) + " places a mirror's base layer otherwise than through c14-c15";
				return false;
			}
			Out.Shading = EShading::MirrorLayers;
			std::memcpy(Out.BaseRows, &Draw.State.VertexConstants[14][0], sizeof(Out.BaseRows));
		}
		else
		{
			Why = "pixel program " + std::to_string(Draw.State.PixelShader) + " shades otherwise than the light-mapped base or a mirror's layers";
			return false;
		}
		const d3d9::D3DVERTEXELEMENT9* Base = ElementOf(Draw, d3d9::D3DDECLUSAGE_TEXCOORD, 0);
		const d3d9::D3DVERTEXELEMENT9* Light = ElementOf(Draw, d3d9::D3DDECLUSAGE_TEXCOORD, 1);
		if (!Base || !Light || Base->Type != d3d9::D3DDECLTYPE_FLOAT2 || Light->Type != d3d9::D3DDECLTYPE_FLOAT2)
		{
			Why = "a draw has no two pairs of texture coordinates";
			return false;
		}
		for (uint32_t Stage : StagesOf(Out.Shading))
		{
			Out.Textures[Stage] = Draw.State.Textures[Stage];
			std::memcpy(Out.Samplers[Stage], Draw.State.SamplerStates[Stage], sizeof(Out.Samplers[Stage]));
		}
		std::memcpy(Out.Registers, Draw.State.PixelConstants, sizeof(Out.Registers));
		Out.Cull = Draw.State.RenderStates[d3d9::D3DRS_CULLMODE];
		const INT Count = TrianglesOf(Draw);
		for (INT t = 0; t < Count; ++t)
		{
			uint32_t Corners[3];
			TriangleCorners(Draw, t, Corners);
			for (int c = 0; c < 3; ++c)
			{
				FLOAT Coordinates[4];
				if (!ReadElement(Draw, *Base, Corners[c], Coordinates, 2) || !ReadElement(Draw, *Light, Corners[c], Coordinates + 2, 2))
				{
					Why = "a draw's texture coordinates lie outside its streams";
					return false;
				}
				const FLOAT* P = Placed + (3 * t + c) * 3;
				Out.Corners.insert(Out.Corners.end(), {P[0], P[1], P[2], Coordinates[0], Coordinates[1], Coordinates[2], Coordinates[3]});
			}
		}
		return true;
	}

	// The game's objects, the first map and a GL device on one viewport, made once for every benchmark.
	struct FStartView
	{
		enginetest::FEngineEnvironment Env{"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n"};
		ULevel* Level = nullptr;
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UD3DRenderDevice* Device = nullptr;
		FLevelSceneRender Render;
		EGLDisplay Display = EGL_NO_DISPLAY;
		EGLContext Context = EGL_NO_CONTEXT;
		std::string Problem;

		FStartView()
		{
			appRegisterStaticClasses();
			FString Error;
			Level = appBuildFirstMapLevel(UObject::CreatePackage(nullptr, FirstMap::PackageName), Error);
			if (!Level)
			{
				Problem = "the first map could not be built";
				return;
			}
			Options().Use = d3d9::Backend::OpenGL;
			Options().Adapter.Caps.Caps2 = 0;
			// As the game runs it: no call history (a capture turns the draw snapshots on for one frame).
			Options().RecordCalls = false;
			Options().RecordDraws = false;
			appSetDirect3DFactory(&MakeDirect3D);
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Viewport = Client->NewViewport(TEXT("StartViewBench"), 1);
			Device = static_cast<UD3DRenderDevice*>(UObject::ConstructObject(UD3DRenderDevice::StaticClass(), GTransientPackage));
			Viewport->RenderDevice = Device;
			if (!Device->Init() || !Device->SetRes(Viewport, Width, Height, 0))
			{
				Problem = "the GL device did not start";
				return;
			}
			Device->EndStartupPhase();
			// The device keeps its context current; the minimal program's frames make another one current in
			// between, so each frame of the device starts by making its own current again.
			Display = eglGetCurrentDisplay();
			Context = eglGetCurrentContext();
			if (Context == EGL_NO_CONTEXT) Problem = "the GL device has no EGL context";
		}

		FSceneViewport View() const
		{
			FSceneViewport V;
			V.SizeX = Width;
			V.SizeY = Height;
			V.Level = Level;
			V.LevelInfo = Level->GetLevelInfo();
			return V;
		}

		FMatrix WorldToScreen() const
		{
			FSceneViewport V = View();
			const FCameraSceneNode Camera(&V, nullptr, FirstMap::PlayerStart, StartRotation, 90.f);
			return Camera.WorldToScreen;
		}

		void DrawFrame(std::vector<DWORD>& Pixels)
		{
			eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			if (!RI) return;
			RI->SetViewport(0, 0, Width, Height);
			RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
			FSceneViewport V = View();
			FCameraSceneNode Camera(&V, nullptr, FirstMap::PlayerStart, StartRotation, 90.f);
			Render.RenderLevel(&Camera, RI, 0);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
		}

		// One frame as the device drew it: every draw, of every kind, with what it read.
		FCapturedFrame Capture(std::vector<DWORD>& Pixels)
		{
			FCapturedFrame Out;
			d3d9::DeviceObserver Observer(Device->Direct3DDevice);
			if (!Observer.Valid())
			{
				Out.UnplacedWhy = "the device is not one of the Direct3D layer";
				return Out;
			}
			Observer.ClearDraws();
			Observer.SetRecording(false, true);
			DrawFrame(Pixels);
			Observer.SetRecording(false, false);
			const FMatrix View = WorldToScreen();
			const FMatrix ViewInverse = View.Inverse();
			for (const d3d9::DrawRecord& Draw : Observer.Draws())
			{
				const INT Triangles = TrianglesOf(Draw);
				++Out.DeviceDraws;
				Out.DeviceTriangles += Triangles;
				if (Triangles == 0) continue;
				const size_t Before = Out.Positions.size();
				if (PlacesByWorldRows(Observer.VertexProgramSource(Draw.State.VertexShader)) && PlaceDraw(Draw, View, ViewInverse, Out.Positions))
				{
					FShadedDraw Shaded;
					if (Out.ShadedWhy.empty() &&
						ShadeDraw(Draw, Observer.VertexProgramSource(Draw.State.VertexShader), Observer.PixelProgramSource(Draw.State.PixelShader),
							Out.Positions.data() + Before, Shaded, Out.ShadedWhy))
						Out.Shaded.push_back(std::move(Shaded));
					continue;
				}
				Out.Positions.resize(Before);
				Out.Unplaced += Triangles;
				Out.UnplacedWhy = "a draw of vertex program " + std::to_string(Draw.State.VertexShader) + " places its vertices another way";
				Out.ShadedWhy = Out.UnplacedWhy;
			}
			// The textures' texels as the device holds them, for the shaded program's own copies.
			// A stage with no texture reads none: it stays unbound on both sides.
			for (const FShadedDraw& Draw : Out.Shaded)
				for (uint32_t Id : Draw.Textures)
					if (Id && !Out.Texels.count(Id))
					{
						FCapturedFrame::FTexels& T = Out.Texels[Id];
						d3d9::D3DFORMAT Format = d3d9::D3DFMT_UNKNOWN;
						if (!Observer.TextureTopLevel(Id, Format, T.Width, T.Height, T.Bytes) ||
							(Format != d3d9::D3DFMT_A8R8G8B8 && Format != d3d9::D3DFMT_X8R8G8B8))
							Out.ShadedWhy = "texture " + std::to_string(Id) + " is not one of 32-bit texels the processor side holds";
						T.Opaque = Format == d3d9::D3DFMT_X8R8G8B8;
					}
			Observer.ClearDraws();
			return Out;
		}
	};

	FStartView& StartView()
	{
		static FStartView View;
		return View;
	}

	// One EGL context of its own and one frame buffer of the view's size.
	struct FPlainGLTarget
	{
		EGLDisplay Display = EGL_NO_DISPLAY;
		EGLContext Context = EGL_NO_CONTEXT;
		GLuint Frame = 0, Colour = 0, Depth = 0;
		// The program's vertex buffer, its layout and its shader.
		GLuint Buffer = 0, Array = 0, Program = 0;
		std::string Problem;

		FPlainGLTarget()
		{
			auto GetDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
			Display = GetDisplay ? GetDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
			EGLint Major = 0, Minor = 0;
			if (Display == EGL_NO_DISPLAY || !eglInitialize(Display, &Major, &Minor) || !eglBindAPI(EGL_OPENGL_API))
			{
				Problem = "no surfaceless EGL display";
				return;
			}
			const EGLint Attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
				EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
			Context = eglCreateContext(Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, Attributes);
			if (Context == EGL_NO_CONTEXT)
			{
				Problem = "no OpenGL 3.3 core context";
				return;
			}
			MakeCurrent();
			glGenFramebuffers(1, &Frame);
			glBindFramebuffer(GL_FRAMEBUFFER, Frame);
			glGenRenderbuffers(1, &Colour);
			glBindRenderbuffer(GL_RENDERBUFFER, Colour);
			glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
			glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
			glGenRenderbuffers(1, &Depth);
			glBindRenderbuffer(GL_RENDERBUFFER, Depth);
			glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
			glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, Depth);
			glViewport(0, 0, Width, Height);
			glEnable(GL_DEPTH_TEST);
			glDepthFunc(GL_LEQUAL);
		}
		~FPlainGLTarget()
		{
			if (Context == EGL_NO_CONTEXT) return;
			MakeCurrent();
			glDeleteBuffers(1, &Buffer);
			glDeleteVertexArrays(1, &Array);
			glDeleteProgram(Program);
			glDeleteRenderbuffers(1, &Colour);
			glDeleteRenderbuffers(1, &Depth);
			glDeleteFramebuffers(1, &Frame);
			eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
			eglDestroyContext(Display, Context);
		}
		FPlainGLTarget(const FPlainGLTarget&) = delete;
		FPlainGLTarget& operator=(const FPlainGLTarget&) = delete;
		void MakeCurrent() { eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context); }

		// A program of the two texts; 0, with the problem said, where it does not link.
		GLuint Link(const char* VertexText, const char* PixelText)
		{
			const GLuint Made = glCreateProgram();
			for (const auto& [Kind, Text] : {std::pair{GL_VERTEX_SHADER, VertexText}, std::pair{GL_FRAGMENT_SHADER, PixelText}})
			{
				const GLuint Shader = glCreateShader(Kind);
				glShaderSource(Shader, 1, &Text, nullptr);
				glCompileShader(Shader);
				glAttachShader(Made, Shader);
				glDeleteShader(Shader);
			}
			glLinkProgram(Made);
			GLint Linked = 0;
			glGetProgramiv(Made, GL_LINK_STATUS, &Linked);
			if (Linked) return Made;
			glDeleteProgram(Made);
			Problem = "the minimal program did not link";
			return 0;
		}
	};

	// One buffer and one shader.
	struct FMinimalGL : FPlainGLTarget
	{
		GLsizei Vertices = 0;

		FMinimalGL(const std::vector<FLOAT>& Positions, const FMatrix& WorldToScreen)
		{
			if (!Problem.empty()) return;
			const char* VertexText = "#version 330 core\nlayout(location = 0) in vec3 Position;\nuniform mat4 WorldToScreen;\n"
				"void main() { gl_Position = WorldToScreen * vec4(Position, 1.0); gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; }\n";
			const char* PixelText = "#version 330 core\nout vec4 Colour;\nvoid main() { Colour = vec4(0.8, 0.5, 0.3, 1.0); }\n";
			Program = Link(VertexText, PixelText);
			if (!Program) return;
			glUseProgram(Program);
			// Row vectors times the matrix are column vectors times its transpose: GL reads it as stored.
			glUniformMatrix4fv(glGetUniformLocation(Program, "WorldToScreen"), 1, GL_FALSE, &WorldToScreen.M[0][0]);
			glGenVertexArrays(1, &Array);
			glBindVertexArray(Array);
			glGenBuffers(1, &Buffer);
			glBindBuffer(GL_ARRAY_BUFFER, Buffer);
			glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Positions.size() * sizeof(FLOAT)), Positions.data(), GL_STATIC_DRAW);
			glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(FLOAT), nullptr);
			glEnableVertexAttribArray(0);
			Vertices = static_cast<GLsizei>(Positions.size() / 3);
		}
		void DrawFrame(std::vector<DWORD>& Pixels)
		{
			MakeCurrent();
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
			glDrawArrays(GL_TRIANGLES, 0, Vertices);
			glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
		}
	};

	// The device's pixel work in plain GL: the frame's draws in their order, each with the textures its
	// shading reads bound at the device's stages, their samplers set as the device's, the registers as
	// uniforms and the faces the device culls culled. The picture is laid out as the device lays out its
	// targets (top row first, pixel centres as the device puts them), so that the two compare texel for
	// texel.
	struct FShadedGL : FPlainGLTarget
	{
		// One program a shading, with where its uniforms are.
		struct FShadingProgram
		{
			GLuint Name = 0;
			GLint Registers = -1, BaseRows = -1;
		};
		FShadingProgram Programs[2];
		std::map<uint32_t, GLuint> Textures;
		struct FDraw
		{
			EShading Shading = EShading::LightMapped;
			GLint First = 0;
			GLsizei Count = 0;
			GLuint Textures[ShadedStages] = {}, Samplers[ShadedStages] = {};
			FLOAT Registers[3][4] = {};
			FLOAT BaseRows[2][4] = {};
			uint32_t Cull = 0;
		};
		// A sampler object for each addressing and filter the draws ask for, made once.
		std::map<std::tuple<GLint, GLint, GLint>, GLuint> SamplerObjects;
		GLuint SamplerFor(GLint WrapS, GLint WrapT, GLint Filter)
		{
			GLuint& Made = SamplerObjects[{WrapS, WrapT, Filter}];
			if (Made) return Made;
			glGenSamplers(1, &Made);
			glSamplerParameteri(Made, GL_TEXTURE_WRAP_S, WrapS);
			glSamplerParameteri(Made, GL_TEXTURE_WRAP_T, WrapT);
			glSamplerParameteri(Made, GL_TEXTURE_MIN_FILTER, Filter);
			glSamplerParameteri(Made, GL_TEXTURE_MAG_FILTER, Filter);
			return Made;
		}
		std::vector<FDraw> Draws;

		static GLint WrapOf(uint32_t Mode)
		{
			return Mode == d3d9::D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : Mode == d3d9::D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT : GL_REPEAT;
		}

		// A shading's program, its samplers named by the device's stages; false where it does not link.
		bool MakeProgram(EShading Shading, const FMatrix& WorldToScreen)
		{
			// The corners: the position, the first pair of coordinates (the base's) and the second (the light map's).
			const char* const Place = "#version 330 core\nlayout(location = 0) in vec3 Position;\nlayout(location = 1) in vec2 BaseIn;\n"
				"layout(location = 2) in vec2 LightIn;\nuniform mat4 WorldToScreen;\nuniform vec2 HalfPixel;\n";
			const char* const PlaceBody = "  vec4 P = WorldToScreen * vec4(Position, 1.0);\n  P.y = -P.y;\n  P.xy += HalfPixel * P.w;\n"
				"  P.z = 2.0 * P.z - P.w;\n  gl_Position = P;\n";
			std::string VertexText = Place, PixelText;
			if (Shading == EShading::LightMapped)
			{
				VertexText += std::string("out vec2 BaseAt;\nout vec2 LightAt;\nvoid main() {\n") + PlaceBody + "  BaseAt = BaseIn;\n  LightAt = LightIn;\n}\n";
				PixelText = "#version 330 core\nuniform sampler2D Base;\nuniform sampler2D LightMap;\nuniform vec4 Registers[3];\n"
					"in vec2 BaseAt;\nin vec2 LightAt;\nout vec4 Colour;\n"
					"void main() {\n  vec3 L = clamp(4.0 * texture(LightMap, LightAt).rgb * Registers[0].rgb + 2.0 * Registers[1].rgb, 0.0, 1.0);\n"
					"  vec4 B = 2.0 * texture(Base, BaseAt) * Registers[2];\n  Colour = vec4(B.rgb * L, B.a);\n}\n";
			}
			else
			{
				// The base layer through the base transform's rows, 2048 a repeat; the clean mask and the
				// dirt at the surface's own coordinates, the dirt lit by the light map.
				VertexText += std::string("uniform vec4 BaseRows[2];\nout vec2 BaseAt;\nout vec2 SurfaceAt;\nout vec2 LightAt;\nvoid main() {\n") + PlaceBody +
					"  vec4 T = vec4(BaseIn * 2048.0, 0.0, 1.0);\n  BaseAt = vec2(dot(T, BaseRows[0]), dot(T, BaseRows[1]));\n"
					"  SurfaceAt = BaseIn;\n  LightAt = LightIn;\n}\n";
				PixelText = "#version 330 core\nuniform sampler2D Base;\nuniform sampler2D Clean;\nuniform sampler2D Dirt;\nuniform sampler2D LightMap;\n"
					"uniform vec4 Registers[3];\nin vec2 BaseAt;\nin vec2 SurfaceAt;\nin vec2 LightAt;\nout vec4 Colour;\n"
					"void main() {\n  vec4 DirtAt = texture(Dirt, SurfaceAt);\n"
					"  float D = Registers[1].x * (1.0 - texture(Clean, SurfaceAt).r) * DirtAt.a;\n"
					"  vec4 B = vec4(texture(Base, BaseAt).rgb * Registers[0].rgb, Registers[0].a);\n"
					"  vec3 Lit = DirtAt.rgb * texture(LightMap, LightAt).rgb * 2.0;\n"
					"  Colour = vec4(mix(B.rgb * B.a, Lit, D), (1.0 - B.a) * (1.0 - D));\n}\n";
			}
			FShadingProgram& Made = Programs[static_cast<int>(Shading)];
			Made.Name = Link(VertexText.c_str(), PixelText.c_str());
			if (!Made.Name) return false;
			glUseProgram(Made.Name);
			glUniformMatrix4fv(glGetUniformLocation(Made.Name, "WorldToScreen"), 1, GL_FALSE, &WorldToScreen.M[0][0]);
			glUniform2f(glGetUniformLocation(Made.Name, "HalfPixel"), 1.0f / Width, 1.0f / Height);
			const char* const Samplers[ShadedStages] = {"Base", "Clean", "Dirt", "LightMap"};
			for (GLint Stage = 0; Stage < ShadedStages; ++Stage)
				if (const GLint At = glGetUniformLocation(Made.Name, Samplers[Stage]); At >= 0) glUniform1i(At, Stage);
			Made.Registers = glGetUniformLocation(Made.Name, "Registers");
			Made.BaseRows = glGetUniformLocation(Made.Name, "BaseRows");
			return true;
		}

		FShadedGL(const FCapturedFrame& Frame, const FMatrix& WorldToScreen)
		{
			if (!Problem.empty()) return;
			for (EShading Shading : {EShading::LightMapped, EShading::MirrorLayers})
				if (!MakeProgram(Shading, WorldToScreen)) return;
			for (const auto& [Id, Texels] : Frame.Texels)
			{
				GLuint Name = 0;
				glGenTextures(1, &Name);
				glBindTexture(GL_TEXTURE_2D, Name);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
				if (Texels.Opaque)
				{
					const GLint Swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
					glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, Swizzle);
				}
				glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
				glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(Texels.Width), GLsizei(Texels.Height), 0, GL_BGRA, GL_UNSIGNED_BYTE, Texels.Bytes.data());
				Textures[Id] = Name;
			}
			std::vector<FLOAT> Corners;
			for (const FShadedDraw& D : Frame.Shaded)
			{
				FDraw Made;
				Made.Shading = D.Shading;
				Made.First = GLint(Corners.size() / 7);
				Made.Count = GLsizei(D.Corners.size() / 7);
				Corners.insert(Corners.end(), D.Corners.begin(), D.Corners.end());
				for (uint32_t Stage : StagesOf(D.Shading))
				{
					// A stage with no texture reads GL's empty one, as the device's does.
					const auto Found = Textures.find(D.Textures[Stage]);
					Made.Textures[Stage] = Found != Textures.end() ? Found->second : 0;
					// One level: the magnifying filter is the minifying one too.
					Made.Samplers[Stage] = SamplerFor(WrapOf(D.Samplers[Stage][d3d9::D3DSAMP_ADDRESSU]), WrapOf(D.Samplers[Stage][d3d9::D3DSAMP_ADDRESSV]),
						D.Samplers[Stage][d3d9::D3DSAMP_MAGFILTER] >= d3d9::D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
				}
				std::memcpy(Made.Registers, D.Registers, sizeof(Made.Registers));
				std::memcpy(Made.BaseRows, D.BaseRows, sizeof(Made.BaseRows));
				Made.Cull = D.Cull;
				Draws.push_back(Made);
			}
			glGenVertexArrays(1, &Array);
			glBindVertexArray(Array);
			glGenBuffers(1, &Buffer);
			glBindBuffer(GL_ARRAY_BUFFER, Buffer);
			glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Corners.size() * sizeof(FLOAT)), Corners.data(), GL_STATIC_DRAW);
			const GLsizei Stride = 7 * sizeof(FLOAT);
			glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, Stride, nullptr);
			glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<const void*>(3 * sizeof(FLOAT)));
			glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<const void*>(5 * sizeof(FLOAT)));
			for (GLuint L = 0; L < 3; ++L) glEnableVertexAttribArray(L);
			// The device's faces keep their on-screen winding under the flip of rows.
			glFrontFace(GL_CCW);
		}
		~FShadedGL()
		{
			if (Context == EGL_NO_CONTEXT) return;
			MakeCurrent();
			for (const auto& [Id, Name] : Textures) glDeleteTextures(1, &Name);
			for (const auto& [Key, Name] : SamplerObjects) glDeleteSamplers(1, &Name);
			// The target's own program is none: each shading's is deleted here.
			for (const FShadingProgram& P : Programs) glDeleteProgram(P.Name);
		}
		void DrawFrame(std::vector<DWORD>& Pixels)
		{
			MakeCurrent();
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
			const FShadingProgram* Using = nullptr;
			for (const FDraw& D : Draws)
			{
				const FShadingProgram& P = Programs[static_cast<int>(D.Shading)];
				if (Using != &P)
				{
					glUseProgram(P.Name);
					Using = &P;
				}
				for (uint32_t Stage : StagesOf(D.Shading))
				{
					glActiveTexture(GL_TEXTURE0 + Stage);
					glBindTexture(GL_TEXTURE_2D, D.Textures[Stage]);
					glBindSampler(Stage, D.Samplers[Stage]);
				}
				glUniform4fv(P.Registers, 3, &D.Registers[0][0]);
				if (P.BaseRows >= 0) glUniform4fv(P.BaseRows, 2, &D.BaseRows[0][0]);
				if (D.Cull == d3d9::D3DCULL_CW || D.Cull == d3d9::D3DCULL_CCW)
				{
					glEnable(GL_CULL_FACE);
					glCullFace(D.Cull == d3d9::D3DCULL_CW ? GL_FRONT : GL_BACK);
				}
				else
					glDisable(GL_CULL_FACE);
				glDrawArrays(GL_TRIANGLES, D.First, D.Count);
			}
			glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
		}
	};

	// The share of pixels whose colour differs from the device's by more than two steps in a channel.
	double DifferingShare(const std::vector<DWORD>& Device, const std::vector<DWORD>& Shaded)
	{
		size_t Differing = 0;
		for (size_t i = 0; i < Device.size() && i < Shaded.size(); ++i)
			for (int Shift : {0, 8, 16})
				if (std::abs(int((Device[i] >> Shift) & 0xFF) - int((Shaded[i] >> Shift) & 0xFF)) > 2)
				{
					++Differing;
					break;
				}
		return Device.empty() ? 1.0 : double(Differing) / double(Device.size());
	}

	// The start view, its light maps built and its textures uploaded by a first frame (the frames after it
	// are measured), and the frame after it captured; none, the benchmark skipped, where it did not start.
	FStartView* CapturedStartView(benchmark::State& State, std::vector<DWORD>& Pixels, FCapturedFrame& Frame)
	{
		FStartView& View = StartView();
		if (!View.Problem.empty())
		{
			State.SkipWithError(View.Problem.c_str());
			return nullptr;
		}
		View.DrawFrame(Pixels);
		Frame = View.Capture(Pixels);
		return &View;
	}

	// The level scene render against the minimal program, frame by frame in turn; the ratio is printed last.
	const FBenchTarget StartViewTarget("StartView", 2.0);

	void StartViewFrames(benchmark::State& State)
	{
		std::vector<DWORD> DevicePixels(static_cast<size_t>(Width) * Height), MinimalPixels(DevicePixels.size());
		FCapturedFrame Frame;
		FStartView* Started = CapturedStartView(State, DevicePixels, Frame);
		if (!Started) return;
		FStartView& View = *Started;
		const INT MinimalTriangles = static_cast<INT>(Frame.Positions.size() / 9);
		State.counters["device_triangles"] = Frame.DeviceTriangles;
		State.counters["minimal_triangles"] = MinimalTriangles;
		State.counters["device_draws"] = Frame.DeviceDraws;
		if (Frame.DeviceTriangles == 0 || MinimalTriangles < Frame.DeviceTriangles)
		{
			FailSelfCheck(State, "the minimal program draws " + std::to_string(MinimalTriangles) + " of the device's " +
				std::to_string(Frame.DeviceTriangles) + " triangles" + (Frame.UnplacedWhy.empty() ? std::string() : ": " + Frame.UnplacedWhy));
			return;
		}
		FMinimalGL GL(Frame.Positions, View.WorldToScreen());
		if (!GL.Problem.empty())
		{
			State.SkipWithError(GL.Problem.c_str());
			return;
		}
		GL.DrawFrame(MinimalPixels);
		FPairedResult Result;
		for (auto _ : State)
			Result = RunPairedRounds(Rounds, 1, [&] { View.DrawFrame(DevicePixels); }, [&] { GL.DrawFrame(MinimalPixels); });
		char Extra[160];
		std::snprintf(Extra, sizeof(Extra), "triangles per frame: device %d in %d draws, minimal program %d in one; %dx%d, %s", Frame.DeviceTriangles,
			Frame.DeviceDraws, MinimalTriangles, Width, Height, GRasteriseOnCaller ? "rasterised on the calling thread" : "");
		RecordPaired("StartView", Result, Extra);
		State.counters["section_draws"] = View.Render.LastFrame().Sections;
		State.counters["device_ms"] = Result.ProjectNs / 1e6;
		State.counters["minimal_ms"] = Result.ReferenceNs / 1e6;
	}
	BENCHMARK(StartViewFrames)->Name("StartView")->Iterations(1)->Unit(benchmark::kMillisecond);

	// The level scene render against the plain program doing its pixel work, frame by frame in turn.
	const FBenchTarget StartViewShadedTarget("StartViewShaded", 2.0);
	// Pixels of the plain program's picture that may differ from the device's (by more than two steps).
	constexpr double MaxDifferingShare = 0.01;

	void StartViewShadedFrames(benchmark::State& State)
	{
		std::vector<DWORD> DevicePixels(static_cast<size_t>(Width) * Height), ShadedPixels(DevicePixels.size());
		FCapturedFrame Frame;
		FStartView* Started = CapturedStartView(State, DevicePixels, Frame);
		if (!Started) return;
		FStartView& View = *Started;
		INT ShadedTriangles = 0;
		for (const FShadedDraw& D : Frame.Shaded) ShadedTriangles += static_cast<INT>(D.Corners.size() / 21);
		State.counters["device_triangles"] = Frame.DeviceTriangles;
		State.counters["shaded_triangles"] = ShadedTriangles;
		State.counters["device_draws"] = Frame.DeviceDraws;
		if (!Frame.ShadedWhy.empty() || Frame.DeviceTriangles == 0 || ShadedTriangles < Frame.DeviceTriangles)
		{
			FailSelfCheck(State, "the shaded program draws " + std::to_string(ShadedTriangles) + " of the device's " +
				std::to_string(Frame.DeviceTriangles) + " triangles" + (Frame.ShadedWhy.empty() ? std::string() : ": " + Frame.ShadedWhy));
			return;
		}
		FShadedGL GL(Frame, View.WorldToScreen());
		if (!GL.Problem.empty())
		{
			State.SkipWithError(GL.Problem.c_str());
			return;
		}
		GL.DrawFrame(ShadedPixels);
		const double Differing = DifferingShare(DevicePixels, ShadedPixels);
		State.counters["differing_pixels"] = Differing;
		if (Differing > MaxDifferingShare)
		{
			FailSelfCheck(State, "the shaded program's picture differs from the device's at " + std::to_string(Differing * 100.0) +
				"% of its pixels: it does other work than the device");
			return;
		}
		FPairedResult Result;
		for (auto _ : State)
			Result = RunPairedRounds(Rounds, 1, [&] { View.DrawFrame(DevicePixels); }, [&] { GL.DrawFrame(ShadedPixels); });
		size_t MirrorDraws = 0;
		for (const FShadedGL::FDraw& D : GL.Draws) MirrorDraws += D.Shading == EShading::MirrorLayers;
		char Extra[240];
		std::snprintf(Extra, sizeof(Extra),
			"the device's pixel work in plain GL: %d triangles in %zu draws (%zu of a mirror's layers), a section's two filtered texels a pixel, a mirror's four; %.2f%% of pixels differ",
			ShadedTriangles, GL.Draws.size(), MirrorDraws, Differing * 100.0);
		RecordPaired("StartViewShaded", Result, Extra);
		State.counters["device_ms"] = Result.ProjectNs / 1e6;
		State.counters["shaded_ms"] = Result.ReferenceNs / 1e6;
	}
	BENCHMARK(StartViewShadedFrames)->Name("StartViewShaded")->Iterations(1)->Unit(benchmark::kMillisecond);
}
