// The game's online client object against the local test service and the
// local discovery endpoint: a manager whose router thread the test pumps,
// and the frames that log it in.
#pragma once

#include "OnlineHostFake.h"
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"
#include "service/LocalDiscovery.h"

#include "online/COnlineServiceManager.h"
#include "online/ServerQueryResponder.h"
#include "online/clClientCore.h"

#include <string>

namespace OnlineTest
{
class FManager : public COnlineServiceManager
{
public:
	using COnlineServiceManager::COnlineServiceManager;
	const char* CorePassword() const { return GetCore()->GetPassword(); }
};

class FManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		KVClock_SetMsSource(&ManualClockMs);
		// No master servers: the hosted rooms send no heartbeats.
		ServerQueryResponder_SetMasterServers("", "", "");
		Service.AddAccount("Alice", "secret");
		Service.SetMessageOfTheDay("Hello", "World");
		Host.Settings["VELNET.Discovery"] = "discovery.test.invalid";
		Host.Settings["VELNET.ProxyAddress"] = "127.0.0.1";
		Host.Settings["VELNET.ProxyPort"] = std::to_string(Discovery.Port());
		Discovery.SetAnswer(DefaultAnswer());
	}
	std::string DefaultAnswer()
	{
		return TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}}, {{"127.0.0.1", 7000}},
		                                                {});
	}
	void TearDown() override
	{
		KVClock_SetSource(nullptr);
		KVClock_SetMsSource(nullptr);
	}

	// Engine frames until Done holds: the router thread's step (while it
	// exists), then the frame step. The verdict is Done's; the bound of the
	// polling only ends a broken test.
	template <typename Condition> bool RunUntil(FManager& Manager, Condition Done, bool PumpRouter = true)
	{
		return Eventually([&] {
			if (PumpRouter && Manager.IsRouterThreadRunning())
				Manager.PumpRouterThread();
			Manager.Tick();
			return static_cast<bool>(Done());
		});
	}
	bool Connect(FManager& Manager)
	{
		if (!Manager.StartLogin())
			return false;
		return RunUntil(Manager, [&] { return Manager.GetLoginState() == KVLOGIN_CONNECTED; });
	}
	bool LogIn(FManager& Manager, int32_t Request = KVLOGIN_LOGIN, const char* Name = "Alice",
	           const char* Password = "secret")
	{
		Manager.SetUserName(Name);
		Manager.SetPassword(Password);
		if (!Connect(Manager))
			return false;
		if (!Manager.RequestLoginState(Request))
		return false;
		return RunUntil(Manager, [&] {
			return Manager.GetLoginState() == KVLOGIN_LOGGED_IN && !Manager.IsRouterThreadRunning();
		});
	}
	std::string LastErrorText(FManager& Manager)
	{
		uint32_t Category = 0, Code = 0;
		if (!Manager.GetLastError(&Category, &Code))
			return "none";
		char Text[KVMANAGER_ERROR_TEXT_SIZE] = {};
		Manager.GetErrorText(Category, Code, Text, sizeof(Text));
		return std::to_string(Category) + " " + std::to_string(Code) + " " + Text;
	}

public:
	TestService::LocalService Service;
	TestService::LocalDiscovery Discovery;
	FOnlineHostFake Host;
};
} // namespace OnlineTest
