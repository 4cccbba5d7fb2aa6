// Discovery: the VELNET settings and what is written back, the two request
// forms, the configuration's server tables, the download through the local
// endpoint (an answer in several parts included) and the probe's refusals.
#include "OnlineHostFake.h"
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"
#include "service/LocalDiscovery.h"

#include "online/COnlineServiceManager.h"
#include "online/clConfigFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace OnlineTest
{
namespace
{
// Reads each set of settings, then checks both what the manager chose and what it wrote back. A
// proxy is used only when address and port are both acceptable; otherwise the two settings are
// cleared together.
TEST(ServiceDiscoveryTest, SettingsChooseTheHostAndTheProxy)
{
	struct FCase
	{
		const char* Name;
		std::map<std::string, std::string> Settings;
		bool Proxy;
		const char* Host;
		// The port expected in the settings after reading; empty wherever the proxy was refused,
		// even if a port had been set.
		const char* WrittenProxyPort;
	};
	// "8" is a number in range and is still refused, as is the one-letter address "p", while "px"
	// passes: both values need at least two characters. "80a" shows that digits followed by a
	// letter do not count as a number.
	const FCase Cases[] = {
	    {"fresh ini", {}, false, "discovery.glasshollow.invalid", ""},
	    {"proxy", {{"VELNET.Discovery", "d.test"}, {"VELNET.ProxyAddress", "px"}, {"VELNET.ProxyPort", "8080"}},
	     true, "d.test", "8080"},
	    {"one-digit port", {{"VELNET.Discovery", "d.test"}, {"VELNET.ProxyAddress", "px"}, {"VELNET.ProxyPort", "8"}},
	     false, "d.test", ""},
	    {"short address", {{"VELNET.ProxyAddress", "p"}, {"VELNET.ProxyPort", "8080"}}, false,
	     "discovery.glasshollow.invalid", ""},
	    {"port out of range", {{"VELNET.ProxyAddress", "px"}, {"VELNET.ProxyPort", "70000"}}, false,
	     "discovery.glasshollow.invalid", ""},
	    {"port not a number", {{"VELNET.ProxyAddress", "px"}, {"VELNET.ProxyPort", "80a"}}, false,
	     "discovery.glasshollow.invalid", ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FOnlineHostFake Host;
		// Filled in before ReadDiscoverySettings, which takes its values from this map and writes
		// its corrections to the same place.
		Host.Settings = Case.Settings;
		COnlineServiceManager Manager(Host, true);
		EXPECT_TRUE(Manager.ReadDiscoverySettings());
		EXPECT_EQ(Manager.UsesProxy(), Case.Proxy);
		EXPECT_STREQ(Manager.GetDiscoveryHost(), Case.Host);
		// Where no host was set, the default is written back, so the settings then show what is in
		// use.
		EXPECT_EQ(Host.Setting("VELNET.Discovery"), Case.Host);
		EXPECT_EQ(Host.Setting("VELNET.ProxyPort"), Case.WrittenProxyPort);
		if (!Case.Proxy)
		{
			// Holds for the cases where "px" was acceptable and only the port was bad.
			EXPECT_EQ(Host.Setting("VELNET.ProxyAddress"), "");
		}
	}
}

TEST(ServiceDiscoveryTest, TheRequestHasTheDirectOrTheProxyForm)
{
	FOnlineHostFake Host;
	Host.Settings["VELNET.Discovery"] = "d.test";
	COnlineServiceManager Manager(Host, true);
	Manager.ReadDiscoverySettings();
	char Request[256];
	// The direct form has a bare path and names the host in a HOST line. The proxy form below puts
	// the whole address in the request line and has no HOST line.
	Manager.FormatConfigRequest(Request, sizeof(Request));
	EXPECT_STREQ(Request, "GET /kvinit.php?dp=GLASSHOLLOW3PCCOOP&user= HTTP/1.1\r\nHOST: d.test\r\n\r\n");
	Host.Settings["VELNET.ProxyAddress"] = "px";
	Host.Settings["VELNET.ProxyPort"] = "3128";
	// The same manager is used again, so a new read of the settings is enough to switch from one
	// form to the other.
	Manager.ReadDiscoverySettings();
	Manager.FormatConfigRequest(Request, sizeof(Request));
	EXPECT_STREQ(Request, "GET http://d.test/kvinit.php?dp=GLASSHOLLOW3PCCOOP&user= HTTP/1.1\r\n\r\n");
}

// The longest host the settings keep still makes a whole request in either
// form; a buffer too small for it gets no request rather than a cut one.
TEST(ServiceDiscoveryTest, TheLongestHostMakesAWholeRequestAndACutOneIsRefused)
{
	// The size includes the terminating zero, so the longest host is one character shorter.
	const std::string LongHost(KVMANAGER_HOST_SIZE - 1, 'h');
	for (const bool Proxy : {false, true})
	{
		SCOPED_TRACE(Proxy ? "proxy" : "direct");
		FOnlineHostFake Host;
		Host.Settings["VELNET.Discovery"] = LongHost;
		if (Proxy)
		{
			Host.Settings["VELNET.ProxyAddress"] = "px";
			Host.Settings["VELNET.ProxyPort"] = "3128";
		}
		COnlineServiceManager Manager(Host, true);
		Manager.ReadDiscoverySettings();
		ASSERT_EQ(Manager.UsesProxy(), Proxy);
		// Checked before the request is formatted, because a host cut short by the settings would
		// still make a well-formed request.
		ASSERT_EQ(std::string(Manager.GetDiscoveryHost()), LongHost);
		char Request[KVMANAGER_REQUEST_SIZE];
		ASSERT_TRUE(Manager.FormatConfigRequest(Request, sizeof(Request)));
		const std::string Whole(Request);
		EXPECT_NE(Whole.find(LongHost), std::string::npos);
		ASSERT_GE(Whole.size(), 4u);
		// The empty line ends an HTTP request. Without it the server would go on waiting for more
		// headers, so its presence shows that nothing was cut off.
		EXPECT_EQ(Whole.substr(Whole.size() - 4), "\r\n\r\n");
		// One byte short of the request and its terminator.
		std::vector<char> Short(Whole.size(), 'x');
		EXPECT_FALSE(Manager.FormatConfigRequest(Short.data(), static_cast<uint32_t>(Short.size())));
		EXPECT_EQ(Short[0], 0);
	}
}

// Indexes 0 to 3 only; a configuration without a router or a NAT server is
// not usable, whatever it lists besides; ports outside 1..65535 are skipped.
TEST(ServiceDiscoveryTest, TheConfigurationFillsTheServerTables)
{
	using TestService::LocalDiscovery;
	FOnlineHostFake Host;
	COnlineServiceManager Manager(Host, true);
	const std::string Five = LocalDiscovery::ServersText(
	    {{"r0", 1}, {"r1", 2}, {"r2", 3}, {"r3", 4}, {"r4", 5}}, {{"n0", 9}}, {{"c0", 6667}});
	ASSERT_TRUE(Manager.LoadServiceConfig(Five.c_str(), static_cast<uint32_t>(Five.size())));
	EXPECT_EQ(Manager.GetServerCount(KVSERVER_ROUTER), 4u);
	// Ports were given as index + 1, so server 3 has port 4. The fifth router is dropped, and
	// asking for it gives null.
	EXPECT_STREQ(Manager.GetServer(KVSERVER_ROUTER, 3)->Address, "r3");
	EXPECT_EQ(Manager.GetServer(KVSERVER_ROUTER, 3)->Port, 4);
	EXPECT_EQ(Manager.GetServer(KVSERVER_ROUTER, 4), nullptr);
	EXPECT_EQ(Manager.GetServerCount(KVSERVER_IRC), 1u);

	struct FCase
	{
		const char* Name;
		std::string Text;
		bool Usable;
	};
	// Chat servers do not decide the outcome: the first case lists one and is refused, the last
	// has none and is accepted.
	const FCase Cases[] = {
	    {"no NAT server", LocalDiscovery::ServersText({{"r0", 1}}, {}, {{"c0", 1}}), false},
	    {"no router", LocalDiscovery::ServersText({}, {{"n0", 1}}, {}), false},
	    {"router port out of range", LocalDiscovery::ServersText({{"r0", 0}}, {{"n0", 1}}, {}), false},
	    {"negative port", "[Servers]\nRouterIP0=r\nRouterPort0=-5\nNATServerIP0=n\nNATServerPort0=5\n", false},
	    {"huge port", "[Servers]\nRouterIP0=r\nRouterPort0=99999999999\nNATServerIP0=n\nNATServerPort0=5\n", false},
	    {"empty", "", false},
	    {"both", LocalDiscovery::ServersText({{"r0", 1}}, {{"n0", 1}}, {}), true},
	};
	// The manager already holds the usable tables loaded above, so a refusal here also shows that
	// old entries do not make a new configuration count.
	for (const FCase& Case : Cases)
		EXPECT_EQ(Manager.LoadServiceConfig(Case.Text.c_str(), static_cast<uint32_t>(Case.Text.size())), Case.Usable)
		    << Case.Name;
}

// The answer reaches the client in several reads; all of them are kept.
TEST(ServiceDiscoveryTest, ASplitAnswerIsReadWhole)
{
	TestService::LocalDiscovery Discovery;
	FOnlineHostFake Host;
	Host.Settings["VELNET.Discovery"] = "d.test";
	// The local endpoint is entered as the proxy, because the proxy settings can carry its port.
	// The request then goes there, and "d.test" never has to be resolved.
	Host.Settings["VELNET.ProxyAddress"] = "127.0.0.1";
	Host.Settings["VELNET.ProxyPort"] = std::to_string(Discovery.Port());
	Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", 4000}}, {{"127.0.0.1", 4001}},
	                                                             {{"127.0.0.1", 4002}}),
	                    3);
	COnlineServiceManager Manager(Host, true);
	Manager.ReadDiscoverySettings();
	ASSERT_TRUE(Manager.DownloadServiceConfig());
	// A usable download moves the login on to its next step, connecting to a router.
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_CONNECT_ROUTER);
	EXPECT_EQ(Manager.GetServer(KVSERVER_ROUTER, 0)->Port, 4000);
	EXPECT_EQ(Manager.GetServer(KVSERVER_IRC, 0)->Port, 4002);
}

