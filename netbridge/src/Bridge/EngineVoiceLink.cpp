// The engine's voice chat answered by the bridge's voice glue over the UDP
// peer objects, installed as the library starts in place of the engine's
// stand-in. The host hosts the voice session under the session's name; the
// partner joins the host its session record names.
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "engine/Session/EngineServices.h"
#include "netbridge/Bridge/EngineNetworkLink.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Bridge/VoiceChatGlue.h"
#include "platform/dplay/UdpDirectPlay.h"

#include <string>

namespace
{
	using GameNet::UnZanthe;

	// The host's address as a station URL: the record's own when it has one
	// that names the host, else one made of its address and port.
	template <size_t Size>
	std::u16string Bounded(const GameNet::WChar (&Text)[Size])
	{
		size_t Length = 0;
		while (Length < Size && Text[Length]) ++Length;
		return std::u16string(Text, Length);
	}

	std::u16string PartnerHostURL(const GameNet::FNetSessionInfo& Record)
	{
		const std::u16string URL = Bounded(Record.URL);
		if (!GameNet::FVoiceChatGlue::HostFromStationURL(URL).empty()) return URL;
		const std::u16string Address = Bounded(Record.Address);
		std::u16string Port;
		for (char C : std::to_string(Record.Port)) Port += static_cast<char16_t>(C);
		return u"prudp:/address=" + Address + u";port=" + Port;
	}

	class FEngineVoiceLink : public FEngineVoiceChat
	{
	public:
		INT Init(UEngine* Engine) override
		{
			(void)Engine;
			if (UnZanthe::GetVoiceChat()) return 0;
			if (!Factory) Factory = new plat::dplay::UdpDirectPlay;
			if (!UnZanthe::CreateVoiceChat(*Factory, &appEngineNetBridgeHost())) return -1;
			const INT Setup = UnZanthe::CheckVoiceSetup(false);
			if (Setup < 0 && GLog) GLog->Logf(TEXT("Voice chat: the audio set-up test failed (%d)"), Setup);
			return 0;
		}
		void Shutdown() override
		{
			UnZanthe::DestroyVoiceChat();
			delete Factory;
			Factory = nullptr;
		}
		void Pump() override { UnZanthe::TickVoice(); }
		// The engine starts voice with every map of a session: a voice
		// session already under way goes on.
		INT Start(UBOOL Host, INT Parameter) override
		{
			if (!UnZanthe::GetVoiceChat() || !UnZanthe::IsInSession()) return -1;
			if (UnZanthe::IsVoiceStarted()) return 0;
			GameNet::FNetSessionInfo Record;
			if (Host)
			{
				if (!UnZanthe::GetSessionInfo(Record)) return -1;
				Last = UnZanthe::HostVoice(Bounded(Record.Name).c_str(), Parameter, plat::dplay::VoiceCompressionFullRate);
			}
			else
			{
				Record = UnZanthe::GetSessionInfoRecord();
				Last = UnZanthe::JoinVoice(PartnerHostURL(Record), Parameter);
			}
			return Last;
		}
		void Stop() override
		{
			UnZanthe::DisconnectVoice();
			Last = -1;
		}
		INT QueryState() override { return UnZanthe::IsVoiceStarted() ? 0 : Last; }
		void SetVolume(FLOAT Enabled, FLOAT Volume) override { UnZanthe::SetVoiceNoise(Enabled != 0.0f, Volume); }

	private:
		// Kept past a process end without a shutdown: the voice objects it
		// made may still be alive then, and must not outlive it.
		plat::dplay::UdpDirectPlay* Factory = nullptr;
		INT Last = -1;
	};

	FEngineVoiceLink GEngineVoiceLink;
	const UBOOL GEngineVoiceLinkInstalled = (appSetVoiceChat(&GEngineVoiceLink), 1);
}
