// Packed rotation keys: the bit layouts of both sizes and what survives a round trip.
#include "engine/Anim/PackedKeys.h"
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

TEST(PackedKeys, IdentityLayouts)
{
	const FQuaternion Identity(0, 0, 0, 1);
	FQuatPacked32 P32 = FQuatPacked32::Pack(Identity);
	EXPECT_EQ(P32.Word, (3u << 30) | (511u << 20) | (511u << 10) | 511u);
	const FQuaternion U = P32.Unpack();
	EXPECT_NEAR(U.X, -0.00138f, 1e-5f);
	EXPECT_NEAR(U.W, 1.f, 1e-5f);
	const FQuatPacked48 P48 = FQuatPacked48::Pack(Identity);
	EXPECT_EQ(P48.Words[0], 0xBFFF);
	EXPECT_EQ(P48.Words[1], 0xBFFF);
	EXPECT_EQ(P48.Words[2], 0x3FFF);
	// Three stored zeros (16384) rebuild the left-out part as exactly 1.
	FQuatPacked48 Zeros;
	Zeros.Words[0] = 0xC000; Zeros.Words[1] = 0xC000; Zeros.Words[2] = 0x4000;
	const FQuaternion Z = Zeros.Unpack();
	EXPECT_NEAR(Z.X, 0.f, 1e-4f);
	EXPECT_EQ(Z.W, std::sqrt(1.f - 3.f * Z.X * Z.X));
}

TEST(PackedKeys, RoundTripsAndSignFolding)
{
	const FQuaternion Cases[] = {
		animtest::AboutZ(0.7f),
		FQuaternion(0.8f, -0.2f, 0.1f, 0.55f),
		FQuaternion(-0.1f, -0.9f, 0.3f, 0.2f),
		FQuaternion(0.05f, 0.1f, -0.95f, -0.2f),
	};
	for (FQuaternion Q : Cases)
	{
		Q.Normalize();
		EXPECT_TRUE(animtest::NearRotation(FQuatPacked48::Pack(Q).Unpack(), Q, 1e-4f));
		EXPECT_TRUE(animtest::NearRotation(FQuatPacked32::Pack(Q).Unpack(), Q, 3e-3f));
		// A quaternion and its negation pack alike.
		EXPECT_EQ(FQuatPacked32::Pack(Q).Word, FQuatPacked32::Pack(-Q).Word);
		const FQuatPacked48 A = FQuatPacked48::Pack(Q), B = FQuatPacked48::Pack(-Q);
		EXPECT_TRUE(A.Words[0] == B.Words[0] && A.Words[1] == B.Words[1] && A.Words[2] == B.Words[2]);
	}
}

TEST(PackedKeys, TiesDropTheLaterComponentAndTheTopFieldWraps)
{
	// X and Y tie at 1/sqrt(2): neither is larger than every other, so the
	// last candidate, W, is dropped; the kept X at +0.70710677 packs one past
	// the largest field, which the mask turns into 0.
	const FQuaternion Q(0.70710677f, 0.70710677f, 0.f, 0.f);
	const DWORD W = FQuatPacked32::Pack(Q).Word;
	EXPECT_EQ(W >> 30, 3u);
	EXPECT_EQ((W >> 20) & 0x3FF, 0u);
	const BYTE Bytes[4] = { static_cast<BYTE>(W), static_cast<BYTE>(W >> 8), static_cast<BYTE>(W >> 16), static_cast<BYTE>(W >> 24) };
	const FQuaternion D = DecodeQuat32(Bytes);
	const FQuaternion U = FQuatPacked32::Pack(Q).Unpack();
	EXPECT_EQ(D.X, U.X);
	EXPECT_EQ(D.Y, U.Y);
}
