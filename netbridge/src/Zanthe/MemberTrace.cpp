/*
 * Looks up one replicated member by dataset and member name and gives its value as text.
 * TraceMember picks the route by the object's real type: player information goes through name
 * tables of member pointers, player input through a table that also names the dataset and value
 * index. A name that is not found gives false and leaves the output string alone.
 */
#include "netbridge/Zanthe/MemberTrace.h"

#include "netbridge/Zanthe/PlayerInformation.h"
#include "netbridge/Zanthe/PlayerInput.h"

#include <cstdio>
#include <cstring>

namespace GameNet {

using namespace Replication;

namespace {

std::string Integer(int32 v) { return std::to_string(v); }

// Prints six decimals, so 1.5 becomes 1.500000. The largest float needs 39 digits before the
// point, about 48 characters in all, which fits the buffer.
std::string Real(float v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(v));
    return text;
}

// Characters below 256 keep their value as one byte; any other becomes 127, so the text keeps its
// length but not its content.
std::string Narrow(const String& s) {
    std::string out;
    for (const WChar* c = s.Text(); *c; ++c) out += static_cast<char>(*c < 256 ? *c : 127);
    return out;
}

// Names are matched exactly, including case. Each return assigns the text first and then yields
// true through the comma operator.
bool TracePlayer(const PlayerReplicatedData& d, const char* m, std::string& out) {
    struct Flag {
        const char* name;
        bool PlayerReplicatedData::*member;
    } static const flags[] = {{"m_bCtrlInvertLook", &PlayerReplicatedData::m_bCtrlInvertLook},
                              {"m_bCtrlInvertLookSide", &PlayerReplicatedData::m_bCtrlInvertLookSide},
                              {"m_bCtrlVibration", &PlayerReplicatedData::m_bCtrlVibration},
                              {"m_bHasVoice", &PlayerReplicatedData::m_bHasVoice},
                              {"m_bHost", &PlayerReplicatedData::m_bHost},
                              {"m_bIsPaused", &PlayerReplicatedData::m_bIsPaused},
                              {"m_bLaunchGame", &PlayerReplicatedData::m_bLaunchGame},
                              {"m_bReady", &PlayerReplicatedData::m_bReady},
                              {"m_wideScreen", &PlayerReplicatedData::m_wideScreen}};
    // Flags go through Integer and so read as 1 or 0.
    for (const Flag& f : flags)
        if (!std::strcmp(m, f.name)) return out = Integer(d.*f.member), true;
    struct Number {
        const char* name;
        int32 PlayerReplicatedData::*member;
    } static const numbers[] = {{"m_iPing", &PlayerReplicatedData::m_iPing},
                                {"m_iShaderPreCaching", &PlayerReplicatedData::m_iShaderPreCaching},
                                {"m_iViewportResX", &PlayerReplicatedData::m_iViewportResX},
                                {"m_iViewportResY", &PlayerReplicatedData::m_iViewportResY}};
    for (const Number& n : numbers)
        if (!std::strcmp(m, n.name)) return out = Integer(d.*n.member), true;
    if (!std::strcmp(m, "m_byCtrlAimingSensitivity")) return out = Integer(d.m_byCtrlAimingSensitivity), true;
    if (!std::strcmp(m, "m_byID")) return out = Integer(d.m_byID), true;
    if (!std::strcmp(m, "m_szAddress")) return out = Narrow(d.m_szAddress), true;
    if (!std::strcmp(m, "m_szIdentity")) return out = Narrow(d.m_szIdentity), true;
    if (!std::strcmp(m, "m_szName")) return out = Narrow(d.m_szName), true;
    return false;
}

// One traceable input value: the names it is asked for by, the dataset member that holds it, its
// index there, and whether to read it as a float.
struct ValueMember {
    const char* dataSet;
    const char* name;
    SyncValueDataSet PlayerInput::*values;
    uint32 index;
    bool real;
};
const ValueMember InputMembers[] = {
    {"m_controllerInput", "KeyPressState", &PlayerInput::m_controllerInput, PlayerInput::KeyPressState, false},
    {"m_controllerInput", "KeyReleaseState", &PlayerInput::m_controllerInput, PlayerInput::KeyReleaseState, false},
    {"m_dsAxis", "Strafe", &PlayerInput::m_dsAxis, PlayerInput::Strafe, true},
    {"m_dsAxis", "Forward", &PlayerInput::m_dsAxis, PlayerInput::Forward, true},
    {"m_dsAxis", "Turn", &PlayerInput::m_dsAxis, PlayerInput::Turn, true},
    {"m_dsAxis", "LookUp", &PlayerInput::m_dsAxis, PlayerInput::LookUp, true},
    {"m_dsAxis", "R", &PlayerInput::m_dsAxis, PlayerInput::R, true},
    {"m_dsAxis", "U", &PlayerInput::m_dsAxis, PlayerInput::U, true},
    {"m_soundInput", "masking", &PlayerInput::m_soundInput, PlayerInput::Masking, true},
    {"m_soundInput", "nonmasking", &PlayerInput::m_soundInput, PlayerInput::NonMasking, true},
    {"m_misc", "Streaming", &PlayerInput::m_misc, PlayerInput::Streaming, false},
};

}  // namespace

bool TraceMember(const ReplicatedObject& object, const char* dataSet, const char* member, std::string& out) {
    // Tested first because strcmp must not be given a null pointer.
    if (!dataSet || !member) return false;
    // A player has just the one dataset, so the answer is final here and the input table is not
    // tried.
    if (const auto* player = dynamic_cast<const PlayerInformation*>(&object))
        return !std::strcmp(dataSet, "m_repData") && TracePlayer(player->m_repData, member, out);
    if (const auto* input = dynamic_cast<const PlayerInput*>(&object)) {
        for (const ValueMember& v : InputMembers) {
            // strcmp gives nonzero for a difference, so a row is skipped unless both names match.
            if (std::strcmp(dataSet, v.dataSet) || std::strcmp(member, v.name)) continue;
            const SyncValueDataSet& values = input->*v.values;
            // The real flag must fit how the value is stored. Integers are shown as signed 32-bit,
            // so a value with all 32 bits set prints as -1.
            out = v.real ? Real(values.GetCurrentFloat(v.index)) : Integer(static_cast<int32>(values.GetCurrent(v.index)));
            return true;
        }
    }
    return false;
}

}  // namespace GameNet
