// Checks a recorded run: every footstep the game's log says it played
// ("Audio: Footstep plays at <ms> ms") is heard in the WAV file after one and
// the same output lead, and no other step-like onset is heard. Prints the
// steps and answers 0 when they match.
//   audio_wave_steps <recording.wav> <game.log>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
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
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: audio_wave_steps <recording.wav> <game.log>\n");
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

	std::ifstream Log(argv[2]);
	const std::regex Step("Audio: Footstep plays at ([0-9]+) ms");
	std::vector<double> Asked;
	for (std::string Line; std::getline(Log, Line);)
	{
		std::smatch M;
		if (std::regex_search(Line, M, Step)) Asked.push_back(std::stod(M[1]) / 1000.0);
	}
	std::printf("%zu steps in the log, %zu heard in %.2f s of sound\n", Asked.size(), Heard.size(), Frames / double(Rate));
	if (Asked.size() < 5 || Heard.size() != Asked.size())
	{
		for (double H : Heard) std::printf("  heard %.2f\n", H);
		for (double A : Asked) std::printf("  asked %.3f\n", A);
		return 1;
	}
	const double Lead = Heard[0] - Asked[0];
	int Bad = 0;
	for (size_t i = 0; i < Asked.size(); ++i)
	{
		const double Off = Heard[i] - Asked[i] - Lead;
		const bool Ok = Off > -0.045 && Off < 0.045;
		std::printf("  step %zu asked %.3f s, heard %.2f s%s\n", i, Asked[i], Heard[i], Ok ? "" : "  <- off its time");
		Bad += !Ok;
	}
	if (Lead < 0.0 || Lead > 0.4)
	{
		std::printf("the output lead %.2f s is out of range\n", Lead);
		return 1;
	}
	return Bad ? 1 : 0;
}
