/*
 * Runs the DirectSound buffer wrapper, its cache and the buffer preparation jobs against a
 * recording device that logs calls, keeps the buffers' bytes and can be told to fail a named call.
 * Time comes from a manual counter, so occlusion glides move only when a test advances the clock
 * and computes again. Jobs are stepped while their status is 2 and end with 3 for success or 1 for
 * failure. Checks on released buffers then show whether references were given back. The reverb
 * parameter tests call plain functions and need no device.
 */
#include "CAttackLoopBuffers.h"
#include "CDSBufferEx.h"
#include "CHWBuffers.h"
#include "SndEaxReverb.h"
#include "SndHWForms.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundRecording.h"
#include "sound/SndProjectTables.h"
#include "sound/SndTimer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace dsnd;

// The counter callbacks capture nothing, so the time they report has to live outside the fixture.
int64_t GHWNow = 0;
constexpr int64_t SND_C_HW_TICKS = 1000000;

// A recording device, a manual clock and two occlusion materials.
class SndHWBufferTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GHWNow = 5 * SND_C_HW_TICKS;
		const SndCounter Manual = {[](int64_t* V) { *V = GHWNow; return true; },
			[](int64_t* V) { *V = SND_C_HW_TICKS; return true; }};
		SavedCounter = SND_fn_stSetCounter(&Manual);
		const SndOcclusionMaterialRow Rows[] = {{1, -2000, 0.5f, 2.0f, 1.0f, 3.0f}, {2, -8000, 0.8f, 6.0f, 4.0f, 9.0f}};
		ASSERT_TRUE(SND_fn_bSetOcclusionMaterialTable(reinterpret_cast<const uint8_t*>(Rows), 2));
		SND_fn_vSetObstructionFactor(0.25f);
	}
	void TearDown() override
	{
		// Object is null in tests that do not call Open. The material table, the obstruction
		// factor and the counter are not part of the fixture, so they are put back for the next
		// test.
		if (Object)
			Object->Release();
		SND_fn_bSetOcclusionMaterialTable(nullptr, 0);
		SND_fn_vSetObstructionFactor(0.0f);
		SND_fn_stSetCounter(&SavedCounter);
		SndTest::TearDown();
	}
	// Eax decides both what the simulated device supports and what the creation asks for. The
	// reference stays in Object for TearDown to release, so a test opens the device once.
	DirectSound* Open(bool Eax)
	{
		Device.Eax = Eax;
		EXPECT_EQ(Device.Create(Eax, &Object), DS_OK);
		return Object;
	}
	// A mono 16-bit 22050 Hz buffer of Bytes, 3D or not.
	SoundBuffer* MakeBuffer(bool Is3D, uint32_t Bytes = 4410)
	{
		static const WaveFormat Format = {1, 1, 22050, 44100, 2, 16, 0};
		const BufferDesc D = {DSBUFFERDESC_SIZE, Is3D ? 0x480B0u : 0x480E0u, Bytes, 0, &Format, {}};
		SoundBuffer* B = nullptr;
		EXPECT_EQ(Object->CreateSoundBuffer(D, &B, nullptr), DS_OK);
		return B;
	}
	// A wrapper attached to a new buffer, the creation reference given back.
	void Attach(CDSBufferEx& Ex, bool Is3D, bool Eax)
	{
		SoundBuffer* B = MakeBuffer(Is3D);
		ASSERT_TRUE(Ex.Attach(B, Is3D, Eax));
		// From here on the wrapper's own reference keeps the buffer alive.
		B->Release();
	}
	static SndOcclusionBlock Block(std::initializer_list<std::pair<float, std::vector<SndOcclusionMaterial>>> Paths,
		float Obstruction = 0.0f)
	{
		// Zeroed first, since PathCount and MaterialCount serve as the next free index while
		// filling. The lists have to fit the block's arrays; no size is checked here.
		SndOcclusionBlock B = {};
		for (const auto& [Weight, Materials] : Paths)
		{
			SndOcclusionPath& P = B.Paths[B.PathCount++];
			P.Weight = Weight;
			for (const SndOcclusionMaterial& M : Materials)
				P.Materials[P.MaterialCount++] = M;
		}
		B.DirectObstruction = Obstruction;
		return B;
	}
	static void Advance(double Seconds) { GHWNow += static_cast<int64_t>(Seconds * SND_C_HW_TICKS); }

	RecordingBackend Device;
	DirectSound* Object = nullptr;
	SndCounter SavedCounter = {};
};

