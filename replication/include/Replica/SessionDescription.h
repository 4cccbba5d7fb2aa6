// What a station knows of a session before it joins: where to reach it,
// what it is called, which application and which build of the layer made
// it, and the application's text attributes. A plain value, copied whole
// and written field by field into a message.
#pragma once

#include "replication/Core/String.h"

#include <functional>
#include <map>

namespace Replication {

class Message;

class SessionDescription {
public:
    static constexpr uint8 FormatVersion = 1;
    // Characters a key or a value may hold, and the attributes text's room
    // with its NUL.
    static constexpr std::size_t MaxAttributeCharacters = 127;
    static constexpr uint32 AttributesTextCapacity = 1024;

    // Whoever keeps the description for the station's own session: its
    // advertising flag says the station is the session's master.
    struct Owner {
        bool advertising = false;
    };

    SessionDescription();

    const String& GetDiscoveryMethod() const { return m_discoveryMethod; }
    const String& GetSecondText() const { return m_secondText; }
    const WChar* GetApplicationName() const { return m_applicationName.Text(); }
    const WChar* GetSessionName() const { return m_sessionName.Text(); }
    const WChar* GetStationURL() const { return m_stationURL.Text(); }
    uint32 GetLayerVersion() const { return m_layerVersion; }
    uint32 GetLayerBuild() const { return m_layerBuild; }
    // A null text stores "".
    void SetDiscoveryMethod(const WChar* text);
    void SetSecondText(const WChar* text);
    void SetApplicationName(const WChar* text);
    void SetSessionName(const WChar* text);
    void SetStationURL(const WChar* text);
    void SetLayerVersion(uint32 version, uint32 build);

    // False for a null key or value, a key with "=" or of 128 characters
    // or more, a value with "|" or of more than 127; else stored (an
    // existing key's value is replaced).
    bool SetAttribute(const WChar* key, const WChar* value);
    // False for a null key or buffer, or an absent key; the value is cut
    // to capacity - 1 characters.
    bool GetAttribute(const WChar* key, WChar* buffer, std::size_t capacity) const;
    std::size_t GetAttributeCount() const { return m_attributes.size(); }
    // Every attribute in key order as key=value|, cut to capacity - 1.
    bool GetAttributesText(WChar* buffer, std::size_t capacity) const;
    String GetAttributesText() const;
    // Replaces the attributes by those of the text; a refused pair is
    // skipped, an entry without its "=" or its "|" at the end is dropped.
    bool SetAttributesText(const WChar* text);

    // The serialised form; Read refuses (having read only that byte) a
    // format byte other than 1.
    bool Write(Message& message) const;
    bool Read(Message& message);

    // Only the session master's own description goes out: the change
    // callback runs and the answer is true; elsewhere nothing happens.
    bool Commit();
    void SetChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    void SetOwner(Owner* owner) { m_owner = owner; }

    // Compatible with this station's description: same application name,
    // same upper half of the layer build.
    bool IsCompatibleWith(const SessionDescription& found) const;

    uint32 version;
    uint32 sessionID;

private:
    String m_discoveryMethod;
    String m_secondText;
    String m_applicationName;
    String m_stationURL;
    uint32 m_layerVersion;
    uint32 m_layerBuild;
    String m_sessionName;
    std::map<String, String> m_attributes;
    std::function<void()> m_changed;
    Owner* m_owner;
};

}  // namespace Replication
