#include "replication/Replica/AuthenticationInfo.h"

#include "replication/Core/Message.h"
#include "replication/Replica/VersionInfo.h"

namespace Replication {

AuthenticationInfo AuthenticationInfo::Own(uint32 joinOptions) {
    AuthenticationInfo own;
    own.versionWord = VersionInfo::VersionWord;
    own.buildWord = VersionInfo::BuildWord;
    own.applicationChecksum = VersionInfo::GetApplicationNameChecksum();
    own.joinOptions = joinOptions;
    return own;
}

void AuthenticationInfo::Write(Message& message) const {
    message.AddByte(first).AddByte(second).AddByte(third);
    message.AddUInt32(versionWord).AddUInt32(buildWord).AddUInt32(applicationChecksum).AddUInt32(joinOptions);
}

bool AuthenticationInfo::Read(Message& message) {
    AuthenticationInfo read;
    if (!message.ExtractByte(read.first) || !message.ExtractByte(read.second) || !message.ExtractByte(read.third) ||
        !message.ExtractUInt32(read.versionWord) || !message.ExtractUInt32(read.buildWord) ||
        !message.ExtractUInt32(read.applicationChecksum) || !message.ExtractUInt32(read.joinOptions))
        return false;
    *this = read;
    return true;
}

bool AuthenticationInfo::Accepts(const AuthenticationInfo& own, const AuthenticationInfo& received, uint32 acceptedOptions) {
    if (own.checkVersions) {
        if ((received.first == 0) != (own.first == 0)) return false;
        if (received.second != own.second || received.versionWord != own.versionWord ||
            (received.buildWord >> 16) != (own.buildWord >> 16))
            return false;
    }
    if (received.joinOptions & ~acceptedOptions) return false;
    if (!(received.joinOptions & SkipApplicationCheck) && received.applicationChecksum != own.applicationChecksum) return false;
    return true;
}

StationIdentification::StationIdentification() : token(u""), processName(u"") {}

StationIdentification StationIdentification::WithoutToken() const {
    StationIdentification copy = *this;
    copy.token = u"";
    return copy;
}

void StationIdentification::Write(Message& message) const {
    message.AddString(token);
    message.AddString(processName);
    message.AddUInt32(processType).AddUInt32(productVersion);
}

bool StationIdentification::Read(Message& message) {
    StationIdentification read(*this);
    if (!message.ExtractString(read.token) || !message.ExtractString(read.processName) ||
        !message.ExtractUInt32(read.processType) || !message.ExtractUInt32(read.productVersion))
        return false;
    *this = read;
    return true;
}

}  // namespace Replication
