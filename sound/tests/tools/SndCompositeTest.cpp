/*
 * Plays composite sounds out of a small bank built in memory and checks which element each play
 * picks, what follows when an element ends or a game value changes, and how bad data is refused.
 * The fixture writes the bank, loads it and starts each test with neutral parameters. Helpers turn
 * the voice now playing into a tone index from 0 to 3, or -1 for none, so that most results are
 * short lists of integers. Tests that load a bank of their own reuse the same resource ids and
 * therefore unload the fixture's bank first.
 */
#include "SndEngineFixture.h"
#include "SndRandom.h"
#include "sound/SndComposite.h"

#include <cstring>
#include <set>
#include <vector>

namespace
{
constexpr uint32_t SND_C_TONE = 0x00010000; // tones 0x10000 to 0x10003
constexpr uint32_t SND_C_SEQUENCE = 0x00020001, SND_C_SWITCH = 0x00020002, SND_C_RANDOM = 0x00020003;
constexpr uint32_t SND_C_SHUFFLE = 0x00020004, SND_C_SILENT = 0x00020005, SND_C_MULTILAYER = 0x00020006;
constexpr uint32_t SND_C_SELF = 0x00020007;
// Three of these make 0xFFFF, so the last element of the random resource gets one more and the
// weights add up to exactly 0x10000.
constexpr SndReal SND_C_THIRD = 0x5555;

// Builds the bank the fixture loads. Expected values in the tests follow from the numbers here, so
// a change to an element, weight or curve point means changing them too.
SndWriterBank CompositeBank()
{
	SndWriterBank B;
	for (uint32_t i = 0; i < 4; ++i)
		SND_fn_vBankAddSample(B, SND_C_TONE + i, SndTestTone(220.0 * (i + 1), 441));
	const uint32_t T0 = SND_C_TONE, T1 = SND_C_TONE + 1, T2 = SND_C_TONE + 2, T3 = SND_C_TONE + 3;
	// The loop section is T1 alone with a count of 2, between an intro T0 and an ending T2.
	SND_fn_vBankAddSequence(B, SND_C_SEQUENCE, {{T0, T1, T2}, 1, 1, 1, 2});
	// Looks at game value 0 and plays T0 on 5 and T1 on 7. The -1 means there is no default
	// element, and the 1 has the value looked at again on each update.
	SND_fn_vBankAddSwitch(B, SND_C_SWITCH, 0, -1, 1, {{T0, 5}, {T1, 7}});
	SND_fn_vBankAddRandom(B, SND_C_RANDOM, 0, 0, 0, {{T0, SND_C_THIRD, 1}, {T1, SND_C_THIRD, 1}, {T2, SND_C_THIRD + 1, 1}});
	SND_fn_vBankAddRandom(B, SND_C_SHUFFLE, 0, 0, 1, {{T0, 1}, {T1, 1}, {T2, 1}, {T3, 1}});
	// Silence is certain here, but may not come twice running; T0 is what remains for the other
	// plays.
	SND_fn_vBankAddRandom(B, SND_C_SILENT, SND_C_REAL_ONE, 0, 0, {{T0, SND_C_REAL_ONE, 1}});
	// The volume follows game value 3 along a line from -10 at 0 up to 0 at 100.
	SndWriterLayer Loud{T0, -1, 0, {{0, 3, {{0, SndRealFromInt(-10)}, {100, 0}}}}};
	// Has no curve and depends on bit 2 of the game mask instead.
	SndWriterLayer Switched{T1, 2, 0, {}};
	SND_fn_vBankAddMultilayer(B, SND_C_MULTILAYER, {Loud, Switched});
	// A sequence naming itself: playing must end, not recurse without bound.
	SND_fn_vBankAddSequence(B, SND_C_SELF, {{SND_C_SELF}});
	return B;
}
} // namespace

class SndCompositeTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		// Stops here if the engine did not start, as everything after it needs a running one.
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadBankProject());
		WriteBank("Composites", CompositeBank());
		ASSERT_TRUE(SND_fn_bLoadBank("Composites"));
		Params = SND_fn_stNeutralParameters();
	}
	// Looks the id up anew on each call, so it finds the resource of whichever bank is loaded at
	// that moment.
	SndVoiceHandle Play(uint32_t EditorId, const SndGameParameters* Game = nullptr)
	{
		SndResource* R = SND_fn_pstGetResFromEdIdSnd(EditorId);
		EXPECT_NE(R, nullptr);
		return SND_fn_vPlaySnd(R, 0, &Params, 0, 0, Game);
	}
	// The tone index the composite plays now, -1 for none.
	static int32_t Playing(SndVoiceHandle V)
	{
		SndVoiceHandle Child = SND_fn_hGetCompositeChild(V);
		// A silent pick may leave no child or a child without a resource, and both count as -1.
		// The subtraction gives a sensible index only for children that are tones.
		return Child && Child->Resource ? static_cast<int32_t>(Child->Resource->EditorId - SND_C_TONE) : -1;
	}
	// Ends the element playing now, as its sound would, and lets the composite go on.
	static bool EndElement(SndVoiceHandle V)
	{
		// The child is stopped first, and the update then notices it and starts the next element.
		// False means that the composite has ended as well.
		SND_fn_vStopVoice(SND_fn_hGetCompositeChild(V));
		return SND_fn_hUpdateVoice(V) != nullptr;
	}
	// The elements a fresh play of a random resource picks, play after play.
	std::vector<int32_t> Picks(uint32_t EditorId, int Count)
	{
		std::vector<int32_t> Out;
		for (int i = 0; i < Count; ++i)
		{
			// Each play is stopped before the next begins, yet shuffle rounds and the ban on
			// repeated silence run on from play to play. That memory therefore has to outlive the
			// voice.
			SndVoiceHandle V = Play(EditorId);
			Out.push_back(Playing(V));
			SND_fn_vStopVoice(V);
		}
		return Out;
	}
	SndParameters Params;
};

TEST_F(SndCompositeTest, SequenceRepeatsItsLoopSectionCountPlusOneTimes)
{
	SndVoiceHandle V = Play(SND_C_SEQUENCE);
	ASSERT_NE(V, SND_C_NO_VOICE);
	std::vector<int32_t> Order = {Playing(V)};
	// Traced: T0 ends and T1 starts; T1 plays once and is repeated twice; T2 follows; when T2 ends
	// the update returns null and the loop stops.
	while (EndElement(V))
		Order.push_back(Playing(V));
	EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 1, 1, 2}));
}

TEST_F(SndCompositeTest, SwitchPlaysTheElementOfTheGameValue)
{
	struct Case
	{
		int32_t Value;
		int32_t Tone;
	};
	for (const Case& C : {Case{5, 0}, Case{7, 1}})
	{
		// Set before Play, because the first element is chosen when the play starts.
		Params.SwitchValues[0] = C.Value;
		SndVoiceHandle V = Play(SND_C_SWITCH);
		EXPECT_EQ(Playing(V), C.Tone);
		// Re-evaluated on each update: the other value switches the element.
		SndParameters Other = Params;
		Other.SwitchValues[0] = C.Value == 5 ? 7 : 5;
		// Passing new parameters counts as an update, and the result is null once the voice has
		// ended.
		EXPECT_NE(SND_fn_hSetVoiceParams(V, &Other, 0), nullptr);
		EXPECT_EQ(Playing(V), 1 - C.Tone);
		SND_fn_vStopVoice(V);
	}
	// No match and no default: a silent voice that ends at its first update.
	Params.SwitchValues[0] = 6;
	// 6 matches neither 5 nor 7. The play still yields a voice, so a caller cannot take a valid
	// handle as proof that something sounds.
	SndVoiceHandle V = Play(SND_C_SWITCH);
	ASSERT_NE(V, SND_C_NO_VOICE);
	EXPECT_EQ(Playing(V), -1);
	EXPECT_EQ(SND_fn_hSetVoiceParams(V, &Params, 0), nullptr);
}

TEST_F(SndCompositeTest, RandomWithAFixedSeedPicksTheSameElementsTwice)
{
	SndRandomSeed(1234);
	const std::vector<int32_t> First = Picks(SND_C_RANDOM, 24);
	SndRandomSeed(1234);
	const std::vector<int32_t> Second = Picks(SND_C_RANDOM, 24);
	EXPECT_EQ(First, Second);
	// Not one element over and over: every element comes up.
	EXPECT_EQ(std::set<int32_t>(First.begin(), First.end()), (std::set<int32_t>{0, 1, 2}));
	// Guards against a generator that ignores its seed, which would pass the comparison above.
	SndRandomSeed(99);
	EXPECT_NE(Picks(SND_C_RANDOM, 24), First);
}

