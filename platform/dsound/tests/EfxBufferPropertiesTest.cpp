// A buffer's room send, obstruction and occlusion on OpenAL Soft's EFX, heard
// through a loopback device: a steady 441 Hz tone below the filters' 5 kHz
// reference loses what the low-frequency share of each setting takes.
#include "platform/dsound/DSoundOpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace dsnd;

// At this rate 4410 frames are 100 ms, and a sine of 100 samples a period is 441 Hz.
constexpr uint32_t SND_C_RATE = 44100;

// Gives each test its own loopback backend with a looping 3D tone and that buffer's property set.
// Tests change a property through SetProperty and then hear the result through Level, which also
// moves playback on by 200 ms.
class EfxBufferProperties : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!Backend.UseLoopback(SND_C_RATE, 2))
			GTEST_SKIP() << "the library renders no loopback device";
		if (Failed(Backend.Create(true, &Device)))
			GTEST_SKIP() << "the device offers no EFX";
		// A ring of whole periods of the tone, so that its loop is seamless.
		const WaveFormat Mono = {1, 1, SND_C_RATE, SND_C_RATE * 2, 2, 16, 0};
		BufferDesc Desc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 4410 * 2, 0, &Mono, {}};
		ASSERT_EQ(Device->CreateSoundBuffer(Desc, &Tone, nullptr), DS_OK);
		void* Area = nullptr;
		DWORD Bytes = 0;
		// A lock of the whole buffer from offset 0 does not wrap, so no second area is asked for.
		ASSERT_EQ(Tone->Lock(0, 0, &Area, &Bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
		std::vector<int16_t> Samples(Bytes / 2);
		for (size_t i = 0; i < Samples.size(); ++i)
			Samples[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * 3.14159265358979 * (i % 100) / 100.0)));
		std::memcpy(Area, Samples.data(), Bytes);
		ASSERT_EQ(Tone->Unlock(Area, Bytes, nullptr, 0), DS_OK);
		ASSERT_EQ(Tone->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&Properties)), DS_OK);
		ASSERT_EQ(Tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
	}
	// Runs even when SetUp skipped or failed halfway, so each pointer is tested for null. The
	// property set and the buffer go before the device that made them.
	void TearDown() override
	{
		if (Properties)
			Properties->Release();
		if (Tone)
			Tone->Release();
		if (Device)
			Device->Release();
	}
	// The left side's RMS over 100 ms, after 100 ms for the filters to settle.
	double Level()
	{
		std::vector<int16_t> Out(2 * 4410);
		EXPECT_TRUE(Backend.Render(Out.data(), 4410));
		// Overwrites the first block, so only the second 100 ms is measured.
		EXPECT_TRUE(Backend.Render(Out.data(), 4410));
		double Sum = 0;
		// Samples are interleaved left and right; a step of 2 keeps the 4410 left ones, which is
		// the count the mean divides by.
		for (size_t i = 0; i < Out.size(); i += 2)
			Sum += double(Out[i]) * Out[i];
		return std::sqrt(Sum / 4410);
	}
	HRESULT SetProperty(DWORD Id, const void* Data, DWORD Bytes)
	{
		return Properties->Set(DSPROPSETID_EAX30_BufferProperties, Id, nullptr, 0, Data, Bytes);
	}

	OpenAlBackend Backend;
	DirectSound* Device = nullptr;
	SoundBuffer* Tone = nullptr;
	PropertySet* Properties = nullptr;
};

