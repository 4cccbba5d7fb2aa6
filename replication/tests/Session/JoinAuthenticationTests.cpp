// What a session master checks of a joiner before it admits it: the
// layer's generation and build, the join options and the application, and
// the readers of the block and of the joiner's identification.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/VersionInfo.h"
#include "Session/ReceivedMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Replication;
using ReplicationTest::ReceivedMessage;

namespace {

// Tests both halves of the joiner check: the verdict on an authentication block, then the wire
// readers that deliver the block and the identification behind it. The first test changes one part
// of a matching block at a time and compares the verdict of Accepts; the second writes both
// structures into one message and reads them back, whole and cut at each shorter length. The
// application name is process-wide state that feeds the checksum, so the first test clears it
// before it ends.
TEST(JoinAuthentication, TheMasterAdmitsTheSameGenerationBuildAndApplication) {
    VersionInfo::SetApplicationName(u"Glasshollow3");
    const AuthenticationInfo own = AuthenticationInfo::Own(0);
    EXPECT_EQ(own.versionWord, 0x00040001u);
    EXPECT_EQ(own.buildWord, 0x04C80012u);
    struct Case {
        const char* name;
        std::function<void(AuthenticationInfo&)> change;
        bool admitted;
    } cases[] = {
        {"the same block", [](AuthenticationInfo&) {}, true},
        {"another build revision", [](AuthenticationInfo& a) { a.buildWord = 0x04C80099; }, true},
        {"first byte 1", [](AuthenticationInfo& a) { a.first = 1; }, true},
        {"first byte 3", [](AuthenticationInfo& a) { a.first = 3; }, true},
        {"first byte 0", [](AuthenticationInfo& a) { a.first = 0; }, false},
        {"another second byte", [](AuthenticationInfo& a) { a.second = 3; }, false},
        {"another third byte", [](AuthenticationInfo& a) { a.third = 99; }, true},
        {"another version", [](AuthenticationInfo& a) { a.versionWord = 0x00040002; }, false},
        {"another build number", [](AuthenticationInfo& a) { a.buildWord = 0x04C90012; }, false},
        {"another application", [](AuthenticationInfo& a) { a.applicationChecksum += 1; }, false},
        {"another application, check skipped", [](AuthenticationInfo& a) {
             // The checksum stays wrong on purpose, so only the option bit can explain the
             // admission.
             a.applicationChecksum += 1;
             a.joinOptions = AuthenticationInfo::SkipApplicationCheck;
         }, true},
        {"an option the master does not take", [](AuthenticationInfo& a) { a.joinOptions = 0x8; }, false},
    };
    for (const Case& c : cases) {
        // A fresh block for each row keeps one row's change from leaking into the next.
        AuthenticationInfo received = AuthenticationInfo::Own(0);
        c.change(received);
        EXPECT_EQ(AuthenticationInfo::Accepts(own, received, ReplicaProtocol::AcceptedJoinOptions), c.admitted) << c.name;
    }
    // Neither side named its application: both checksums are 0.
    VersionInfo::SetApplicationName(nullptr);
    EXPECT_EQ(VersionInfo::GetApplicationNameChecksum(), 0u);
    EXPECT_TRUE(AuthenticationInfo::Accepts(AuthenticationInfo::Own(0), AuthenticationInfo::Own(0), 7));
    VersionInfo::SetApplicationName(u"AB");
    // The checksum of this name is the sum of its character codes, 0x41 + 0x42 = 0x83.
    EXPECT_EQ(VersionInfo::GetApplicationNameChecksum(), 0x41u + 0x42u);
    VersionInfo::SetApplicationName(nullptr);
}

TEST(JoinAuthentication, TheJoinRequestsBlocksReadBackWholeAndShortOnesChangeNothing) {
    AuthenticationInfo block = AuthenticationInfo::Own(0x2);
    // Replaces the checksum that Own filled in, so the value read back must have come over the
    // wire.
    block.applicationChecksum = 1234;
    StationIdentification identity;
    identity.token = u"password";
    identity.processName = u"station";
    identity.processType = 4;
    identity.productVersion = 77;
    Message written;
    // The block goes first and the identification follows it directly; the readers below share one
    // cursor and must run in the same order.
    block.Write(written);
    identity.Write(written);
    const uint32 whole = written.GetBuffer()->GetSize();
    // A message shorter than 23 bytes therefore cannot hold a complete block.
    EXPECT_EQ(Message::HeaderSize + AuthenticationInfo::WireSize, 23u);

    ReceivedMessage in(written, whole);
    AuthenticationInfo readBlock;
    StationIdentification readIdentity;
    ASSERT_TRUE(readBlock.Read(*in.message));
    ASSERT_TRUE(readIdentity.Read(*in.message));
    EXPECT_EQ(readBlock.applicationChecksum, 1234u);
    EXPECT_EQ(readBlock.joinOptions, 0x2u);
    EXPECT_EQ(readBlock.buildWord, 0x04C80012u);
    EXPECT_EQ(std::u16string(readIdentity.token.Text()), u"password");
    EXPECT_EQ(std::u16string(readIdentity.processName.Text()), u"station");
    EXPECT_EQ(readIdentity.processType, 4u);
    EXPECT_EQ(readIdentity.productVersion, 77u);

    // Covers each proper prefix, from the header alone up to one byte short of the whole, so a cut
    // falls inside each field in turn.
    for (uint32 size = Message::HeaderSize; size < whole; ++size) {
        ReceivedMessage cut(written, size);
        AuthenticationInfo b;
        // 99 is written nowhere in the message, so finding it afterwards proves that the failed
        // read stored nothing.
        b.joinOptions = 99;
        StationIdentification i;
        i.processType = 99;
        const bool blockRead = b.Read(*cut.message);
        // The identification is tried only when the block was read, since otherwise the cursor is
        // not at its start.
        const bool identityRead = blockRead && i.Read(*cut.message);
        EXPECT_FALSE(identityRead) << size;
        // From 23 bytes on the block is complete and its options rightly become 2, so the marker
        // is checked only after a failed read.
        if (!blockRead) {
            EXPECT_EQ(b.joinOptions, 99u) << size;
        }
        // Holds on both paths: either the identification was not tried, or its reader failed and
        // must not have stored the 4 that was sent, even where that field had arrived.
        EXPECT_EQ(i.processType, 99u) << size;
    }
}

}  // namespace
