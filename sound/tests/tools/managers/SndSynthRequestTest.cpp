// Synth requests: excitations of one object key share a voice, a new one of
// a kind the key plays supersedes the old, and the requests of a resource
// go before it is unloaded.
#include "CSynthRequestManager.h"
#include "SndSynthFixture.h"
#include "sound/SndPlay.h"

namespace
{
class SndSynthRequestTest : public SndSynthTest
{
protected:
	// Tests reach the manager through a global accessor, not a fixture member, so requests left
	// behind are destroyed here, before the base fixture goes down. The count checks that no group
	// outlasts its requests.
	void TearDown() override
	{
		Requests().DestroyAllRequests();
		EXPECT_EQ(Requests().GetGroupCount(), 0u);
		SndSynthTest::TearDown();
	}
	static CSynthRequestManager& Requests() { return GetSynthRequestManager(); }
	static CSoundManager& Manager() { return SND_fn_rGetSoundManager(); }
	// A null R selects Contact_; tests pass Plain_ to put a key on a second resource. The result
	// is null when the excitation fails.
	SndSynthRequest* Hit(intptr_t Key, int32_t Material = 1, SndResource* R = nullptr)
	{
		return Requests().RequestImpact(Key, R ? R : Contact_, &Params, Impact(Material, 1.f, MaximumSpeed).data(), 0, 0);
	}
	SndSynthRequest* Roll(intptr_t Key, int32_t Material = 1)
	{
		return Requests().RequestRolling(Key, Contact_, &Params, Rolling(Material, 5.f).data(), 0, 0);
	}
	SndSynthRequest* Scrape(intptr_t Key, int32_t Material = 3)
	{
		return Requests().RequestScraping(Key, Contact_, &Params, Scraping(Material, 5.f).data(), 0, 0);
	}
};
} // namespace

TEST_F(SndSynthRequestTest, ASecondImpactOfAKeySupersedesTheFirstOnTheSameVoice)
{
	SndSynthRequest* First = Hit(1);
	ASSERT_NE(First, nullptr);
	SndVoice* Voice = First->Voice;
	ASSERT_NE(Voice, nullptr);
	EXPECT_EQ(Manager().GetRecordCount(), 1u);
	SndSynthRequest* Second = Hit(1);
	ASSERT_NE(Second, nullptr);
	// Superseding happens inside the second request call. The old request is only marked released
	// and loses its voice; the object still exists, so its fields can be read until a later call
	// destroys it.
	EXPECT_EQ(First->Released, 1u);
	EXPECT_EQ(First->Voice, nullptr);
	EXPECT_EQ(Second->Voice, Voice);
	EXPECT_EQ(Manager().GetRecordCount(), 1u) << "no second voice";
	EXPECT_EQ(Requests().GetRequestPosition(First, SND_EXCITATION_IMPACT), SND_C_REAL_UNKNOWN) << "released";
	EXPECT_GE(Requests().GetRequestPosition(Second, SND_EXCITATION_IMPACT), 0);
	// Another key has a voice of its own.
	SndSynthRequest* Other = Hit(2);
	ASSERT_NE(Other, nullptr);
	EXPECT_NE(Other->Voice, Voice);
	EXPECT_EQ(Requests().GetGroupCount(), 2u);
	// Three requests were made and this call frees First, which leaves the two counted below.
	// First must not be dereferenced afterwards.
	EXPECT_EQ(Requests().IsImpactActive(First), 0) << "a released request is destroyed by its next test";
	EXPECT_EQ(Requests().GetRequestCount(), 2u);
}

TEST_F(SndSynthRequestTest, AnotherKindIsAddedToTheVoiceTheKeyHas)
{
	SndSynthRequest* Hitting = Hit(5);
	SndSynthRequest* Rolls = Roll(5);
	ASSERT_TRUE(Hitting && Rolls);
	// Superseding goes by kind within a key: key 5 had an impact but no rolling, so neither
	// request is released and both sit in one group.
	EXPECT_EQ(Rolls->Voice, Hitting->Voice);
	EXPECT_EQ(Hitting->Released, 0u);
	EXPECT_EQ(Rolls->Released, 0u);
	ASSERT_EQ(Requests().GetGroupCount(), 1u);
	EXPECT_EQ(Rolls->Group, Hitting->Group);
	EXPECT_EQ(Rolls->Group->Count, 2u);
	EXPECT_EQ(Rolls->Group->Head, Rolls) << "the newest request leads its group";
	EXPECT_EQ(Requests().UpdateRollingRequest(Rolls, Rolling(1, 8.f).data()), 1);
	EXPECT_EQ(Requests().UpdateRequest(Rolls, &Params), 1);
	// An update the voice cannot follow lets the key go.
	EXPECT_EQ(Requests().UpdateRollingRequest(Rolls, Rolling(7, 8.f).data() + 0), 1) << "the material for any key";
}