TEST_F(EfxBufferProperties, ObstructionAndOcclusionLowerTheDirectPath)
{
	const LONG Dry = DSBVOLUME_MIN; // no reverb send to hear
	ASSERT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_ROOM, &Dry, sizeof Dry), DS_OK);
	const double Clear = Level();
	// Guards the ratios below: against a silent or very faint reference they would mean nothing.
	ASSERT_GT(Clear, 1000.0);
	// Db is the expected change at the tone's low frequency, where 100 mB make 1 dB. An
	// obstruction counts by its low-frequency ratio: -2000 at 1.0 is -20 dB, at 0.0 nothing. The
	// occlusion of -2000 with a direct ratio of 0.5 comes to -1000, or -10 dB. In the last case
	// -600 and a quarter of -800 add up to -800, or -8 dB.
	const struct
	{
		const char* Name;
		EaxObstruction Obstruction;
		EaxOcclusion Occlusion;
		double Db;
	} Cases[] = {
		{"nothing in the way", {0, 0.0f}, {0, 0.25f, 1.5f, 1.0f}, 0.0},
		{"an obstruction of its whole spectrum", {-2000, 1.0f}, {0, 0.25f, 1.5f, 1.0f}, -20.0},
		{"an obstruction of the highs only", {-2000, 0.0f}, {0, 0.25f, 1.5f, 1.0f}, 0.0},
		{"an occlusion at half its direct share", {0, 0.0f}, {-2000, 1.0f, 1.5f, 0.5f}, -10.0},
		{"both at once", {-600, 1.0f}, {-800, 0.25f, 1.5f, 1.0f}, -8.0},
	};
	for (const auto& C : Cases)
	{
		// Each case sets both records, so nothing carries over from the case before.
		ASSERT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS, &C.Obstruction, sizeof C.Obstruction), DS_OK) << C.Name;
		// The deferred flag is set and no later call commits it, yet the level measured next must
		// already show the occlusion.
		ASSERT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS | DSPROPERTY_EAXBUFFER_DEFERRED, &C.Occlusion,
					  sizeof C.Occlusion),
			DS_OK)
			<< C.Name;
		EXPECT_NEAR(20.0 * std::log10(Level() / Clear), C.Db, 0.6) << C.Name;
	}
}

TEST_F(EfxBufferProperties, ABadSetIsRefusedAndChangesNothing)
{
	const LONG Dry = DSBVOLUME_MIN;
	ASSERT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_ROOM, &Dry, sizeof Dry), DS_OK);
	// A setting of -12 dB that is plainly audible, so that both a reset to nothing and a further
	// cut would show in the final level.
	const EaxObstruction Half = {-1200, 1.0f};
	ASSERT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS, &Half, sizeof Half), DS_OK);
	const double Before = Level();
	// Passed in each refused call of the table; had its -10000 been taken as the obstruction, the
	// tone would all but vanish.
	const EaxObstruction Full = {-10000, 1.0f};
	const struct
	{
		const char* Name;
		DWORD Id;
		DWORD Bytes;
		HRESULT Result;
	} Cases[] = {
		{"a short record", DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS, sizeof(LONG), DSERR_INVALIDPARAM},
		{"a long room", DSPROPERTY_EAXBUFFER_ROOM, sizeof Full, DSERR_INVALIDPARAM},
		{"a property it does not map", 5, sizeof Full, DSERR_UNSUPPORTED},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(SetProperty(C.Id, &Full, C.Bytes), C.Result) << C.Name;
	EXPECT_EQ(SetProperty(DSPROPERTY_EAXBUFFER_ROOM, nullptr, sizeof(LONG)), DSERR_INVALIDPARAM);
	// Measured once after all the refusals, so one change by any of them fails here.
	EXPECT_NEAR(20.0 * std::log10(Level() / Before), 0.0, 0.3);
}
} // namespace

