// Maps files from outside: descriptors, map blocks, events, resources,
// sub-maps and sub-blocks. The engine runs on a recording device; a bad file
// is refused with a report, and nothing reads or writes past what it holds.
#include "SndFuzzFolder.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndMaps.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static dsnd::RecordingBackend Device;
	static dsnd::ManualTimerQueue Timers;
	static const bool Ready = [] {
		dsnd::SetBackend(&Device);
		dsnd::SetTimerQueue(&Timers);
		SND_fn_bInitSound(nullptr);
		SND_fn_vSetMasterDirectory(SndFuzzFolder().c_str());
		SND_fn_bWriteDataFile((SndFuzzFolder() + "Tessera.SP0").c_str(), SND_fn_aBuildProjectFile(5.0f, {"MAPS.SM0"}));
		return true;
	}();
	(void)Ready;
	SndFuzzWrite("MAPS.SM0", Data, Size);
	if (!SND_fn_bLoadBinaryProject("Tessera"))
		std::abort();
	if (SND_fn_bLoadMap("Fix"))
	{
		const SndMapState& Fix = SND_fn_stGetMapState(true);
		for (uint32_t i = 0; i < Fix.Parts[0].EventCount; ++i)
			SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, &Fix.Parts[0].Events[i]);
		SND_fn_vSynchroSound();
	}
	if (SND_fn_bLoadMap("Level1"))
		SND_fn_bChangeSubMap(3);
	SND_fn_vSynchroSound();
	SND_fn_vStopAllSounds();
	SND_fn_bUnloadBinaryProject();
	return 0;
}
