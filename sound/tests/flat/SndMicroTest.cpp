/*
 * Checks how a sound's position becomes volume, pan, Dolby position, angle and pitch as heard by a
 * microphone. Tests that need one create it, list its id in the sound's parameters and convert
 * them to the private form in a chosen mode. Microphones belong to the engine and are found by id,
 * so the fixture starts them before each test and destroys them all after it.
 */
#include "SndTestSupport.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"
#include "sound/SndPlay.h"

#include <cmath>

namespace
{
class SndMicroTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		SND_fn_bInitMicros();
		// The factor is shared by the whole engine, so it is set here rather than taken as another
		// test left it.
		SND_fn_vSetDopplerFactor(R(1));
	}
	void TearDown() override
	{
		// Frees what AddMicro created, before the base fixture is torn down; the tests keep plain
		// pointers only.
		SND_fn_vDestroyAllMicros();
		SndTest::TearDown();
	}
	// Facing +y with +x to the right.
	SndMicro* AddMicro(SndVector Position = {0, 0, 0})
	{
		const SndMicroDesc Desc = {Position, {0, 0, 0}, {0, R(1), 0}, {R(1), 0, 0}};
		return SND_fn_pstCreateMicro(&Desc);
	}
	static SndParameters Heard(const SndMicro* Micro, SndVector Position, uint32_t Flags = 0)
	{
		SndParameters P = SND_fn_stNeutralParameters();
		// Neutral parameters describe a sound that is not 3D; clearing the flags makes its
		// position count.
		P.Flags = Flags;
		P.Position = Position;
		P.MicroCount = 1;
		// The second value enables the microphone for this sound; at 0 it is listed but not heard.
		P.Micro = {Micro->Id, 1};
		return P;
	}
};
} // namespace

TEST_F(SndMicroTest, ConversionCases)
{
	SndMicro* Micro = AddMicro();
	// Distance 4 over a DistSatur of 0.5 is ratio 8, about -18 dB. For (4, 4) the quick length is
	// 4 + 2 = 6, hence ratio 12. Angles grow clockwise from the front, and outputs the mode does
	// not use are 0.
	struct Case
	{
		const char* Name;
		SndVector Position;
		int32_t Mode;
		int Pan, Dolby, Angle;
		double Volume;
	} Cases[] = {
		{"right, stereo", {R(4), 0, 0}, SND_C_MODE_PAN, 128, 0, 0, -20 * std::log10(8.0)},
		{"left, stereo", {R(-4), 0, 0}, SND_C_MODE_PAN, 0, 0, 0, -20 * std::log10(8.0)},
		{"front, surround", {0, R(4), 0}, SND_C_MODE_PAN_DOLBY, 64, 0, 0, -20 * std::log10(8.0)},
		{"behind, surround", {0, R(-4), 0}, SND_C_MODE_PAN_DOLBY, 64, 128, 0, -20 * std::log10(8.0)},
		{"front, angle", {0, R(4), 0}, SND_C_MODE_ANGLE, 0, 0, 0, -20 * std::log10(8.0)},
		{"behind, angle", {0, R(-4), 0}, SND_C_MODE_ANGLE, 0, 0, 180, -20 * std::log10(8.0)},
		{"right, angle", {R(4), 0, 0}, SND_C_MODE_ANGLE, 0, 0, 90, -20 * std::log10(8.0)},
		{"left, angle", {R(-4), 0, 0}, SND_C_MODE_ANGLE, 0, 0, 270, -20 * std::log10(8.0)},
		{"front right, angle", {R(4), R(4), 0}, SND_C_MODE_ANGLE, 0, 0, 45, -20 * std::log10(12.0)},
		{"close", {0, 0x4000, 0}, SND_C_MODE_PAN, 64, 0, 0, 0},
	};
	for (const Case& C : Cases)
	{
		const SndParameters P = Heard(Micro, C.Position);
		SndPrivParameters Out;
		SND_fn_vSndParToPrivSndPar(&P, &Out, C.Mode);
		EXPECT_EQ(Out.Mode, C.Mode) << C.Name;
		EXPECT_EQ(Out.Pan, C.Pan) << C.Name;
		EXPECT_EQ(Out.Dolby, C.Dolby) << C.Name;
		EXPECT_EQ(Out.Angle, C.Angle) << C.Name;
		EXPECT_NEAR(D(Out.Volume), C.Volume, 0.15) << C.Name;
		EXPECT_EQ(Out.Pitch, R(1)) << C.Name;
	}
}

TEST_F(SndMicroTest, NotHeardNot3DAndNoMicrophone)
{
	SndPrivParameters Out;
	// A sound that is not 3D passes its own volume, pan and pitch straight through.
	SndParameters Flat = SND_fn_stNeutralParameters();
	Flat.Volume = R(-3);
	Flat.Pan = 20;
	Flat.Pitch = R(2);
	SND_fn_vSndParToPrivSndPar(&Flat, &Out, SND_C_MODE_PAN);
	EXPECT_EQ(Out.Volume, R(-3));
	EXPECT_EQ(Out.Pan, 20);
	EXPECT_EQ(Out.Pitch, R(2));
	EXPECT_EQ(SND_fn_rGetNormSxd(&Flat), 0); // even without microphones

	SndParameters Spatial = Flat;
	Spatial.Flags = 0;
	Spatial.Position = {R(100), 0, 0};
	// Without microphones a 3D sound has the lowest audibility, whereas a flat one is at 0 dB.
	EXPECT_EQ(SND_fn_rGetNormSxd(&Spatial), SND_C_MIN_VOLUME);
	SND_fn_vSndParToPrivSndPar(&Spatial, &Out, SND_C_MODE_PAN);
	SND_fn_vSndParToPrivSndPar(&Spatial, &Out, SND_C_MODE_PAN);
	EXPECT_EQ(Out.Volume, 0);
	EXPECT_EQ(Out.Pan, 64);
	// Two conversions together may warn at most once.
	EXPECT_LE(CountReports(SND_ERR_WARNING, "You should define a microphone to play a 3D Sound"), 1);

	SndMicro* Micro = AddMicro();
	Spatial.MicroCount = 1;
	Spatial.Micro = {Micro->Id, 0}; // listed but not enabled
	SND_fn_vSndParToPrivSndPar(&Spatial, &Out, SND_C_MODE_PAN);
	// With a microphone listed but disabled, the sound keeps its own -3 dB and the pan stays
	// centred.
	EXPECT_EQ(Out.Volume, R(-3));
	EXPECT_EQ(Out.Pan, 64);
}

