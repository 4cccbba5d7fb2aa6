// A session as the menus see it: one flat record of its address, name,
// password and the game's own settings, which travel as text attributes of
// the layer's session description; and the record of one player. The two
// conversions between record and description live here.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {
class SessionDescription;
}

namespace GameNet {

using Replication::int32;
using Replication::uint8;
using Replication::uint32;
using Replication::WChar;

struct FNetSessionInfo {
    static constexpr uint32 SavedIdSize = 20;
    WChar URL[512];
    WChar Name[20];
    WChar Password[16];
    uint32 SessionID;
    uint32 Version;
    int32 MaxPlayers;
    int32 NumPlayers;
    int32 Private;
    int32 Mission;
    int32 Difficulty;
    int32 Skills;
    int32 Mode;
    int32 PrefLanguage;
    int32 VoiceOnly;
    int32 FriendlyFire;
    int32 Saved;
    uint8 SavedId[SavedIdSize];
    WChar AdvertisingName[20];
    WChar Address[512];
    uint32 Port;
    int32 Online;
    int32 RoomID;
    int32 LobbyID;
    int32 LobbyServerID;

    FNetSessionInfo() { Reset(); }
    void Reset();
};

struct FNetPlayerInfo {
    static constexpr uint32 LoadOutCount = 17;
    WChar Name[20];
    uint8 Ready;
    uint8 HasVoice;
    uint8 Host;
    int32 Ping;
    uint8 ID;
    uint8 LaunchGame;
    uint8 InvertLook;
    uint8 AimingSensitivity;
    uint8 WideScreen;
    int32 LoadOut[LoadOutCount];
    int32 ViewportWidth;
    int32 ViewportHeight;
    int32 ShaderPreCaching;

    FNetPlayerInfo() { Reset(); }
    // Everything zero but the ping, which is -1.
    void Reset();
};

class PlayerInformation;
// Every field from the object; nothing for a null object.
void CopyPlayerInfo(const PlayerInformation* object, FNetPlayerInfo& info);

// Fills the record from the description; fields whose attribute is absent
// keep their value (the caller resets the record first).
void ReadSessionDescription(const Replication::SessionDescription& description, FNetSessionInfo& record);
// The game's settings as the description's attributes; the URL, name,
// session ID, version, address and port are the layer's and stay as they
// are. A value the description refuses leaves its attribute as it was.
void WriteSessionDescription(const FNetSessionInfo& record, Replication::SessionDescription& description);

}  // namespace GameNet
