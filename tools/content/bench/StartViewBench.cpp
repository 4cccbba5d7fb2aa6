// Frames per second of the first map's start view: the level scene render on
// the GL device (visit, BSP walk, every section with its texture and light
// map, the actors' drawing), beside a minimal GL program that draws the same
// triangles, as many times, from one buffer with one shader into a target of
// the same size. Both read the frame back, so both wait for the rasteriser.
#include "MapWriter.h"
#include "MapLayout.h"

#include "d3d/D3DRenderDevice.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Canvas/CanvasUtil.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Scene/SceneNode.h"
#include "platform/d3d9/Direct3D.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
	constexpr INT Width = 320, Height = 240;
	const FRotator StartRotation(0, 6000, 0);

	d3d9::Direct3DOptions& Options()
	{
		static d3d9::Direct3DOptions Value;
		return Value;
	}
	d3d9::IDirect3D9* MakeDirect3D() { return d3d9::CreateDirect3D(Options()); }

	// The game's objects, the first map and a GL device on one viewport, made once for every benchmark.
	struct FStartView
	{
		enginetest::FEngineEnvironment Env{"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n"};
		ULevel* Level = nullptr;
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UD3DRenderDevice* Device = nullptr;
		FLevelSceneRender Render;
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
			appSetDirect3DFactory(&MakeDirect3D);
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Viewport = Client->NewViewport(TEXT("StartViewBench"), 1);
			Device = static_cast<UD3DRenderDevice*>(UObject::ConstructObject(UD3DRenderDevice::StaticClass(), GTransientPackage));
			Viewport->RenderDevice = Device;
			if (!Device->Init() || !Device->SetRes(Viewport, Width, Height, 0)) Problem = "the GL device did not start";
			else Device->EndStartupPhase();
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

		void DrawFrame(std::vector<DWORD>& Pixels)
		{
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

		// The world positions of every triangle the render draws, pass by pass, and its world-to-screen matrix.
		std::vector<FLOAT> Triangles(FMatrix& WorldToScreen)
		{
			FSceneViewport V = View();
			FCameraSceneNode Camera(&V, nullptr, FirstMap::PlayerStart, StartRotation, 90.f);
			WorldToScreen = Camera.WorldToScreen;
			FRecordingRenderInterface RI;
			FLevelSceneRender Counting;
			Counting.RenderLevel(&Camera, &RI, 0);
			std::vector<FLOAT> Out;
			for (const FRenderCall* Call : RI.CallsOf(FRenderCall::SetDynamicStream))
			{
				if (Call->Stride != static_cast<INT>(sizeof(FCanvasVertex))) continue;
				const size_t Count = Call->Data.size() / sizeof(FCanvasVertex);
				for (size_t i = 0; i < Count; ++i)
				{
					FCanvasVertex Vertex;
					std::memcpy(&Vertex, Call->Data.data() + i * sizeof(FCanvasVertex), sizeof(Vertex));
					Out.insert(Out.end(), {Vertex.X, Vertex.Y, Vertex.Z});
				}
			}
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
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
			glDrawArrays(GL_TRIANGLES, 0, Vertices);
			glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
		}
	};

	void BM_StartViewLevelRender(benchmark::State& State)
	{
		FStartView& View = StartView();
		if (!View.Problem.empty())
		{
			State.SkipWithError(View.Problem.c_str());
			return;
		}
		std::vector<DWORD> Pixels(static_cast<size_t>(Width) * Height);
		// The first frame builds the light maps and uploads the textures: the rate is the frames after it.
		View.DrawFrame(Pixels);
		for (auto _ : State) View.DrawFrame(Pixels);
		State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
		State.counters["sections"] = View.Render.LastFrame().Sections;
	}
	// The level scene render against the minimal program: the pair's ratio of frame times is printed last.
	BENCHMARK(BM_StartViewLevelRender)->Name("StartView/project")->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_StartViewMinimalGL(benchmark::State& State)
	{
		FStartView& View = StartView();
		if (!View.Problem.empty())
		{
			State.SkipWithError(View.Problem.c_str());
			return;
		}
		FMatrix WorldToScreen;
		const std::vector<FLOAT> Positions = View.Triangles(WorldToScreen);
		FMinimalGL GL(Positions, WorldToScreen);
		if (!GL.Problem.empty())
		{
			State.SkipWithError(GL.Problem.c_str());
			return;
		}
		std::vector<DWORD> Pixels(static_cast<size_t>(Width) * Height);
		GL.MakeCurrent();
		for (auto _ : State) GL.DrawFrame(Pixels);
		State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
		State.counters["triangles"] = static_cast<double>(Positions.size() / 9);
	}
	BENCHMARK(BM_StartViewMinimalGL)->Name("StartView/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
}