TEST_F(SndHWBufferTest, ResultCheckNamesTheResultAndTheCall)
{
	// The last row gets the catch-all text, which prints the code as a signed number: 0x88780001
	// is -2005401599.
	const struct
	{
		uint32_t Result;
		const char* Text;
	} Cases[] = {
		{0x80004001u, "Direct Sound : Unsupported function called"},
		{0x80004002u, "Direct Sound : The requested COM interface is not available. "},
		{0x8007000Eu, "Direct Sound : Out of memory"},
		{0x88780032u, "Direct Sound : Invalid call for object's current state"},
		{0x88780096u, "Direct Sound : Buffer lost and must be restored"},
		{0x887800AAu, "Direct Sound : The IDirectSound::Initialize method has not been called or has not been called "
					  "successfully before other methods were called."},
		{0x88780001u, "Direct Sound : Undetermined error (-2005401599)"},
	};
	for (const auto& C : Cases)
	{
		SndReports().clear();
		EXPECT_FALSE(SND_fn_bCheckDSResult(static_cast<HRESULT>(C.Result), "Buffer->Play()"));
		ASSERT_EQ(SndReports().size(), 1u);
		EXPECT_EQ(SndReports()[0].Kind, SND_ERR_WARNING);
		EXPECT_EQ(SndReports()[0].Detail, std::string(C.Text) + "\non calling\nBuffer->Play()");
	}
	SndReports().clear();
	EXPECT_TRUE(SND_fn_bCheckDSResult(DS_OK, "a"));
	// This code is a success with a remark, so it is accepted without a report.
	EXPECT_TRUE(SND_fn_bCheckDSResult(DS_NO_VIRTUALIZATION, "a"));
	EXPECT_TRUE(SndReports().empty());
}

TEST_F(SndHWBufferTest, AttachTakesTheInterfacesTheBufferNeeds)
{
	Open(true);
	// The calls are compared as a whole list, so an extra call or another order fails too. Asking
	// for EAX on a buffer without 3D makes no property set query.
	const struct
	{
		bool Is3D, Eax;
		std::vector<std::string> Calls;
	} Cases[] = {
		{false, true, {"Secondary.QueryInterface(IID_IDirectSoundBuffer8)"}},
		{true, false, {"Secondary.QueryInterface(IID_IDirectSoundBuffer8)", "Secondary.QueryInterface(IID_IDirectSound3DBuffer8)",
						  "Secondary3D.SetMode(0, 1)"}},
		{true, true, {"Secondary.QueryInterface(IID_IDirectSoundBuffer8)", "Secondary.QueryInterface(IID_IDirectSound3DBuffer8)",
						 "Secondary3D.SetMode(0, 1)", "Secondary.QueryInterface(IID_IKsPropertySet)"}},
	};
	for (const auto& C : Cases)
	{
		SoundBuffer* B = MakeBuffer(C.Is3D);
		Device.Log.clear();
		CDSBufferEx Ex;
		ASSERT_TRUE(Ex.Attach(B, C.Is3D, C.Eax));
		EXPECT_EQ(Device.Log, C.Calls);
		EXPECT_EQ(Ex.Has3D(), C.Is3D);
		EXPECT_EQ(Ex.Get3DMode(), C.Is3D);
		EXPECT_EQ(Ex.HasEax(), C.Is3D && C.Eax);
		// The wrapper holds a reference of its own: giving up the creation reference leaves the
		// buffer alive until Destroy.
		B->Release();
		EXPECT_FALSE(Device.Buffers.back().Released);
		Ex.Destroy();
		EXPECT_TRUE(Device.Buffers.back().Released);
	}
}

TEST_F(SndHWBufferTest, AFailedAttachKeepsNothing)
{
	Open(true);
	// The names follow the order of the steps in Attach, so each round fails one step further on,
	// with more already done.
	for (const char* Failing : {"Secondary.QueryInterface(IID_IDirectSoundBuffer8)",
			 "Secondary.QueryInterface(IID_IDirectSound3DBuffer8)", "Secondary3D.SetMode", "Secondary.QueryInterface(IID_IKsPropertySet)"})
	{
		SoundBuffer* B = MakeBuffer(true);
		Device.FailCall = Failing;
		CDSBufferEx Ex;
		EXPECT_FALSE(Ex.Attach(B, true, true)) << Failing;
		Device.FailCall.clear();
		EXPECT_FALSE(Ex.HasBuffer());
		EXPECT_FALSE(Ex.Has3D());
		EXPECT_FALSE(Ex.HasEax());
		B->Release();
		// The wrapper still exists here, so a reference it had kept after the failure would hold
		// the buffer alive.
		EXPECT_TRUE(Device.Buffers.back().Released) << Failing;
	}
}

TEST_F(SndHWBufferTest, PlayCountsASuccessWithoutVirtualisation)
{
	Open(false);
	CDSBufferEx Empty;
	EXPECT_EQ(Empty.Play(0, 0, 0), DSERR_INVALIDCALL);
	EXPECT_FALSE(Empty.WasPlayed());

	CDSBufferEx Ex;
	Attach(Ex, true, false);
	Device.FailCall = "Secondary.Play";
	EXPECT_EQ(Ex.Play(0, 0, 0), DSERR_GENERIC);
	EXPECT_FALSE(Ex.WasPlayed());
	Device.FailCall.clear();
	// Unlike the failure above, this result counts as played although it is not DS_OK.
	Device.NoVirtualization = true;
	EXPECT_EQ(Ex.Play(0, 3, DSBPLAY_LOOPING), DS_NO_VIRTUALIZATION);
	EXPECT_TRUE(Ex.WasPlayed());
}