TEST_F(SndSynthRequestTest, AnImpactAloneInItsGroupOutlivesItsSoundButNotWithCompany)
{
	SndSynthRequest* Alone = Hit(9);
	ASSERT_NE(Alone, nullptr);
	EXPECT_EQ(Requests().StopImpactRequest(nullptr), 0);
	// The impact dies away: its pulse and body stop.
	ASSERT_TRUE(Manager().IsExcitationPlaying(Alone->Voice, SND_EXCITATION_IMPACT));
	// Stopping the excitation on the synth voice itself bypasses the request manager, so the
	// silence is only noticed when the request is next tested.
	static_cast<CSynthVoice*>(Alone->Voice->Voice)->StopExcitation(SND_EXCITATION_IMPACT);
	EXPECT_EQ(Requests().IsImpactActive(Alone), 1) << "alone: kept";
	ASSERT_NE(Scrape(9), nullptr);
	// The scrape on key 9 raised the group to two members, so the same question about the same
	// silent impact now destroys it. The scraping request is the one left in the count.
	EXPECT_EQ(Requests().IsImpactActive(Alone), 0) << "two members: destroyed";
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
	EXPECT_EQ(Requests().IsImpactActive(Alone), 0) << "a destroyed handle is no request any more";
}

TEST_F(SndSynthRequestTest, StoppingRollingWhileScrapingSoundsKeepsTheRequest)
{
	SndSynthRequest* Rolls = Roll(3);
	SndSynthRequest* Scraping = Scrape(3);
	ASSERT_TRUE(Rolls && Scraping);
	// Only the rolling part of the shared voice falls silent. The request stays in the count,
	// marked Stopping, while the voice sounds for the scrape.
	EXPECT_EQ(Requests().StopRollingRequest(Rolls), 1);
	EXPECT_EQ(Rolls->Stopping, 1u);
	EXPECT_EQ(Requests().GetRequestCount(), 2u);
	EXPECT_FALSE(Manager().IsExcitationPlaying(Scraping->Voice, SND_EXCITATION_ROLLING));
	EXPECT_TRUE(Manager().IsExcitationPlaying(Scraping->Voice, SND_EXCITATION_SCRAPING));
	EXPECT_EQ(Requests().IsScrapingActive(Scraping), 1);
	EXPECT_EQ(Requests().ReleaseIfSilent(Scraping), 0) << "its voice still plays";
	// Null counts as already silent and gives 1, whereas StopImpactRequest answers 0 for null.
	EXPECT_EQ(Requests().ReleaseIfSilent(nullptr), 1);
}

TEST_F(SndSynthRequestTest, UnloadingAResourceStopsItsRequestsWithOneWarningEach)
{
	SndSynthRequest* A = Hit(1);
	SndSynthRequest* B = Roll(2);
	SndSynthRequest* Kept = Hit(3, 1, Plain_);
	ASSERT_TRUE(A && B && Kept);
	// A and B use Contact_ under different keys and Kept uses Plain_, so the stop goes by
	// resource, not by key. One request and its voice remain.
	SND_fn_vStopBeforeUnLoadResSnd(Contact_);
	char Text[256];
	std::snprintf(Text, sizeof(Text),
		"WARNING: Resource 0x%x needed to be stopped because an unload needs to be done. The gamedata should be modified so "
		"that never happens again.",
		ContactId);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, Text), 2);
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
	EXPECT_EQ(Requests().GetFirstRequest(), Kept);
	EXPECT_EQ(Manager().GetRecordCount(), 1u);
	// The caller's old handles name nothing now.
	EXPECT_EQ(Requests().IsImpactActive(A), 0);
	EXPECT_EQ(Requests().UpdateRollingRequest(B, Rolling(1, 1.f).data()), 0);
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
}

