// The sound engine started with the test project and its fix loaded, and the
// propagation module without its thread on top of it.
#pragma once

#include "SndEngineFixture.h"
#include "SndPropagationFixture.h"

// Hands the module the host's listener and registers the host's kind of
// source, which says where a source is and (when given) places it.
inline SNDSourceType* SndConnectHost(SNDMicroCallback Micro, decltype(SNDSourceTypeCallbacks::Position) Position,
	decltype(SNDSourceTypeCallbacks::Place) Place = nullptr)
{
	APSP_vSetMicroCallback(&Micro);
	SNDSourceTypeCallbacks C = {};
	C.Position = Position;
	C.Place = Place;
	return APSP_hRegisterSourceType(&C);
}

class SndPropagationEngineTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadTestProject());
		ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
		Loop = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 1));
		ASSERT_NE(Loop, nullptr);
		SndSetPropagationThreaded(false);
		ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	}
	void TearDown() override
	{
		APSP_DeinitSoundPropagation();
		SndSetPropagationThreaded(true);
		SndEngineTest::TearDown();
	}
	SndEventHandle Loop = nullptr;
};
