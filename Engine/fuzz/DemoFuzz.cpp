// Fuzz entry of the time-demo reader: the bytes are a demo file read frame by
// frame the way playback does, until its end or the first damaged record.
#include "engine/Input/DemoFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 1 << 20) return 0;
	FDemoReader Reader;
	if (!Reader.Open(Data, static_cast<INT>(Size))) return 0;
	for (;;)
	{
		FLOAT Delta = 0.0f;
		if (Reader.ReadFrameDelta(Delta) != DEMOREAD_Record) return 0;
		// The device records up to their marker, then the frame's up to the frame marker.
		for (int Phase = 0; Phase < 2; ++Phase)
			for (;;)
			{
				FDemoRecord Record;
				const EDemoRead R = Reader.ReadRecord(Record);
				if (R == DEMOREAD_Bad || R == DEMOREAD_End) return 0;
				// A wait for a page or a state stands among a frame's key records.
				if (R == DEMOREAD_Marker && Record.Key != DEMO_WaitPage && Record.Key != DEMO_WaitState) break;
			}
	}
}
