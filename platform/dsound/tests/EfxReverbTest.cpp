// The listener reverb on OpenAL Soft's EFX: the EAX set's levels, times and
// flags as the EAX-reverb effect's parameters, and what the library holds
// after a set through the carrier buffer's property set.
#include "platform/dsound/DSoundEfx.h"
#include "platform/dsound/DSoundOpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
using namespace dsnd;

// A hall-like set and the effect's values worked out by hand: gains are
// 10^(mB / 2000), the density is size^3 / 16 at most 1.
const EaxListenerProperties Hall = {0, 7.5f, 1.0f, -1000, -100, -2000, 1.49f, 0.83f, 1.0f, -2602, 0.007f, {0.5f, 0.0f, 0.25f},
	200, 0.011f, {0.0f, 0.0f, -1.0f}, 0.25f, 0.0f, 0.25f, 0.0f, -5.0f, 5000.0f, 250.0f, 0.0f, 0x3F};
// A reverb turned all the way down: levels of -10000 become gains of 10^-5, not zero.
const EaxListenerProperties Disabled = {0, 100.0f, 0.0f, -10000, -10000, -10000, 0.1f, 0.1f, 0.1f, -10000, 0.0f, {0, 0, 0},
	-10000, 0.0f, {0, 0, 0}, 0.075f, 0.0f, 0.04f, 0.0f, -30.0f, 4000.0f, 250.0f, 0.0f, 0x3F};

// Shared by the direct conversion and the read-back from the device, so both must give the same
// numbers. Examples: the room of -1000 gives 10^-0.5 = 0.316228, the reflections of -2602 give
// 10^-1.301 = 0.0500035, and the size of 7.5 gives 421.875 / 16 = 26.4, held at 1.
void ExpectHall(const EfxReverb& R)
{
	EXPECT_FLOAT_EQ(R.Density, 1.0f);
	EXPECT_FLOAT_EQ(R.Diffusion, 1.0f);
	EXPECT_NEAR(R.Gain, 0.316228f, 1e-5);
	EXPECT_NEAR(R.GainHF, 0.891251f, 1e-5);
	EXPECT_NEAR(R.GainLF, 0.1f, 1e-6);
	EXPECT_FLOAT_EQ(R.DecayTime, 1.49f);
	EXPECT_FLOAT_EQ(R.DecayHFRatio, 0.83f);
	EXPECT_FLOAT_EQ(R.DecayLFRatio, 1.0f);
	EXPECT_NEAR(R.ReflectionsGain, 0.0500035f, 1e-6);
	EXPECT_FLOAT_EQ(R.ReflectionsDelay, 0.007f);
	EXPECT_FLOAT_EQ(R.ReflectionsPan[0], 0.5f);
	// The z axis changes sign on the way, as OpenAL's coordinates are right-handed: 0.25 becomes
	// -0.25, and the late reverb's -1 becomes 1.
	EXPECT_FLOAT_EQ(R.ReflectionsPan[2], -0.25f);
	EXPECT_NEAR(R.LateReverbGain, 1.258925f, 1e-5);
	EXPECT_FLOAT_EQ(R.LateReverbDelay, 0.011f);
	EXPECT_FLOAT_EQ(R.LateReverbPan[2], 1.0f);
	EXPECT_FLOAT_EQ(R.EchoTime, 0.25f);
	EXPECT_FLOAT_EQ(R.ModulationTime, 0.25f);
	// -5 mB give 10^-0.0025 = 0.994260.
	EXPECT_NEAR(R.AirAbsorptionGainHF, 0.994260f, 1e-5);
	EXPECT_FLOAT_EQ(R.HFReference, 5000.0f);
	EXPECT_FLOAT_EQ(R.LFReference, 250.0f);
	EXPECT_FLOAT_EQ(R.RoomRolloffFactor, 0.0f);
	// Follows bit 0x20 of the flags: set in Hall's 0x3F, clear in the 0x1F of the out-of-range
	// test.
	EXPECT_EQ(R.DecayHFLimit, 1);
}

TEST(EfxReverb, TheListenerSetBecomesTheEffectsParameters)
{
	ExpectHall(EfxReverbFromEax(Hall));

	const EfxReverb Off = EfxReverbFromEax(Disabled);
	// The tolerance is far below 1e-5, so a gain of exactly zero would fail.
	EXPECT_NEAR(Off.Gain, 1e-5f, 1e-9);
	EXPECT_NEAR(Off.LateReverbGain, 1e-5f, 1e-9);
	EXPECT_FLOAT_EQ(Off.DecayTime, 0.1f);
	EXPECT_NEAR(Off.AirAbsorptionGainHF, 0.966051f, 1e-5);
	EXPECT_FLOAT_EQ(Off.HFReference, 4000.0f);
}

