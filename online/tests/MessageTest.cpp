#include "online/CKVXor.h"
#include "online/KVMessageHeader.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clGameMessage.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

struct FBlockDeleter
{
	void operator()(uint8_t* Block) const { ExtAlloc_Free(Block); }
};
using FBlock = std::unique_ptr<uint8_t, FBlockDeleter>;

FBytes SerializeMessage(clMessage& Message)
{
	uint32_t Length = 0;
	FBlock Block(Message.Serialize(&Length));
	EXPECT_NE(Block, nullptr);
	return Block ? FBytes(Block.get(), Block.get() + Length) : FBytes();
}

std::string DumpOf(const clMessage& Message)
{
	ExtAlloc::string Out;
	Message.Dump(Out);
	return std::string(Out.c_str(), Out.size());
}

// One cipher context for the suite: the first one makes the process's key pair.
class MessageTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite() { Cipher = new clMessageCipher(1); }
	static void TearDownTestSuite()
	{
		delete Cipher;
		Cipher = nullptr;
	}
	static clMessageCipher* Cipher;
};
clMessageCipher* MessageTest::Cipher = nullptr;

TEST(MessageHeaderTest, FieldsAndSizeCheck)
{
	const uint8_t Header[6] = {0x00, 0x00, 0x0A, 0x20, 0x66, 0x81};
	EXPECT_EQ(KVMessageHeaderGetSize(Header), 10u);
	EXPECT_EQ(KVMessageHeaderGetClass(Header), 0);
	EXPECT_EQ(KVMessageHeaderGetFlags(Header), 0x20);
	EXPECT_EQ(KVMessageHeaderGetType(Header), KV_LOGIN);
	EXPECT_EQ(KVMessageHeaderGetSource(Header), 8);
	EXPECT_EQ(KVMessageHeaderGetDestination(Header), 1);

	uint8_t H[7] = {};
	KVMessageHeaderSetSize(H, 0x123456);
	EXPECT_EQ(H[0], 0x12);
	EXPECT_EQ(H[2], 0x56);
	H[3] = 0x9F;
	EXPECT_EQ(KVMessageHeaderGetClass(H), 2);
	EXPECT_EQ(KVMessageHeaderGetFlags(H), 0x1F);
	H[3] = 0x3F;
	KVMessageHeaderSetClass(H, 1);
	EXPECT_EQ(H[3], 0x5F); // class set, overwrite cleared, priority kept
	KVMessageHeaderSetFlags(H, 0x3F);
	EXPECT_EQ(H[3], 0x7F);
	KVMessageHeaderSetSource(H, 0xA);
	KVMessageHeaderSetDestination(H, 0x3);
	EXPECT_EQ(H[5], 0xA3);
	KVMessageHeaderSetSender(H, 0x1234);
	EXPECT_EQ(H[5], 0x34);
	EXPECT_EQ(H[6], 0x12);
	EXPECT_EQ(KVMessageHeaderGetSender(H), 0x1234);

	const struct
	{
		uint32_t Size;
		bool Accepted;
	} Sizes[] = {{5, false}, {6, true}, {3000000, true}, {3000001, false}, {0, false}, {0xFFFFFF, false}};
	for (const auto& S : Sizes)
	{
		uint8_t Frame[6] = {};
		KVMessageHeaderSetSize(Frame, S.Size);
		EXPECT_EQ(KVMessageCheckSize(Frame, 6), S.Accepted) << S.Size;
	}
	EXPECT_FALSE(KVMessageCheckSize(Header, 5));
}

