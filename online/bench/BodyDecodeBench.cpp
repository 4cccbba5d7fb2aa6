// Reading a service message body into its item tree, beside a plain reader of
// the same bytes into a tree of standard vectors that does the same checks
// (lengths, nesting depth, item cap). The body is a directory-style reply:
// rows of texts, numbers and a small block.
#include "online/clDataList.h"
#include "online/clDataSerialize.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
clDataBin MakeBody(int Rows)
{
	clDataList Body;
	Body.AddString("LobbyList");
	Body.AddLong(Rows);
	for (int Row = 0; Row < Rows; ++Row)
	{
		clDataList Entry;
		char Name[48];
		std::snprintf(Name, sizeof(Name), "Room %d of the night shift", Row);
		Entry.AddString(Name);
		Entry.AddString("host.example");
		Entry.AddLong(Row * 7);
		Entry.AddLong(16);
		const uint8_t Address[6] = {10, 0, 0, static_cast<uint8_t>(Row), 0x1F, 0x90};
		Entry.AddBinary(Address, sizeof(Address));
		Body.AddList(Entry);
	}
	clDataBin Bytes;
	clDataSerialize().Write(Body, Bytes);
	return Bytes;
}

struct FNode
{
	uint8_t Tag = 0;
	uint32_t Number = 0;
	std::string Text;
	std::vector<uint8_t> Block;
	std::vector<FNode> Children;
};

// The reference: same tags, same limits, standard containers.
struct FVectorReader
{
	const uint8_t* Bytes;
	uint32_t Length;
	uint32_t Position = 0;
	uint32_t Items = 0;

	bool Read(std::vector<FNode>& Out, uint32_t Depth)
	{
		while (Position < Length)
		{
			const uint8_t Tag = Bytes[Position++];
			if (Tag == ']')
				return Depth > 0;
			if (++Items > KVDATA_MAX_ITEMS)
				return false;
			FNode& Node = Out.emplace_back();
			Node.Tag = Tag;
			if (Tag == 's')
			{
				const uint32_t Start = Position;
				while (Position < Length && Bytes[Position] != 0)
					++Position;
				if (Position >= Length)
					return false;
				Node.Text.assign(reinterpret_cast<const char*>(Bytes + Start), Position - Start);
				++Position;
			}
			else if (Tag == 'L' || Tag == 'b')
			{
				if (Length - Position < 4)
					return false;
				const uint32_t Value = (static_cast<uint32_t>(Bytes[Position]) << 24) |
				                       (static_cast<uint32_t>(Bytes[Position + 1]) << 16) |
				                       (static_cast<uint32_t>(Bytes[Position + 2]) << 8) | Bytes[Position + 3];
				Position += 4;
				if (Tag == 'L')
					Node.Number = Value;
				else
				{
					if (Value > Length - Position)
						return false;
					Node.Block.assign(Bytes + Position, Bytes + Position + Value);
					Position += Value;
				}
			}
			else if (Tag == '[')
			{
				if (Depth + 1 > KVDATA_MAX_DEPTH || !Read(Node.Children, Depth + 1))
					return false;
			}
			else
				return false;
		}
		return true;
	}
};

void BM_BodyDecodeOurs(benchmark::State& State)
{
	const clDataBin Body = MakeBody(static_cast<int>(State.range(0)));
	const clDataSerialize Reader;
	for (auto _ : State)
	{
		clDataList Out;
		const bool Ok = Reader.Read(Body, Out);
		benchmark::DoNotOptimize(Ok);
		if (!Ok)
			State.SkipWithError("body did not read");
	}
	State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Body.GetSize());
}

void BM_BodyDecodeReference(benchmark::State& State)
{
	const clDataBin Body = MakeBody(static_cast<int>(State.range(0)));
	for (auto _ : State)
	{
		std::vector<FNode> Out;
		FVectorReader Reader{Body.data(), Body.GetSize()};
		const bool Ok = Reader.Read(Out, 0);
		benchmark::DoNotOptimize(Ok);
		if (!Ok)
			State.SkipWithError("body did not read");
	}
	State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Body.GetSize());
}
} // namespace

BENCHMARK(BM_BodyDecodeOurs)->Name("BodyDecode/project")->Arg(1)->Arg(100);
BENCHMARK(BM_BodyDecodeReference)->Name("BodyDecode/reference")->Arg(1)->Arg(100);
