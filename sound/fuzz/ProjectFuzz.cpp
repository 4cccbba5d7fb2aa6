// Binary sound projects from outside, with their tables and SndToc: a bad one
// is refused with a report and leaves no project loaded; nothing reads past it.
#include "SndFuzzFolder.h"
#include "sound/SndLocks.h"
#include "sound/SndProject.h"
#include "sound/SndToc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const bool Ready = [] {
		SND_fn_vInitThreadSnd();
		QuitCriticalSectionTool();
		SND_fn_vQuitCriticalSectionThreadSnd();
		SND_fn_bInitSndToc();
		SND_fn_vSetMasterDirectory(SndFuzzFolder().c_str());
		return true;
	}();
	(void)Ready;
	SndFuzzWrite("Tessera.SP0", Data, Size);
	if (SND_fn_bLoadBinaryProject("Tessera"))
	{
		SND_fn_lFindInSndToc("MAPS.SM0");
		if (!SND_fn_bUnloadBinaryProject())
			std::abort();
	}
	else if (SND_fn_bIsProjectLoaded() || SND_fn_bIsSndTocLoaded())
		std::abort();
	return 0;
}