TEST(MessageTypesTest, Names)
{
	const struct
	{
		uint8_t Type;
		const char* Name;
		const char* Text;
	} Router[] = {{102, "LOGIN", "LOGIN"},
	              {6, "6", "6"},
	              {216, "UPDATEPLAYERGROUPPING", "216"},
	              {220, "ROUTERGLOBALSTATS", "220"},
	              {65, "UPDATEADVERTISMEMENTS", "UPDATEADVERTISMEMENTS"},
	              {199, "GETPERSISTANTGROUPINFO", "GETPERSISTANTGROUPINFO"},
	              {38, "KVSUCCESS", "KVSUCCESS"}};
	for (const auto& R : Router)
	{
		ExtAlloc::string Name;
		KVRouterTypeName(R.Type, Name);
		EXPECT_STREQ(Name.c_str(), R.Name);
		char Text[KV_TYPE_NAME_SIZE];
		KVRouterTypeText(R.Type, Text);
		EXPECT_STREQ(Text, R.Text);
	}
	ExtAlloc::string Lobby;
	KVLobbyTypeName(12, Lobby);
	Lobby += ',';
	KVLobbyTypeName(300, Lobby);
	Lobby += ',';
	KVLobbyTypeName(251, Lobby);
	EXPECT_STREQ(Lobby.c_str(), "LB_ROOMCREATE,300,LB_GETBASICLOBBIESINFO");
	char Target[KV_TYPE_NAME_SIZE];
	KVGameTargetName(0, Target);
	EXPECT_STREQ(Target, "0");
	KVGameTargetName(3, Target);
	EXPECT_STREQ(Target, "SENDTOPLAYER");
	EXPECT_STREQ(KVModuleName(KVMOD_LOBBY), "LOBBY");
	EXPECT_EQ(KVModuleName(8), nullptr);
}

TEST_F(MessageTest, EmptyBodyIsTheHeaderAlone)
{
	clKVMessage Message(Cipher, KV_STILLALIVE, 0, KVMOD_PLAYER, KVMOD_ROUTER, nullptr);
	const FBytes Bytes = SerializeMessage(Message);
	EXPECT_EQ(Bytes, (FBytes{0x00, 0x00, 0x06, 0x00, 58, 0x41}));
	clKVMessage Back(Cipher);
	ASSERT_TRUE(Back.Parse(Bytes.data(), 6));
	EXPECT_EQ(Back.GetType(), KV_STILLALIVE);
	EXPECT_EQ(Back.GetSource(), KVMOD_PLAYER);
	EXPECT_EQ(Back.GetDestination(), KVMOD_ROUTER);
	EXPECT_EQ(Back.GetBody()->GetCount(), 0u);
}

TEST_F(MessageTest, ScrambledBodyHasTheExactLayout)
{
	clDataList Body;
	Body.AddString("ab");
	const uint8_t Block[] = {1, 2};
	Body.AddBinary(Block, 2);
	// Flags 0x3F go out as the overwrite bit alone.
	clKVMessage Message(Cipher, KV_LOGIN, 0x3F, KVMOD_PLAYER, KVMOD_ROUTER, &Body);
	const FBytes Bytes = SerializeMessage(Message);
	FBytes Plain = {0x73, 0x61, 0x62, 0x00, 0x62, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02};
	ASSERT_TRUE(CKVXor().Encode(Plain.data(), static_cast<uint32_t>(Plain.size())));
	FBytes Expected = {0x00, 0x00, 0x11, 0x20, 102, 0x41};
	Expected.insert(Expected.end(), Plain.begin(), Plain.end());
	EXPECT_EQ(Bytes, Expected);

	clKVMessage Back(Cipher);
	ASSERT_TRUE(Back.Parse(Bytes.data(), static_cast<uint32_t>(Bytes.size())));
	EXPECT_EQ(Back.GetFlags(), 0x20);
	EXPECT_EQ(DumpOf(Back), "[LOGIN] [\"ab\"  b513 ]\n");

	// A length that disagrees with the header fails.
	EXPECT_FALSE(Back.Parse(Bytes.data(), static_cast<uint32_t>(Bytes.size()) - 1));
	FBytes Short = {0x00, 0x00, 0x0A, 0x00, 102, 0x41, 1, 2, 3};
	EXPECT_FALSE(Back.Parse(Short.data(), 9));
}

