// Small maps for the travel tests: a level in its own package with the level
// information and a default brush, actors added through the object system,
// and an engine that saves and loads them through the package files.
#pragma once

#include "engine/Session/GameEngine.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "../EngineTestSupport.h"
#include "../Level/ActorTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace maptest
{
	using enginetest::Narrow;
	using enginetest::Wide;
	constexpr DWORD StaticBit = 0x1;

	// A level of the given package: the level information at 0 and a default brush at 1.
	struct FTestMap
	{
		UPackage* Package;
		ULevel* Level;
		ALevelInfo* Info;
		explicit FTestMap(const TCHAR* PackageName)
		{
			Package = UObject::CreatePackage(nullptr, PackageName);
			Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), Package, FName(TEXT("MyLevel"))));
			Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), Package));
			Info->Level = Level;
			Info->LevelInfo = Info;
			Level->Actors.AddItem(Info);
			AActor* Brush = Add<ABrush>(StaticBit);
			(void)Brush;
		}
		template <class T> T* Add(DWORD Flags1 = 0)
		{
			T* A = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Package));
			A->Level = Level;
			A->LevelInfo = Info;
			A->ActorFlags1 = Flags1;
			Level->Actors.AddItem(A);
			return A;
		}
	};

	// The engine's client with its viewports drawing through the null device,
	// each with room for the given number of local players.
	struct FTestViewportClient
	{
		explicit FTestViewportClient(UGameEngine* InEngine, INT NumViewports = 1, INT Players = 1) : Engine(InEngine)
		{
			UEngineTestInput::StaticClass();
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			for (INT v = 0; v < NumViewports; ++v)
			{
				UViewport* New = Client->NewViewport(*FString::Printf(TEXT("TestViewport%i"), v), Players);
				New->RenderDevice = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
				if (!Viewport) Viewport = New;
			}
			Engine->Client = Client;
		}
		~FTestViewportClient()
		{
			Engine->Client = nullptr;
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			delete Client;
		}
		UGameEngine* Engine;
		UClient* Client = nullptr;
		// The first viewport.
		UViewport* Viewport = nullptr;
	};

	class LoadMapTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			appInitEngineEventNames();
			RecordedEvents().clear();
			SavedNoGC = GNoGC;
			GNoGC = 1;
		}
		void TearDown() override { GNoGC = SavedNoGC; }
		UBOOL SavedNoGC = 0;
	};
	const char* const LoadMapIni = "[URL]\r\nProtocol=vortan\r\nMap=Entry.gh3\r\nLocalMap=Entry.gh3\r\nMapExt=gh3\r\nPort=7777\r\n";

	class LoadMapRoundTrip : public LoadMapTest
	{
	protected:
		void SetUp() override
		{
			LoadMapTest::SetUp();
			FURL::InitDefaults();
			Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
		}
		void TearDown() override
		{
			delete Engine;
			LoadMapTest::TearDown();
		}
		// Writes a map of three event actors and a player start, then forgets it
		// in memory; Decorate may change the map before it is written.
		std::string WriteMap(const TCHAR* Name, DWORD MapFlags = 0, const std::function<void(FTestMap&)>& Decorate = {})
		{
			const std::string File = Env.Dir / (Narrow(Name) + ".gh3");
			FTestMap Map(Name);
			Map.Info->MapFlags = MapFlags;
			Map.Add<ATestEventActor>();
			Map.Add<ATestEventActor>();
			Map.Add<APlayerStart>(StaticBit);
			Map.Add<ATestEventActor>();
			Map.Level->URL.Map = TEXT("Stored.gh3");
			if (Decorate) Decorate(Map);
			EXPECT_TRUE(appSavePackage(Map.Package, Map.Level, 0, Wide(File).c_str()));
			appResetPackageLoaders(Map.Package);
			for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
			Map.Level->Actors.Empty();
			delete Map.Level;
			return File;
		}
		// Writes the map and loads it as the engine's current level.
		FLoadedLevel* LoadNewMap(const TCHAR* Name)
		{
			FURL URL;
			URL.Map = Wide(WriteMap(Name)).c_str();
			FString Error;
			return static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		}
		enginetest::FEngineEnvironment Env{LoadMapIni};
		UGameEngine* Engine = nullptr;
	};
}
