/*
 * Puts the network bridge and the game engine behind the one session service that the
 * local-network menus use. Most calls pass straight to the bridge, while the session role and the
 * start and end of a multiplayer session go through the engine. The service in use can be replaced
 * as a whole through appSetLanSession. Two helpers work on session records: one writes a station's
 * address into a record, the other turns a record into the command that opens its map.
 */
#include "menus/LanSession.h"

#include "netbridge/Bridge/CommandLineSession.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Bridge/EngineNetworkLink.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Session/GameEngine.h"

#include "ui/Engine/PackageManagerVortan.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
	using GameNet::UnZanthe;

	// The engine the menus serve, as the menus managers reach it.
	UGameEngine* Engine() { return tarsk::GetPackageManagerVortan() ? Cast<UGameEngine>(tarsk::GetPackageManagerVortan()->engine) : nullptr; }

	// Holds no state of its own: the bridge and the engine keep it all, and the engine is looked
	// up on each use because it may not be there.
	class FBridgeLanSession final : public FLanSessionService
	{
	public:
		bool IsNetworkInitialized() override { return UnZanthe::IsNetworkInitialized(); }
		void InitNetwork(INT Online) override { UnZanthe::InitNetwork(&appEngineNetBridgeHost(), Online); }
		bool IsInSession() override { return UnZanthe::IsInSession(); }
		bool IsSessionMaster() override { return UnZanthe::IsSessionMaster(); }
		bool FindSessions() override { return UnZanthe::FindSessions(); }
		void GetFoundSessions(std::vector<GameNet::FNetSessionInfo>& Out) override
		{
			std::vector<const GameNet::FNetSessionInfo*> Found;
			UnZanthe::GetFoundSessions(Found);
			Out.clear();
			// The bridge hands out pointers. Copying the records gives the caller values of its
			// own, and null entries are dropped.
			for (const GameNet::FNetSessionInfo* Record : Found)
				if (Record) Out.push_back(*Record);
		}
		bool HostSession(const GameNet::FNetSessionInfo& Record) override { return appHostSessionOnAnyPort(Record, UnZanthe::IsOnline()); }
		bool JoinSession(const GameNet::FNetSessionInfo& Record) override { return UnZanthe::JoinSessionAsync(Record); }
		void AddListener(GameNet::FNetSessionListener* Listener) override { UnZanthe::AddListener(Listener); }
		void RemoveListener(GameNet::FNetSessionListener* Listener) override { UnZanthe::RemoveListener(Listener); }
		bool GetSessionInfo(GameNet::FNetSessionInfo& Record) override { return UnZanthe::GetSessionInfo(Record); }
		bool UpdateSessionDescription(const GameNet::FNetSessionInfo& Record) override { return UnZanthe::UpdateSessionDescription(Record); }
		void GetPlayerList(std::vector<GameNet::FNetPlayerInfo>& Out) override
		{
			Out.clear();
			UnZanthe::GetPlayerList(Out);
		}
		bool GetLocalPlayerInfo(GameNet::FNetPlayerInfo& Out) override { return UnZanthe::GetLocalPlayerInfo(Out) != 0; }
		void SetReady(bool Ready, bool Publish) override { UnZanthe::SetReady(Ready, Publish); }
		bool IsPlayerReady(bool Remote) override { return UnZanthe::IsPlayerReady(Remote); }
		void PublishLocalPlayer(bool Ready, bool Launch) override
		{
			// Both flags are set without publishing and then sent by one call, so the other
			// station does not see the new ready flag paired with an old launch flag.
			UnZanthe::SetReady(Ready, false);
			UnZanthe::SetLaunchGame(Launch, false);
			UnZanthe::PublishLocalPlayerInfo(true);
		}
		// The station's own description carries the build's version from the network's start, as a host's does.
		DWORD GetSessionVersion() override
		{
			GameNet::FNetSessionInfo Own;
			// With no description to read the version is 0, and the room list then disables rooms
			// whose version is anything else.
			return UnZanthe::GetSessionInfo(Own) ? Own.Version : 0;
		}
		bool HasChosenSession() override { return UnZanthe::IsSessionInfoSet(); }
		void ResetChosenSession() override { UnZanthe::ResetSessionInfo(); }
		void ChooseSession(const GameNet::FNetSessionInfo& Record, INT Code) override { UnZanthe::SetChosenSession(Record, Code); }
		INT GetChosenSessionCode() override { return UnZanthe::GetChosenSessionCode(); }
		void SetOnlineMode(INT Online) override { UnZanthe::SetOnlineMode(Online); }
		bool GetChosenSession(GameNet::FNetSessionInfo& Record) override
		{
			// Record is left untouched when no session is chosen, so the result has to be checked
			// before it is read.
			if (!UnZanthe::IsSessionInfoSet()) return false;
			Record = UnZanthe::GetSessionInfoRecord();
			return true;
		}
		void SendChatMessage(const std::u16string& Line) override { UnZanthe::SendChatMessage(Line.c_str()); }
		bool HasRemoteChatMessage() override { return UnZanthe::HasRemoteChatMessage(); }
		std::u16string PopChatMessage() override { return UnZanthe::PopQueuedChatMessage(); }
		void PublishBindings(const FString* Bindings, INT Count) override
		{
			// A binding's position in the array is its key number, so both stations must use the
			// same order. All are set first and published together.
			for (INT Key = 0; Key < Count; ++Key) UnZanthe::SetLocalBinding(static_cast<GameNet::uint32>(Key), *Bindings[Key]);
			UnZanthe::PublishLocalBindings();
		}
		bool GetRemoteBindings(FString* Bindings, INT Count) override
		{
			static constexpr INT Texts = 255;
			std::u16string Remote[Texts];
			if (!UnZanthe::GetRemoteBindings(Remote)) return false;
			// Stops at the smaller of the two sizes. With a Count of 300, entries 0 to 254 are
			// written and 255 to 299 keep what they held; when the bridge has nothing to give,
			// none are changed.
			for (INT Key = 0; Key < Count && Key < Texts; ++Key) Bindings[Key] = FString(Remote[Key].c_str());
			return true;
		}
		void SetSessionRole(INT Role) override
		{
			// Without an engine the role is dropped silently, and the caller is not told.
			if (UGameEngine* E = Engine()) E->SessionRole = Role;
		}
		void EndSession() override
		{
			if (UGameEngine* E = Engine()) E->EndMultiplayerSession(1);
		}
		bool StartMultiplayerSession() override
		{
			UGameEngine* E = Engine();
			return E && E->InitMultiplayerSession();
		}
		// The map's load sets the lock-step game up, once both stations are in.
		bool PrepareLockStep(INT Players) override
		{
			// The flags are raised only for a session of at least two players that is up on a
			// running network. CLanLobby::LaunchGame passes the record's MaxPlayers here, so a
			// record for one player stops the launch.
			if (Players < 2 || !UnZanthe::IsNetworkInitialized() || !UnZanthe::IsInSession()) return false;
			UGameEngine* E = Engine();
			// With no engine there are no flags to raise, and the call still succeeds.
			if (!E) return true;
			E->CoopSession = E->NetworkSession = 1;
			return true;
		}
	};

	FBridgeLanSession GBridgeLanSession;
	FLanSessionService* GLanSession = &GBridgeLanSession;
}