TEST(EfxReverb, ValuesOutsideTheEffectsRangesComeToTheNearestItTakes)
{
	// Starts from a valid set, so each result below comes from the one field changed for it.
	EaxListenerProperties Wild = Hall;
	Wild.flEnvironmentSize = 1.0f; // the smallest room: 1 / 16
	Wild.lReflections = 2000; // 10, past the effect's 3.16
	Wild.lReverb = 4000; // 100, past 10
	Wild.lRoom = 500; // louder than unity
	// NaN compares false with everything, so a plain min and max clamp can let it through; the
	// result must be the shortest decay, 0.1.
	Wild.flDecayTime = std::numeric_limits<float>::quiet_NaN();
	Wild.flAirAbsorptionHF = -100.0f; // 0.891, below 0.892
	// Each component is limited by itself, to 1 and -1; the vector is not scaled as a whole.
	Wild.vReflectionsPan = {3.0f, -2.0f, 0.0f};
	Wild.flHFReference = 0.0f;
	Wild.ulFlags = 0x1F;
	const EfxReverb R = EfxReverbFromEax(Wild);
	EXPECT_FLOAT_EQ(R.Density, 0.0625f);
	EXPECT_FLOAT_EQ(R.ReflectionsGain, 3.16f);
	EXPECT_FLOAT_EQ(R.LateReverbGain, 10.0f);
	EXPECT_FLOAT_EQ(R.Gain, 1.0f);
	EXPECT_FLOAT_EQ(R.DecayTime, 0.1f);
	EXPECT_FLOAT_EQ(R.AirAbsorptionGainHF, 0.892f);
	EXPECT_FLOAT_EQ(R.ReflectionsPan[0], 1.0f);
	EXPECT_FLOAT_EQ(R.ReflectionsPan[1], -1.0f);
	EXPECT_FLOAT_EQ(R.HFReference, 1000.0f);
	EXPECT_EQ(R.DecayHFLimit, 0);
}

TEST(EfxReverb, TheCarrierBuffersPropertySetDrivesTheDevicesReverb)
{
	OpenAlBackend Backend;
	if (!Backend.UseLoopback(22050, 2))
		GTEST_SKIP() << "the library renders no loopback device";
	DirectSound* Device = nullptr;
	if (Failed(Backend.Create(true, &Device)))
		GTEST_SKIP() << "the device offers no EFX";
	EfxReverb Before = {};
	// Until a listener set has been accepted there is no reverb to report.
	EXPECT_FALSE(Backend.GetListenerReverb(Before));

	const WaveFormat Mono = {1, 1, 11025, 22050, 2, 16, 0};
	BufferDesc Desc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRL3D, 1024, 0, &Mono, {}};
	// The carrier is neither filled nor played; it only gives access to the property set, whose
	// listener half acts on the device.
	SoundBuffer* Carrier = nullptr;
	ASSERT_EQ(Device->CreateSoundBuffer(Desc, &Carrier, nullptr), DS_OK);
	PropertySet* Listener = nullptr;
	ASSERT_EQ(Carrier->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&Listener)), DS_OK);
	// Both property sets are asked with the same id and must report reading as well as writing.
	for (const Guid* Set : {&DSPROPSETID_EAX30_ListenerProperties, &DSPROPSETID_EAX30_BufferProperties})
	{
		DWORD Support = 0;
		EXPECT_EQ(Listener->QuerySupport(*Set, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, &Support), DS_OK);
		EXPECT_EQ(Support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
	}

	EXPECT_EQ(Listener->Set(DSPROPSETID_EAX30_ListenerProperties,
				  DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, nullptr, 0, &Hall, sizeof Hall),
		DS_OK);
	EfxReverb Held = {};
	ASSERT_TRUE(Backend.GetListenerReverb(Held));
	ExpectHall(Held);
	// A set of the wrong size changes nothing.
	EXPECT_EQ(Listener->Set(DSPROPSETID_EAX30_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, nullptr, 0,
				  &Disabled, 100),
		DSERR_INVALIDPARAM);
	// Read again from the backend, so a refused set that had still reached the effect would show.
	ASSERT_TRUE(Backend.GetListenerReverb(Held));
	ExpectHall(Held);
	// The same record as the refused call, now with its true size, so the size alone made the
	// difference. It also replaces Hall without the immediate flag.
	EXPECT_EQ(Listener->Set(DSPROPSETID_EAX30_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, nullptr, 0,
				  &Disabled, sizeof Disabled),
		DS_OK);
	ASSERT_TRUE(Backend.GetListenerReverb(Held));
	EXPECT_NEAR(Held.Gain, 1e-5f, 1e-9);
	// The loopback device still renders with the reverb in its slot.
	int16_t Frames[2 * 256];
	// 256 stereo frames fill the 512 samples.
	EXPECT_TRUE(Backend.Render(Frames, 256));

	Listener->Release();
	Carrier->Release();
	Device->Release();
}
} // namespace
