// Checks a recorded run: every footstep the game's log says it played
// ("Audio: Footstep plays at <ms> ms for <actor>") by the player's pawn is
// heard in the WAV file after one and the same output lead, and no onset is
// heard that no actor's step explains. Prints the steps and answers 0 when
// they match.
//   audio_wave_steps <recording.wav> <game.log> <player pawn name prefix>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
uint32_t Word(const std::vector<uint8_t>& B, size_t At, int Bytes)
{
	uint32_t V = 0;
	for (int i = 0; i < Bytes; ++i) V |= uint32_t(B[At + i]) << (8 * i);
	return V;
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 4)
	{
		std::fprintf(stderr, "usage: audio_wave_steps <recording.wav> <game.log> <player pawn name prefix>\n");
		return 2;
	}
	std::ifstream Wave(argv[1], std::ios::binary);
	const std::vector<uint8_t> B((std::istreambuf_iterator<char>(Wave)), std::istreambuf_iterator<char>());
	if (B.size() < 44 || Word(B, 0, 4) != 0x46464952u || Word(B, 22, 2) != 2 || Word(B, 34, 2) != 16)
	{
		std::fprintf(stderr, "%s is not a 16-bit stereo WAV file\n", argv[1]);
		return 1;
	}
	const uint32_t Rate = Word(B, 24, 4);
	const size_t Bytes = std::min<size_t>(Word(B, 40, 4), B.size() - 44);
	const size_t Frames = Bytes / 4, Block = Rate / 100;
	// The first difference stresses a step's scuff over the low wind of the ambience.
	std::vector<double> Energy;
	int32_t Previous = 0;
	for (size_t Start = 0; Start + Block <= Frames; Start += Block)
	{
		double E = 0;
		for (size_t f = Start; f < Start + Block; ++f)
		{
			const int32_t L = static_cast<int16_t>(Word(B, 44 + f * 4, 2)), R = static_cast<int16_t>(Word(B, 46 + f * 4, 2));
			const int32_t Mono = (L + R) / 2, D = Mono - Previous;
			Previous = Mono;
			E += static_cast<double>(D) * D;
		}
		Energy.push_back(E / Block);
	}
	double Loudest = 0;
	for (double E : Energy) Loudest = std::max(Loudest, E);
	std::vector<double> Heard;
	for (size_t i = 1; i < Energy.size(); ++i)
		if (Energy[i] > Loudest * 0.05 && Energy[i] > 4.0 * Energy[i - 1] && (Heard.empty() || i * 0.01 - Heard.back() > 0.15))
			Heard.push_back(i * 0.01);

	// Each step the log names, with the actor that played it. A step far from
	// the listener (an NPC across the map) may be too quiet to be heard; the
	// listener's own pawn is always close.
	std::ifstream Log(argv[2]);
	const std::regex Step("Audio: Footstep plays at ([0-9]+) ms for (.*)");
	const std::string Player = argv[3];
	std::vector<double> Asked, Others;
	for (std::string Line; std::getline(Log, Line);)
	{
		std::smatch M;
		if (!std::regex_search(Line, M, Step)) continue;
		const double At = std::stod(M[1]) / 1000.0;
		(M[2].str().rfind(Player, 0) == 0 ? Asked : Others).push_back(At);
	}
	std::printf("%zu steps of %s and %zu of others in the log, %zu heard in %.2f s of sound\n", Asked.size(), Player.c_str(),
		Others.size(), Heard.size(), Frames / double(Rate));
	const auto Near = [](const std::vector<double>& Times, double At)
	{
		for (double T : Times)
			if (T - At > -0.045 && T - At < 0.045) return true;
		return false;
	};
	// The output lead is the one that places the most of the player's steps
	// on heard onsets, from the first few of each.
	double Lead = -1.0;
	size_t Best = 0;
	for (size_t h = 0; h < std::min<size_t>(Heard.size(), 4); ++h)
		for (size_t a = 0; a < std::min<size_t>(Asked.size(), 4); ++a)
		{
			const double Candidate = Heard[h] - Asked[a];
			if (Candidate < 0.0 || Candidate > 0.4) continue;
			size_t Matched = 0;
			for (double A : Asked) Matched += Near(Heard, A + Candidate);
			if (Matched > Best) Best = Matched, Lead = Candidate;
		}
	if (Asked.size() < 5 || Lead < 0.0)
	{
		for (double H : Heard) std::printf("  heard %.2f\n", H);
		for (double A : Asked) std::printf("  asked %.3f\n", A);
		std::printf("no output lead between 0 and 0.4 s places the steps\n");
		return 1;
	}
	std::printf("output lead %.2f s\n", Lead);
	// Steps closer than the onset finder's 0.15 s are heard as one onset, at
	// the first of them: an NPC's step just before the player's hides it.
	std::vector<std::pair<double, bool>> Steps;
	for (double A : Asked) Steps.emplace_back(A, true);
	for (double O : Others) Steps.emplace_back(O, false);
	std::sort(Steps.begin(), Steps.end());
	const double Length = Frames / double(Rate);
	int Bad = 0;
	for (size_t First = 0, Next; First < Steps.size(); First = Next)
	{
		bool Players = false;
		for (Next = First; Next < Steps.size() && Steps[Next].first - Steps[First].first <= 0.15; ++Next) Players |= Steps[Next].second;
		if (!Players) continue;
		const double At = Steps[First].first;
		// A step played as the recording ends has no sound left to be heard in.
		if (At + Lead + 0.05 > Length)
		{
			std::printf("  step asked %.3f s falls past the recording's end\n", At);
			continue;
		}
		const bool Ok = Near(Heard, At + Lead);
		std::printf("  step asked %.3f s%s%s\n", At, Steps[First].second ? "" : " (an NPC's, with the player's)", Ok ? "" : "  <- not heard at its time");
		Bad += !Ok;
	}
	// Nothing step-like is heard that no actor played.
	std::vector<double> Played = Asked;
	Played.insert(Played.end(), Others.begin(), Others.end());
	for (double H : Heard)
		if (!Near(Played, H - Lead))
		{
			std::printf("  heard %.2f s, which no step explains\n", H);
			++Bad;
		}
	return Bad ? 1 : 0;
}