FLanSessionService& appLanSession() { return *GLanSession; }
// Null brings the bridge service back, so appLanSession has an object to return. Ownership stays
// with the caller: a replacement must outlive its use here, and references taken earlier still
// point at the old service.
void appSetLanSession(FLanSessionService* Service) { GLanSession = Service ? Service : &GBridgeLanSession; }

void appSetRecordStation(GameNet::FNetSessionInfo& Record, const std::u16string& Host, GameNet::uint32 Port)
{
	auto SetText = [](char16_t* Field, size_t Size, const std::u16string& Text) {
		// One unit is kept for the terminator, so a 20-character text in a field of 16 keeps its
		// first 15. The rest of the field is filled with nulls, which leaves no tail of a longer
		// earlier text.
		const size_t Count = std::min(Text.size(), Size - 1);
		std::copy_n(Text.begin(), Count, Field);
		std::fill(Field + Count, Field + Size, u'\0');
	};
	const std::string Number = std::to_string(Port);
	// Host "A" and port 7 give "rudp:/address=A;port=7". The Address field gets the host alone,
	// without the port.
	SetText(Record.URL, std::size(Record.URL), u"rudp:/address=" + Host + u";port=" + std::u16string(Number.begin(), Number.end()));
	SetText(Record.Address, std::size(Record.Address), Host);
}

bool appLanLaunchCommand(const GameNet::FNetSessionInfo& Record, FString& Command)
{
	const FStartMap* Map = appStartMapList().FindByIdentity(Record.Mission);
	// An unknown mission leaves Command as it was. The lobby relies on this failure coming before
	// it prepares the lock-step game.
	if (!Map) return false;
	// Any nonzero friendly fire value becomes 1. Mode 2, difficulty 1 and friendly fire 5 end the
	// command with "?MISSIONMODE=2?MISSIONDIFF=1?FFIRE=1".
	Command = FString::Printf(TEXT("OPEN %s?MISSIONMODE=%i?MISSIONDIFF=%i?FFIRE=%i"), *Map->NameWithoutExtension(), Record.Mode,
		Record.Difficulty, Record.FriendlyFire != 0 ? 1 : 0);
	return true;
}