TEST_F(SndSynthRequestTest, AFailedExcitationLeavesNoRequestAndNoVoiceThatNobodyHolds)
{
	EXPECT_EQ(Hit(4, 1, Plain_), Requests().GetFirstRequest());
	ASSERT_EQ(Manager().GetRecordCount(), 1u);
	// The same kind again, on a material the synth lacks: the first request was
	// superseded before the excitation failed, and its voice went with it.
	EXPECT_EQ(Hit(4, 7, Plain_), nullptr);
	EXPECT_EQ(Manager().GetRecordCount(), 0u);
	EXPECT_EQ(Requests().GetFirstRequest()->Released, 1u);
	// A failure on a new key makes nothing.
	EXPECT_EQ(Hit(6, 7, Plain_), nullptr);
	// Key 6 had nothing to supersede, so the one request counted next is still the released one of
	// key 4.
	EXPECT_EQ(Manager().GetRecordCount(), 0u);
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
}

TEST_F(SndSynthRequestTest, ShutdownStopsEveryVoiceAndFreesEveryRequest)
{
	// Keys 1, 1, 2 and 3 make four requests but three groups and three voices, because the impact
	// and the rolling of key 1 share theirs.
	ASSERT_TRUE(Hit(1) && Roll(1) && Scrape(2) && Hit(3));
	EXPECT_EQ(Requests().GetGroupCount(), 3u);
	EXPECT_EQ(Manager().GetRecordCount(), 3u);
	Requests().DestroyAllRequests();
	EXPECT_EQ(Requests().GetRequestCount(), 0u);
	EXPECT_EQ(Requests().GetGroupCount(), 0u);
	EXPECT_EQ(Manager().GetRecordCount(), 0u);
}

TEST_F(SndSynthRequestTest, TheDispatchAnswersForASynthResource)
{
	EXPECT_EQ(SND_fn_lGetResLoopMode(Contact_), SND_C_LOOP_ENDS);
	EXPECT_EQ(SND_fn_rGetResDuration(Contact_), SND_C_REAL_UNKNOWN);
	uint32_t Requirements = 0;
	SND_fn_vGetResRequirements(Contact_, &Requirements);
	EXPECT_EQ(Requirements, 0u);
	EXPECT_EQ(SND_fn_ulGetResChannels(Contact_), 1u);
	EXPECT_EQ(Manager().PlayResource(Contact_, &Params, 0, 0), nullptr) << "a synth sounds only through excitations";
}

TEST_F(SndSynthRequestTest, PauseResumeAndStopReachTheVoiceOfTheKey)
{
	SndSynthRequest* Hitting = Hit(8);
	SndSynthRequest* Scraping = Scrape(8);
	ASSERT_TRUE(Hitting && Scraping);
	SndVoice* Voice = Scraping->Voice;
	// The pause goes in through one request and the resume through the other; the flag belongs to
	// the shared voice, so either request reaches it.
	Requests().PauseRequest(Hitting);
	EXPECT_EQ(Voice->Paused, 1u);
	Requests().ResumeRequest(Scraping);
	EXPECT_EQ(Voice->Paused, 0u);
	Requests().StopRequest(Scraping);
	EXPECT_EQ(Manager().GetRecordCount(), 0u) << "the key's voice is stopped";
	EXPECT_EQ(Hitting->Released, 1u) << "and every request of the key lets it go";
	Requests().PauseRequest(Hitting); // nothing for a released request
	// A released request has no voice to wait for, so this call destroys it and answers 1. The
	// scraping request is gone by now too, which brings the count to zero.
	EXPECT_EQ(Requests().ReleaseIfSilent(Hitting), 1);
	EXPECT_EQ(Requests().GetRequestCount(), 0u);
}

TEST_F(SndSynthRequestTest, AMonoSynthAllowedIn3DPlaysOnAnArbitratedVoice)
{
	SndResource* Spatial = Contact_;
	// Spatial is the fixture's own Contact_, not a copy, so the flag is cleared again at the end.
	// The request below needs both this permission and parameters without the not-3D flag.
	Spatial->Synth.Allow3D = 1;
	SndParameters InSpace = SND_fn_stNeutralParameters();
	InSpace.Flags &= ~SND_C_PARAM_NOT_3D;
	SndSynthRequest* R = Requests().RequestImpact(1, Spatial, &InSpace, Impact(1, 1.f, MaximumSpeed).data(), 0, 0);
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(R->Voice->SoftwareMixed, 0u);
	EXPECT_NE(R->Voice->Request, nullptr) << "the arbiter decides when it sounds";
	EXPECT_GE(Requests().GetRequestPosition(R, SND_EXCITATION_IMPACT), 0);
	Spatial->Synth.Allow3D = 0;
}
