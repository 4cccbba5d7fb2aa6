// Shared set-up of the render-device tests: the object system and a private
// ini, a client with one viewport, and the device made over a Direct3D object
// of the layer with the adapter and failures a test asks for.
#pragma once

#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "platform/d3d9/DeviceObserver.h"
#include "platform/d3d9/Direct3D.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Session/UnEngine.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// An engine with nothing of its own: the session flags and the audio subsystem a test sets.
class UD3DTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UD3DTestEngine, UEngine, 0, D3DTest)
	explicit UD3DTestEngine(EInternal X) : UEngine(X) {}
	~UD3DTestEngine() override { DestroyOnce(); }
};

namespace d3dtest
{
	inline d3d9::Direct3DOptions& Options()
	{
		static d3d9::Direct3DOptions Value;
		return Value;
	}
	inline std::vector<std::string>& FailureExits()
	{
		static std::vector<std::string> Keys;
		return Keys;
	}
	inline UBOOL& FactoryFails()
	{
		static UBOOL Value = 0;
		return Value;
	}

	// Every live object's reference count, by id.
	inline std::map<uint32_t, uint32_t> References(const d3d9::DeviceObserver& O)
	{
		std::map<uint32_t, uint32_t> Out;
		for (const d3d9::LiveObject& L : O.LiveObjects()) Out[L.Id] = L.References;
		return Out;
	}

