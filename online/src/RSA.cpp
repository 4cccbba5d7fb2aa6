/*
 * Implements RSA key generation and PKCS #1 v1.5 style block padding on top of the KVBigNum
 * routines, with a pool of hashed seed bytes as the source of randomness. A random structure goes
 * through RandomInit, then RandomUpdate until RandomBytesNeeded gives 0, and only then can
 * GenerateKeyPair or PublicEncrypt draw from it. The four transforms answer the size query, check
 * key and lengths, and combine a padded block with a modular exponentiation. PublicEncrypt pairs
 * with PrivateDecrypt (block type 2), PrivateEncrypt with PublicDecrypt (type 1).
 */
#include "online/RSA.h"

#include "online/MD5.h"
#include "online/RSABigNum.h"

#include <cstring>

using namespace KVBigNum;

uint32_t KVGetLE32(const uint8_t Bytes[4])
{
	return static_cast<uint32_t>(Bytes[0]) | (static_cast<uint32_t>(Bytes[1]) << 8) |
	       (static_cast<uint32_t>(Bytes[2]) << 16) | (static_cast<uint32_t>(Bytes[3]) << 24);
}

void KVSetLE32(uint8_t Bytes[4], uint32_t Value)
{
	Bytes[0] = static_cast<uint8_t>(Value);
	Bytes[1] = static_cast<uint8_t>(Value >> 8);
	Bytes[2] = static_cast<uint8_t>(Value >> 16);
	Bytes[3] = static_cast<uint8_t>(Value >> 24);
}

// Random structure -----------------------------------------------------------

void RSA::RandomInit(clRSARandom* Random)
{
	std::memset(Random, 0, sizeof(*Random));
	KVSetLE32(Random->BytesNeeded, 256);
}

// 128-bit big-endian addition, overflow dropped.
static void AddBigEndian128(uint8_t State[16], const uint8_t Addend[16])
{
	uint32_t Carry = 0;
	for (int I = 15; I >= 0; --I)
	{
		Carry += static_cast<uint32_t>(State[I]) + Addend[I];
		State[I] = static_cast<uint8_t>(Carry);
		Carry >>= 8;
	}
}

// Adds the MD5 of the block to State rather than replacing it, so earlier blocks keep their
// effect. Since addition commutes, the order of the blocks does not change the resulting state.
void RSA::RandomUpdate(clRSARandom* Random, const uint8_t* Block, uint32_t Length)
{
	uint8_t Digest[16];
	MD5::Digest(Block, Block ? Length : 0, Digest);
	AddBigEndian128(Random->State, Digest);
	const uint32_t Needed = KVGetLE32(Random->BytesNeeded);
	// Stops at 0 instead of wrapping: with 100 bytes still needed, a block of 150 leaves 0, not a
	// huge unsigned count.
	KVSetLE32(Random->BytesNeeded, Needed < Length ? 0 : Needed - Length);
	std::memset(Digest, 0, sizeof(Digest));
}

void RSA::RandomFinal(clRSARandom* Random) { std::memset(Random, 0, sizeof(*Random)); }

uint32_t RSA::RandomBytesNeeded(const clRSARandom* Random) { return KVGetLE32(Random->BytesNeeded); }

