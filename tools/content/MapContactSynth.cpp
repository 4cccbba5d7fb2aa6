#include "MapContactSynth.h"

void appAddContactSynth(SndWriterMap& Fix, SndWriterBank& Forms)
{
	// A hollow wooden knock: two low resonances and a brighter one for any
	// surface, with a body of filtered noise under the strike.
	SndWriterSynth Knock;
	Knock.ImpactBody = 1;
	Knock.MaximumSpeed = FirstSounds::ContactTopSpeed;
	// No sound texture names this synth: its own period sets the strike.
	Knock.ImpactPeriodOffset = 0.006f;
	Knock.ImpactBodyGain = -12.f;
	Knock.NoiseDecay = -40.f;
	Knock.Volume = -30 * 65536;
	Knock.Materials = {{-1, {{180.f, 0.6f, -30.f}, {420.f, 0.4f, -36.f}, {1250.f, 0.3f, -44.f}}, {1.f, -1.5f, 0.6f}}};
	SND_fn_vBankAddSynth(Forms, FirstSounds::ContactSynth, Knock);
	SndWriterEvent Ring;
	Ring.Synthesis = 1;
	Ring.Resource = static_cast<int32_t>(FirstSounds::ContactSynth & 0xFFFF);
	Fix.Events.push_back(Ring);
}
