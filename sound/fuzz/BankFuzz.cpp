// Bank files from outside: header counts, events, resource forms, extra data,
// the block table and the blocks. The engine runs on a recording device; a bad
// bank is refused with a report and leaves nothing behind, and what a good one
// holds (samples and composites) plays without reading past the file's data.
#include "SndFuzzFolder.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndBankWriter.h"
#include "sound/SndBanks.h"
#include "sound/SndComposite.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static dsnd::RecordingBackend Device;
	static dsnd::ManualTimerQueue Timers;
	static const bool Ready = [] {
		dsnd::SetBackend(&Device);
		dsnd::SetTimerQueue(&Timers);
		SND_fn_bInitSound(nullptr);
		SND_fn_vSetMasterDirectory(SndFuzzFolder().c_str());
		SND_fn_bWriteDataFile((SndFuzzFolder() + "Tessera.SP0").c_str(), SND_fn_aBuildBankProjectFile(5.0f, {}));
		return true;
	}();
	(void)Ready;
	SndFuzzWrite("FUZZ.SB0", Data, Size);
	if (!SND_fn_bLoadBinaryProject("Tessera"))
		std::abort();
	if (SND_fn_bLoadBank("Fuzz"))
	{
		const uint32_t Count = SND_fn_ulGetNumberOfEventsInBanks();
		std::vector<uint32_t> Ids(Count);
		SND_fn_bGetListOfEventsInBanks(Ids.data(), Count);
		SndParameters Params = SND_fn_stNeutralParameters();
		SndGameParameters Game = {};
		Game.Mask = 0x5;
		for (uint32_t Id : Ids)
			if (SndEventHandle E = SND_fn_hGetSoundEventHandleFromEditorId(Id))
				if (E->Resource)
				{
					uint32_t Requirements = 0;
					SND_fn_vGetResRequirements(E->Resource, &Requirements);
					SND_fn_lGetResLoopMode(E->Resource);
					SndVoiceHandle V = SND_fn_vPlaySnd(E->Resource, 0, &Params, 0, 0, &Game);
					SND_fn_hSetVoiceParams(V, &Params, 0);
					SND_fn_hUpdateVoice(V);
				}
		SND_fn_vSynchroSound();
		SND_fn_bUnloadBank("Fuzz");
	}
	SND_fn_vStopAllSounds();
	SND_fn_bUnloadBinaryProject();
	return 0;
}