// A time demo must sound the same each time it is played: an engine started
// for a repeatable run makes the same random choices after every start,
// whatever the generator was left at before.
TEST_F(SndCompositeTest, ARepeatableStartPicksTheSameElementsEveryTime)
{
	std::vector<std::vector<int32_t>> Runs;
	for (uint32_t LeftAt : {5u, 31337u})
	{
		SND_fn_vDesInitSound();
		// Leaves the generator in a different state each time round, so equal runs can only come
		// from the start itself resetting it.
		SndRandomSeed(LeftAt);
		SndInitRecord Host{};
		Host.Repeatable = 1;
		ASSERT_TRUE(SND_fn_bInitSound(&Host));
		SND_fn_vPurgeAllDirectories();
		SND_fn_vSetMasterDirectory(Data.c_str());
		// The restart begins without the fixture's project and bank, so both are loaded again; the
		// bank file written in SetUp is still there.
		ASSERT_TRUE(LoadBankProject());
		ASSERT_TRUE(SND_fn_bLoadBank("Composites"));
		Runs.push_back(Picks(SND_C_RANDOM, 24));
	}
	EXPECT_EQ(Runs[0], Runs[1]);
	EXPECT_EQ(std::set<int32_t>(Runs[0].begin(), Runs[0].end()), (std::set<int32_t>{0, 1, 2}));
}

TEST_F(SndCompositeTest, ShufflePlaysEachElementOncePerRoundAndNeverRepeatsAcrossRounds)
{
	for (uint32_t Seed : {1u, 7u, 4242u})
	{
		SCOPED_TRACE(Seed);
		SndRandomSeed(Seed);
		// Sixteen picks are four full rounds of four. Ending on a full round matters, for rounds
		// carry over between plays: with 15 picks the next seed would begin in mid-round and the
		// slices below would be shifted.
		const std::vector<int32_t> P = Picks(SND_C_SHUFFLE, 16);
		for (size_t Round = 0; Round < 4; ++Round)
		{
			const std::set<int32_t> Seen(P.begin() + Round * 4, P.begin() + Round * 4 + 4);
			EXPECT_EQ(Seen, (std::set<int32_t>{0, 1, 2, 3}));
			if (Round)
				EXPECT_NE(P[Round * 4], P[Round * 4 - 1]);
		}
	}
}

TEST_F(SndCompositeTest, CertainSilenceGivesWayWhenSilenceMayNotRepeat)
{
	SndRandomSeed(5);
	const std::vector<int32_t> P = Picks(SND_C_SILENT, 6);
	EXPECT_EQ(P, (std::vector<int32_t>{-1, 0, -1, 0, -1, 0}));
}