// Serves bytes from the tail of Output and makes 16 more by hashing State, which is then
// incremented so that the next digest has a new input. With 5 bytes left and 20 requested, it
// copies 5, makes a digest, copies 15 and records 1 as available.
bool RSA::RandomBytes(uint8_t* Out, uint32_t Length, clRSARandom* Random)
{
	if (!Random || KVGetLE32(Random->BytesNeeded) != 0)
		return false;
	uint32_t Available = KVGetLE32(Random->OutputAvailable);
	if (Available > 16)
		return false;
	static const uint8_t One[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
	while (Length > Available)
	{
		std::memcpy(Out, Random->Output + 16 - Available, Available);
		Out += Available;
		Length -= Available;
		MD5::Digest(Random->State, 16, Random->Output);
		AddBigEndian128(Random->State, One);
		Available = 16;
	}
	std::memcpy(Out, Random->Output + 16 - Available, Length);
	KVSetLE32(Random->OutputAvailable, Available - Length);
	return true;
}

// Key generation ---------------------------------------------------------------

namespace
{
// The candidate passes trial division by 3, 5, 7 and 11, the Fermat test to
// base 2, and gcd(v - 1, e) = 1.
bool IsAcceptablePrime(const Digit* V, const Digit* E, uint32_t Digits)
{
	static const Digit Small[] = {3, 5, 7, 11};
	for (Digit S : Small)
		if (ModDigit(V, S, Digits) == 0)
			return false;
	Digit Two[MaxDigits], Result[MaxDigits];
	AssignDigit(Two, 2, Digits);
	// Fermat's little theorem: for an odd prime v, 2^v mod v is 2, so any other result proves v
	// composite.
	ModExp(Result, Two, V, Digits, V, Digits);
	if (Cmp(Result, Two, Digits) != 0)
		return false;
	Digit One[MaxDigits], VMinusOne[MaxDigits], G[MaxDigits];
	AssignDigit(One, 1, Digits);
	Sub(VMinusOne, V, One, Digits);
	// If v - 1 shared a factor with e, e would have no inverse modulo (p-1)(q-1) and
	// GenerateKeyPair could not derive d.
	Gcd(G, VMinusOne, E, Digits);
	return Cmp(G, One, Digits) == 0;
}

void FindPrime(Digit* V, const Digit* Start, uint32_t BitLength, const Digit* E, uint32_t Digits)
{
	// v = (start mod 2^(L-2)) + 3 * 2^(L-2): the two top bits set.
	Assign(V, Start, Digits);
	for (uint32_t Bit = BitLength - 2; Bit < Digits * 32; ++Bit)
		V[Bit / 32] &= ~(static_cast<Digit>(1) << (Bit % 32));
	// With its two top bits set a prime is at least 3/4 of 2^L, so the product of two is at least
	// 9/16 of 2^Bits and the modulus gets the full requested length.
	V[(BitLength - 1) / 32] |= static_cast<Digit>(1) << ((BitLength - 1) % 32);
	V[(BitLength - 2) / 32] |= static_cast<Digit>(1) << ((BitLength - 2) % 32);
	V[0] |= 1;

	Digit Two[MaxDigits], Limit[MaxDigits], Quarter[MaxDigits];
	AssignDigit(Two, 2, Digits);
	Assign2Exp(Limit, BitLength, Digits);
	Sub(Limit, Limit, Two, Digits); // 2^L - 2
	Assign2Exp(Quarter, BitLength - 2, Digits);
	while (!IsAcceptablePrime(V, E, Digits))
	{
		// Wraps to the bottom of the range when adding 2 would need more than BitLength bits. For
		// L = 8, 255 becomes 255 - 64 + 2 = 193, the first odd value above 192.
		if (Cmp(V, Limit, Digits) > 0)
			Sub(V, V, Quarter, Digits);
		Add(V, V, Two, Digits);
	}
}

uint32_t ModulusLength(uint32_t Bits) { return (Bits + 7) / 8; }
uint32_t ModulusDigits(uint32_t Bits) { return (Bits + 31) / 32; }
bool ValidBits(uint32_t Bits) { return Bits >= KVRSA_MIN_BITS && Bits <= KVRSA_MAX_BITS; }
} // namespace

// The key structures are written only after the last step that can fail, so a false return leaves
// both untouched.
bool RSA::GenerateKeyPair(clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey, const clRSAProtoKey* Proto,
                          clRSARandom* Random)
{
	if (!PublicKey || !PrivateKey || !Proto || !Random)
		return false;
	const uint32_t Bits = KVGetLE32(Proto->Bits);
	if (!ValidBits(Bits))
		return false;
	const uint32_t NDigits = ModulusDigits(Bits);
	const uint32_t PDigits = (NDigits + 1) / 2;
	const uint32_t Digits = 2 * PDigits; // room for n and (p-1)(q-1)

	uint8_t StartBytes[2][4 * MaxDigits];
	if (!RandomBytes(StartBytes[0], 4 * PDigits, Random) || !RandomBytes(StartBytes[1], 4 * PDigits, Random))
		return false;
	Digit StartP[MaxDigits], StartQ[MaxDigits];
	AssignZero(StartP, Digits);
	AssignZero(StartQ, Digits);
	Decode(StartP, PDigits, StartBytes[0], 4 * PDigits);
	Decode(StartQ, PDigits, StartBytes[1], 4 * PDigits);
	std::memset(StartBytes, 0, sizeof(StartBytes));

	Digit E[MaxDigits];
	AssignDigit(E, KVGetLE32(Proto->ExponentChoice) ? 65537u : 3u, Digits);

	Digit P[MaxDigits], Q[MaxDigits];
	AssignZero(P, Digits);
	AssignZero(Q, Digits);
	FindPrime(P, StartP, (Bits + 1) / 2, E, PDigits);
	FindPrime(Q, StartQ, Bits / 2, E, PDigits);
	// The larger prime must come first: PrivateOperation adds P just once to lift a negative
	// difference above zero, and QInv is the inverse of Q modulo P.
	if (Cmp(P, Q, PDigits) < 0)
	{
		Digit T[MaxDigits];
		Assign(T, P, PDigits);
		Assign(P, Q, PDigits);
		Assign(Q, T, PDigits);
	}

	Digit N[MaxProductDigits], QInv[MaxDigits], Phi[MaxProductDigits], D[MaxDigits], DP[MaxDigits], DQ[MaxDigits];
	Digit One[MaxDigits], PMinus1[MaxDigits], QMinus1[MaxDigits];
	Mult(N, P, Q, PDigits);
	ModInv(QInv, Q, P, PDigits);
	AssignDigit(One, 1, PDigits);
	Sub(PMinus1, P, One, PDigits);
	Sub(QMinus1, Q, One, PDigits);
	Mult(Phi, PMinus1, QMinus1, PDigits);
	// Relies on e being coprime to both p-1 and q-1, which the gcd check in IsAcceptablePrime
	// established for each prime.
	ModInv(D, E, Phi, Digits);
	// By Fermat's theorem an exponent may be reduced modulo p-1 or q-1, which lets
	// PrivateOperation work with numbers of half the length.
	Mod(DP, D, Digits, PMinus1, PDigits);
	Mod(DQ, D, Digits, QMinus1, PDigits);

	std::memset(PublicKey, 0, sizeof(*PublicKey));
	std::memset(PrivateKey, 0, sizeof(*PrivateKey));
	KVSetLE32(PublicKey->Bits, Bits);
	Encode(PublicKey->Modulus, KVRSA_MAX_LENGTH, N, Digits);
	Encode(PublicKey->Exponent, KVRSA_MAX_LENGTH, E, Digits);
	KVSetLE32(PrivateKey->Bits, Bits);
	Encode(PrivateKey->Modulus, KVRSA_MAX_LENGTH, N, Digits);
	Encode(PrivateKey->PublicExponent, KVRSA_MAX_LENGTH, E, Digits);
	Encode(PrivateKey->Exponent, KVRSA_MAX_LENGTH, D, Digits);
	Encode(PrivateKey->Prime[0], KVRSA_PRIME_LENGTH, P, PDigits);
	Encode(PrivateKey->Prime[1], KVRSA_PRIME_LENGTH, Q, PDigits);
	Encode(PrivateKey->PrimeExponent[0], KVRSA_PRIME_LENGTH, DP, PDigits);
	Encode(PrivateKey->PrimeExponent[1], KVRSA_PRIME_LENGTH, DQ, PDigits);
	Encode(PrivateKey->Coefficient, KVRSA_PRIME_LENGTH, QInv, PDigits);

	// Writing through volatile keeps the compiler from dropping stores to arrays that are not read
	// again.
	volatile Digit* Secrets[] = {P, Q, D, DP, DQ, QInv, PMinus1, QMinus1, Phi};
	for (volatile Digit* S : Secrets)
		for (uint32_t I = 0; I < Digits; ++I)
			S[I] = 0;
	return true;
}

// Transforms -------------------------------------------------------------------

namespace
{
// The size query shared by the four transforms: the output must be given
// with a length of exactly k.
bool CheckOutput(uint8_t* Out, uint32_t* OutLength, uint32_t K)
{
	if (!OutLength)
		return false;
	if (!Out || *OutLength != K)
	{
		*OutLength = K;
		return false;
	}
	return true;
}

// A key blob may come from a peer: its bit length and modulus must be sane
// before anything is computed with them.
bool ReadPublicKey(const clRSAPublicKey* Key, Digit* N, Digit* E, uint32_t& Bits)
{
	if (!Key)
		return false;
	Bits = KVGetLE32(Key->Bits);
	if (!ValidBits(Bits))
		return false;
	const uint32_t Digits = ModulusDigits(Bits);
	Decode(N, MaxDigits, Key->Modulus, KVRSA_MAX_LENGTH);
	Decode(E, MaxDigits, Key->Exponent, KVRSA_MAX_LENGTH);
	// The qualifier is needed because the parameter Bits hides the function of that name. The
	// modulus may not be longer than the declared length, and the exponent must fit in as many
	// digits as the modulus.
	return KVBigNum::Bits(N, MaxDigits) <= Bits && KVBigNum::Bits(N, Digits) > 8 && !IsZero(E, Digits) &&
	       DigitCount(E, MaxDigits) <= Digits;
}

// m = c^e mod n.
void PublicOperation(uint8_t* Out, uint32_t K, const Digit* C, const Digit* N, const Digit* E, uint32_t Digits)
{
	Digit M[MaxDigits];
	ModExp(M, C, E, Digits, N, Digits);
	Encode(Out, K, M, Digits);
}

// m = c^d mod n through the primes (Chinese remainder theorem).
bool PrivateOperation(uint8_t* Out, uint32_t K, const uint8_t* In, uint32_t Length, const clRSAPrivateKey* Key)
{
	const uint32_t Bits = KVGetLE32(Key->Bits);
	if (!ValidBits(Bits))
		return false;
	const uint32_t NDigits = ModulusDigits(Bits);
	const uint32_t PDigits = (NDigits + 1) / 2;
	Digit C[MaxDigits], N[MaxDigits], P[MaxDigits], Q[MaxDigits], DP[MaxDigits], DQ[MaxDigits], QInv[MaxDigits];
	Decode(C, NDigits, In, Length);
	Decode(N, NDigits, Key->Modulus, KVRSA_MAX_LENGTH);
	Decode(P, PDigits, Key->Prime[0], KVRSA_PRIME_LENGTH);
	Decode(Q, PDigits, Key->Prime[1], KVRSA_PRIME_LENGTH);
	Decode(DP, PDigits, Key->PrimeExponent[0], KVRSA_PRIME_LENGTH);
	Decode(DQ, PDigits, Key->PrimeExponent[1], KVRSA_PRIME_LENGTH);
	Decode(QInv, PDigits, Key->Coefficient, KVRSA_PRIME_LENGTH);
	if (IsZero(P, PDigits) || IsZero(Q, PDigits) || Cmp(C, N, NDigits) >= 0)
		return false;

	Digit CP[MaxDigits], CQ[MaxDigits], MP[MaxDigits], MQ[MaxDigits], T[MaxDigits];
	Mod(CP, C, NDigits, P, PDigits);
	Mod(CQ, C, NDigits, Q, PDigits);
	ModExp(MP, CP, DP, PDigits, P, PDigits);
	ModExp(MQ, CQ, DQ, PDigits, Q, PDigits);
	// Forms (mp - mq) mod p without negative numbers. With p = 11, q = 7, mp = 2 and mq = 5 the
	// difference is 3, so T = 11 - 3 = 8.
	if (Cmp(MP, MQ, PDigits) >= 0)
		Sub(T, MP, MQ, PDigits);
	else
	{
		Sub(T, MQ, MP, PDigits);
		Sub(T, P, T, PDigits);
	}
	// In the same example QInv is 8, because 7 * 8 = 56 is 1 mod 11. T becomes 64 mod 11 = 9 and
	// the result is 9 * 7 + 5 = 68, which is 2 mod 11 and 5 mod 7 as required.
	ModMult(T, T, QInv, P, PDigits);
	Digit M[MaxProductDigits], MQWide[MaxProductDigits];
	Mult(M, T, Q, PDigits);
	AssignZero(MQWide, 2 * PDigits);
	Assign(MQWide, MQ, PDigits);
	Add(M, M, MQWide, 2 * PDigits);
	Encode(Out, K, M, NDigits);

	volatile Digit* Secrets[] = {CP, CQ, MP, MQ, T};
	for (volatile Digit* S : Secrets)
		for (uint32_t I = 0; I < PDigits; ++I)
			S[I] = 0;
	return true;
}

// Copies the data that follows the padding of a decrypted block.
bool TakeData(const uint8_t* Block, uint32_t K, uint32_t DataStart, uint8_t* Out, uint32_t* OutLength)
{
	// A block is 00, type, padding, 00, data, so DataStart - 3 is the padding length and must be 8
	// or more. The subtraction is unsigned, so callers must pass at least 3, which their scans
	// from index 2 ensure. With K = 128 and DataStart = 108 there are 105 padding bytes and 20
	// data bytes.
	if (DataStart - 3 < 8 || DataStart > K)
		return false;
	const uint32_t Length = K - DataStart;
	std::memcpy(Out, Block + DataStart, Length);
	*OutLength = Length;
	return true;
}
} // namespace

bool RSA::PublicEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                        const clRSAPublicKey* Key, clRSARandom* Random)
{
	if (!Key || !OutLength)
		return false;
	const uint32_t K = ModulusLength(KVGetLE32(Key->Bits));
	if (!CheckOutput(Out, OutLength, K))
		return false;
	Digit N[MaxDigits], E[MaxDigits];
	uint32_t Bits;
	if (!ReadPublicKey(Key, N, E, Bits) || Length + 11 > K || (!In && Length))
		return false;
	uint8_t Block[KVRSA_MAX_LENGTH];
	Block[0] = 0x00;
	Block[1] = 0x02;
	// Padding bytes must be nonzero, because PrivateDecrypt takes the first zero as the separator;
	// a zero is therefore drawn again. With K = 64 and Length = 20, padding fills 2 to 42, the
	// separator sits at 43 and the data starts at 44.
	for (uint32_t I = 2; I < K - Length - 1; ++I)
		do
		{
			if (!RandomBytes(&Block[I], 1, Random))
				return false;
		} while (Block[I] == 0);
	Block[K - Length - 1] = 0x00;
	if (Length)
		std::memcpy(Block + K - Length, In, Length);
	const uint32_t Digits = ModulusDigits(Bits);
	Digit C[MaxDigits];
	Decode(C, Digits, Block, K);
	PublicOperation(Out, K, C, N, E, Digits);
	std::memset(Block, 0, sizeof(Block));
	return true;
}

