// Writes the seed inputs of the project, maps and bank fuzz targets: the
// smallest good files the data writers make, and a few that bend one field.
#include "sound/SndBankWriter.h"
#include "sound/SndDataWriter.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
SndWriterSample Tone(uint32_t Frames, uint32_t Looping, uint32_t ToolMixing = 1)
{
	SndWriterSample S{22050, 1, Looping, std::vector<int16_t>(Frames), ToolMixing};
	for (uint32_t i = 0; i < Frames; ++i)
		S.Frames[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(i * 0.1)));
	return S;
}

// Overwrites four bytes at an offset, lowest byte first: V = 1 stores 01 00 00 00. Bytes that
// would fall past the end are dropped, so the file never grows.
void Put(std::vector<uint8_t>& F, size_t At, uint32_t V)
{
	for (int i = 0; i < 4 && At + i < F.size(); ++i)
		F[At + i] = static_cast<uint8_t>(V >> (8 * i));
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 4)
	{
		std::fprintf(stderr, "usage: SeedWriter <project seeds> <maps seeds> <bank seeds>\n");
		return 1;
	}
	const std::string Projects = std::string(argv[1]) + "/", Maps = std::string(argv[2]) + "/";
	const std::vector<uint8_t> Project = SND_fn_aBuildProjectFile(5.0f, {"MAPS.SM0", "MAPS.LM0"});
	std::vector<uint8_t> Tables = Project;
	Put(Tables, 68, 0), Put(Tables, 72, 1); // one reverb row over the SndToc's bytes
	// Ok gates each later write through short-circuiting: after the first failure no further file
	// is written and the exit code is 1.
	bool Ok = SND_fn_bWriteDataFile((Projects + "project").c_str(), Project) &&
		SND_fn_bWriteDataFile((Projects + "project-reverb-row").c_str(), Tables);
	// Each empty brace is a default event, whose Resource of -1 plays the sample at the event's
	// own index.
	const std::vector<SndWriterMap> Set = {{"Fix", true, 1, {Tone(64, 0), Tone(96, 1)}, {{}, {}}},
		{"Level1", false, 2, {Tone(48, 0), Tone(40, 1, 0)}, {{}, {}}}};
	Ok = Ok && SND_fn_bWriteDataFile((Maps + "maps").c_str(), SND_fn_aBuildMapsFile(Set));
	const std::vector<SndWriterMap> Small = {{"Fix", true, 1, {Tone(16, 0)}, {{}}}};
	Ok = Ok && SND_fn_bWriteDataFile((Maps + "maps-small").c_str(), SND_fn_aBuildMapsFile(Small));
	// A fix whose composites and theme keep their elements and parts in the map's extra data.
	SndWriterMap Composites{"Fix", true, 1, {Tone(32, 0), Tone(24, 0)}, {}};
	SndWriterBank Forms;
	// Ids carry bit 31 because the map is a fix. The two samples take indices 0 and 1, so the
	// composites must run from 2 to 5.
	SND_fn_vBankAddSequence(Forms, 0x80000002, {{0x80000000, 0x80000001}});
	SND_fn_vBankAddRandom(Forms, 0x80000003, 0, 0, 1, {{0x80000000, 1}, {0x80000001, 1}});
	SND_fn_vBankAddMultilayer(Forms, 0x80000004, {{0x80000000, -1, 0, {{0, 0, {{0, -0x50000}, {10, 0}}}}}});
	SndWriterTheme Theme;
	Theme.Parts = {{0x80000000}, {0x80000001, 1, 1, 2}};
	Theme.LoopStart = 1;
	Theme.EndPart = 0x80000000;
	SND_fn_vBankAddTheme(Forms, 0x80000005, Theme);
	SND_fn_vMapTakeComposites(Composites, Forms);
	// Resource is set because the events' own indices, 0 to 3, would otherwise select the samples
	// and the first two composites.
	for (int32_t i = 2; i < 6; ++i)
	{
		SndWriterEvent Event;
		Event.Resource = i;
		Composites.Events.push_back(Event);
	}
	Ok = Ok && SND_fn_bWriteDataFile((Maps + "maps-composites").c_str(), SND_fn_aBuildMapsFile({Composites}));
	// A bank with a play event over each kind of resource it can hold, a theme among them.
	const std::string Banks = std::string(argv[3]) + "/";
	SndWriterBank Bank;
	SND_fn_vBankAddSample(Bank, 0x10000, Tone(32, 0, 0));
	SND_fn_vBankAddSample(Bank, 0x10001, Tone(24, 1), 1);
	// 0x8000 is half a second in 16.16.
	SND_fn_vBankAddSilence(Bank, 0x10002, 0x8000);
	SND_fn_vBankAddSequence(Bank, 0x10003, {{0x10000, 0x10001, 0x10002}, 1, 1, 1, 1});
	SND_fn_vBankAddSwitch(Bank, 0x10004, 0, 1, 1, {{0x10000, 0}, {0x10001, 1}});
	// The chance of silence and the two weights add up to one in 16.16: 0x4000 + 0x6000 + 0x6000 =
	// 0x10000.
	SND_fn_vBankAddRandom(Bank, 0x10005, 0x4000, 0, 0, {{0x10000, 0x6000, 1}, {0x10001, 0x6000, 0}});
	SND_fn_vBankAddRandom(Bank, 0x10006, 0, 0, 1, {{0x10000, 1}, {0x10002, 1}});
	SND_fn_vBankAddMultilayer(Bank, 0x10007, {{0x10000, -1, 0, {{0, 0, {{0, -0x50000}, {10, 0}}}, {2, 1, {{0, 0}, {5, 127}}}}}, {0x10001, 2, 1, {}}});
	SndWriterTheme BankTheme;
	BankTheme.Parts = {{0x10000}, {0x10001, 1, 1, 2}, {0x10002}};
	BankTheme.LoopStart = 1;
	BankTheme.EndPart = 0x10000;
	SND_fn_vBankAddTheme(Bank, 0x10008, BankTheme);
	SndWriterSynth Synth;
	Synth.ImpactBody = Synth.RollingFilter = 1;
	Synth.Materials = {{1, {{400.f, 0.5f, -30.f}}, {1.f, -1.6f, 0.64f}}, {-1, {{900.f, 0.3f, -40.f}}, {}}};
	SND_fn_vBankAddSynth(Bank, 0x10009, Synth);
	// Nine events, 0x20000 to 0x20008, pair in order with resources 0x10000 to 0x10008, the last
	// being the theme.
	for (uint32_t i = 0; i < 9; ++i)
		SND_fn_vBankAddPlayEvent(Bank, 0x20000 + i, 0x10000 + i);
	Ok = Ok && SND_fn_bWriteDataFile((Banks + "bank").c_str(), SND_fn_aBuildBankFile(Bank));
	SndWriterBank SmallBank;
	SND_fn_vBankAddSample(SmallBank, 0x10000, Tone(8, 0));
	SND_fn_vBankAddPlayEvent(SmallBank, 0x20000, 0x10000);
	Ok = Ok && SND_fn_bWriteDataFile((Banks + "bank-small").c_str(), SND_fn_aBuildBankFile(SmallBank));
	return Ok ? 0 : 1;
}
