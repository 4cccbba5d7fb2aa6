#include "LocalDiscovery.h"

#include "LocalService.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestService
{
LocalDiscovery::LocalDiscovery()
{
	Listener = ListenOnLoopback(&ListenPort);
	if (::pipe(WakePipe) != 0)
		WakePipe[0] = WakePipe[1] = -1;
	Worker = std::thread([this] { Run(); });
}

LocalDiscovery::~LocalDiscovery()
{
	if (WakePipe[1] >= 0)
	{
		const char Byte = 1;
		(void)!::write(WakePipe[1], &Byte, 1);
	}
	Worker.join();
	for (int Handle : {Listener, WakePipe[0], WakePipe[1]})
		if (Handle >= 0)
			::close(Handle);
}

void LocalDiscovery::SetAnswer(const std::string& InBody, int InParts)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Body = InBody;
	Parts = InParts < 1 ? 1 : InParts;
}

std::vector<std::string> LocalDiscovery::Requests()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Seen;
}

std::string LocalDiscovery::ServersText(const std::vector<std::pair<std::string, uint16_t>>& Routers,
                                        const std::vector<std::pair<std::string, uint16_t>>& NatServers,
                                        const std::vector<std::pair<std::string, uint16_t>>& ChatServers)
{
	std::string Text = "[Servers]\r\n";
	const auto Add = [&](const char* Ip, const char* Port, const std::vector<std::pair<std::string, uint16_t>>& List) {
		for (size_t I = 0; I < List.size(); ++I)
			Text += Ip + std::to_string(I) + "=" + List[I].first + "\r\n" + Port + std::to_string(I) + "=" +
			        std::to_string(List[I].second) + "\r\n";
	};
	Add("RouterIP", "RouterPort", Routers);
	Add("NATServerIP", "NATServerPort", NatServers);
	Add("IRCIP", "IRCPort", ChatServers);
	return Text;
}

void LocalDiscovery::Run()
{
	for (;;)
	{
		pollfd Polls[2] = {{Listener, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
		if (::poll(Polls, 2, -1) < 0)
			continue;
		if (Polls[1].revents)
			return;
		if (Polls[0].revents & POLLIN)
		{
			const int Handle = ::accept(Listener, nullptr, nullptr);
			if (Handle >= 0)
				Serve(Handle);
		}
	}
}

void LocalDiscovery::Serve(int Handle)
{
	::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK);
	std::string Request;
	char Buffer[512];
	while (Request.find("\r\n\r\n") == std::string::npos && Request.size() < 4096)
	{
		const ssize_t Got = ::recv(Handle, Buffer, sizeof(Buffer), 0);
		if (Got <= 0)
			break;
		Request.append(Buffer, static_cast<size_t>(Got));
	}
	std::string Answer;
	int Count;
	{
		std::lock_guard<std::mutex> Guard(Lock);
		Seen.push_back(Request);
		Answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + Body;
		Count = Parts;
	}
	const size_t Step = (Answer.size() + static_cast<size_t>(Count) - 1) / static_cast<size_t>(Count);
	for (size_t At = 0; At < Answer.size(); At += Step)
	{
		const size_t Length = std::min(Step, Answer.size() - At);
		(void)!::send(Handle, Answer.data() + At, Length, MSG_NOSIGNAL);
		// Parts that travel apart make the client read them apart; the
		// client's verdict never depends on it, it reads both ways whole.
		if (At + Length < Answer.size())
			std::this_thread::sleep_for(std::chrono::milliseconds(30));
	}
	::close(Handle);
}
} // namespace TestService