bool RSA::PrivateEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPrivateKey* Key)
{
	if (!Key || !OutLength)
		return false;
	const uint32_t Bits = KVGetLE32(Key->Bits);
	const uint32_t K = ModulusLength(Bits);
	if (!CheckOutput(Out, OutLength, K))
		return false;
	if (!ValidBits(Bits) || Length + 11 > K || (!In && Length))
		return false;
	uint8_t Block[KVRSA_MAX_LENGTH];
	Block[0] = 0x00;
	Block[1] = 0x01;
	// The length check above leaves at least 8 bytes to fill here; the fixed value lets
	// PublicDecrypt check each padding byte.
	std::memset(Block + 2, 0xFF, K - Length - 3);
	Block[K - Length - 1] = 0x00;
	if (Length)
		std::memcpy(Block + K - Length, In, Length);
	uint8_t Result[KVRSA_MAX_LENGTH];
	if (!PrivateOperation(Result, K, Block, K, Key))
		return false;
	std::memcpy(Out, Result, K);
	return true;
}

bool RSA::PublicDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                        const clRSAPublicKey* Key)
{
	if (!Key || !OutLength)
		return false;
	const uint32_t K = ModulusLength(KVGetLE32(Key->Bits));
	if (!CheckOutput(Out, OutLength, K))
		return false;
	Digit N[MaxDigits], E[MaxDigits];
	uint32_t Bits;
	if (!ReadPublicKey(Key, N, E, Bits) || !In || Length > K)
		return false;
	const uint32_t Digits = ModulusDigits(Bits);
	Digit C[MaxDigits];
	Decode(C, Digits, In, Length);
	if (Cmp(C, N, Digits) >= 0)
		return false;
	uint8_t Block[KVRSA_MAX_LENGTH];
	PublicOperation(Block, K, C, N, E, Digits);
	if (Block[0] != 0x00 || Block[1] != 0x01)
		return false;
	uint32_t I = 2;
	// Stopping at K - 1 keeps the index inside the block even if the padding never ends; the test
	// after the loop then rejects it.
	while (I < K - 1 && Block[I] == 0xFF)
		++I;
	if (Block[I] != 0x00)
		return false;
	uint32_t Written = *OutLength;
	if (!TakeData(Block, K, I + 1, Out, &Written))
		return false;
	*OutLength = Written;
	return true;
}

bool RSA::PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPrivateKey* Key)
{
	if (!Key || !OutLength)
		return false;
	const uint32_t K = ModulusLength(KVGetLE32(Key->Bits));
	if (!CheckOutput(Out, OutLength, K))
		return false;
	if (!In || Length > K)
		return false;
	uint8_t Block[KVRSA_MAX_LENGTH];
	if (!PrivateOperation(Block, K, In, Length, Key))
		return false;
	bool Ok = false;
	if (Block[0] == 0x00 && Block[1] == 0x02)
	{
		uint32_t I = 2;
		// Type 2 padding is random, so any nonzero byte is skipped, where PublicDecrypt accepts
		// only 0xFF.
		while (I < K - 1 && Block[I] != 0x00)
			++I;
		// The separator must leave at least one data byte after it.
		uint32_t Written = *OutLength;
		if (I < K - 1 && Block[I] == 0x00 && TakeData(Block, K, I + 1, Out, &Written))
		{
			*OutLength = Written;
			Ok = true;
		}
	}
	std::memset(Block, 0, sizeof(Block));
	return Ok;
}
