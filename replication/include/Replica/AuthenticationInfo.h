// What a joining station shows the session master of its layer and its
// application: the layer's generation and build, the application name's
// checksum and the join options it asks for. The master admits it only
// when the generation, the build number and (unless the joiner asks to
// skip it) the application match its own.
#pragma once

#include "replication/Core/String.h"

namespace Replication {

class Message;

struct AuthenticationInfo {
    static constexpr uint32 WireSize = 19;
    // Join options a session master reads.
    static constexpr uint32 SkipApplicationCheck = 0x2;
    static constexpr uint32 WantsRunTimeData = 0x4;

    // The block of this station: the layer's words, its application's
    // checksum and the given join options.
    static AuthenticationInfo Own(uint32 joinOptions);

    void Write(Message& message) const;
    // False (the block as it was) when the message is short.
    bool Read(Message& message);
    // The session master's test of a received block against its own.
    static bool Accepts(const AuthenticationInfo& own, const AuthenticationInfo& received, uint32 acceptedOptions);

    uint8 first = 2;
    uint8 second = 2;
    uint8 third = 20;
    uint32 versionWord = 0;
    uint32 buildWord = 0;
    uint32 applicationChecksum = 0;
    uint32 joinOptions = 0;
    bool checkVersions = true;
};

// How a station presents itself: the token (the engine puts the joining
// password there), its process's name and type, the product's version.
struct StationIdentification {
    StationIdentification();
    void Write(Message& message) const;
    // False (the record as it was) when the message is short.
    bool Read(Message& message);
    // The record as a station object keeps it, which goes to every station
    // of the session: without the token, a joining password.
    StationIdentification WithoutToken() const;
    String token;
    String processName;
    uint32 processType = 0;
    uint32 productVersion = 0;
};

}  // namespace Replication