TEST_F(SndHWBufferTest, OcclusionSumsThePathsAndClampsThem)
{
	// Material 2 at amount 2 gives -8000 * 2 = -16000. The path is cut to -10000 before the weight
	// 0.5 makes it -5000; clamping after the weight would give -8000. In the last row two paths of
	// -10000 add up to -20000 and are cut again.
	const struct
	{
		const char* Name;
		SndOcclusionBlock Block;
		SndHWOcclusion Expected;
	} Cases[] = {
		{"no path", Block({}), {0, 0, 0, 0}},
		{"a path without materials", Block({{1.0f, {}}}), {0, 0, 0, 0}},
		{"one material", Block({{1.0f, {{1, 0.5f}}}}), {-1000, 0.25f, 1.0f, 0.5f}},
		{"half weight halves it", Block({{0.5f, {{1, 0.5f}}}}), {-500, 0.125f, 0.5f, 0.25f}},
		{"an empty entry counts nothing", Block({{1.0f, {{0, 5.0f}, {1, 0.5f}}}}), {-1000, 0.25f, 1.0f, 0.5f}},
		{"a path is clamped before its weight", Block({{0.5f, {{2, 2.0f}}}}), {-5000, 0.5f, 5.0f, 4.0f}},
		{"the totals are clamped", Block({{1.0f, {{2, 2.0f}}}, {1.0f, {{2, 2.0f}}}}), {-10000, 1.0f, 10.0f, 10.0f}},
	};
	for (const auto& C : Cases)
	{
		CDSBufferEx Ex;
		Ex.ComputeOcclusion(C.Block);
		// A first computation with materials is a jump: the glide starts at nothing.
		Advance(1.0);
		// Moving the clock changes nothing by itself; this second call is what brings the glide to
		// its end.
		Ex.ComputeOcclusion(C.Block);
		const SndHWOcclusion& A = Ex.GetAppliedOcclusion();
		EXPECT_EQ(A.Occlusion, C.Expected.Occlusion) << C.Name;
		EXPECT_FLOAT_EQ(A.LFRatio, C.Expected.LFRatio) << C.Name;
		EXPECT_FLOAT_EQ(A.RoomRatio, C.Expected.RoomRatio) << C.Name;
		EXPECT_FLOAT_EQ(A.DirectRatio, C.Expected.DirectRatio) << C.Name;
		EXPECT_FALSE(Ex.IsGliding()) << C.Name;
	}
	// The entry with id 0 is passed over without the warning that an unknown id causes.
	EXPECT_TRUE(SndReports().empty());
}

TEST_F(SndHWBufferTest, AnUnknownMaterialLeavesTheAppliedOcclusion)
{
	CDSBufferEx Ex;
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}));
	Advance(1.0);
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}));
	ASSERT_EQ(Ex.GetAppliedOcclusion().Occlusion, -1000);
	// Material 1 alone would now give -2000, but the unknown id 77 drops the block as a whole, its
	// obstruction included.
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 1.0f}, {77, 1.0f}}}}, 0.5f));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid occlusion material Id."), 1);
	EXPECT_EQ(Ex.GetAppliedOcclusion().Occlusion, -1000);
	EXPECT_EQ(Ex.GetObstruction(), 0.0f);
	EXPECT_FALSE(Ex.IsGliding());
}

