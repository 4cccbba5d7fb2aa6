// An in-process stand-in for the discovery endpoint: a loopback HTTP
// listener that answers every request with one configuration text, sent in
// as many parts as asked, then closes. The client reaches it as its proxy.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestService
{
class LocalDiscovery
{
public:
	LocalDiscovery();
	~LocalDiscovery();
	LocalDiscovery(const LocalDiscovery&) = delete;
	LocalDiscovery& operator=(const LocalDiscovery&) = delete;

	uint16_t Port() const { return ListenPort; }
	// The answer's body (after a status line and headers), and how many sends
	// carry the whole answer.
	void SetAnswer(const std::string& Body, int Parts = 1);
	std::vector<std::string> Requests();

	// A "[Servers]" text naming the given router, NAT and chat servers.
	static std::string ServersText(const std::vector<std::pair<std::string, uint16_t>>& Routers,
	                               const std::vector<std::pair<std::string, uint16_t>>& NatServers,
	                               const std::vector<std::pair<std::string, uint16_t>>& ChatServers);

private:
	void Run();
	void Serve(int Handle);

	std::mutex Lock;
	std::string Body;
	int Parts = 1;
	std::vector<std::string> Seen;
	int Listener = -1;
	uint16_t ListenPort = 0;
	int WakePipe[2] = {-1, -1};
	std::thread Worker;
};
} // namespace TestService