TEST_F(SndCompositeTest, MultilayerShapesItsLayersByCurvesAndSwitches)
{
	SndResource* M = SND_fn_pstGetResFromEdIdSnd(SND_C_MULTILAYER);
	ASSERT_NE(M, nullptr);
	struct Case
	{
		int32_t Value;
		SndReal Volume;
		// True for the values outside the curve's points, 0 to 100: the volume stays at the nearer
		// end point, and one report is made.
		bool RangeMessage;
	};
	const Case Cases[] = {
		{0, SndRealFromInt(-10), false},
		{50, SndRealFromInt(-5), false},
		{100, 0, false},
		{-20, SndRealFromInt(-10), true},
		{500, 0, true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Value);
		SndReports().clear();
		SndGameParameters Game = {};
		// Index 3 is the one the first layer's curve reads. A value of 50 lies halfway along it
		// and gives -5.
		Game.Values[3] = C.Value;
		SndParameters Out;
		ASSERT_TRUE(SND_fn_bGetLayerParameters(M, 0, &Params, &Game, &Out));
		EXPECT_EQ(Out.Volume, C.Volume);
		EXPECT_EQ(SndReports().size(), C.RangeMessage ? 1u : 0u);
	}
	// The switched layer plays at -96 dB while its bit is clear.
	SndGameParameters Game = {};
	SndParameters Out;
	ASSERT_TRUE(SND_fn_bGetLayerParameters(M, 1, &Params, &Game, &Out));
	EXPECT_EQ(Out.Volume, SND_C_MIN_VOLUME);
	// Sets bit 2, the one named by the switched layer. Having no curve, the layer then plays at
	// the volume it was given.
	Game.Mask = 1u << 2;
	ASSERT_TRUE(SND_fn_bGetLayerParameters(M, 1, &Params, &Game, &Out));
	EXPECT_EQ(Out.Volume, Params.Volume);
	// Both layers play, the off one too; the voice lives while one does.
	SndVoiceHandle V = Play(SND_C_MULTILAYER, &Game);
	ASSERT_NE(V, SND_C_NO_VOICE);
	EXPECT_NE(SND_fn_hGetMultilayerChild(V, 0), nullptr);
	EXPECT_NE(SND_fn_hGetMultilayerChild(V, 1), nullptr);
	// Stopping one layer leaves the voice alive at the next update; only after the second has
	// stopped does the update return null.
	SND_fn_vStopVoice(SND_fn_hGetMultilayerChild(V, 0));
	EXPECT_NE(SND_fn_hUpdateVoice(V), nullptr);
	SND_fn_vStopVoice(SND_fn_hGetMultilayerChild(V, 1));
	EXPECT_EQ(SND_fn_hUpdateVoice(V), nullptr);
}