namespace
{
// Where a buffer says it plays decides whether the engine leaves occlusion to
// its buffer properties: in hardware only for a 3D buffer on a device with EFX
// not played as the software mix asks; a device without EFX has no EAX entry,
// plays everything in software and refuses the properties.
TEST(EfxBufferPlacement, A3DBufferPlaysInHardwareOnlyWhereEfxTakesItsProperties)
{
	using namespace dsnd;
	OpenAlBackend Backend;
	if (!Backend.UseLoopback(SND_C_RATE, 2))
		GTEST_SKIP() << "the library renders no loopback device";
	const WaveFormat Mono = {1, 1, SND_C_RATE, SND_C_RATE * 2, 2, 16, 0};
	// Where holds the expected location bit, which must be the same before and during play.
	const struct
	{
		const char* Name;
		bool Efx;
		DWORD Caps;
		DWORD PlayFlags;
		DWORD Where;
	} Cases[] = {
		{"a 3D buffer with EFX", true, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 0, DSBSTATUS_LOCHARDWARE},
		{"a 3D buffer played in software", true, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, DSBPLAY_LOCSOFTWARE, DSBSTATUS_LOCSOFTWARE},
		{"a 2D buffer with EFX", true, DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME, 0, DSBSTATUS_LOCSOFTWARE},
		{"a 3D buffer without EFX", false, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 0, DSBSTATUS_LOCSOFTWARE},
	};
	for (const auto& C : Cases)
	{
		// Must come before Create, whose EAX entry succeeds or fails by this setting.
		Backend.OfferEfx(C.Efx);
		DirectSound* Device = nullptr;
		const HRESULT Eax = Backend.Create(true, &Device);
		// A failure is a reason to skip only when EFX was offered; in the last case it is the
		// expected result.
		if (C.Efx && Failed(Eax))
			GTEST_SKIP() << "the device offers no EFX";
		if (!C.Efx)
		{
			EXPECT_EQ(Eax, DSERR_NODRIVER) << C.Name;
			// The plain entry still gives a device, so the buffer checks below run without EFX
			// too.
			ASSERT_EQ(Backend.Create(false, &Device), DS_OK) << C.Name;
		}
		SoundBuffer* Buffer = nullptr;
		BufferDesc Desc = {DSBUFFERDESC_SIZE, C.Caps, 4410 * 2, 0, &Mono, {}};
		ASSERT_EQ(Device->CreateSoundBuffer(Desc, &Buffer, nullptr), DS_OK) << C.Name;
		// Takes the same location flags as Play, which settles the buffer's place before it
		// sounds.
		ASSERT_EQ(Buffer->AcquireResources(C.PlayFlags), DS_OK) << C.Name;
		DWORD Status = 0;
		ASSERT_EQ(Buffer->GetStatus(&Status), DS_OK) << C.Name;
		EXPECT_EQ(Status & (DSBSTATUS_LOCHARDWARE | DSBSTATUS_LOCSOFTWARE), C.Where) << C.Name << " before it plays";
		ASSERT_EQ(Buffer->Play(0, 0, C.PlayFlags | DSBPLAY_LOOPING), DS_OK) << C.Name;
		ASSERT_EQ(Buffer->GetStatus(&Status), DS_OK) << C.Name;
		EXPECT_EQ(Status & (DSBSTATUS_LOCHARDWARE | DSBSTATUS_LOCSOFTWARE | DSBSTATUS_PLAYING), C.Where | DSBSTATUS_PLAYING)
			<< C.Name;
		PropertySet* Properties = nullptr;
		// The interface is handed out even without EFX; the refusal comes from its QuerySupport
		// and Set.
		ASSERT_EQ(Buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&Properties)), DS_OK) << C.Name;
		DWORD Support = 0;
		const LONG Room = 0;
		const HRESULT Expected = C.Efx ? DS_OK : DSERR_UNSUPPORTED;
		EXPECT_EQ(Properties->QuerySupport(DSPROPSETID_EAX30_BufferProperties, 1, &Support), Expected) << C.Name;
		EXPECT_EQ(Properties->Set(DSPROPSETID_EAX30_BufferProperties, DSPROPERTY_EAXBUFFER_ROOM, nullptr, 0, &Room, sizeof Room),
			Expected)
			<< C.Name;
		// Everything of this case is released before the next one creates its device.
		Properties->Release();
		Buffer->Release();
		Device->Release();
	}
	Backend.OfferEfx(true);
}
} // namespace