TEST_F(SndHWBufferTest, AJumpGlidesOverAQuarterSecond)
{
	const struct
	{
		const char* Name;
		float From, To; // amounts of one material
		bool Jump;
	} Cases[] = {
		{"0.3 per material is no jump", 0.5f, 0.8f, false},
		{"more than 0.3 is one", 0.5f, 0.81f, true},
		{"less is none", 0.5f, 0.6f, false},
	};
	for (const auto& C : Cases)
	{
		CDSBufferEx Ex;
		Ex.ComputeOcclusion(Block({{1.0f, {{1, C.From}}}}));
		Advance(1.0);
		// The first block glides from nothing, so each case waits until From is fully applied
		// before the change under test.
		Ex.ComputeOcclusion(Block({{1.0f, {{1, C.From}}}}));
		ASSERT_FALSE(Ex.IsGliding());
		const int32_t Before = Ex.GetAppliedOcclusion().Occlusion;
		// The clock stands still here: a jump still shows the old -1000, while a change to 0.6
		// takes effect at once as -1200.
		Ex.ComputeOcclusion(Block({{1.0f, {{1, C.To}}}}));
		EXPECT_EQ(Ex.IsGliding(), C.Jump) << C.Name;
		const int32_t Target = static_cast<int32_t>(C.To * -2000.0f);
		EXPECT_EQ(Ex.GetAppliedOcclusion().Occlusion, C.Jump ? Before : Target) << C.Name;
	}

	// A change of the number of materials always jumps, however small the amounts.
	CDSBufferEx Ex;
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}));
	Advance(1.0);
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}));
	// The new material adds -8000 * 0.01 = -80, so the glide aims at -1080 although the sum has
	// hardly moved.
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}, {2, 0.01f}}}}));
	ASSERT_TRUE(Ex.IsGliding());
	EXPECT_EQ(Ex.GetAppliedOcclusion().Occlusion, -1000);
	const SndOcclusionBlock Now = Block({{1.0f, {{1, 0.5f}, {2, 0.01f}}}});
	Advance(0.125);
	Ex.ComputeOcclusion(Now);
	// Halfway between -1000 and -1080.
	EXPECT_EQ(Ex.GetAppliedOcclusion().Occlusion, -1040);
	EXPECT_TRUE(Ex.OcclusionChanged());
	// 0.125 + 0.2 seconds is past the quarter second, so the glide ends on its target and not
	// beyond it.
	Advance(0.2);
	Ex.ComputeOcclusion(Now);
	EXPECT_EQ(Ex.GetAppliedOcclusion().Occlusion, -1080);
	EXPECT_FALSE(Ex.IsGliding());
}

TEST_F(SndHWBufferTest, ReverbPropertiesReachTheBuffer)
{
	Open(true);
	CDSBufferEx Ex;
	Attach(Ex, true, true);
	// S refers into Device.Buffers and is last read before Plain adds another buffer, which could
	// move the entries.
	RecordingBackend::BufferState& S = Device.Buffers.back();
	Ex.SetRoomSend(true);
	S.Room = 5;
	EXPECT_TRUE(Ex.SetRoom());
	EXPECT_EQ(S.Room, 0);
	Ex.SetRoomSend(false);
	EXPECT_TRUE(Ex.SetRoom());
	EXPECT_EQ(S.Room, -10000);

	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}, 0.5f));
	Advance(1.0);
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}, 0.5f));
	Device.Log.clear();
	EXPECT_TRUE(Ex.SetObstructionAndOcclusion(false));
	EXPECT_EQ(S.Obstruction.lObstruction, -3250);
	EXPECT_FLOAT_EQ(S.Obstruction.flObstructionLFRatio, 0.25f);
	EXPECT_EQ(S.Occlusion.lOcclusion, -1000);
	EXPECT_FLOAT_EQ(S.Occlusion.flOcclusionRoomRatio, 1.0f);
	EXPECT_EQ(Device.Log.size(), 2u);
	// Nothing changed since: only a forced call sets them again.
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}, 0.5f));
	Device.Log.clear();
	EXPECT_TRUE(Ex.SetObstructionAndOcclusion(false));
	EXPECT_TRUE(Device.Log.empty());
	EXPECT_TRUE(Ex.SetObstructionAndOcclusion(true));
	EXPECT_EQ(Device.Log.size(), 2u);
	// A refused Set is a failure and keeps the change to send.
	Ex.ComputeOcclusion(Block({{1.0f, {{1, 0.5f}}}}, 0.25f));
	Device.FailCall = "SecondaryEax.Set(Obstruction)";
	EXPECT_FALSE(Ex.SetObstructionAndOcclusion(false));
	EXPECT_TRUE(Ex.ObstructionChanged());

	CDSBufferEx Plain;
	Attach(Plain, true, false);
	// Without EAX on the buffer there is nothing to send, which counts as success.
	EXPECT_TRUE(Plain.SetRoom());
	EXPECT_TRUE(Plain.SetObstructionAndOcclusion(true));
}

