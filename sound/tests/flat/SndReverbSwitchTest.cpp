// The sound manager's optional feature is the renderer's listener reverb: the
// host asks whether the device offers it and switches the user's switch on.
#include "SndEngineFixture.h"

namespace
{
class SndReverbSwitchTest : public SndEngineTest
{
};
} // namespace

TEST_F(SndReverbSwitchTest, TheFeatureIsTheListenerReverbOfADeviceThatOffersIt)
{
	const struct
	{
		const char* Name;
		bool EaxEntry; // the device came through the EAX entry
		DWORD Support;
		bool Available;
	} Cases[] = {
		{"get and set", true, dsnd::KSPROPERTY_SUPPORT_GET | dsnd::KSPROPERTY_SUPPORT_SET, true},
		{"set only", true, dsnd::KSPROPERTY_SUPPORT_SET, false},
		{"a plain device", false, dsnd::KSPROPERTY_SUPPORT_GET | dsnd::KSPROPERTY_SUPPORT_SET, false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SND_fn_vDesInitSound();
		Device.Eax = C.EaxEntry;
		Device.EaxSupport = C.Support;
		ASSERT_TRUE(SND_fn_bInitSound(nullptr));
		SndReports().clear();
		EXPECT_EQ(SND_fn_bIsManagerFeatureAvailable(), C.Available);
		const size_t Sent = Device.ReverbSets.size();
		SND_fn_vEnableManagerFeature(1);
		// Switching on sends the current set; a device without the feature says why and sends nothing.
		EXPECT_EQ(Device.ReverbSets.size(), Sent + (C.Available ? 1 : 0));
		EXPECT_EQ(CountReports(SND_ERR_FATAL, "Cannot enable EAX, EAX is not supported on this sound card"), C.Available ? 0 : 1);
		SND_fn_vEnableManagerFeature(1);
		EXPECT_EQ(Device.ReverbSets.size(), Sent + (C.Available ? 1 : 0)) << "already on";
		SND_fn_vEnableManagerFeature(0);
		EXPECT_EQ(Device.ReverbSets.size(), Sent + (C.Available ? 2 : 0)) << "off sends the disabled set";
	}
}