TEST_F(SndMicroTest, OnlyTheFirstMicrophoneConvertsButTheLoudestIsAudibility)
{
	// Creation order matters: Far is the first microphone, the one used by the conversion.
	SndMicro* Far = AddMicro({0, 0, 0});
	SndMicro* Near = AddMicro({R(90), 0, 0});
	SndParameters P = Heard(Far, {R(100), 0, 0});
	SndPrivParameters Out;
	SND_fn_vSndParToPrivSndPar(&P, &Out, SND_C_MODE_PAN);
	// Distance 100 from Far is ratio 200, about -46 dB.
	EXPECT_NEAR(D(Out.Volume), -20 * std::log10(200.0), 0.15);
	P.Micro = {Near->Id, 1};
	// Heard only by the second: the conversion hears nothing, audibility does.
	SND_fn_vSndParToPrivSndPar(&P, &Out, SND_C_MODE_PAN);
	EXPECT_EQ(Out.Volume, 0);
	// Near is 10 away, ratio 20, about -26 dB.
	EXPECT_NEAR(D(SND_fn_rGetNormSxd(&P)), -20 * std::log10(20.0), 0.15);
	SND_fn_vDestroyMicro(Far);
	// Once the first is destroyed, the next takes its place.
	EXPECT_EQ(SND_fn_pstGetFirstMicro(), Near);
}

TEST_F(SndMicroTest, DopplerAndOwnRollOff)
{
	SndMicro* Micro = AddMicro();
	SndParameters P = Heard(Micro, {0, R(100), 0});
	P.Velocity = {0, R(-30), 0};
	SndPrivParameters Out;
	SND_fn_vSndParToPrivSndPar(&P, &Out, SND_C_MODE_PAN);
	EXPECT_NEAR(D(Out.Pitch), 1.1, 0.002);
	P.Flags |= SND_C_PARAM_NO_DOPPLER | SND_C_PARAM_OWN_ROLLOFF;
	// Its own DistSatur of 200 exceeds the distance of 100, so there is no attenuation.
	P.RollOff = {R(200), SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
	SND_fn_vSndParToPrivSndPar(&P, &Out, SND_C_MODE_PAN);
	EXPECT_EQ(Out.Pitch, R(1));
	EXPECT_EQ(Out.Volume, 0);
}

TEST_F(SndMicroTest, BestConversionForMultiChannelSamples)
{
	SndMicro* Micro = AddMicro();
	SndResource Stereo{};
	Stereo.Type = TYPE_SAMPLE;
	// A sample of two channels cannot be placed by angle, so the requested mode gives way to pan.
	Stereo.Sample.Channels = 2;
	const SndParameters P = Heard(Micro, {R(4), 0, 0});
	SndPrivParameters Out;
	SND_fn_vBestConvertionForSndParToPrivSndPar(&P, &Out, SND_C_MODE_ANGLE, &Stereo);
	EXPECT_EQ(Out.Mode, SND_C_MODE_PAN);
	EXPECT_EQ(Out.Pan, 64); // positioning word 0: centred
	// Now the pan follows the position, fully right.
	Stereo.Sample.Positioning = 1;
	SND_fn_vBestConvertionForSndParToPrivSndPar(&P, &Out, SND_C_MODE_ANGLE, &Stereo);
	EXPECT_EQ(Out.Pan, 128);
	// The copy differs in channel count alone, which shows that one channel keeps the requested
	// angle mode.
	SndResource Mono = Stereo;
	Mono.Sample.Channels = 1;
	SND_fn_vBestConvertionForSndParToPrivSndPar(&P, &Out, SND_C_MODE_ANGLE, &Mono);
	EXPECT_EQ(Out.Mode, SND_C_MODE_ANGLE);
	EXPECT_EQ(Out.Angle, 90);
}

TEST_F(SndMicroTest, SystemTests)
{
	const SndFormat Stereo16 = {1, 16, 2, 44100}, Mono8 = {1, 8, 1, 11025};
	// WinMM has four format bits per rate, from 11025 Hz up: mono 8, stereo 8, mono 16, stereo 16.
	// 44100 Hz starts at bit 8, so 16-bit stereo is 8 + 3 = 11.
	EXPECT_EQ(SND_fn_lWaveFormatCapabilityBit(&Stereo16), 11);
	EXPECT_EQ(SND_fn_lWaveFormatCapabilityBit(&Mono8), 0);
	EXPECT_TRUE(SND_fn_bTestSnd_WinMM(&Stereo16));
	EXPECT_FALSE(SND_fn_bIsScriptModeUsed());
}