TEST(ServiceDiscoveryTest, TheProbeGoesOnlyToAKnownPartner)
{
	FOnlineHostFake Host;
	COnlineServiceManager Manager(Host, true);
	// The first flag says whether a partner is known. The second chooses between the numeric
	// address and the text.
	EXPECT_FALSE(Manager.ProbeReachability(false, true, 0x7F000001, ""));
	EXPECT_FALSE(Manager.ProbeReachability(true, true, 0, ""));
	EXPECT_FALSE(Manager.ProbeReachability(true, true, 0xFFFFFFFFu, ""));
	// A valid number is passed along with the bad text, so the refusal shows that the number is
	// not used as a fallback.
	EXPECT_FALSE(Manager.ProbeReachability(true, false, 0x7F000001, "not an address"));
	// Accepted although the host has no transport socket: the result says that the target was
	// valid, not that anything was sent.
	EXPECT_TRUE(Manager.ProbeReachability(true, false, 0, "127.0.0.1"));
	EXPECT_EQ(Manager.SendDatagram("x", 1, 0x7F000001, 9), 0) << "no transport socket, nothing sent";
}

// The probe's 13 bytes go to both game ports of the target from the game
// transport's socket, at most one round per second of the library clock.
TEST(ServiceDiscoveryTest, TheProbeReachesBothGamePortsOncePerSecond)
{
	// Opens a loopback socket that does not block, so reading can go on until nothing is left. It
	// gives -1 if the port is taken.
	const auto Bound = [](uint16_t Port) {
		const int Handle = ::socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		Address.sin_port = htons(Port);
		if (Handle >= 0 && ::bind(Handle, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0)
		{
			::close(Handle);
			return -1;
		}
		::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) | O_NONBLOCK);
		return Handle;
	};
	const int Receivers[] = {Bound(9103), Bound(9102)};
	if (Receivers[0] < 0 || Receivers[1] < 0)
	{
		// Either one may have been opened, so both are checked before the test is skipped.
		for (const int R : Receivers)
			if (R >= 0)
				::close(R);
		GTEST_SKIP() << "the game ports are taken on this machine";
	}
	// Drains the socket and puts a '|' after each datagram, so that two probes can be told apart
	// from one of double length.
	const auto Received = [](int Handle) {
		std::string Out;
		char Bytes[64];
		ssize_t Got;
		while ((Got = ::recv(Handle, Bytes, sizeof(Bytes), 0)) > 0)
			Out += std::string(Bytes, static_cast<size_t>(Got)) + "|";
		return Out;
	};
	GClockTicks = false;
	KVClock_SetSource(&ManualClock);
	FOnlineHostFake Host;
	// The probe is sent from the socket the host reports as the game transport's, so the test
	// supplies one on a free port.
	Host.NetworkSocket = Bound(0);
	{
		// The manager lives in an inner block, so it is gone before the clock source is reset and
		// its socket closed.
		COnlineServiceManager Manager(Host, true);
		EXPECT_TRUE(Manager.ProbeReachability(true, true, 0x7F000001, ""));
		EXPECT_FALSE(Manager.ProbeReachability(true, true, 0x7F000001, "")) << "the same second";
		// One step of the manual clock ends the limit. Without it the second round would be
		// refused like the call above.
		GClock += 1;
		EXPECT_TRUE(Manager.ProbeReachability(true, false, 0, "127.0.0.1"));
		// The length is given because the text contains a zero byte, where a plain conversion
		// would stop: 12 letters, the zero and the '|' make 14.
		const std::string Probe("TESSERAPROBE\0|", 14);
		for (const int R : Receivers)
			EXPECT_TRUE(Eventually([&, Seen = std::string()]() mutable {
				// Seen is kept between tries, as the datagrams may arrive in different rounds. Two
				// probes per port are expected, one for each accepted call; the refused call adds
				// none.
				Seen += Received(R);
				return Seen == Probe + Probe;
			}));
	}
	KVClock_SetSource(nullptr);
	for (const int R : Receivers)
		::close(R);
	::close(Host.NetworkSocket);
}
} // namespace
} // namespace OnlineTest