TEST_F(SndCompositeTest, CompositeNamingItselfEndsInsteadOfRecursing)
{
	SndResource* Self = SND_fn_pstGetResFromEdIdSnd(SND_C_SELF);
	ASSERT_NE(Self, nullptr);
	EXPECT_EQ(SND_fn_vPlaySnd(Self, 0, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
	// Loop mode and requirements depend on the elements too, so these two calls also meet the
	// resource inside itself and must come to an end.
	EXPECT_EQ(SND_fn_lGetResLoopMode(Self), SND_C_LOOP_NOT_LOADED);
	uint32_t Requirements = 0;
	SND_fn_vGetResRequirements(Self, &Requirements);
	EXPECT_EQ(Requirements & SND_C_UNRENDERABLE, SND_C_UNRENDERABLE);
}

TEST_F(SndCompositeTest, UnloadingTheBankStopsCompositesAndTheirChildren)
{
	Params.SwitchValues[0] = 5;
	SndVoiceHandle Sequence = Play(SND_C_SEQUENCE), Switch = Play(SND_C_SWITCH);
	ASSERT_TRUE(Sequence && Switch);
	// A loop section with a finite count still comes to an end, so the whole sequence is not a
	// looping sound.
	EXPECT_EQ(SND_fn_lGetResLoopMode(SND_fn_pstGetResFromEdIdSnd(SND_C_SEQUENCE)), SND_C_LOOP_ENDS);
	ASSERT_TRUE(SND_fn_bUnloadBank("Composites"));
	// Both handles are used after their resources are gone; the update has to answer null for
	// them.
	EXPECT_EQ(SND_fn_hUpdateVoice(Sequence), nullptr);
	EXPECT_EQ(SND_fn_hUpdateVoice(Switch), nullptr);
}

TEST_F(SndCompositeTest, ElementsOutsideTheExtraDataAreRefused)
{
	// The bank holds a tone, then the composite; a word of the composite's form or of the extra data is bent.
	const size_t Form = SND_C_BANK_HEADER + SND_C_RESOURCE_RECORD, Extra = SND_C_BANK_HEADER + 2 * SND_C_RESOURCE_RECORD;
	struct Case
	{
		const char* What;
		bool Multilayer;
		// A byte offset into the bank file. Form is the composite's own record, which follows the
		// header and the tone's record; Extra is the data behind both records.
		size_t At;
		uint32_t Value;
		bool BankLoads; // the bank loads and only the composite stays unloaded
	};
	// Damage in the record itself refuses the whole bank, while damage in the extra data leaves
	// just the composite unloaded. The values are big enough to wrap in 32 bits: 0xFFFFFFF0 + 16
	// is 0, so a plain sum would seem to lie inside the file.
	const Case Cases[] = {
		{"sequence element count", false, Form + 40, 0x40000000, false},
		{"sequence element offset", false, Form + 12, 0xFFFFFFF0, false},
		{"layer count", true, Form + 24, 0x10000000, false},
		{"curve point offset", true, Extra + 28 + 12, 0xFFFFFF00, true},
		{"curve count", true, Extra + 4, 0x01000000, true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		SndReports().clear();
		SndWriterBank B;
		SND_fn_vBankAddSample(B, SND_C_TONE, SndTestTone(220, 64));
		if (C.Multilayer)
			SND_fn_vBankAddMultilayer(B, SND_C_MULTILAYER, {{SND_C_TONE, -1, 0, {{0, 0, {{0, 0}, {1, 0}}}}}});
		else
			SND_fn_vBankAddSequence(B, SND_C_SEQUENCE, {{SND_C_TONE, SND_C_TONE}});
		std::vector<uint8_t> File = SND_fn_aBuildBankFile(B);
		std::memcpy(&File[C.At], &C.Value, 4);
		WriteFile("Forged.SB0", File);
		// Only the forged bank answers for the ids.
		ASSERT_TRUE(SND_fn_bUnloadBank("Composites"));
		EXPECT_EQ(SND_fn_bLoadBank("Forged"), C.BankLoads);
		EXPECT_FALSE(SndReports().empty());
		// A refused bank leaves no resource behind, so the id finds nothing. Otherwise the
		// resource is found but not loaded, and playing it gives no voice.
		SndResource* R = SND_fn_pstGetResFromEdIdSnd(C.Multilayer ? SND_C_MULTILAYER : SND_C_SEQUENCE);
		if (C.BankLoads)
		{
			ASSERT_NE(R, nullptr);
			EXPECT_EQ(R->Loaded, 0u);
			EXPECT_EQ(SND_fn_vPlaySnd(R, 0, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
		}
		else
			EXPECT_EQ(R, nullptr);
		// This only queues the unload, and processing the queue carries it out. Both come before
		// Composites is loaded again, since the two banks share ids.
		SND_fn_hRequestBankUnload("Forged");
		SND_fn_vProcessBankQueue();
		ASSERT_TRUE(SND_fn_bLoadBank("Composites"));
	}
}

TEST_F(SndCompositeTest, CompositeSendsToReverbOnlyWhenEveryElementDoes)
{
	// Tone 0 sends to the room, tone 1 does not (the sample form's word at 28).
	SndWriterBank B;
	SND_fn_vBankAddSample(B, SND_C_TONE, SndTestTone(220, 64));
	SND_fn_vBankAddSample(B, SND_C_TONE + 1, SndTestTone(330, 64));
	SND_fn_vBankAddSequence(B, SND_C_SEQUENCE, {{SND_C_TONE, SND_C_TONE}});
	// Borrows the id of the self-naming sequence for one that mixes both tones; a single element
	// without reverb is enough to make the answer false.
	SND_fn_vBankAddSequence(B, SND_C_SELF, {{SND_C_TONE, SND_C_TONE + 1}});
	// The second layer names resource 0, meaning no sound, and does not count against the first,
	// so the answer stays true.
	SND_fn_vBankAddMultilayer(B, SND_C_MULTILAYER, {{SND_C_TONE, -1, 0, {}}, {0, -1, 0, {}}});
	std::vector<uint8_t> File = SND_fn_aBuildBankFile(B);
	const uint32_t On = 1;
	// Reaches tone 0 because it was added first and its record directly follows the header. Adding
	// another resource before it would set the word in the wrong record.
	std::memcpy(&File[SND_C_BANK_HEADER + 28], &On, 4);
	WriteFile("Rooms.SB0", File);
	ASSERT_TRUE(SND_fn_bUnloadBank("Composites"));
	ASSERT_TRUE(SND_fn_bLoadBank("Rooms"));
	struct Case
	{
		uint32_t Id;
		bool Reverb;
	};
	for (const Case& C : {Case{SND_C_TONE, true}, Case{SND_C_TONE + 1, false}, Case{SND_C_SEQUENCE, true},
			 Case{SND_C_SELF, false}, Case{SND_C_MULTILAYER, true}})
		EXPECT_EQ(SND_fn_bHasReverb(SND_fn_pstGetResFromEdIdSnd(C.Id)), C.Reverb) << std::hex << C.Id;
}