TEST_F(SndHWBufferTest, CacheKeepsPairsByDescendingPriority)
{
	SndResource R[3] = {};
	DS3DCache Cache;
	// Before Init the cache refuses this entry. A refused entry stays with the caller, who has to
	// destroy it.
	DS3DCacheEntry* Unused = DS3DCacheEntry::Create(nullptr, &R[0], nullptr, 100, nullptr, 0);
	EXPECT_FALSE(Cache.Insert(Unused));
	EXPECT_EQ(Cache.PopLowest(), nullptr);
	DS3DCacheEntry::Destroy(Unused);

	Cache.Init(1000);
	// With a size of 1000 one entry may take half of it: 500 fits and 501 does not, although the
	// cache is still empty.
	const struct
	{
		uint32_t Size;
		bool Fits;
	} Sizes[] = {{500, true}, {501, false}, {0, true}};
	for (const auto& S : Sizes)
	{
		DS3DCacheEntry* E = DS3DCacheEntry::Create(nullptr, &R[0], nullptr, S.Size, nullptr, 0);
		EXPECT_EQ(Cache.Fits(E), S.Fits) << S.Size;
		DS3DCacheEntry::Destroy(E);
	}

	DS3DCacheEntry* E[4];
	const int32_t Priority[4] = {2, 5, 2, 1};
	for (int i = 0; i < 4; ++i)
	{
		// i % 3 gives entries 0 and 3 the same resource. Each entry counts 100 + 10, so the four
		// make 440.
		E[i] = DS3DCacheEntry::Create(nullptr, &R[i % 3], nullptr, 100, nullptr, 10);
		// The list is ordered on insertion, so the priority has to be set before.
		E[i]->m_lPriority = Priority[i];
		ASSERT_TRUE(Cache.Insert(E[i]));
	}
	EXPECT_EQ(Cache.TotalSize(), 440u);
	// 5, then the later 2 before the earlier one, then 1.
	std::vector<DS3DCacheEntry*> Order;
	for (const DS3DCacheEntry* At = Cache.Head(); At; At = At->m_pNext)
		Order.push_back(const_cast<DS3DCacheEntry*>(At));
	EXPECT_EQ(Order, (std::vector<DS3DCacheEntry*>{E[1], E[2], E[0], E[3]}));
	EXPECT_EQ(Cache.PopLowest(), E[3]);
	// E[3], which has the same resource, is already out, so this finds E[0] and the next search
	// finds nothing.
	EXPECT_EQ(Cache.TakeByResource(&R[0]), E[0]);
	EXPECT_EQ(Cache.TakeByResource(&R[0]), nullptr);
	EXPECT_EQ(Cache.TotalSize(), 220u);
	EXPECT_EQ(Cache.Count(), 2u);
	// Entries taken out belong to the caller again; the two still linked are left to the cache.
	DS3DCacheEntry::Destroy(E[3]);
	DS3DCacheEntry::Destroy(E[0]);
}

SndEaxReverb EaxRoom(int32_t RoomLevel, float Decay)
{
	SndEaxReverb S = {};
	S.ulEnvironment = 0;
	S.flEnvironmentSize = 7.5f;
	S.flEnvironmentDiffusion = 1.0f;
	S.lRoom = RoomLevel;
	S.lRoomHF = -100;
	S.flDecayTime = Decay;
	S.flDecayHFRatio = S.flDecayLFRatio = 1.0f;
	S.lReflections = -2602;
	S.flReflectionsDelay = 0.007f;
	S.lReverb = 200;
	S.flReverbDelay = 0.011f;
	S.flEchoTime = 0.25f;
	S.flModulationTime = 0.25f;
	S.flAirAbsorptionHF = -5.0f;
	S.flHFReference = 5000.0f;
	S.flLFReference = 250.0f;
	S.ulFlags = 0x3F;
	return S;
}

TEST(SndEaxReverbTest, ValidationChecksEveryRange)
{
	// The unbroken set has to pass first, otherwise the refusals below would prove nothing. The
	// last case matters because a NaN compares false with any limit, so a check for values out of
	// range would let it through.
	EXPECT_TRUE(SND_fn_bValidateEaxReverb(EaxRoom(-1000, 1.5f)));
	const struct
	{
		const char* Name;
		void (*Break)(SndEaxReverb&);
	} Cases[] = {
		{"environment", [](SndEaxReverb& S) { S.ulEnvironment = 27; }},
		{"size", [](SndEaxReverb& S) { S.flEnvironmentSize = 0.5f; }},
		{"room", [](SndEaxReverb& S) { S.lRoom = 1; }},
		{"decay", [](SndEaxReverb& S) { S.flDecayTime = 0.05f; }},
		{"reflections", [](SndEaxReverb& S) { S.lReflections = 1001; }},
		{"reflections delay", [](SndEaxReverb& S) { S.flReflectionsDelay = 0.31f; }},
		{"reverb", [](SndEaxReverb& S) { S.lReverb = 2001; }},
		{"echo time", [](SndEaxReverb& S) { S.flEchoTime = 0.07f; }},
		{"air absorption", [](SndEaxReverb& S) { S.flAirAbsorptionHF = 1.0f; }},
		{"LF reference", [](SndEaxReverb& S) { S.flLFReference = 1001.0f; }},
		{"roll-off", [](SndEaxReverb& S) { S.flRoomRolloffFactor = -1.0f; }},
		{"flags", [](SndEaxReverb& S) { S.ulFlags = 256; }},
		{"not a number", [](SndEaxReverb& S) { S.flDecayHFRatio = std::nanf(""); }},
	};
	for (const auto& C : Cases)
	{
		SndEaxReverb S = EaxRoom(-1000, 1.5f);
		C.Break(S);
		EXPECT_FALSE(SND_fn_bValidateEaxReverb(S)) << C.Name;
	}
}

