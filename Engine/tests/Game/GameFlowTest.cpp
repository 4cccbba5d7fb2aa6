// The game-flow object's construction, resets and viewport fallback.
#include "engine/Game/GameFlow.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlowEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	struct FFlowEngine : FGameFlowEngine
	{
		UClient* Client = nullptr;
		UClient* GetFlowClient() override { return Client; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
	};

	// A client with two viewports made directly inside it.
	struct FTwoViewports
	{
		FTwoViewports()
		{
			enginetest::StartObjectSystem();
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			First = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
			Second = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
		}
		~FTwoViewports()
		{
			Client->Viewports.Empty();
			delete First;
			delete Second;
			delete Client;
		}
		UClient* Client;
		UViewport* First;
		UViewport* Second;
	};
}

TEST(GameFlow, StartsResetAndFallsBackToTheKeptViewport)
{
	FTwoViewports V;
	FGameFlow* Flow = new FGameFlow();
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	EXPECT_EQ(Flow->GetInput(), nullptr);
	EXPECT_EQ(Flow->FlowHookG(), 1);
	EXPECT_EQ(Flow->Init(), GFileManager);
	EXPECT_EQ(Flow->HasFileManager(), GFileManager != nullptr);

	FFlowEngine Engine;
	Engine.Client = V.Client;
	V.Client->Viewports.AddItem(V.First);
	Flow->SetEngine(&Engine);
	EXPECT_EQ(Flow->GetViewport(), V.First);
	V.Client->Viewports(0) = V.Second;
	EXPECT_EQ(Flow->GetViewport(), V.Second) << "the client's first viewport comes first";
	V.Client->Viewports.Empty();
	EXPECT_EQ(Flow->GetViewport(), V.First) << "then the one kept by SetEngine";

	Flow->OnEvent(3, TEXT("open Map"));
	Flow->OnEvent(0, nullptr);
	EXPECT_EQ(Flow->GetState(), 3) << "state 0 keeps the current one";
	EXPECT_EQ(Flow->GetCommandText(), u"open Map");
	Flow->Reset(0);
	EXPECT_EQ(Flow->GetState(), 3) << "a partial reset keeps the state and the engine";
	EXPECT_EQ(Flow->GetEngine(), &Engine);
	Flow->Reset(1);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	delete Flow;
}