TEST_F(MessageTest, EncipheredMessagesNeedTheSameSessionKey)
{
	clMessageCipher Peer(1);
	ASSERT_TRUE(Peer.SetSessionKey(Cipher->GetSessionKey(), Cipher->GetSessionKeyLength()));
	clDataList Body;
	int32_t Value = -7;
	Body.AddInt(Value);
	Body.AddString("secret");
	clKVEncryptMessage Message(Cipher, KV_KEYEXCHANGE, 0, KVMOD_CLIENT, KVMOD_ARENA, &Body);
	EXPECT_EQ(Message.GetClass(), KVCLASS_ENCRYPTED);
	const FBytes Bytes = SerializeMessage(Message);
	EXPECT_EQ(Bytes[3] >> 6, 2);
	// 12 plain bytes: two Blowfish blocks and the length trailer.
	EXPECT_EQ(Bytes.size(), 6u + 16u + 2u);
	EXPECT_EQ(Bytes[22], 12);
	EXPECT_EQ(Bytes[23], 0);

	clKVEncryptMessage Back(&Peer);
	ASSERT_TRUE(Back.Parse(Bytes.data(), static_cast<uint32_t>(Bytes.size())));
	int32_t Got = 0;
	ASSERT_TRUE(Back.GetBody()->GetInt(Got, 0));
	EXPECT_EQ(Got, -7);

	clMessageCipher Stranger(1);
	clKVEncryptMessage Wrong(&Stranger);
	EXPECT_FALSE(Wrong.Parse(Bytes.data(), static_cast<uint32_t>(Bytes.size())) &&
	             Wrong.GetBody()->GetCount() == 2 && Wrong.GetBody()->GetInt(Got, 0) && Got == -7);
}

TEST_F(MessageTest, ReplyAndLobbyDumps)
{
	clDataList Data;
	Data.AddString("x");
	clDataList Reply;
	const uint8_t Answered = KV_LOGIN;
	Reply.AddBinary(&Answered, 1);
	Reply.AddList(Data);
	clKVMessage Success(Cipher, KV_KVSUCCESS, 0, 1, 4, &Reply);
	EXPECT_EQ(DumpOf(Success), "[KVSUCCESS] [ LOGIN [\"x\" ]]\n");

	clDataList TextReply;
	TextReply.AddString("93");
	clKVMessage Fail(Cipher, KV_KVFAIL, 0, 1, 4, &TextReply);
	EXPECT_EQ(DumpOf(Fail), "[KVFAIL] [ JOINWAITMODULE ]\n");

	clDataList Lobby;
	Lobby.AddString("12");
	Lobby.AddList(Data);
	clKVMessage LobbyMessage(Cipher, KV_LOBBY_MSG, 0, 4, 2, &Lobby);
	EXPECT_EQ(DumpOf(LobbyMessage), "[LOBBY_MSG] [ 12 [\"x\" ]]\n");

	// The text form: item 0 a text, item 1 a list of the sub-type and data.
	clDataList ReplyData;
	ReplyData.AddString("24");
	ReplyData.AddList(Data);
	clDataList Inner;
	Inner.AddString("38");
	Inner.AddList(ReplyData);
	clDataList Wrapped;
	Wrapped.AddString("a-very-long-lobby-name");
	Wrapped.AddList(Inner);
	clKVMessage WrappedMessage(Cipher, KV_LOBBY_MSG, 0, 4, 2, &Wrapped);
	EXPECT_EQ(DumpOf(WrappedMessage), "[LOBBY_MSG] [\"a-very-long-lob\" [ 38 [ 24 [\"x\" ]] ]\n");

	clKVMessage Other(Cipher, 216, 0, 4, 1, &Data);
	EXPECT_EQ(DumpOf(Other), "[216] [\"x\" ]\n");
}

