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
#include "MapWriter.h"
#include "MapLayout.h"

#include "BenchPairs.h"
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

	// The triangles of one device frame, placed in the camera's world space.
	struct FCapturedFrame
	{
		std::vector<FLOAT> Positions;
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

	// The draw's triangles as world positions of the camera whose world-to-screen matrix is View: each vertex
	// goes where the draw's own rows put it. False when a vertex cannot be read.
	bool PlaceDraw(const d3d9::DrawRecord& Draw, const FMatrix& View, const FMatrix& ViewInverse, std::vector<FLOAT>& Out)
	{
		const d3d9::D3DVERTEXELEMENT9* Position = nullptr;
		for (const d3d9::D3DVERTEXELEMENT9& E : Draw.Elements)
			if (E.Usage == d3d9::D3DDECLUSAGE_POSITION && E.UsageIndex == 0) Position = &E;
		if (!Position || (Position->Type != d3d9::D3DDECLTYPE_FLOAT3 && Position->Type != d3d9::D3DDECLTYPE_FLOAT4) ||
			Position->Stream >= d3d9::MaxStreams || !Draw.StreamBytes[Position->Stream] || (Draw.Indexed && !Draw.IndexBytes))
			return false;
		// Row r of the draw's matrix is the register's column r.
		FMatrix Rows;
		for (int r = 0; r < 4; ++r)
			for (int c = 0; c < 4; ++c) Rows.M[r][c] = Draw.State.VertexConstants[8 + c][r];
		const bool SameView = Rows == View;
		const FMatrix ToView = Rows * ViewInverse;
		const std::vector<uint8_t>& Bytes = *Draw.StreamBytes[Position->Stream];
		const d3d9::StreamBinding& Stream = Draw.State.Streams[Position->Stream];
		auto Vertex = [&](uint32_t k, FVector& P) {
			uint64_t Index = k;
			if (Draw.Indexed)
			{
				const uint64_t At = (uint64_t(Draw.Start) + k) * 2;
				if (At + 2 > Draw.IndexBytes->size()) return false;
				_WORD Value;
				std::memcpy(&Value, Draw.IndexBytes->data() + At, sizeof(Value));
				Index = uint64_t(int64_t(Draw.BaseVertexIndex) + Value);
			}
			else
				Index = uint64_t(Draw.Start) + k;
			const uint64_t At = uint64_t(Stream.Offset) + Index * Stream.Stride + Position->Offset;
			if (At + 3 * sizeof(FLOAT) > Bytes.size()) return false;
			std::memcpy(&P, Bytes.data() + At, 3 * sizeof(FLOAT));
			if (!SameView) P = ToView.TransformFVector(P);
			return true;
		};
		const INT Count = TrianglesOf(Draw);
		for (INT t = 0; t < Count; ++t)
		{
			uint32_t Corners[3];
			if (Draw.Type == d3d9::D3DPT_TRIANGLELIST) Corners[0] = 3 * t, Corners[1] = 3 * t + 1, Corners[2] = 3 * t + 2;
			else if (Draw.Type == d3d9::D3DPT_TRIANGLEFAN) Corners[0] = 0, Corners[1] = t + 1, Corners[2] = t + 2;
			// A strip turns every other triangle round to keep one winding.
			else if (t % 2 == 0) Corners[0] = t, Corners[1] = t + 1, Corners[2] = t + 2;
			else Corners[0] = t + 1, Corners[1] = t, Corners[2] = t + 2;
			for (uint32_t Corner : Corners)
			{
				FVector P;
				if (!Vertex(Corner, P)) return false;
				Out.insert(Out.end(), {P.X, P.Y, P.Z});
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
					continue;
				Out.Positions.resize(Before);
				Out.Unplaced += Triangles;
				Out.UnplacedWhy = "a draw of vertex program " + std::to_string(Draw.State.VertexShader) + " places its vertices another way";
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

	// One EGL context, one frame buffer, one buffer and one shader.
	struct FMinimalGL
	{
		EGLDisplay Display = EGL_NO_DISPLAY;
		EGLContext Context = EGL_NO_CONTEXT;
		GLuint Frame = 0, Colour = 0, Depth = 0, Buffer = 0, Array = 0, Program = 0;
		GLsizei Vertices = 0;
		std::string Problem;

		FMinimalGL(const std::vector<FLOAT>& Positions, const FMatrix& WorldToScreen)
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

			const char* VertexText = "#version 330 core\nlayout(location = 0) in vec3 Position;\nuniform mat4 WorldToScreen;\n"
				"void main() { gl_Position = WorldToScreen * vec4(Position, 1.0); gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; }\n";
			const char* PixelText = "#version 330 core\nout vec4 Colour;\nvoid main() { Colour = vec4(0.8, 0.5, 0.3, 1.0); }\n";
			Program = glCreateProgram();
			for (const auto& [Kind, Text] : {std::pair{GL_VERTEX_SHADER, VertexText}, std::pair{GL_FRAGMENT_SHADER, PixelText}})
			{
				const GLuint Shader = glCreateShader(Kind);
				glShaderSource(Shader, 1, &Text, nullptr);
				glCompileShader(Shader);
				glAttachShader(Program, Shader);
				glDeleteShader(Shader);
			}
			glLinkProgram(Program);
			GLint Linked = 0;
			glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
			if (!Linked)
			{
				Problem = "the minimal program did not link";
				return;
			}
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
			glEnable(GL_DEPTH_TEST);
			glDepthFunc(GL_LEQUAL);
			glViewport(0, 0, Width, Height);
		}
		~FMinimalGL()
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
		void MakeCurrent() { eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context); }
		void DrawFrame(std::vector<DWORD>& Pixels)
		{
			MakeCurrent();
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
			glDrawArrays(GL_TRIANGLES, 0, Vertices);
			glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
		}
	};

	// The level scene render against the minimal program, frame by frame in turn; the ratio is printed last.
	const FBenchTarget StartViewTarget("StartView", 2.0);

	void StartViewFrames(benchmark::State& State)
	{
		FStartView& View = StartView();
		if (!View.Problem.empty())
		{
			State.SkipWithError(View.Problem.c_str());
			return;
		}
		std::vector<DWORD> DevicePixels(static_cast<size_t>(Width) * Height), MinimalPixels(DevicePixels.size());
		// The first frame builds the light maps and uploads the textures: the frames after it are measured.
		View.DrawFrame(DevicePixels);
		const FCapturedFrame Frame = View.Capture(DevicePixels);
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
}
