// Digest speed of the client's SHA-1 and MD5, with the system crypto library's
// digest of the same bytes beside them when that library is present (the
// table after the runs gives the ratios). The reference is its plain integer
// code: the bench masks the library's vector and hash-instruction paths (see
// MaskCryptoLibrary), so both sides do the same work.
#include "online/MD5.h"
#include "online/SecureHashAlgorithm1.h"

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#if GH_BENCH_HAVE_OPENSSL
#include <openssl/evp.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#endif

namespace
{
FBenchTarget Sha1Target("SHA1", 1.5);
FBenchTarget Md5Target("MD5", 0);

#if GH_BENCH_HAVE_OPENSSL
// The library reads its capability mask once when it is loaded, so the mask
// has to be in the environment before the process starts: set it and start
// again with the same arguments, before main. Masked: SSSE3 (and with it the
// AVX/AVX2 paths) and the SHA instructions. A mask already set by the caller
// is kept.
bool MaskCryptoLibrary()
{
	if (!std::getenv("OPENSSL_ia32cap"))
	{
		std::ifstream CommandLine("/proc/self/cmdline", std::ios::binary);
		const std::string Raw((std::istreambuf_iterator<char>(CommandLine)), std::istreambuf_iterator<char>());
		std::vector<std::string> Words;
		for (size_t At = 0; At < Raw.size();)
		{
			const size_t End = Raw.find('\0', At);
			Words.push_back(Raw.substr(At, End == std::string::npos ? std::string::npos : End - At));
			At = End == std::string::npos ? Raw.size() : End + 1;
		}
		std::vector<char*> Argv;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		setenv("OPENSSL_ia32cap", "~0x1000020000000000:~0x20000020", 1);
		if (!Words.empty())
			execv("/proc/self/exe", Argv.data());
		unsetenv("OPENSSL_ia32cap"); // only reached when the restart failed
	}
	const char* Mask = std::getenv("OPENSSL_ia32cap");
	benchmark::AddCustomContext("reference", Mask ? std::string("crypto library, capability mask ") + Mask
	                                              : std::string("crypto library, unmasked (restart failed)"));
	return Mask != nullptr;
}
[[maybe_unused]] const bool CryptoLibraryMasked = MaskCryptoLibrary();
#else
[[maybe_unused]] const bool NoReference = [] {
	benchmark::AddCustomContext("reference", "none (crypto library not found at configure time)");
	return true;
}();
#endif

std::vector<uint8_t> MakeInput(size_t Size)
{
	std::vector<uint8_t> Bytes(Size);
	uint32_t Seed = 0x2545F491u;
	for (uint8_t& B : Bytes)
	{
		Seed = Seed * 1664525u + 1013904223u;
		B = static_cast<uint8_t>(Seed >> 24);
	}
	return Bytes;
}

template <class THash>
void BM_Ours(benchmark::State& State)
{
	const std::vector<uint8_t> Input = MakeInput(static_cast<size_t>(State.range(0)));
	uint8_t Digest[THash::DigestSize];
	for (auto _ : State)
	{
		THash Hash;
		Hash.Update(Input.data(), Input.size());
		Hash.Final(Digest);
		benchmark::DoNotOptimize(Digest);
	}
	State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * State.range(0));
}

#if GH_BENCH_HAVE_OPENSSL
template <const EVP_MD* (*TMd)()>
void BM_Reference(benchmark::State& State)
{
	const std::vector<uint8_t> Input = MakeInput(static_cast<size_t>(State.range(0)));
	EVP_MD_CTX* Context = EVP_MD_CTX_new();
	uint8_t Digest[EVP_MAX_MD_SIZE];
	unsigned int Length = 0;
	for (auto _ : State)
	{
		EVP_DigestInit_ex(Context, TMd(), nullptr);
		EVP_DigestUpdate(Context, Input.data(), Input.size());
		EVP_DigestFinal_ex(Context, Digest, &Length);
		benchmark::DoNotOptimize(Digest);
	}
	EVP_MD_CTX_free(Context);
	State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * State.range(0));
}
#endif
} // namespace

BENCHMARK(BM_Ours<SecureHashAlgorithm1>)->Name("SHA1/project")->Arg(64)->Arg(64 * 1024);
BENCHMARK(BM_Ours<MD5>)->Name("MD5/project")->Arg(64)->Arg(64 * 1024);
#if GH_BENCH_HAVE_OPENSSL
BENCHMARK(BM_Reference<EVP_sha1>)->Name("SHA1/reference")->Arg(64)->Arg(64 * 1024);
BENCHMARK(BM_Reference<EVP_md5>)->Name("MD5/reference")->Arg(64)->Arg(64 * 1024);
#endif