TEST(SndEaxReverbTest, InterpolationGlidesEachFieldItsWay)
{
	SndEaxReverb A = EaxRoom(-1000, 1.0f), B = EaxRoom(-2000, 4.0f);
	A.vReverbPan = {3.0f, 0.0f, 4.0f}; // length 5: taken at length 1 first
	B.ulFlags = 0x21;
	B.flReflectionsDelay = 0.3f;
	SndEaxReverb O;
	// At 0.5 the room level is the plain mean, -1500, but the decay time goes by logarithm: sqrt(1
	// * 4) = 2, where the mean would be 2.5. The pan (3, 0, 4) becomes (0.6, 0, 0.8) and then half
	// of that.
	ASSERT_TRUE(SND_fn_bInterpolateEaxReverb(A, B, 0.5f, &O, true));
	EXPECT_EQ(O.lRoom, -1500);
	EXPECT_FLOAT_EQ(O.flDecayTime, 2.0f);
	EXPECT_EQ(O.ulEnvironment, SND_C_EAX_ENVIRONMENT_UNDEFINED);
	EXPECT_EQ(O.lRoomHF, -100);
	EXPECT_EQ(O.flEnvironmentSize, 7.5f);
	EXPECT_EQ(O.ulFlags, 0x21u);
	EXPECT_FLOAT_EQ(O.vReverbPan.x, 0.3f);
	EXPECT_FLOAT_EQ(O.vReverbPan.z, 0.4f);
	// The delay goes by logarithm too. The 0.0001 added to both ends keeps a delay of 0 within
	// reach of the logarithm and is not taken off the result.
	EXPECT_NEAR(O.flReflectionsDelay, std::sqrt(0.0071 * 0.3001), 1e-6);

	// Factors outside 0 to 1 give the nearer end bit for bit, with its own environment number
	// instead of the undefined one.
	EXPECT_TRUE(SND_fn_bInterpolateEaxReverb(A, B, 1.5f, &O, true));
	EXPECT_EQ(std::memcmp(&O, &B, sizeof O), 0);
	EXPECT_TRUE(SND_fn_bInterpolateEaxReverb(A, B, -1.0f, &O, true));
	EXPECT_EQ(std::memcmp(&O, &A, sizeof O), 0);

	// An invalid set is refused when checked; unchecked, values without a
	// logarithm still give numbers.
	SndEaxReverb Bad = B;
	Bad.flDecayTime = 0.0f;
	Bad.flHFReference = -5.0f;
	// Preset with A, so that a refusal which wrote to the output would show.
	SndEaxReverb Kept = A;
	EXPECT_FALSE(SND_fn_bInterpolateEaxReverb(A, Bad, 0.5f, &Kept, true));
	EXPECT_EQ(std::memcmp(&Kept, &A, sizeof Kept), 0);
	ASSERT_TRUE(SND_fn_bInterpolateEaxReverb(A, Bad, 0.5f, &O, false));
	// 0 has no logarithm, so the decay time falls back to the mean of 1 and 0.
	EXPECT_FLOAT_EQ(O.flDecayTime, 0.5f);
	EXPECT_TRUE(std::isfinite(O.flHFReference));
}

TEST_F(SndHWBufferTest, AWriteCopiesBoundedSlicesUnderOneLock)
{
	Open(false);
	CDSBufferEx Ex;
	SoundBuffer* B = MakeBuffer(false, 100000);
	ASSERT_TRUE(Ex.Attach(B, false, false));
	B->Release();
	std::vector<uint8_t> Data(100000);
	for (size_t i = 0; i < Data.size(); ++i)
		Data[i] = static_cast<uint8_t>(i * 7);
	CAsyncBufferWrite* Job = Ex.BeginWrite(Data.data(), 100000);
	ASSERT_NE(Job, nullptr);
	Device.Log.clear();
	// The step locks the whole range but copies 66688 bytes; the lock is held until the last slice
	// is in.
	Job->Step();
	EXPECT_EQ(Device.Log, (std::vector<std::string>{"Secondary.Lock(0, 100000, 0)"}));
	const std::vector<uint8_t>& Bytes = Device.Buffers.back().Bytes;
	EXPECT_EQ(std::memcmp(Bytes.data(), Data.data(), 66688), 0);
	EXPECT_NE(Bytes[66688], Data[66688]);
	EXPECT_EQ(Job->GetStatus(), 2);
	// The remaining 33312 bytes go in, the lock is given back and 3 reports the end. Job is not
	// used after this.
	EXPECT_EQ(CDSBufferEx::StepWrite(Job), 3);
	EXPECT_EQ(Device.Log.back(), "Secondary.Unlock(100000, 0)");
	EXPECT_EQ(Bytes, Data);

	Device.FailCall = "Secondary.Lock";
	EXPECT_EQ(CDSBufferEx::StepWrite(Ex.BeginWrite(Data.data(), 100)), 1);
	Device.FailCall = "Secondary.Unlock";
	EXPECT_EQ(CDSBufferEx::StepWrite(Ex.BeginWrite(Data.data(), 100)), 1);
	Device.FailCall.clear();

	SndReports().clear();
	EXPECT_EQ(CDSBufferEx::StepWrite(nullptr), 1);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid async DirectSound buffer write data handle."), 1);
}

