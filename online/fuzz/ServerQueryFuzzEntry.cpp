// Fuzz entry: a server browser's datagram, from a master server's address and
// from any other, answered by the query responder with a hosted room whose
// texts come from the input's tail (so long texts fill and split the status).
#include "online/ServerQueryResponder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string GText;

void Status(void*) { ServerQueryResponder_AddStatus(GText.c_str(), "Mission", GText.c_str(), "1.0", true, 1, 2); }
void Rules(void*)
{
	for (int I = 0; I < 12; ++I)
		ServerQueryResponder_AddRule(GText.c_str(), GText.c_str());
}
void Players(void*) { ServerQueryResponder_AddPlayer(GText.c_str(), nullptr, "", nullptr, "", nullptr); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 4096)
		return 0;
	if (!ServerQueryResponder_IsStarted())
	{
		ServerQueryResponder_SetMasterServers("127.0.0.1", "", "127.0.0.1");
		FServerQueryAnswers Answers;
		Answers.WantStatus = &Status;
		Answers.WantRules = &Rules;
		Answers.WantPlayers = &Players;
		ServerQueryResponder_SetAnswers(Answers);
		// An unprivileged port; a taken one moves up.
		ServerQueryResponder(41000, true, "127.0.0.1", 0, nullptr, 1, 2);
	}
	const size_t Split = Size / 2;
	GText.assign(reinterpret_cast<const char*>(Data) + Split, Size - Split);
	// Answers go to a port nobody listens on.
	const uint32_t Loopback = 0x0100007Fu;
	ServerQueryResponder_Answer(Data, static_cast<uint32_t>(Split), Loopback, 9);
	ServerQueryResponder_Answer(Data, static_cast<uint32_t>(Size), 0x0A0B0C0Du, 9);
	return 0;
}
