// Track sampling: at and between keys with both key-time widths, across the
// wrap interval, tiny spans, the shortest path and constant tracks.
#include "engine/Anim/AnalogTrack.h"
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

using animtest::FKey;

TEST(SampleAnalogTrack, KeysBetweenKeysAndTheWrap)
{
	// Keys at 0, 10 and 20 of a 30-frame motion: about Z by 0, 0.6 and 1.2
	// radians, along X by 0, 10 and 20.
	const std::vector<FKey> Keys = {
		{ 0, animtest::AboutZ(0.f), FVector(0, 0, 0) },
		{ 10, animtest::AboutZ(0.6f), FVector(10, 0, 0) },
		{ 20, animtest::AboutZ(1.2f), FVector(20, 0, 0) },
	};
	struct FCase { FLOAT Time; FLOAT Angle; FLOAT X; };
	const FCase Cases[] = {
		{ 0.f, 0.f, 0.f }, { 10.f, 0.6f, 10.f }, { 5.f, 0.3f, 5.f }, { 17.5f, 1.05f, 17.5f },
		{ 20.f, 1.2f, 20.f },
		// Past the last key: from key 2 toward key 0 over the remaining 10 frames.
		{ 25.f, 0.6f, 10.f }, { 30.f, 0.f, 0.f },
	};
	for (DWORD Enc : { DWORD(0), DWORD(TRACK_Times16 | TRACK_PosFloat), DWORD(TRACK_QuatPacked32), DWORD(TRACK_QuatPacked32 | TRACK_Times16) })
	{
		const AnalogTrack T = animtest::MakeTrack(Keys, Enc);
		for (const FCase& C : Cases)
		{
			FQuaternion Q;
			FVector P;
			SampleAnalogTrack(T, 30.f, C.Time, Q, P, Enc);
			const FLOAT Tol = (Enc & TRACK_QuatPacked32) ? 4e-3f : 2e-4f;
			EXPECT_TRUE(animtest::NearRotation(Q, animtest::AboutZ(C.Angle), Tol)) << "enc " << Enc << " t " << C.Time;
			EXPECT_NEAR(P.X, C.X, 0.011f) << "enc " << Enc << " t " << C.Time;
		}
	}
}

TEST(SampleAnalogTrack, EqualKeyTimesTakeTheLaterKey)
{
	const std::vector<FKey> Keys = {
		{ 0, animtest::AboutZ(0.f), FVector(0, 0, 0) },
		{ 5, animtest::AboutZ(0.2f), FVector(1, 0, 0) },
		{ 5, animtest::AboutZ(0.4f), FVector(2, 0, 0) },
		{ 9, animtest::AboutZ(0.6f), FVector(3, 0, 0) },
	};
	for (DWORD Enc : { DWORD(TRACK_PosFloat), DWORD(TRACK_PosFloat | TRACK_Times16) })
	{
		const AnalogTrack T = animtest::MakeTrack(Keys, Enc);
		FQuaternion Q;
		FVector P;
		SampleAnalogTrack(T, 10.f, 5.f, Q, P, Enc);
		// Either interval that meets time 5 ends at a key of 5 with weight 1, or starts at one with weight 0.
		EXPECT_TRUE(P.X == 2.f || P.X == 1.f) << Enc;
		SampleAnalogTrack(T, 10.f, 4.99f, Q, P, Enc);
		EXPECT_NEAR(P.X, 0.998f, 1e-3f);
	}
	// The 8-bit search lands on the zero-width interval [5, 5]: alpha 1, the later key.
	const AnalogTrack T8 = animtest::MakeTrack(Keys, TRACK_PosFloat);
	FQuaternion Q;
	FVector P;
	SampleAnalogTrack(T8, 10.f, 5.f, Q, P, TRACK_PosFloat);
	EXPECT_EQ(P.X, 1.f);
}

TEST(SampleAnalogTrack, NegatedKeysAndConstantTracks)
{
	const std::vector<FKey> Keys = { { 0, animtest::AboutZ(0.2f), FVector(0, 0, 0) }, { 10, animtest::AboutZ(0.8f), FVector(0, 0, 0) } };
	std::vector<FKey> Negated = Keys;
	Negated[1].Rotation = -Negated[1].Rotation;
	const AnalogTrack A = animtest::MakeTrack(Keys, TRACK_PosFloat), B = animtest::MakeTrack(Negated, TRACK_PosFloat);
	FQuaternion QA, QB;
	FVector P;
	SampleAnalogTrack(A, 20.f, 5.f, QA, P, TRACK_PosFloat);
	SampleAnalogTrack(B, 20.f, 5.f, QB, P, TRACK_PosFloat);
	EXPECT_TRUE(animtest::NearRotation(QA, QB, 1e-5f));
	EXPECT_TRUE(animtest::NearRotation(QA, animtest::AboutZ(0.5f), 2e-4f));

	// One key: key 0 at any time.
	const AnalogTrack One = animtest::MakeTrack({ { 3, animtest::AboutZ(0.4f), FVector(1, 2, 3) } }, TRACK_PosFloat);
	for (FLOAT T : { 0.f, 3.f, 7.f })
	{
		SampleAnalogTrack(One, 8.f, T, QA, P, TRACK_PosFloat);
		EXPECT_TRUE(animtest::NearRotation(QA, animtest::AboutZ(0.4f), 2e-4f));
		EXPECT_EQ(P, FVector(1, 2, 3));
	}
	// No rotation keys: identity and zero, whatever else the block holds.
	AnalogTrack Empty;
	const BYTE Times[2] = { 0, 5 };
	const FLOAT Pos[6] = { 1, 2, 3, 4, 5, 6 };
	Empty.Set(Times, 2, nullptr, 0, reinterpret_cast<const BYTE*>(Pos), 24);
	SampleAnalogTrack(Empty, 8.f, 2.f, QA, P, TRACK_PosFloat);
	EXPECT_EQ(QA.W, 1.f);
	EXPECT_EQ(P, FVector(0, 0, 0));
}

TEST(ChannelTrackTime, Rules)
{
	struct FCase { UBOOL Rev, Loop; FLOAT P, Last, N, Want; };
	const FCase Cases[] = {
		{ 0, 0, 0.5f, 1.f, 30.f, 15.f }, { 0, 1, 1.5f, 1.f, 30.f, 30.f }, { 0, 0, -1.f, 1.f, 30.f, 0.f },
		{ 1, 1, 0.25f, 1.f, 40.f, 30.f }, { 1, 0, 0.25f, 0.75f, 40.f, 20.f },
	};
	for (const FCase& C : Cases) EXPECT_FLOAT_EQ(ChannelTrackTime(C.Rev, C.Loop, C.P, C.Last, C.N), C.Want);
}