// A 16-bit mono sample of Frames frames at 22050 Hz whose bytes count up.
struct SndHWTestSample
{
	std::vector<uint8_t> Data;
	SndHWSampleInfo Info;
};
SndHWTestSample HWSample(uint32_t AttackFrames, uint32_t LoopFrames, bool Looping, uint32_t Channels = 1)
{
	SndHWTestSample S;
	S.Data.resize((AttackFrames + LoopFrames) * 2 * Channels);
	for (size_t i = 0; i < S.Data.size(); ++i)
		S.Data[i] = static_cast<uint8_t>(i * 13 + 1);
	S.Info = {};
	S.Info.Allow3D = 1;
	S.Info.Reverb = 1;
	S.Info.Looping = Looping;
	S.Info.AttackBytes = AttackFrames * 2 * Channels;
	S.Info.FrameRate = 22050;
	S.Info.Bits = 16;
	S.Info.Channels = Channels;
	S.Info.BytesPerSecond = 44100 * Channels;
	S.Info.TotalBytes = static_cast<uint32_t>(S.Data.size());
	// Points into S.Data. Returning S moves the vector or builds it in place, which keeps its
	// memory; a copy of the result would still point at the bytes of the first one.
	S.Info.Data = S.Data.data();
	return S;
}

TEST_F(SndHWBufferTest, AttackAndLoopBuffersSplitTheSample)
{
	Open(true);
	// In the short-loop row 1000 frames are 2000 bytes and the whole loop of 4410 follows, 6410 in
	// all. In the long-loop row the attack takes 44100 * 0.2 = 8820 bytes of the loop, while the
	// loop buffer still holds all of it.
	const struct
	{
		const char* Name;
		uint32_t AttackFrames, LoopFrames, Channels;
		bool Looping;
		uint32_t AttackBytes, LoopBytes; // 0: no such buffer
		DWORD Flags;
	} Cases[] = {
		{"without a loop: one buffer of it all", 4000, 0, 1, false, 8000, 0, 0x480B0},
		{"a loop from the start: a loop buffer only", 0, 3000, 1, true, 0, 6000, 0x480B0},
		{"a short loop: the attack holds all of it", 1000, 2205, 1, true, 6410, 4410, 0x480B0},
		{"a long loop: the attack holds 0.2 s of it", 1000, 22050, 1, true, 2000 + 8820, 44100, 0x480B0},
		{"stereo is never 3D", 1000, 0, 2, false, 4000, 0, 0x480E0},
	};
	for (const auto& C : Cases)
	{
		SndHWTestSample S = HWSample(C.AttackFrames, C.LoopFrames, C.Looping, C.Channels);
		const size_t First = Device.Buffers.size();
		CAttackLoopBuffers Job(Object, S.Info, true, Guid{});
		int Steps = 0;
		// The job reports 2 while it has work left; the limit of 100 steps keeps a stuck job from
		// hanging the test.
		while (Job.GetStatus() == 2 && Steps < 100)
		{
			Job.Step();
			++Steps;
		}
		ASSERT_EQ(Job.GetStatus(), 3) << C.Name;
		EXPECT_EQ(Job.GetDescription().dwFlags, C.Flags) << C.Name;
		CDSBufferEx* Attack = nullptr;
		CDSBufferEx* Loop = nullptr;
		// The buffers pass to the test, which deletes them below; one that was not made comes back
		// as null.
		Job.TakeBuffers(&Attack, &Loop);
		EXPECT_EQ(Attack != nullptr, C.AttackBytes != 0) << C.Name;
		EXPECT_EQ(Loop != nullptr, C.LoopBytes != 0) << C.Name;
		size_t Made = First;
		if (C.AttackBytes)
		{
			const std::vector<uint8_t>& Bytes = Device.Buffers[Made++].Bytes;
			ASSERT_EQ(Bytes.size(), C.AttackBytes) << C.Name;
			EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), S.Data.begin())) << C.Name;
		}
		if (C.LoopBytes)
		{
			const std::vector<uint8_t>& Bytes = Device.Buffers[Made++].Bytes;
			ASSERT_EQ(Bytes.size(), C.LoopBytes) << C.Name;
			// The loop buffer starts right behind the attack frames, so with both present the
			// loop's beginning is held twice.
			EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), S.Data.begin() + C.AttackFrames * 2 * C.Channels)) << C.Name;
		}
		EXPECT_EQ(Device.Buffers.size(), Made) << C.Name;
		if (Attack && C.Channels == 1)
			EXPECT_TRUE(Attack->GetRoomSend()) << C.Name;
		delete Attack;
		delete Loop;
	}
}

