/*
 * Replicates a player's data and handles the Kick call on it. The dataset protocol hands over to
 * WritePlayerData and ReadPlayerData, which must name the fields in the same order because nothing
 * on the wire marks them. Creating or deleting a duplica, and a kick, are passed to the game's
 * listener if one is set.
 */
#include "netbridge/Zanthe/PlayerInformation.h"

#include "GameClassDescriptors.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/GameNetListener.h"
#include "replication/Core/Message.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ROCallContext.h"

namespace GameNet {

using namespace Replication;

namespace {

class PlayerDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        WritePlayerData(static_cast<const PlayerInformation&>(object).m_repData, message);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        return ReadPlayerData(static_cast<PlayerInformation&>(object).m_repData, message);
    }
};

// Any nonzero byte counts as true.
bool ReadBool(Message& message, bool& v) {
    uint8 b = 0;
    if (!message.ExtractByte(b)) return false;
    v = b != 0;
    return true;
}

}  // namespace

// Fields go in the order of their names, load-out first and m_wideScreen last. The load-out has no
// count, so both ends need the same array size.
void WritePlayerData(const PlayerReplicatedData& d, Message& message) {
    for (int32 v : d.m_arrLoadOut) message.AddInt32(v);
    message.AddBool(d.m_bCtrlInvertLook).AddBool(d.m_bCtrlInvertLookSide).AddBool(d.m_bCtrlVibration);
    message.AddBool(d.m_bHasVoice).AddBool(d.m_bHost).AddBool(d.m_bIsPaused).AddBool(d.m_bLaunchGame).AddBool(d.m_bReady);
    message.AddByte(d.m_byCtrlAimingSensitivity).AddByte(d.m_byID);
    message.AddInt32(d.m_iPing).AddInt32(d.m_iShaderPreCaching).AddInt32(d.m_iViewportResX).AddInt32(d.m_iViewportResY);
    message.AddString(d.m_szAddress);
    message.AddString(d.m_szIdentity);
    message.AddString(d.m_szName);
    message.AddBool(d.m_wideScreen);
}

bool ReadPlayerData(PlayerReplicatedData& data, Message& message) {
    // Filled apart from the caller's data and copied over at the end, so a short message changes
    // nothing.
    PlayerReplicatedData d;
    for (int32& v : d.m_arrLoadOut)
        if (!message.ExtractInt32(v)) return false;
    // The same eight flags in the order they were written. m_wideScreen is not among them because
    // it follows the strings.
    bool* flags[] = {&d.m_bCtrlInvertLook, &d.m_bCtrlInvertLookSide, &d.m_bCtrlVibration, &d.m_bHasVoice,
                     &d.m_bHost,           &d.m_bIsPaused,           &d.m_bLaunchGame,    &d.m_bReady};
    for (bool* flag : flags)
        if (!ReadBool(message, *flag)) return false;
    if (!message.ExtractByte(d.m_byCtrlAimingSensitivity) || !message.ExtractByte(d.m_byID) || !message.ExtractInt32(d.m_iPing) ||
        !message.ExtractInt32(d.m_iShaderPreCaching) || !message.ExtractInt32(d.m_iViewportResX) ||
        !message.ExtractInt32(d.m_iViewportResY) || !message.ExtractString(d.m_szAddress) ||
        !message.ExtractString(d.m_szIdentity) || !message.ExtractString(d.m_szName) || !ReadBool(message, d.m_wideScreen))
        return false;
    data = d;
    return true;
}

uint32 PlayerInformation::GetClassID() { return GameClasses::ClassID(PlayerInformationOffset); }

// The cast holds because the descriptor at this offset is always the PlayerInformationClass. The
// ID is 0 until the classes have been registered.
uint16 PlayerInformation::KickID() {
    return static_cast<const PlayerInformationClass&>(GameClasses::Descriptor(PlayerInformationOffset)).GetKickID();
}

// The listener gets the object itself by reference. With no listener set the event is dropped, and
// the result is 0 either way.
int32 PlayerInformation::OnDuplicaCreated() {
    if (GameNetListener* listener = GetGameNetListener()) listener->OnPlayerInformationAdded(*this);
    return 0;
}

// Tells the listener while the object still exists, so it can drop any pointer it kept from the
// added call.
int32 PlayerInformation::OnDuplicaDeleted() {
    if (GameNetListener* listener = GetGameNetListener()) listener->OnPlayerInformationRemoved(*this);
    return 0;
}

PlayerInformationClass::PlayerInformationClass(const ROClass* base) : ROClass(u"PlayerInformation", base) {
    RegisterDataSet(PlayerInformation::RepDataID)->SetUpdateProtocol(new PlayerDataProtocol);
}

ReplicatedObject* PlayerInformationClass::CreateDO(ROHandle handle) const { return new PlayerInformation(handle); }

// Kick takes nothing and answers nothing. A call reaches only the master,
// this station's own player: the host removed it from the session.
bool PlayerInformationClass::CallMethod(Replication::CallMethod& call) const {
    // The zero test keeps a call with method ID 0 from matching before Kick has its ID. False
    // means the method is not one of this class.
    if (m_kickID == 0 || call.GetMethodID() != m_kickID) return false;
    // The call counts as handled even when no listener is there to hear it.
    if (GameNetListener* listener = GetGameNetListener()) listener->OnLocalPlayerKicked();
    return true;
}

bool PlayerInformationClass::ExtractCallResult(RMCContext& context, Message& response) const {
    (void)response;
    // Only recognises the call as Kick; the response is not read, as it carries no result.
    return m_kickID != 0 && context.GetMethodID() == m_kickID;
}

}  // namespace GameNet