TEST_F(MessageTest, GameMessages)
{
	const uint8_t Data[] = {KV_EVENT_NEWPLAYER, 2, 255};
	clGameMessage Message(Cipher, 0x1234, KV_SENDTOPLAYER, 0x21, Data, 3);
	const FBytes Bytes = SerializeMessage(Message);
	EXPECT_EQ(Bytes, (FBytes{0x00, 0x00, 0x0A, 0x60, 3, 0x34, 0x12, KV_EVENT_NEWPLAYER, 2, 255}));
	EXPECT_EQ(DumpOf(Message), "SENDTOPLAYER:EVENT_NEWPLAYER:     Sender=4660  Message=243-2-255-\n");

	clGameMessage Back(Cipher);
	ASSERT_TRUE(Back.Parse(Bytes.data(), 10));
	EXPECT_EQ(Back.GetSender(), 0x1234);
	EXPECT_EQ(Back.GetFlags(), 0x20);
	EXPECT_EQ(Back.GetDataLength(), 3u);
	EXPECT_FALSE(Back.Parse(Bytes.data(), 9));
	EXPECT_FALSE(Back.Parse(Bytes.data(), 6));

	clGameMessage Empty(Cipher);
	EXPECT_EQ(DumpOf(Empty), "0:none:     Sender=0  Message=\n");
	Empty = Back;
	EXPECT_EQ(DumpOf(Empty), "SENDTOPLAYER:EVENT_NEWPLAYER:     Sender=4660  Message=243-2-255-\n");
}

TEST_F(MessageTest, CipherContexts)
{
	const int32_t Users = clMessageCipher::GetUserCount();
	auto* Second = new clMessageCipher(1);
	EXPECT_EQ(clMessageCipher::GetUserCount(), Users + 1);
	uint8_t KeyA[260], KeyB[260];
	Cipher->GetPublicKey(KeyA);
	Second->GetPublicKey(KeyB);
	EXPECT_EQ(std::memcmp(KeyA, KeyB, 260), 0); // one key pair per process
	ASSERT_EQ(Second->GetSessionKeyLength(), 16u);
	EXPECT_NE(std::memcmp(Cipher->GetSessionKey(), Second->GetSessionKey(), 16), 0);

	// Size below 16 is refused and keeps the key.
	uint8_t Before[16];
	std::memcpy(Before, Second->GetSessionKey(), 16);
	EXPECT_FALSE(Second->MakeSessionKey(15));
	EXPECT_EQ(std::memcmp(Before, Second->GetSessionKey(), 16), 0);
	EXPECT_FALSE(Second->SetSessionKey(Before, 0));
	EXPECT_FALSE(Second->SetSessionKey(Before, 73));

	// Session key travels under RSA: encrypt with the public block, decrypt
	// with the process's private key.
	uint32_t Length = 0;
	EXPECT_FALSE(Second->PublicEncrypt(KeyA, 260, Before, 16, nullptr, &Length));
	EXPECT_EQ(Length, 64u);
	uint8_t Sealed[64], Opened[64];
	// The key block's length travels with it: anything but the whole block is
	// refused before a byte of it is read.
	for (const uint32_t Wrong : {0u, 4u, 259u, 261u, 708u})
	{
		uint32_t WrongLength = 64;
		EXPECT_FALSE(Second->PublicEncrypt(KeyA, Wrong, Before, 16, Sealed, &WrongLength)) << Wrong;
	}
	ASSERT_TRUE(Second->PublicEncrypt(KeyA, 260, Before, 16, Sealed, &Length));
	Length = 64;
	ASSERT_TRUE(Cipher->PrivateDecrypt(Sealed, 64, Opened, &Length));
	EXPECT_EQ(Length, 16u);
	EXPECT_EQ(std::memcmp(Opened, Before, 16), 0);

	// Size queries of Encode.
	const uint8_t Text[5] = {1, 2, 3, 4, 5};
	Length = 0;
	EXPECT_FALSE(Second->Encode(Text, 5, nullptr, &Length, KVCIPHER_SCRAMBLER));
	EXPECT_EQ(Length, 5u);
	EXPECT_FALSE(Second->Encode(Text, 5, nullptr, &Length, KVCIPHER_SESSION_ENCRYPT));
	EXPECT_EQ(Length, 10u);

	// Destroying one context leaves the other working.
	delete Second;
	EXPECT_EQ(clMessageCipher::GetUserCount(), Users);
	uint8_t Out[10];
	Length = 10;
	EXPECT_TRUE(Cipher->Encode(Text, 5, Out, &Length, KVCIPHER_SESSION));
	Length = 5;
	EXPECT_TRUE(Cipher->Encode(Text, 5, Out, &Length, KVCIPHER_SCRAMBLER));
}
} // namespace