TEST_F(SndHWBufferTest, AFailedBufferFailsThePreparationAndFreesWhatWasMade)
{
	Open(false);
	for (const char* Failing : {"Device.CreateSoundBuffer", "Secondary.Lock", "Secondary.Unlock"})
	{
		SndHWTestSample S = HWSample(1000, 2205, true);
		const size_t First = Device.Buffers.size();
		CAttackLoopBuffers Job(Object, S.Info, false, Guid{});
		// Set after the constructor has run, so the failure hits a step of the job.
		Device.FailCall = Failing;
		for (int i = 0; i < 20 && Job.GetStatus() == 2; ++i)
			Job.Step();
		Device.FailCall.clear();
		EXPECT_EQ(Job.GetStatus(), 1) << Failing;
		// With these markers the null checks show that TakeBuffers writes its outputs even after a
		// failure.
		CDSBufferEx* Attack = reinterpret_cast<CDSBufferEx*>(1);
		CDSBufferEx* Loop = reinterpret_cast<CDSBufferEx*>(1);
		Job.TakeBuffers(&Attack, &Loop);
		EXPECT_EQ(Attack, nullptr);
		EXPECT_EQ(Loop, nullptr);
		// Job still exists here, so the release is not left to its destructor.
		for (size_t i = First; i < Device.Buffers.size(); ++i)
			EXPECT_TRUE(Device.Buffers[i].Released) << Failing;
	}
}

// Voices that never start: the set job only needs the arbiter made.
const VoiceCallbacks GNoVoices = {[](void*, SndResource*, const SndParameters*, int32_t, uint32_t) { return SND_C_HANDLE_FAILED; },
	[](SndArbiterHandle, void*, uint32_t) {}, [](SndArbiterHandle, void*, const SndParameters*) { return 0; },
	[](SndArbiterHandle, void*) {}, [](SndArbiterHandle, void*) {}, [](SndArbiterHandle, void*) { return SndReal(0); },
	[](SndArbiterHandle, void*) { return 0; }, [](void*, SndResource*) { return 0; }, nullptr};

TEST_F(SndHWBufferTest, ASetJobPreparesTheSamplesPairs)
{
	Open(false);
	const SndHWDevice Dev = {Object, false, Guid{}};
	std::vector<uint8_t> Data(20000, 3);
	// A limit of -1 means none and gets no arbiter. The last three forms ask for something the job
	// has to refuse, and end with 1.
	const struct
	{
		const char* Name;
		SndBankSample Form;
		int32_t Status;
		uint32_t Pairs;
		bool Arbiter;
	} Cases[] = {
		{"two pairs, no limit", SndHWTestForm(1000, 2000, 2, -1), 3, 2, false},
		{"a limit gets an arbiter", SndHWTestForm(1000, 0, 1, 2), 3, 1, true},
		{"no pairs", SndHWTestForm(1000, 0, 0, -1), 3, 0, false},
		{"sizes past the data", [] { SndBankSample F = SndHWTestForm(1000, 2000, 1, -1); F.DataSize = 100; return F; }(), 1, 0, false},
		{"a hostile pair count", SndHWTestForm(1000, 0, 0xFFFFFFFF, -1), 1, 0, false},
		{"8 channels", [] { SndBankSample F = SndHWTestForm(1000, 0, 1, -1); F.Channels = 8; return F; }(), 1, 0, false},
	};
	for (const auto& C : Cases)
	{
		SndResource R = {};
		SndHWResource HW;
		CHWBufferSetJob Job(Dev, &C.Form, &R, Data.data(), &HW, &GNoVoices, nullptr);
		EXPECT_EQ(Job.Run(), C.Status) << C.Name;
		if (C.Status != 3)
		{
			// The resource is released after a failure as well, before it goes out of scope.
			SND_fn_vReleaseHWResource(&HW);
			continue;
		}
		EXPECT_EQ(HW.PoolCount, C.Pairs) << C.Name;
		for (uint32_t i = 0; i < HW.PoolCount; ++i)
		{
			ASSERT_NE(HW.Pool[i], nullptr) << C.Name;
			EXPECT_TRUE(HW.Pool[i]->m_bPool);
			EXPECT_EQ(HW.Pool[i]->m_ulAttackSize, C.Form.AttackBytes) << C.Name;
			EXPECT_EQ(HW.Pool[i]->m_ulLoopSize, C.Form.Looping ? C.Form.LoopBytes : 0) << C.Name;
			EXPECT_EQ(HW.Pool[i]->m_pLoop != nullptr, C.Form.Looping != 0) << C.Name;
		}
		EXPECT_EQ(HW.Arbiter != nullptr, C.Arbiter) << C.Name;
		EXPECT_EQ(HW.TotalFrames, C.Form.AttackFrames + (C.Form.Looping ? C.Form.LoopFrames : 0)) << C.Name;
		SND_fn_vReleaseHWResource(&HW);
	}
	// Covers the buffers of all the cases, the refused ones included, so a single reference left
	// over fails here.
	for (const RecordingBackend::BufferState& S : Device.Buffers)
		EXPECT_TRUE(S.Released);
}
} // namespace