	// Three zero vertices of Stride bytes: one triangle for the passes' draws.
	struct FZeroTriangle : FDeviceVertexStream
	{
		explicit FZeroTriangle(INT InStride) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), Stride(InStride) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return Stride; }
		INT GetSize() override { return 3 * Stride; }
		void CopyData(void* Dest, INT, INT Count) override { std::memset(Dest, 0, static_cast<size_t>(Count) * static_cast<size_t>(Stride)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
		INT Stride;
	};

	// A primitive of one vertex format that draws that triangle, counting its draws.
	// -(k + k^2/4), k = 100 / radius: the point-light falloff the lit passes upload.
	inline FLOAT PointLightAtten(FLOAT Radius)
	{
		const FLOAT K = 100.f / Radius;
		return -(K + K * K / 4.f);
	}

	struct FTriangleCallback : FMaterialPassCallback
	{
		INT Draws = 0;
		FTriangleCallback(INT VertexFormat, const void* Data = nullptr, BYTE FlagA = 0) : FMaterialPassCallback(VertexFormat, FlagA) { PassData = Data; }
		void Draw(FRenderInterface* RI) override
		{
			++Draws;
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
		}
	};

	// One constant register as the device holds it.
	using FRow = std::array<float, 4>;
	inline FRow RowOf(const float (&R)[4]) { return FRow{ R[0], R[1], R[2], R[3] }; }

	inline d3d9::IDirect3D9* MakeDirect3D() { return FactoryFails() ? nullptr : d3d9::CreateDirect3D(Options()); }
	inline void RecordFailureExit(const TCHAR* Key) { FailureExits().push_back(enginetest::Narrow(Key)); }

	class DeviceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Options() = d3d9::Direct3DOptions();
			FailureExits().clear();
			FactoryFails() = 0;
			GPresentSkipCount = -1;
			appSetDirect3DFactory(&MakeDirect3D);
			appSetD3DFailureExit(&RecordFailureExit);
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Viewport = Client->NewViewport(TEXT("D3DTestViewport"), 1);
			Client->Gamma = 1.0f;
			Client->Brightness = 0.5f;
			Client->Contrast = 0.5f;
			// The options as Init leaves the device: HDR and tone mapping on.
			Client->HDR = 1;
			Client->ToneMapping = 1;
		}
		void TearDown() override
		{
			DropDevice();
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			delete Client;
			appSetDirect3DFactory(nullptr);
			appSetD3DFailureExit(nullptr);
			GPresentSkipCount = -1;
		}

		void DropDevice()
		{
			if (Viewport && Viewport->RenderDevice == Device) Viewport->RenderDevice = nullptr;
			delete Device;
			Device = nullptr;
		}
		UD3DRenderDevice* MakeDevice()
		{
			DropDevice();
			Device = static_cast<UD3DRenderDevice*>(UObject::ConstructObject(UD3DRenderDevice::StaticClass(), GTransientPackage));
			Viewport->RenderDevice = Device;
			return Device;
		}
		// Init and a windowed mode of the given size; false when either fails.
		bool Open(INT Width = 64, INT Height = 48)
		{
			MakeDevice();
			return Device->Init() && Device->SetRes(Viewport, Width, Height, 0);
		}
		// The same on the adapter Adapter, in a 32 x 32 window unless told.
		bool OpenOn(const d3d9::AdapterProfile& Adapter, INT Width = 32, INT Height = 32)
		{
			Options().Adapter = Adapter;
			return Open(Width, Height);
		}
		d3d9::DeviceObserver Observer() const { return d3d9::DeviceObserver(Device->Direct3DDevice); }
		// A frame whose draws read Stream through the dynamic buffers, and its end.
		FD3DRenderInterface* BeginWithStream(FDeviceVertexStream& Stream)
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			RI->SetDynamicStream(&Stream, nullptr, 0);
			return RI;
		}
		// The same for a coloured static mesh (vertex format 3), whose declaration reads its colours from a
		// second stream: the device refuses a draw that reads a stream nothing is bound to.
		FD3DRenderInterface* BeginWithStreams(FDeviceVertexStream& Stream, FDeviceVertexStream& Colours)
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			FDeviceVertexStream* Streams[2] = { &Stream, &Colours };
			RI->SetVertexStreams(Streams, 2, nullptr, 0);
			return RI;
		}
		void End(FD3DRenderInterface* RI)
		{
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
		}
		// How many calls of the log start with Prefix.
		static INT Count(const d3d9::DeviceObserver& O, const std::string& Prefix)
		{
			INT N = 0;
			for (const std::string& Call : O.Calls())
				if (Call.compare(0, Prefix.size(), Prefix) == 0) ++N;
			return N;
		}

		enginetest::FEngineEnvironment Env{"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n"};
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UD3DRenderDevice* Device = nullptr;
	};

	// The device with a level for the viewport's player, whose shared textures a test places.
	class DeviceLevelTest : public DeviceTest
	{
	protected:
		void TearDown() override
		{
			for (APlayerController* P : Players) P->LevelInfo = nullptr;
			if (Viewport) Viewport->Actor = nullptr;
			DeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}
		// A 4 x 4 picture of the test's own (its texels zero).
		UTexture* MakeTexture()
		{
			UTexture* T = Make<UTexture>();
			T->Format = TEXFMT_RGBA8;
			T->Init(4, 4);
			return T;
		}
		// A new level whose shared texture Index is Texture for each pair, seen by a new player of the viewport.
		void PlaceSharedTextures(const std::vector<std::pair<INT, UTexture*>>& Textures)
		{
			ALevelInfo* Info = Make<ALevelInfo>();
			for (const auto& Entry : Textures)
			{
				while (Info->EffectTextures.Num() <= Entry.first) Info->EffectTextures.AddItem(nullptr);
				Info->EffectTextures(Entry.first) = Entry.second;
			}
			APlayerController* Player = Make<APlayerController>();
			Player->LevelInfo = Info;
			Players.push_back(Player);
			Viewport->Actor = Player;
		}

		std::vector<UObject*> Made;
		std::vector<APlayerController*> Players;
	};

	// The device on OpenGL 3.3 through EGL (Mesa here); skipped where there is none.
	class GLDeviceTest : public DeviceTest
	{
	protected:
		// The camera at (-120, 0, 0) looking along +X (screen right world Y, screen up world Z), and a
		// projection of a quarter turn across from 1 to 1000.
		static FMatrix View()
		{
			FMatrix M;
			M.M[0][2] = 1.f;
			M.M[1][0] = 1.f;
			M.M[2][1] = 1.f;
			M.M[3][2] = 120.f;
			M.M[3][3] = 1.f;
			return M;
		}
		static FMatrix Projection()
		{
			const FLOAT Near = 1.f, Far = 1000.f, Q = Far / (Far - Near);
			FMatrix M;
			M.M[0][0] = 1.f;
			M.M[1][1] = 1.f;
			M.M[2][2] = Q;
			M.M[2][3] = 1.f;
			M.M[3][2] = -Near * Q;
			return M;
		}
		void SetUp() override
		{
			DeviceTest::SetUp();
			std::string Why;
			if (!d3d9::OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
			Options().Use = d3d9::Backend::OpenGL;
			Options().Adapter.Caps.Caps2 = 0;
		}

		// Objects a test makes for its frames, deleted newest first after the device has gone; the viewport
		// lets go of its player first.
		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}
		void TearDown() override
		{
			if (Viewport) Viewport->Actor = nullptr;
			DeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		std::vector<UObject*> Made;

		// One Width x Height frame of Actor's render record, drawn as the viewport's player sees it from the
		// camera's place: cleared, seen through the camera, Prepare setting the interface up, Lights reaching
		// it; its pixels read back (none when the device gives no render interface).
		std::vector<DWORD> DrawRecordFrame(AActor* Actor, INT Width, INT Height, const FShadowLightLists& Lights,
			const std::function<void(FRenderInterface*)>& Prepare = {})
		{
			return DrawViewFrame(Width, Height, nullptr, [&](FLevelSceneNode& Node, FRenderInterface* RI) {
				if (Prepare) Prepare(RI);
				FDynamicActor Record(Actor);
				Record.Render(&Node, nullptr, Lights, nullptr, RI, 0, nullptr, 0);
			});
		}
		// One Width x Height frame that Draw draws through the level node of Level seen from the camera's
		// place, cleared and seen through the camera first; its pixels read back.
		std::vector<DWORD> DrawViewFrame(INT Width, INT Height, ULevel* Level, const std::function<void(FLevelSceneNode&, FRenderInterface*)>& Draw)
		{
			FSceneViewport SceneViewport;
			SceneViewport.Viewport = Viewport;
			SceneViewport.Level = Level;
			SceneViewport.SizeX = Width;
			SceneViewport.SizeY = Height;
			FLevelSceneNode Node(&SceneViewport);
			Node.Level = Level;
			Node.ViewOrigin = FVector(-120.f, 0.f, 0.f);
			std::vector<DWORD> Pixels(static_cast<size_t>(Width) * Height, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			Draw(Node, RI);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		// The adapter the next device opens on, without the capabilities of Caps2, as every device here has it.
		static void UseAdapter(const d3d9::AdapterProfile& Adapter)
		{
			Options().Adapter = Adapter;
			Options().Adapter.Caps.Caps2 = 0;
		}
		// The device opened in a Width x Height window and past its start-up phase, ready to draw.
		bool OpenToDraw(INT Width, INT Height)
		{
			if (!Open(Width, Height)) return false;
			Device->EndStartupPhase();
			return true;
		}
		// The same asked for shader level Asked, which it must give as Level.
		bool OpenAtShaderLevel(INT Width, INT Height, INT Asked, INT Level)
		{
			if (!OpenToDraw(Width, Height)) return false;
			Device->SetShaderLevel(Asked);
			return Device->ShaderLevel == Level;
		}

		// A level whose shared textures hold the white default picture at entry 1 and at entry 8 a fog
		// lookup whose share grows evenly from the fog's start to its end.
		static ALevelInfo* LevelWithDefaultTexture()
		{
			UTexture* White = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			White->Format = TEXFMT_RGBA8;
			White->Init(4, 4);
			for (BYTE& B : White->Mips(0).Data.Bytes) B = 255;
			ALevelInfo* Level = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
			for (INT i = 0; i <= 8; ++i) Level->EffectTextures.AddItem(nullptr);
			Level->EffectTextures(1) = White;
			Level->EffectTextures(8) = FogLookup([](FLOAT Along) { return Along; });
			return Level;
		}
		// A fog lookup of 256 texels across (8 rows alike): Share of the way from the fog's start to its
		// end in red, green and blue.
		static UTexture* FogLookup(FLOAT (*Share)(FLOAT Along))
		{
			UTexture* Lookup = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			Lookup->Format = TEXFMT_RGBA8;
			Lookup->Init(256, 8);
			TArray<BYTE>& Bytes = Lookup->Mips(0).Data.Bytes;
			for (INT x = 0; x < 256; ++x)
			{
				const BYTE V = static_cast<BYTE>(std::clamp(Share(x / 255.f), 0.f, 1.f) * 255.f + 0.5f);
				for (INT y = 0; y < 8; ++y)
				{
					BYTE* P = &Bytes((y * 256 + x) * 4);
					P[0] = P[1] = P[2] = V;
					P[3] = 255;
				}
			}
			return Lookup;
		}

		// A cube map whose six faces are each of one colour (red, green, blue, yellow, cyan, magenta, a
		// little of each other channel), 16 texels a side: the device grows smaller textures to 8.
		static UCubemap* ColourCube()
		{
			const FColor FaceColours[UCubemap::NUM_FACES] = { FColor(255, 60, 60), FColor(60, 255, 60), FColor(60, 60, 255),
				FColor(255, 255, 60), FColor(60, 255, 255), FColor(255, 60, 255) };
			UCubemap* Cube = static_cast<UCubemap*>(UObject::ConstructObject(UCubemap::StaticClass(), GTransientPackage));
			for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
			{
				UTexture* Face = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
				Face->Format = TEXFMT_RGBA8;
				Face->Init(16, 16);
				TArray<BYTE>& Bytes = Face->Mips(0).Data.Bytes;
				for (INT p = 0; p < 256; ++p)
				{
					Bytes(4 * p + 0) = FaceColours[f].R;
					Bytes(4 * p + 1) = FaceColours[f].G;
					Bytes(4 * p + 2) = FaceColours[f].B;
					Bytes(4 * p + 3) = 255;
				}
				Cube->Faces[f] = Face;
			}
			return Cube;
		}

		// An 8 x 8 texture in quadrants: red top left, blue top right, green bottom left, white bottom right.
		static UTexture* QuadrantTexture()
		{
			UTexture* Texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			Texture->Format = TEXFMT_RGBA8;
			Texture->Init(8, 8);
			TArray<BYTE>& Bytes = Texture->Mips(0).Data.Bytes;
			for (INT y = 0; y < 8; ++y)
				for (INT x = 0; x < 8; ++x)
				{
					const FColor C = y < 4 ? (x < 4 ? FColor(200, 30, 30) : FColor(30, 30, 200)) : (x < 4 ? FColor(30, 200, 30) : FColor(240, 240, 240));
					BYTE* P = &Bytes((y * 8 + x) * 4);
					P[0] = C.B;
					P[1] = C.G;
					P[2] = C.R;
					P[3] = 255;
				}
			return Texture;
		}
	};
}
