// Replays the seed corpus through the fuzz entry, together with built-in
// seeds and deterministic mutations of every seed (bit flips, cuts, length
// field changes), for builds without libFuzzer.
#include "online/KVMessageHeader.h"
#include "online/clDataList.h"
#include "online/clGameMessage.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

using FBytes = std::vector<uint8_t>;

namespace
{
FBytes Serialized(clMessage& Message)
{
	uint32_t Length = 0;
	uint8_t* Block = Message.Serialize(&Length);
	FBytes Out(Block, Block + Length);
	ExtAlloc_Free(Block);
	return Out;
}

std::vector<FBytes> BuiltInSeeds()
{
	clMessageCipher Cipher(1);
	std::vector<FBytes> Seeds;
	clDataList Body;
	Body.AddString("user");
	const uint8_t Block[] = {1, 2, 3};
	Body.AddBinary(Block, 3);
	clDataList Nested;
	int32_t Value = 42;
	Nested.AddLong(Value);
	Nested.AddInt(Value);
	Body.AddList(Nested);
	clKVMessage Service(&Cipher, 102, 0x20, 4, 1, &Body);
	Seeds.push_back(Serialized(Service));
	clKVMessage Empty(&Cipher, 58, 0, 4, 1, nullptr);
	Seeds.push_back(Serialized(Empty));
	const uint8_t Game[] = {243, 1, 2, 3};
	clGameMessage GameMessage(&Cipher, 0x1234, 3, 0, Game, 4);
	Seeds.push_back(Serialized(GameMessage));
	// A plain body form (the scrambler is keyless, so the service seed above
	// covers the enciphered path with the same bytes mixed).
	uint32_t Size = 0;
	Body.ToBuffer(nullptr, &Size);
	FBytes Plain(Size);
	Body.ToBuffer(Plain.data(), &Size);
	Seeds.push_back(Plain);
	Seeds.push_back(FBytes(64, '['));
	return Seeds;
}

uint64_t GState = 0x9E3779B97F4A7C15ull;
uint32_t NextRandom()
{
	GState ^= GState << 13;
	GState ^= GState >> 7;
	GState ^= GState << 17;
	return static_cast<uint32_t>(GState);
}

void RunWithMutations(const FBytes& Seed, uint64_t& Runs)
{
	LLVMFuzzerTestOneInput(Seed.data(), Seed.size());
	++Runs;
	for (int Round = 0; Round < 300; ++Round)
	{
		FBytes Input = Seed;
		const int Edits = 1 + static_cast<int>(NextRandom() % 4);
		for (int E = 0; E < Edits && !Input.empty(); ++E)
		{
			const size_t At = NextRandom() % Input.size();
			switch (NextRandom() % 5)
			{
			case 0: Input[At] ^= static_cast<uint8_t>(1u << (NextRandom() % 8)); break;
			case 1: Input[At] = static_cast<uint8_t>(NextRandom()); break;
			case 2: Input.resize(At); break;
			case 3: Input.insert(Input.begin() + static_cast<long>(At), static_cast<uint8_t>(NextRandom())); break;
			case 4:
				// Keep the header's length in step with the data now and then,
				// so that the parse gets past the size check.
				if (Input.size() >= KVHEADERSIZE)
					KVMessageHeaderSetSize(Input.data(), static_cast<uint32_t>(Input.size()));
				break;
			}
		}
		LLVMFuzzerTestOneInput(Input.data(), Input.size());
		++Runs;
	}
}
} // namespace

int main(int Argc, char** Argv)
{
	std::vector<FBytes> Seeds = BuiltInSeeds();
	for (int I = 1; I < Argc; ++I)
	{
		std::error_code Error;
		for (const auto& Entry : std::filesystem::directory_iterator(Argv[I], Error))
		{
			if (!Entry.is_regular_file())
				continue;
			std::ifstream File(Entry.path(), std::ios::binary);
			Seeds.emplace_back(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
		}
	}
	uint64_t Runs = 0;
	for (const FBytes& Seed : Seeds)
		RunWithMutations(Seed, Runs);
	std::printf("replayed %zu seeds, %llu inputs\n", Seeds.size(), static_cast<unsigned long long>(Runs));
	return 0;
}
