// The launcher's adapter of the game engine: the main loop's operations reach
// the engine, the engine's lack of a viewport reaches the loop as none, and
// the lock-step hooks are served by the engine's multiplayer bridge.
#include "launch/EngineLaunchAdapter.h"

#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"

#include "core/Base/Names.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <gtest/gtest.h>

namespace
{
	// Bridge double whose answers and counters show that a hook reached it. CreateLockStep returns
	// the counter after raising it, so the first call gives 1, which also reads as true.
	// HasLockStepDelta answers 1, so the bridge has a step of its own to offer.
	struct FStepBridge : FEngineNetworkBridge
	{
		INT Created = 0, Begun = 0;
		UBOOL IsNetworkInitialized() override { return 0; }
		UBOOL CreateLockStep() override { return ++Created; }
		UBOOL HasLockStepDelta() override { return 1; }
		FLOAT LockStepDelta() override { return 0.025f; }
		void BeginLockStep() override { ++Begun; }
		UBOOL WaitLockStep() override { return 0; }
	};

	// Names need the CRC table and objects need names, so the start-up order matters. The two
	// guards let several tests of one process call this. The caller owns the engine.
	UGameEngine* MakeEngine()
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		return static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	}
}

TEST(EngineLaunchAdapter, TheLoopsOperationsReachTheEngine)
{
	UGameEngine* Engine = MakeEngine();
	ASSERT_NE(Engine, nullptr);
	{
		// The inner scope ends the adapter before the engine it points to is deleted.
		FEngineLaunchAdapter Adapter(Engine);
		EXPECT_EQ(Adapter.GetFirstViewport(), nullptr) << "no client, no viewport";
		EXPECT_EQ(Adapter.GetCommandInterface(), static_cast<FExec*>(Engine));
		EXPECT_FALSE(Adapter.IsSyncSessionActive());
		Adapter.SetSyncSession(1);
		EXPECT_TRUE(Engine->CoopSession && Engine->NetworkSession);
		EXPECT_TRUE(Adapter.IsSyncSessionActive());
		Adapter.SetSyncSession(0);
		EXPECT_FALSE(Adapter.IsSyncSessionActive());
		Adapter.SetFramesPerSecond(42.0f);
		EXPECT_EQ(Engine->FramesPerSecond, 42.0f);
		EXPECT_EQ(Adapter.GetMaxFrameRate(), Engine->GetMaxFrameRate());
	}
	delete Engine;
}

TEST(EngineLaunchAdapter, LockStepHooksAreServedByTheBridge)
{
	// The hooks are global, so the old set is kept and put back for later tests.
	const FLockStepHooks Saved = GLockStepHooks;
	appInstallEngineLockStepHooks();
	EXPECT_EQ(GLockStepHooks.FixedDelta, nullptr) << "the stand-in bridge keeps the measured delta";
	FStepBridge Bridge;
	appSetNetworkBridge(&Bridge);
	// Installing again is needed: FixedDelta was left null by the first install and is filled only
	// now that a bridge with a delta is set.
	appInstallEngineLockStepHooks();
	ASSERT_NE(GLockStepHooks.FixedDelta, nullptr);
	EXPECT_TRUE(GLockStepHooks.Create());
	EXPECT_EQ(GLockStepHooks.FixedDelta(), 0.025f);
	GLockStepHooks.BeginStep();
	EXPECT_FALSE(GLockStepHooks.WaitStep());
	EXPECT_EQ(Bridge.Created, 1);
	EXPECT_EQ(Bridge.Begun, 1);
	// Bridge is a local, so it is unregistered before it goes out of scope.
	appSetNetworkBridge(nullptr);
	GLockStepHooks = Saved;
}
