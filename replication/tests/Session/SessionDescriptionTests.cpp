// The session description as a value: its attribute limits, the attributes
// text both ways, the serialised form and who may commit it.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/SessionDescription.h"
#include "Session/ReceivedMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace Replication;
using ReplicationTest::ReceivedMessage;

namespace {

// Builds SessionDescription values in memory and checks them from outside: which attributes the
// setters take, what text and bytes a description turns into, and when Commit and IsCompatibleWith
// agree. The tests share no state, since each makes its own descriptions. Those about the
// serialised form write into a Message and read it back through a ReceivedMessage, either whole or
// cut to a given size. The helpers copy results into std::u16string so that comparisons go by
// content and not by pointer.
std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

std::u16string Text(const SessionDescription& d) {
    const String text = d.GetAttributesText();
    return std::u16string(text.Text());
}

std::u16string Attribute(const SessionDescription& d, const char16_t* key) {
    WChar buffer[200] = {};
    if (!d.GetAttribute(key, buffer, 200)) return u"<none>";
    return buffer;
}

TEST(SessionDescription, AttributesAreRefusedByTheirLimitsAndReplacedByKey) {
    // 127 units is the longest key or value taken and 128 the first refused. These strings must
    // live as long as the table below, which holds only their c_str() pointers.
    const std::u16string value127 = Repeat(u'v', 127), value128 = Repeat(u'v', 128);
    const std::u16string key127 = Repeat(u'k', 127), key128 = Repeat(u'k', 128);
    // The characters that structure the attributes text are refused where they would break it: "="
    // in a key and "|" in a value.
    struct Case {
        const char16_t* key;
        const char16_t* value;
        bool stored;
    } cases[] = {
        {u"a=b", u"1", false},          {u"a", u"1|2", false},          {u"a", value127.c_str(), true},
        {u"a", value128.c_str(), false}, {key127.c_str(), u"1", true},   {key128.c_str(), u"1", false},
        {nullptr, u"1", false},          {u"a", nullptr, false},         {u"", u"", true},
    };
    for (const Case& c : cases) {
        SessionDescription d;
        EXPECT_EQ(d.SetAttribute(c.key, c.value), c.stored) << (c.key ? std::string(c.key, c.key + 3) : "null");
        // The description is new for each case, so a count of 0 shows that a refused pair left
        // nothing behind.
        EXPECT_EQ(d.GetAttributeCount(), c.stored ? 1u : 0u);
    }
    SessionDescription d;
    ASSERT_TRUE(d.SetAttribute(u"map", u"one"));
    ASSERT_TRUE(d.SetAttribute(u"map", u"two"));
    EXPECT_EQ(d.GetAttributeCount(), 1u);
    EXPECT_EQ(Attribute(d, u"map"), u"two");
    EXPECT_EQ(Attribute(d, u"other"), u"<none>");
    // A small buffer gets the value cut, terminated.
    WChar small[3] = {u'x', u'x', u'x'};
    // Of the 3 units one goes to the terminator, so "two" comes back as "tw" and the call still
    // succeeds. The x filler would show a terminator that was not written.
    ASSERT_TRUE(d.GetAttribute(u"map", small, 3));
    EXPECT_EQ(std::u16string(small), u"tw");
}

TEST(SessionDescription, TheAttributesTextRunsInKeyOrderAndReadsBack) {
    SessionDescription d;
    // B goes in before A, so the order checked below can only come from the keys, not from the
    // order of the calls.
    d.SetAttribute(u"B", u"2");
    d.SetAttribute(u"A", u"1");
    EXPECT_EQ(Text(d), u"A=1|B=2|");
    WChar cut[4];
    // Room for 4 units holds "A=1" and the terminator. The cut goes by units and not by entries,
    // so the closing "|" is lost.
    ASSERT_TRUE(d.GetAttributesText(cut, 4));
    EXPECT_EQ(std::u16string(cut), u"A=1");

    // A value of 128 units is one over the limit, which makes this a well-formed entry that is
    // refused for its length alone.
    const std::u16string longValue = u"k=" + Repeat(u'v', 128) + u"|";
    struct Case {
        std::u16string text;
        std::u16string kept;
    } cases[] = {
        {u"", u""},
        {u"K=V|", u"K=V|"},
        // A refused pair is skipped and the next still taken.
        {u"a=1|" + longValue + u"c=3|", u"a=1|c=3|"},
        // An entry cut before its "=" or its "|" is dropped.
        {u"a=1|b", u"a=1|"},
        {u"a=1|b=2", u"a=1|"},
        {u"=x|", u"=x|"},
    };
    for (const Case& c : cases) {
        SessionDescription e;
        // This attribute appears in none of the expected texts: setting the text replaces the
        // whole set and does not merge into it.
        e.SetAttribute(u"old", u"gone");
        // The result is true even for texts whose entries are partly dropped, so it does not tell
        // a caller that everything was kept.
        ASSERT_TRUE(e.SetAttributesText(c.text.c_str()));
        EXPECT_EQ(Text(e), c.kept) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(SessionDescription, AWrittenDescriptionReadsBackWholeAndAnotherFormatIsNotRead) {
    SessionDescription d;
    // The fields get values that differ from one another, so two fields read in the wrong order
    // would show.
    d.SetApplicationName(u"Glasshollow3");
    d.SetSessionName(u"Night shift");
    d.SetLayerVersion(0x00040001, 0x04C80012);
    d.version = 77;
    d.sessionID = 0xDEADBEEF;
    d.SetDiscoveryMethod(u"LAN");
    d.SetStationURL(u"rudp:/address=127.0.0.1;port=9103");
    d.SetAttribute(u"map", u"docks");
    d.SetAttribute(u"mode", u"coop");
    Message written;
    ASSERT_TRUE(d.Write(written));

    ReceivedMessage in(written);
    Message& received = *in.message;
    SessionDescription r;
    ASSERT_TRUE(r.Read(received));
    EXPECT_EQ(std::u16string(r.GetApplicationName()), u"Glasshollow3");
    EXPECT_EQ(std::u16string(r.GetSessionName()), u"Night shift");
    EXPECT_EQ(r.GetLayerVersion(), 0x00040001u);
    EXPECT_EQ(r.GetLayerBuild(), 0x04C80012u);
    EXPECT_EQ(r.version, 77u);
    EXPECT_EQ(r.sessionID, 0xDEADBEEFu);
    EXPECT_EQ(std::u16string(r.GetDiscoveryMethod().Text()), u"LAN");
    EXPECT_EQ(std::u16string(r.GetStationURL()), u"rudp:/address=127.0.0.1;port=9103");
    EXPECT_EQ(Text(r), u"map=docks|mode=coop|");
    // Read must take exactly the bytes that Write produced; a remainder would mean that the two
    // disagree on the layout.
    EXPECT_EQ(received.GetRemaining(), 0u);

    // Format 2: only its byte is read, nothing changes.
    Buffer* bytes = written.GetBuffer();
    // The format is the first byte after the message header. It is changed in place, so the fields
    // behind it are still complete and only the format can be the reason for the refusal.
    bytes->GetData()[Message::HeaderSize] = 2;
    ReceivedMessage again(written);
    Message& other = *again.message;
    SessionDescription untouched;
    untouched.SetSessionName(u"mine");
    EXPECT_FALSE(untouched.Read(other));
    EXPECT_EQ(other.GetCursor(), Message::HeaderSize + 1);
    EXPECT_EQ(std::u16string(untouched.GetSessionName()), u"mine");
}

TEST(SessionDescription, AShortDescriptionChangesNothing) {
    SessionDescription d;
    d.SetSessionName(u"Night shift");
    d.SetAttribute(u"map", u"docks");
    Message written;
    ASSERT_TRUE(d.Write(written));
    const uint32 whole = written.GetBuffer()->GetSize();
    // The shortest cut still has the format byte, so each refusal comes from a field that is
    // missing or incomplete. The loop stops one byte short of the whole, which would be read.
    for (uint32 size = Message::HeaderSize + 1; size < whole; ++size) {
        ReceivedMessage cut(written, size);
        SessionDescription r;
        // The old name and attribute show a partial read: if Read stored fields as it went, a late
        // cut would leave "Night shift" here.
        r.SetSessionName(u"mine");
        r.SetAttribute(u"kept", u"1");
        EXPECT_FALSE(r.Read(*cut.message)) << size;
        EXPECT_EQ(std::u16string(r.GetSessionName()), u"mine");
        EXPECT_EQ(Text(r), u"kept=1|");
    }
}

TEST(SessionDescription, OnlyTheSessionMastersOwnDescriptionCommits) {
    int changes = 0;
    SessionDescription loose;
    loose.SetChangeCallback([&] { ++changes; });
    EXPECT_FALSE(loose.Commit());

    // Declared before the description that is given its address, so it is destroyed after it.
    SessionDescription::Owner owner;
    SessionDescription held;
    held.SetOwner(&owner);
    held.SetChangeCallback([&] { ++changes; });
    EXPECT_FALSE(held.Commit());
    // Both descriptions count into the same variable, so 0 covers the one without an owner as
    // well.
    EXPECT_EQ(changes, 0);
    // The description asks its owner at the time of the commit: the same object that was refused
    // above now commits and runs its callback once.
    owner.advertising = true;
    EXPECT_TRUE(held.Commit());
    EXPECT_EQ(changes, 1);
}

TEST(SessionDescription, ASearchKeepsOnlyTheSameApplicationAndBuildGeneration) {
    SessionDescription own;
    own.SetApplicationName(u"Glasshollow3");
    own.SetLayerVersion(0x00040001, 0x04C80012);
    struct Case {
        const char16_t* application;
        uint32 build;
        bool compatible;
    } cases[] = {
        {u"Glasshollow3", 0x04C80012, true},
        {u"Glasshollow3", 0x04C80099, true},
        {u"Glasshollow3", 0x04C90012, false},
        {u"Other", 0x04C80012, false},
    };
    for (const Case& c : cases) {
        SessionDescription found;
        found.SetApplicationName(c.application);
        // Only the upper half of the build word counts: 0x04C80012 and 0x04C80099 share 0x04C8,
        // while 0x04C90012 does not. The version word is 0 here and 0x00040001 in own, so a
        // difference there does not matter.
        found.SetLayerVersion(0, c.build);
        EXPECT_EQ(own.IsCompatibleWith(found), c.compatible) << std::hex << c.build;
    }
}

}  // namespace
